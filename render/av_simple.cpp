// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/av_simple.h"

#include "base/af_Base.h"
#include "styles/PaintingSupport.h"
#include "styles/au_styleSet2.h"

#include <algorithm>
#include <cmath>

using platform::CanvasPoint;
using platform::DeviceContext;
using platform::PenSpec;

namespace {

// Draws one object from the settings in its fields: marks, lines and opaque polygons go straight
// to the canvas. A translucent polygon is first painted into a work bitmap, which is then blended
// onto the canvas through a clip of the polygon's shape, and its outline follows on top. `Draw`
// works out `bounds` before `FillTranslucent` reads them, and the bitmap is kept for later
// objects. `DrawCaption` is a separate call that uses only the caption fields.
const platform::ColourRef kWhite = platform::RgbColour(255, 255, 255);
// The translucent fill's work bitmap grows to at most this many pixels a side.
constexpr int kLargestWork = 16384;

int MmToPixels(double millimetres) {
    return SharedBase().MillimetresToPixels(millimetres);
}

} // namespace

std::vector<int> TsimpleDraw::Parts() const {
    const int total = static_cast<int>(points.size());
    // A single size is not looked at: all the points make one part.
    if (partSizes.size() < 2)
        return {total};
    // Sizes claiming more points than there are end at the last point.
    std::vector<int> parts;
    int used = 0;
    for (const int size : partSizes) {
        // With 10 points, sizes 4 and 8 give parts of 4 and 6; a zero or negative size gives no
        // part.
        const int count = std::clamp(size, 0, total - used);
        if (count > 0)
            parts.push_back(count);
        used += count;
    }
    return parts;
}

void TsimpleDraw::SelectLinePen(DeviceContext& canvas) {
    const int width = lineWidthPixels != 0 ? lineWidthPixels : MmToPixels(lineWidth);
    if (dashed) {
        // At least 1, so that a zero width still gives dashes of some length; a width of 3 gives
        // dashes of 12 and gaps of 6.
        const uint32_t w = static_cast<uint32_t>(std::max(width, 1));
        canvas.SelectPen(PenSpec{platform::PenStyle::User,
                                 width,
                                 lineColour,
                                 platform::PenCap::Flat,
                                 platform::PenJoin::Miter,
                                 {4 * w, 2 * w}});
    } else {
        canvas.SelectPen(PenSpec{platform::PenStyle::Solid, width, lineColour});
    }
}

void TsimpleDraw::DrawOutline(DeviceContext& canvas) {
    int first = 0;
    for (const int count : Parts()) {
        // The line is not closed here: a ring looks closed only when its last point repeats its
        // first.
        canvas.Polyline(points.data() + first, count);
        first += count;
    }
}

void TsimpleDraw::Draw(DeviceContext& canvas) {
    // Runs before the fields are read, so the hook can still change the points, the kind or any
    // setting.
    if (beforeDraw)
        beforeDraw(*this);
    if (points.empty())
        return;
    switch (kind) {
    case 1: {
        const CanvasPoint centre = points.front();
        const int d = MmToPixels(pointSize / 2);
        canvas.SelectPen(PenSpec{platform::PenStyle::Solid, 1, pointColour});
        canvas.SelectBrush(platform::BrushSpec{platform::BrushStyle::Solid, pointColour});
        if (pointShape == 1) {
            canvas.Rectangle(centre.x - d, centre.y - d, centre.x + d, centre.y + d);
        } else if (pointShape == 2) {
            // Half the side of a triangle whose corners lie about d from the centre: for d 10 the
            // tip is 10 above, the base 5 below and 9 to either side.
            const int half = static_cast<int>(std::nearbyint(d * 1.732 / 2));
            const CanvasPoint triangle[] = {{centre.x, centre.y - d},
                                            {centre.x + half, centre.y + d / 2},
                                            {centre.x - half, centre.y + d / 2}};
            canvas.Polygon(triangle, 3);
        } else {
            canvas.Ellipse(centre.x - d, centre.y - d, centre.x + d, centre.y + d);
        }
        break;
    }
    case 2:
        SelectLinePen(canvas);
        // Part sizes are not used for a line: all its points are joined in one run.
        canvas.Polyline(points.data(), static_cast<int>(points.size()));
        break;
    case 6: {
        SelectLinePen(canvas);
        // Right and bottom are exclusive, hence the 1 added below: points from x 10 to 19 give 10
        // to 20, and a single point still gives a box one pixel wide.
        bounds = platform::CanvasRect{points[0].x, points[0].y, points[0].x, points[0].y};
        for (const CanvasPoint& point : points) {
            bounds.left = std::min(bounds.left, point.x);
            bounds.top = std::min(bounds.top, point.y);
            bounds.right = std::max(bounds.right, point.x + 1);
            bounds.bottom = std::max(bounds.bottom, point.y + 1);
        }
        const std::vector<int> parts = Parts();
        if (opacity == 100) {
            canvas.SelectBrush(platform::BrushSpec{platform::BrushStyle::Solid, fillColour});
            // The parts go in one call so that inner rings can stay open as holes; drawn one by
            // one, each would be filled over the last.
            if (parts.size() > 1)
                canvas.PolyPolygon(points.data(), parts.data(), static_cast<int>(parts.size()));
            else
                canvas.Polygon(points.data(), parts.front());
        } else {
            FillTranslucent(canvas);
            SelectLinePen(canvas);
            // Drawn after the blend, so that the fill does not cover the inner half of the line.
            DrawOutline(canvas);
        }
        break;
    }
    default:
        break;
    }
}

void TsimpleDraw::FillTranslucent(DeviceContext& canvas) {
    const int width = std::min(bounds.Width(), kLargestWork),
              height = std::min(bounds.Height(), kLargestWork);
    if (width <= 0 || height <= 0)
        return;
    if (!m_work || m_work->width() < width || m_work->height() < height) {
        // Each side only grows: a polygon of 300 by 100 followed by one of 100 by 300 leaves a
        // bitmap of 300 by 300 that holds both.
        const int grownWidth = std::max(width, m_work ? m_work->width() : 0);
        const int grownHeight = std::max(height, m_work ? m_work->height() : 0);
        m_work = std::make_unique<QImage>(grownWidth, grownHeight, QImage::Format_RGB32);
    }
    {
        // This canvas ends with its block, so painting on the bitmap is over before it is copied
        // below.
        platform::PainterCanvas work(m_work.get());
        work.SelectPen(PenSpec{platform::PenStyle::Null, 0, 0});
        work.SelectBrush(platform::BrushSpec{platform::BrushStyle::Solid,
                                             Tbase::BlendColours(fillColour, kWhite, 100 - tint)});
        // The bitmap may still hold an earlier object, so the whole area in use is painted first,
        // one pixel over to reach the last column and row.
        work.Rectangle(0, 0, width + 1, height + 1);
        if (edgeWidth > 0) {
            const int edge = MmToPixels(edgeWidth);
            // The points are canvas pixels: the bounds' corner is the bitmap's origin.
            work.SetWindowOrigin(bounds.left, bounds.top);
            work.SelectBrush(platform::BrushSpec{platform::BrushStyle::Null, 0});
            // Only the inner half of each outline counts: the blend below is cut to the polygon.
            const auto outline = [&](int penWidth, platform::ColourRef colour) {
                work.SelectPen(PenSpec{platform::PenStyle::Solid, penWidth, colour});
                DrawOutline(work);
            };
            // An edge of at least 2 pixels makes at least 2 steps, so the division by `steps`
            // below is never by zero.
            if (gradedEdge && edge > 1) {
                const int steps = static_cast<int>(std::nearbyint(0.8 * edge));
                // The widest pen goes first, as each narrower one paints over its middle. With
                // edge 10 and tint 50 the pens run from 10 down to 2 and the fill's share from 50
                // to 100 percent, strongest at the outline.
                for (int g = 0; g <= steps; ++g)
                    outline(edge - g,
                            Tbase::BlendColours(kWhite, fillColour,
                                                static_cast<double>(g) * (100 - tint) / steps + tint));
            } else {
                outline(edge, fillColour);
            }
        }
    }
    // The polygon clip must not outlast this call, or the outline drawn next would lose its outer
    // half.
    KeepCanvasState keep(canvas);
    const std::vector<int> parts = Parts();
    canvas.BeginPath();
    if (parts.size() > 1)
        canvas.PolyPolygon(points.data(), parts.data(), static_cast<int>(parts.size()));
    else
        canvas.Polygon(points.data(), parts.front());
    canvas.EndPath();
    // Combined with the clip already in force, so a limit set by the caller still holds.
    canvas.SelectClipPath(platform::ClipCombine::And);
    // Only the corner in use is copied, as the bitmap can be larger than this object. Opacity
    // turns from percent into 0 to 255, rounded down: 50 gives 127.
    canvas.AlphaBlendImage(bounds.left, bounds.top, bounds.left + width, bounds.top + height,
                           m_work->copy(0, 0, width, height), opacity * 255 / 100);
}

void TsimpleDraw::DrawCaption(DeviceContext& canvas) {
    platform::FontSpec font = Tbase::MakeFont(MmToPixels(textHeight), 0, "Arial", italic, bold);
    font.underline = underline;
    canvas.SelectFont(font);
    canvas.SetTextColour(textColour);
    // Measured after the font is selected, since the placement below depends on the size in that
    // font.
    const platform::CanvasSize size = canvas.TextExtent(caption);
    const int x = captionRecord.x, y = captionRecord.y;
    int left = 0, top = 0;
    // A caption 40 wide at x 100 starts at 100 for 0, at 60 for 2 and at 80 for 6.
    switch (captionRecord.horizontal) {
    case 0:
        left = x;
        break;
    case 2:
        left = x - size.width;
        break;
    case 6:
        left = x - size.width / 2;
        break;
    default:
        break;
    }
    switch (captionRecord.vertical) {
    case 0:
        top = y;
        break;
    case 6:
        top = y - size.height / 2;
        break;
    case 8:
    // Baseline placement is handled like bottom: the lower edge of the text's box is put at y.
    case 24:
        top = y - size.height;
        break;
    default:
        break;
    }
    if (textBox) {
        const int e = MmToPixels(1);
        // The shared translucency painter, in blend mode for the shadow.
        Ttranslucent& blender = Translucent();
        // The painter is shared, so its mode is put back after the shadow for its other users.
        const int mode = blender.mode;
        blender.mode = 0;
        // The shadow goes first and reaches 2e past the text at right and bottom, the box only e,
        // so a strip e wide stays visible there.
        blender.FillRect(
            canvas, platform::CanvasRect{left, top, left + size.width + 2 * e, top + size.height + 2 * e}, 10,
            0);
        blender.mode = mode;
        canvas.SelectPen(PenSpec{platform::PenStyle::Solid, 1, 0});
        canvas.SelectBrush(platform::BrushSpec{platform::BrushStyle::Solid, boxColour});
        canvas.Rectangle(left - e, top - e, left + size.width + e, top + size.height + e);
    }
    // Otherwise the text could paint its own background over the box or the map.
    canvas.SetBackgroundMode(platform::BackgroundMode::Transparent);
    // `left` and `top` were worked out as the text's upper left corner, so the alignment has to
    // match.
    canvas.SetTextAlign(platform::AlignLeft | platform::AlignTop);
    canvas.TextOut(left, top, caption);
}
