// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the topology file reader: the input is taken as a ".sdf" file, opened, and
// every polygon handed out. A bad file must be refused with a message, never a crash, a hang or
// a huge allocation.
#include "geometry/ag_Trig.h"
#include "geometry/ag_spagFile.h"
#include "platform/Profile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

std::string ScratchFile() {
    static const std::string path =
        (std::filesystem::temp_directory_path() / "ktx-fuzz-topology.sdf").string();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = ScratchFile();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    // Every input is read afresh, not from the parse of the one before.
    platform::ClearProfileCache();
    TspagFile file;
    shapeRec shape;
    file.Shape = &shape;
    if (file.Open(path)) {
        int32_t count = 0;
        while (file.Next())
            ++count;
        if (count != file.Spag->PolygonCount())
            std::abort();
    } else if (file.ErrorText.empty()) {
        std::abort();
    }
    if (SharedTrig().Tolerance != 1e-7)
        std::abort();
    return 0;
}
