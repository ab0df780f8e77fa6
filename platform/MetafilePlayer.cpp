// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/MetafilePlayer.h"

#include <QImage>
#include <QRegion>

#include <sched.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <optional>
#include <stdexcept>
#include <thread>
#include <utility>

namespace platform {

namespace {

// Points of each cubic Bézier segment when it is drawn as a polyline.
constexpr int kBezierSteps = 16;

// Appends the points at t = 1/16, 2/16 and so on to 1, leaving out p0, so that segments joined end
// to end do not repeat their joint. At the last step u is 0 and the point is exactly p3. From
// (0,0) by (0,16) and (16,16) to (16,0), the point at t = 0.5 is (8,12).
void AddBezier(std::vector<CanvasPoint>& out, CanvasPoint p0, CanvasPoint p1, CanvasPoint p2,
               CanvasPoint p3) {
    for (int step = 1; step <= kBezierSteps; ++step) {
        const double t = static_cast<double>(step) / kBezierSteps;
        const double u = 1 - t;
        const double x = u * u * u * p0.x + 3 * u * u * t * p1.x + 3 * u * t * t * p2.x + t * t * t * p3.x;
        const double y = u * u * u * p0.y + 3 * u * u * t * p1.y + 3 * u * t * t * p2.y + t * t * t * p3.y;
        out.push_back({static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y))});
    }
}

// The curve through the control points from the start, as polyline points after the start.
std::vector<CanvasPoint> FlattenBeziers(CanvasPoint start, const CanvasPoint* controls, size_t count) {
    std::vector<CanvasPoint> out;
    // Three controls make a segment, whose end is the start of the next. One or two left over are
    // dropped: of seven controls, i takes 0 and 3 and the seventh is not used.
    for (size_t i = 0; i + 3 <= count; i += 3) {
        AddBezier(out, start, controls[i], controls[i + 1], controls[i + 2]);
        start = controls[i + 2];
    }
    return out;
}

constexpr double kPi = 3.14159265358979323846;
// The value of an EmrSetArcDirection record that turns `m_clockwise` on; any other value turns it
// off.
constexpr uint32_t kClockwiseArcs = 2;
// Points of a full turn of an arc; a part of a turn gets its share, at least eight.
constexpr int kArcStepsPerTurn = 72;

// Points are kept inside the coordinate range of the canvas.
CanvasPoint Rounded(double x, double y) {
    // The limit is applied before the rounding, while the number is still a double, as a larger
    // one would not survive the conversion to int.
    constexpr double kLimit = 1 << 30;
    return {static_cast<int>(std::lround(std::clamp(x, -kLimit, kLimit))),
            static_cast<int>(std::lround(std::clamp(y, -kLimit, kLimit)))};
}

// The centre and the half axes of a box, in doubles: the box's own numbers may reach the ends of
// their range.
struct Ellipse {
    double cx, cy, a, b;
};
// The edges may come in either order, as fabs keeps the half axes from being negative: 10 to 30
// and 30 to 10 both give cx 20 and a 10.
Ellipse EllipseOf(const CanvasRect& box) {
    const double left = box.left, right = box.right, top = box.top, bottom = box.bottom;
    return {(left + right) / 2, (top + bottom) / 2, std::fabs(right - left) / 2, std::fabs(bottom - top) / 2};
}

// The angle of a point of the ellipse of the box in its own parameter, anticlockwise as the
// picture shows it (y runs down): the radial through the point meets the ellipse there.
double EllipseAngle(const Ellipse& e, CanvasPoint through) {
    // Dividing by the half axes turns the ellipse into a unit circle, so neither may be zero;
    // `ArcPoints` returns before calling this when one is. In a box from (0,0) to (200,100) the
    // point (100,0) gives atan2(1, 0), a quarter turn, which is the top.
    return std::atan2(-(through.y - e.cy) / e.b, (through.x - e.cx) / e.a);
}

// The points of the ellipse of the box from the start radial to the end radial; the same radial
// twice is a whole turn. Nothing for a box without width or height.
std::vector<CanvasPoint> ArcPoints(const CanvasRect& box, CanvasPoint start, CanvasPoint end,
                                   bool clockwise) {
    const Ellipse e = EllipseOf(box);
    if (e.a == 0 || e.b == 0)
        return {};
    const double from = EllipseAngle(e, start);
    // The difference of two atan2 results lies within a turn either way, and the loops bring it to
    // the side of the wanted direction. From the top (pi/2) to the right (0) it is -pi/2:
    // clockwise keeps that, anticlockwise makes it 3*pi/2. A difference of 0 fails both loops'
    // exit tests once and so becomes a whole turn.
    double sweep = EllipseAngle(e, end) - from;
    if (clockwise) {
        while (sweep >= 0)
            sweep -= 2 * kPi;
    } else {
        while (sweep <= 0)
            sweep += 2 * kPi;
    }
    // A quarter turn takes 18 steps and a whole one 72; a sweep below 40 degrees would get fewer
    // than 8 and is raised to that.
    const int steps =
        std::max(8, static_cast<int>(std::ceil(std::fabs(sweep) / (2 * kPi) * kArcStepsPerTurn)));
    std::vector<CanvasPoint> points;
    for (int i = 0; i <= steps; ++i) {
        const double t = from + sweep * i / steps;
        // The start and end points of the record only give directions: the points drawn lie on the
        // ellipse itself, both ends included, so there is one more of them than steps.
        points.push_back(Rounded(e.cx + e.a * std::cos(t), e.cy - e.b * std::sin(t)));
    }
    return points;
}

// Modes come from records as plain numbers and must pass this before they are cast to
// `ClipCombine`. It takes `And` and `Copy` as the ends of the enumeration's range.
bool IsClipCombine(uint32_t mode) {
    return mode >= static_cast<uint32_t>(ClipCombine::And) &&
           mode <= static_cast<uint32_t>(ClipCombine::Copy);
}

} // namespace

// Works out where the metafile goes, saves the canvas's state and then gives the canvas the
// defaults a metafile expects to start from, so that nothing the caller had selected shows in the
// playing. An early return comes before the canvas is touched and before `m_ready` is set; `Play`
// and the destructor then do nothing.
MetafilePlayback::MetafilePlayback(DeviceContext& canvas, const EnhancedMetafile& metafile,
                                   const CanvasRect& rectangle)
    : m_canvas(canvas) {
    const EmfHeader header = metafile.Header();
    const double frameWidth = static_cast<double>(header.frame.right) - header.frame.left;
    const double frameHeight = static_cast<double>(header.frame.bottom) - header.frame.top;
    // The frame's sides and the device's pixel counts are divisors below, so they must be
    // positive. The millimetres are required even when the header has micrometres, being what is
    // used in their absence.
    if (rectangle.Width() == 0 || rectangle.Height() == 0 || frameWidth <= 0 || frameHeight <= 0 ||
        header.device.width <= 0 || header.device.height <= 0 || header.millimetres.width <= 0 ||
        header.millimetres.height <= 0)
        return;
    // Micrometres are preferred as the finer measure. A device 1280 pixels and 320 millimetres
    // wide has 320 * 1000 / 1280 = 250 micrometres to a pixel, which makes `m_pixelsPerMmX` 4.
    const double micrometresPerPixelX =
        header.micrometres.width > 0 ? static_cast<double>(header.micrometres.width) / header.device.width
                                     : header.millimetres.width * 1000.0 / header.device.width;
    const double micrometresPerPixelY =
        header.micrometres.height > 0 ? static_cast<double>(header.micrometres.height) / header.device.height
                                      : header.millimetres.height * 1000.0 / header.device.height;
    m_pixelsPerMmX = 1000.0 / micrometresPerPixelX;
    m_pixelsPerMmY = 1000.0 / micrometresPerPixelY;
    // Device pixels of the metafile to hundredths of a millimetre, and the frame onto the
    // rectangle.
    const double stretchX = rectangle.Width() / frameWidth;
    const double stretchY = rectangle.Height() / frameHeight;
    // With 250 micrometres to a pixel, a frame from 0 to 5000 and a rectangle 1000 wide from left
    // 100, stretchX is 0.2, m11 is 25 * 0.2 = 5 and dx is 100. Pixel 200, the frame's right edge
    // at 5000 hundredths, then lands at 5 * 200 + 100 = 1100, the right edge of the rectangle.
    WorldTransform placement;
    placement.m11 = static_cast<float>(micrometresPerPixelX / 10.0 * stretchX);
    placement.m22 = static_cast<float>(micrometresPerPixelY / 10.0 * stretchY);
    placement.dx = static_cast<float>(rectangle.left - header.frame.left * stretchX);
    placement.dy = static_cast<float>(rectangle.top - header.frame.top * stretchY);

    // Saved before the first change, so that the destructor can undo everything that follows.
    m_savedIndex = canvas.SaveState();
    // The caller's world transform is applied after the placement, so the metafile moves and
    // scales with whatever the caller has set. It has to be read here, before `Retransform`
    // replaces it on the canvas.
    m_placement = WorldTransform::Combined(placement, canvas.WorldTransformNow());
    canvas.SetGraphicsMode(GraphicsMode::Advanced);
    // As in GDI, this folds the caller's clip into the meta region, so that the metafile's clip
    // records, even one that removes the clip, still act inside it.
    canvas.SetMetaRegion();
    canvas.SelectPen(DeviceContext::BlackPen());
    canvas.SelectBrush(DeviceContext::WhiteBrush());
    canvas.SelectFont(FontSpec{});
    canvas.SetMixMode(MixCopyPen);
    canvas.SetPolyFillMode(PolyFillMode::Alternate);
    canvas.SetStretchMode(StretchMode::Halftone);
    canvas.SetTextColour(0);
    canvas.SetBackgroundColour(RgbColour(255, 255, 255));
    canvas.SetBackgroundMode(BackgroundMode::Opaque);
    canvas.SetTextAlign(AlignLeft | AlignTop);
    // Handles index this table directly. Entry 0 stands for the metafile itself and never holds an
    // object, and a header that counts no handles still gets that one entry.
    m_objects.resize(std::max<size_t>(1, header.handles));
    m_ready = true;
    // Puts the first transform on the canvas and sets `m_drawable`, which the drawing records
    // depend on.
    Retransform();
}

// Restoring by the index `SaveState` returned, not by -1, also drops the states that save records
// of the metafile left on the canvas without a matching restore.
MetafilePlayback::~MetafilePlayback() {
    if (m_ready)
        m_canvas.RestoreState(m_savedIndex);
}

void MetafilePlayback::KeepToRows(int top, int bottom) {
    // The metafile's device pixels reach the canvas's logical units by the placement, and its
    // device by the canvas's mapping, which playing never changes.
    double scaleX, scaleY, offsetX, offsetY;
    m_canvas.MappingOf(scaleX, scaleY, offsetX, offsetY);
    const WorldTransform& p = m_placement;
    // The placement followed by the canvas's scale and offset, as one transform: entries 0, 2 and
    // 4 give the device x, entries 1, 3 and 5 the device y. `OutsideRows` needs only the latter
    // three.
    m_toDevice[0] = p.m11 * scaleX;
    m_toDevice[1] = p.m12 * scaleY;
    m_toDevice[2] = p.m21 * scaleX;
    m_toDevice[3] = p.m22 * scaleY;
    m_toDevice[4] = p.dx * scaleX + offsetX;
    m_toDevice[5] = p.dy * scaleY + offsetY;
    m_top = top;
    m_bottom = bottom;
    m_keptToRows = true;
}

// Answers true only when the record surely draws nothing in the rows kept to; every doubtful case
// answers false, which costs time but no pixels. It reads bounds without looking at whether the
// type has them, so callers may ask only about types that begin with a bounds rectangle.
bool MetafilePlayback::OutsideRows(const EmfRecordView& record) const {
    // The bounds follow the 8 bytes of type and size and take 16 more, so a record below 24 bytes
    // cannot hold them.
    if (!m_keptToRows || record.size < 24)
        return false;
    const CanvasRect bounds{ReadI32LE(record.bytes + 8), ReadI32LE(record.bytes + 12),
                            ReadI32LE(record.bytes + 16), ReadI32LE(record.bytes + 20)};
    // Bounds turned inside out tell nothing about what is drawn, so such a record is played.
    if (bounds.right < bounds.left || bounds.bottom < bounds.top)
        return false;
    // All four corners are transformed, since under a rotation or a mirroring any of them may be
    // the highest or the lowest. The bounds include their last pixel, hence the 1 added on the
    // right and at the bottom.
    double low = std::numeric_limits<double>::max(), high = std::numeric_limits<double>::lowest();
    for (const double x : {double(bounds.left), double(bounds.right) + 1}) {
        for (const double y : {double(bounds.top), double(bounds.bottom) + 1}) {
            const double deviceY = m_toDevice[1] * x + m_toDevice[3] * y + m_toDevice[5];
            low = std::min(low, deviceY);
            high = std::max(high, deviceY);
        }
    }
    // Room for what a stroke or a glyph may reach beyond the bounds on the device: a text's
    // ink may overhang its cell by as much as the cell is high.
    const bool text = record.type == EmrExtTextOutW || record.type == EmrExtTextOutA;
    // For rows 100 to 200, a polygon reaching from 50 to 90 on the device has a margin of 4 and is
    // left out, as 94 is below 100. A text with the same bounds has a margin of 44, may reach 134,
    // and is played.
    const double margin = 4 + (text ? high - low : 0);
    return std::isfinite(low) && std::isfinite(high) && (high + margin < m_top || low - margin > m_bottom);
}

// Composes, in the order they apply, the metafile's world transform, its window and viewport
// mapping and the placement, and sets the result as the canvas's only world transform. It must run
// after each change to `m_world` or `m_mapping`, and after anything else that replaces the
// canvas's transform. When the result cannot be used, `m_drawable` is false and drawing records
// are passed over until a later change mends it.
void MetafilePlayback::Retransform() {
    double scaleX, scaleY, offsetX, offsetY;
    // The resolution is that of the metafile's reference device, not the canvas's, so that the
    // metric map modes keep the sizes they had when recorded.
    MappingScaleAndOffset(m_mapping, m_pixelsPerMmX, m_pixelsPerMmY, scaleX, scaleY, offsetX, offsetY);
    WorldTransform mapping;
    mapping.m11 = static_cast<float>(scaleX);
    mapping.m22 = static_cast<float>(scaleY);
    mapping.dx = static_cast<float>(offsetX);
    mapping.dy = static_cast<float>(offsetY);
    const WorldTransform total =
        WorldTransform::Combined(WorldTransform::Combined(m_world, mapping), m_placement);
    m_drawable = total.Usable() && m_canvas.SetWorldTransform(total);
}

// Replaces whatever the entry held. Handle 0 and handles beyond the count in the header are
// ignored, so a record cannot make the table grow. Deleting an object stores `std::monostate`
// through here as well.
void MetafilePlayback::StoreObject(uint32_t handle, Object object) {
    if (handle > 0 && handle < m_objects.size())
        m_objects[handle] = std::move(object);
}

void MetafilePlayback::SelectObject(uint32_t handle) {
    if (handle & kStockObject) {
        // Stock objects are known by their number alone and have no table entry. Each stock font
        // number, 10 and up, selects the same default font; a number that fits none of the three
        // kinds changes nothing.
        const uint32_t stock = handle & ~kStockObject;
        if (const auto pen = StockPen(stock))
            m_canvas.SelectPen(*pen);
        else if (const auto brush = StockBrush(stock))
            m_canvas.SelectBrush(*brush);
        else if (stock >= 10 && stock <= StockDefaultGuiFont)
            m_canvas.SelectFont(FontSpec{});
        return;
    }
    if (handle >= m_objects.size())
        return;
    // An entry that is empty or was deleted matches none of the kinds and leaves the selection as
    // it is.
    const Object& object = m_objects[handle];
    if (const auto* pen = std::get_if<PenSpec>(&object))
        m_canvas.SelectPen(*pen);
    else if (const auto* brush = std::get_if<BrushSpec>(&object))
        m_canvas.SelectBrush(*brush);
    else if (const auto* font = std::get_if<FontSpec>(&object))
        m_canvas.SelectFont(*font);
}

// The 16 and 32 bit forms of a record come out of `EmrPoly::Read` as the same points, so they
// share a case. Returning on no points is what lets the Bézier case take `front()` and count the
// rest as size less one.
void MetafilePlayback::PlayPoly(const EmfRecordView& record) {
    const std::optional<EmrPoly> poly = EmrPoly::Read(record);
    if (!poly || poly->points.empty())
        return;
    const std::vector<CanvasPoint>& points = poly->points;
    const int count = static_cast<int>(points.size());
    switch (record.type) {
    case EmrPolygon:
    case EmrPolygon16:
        m_canvas.Polygon(points.data(), count);
        break;
    case EmrPolyline:
    case EmrPolyline16:
        m_canvas.Polyline(points.data(), count);
        break;
    case EmrPolylineTo:
    case EmrPolylineTo16:
        // The records that draw "to" start at the current position and leave it at their last
        // point, which single `LineTo` calls do; `Polyline` has no part in the current position.
        for (const CanvasPoint& point : points)
            m_canvas.LineTo(point.x, point.y);
        break;
    case EmrPolyBezier:
    case EmrPolyBezier16: {
        // The first point is where the curve starts and the others are controls; `FlattenBeziers`
        // leaves the start out of its result, so it is put in front here.
        std::vector<CanvasPoint> line = {points.front()};
        const std::vector<CanvasPoint> curve =
            FlattenBeziers(points.front(), points.data() + 1, points.size() - 1);
        line.insert(line.end(), curve.begin(), curve.end());
        m_canvas.Polyline(line.data(), static_cast<int>(line.size()));
        break;
    }
    case EmrPolyBezierTo:
    case EmrPolyBezierTo16:
        // Here every point is a control and the curve starts at the current position. The position
        // is read once, before the first `LineTo` moves it.
        for (const CanvasPoint& point : FlattenBeziers(m_canvas.Position(), points.data(), points.size()))
            m_canvas.LineTo(point.x, point.y);
        break;
    default:
        break;
    }
}

void MetafilePlayback::PlayPolyPoly(const EmfRecordView& record) {
    const std::optional<EmrPolyPoly> poly = EmrPolyPoly::Read(record);
    if (!poly)
        return;
    if (record.type == EmrPolyPolygon || record.type == EmrPolyPolygon16) {
        // All rings go to the canvas in one call, because the fill mode decides between them which
        // areas are holes; filled one by one they would cover each other.
        const std::vector<int> counts(poly->counts.begin(), poly->counts.end());
        m_canvas.PolyPolygon(poly->points.data(), counts.data(), static_cast<int>(counts.size()));
        return;
    }
    // Polylines have no fill in common and are drawn one after another. Counts of 3 and 2 start at
    // points 0 and 3; the counts must not add up to more than the points.
    size_t first = 0;
    for (const uint32_t count : poly->counts) {
        m_canvas.Polyline(poly->points.data() + first, static_cast<int>(count));
        first += count;
    }
}

void MetafilePlayback::PlayBitmap(const EmfRecordView& record) {
    const std::optional<EmrStretchDIBitsRecord> bitmap = EmrStretchDIBitsRecord::Read(record);
    if (!bitmap || bitmap->image.isNull())
        return;
    const QImage& image = bitmap->image;
    // A source box larger than the image is cut to the image's size first; its corner must then
    // leave room for what remains. The test below compares with image width less box width, as a
    // sum with a large source x could overflow.
    const int width = std::min(bitmap->sourceSize.width, image.width());
    const int height = std::min(bitmap->sourceSize.height, image.height());
    if (width <= 0 || height <= 0 || bitmap->source.x < 0 || bitmap->source.y < 0 ||
        bitmap->source.x > image.width() - width || bitmap->source.y > image.height() - height)
        return;
    // The source's y counts from the bottom row in a bitmap kept bottom up.
    const int top = bitmap->bottomUp ? image.height() - bitmap->source.y - height : bitmap->source.y;
    // In a bottom-up image 100 rows high, source y 10 and height 30 give a top of 60, so rows 60
    // to 89 are taken.
    QImage part = image.copy(bitmap->source.x, top, width, height);
    const CanvasSize size = bitmap->destinationSize;
    // A negative destination size asks for a mirrored picture. The flip is made in the pixels
    // here, while the box goes on to the canvas with its edges in the record's order.
    part = part.mirrored(size.width < 0, size.height < 0);
    // The far corner is summed in 64 bits, since a corner and a size that each fit in 32 bits may
    // not do so together; a box that leaves the range is not drawn.
    const int64_t x2 = int64_t(bitmap->destination.x) + size.width;
    const int64_t y2 = int64_t(bitmap->destination.y) + size.height;
    if (x2 < INT32_MIN || x2 > INT32_MAX || y2 < INT32_MIN || y2 > INT32_MAX)
        return;
    // Plain copies keep the smoothed stretch of `StretchImage`; other modes and operations go
    // through the canvas's own stretch.
    if (bitmap->rasterOperation == RopSourceCopy && m_canvas.StretchModeNow() == StretchMode::Halftone)
        m_canvas.StretchImage(bitmap->destination.x, bitmap->destination.y, static_cast<int>(x2),
                              static_cast<int>(y2), part);
    else
        m_canvas.StretchBits(bitmap->destination.x, bitmap->destination.y, static_cast<int>(x2),
                             static_cast<int>(y2), part, bitmap->rasterOperation);
}

// Cuts the source box out of the image as `PlayBitmap` does, then blends it by the record's
// constant alpha.
void MetafilePlayback::PlayAlphaBlend(const EmfRecordView& record) {
    const std::optional<EmrAlphaBlendRecord> blend = EmrAlphaBlendRecord::Read(record);
    if (!blend || blend->image.isNull())
        return;
    const QImage& image = blend->image;
    const int width = std::min(blend->sourceSize.width, image.width());
    const int height = std::min(blend->sourceSize.height, image.height());
    if (width <= 0 || height <= 0 || blend->source.x < 0 || blend->source.y < 0 ||
        blend->source.x > image.width() - width || blend->source.y > image.height() - height)
        return;
    const int top = blend->bottomUp ? image.height() - blend->source.y - height : blend->source.y;
    const CanvasSize size = blend->destinationSize;
    const int64_t x2 = int64_t(blend->destination.x) + size.width;
    const int64_t y2 = int64_t(blend->destination.y) + size.height;
    // Unlike a plain bitmap, a blend is not mirrored: a size of zero or less draws nothing. With
    // both sizes positive the far corner can leave the range only upwards, so one bound is enough.
    if (size.width <= 0 || size.height <= 0 || x2 > INT32_MAX || y2 > INT32_MAX)
        return;
    m_canvas.AlphaBlendImage(blend->destination.x, blend->destination.y, static_cast<int>(x2),
                             static_cast<int>(y2), image.copy(blend->source.x, top, width, height),
                             blend->constantAlpha);
}

void MetafilePlayback::PlayRestore(int32_t which) {
    // Both ways of naming a state become a count back from the latest. With three states saved, -1
    // stays -1, state 3 becomes -1 and state 1 becomes -3; 0 becomes -4 and 4 becomes 0, and both
    // are refused.
    const int depth = static_cast<int>(m_saved.size());
    // Only states this metafile saved can be restored; the caller's stay out of its reach.
    const int relative = which < 0 ? which : which - depth - 1;
    if (relative >= 0 || -relative > depth)
        return;
    // The canvas brings back its own state, and `m_saved` the mapping and world transform that
    // only the playback knows. Both lists drop the restored state and all saved after it: from a
    // depth of 3, a relative of -2 takes entry 1 and leaves one entry. `Retransform` then brings
    // `m_drawable` into line.
    m_canvas.RestoreState(relative);
    const SavedState state = m_saved[depth + relative];
    m_saved.resize(depth + relative);
    m_mapping = state.mapping;
    m_world = state.world;
    Retransform();
}

void MetafilePlayback::PlayClipRegion(const EmfRecordView& record) {
    const std::optional<EmrClipRegionRecord> region = EmrClipRegionRecord::Read(record);
    if (!region || !IsClipCombine(region->mode))
        return;
    // A copy of no region at all means that there is no clip any more; the other modes do nothing
    // with an empty list.
    if (region->rectangles.empty()) {
        if (region->mode == static_cast<uint32_t>(ClipCombine::Copy))
            m_canvas.RemoveClip();
        return;
    }
    // The rectangles are device pixels of the metafile: they take the placement alone.
    if (!m_placement.Usable() || !m_canvas.SetWorldTransform(m_placement))
        return;
    // The rectangles reach the clip as a path, one closed figure for each, which is then combined
    // by the record's mode.
    m_canvas.BeginPath();
    for (const CanvasRect& rect : region->rectangles) {
        const CanvasPoint corners[4] = {{rect.left, rect.top},
                                        {rect.right, rect.top},
                                        {rect.right, rect.bottom},
                                        {rect.left, rect.bottom}};
        m_canvas.Polygon(corners, 4);
    }
    m_canvas.EndPath();
    m_canvas.SelectClipPath(static_cast<ClipCombine>(region->mode));
    // Gives back the full transform; without it later records would be drawn by the placement
    // alone, without the metafile's mapping and world transform.
    Retransform();
}

void MetafilePlayback::PlayArc(const EmfRecordView& record) {
    const std::optional<EmrArcRecord> arc = EmrArcRecord::Read(record);
    if (!arc)
        return;
    // The direction is the one last set by an EmrSetArcDirection record. A box without width or
    // height gives no points, and nothing is drawn.
    std::vector<CanvasPoint> points = ArcPoints(arc->box, arc->start, arc->end, m_clockwise);
    if (points.empty())
        return;
    switch (arc->type) {
    case EmrArc:
        m_canvas.Polyline(points.data(), static_cast<int>(points.size()));
        break;
    case EmrArcTo:
        // The first `LineTo` joins the current position to the start of the arc, and the last
        // leaves the position at its end.
        for (const CanvasPoint& point : points)
            m_canvas.LineTo(point.x, point.y);
        break;
    case EmrChord:
        // The polygon closes itself with a straight line from the arc's end to its start, which is
        // the chord. A pie gets the centre as one more point, so that its two straight sides run
        // through it.
        m_canvas.Polygon(points.data(), static_cast<int>(points.size()));
        break;
    case EmrPie:
        points.push_back(Rounded(EllipseOf(arc->box).cx, EllipseOf(arc->box).cy));
        m_canvas.Polygon(points.data(), static_cast<int>(points.size()));
        break;
    default:
        break;
    }
}

void MetafilePlayback::PlayAngleArc(const EmfRecordView& record) {
    const std::optional<EmrAngleArcRecord> arc = EmrAngleArcRecord::Read(record);
    if (!arc)
        return;
    // The record's angles are in degrees, anticlockwise from the right, with a negative sweep
    // going clockwise.
    const double from = arc->startAngle * kPi / 180, sweep = arc->sweepAngle * kPi / 180;
    const double r = arc->radius;
    // A sweep of more than a turn is drawn as a turn.
    const double drawn = std::clamp(sweep, -2 * kPi, 2 * kPi);
    const int steps =
        std::max(8, static_cast<int>(std::ceil(std::fabs(drawn) / (2 * kPi) * kArcStepsPerTurn)));
    // A line first runs from the current position to the start of the arc. With centre (100,100),
    // radius 50, start 90 and sweep 90, the arc goes from (100,50) at the top to (50,100) on the
    // left.
    for (int i = 0; i <= steps; ++i) {
        const double t = from + drawn * i / steps;
        const CanvasPoint point = Rounded(arc->centre.x + r * std::cos(t), arc->centre.y - r * std::sin(t));
        m_canvas.LineTo(point.x, point.y);
    }
}

void MetafilePlayback::PlayRoundRect(const EmfRecordView& record) {
    const std::optional<EmrRoundRectRecord> round = EmrRoundRectRecord::Read(record);
    if (!round)
        return;
    const CanvasRect& b = round->box;
    const double left = std::min(b.left, b.right), right = std::max(b.left, b.right);
    const double top = std::min(b.top, b.bottom), bottom = std::max(b.top, b.bottom);
    // The corner gives the whole width and height of the ellipse, so the radii are half of it, and
    // at most half of the box. In a box 60 wide a corner width of 40 gives rx 20; one of 100 gives
    // 30, and the straight top and bottom edges vanish.
    const double rx = std::min(std::fabs(round->corner.width) / 2.0, (right - left) / 2);
    const double ry = std::min(std::fabs(round->corner.height) / 2.0, (bottom - top) / 2);
    // With no radius one way there is nothing to round, and the box is drawn as a plain rectangle.
    if (rx == 0 || ry == 0) {
        m_canvas.Rectangle(b.left, b.top, b.right, b.bottom);
        return;
    }
    // Quarter ellipses round the corners, from the top right anticlockwise.
    const struct {
        double cx, cy, from;
    } corners[] = {{right - rx, top + ry, 0},
                   {left + rx, top + ry, kPi / 2},
                   {left + rx, bottom - ry, kPi},
                   {right - rx, bottom - ry, 3 * kPi / 2}};
    // Each corner gives 13 points, both ends of its quarter included, so the polygon has 52. The
    // straight edges need no points of their own: they are the lines from the last point of one
    // corner to the first of the next, which is why the corners must keep their order.
    constexpr int kCornerSteps = 12;
    std::vector<CanvasPoint> points;
    for (const auto& corner : corners) {
        for (int i = 0; i <= kCornerSteps; ++i) {
            const double t = corner.from + kPi / 2 * i / kCornerSteps;
            points.push_back(Rounded(corner.cx + rx * std::cos(t), corner.cy - ry * std::sin(t)));
        }
    }
    m_canvas.Polygon(points.data(), static_cast<int>(points.size()));
}

void MetafilePlayback::PlayRegion(const EmfRecordView& record) {
    const std::optional<EmrRegionRecord> region = EmrRegionRecord::Read(record);
    if (!region || region->rectangles.empty())
        return;
    // Rectangles are kept within the canvas's range, so that their arithmetic cannot overflow.
    constexpr int kLimit = 1 << 29;
    std::vector<CanvasRect> rectangles;
    for (const CanvasRect& r : region->rectangles)
        rectangles.push_back({std::clamp(r.left, -kLimit, kLimit), std::clamp(r.top, -kLimit, kLimit),
                              std::clamp(r.right, -kLimit, kLimit), std::clamp(r.bottom, -kLimit, kLimit)});
    if (region->type == EmrFrameRgn) {
        // The frame is the region less the region worn away by the stroke on every side.
        QRegion whole;
        // A `QRect` made from two points includes both, while the record's right and bottom edges
        // lie outside, hence the 1 taken off here and added again when the frame is read back.
        for (const CanvasRect& r : rectangles)
            whole += QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
        const int w = std::clamp(region->stroke.width, 0, 1 << 20),
                  h = std::clamp(region->stroke.height, 0, 1 << 20);
        // A point stays in the inner region only if the region also covers the points w and h away
        // from it in all eight directions. For a square from 0 to 100 and a stroke of 5 by 5 the
        // inner region runs from 5 to 95, and the frame is the ring of width 5 around it.
        QRegion inner = whole;
        for (const QPoint shift : {QPoint(w, 0), QPoint(-w, 0), QPoint(0, h), QPoint(0, -h), QPoint(w, h),
                                   QPoint(-w, h), QPoint(w, -h), QPoint(-w, -h)})
            inner &= whole.translated(shift);
        rectangles.clear();
        for (const QRect& r : whole - inner)
            rectangles.push_back({r.left(), r.top(), r.right() + 1, r.bottom() + 1});
    }
    // Pen, brush and mix mode are changed for the fill only and put back at the end, so that the
    // records that follow find what the metafile had selected.
    const PenSpec pen = m_canvas.Pen();
    const BrushSpec brush = m_canvas.Brush();
    const int mix = m_canvas.MixModeNow();
    // Filling and framing name a brush of their own; painting and inverting keep the selected one,
    // and inverting sets the mix mode that turns the pixels underneath around.
    if (region->type == EmrFillRgn || region->type == EmrFrameRgn)
        SelectObject(region->brush);
    if (region->type == EmrInvertRgn)
        m_canvas.SetMixMode(MixNot);
    m_canvas.SelectPen(PenSpec{PenStyle::Null, 0, 0});
    // Without a pen a rectangle fills one unit short of its right and bottom edges.
    for (const CanvasRect& r : rectangles)
        m_canvas.Rectangle(r.left, r.top, r.right + 1, r.bottom + 1);
    m_canvas.SelectPen(pen);
    m_canvas.SelectBrush(brush);
    if (m_canvas.MixModeNow() != mix)
        m_canvas.SetMixMode(mix);
}

void MetafilePlayback::PlayPolyDraw(const EmfRecordView& record) {
    const std::optional<EmrPolyDrawRecord> draw = EmrPolyDrawRecord::Read(record);
    if (!draw)
        return;
    const std::vector<CanvasPoint>& points = draw->points;
    // A figure that starts without a move begins at the current position, and that is where
    // closing it leads back to.
    CanvasPoint figureStart = m_canvas.Position();
    // While a path is being built its figure is closed as such, so that the stroke joins at the
    // start; outside a path a line back to the start does the same for the eye.
    const auto closeFigure = [&]() {
        if (m_canvas.RecordingPath())
            m_canvas.CloseFigure();
        else
            m_canvas.LineTo(figureStart.x, figureStart.y);
    };
    for (size_t i = 0; i < points.size(); ++i) {
        const uint8_t kind = draw->kinds[i];
        // The close flag may come along with any kind, so it is masked off to find the kind and
        // looked at again after the point is drawn.
        switch (kind & ~EmrPolyDrawRecord::kCloseFigure) {
        case EmrPolyDrawRecord::kMoveTo:
            m_canvas.MoveTo(points[i].x, points[i].y);
            figureStart = points[i];
            break;
        case EmrPolyDrawRecord::kLineTo:
            m_canvas.LineTo(points[i].x, points[i].y);
            break;
        case EmrPolyDrawRecord::kBezierTo: {
            // A curve takes three points; a curve cut short ends the figure's drawing.
            if (i + 2 >= points.size())
                return;
            for (const CanvasPoint& point : FlattenBeziers(m_canvas.Position(), points.data() + i, 3))
                m_canvas.LineTo(point.x, point.y);
            // Moves on to the curve's last point, which is the one whose close flag counts. A
            // curve starting at point 4 uses 4, 5 and 6: the flag is read from entry 6, and the
            // loop goes on with 7.
            i += 2;
            break;
        }
        default:
            return; // a kind the format does not know ends the record
        }
        if ((draw->kinds[i] & EmrPolyDrawRecord::kCloseFigure) != 0)
            closeFigure();
    }
}

// Plays one record onto the canvas. State records are followed even while `m_drawable` is false,
// as a later one may make the transform usable again; drawing records are passed over until then.
// Records that do not decode and types not listed here do nothing.
void MetafilePlayback::Play(const EmfRecordView& record) {
    if (!m_ready)
        return;
    // While a path is being built a figure adds to the path and draws no pixels, so leaving it out
    // would change what is painted or clipped later.
    if (m_keptToRows && !m_canvas.RecordingPath()) {
        // Drawing that changes nothing but pixels, and none of the rows kept to.
        bool drawingOnly = false;
        // The types that draw from the current position are missing from this list on purpose:
        // they also move it, and later records start from where they end.
        switch (record.type) {
        case EmrPolygon:
        case EmrPolyline:
        case EmrPolyBezier:
        case EmrPolygon16:
        case EmrPolyline16:
        case EmrPolyBezier16:
        case EmrPolyPolygon:
        case EmrPolyPolyline:
        case EmrPolyPolygon16:
        case EmrPolyPolyline16:
        case EmrStretchDIBits:
        case EmrAlphaBlend:
            drawingOnly = true;
            break;
        case EmrExtTextOutA:
        case EmrExtTextOutW:
            // Text aligned with `AlignUpdatePosition` moves the current position and must be
            // played even when none of it can be seen.
            drawingOnly = (m_canvas.TextAlign() & AlignUpdatePosition) == 0;
            break;
        default:
            break;
        }
        if (drawingOnly && OutsideRows(record))
            return;
    }
    switch (record.type) {
    case EmrPolyBezier:
    case EmrPolygon:
    case EmrPolyline:
    case EmrPolyBezierTo:
    case EmrPolylineTo:
    case EmrPolyBezier16:
    case EmrPolygon16:
    case EmrPolyline16:
    case EmrPolyBezierTo16:
    case EmrPolylineTo16:
        if (m_drawable)
            PlayPoly(record);
        return;
    case EmrPolyPolyline:
    case EmrPolyPolygon:
    case EmrPolyPolyline16:
    case EmrPolyPolygon16:
        if (m_drawable)
            PlayPolyPoly(record);
        return;
    case EmrSetWindowExtEx:
    case EmrSetWindowOrgEx:
    case EmrSetViewportExtEx:
    case EmrSetViewportOrgEx:
    case EmrMoveToEx:
    case EmrLineTo: {
        const std::optional<EmrPair> pair = EmrPair::Read(record);
        if (!pair)
            return;
        if (record.type == EmrMoveToEx) {
            // The position is moved whether or not drawing is possible, as later records start
            // from it.
            m_canvas.MoveTo(pair->x, pair->y);
            return;
        }
        if (record.type == EmrLineTo) {
            if (m_drawable)
                m_canvas.LineTo(pair->x, pair->y);
            return;
        }
        // A zero extent gives no usable scale, so the record is passed over and the former extent
        // stays.
        const bool extent = record.type == EmrSetWindowExtEx || record.type == EmrSetViewportExtEx;
        if (extent && (pair->x == 0 || pair->y == 0))
            return;
        // The metafile's window and viewport are kept in `m_mapping` and never set on the canvas,
        // whose own mapping belongs to the caller; `Retransform` brings them in through the world
        // transform.
        const CanvasPoint value{pair->x, pair->y};
        if (record.type == EmrSetWindowExtEx)
            m_mapping.windowExtent = value;
        else if (record.type == EmrSetWindowOrgEx)
            m_mapping.windowOrigin = value;
        else if (record.type == EmrSetViewportExtEx)
            m_mapping.viewportExtent = value;
        else
            m_mapping.viewportOrigin = value;
        Retransform();
        return;
    }
    case EmrSetMapMode:
    case EmrSetBkMode:
    case EmrSetPolyFillMode:
    case EmrSetRop2:
    case EmrSetStretchBltMode:
    case EmrSetTextAlign:
    case EmrSetTextColor:
    case EmrSetBkColor:
    case EmrSelectObject:
    case EmrDeleteObject:
    case EmrRestoreDC:
    case EmrSelectClipPath:
    case EmrSetArcDirection: {
        const std::optional<EmrValue> value = EmrValue::Read(record);
        if (!value)
            return;
        // The value is any 32-bit number, so each case checks its range before casting to an
        // enumeration; a value out of range leaves the state as it was.
        const uint32_t v = value->value;
        switch (record.type) {
        case EmrSetMapMode:
            if (v >= static_cast<uint32_t>(MapMode::Text) &&
                v <= static_cast<uint32_t>(MapMode::Anisotropic)) {
                m_mapping.mode = static_cast<MapMode>(v);
                Retransform();
            }
            break;
        case EmrSetBkMode:
            if (v == static_cast<uint32_t>(BackgroundMode::Transparent) ||
                v == static_cast<uint32_t>(BackgroundMode::Opaque))
                m_canvas.SetBackgroundMode(static_cast<BackgroundMode>(v));
            break;
        case EmrSetPolyFillMode:
            if (v == static_cast<uint32_t>(PolyFillMode::Alternate) ||
                v == static_cast<uint32_t>(PolyFillMode::Winding))
                m_canvas.SetPolyFillMode(static_cast<PolyFillMode>(v));
            break;
        case EmrSetRop2:
            if (v >= 1 && v <= 16)
                m_canvas.SetMixMode(static_cast<int>(v));
            break;
        case EmrSetStretchBltMode:
            if (v >= static_cast<uint32_t>(StretchMode::BlackOnWhite) &&
                v <= static_cast<uint32_t>(StretchMode::Halftone))
                m_canvas.SetStretchMode(static_cast<StretchMode>(v));
            break;
        case EmrSetTextAlign:
            // Bits the canvas has no meaning for are dropped here.
            m_canvas.SetTextAlign(v & (AlignUpdatePosition | kHorizontalAlignMask | kVerticalAlignMask));
            break;
        case EmrSetTextColor:
            // A colour is the lower 24 bits; the top byte is cleared.
            m_canvas.SetTextColour(v & 0xFFFFFF);
            break;
        case EmrSetBkColor:
            m_canvas.SetBackgroundColour(v & 0xFFFFFF);
            break;
        case EmrSelectObject:
            SelectObject(v);
            break;
        case EmrDeleteObject:
            StoreObject(v, std::monostate{});
            break;
        case EmrRestoreDC:
            // Read as signed because a relative restore is a negative count: 0xFFFFFFFF is -1, the
            // latest state.
            PlayRestore(static_cast<int32_t>(v));
            break;
        case EmrSelectClipPath:
            if (IsClipCombine(v))
                m_canvas.SelectClipPath(static_cast<ClipCombine>(v));
            break;
        case EmrSetArcDirection:
            m_clockwise = v == kClockwiseArcs;
            break;
        default:
            break;
        }
        return;
    }
    case EmrSaveDC:
        // Each save adds one state to the canvas and one to `m_saved`. `PlayRestore` counts on the
        // two staying in step.
        m_canvas.SaveState();
        m_saved.push_back(SavedState{m_mapping, m_world});
        return;
    case EmrSetWorldTransform:
    case EmrModifyWorldTransform: {
        const std::optional<EmrTransformRecord> transform = EmrTransformRecord::Read(record);
        if (!transform)
            return;
        // Starting from the present transform means that an unknown mode changes nothing.
        // Multiplying on the left applies the record's transform first: with a world that shifts
        // by 10 and a record that doubles, 5 goes to 5 * 2 + 10 = 20, while on the right it goes
        // to (5 + 10) * 2 = 30.
        WorldTransform result = m_world;
        if (record.type == EmrSetWorldTransform)
            result = transform->transform;
        else if (transform->mode == static_cast<uint32_t>(TransformCombine::Identity))
            result = WorldTransform{};
        else if (transform->mode == static_cast<uint32_t>(TransformCombine::LeftMultiply))
            result = WorldTransform::Combined(transform->transform, m_world);
        else if (transform->mode == static_cast<uint32_t>(TransformCombine::RightMultiply))
            result = WorldTransform::Combined(m_world, transform->transform);
        // A transform that cannot be used is refused and the former one stays in force.
        if (result.Usable()) {
            m_world = result;
            Retransform();
        }
        return;
    }
    case EmrCreatePen:
        // The create records only fill the table entry they name; the canvas sees the object when
        // a record selects it.
        if (const auto pen = EmrCreatePenRecord::Read(record))
            StoreObject(pen->handle, PenSpecOf(*pen));
        return;
    case EmrExtCreatePen:
        if (const auto pen = EmrExtCreatePenRecord::Read(record))
            StoreObject(pen->handle, PenSpecOf(*pen));
        return;
    case EmrCreateBrushIndirect:
        if (const auto brush = EmrCreateBrushRecord::Read(record))
            StoreObject(brush->handle, BrushSpecOf(*brush));
        return;
    case EmrCreateDibPatternBrushPt:
        if (const auto brush = EmrDibPatternBrushRecord::Read(record))
            StoreObject(brush->handle, PatternBrush(brush->image));
        return;
    case EmrExtCreateFontIndirectW:
        if (auto font = EmrCreateFontRecord::Read(record))
            StoreObject(font->handle, std::move(font->font));
        return;
    case EmrEllipse:
    case EmrRectangle:
    case EmrIntersectClipRect:
    case EmrExcludeClipRect: {
        const std::optional<EmrBox> box = EmrBox::Read(record);
        if (!box || !m_drawable)
            return;
        const CanvasRect& b = box->box;
        if (record.type == EmrEllipse) {
            m_canvas.Ellipse(b.left, b.top, b.right, b.bottom);
        } else if (record.type == EmrRectangle) {
            m_canvas.Rectangle(b.left, b.top, b.right, b.bottom);
        } else if (record.type == EmrIntersectClipRect) {
            m_canvas.IntersectClipRect(b.left, b.top, b.right, b.bottom);
        } else if (!m_canvas.RecordingPath()) {
            // The rectangle is cut out of the clip as a path combined by `Diff`. This needs the
            // canvas's path for itself, so it is not done while the metafile is building one.
            const CanvasPoint corners[4] = {
                {b.left, b.top}, {b.right, b.top}, {b.right, b.bottom}, {b.left, b.bottom}};
            m_canvas.BeginPath();
            m_canvas.Polygon(corners, 4);
            m_canvas.EndPath();
            m_canvas.SelectClipPath(ClipCombine::Diff);
        }
        return;
    }
    case EmrArc:
    case EmrArcTo:
    case EmrChord:
    case EmrPie:
        if (m_drawable)
            PlayArc(record);
        return;
    case EmrAngleArc:
        if (m_drawable)
            PlayAngleArc(record);
        return;
    case EmrRoundRect:
        if (m_drawable)
            PlayRoundRect(record);
        return;
    case EmrFillRgn:
    case EmrFrameRgn:
    case EmrInvertRgn:
    case EmrPaintRgn:
        if (m_drawable)
            PlayRegion(record);
        return;
    case EmrPolyDraw:
    case EmrPolyDraw16:
        if (m_drawable)
            PlayPolyDraw(record);
        return;
    case EmrBeginPath:
        // Path records go straight to the canvas, which keeps the path; the playback only asks it
        // whether one is being built.
        m_canvas.BeginPath();
        return;
    case EmrEndPath:
        m_canvas.EndPath();
        return;
    case EmrCloseFigure:
        m_canvas.CloseFigure();
        return;
    case EmrFillPath:
        m_canvas.FillPath();
        return;
    case EmrStrokePath:
        m_canvas.StrokePath();
        return;
    case EmrStrokeAndFillPath:
        m_canvas.StrokeAndFillPath();
        return;
    case EmrWidenPath:
        m_canvas.WidenPath();
        return;
    case EmrExtSelectClipRgn:
        PlayClipRegion(record);
        return;
    case EmrSetMetaRgn:
        m_canvas.SetMetaRegion();
        return;
    case EmrGdiComment:
        // A comment draws nothing but is handed on, so that a canvas that records can keep it.
        if (const auto comment = EmrCommentRecord::Read(record))
            m_canvas.Comment(comment->data.data(), comment->data.size());
        return;
    case EmrExtTextOutA:
    case EmrExtTextOutW:
        if (const auto text = EmrTextRecord::Read(record); text && m_drawable)
            m_canvas.TextOut(text->reference.x, text->reference.y, text->text);
        return;
    case EmrSmallTextOut:
        if (const auto text = EmrSmallTextRecord::Read(record); text && m_drawable)
            m_canvas.TextOut(text->reference.x, text->reference.y, text->text);
        return;
    case EmrStretchDIBits:
        if (m_drawable)
            PlayBitmap(record);
        return;
    case EmrAlphaBlend:
        if (m_drawable)
            PlayAlphaBlend(record);
        return;
    default:
        return;
    }
}

// Hands the records to the filter in file order. Nothing is drawn unless the filter calls `Play`
// on the playback it is given; returning false ends the enumeration. The end record reaches the
// filter too. On return the playback's destructor gives the canvas its former state.
void EnumerateMetafile(DeviceContext& canvas, const EnhancedMetafile& metafile, const CanvasRect& rectangle,
                       const EmfRecordFilter& filter) {
    MetafilePlayback playback(canvas, metafile, rectangle);
    if (!playback.Ready())
        return;
    size_t offset = 0;
    EmfRecordView record;
    while (metafile.NextRecord(offset, record)) {
        if (!filter(playback, record))
            break;
    }
}

namespace {

void PlayEveryRecord(DeviceContext& canvas, const EnhancedMetafile& metafile, const CanvasRect& rectangle) {
    MetafilePlayback playback(canvas, metafile, rectangle);
    if (!playback.Ready())
        return;
    size_t offset = 0;
    EmfRecordView record;
    // `NextRecord` moves the offset on and is false when no further record can be had, so a
    // metafile without an end record stops there.
    while (metafile.NextRecord(offset, record) && record.type != EmrEof)
        playback.Play(record);
}

// These types begin with a bounds rectangle, as `OutsideRows` requires, and leave the current
// position alone. A path made of anything else, such as curves or single lines, is played in full.
bool IsPathFigure(uint32_t type) {
    return type == EmrPolygon || type == EmrPolyline || type == EmrPolygon16 || type == EmrPolyline16 ||
           type == EmrPolyPolygon || type == EmrPolyPolyline || type == EmrPolyPolygon16 ||
           type == EmrPolyPolyline16;
}

// The records of a path that is only filled or stroked, from the record after its start at
// `offset`, when every figure of it lies outside the rows kept to: the offset after the record
// that paints it, and the current position the path's moves leave (nothing when none moves
// it). Nothing for a path of any other kind.
std::optional<size_t> PathOutsideRows(const MetafilePlayback& playback, const EnhancedMetafile& metafile,
                                      size_t offset, std::optional<CanvasPoint>& position) {
    // Cleared first, so that the caller sees only a move of this path. The offset is a copy, and
    // the caller's own stays where it was when the answer is nothing.
    position.reset();
    EmfRecordView record;
    while (metafile.NextRecord(offset, record)) {
        if (IsPathFigure(record.type)) {
            // One figure that may touch the rows is enough for the whole path to be played, since
            // it is painted as one.
            if (!playback.OutsideRows(record))
                return std::nullopt;
        } else if (record.type == EmrMoveToEx) {
            // Only the last move matters, as each replaces the one before.
            if (const std::optional<EmrPair> move = EmrPair::Read(record))
                position = CanvasPoint{move->x, move->y};
        } else if (record.type == EmrEndPath) {
            EmfRecordView painted;
            // The painting must follow the end of the path directly, as a path may also become a
            // clip, which cannot be left out. Reading this record moves the offset past it, which
            // is the place to go on from.
            if (!metafile.NextRecord(offset, painted) ||
                (painted.type != EmrFillPath && painted.type != EmrStrokePath &&
                 painted.type != EmrStrokeAndFillPath))
                return std::nullopt;
            return offset;
        } else if (record.type != EmrCloseFigure) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

// Plays every record onto a canvas of the rows from `top` to `bottom`, leaving out the drawing
// that lies wholly outside them (the bounds of the metafile's records covering what they draw).
void PlayRows(PainterCanvas& canvas, const EnhancedMetafile& metafile, const CanvasRect& rectangle, int top,
              int bottom) {
    MetafilePlayback playback(canvas, metafile, rectangle);
    if (!playback.Ready())
        return;
    playback.KeepToRows(top, bottom);
    size_t offset = 0;
    EmfRecordView record;
    while (metafile.NextRecord(offset, record) && record.type != EmrEof) {
        // A path filled or stroked outside the rows is passed over whole; its moves still
        // leave the current position where they would.
        if (record.type == EmrBeginPath && !canvas.HoldsPath()) {
            // Nothing in a path passed over changes the transform, so moving the position once,
            // here, puts it where the path's own moves would have. Continuing from `next` skips
            // everything from the start of the path to its painting.
            std::optional<CanvasPoint> position;
            if (const std::optional<size_t> next = PathOutsideRows(playback, metafile, offset, position)) {
                if (position)
                    canvas.MoveTo(position->x, position->y);
                offset = *next;
                continue;
            }
        }
        // `Play` leaves out single drawing records outside the rows by itself.
        playback.Play(record);
    }
}

// A metafile of this many bytes or more is played in bands of the device's rows at once, one
// thread to each band, when it is played onto an image: every band plays all of it, clipped to
// its rows, so that each draws the pixels of its rows exactly as one playing of it would.
constexpr size_t kBytesForBands = 512 * 1024;
// Every band goes through all the records, so the work in total grows with each band added.
constexpr unsigned kMostBands = 4;
// An image of 200 rows allows 200 / 64 = 3 bands; one below 128 rows allows at most one and is not
// divided.
constexpr int kFewestRowsOfBand = 64;

// Whether the records leave no path behind them (a path being built, or one waiting to be used),
// as the playing canvas must not keep anything the bands could not give back to it; an exclusion
// of a rectangle makes a path of its own and is not followed here.
bool PathsUsedUp(const EnhancedMetafile& metafile) {
    // `building` holds between the start and the end of a path, `waiting` from its start until a
    // record uses it up. Ending a path therefore clears only the first, and painting or clipping
    // clears both.
    bool building = false;
    bool waiting = false;
    size_t offset = 0;
    EmfRecordView record;
    while (metafile.NextRecord(offset, record)) {
        switch (record.type) {
        case EmrEof:
            return !building && !waiting;
        case EmrBeginPath:
            building = true;
            waiting = true;
            break;
        case EmrEndPath:
            building = false;
            break;
        case EmrFillPath:
        case EmrStrokePath:
        case EmrStrokeAndFillPath:
            building = waiting = false;
            break;
        case EmrSelectClipPath: {
            // A mode that `Play` would refuse does not use the path up, so the path still counts
            // as waiting.
            const std::optional<EmrValue> value = EmrValue::Read(record);
            if (value && IsClipCombine(value->value))
                building = waiting = false;
            break;
        }
        case EmrExcludeClipRect:
            return false;
        default:
            break;
        }
    }
    return !building && !waiting;
}

// The cores this process may run on: a process kept to fewer cores than the machine has gains
// nothing from more bands than those, and each band beyond them only plays the records again.
unsigned UsableCores() {
    // The call can fail, for one on a machine with more cores than the set has room for; the count
    // of the hardware is then used, which may be 0 when unknown and is raised to 1.
    cpu_set_t cores;
    CPU_ZERO(&cores);
    if (sched_getaffinity(0, sizeof cores, &cores) == 0)
        return static_cast<unsigned>(std::max(1, CPU_COUNT(&cores)));
    return std::max(1u, std::thread::hardware_concurrency());
}

// Returns false before anything is drawn when the canvas, the image or the metafile does not suit,
// and the caller then plays it in the ordinary way. True means that the image holds the whole
// playing. A failure in a band is thrown to the caller.
bool PlayInBands(DeviceContext& canvas, const EnhancedMetafile& metafile, const CanvasRect& rectangle) {
    auto* painter = dynamic_cast<PainterCanvas*>(&canvas);
    if (painter == nullptr || metafile.ByteSize() < kBytesForBands)
        return false;
    const QImage* image = painter->TargetImage();
    // All three formats use 32 bits to a pixel, so each row is whole memory of its own and
    // neighbouring bands share no bytes.
    if (image == nullptr ||
        (image->format() != QImage::Format_RGB32 && image->format() != QImage::Format_ARGB32 &&
         image->format() != QImage::Format_ARGB32_Premultiplied))
        return false;
    const int height = image->height();
    // An image of 1000 rows allows 15 bands, so with 8 usable cores the limit of 4 decides.
    const unsigned bands =
        std::min({UsableCores(), kMostBands, static_cast<unsigned>(std::max(0, height / kFewestRowsOfBand))});
    if (bands < 2 || painter->HoldsPath() || !painter->ClipOfRectangles() || !PathsUsedUp(metafile))
        return false;
    // The bands' images share the canvas image's pixels; each band writes its own rows only.
    uchar* const pixels = const_cast<uchar*>(image->constBits());
    // `constBits` does not detach the image, so the pixels are those the canvas paints on and not
    // a copy. The resolution and the pixel ratio are carried over too, as a bare `QImage` made
    // over the memory would have defaults of its own.
    const QSize size = image->size();
    const qsizetype bytesPerLine = image->bytesPerLine();
    const QImage::Format format = image->format();
    const int dotsX = image->dotsPerMeterX(), dotsY = image->dotsPerMeterY();
    const qreal ratio = image->devicePixelRatio();
    // One slot for each band: no two threads write the same one, so no lock is needed.
    std::vector<std::exception_ptr> failures(bands);
    const auto playBand = [&](unsigned band) {
        try {
            QImage rows(pixels, size.width(), size.height(), bytesPerLine, format);
            rows.setDotsPerMeterX(dotsX);
            rows.setDotsPerMeterY(dotsY);
            rows.setDevicePixelRatio(ratio);
            // The top of a band is computed as the bottom of the one before it, so no row is left
            // out or drawn twice. With 1000 rows and 3 bands they are 0 to 333, 333 to 666 and 666
            // to 1000. The product is taken in 64 bits.
            const int top = static_cast<int>(int64_t(height) * band / bands);
            const int bottom = static_cast<int>(int64_t(height) * (band + 1) / bands);
            std::unique_ptr<PainterCanvas> part = painter->RowsCanvas(rows, top, bottom);
            if (!part)
                throw std::logic_error("a band of the canvas could not be made");
            // Records may be left out by their bounds only if the metafile's bounds are known to
            // cover what is drawn; otherwise the band plays every record and the clip alone keeps
            // it to its rows.
            if (metafile.BoundsCover())
                PlayRows(*part, metafile, rectangle, top, bottom);
            else
                PlayEveryRecord(*part, metafile, rectangle);
        } catch (...) {
            // An exception leaving a thread's function would end the process, so it is kept for
            // the calling thread to throw.
            failures[band] = std::current_exception();
        }
    };
    // The calling thread plays band 0 itself, so four bands start three threads.
    std::vector<std::thread> threads;
    threads.reserve(bands - 1);
    for (unsigned band = 1; band < bands; ++band)
        threads.emplace_back(playBand, band);
    playBand(0);
    // Every thread is waited for before a failure is thrown: they use the locals of this function
    // and the image's memory. The first failure in band order is thrown, and the other bands' rows
    // may be painted by then.
    for (std::thread& thread : threads)
        thread.join();
    for (const std::exception_ptr& failure : failures) {
        if (failure)
            std::rethrow_exception(failure);
    }
    return true;
}

} // namespace

void PlayMetafile(DeviceContext& canvas, const EnhancedMetafile& metafile, const CanvasRect& rectangle) {
    if (PlayInBands(canvas, metafile, rectangle))
        return;
    PlayEveryRecord(canvas, metafile, rectangle);
}

QImage RenderMetafile(const EnhancedMetafile& metafile, int width, int height) {
    // An image needs at least one pixel each way, but the rectangle below keeps the size asked
    // for: a width of 0 gives an empty rectangle, which the playback refuses, and the picture
    // stays white.
    QImage image(std::max(1, width), std::max(1, height), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The canvas lives in a block of its own, so that it has finished painting on the image
        // before the image is returned.
        PainterCanvas canvas(&image);
        PlayMetafile(canvas, metafile, CanvasRect{0, 0, width, height});
    }
    return image;
}

} // namespace platform
