// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/EmfRecords.h"

#include "platform/TextCodec.h"

#include <QString>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace platform {

namespace {

// Converts between the bytes of enhanced metafile records and plain structs, and between pen and
// brush records and the canvas's own specs. The Read functions take a view of one record, check
// that its fields and counts fit, and answer nullopt when they do not; the Write functions append
// a record, padded to 4 bytes, to a ByteWriter. Writers that know the length beforehand use
// RecordBytes, which reserves the record at once, and the others use EmfRecordWriter, which fills
// in the size when it is destroyed. EmfRecordWellFormed sends a record to the reader of its type,
// so both agree on what is acceptable.
constexpr std::array<const char*, EmrLastKnown + 1> kRecordNames = {
    "EMR_UNKNOWN",
    "EMR_HEADER",
    "EMR_POLYBEZIER",
    "EMR_POLYGON",
    "EMR_POLYLINE",
    "EMR_POLYBEZIERTO",
    "EMR_POLYLINETO",
    "EMR_POLYPOLYLINE",
    "EMR_POLYPOLYGON",
    "EMR_SETWINDOWEXTEX",
    "EMR_SETWINDOWORGEX",
    "EMR_SETVIEWPORTEXTEX",
    "EMR_SETVIEWPORTORGEX",
    "EMR_SETBRUSHORGEX",
    "EMR_EOF",
    "EMR_SETPIXELV",
    "EMR_SETMAPPERFLAGS",
    "EMR_SETMAPMODE",
    "EMR_SETBKMODE",
    "EMR_SETPOLYFILLMODE",
    "EMR_SETROP2",
    "EMR_SETSTRETCHBLTMODE",
    "EMR_SETTEXTALIGN",
    "EMR_SETCOLORADJUSTMENT",
    "EMR_SETTEXTCOLOR",
    "EMR_SETBKCOLOR",
    "EMR_OFFSETCLIPRGN",
    "EMR_MOVETOEX",
    "EMR_SETMETARGN",
    "EMR_EXCLUDECLIPRECT",
    "EMR_INTERSECTCLIPRECT",
    "EMR_SCALEVIEWPORTEXTEX",
    "EMR_SCALEWINDOWEXTEX",
    "EMR_SAVEDC",
    "EMR_RESTOREDC",
    "EMR_SETWORLDTRANSFORM",
    "EMR_MODIFYWORLDTRANSFORM",
    "EMR_SELECTOBJECT",
    "EMR_CREATEPEN",
    "EMR_CREATEBRUSHINDIRECT",
    "EMR_DELETEOBJECT",
    "EMR_ANGLEARC",
    "EMR_ELLIPSE",
    "EMR_RECTANGLE",
    "EMR_ROUNDRECT",
    "EMR_ARC",
    "EMR_CHORD",
    "EMR_PIE",
    "EMR_SELECTPALETTE",
    "EMR_CREATEPALETTE",
    "EMR_SETPALETTEENTRIES",
    "EMR_RESIZEPALETTE",
    "EMR_REALIZEPALETTE",
    "EMR_EXTFLOODFILL",
    "EMR_LINETO",
    "EMR_ARCTO",
    "EMR_POLYDRAW",
    "EMR_SETARCDIRECTION",
    "EMR_SETMITERLIMIT",
    "EMR_BEGINPATH",
    "EMR_ENDPATH",
    "EMR_CLOSEFIGURE",
    "EMR_FILLPATH",
    "EMR_STROKEANDFILLPATH",
    "EMR_STROKEPATH",
    "EMR_FLATTENPATH",
    "EMR_WIDENPATH",
    "EMR_SELECTCLIPPATH",
    "EMR_ABORTPATH",
    "EMR_UNDEF69",
    "EMR_GDICOMMENT",
    "EMR_FILLRGN",
    "EMR_FRAMERGN",
    "EMR_INVERTRGN",
    "EMR_PAINTRGN",
    "EMR_EXTSELECTCLIPRGN",
    "EMR_BITBLT",
    "EMR_STRETCHBLT",
    "EMR_MASKBLT",
    "EMR_PLGBLT",
    "EMR_SETDIBITSTODEVICE",
    "EMR_STRETCHDIBITS",
    "EMR_EXTCREATEFONTINDIRECTW",
    "EMR_EXTTEXTOUTA",
    "EMR_EXTTEXTOUTW",
    "EMR_POLYBEZIER16",
    "EMR_POLYGON16",
    "EMR_POLYLINE16",
    "EMR_POLYBEZIERTO16",
    "EMR_POLYLINETO16",
    "EMR_POLYPOLYLINE16",
    "EMR_POLYPOLYGON16",
    "EMR_POLYDRAW16",
    "EMR_CREATEMONOBRUSH",
    "EMR_CREATEDIBPATTERNBRUSHPT",
    "EMR_EXTCREATEPEN",
    "EMR_POLYTEXTOUTA",
    "EMR_POLYTEXTOUTW",
    "EMR_SETICMMODE",
    "EMR_CREATECOLORSPACE",
    "EMR_SETCOLORSPACE",
    "EMR_DELETECOLORSPACE",
    "EMR_GLSRECORD",
    "EMR_GLSBOUNDEDRECORD",
    "EMR_PIXELFORMAT",
    "EMR_DRAWESCAPE",
    "EMR_EXTESCAPE",
    "EMR_UNDEF107",
    "EMR_SMALLTEXTOUT",
    "EMR_FORCEUFIMAPPING",
    "EMR_NAMEDESCAPE",
    "EMR_COLORCORRECTPALETTE",
    "EMR_SETICMPROFILEA",
    "EMR_SETICMPROFILEW",
    "EMR_ALPHABLEND",
    "EMR_SETLAYOUT",
    "EMR_TRANSPARENTBLT",
    "EMR_UNDEF117",
    "EMR_GRADIENTFILL",
    "EMR_SETLINKEDUFIS",
    "EMR_SETTEXTJUSTIFICATION",
    "EMR_COLORMATCHTOTARGETW",
    "EMR_CREATECOLORSPACEW",
};

// Bytes of one logical font record: the handle and the 92-byte logical font.
constexpr size_t kLogFontSize = 92;
// The face field's length in UTF-16 units: 28 bytes of other font fields plus 2 * 32 give the 92
// bytes of the logical font.
constexpr size_t kFaceChars = 32;

// The fields of a record after its type and size; reads past its end mark the reader overrun.
ByteReader BodyOf(const EmfRecordView& record) {
    // The view's size must be at least 8, which RecordViewOf ensures; the subtraction is unsigned
    // and would wrap to a huge length below that.
    return ByteReader(record.bytes + 8, record.size - 8);
}

// The fields of a record of at least the bytes after its type and size, read in place; null
// when the record is shorter. The records played most are read this way.
const uint8_t* FieldsOf(const EmfRecordView& record, size_t bytes) {
    // The test against 8 comes first because a size of 4 would wrap in the unsigned subtraction
    // and pass. For 16 wanted bytes a record of 24 is enough and one of 20 gives null.
    return record.size >= 8 && record.size - 8 >= bytes ? record.bytes + 8 : nullptr;
}

// Checks nothing itself: 16 bytes must be readable from the field on, which the callers establish
// through FieldsOf.
CanvasRect RectAt(const uint8_t* field) {
    return CanvasRect{ReadI32LE(field), ReadI32LE(field + 4), ReadI32LE(field + 8), ReadI32LE(field + 12)};
}

// The order left, top, right, bottom is shared with ReadRect, RectAt and RecordBytes::Rect;
// changing it in one place breaks the round trip.
void WriteRect(ByteWriter& out, const CanvasRect& rect) {
    out.I32(rect.left);
    out.I32(rect.top);
    out.I32(rect.right);
    out.I32(rect.bottom);
}

// Does not report a short record; callers test the reader for overrun afterwards, or check the
// count before they read.
CanvasRect ReadRect(ByteReader& in) {
    CanvasRect rect;
    // Separate statements fix the order of the reads, which the arguments of an ordinary function
    // call would not do.
    rect.left = in.I32();
    rect.top = in.I32();
    rect.right = in.I32();
    rect.bottom = in.I32();
    return rect;
}

// In the 16-bit form a coordinate must lie between -32768 and 32767, since the cast keeps the low
// 16 bits: 70000 would be stored as 4464.
void WritePoints(ByteWriter& out, const std::vector<CanvasPoint>& points, bool sixteenBit) {
    for (const CanvasPoint& point : points) {
        if (sixteenBit) {
            out.I16(static_cast<int16_t>(point.x));
            out.I16(static_cast<int16_t>(point.y));
        } else {
            out.I32(point.x);
            out.I32(point.y);
        }
    }
}

// Reads count points once it is sure they are there.
bool ReadPoints(ByteReader& in, uint64_t count, bool sixteenBit, std::vector<CanvasPoint>& points) {
    // A point takes two 16-bit or two 32-bit fields, hence 4 or 8 bytes. The 64-bit product cannot
    // wrap for a count that came from a 32-bit field.
    const uint64_t size = count * (sixteenBit ? 4 : 8);
    // The count is also tested by itself, so one so large that its product wraps to a small size
    // is still refused.
    if (count > in.Remaining() || size > in.Remaining())
        return false;
    // Memory is taken after the check, so a false count in a short record cannot ask for a huge
    // allocation.
    points.resize(static_cast<size_t>(count));
    for (CanvasPoint& point : points) {
        point.x = sixteenBit ? in.I16() : in.I32();
        point.y = sixteenBit ? in.I16() : in.I32();
    }
    return !in.Overrun();
}

// Relies on the 16-bit types being consecutive, 85 to 92 in the name table; the range takes in the
// poly-poly and poly-draw forms too.
bool SixteenBitPoints(uint32_t type) {
    return type >= EmrPolyBezier16 && type <= EmrPolyDraw16;
}

// Tries the cheap ASCII path first and falls back to Qt's conversion. The count is in 16-bit
// units, so twice as many bytes must be readable.
std::string Utf16ToUtf8(const uint8_t* units, size_t count) {
    // ASCII narrows unit by unit, as the conversion would.
    std::string ascii(count, '\0');
    // The first unit of 0x80 or more ends the loop and leaves the buffer half filled; it is then
    // dropped and the text converted from its start.
    bool plain = true;
    for (size_t i = 0; i < count && plain; ++i) {
        const uint16_t unit = ReadU16LE(units + 2 * i);
        plain = unit < 0x80;
        ascii[i] = static_cast<char>(unit);
    }
    if (plain)
        return ascii;
    // The units are assembled from little-endian bytes into host order, which fromUtf16 assumes
    // without a byte order mark; this also spares the record bytes from having to be aligned.
    std::u16string text(count, u'\0');
    for (size_t i = 0; i < count; ++i)
        text[i] = static_cast<char16_t>(ReadU16LE(units + 2 * i));
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())).toStdString();
}

// The result is counted in UTF-16 units, not characters: a character outside the basic plane takes
// two, which matters to callers that derive field sizes from the length.
std::u16string Utf8ToUtf16(const std::string& text) {
    // ASCII widens unit by unit, as the conversion would.
    if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return std::u16string(text.begin(), text.end());
    // This string must stay alive until the copy below is made, because utf16() points into its
    // own storage.
    const QString wide = QString::fromStdString(text);
    return std::u16string(reinterpret_cast<const char16_t*>(wide.utf16()), static_cast<size_t>(wide.size()));
}

// One record of a size known beforehand, appended to the writer at once: its type and size, then
// its fields in order. The record's bytes start out zero, so fields left unwritten, and the
// padding to 4 bytes, are zero.
class RecordBytes {
public:
    // The size counts the 8 bytes of type and size as well. The pointers taken here lead into the
    // writer's own buffer, so nothing else may append to that writer until the record is filled.
    RecordBytes(ByteWriter& out, uint32_t type, size_t size) {
        std::vector<uint8_t>& bytes = out.Bytes();
        const size_t at = bytes.size();
        // Rounds up to a multiple of 4, so a size of 30 reserves 32 bytes; the bytes added by
        // resize are zero.
        bytes.resize(at + ((size + 3) / 4) * 4);
        m_start = bytes.data() + at;
        m_end = bytes.data() + bytes.size();
        // Writing type and size through the cursor leaves it at offset 8, where the record's own
        // fields begin.
        m_cursor = m_start;
        U32(type);
        // The padding is included in the stored size, so stepping by it from one record leads to
        // the start of the next.
        U32(static_cast<uint32_t>(m_end - m_start));
    }
    void U16(uint16_t value) { Store(value); }
    void U32(uint32_t value) { Store(value); }
    void I16(int16_t value) { U16(static_cast<uint16_t>(value)); }
    void I32(int32_t value) { U32(static_cast<uint32_t>(value)); }
    // Stores the float's bit pattern rather than a converted number, which is what ReadF32LE and
    // the reader's F32 undo.
    void F32(float value) { U32(std::bit_cast<uint32_t>(value)); }
    void U8(uint8_t value) { *Take(1) = value; }
    void Rect(const CanvasRect& rect) {
        I32(rect.left);
        I32(rect.top);
        I32(rect.right);
        I32(rect.bottom);
    }
    // Moves on by 4 or 8 bytes a point, so the size given to the constructor must have been worked
    // out with the same choice of width.
    void Points(const CanvasPoint* points, size_t count, bool sixteenBit) {
        for (size_t i = 0; i < count; ++i) {
            if (sixteenBit) {
                I16(static_cast<int16_t>(points[i].x));
                I16(static_cast<int16_t>(points[i].y));
            } else {
                I32(points[i].x);
                I32(points[i].y);
            }
        }
    }
    void Points(const std::vector<CanvasPoint>& points, bool sixteenBit) {
        Points(points.data(), points.size(), sixteenBit);
    }
    void Raw(const void* bytes, size_t count) {
        // An empty container may give a null pointer, which memcpy does not accept even for zero
        // bytes.
        if (count > 0)
            std::memcpy(Take(count), bytes, count);
    }
    // Moves on to the field at the offset from the record's start.
    void SeekTo(size_t offset) { m_cursor = m_start + offset; }

private:
    // Each field is stored little-endian in one step.
    template <typename Unsigned> void Store(Unsigned value) {
        // Big-endian hosts reverse the bytes first: a 16-bit 0x1234 becomes 0x3412, whose bytes in
        // memory are then 34 12, as on a little-endian host.
        if constexpr (std::endian::native == std::endian::big) {
            Unsigned swapped = 0;
            for (size_t i = 0; i < sizeof value; ++i)
                swapped |= static_cast<Unsigned>(((value >> (8 * i)) & 0xFF) << (8 * (sizeof value - 1 - i)));
            value = swapped;
        }
        // Copies instead of assigning through a cast pointer, because the cursor need not be
        // aligned for the value's type.
        std::memcpy(Take(sizeof value), &value, sizeof value);
    }
    // Hands out the next bytes and steps past them; the single-byte, integer and raw writes go
    // through here, so the bounds check sits in one place.
    uint8_t* Take(size_t count) {
        // Compares with the room left rather than moving the cursor first, since a pointer formed
        // beyond the buffer would already be undefined.
        if (count > static_cast<size_t>(m_end - m_cursor)) [[unlikely]]
            Overrun();
        uint8_t* at = m_cursor;
        m_cursor += count;
        return at;
    }
    // A field past the size given would be a fault of the record's writer.
    [[noreturn]] static void Overrun() { throw std::logic_error("metafile record written past its size"); }

    // These three point into the writer's vector and become invalid when it grows. Start and end
    // stay fixed after construction, and the end lies behind the padding, so a write into the
    // padding does not count as an overrun.
    uint8_t* m_start = nullptr;
    uint8_t* m_end = nullptr;
    uint8_t* m_cursor = nullptr;
};

} // namespace

// The type is the index into the table, so the names must stay in numeric order with the gaps
// filled, as at 69, 107 and 117. A type past the end gets the name at 0, EMR_UNKNOWN.
const char* EmfRecordName(uint32_t type) {
    return type < kRecordNames.size() ? kRecordNames[type] : kRecordNames[0];
}

// Covers two consecutive runs of types, 2 to 6 and 85 to 89, which share one layout: bounds, a
// count, then one list of points.
bool IsPolyRecord(uint32_t type) {
    return (type >= EmrPolyBezier && type <= EmrPolylineTo) ||
           (type >= EmrPolyBezier16 && type <= EmrPolylineTo16);
}

// These types hold several lists of points in one record, with the length of each list stored
// ahead of the points.
bool IsPolyPolyRecord(uint32_t type) {
    return type == EmrPolyPolyline || type == EmrPolyPolygon || type == EmrPolyPolyline16 ||
           type == EmrPolyPolygon16;
}

// The view borrows the vector's bytes without copying, so the vector must outlive it and must not
// be resized meanwhile.
std::optional<EmfRecordView> RecordViewOf(const std::vector<uint8_t>& bytes) {
    if (bytes.size() < 8)
        return std::nullopt;
    EmfRecordView view{ReadU32LE(bytes.data()), ReadU32LE(bytes.data() + 4), bytes.data()};
    // A size under 8 would not cover the type and size themselves, and one beyond the vector would
    // send the readers past its end. Bytes left over after the record are allowed.
    if (view.size < 8 || view.size > bytes.size())
        return std::nullopt;
    return view;
}

// The start is kept as an offset, not a pointer, because the buffer may move while fields are
// appended. The size is written as 0 for now.
EmfRecordWriter::EmfRecordWriter(ByteWriter& out, uint32_t type) : m_out(out), m_start(out.Size()) {
    out.U32(type);
    out.U32(0);
}

// Completes the record when the writer leaves its scope; until then its size reads 0, so the next
// record must not be started earlier.
EmfRecordWriter::~EmfRecordWriter() {
    // Padding is measured from the record's own start, and the size is patched afterwards so that
    // it includes it: 17 bytes of content become 20, and 20 is stored at offset 4.
    while ((m_out.Size() - m_start) % 4 != 0)
        m_out.U8(0);
    m_out.PatchU32(m_start + 4, static_cast<uint32_t>(m_out.Size() - m_start));
}

// The constructor does all the work: type and size fill the 8 bytes and no field follows.
void WriteEmptyRecord(ByteWriter& out, uint32_t type) {
    RecordBytes record(out, type, 8);
}

// ---- header and end

void EmfHeader::Write(ByteWriter& out) const {
    // The fields add up to 108 bytes: 88 of base header, 12 about pixel format and OpenGL, and 8
    // for the size in micrometres.
    EmfRecordWriter record(out, EmrHeader);
    WriteRect(out, bounds);
    WriteRect(out, frame);
    out.U32(kSignature);
    out.U32(kVersion);
    // The totals are taken from the struct as they stand; nothing here counts them, so the caller
    // must have set bytes, records and handles.
    out.U32(bytes);
    out.U32(records);
    out.U16(handles);
    out.U16(0);
    out.U32(0); // no description
    out.U32(0);
    out.U32(paletteEntries);
    out.I32(device.width);
    out.I32(device.height);
    out.I32(millimetres.width);
    out.I32(millimetres.height);
    out.U32(0); // no pixel format
    out.U32(0);
    out.U32(0); // not OpenGL
    out.I32(micrometres.width);
    out.I32(micrometres.height);
}

// Accepts headers of three lengths, 88, 100 and 108 bytes or more; where the extensions are absent
// the micrometre size keeps its default.
std::optional<EmfHeader> EmfHeader::Read(const EmfRecordView& record) {
    constexpr uint32_t kBaseSize = 88;
    if (record.type != EmrHeader || record.size < kBaseSize)
        return std::nullopt;
    ByteReader in = BodyOf(record);
    EmfHeader header;
    header.bounds = ReadRect(in);
    header.frame = ReadRect(in);
    // The signature tells a metafile from other data that happens to begin with the header's type
    // number.
    if (in.U32() != kSignature)
        return std::nullopt;
    in.U32(); // version: files of other versions read alike
    header.bytes = in.U32();
    header.records = in.U32();
    header.handles = in.U16();
    // Two reserved bytes, written as 0, which must be stepped over to keep the following fields in
    // place.
    in.U16();
    const uint32_t descriptionChars = in.U32();
    const uint32_t descriptionOffset = in.U32();
    header.paletteEntries = in.U32();
    header.device.width = in.I32();
    header.device.height = in.I32();
    header.millimetres.width = in.I32();
    header.millimetres.height = in.I32();
    if (in.Overrun())
        return std::nullopt;
    // The header's extensions are present when the record reaches past them before any
    // description or pixel format it points at.
    uint32_t end = record.size;
    // A description may begin straight after the base header, and the bytes there are then text,
    // not extension fields. With an offset of 88 the end becomes 88 and neither extension is read.
    if (descriptionChars > 0 && descriptionOffset >= kBaseSize)
        end = std::min(end, descriptionOffset);
    // Recorded before the pixel format is looked at, so this size is limited by the description
    // alone.
    header.headerSize = end;
    // 100 is the 88 base bytes plus the three fields read here.
    if (end >= 100) {
        const uint32_t pixelFormatSize = in.U32();
        const uint32_t pixelFormatOffset = in.U32();
        in.U32();
        // A pixel format placed at offset 100 brings the end down to 100, so its bytes are not
        // mistaken for the micrometre size.
        if (pixelFormatSize > 0 && pixelFormatOffset >= kBaseSize)
            end = std::min(end, pixelFormatOffset);
        // The two micrometre fields occupy the bytes from 100 to 108.
        if (end >= 108) {
            header.micrometres.width = in.I32();
            header.micrometres.height = in.I32();
        }
    }
    if (in.Overrun())
        return std::nullopt;
    return header;
}

void EmrEndOfFile::Write(ByteWriter& out) const {
    // Type and size take 8 bytes and the three fields 12, which gives the 20 written in the last
    // of them; a further field would have to change that number and the offset.
    EmfRecordWriter record(out, EmrEof);
    out.U32(0);  // no palette
    out.U32(16); // where a palette would start
    out.U32(20); // this record's size, repeated at its end
}

// ---- drawing records

void WritePolyRecord(ByteWriter& out, uint32_t type, const CanvasRect& bounds, const CanvasPoint* points,
                     size_t count) {
    // The type alone decides the point width, so the caller must pick a 32-bit type when
    // coordinates do not fit in 16 bits.
    const bool sixteenBit = SixteenBitPoints(type);
    // 28 is 8 for type and size, 16 for the bounds and 4 for the count; three 16-bit points
    // therefore make a record of 40 bytes.
    RecordBytes record(out, type, 28 + count * (sixteenBit ? 4 : 8));
    record.Rect(bounds);
    record.U32(static_cast<uint32_t>(count));
    record.Points(points, count, sixteenBit);
}

void EmrPoly::Write(ByteWriter& out) const {
    WritePolyRecord(out, type, bounds, points.data(), points.size());
}

// Does not test the type, so the caller should have asked IsPolyRecord first, as
// EmfRecordWellFormed does.
std::optional<EmrPoly> EmrPoly::Read(const EmfRecordView& record) {
    const uint8_t* fields = FieldsOf(record, 20);
    if (fields == nullptr)
        return std::nullopt;
    EmrPoly poly;
    poly.type = record.type;
    poly.bounds = RectAt(fields);
    // Widened to 64 bits so that multiplying by 8 below cannot wrap and let a false count through.
    const uint64_t count = ReadU32LE(fields + 16);
    const bool sixteenBit = SixteenBitPoints(record.type);
    // FieldsOf has already shown that the size is at least 28, so this cannot go below zero.
    const uint64_t remaining = record.size - 8 - 20;
    // Five 16-bit points need 20 bytes and five 32-bit ones 40. Bytes left over after the points
    // are ignored.
    if (count * (sixteenBit ? 4 : 8) > remaining)
        return std::nullopt;
    poly.points.resize(static_cast<size_t>(count));
    const uint8_t* at = fields + 20;
    for (CanvasPoint& point : poly.points) {
        if (sixteenBit) {
            point.x = ReadI16LE(at);
            point.y = ReadI16LE(at + 2);
            at += 4;
        } else {
            point.x = ReadI32LE(at);
            point.y = ReadI32LE(at + 4);
            at += 8;
        }
    }
    return poly;
}

void EmrPolyPoly::Write(ByteWriter& out) const {
    const bool sixteenBit = SixteenBitPoints(type);
    // 32 is 8 for type and size, 16 for the bounds and 4 each for the two totals; the list of
    // counts and then the points follow.
    RecordBytes record(out, type, 32 + 4 * counts.size() + points.size() * (sixteenBit ? 4 : 8));
    record.Rect(bounds);
    record.U32(static_cast<uint32_t>(counts.size()));
    record.U32(static_cast<uint32_t>(points.size()));
    for (const uint32_t count : counts)
        record.U32(count);
    record.Points(points, sixteenBit);
}

std::optional<EmrPolyPoly> EmrPolyPoly::Read(const EmfRecordView& record) {
    ByteReader in = BodyOf(record);
    EmrPolyPoly poly;
    poly.type = record.type;
    poly.bounds = ReadRect(in);
    const uint32_t rings = in.U32();
    const uint32_t total = in.U32();
    // Dividing the room by 4 avoids multiplying the count, which could wrap in 32 bits.
    if (in.Overrun() || rings > in.Remaining() / 4)
        return std::nullopt;
    poly.counts.resize(rings);
    // A 64-bit sum cannot be fooled by wrapping: counts of 0xFFFFFFFF and 2 would add up to 1 in
    // 32 bits.
    uint64_t sum = 0;
    for (uint32_t& count : poly.counts) {
        count = in.U32();
        sum += count;
    }
    // Lists of 3 and 4 points need a total of 7. This agreement lets a user of the result walk the
    // points by the counts without running past them.
    if (sum != total || !ReadPoints(in, total, SixteenBitPoints(record.type), poly.points))
        return std::nullopt;
    return poly;
}

// One layout serves positions and extents alike; the type tells what the two numbers mean.
void EmrPair::Write(ByteWriter& out) const {
    RecordBytes record(out, type, 16);
    record.I32(x);
    record.I32(y);
}

std::optional<EmrPair> EmrPair::Read(const EmfRecordView& record) {
    const uint8_t* fields = FieldsOf(record, 8);
    if (fields == nullptr)
        return std::nullopt;
    return EmrPair{record.type, ReadI32LE(fields), ReadI32LE(fields + 4)};
}

void EmrValue::Write(ByteWriter& out) const {
    RecordBytes record(out, type, 12);
    record.U32(value);
}

std::optional<EmrValue> EmrValue::Read(const EmfRecordView& record) {
    const uint8_t* fields = FieldsOf(record, 4);
    if (fields == nullptr)
        return std::nullopt;
    // The value is kept as unsigned bits, so a negative argument such as -1 in EmrRestoreDC
    // appears as 0xFFFFFFFF and has to be cast back by its user.
    return EmrValue{record.type, ReadU32LE(fields)};
}

void EmrBox::Write(ByteWriter& out) const {
    // 24 is the 8 bytes of type and size plus four 32-bit edges.
    RecordBytes record(out, type, 24);
    record.Rect(box);
}

std::optional<EmrBox> EmrBox::Read(const EmfRecordView& record) {
    const uint8_t* fields = FieldsOf(record, 16);
    if (fields == nullptr)
        return std::nullopt;
    return EmrBox{record.type, RectAt(fields)};
}

// ---- objects

void EmrCreatePenRecord::Write(ByteWriter& out) const {
    RecordBytes record(out, EmrCreatePen, 28);
    record.U32(handle);
    record.U32(style);
    record.I32(width);
    // The format stores the width as a point, and its second coordinate carries nothing.
    record.I32(0);
    record.U32(colour);
}

std::optional<EmrCreatePenRecord> EmrCreatePenRecord::Read(const EmfRecordView& record) {
    const uint8_t* fields = FieldsOf(record, 20);
    if (fields == nullptr)
        return std::nullopt;
    EmrCreatePenRecord pen;
    pen.handle = ReadU32LE(fields);
    pen.style = ReadU32LE(fields + 4);
    pen.width = ReadI32LE(fields + 8);
    // Offset 16 rather than 12: the unused second coordinate of the width lies between them.
    pen.colour = ReadU32LE(fields + 16);
    return pen;
}

void EmrExtCreatePenRecord::Write(ByteWriter& out) const {
    // Eleven fields after type and size give 52 bytes before the dashes, so a pen without dashes
    // comes to 56 with the filler entry.
    EmfRecordWriter record(out, EmrExtCreatePen);
    out.U32(handle);
    out.U32(0); // no pattern bitmap
    out.U32(0);
    out.U32(0);
    out.U32(0);
    out.U32(style);
    out.U32(width);
    out.U32(brushStyle);
    out.U32(colour);
    out.U32(hatch);
    // Holds the true number of dashes, 0 even when the filler follows, so reading the record back
    // yields an empty list.
    out.U32(static_cast<uint32_t>(dashes.size()));
    for (const uint32_t dash : dashes)
        out.U32(dash);
    // Some readers take the record's size from a layout with one dash entry always present;
    // an unused entry keeps them from refusing a pen without dashes.
    if (dashes.empty())
        out.U32(0);
}

std::optional<EmrExtCreatePenRecord> EmrExtCreatePenRecord::Read(const EmfRecordView& record) {
    ByteReader in = BodyOf(record);
    EmrExtCreatePenRecord pen;
    pen.handle = in.U32();
    in.Skip(16); // the pattern bitmap's place, which pens of these styles do not use
    pen.style = in.U32();
    pen.width = in.U32();
    pen.brushStyle = in.U32();
    pen.colour = in.U32();
    pen.hatch = in.U32();
    const uint32_t entries = in.U32();
    // Limits the list to what the record can hold before memory is taken; the filler entry of a
    // pen without dashes is left unread.
    if (in.Overrun() || entries > in.Remaining() / 4)
        return std::nullopt;
    pen.dashes.resize(entries);
    for (uint32_t& dash : pen.dashes)
        dash = in.U32();
    return pen;
}

void EmrCreateBrushRecord::Write(ByteWriter& out) const {
    // 24 bytes: type and size, then handle, style, colour and hatch at 4 bytes each.
    RecordBytes record(out, EmrCreateBrushIndirect, 24);
    record.U32(handle);
    record.U32(style);
    record.U32(colour);
    record.U32(hatch);
}

std::optional<EmrCreateBrushRecord> EmrCreateBrushRecord::Read(const EmfRecordView& record) {
    const uint8_t* fields = FieldsOf(record, 16);
    if (fields == nullptr)
        return std::nullopt;
    EmrCreateBrushRecord brush;
    brush.handle = ReadU32LE(fields);
    brush.style = ReadU32LE(fields + 4);
    brush.colour = ReadU32LE(fields + 8);
    brush.hatch = ReadU32LE(fields + 12);
    return brush;
}

void EmrCreateFontRecord::Write(ByteWriter& out) const {
    // 12 covers type, size and handle; the 92 bytes of the logical font follow.
    RecordBytes record(out, EmrExtCreateFontIndirectW, 12 + kLogFontSize);
    record.U32(handle);
    record.I32(font.height);
    record.I32(font.width);
    record.I32(font.escapement);
    record.I32(font.orientation);
    record.I32(font.weight);
    // The flags and the five settings after them take one byte each, so eight calls bring the
    // cursor to the face at offset 40.
    record.U8(font.italic ? 1 : 0);
    record.U8(font.underline ? 1 : 0);
    record.U8(font.strikeOut ? 1 : 0);
    record.U8(static_cast<uint8_t>(font.charSet));
    record.U8(static_cast<uint8_t>(font.outPrecision));
    record.U8(static_cast<uint8_t>(font.clipPrecision));
    record.U8(static_cast<uint8_t>(font.quality));
    record.U8(static_cast<uint8_t>(font.pitchAndFamily));
    // The face's units, then zeros to the field's end (the record starts out zero); room is
    // left for the terminator.
    std::u16string face = Utf8ToUtf16(font.face);
    // A face of 40 units is cut to 31. From offset 40 these end at 102 at most, leaving the
    // record's last 2 bytes zero as the terminator.
    face.resize(std::min(face.size(), kFaceChars - 1));
    for (const char16_t unit : face)
        record.U16(static_cast<uint16_t>(unit));
}

std::optional<EmrCreateFontRecord> EmrCreateFontRecord::Read(const EmfRecordView& record) {
    // Asks for the handle and the logical font alone; a longer record is accepted and what follows
    // the font is ignored.
    const uint8_t* fields = FieldsOf(record, 4 + kLogFontSize);
    if (fields == nullptr)
        return std::nullopt;
    EmrCreateFontRecord font;
    font.handle = ReadU32LE(fields);
    const uint8_t* logical = fields + 4;
    font.font.height = ReadI32LE(logical);
    font.font.width = ReadI32LE(logical + 4);
    font.font.escapement = ReadI32LE(logical + 8);
    font.font.orientation = ReadI32LE(logical + 12);
    font.font.weight = ReadI32LE(logical + 16);
    // Any byte other than zero counts as set, whereas the writer stores exactly 1.
    font.font.italic = logical[20] != 0;
    font.font.underline = logical[21] != 0;
    font.font.strikeOut = logical[22] != 0;
    font.font.charSet = logical[23];
    font.font.outPrecision = logical[24];
    font.font.clipPrecision = logical[25];
    font.font.quality = logical[26];
    font.font.pitchAndFamily = logical[27];
    // Five 4-byte numbers and eight single bytes come before the face, hence 28.
    const uint8_t* face = logical + 28;
    size_t length = 0;
    // The face may fill its field with no terminator, so the bound of 32 units ends the search; it
    // is tested first to keep the read inside the field.
    while (length < kFaceChars && ReadU16LE(face + 2 * length) != 0)
        ++length;
    font.font.face = Utf16ToUtf8(face, length);
    return font;
}

// ---- text

void EmrTextRecord::Write(ByteWriter& out) const {
    const bool wideText = type == EmrExtTextOutW;
    // One of the two strings is filled, depending on the type, and the other stays empty. Lengths
    // and advances are then counted in units of that encoding, not in bytes of the UTF-8 text.
    const std::u16string wide = wideText ? Utf8ToUtf16(text) : std::u16string();
    const std::string narrow = wideText ? std::string() : Utf8ToWindows1252(text);
    const size_t units = wideText ? wide.size() : narrow.size();
    const size_t stringBytes = wideText ? 2 * units : units;
    constexpr uint32_t kStringOffset = 76; // the fixed fields end here
    // The string is padded so that the advances start on a multiple of 4: five narrow characters
    // take 8 bytes and put the advances at 84.
    const uint32_t advancesOffset = static_cast<uint32_t>(kStringOffset + ((stringBytes + 3) / 4) * 4);
    // Continuing that example, five advances of 4 bytes bring the record to 104 bytes.
    RecordBytes record(out, type, advancesOffset + 4 * units);
    record.Rect(bounds);
    record.U32(graphicsMode);
    record.F32(scaleX);
    record.F32(scaleY);
    record.I32(reference.x);
    record.I32(reference.y);
    record.U32(static_cast<uint32_t>(units));
    record.U32(kStringOffset);
    // The rectangle is written in any case, so the flag saying it is absent must be cleared; a
    // reader would otherwise take its left edge for the advances' offset.
    record.U32(options & ~EmfTextNoRect);
    record.Rect(rectangle);
    record.U32(advancesOffset);
    if (wideText) {
        for (const char16_t unit : wide)
            record.U16(static_cast<uint16_t>(unit));
    } else {
        record.Raw(narrow.data(), narrow.size());
    }
    // Steps over the string's padding, which is already zero.
    record.SeekTo(advancesOffset);
    // Units without an advance get 0, and advances beyond the number of units are dropped, so the
    // list has the length reserved for it.
    for (size_t i = 0; i < units; ++i)
        record.I32(i < advances.size() ? advances[i] : 0);
}

std::optional<EmrTextRecord> EmrTextRecord::Read(const EmfRecordView& record) {
    ByteReader in = BodyOf(record);
    EmrTextRecord text;
    text.type = record.type;
    text.bounds = ReadRect(in);
    text.graphicsMode = in.U32();
    text.scaleX = in.F32();
    text.scaleY = in.F32();
    text.reference.x = in.I32();
    text.reference.y = in.I32();
    const uint32_t units = in.U32();
    const uint32_t stringOffset = in.U32();
    text.options = in.U32();
    // The rectangle is present unless the flag says otherwise, and this decides where the next
    // field lies, so it must be settled before the advances' offset is read.
    if ((text.options & EmfTextNoRect) == 0)
        text.rectangle = ReadRect(in);
    const uint32_t advancesOffset = in.U32();
    if (in.Overrun())
        return std::nullopt;
    const bool wide = record.type == EmrExtTextOutW;
    // Computed in 64 bits, because doubling a 32-bit unit count could wrap.
    const uint64_t stringBytes = uint64_t(units) * (wide ? 2 : 1);
    // Offsets count from the record's start, so one below 8 would point into type and size. The
    // offset is compared with the size before the subtraction, which would otherwise wrap.
    if (stringOffset < 8 || stringOffset > record.size || stringBytes > record.size - stringOffset)
        return std::nullopt;
    const uint8_t* string = record.bytes + stringOffset;
    text.text = wide ? Utf16ToUtf8(string, units)
                     : Windows1252ToUtf8(std::string_view(reinterpret_cast<const char*>(string), units));
    // An offset of 0 means that the record has no advances; the list stays empty and the text is
    // still accepted.
    if (advancesOffset != 0) {
        // With EmfTextPdy a unit has a pair of numbers, across and down, so the list is twice as
        // long as the text: 3 units give 6 entries.
        const uint64_t count = uint64_t(units) * ((text.options & EmfTextPdy) ? 2 : 1);
        if (advancesOffset < 8 || advancesOffset > record.size || count * 4 > record.size - advancesOffset)
            return std::nullopt;
        text.advances.resize(static_cast<size_t>(count));
        for (size_t i = 0; i < text.advances.size(); ++i)
            text.advances[i] = ReadI32LE(record.bytes + advancesOffset + 4 * i);
    }
    return text;
}

// Unlike the full text records, this one has no offsets and no advances: the string follows
// directly after the fixed fields.
std::optional<EmrSmallTextRecord> EmrSmallTextRecord::Read(const EmfRecordView& record) {
    ByteReader in = BodyOf(record);
    EmrSmallTextRecord text;
    text.reference.x = in.I32();
    text.reference.y = in.I32();
    const uint32_t units = in.U32();
    text.options = in.U32();
    in.Skip(12); // graphics mode and scales
    // The rectangle is stepped over and not kept, but its 16 bytes must be passed to reach the
    // string.
    if ((text.options & EmfTextNoRect) == 0)
        in.Skip(16);
    if (in.Overrun())
        return std::nullopt;
    // The flag, not the record type, chooses between one-byte characters and UTF-16 units here.
    const bool narrow = (text.options & EmfTextSmallChars) != 0;
    const uint64_t bytes = uint64_t(units) * (narrow ? 1 : 2);
    // Checked before the string is fetched, so a false count cannot cause a large allocation.
    if (bytes > in.Remaining())
        return std::nullopt;
    std::string raw = in.Text(static_cast<size_t>(bytes));
    // The raw string still holds little-endian pairs of bytes, so the second conversion is given
    // the number of units, half the number of bytes.
    text.text =
        narrow ? Windows1252ToUtf8(raw) : Utf16ToUtf8(reinterpret_cast<const uint8_t*>(raw.data()), units);
    return text;
}

// ---- comments, transforms and clip regions

void EmrCommentRecord::Write(ByteWriter& out) const {
    EmfRecordWriter record(out, EmrGdiComment);
    // The exact length is stored because the record is padded afterwards: 5 bytes of data make a
    // 20-byte record, and this field keeps 5.
    out.U32(static_cast<uint32_t>(data.size()));
    out.Raw(data.data(), data.size());
}

std::optional<EmrCommentRecord> EmrCommentRecord::Read(const EmfRecordView& record) {
    ByteReader in = BodyOf(record);
    const uint32_t size = in.U32();
    // The size comes from the record and may be smaller than the room left, which includes
    // padding, but not larger.
    if (in.Overrun() || size > in.Remaining())
        return std::nullopt;
    EmrCommentRecord comment;
    comment.data.resize(size);
    in.Raw(comment.data.data(), size);
    return comment;
}

void EmrTransformRecord::Write(ByteWriter& out) const {
    // Six floats after type and size make 32 bytes; the modifying record adds 4 for its mode.
    RecordBytes record(out, type, type == EmrModifyWorldTransform ? 36 : 32);
    for (const float value :
         {transform.m11, transform.m12, transform.m21, transform.m22, transform.dx, transform.dy})
        record.F32(value);
    if (type == EmrModifyWorldTransform)
        record.U32(mode);
}

std::optional<EmrTransformRecord> EmrTransformRecord::Read(const EmfRecordView& record) {
    const bool modify = record.type == EmrModifyWorldTransform;
    // Bytes wanted after type and size: 24 for the matrix, and 28 when the mode follows. For the
    // plain record the mode keeps its default.
    const uint8_t* fields = FieldsOf(record, modify ? 28 : 24);
    if (fields == nullptr)
        return std::nullopt;
    EmrTransformRecord transform;
    transform.type = record.type;
    transform.transform.m11 = ReadF32LE(fields);
    transform.transform.m12 = ReadF32LE(fields + 4);
    transform.transform.m21 = ReadF32LE(fields + 8);
    transform.transform.m22 = ReadF32LE(fields + 12);
    transform.transform.dx = ReadF32LE(fields + 16);
    transform.transform.dy = ReadF32LE(fields + 20);
    if (modify)
        transform.mode = ReadU32LE(fields + 24);
    return transform;
}

namespace {

// Four 32-bit fields and the 16-byte bound. It serves both as the header size written and as the
// smallest one accepted.
constexpr uint32_t kRegionHeader = 32;

uint32_t RegionDataSize(const std::vector<CanvasRect>& rectangles) {
    // Must agree with WriteRegionData, which writes nothing for an empty list; three rectangles
    // give 32 + 48 = 80.
    return rectangles.empty() ? 0 : static_cast<uint32_t>(kRegionHeader + 16 * rectangles.size());
}

// The region data: a 32-byte header (its size, the rectangle kind, the count, the size of the
// rectangles and their bound), then the rectangles.
void WriteRegionData(ByteWriter& out, const std::vector<CanvasRect>& rectangles) {
    if (rectangles.empty())
        return;
    // Starts from the first rectangle, not from zeros, which would stretch the bound to the origin
    // for a region lying away from it.
    CanvasRect bound = rectangles.front();
    for (const CanvasRect& rect : rectangles) {
        bound.left = std::min(bound.left, rect.left);
        bound.top = std::min(bound.top, rect.top);
        bound.right = std::max(bound.right, rect.right);
        bound.bottom = std::max(bound.bottom, rect.bottom);
    }
    out.U32(kRegionHeader);
    out.U32(1); // rectangles
    out.U32(static_cast<uint32_t>(rectangles.size()));
    out.U32(static_cast<uint32_t>(16 * rectangles.size()));
    WriteRect(out, bound);
    for (const CanvasRect& rect : rectangles)
        WriteRect(out, rect);
}

// False when the rectangles do not fit in the data.
bool ReadRegionData(const uint8_t* bytes, uint32_t size, std::vector<CanvasRect>& rectangles) {
    ByteReader data(bytes, size);
    const uint32_t headerSize = data.U32();
    // The kind, the stored size of the rectangles and their bound are read past without being
    // used; the count and the room left decide instead.
    data.U32();
    const uint32_t count = data.U32();
    data.U32();
    ReadRect(data);
    // Seeking by the stored header size allows headers longer than 32 bytes. The room is measured
    // after the seek, so the count is compared with what really follows the header.
    if (data.Overrun() || headerSize < kRegionHeader || !data.SeekTo(headerSize) ||
        count > data.Remaining() / 16)
        return false;
    rectangles.resize(count);
    // Cannot run out of data, since the count was checked against the room at 16 bytes a
    // rectangle.
    for (CanvasRect& rect : rectangles)
        rect = ReadRect(data);
    return true;
}

// Relies on the fill, frame, invert and paint types being consecutive, 71 to 74 in the name table.
bool IsRegionRecord(uint32_t type) {
    return type >= EmrFillRgn && type <= EmrPaintRgn;
}

// These four share one layout, a box and two points, and their numbers are not consecutive, so
// they are listed singly.
bool IsArcRecord(uint32_t type) {
    return type == EmrArc || type == EmrArcTo || type == EmrChord || type == EmrPie;
}

} // namespace

void EmrClipRegionRecord::Write(ByteWriter& out) const {
    EmfRecordWriter record(out, EmrExtSelectClipRgn);
    // An empty list stores 0 here, and the record ends after the mode at 16 bytes.
    out.U32(RegionDataSize(rectangles));
    out.U32(mode);
    WriteRegionData(out, rectangles);
}

std::optional<EmrClipRegionRecord> EmrClipRegionRecord::Read(const EmfRecordView& record) {
    ByteReader in = BodyOf(record);
    EmrClipRegionRecord region;
    const uint32_t dataSize = in.U32();
    region.mode = in.U32();
    if (in.Overrun() || dataSize > in.Remaining())
        return std::nullopt;
    // No region data is a valid record, returned with its mode and an empty list, so it must not
    // reach ReadRegionData, which needs a header.
    if (dataSize == 0)
        return region;
    // The data begins at offset 16, after type, size, the data's size and the mode.
    if (!ReadRegionData(record.bytes + 16, dataSize, region.rectangles))
        return std::nullopt;
    return region;
}

// ---- arcs, rounded rectangles, regions and poly-draw

void EmrArcRecord::Write(ByteWriter& out) const {
    EmfRecordWriter record(out, type);
    WriteRect(out, box);
    out.I32(start.x);
    out.I32(start.y);
    out.I32(end.x);
    out.I32(end.y);
}

std::optional<EmrArcRecord> EmrArcRecord::Read(const EmfRecordView& record) {
    // The type is kept in the result and written back by Write, so a record of another kind is
    // refused here.
    if (!IsArcRecord(record.type))
        return std::nullopt;
    ByteReader in = BodyOf(record);
    EmrArcRecord arc;
    arc.type = record.type;
    arc.box = ReadRect(in);
    arc.start.x = in.I32();
    arc.start.y = in.I32();
    arc.end.x = in.I32();
    arc.end.y = in.I32();
    // One test after the last field is enough, since a read past the end leaves its mark on the
    // reader.
    if (in.Overrun())
        return std::nullopt;
    return arc;
}

void EmrAngleArcRecord::Write(ByteWriter& out) const {
    EmfRecordWriter record(out, EmrAngleArc);
    out.I32(centre.x);
    out.I32(centre.y);
    out.U32(radius);
    out.F32(startAngle);
    out.F32(sweepAngle);
}

std::optional<EmrAngleArcRecord> EmrAngleArcRecord::Read(const EmfRecordView& record) {
    ByteReader in = BodyOf(record);
    EmrAngleArcRecord arc;
    arc.centre.x = in.I32();
    arc.centre.y = in.I32();
    arc.radius = in.U32();
    arc.startAngle = in.F32();
    arc.sweepAngle = in.F32();
    // Arbitrary bits can form a NaN or an infinity, which would spoil later angle arithmetic, so
    // such a record is refused.
    if (in.Overrun() || !std::isfinite(arc.startAngle) || !std::isfinite(arc.sweepAngle))
        return std::nullopt;
    return arc;
}

void EmrRoundRectRecord::Write(ByteWriter& out) const {
    EmfRecordWriter record(out, EmrRoundRect);
    WriteRect(out, box);
    // The corner is the width and height of the rounding ellipse, stored after the box.
    out.I32(corner.width);
    out.I32(corner.height);
}

std::optional<EmrRoundRectRecord> EmrRoundRectRecord::Read(const EmfRecordView& record) {
    ByteReader in = BodyOf(record);
    EmrRoundRectRecord round;
    round.box = ReadRect(in);
    round.corner.width = in.I32();
    round.corner.height = in.I32();
    if (in.Overrun())
        return std::nullopt;
    return round;
}

void EmrRegionRecord::Write(ByteWriter& out) const {
    EmfRecordWriter record(out, type);
    WriteRect(out, bounds);
    // Counts the region data alone, not the brush and stroke fields that come between this size
    // and the data.
    out.U32(RegionDataSize(rectangles));
    // Filling and framing name a brush, and framing also has a stroke size; inverting and painting
    // go straight on to the region data. Read must keep to the same conditions.
    if (type == EmrFillRgn || type == EmrFrameRgn)
        out.U32(brush);
    if (type == EmrFrameRgn) {
        out.I32(stroke.width);
        out.I32(stroke.height);
    }
    WriteRegionData(out, rectangles);
}

std::optional<EmrRegionRecord> EmrRegionRecord::Read(const EmfRecordView& record) {
    if (!IsRegionRecord(record.type))
        return std::nullopt;
    ByteReader in = BodyOf(record);
    EmrRegionRecord region;
    region.type = record.type;
    region.bounds = ReadRect(in);
    const uint32_t dataSize = in.U32();
    // These fields must be consumed before the position is used below, because it marks where the
    // region data starts.
    if (region.type == EmrFillRgn || region.type == EmrFrameRgn)
        region.brush = in.U32();
    if (region.type == EmrFrameRgn) {
        region.stroke.width = in.I32();
        region.stroke.height = in.I32();
    }
    if (in.Overrun() || dataSize > in.Remaining())
        return std::nullopt;
    // The start depends on the type: counted from the record's start it is 28 for inverting and
    // painting, 32 for filling and 40 for framing. With no data the list stays empty.
    if (dataSize > 0 && !ReadRegionData(in.Data() + in.Position(), dataSize, region.rectangles))
        return std::nullopt;
    return region;
}

void EmrPolyDrawRecord::Write(ByteWriter& out) const {
    EmfRecordWriter record(out, type);
    WriteRect(out, bounds);
    out.U32(static_cast<uint32_t>(points.size()));
    WritePoints(out, points, type == EmrPolyDraw16);
    // One byte a point, after all the points; a point without a kind becomes a line. The record
    // writer then pads the odd bytes.
    for (size_t i = 0; i < points.size(); ++i)
        out.U8(i < kinds.size() ? kinds[i] : kLineTo);
}

std::optional<EmrPolyDrawRecord> EmrPolyDrawRecord::Read(const EmfRecordView& record) {
    if (record.type != EmrPolyDraw && record.type != EmrPolyDraw16)
        return std::nullopt;
    ByteReader in = BodyOf(record);
    EmrPolyDrawRecord draw;
    draw.type = record.type;
    draw.bounds = ReadRect(in);
    const uint32_t count = in.U32();
    // The order matters: ReadPoints uses up the points first, so the room compared with the count
    // is what is left for the kinds.
    if (in.Overrun() || !ReadPoints(in, count, draw.type == EmrPolyDraw16, draw.points) ||
        count > in.Remaining())
        return std::nullopt;
    draw.kinds.resize(count);
    // With no points there is nothing to fetch, and the empty vector may have no storage to read
    // into.
    if (count > 0 && !in.Raw(draw.kinds.data(), count))
        return std::nullopt;
    return draw;
}

// ---- well-formedness

bool EmfRecordWellFormed(const EmfRecordView& record) {
    // The poly types are sorted out before the switch, so they need no cases there; a new one has
    // to be added to the two predicates instead.
    if (IsPolyRecord(record.type))
        return EmrPoly::Read(record).has_value();
    if (IsPolyPolyRecord(record.type))
        return EmrPolyPoly::Read(record).has_value();
    switch (record.type) {
    case EmrHeader:
        return EmfHeader::Read(record).has_value();
    case EmrSetWindowExtEx:
    case EmrSetWindowOrgEx:
    case EmrSetViewportExtEx:
    case EmrSetViewportOrgEx:
    case EmrSetBrushOrgEx:
    case EmrMoveToEx:
    case EmrLineTo:
        return EmrPair::Read(record).has_value();
    case EmrSetMapMode:
    case EmrSetBkMode:
    case EmrSetPolyFillMode:
    case EmrSetRop2:
    case EmrSetStretchBltMode:
    case EmrSetTextAlign:
    case EmrSetTextColor:
    case EmrSetBkColor:
    case EmrRestoreDC:
    case EmrSelectObject:
    case EmrDeleteObject:
    // These records carry a single 32-bit value, whatever it means: a mode, a colour, a handle or
    // a saved state.
    case EmrSelectClipPath:
    case EmrSetArcDirection:
        return EmrValue::Read(record).has_value();
    case EmrArc:
    case EmrArcTo:
    case EmrChord:
    case EmrPie:
        return EmrArcRecord::Read(record).has_value();
    case EmrAngleArc:
        return EmrAngleArcRecord::Read(record).has_value();
    case EmrRoundRect:
        return EmrRoundRectRecord::Read(record).has_value();
    case EmrFillRgn:
    case EmrFrameRgn:
    case EmrInvertRgn:
    case EmrPaintRgn:
        return EmrRegionRecord::Read(record).has_value();
    case EmrPolyDraw:
    case EmrPolyDraw16:
        return EmrPolyDrawRecord::Read(record).has_value();
    case EmrEllipse:
    case EmrRectangle:
    case EmrExcludeClipRect:
    case EmrIntersectClipRect:
    // The path records hold nothing but their bounds, so they share the box layout with the
    // ellipse and the rectangle.
    case EmrFillPath:
    case EmrStrokeAndFillPath:
    case EmrStrokePath:
        return EmrBox::Read(record).has_value();
    case EmrCreatePen:
        return EmrCreatePenRecord::Read(record).has_value();
    case EmrExtCreatePen:
        return EmrExtCreatePenRecord::Read(record).has_value();
    case EmrCreateBrushIndirect:
        return EmrCreateBrushRecord::Read(record).has_value();
    case EmrCreateDibPatternBrushPt:
        return EmrDibPatternBrushRecord::Read(record).has_value();
    case EmrExtCreateFontIndirectW:
        return EmrCreateFontRecord::Read(record).has_value();
    case EmrExtTextOutA:
    case EmrExtTextOutW:
        return EmrTextRecord::Read(record).has_value();
    case EmrSmallTextOut:
        return EmrSmallTextRecord::Read(record).has_value();
    case EmrStretchDIBits:
        return EmrStretchDIBitsRecord::Read(record).has_value();
    case EmrAlphaBlend:
        return EmrAlphaBlendRecord::Read(record).has_value();
    case EmrGdiComment:
        return EmrCommentRecord::Read(record).has_value();
    case EmrSetWorldTransform:
    case EmrModifyWorldTransform:
        return EmrTransformRecord::Read(record).has_value();
    case EmrExtSelectClipRgn:
        return EmrClipRegionRecord::Read(record).has_value();
    // Types without a reader here pass unchecked, so true does not promise that their fields have
    // been looked at.
    default:
        return true;
    }
}

// ---- canvas objects

bool NeedsExtendedPen(const PenSpec& pen) {
    // The plain pen record has room for style, width and colour alone. A dashed pen with round cap
    // and join fits it, but a flat cap or a list of dash lengths does not.
    return pen.cap != PenCap::Round || pen.join != PenJoin::Round || pen.style == PenStyle::User;
}

namespace {

uint32_t StyleBitsOf(PenStyle style) {
    switch (style) {
    case PenStyle::Solid:
        return EmfPenSolid;
    case PenStyle::Dash:
        return EmfPenDash;
    case PenStyle::Dot:
        return EmfPenDot;
    case PenStyle::DashDot:
        return EmfPenDashDot;
    case PenStyle::DashDotDot:
        return EmfPenDashDotDot;
    case PenStyle::Null:
        return EmfPenNull;
    case PenStyle::User:
        return EmfPenUserStyle;
    }
    // Reached for a value outside the enumeration, as the switch returns for each of its cases.
    return EmfPenSolid;
}

PenStyle StyleOfBits(uint32_t bits) {
    // The mask removes the cap, join and pen type, which share the same 32 bits.
    switch (bits & EmfPenStyleMask) {
    case EmfPenDash:
        return PenStyle::Dash;
    case EmfPenDot:
    // The alternating style is taken as dotted, so writing such a pen again stores the dot style.
    case EmfPenAlternate:
        return PenStyle::Dot;
    case EmfPenDashDot:
        return PenStyle::DashDot;
    case EmfPenDashDotDot:
        return PenStyle::DashDotDot;
    case EmfPenNull:
        return PenStyle::Null;
    case EmfPenUserStyle:
        return PenStyle::User;
    default: // solid and inside frame
        return PenStyle::Solid;
    }
}

// Pen widths beyond this are taken as this: no page is wider, and the stroker would be asked
// for outlines of absurd size.
constexpr int32_t kWidestPen = 1 << 20;

} // namespace

EmrCreatePenRecord PenRecordOf(uint32_t handle, const PenSpec& pen) {
    // Cap, join and dash lengths are dropped here, so NeedsExtendedPen should be asked first.
    return EmrCreatePenRecord{handle, StyleBitsOf(pen.style), pen.width, pen.colour};
}

EmrExtCreatePenRecord ExtendedPenRecordOf(uint32_t handle, const PenSpec& pen) {
    EmrExtCreatePenRecord record;
    record.handle = handle;
    // Round is the remaining case for cap and join alike, here and when the bits are read back.
    const uint32_t cap = pen.cap == PenCap::Square ? EmfPenCapSquare
                         : pen.cap == PenCap::Flat ? EmfPenCapFlat
                                                   : EmfPenCapRound;
    const uint32_t join = pen.join == PenJoin::Bevel   ? EmfPenJoinBevel
                          : pen.join == PenJoin::Miter ? EmfPenJoinMiter
                                                       : EmfPenJoinRound;
    record.style = EmfPenGeometric | StyleBitsOf(pen.style) | cap | join;
    // A negative width must become 0 before the cast, which would turn -1 into 4294967295.
    record.width = static_cast<uint32_t>(std::max(0, pen.width));
    // A null pen is marked twice, in its style bits and by its brush; PenSpecOf accepts either
    // sign.
    record.brushStyle = pen.style == PenStyle::Null ? EmfBrushNull : EmfBrushSolid;
    record.colour = pen.colour;
    // Dash lengths belong to the user style alone; for other styles the list stays empty and Write
    // adds its filler entry.
    if (pen.style == PenStyle::User)
        record.dashes = pen.dashes;
    return record;
}

PenSpec PenSpecOf(const EmrCreatePenRecord& record) {
    PenSpec pen;
    pen.style = StyleOfBits(record.style);
    // A width from a file may be any 32-bit number: negative ones become 0 and those above 1048576
    // become 1048576.
    pen.width = std::clamp(record.width, 0, kWidestPen);
    // Keeps the three colour bytes and drops the top one, which can hold flags: 0x020000FF becomes
    // 0x0000FF.
    pen.colour = record.colour & 0xFFFFFF;
    return pen;
}

PenSpec PenSpecOf(const EmrExtCreatePenRecord& record) {
    PenSpec pen;
    // A null brush makes the pen invisible whatever its line style says, so it is tested first.
    pen.style = record.brushStyle == EmfBrushNull ? PenStyle::Null : StyleOfBits(record.style);
    // The limit is applied while the width is still unsigned; 3000000000 becomes 1048576, where
    // casting first would not have kept it positive.
    pen.width = static_cast<int>(std::min<uint32_t>(record.width, kWidestPen));
    pen.colour = record.colour & 0xFFFFFF;
    const uint32_t cap = record.style & EmfPenCapMask;
    pen.cap = cap == EmfPenCapSquare ? PenCap::Square : cap == EmfPenCapFlat ? PenCap::Flat : PenCap::Round;
    const uint32_t join = record.style & EmfPenJoinMask;
    pen.join = join == EmfPenJoinBevel   ? PenJoin::Bevel
               : join == EmfPenJoinMiter ? PenJoin::Miter
                                         : PenJoin::Round;
    if (pen.style == PenStyle::User) {
        // The lengths past the first sixteen, which the format does not promise to honour, are
        // left out, and so are absurd lengths.
        constexpr size_t kMostDashes = 16;
        // The limit for a length is 1048576 * 1000 = 1048576000, which still fits in a signed
        // 32-bit number.
        for (size_t i = 0; i < record.dashes.size() && i < kMostDashes; ++i)
            pen.dashes.push_back(std::min<uint32_t>(record.dashes[i], kWidestPen * 1000u));
    }
    return pen;
}

EmrCreateBrushRecord BrushRecordOf(uint32_t handle, const BrushSpec& brush) {
    const uint32_t style = brush.style == BrushStyle::Null      ? EmfBrushNull
                           : brush.style == BrushStyle::Hatched ? EmfBrushHatched
                                                                : EmfBrushSolid;
    // The hatch is stored for solid and null brushes too, where BrushSpecOf pays it no attention.
    return EmrCreateBrushRecord{handle, style, brush.colour, static_cast<uint32_t>(brush.hatch)};
}

BrushSpec BrushSpecOf(const EmrCreateBrushRecord& record) {
    BrushSpec brush;
    brush.colour = record.colour & 0xFFFFFF;
    if (record.style == EmfBrushNull) {
        brush.style = BrushStyle::Null;
    } else if (record.style == EmfBrushHatched &&
               record.hatch <= static_cast<uint32_t>(HatchStyle::DiagonalCross)) {
        brush.style = BrushStyle::Hatched;
        brush.hatch = static_cast<HatchStyle>(record.hatch);
    } else {
        brush.style = BrushStyle::Solid; // pattern brushes are drawn in their colour
    }
    return brush;
}

// Nullopt means that the number is not a stock pen, which a caller must tell apart from
// StockNullPen, a real pen that draws nothing.
std::optional<PenSpec> StockPen(uint32_t number) {
    switch (number) {
    case StockWhitePen:
        return PenSpec{PenStyle::Solid, 0, RgbColour(255, 255, 255)};
    case StockBlackPen:
        return PenSpec{PenStyle::Solid, 0, 0};
    case StockNullPen:
        return PenSpec{PenStyle::Null, 0, 0};
    default:
        return std::nullopt;
    }
}

// Works as StockPen does for the brushes: the null brush is a proper result, while other numbers,
// stock pens among them, give nullopt.
std::optional<BrushSpec> StockBrush(uint32_t number) {
    switch (number) {
    case StockWhiteBrush:
        return BrushSpec{BrushStyle::Solid, RgbColour(255, 255, 255)};
    case StockLightGreyBrush:
        return BrushSpec{BrushStyle::Solid, RgbColour(192, 192, 192)};
    case StockGreyBrush:
        return BrushSpec{BrushStyle::Solid, RgbColour(128, 128, 128)};
    case StockDarkGreyBrush:
        return BrushSpec{BrushStyle::Solid, RgbColour(64, 64, 64)};
    case StockBlackBrush:
        return BrushSpec{BrushStyle::Solid, 0};
    case StockNullBrush:
        return BrushSpec{BrushStyle::Null, 0};
    default:
        return std::nullopt;
    }
}

} // namespace platform
