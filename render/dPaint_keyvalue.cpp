// SPDX-License-Identifier: GPL-3.0-or-later
// Vector layers drawn with a key=value style set.
#include "render/dPaint.h"

#include "base/af_Base.h"
#include "base/nTypes.h"
#include "styles/au_styleSet2.h"

#include <cmath>

namespace {

// Draws the objects of a vector layer through a painter loaded from one style of a set. The style
// object picks that style and sets the shared pixels-per-millimetre value for as long as it lives,
// so it has to outlive the drawing of the layer's objects. Each object then goes from a vertex
// chain to parts in map units, to pixels, and to the painter call for its kind.
constexpr uint8_t kPartEnd = 0x80;
constexpr size_t kFewestRingPoints = 4;
constexpr size_t kFewestLinePoints = 2;

} // namespace

bool TkeyValueLayerStyle::IsKeyValueSet(const std::string& styleSet) {
    return !styleSet.empty() && FileTypeOf(styleSet) == FileTypeUxStyles;
}

// The resolution is set in the shared manager before the set is loaded, and its old value is kept
// for the destructor. The handler captures this, so the object must stay at its address while the
// set can call it.
TkeyValueLayerStyle::TkeyValueLayerStyle(const TvectorFileDrawing& drawing)
    : m_set(std::make_unique<TstyleSet2>()), m_painter(std::make_unique<TstyleDraw2>()) {
    TstyleMan& manager = StyleMan();
    m_pixelsPerMMBefore = manager.pixelsPerMM;
    manager.pixelsPerMM = drawing.pixelsPerMM;
    m_set->onSelect = [this](TstyleSet2& set) { m_painter->LoadFromSet(set); };
    m_set->Load(drawing.styleSet);
    m_painter->metresPerPixel = drawing.metresPerPixel;
    const std::vector<std::string> names = m_set->StyleNames();
    // With three names, numbers 0 to 2 pick their own style, while -1 or 3 falls back to the
    // first.
    const bool inRange = drawing.styleNumber >= 0 && static_cast<size_t>(drawing.styleNumber) < names.size();
    m_set->Select(names[inRange ? static_cast<size_t>(drawing.styleNumber) : 0]);
}

TkeyValueLayerStyle::~TkeyValueLayerStyle() {
    StyleMan().pixelsPerMM = m_pixelsPerMMBefore;
}

void DrawKeyValueObject(platform::DeviceContext& canvas, const gobRec& object, TstyleDraw2& painter,
                        const TvectorFileDrawing& drawing, const platform::CanvasRect& rect) {
    if (!object.first || drawing.metresPerPixel == 0)
        return;
    const int width = rect.Width();
    const int height = drawing.rectHeight > 0 ? drawing.rectHeight : rect.Height();
    TpolyXyValues parts(1);
    for (const gobNodeRec* vertex = object.first.get(); vertex; vertex = vertex->next.get()) {
        parts.back().push_back(TxyRec{vertex->x.ToDouble(), vertex->y.ToDouble()});
        // A flagged last vertex opens no new part: five vertices flagged at the third and fifth
        // give parts of 3 and 2.
        if ((vertex->flag & kPartEnd) != 0 && vertex->next)
            parts.emplace_back();
    }
    Tpoints pixels;
    TiList counts;
    {
        TshortChainsKept keep;
        // The view's centre is passed with y before x.
        SharedBase().WorldToScreenChains(parts, width, height, pixels, counts, true, 0,
                                         drawing.metresPerPixel, (drawing.bottomY + drawing.topY) / 2,
                                         (drawing.leftX + drawing.rightX) / 2);
    }
    const size_t fewest = object.kind == ObjectPolygon ? kFewestRingPoints
                          : object.kind == ObjectLine  ? kFewestLinePoints
                                                       : 1;
    TpixelPoints points;
    std::vector<int> partCounts;
    size_t first = 0;
    for (const int count : counts) {
        if (static_cast<size_t>(count) >= fewest) {
            for (size_t i = first; i < first + static_cast<size_t>(count); ++i)
                points.push_back(platform::CanvasPoint{pixels[i].x, pixels[i].y});
            partCounts.push_back(count);
        }
        // Advances past dropped parts too, since their pixels are still in the list: polygon
        // counts 5, 3, 4 drop the middle part and read the last from index 8.
        first += static_cast<size_t>(count);
    }
    if (points.empty())
        return;

    // The painter draws pixels of the view with y down; the canvas keeps y up from the view's
    // bottom, so the drawing is turned over the view's height.
    canvas.SaveState();
    canvas.SetGraphicsMode(platform::GraphicsMode::Advanced);
    // Maps y to height - y: at height 600, y 0 becomes 600. World transforms need the advanced
    // graphics mode set above.
    canvas.ModifyWorldTransform(platform::WorldTransform{1, 0, 0, -1, 0, static_cast<float>(height)},
                                platform::TransformCombine::LeftMultiply);
    painter.canvas = &canvas;
    painter.drawingRect = platform::CanvasRect{0, 0, width, height};
    painter.metresPerPixel = drawing.metresPerPixel;
    switch (object.kind) {
    case ObjectLine:
        painter.DrawOutline(points, partCounts);
        break;
    case ObjectPolygon:
        Translucent().mode = 0;
        painter.DrawPolygon(points, partCounts);
        break;
    case ObjectPoint:
        painter.DrawSymbol(points.front().x, points.front().y);
        break;
    default:
        break;
    }
    canvas.RestoreState(-1);
    painter.canvas = nullptr;
}
