// SPDX-License-Identifier: GPL-3.0-or-later
#include "styles/nWmfPlay.h"

#include "base/bbase_drawing.h"
#include "platform/ByteOrder.h"
#include "platform/EmfRecords.h"
#include "platform/TextCodec.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace {

using platform::CanvasPoint;

// Function numbers of the records played.
enum WmfFunction : uint16_t {
    WmfSetBkMode = 0x0102,
    WmfSetRop2 = 0x0104,
    WmfSelectObject = 0x012D,
    WmfSetTextAlign = 0x012E,
    WmfDibCreatePatternBrush = 0x0142,
    WmfDeleteObject = 0x01F0,
    WmfSetTextColor = 0x0209,
    WmfLineTo = 0x0213,
    WmfMoveTo = 0x0214,
    WmfCreatePenIndirect = 0x02FA,
    WmfCreateFontIndirect = 0x02FB,
    WmfCreateBrushIndirect = 0x02FC,
    WmfPolygon = 0x0324,
    WmfPolyline = 0x0325,
    WmfEllipse = 0x0418,
    WmfRectangle = 0x041B,
    WmfTextOut = 0x0521,
    WmfPolyPolygon = 0x0538,
    WmfPatBlt = 0x061D,
    WmfCreateRegion = 0x06FF,
};

constexpr int kSmallestFontHeight = 5;
constexpr uint16_t kNullBrushStyle = 1;
// The table's places are numbered by 16-bit indexes.
constexpr size_t kLargestTable = 65536;

// An empty type of its own, distinct from the free place's monostate, so a region keeps its index
// taken: Store passes over it when looking for room, and Select finds no device object in it and
// does nothing.
struct RegionPlace {};
using Object =
    std::variant<std::monostate, platform::PenSpec, platform::BrushSpec, platform::FontSpec, RegionPlace>;

// A record too short for what it holds.
struct ShortRecord {};

// Carries the state that lasts between records: the scale and centre fixed at construction, and
// the object table that later records address by index. Start comes first, then Play once per
// record in file order, then Finish. Play leaves by a ShortRecord exception when the parameters
// run out, so the caller must catch it and still call Finish.
class TwmfPlayer {
public:
    TwmfPlayer(platform::DeviceContext& dc, const TwmfPlaying& playing, int left, int top, int right,
               int bottom)
        : m_dc(dc), m_playing(playing), m_left(left), m_top(top) {
        const platform::CanvasRect& box = playing.box;
        const double boxWidth = box.right - box.left;
        const double boxHeight = box.bottom - box.top;
        const double width = right - left;
        const double height = bottom - top;
        // Taking the smaller fit keeps the whole picture in the box. A box of 100 x 100 and a
        // picture of 200 x 100 compare 1 < 2, so the scale is 100 / 200 = 0.5 and the picture
        // covers 100 x 50. The divisions need a box and a picture with width and height, which
        // PlayOldMetafile makes sure of before constructing the player.
        m_scale = boxWidth / boxHeight < width / height ? boxWidth / width : boxHeight / height;
        m_centreX = (box.left + static_cast<double>(box.right)) / 2;
        m_centreY = (box.top + static_cast<double>(box.bottom)) / 2;
    }

    void Start() {
        m_dc.SetTextColour(0);
        m_dc.SetBackgroundMode(platform::BackgroundMode::Transparent);
    }

    void Play(uint16_t function, platform::ByteReader& in);

    // The scan for kinds has to come before the table is cleared. Objects deleted by the metafile
    // no longer count, so a kind with none left keeps whatever is selected on the device.
    void Finish() {
        bool pens = false, brushes = false, fonts = false;
        for (const Object& object : m_table) {
            pens = pens || std::holds_alternative<platform::PenSpec>(object);
            brushes = brushes || std::holds_alternative<platform::BrushSpec>(object);
            fonts = fonts || std::holds_alternative<platform::FontSpec>(object);
        }
        if (pens)
            m_dc.SelectPen(platform::DeviceContext::BlackPen());
        if (brushes)
            m_dc.SelectBrush(platform::DeviceContext::WhiteBrush());
        if (fonts)
            m_dc.SelectFont(platform::FontSpec{});
        m_table.clear();
        // Of the alignment the records set, just the vertical bits are carried over.
        m_dc.SetTextAlign(platform::AlignLeft | (m_dc.TextAlign() & platform::kVerticalAlignMask));
    }

private:
    // Zero is a real colour (black), so only negative values mean that the recorded colours are
    // kept.
    bool Recoloured() const { return m_playing.colour >= 0; }
    // The mask drops the top byte of a recorded colour: 0x020000FF becomes 0x0000FF. The
    // one-colour value is passed on without it.
    platform::ColourRef Colour(uint32_t recorded) const {
        return Recoloured() ? static_cast<platform::ColourRef>(m_playing.colour) : (recorded & 0xFFFFFF);
    }

    // Scales and places first, then turns, because the angle applies about the box's centre in
    // device coordinates. Every recorded position goes through here.
    CanvasPoint Point(int x, int y) const {
        const platform::CanvasRect& box = m_playing.box;
        double deviceX = box.left + m_scale * (x - m_left);
        double deviceY =
            m_playing.upsideDown ? box.bottom - m_scale * (y - m_top) : box.top + m_scale * (y - m_top);
        if (m_playing.angle != 0) {
            const double radius = std::hypot(deviceX - m_centreX, deviceY - m_centreY);
            // Theta is the direction from the centre, clockwise from straight up, less the angle.
            // For a point 10 above the centre and an angle of 90, atan2 gives 0 and theta is -90
            // degrees, so sin is -1 and cos is 0: the point lands 10 to the left of the centre, an
            // anticlockwise quarter turn.
            const double theta = -std::atan2(m_centreX - deviceX, m_centreY - deviceY) -
                                 m_playing.angle * std::numbers::pi / 180;
            deviceX = m_centreX + radius * std::sin(theta);
            deviceY = m_centreY - radius * std::cos(theta);
        }
        // A large scale can carry a 16-bit coordinate beyond the range of int, so the value is
        // limited before the conversion.
        constexpr double kLimit = 1 << 30;
        return {static_cast<int>(std::lround(std::clamp(deviceX, -kLimit, kLimit))),
                static_cast<int>(std::lround(std::clamp(deviceY, -kLimit, kLimit)))};
    }

    // Called before the reads of a record, so that a short one is given up before anything is
    // drawn or stored from it. The exception ends playing in PlayOldMetafile.
    static void Need(platform::ByteReader& in, size_t bytes) {
        if (in.Remaining() < bytes)
            throw ShortRecord{};
    }

    std::vector<CanvasPoint> Points(platform::ByteReader& in, size_t count) {
        // Each point takes two 16-bit values. Checking first also keeps a false count from
        // allocating a large vector.
        Need(in, count * 4);
        std::vector<CanvasPoint> points(count);
        for (CanvasPoint& point : points) {
            const int x = in.I16();
            const int y = in.I16();
            point = Point(x, y);
        }
        return points;
    }

    // Later records name objects by index, so the choice of place must follow the recording
    // exactly. With places 0 to 2 taken and 1 deleted, the next object goes to 1 and the one after
    // it to 3. Once the table is full, further objects are dropped.
    void Store(Object object) {
        const auto free = std::find_if(m_table.begin(), m_table.end(), [](const Object& place) {
            return std::holds_alternative<std::monostate>(place);
        });
        if (free != m_table.end())
            *free = std::move(object);
        else if (m_table.size() < kLargestTable)
            m_table.push_back(std::move(object));
    }

    void Select(uint16_t index) {
        if (index >= m_table.size())
            return;
        const Object& object = m_table[index];
        if (const auto* pen = std::get_if<platform::PenSpec>(&object))
            m_dc.SelectPen(*pen);
        else if (const auto* brush = std::get_if<platform::BrushSpec>(&object))
            m_dc.SelectBrush(*brush);
        else if (const auto* font = std::get_if<platform::FontSpec>(&object))
            m_dc.SelectFont(*font);
    }

    platform::FontSpec ReadFont(platform::ByteReader& in) const {
        // The fixed part is five 16-bit values and eight single bytes; the face name after it may
        // be short or absent.
        Need(in, 18);
        platform::FontSpec font;
        const int height = in.I16();
        font.height = static_cast<int>(std::lround(m_scale * height));
        // The sign is kept while the size is raised: at scale 0.1 a height of -20 becomes -2 and
        // then -5. A height of 0 becomes 5.
        if (std::abs(font.height) < kSmallestFontHeight)
            font.height = font.height < 0 ? -kSmallestFontHeight : kSmallestFontHeight;
        font.width = in.I16();
        // Escapement counts in tenths of a degree, so a picture turned by 30 degrees adds 300 to
        // the recorded value.
        font.escapement = static_cast<int>(std::lround(m_playing.angle * 10)) + in.I16();
        font.orientation = in.I16();
        font.weight = in.I16();
        font.italic = in.U8() != 0;
        font.underline = in.U8() != 0;
        font.strikeOut = in.U8() != 0;
        font.charSet = in.U8();
        font.outPrecision = in.U8();
        font.clipPrecision = in.U8();
        font.quality = in.U8();
        font.pitchAndFamily = in.U8();
        // The name ends at its first zero byte, or runs through all the bytes read when there is
        // none.
        const std::string face = in.Text(std::min<size_t>(in.Remaining(), 32));
        font.face = platform::Windows1252ToUtf8(face.substr(0, face.find('\0')));
        return font;
    }

    platform::DeviceContext& m_dc;
    TwmfPlaying m_playing;
    int m_left, m_top;
    double m_scale = 1;
    double m_centreX = 0, m_centreY = 0;
    std::vector<Object> m_table;
};

void TwmfPlayer::Play(uint16_t function, platform::ByteReader& in) {
    switch (function) {
    case WmfSetBkMode:
        Need(in, 2);
        m_dc.SetBackgroundMode(in.U16() == 1 ? platform::BackgroundMode::Transparent
                                             : platform::BackgroundMode::Opaque);
        return;
    case WmfSetRop2:
        Need(in, 2);
        // Values outside the sixteen mixing modes go to the nearest one: 0 becomes 1 and 20
        // becomes 16.
        m_dc.SetMixMode(std::clamp<int>(in.U16(), 1, 16));
        return;
    case WmfSelectObject:
        Need(in, 2);
        Select(in.U16());
        return;
    case WmfSetTextAlign:
        Need(in, 2);
        m_dc.SetTextAlign(in.U16() & (platform::AlignUpdatePosition | platform::kHorizontalAlignMask |
                                      platform::kVerticalAlignMask));
        return;
    case WmfDibCreatePatternBrush: {
        Need(in, 4);
        in.U16(); // the brush style: a pattern of the bitmap that follows
        in.U16(); // its colours are colours, as the decoder takes them
        const QImage image = platform::ImageOfPackedDib(in.Data() + in.Position(), in.Remaining());
        // A bitmap that cannot be decoded still takes a place, with a default brush, or the
        // indexes of the objects after it would shift.
        Store(image.isNull() ? platform::BrushSpec{} : platform::PatternBrush(image));
        return;
    }
    case WmfDeleteObject: {
        Need(in, 2);
        const uint16_t index = in.U16();
        // The place is emptied, not erased, so the objects above it keep their indexes.
        if (index < m_table.size())
            m_table[index] = std::monostate{};
        return;
    }
    case WmfSetTextColor:
        Need(in, 4);
        m_dc.SetTextColour(Colour(in.U32()));
        return;
    case WmfLineTo:
    case WmfMoveTo: {
        Need(in, 4);
        // Single positions are recorded with y before x, unlike the point lists read by Points.
        const int y = in.I16();
        const int x = in.I16();
        const CanvasPoint point = Point(x, y);
        if (function == WmfLineTo)
            m_dc.LineTo(point.x, point.y);
        else
            m_dc.MoveTo(point.x, point.y);
        return;
    }
    case WmfCreatePenIndirect: {
        Need(in, 10);
        platform::PenSpec pen;
        const uint16_t style = in.U16();
        const int width = in.I16();
        // The recorded width is a point, and its y half is read only to reach the colour.
        in.I16();
        pen.style =
            (style & 0xF) <= 5 ? static_cast<platform::PenStyle>(style & 0xF) : platform::PenStyle::Solid;
        // Thin lines would round to 0 when scaled down, so a width of at least 1 is kept.
        pen.width = std::max(1, static_cast<int>(std::lround(m_scale * width)));
        pen.colour = Colour(in.U32());
        Store(pen);
        return;
    }
    case WmfCreateFontIndirect:
        Store(ReadFont(in));
        return;
    case WmfCreateBrushIndirect: {
        // The last two of the eight bytes, the hatch, are left unread, since hatched brushes are
        // stored as solid ones.
        Need(in, 8);
        const uint16_t style = in.U16();
        const uint32_t colour = in.U32();
        if (style == kNullBrushStyle)
            Store(platform::BrushSpec{platform::BrushStyle::Null, 0});
        else
            Store(platform::BrushSpec{platform::BrushStyle::Solid, Colour(colour)});
        return;
    }
    case WmfPolygon:
    case WmfPolyline: {
        Need(in, 2);
        // The count is signed, so 0x8000 and above read as negative and draw nothing.
        const int count = in.I16();
        if (count <= 0)
            return;
        const std::vector<CanvasPoint> points = Points(in, static_cast<size_t>(count));
        if (function == WmfPolygon)
            m_dc.Polygon(points.data(), count);
        else
            m_dc.Polyline(points.data(), count);
        return;
    }
    case WmfEllipse:
    case WmfRectangle: {
        Need(in, 8);
        // The sides are recorded in reverse order. Only the two opposite corners are placed and
        // turned, and the figure is drawn between them.
        const int bottom = in.I16();
        const int right = in.I16();
        const int top = in.I16();
        const int left = in.I16();
        const CanvasPoint first = Point(left, top);
        const CanvasPoint second = Point(right, bottom);
        if (function == WmfEllipse)
            DrawSafeEllipse(m_dc, first.x, first.y, second.x, second.y);
        else
            m_dc.Rectangle(first.x, first.y, second.x, second.y);
        return;
    }
    case WmfTextOut: {
        Need(in, 2);
        const int length = in.I16();
        if (length <= 0)
            return;
        // The text is filled up to a whole number of 16-bit words before the position: a length of
        // 5 takes 6 bytes, a length of 4 takes 4.
        const size_t padded = (static_cast<size_t>(length) + 1) & ~size_t(1);
        Need(in, padded + 4);
        const std::string text = in.Text(static_cast<size_t>(length));
        in.Skip(padded - static_cast<size_t>(length));
        const int y = in.I16();
        const int x = in.I16();
        const CanvasPoint point = Point(x, y);
        DrawTextOutline(m_dc, point.x, point.y, platform::Windows1252ToUtf8(text));
        return;
    }
    case WmfPolyPolygon: {
        Need(in, 2);
        const uint16_t rings = in.U16();
        // All the ring counts come first, then the points of all rings in one run. Counts of 3 and
        // 4 give a total of 7, so 28 bytes of points must follow.
        Need(in, size_t(rings) * 2);
        std::vector<int> counts(rings);
        size_t total = 0;
        for (int& count : counts) {
            count = in.U16();
            total += static_cast<size_t>(count);
        }
        const std::vector<CanvasPoint> points = Points(in, total);
        if (total > 0)
            m_dc.PolyPolygon(points.data(), counts.data(), static_cast<int>(counts.size()));
        return;
    }
    case WmfPatBlt: {
        Need(in, 12);
        const uint32_t operation = in.U32();
        const int height = in.I16();
        const int width = in.I16();
        const int y = in.I16();
        const int x = in.I16();
        const CanvasPoint corner = Point(x, y);
        // The corner is turned with the picture, while the size is only scaled.
        m_dc.PatBlt(corner.x, corner.y, static_cast<int>(std::lround(m_scale * width)),
                    static_cast<int>(std::lround(m_scale * height)), operation);
        return;
    }
    case WmfCreateRegion:
        m_dc.RemoveClip();
        Store(RegionPlace{});
        return;
    default:
        return;
    }
}

} // namespace

bool PlaceableBounds(const uint8_t* data, size_t size, int& left, int& top, int& right, int& bottom) {
    // Asks for both headers although the box ends at byte 13, so a true result also means that the
    // records' start lies within the data.
    if (data == nullptr || size < kWmfRecordsStart)
        return false;
    left = platform::ReadI16LE(data + 6);
    top = platform::ReadI16LE(data + 8);
    right = platform::ReadI16LE(data + 10);
    bottom = platform::ReadI16LE(data + 12);
    return true;
}

bool PlayOldMetafile(platform::DeviceContext& dc, const uint8_t* data, size_t size,
                     const TwmfPlaying& playing) {
    int left = 0, top = 0, right = 0, bottom = 0;
    if (!PlaceableBounds(data, size, left, top, right, bottom))
        return false;
    // A picture or box without width or height shows nothing and has no scale.
    if (right == left || bottom == top || playing.box.right == playing.box.left ||
        playing.box.bottom == playing.box.top)
        return true;
    TwmfPlayer player(dc, playing, left, top, right, bottom);
    player.Start();
    bool whole = true;
    size_t position = kWmfRecordsStart;
    while (position + 6 <= size) {
        const uint32_t words = platform::ReadU32LE(data + position);
        // A zero size ends playing normally, as do fewer than 6 bytes left over; both count as
        // whole.
        if (words == 0)
            break;
        // A record must hold its size and function and stay inside the data.
        if (words < 3 || words > (size - position) / 2) {
            whole = false;
            break;
        }
        const uint16_t function = platform::ReadU16LE(data + position + 4);
        // The reader is confined to this record: a size of 7 words leaves 14 - 6 = 8 bytes of
        // parameters, so Need cannot run on into the next record.
        platform::ByteReader parameters(data + position + 6, 2 * size_t(words) - 6);
        try {
            player.Play(function, parameters);
        } catch (const ShortRecord&) {
            whole = false;
            break;
        }
        // Steps by the recorded size and not by what was read, which is how unread parameters and
        // unplayed records are passed over.
        position += 2 * size_t(words);
    }
    // Reached after a short record too, so the device gets its stock objects back either way.
    player.Finish();
    return whole;
}
