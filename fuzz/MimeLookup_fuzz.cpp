// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the desktop entry files the MIME look-up reads for the program that opens a
// kind of document: the input is the entry, whose [Desktop Entry] "Exec" line names the program,
// quoted or not. A bad entry must give an empty or odd program name, never a crash or a hang.
#include "FuzzScratch.h"
#include "platform/MimeLookup.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = (fuzzscratch::Folder("mime") / "viewer.desktop").string();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    // The program is one word of the file: never longer than the file.
    if (platform::ProgramOfDesktopEntry(path).size() > size)
        std::abort();
    return 0;
}
