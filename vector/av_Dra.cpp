// SPDX-License-Identifier: GPL-3.0-or-later
#include "vector/av_Dra.h"

#include "base/NumberFormat.h"
#include "platform/ByteOrder.h"
#include "platform/FileSystem.h"
#include "platform/TextCodec.h"

#include <cstdlib>

namespace av_Dra {

namespace {

// Walks a drawing file record by record, filling a `TvecObject` from each record that is taken,
// and rewrites such files in the old variant. `CreateReader` picks the variant from the first
// bytes: either this class decodes the records or an owned `ToldDra` does. `ReadObject` steps by
// record length, notes where lines and rings lie, applies the box and passes the record to
// `DecodeRecord`, which fills the text fields and the geometry. The noted positions grow as the
// walk advances, so polygons built from shared edges depend on records being read in file order.
// `ConvertToOld` drives the same walk and shares the object's geometry with its writer.
constexpr int64_t HeaderBytes = NewerRecordHeader::Bytes;
constexpr uint8_t OldVariantMark = 240;
// Record kinds are the object kinds of the newer layer, and these header records.
constexpr int32_t RecordFileHeader = NewerDrawingMark;
constexpr int32_t RecordLastHeader = 103;

constexpr const char* ColumnBranch = "data field";

bool IsHeaderRecord(int32_t kind) {
    return kind >= RecordFileHeader && kind <= RecordLastHeader;
}

// Kinds whose text is read into the object's fields.
bool HasObjectText(int32_t kind) {
    return kind == VecKind::Point || kind == VecKind::Line || kind == VecKind::Polygon ||
           kind == VecKind::Text || kind == VecKind::EdgePolygon;
}

// The count sizes the allocation, so callers check it against the body first; each point takes 16
// bytes.
Txyvalues ReadPoints(platform::ByteReader& body, int32_t count) {
    Txyvalues points(static_cast<size_t>(count));
    for (TxyRec& point : points) {
        point.x = body.F64();
        point.y = body.F64();
    }
    return points;
}

// A count of items of the given size that fits what is left of the body.
bool ReadCount(platform::ByteReader& body, size_t itemBytes, int32_t& count) {
    // Dividing the remaining bytes avoids an overflowing product and keeps a damaged count from
    // causing a huge allocation. With 40 bytes left after the count, 16-byte items allow a count
    // of at most 2.
    count = body.I32();
    return !body.Overrun() && count >= 0 && static_cast<size_t>(count) <= body.Remaining() / itemBytes;
}

// Text that does not parse leaves the target alone, so a label field keeps the value it had after
// clearing.
void SetNumber(const std::string& text, double& target) {
    double value = 0;
    if (ParseReal(text, value))
        target = value;
}

} // namespace

std::unique_ptr<Tdra> Tdra::CreateReader(const std::string& path) {
    // The constructor is private, so `std::make_unique` could not be used here.
    std::unique_ptr<Tdra> reader(new Tdra());
    platform::FileHandle file(path, platform::OpenMode::Read);
    if (!file)
        return reader;
    // A negative length counts as 0; nothing is then read, `start` stays zero and the file matches
    // neither variant.
    const int64_t size = std::max<int64_t>(platform::HandleLength(file.Get()), 0);
    uint8_t start[HeaderBytes] = {};
    platform::ReadHandleAt(file.Get(), start, std::min(size, HeaderBytes), 0);
    // A file shorter than one header leaves zeros at the end of `start`, so the size is checked
    // along with the mark.
    if (platform::ReadI32LE(start + 4) == NewerDrawingMark && size >= HeaderBytes) {
        reader->m_file = std::move(file);
        reader->m_fileSize = size;
        NewerRecordHeader& header = reader->m_header;
        reader->ReadHeaderAt(0, header);
        reader->fileMinX = header.minX;
        reader->fileMinY = header.minY;
        reader->fileMaxX = header.maxX;
        reader->fileMaxY = header.maxY;
        std::string text;
        if (header.textLength != 0 && reader->ReadText(0, header, text))
            reader->LoadColumnDefinitions(text);
        // The walk starts right behind the file header's text, not at the header's length field:
        // 100 bytes of text put the first record at 148. A negative text length counts as 0.
        reader->m_recordPosition = HeaderBytes + std::max<int64_t>(header.textLength, 0);
        return reader;
    }
    // The handle is released before `ToldDra` is given the same path. `m_file` stays closed on
    // this way, which is how `IsNewerVariant` tells the variants apart.
    file.Reset();
    if (size > 0 && start[0] == OldVariantMark) {
        reader->m_delegate = ToldDra::CreateReader(path);
        reader->m_delegate->geometry = &reader->m_object.geometry;
        reader->fileMinX = reader->m_delegate->fileMinX;
        reader->fileMinY = reader->m_delegate->fileMinY;
        reader->fileMaxX = reader->m_delegate->fileMaxX;
        reader->fileMaxY = reader->m_delegate->fileMaxY;
    }
    return reader;
}

Tdra::~Tdra() = default;

bool Tdra::ReadAt(int64_t position, void* buffer, int64_t count) const {
    // Comparing with the bytes left after the position cannot overflow, whereas position + count
    // could. A position past the end makes the difference negative and fails for every count.
    return count >= 0 && position >= 0 && count <= m_fileSize - position &&
           platform::ReadHandleAt(m_file.Get(), buffer, count, position) == count;
}

bool Tdra::ReadHeaderAt(int64_t position, NewerRecordHeader& header) const {
    uint8_t bytes[HeaderBytes];
    if (!ReadAt(position, bytes, HeaderBytes))
        return false;
    header = NewerRecordHeader::Decode(bytes);
    return true;
}

bool Tdra::ReadText(int64_t position, const NewerRecordHeader& header, std::string& text) const {
    if (!header.TextFits())
        return false;
    std::string bytes(static_cast<size_t>(header.textLength), '\0');
    if (!ReadAt(position + HeaderBytes, bytes.data(), header.textLength))
        return false;
    text = platform::DecodeTextBytes(bytes);
    return true;
}

bool Tdra::ReadBody(int64_t position, const NewerRecordHeader& header, std::vector<uint8_t>& body) const {
    // The tests run in this order so that the body size below cannot go negative. A record of 100
    // bytes with 20 bytes of text has a body of 100 - 48 - 20 = 32 bytes.
    if (header.length < HeaderBytes || header.textLength < 0 ||
        header.textLength > header.length - HeaderBytes)
        return false;
    body.resize(static_cast<size_t>(header.length - HeaderBytes - header.textLength));
    return ReadAt(position + HeaderBytes + header.textLength, body.data(), static_cast<int64_t>(body.size()));
}

void Tdra::ClearObject(TvecObject& object) {
    object.Clear();
    m_objectText.Clear();
}

bool Tdra::ReadObject(TvecObject& object, double x1, double y1, double x2, double y2) {
    ClearObject(object);
    if (m_delegate)
        return ReadDelegate(object, x1, y1, x2, y2);
    if (!m_file)
        return false;
    const Ttrig& trig = SharedTrig();
    // At least one whole header must remain; a shorter tail ends the walk.
    while (m_recordPosition <= m_fileSize - HeaderBytes) {
        const int64_t position = m_recordPosition;
        NewerRecordHeader& header = m_header;
        // Without a length that reaches past its own header and stays in the file there is no
        // next record to go on from.
        if (!ReadHeaderAt(position, header) || header.length < HeaderBytes ||
            header.length > m_fileSize - position) {
            // Moving to the end makes each later call return false at once instead of meeting the
            // same broken record again.
            m_recordPosition = m_fileSize;
            return false;
        }
        // Set before the record is examined, so every way out of this pass goes on with the next
        // record; `position` keeps the start of the current one for decoding.
        m_recordPosition = position + header.length;
        // Noted before the box test, so a polygon inside the box can use edges outside it. Lines
        // and rings share one map, and `emplace` keeps the first position when an id comes again.
        if (header.kind == VecKind::Line || header.kind == VecKind::Edge)
            m_edges.emplace(header.id, position);
        // A ring is no object of its own; `BuildRingChain` reads it when a polygon refers to it.
        if (header.kind == VecKind::Edge)
            continue;
        // The equal-x test comes first and also serves `ReadNextInto`, which passes four zeros to
        // take every extent.
        const bool taken =
            x1 == x2 || fileMinX == fileMaxX ||
            trig.BoxesOverlap(header.minX, header.minY, header.maxX, header.maxY, x1, y1, x2, y2);
        if (!taken)
            continue;
        if (DecodeRecord(object, position, header))
            return true;
        // `DecodeRecord` may fail after filling part of the object, so it is emptied before the
        // next record is tried.
        ClearObject(object);
    }
    return false;
}

bool Tdra::ReadDelegate(TvecObject& object, double x1, double y1, double x2, double y2) {
    ToldDra& old = *m_delegate;
    // Taken before the read, which moves the old reader on.
    m_recordPosition = old.Position();
    // The old reader writes its points straight into the caller's object, so the pointer is set
    // again on each call, as the object may differ from the last one.
    old.geometry = &object.geometry;
    const bool read = old.ReadObject(x1, y1, x2, y2);
    object.SetCaption(old.name);
    object.idText = old.id;
    object.baseNumber = old.styleNumber;
    object.labelX = old.labelDx;
    object.labelY = old.labelDy;
    // With placement 3 the tip keeps its cleared value; otherwise it takes the label offset.
    if (old.placement != 3) {
        object.tipX = old.labelDx;
        object.tipY = old.labelDy;
    }
    // The text settings of the record, so that texts keep their size and angle.
    object.labelRotation = old.rotation;
    object.textHeight = old.textHeight;
    object.horizontalAlignment = old.Alignment();
    return read;
}

bool Tdra::DecodeRecord(TvecObject& object, int64_t position, const NewerRecordHeader& header) {
    std::string text;
    if (header.textLength != 0 && !ReadText(position, header, text))
        return false;
    // Header records need their text but no body. They declare columns and give false, which sends
    // `ReadObject` on to the next record.
    if (IsHeaderRecord(header.kind)) {
        LoadColumnDefinitions(text);
        return false;
    }
    std::vector<uint8_t> bytes;
    if (!ReadBody(position, header, bytes))
        return false;
    m_objectText.LoadRootText(text);
    if (HasObjectText(header.kind))
        ApplyText(object);
    object.SetId(header.id);
    object.SetKind(header.kind);
    object.geometry.minX = header.minX;
    object.geometry.minY = header.minY;
    object.geometry.maxX = header.maxX;
    object.geometry.maxY = header.maxY;

    platform::ByteReader body(bytes);
    int32_t count = 0;
    switch (header.kind) {
    case VecKind::Point:
        // `ReadPoints` does no check of its own, and a point record has no count to test.
        if (body.Remaining() < 16)
            return false;
        object.geometry.chains.push_back(ReadPoints(body, 1));
        return true;
    case VecKind::Line:
    case VecKind::Text:
        if (!ReadCount(body, 16, count))
            return false;
        object.geometry.chains.push_back(ReadPoints(body, count));
        return true;
    case VecKind::Polygon: {
        int32_t rings = 0;
        // Each ring starts with its own 4-byte count, so the ring count cannot exceed the
        // remaining bytes / 4; the points of each ring are checked in turn below.
        if (!ReadCount(body, 4, rings))
            return false;
        for (int32_t ring = 0; ring < rings; ++ring) {
            if (!ReadCount(body, 16, count))
                return false;
            object.geometry.chains.push_back(ReadPoints(body, count));
        }
        return true;
    }
    case VecKind::EdgePolygon: {
        if (!ReadCount(body, 4, count))
            return false;
        TiList rings(static_cast<size_t>(count));
        for (int32_t& ring : rings)
            ring = body.I32();
        // One empty chain per ring is made first, because `BuildRingChain` fills its chain by
        // index.
        object.geometry.chains.assign(rings.size(), Txyvalues());
        // Edges may be shared, but a polygon that would hold more than twice the points the file
        // stores repeats its edges without end: damage, not a polygon.
        int64_t pointBudget = m_fileSize / 8;
        // All rings draw on the same budget. A point takes 16 bytes, so a file of 1600 bytes
        // stores at most 100 points and the budget is 1600 / 8 = 200.
        for (size_t i = 0; i < rings.size(); ++i)
            if (!BuildRingChain(object, rings[i], i, pointBudget))
                return false;
        // Callers see an ordinary polygon, since its edges are now joined into chains.
        object.SetKind(VecKind::Polygon);
        return true;
    }
    case VecKind::Raster: {
        TvecRaster& raster = object.raster;
        raster.width = body.I32();
        raster.height = body.I32();
        raster.bitsPerPixel = body.I32();
        raster.rowLength = body.I32();
        // Rows are padded to whole 32-bit words: 10 pixels of 24 bits are 240 bits, (240 + 31) /
        // 32 = 8 words, so 32 bytes. The 64-bit product keeps a large width from overflowing
        // before the checks below.
        const int64_t rowBytes = (static_cast<int64_t>(raster.width) * raster.bitsPerPixel + 31) / 32 * 4;
        // A stored row may be longer than the pixels need, but not shorter, and all rows must lie
        // within the body.
        const bool fits =
            !body.Overrun() && raster.width >= 0 && raster.height >= 0 &&
            (raster.bitsPerPixel == 1 || raster.bitsPerPixel == 8 || raster.bitsPerPixel == 24) &&
            raster.rowLength % 4 == 0 && raster.rowLength >= rowBytes &&
            static_cast<int64_t>(raster.rowLength) * raster.height <= static_cast<int64_t>(body.Remaining());
        if (!fits)
            return false;
        // The pixels stay in the file. Four 4-byte fields precede them, so a record at 1000 with
        // 20 bytes of text has its rows at 1000 + 48 + 20 + 16 = 1084.
        raster.bitmapFile = m_file.Get();
        raster.bitmapPosition =
            position + HeaderBytes + header.textLength + static_cast<int64_t>(body.Position());
        return true;
    }
    case VecKind::Grid: {
        TvecRaster& grid = object.raster;
        grid.columns = body.I32();
        grid.rows = body.I32();
        grid.cellSize = body.I32();
        body.Raw(grid.gridValue.data(), grid.gridValue.size());
        // The cell size may be negative and its magnitude is the byte count. Widening first
        // matters for the smallest 32-bit value, whose magnitude does not fit 32 bits.
        const int64_t cellBytes = std::llabs(static_cast<int64_t>(grid.cellSize));
        // The zero test stands before the division that relies on it. With 1000 bytes left and
        // 4-byte cells, at most 250 cells are accepted.
        const bool fits = !body.Overrun() && grid.columns >= 0 && grid.rows >= 0 && cellBytes > 0 &&
                          static_cast<int64_t>(grid.columns) * grid.rows <=
                              static_cast<int64_t>(body.Remaining()) / cellBytes;
        if (!fits)
            return false;
        grid.gridFile = m_file.Get();
        grid.gridPosition =
            position + HeaderBytes + header.textLength + static_cast<int64_t>(body.Position());
        return true;
    }
    default:
        return false;
    }
}

void Tdra::ApplyText(TvecObject& object) {
    // A record that names no value of a column gives it the column's default, never the value of
    // the object read before it.
    for (size_t i = 0; i < m_values.size(); ++i) {
        const TcolumnRec* column = m_columns.Column(static_cast<int>(i));
        m_values[i] = column ? column->defaultValue : TVariant();
    }
    const TstringBranch& root = m_objectText.Root();
    for (int b = 0; b < root.ChildCount(); ++b) {
        const TstringBranch& group = *root.Child(b);
        // Group names match in any ASCII case, while the keys and alignment words below are
        // compared as the tree returns them. Unknown groups, keys and words change nothing.
        const std::string groupName = platform::LowerAscii(group.name);
        for (int k = 0; k < group.keys.Count(); ++k) {
            const std::string key = group.keys.KeyAt(k);
            const std::string value = group.keys.ValueAt(k);
            if (groupName == "object") {
                if (key == "caption")
                    object.SetCaption(value);
                else if (key == "id")
                    object.idText = value;
                else if (key == "feature")
                    object.SetBase(value);
            } else if (groupName == "label") {
                if (key == "x")
                    SetNumber(value, object.labelX);
                else if (key == "y")
                    SetNumber(value, object.labelY);
                else if (key == "tipx")
                    SetNumber(value, object.tipX);
                else if (key == "tipy")
                    SetNumber(value, object.tipY);
                else if (key == "rotation")
                    SetNumber(value, object.labelRotation);
                else if (key == "hjustify") {
                    if (value == "left")
                        object.horizontalAlignment = VecAlign::Left;
                    else if (value == "right")
                        object.horizontalAlignment = VecAlign::Right;
                    else if (value == "stretch")
                        object.horizontalAlignment = VecAlign::Stretch;
                    else if (value == "curved")
                        object.horizontalAlignment = VecAlign::Curved;
                } else if (key == "vjustify") {
                    if (value == "top")
                        object.verticalAlignment = VecAlign::Top;
                    else if (value == "centre")
                        object.verticalAlignment = VecAlign::Centre;
                }
            } else if (groupName == "text") {
                if (key == "height")
                    SetNumber(value, object.textHeight);
            } else if (groupName == "data") {
                const int column = m_columns.IndexOfName(key);
                // A key that names no declared column is passed over, and the size test keeps the
                // index inside `m_values`.
                if (column >= 0 && static_cast<size_t>(column) < m_values.size())
                    m_values[static_cast<size_t>(column)] = m_columns.TextToValue(column, value);
            }
        }
    }
}

// Resolves two levels of reference: the ring record lists edge ids, and each edge's line record
// holds the points that are joined to the chain. False on the first id not found or record that
// does not fit, which makes the caller drop the whole polygon.
bool Tdra::BuildRingChain(TvecObject& object, int32_t ringId, size_t chain, int64_t& pointBudget) {
    const auto ring = m_edges.find(ringId);
    if (ring == m_edges.end())
        return false;
    NewerRecordHeader header;
    std::vector<uint8_t> bytes;
    if (!ReadHeaderAt(ring->second, header) || !ReadBody(ring->second, header, bytes))
        return false;
    platform::ByteReader body(bytes);
    body.I32(); // the ring's flag word
    int32_t count = 0;
    if (!ReadCount(body, 4, count))
        return false;
    // The ids are copied out because `header` and `bytes` are reused for each edge below.
    TiList edges(static_cast<size_t>(count));
    for (int32_t& edge : edges)
        edge = body.I32();
    Txyvalues& target = object.geometry.chains[chain];
    for (const int32_t edgeId : edges) {
        // This value has no positive counterpart in 32 bits, so `std::abs` would be undefined for
        // it.
        if (edgeId == INT32_MIN)
            return false;
        // The sign carries the direction, not the identity: -7 looks up edge 7 and passes true as
        // the last argument of `AppendChain`.
        const auto edge = m_edges.find(std::abs(edgeId));
        if (edge == m_edges.end())
            return false;
        if (!ReadHeaderAt(edge->second, header) || !ReadBody(edge->second, header, bytes))
            return false;
        platform::ByteReader points(bytes);
        int32_t pointCount = 0;
        if (!ReadCount(points, 16, pointCount))
            return false;
        // Charged before the points are read, so an exhausted budget stops the work early. From
        // 200, edges of 120 and 90 points leave 80 and then -10, which fails.
        pointBudget -= pointCount;
        if (pointBudget < 0)
            return false;
        m_chainFactory.AppendChain(target, ReadPoints(points, pointCount), edgeId < 0);
    }
    return true;
}

void Tdra::LoadColumnDefinitions(const std::string& text) {
    m_headerTree.LoadRootText(text);
    const TstringBranch& root = m_headerTree.Root();
    for (int b = 0; b < root.ChildCount(); ++b) {
        const TstringBranch& fields = *root.Child(b);
        if (platform::LowerAscii(fields.name) != ColumnBranch)
            continue;
        // Each "data field" branch replaces the columns declared before it; a text without one
        // leaves them as they are.
        m_columns.Clear();
        m_columnNames.clear();
        for (int j = 0; j < fields.ChildCount(); ++j) {
            const TstringBranch& column = *fields.Child(j);
            m_columnNames.push_back(column.name);
            // The list grows first so that column j exists when its definition is parsed.
            m_columns.SetCount(j + 1);
            const std::string pairs = column.keys.CommaText();
            // The branch name becomes the first pair: "Depth" with the pairs "k=v" gives
            // "name=Depth,k=v", and without pairs just "name=Depth".
            m_columns.ParseDefinition(j, "name=" + column.name + (pairs.empty() ? "" : "," + pairs));
        }
        // `ApplyText` fills as many values as this vector holds, so its size has to follow the
        // column count.
        m_values.assign(static_cast<size_t>(m_columns.Count()), TVariant());
    }
}

bool Tdra::ConvertToOld(const std::string& source, const std::string& target) {
    std::unique_ptr<Tdra> reader = CreateReader(source);
    if (reader->IsOldVariant()) {
        // Lets go of the source before it is copied.
        reader.reset();
        // Source and target are the same file and already in the old variant, so there is nothing
        // to copy.
        if (platform::NativePath(source) == platform::NativePath(target))
            return true;
        return platform::CopyFileReplacing(source, target);
    }
    if (!reader->IsNewerVariant())
        return false;
    std::unique_ptr<ToldDra> writer = ToldDra::CreateWriter(target);
    if (!writer->IsOpen())
        return false;
    TvecObject& object = reader->Object();
    // Set once for the whole loop: the writer points at the geometry that each `ReadNextObject`
    // refills, so no points are copied between the two.
    writer->geometry = &object.geometry;
    while (reader->ReadNextObject()) {
        writer->name = object.GetCaption();
        writer->id = object.GetIdText();
        int32_t style = 0;
        // A base text that is no integer gives style 0: "12" becomes 12, "road" becomes 0.
        writer->styleNumber = ParseInteger(object.GetBase(), style) ? style : 0;
        writer->rotation = object.labelRotation;
        writer->labelDx = object.labelX;
        writer->labelDy = object.labelY;
        writer->textHeight = object.textHeight;
        writer->SetAlignment(object.horizontalAlignment);
        writer->WriteObject();
    }
    // The reader still has the source open; on this system the new file can take its name.
    return writer->Finish();
}

} // namespace av_Dra
