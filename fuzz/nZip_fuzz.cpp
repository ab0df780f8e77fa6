// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for zip extraction: the input is taken as an archive and unpacked into a fresh
// folder, with its checks of names (absolute, "..", drives), symbolic links, declared sizes and
// free space; its comment is read as well. A hostile archive must be refused or unpack below its
// folder, never crash, hang, write outside or write past what it declares.
#include "base/nZip.h"

#include "FuzzScratch.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

// libzip is built without frame pointers: only the slow unwinder sees past it to the call that a
// suppression of fuzz/lsan.supp names.
extern "C" const char* __asan_default_options() {
    return "fast_unwind_on_malloc=0";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::filesystem::path folder = fuzzscratch::Folder("zip");
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string archive = (folder / "in.zip").string();
    {
        std::ofstream out(archive, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    UnzipAll(archive, (folder / "out").string());
    UnzipAllWithPassword(archive, (folder / "out").string(), "secret");
    ZipCommentToFile(archive, (folder / "comment.txt").string());
    return 0;
}
