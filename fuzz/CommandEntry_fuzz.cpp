// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the command texts and commands files other programs hand the main window: the
// input is split as a command string and written as a commands file, and read as a commands
// file whose sections are listed. Every item written must come back as one line of the file,
// and no section list may be longer than the file could hold.
#include "actions/CommandEntry.h"
#include "base/bbase.h"
#include "fuzz/FuzzScratch.h"
#include "platform/FileSystem.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string folder = fuzzscratch::Folder("commands").string() + "/";
    const std::string text(reinterpret_cast<const char*>(data), size);

    bool silent = false;
    const auto items = CommandTextItems(text, silent);
    const std::string written = folder + "macro.ini";
    if (WriteCommandTextFile(text, written, silent)) {
        const std::string content = platform::ReadWholeFile(written).value_or("");
        size_t lines = 0;
        for (size_t at = content.find("\r\n"); at != std::string::npos; at = content.find("\r\n", at + 2))
            ++lines;
        size_t breaksInItems = 0;
        for (const auto& item : items)
            for (size_t at = item.find("\r\n"); at != std::string::npos; at = item.find("\r\n", at + 2))
                ++breaksInItems;
        if (lines != items.size() + 1 + breaksInItems)
            std::abort();
    }

    const std::string file = folder + "commands.ini";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << text;
    }
    if (CommandSectionNames(file).size() > size / 12 + 1)
        std::abort();
    return 0;
}
