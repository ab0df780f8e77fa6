// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the chart engine: the input is taken as an ini file whose [chart] section is
// drawn as a chart (saved into the scratch folder) and as a legend sample. A bad section must
// draw nothing or a chart, never crash, hang or allocate without bound (a huge item count or
// unit histogram is cut to what the section and the picture hold).
#include "base/nDefault.h"
#include "data/nIniFile.h"
#include "platform/Profile.h"
#include "render/nChart.h"
#include "styles/nEmf.h"

#include "FuzzScratch.h"

#include <QGuiApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QGuiApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const auto folder = fuzzscratch::Folder("chart");
    static const std::string path = (folder / "chart.ini").string();
    ConfigFileOverride = (folder / "ktd.ini").string();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    platform::ClearProfileCache();
    {
        TmyIniFile ini(path);
        ini.WriteString("chart", "target", (folder / "chart.emf").string());
        DrawChartFromIni(ini, "chart");
        ini.Changed = false;
    }
    Temf sample;
    sample.SetWidthMm(30);
    sample.SetHeightMm(20);
    DrawChartSample(sample, path, "chart");
    return 0;
}
