// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the legend reader: the input is taken as an ini file whose section "legend" is
// read, measured, drawn into a metafile (whole and item by item) and written back. Nothing may
// crash, hang or allocate hugely.
#include "FuzzScratch.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "layout/nDlgLeg.h"

#include <QApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QApplication* application = new QApplication(*argc, *argv);
    (void)application;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 16 * 1024)
        return 0;
    const std::filesystem::path folder = fuzzscratch::Folder("legend");
    const std::string ini = (folder / "page.geo").string();
    {
        std::ofstream out(ini, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    FlushIniCache();
    Tleg legend(ini, "legend", (folder / "none.stl").string());
    legend.WriteEmf((folder / "legend.emf").string());
    legend.WritePartEmf(-1, (folder / "title.emf").string());
    if (!legend.items.empty())
        legend.WritePartEmf(static_cast<int>(legend.items.size()) - 1, (folder / "item.emf").string());
    legend.SaveToIni(ini, "legend");
    return 0;
}
