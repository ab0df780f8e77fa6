// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for terrain drawn in plan: a ".ter" of any content drawn whole into a small image
// with default colours, shading and contours, and a close-up of its first cell, so that damaged
// extents, cell sizes and heights (NaN, infinities, nulls) meet the fills and the contour levels.
#include "FuzzScratch.h"
#include "render/nSurfDraw.h"
#include "surface/nSurface.h"

#include <QGuiApplication>
#include <QImage>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

void Draw(const std::string& path, bool closeUp) {
    TsurfPlan plan;
    if (!plan.Open(path))
        return;
    Tsurface& surface = plan.Surface();
    double left = surface.XMin(), bottom = surface.YMin(), right = surface.XMax(), top = surface.YMax();
    if (closeUp) {
        right = left + surface.CellWidth() / 4;
        top = bottom + surface.CellHeight() / 4;
    }
    const double metresPerPixel = std::max(right - left, top - bottom) / 64;
    if (!std::isfinite(metresPerPixel) || !(metresPerPixel > 0))
        return;
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(Qt::white);
    platform::PainterCanvas canvas(&image);
    plan.viewLeftX = left;
    plan.viewBottomY = bottom;
    plan.viewRightX = right;
    plan.viewTopY = top;
    plan.metresPerPixel = metresPerPixel;
    plan.pixelRect = {0, 0, 64, 64};
    plan.flip = true;
    plan.colourMode = closeUp ? TsurfPlan::kColourSlope : TsurfPlan::kColourGlobalDefault;
    plan.withShadow = true;
    plan.contourSpacing = 7;
    plan.Draw(canvas);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QGuiApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = (fuzzscratch::Folder("nSurfDraw") / "input.ter").string();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    Draw(path, false);
    Draw(path, true);
    return 0;
}
