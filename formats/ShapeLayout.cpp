// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/ShapeLayout.h"

#include "platform/ByteOrder.h"
#include "platform/FileSystem.h"

#include <algorithm>

namespace shape {

namespace {

// Bytes of a polyline or polygon record before its part table: type, box, part and point counts.
constexpr int64_t MultiPartFixedBytes = 44;
// Bytes of a multipoint record before its points: type, box, point count.
constexpr int64_t MultiPointFixedBytes = 40;
// Two doubles, x and y. Being 64-bit, it also carries products with 32-bit point counts into 64
// bits, where they can't overflow.
constexpr int64_t PointBytes = 16;

// The bytes are shifted as unsigned values, so a first byte of 0x80 or more gives a negative
// number without signed overflow: FF FF FF FE reads as -2.
int32_t ReadI32BE(const uint8_t* bytes) {
    return static_cast<int32_t>(static_cast<uint32_t>(bytes[0]) << 24 |
                                static_cast<uint32_t>(bytes[1]) << 16 | static_cast<uint32_t>(bytes[2]) << 8 |
                                static_cast<uint32_t>(bytes[3]));
}

void WriteI32BE(uint8_t* bytes, int32_t value) {
    const auto v = static_cast<uint32_t>(value);
    bytes[0] = static_cast<uint8_t>(v >> 24);
    bytes[1] = static_cast<uint8_t>(v >> 16);
    bytes[2] = static_cast<uint8_t>(v >> 8);
    bytes[3] = static_cast<uint8_t>(v);
}

void AppendI32BE(std::vector<uint8_t>& out, int32_t value) {
    uint8_t bytes[4];
    WriteI32BE(bytes, value);
    out.insert(out.end(), bytes, bytes + 4);
}

void AppendI32LE(std::vector<uint8_t>& out, int32_t value) {
    uint8_t bytes[4];
    platform::WriteI32LE(bytes, value);
    out.insert(out.end(), bytes, bytes + 4);
}

void AppendF64LE(std::vector<uint8_t>& out, double value) {
    uint8_t bytes[8];
    platform::WriteF64LE(bytes, value);
    out.insert(out.end(), bytes, bytes + 8);
}

Box ReadBox(const uint8_t* bytes) {
    return {platform::ReadF64LE(bytes), platform::ReadF64LE(bytes + 8), platform::ReadF64LE(bytes + 16),
            platform::ReadF64LE(bytes + 24)};
}

int64_t TotalPoints(const std::vector<Txyvalues>& parts) {
    int64_t total = 0;
    for (const Txyvalues& part : parts) {
        total += static_cast<int64_t>(part.size());
    }
    return total;
}

} // namespace

// Z and M variants share a family because the view reads x and y alone. A null shape and an
// unknown number both give `Other`.
Family FamilyOf(int32_t shapeType) {
    switch (shapeType) {
    case PointShape:
    case PointZShape:
    case PointMShape:
        return Family::Point;
    case PolyLineShape:
    case PolyLineZShape:
    case PolyLineMShape:
        return Family::PolyLine;
    case PolygonShape:
    case PolygonZShape:
    case PolygonMShape:
        return Family::Polygon;
    case MultiPointShape:
    case MultiPointZShape:
    case MultiPointMShape:
        return Family::MultiPoint;
    case MultiPatchShape:
        return Family::MultiPatch;
    default:
        return Family::Other;
    }
}

Header ParseHeader(std::span<const uint8_t, HeaderBytes> bytes) {
    Header header;
    // The code 9994 is stored as 00 00 27 0A; its last two bytes read little-endian give 0x0A27,
    // which is 2599.
    header.isShapefile = platform::ReadU16LE(bytes.data() + 2) == FileCodeLowHalf;
    // Widened before doubling, so that a length of 2^30 words or more does not overflow 32 bits.
    header.fileBytes = 2 * static_cast<int64_t>(ReadI32BE(bytes.data() + 24));
    header.shapeType = platform::ReadI32LE(bytes.data() + 32);
    header.box = ReadBox(bytes.data() + 36);
    return header;
}

std::array<uint8_t, HeaderBytes> MakeHeader(int32_t shapeType, int64_t fileBytes, const Box& box) {
    // Zeroed at the start, since bytes 4 to 23 and 68 to 99 are not written below.
    std::array<uint8_t, HeaderBytes> bytes{};
    WriteI32BE(bytes.data(), FileCode);
    WriteI32BE(bytes.data() + 24, static_cast<int32_t>(fileBytes / 2));
    platform::WriteI32LE(bytes.data() + 28, Version);
    platform::WriteI32LE(bytes.data() + 32, shapeType);
    platform::WriteF64LE(bytes.data() + 36, box.minX);
    platform::WriteF64LE(bytes.data() + 44, box.minY);
    platform::WriteF64LE(bytes.data() + 52, box.maxX);
    platform::WriteF64LE(bytes.data() + 60, box.maxY);
    return bytes;
}

// Needs 8 readable bytes. A negative length is passed on as it stands, so the caller has to test
// it before using it as a size.
RecordHeader ParseRecordHeader(const uint8_t* bytes8) {
    return {ReadI32BE(bytes8), 2 * static_cast<int64_t>(ReadI32BE(bytes8 + 4))};
}

// The view keeps a pointer into `content` and copies nothing, so the buffer must outlive it. It is
// reset first, so a view can be used again for the next record, and any failure leaves both counts
// at zero.
bool RecordView::Parse(std::span<const uint8_t> content, std::string& fault) {
    *this = RecordView();
    m_content = content.data();
    const auto size = static_cast<int64_t>(content.size());
    if (size < 4) {
        fault = "the record is too short for its shape type";
        return false;
    }
    m_type = platform::ReadI32LE(m_content);
    const Family family = FamilyOf(m_type);
    if (family == Family::Point) {
        if (size < 4 + PointBytes) {
            fault = "the point record is too short for its coordinates";
            return false;
        }
        m_pointCount = 1;
        // Set before the box is made, because `Point` reads through this pointer. A point record
        // stores no box, so its one point serves as both corners.
        m_points = m_content + 4;
        m_box = {Point(0).x, Point(0).y, Point(0).x, Point(0).y};
        return true;
    }
    if (family == Family::MultiPoint) {
        if (size < MultiPointFixedBytes) {
            fault = "the multipoint record is too short for its box and count";
            return false;
        }
        m_box = ReadBox(m_content + 4);
        const int32_t points = platform::ReadI32LE(m_content + 36);
        // A negative count is refused before it can make the needed size look small. Three points
        // need 40 + 48 = 88 bytes; bytes beyond that are allowed, as the Z and M variants carry
        // more data after the points.
        if (points < 0 || MultiPointFixedBytes + PointBytes * points > size) {
            fault = "the multipoint record's " + std::to_string(points) + " points run past its end";
            return false;
        }
        m_pointCount = points;
        m_points = m_content + MultiPointFixedBytes;
        return true;
    }
    // Null, multipatch and unknown types succeed with their type kept and both counts zero, so
    // loops over parts or points do nothing.
    if (family != Family::PolyLine && family != Family::Polygon) {
        return true;
    }
    if (size < MultiPartFixedBytes) {
        fault = "the record is too short for its box and counts";
        return false;
    }
    m_box = ReadBox(m_content + 4);
    const int32_t parts = platform::ReadI32LE(m_content + 36);
    const int32_t points = platform::ReadI32LE(m_content + 40);
    // One part of five points needs 44 + 4 + 80 = 128 bytes. Longer content passes, which lets Z
    // and M values follow the points unread.
    if (parts < 0 || points < 0 || MultiPartFixedBytes + 4 * static_cast<int64_t>(parts) > size ||
        MultiPartFixedBytes + 4 * static_cast<int64_t>(parts) + PointBytes * points > size) {
        fault = "the record's " + std::to_string(parts) + " parts and " + std::to_string(points) +
                " points run past its end";
        return false;
    }
    m_partCount = parts;
    m_pointCount = points;
    m_parts = m_content + MultiPartFixedBytes;
    // The points follow the part table directly, so their place depends on the part count checked
    // above.
    m_points = m_parts + 4 * static_cast<int64_t>(parts);
    int32_t previous = 0;
    for (int32_t part = 0; part < parts; ++part) {
        const int32_t start = PartStart(part);
        // Equal starts are allowed and make an empty part: starts 0, 4, 4 with 10 points give the
        // ranges 0-4, 4-4 and 4-10. The first start must be 0, so that no point lies before the
        // first part.
        if (start < previous || start > points || (part == 0 && start != 0)) {
            // The counts and pointers are already set at this stage, so the view is cleared again
            // after the text is built; otherwise a refused record would still offer its points.
            fault = "part " + std::to_string(part) + " starts at point " + std::to_string(start) + " of " +
                    std::to_string(points);
            *this = RecordView();
            return false;
        }
        previous = start;
    }
    return true;
}

// The index is not checked: it must be from 0 to `PartCount()` - 1.
int32_t RecordView::PartStart(int32_t part) const {
    return platform::ReadI32LE(m_parts + 4 * static_cast<int64_t>(part));
}

// A part ends where the next one starts and the last at the point count: with starts 0 and 4 and
// 10 points, part 1 ends at 10.
int32_t RecordView::PartEnd(int32_t part) const {
    return part + 1 < m_partCount ? PartStart(part + 1) : m_pointCount;
}

// The index must be below `PointCount()`; only the count as a whole was checked, in `Parse`.
TxyRec RecordView::Point(int32_t index) const {
    const uint8_t* at = m_points + PointBytes * index;
    return {platform::ReadF64LE(at), platform::ReadF64LE(at + 8)};
}

namespace {

// Twice the signed area of the ring, by the trapezoids of its segments and the closing one:
// positive for a clockwise ring.
double TwiceSignedArea(const Txyvalues& ring) {
    // The square (0,0), (0,1), (1,1), (1,0) runs clockwise: only its top side adds anything, 1 *
    // (1 + 1) = 2, twice its area of 1.
    double sum = 0;
    for (size_t i = 0; i < ring.size(); ++i) {
        const TxyRec& from = ring[i];
        // The remainder leads the last vertex back to the first. In a ring that already repeats
        // its first vertex, this extra segment has no width and adds 0.
        const TxyRec& to = ring[(i + 1) % ring.size()];
        sum += (to.x - from.x) * (to.y + from.y);
    }
    return sum;
}

// `OnEdge` is kept apart from the other two because a shared vertex says nothing about which ring
// holds the other.
enum class Place { Inside, Outside, OnEdge };

// Where the point lies against the ring (closed or not), by the crossings of a ray to +x.
Place PlaceIn(const Txyvalues& ring, const TxyRec& point) {
    bool inside = false;
    // `j` trails `i` by one and starts at the last vertex, which closes the ring. An empty ring
    // skips the loop and gives `Outside`.
    for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
        const TxyRec& a = ring[i];
        const TxyRec& b = ring[j];
        // Zero when the point is on the endless line through a and b; the range tests below then
        // limit that to the segment itself.
        const double cross = (b.x - a.x) * (point.y - a.y) - (b.y - a.y) * (point.x - a.x);
        if (cross == 0 && point.x >= std::min(a.x, b.x) && point.x <= std::max(a.x, b.x) &&
            point.y >= std::min(a.y, b.y) && point.y <= std::max(a.y, b.y))
            return Place::OnEdge;
        // One end must be above the point's y and the other not, so a vertex level with the point
        // is not counted twice. Level segments fail this test, which also keeps the division from
        // a zero divisor.
        if ((a.y > point.y) != (b.y > point.y) &&
            point.x < (b.x - a.x) * (point.y - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
    }
    return inside ? Place::Inside : Place::Outside;
}

// Whether the ring lies inside the other: its first vertex that is not on the other's edge
// decides (a ring touching the other at a vertex is judged by its next one).
bool LiesInside(const Txyvalues& ring, const Txyvalues& other) {
    // When every vertex is on the other's edge the answer is false, so two identical rings don't
    // count as holes of each other.
    for (const TxyRec& point : ring) {
        const Place place = PlaceIn(other, point);
        if (place != Place::OnEdge)
            return place == Place::Inside;
    }
    return false;
}

} // namespace

void OrientRings(std::vector<Txyvalues>& rings) {
    // Only a ring whose box holds another's box can hold that ring: the boxes spare the ring
    // tests of most pairs in a polygon of many rings.
    std::vector<Box> boxes;
    boxes.reserve(rings.size());
    for (const Txyvalues& ring : rings) {
        Box box;
        bool any = false;
        for (const TxyRec& point : ring)
            Widen(box, any, {point.x, point.y, point.x, point.y});
        boxes.push_back(box);
    }
    // Equal sides count as held: a ring touching its outer ring from within can share a side of
    // the box, and must still reach the exact test.
    const auto holds = [](const Box& outer, const Box& inner) {
        return outer.minX <= inner.minX && outer.minY <= inner.minY && outer.maxX >= inner.maxX &&
               outer.maxY >= inner.maxY;
    };
    for (size_t i = 0; i < rings.size(); ++i) {
        // Fewer than three points enclose nothing; such a ring keeps its order and is not counted
        // around others either.
        if (rings[i].size() < 3)
            continue;
        int around = 0;
        for (size_t j = 0; j < rings.size(); ++j) {
            if (j != i && rings[j].size() >= 3 && holds(boxes[j], boxes[i]) && LiesInside(rings[i], rings[j]))
                ++around;
        }
        // Nesting alternates: 0 rings around is an outer ring, 1 a hole, 2 an island within the
        // hole and so an outer ring again.
        const bool hole = around % 2 == 1;
        const double area = TwiceSignedArea(rings[i]);
        // A ring of zero area has no turning and is left alone. Reversing during the loop is
        // harmless, as the inside tests for later rings don't depend on the order of turning.
        if ((hole && area > 0) || (!hole && area < 0))
            std::reverse(rings[i].begin(), rings[i].end());
    }
}

Box BoxOf(const std::vector<Txyvalues>& parts) {
    Box box;
    // Stays false when no part has a point, which leaves the zero box.
    bool any = false;
    for (const Txyvalues& part : parts) {
        for (const TxyRec& point : part) {
            Widen(box, any, {point.x, point.y, point.x, point.y});
        }
    }
    return box;
}

void Widen(Box& into, bool& any, const Box& box) {
    // Without the flag the zeros of a fresh `Box` would count as a point: widening by (5,5)-(6,6)
    // would give (0,0)-(6,6).
    if (!any) {
        into = box;
        any = true;
        return;
    }
    into.minX = std::min(into.minX, box.minX);
    into.minY = std::min(into.minY, box.minY);
    into.maxX = std::max(into.maxX, box.maxX);
    into.maxY = std::max(into.maxY, box.maxY);
}

int64_t ContentWords(int32_t shapeType, const std::vector<Txyvalues>& parts) {
    if (FamilyOf(shapeType) == Family::Point) {
        return 10;
    }
    // The 44 fixed bytes are 22 words, a part start 2 and a point 8: one ring of five points gives
    // 22 + 2 + 40 = 64 words, or 128 bytes.
    return 22 + 2 * static_cast<int64_t>(parts.size()) + 8 * TotalPoints(parts);
}

// Adds 8 + 2 * `ContentWords` bytes. What is written below must match that sum, or readers would
// look for the next record at the wrong place.
void AppendRecord(std::vector<uint8_t>& out, int32_t number, int32_t shapeType, const Box& box,
                  const std::vector<Txyvalues>& parts) {
    AppendI32BE(out, number);
    AppendI32BE(out, static_cast<int32_t>(ContentWords(shapeType, parts)));
    AppendI32LE(out, shapeType);
    if (FamilyOf(shapeType) == Family::Point) {
        // With no point to write, a default one takes its place, so the content still has the
        // stated 20 bytes.
        const TxyRec point = !parts.empty() && !parts[0].empty() ? parts[0][0] : TxyRec{};
        AppendF64LE(out, point.x);
        AppendF64LE(out, point.y);
        return;
    }
    AppendF64LE(out, box.minX);
    AppendF64LE(out, box.minY);
    AppendF64LE(out, box.maxX);
    AppendF64LE(out, box.maxY);
    AppendI32LE(out, static_cast<int32_t>(parts.size()));
    AppendI32LE(out, static_cast<int32_t>(TotalPoints(parts)));
    // Counts the points of the parts before: parts of 5 and 4 points get the starts 0 and 5,
    // rising from 0 as `Parse` demands.
    int32_t start = 0;
    for (const Txyvalues& part : parts) {
        AppendI32LE(out, start);
        start += static_cast<int32_t>(part.size());
    }
    for (const Txyvalues& part : parts) {
        for (const TxyRec& point : part) {
            AppendF64LE(out, point.x);
            AppendF64LE(out, point.y);
        }
    }
}

// Takes the offset in bytes but the length already in words. A record right after the 100-byte
// header gets offset 50.
std::array<uint8_t, 8> IndexEntry(int64_t recordOffset, int64_t contentWords) {
    std::array<uint8_t, 8> bytes{};
    WriteI32BE(bytes.data(), static_cast<int32_t>(recordOffset / 2));
    WriteI32BE(bytes.data() + 4, static_cast<int32_t>(contentWords));
    return bytes;
}

std::string CompanionPath(const std::string& mainPath, const std::string& extension) {
    // Too short to hold a three-letter extension, so nothing is cut. Otherwise the dot stays in
    // place: "roads.shp" with "dbf" becomes "roads.dbf".
    if (mainPath.size() < 3) {
        return mainPath + extension;
    }
    return platform::NativePath(mainPath.substr(0, mainPath.size() - 3) + extension);
}

} // namespace shape
