// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the style set readers: the input is taken as a style set file, as a drawing
// file with a style block and as a style list. Every style and name of the set is read, the
// list is imported into a new set, and the range operations run on a copy. A bad file must give
// default styles and numbers as names, never a crash, a hang or a huge allocation.
#include "styles/nStyleFile.h"
#include "styles/nStyleWrite.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

const std::string& ScratchFolder() {
    static const std::string folder = [] {
        const auto path = std::filesystem::temp_directory_path() / "ktx-fuzz-styles";
        std::filesystem::create_directories(path);
        return path.string() + "/";
    }();
    return folder;
}

std::string Written(const std::string& name, const uint8_t* data, size_t size) {
    const std::string path = ScratchFolder() + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return path;
}

void ReadEverything(const std::string& path) {
    ResetStyleCache();
    const int32_t count = std::min(StyleCount(path), 300);
    TStyleRec style;
    std::string name;
    for (int32_t number = -1; number <= count + 1; ++number) {
        ReadStyle(style, path, number);
        ReadStyle(style, path, number);
        ReadStyleName(path, static_cast<uint16_t>(std::max(number, 0)), name);
    }
    std::vector<std::string> names;
    ReadStyleNames(names, path);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ReadEverything(Written("input.stl", data, size));
    ReadEverything(Written("input.dra", data, size));

    const std::string list = Written("input.txt", data, size);
    const std::string imported = ScratchFolder() + "imported.stl";
    if (ImportStyleList(list, imported))
        ReadEverything(imported);

    const std::string copy = Written("copy.stl", data, size);
    CopyStyleOverRange(copy, 1, 0, 3);
    GradeFillColours(copy, 0, 4);
    ReadEverything(copy);
    return 0;
}
