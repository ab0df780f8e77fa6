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

// The file of that name, holding the bytes, in a folder of its own under the temporary folder.
// Opening a file looks through its folder for temporaries that killed writers left when the
// folder changed since the last look, and writing the input changes it every time: in a folder
// that holds only the input that look is one entry, in the shared temporary folder it is all.
inline std::string WriteFile(const std::string& name, std::string_view bytes) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "ktx-fuzz-inputs" / name;
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    const std::string path = (folder / name).string();
    // A new file each time: some file systems write a file cut to nothing and refilled out to
    // the disk when it is closed (as they would a file replaced in place), which costs more than
    // the reading of the input.
    std::filesystem::remove(path, ignored);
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
