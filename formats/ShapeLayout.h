// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "geometry/ag_Trig.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// The record layout of shapefiles, shared by both shapefile converters (the older `TreadSHP`
// and the newer `Tshp`): the 100-byte header of the main file and of its index, the record
// header, the checked view of one record's content and the bytes of a written record.
//
// A main file starts with the big-endian file code 9994, the file length in 16-bit words at
// byte 24 (big-endian), the little-endian version 1000 and shape type, and the bounding box as
// four little-endian doubles at byte 36. Each record is its big-endian number and content length
// in words, then the little-endian content. The index holds, per record, the big-endian offset
// and content length, both in words, behind a header like the main file's.
//
// Nothing here trusts a count read from a file: a record view is made only when the part and
// point counts and every part start fit the content that was read.
namespace shape {

inline constexpr int32_t FileCode = 9994;
inline constexpr int32_t Version = 1000;
inline constexpr int64_t HeaderBytes = 100;
inline constexpr int64_t RecordHeaderBytes = 8;
// Bytes 2 and 3 of the file code read as a little-endian 16-bit value.
inline constexpr uint16_t FileCodeLowHalf = 2599;

enum ShapeType : int32_t {
    NullShape = 0,
    PointShape = 1,
    PolyLineShape = 3,
    PolygonShape = 5,
    MultiPointShape = 8,
    PointZShape = 11,
    PolyLineZShape = 13,
    PolygonZShape = 15,
    MultiPointZShape = 18,
    PointMShape = 21,
    PolyLineMShape = 23,
    PolygonMShape = 25,
    MultiPointMShape = 28,
    MultiPatchShape = 31,
};

// What a shape type holds, its Z and M variants counted with the plain one.
enum class Family { Point, PolyLine, Polygon, MultiPoint, MultiPatch, Other };
Family FamilyOf(int32_t shapeType);

struct Box {
    double minX = 0;
    double minY = 0;
    double maxX = 0;
    double maxY = 0;
};

struct Header {
    bool isShapefile = false; // bytes 2 and 3 read 2599
    int64_t fileBytes = 0;    // the length the header states
    int32_t shapeType = NullShape;
    Box box;
};

Header ParseHeader(std::span<const uint8_t, HeaderBytes> bytes);
// The header of a main file or an index: the file length is given in bytes, written in words.
std::array<uint8_t, HeaderBytes> MakeHeader(int32_t shapeType, int64_t fileBytes, const Box& box);

struct RecordHeader {
    int32_t number = 0;
    int64_t contentBytes = 0; // the length stated, in bytes; may be negative in a damaged file
};
RecordHeader ParseRecordHeader(const uint8_t* bytes8);

// One record's content, read into memory and checked. Points and part starts are read from the
// content on demand.
class RecordView {
public:
    // False, with the fault in `fault`, when the content is too short for its type's fixed
    // fields, its counts, its part table or its points, or a part start lies outside the points
    // or before the previous one. A null shape, or a type the converters do not read, gives a
    // view with no parts and no points.
    bool Parse(std::span<const uint8_t> content, std::string& fault);

    int32_t ShapeType() const { return m_type; }
    Family ShapeFamily() const { return FamilyOf(m_type); }
    const Box& Bounds() const { return m_box; }
    int32_t PartCount() const { return m_partCount; }
    int32_t PointCount() const { return m_pointCount; }
    int32_t PartStart(int32_t part) const;
    // One past the last point of the part.
    int32_t PartEnd(int32_t part) const;
    TxyRec Point(int32_t index) const;

private:
    const uint8_t* m_content = nullptr;
    int32_t m_type = NullShape;
    Box m_box;
    int32_t m_partCount = 0;
    int32_t m_pointCount = 0;
    const uint8_t* m_parts = nullptr;
    const uint8_t* m_points = nullptr;
};

// Turns the rings of a polygon the way the format wants them: an outer ring clockwise and a hole
// anticlockwise (with y growing upwards). A ring that lies inside an odd number of the other
// rings is a hole, any other an outer ring; readers that go by the turning then see the holes.
void OrientRings(std::vector<Txyvalues>& rings);

// The box of the points, or a zero box when there are none.
Box BoxOf(const std::vector<Txyvalues>& parts);
// Widens `into` by `box`; the first box widened into sets it.
void Widen(Box& into, bool& any, const Box& box);

// Appends one record (header and content) to `out`: a point record of the first point of the
// first part, or a polyline or polygon record of every part with the given box. The content
// length is `ContentWords`.
void AppendRecord(std::vector<uint8_t>& out, int32_t number, int32_t shapeType, const Box& box,
                  const std::vector<Txyvalues>& parts);
// Content length in 16-bit words of such a record: 10 for a point; 22 + 2 per part + 8 per
// point otherwise.
int64_t ContentWords(int32_t shapeType, const std::vector<Txyvalues>& parts);
// The 8-byte index entry of a record at the byte offset.
std::array<uint8_t, 8> IndexEntry(int64_t recordOffset, int64_t contentWords);

// A companion of a main file: the last three characters of its path replaced by the extension
// ("dbf", "shx", "prj"). When no file of that exact name exists but one whose name differs only
// in case lies in the same folder, that one is named.
std::string CompanionPath(const std::string& mainPath, const std::string& extension);

} // namespace shape
