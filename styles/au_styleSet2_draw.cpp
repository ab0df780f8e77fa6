// SPDX-License-Identifier: GPL-3.0-or-later
// The drawing operations of the key=value style painter: polygons, lines, point symbols and the
// legend sample of a style.
#include "styles/au_styleSet2.h"

#include "base/af_Base.h"
#include "styles/PaintingSupport.h"
#include "styles/Tclip.h"

#include <algorithm>
#include <cmath>
#include <numeric>

using platform::CanvasPoint;
using platform::CanvasRect;
using platform::DeviceContext;

namespace {

// Puts a style's areas, lines and symbols on the canvas the painter holds. The polygon entry
// points end in DrawPolygon, which fills by one of three routes and then passes the rings through
// DrawRings and DrawOutline to DrawLine, so the outline lies over the fill. Part counts go through
// CountsWithin before they index the points. DrawSample sets the clip and drawingRect, and
// DrawSampleOf then picks a shape by kind and draws it with those same methods.
constexpr double kPi = 3.14159265358979323846;
// A legend sample shows no symbol larger than this (millimetres).
constexpr double kLargestSampleSymbol = 3.5;

// The part counts cut to the points there are: a count list that claims more points than the
// list holds is not followed past its end.
std::vector<int> CountsWithin(const TpixelPoints& points, const std::vector<int>& counts) {
    // Counts of zero or less are skipped, so the counts returned are at least 1 and their sum
    // stays within the list. With 10 points, {4, 8, 3} becomes {4, 6}: the second is cut to the 6
    // left, and the third finds none and ends the loop.
    std::vector<int> within;
    size_t used = 0;
    for (const int count : counts) {
        if (count <= 0)
            continue;
        const size_t take = std::min(static_cast<size_t>(count), points.size() - used);
        if (take == 0)
            break;
        within.push_back(static_cast<int>(take));
        used += take;
    }
    // Without a usable count the whole list is one part, so a caller that has ruled out an empty
    // list can read counts.front().
    if (within.empty() && !points.empty())
        within.push_back(static_cast<int>(points.size()));
    return within;
}

CanvasRect BoundsOf(const TpixelPoints& points) {
    // Needs at least one point, which DrawPolygon has checked. The right and bottom are the
    // largest coordinates themselves, so a single point gives a box without width.
    CanvasRect box{points[0].x, points[0].y, points[0].x, points[0].y};
    for (const CanvasPoint& point : points) {
        box.left = std::min(box.left, point.x);
        box.top = std::min(box.top, point.y);
        box.right = std::max(box.right, point.x);
        box.bottom = std::max(box.bottom, point.y);
    }
    return box;
}

} // namespace

// The rings' outline: a ring handed over open is closed, so that no side is left out.
void TstyleDraw2::DrawRings(const TpixelPoints& points, const std::vector<int>& counts) {
    // The counts must be positive and fit the list, as CountsWithin leaves them, because the last
    // point of a ring is read unchecked. This first pass only looks for an open ring, so that
    // closed rings go on without a copy.
    bool open = false;
    size_t first = 0;
    for (const int count : counts) {
        open = open || !(points[first] == points[first + count - 1]);
        first += static_cast<size_t>(count);
    }
    if (!open) {
        DrawOutline(points, counts);
        return;
    }
    TpixelPoints closed;
    std::vector<int> closedCounts;
    first = 0;
    for (const int count : counts) {
        closed.insert(closed.end(), points.begin() + static_cast<std::ptrdiff_t>(first),
                      points.begin() + static_cast<std::ptrdiff_t>(first + count));
        const bool ringOpen = !(points[first] == points[first + count - 1]);
        // A ring of four different corners gets a fifth point and its count goes from 4 to 5.
        // Points and counts must grow together, or the next ring would start at the wrong point.
        if (ringOpen)
            closed.push_back(points[first]);
        closedCounts.push_back(count + (ringOpen ? 1 : 0));
        first += static_cast<size_t>(count);
    }
    DrawOutline(closed, closedCounts);
}

void TstyleDraw2::DrawPolygon(const TpixelPoints& points, const std::vector<int>& partCounts) {
    if (!canvas || points.empty())
        return;
    DeviceContext& target = *canvas;
    const std::vector<int> counts = CountsWithin(points, partCounts);
    const int parts = static_cast<int>(counts.size());
    if (fill.type == 0) {
        DrawRings(points, counts);
        return;
    }
    // An opaque plain fill needs no clip path, as the brush paints the shape directly. The inner
    // scope ends before DrawRings, so the outline is drawn with the caller's canvas state back in
    // place.
    if (fill.type == 1 && fill.translucency == 0) {
        {
            KeepCanvasState keep(target);
            ApplyClip();
            target.SelectBrush(platform::BrushSpec{platform::BrushStyle::Solid, fill.colour});
            if (parts > 1)
                target.PolyPolygon(points.data(), counts.data(), parts);
            else
                target.Polygon(points.data(), counts.front());
        }
        DrawRings(points, counts);
        return;
    }
    // Other fills are given a box and get their shape from a clip path. The box is cut to the
    // drawing rectangle to spare work outside it: x from 0 to 1000 against a rectangle from 200 to
    // 500 leaves 200 to 500.
    CanvasRect box = BoundsOf(points);
    if (HasDrawingRect()) {
        box.left = std::max(box.left, drawingRect.left);
        box.top = std::max(box.top, drawingRect.top);
        box.right = std::min(box.right, drawingRect.right);
        box.bottom = std::min(box.bottom, drawingRect.bottom);
    }
    // A polygon outside the drawing rectangle, or one without width or height, has nothing to
    // fill, but its outline is still drawn below.
    if (box.right > box.left && box.bottom > box.top) {
        KeepCanvasState keep(target);
        // A symbol fill that spills out keeps whole symbols whose centres lie in the polygon:
        // it tests them against the polygon's region on the device.
        std::unique_ptr<platform::Region> spill;
        constexpr int kSymbolFill = 9;
        if (fill.type == kSymbolFill && fill.symbolsSpillOut) {
            TpixelPoints device;
            device.reserve(points.size());
            for (const CanvasPoint& point : points) {
                double x = 0, y = 0;
                target.LogicalToDevice(point.x, point.y, x, y);
                device.push_back({WholePixels(x), WholePixels(y)});
            }
            spill = std::make_unique<platform::Region>(platform::Region::PolyPolygon(
                device.data(), counts.data(), parts, platform::PolyFillMode::Alternate));
        }
        // Between BeginPath and EndPath the polygon is recorded, not painted; it only bounds what
        // fill.Draw paints.
        target.BeginPath();
        if (parts > 1)
            target.PolyPolygon(points.data(), counts.data(), parts);
        else
            target.Polygon(points.data(), counts.front());
        target.EndPath();
        // Within whatever clips the caller set (the layer's rectangle, a mask).
        target.SelectClipPath(platform::ClipCombine::And);
        ApplyClip();
        // The fill only borrows the region. The pointer is cleared while spill still owns the
        // region, so a later Draw does not meet a freed one; it is null for fills that do not
        // spill.
        fill.spillRegion = spill.get();
        fill.Draw(target, box);
        fill.spillRegion = nullptr;
    }
    DrawRings(points, counts);
}

void TstyleDraw2::DrawPolygonPoints(const TpixelPoints& points) {
    DrawPolygon(points, {static_cast<int>(points.size())});
}

void TstyleDraw2::DrawRectangle(const CanvasRect& rectangle) {
    // The first corner comes again as the fifth point, so DrawRings finds the ring closed.
    DrawPolygonPoints(TpixelPoints{{rectangle.left, rectangle.top},
                                   {rectangle.right, rectangle.top},
                                   {rectangle.right, rectangle.bottom},
                                   {rectangle.left, rectangle.bottom},
                                   {rectangle.left, rectangle.top}});
}

// Each part is a line of its own, so no stroke joins the end of one ring to the start of the next.
// Open parts stay open here; closing them is left to DrawRings.
void TstyleDraw2::DrawOutline(const TpixelPoints& points, const std::vector<int>& partCounts) {
    if (!canvas || points.empty())
        return;
    const std::vector<int> counts = CountsWithin(points, partCounts);
    // A lone part can be shorter than the list: with {4} and ten points only the first four are
    // drawn.
    if (counts.size() == 1) {
        DrawLine(counts.front() == static_cast<int>(points.size())
                     ? points
                     : TpixelPoints(points.begin(), points.begin() + counts.front()));
        return;
    }
    size_t first = 0;
    for (const int count : counts) {
        DrawLine(TpixelPoints(points.begin() + static_cast<std::ptrdiff_t>(first),
                              points.begin() + static_cast<std::ptrdiff_t>(first + count)));
        first += count;
    }
}

void TstyleDraw2::DrawLine(const TpixelPoints& points) {
    if (!canvas || points.size() < 2)
        return;
    line.Draw(*canvas, points);
}

int TstyleDraw2::DrawSymbol(int x, int y) {
    if (canvas)
        symbol.Draw(*canvas, x, y);
    const TstyleMan& manager = StyleMan();
    // The drop is worked out even without a canvas. A 3 mm font at 4 pixels per millimetre with a
    // symbol of 10 pixels gives 12 + 5 = 17.
    captionDrop = WholePixels(caption.font.height * manager.pixelsPerMM + symbol.PixelSize() / 2);
    return captionDrop;
}

// The canvas is used unchecked, so the caller must have made sure of it, as DrawSample does. Kinds
// without a case here draw nothing.
void TstyleDraw2::DrawSampleOf(int sampleKind, const CanvasRect& area) {
    DeviceContext& target = *canvas;
    const TstyleMan& manager = StyleMan();
    const int centreX = (area.left + area.right) / 2;
    const int centreY = (area.top + area.bottom) / 2;
    const std::string& text = legendCaption;
    CanvasRect box;
    switch (sampleKind) {
    case 1: {
        // The cap is written into symbol.size and is not put back here, so it outlasts the sample.
        if (symbol.size > kLargestSampleSymbol)
            symbol.size = kLargestSampleSymbol;
        if (symbolGroup) {
            const CanvasPoint places[] = {{centreX, centreY},
                                          {centreX - manager.MmToPixels(3), centreY},
                                          {centreX + manager.MmToPixels(2), centreY + manager.MmToPixels(2)},
                                          {centreX + manager.MmToPixels(1), centreY - manager.MmToPixels(2)}};
            for (const CanvasPoint& place : places)
                DrawSymbol(place.x, place.y);
            DrawCaptionText(centreX, centreY, box, 6, 6, text, centreX, centreY);
        } else if (!text.empty()) {
            // The symbol sits a third of the way down and the caption at five sixths: at 20 and 50
            // for a height of 60.
            const int height = area.Height();
            DrawSymbol(centreX, area.top + height / 3);
            const int captionY = area.top + WholePixels(height * 2.5 / 3);
            DrawCaptionText(centreX, captionY, box, 6, 6, text, centreX, captionY);
        } else {
            DrawSymbol(centreX, centreY);
        }
        break;
    }
    case 2: {
        line.endsOn = true;
        if (straightLine) {
            DrawLine(TpixelPoints{{area.left, centreY}, {area.right, centreY}});
        } else {
            // Twenty steps of 18 degrees make one full sine wave, inset 10 pixels at both sides
            // and a quarter of the height high. With a width of 120, step 5 lies at 90 degrees, 35
            // pixels from the left edge and at the wave's full swing.
            TpixelPoints wave;
            for (int i = 0; i <= 20; ++i)
                wave.push_back({WholePixels(area.left + 10 + i * (area.Width() - 20) / 20.0),
                                WholePixels(area.Height() / 4.0 * std::sin(i * 18 * kPi / 180) + centreY)});
            DrawLine(wave);
        }
        DrawCaptionText(centreX, centreY, box, 6, 6, text, centreX, centreY);
        if (hasSymbol)
            DrawSymbol(centreX, centreY);
        break;
    }
    case 6: {
        // A closed outline has no free ends to draw.
        line.endsOn = false;
        if (rectangular) {
            {
                // White is laid down first, so a style without a fill shows white inside its
                // outline. The scope gives back pen and brush before the rectangle itself is
                // drawn.
                KeepCanvasState keep(target);
                target.SelectPen(platform::PenSpec{platform::PenStyle::Null, 0, 0});
                target.SelectBrush(
                    platform::BrushSpec{platform::BrushStyle::Solid, platform::RgbColour(255, 255, 255)});
                target.Rectangle(area.left, area.top, area.right + 1, area.bottom + 1);
            }
            DrawRectangle(area);
        } else {
            TpixelPoints ellipse;
            const double rx = area.Width() / 2.0, ry = area.Height() / 2.0;
            // Both 0 and 360 degrees are included, which gives 91 points with the last on the
            // first, so the ring is already closed.
            for (int degrees = 0; degrees <= 360; degrees += 4)
                ellipse.push_back({WholePixels(centreX + rx * std::cos(degrees * kPi / 180)),
                                   WholePixels(centreY - ry * std::sin(degrees * kPi / 180))});
            DrawPolygonPoints(ellipse);
        }
        DrawCaptionText(centreX, centreY, box, 6, 6, text, area.left + 8, area.bottom - 8);
        break;
    }
    case 20: {
        // The text height is 30 percent of the width but no more than the area's height: an area
        // of 100 by 20 gives 20, not 30.
        const int height = std::min(WholePixels(0.3 * area.Width()), area.Height());
        DrawTextAlong(TpixelPoints{{centreX, centreY}, {centreX + 50, centreY}}, text.empty() ? "Abc" : text,
                      6, 6, height);
        break;
    }
    default:
        break;
    }
}

void TstyleDraw2::DrawSample(const CanvasRect& rectangle) {
    if (!canvas)
        return;
    {
        // The clip stack's rectangle holds for the sample; the caller's clip comes back after.
        KeepCanvasState keep(*canvas);
        Tclip& clip = SharedClip();
        clip.Push(canvas, rectangle);
        // DrawPolygon cuts the box of its fills to this rectangle, so it must be set before the
        // sample is drawn.
        drawingRect = rectangle;
        const CanvasRect work{rectangle.left + 3, rectangle.top + 3, rectangle.right - 3,
                              rectangle.bottom - 3};
        // This kind shows an area on the left and a symbol on the right. For a rectangle from x 0
        // to 106, work runs from 3 to 103, the halves meet at 53 and the symbol stands at 78.
        if (kind == 53) {
            const int middle = (work.left + work.right) / 2;
            DrawSampleOf(6, CanvasRect{work.left, work.top, middle, work.bottom});
            const CanvasRect right{middle, work.top, work.right, work.bottom};
            DrawSymbol((right.left + right.right) / 2, (right.top + right.bottom) / 2);
        } else {
            DrawSampleOf(kind, work);
        }
        clip.Pop();
    }
    SharedBase().ResetCanvas(*canvas);
}
