// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the line intersection engine and the junction marking: the input is taken as a
// drawing file and run through a plain run, a run with line-end extension, loose-end joining and
// touching, a two-file run and a cutter split against itself, the crossing points, the junction
// marking in both modes, the polygon junctions and each object's own crossings. Whatever the
// file holds must give a result or false, never a crash or a hang.
#include "base/bbase.h"
#include "geometry/LineToolFiles.h"
#include "geometry/npCorner.h"
#include "geometry/npIntersect.h"
#include "platform/FileSystem.h"
#include "vector/bReadDRA.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace {

const std::string& ScratchFolder() {
    static const std::string folder = [] {
        const auto path = std::filesystem::temp_directory_path() / "ktx-fuzz-line-tools";
        std::filesystem::create_directories(path);
        BaseFolder = path.string() + "/";
        SetTempFolder(path.string() + "/");
        return path.string() + "/";
    }();
    return folder;
}

void OwnCrossings(const std::string& path) {
    draFileRecPtr rec;
    if (!OpenDrawingFile(rec, path)) {
        return;
    }
    auto obj = NewObjectRecord();
    Tintersect engine;
    engine.touchAllowed = true;
    for (int i = 0; i < 50 && ReadDrawingRecord(rec.get(), obj.get(), true, 0, 0, 0, 0); ++i) {
        engine.SelfIntersectObject(obj.get());
    }
    CloseDrawingFile(rec);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input = ScratchFolder() + "input.dra";
    const std::string output = ScratchFolder() + "output.dra";
    const std::string cutter = ScratchFolder() + "cutter.dra";
    if (!platform::ReplaceFileContent(input, std::string(reinterpret_cast<const char*>(data), size)) ||
        !platform::ReplaceFileContent(cutter, std::string(reinterpret_cast<const char*>(data), size))) {
        return 0;
    }
    {
        Tintersect engine;
        engine.IntersectFile(input, output);
        engine.WriteCrossingPoints(input, output, true);
    }
    {
        Tintersect engine;
        engine.lineExtension = 1.5;
        engine.looseEndMode = 2;
        engine.touchAllowed = true;
        engine.insertFlag = 32;
        engine.IntersectTwoFiles(input, cutter, output);
        engine.IntersectFile(input, output);
    }
    {
        Tintersect engine;
        engine.SplitAgainstFile(input, cutter, output);
    }
    MarkJunctions(input, output, JunctionsInsertOnSegments, 0.5);
    MarkJunctions(input, output, JunctionsMarkOnly, 0);
    MarkPolygonJunctions(input, output);
    OwnCrossings(input);
    // The log keeps every line of a session; a fuzzing session has millions.
    ClearLineToolLogLines();
    return 0;
}
