// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

// Writes fuzz input into files of the temporary folder for the format targets that read files.
namespace fuzzinput {

// The file of that name in the temporary folder, holding the bytes.
inline std::string WriteFile(const std::string& name, std::string_view bytes) {
    static const std::filesystem::path folder = std::filesystem::temp_directory_path();
    const std::string path = (folder / name).string();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
}

// An input of two files: the part before the first line "--MID--" and the part after it.
struct Pair {
    std::string_view first;
    std::string_view second;
};
inline Pair SplitPair(const uint8_t* data, size_t size) {
    const std::string_view all(reinterpret_cast<const char*>(data), size);
    constexpr std::string_view marker = "\n--MID--\n";
    const size_t at = all.find(marker);
    if (at == std::string_view::npos)
        return {all, {}};
    return {all.substr(0, at + 1), all.substr(at + marker.size())};
}

} // namespace fuzzinput
