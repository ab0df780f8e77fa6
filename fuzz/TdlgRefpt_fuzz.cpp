// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for control-point files: the input is loaded as a ".clp" file into the control-point
// frame, which then sizes its grid, fits and measures the residuals, and read by the
// georeferencing form's loader. A reference drawing named in
// the file is only read when it lies in the scratch folder. A bad file must load as what it holds
// (missing values 0), never crash or hang.
#include "base/bbase.h"
#include "platform/Profile.h"
#include "raster/TDlgRMS.h"
#include "raster/TdlgRefpt.h"

#include "FuzzScratch.h"

#include <QApplication>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

const std::string& Folder() {
    static const std::string folder = fuzzscratch::Folder("controlpoints").string() + "/";
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QApplication* application = new QApplication(*argc, *argv);
    (void)application;
    BaseFolder = Folder();
    ConfigFolder = Folder();
    SetTempFolder(Folder());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string file = Folder() + "fuzz.clp";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    platform::ClearProfileCache();
    // Keep the reads in the scratch folder: the file's drawing becomes one of the same name there.
    const std::string drawing = platform::GetPrivateProfileString("ref", "dra", "", file);
    if (!drawing.empty() && platform::IsOneLine(drawing))
        platform::WritePrivateProfileString("ref", "dra", Folder() + "reference.dra", file);
    TdlgRefpt frame;
    frame.SetControlFile(file);
    frame.SizeRows();
    frame.Fit();
    for (refPt& point : frame.Points) {
        double x = 0, y = 0;
        frame.TransformPoint(point.fitImageX, point.fitImageY, x, y);
        point.residual = std::hypot(x - point.worldX, y - point.worldY);
    }
    frame.RmsError();
    for (int row = 0; row < frame.GridRows(); ++row)
        for (int column = 0; column < frame.VisibleColumnCount(); ++column)
            (void)frame.CellText(row, frame.LogicalColumn(column));
    // The georeferencing form's loader reads the same file with its own splitting of the list.
    std::vector<refPt> loaded = ReadControlPoints(file);
    TsimilarityFit fit;
    FitSimilarity(loaded, fit);
    return 0;
}
