// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for map frame definitions: the input is a page file (or a ".fra" file) whose box
// section and "Frame" section hold "frame-" keys. Reading writes the missing keys back; the
// margins, the automatic intervals and the whole frame drawing must then end without a crash
// or a runaway loop, whatever the numbers read.
#include "FuzzScratch.h"
#include "layout/nBorder.h"
#include "layout/nFrame.h"
#include "tests/base/RecordingCanvas.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = (fuzzscratch::Folder("frame") / "page.geo").string();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    for (const char* section : {"Map-box 1", "Frame"}) {
        Tframerec frame(path, section);
        double left = 0, top = 0, bottom = 0, right = 0;
        frame.Margins(left, top, bottom, right);
        frame.SetAutoIntervals(frame.previewScale);
        testsupport::RecordingCanvas canvas;
        frame.Draw(canvas, 150, 200, 0, 0, 2, frame.previewScale, frame.previewY, frame.previewX);
    }
    double width = 0;
    MapAreaOfBox(path, "Map-box 1", width);
    MainMapAspect(path);
    return 0;
}
