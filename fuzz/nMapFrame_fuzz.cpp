// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the map frame's view state: the input is taken as the working copy of a
// project, whose [Map] keys the frame reads as its scale, centre and limits. The frame then
// works out the view extent and its scroll bars, zooms to the limits, scrolls, tracks a point
// and steps back through its zoom history. The panel previews only (it has no project to
// draw), so no file the input names is opened. Whatever the keys hold, the frame must neither
// crash nor overflow.
#include "app/nMapFrame.h"
#include "base/bbase.h"

#include <QApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

std::string Folder() {
    static const std::string folder = [] {
        const auto path = std::filesystem::temp_directory_path() / "ktx-fuzz-map-frame";
        std::filesystem::create_directories(path);
        return path.string() + "/";
    }();
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Never destroyed: the message layer's windows outlive the input runs, and an application
    // object torn down at exit would take them down after the layer's own registry is gone.
    static QApplication* application = new QApplication(*argc, *argv);
    (void)application;
    SetTempFolder(Folder());
    ConfigFolder = Folder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string workingCopy = Folder() + "KT1.geo";
    {
        std::ofstream out(workingCopy, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    TMapFrame frame(nullptr);
    frame.resize(216, 166);
    frame.SetWorkingCopy(workingCopy, 1);
    frame.BuildControls();
    frame.MapPanel()->projectFile.clear();
    frame.SetMetresPerPixel(frame.MetresPerPixel());
    frame.CheckLatLongLimits();
    double x = 0, y = 0;
    frame.PixelToGround(x, y, 10, 10);
    frame.TrackPoint(x, y);
    frame.ZoomToExtent(0);
    frame.HorizontalScroll(ScrollTrack, 70000);
    frame.VerticalScroll(ScrollEnd, 30000);
    frame.TrackPoint(frame.XMaxLimit(), frame.YMinLimit());
    frame.ReturnToPreviousView();
    return 0;
}
