// SPDX-License-Identifier: GPL-3.0-or-later
#include "styles/au_styleLayer.h"

#include "base/af_Base.h"
#include "render/ap_Symbols.h"
#include "styles/PaintingSupport.h"

#include <cmath>

using platform::CanvasPoint;
using platform::CanvasRect;
using platform::DeviceContext;

namespace {

// Captions of the layer's objects are centred on their point both ways.
constexpr int kCentred = 6;
// A text object's height is that of its capitals; the font is taller by its leading.
constexpr double kTextHeightToFont = 1.3;

av_file::Textent ExtentOf(const av_file::TvectorFile& front) {
    return av_file::Textent{front.minX, front.minY, front.maxX, front.maxY};
}

bool Overlaps(const av_file::Textent& extent, double minX, double minY, double maxX, double maxY) {
    return SharedTrig().BoxesOverlap(extent.minX, extent.minY, extent.maxX, extent.maxY, minX, minY, maxX,
                                     maxY);
}

} // namespace

TstyleLayer::TstyleLayer() {
    // The callback holds this layer's address, so the layer has to stay where it was built for as
    // long as its style set can call it.
    m_set.onSelect = [this](TstyleSet2& set) { m_painter.LoadFromSet(set); };
}

// The first extent is taken whole, so the starting values of `m_extent` never enter the minimum
// and maximum. After that the box only widens: 10,10 to 20,20 joined with 15,5 to 30,18 gives 10,5
// to 30,20.
void TstyleLayer::GrowExtent(const av_file::Textent& extent) {
    if (!m_extentKnown) {
        m_extent = extent;
        m_extentKnown = true;
        return;
    }
    m_extent.minX = std::min(m_extent.minX, extent.minX);
    m_extent.minY = std::min(m_extent.minY, extent.minY);
    m_extent.maxX = std::max(m_extent.maxX, extent.maxX);
    m_extent.maxY = std::max(m_extent.maxY, extent.maxY);
}

bool TstyleLayer::AddFile(const std::string& path) {
    m_files.push_back(path);
    // An empty extent is added along with the path even if the file then fails to open, so both
    // lists keep the same indexes. Draw takes an empty entry as a sign to open the file and learn
    // its extent.
    m_extents.emplace_back();
    if (m_front.Open(path)) {
        m_extents.back() = ExtentOf(m_front);
        GrowExtent(*m_extents.back());
    }
    m_front.Close();
    return true;
}

void TstyleLayer::Clear() {
    m_files.clear();
    m_extents.clear();
    m_extent = av_file::Textent{};
    // Without this the next file's extent would be merged with the reset box instead of replacing
    // it. The style set and the painter keep what they hold.
    m_extentKnown = false;
    m_captions.clear();
    m_hits.Clear();
}

// Turns the current object into pixels, lets the owner choose its style, queues its caption and
// draws it by kind. It relies on Draw having set the painter's canvas, rectangle and scale, and it
// leaves queued captions for Draw to paint.
void TstyleLayer::DrawObject(av_file::TvectorFile& front, const CanvasRect& rect, double metresPerPixel,
                             double centreX, double centreY) {
    TvecObject& object = front.CurrentObject();
    TstyleLayerObject& record = m_object;
    const int width = rect.Width(), height = rect.Height();
    Tbase& base = SharedBase();
    {
        Tpoints pixels;
        TiList counts;
        TshortChainsKept keep;
        base.WorldToScreenChains(object.geometry.chains, width, height, pixels, counts, true, 0,
                                 metresPerPixel, centreY, centreX);
        record.points.clear();
        record.points.reserve(pixels.size());
        // The conversion counts pixels from the rectangle's own corner, so the corner is added:
        // with a left edge of 100, pixel 12 becomes 112.
        for (const TPoint& pixel : pixels)
            record.points.push_back(CanvasPoint{pixel.x + rect.left, pixel.y + rect.top});
        record.partCounts.assign(counts.begin(), counts.end());
    }
    const int32_t kind = object.GetKind();
    // With no callback bound nothing is selected, so objects are drawn with the style the painter
    // already holds.
    if (onObject) {
        record.idText = object.GetIdText();
        record.id = object.GetId();
        record.styleName = front.featureCode;
        record.styleNumber = object.baseNumber;
        record.kind = kind;
        record.caption.clear();
        // The record is passed by reference after the pixels are worked out, so points and part
        // counts the callback changes are the ones drawn. A changed kind has no effect, because
        // the local `kind` steers the rest.
        onObject(record, front);
        m_set.Select(record.styleName);
    }
    // Read after the callback, so a caption the callback wrote into the record is replaced by the
    // object's own.
    record.caption = object.GetCaption();
    // An object without pixels stops here, since front() needs at least one point. Its callback
    // has already run by then.
    if (record.points.empty())
        return;
    const CanvasPoint first = record.points.front();
    Tcaptionrec* pointCaption = nullptr;
    if (!record.caption.empty() &&
        (kind == VecKind::Point || kind == VecKind::Line || kind == VecKind::Polygon)) {
        Tcaptionrec caption;
        // The name is kept with the caption because other styles will have been selected by the
        // time Draw paints it.
        caption.styleName = onObject ? record.styleName : m_set.CurrentName();
        caption.styleNumber = record.styleNumber;
        caption.vertical = kCentred;
        caption.horizontal = kCentred;
        if (kind == VecKind::Point) {
            // The object's first point already includes the rectangle's corner, so nothing is
            // added here, unlike the label and tip below.
            caption.x = caption.tipX = first.x;
            caption.y = caption.tipY = first.y;
        } else {
            // Label and tip are offsets from the middle of the object's bounding box: for x from
            // 100 to 200 and a label offset of 5, the label stands at ground x 155.
            const double middleX = (object.MinX() + object.MaxX()) / 2;
            const double middleY = (object.MinY() + object.MaxY()) / 2;
            const TPoint label =
                base.WorldToScreenPoint(middleX + object.labelX, middleY + object.labelY, width, height, true,
                                        0, metresPerPixel, centreY, centreX);
            const TPoint tip = base.WorldToScreenPoint(middleX + object.tipX, middleY + object.tipY, width,
                                                       height, true, 0, metresPerPixel, centreY, centreX);
            caption.x = label.x + rect.left;
            caption.y = label.y + rect.top;
            caption.tipX = tip.x + rect.left;
            caption.tipY = tip.y + rect.top;
        }
        m_captions.emplace_back(record.caption, caption);
        // This points into the vector, and another emplace_back could move the elements, so it is
        // used only until this call ends.
        if (kind == VecKind::Point)
            pointCaption = &m_captions.back().second;
    }
    switch (kind) {
    case VecKind::Point:
        // A point whose style draws no symbol leaves its caption where it is, whatever the
        // collection drew before.
        SharedSymbols().renderer.lastDrawnSize = 0;
        m_painter.DrawSymbol(first.x, first.y);
        // Below the symbol by the height the symbol collection last drew.
        if (pointCaption)
            pointCaption->y += WholePixels(SharedSymbols().renderer.lastDrawnSize);
        if (hits)
            m_hits.AddPoint(first.x, first.y, record.caption, object.GetIdText());
        break;
    case VecKind::Line:
        m_painter.DrawLine(record.points);
        if (hits)
            m_hits.AddLine(*m_painter.canvas, record.points, record.caption, object.GetIdText());
        break;
    case VecKind::Polygon:
        Translucent().mode = 0;
        m_painter.DrawPolygon(record.points, record.partCounts);
        if (hits)
            m_hits.AddPolygon(record.points, record.partCounts, record.caption, object.GetIdText());
        break;
    case VecKind::Text: {
        KeepCanvasState keep(*m_painter.canvas);
        m_painter.canvas->IntersectClipRect(rect.left, rect.top, rect.right, rect.bottom);
        // A text object 2 metres high gets a font height of 2.6.
        const double fontHeight = front.TextHeight() * kTextHeightToFont;
        const double rotation = front.LabelRotation();
        m_painter.SetKeyReal("caption.font.height", fontHeight);
        m_painter.SetKeyReal("caption.font.rotation", rotation);
        // Texts are written in the text font: it takes the object's height and rotation too.
        m_painter.SetKeyReal("font.height", fontHeight);
        m_painter.SetKeyReal("font.rotation", rotation);
        // The height is in metres, so the unit is set with it, and the keys all go in before
        // Prepare.
        m_painter.SetKey("units", "metres");
        m_painter.Prepare();
        m_painter.DrawTextAt(first.x, first.y, front.VerticalAlignment(), front.HorizontalAlignment(),
                             record.caption);
        break;
    }
    default:
        break;
    }
}

void TstyleLayer::Draw(DeviceContext& canvas, const CanvasRect& rect, double pixelsPerMM,
                       double metresPerPixel, double bottomY, double leftX) {
    // An empty layer returns before it touches the manager's shared settings.
    if (m_files.empty())
        return;
    TstyleMan& manager = StyleMan();
    const TColour defaultColour = manager.defaultColour;
    const double pixelsPerMMBefore = manager.pixelsPerMM;
    manager.penWidthOverride = 0;
    m_captions.clear();
    // Added entries are empty, so those files are opened below to learn their extents.
    if (m_extents.size() != m_files.size())
        m_extents.resize(m_files.size());
    manager.outputRect = rect;
    // From left x 1000 at 0.5 metres per pixel, 800 pixels reach right x 1400, with the centre at
    // 1200.
    const double rightX = leftX + metresPerPixel * rect.Width();
    const double topY = bottomY + metresPerPixel * rect.Height();
    const double centreX = (leftX + rightX) / 2, centreY = (bottomY + topY) / 2;
    m_painter.canvas = &canvas;
    m_painter.drawingRect = rect;
    m_painter.metresPerPixel = metresPerPixel;
    manager.pixelsPerMM = pixelsPerMM;
    // With `hits` off, the areas left by an earlier drawing stay as they are.
    if (hits) {
        m_hits.Clear();
        m_hits.SetClip(rect);
    }
    {
        KeepCanvasState keep(canvas);
        canvas.IntersectClipRect(rect.left, rect.top, rect.right, rect.bottom);
        for (size_t i = 0; i < m_files.size(); ++i) {
            if (m_extents[i] && !Overlaps(*m_extents[i], leftX, bottomY, rightX, topY))
                continue;
            if (!m_front.Open(m_files[i])) {
                m_front.Close();
                continue;
            }
            // The file could not be read when it was added but opens now. Its extent has not been
            // tested against the view yet, so the same test follows here.
            if (!m_extents[i]) {
                m_extents[i] = ExtentOf(m_front);
                GrowExtent(*m_extents[i]);
                if (!Overlaps(*m_extents[i], leftX, bottomY, rightX, topY)) {
                    m_front.Close();
                    continue;
                }
            }
            while (m_front.NextObjectInBox(leftX, bottomY, rightX, topY)) {
                DrawObject(m_front, rect, metresPerPixel, centreX, centreY);
                m_front.CurrentObject().geometry.chains.clear();
            }
            m_front.Close();
        }
        m_object.points.clear();
        m_object.partCounts.clear();
        // Still inside the block that holds the clip, so captions are cut at the rectangle too.
        // Each one selects its own style again before it is drawn.
        for (const auto& [text, caption] : m_captions) {
            m_set.Select(caption.styleName);
            CanvasRect box;
            m_painter.DrawCaptionText(caption.x, caption.y, box, caption.vertical, caption.horizontal, text,
                                      caption.tipX, caption.tipY);
        }
    }
    // Put back last, because the captions above are also drawn at this call's scale.
    manager.pixelsPerMM = pixelsPerMMBefore;
    manager.defaultColour = defaultColour;
}
