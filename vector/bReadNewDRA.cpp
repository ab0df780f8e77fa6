// SPDX-License-Identifier: GPL-3.0-or-later
#include "vector/bReadNewDRA.h"

#include "base/NumberFormat.h"
#include "platform/ByteOrder.h"
#include "platform/FileSystem.h"
#include "platform/TextCodec.h"

#include <cmath>

namespace {

// Reads a drawing file of length-prefixed records one object at a time. The constructor takes the
// file's extents from the first header and sets the position past that header and its text.
// `ReadObject` then steps from record to record, notes in `m_edges` where line and ring records
// lie, and passes a record of a readable kind that meets the box to `DecodeRecord`. A polygon
// stored as ring ids is put together through `m_edges`, from ring to edges to points, so its rings
// and edges must come earlier in the file than the polygon itself.
constexpr int64_t HeaderBytes = NewerRecordHeader::Bytes;
// Uses of one stored edge a polygon record may make.
constexpr int MostUsesOfAnEdge = 2;

// A ring record gives no object of its own: its position is remembered for the polygons that name
// it. Kinds not listed here are stepped over by their length.
enum : int32_t {
    RecordPoint = 1,
    RecordLine = 2,
    RecordRing = 5,
    RecordPolygon = 6,
    RecordText = 20,
    RecordRingPolygon = 52,
};

// The body of one record, read whole and walked with bounds checks, so that no count can make
// the reader leave the record.
class BodyCursor {
public:
    explicit BodyCursor(std::vector<uint8_t> bytes) : m_bytes(std::move(bytes)) {}
    bool Int32(int32_t& value) {
        // A read that does not fit leaves both the value and the offset as they were.
        if (Remaining() < 4) {
            return false;
        }
        value = platform::ReadI32LE(m_bytes.data() + m_offset);
        m_offset += 4;
        return true;
    }
    bool Point(double& x, double& y) {
        if (Remaining() < 16) {
            return false;
        }
        x = platform::ReadF64LE(m_bytes.data() + m_offset);
        y = platform::ReadF64LE(m_bytes.data() + m_offset + 8);
        m_offset += 16;
        return true;
    }
    // A count of items of the given size that must fit what is left of the body.
    bool Count(int32_t& count, size_t itemBytes) {
        // Dividing what is left, rather than multiplying the count, keeps a huge count from
        // overflowing. With 64 bytes left and 16-byte items, a count of 4 passes and 5 fails. Once
        // this has passed, reading that many items cannot fail, which is why some callers ignore
        // the result of the item reads.
        return Int32(count) && count >= 0 && static_cast<size_t>(count) <= Remaining() / itemBytes;
    }
    size_t Remaining() const { return m_bytes.size() - m_offset; }

private:
    std::vector<uint8_t> m_bytes;
    size_t m_offset = 0;
};

// What the record's text may set but the object cannot take directly: the height goes into a text
// object's parameters, the justification through `PlacementOf`. The defaults stand when an item is
// absent or its value is not understood.
struct TextItems {
    double textHeight = 5.0;
    int justification = 6;
};

// The flat key=value text of an object record: items "group.key=value" separated by ",".
void ApplyTextItems(gobRec* obj, const std::string& text, TextItems& items) {
    size_t start = 0;
    // `<=` lets the last item, which has no comma after it, end the loop: its `end` is the text's
    // size, so `start` becomes one more than that. An empty text gives one empty item, which is
    // dropped for having no dot.
    while (start <= text.size()) {
        size_t end = text.find(',', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        const std::string item = text.substr(start, end - start);
        start = end + 1;
        const size_t dot = item.find('.');
        if (dot == std::string::npos) {
            continue;
        }
        const std::string group = platform::LowerAscii(item.substr(0, dot));
        const std::string rest = item.substr(dot + 1);
        // The first "=" after the first dot ends the key, so a value may itself hold dots and
        // equals signs: "object.caption=a.b=c" gives the caption "a.b=c".
        const size_t equals = rest.find('=');
        if (equals == std::string::npos) {
            continue;
        }
        const std::string key = platform::LowerAscii(rest.substr(0, equals));
        const std::string value = rest.substr(equals + 1);
        double number = 0;
        if (group == "object" && key == "caption") {
            SetObjectString(obj->name, value);
        } else if (group == "object" && key == "feature") {
            int32_t style = 0;
            if (ParseInteger(value, style)) {
                obj->styleNumber = style;
            }
        } else if (group == "label" && key == "x") {
            if (ParseReal(value, number)) {
                obj->labelDx = number;
            }
        } else if (group == "label" && key == "y") {
            if (ParseReal(value, number)) {
                obj->labelDy = number;
            }
        } else if (group == "label" && key == "rotation") {
            // The angle is kept in tenths in 16 bits: 12.34 becomes 123. The bound keeps the
            // product below 32760, inside the range of int16_t, and a NaN fails the comparison
            // too.
            if (ParseReal(value, number) && std::fabs(number) < 3276.0) {
                obj->angle = static_cast<int16_t>(std::nearbyint(number * 10.0));
            }
        } else if (group == "label" && key == "hjustify") {
            const std::string word = platform::LowerAscii(value);
            if (word == "left") {
                items.justification = 0;
            } else if (word == "right") {
                items.justification = 2;
            } else if (word == "stretch") {
                items.justification = 32;
            } else if (word == "curved") {
                items.justification = 64;
            }
        } else if (group == "text" && key == "height") {
            if (ParseReal(value, number)) {
                items.textHeight = number;
            }
        }
    }
}

// The default of 6, left in place by a missing or unknown "hjustify" word, ends up as placement 1.
uint8_t PlacementOf(int justification) {
    switch (justification) {
    case 0:
        return 0;
    case 2:
        return 2;
    case 32:
        return 3;
    case 64:
        return 6;
    default:
        return 1;
    }
}

} // namespace

TnewDra::TnewDra(const std::string& path) : m_path(path), m_file(path, platform::OpenMode::Read) {
    if (!m_file) {
        return;
    }
    m_fileSize = platform::HandleLength(m_file.Get());
    NewerRecordHeader header;
    if (!ReadHeaderAt(0, header)) {
        m_recordPosition = m_fileSize; // nothing to read
        return;
    }
    fileMinX = header.minX;
    fileMinY = header.minY;
    fileMaxX = header.maxX;
    fileMaxY = header.maxY;
    // The first record follows the file header's own text. A negative text length counts as none,
    // so the position cannot fall back into the header.
    m_recordPosition = HeaderBytes + std::max<int32_t>(header.textLength, 0);
}

TnewDra::~TnewDra() = default;

// Succeeds when the whole range lies in the file and was read in full; a short read counts as a
// failure.
bool TnewDra::ReadAt(int64_t position, void* buffer, int64_t count) const {
    return m_file && position >= 0 && count >= 0 && position + count <= m_fileSize &&
           platform::ReadHandleAt(m_file.Get(), buffer, count, position) == count;
}

bool TnewDra::ReadHeaderAt(int64_t position, NewerRecordHeader& header) const {
    uint8_t bytes[HeaderBytes];
    if (!ReadAt(position, bytes, HeaderBytes)) {
        return false;
    }
    header = NewerRecordHeader::Decode(bytes);
    return true;
}

// Gives the next readable object that meets the box, or false at the end of the file. A record
// that fails to decode is skipped, not reported as the end, so one bad record does not hide those
// after it.
bool TnewDra::ReadObject(gobRec* obj, bool noBoxTest, double x1, double y1, double x2, double y2) {
    ResetObjectRecord(obj);
    if (obj == nullptr || !m_file) {
        return false;
    }
    while (m_recordPosition <= m_fileSize - HeaderBytes) {
        const int64_t position = m_recordPosition;
        NewerRecordHeader header;
        // A record that does not reach past its own header, or runs past the end of the file,
        // gives no next position to go on from: the file ends there.
        if (!ReadHeaderAt(position, header) || header.length < HeaderBytes ||
            header.length > m_fileSize - position) {
            m_recordPosition = m_fileSize;
            return false;
        }
        // Advanced before the record is looked at, so each `continue` below goes on to the next
        // record. `DecodeRecord` relies on this as well: it finds the record's start by
        // subtracting the length again.
        m_recordPosition = position + header.length;
        // Noted before the box test, since an edge outside the box can belong to a polygon that
        // meets it. The length has been checked by now, so `AppendRingPoints` and
        // `AppendEdgePoints` can count on it when they read the header again.
        if (header.kind == RecordLine || header.kind == RecordRing) {
            m_edges.emplace(header.id, position);
        }
        const bool readable = header.kind == RecordPoint || header.kind == RecordLine ||
                              header.kind == RecordPolygon || header.kind == RecordText ||
                              header.kind == RecordRingPolygon;
        if (!readable) {
            continue;
        }
        // The comparisons are strict: a record that merely touches the box is left out. A file
        // whose extents have no width switches the test off, and its records are all taken as
        // inside.
        const bool inBox = noBoxTest || fileMinX == fileMaxX ||
                           (x2 > header.minX && y2 > header.minY && x1 < header.maxX && y1 < header.maxY);
        if (!inBox) {
            continue;
        }
        if (DecodeRecord(obj, header)) {
            return true;
        }
        // A failed decode may have left text values and some nodes in the object; they must not
        // carry over into the next record.
        ResetObjectRecord(obj);
    }
    return false;
}

bool TnewDra::DecodeRecord(gobRec* obj, const NewerRecordHeader& header) {
    const int64_t position = m_recordPosition - header.length;
    // Must come before the buffers are sized: a negative length converted to `size_t` would ask
    // for an enormous vector.
    if (!header.TextFits()) {
        return false;
    }
    std::vector<uint8_t> text(static_cast<size_t>(header.textLength));
    if (!ReadAt(position + HeaderBytes, text.data(), header.textLength)) {
        return false;
    }
    TextItems items;
    ApplyTextItems(
        obj,
        platform::DecodeTextBytes(std::string_view(reinterpret_cast<const char*>(text.data()), text.size())),
        items);
    obj->placement = PlacementOf(items.justification);
    SetObjectString(obj->id, std::to_string(header.id));

    std::vector<uint8_t> bodyBytes(static_cast<size_t>(header.length - HeaderBytes - header.textLength));
    if (!ReadAt(position + HeaderBytes + header.textLength, bodyBytes.data(),
                static_cast<int64_t>(bodyBytes.size()))) {
        return false;
    }
    BodyCursor body(std::move(bodyBytes));
    double x = 0, y = 0;
    int32_t count = 0;
    switch (header.kind) {
    case RecordPoint:
        obj->kind = ObjectPoint;
        if (!body.Point(x, y)) {
            return false;
        }
        AddObjectNode(obj, x, y);
        return true;
    case RecordLine:
    case RecordText:
        obj->kind = header.kind == RecordLine ? ObjectLine : ObjectText;
        if (!body.Count(count, 16)) {
            return false;
        }
        for (int32_t i = 0; i < count && body.Point(x, y); ++i) {
            AddObjectNode(obj, x, y);
        }
        if (header.kind == RecordText) {
            // The height fills the first six bytes as a `Real48` and the angle the two after it.
            // The angle was set from the record's text above, so the text has to be applied before
            // the body is decoded.
            Real48(items.textHeight).ToBytes(obj->params.data());
            platform::WriteI16LE(obj->params.data() + 6, obj->angle);
        }
        return true;
    case RecordPolygon: {
        obj->kind = ObjectPolygon;
        int32_t rings = 0;
        // Four bytes is the least a ring can take, namely its own point count, so the number of
        // rings is bounded before the loop starts.
        if (!body.Count(rings, 4)) {
            return false;
        }
        for (int32_t ring = 0; ring < rings; ++ring) {
            if (!body.Count(count, 16)) {
                return false;
            }
            for (int32_t i = 0; i < count && body.Point(x, y); ++i) {
                uint8_t flag = 0;
                // The last point of a ring carries the mark that separates it from the next ring.
                // With two rings of four points, the fourth gets `NodeKeep | NodePenUp` and the
                // eighth `NodeKeep` alone. An empty ring adds no point and so no mark.
                if (i == count - 1) {
                    flag = NodeKeep | (ring < rings - 1 ? NodePenUp : 0);
                }
                AddObjectNodeFlagged(obj, flag, x, y);
            }
        }
        return true;
    }
    case RecordRingPolygon: {
        obj->kind = ObjectPolygon;
        if (!body.Count(count, 4)) {
            return false;
        }
        // Edge uses are counted per polygon record, so neighbouring polygons can share an edge
        // without adding to each other's count.
        m_edgeUses.clear();
        m_decodingAt = position;
        std::vector<int32_t> ringIds(static_cast<size_t>(count));
        for (int32_t& ringId : ringIds) {
            body.Int32(ringId);
        }
        for (size_t r = 0; r < ringIds.size(); ++r) {
            if (!AppendRingPoints(obj, ringIds[r])) {
                return false;
            }
            // Rings without edges or points may have left the object with no node to mark.
            if (r + 1 < ringIds.size() && obj->last != nullptr) {
                obj->last->flag = NodeKeep | NodePenUp;
            }
        }
        return true;
    }
    default:
        return false;
    }
}

// Adds the points of the ring's edges in the order the ring lists them. A ring or edge that cannot
// be resolved fails the whole polygon.
bool TnewDra::AppendRingPoints(gobRec* obj, int32_t ringId) {
    const auto found = m_edges.find(ringId);
    if (found == m_edges.end()) {
        return false;
    }
    NewerRecordHeader ring;
    if (!ReadHeaderAt(found->second, ring) || !ring.TextFits()) {
        return false;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(ring.length - HeaderBytes - ring.textLength));
    if (!ReadAt(found->second + HeaderBytes + ring.textLength, bytes.data(),
                static_cast<int64_t>(bytes.size()))) {
        return false;
    }
    BodyCursor body(std::move(bytes));
    int32_t flagWord = 0, count = 0;
    // The body opens with a word that is read just to step past it; the edge count and the edge
    // ids follow.
    if (!body.Int32(flagWord) || !body.Count(count, 4)) {
        return false;
    }
    for (int32_t i = 0; i < count; ++i) {
        int32_t edge = 0;
        body.Int32(edge);
        if (!AppendEdgePoints(obj, edge)) {
            return false;
        }
    }
    return true;
}

bool TnewDra::AppendEdgePoints(gobRec* obj, int64_t edgeId) {
    // Worked out in 64 bits because the lowest 32-bit id, -2147483648, has no positive 32-bit
    // counterpart; it is refused before the cast below.
    const int64_t magnitude = edgeId < 0 ? -edgeId : edgeId;
    if (magnitude > INT32_MAX) {
        return false;
    }
    const auto found = m_edges.find(static_cast<int32_t>(magnitude));
    if (found == m_edges.end()) {
        return false;
    }
    // Both directions count towards the same edge: 7, -7 and 7 again is a third use and is
    // refused. This bounds how many points a small polygon record can grow to by naming the same
    // edges over and over.
    if (++m_edgeUses[static_cast<int32_t>(magnitude)] > MostUsesOfAnEdge) {
        const size_t slash = m_path.find_last_of("/\\");
        m_fault = m_path.substr(slash == std::string::npos ? 0 : slash + 1) + ": the polygon record at " +
                  std::to_string(m_decodingAt) + " uses edge " + std::to_string(magnitude) + " more than " +
                  std::to_string(MostUsesOfAnEdge) + " times; it was refused";
        return false;
    }
    NewerRecordHeader edge;
    if (!ReadHeaderAt(found->second, edge) || !edge.TextFits()) {
        return false;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(edge.length - HeaderBytes - edge.textLength));
    if (!ReadAt(found->second + HeaderBytes + edge.textLength, bytes.data(),
                static_cast<int64_t>(bytes.size()))) {
        return false;
    }
    BodyCursor body(std::move(bytes));
    int32_t count = 0;
    if (!body.Count(count, 16)) {
        return false;
    }
    std::vector<std::pair<double, double>> points(static_cast<size_t>(count));
    for (auto& point : points) {
        body.Point(point.first, point.second);
    }
    // A negative id runs the edge backwards: stored points A, B, C are added as C, B, A.
    if (edgeId < 0) {
        for (auto point = points.rbegin(); point != points.rend(); ++point) {
            AddObjectNodeFlagged(obj, 0, point->first, point->second);
        }
    } else {
        for (const auto& point : points) {
            AddObjectNodeFlagged(obj, 0, point.first, point.second);
        }
    }
    return true;
}
