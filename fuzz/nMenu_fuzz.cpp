// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the menu files: the input is taken as "url.txt" (and "kthome.txt"), each line
// split into address and caption and the address checked as a web address, and as "menu.ini",
// whose sections and entries are listed and each value turned into a command line. A bad file
// must give items with odd texts, never a crash, a hang or an allocation without bound.
#include "app/nMenu.h"
#include "links/nBrowser.h"
#include "platform/Profile.h"

#include "FuzzScratch.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = (fuzzscratch::Folder("menu") / "menu.ini").string();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    if (const auto lines = ReadMenuTextFile(path)) {
        for (const std::string& line : *lines) {
            const TWebSiteLine site = SplitWebSiteLine(line);
            WebAddressRefusal(site.address);
        }
    }
    // The file changes between inputs within the same second and size: parse it afresh.
    platform::ClearProfileCache();
    for (const TMenuFileSection& section : ReadMenuFile(path))
        for (const auto& [caption, command] : section.entries)
            UtilityCommandLine(command);
    return 0;
}
