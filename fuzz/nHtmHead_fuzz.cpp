// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the head reader of geo-tagged web pages: the input is a page of a web layer's
// folder (pages come from downloads and other programs). Reading it, and a store loading the
// folder that holds it, must never crash; the first line is also read as a GEO DATETIME value.
#include "FuzzScratch.h"
#include "links/nGwb.h"
#include "links/nHtmHead.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const auto folder = fuzzscratch::Folder("htm");
    const std::string page = (folder / "page.htm").string();
    {
        std::ofstream out(page, std::ios::binary | std::ios::trunc);
        out << input;
    }
    Thtm head;
    if (head.OpenFile(page))
        head.CloseFile();
    TDateTime date = 0;
    ParseGeoDateTime(input.substr(0, input.find('\n')), date);

    const std::string settings = (folder / "site.geo").string();
    {
        std::ofstream out(settings, std::ios::binary | std::ios::trunc);
        out << "[web]\nweb directory=" << folder.string() << "\nweb interval=0\n";
    }
    Tgwb store;
    store.section = "web";
    store.Load(settings);
    std::string hit;
    for (auto& [path, entry] : store.pages)
        entry->shown = true;
    store.HitTest(0, 0, 1e9, hit);
    return 0;
}
