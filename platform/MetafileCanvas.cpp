// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/MetafileCanvas.h"

#include "platform/CanvasFont.h"

#include <QFontMetricsF>
#include <QImage>
#include <QString>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace platform {

namespace {

// Records drawing calls as the records of an enhanced metafile and hands the finished bytes to the
// target metafile. Each call appends a record to the body and, where it draws, grows the device
// bounds; the base DeviceContext keeps the current settings, which later calls need for mapping
// and measuring. Pens, brushes and fonts get numbered handles that are created, selected and
// deleted in the record stream, with deletion put off while a saved state still refers to them.
// Close must come last, as it fills in the header from the totals gathered on the way.
bool FitsSixteenBits(const CanvasPoint* points, int count) {
    for (int i = 0; i < count; ++i) {
        // One coordinate outside -32768 to 32767 is enough to rule out the short form: a point at
        // x = 40000 sends the whole figure to the 32-bit record.
        if (points[i].x < INT16_MIN || points[i].x > INT16_MAX || points[i].y < INT16_MIN ||
            points[i].y > INT16_MAX)
            return false;
    }
    return true;
}

// Casting a double outside the range of int is undefined, so values are held within two thousand
// million either way, just inside the 32-bit limits. Infinity and NaN become 0, as clamping would
// not turn NaN into a number.
int ClampToInt(double value) {
    if (!std::isfinite(value))
        return 0;
    return static_cast<int>(std::clamp(value, -2.0e9, 2.0e9));
}

} // namespace

// The page size is read from the target here; if either side is not positive, Close derives the
// frame from the drawing. The target is written to as late as the destructor, so it has to outlive
// the canvas.
MetafileCanvas::MetafileCanvas(EnhancedMetafile& target, const DeviceCapabilities& reference)
    : m_target(target), m_reference(reference), m_frameWidth(target.HundredthMmWidth()),
      m_frameHeight(target.HundredthMmHeight()) {
    // The records follow the header's place, which `Close` fills in, so that the recording is
    // handed over without being copied behind a header.
    m_body.Zeros(kHeaderBytes);
}

MetafileCanvas::~MetafileCanvas() {
    Close();
}

// Finishes the recording once. The flag is set first, so the destructor does nothing after an
// explicit call.
void MetafileCanvas::Close() {
    if (m_closed)
        return;
    m_closed = true;
    EmfHeader header;
    // Bounds include their right and bottom edges, so a right of -1 with a left of 0 means an
    // empty rectangle; a zero rectangle would cover one pixel.
    header.bounds = m_haveBounds ? m_bounds : CanvasRect{0, 0, -1, -1};
    if (m_frameWidth > 0 && m_frameHeight > 0) {
        header.frame = {0, 0, m_frameWidth, m_frameHeight};
    } else if (m_haveBounds) {
        // A metafile without a page size is framed by what was drawn on it.
        const double perPixelX = m_reference.mmWidth * 100.0 / m_reference.pixelWidth;
        // The frame is in hundredths of a millimetre. With 320 mm across 1280 pixels a pixel is 25
        // units, so bounds from 10 to 19 give a frame from 250 to 500; the 1 added to the right
        // and bottom edges takes in the last pixel.
        const double perPixelY = m_reference.mmHeight * 100.0 / m_reference.pixelHeight;
        header.frame = {ClampToInt(m_bounds.left * perPixelX), ClampToInt(m_bounds.top * perPixelY),
                        ClampToInt((m_bounds.right + 1) * perPixelX),
                        ClampToInt((m_bounds.bottom + 1) * perPixelY)};
    }
    // The header and the end record are written here without being counted, hence the 2.
    header.records = m_records + 2;
    // The table size includes slot 0, which stands for no object. The field has 16 bits, so a
    // larger table is capped rather than wrapped.
    header.handles = static_cast<uint16_t>(std::min<size_t>(m_handleUsed.size(), UINT16_MAX));
    header.device = {m_reference.pixelWidth, m_reference.pixelHeight};
    header.millimetres = {m_reference.mmWidth, m_reference.mmHeight};
    // Micrometres as the millimetres say, so every reader scales the picture alike.
    header.micrometres = {m_reference.mmWidth * 1000, m_reference.mmHeight * 1000};
    ByteWriter headerBytes;
    header.Write(headerBytes);
    // The body is moved out, not copied, and the member is replaced with a fresh writer so that it
    // is not left in a moved-from state.
    ByteWriter out = std::move(m_body);
    m_body = ByteWriter();
    // The header normally fits exactly into the zeros reserved by the constructor and is copied
    // over them. If its length differs, the bytes are joined anew: the header first, then the body
    // without its reserved part.
    if (headerBytes.Size() == kHeaderBytes) {
        std::copy(headerBytes.Bytes().begin(), headerBytes.Bytes().end(), out.Bytes().begin());
    } else {
        ByteWriter whole = std::move(headerBytes);
        whole.Raw(out.Bytes().data() + kHeaderBytes, out.Size() - kHeaderBytes);
        out = std::move(whole);
    }
    EmrEndOfFile().Write(out);
    // The total size is known only once the end record is in, so it is patched into the header's
    // size field, at byte 48, as the last change before the bytes are handed over.
    out.PatchU32(48, static_cast<uint32_t>(out.Size()));
    m_target.TakeRecording(std::move(out.Bytes()), true);
}

namespace {

std::mutex KeptRoomLock;
// One buffer kept for reuse by all canvases, guarded by KeptRoomLock. Only its capacity matters;
// the contents are cleared when it is taken.
std::vector<uint8_t> KeptRoom;

// The kept room when it holds at least the bytes, emptied; else none.
std::vector<uint8_t> TakeKeptRoom(size_t bytes) {
    std::vector<uint8_t> room;
    {
        const std::lock_guard<std::mutex> lock(KeptRoomLock);
        // The second test matters when 0 bytes are asked for, as an empty buffer would otherwise
        // count as a match. A buffer that is too small stays where it is for a later, smaller
        // request.
        if (KeptRoom.capacity() < bytes || KeptRoom.capacity() == 0)
            return room;
        // Swapping leaves the shared slot empty, so two canvases cannot take the same buffer.
        room.swap(KeptRoom);
    }
    room.clear();
    return room;
}

} // namespace

// Offers a used buffer for a later recording. The newest one replaces the one kept before, even if
// it is smaller, and buffers above kLargestKeptRoom are not kept, which limits the memory held
// between recordings.
void MetafileCanvas::KeepRoom(std::vector<uint8_t> bytes) {
    if (bytes.capacity() == 0 || bytes.capacity() > kLargestKeptRoom)
        return;
    // Declared before the lock, so it is destroyed after the lock is released: the old buffer is
    // freed without making other threads wait.
    std::vector<uint8_t> dropped;
    const std::lock_guard<std::mutex> lock(KeptRoomLock);
    dropped.swap(KeptRoom);
    KeptRoom.swap(bytes);
}

// Makes room for a recording of the expected size, so that the body need not grow by repeated
// copying. The records written so far are kept, including the zeros reserved for the header.
void MetafileCanvas::ReserveBytes(size_t bytes) {
    std::vector<uint8_t>& body = m_body.Bytes();
    if (bytes > body.capacity()) {
        std::vector<uint8_t> room = TakeKeptRoom(bytes);
        if (room.capacity() != 0) {
            // The kept buffer has at least the requested capacity, which is more than the body
            // holds, so this copy does not allocate. After the swap the old body buffer is freed
            // on return.
            room.assign(body.begin(), body.end());
            body.swap(room);
            return;
        }
    }
    body.reserve(bytes);
#ifdef __linux__
    // A recording this large is written from its start to its end: the system is asked to back
    // it with huge pages, which take far fewer faults to fill than pages of the usual size.
    constexpr uintptr_t kHugePage = uintptr_t(2) << 20;
    // Any stretch of 4 MiB contains at least one whole 2 MiB page on its own boundary, whatever
    // address it starts at; a shorter one might contain none.
    if (bytes >= 2 * kHugePage) {
        const uintptr_t at = reinterpret_cast<uintptr_t>(body.data());
        // The start is rounded up and the end down to whole huge pages, so memory outside the
        // buffer is not touched. A buffer at 3 MiB with a capacity of 5 MiB gives the range from 4
        // to 8 MiB. The call is only a hint, so its result is not looked at.
        const uintptr_t start = (at + kHugePage - 1) & ~(kHugePage - 1);
        const uintptr_t end = (at + body.capacity()) & ~(kHugePage - 1);
        if (end > start)
            madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
    }
#endif
}

// Gives out the lowest free handle and marks it used. The search begins at 1 because 0 means no
// object. Reusing numbers keeps the handle table, whose size goes into the header, as small as the
// number of objects alive at once.
uint32_t MetafileCanvas::NewHandle() {
    for (size_t i = 1; i < m_handleUsed.size(); ++i) {
        if (!m_handleUsed[i]) {
            m_handleUsed[i] = true;
            return static_cast<uint32_t>(i);
        }
    }
    m_handleUsed.push_back(true);
    return static_cast<uint32_t>(m_handleUsed.size() - 1);
}

// Looks through the handles noted by each SaveState that has not been restored yet.
bool MetafileCanvas::HeldBySavedState(uint32_t handle) const {
    for (const auto& handles : m_savedHandles) {
        if (std::find(handles.begin(), handles.end(), handle) != handles.end())
            return true;
    }
    return false;
}

// Deletes an object nobody needs any more. A handle that is still selected is left alone, so
// callers must store the new selection before they pass the old handle.
void MetafileCanvas::DeleteUnlessHeld(uint32_t handle) {
    if (handle == 0 || handle == m_penHandle || handle == m_brushHandle || handle == m_fontHandle)
        return;
    // Deleting it now would leave a later restore selecting an object that no longer exists.
    // RestoreState goes through m_heldObjects again.
    if (HeldBySavedState(handle)) {
        // A saved state still selects it: it goes when no state can bring it back.
        m_heldObjects.push_back(handle);
        return;
    }
    EmrValue{EmrDeleteObject, handle}.Write(m_body);
    Counted();
    // The number is free from here on, and NewHandle may give it to the next object, whose create
    // record then follows this delete record.
    m_handleUsed[handle] = false;
}

// The new object is selected before the old one is deleted, since an object should not be deleted
// while it is in use. Replacing pen 1 by pen 2 records select 2, then delete 1.
void MetafileCanvas::ReplaceObject(uint32_t& selected, uint32_t handle) {
    EmrValue{EmrSelectObject, handle}.Write(m_body);
    Counted();
    const uint32_t replaced = selected;
    selected = handle;
    DeleteUnlessHeld(replaced);
}

void MetafileCanvas::WriteValue(uint32_t type, uint32_t value) {
    if (!Recording())
        return;
    EmrValue{type, value}.Write(m_body);
    Counted();
}

// Turns exact device limits into whole pixels and adds them to the bounds of the open path or of
// the picture. Callers that need no bounds in their record call this chain just for that effect.
CanvasRect MetafileCanvas::BoundsWidened(double minX, double minY, double maxX, double maxY, bool withPen,
                                         const QTransform& device) {
    double widen = 0;
    // Half the pen lies on each side of the line. The square root of the determinant is the
    // average scale: a pen 4 wide under a threefold scale has a determinant of 9, so it is 12
    // pixels wide and widens by 6. A thinner pen counts as one pixel.
    if (withPen && m_pen.style != PenStyle::Null)
        widen = std::max(1.0, m_pen.width * std::sqrt(std::fabs(device.determinant()))) / 2;
    // Rounding goes outwards, so partly covered pixels are included: 10 to 20 widened by 0.5
    // becomes 9 to 21.
    const CanvasRect bounds{ClampToInt(std::floor(minX - widen)), ClampToInt(std::floor(minY - widen)),
                            ClampToInt(std::ceil(maxX + widen)), ClampToInt(std::ceil(maxY + widen))};
    // A figure of a path covers nothing until the path is stroked or filled; a path made the
    // clip never does.
    if (m_inPath)
        JoinBounds(m_pathBounds, m_havePathBounds, bounds);
    else
        JoinBounds(m_bounds, m_haveBounds, bounds);
    return bounds;
}

void MetafileCanvas::JoinBounds(CanvasRect& into, bool& have, const CanvasRect& bounds) {
    // The first rectangle is taken as it is; joining it with unset values would pull the bounds
    // towards whatever they held.
    if (!have) {
        into = bounds;
        have = true;
        return;
    }
    into.left = std::min(into.left, bounds.left);
    into.top = std::min(into.top, bounds.top);
    into.right = std::max(into.right, bounds.right);
    into.bottom = std::max(into.bottom, bounds.bottom);
}

// Moves the bounds of the path into those of the picture once it is painted. They are cleared
// afterwards, so painting again without new figures adds nothing.
void MetafileCanvas::PaintPathBounds() {
    if (m_havePathBounds)
        JoinBounds(m_bounds, m_haveBounds, m_pathBounds);
    m_havePathBounds = false;
}

CanvasRect MetafileCanvas::DeviceBoundsOf(const CanvasPoint* points, int count, bool withPen) {
    QTransform device;
    DeviceTransform(device);
    // The limits start at the opposite extremes, so the first point sets all four.
    double minX = std::numeric_limits<double>::max(), minY = minX;
    double maxX = std::numeric_limits<double>::lowest(), maxY = maxX;
    // Each point is mapped by the formula the transform's own mapping takes for its kind.
    const QTransform::TransformationType kind = device.type();
    // The matrix is read once before the loop, which may run over very many points, and the simple
    // kinds then skip the terms that are zero for them.
    const double m11 = device.m11(), m12 = device.m12(), m21 = device.m21(), m22 = device.m22();
    const double dx = device.dx(), dy = device.dy();
    for (int i = 0; i < count; ++i) {
        const double px = points[i].x, py = points[i].y;
        double x, y;
        switch (kind) {
        case QTransform::TxNone:
            x = px;
            y = py;
            break;
        case QTransform::TxTranslate:
            x = px + dx;
            y = py + dy;
            break;
        case QTransform::TxScale:
            x = m11 * px + dx;
            y = m22 * py + dy;
            break;
        case QTransform::TxRotate:
        case QTransform::TxShear:
            x = m11 * px + m21 * py + dx;
            y = m12 * px + m22 * py + dy;
            break;
        default:
            // A perspective transform also needs a division per point, which the library's own
            // mapping does.
            device.map(px, py, &x, &y);
            break;
        }
        minX = std::min(minX, x);
        minY = std::min(minY, y);
        maxX = std::max(maxX, x);
        maxY = std::max(maxY, y);
    }
    return BoundsWidened(minX, minY, maxX, maxY, withPen, device);
}

// ---- objects and modes

PenSpec MetafileCanvas::SelectPen(const PenSpec& pen) {
    // The base class stores the pen and returns the one before it. Selecting an equal pen again
    // records nothing, so repeated calls do not fill the file with objects.
    const PenSpec previous = DeviceContext::SelectPen(pen);
    if (Recording() && !(pen == previous)) {
        const uint32_t handle = NewHandle();
        if (NeedsExtendedPen(pen))
            ExtendedPenRecordOf(handle, pen).Write(m_body);
        else
            PenRecordOf(handle, pen).Write(m_body);
        Counted();
        ReplaceObject(m_penHandle, handle);
    }
    return previous;
}

BrushSpec MetafileCanvas::SelectBrush(const BrushSpec& brush) {
    const BrushSpec previous = DeviceContext::SelectBrush(brush);
    if (Recording() && !(brush == previous)) {
        const uint32_t handle = NewHandle();
        // The pattern record needs an actual image; a pattern brush without one goes through the
        // ordinary brush record.
        if (brush.style == BrushStyle::Pattern && brush.pattern)
            EmrDibPatternBrushRecord{handle, *brush.pattern}.Write(m_body);
        else
            BrushRecordOf(handle, brush).Write(m_body);
        Counted();
        ReplaceObject(m_brushHandle, handle);
    }
    return previous;
}

FontSpec MetafileCanvas::SelectFont(const FontSpec& font) {
    const FontSpec previous = DeviceContext::SelectFont(font);
    // As with pens and brushes, the create record is written first, because the select record in
    // ReplaceObject refers to its handle.
    if (Recording() && !(font == previous)) {
        const uint32_t handle = NewHandle();
        EmrCreateFontRecord{handle, font}.Write(m_body);
        Counted();
        ReplaceObject(m_fontHandle, handle);
    }
    return previous;
}

// The setters from here to SetMapMode record the call even when the value is unchanged; the base
// class keeps the value and, where there is one, returns the previous setting.
int MetafileCanvas::SetMixMode(int mode) {
    WriteValue(EmrSetRop2, static_cast<uint32_t>(mode));
    return DeviceContext::SetMixMode(mode);
}

ColourRef MetafileCanvas::SetTextColour(ColourRef colour) {
    WriteValue(EmrSetTextColor, colour);
    return DeviceContext::SetTextColour(colour);
}

ColourRef MetafileCanvas::SetBackgroundColour(ColourRef colour) {
    WriteValue(EmrSetBkColor, colour);
    return DeviceContext::SetBackgroundColour(colour);
}

BackgroundMode MetafileCanvas::SetBackgroundMode(BackgroundMode mode) {
    WriteValue(EmrSetBkMode, static_cast<uint32_t>(mode));
    return DeviceContext::SetBackgroundMode(mode);
}

unsigned MetafileCanvas::SetTextAlign(unsigned flags) {
    WriteValue(EmrSetTextAlign, flags);
    return DeviceContext::SetTextAlign(flags);
}

PolyFillMode MetafileCanvas::SetPolyFillMode(PolyFillMode mode) {
    WriteValue(EmrSetPolyFillMode, static_cast<uint32_t>(mode));
    return DeviceContext::SetPolyFillMode(mode);
}

StretchMode MetafileCanvas::SetStretchMode(StretchMode mode) {
    WriteValue(EmrSetStretchBltMode, static_cast<uint32_t>(mode));
    return DeviceContext::SetStretchMode(mode);
}

void MetafileCanvas::SetMapMode(MapMode mode) {
    WriteValue(EmrSetMapMode, static_cast<uint32_t>(mode));
    DeviceContext::SetMapMode(mode);
}

void MetafileCanvas::SetWindowOrigin(int x, int y) {
    if (Recording()) {
        EmrPair{EmrSetWindowOrgEx, x, y}.Write(m_body);
        Counted();
    }
    DeviceContext::SetWindowOrigin(x, y);
}

void MetafileCanvas::SetWindowExtent(int x, int y) {
    // An extent of zero cannot serve as a scale, so it is not recorded; the base class still
    // receives the call and decides what to do with it.
    if (Recording() && x != 0 && y != 0) {
        EmrPair{EmrSetWindowExtEx, x, y}.Write(m_body);
        Counted();
    }
    DeviceContext::SetWindowExtent(x, y);
}

void MetafileCanvas::SetViewportOrigin(int x, int y) {
    if (Recording()) {
        EmrPair{EmrSetViewportOrgEx, x, y}.Write(m_body);
        Counted();
    }
    DeviceContext::SetViewportOrigin(x, y);
}

void MetafileCanvas::SetViewportExtent(int x, int y) {
    if (Recording() && x != 0 && y != 0) {
        EmrPair{EmrSetViewportExtEx, x, y}.Write(m_body);
        Counted();
    }
    DeviceContext::SetViewportExtent(x, y);
}

bool MetafileCanvas::SetWorldTransform(const WorldTransform& transform) {
    // The base class goes first here, so a transform it refuses leaves no record and the file
    // stays in step with the canvas.
    if (!DeviceContext::SetWorldTransform(transform))
        return false;
    if (Recording()) {
        EmrTransformRecord{EmrSetWorldTransform, transform, 0}.Write(m_body);
        Counted();
    }
    return true;
}

bool MetafileCanvas::ModifyWorldTransform(const WorldTransform& transform, TransformCombine combine) {
    if (!DeviceContext::ModifyWorldTransform(transform, combine))
        return false;
    if (Recording()) {
        EmrTransformRecord{EmrModifyWorldTransform, transform, static_cast<uint32_t>(combine)}.Write(m_body);
        Counted();
    }
    return true;
}

// ---- drawing

void MetafileCanvas::MoveTo(int x, int y) {
    if (Recording()) {
        EmrPair{EmrMoveToEx, x, y}.Write(m_body);
        Counted();
    }
    DeviceContext::MoveTo(x, y);
}

// The line starts at m_position, so the position is updated last, and also when nothing is
// recorded.
void MetafileCanvas::LineTo(int x, int y) {
    if (Recording()) {
        const CanvasPoint ends[2] = {m_position, {x, y}};
        // Called for its effect on the bounds; the line record itself has no bounds field.
        DeviceBoundsOf(ends, 2, true);
        EmrPair{EmrLineTo, x, y}.Write(m_body);
        Counted();
    }
    m_position = {x, y};
}

void MetafileCanvas::WritePoly(uint32_t type16, uint32_t type32, const CanvasPoint* points, int count) {
    // A single point makes no line, so nothing is written and the bounds stay as they are.
    if (!Recording() || count < 2)
        return;
    // The 16-bit form takes 4 bytes per point instead of 8, which halves long figures.
    const uint32_t type = FitsSixteenBits(points, count) ? type16 : type32;
    const CanvasRect bounds = DeviceBoundsOf(points, count, true);
    WritePolyRecord(m_body, type, bounds, points, static_cast<size_t>(count));
    Counted();
}

void MetafileCanvas::Polyline(const CanvasPoint* points, int count) {
    WritePoly(EmrPolyline16, EmrPolyline, points, count);
}

void MetafileCanvas::Polygon(const CanvasPoint* points, int count) {
    WritePoly(EmrPolygon16, EmrPolygon, points, count);
}

// The rings lie one after another in points, and counts says how long each one is.
void MetafileCanvas::PolyPolygon(const CanvasPoint* points, const int* counts, int rings) {
    if (!Recording() || rings <= 0)
        return;
    EmrPolyPoly poly;
    int total = 0;
    for (int ring = 0; ring < rings; ++ring) {
        // A negative count is taken as 0 in both the list and the total, so the two agree: 4, -1
        // and 3 become 4, 0 and 3 with 7 points.
        poly.counts.push_back(static_cast<uint32_t>(std::max(0, counts[ring])));
        total += std::max(0, counts[ring]);
    }
    poly.type = FitsSixteenBits(points, total) ? EmrPolyPolygon16 : EmrPolyPolygon;
    poly.bounds = DeviceBoundsOf(points, total, true);
    poly.points.assign(points, points + total);
    poly.Write(m_body);
    Counted();
}

void MetafileCanvas::Ellipse(int x1, int y1, int x2, int y2) {
    if (!Recording())
        return;
    // All four corners are needed because the transform may rotate. Turned by 45 degrees, the
    // corners (0,0) and (10,10) of a square land on one vertical line; only the other two show its
    // width of about 14.
    const CanvasPoint corners[4] = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}};
    DeviceBoundsOf(corners, 4, true);
    EmrBox{EmrEllipse, {x1, y1, x2, y2}}.Write(m_body);
    Counted();
}

void MetafileCanvas::Rectangle(int x1, int y1, int x2, int y2) {
    if (!Recording())
        return;
    const CanvasPoint corners[4] = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}};
    DeviceBoundsOf(corners, 4, true);
    EmrBox{EmrRectangle, {x1, y1, x2, y2}}.Write(m_body);
    Counted();
}

void MetafileCanvas::TextOut(int x, int y, const std::string& text) {
    // Placing happens even when nothing is recorded, because the text may move the current
    // position, which is done at the end.
    const TextPlacement placement = PlaceText(x, y, text);
    if (Recording()) {
        EmrTextRecord record;
        record.type = EmrExtTextOutW;
        record.graphicsMode = static_cast<uint32_t>(m_graphicsMode);
        record.reference = {x, y};
        record.text = text;
        const LoadedFont& font = *placement.font;
        const QString wide = QString::fromStdString(text);
        // There is one advance per UTF-16 unit, matching the wide text of the record, so a
        // character outside the basic plane gets two. Fixed advances keep the spacing the same for
        // readers whose fonts measure differently.
        record.advances.reserve(static_cast<size_t>(wide.size()));
        for (const QChar unit : wide)
            record.advances.push_back(static_cast<int32_t>(std::lround(font.UnitAdvance(unit))));
        const double width = placement.width;
        const QTransform glyph(placement.glyph[0], placement.glyph[1], placement.glyph[2], placement.glyph[3],
                               placement.glyph[4], placement.glyph[5]);
        double minX = std::numeric_limits<double>::max(), minY = minX;
        double maxX = std::numeric_limits<double>::lowest(), maxY = maxX;
        // The text box is laid out around the baseline, at y = 0 with y growing downwards, from
        // the ascent above to the descent below. Its corners are then mapped, so turned text gets
        // correct bounds.
        for (const QPointF& corner : {QPointF(0, -font.Ascent()), QPointF(width, -font.Ascent()),
                                      QPointF(width, font.Descent()), QPointF(0, font.Descent())}) {
            const QPointF mapped = glyph.map(corner);
            minX = std::min(minX, mapped.x());
            minY = std::min(minY, mapped.y());
            maxX = std::max(maxX, mapped.x());
            maxY = std::max(maxY, mapped.y());
        }
        // Text is not drawn with the pen, hence no widening.
        record.bounds = BoundsWidened(minX, minY, maxX, maxY, false, glyph);
        // An empty rectangle: the text has no box to be clipped to or filled.
        record.rectangle = {0, 0, -1, -1};
        record.Write(m_body);
        Counted();
    }
    if (placement.movesPosition)
        m_position = placement.newPosition;
}

int MetafileCanvas::TextWidth(const std::string& text) {
    return MeasureText(m_font, text).width;
}

CanvasSize MetafileCanvas::TextExtent(const std::string& text) {
    return MeasureText(m_font, text);
}

void MetafileCanvas::StretchImage(int x1, int y1, int x2, int y2, const QImage& image) {
    if (!Recording() || image.isNull())
        return;
    const CanvasPoint corners[4] = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}};
    EmrStretchDIBitsRecord record;
    record.bounds = DeviceBoundsOf(corners, 4, false);
    // The box may be given with its corners in any order; the record takes the smaller coordinates
    // and positive sizes.
    record.destination = {std::min(x1, x2), std::min(y1, y2)};
    record.destinationSize = {std::abs(x2 - x1), std::abs(y2 - y1)};
    record.source = {0, 0};
    record.sourceSize = {image.width(), image.height()};
    record.image = image;
    record.Write(m_body);
    Counted();
}

// Records a picture with no more pixels than the device box can show, which keeps large images
// from swelling the file.
void MetafileCanvas::StretchBits(int x1, int y1, int x2, int y2, const QImage& image,
                                 uint32_t rasterOperation) {
    if (!Recording() || image.isNull())
        return;
    double left, top, right, bottom;
    LogicalToDevice(x1, y1, left, top);
    LogicalToDevice(x2, y2, right, bottom);
    // The absolute value allows for mirrored boxes, and the minimum of 1 keeps a very thin box
    // from asking for an image without pixels.
    const int deviceWidth = std::max(1, static_cast<int>(std::lround(std::fabs(right - left))));
    const int deviceHeight = std::max(1, static_cast<int>(std::lround(std::fabs(bottom - top))));
    QImage recorded = image;
    // Each direction is reduced on its own and never enlarged: an image of 1000 by 50 in a device
    // box of 200 by 100 is recorded as 200 by 50, and the reader stretches the height.
    if (deviceWidth < image.width() || deviceHeight < image.height())
        recorded = StretchedPixels(image, std::min(deviceWidth, image.width()),
                                   std::min(deviceHeight, image.height()), StretchModeNow());
    const CanvasPoint corners[4] = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}};
    EmrStretchDIBitsRecord record;
    record.bounds = DeviceBoundsOf(corners, 4, false);
    record.destination = {std::min(x1, x2), std::min(y1, y2)};
    record.destinationSize = {std::abs(x2 - x1), std::abs(y2 - y1)};
    record.source = {0, 0};
    // The source size comes from the reduced image, not from the one passed in, as it must match
    // the pixels stored in the record.
    record.sourceSize = {recorded.width(), recorded.height()};
    record.rasterOperation = rasterOperation;
    // A box given right to left or bottom to top mirrors the picture; the record keeps it
    // mirrored in a box given the usual way.
    record.image = recorded.mirrored(x2 < x1, y2 < y1);
    record.Write(m_body);
    Counted();
}

void MetafileCanvas::AlphaBlendImage(int x1, int y1, int x2, int y2, const QImage& image, int alpha) {
    if (!Recording() || image.isNull())
        return;
    const CanvasPoint corners[4] = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}};
    EmrAlphaBlendRecord record;
    record.bounds = DeviceBoundsOf(corners, 4, false);
    record.destination = {std::min(x1, x2), std::min(y1, y2)};
    record.destinationSize = {std::abs(x2 - x1), std::abs(y2 - y1)};
    record.sourceSize = {image.width(), image.height()};
    // Clamped before the cast, which would otherwise wrap: 300 would become 44 instead of fully
    // opaque.
    record.constantAlpha = static_cast<uint8_t>(std::clamp(alpha, 0, 255));
    record.image = image;
    record.Write(m_body);
    Counted();
}

// ---- paths, clipping, saved states, comments

void MetafileCanvas::BeginPath() {
    if (Recording()) {
        WriteEmptyRecord(m_body, EmrBeginPath);
        Counted();
    }
    // Bounds left from an earlier path that was never painted must not be counted with the new
    // one.
    m_havePathBounds = false;
    DeviceContext::BeginPath();
}

void MetafileCanvas::EndPath() {
    if (Recording()) {
        WriteEmptyRecord(m_body, EmrEndPath);
        Counted();
    }
    DeviceContext::EndPath();
}

void MetafileCanvas::CloseFigure() {
    if (Recording()) {
        WriteEmptyRecord(m_body, EmrCloseFigure);
        Counted();
    }
}

void MetafileCanvas::StrokePath() {
    // This comes before the record is written, so that the bounds in it already include the path.
    // They are those of the whole picture so far, not of this path alone.
    PaintPathBounds();
    if (Recording()) {
        EmrBox{EmrStrokePath, m_haveBounds ? m_bounds : CanvasRect{0, 0, -1, -1}}.Write(m_body);
        Counted();
    }
    // The path is used up, so later figures count towards the picture directly.
    m_inPath = false;
}

void MetafileCanvas::FillPath() {
    PaintPathBounds();
    if (Recording()) {
        EmrBox{EmrFillPath, m_haveBounds ? m_bounds : CanvasRect{0, 0, -1, -1}}.Write(m_body);
        Counted();
    }
    m_inPath = false;
}

void MetafileCanvas::StrokeAndFillPath() {
    PaintPathBounds();
    if (Recording()) {
        EmrBox{EmrStrokeAndFillPath, m_haveBounds ? m_bounds : CanvasRect{0, 0, -1, -1}}.Write(m_body);
        Counted();
    }
    m_inPath = false;
}

void MetafileCanvas::WidenPath() {
    if (Recording()) {
        WriteEmptyRecord(m_body, EmrWidenPath);
        Counted();
    }
}

// A path turned into a clip paints nothing, so its bounds are dropped instead of being joined to
// the picture.
void MetafileCanvas::SelectClipPath(ClipCombine combine) {
    WriteValue(EmrSelectClipPath, static_cast<uint32_t>(combine));
    m_havePathBounds = false;
    m_inPath = false;
}

// Clipping changes only the record stream; the bounds are not cut down, so they may be larger than
// what is visible.
void MetafileCanvas::IntersectClipRect(int left, int top, int right, int bottom) {
    if (Recording()) {
        EmrBox{EmrIntersectClipRect, {left, top, right, bottom}}.Write(m_body);
        Counted();
    }
}

void MetafileCanvas::RemoveClip() {
    if (Recording()) {
        // Copying an empty region is how the format says that there is no clip any more.
        EmrClipRegionRecord{static_cast<uint32_t>(ClipCombine::Copy), {}}.Write(m_body);
        Counted();
    }
}

void MetafileCanvas::SetMetaRegion() {
    if (Recording()) {
        WriteEmptyRecord(m_body, EmrSetMetaRgn);
        Counted();
    }
}

int MetafileCanvas::SaveState() {
    if (Recording()) {
        WriteEmptyRecord(m_body, EmrSaveDC);
        Counted();
    }
    // The handles are noted even when nothing is recorded, so that this list keeps the same
    // indices as the saved states of the base class.
    m_savedHandles.push_back({m_penHandle, m_brushHandle, m_fontHandle});
    return DeviceContext::SaveState();
}

bool MetafileCanvas::RestoreState(int which) {
    // Both values are read before the base class restores, as the distance counts from the states
    // present until now. With three states saved, going back to index 1 records 1 - 3 = -2.
    const int index = SavedIndex(which);
    const int saved = SavedStates();
    if (index < 0 || !DeviceContext::RestoreState(which))
        return false;
    // The format knows only the relative form (-1 the most recent state); readers refuse a
    // positive number, so a state counted from the first is recorded by its distance.
    WriteValue(EmrRestoreDC, static_cast<uint32_t>(index - saved));
    // The restored state selects the objects it held; the ones selected until now may go.
    // Most states hold no objects beyond the three selected: those are sorted where they are.
    std::array<uint32_t, 8> few{};
    // The fixed array has room for the three selected handles and five held ones; only beyond that
    // is memory allocated.
    std::vector<uint32_t> many;
    uint32_t* released = few.data();
    const size_t count = 3 + m_heldObjects.size();
    if (count > few.size()) {
        many.resize(count);
        released = many.data();
    }
    released[0] = m_penHandle;
    released[1] = m_brushHandle;
    released[2] = m_fontHandle;
    std::copy(m_heldObjects.begin(), m_heldObjects.end(), released + 3);
    // Emptied before the loop below, because DeleteUnlessHeld adds back the handles that an older
    // saved state still needs.
    m_heldObjects.clear();
    m_penHandle = m_savedHandles[index][0];
    m_brushHandle = m_savedHandles[index][1];
    m_fontHandle = m_savedHandles[index][2];
    // The restored state and all later ones are gone. This must happen before the deletions, or
    // their handles would still count as held.
    m_savedHandles.resize(index);
    // The same handle can be both selected and held, or held twice. Sorting brings equal ones
    // together and removing repeats keeps an object from being deleted twice.
    std::sort(released, released + count);
    const uint32_t* const end = std::unique(released, released + count);
    for (const uint32_t* at = released; at != end; ++at) {
        const uint32_t handle = *at;
        if (Recording())
            DeleteUnlessHeld(handle);
        else if (handle != 0 && !HeldBySavedState(handle))
            m_handleUsed[handle] = false;
    }
    return true;
}

void MetafileCanvas::Comment(const uint8_t* data, size_t size) {
    if (!Recording())
        return;
    EmrCommentRecord comment;
    comment.data.assign(data, data + size);
    comment.Write(m_body);
    Counted();
}

int MetafileCanvas::BitsPerPixel() const {
    return m_reference.bitsPerPixel;
}

int MetafileCanvas::LogicalPixelsPerInchY() const {
    return m_reference.logicalDpiY;
}

// The cast avoids whole-number division: 1920 pixels over 508 mm give about 3.78 per millimetre,
// not 3.
void MetafileCanvas::PixelsPerMillimetre(double& x, double& y) const {
    x = static_cast<double>(m_reference.pixelWidth) / m_reference.mmWidth;
    y = static_cast<double>(m_reference.pixelHeight) / m_reference.mmHeight;
}

} // namespace platform
