// SPDX-License-Identifier: GPL-3.0-or-later
// A folder of geo-tagged pages (default 10,000) loaded into a web layer store, beside `grep -l`
// over the same files (the peer reads each file once), then as many clicks hit-tested on the
// loaded store. Prints pages per second of both, clicks per second and the ratio load / grep.
//   WebLayer_bench [pages]
#include "BestTime.h"
#include "RatioLine.h"

#include "base/bPolyIni.h"
#include "links/nGwb.h"
#include "platform/Process.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;
    QTemporaryDir folder;
    const std::string root = folder.path().toStdString() + "/";
    const std::string web = root + "news/";
    std::filesystem::create_directories(web);
    std::vector<std::string> files;
    uint32_t seed = 2468;
    const auto next = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) / double(1 << 24);
    };
    std::string body(2000, 'x'); // a body after the head, which the reader must not go through
    for (int i = 0; i < count; ++i) {
        const std::string file = web + "p" + std::to_string(i) + ".htm";
        std::ofstream(file) << "<HTML><HEAD><TITLE>Page " << i << "</TITLE>\n<META NAME=\"GEO REFERENCE\" CONTENT=\""
                            << static_cast<int>(next() * 100000) << ", " << static_cast<int>(next() * 100000)
                            << "\">\n<META NAME=\"GEO PRIORITY\" CONTENT=\"" << i % 5
                            << "\">\n<META NAME=\"GEO FEATURE\" CONTENT=\"f" << i % 7
                            << "\">\n<META NAME=\"GEO DATETIME\" CONTENT=\"2026-12-17T10:00:00\">\n</HEAD><BODY>"
                            << body << "</BODY></HTML>\n";
        files.push_back(file);
    }
    const std::string settings = root + "settings.ini";
    IniWriteText(settings, "web", "web directory", web);
    IniWriteText(settings, "web", "web interval", "0");

    Tgwb store;
    const double loading = benchtiming::BestSeconds(3, [&]() {
        store.section = "web";
        store.Load(settings);
    });
    std::vector<std::string> arguments{"-l", "GEO REFERENCE"};
    arguments.insert(arguments.end(), files.begin(), files.end());
    bool peerRan = true;
    const double grepping = benchtiming::BestSeconds(
        3, [&]() { peerRan = platform::RunAndRead("grep", arguments, 600000).has_value() && peerRan; });

    for (auto& [path, entry] : store.pages)
        if (entry)
            entry->shown = true;
    int hits = 0;
    const double clicking = benchtiming::BestSeconds(3, [&]() {
        hits = 0;
        std::string page;
        for (int i = 0; i < count; ++i)
            hits += store.HitTest(next() * 100000, next() * 100000, 40, page) ? 1 : 0;
    });

    std::printf("pages:               %d (%zu placed)\n", count, store.pages.size());
    std::printf("Tgwb.Load:           %.1f ms, %.0f pages/s\n", loading * 1000, count / loading);
    if (peerRan)
        std::printf("grep -l:             %.1f ms, %.0f pages/s\n", grepping * 1000, count / grepping);
    std::printf("HitTest:             %.1f ms for %d clicks (%d hits)\n", clicking * 1000, count, hits);
    if (peerRan)
        benchtiming::PrintRatio("web-layer-load", loading, grepping);
    return 0;
}
