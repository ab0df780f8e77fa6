// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/av_SHP.h"

#include "base/bbase.h"
#include "data/ad_base.h"
#include "geometry/ag_Chain.h"
#include "platform/FileSystem.h"

#include <algorithm>
#include <cmath>

namespace {

// Reads and writes shapefiles together with their dBase table. A reader checks the header, then
// `ReadObject` takes records through `NextRecord` and hands out points and polyline parts one by
// one; `m_inRecord` and `m_nextPart` hold the place between calls, and `m_row` the matching table
// row. A writer stages its files with provisional headers, `WriteObject` buffers records and index
// entries and adds the table row, and `Finish` writes the final headers and puts the files in
// place. The caller must set `geometry` before reading or writing objects. A write fault is
// remembered in `m_failed` and makes `Finish` give up the whole set.
constexpr double FarCoordinate = 1e12;
// Written records are handed to the file in pieces of about this size.
constexpr size_t FlushBytes = 1 << 20;

constexpr int32_t KindPoint = 1;
constexpr int32_t KindLine = 2;
constexpr int32_t KindPolygon = 6;

// Members of the set of files a writer puts in place together.
constexpr int MainMember = 0;
// `Create` compares these numbers with what `Add` returns, so the main file must be added first
// and the index second.
constexpr int IndexMember = 1;

// A coordinate of exactly 1e12 still passes. `ReadObject` asks this of point and multipoint
// records and skips the points that fail.
bool UsablePoint(const TxyRec& point) {
    return std::isfinite(point.x) && std::isfinite(point.y) && std::fabs(point.x) <= FarCoordinate &&
           std::fabs(point.y) <= FarCoordinate;
}

// Only the x values decide: equal ones mean that no box filter applies, whatever the y values are.
bool NoBox(double x1, double x2) {
    return x1 == x2;
}

// Points on the edge count as inside. The corners must be in order: with x1 above x2 every point
// would be outside.
bool PointOutside(const TxyRec& p, double x1, double y1, double x2, double y2) {
    return p.x < x1 || p.x > x2 || p.y < y1 || p.y > y2;
}

// Boxes that merely touch still meet: a maxX of 10 against an x1 of 10 is not outside.
bool BoxOutside(const shape::Box& b, double x1, double y1, double x2, double y2) {
    return b.maxX < x1 || b.minX > x2 || b.maxY < y1 || b.minY > y2;
}

// `NullShape` doubles as the answer "cannot be written as a shape"; `WriteObject` relies on it
// when the first object has to choose the type of the file.
int32_t ShapeTypeOfKind(int32_t kind) {
    switch (kind) {
    case KindPoint:
        return shape::PointShape;
    case KindLine:
        return shape::PolyLineShape;
    case KindPolygon:
        return shape::PolygonShape;
    default:
        return shape::NullShape;
    }
}

// The dBase letter of a column of the model.
char LetterOf(const TcolumnRec& column) {
    // A letter the column already carries wins over the one its type would give.
    if (column.letter != '\0') {
        return column.letter;
    }
    switch (column.type) {
    case ColumnTypeShortInteger:
    case ColumnTypeInteger:
    case ColumnTypeUnsigned:
    case ColumnTypeDecimal:
    case ColumnTypePercent:
    case ColumnTypeAngle:
        return 'N';
    case ColumnTypeYesNo:
        return 'L';
    case ColumnTypeDate:
        return 'D';
    default:
        return 'C';
    }
}

// One box and one `any` flag run through all chains, so the bounds cover the whole geometry and
// not just its last chain.
void SetChainBounds(shapeRec& geometry) {
    bool any = false;
    shape::Box box;
    for (const Txyvalues& chain : geometry.chains) {
        for (const TxyRec& p : chain) {
            shape::Widen(box, any, {p.x, p.y, p.x, p.y});
        }
    }
    geometry.minX = box.minX;
    geometry.minY = box.minY;
    geometry.maxX = box.maxX;
    geometry.maxY = box.maxY;
}

} // namespace

// The reader is returned even when opening failed; `m_ended` is then set and `ReadObject` gives
// false at once.
std::unique_ptr<Tshp> Tshp::CreateReader(const std::string& path) {
    std::unique_ptr<Tshp> reader(new Tshp());
    reader->OpenFile(path);
    return reader;
}

// As with the reader, a failed start still returns an object; `m_writing` or `m_failed` then makes
// `WriteObject` give false.
std::unique_ptr<Tshp> Tshp::CreateWriter(const std::string& path, const Tcolumns* columns, int32_t outputKind,
                                         bool noTable) {
    std::unique_ptr<Tshp> writer(new Tshp());
    writer->Create(path, columns, outputKind, noTable);
    return writer;
}

// A writer that was not finished is finished here, but the result is lost; call `Finish` to learn
// whether the files were put in place.
Tshp::~Tshp() {
    if (m_writing) {
        Finish();
    }
}

// Ends the reading for good, as `ReadObject` loops only while `m_ended` is false. The result is
// false so that callers can return it directly.
bool Tshp::Fail(const std::string& fault) {
    m_error = FileNameOf(m_path) + ": " + fault;
    m_ended = true;
    return false;
}

bool Tshp::OpenFile(const std::string& path) {
    m_path = path;
    if (!m_main.Open(path)) {
        m_ended = true;
        return false;
    }
    std::array<uint8_t, shape::HeaderBytes> bytes{};
    if (!m_main.ReadBytes(bytes.data(), shape::HeaderBytes) || !shape::ParseHeader(bytes).isShapefile) {
        return Fail("not a shapefile");
    }
    m_bounds = shape::ParseHeader(bytes).box;
    const std::string table = shape::CompanionPath(path, "dbf");
    // The table is optional: without it the shapes are still read, no column name is known, and id
    // text and caption stay empty.
    if (FileIsThere(table) && m_table.OpenTableFile(table)) {
        for (int column = 0; column < m_table.FieldTotal(); ++column) {
            m_columnNames.push_back(m_table.FieldName(column));
        }
    }
    return true;
}

namespace {

// Case is ignored and the first match wins; -1 stands for no such column and later yields empty
// texts.
int ColumnByName(const std::vector<std::string>& names, const std::string& name) {
    for (size_t i = 0; i < names.size(); ++i) {
        if (UpperText(names[i]) == UpperText(name)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

} // namespace

// Works only after the file is open, since the column names are collected then.
void Tshp::SetIdColumn(const std::string& name) {
    m_idColumn = ColumnByName(m_columnNames, name);
}

void Tshp::SetCaptionColumn(const std::string& name) {
    m_captionColumn = ColumnByName(m_columnNames, name);
}

// A column or row outside the table gives a default value instead of reaching into the table.
TVariant Tshp::FieldValue(int column) {
    TVariant value;
    if (m_table.IsOpen() && column >= 0 && column < m_table.FieldTotal() && m_row >= 0 &&
        m_row < m_table.RecordTotal()) {
        m_table.FieldAsValue(column, m_row, value);
    }
    return value;
}

// Both texts are set anew for each object, so a missing row or column clears what the previous
// object left.
void Tshp::TakeRowTexts() {
    const bool haveRow = m_table.IsOpen() && m_row >= 0 && m_row < m_table.RecordTotal();
    idText = haveRow && m_idColumn >= 0 ? m_table.FieldAsText(m_idColumn, m_row) : std::string();
    caption = haveRow && m_captionColumn >= 0 ? m_table.FieldAsText(m_captionColumn, m_row) : std::string();
}

// Reads the next record's content into memory, after checking that the file holds it.
bool Tshp::NextRecord() {
    const int64_t start = m_main.Position();
    // Too few bytes for another record header is the normal end of the file, so no error text is
    // set.
    if (start + shape::RecordHeaderBytes > m_main.Size()) {
        m_ended = true;
        return false;
    }
    uint8_t head[shape::RecordHeaderBytes];
    m_main.ReadBytes(head, shape::RecordHeaderBytes);
    const shape::RecordHeader header = shape::ParseRecordHeader(head);
    const std::string which = "record " + std::to_string(header.number) + " at byte " + std::to_string(start);
    // The length is checked before the buffer is sized, so a damaged one cannot ask for memory the
    // file does not back: 1000 bytes claimed with 300 left ends the reading. The least is 4
    // because the content starts with its shape type.
    if (header.contentBytes < 4 || header.contentBytes > m_main.Size() - m_main.Position()) {
        return Fail(which + " runs past the end of the file");
    }
    m_content.resize(static_cast<size_t>(header.contentBytes));
    m_main.ReadBytes(m_content.data(), header.contentBytes);
    std::string fault;
    if (!m_record.Parse(m_content, fault)) {
        return Fail(which + ": " + fault);
    }
    m_recordNumber = header.number;
    // Rows are counted by records read, not by the number in the record header. Records that
    // `ReadObject` later passes over count too, which keeps table and shapes in step.
    ++m_row;
    m_nextPart = 0;
    return true;
}

bool Tshp::ReadObject(double x1, double y1, double x2, double y2) {
    if (geometry == nullptr || m_writing) {
        return false;
    }
    const bool all = NoBox(x1, x2);
    while (!m_ended) {
        // When the previous call left points or parts over, the same record goes on and no new one
        // is loaded.
        if (!m_inRecord) {
            if (!NextRecord()) {
                return false;
            }
            m_inRecord = true;
        }
        const shape::Family family = m_record.ShapeFamily();
        geometry->chains.clear();
        geometry->id = m_recordNumber;
        if (family == shape::Family::MultiPatch) {
            return Fail("record " + std::to_string(m_recordNumber) + " is a multipatch, which is not read");
        }
        if (family == shape::Family::Point || family == shape::Family::MultiPoint) {
            // The box of a multipoint is tested once, before its first point. A single point goes
            // straight to the point test below.
            if (m_nextPart == 0 && family == shape::Family::MultiPoint && !all &&
                BoxOutside(m_record.Bounds(), x1, y1, x2, y2)) {
                m_inRecord = false;
                continue;
            }
            while (m_nextPart < m_record.PointCount()) {
                const TxyRec point = m_record.Point(m_nextPart++);
                if (!UsablePoint(point) || (!all && PointOutside(point, x1, y1, x2, y2))) {
                    continue;
                }
                geometry->kind = KindPoint;
                geometry->chains.push_back({point});
                // The record stays open while points remain, so a multipoint of three usable
                // points gives three objects with the same id and table row.
                m_inRecord = m_nextPart < m_record.PointCount();
                SetChainBounds(*geometry);
                TakeRowTexts();
                return true;
            }
            // No further point was wanted; without this the loop would come back to the used-up
            // record for ever.
            m_inRecord = false;
            continue;
        }
        if (family == shape::Family::Other || (!all && BoxOutside(m_record.Bounds(), x1, y1, x2, y2))) {
            m_inRecord = false;
            continue;
        }
        if (family == shape::Family::Polygon) {
            // All rings stay together in one object, unlike the parts of a polyline, because holes
            // mean nothing without the ring around them.
            geometry->kind = KindPolygon;
            for (int32_t part = 0; part < m_record.PartCount(); ++part) {
                Txyvalues chain;
                chain.reserve(static_cast<size_t>(m_record.PartEnd(part) - m_record.PartStart(part)));
                for (int32_t i = m_record.PartStart(part); i < m_record.PartEnd(part); ++i) {
                    chain.push_back(m_record.Point(i));
                }
                geometry->chains.push_back(std::move(chain));
            }
            m_inRecord = false;
            SetChainBounds(*geometry);
            TakeRowTexts();
            return true;
        }
        // A polyline: each part that meets the box is an object of its own.
        while (m_nextPart < m_record.PartCount()) {
            const int32_t part = m_nextPart++;
            Txyvalues chain;
            shape::Box box;
            bool any = false;
            for (int32_t i = m_record.PartStart(part); i < m_record.PartEnd(part); ++i) {
                const TxyRec p = m_record.Point(i);
                chain.push_back(p);
                shape::Widen(box, any, {p.x, p.y, p.x, p.y});
            }
            // The record's box spans all parts, so it may meet the search box while this part does
            // not; hence the test against the part's own box.
            if (chain.empty() || (!all && BoxOutside(box, x1, y1, x2, y2))) {
                continue;
            }
            geometry->kind = KindLine;
            geometry->chains.push_back(std::move(chain));
            m_inRecord = m_nextPart < m_record.PartCount();
            SetChainBounds(*geometry);
            TakeRowTexts();
            return true;
        }
        m_inRecord = false;
    }
    return false;
}

// False means that the main file or index could not be staged. A table that cannot be made still
// gives true but sets `m_failed`, so `WriteObject` reports false and `Finish` abandons the set.
bool Tshp::Create(const std::string& path, const Tcolumns* columns, int32_t outputKind, bool noTable) {
    m_path = path;
    m_outputKind = outputKind;
    m_shapeType = ShapeTypeOfKind(outputKind);
    // The main file, its index and its table are written beside their targets and put in place
    // together, all or none.
    if (m_files.Add(path) != MainMember || m_files.Add(shape::CompanionPath(path, "shx")) != IndexMember) {
        m_files.Abandon();
        m_error = FileNameOf(path) + ": the file cannot be made";
        return false;
    }
    m_writing = true;
    // This header only reserves the room before the first record; lengths, bounds and perhaps the
    // shape type are known only in `Finish`, which writes over it.
    const auto header = shape::MakeHeader(m_shapeType, shape::HeaderBytes, {});
    if (!platform::WriteHandle(m_files.Handle(MainMember), header.data(), shape::HeaderBytes) ||
        !platform::WriteHandle(m_files.Handle(IndexMember), header.data(), shape::HeaderBytes)) {
        m_failed = true;
    }
    // `noTable` counts only without a column model; given columns always ask for a table.
    if (noTable && columns == nullptr) {
        return true;
    }
    const std::string tablePath = shape::CompanionPath(path, "dbf");
    const int tableMember = m_files.Add(tablePath);
    // The table says its code page twice, in its header and in a ".cpg" beside it, as other
    // programs look for either.
    const int codePageMember = tableMember < 0 ? -1 : m_files.Add(shape::CompanionPath(path, "cpg"));
    if (codePageMember < 0) {
        m_failed = true;
        m_error = FileNameOf(tablePath) + ": the table cannot be made";
        return true;
    }
    ad_DBF::TdbfMake make;
    if (columns != nullptr && columns->Count() > 0) {
        for (int i = 0; i < columns->Count(); ++i) {
            const TcolumnRec* column = columns->Column(i);
            const char letter = LetterOf(*column);
            // The column's own width comes first, then the default of its type, then 12 or 40.
            // Logicals and dates have fixed widths, and a width of 300 is cut to 254.
            int width = column->width > 0 ? column->width : Tcolumns::DefaultWidth(column->type);
            if (letter == 'L') {
                width = 1;
            } else if (letter == 'D') {
                width = 8;
            } else if (width <= 0) {
                width = letter == 'N' ? 12 : 40;
            }
            make.AddFieldLine(column->name, letter, std::min(width, 254),
                              letter == 'N' ? column->decimals : 0);
        }
        m_ownColumns = true;
    } else {
        // `WriteTable` fills these four by position, 0 to 3, so their order must match there.
        make.AddFieldLine("AREA", 'N', 12, 3);
        make.AddFieldLine("PERIMETER", 'N', 12, 3);
        make.AddFieldLine("ID", 'C', 25, 0);
        make.AddFieldLine("CAPTION", 'C', 40, 0);
    }
    const std::string tableTemporary = m_files.TemporaryPath(tableMember);
    const std::string codePageName = CpgTextOf(TableCodePage::Windows1252);
    // The order matters: the table is made, its language byte set, and only then is it opened to
    // take rows. The first step that fails stops the rest.
    m_hasTable = make.WriteTable(tableTemporary) &&
                 SetDbfLanguageDriver(tableTemporary, LanguageDriverOf(TableCodePage::Windows1252)) &&
                 m_table.OpenTableFile(tableTemporary) &&
                 platform::WriteHandle(m_files.Handle(codePageMember), codePageName.data(),
                                       static_cast<int64_t>(codePageName.size()));
    if (!m_hasTable) {
        m_failed = true;
        m_error = FileNameOf(tablePath) + ": the table cannot be made";
    }
    return true;
}

void Tshp::WriteTable(const std::vector<Txyvalues>& parts) {
    // Each written record gets a row, even if its values are missing; a row left out would shift
    // all later ones against the shapes.
    const int32_t row = m_table.AddBlankRecord();
    if (row < 0) {
        m_failed = true;
        return;
    }
    if (m_ownColumns) {
        // Values go by position: with five columns and three values the last two fields stay
        // blank, and surplus values are ignored.
        for (int column = 0;
             column < m_table.FieldTotal() && column < static_cast<int>(attributeValues.size()); ++column) {
            try {
                m_table.PutValue(column, row, attributeValues[static_cast<size_t>(column)]);
            } catch (const TVariantError&) {
                // A value the column cannot hold leaves the field blank.
            }
        }
        return;
    }
    double area = 0;
    double length = 0;
    if (geometry->kind != KindPoint) {
        TpolyXyValues chains(parts.begin(), parts.end());
        Txy measure;
        measure.SetChains(&chains);
        // The sign of the area is dropped, and lines get 0.
        area = geometry->kind == KindPolygon ? std::fabs(measure.Area) : 0;
        length = measure.Perimeter;
    }
    m_table.PutReal(0, row, area);
    m_table.PutReal(1, row, length);
    // `m_recordsWritten` has already been raised for this record, so the first object without an
    // id text gets "1".
    if (!m_table.PutText(2, row, idText.empty() ? std::to_string(m_recordsWritten) : idText) ||
        !m_table.PutText(3, row, caption)) {
        m_failed = true;
    }
}

bool Tshp::WriteObject() {
    if (!m_writing || geometry == nullptr) {
        return false;
    }
    const int32_t kind = geometry->kind;
    // A writer made with kind 0 takes its type from the first object that has one. From then on
    // objects of another kind are refused, as the file has a single shape type.
    if (m_outputKind == 0 && ShapeTypeOfKind(kind) != shape::NullShape) {
        m_outputKind = kind;
        m_shapeType = ShapeTypeOfKind(kind);
    }
    if (kind != m_outputKind) {
        return false;
    }
    std::vector<Txyvalues> parts;
    for (const Txyvalues& chain : geometry->chains) {
        if (!chain.empty()) {
            parts.push_back(chain);
        }
        // A point record holds one point: the first of the first chain that is not empty. The rest
        // is left out.
        if (kind == KindPoint && !parts.empty()) {
            parts.front().resize(1);
            break;
        }
    }
    if (parts.empty()) {
        return false;
    }
    // The rings are turned in the copy, so the caller's geometry keeps its order; it must happen
    // before the record is built from `parts`.
    if (m_shapeType == shape::PolygonShape) {
        shape::OrientRings(parts);
    }
    const shape::Box box = shape::BoxOf(parts);
    shape::Widen(m_bounds, m_anyBounds, box);
    ++m_recordsWritten;
    // `m_mainLength` counts flushed and still buffered bytes alike, so the offset is the record's
    // place in the finished file. A buffer growing from 500 to 580 bytes adds 80.
    const int64_t offset = m_mainLength;
    const size_t before = m_mainBuffer.size();
    shape::AppendRecord(m_mainBuffer, m_recordsWritten, m_shapeType, box, parts);
    m_mainLength += static_cast<int64_t>(m_mainBuffer.size() - before);
    const auto entry = shape::IndexEntry(offset, shape::ContentWords(m_shapeType, parts));
    m_indexBuffer.insert(m_indexBuffer.end(), entry.begin(), entry.end());
    m_indexLength += static_cast<int64_t>(entry.size());
    if (m_hasTable) {
        WriteTable(parts);
    }
    // Tested after the record was added, so the buffer may pass the limit by up to one record.
    if (m_mainBuffer.size() >= FlushBytes) {
        FlushRecords();
    }
    return !m_failed;
}

// The buffers are emptied even after a failed write; `m_failed` keeps the loss known, so the
// incomplete files are never put in place.
bool Tshp::FlushRecords() {
    if (!platform::WriteHandle(m_files.Handle(MainMember), m_mainBuffer.data(),
                               static_cast<int64_t>(m_mainBuffer.size())) ||
        !platform::WriteHandle(m_files.Handle(IndexMember), m_indexBuffer.data(),
                               static_cast<int64_t>(m_indexBuffer.size()))) {
        m_failed = true;
    }
    m_mainBuffer.clear();
    m_indexBuffer.clear();
    return !m_failed;
}

bool Tshp::Finish() {
    if (!m_writing) {
        return false;
    }
    // Cleared first, so that a second call, or the destructor after this one, does nothing more.
    m_writing = false;
    // The lengths in the headers below include the bytes still buffered, so these have to be
    // written out too.
    FlushRecords();
    const auto mainHeader = shape::MakeHeader(m_shapeType, m_mainLength, m_bounds);
    const auto indexHeader = shape::MakeHeader(m_shapeType, m_indexLength, m_bounds);
    if (!platform::WriteHandleAt(m_files.Handle(MainMember), mainHeader.data(), shape::HeaderBytes, 0) ||
        !platform::WriteHandleAt(m_files.Handle(IndexMember), indexHeader.data(), shape::HeaderBytes, 0)) {
        m_failed = true;
    }
    // The table is open on its temporary file and must let go of it before the set is put in place
    // or abandoned.
    m_table.Close();
    // Any earlier fault counts, from the first header to the last table row, and this text
    // replaces the one set then.
    if (m_failed) {
        m_files.Abandon();
        m_error = FileNameOf(m_path) + ": a write failed; the files stay as they were";
        return false;
    }
    if (!m_files.Commit()) {
        m_error = FileNameOf(m_path) + ": the files could not be put in place";
        return false;
    }
    return true;
}
