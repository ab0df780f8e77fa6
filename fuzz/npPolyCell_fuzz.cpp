// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the polygon builder: the input is taken as a drawing file of line work and
// loaded with label sources collected and with paired ids, edited (pruning, dangling chains,
// joining, merging near nodes, dissolving) and written in every output mode. Whatever the file
// holds must give polygons or false, never a crash or a hang.
#include "base/bbase.h"
#include "base/nDefault.h"
#include "geometry/LineToolFiles.h"
#include "geometry/npPolyCell.h"
#include "platform/FileSystem.h"
#include "vector/bReadDRA.h"
#include "vector/nVector.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace {

const std::string& ScratchFolder() {
    static const std::string folder = [] {
        const auto path = std::filesystem::temp_directory_path() / "ktx-fuzz-polycell";
        std::filesystem::create_directories(path);
        BaseFolder = path.string() + "/";
        ConfigFolder = path.string() + "/";
        SetTempFolder(path.string() + "/");
        // New ids without a configuration file written per polygon.
        GlobalDefault.OnNewName = [](Tdefault& sender) { sender.Name = "fuzz"; };
        return path.string() + "/";
    }();
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input = ScratchFolder() + "input.dra";
    const std::string output = ScratchFolder() + "output.dra";
    if (!platform::ReplaceFileContent(input, std::string(reinterpret_cast<const char*>(data), size))) {
        return 0;
    }
    {
        Tpolycell cells;
        cells.CollectSources = true;
        cells.FourColour = true;
        if (cells.LoadLines(input)) {
            for (int mode = 0; mode <= 9; ++mode) {
                cells.SaveUnusedLines = mode % 2 == 0;
                cells.WritePolygons(output, mode);
            }
            cells.DissolveBoundaries(2);
            cells.WritePolygons(output, 3);
        }
    }
    {
        Tpolycell cells;
        cells.PairIds = true;
        cells.AllowSelfContact = true;
        if (cells.LoadLines(input)) {
            cells.WriteDangles(output);
            cells.PruneLinks(true);
            cells.RemoveRedundantNodes();
            cells.Tolerance *= 50;
            cells.MergeNearNodes();
            cells.WritePolygons(output, 6);
            cells.ReloadLinks();
            cells.PruneDangles();
            cells.WritePolygons(output, 1);
        }
    }
    // The logs keep every line of a session; a fuzzing session has millions, and memory still
    // held after an input makes the fuzzer search the whole heap for leaks after every one.
    ClearVectorLogLines();
    ClearDrawingFileLogLines();
    ClearLineToolLogLines();
    return 0;
}
