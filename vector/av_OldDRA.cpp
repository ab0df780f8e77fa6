// SPDX-License-Identifier: GPL-3.0-or-later
#include "vector/av_OldDRA.h"

#include "base/Real48.h"
#include "base/nUtils.h"
#include "platform/ByteOrder.h"
#include "platform/TextCodec.h"
#include "vector/DrawingNameField.h"
#include "vector/av_base.h"
#include "vector/btypes.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// Moves drawing objects between records of the old file form and a shapeRec that belongs to the
// caller. On the way in, ReadObject steps from record to record by the stored length, filters by
// kind and box, and hands the payload to DecodePayload, which fills the fields and chains. On the
// way out, WriteObject builds the record in memory, so its size is known before a byte reaches the
// file, and grows the file extents. LayoutOf gives both directions the same offsets. A failed
// write stays noted in m_failed and makes Finish abandon the file.
constexpr int64_t HeaderBytes = 24;
// Two 6-byte reals and a flag byte. The label entry has the same size: 4 + 4 + 2 + 1 + 1 + 1 = 13.
constexpr size_t EntryBytes = 13;
constexpr uint8_t RecordVersion = 240;
constexpr uint8_t HeaderFlag = 8;
constexpr uint8_t StyleEscape = 254;
constexpr uint8_t OwnStyleByte = 255;
constexpr int32_t OwnStyleNumber = 65535;
// Where an own style keeps the object's style number.
constexpr size_t OwnStyleNumberAt = 172;
// Names longer than this go into the long form.
constexpr size_t LongestShortName = 250;
constexpr int32_t LargestCount = 65535;

// Vertex flags written: the ends of a chain, and the end of a chain another chain follows.
constexpr uint8_t ChainEndFlag = NodeKeep;
constexpr uint8_t PartEndFlag = NodeKeep | NodePenUp;

struct KindRow {
    uint8_t recordKind;
    int32_t geometryKind;
};

// Record kinds taken by the reader (the first row of a geometry kind is the one written).
constexpr KindRow Kinds[] = {
    {ObjectPoint, VecKind::Point}, {ObjectLine, VecKind::Line},     {ObjectPolygon, VecKind::Polygon},
    {ObjectText, VecKind::Text},   {ObjectArrow, VecKind::Arrow},   {ObjectNote, VecKind::Note},
    {ObjectNode, VecKind::Point},  {ObjectNodeLine, VecKind::Line}, {ObjectDataLabel, VecKind::Line},
};

int32_t GeometryKindOf(uint8_t recordKind) {
    for (const KindRow& row : Kinds)
        if (row.recordKind == recordKind)
            return row.geometryKind;
    return -1;
}

// The first matching row wins, so a line read from an ObjectNodeLine record is written back as an
// ObjectLine.
int RecordKindOf(int32_t geometryKind) {
    for (const KindRow& row : Kinds)
        if (row.geometryKind == geometryKind)
            return row.recordKind;
    return -1;
}

// Where the name field starts in the payload, and what follows it, by geometry kind.
struct PayloadLayout {
    size_t nameAt;
    bool hasId;
    bool hasLabel;
    bool escapedStyle; // a style byte 254 is followed by the 32-bit style number at 2
};

PayloadLayout LayoutOf(int32_t geometryKind) {
    switch (geometryKind) {
    case VecKind::Point:
        // The writer fills these 11 bytes with escape, zero, 32-bit style number, four zeros and a
        // placement byte: 1 + 1 + 4 + 4 + 1.
        return {11, true, true, true};
    case VecKind::Line:
    case VecKind::Polygon:
        return {10, true, true, true};
    case VecKind::Text:
        // Style, flags, placement, 6-byte height and 16-bit angle: 1 + 1 + 1 + 6 + 2 = 11.
        return {11, false, false, false};
    case VecKind::Arrow:
        return {3, false, false, false};
    default: // note
        return {11, true, false, false};
    }
}

// Truncation to a 32-bit field; values beyond it are held at its ends, NaN is 0.
int32_t Truncated(double value) {
    // Clamping lets NaN through, and converting NaN to an integer is undefined, so it is caught
    // first.
    if (std::isnan(value))
        return 0;
    return static_cast<int32_t>(
        std::clamp(std::trunc(value), static_cast<double>(INT32_MIN), static_cast<double>(INT32_MAX)));
}

int32_t Rounded(double value) {
    if (std::isnan(value))
        return 0;
    return static_cast<int32_t>(
        std::clamp(std::nearbyint(value), static_cast<double>(INT32_MIN), static_cast<double>(INT32_MAX)));
}

// Tenths of a degree in 16 bits; whole turns are dropped from angles that do not fit.
int16_t AngleTenths(double degrees) {
    double tenths = std::isnan(degrees) ? 0.0 : std::nearbyint(degrees * 10.0);
    // 4000 degrees give 40000 tenths, too many for 16 bits; the remainder after 11 turns of 3600
    // is 400, which is 40 degrees.
    if (std::fabs(tenths) > INT16_MAX)
        tenths = std::fmod(tenths, 3600.0);
    return static_cast<int16_t>(tenths);
}

void PutExtents(uint8_t* header, double minX, double minY, double maxX, double maxY) {
    platform::WriteI32LE(header + 6, Truncated(minX * 100.0));
    platform::WriteI32LE(header + 10, Truncated(minY * 100.0));
    // One hundredth is added after truncation: 12.345 becomes 1234 and is stored as 1235. At
    // INT32_MAX the comparison adds 0, which keeps the sum from overflowing.
    platform::WriteI32LE(header + 14, Truncated(maxX * 100.0) + (Truncated(maxX * 100.0) < INT32_MAX));
    platform::WriteI32LE(header + 18, Truncated(maxY * 100.0) + (Truncated(maxY * 100.0) < INT32_MAX));
}

} // namespace

std::unique_ptr<ToldDra> ToldDra::CreateReader(const std::string& path) {
    std::unique_ptr<ToldDra> reader(new ToldDra());
    reader->fileName = path;
    if (reader->m_file.Open(path))
        reader->ReadHeader();
    return reader;
}

std::unique_ptr<ToldDra> ToldDra::CreateWriter(const std::string& path) {
    std::unique_ptr<ToldDra> writer(new ToldDra());
    writer->fileName = path;
    writer->m_writing = writer->m_file.CreateFile(path);
    // Finish returns !m_failed once m_writing is false, so a file that could not be made is
    // reported there as well.
    writer->m_failed = !writer->m_writing;
    if (writer->m_writing)
        writer->WriteHeader();
    return writer;
}

// The result of Finish is lost here; a caller who must know whether the file was put in place
// calls it first. After that m_writing is false and nothing runs twice.
ToldDra::~ToldDra() {
    if (m_writing)
        Finish();
}

void ToldDra::ReadHeader() {
    uint8_t header[HeaderBytes] = {};
    // Going back to 0 makes the next ReadObject start at the first record again; recordsRead keeps
    // its count.
    m_file.Seek(0);
    m_file.ReadBytes(header, HeaderBytes);
    fileMinX = platform::ReadI32LE(header + 6) / 100.0;
    fileMinY = platform::ReadI32LE(header + 10) / 100.0;
    fileMaxX = platform::ReadI32LE(header + 14) / 100.0;
    fileMaxY = platform::ReadI32LE(header + 18) / 100.0;
}

bool ToldDra::ReadObject(double x1, double y1, double x2, double y2) {
    if (m_writing || !m_file.IsOpen() || !geometry)
        return false;
    const int64_t size = m_file.Size();
    while (m_file.Position() < size) {
        SharedUtil().ClearShape(*geometry);
        const int64_t start = m_file.Position();
        uint8_t header[HeaderBytes];
        const int64_t length = m_file.ReadBytes(header, HeaderBytes) ? platform::ReadI32LE(header + 2) : 0;
        // Without a length that reaches past its own header and stays in the file there is no
        // next record to go on from.
        if (length < HeaderBytes || length > size - start) {
            m_file.Seek(size);
            return false;
        }
        const int64_t next = start + length;
        const int32_t kind = GeometryKindOf(header[1]);
        geometry->kind = kind;
        geometry->minX = platform::ReadI32LE(header + 6) / 100.0;
        geometry->minY = platform::ReadI32LE(header + 10) / 100.0;
        geometry->maxX = platform::ReadI32LE(header + 14) / 100.0;
        geometry->maxY = platform::ReadI32LE(header + 18) / 100.0;
        // The comparisons are strict: with a box from 0 to 10, a record whose minX is 10.00 just
        // touches it and is passed over.
        const bool taken = kind != -1 && (x1 == x2 || (geometry->minX < x2 && geometry->minY < y2 &&
                                                       geometry->maxX > x1 && geometry->maxY > y1));
        if (taken) {
            name.clear();
            id.clear();
            styleNumber = 0;
            m_record.resize(static_cast<size_t>(length - HeaderBytes));
            m_file.ReadBytes(m_record.data(), length - HeaderBytes);
            const bool decoded = DecodePayload(kind, platform::ReadU16LE(header + 22));
            m_file.Seek(next);
            // Counted after decoding, because DecodePayload uses the old value as geometry id;
            // refused and skipped records count too, so ids follow the place in the file.
            ++recordsRead;
            if (decoded)
                return true;
            continue;
        }
        ++recordsRead;
        m_file.Seek(next);
    }
    // Headers of passed-over records were put in the geometry, so the last box is wiped before
    // reporting the end.
    SharedUtil().ClearShape(*geometry);
    return false;
}

bool ToldDra::DecodePayload(int32_t geometryKind, size_t vertexOffset) {
    const PayloadLayout layout = LayoutOf(geometryKind);
    // nameAt is at least 3, so past this check the fixed fields before the name can be read
    // without running off the payload.
    if (m_record.size() < layout.nameAt || vertexOffset > m_record.size())
        return false;
    platform::ByteReader payload(m_record);
    const uint8_t styleByte = m_record[0];
    bool ownStyle = styleByte == OwnStyleByte;
    styleNumber = styleByte;
    // For kinds without the escape, 254 is an ordinary style number.
    if (layout.escapedStyle && styleByte == StyleEscape) {
        payload.SeekTo(2);
        styleNumber = payload.I32();
        ownStyle = styleNumber == OwnStyleNumber;
    }
    flags = m_record.size() > 1 ? m_record[1] : 0;
    if (geometryKind == VecKind::Text) {
        payload.SeekTo(2);
        placement = payload.U8();
        uint8_t height[6];
        payload.Raw(height, sizeof height);
        textHeight = static_cast<double>(DecodeReal48(height));
        rotation = payload.I16() / 10.0;
    } else if (geometryKind == VecKind::Note) {
        payload.SeekTo(2);
        payload.Raw(noteParameters.data(), noteParameters.size());
    }

    // The code above leaves the reader at an offset that depends on the kind and the style byte,
    // so the name is sought explicitly.
    payload.SeekTo(layout.nameAt);
    StyleRecordBytes style{};
    if (!ReadDrawingNameField(payload, ownStyle, name, &style))
        return false;
    // Replaces the marker 255 or 65535 with the real number, which is known once the name field is
    // read.
    if (ownStyle)
        styleNumber = platform::ReadU16LE(style.data() + OwnStyleNumberAt);
    if (layout.hasId && !ReadDrawingNameField(payload, false, id, nullptr))
        return false;
    if (payload.Position() > vertexOffset)
        return false;

    // vertexOffset counts from the payload, not the record. A payload of 100 bytes with offset 48
    // leaves 52 bytes, four entries; in a label kind the last is the label and three are vertices.
    size_t entries = (m_record.size() - vertexOffset) / EntryBytes;
    if (layout.hasLabel) {
        if (entries < 2)
            return false;
        --entries;
        platform::ByteReader label(m_record.data() + m_record.size() - EntryBytes, EntryBytes);
        labelDx = label.I32() / 100.0;
        labelDy = label.I32() / 100.0;
        rotation = label.I16() / 10.0;
        placement = label.U8();
        sizeFactor = label.U8() / 100.0;
    } else if (entries < 1) {
        return false;
    }

    geometry->id = recordsRead;
    geometry->chains.assign(1, Txyvalues());
    const uint8_t* entry = m_record.data() + vertexOffset;
    for (size_t i = 0; i < entries; ++i, entry += EntryBytes) {
        geometry->chains.back().push_back(
            {static_cast<double>(DecodeReal48(entry)), static_cast<double>(DecodeReal48(entry + 6))});
        // The flag on the last entry opens no chain, so no empty one is left at the end. Five
        // entries flagged at the third give chains of 3 and 2.
        if ((entry[12] & NodePenUp) && i + 1 < entries)
            geometry->chains.emplace_back();
    }
    return true;
}

// A failure sticks: later calls return false even if their own bytes went out.
bool ToldDra::Write(const void* bytes, int64_t count) {
    if (!m_file.WriteBytes(bytes, count))
        m_failed = true;
    return !m_failed;
}

bool ToldDra::WriteObject() {
    if (!m_writing || !geometry)
        return false;
    shapeRec& g = *geometry;
    const int recordKind = RecordKindOf(g.kind);
    size_t points = 0;
    for (const Txyvalues& chain : g.chains)
        points += chain.size();
    if (recordKind < 0 || points == 0)
        return false;
    // A point record holds one vertex; further points of the geometry are left out.
    if (g.kind == VecKind::Point)
        points = 1;

    uint8_t header[HeaderBytes] = {RecordVersion, static_cast<uint8_t>(recordKind)};
    PutExtents(header, g.minX, g.minY, g.maxX, g.maxY);
    // The id is settled first because an empty name copies it. Both stay filled after the call, so
    // the owner sets or clears them before the next object.
    if (id.empty())
        id = std::to_string(g.id);
    if (name.empty())
        name = id;

    const PayloadLayout layout = LayoutOf(g.kind);
    platform::ByteWriter idField;
    if (layout.hasId)
        WriteShortDrawingName(idField, id);
    // Room for the name in the long form: the 16-bit vertex offset must still reach the entries.
    const size_t fixedBytes = layout.nameAt + idField.Size() + 1 + 4;
    platform::ByteWriter nameField;
    if (platform::Utf8ToWindows1252(name).size() > LongestShortName)
        WriteLongDrawingName(nameField, name, UINT16_MAX - fixedBytes);
    else
        WriteShortDrawingName(nameField, name);

    platform::ByteWriter payload;
    switch (g.kind) {
    case VecKind::Point:
    case VecKind::Line:
    case VecKind::Polygon:
        payload.U8(StyleEscape);
        payload.U8(0);
        payload.I32(styleNumber);
        payload.Zeros(4);
        if (g.kind == VecKind::Point)
            payload.U8(1); // the placement byte; the label entry holds the real one
        break;
    case VecKind::Text: {
        payload.U8(static_cast<uint8_t>(styleNumber));
        payload.U8(flags);
        payload.U8(placement);
        uint8_t height[6];
        EncodeReal48(textHeight, height);
        payload.Raw(height, sizeof height);
        payload.I16(AngleTenths(rotation));
        break;
    }
    case VecKind::Arrow:
        payload.U8(static_cast<uint8_t>(styleNumber));
        payload.Zeros(2);
        break;
    default: // note
        payload.U8(static_cast<uint8_t>(styleNumber));
        payload.U8(0);
        payload.Raw(noteParameters.data(), noteParameters.size());
        payload.Zeros(5);
        break;
    }
    payload.Raw(nameField.Bytes().data(), nameField.Size());
    payload.Raw(idField.Bytes().data(), idField.Size());
    if (layout.hasLabel)
        payload.U8(0); // reserved
    const size_t vertexOffset = payload.Size();
    const int64_t recordLength = HeaderBytes + static_cast<int64_t>(vertexOffset) +
                                 static_cast<int64_t>((points + (layout.hasLabel ? 1 : 0)) * EntryBytes);
    // Refused before the first write, so the file still ends at a record boundary. A line of 4
    // points with vertexOffset 30 has 24 + 30 + 5 * 13 = 119 bytes.
    if (vertexOffset > UINT16_MAX || recordLength > INT32_MAX)
        return false;

    // The entries, chain after chain; the geometry's extent becomes that of the points.
    size_t written = 0;
    for (size_t c = 0; c < g.chains.size() && written < points; ++c) {
        const Txyvalues& chain = g.chains[c];
        const bool followed = std::any_of(g.chains.begin() + static_cast<ptrdiff_t>(c) + 1, g.chains.end(),
                                          [](const Txyvalues& next) { return !next.empty(); });
        for (size_t i = 0; i < chain.size() && written < points; ++i, ++written) {
            const TxyRec& point = chain[i];
            uint8_t entry[EntryBytes];
            EncodeReal48(point.x, entry);
            EncodeReal48(point.y, entry + 6);
            const bool last = i + 1 == chain.size() || written + 1 == points;
            // Chains of 3 and 2 points get the flags chain end, 0, part end, chain end, chain end.
            entry[12] = last && followed && written + 1 < points ? PartEndFlag
                        : i == 0 || last                         ? ChainEndFlag
                                                                 : 0;
            payload.Raw(entry, EntryBytes);
            if (written == 0)
                ResetExtents(g.minX, g.minY, g.maxX, g.maxY);
            GrowExtents(point.x, point.y, g.minX, g.minY, g.maxX, g.maxY);
        }
    }
    if (layout.hasLabel) {
        payload.I32(Rounded(labelDx * 100.0));
        payload.I32(Rounded(labelDy * 100.0));
        payload.I16(AngleTenths(rotation));
        payload.U8(placement);
        payload.U8(static_cast<uint8_t>(std::clamp(Rounded(sizeFactor * 100.0), 0, 255)));
        payload.U8(NodeLabelEntry);
    }
    // Drops the provisional box at the origin, which would otherwise stay in the file extents.
    if (recordsWritten == 0)
        ResetExtents(fileMinX, fileMinY, fileMaxX, fileMaxY);
    GrowExtents(g.minX, g.minY, fileMinX, fileMinY, fileMaxX, fileMaxY);
    GrowExtents(g.maxX, g.maxY, fileMinX, fileMinY, fileMaxX, fileMaxY);
    // Text, arrow, note and point records keep the extents the caller gave; lines and polygons get
    // those of their vertices.
    if (g.kind == VecKind::Line || g.kind == VecKind::Polygon)
        PutExtents(header, g.minX, g.minY, g.maxX, g.maxY);
    platform::WriteI32LE(header + 2, static_cast<int32_t>(recordLength));
    platform::WriteU16LE(header + 22, static_cast<uint16_t>(vertexOffset));
    if (!Write(header, HeaderBytes) || !Write(payload.Bytes().data(), static_cast<int64_t>(payload.Size())))
        return false;
    // Held at 65535: wrapping to 0 would make the next call reset the file extents and Finish skip
    // the final header.
    recordsWritten = static_cast<uint16_t>(std::min(recordsWritten + 1, LargestCount));
    return true;
}

void ToldDra::WriteHeader() {
    if (!m_writing)
        return;
    uint8_t header[HeaderBytes] = {RecordVersion, HeaderFlag};
    platform::WriteI32LE(header + 2, static_cast<int32_t>(HeaderBytes));
    PutExtents(header, fileMinX, fileMinY, fileMaxX, fileMaxY);
    platform::WriteU16LE(header + 22, recordsWritten);
    // The end is kept so that records go on being appended after the header is rewritten; on a new
    // file it moves up to 24.
    const int64_t end = m_file.Size();
    m_file.Seek(0);
    Write(header, HeaderBytes);
    m_file.Seek(std::max(end, HeaderBytes));
}

bool ToldDra::Finish() {
    // A reader gives true here, and a second call repeats the outcome of the first.
    if (!m_writing)
        return !m_failed;
    if (recordsWritten > 0)
        WriteHeader();
    m_writing = false;
    if (m_failed) {
        m_file.Abandon();
        return false;
    }
    m_failed = !m_file.Close();
    return !m_failed;
}

void ToldDra::Discard() {
    if (!m_writing)
        return;
    m_writing = false;
    m_failed = true;
    m_file.Abandon();
}

int32_t ToldDra::Alignment() const {
    switch (placement) {
    case 0:
        return VecAlign::Left;
    case 2:
        return VecAlign::Right;
    case 3:
        return VecAlign::Stretch;
    // SetAlignment writes 5 for curved, so a 6 does not survive a round trip through the two
    // methods.
    case 5:
    case 6:
        return VecAlign::Curved;
    default:
        return VecAlign::Centre;
    }
}

void ToldDra::SetAlignment(int32_t alignment) {
    switch (alignment) {
    case VecAlign::Left:
        placement = 0;
        break;
    case VecAlign::Right:
        placement = 2;
        break;
    case VecAlign::Stretch:
        placement = 3;
        break;
    case VecAlign::Curved:
        placement = 5;
        break;
    default: // centre and anything else
        placement = 1;
        break;
    }
}
