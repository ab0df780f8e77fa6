// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the filter legend: the input is taken as a filter file and its legend drawn
// into a metafile, plain and as fills only. A bad file must draw with defaults or be refused,
// never crash, hang or allocate without bound.
#include "data/nFilterLegend.h"
#include "platform/Profile.h"

#include "FuzzScratch.h"

#include <QGuiApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

// Text is measured with the toolkit's fonts, which need an application.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QGuiApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string folder = fuzzscratch::Folder("filterlegend").string() + "/";
    const std::string path = folder + "filter.txt";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    platform::ClearProfileCache();
    MakeFilterLegend(path, "", folder + "legend.emf", false);
    platform::ClearProfileCache();
    MakeFilterLegend(path, "", folder + "legend.emf", true);
    return 0;
}
