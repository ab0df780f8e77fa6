// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/ByteOrder.h"
#include "platform/Canvas.h"

#include <QImage>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Records of the public enhanced-metafile (EMF) format, each kind a plain struct that writes
// itself field by field and reads itself from the bytes of one record. Every record starts with
// its type and its size in bytes (both 32-bit, the size a multiple of 4 and counting the whole
// record); all fields are little-endian.
//
// `Read` never trusts a count or an offset: it answers nothing when a field, a count of points,
// a string or a bitmap does not fit in the record it came from. The recording canvas writes
// these records (platform/MetafileCanvas.h); the player reads them (platform/MetafilePlayer.h).
namespace platform {

enum EmfRecordType : uint32_t {
    EmrHeader = 1,
    EmrPolyBezier = 2,
    EmrPolygon = 3,
    EmrPolyline = 4,
    EmrPolyBezierTo = 5,
    EmrPolylineTo = 6,
    EmrPolyPolyline = 7,
    EmrPolyPolygon = 8,
    EmrSetWindowExtEx = 9,
    EmrSetWindowOrgEx = 10,
    EmrSetViewportExtEx = 11,
    EmrSetViewportOrgEx = 12,
    EmrSetBrushOrgEx = 13,
    EmrEof = 14,
    EmrSetMapMode = 17,
    EmrSetBkMode = 18,
    EmrSetPolyFillMode = 19,
    EmrSetRop2 = 20,
    EmrSetStretchBltMode = 21,
    EmrSetTextAlign = 22,
    EmrSetTextColor = 24,
    EmrSetBkColor = 25,
    EmrMoveToEx = 27,
    EmrSetMetaRgn = 28,
    EmrExcludeClipRect = 29,
    EmrIntersectClipRect = 30,
    EmrSaveDC = 33,
    EmrRestoreDC = 34,
    EmrSetWorldTransform = 35,
    EmrModifyWorldTransform = 36,
    EmrSelectObject = 37,
    EmrCreatePen = 38,
    EmrCreateBrushIndirect = 39,
    EmrDeleteObject = 40,
    EmrAngleArc = 41,
    EmrEllipse = 42,
    EmrRectangle = 43,
    EmrRoundRect = 44,
    EmrArc = 45,
    EmrChord = 46,
    EmrPie = 47,
    EmrLineTo = 54,
    EmrArcTo = 55,
    EmrPolyDraw = 56,
    EmrSetArcDirection = 57,
    EmrBeginPath = 59,
    EmrEndPath = 60,
    EmrCloseFigure = 61,
    EmrFillPath = 62,
    EmrStrokeAndFillPath = 63,
    EmrStrokePath = 64,
    EmrWidenPath = 66,
    EmrSelectClipPath = 67,
    EmrGdiComment = 70,
    EmrFillRgn = 71,
    EmrFrameRgn = 72,
    EmrInvertRgn = 73,
    EmrPaintRgn = 74,
    EmrExtSelectClipRgn = 75,
    EmrStretchDIBits = 81,
    EmrExtCreateFontIndirectW = 82,
    EmrExtTextOutA = 83,
    EmrExtTextOutW = 84,
    EmrPolyBezier16 = 85,
    EmrPolygon16 = 86,
    EmrPolyline16 = 87,
    EmrPolyBezierTo16 = 88,
    EmrPolylineTo16 = 89,
    EmrPolyPolyline16 = 90,
    EmrPolyPolygon16 = 91,
    EmrPolyDraw16 = 92,
    EmrCreateDibPatternBrushPt = 94,
    EmrExtCreatePen = 95,
    EmrSmallTextOut = 108,
    EmrAlphaBlend = 114,
    EmrColorMatchToTargetW = 121,
    EmrLastKnown = 122, // the format's record types end here
};

// The name the format gives the type ("EMR_POLYGON16"); "EMR_UNKNOWN" for others.
const char* EmfRecordName(uint32_t type);

// The types `EmrPoly` reads (poly-Bézier, polygon, polyline and their "to" forms, both point
// widths) and those `EmrPolyPoly` reads (poly-polylines and poly-polygons).
bool IsPolyRecord(uint32_t type);
bool IsPolyPolyRecord(uint32_t type);

// Stock objects are selected by these handles; the rest index the metafile's handle table.
constexpr uint32_t kStockObject = 0x80000000u;
enum EmfStockObject : uint32_t {
    StockWhiteBrush = 0,
    StockLightGreyBrush = 1,
    StockGreyBrush = 2,
    StockDarkGreyBrush = 3,
    StockBlackBrush = 4,
    StockNullBrush = 5,
    StockWhitePen = 6,
    StockBlackPen = 7,
    StockNullPen = 8,
    StockSystemFont = 13,
    StockDefaultGuiFont = 17,
};

// Pen style bits of pen records.
enum EmfPenBits : uint32_t {
    EmfPenSolid = 0,
    EmfPenDash = 1,
    EmfPenDot = 2,
    EmfPenDashDot = 3,
    EmfPenDashDotDot = 4,
    EmfPenNull = 5,
    EmfPenInsideFrame = 6,
    EmfPenUserStyle = 7,
    EmfPenAlternate = 8,
    EmfPenStyleMask = 0xF,
    EmfPenCapRound = 0x000,
    EmfPenCapSquare = 0x100,
    EmfPenCapFlat = 0x200,
    EmfPenCapMask = 0xF00,
    EmfPenJoinRound = 0x0000,
    EmfPenJoinBevel = 0x1000,
    EmfPenJoinMiter = 0x2000,
    EmfPenJoinMask = 0xF000,
    EmfPenGeometric = 0x10000,
};

enum EmfBrushStyle : uint32_t { EmfBrushSolid = 0, EmfBrushNull = 1, EmfBrushHatched = 2 };

// Text output options.
enum EmfTextOptions : uint32_t { EmfTextNoRect = 0x100, EmfTextSmallChars = 0x200, EmfTextPdy = 0x2000 };

// One record: its type, its size and where its bytes (from the type field on) lie.
struct EmfRecordView {
    uint32_t type = 0;
    uint32_t size = 0;
    const uint8_t* bytes = nullptr;
};
// A view of a record held in a buffer (which must outlive the view); nothing when the buffer is
// shorter than 8 bytes or than the size it declares.
std::optional<EmfRecordView> RecordViewOf(const std::vector<uint8_t>& bytes);

// Starts a record in the writer and finishes it: pads it to 4 bytes and fills in its size.
class EmfRecordWriter {
public:
    EmfRecordWriter(ByteWriter& out, uint32_t type);
    ~EmfRecordWriter();
    EmfRecordWriter(const EmfRecordWriter&) = delete;
    EmfRecordWriter& operator=(const EmfRecordWriter&) = delete;
    ByteWriter& Out() { return m_out; }

private:
    ByteWriter& m_out;
    size_t m_start;
};

// Records with nothing but their type (save, begin path, set meta region, ...).
void WriteEmptyRecord(ByteWriter& out, uint32_t type);

// The metafile header, the first record.
struct EmfHeader {
    CanvasRect bounds;  // inclusive, device pixels of the reference device
    CanvasRect frame;   // inclusive, hundredths of a millimetre
    uint32_t bytes = 0; // of the whole metafile
    uint32_t records = 0;
    uint16_t handles = 1; // the table's size, entry 0 being the metafile itself
    uint32_t paletteEntries = 0;
    CanvasSize device;      // the reference device in pixels
    CanvasSize millimetres; // the same in millimetres
    CanvasSize micrometres; // the same in micrometres; 0 when the header does not say
    uint32_t headerSize = 108;
    static constexpr uint32_t kSignature = 0x464D4520; // " EMF"
    static constexpr uint32_t kVersion = 0x10000;
    void Write(ByteWriter& out) const;
    static std::optional<EmfHeader> Read(const EmfRecordView& record);
};

struct EmrEndOfFile {
    void Write(ByteWriter& out) const;
};

// Poly-Bézier, polygon and polyline records and their "to" forms; 16-bit points for types 85 to
// 89, 32-bit points for types 2 to 6.
struct EmrPoly {
    uint32_t type = EmrPolyline16;
    CanvasRect bounds;
    std::vector<CanvasPoint> points;
    void Write(ByteWriter& out) const;
    static std::optional<EmrPoly> Read(const EmfRecordView& record);
};

// The record `EmrPoly` writes, of points that need not be copied into one first.
void WritePolyRecord(ByteWriter& out, uint32_t type, const CanvasRect& bounds, const CanvasPoint* points,
                     size_t count);

// Poly-polylines and poly-polygons (7, 8; 16-bit points 90, 91): rings of the given counts.
struct EmrPolyPoly {
    uint32_t type = EmrPolyPolygon16;
    CanvasRect bounds;
    std::vector<uint32_t> counts;
    std::vector<CanvasPoint> points;
    void Write(ByteWriter& out) const;
    static std::optional<EmrPolyPoly> Read(const EmfRecordView& record);
};

// Arcs of the ellipse in the box, from where the radial through `start` meets it to where the
// radial through `end` does: the arc itself (45), the arc joined by a line from the current
// position, which then moves to the arc's end (55), the arc closed by its chord (46), and the pie
// slice closed through the centre (47).
struct EmrArcRecord {
    uint32_t type = EmrArc;
    CanvasRect box;
    CanvasPoint start;
    CanvasPoint end;
    void Write(ByteWriter& out) const;
    static std::optional<EmrArcRecord> Read(const EmfRecordView& record);
};

// An arc of a circle by its centre, radius and angles in degrees (anticlockwise from the x axis),
// joined by a line from the current position.
struct EmrAngleArcRecord {
    CanvasPoint centre;
    uint32_t radius = 0;
    float startAngle = 0;
    float sweepAngle = 0;
    void Write(ByteWriter& out) const;
    static std::optional<EmrAngleArcRecord> Read(const EmfRecordView& record);
};

// A rectangle with corners rounded by an ellipse of the corner size.
struct EmrRoundRectRecord {
    CanvasRect box;
    CanvasSize corner;
    void Write(ByteWriter& out) const;
    static std::optional<EmrRoundRectRecord> Read(const EmfRecordView& record);
};

// A region given by rectangles in logical units: filled with a brush of the handle table (71),
// framed by one in strokes of the given width and height (72), inverted (73), or filled with
// the brush in force (74).
struct EmrRegionRecord {
    uint32_t type = EmrFillRgn;
    CanvasRect bounds;
    uint32_t brush = 0;
    CanvasSize stroke;
    std::vector<CanvasRect> rectangles;
    void Write(ByteWriter& out) const;
    static std::optional<EmrRegionRecord> Read(const EmfRecordView& record);
};

// Points each with a kind: move to (6), line to (2) or one of three Bézier points (4), a kind
// with bit 0 set closing the figure after its point; 32-bit points for type 56, 16-bit for 92.
struct EmrPolyDrawRecord {
    uint32_t type = EmrPolyDraw16;
    CanvasRect bounds;
    std::vector<CanvasPoint> points;
    std::vector<uint8_t> kinds;
    static constexpr uint8_t kCloseFigure = 1;
    static constexpr uint8_t kLineTo = 2;
    static constexpr uint8_t kBezierTo = 4;
    static constexpr uint8_t kMoveTo = 6;
    void Write(ByteWriter& out) const;
    static std::optional<EmrPolyDrawRecord> Read(const EmfRecordView& record);
};

// Records of two 32-bit numbers: extents, origins, the brush origin, move-to and line-to.
struct EmrPair {
    uint32_t type = EmrMoveToEx;
    int32_t x = 0;
    int32_t y = 0;
    void Write(ByteWriter& out) const;
    static std::optional<EmrPair> Read(const EmfRecordView& record);
};

// Records of one 32-bit number: modes, colours, alignment, object handles, restore, clip path,
// arc direction.
struct EmrValue {
    uint32_t type = EmrSetMapMode;
    uint32_t value = 0;
    void Write(ByteWriter& out) const;
    static std::optional<EmrValue> Read(const EmfRecordView& record);
};

// Records of one rectangle: ellipse, rectangle, and the clip rectangles (inclusive-exclusive as
// the drawing calls take them); path records carry their bounds this way too.
struct EmrBox {
    uint32_t type = EmrRectangle;
    CanvasRect box;
    void Write(ByteWriter& out) const;
    static std::optional<EmrBox> Read(const EmfRecordView& record);
};

struct EmrCreatePenRecord {
    uint32_t handle = 0;
    uint32_t style = EmfPenSolid;
    int32_t width = 0;
    ColourRef colour = 0;
    void Write(ByteWriter& out) const;
    static std::optional<EmrCreatePenRecord> Read(const EmfRecordView& record);
};

// An extended pen (without pattern bitmaps of its own).
struct EmrExtCreatePenRecord {
    uint32_t handle = 0;
    uint32_t style = EmfPenGeometric;
    uint32_t width = 0;
    uint32_t brushStyle = EmfBrushSolid;
    ColourRef colour = 0;
    uint32_t hatch = 0;
    std::vector<uint32_t> dashes; // of a user style
    void Write(ByteWriter& out) const;
    static std::optional<EmrExtCreatePenRecord> Read(const EmfRecordView& record);
};

struct EmrCreateBrushRecord {
    uint32_t handle = 0;
    uint32_t style = EmfBrushSolid;
    ColourRef colour = 0;
    uint32_t hatch = 0;
    void Write(ByteWriter& out) const;
    static std::optional<EmrCreateBrushRecord> Read(const EmfRecordView& record);
};

// A font by its logical-font fields; the face name holds at most 31 UTF-16 characters.
struct EmrCreateFontRecord {
    uint32_t handle = 0;
    FontSpec font;
    void Write(ByteWriter& out) const;
    static std::optional<EmrCreateFontRecord> Read(const EmfRecordView& record);
};

// Text output (83: single-byte text, read as Windows-1252; 84: UTF-16). `text` is UTF-8.
struct EmrTextRecord {
    uint32_t type = EmrExtTextOutW;
    CanvasRect bounds;
    uint32_t graphicsMode = 1;
    float scaleX = 0;
    float scaleY = 0;
    CanvasPoint reference;
    uint32_t options = 0;
    CanvasRect rectangle;
    std::string text;
    std::vector<int32_t> advances; // one per UTF-16 unit (two with the vertical option)
    void Write(ByteWriter& out) const;
    static std::optional<EmrTextRecord> Read(const EmfRecordView& record);
};

// The compact text record (read only; nothing here writes it).
struct EmrSmallTextRecord {
    CanvasPoint reference;
    uint32_t options = 0;
    std::string text; // UTF-8
    static std::optional<EmrSmallTextRecord> Read(const EmfRecordView& record);
};

// A device-independent bitmap stretched into a destination box. Written as a 24-bit bottom-up
// bitmap (an alpha channel is not kept); read from uncompressed bitmaps of 1, 4, 8, 24 and 32
// bits per pixel, run-length compressed ones of 4 and 8 bits per pixel, and JPEG and PNG
// pictures.
struct EmrStretchDIBitsRecord {
    CanvasRect bounds;
    CanvasPoint destination;
    CanvasSize destinationSize;
    CanvasPoint source;
    CanvasSize sourceSize;
    uint32_t rasterOperation = 0x00CC0020; // copy the source
    QImage image;                          // top row first, whatever order the file keeps
    bool bottomUp = true;                  // the file's rows run from the bottom (source y counts from there)
    void Write(ByteWriter& out) const;
    static std::optional<EmrStretchDIBitsRecord> Read(const EmfRecordView& record);
};

// A bitmap blended into a destination box at a constant opacity (the blend function's source
// constant alpha; no per-pixel alpha). Written as a 24-bit bottom-up bitmap; read from the
// bitmaps `EmrStretchDIBitsRecord` reads.
struct EmrAlphaBlendRecord {
    CanvasRect bounds;
    CanvasPoint destination;
    CanvasSize destinationSize;
    CanvasPoint source;
    CanvasSize sourceSize;
    uint8_t constantAlpha = 255;
    QImage image;         // top row first
    bool bottomUp = true; // the file's rows run from the bottom (source y counts from there)
    void Write(ByteWriter& out) const;
    static std::optional<EmrAlphaBlendRecord> Read(const EmfRecordView& record);
};

// A pattern brush of a device-independent bitmap, tiled from the device's origin. Written as a
// 24-bit bottom-up bitmap; read from the bitmaps `EmrStretchDIBitsRecord` reads.
struct EmrDibPatternBrushRecord {
    uint32_t handle = 0;
    QImage image; // top row first
    void Write(ByteWriter& out) const;
    static std::optional<EmrDibPatternBrushRecord> Read(const EmfRecordView& record);
};

// The picture of a packed device-independent bitmap (an info header, its palette and the rows
// straight after it, as the older metafiles carry them), of the kinds the bitmap records read; a
// null image when it is of another kind or does not fit in the bytes.
QImage ImageOfPackedDib(const uint8_t* bytes, size_t size);

struct EmrCommentRecord {
    std::vector<uint8_t> data;
    void Write(ByteWriter& out) const;
    static std::optional<EmrCommentRecord> Read(const EmfRecordView& record);
};

struct EmrTransformRecord {
    uint32_t type = EmrSetWorldTransform;
    WorldTransform transform;
    uint32_t mode = 0; // of a modify record: how it combines
    void Write(ByteWriter& out) const;
    static std::optional<EmrTransformRecord> Read(const EmfRecordView& record);
};

// A clip region given by rectangles in device pixels of the reference device; no rectangles
// and the copy mode remove the clip.
struct EmrClipRegionRecord {
    uint32_t mode = 5;
    std::vector<CanvasRect> rectangles;
    void Write(ByteWriter& out) const;
    static std::optional<EmrClipRegionRecord> Read(const EmfRecordView& record);
};

// True when the record is one of the kinds above and its fields, counts and offsets fit in it;
// records of other kinds are taken as they are.
bool EmfRecordWellFormed(const EmfRecordView& record);

// Canvas objects and their records.
EmrCreatePenRecord PenRecordOf(uint32_t handle, const PenSpec& pen);
EmrExtCreatePenRecord ExtendedPenRecordOf(uint32_t handle, const PenSpec& pen);
// Whether the pen needs an extended pen record (it has ends or joins a plain pen lacks).
bool NeedsExtendedPen(const PenSpec& pen);
PenSpec PenSpecOf(const EmrCreatePenRecord& record);
PenSpec PenSpecOf(const EmrExtCreatePenRecord& record);
EmrCreateBrushRecord BrushRecordOf(uint32_t handle, const BrushSpec& brush);
BrushSpec BrushSpecOf(const EmrCreateBrushRecord& record);
// The stock objects; nothing for a number that is not a pen (brush) stock object.
std::optional<PenSpec> StockPen(uint32_t number);
std::optional<BrushSpec> StockBrush(uint32_t number);

} // namespace platform
