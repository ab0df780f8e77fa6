// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A scratch folder of the fuzz process for the targets that write files: in memory (/dev/shm)
// where there is one, since every save flushes to disk, else in the temporary folder.
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace fuzzscratch {

inline std::filesystem::path Folder(const std::string& name) {
    std::error_code error;
    const std::filesystem::path memory = "/dev/shm";
    const auto base =
        std::filesystem::is_directory(memory, error) ? memory : std::filesystem::temp_directory_path();
    const auto folder = base / ("ktx-fuzz-" + name + "-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder, error);
    return folder;
}

} // namespace fuzzscratch
