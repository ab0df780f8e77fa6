// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the vertex tools: the input is taken as a drawing file, each object is tidied,
// corner-marked, smoothed, offset, thinned, densified and resampled (at steps scaled to the
// object, so that a sound object cannot ask for a huge number of vertices), and the file
// routines rewrite and copy the file. Whatever the file holds must give a result or false,
// never a crash or a hang.
#include "base/bbase.h"
#include "geometry/npBuf.h"
#include "geometry/npThin.h"
#include "geometry/npTidyPoly.h"
#include "platform/FileSystem.h"
#include "vector/bPoly.h"
#include "vector/bReadDRA.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace {

const std::string& ScratchFolder() {
    static const std::string folder = [] {
        const auto path = std::filesystem::temp_directory_path() / "ktx-fuzz-vertex-tools";
        std::filesystem::create_directories(path);
        BaseFolder = path.string() + "/";
        SetTempFolder(path.string() + "/");
        return path.string() + "/";
    }();
    return folder;
}

void WorkOnObjects(const std::string& path) {
    draFileRecPtr rec;
    if (!OpenDrawingFile(rec, path)) {
        return;
    }
    auto obj = NewObjectRecord();
    TtidyPoly tidy;
    Tbuf buffer;
    for (int i = 0; i < 2000 && ReadDrawingRecord(rec.get(), obj.get(), true, 0, 0, 0, 0); ++i) {
        // Every step between vertices, jumps included, so that no segment of any kind is cut
        // into more than 64 pieces.
        long double length = 0;
        for (const gobNodeRec* v = obj->first.get(); v != nullptr && v->next != nullptr; v = v->next.get()) {
            length += std::hypot(static_cast<long double>(v->next->x) - v->x,
                                 static_cast<long double>(v->next->y) - v->y);
        }
        const double step =
            std::isfinite(static_cast<double>(length)) && length > 0 ? static_cast<double>(length / 64) : 1.0;
        gobRecPtr copy = CloneObject(obj.get());
        tidy.TidyObject(copy.get());
        tidy.minSegmentLength = step;
        tidy.MarkCorners(i % 2 == 0, 0.5);
        tidy.SmoothObject(true, i % 3 == 0, step);
        gobRecPtr offset = buffer.Buffer(obj.get(), step);
        copy = CloneObject(obj.get());
        ThinByDistance(copy.get(), step);
        DensifyObject(copy.get(), step);
        ResampleObjectEx(copy.get(), step, i % 2 == 0 ? -1 : 10);
    }
    CloseDrawingFile(rec);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = ScratchFolder() + "input.dra";
    if (!platform::ReplaceFileContent(path, std::string(reinterpret_cast<const char*>(data), size))) {
        return 0;
    }
    WorkOnObjects(path);
    const std::string copy = ScratchFolder() + "copy.dra";
    ProcessLineFile(path, copy, LineThin, 1.5, 0);
    ProcessLineFile(path, path, 99, 1.5, 0);
    TtidyPoly tidy;
    tidy.angleTolerance = 0.3;
    tidy.TidyFile(path, TidyCloseRings | TidyMarkCorners);
    tidy.SmoothRoughLines(path, 2);
    return 0;
}
