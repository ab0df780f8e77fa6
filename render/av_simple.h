// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Canvas.h"

#include <QImage>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Where a caption of an object of the newer vector files goes: the caption point, the tip its
// pointer points at (pixels), its placements (vertical 0 top, 6 middle, 8 bottom, 24 baseline;
// horizontal 0 left, 2 right, 6 centre) and the style it is drawn in. A record only; it has no
// behaviour of its own.
struct Tcaptionrec {
    int32_t x = 0;
    int32_t y = 0;
    int32_t tipX = 0;
    int32_t tipY = 0;
    int32_t vertical = 0;
    int32_t horizontal = 0;
    int32_t styleNumber = 0;
    std::string styleName;
};

// Draws one object of the newer vector files in pixels with a small fixed set of settings:
// point marks (square, triangle or circle), lines (solid or dashed), polygons (opaque, or a
// translucent fill with an optional inner edge that may fade inwards, then the outline) and a
// caption with an optional box. The owner writes the fields, the object's points and part
// sizes, then calls `Draw` and `DrawCaption`. Millimetres become pixels at the shared base's
// pixels per millimetre (any positive length at least 1 pixel).
class TsimpleDraw {
public:
    void Draw(platform::DeviceContext& canvas);
    void DrawCaption(platform::DeviceContext& canvas);

    std::function<void(TsimpleDraw&)> beforeDraw;
    std::string caption;
    std::vector<platform::CanvasPoint> points;
    std::vector<int> partSizes; // fewer than two: one part of all points
    int32_t kind = 0;           // 1 point, 2 line, 6 polygon
    platform::CanvasRect bounds;
    int32_t lineWidthPixels = 0; // when not 0, in place of the millimetre width
    bool gradedEdge = false;
    bool dashed = false;
    int32_t tint = 50; // percent: 0 white to 100 the full fill colour
    platform::ColourRef fillColour = platform::RgbColour(0, 255, 0);
    platform::ColourRef lineColour = 0;
    platform::ColourRef pointColour = platform::RgbColour(255, 0, 0);
    platform::ColourRef textColour = 0;
    platform::ColourRef boxColour = platform::RgbColour(255, 255, 255);
    int32_t opacity = 100;  // percent; 100 fills plainly
    int32_t pointShape = 0; // 1 square, 2 triangle, other circle
    double lineWidth = 1;   // millimetres
    double pointSize = 2;
    double textHeight = 3;
    double edgeWidth = 0; // of the translucent fill's inner edge; 0 none
    bool bold = false, italic = false, underline = false;
    bool textBox = false;
    Tcaptionrec captionRecord;

private:
    void SelectLinePen(platform::DeviceContext& canvas);
    void DrawOutline(platform::DeviceContext& canvas);
    void FillTranslucent(platform::DeviceContext& canvas);
    std::vector<int> Parts() const;

    std::unique_ptr<QImage> m_work;
};
