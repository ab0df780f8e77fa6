// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the node network and island subtraction: the input is taken as a drawing file,
// turned into polygons through the node network (with and without dissolving shared edges, into
// another file and in place), its link points read back, and its rings run through island
// subtraction with counted levels and with outer rings only. Whatever the file holds must give a
// result or false, never a crash or a hang, and leave no work file behind.
#include "base/bbase.h"
#include "geometry/LineToolFiles.h"
#include "geometry/PolygoniseFile.h"
#include "geometry/npNode.h"
#include "geometry/npSubtract.h"
#include "platform/FileSystem.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace {

const std::string& ScratchFolder() {
    static const std::string folder = [] {
        const auto path = std::filesystem::temp_directory_path() / "ktx-fuzz-node-network";
        std::filesystem::create_directories(path);
        BaseFolder = path.string() + "/";
        SetTempFolder(path.string() + "/");
        return path.string() + "/";
    }();
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input = ScratchFolder() + "input.dra";
    const std::string output = ScratchFolder() + "output.dra";
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    if (!platform::ReplaceFileContent(input, bytes)) {
        return 0;
    }
    {
        Tnet net;
        if (net.Load(input)) {
            if (net.OpenPoints()) {
                for (int32_t link = 0; link < static_cast<int32_t>(net.links.size()) && link < 50; ++link) {
                    net.ReadLinkPoints(link);
                }
                net.ClosePoints();
            }
            net.FormPolygons(output);
            net.DissolveSharedBoundaries();
            net.FormPolygons(output);
        }
    }
    {
        Tsubtract subtract;
        subtract.SetSource(input);
        subtract.countLevels = true;
        subtract.oddStyle = -1;
        subtract.Run(output);
    }
    {
        Tsubtract subtract;
        subtract.SetSource(input);
        subtract.outerRingsOnly = true;
        subtract.minimumAreaOn = true;
        subtract.minimumArea = 1;
        subtract.Run(output);
    }
    PolygoniseFile(input);
    // The log keeps every line of a session; a fuzzing session has millions.
    ClearLineToolLogLines();
    return 0;
}
