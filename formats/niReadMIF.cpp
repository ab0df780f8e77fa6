// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/niReadMIF.h"

#include "base/NumberFormat.h"
#include "base/Real48.h"
#include "platform/TextCodec.h"
#include "vector/DelimitedText.h"
#include "vector/nVector.h"

#include <algorithm>
#include <cmath>

namespace {

// The MID rows are written a block of this many bytes at a time.
constexpr size_t MidBlockBytes = 1 << 20;

// The chains of a drawing object: a new chain after each vertex with the pen-up flag.
TpolyXyValues PartsOf(const gobRec* obj) {
    // Starts with one chain so that back() is valid; an object without vertices gives one empty
    // chain.
    TpolyXyValues parts(1);
    for (const gobNodeRec* vertex = obj->first.get(); vertex != nullptr; vertex = vertex->next.get()) {
        parts.back().push_back({static_cast<double>(vertex->x), static_cast<double>(vertex->y)});
        // A flag on the last vertex opens no chain, which would stay empty. Four vertices with the
        // flag on the second give two chains of two.
        if ((vertex->flag & NodePenUp) != 0 && vertex->next)
            parts.emplace_back();
    }
    return parts;
}

// The dBase field of a declared column in the MID table.
struct Field {
    char letter;
    int width;
    int decimals;
};

// The widths have to hold what FieldText builds for the same letter: a time with milliseconds
// takes 8 + 4 = 12 characters, and a date with time 10 + 1 + 12 = 23.
Field FieldOf(const mif::Column& column) {
    switch (column.letter) {
    case 'I':
    case 'A':
        return {'N', 10, 0};
    case 'L':
        return {'N', 20, 0};
    case 'H':
        return {'C', 12, 0}; // "12:30:00", with ".250" for milliseconds
    case 'M':
        return {'C', 23, 0}; // "2023/01/15 12:30:00", milliseconds as for a time
    case 'B':
        return {'L', 1, 0};
    case 'D':
        // Width and decimals come from the file's column line and are brought into range: (300,20)
        // becomes 254 and 15.
        return {'N', std::clamp(column.width, 1, 254), std::clamp(column.decimals, 0, 15)};
    case 'F':
        return {'N', 15, 6};
    case 'T':
        return {'D', 8, 0};
    default:
        return {'C', std::clamp(column.width, 1, 254), 0};
    }
}

// Keeps the last two digits only: 7 gives "07" and 250 gives "50". The value must not be negative.
std::string TwoDigits(int value) {
    return std::string(1, static_cast<char>('0' + value / 10 % 10)) + static_cast<char>('0' + value % 10);
}

std::string TimeText(const mif::DateTimeParts& parts) {
    std::string text = TwoDigits(parts.hour) + ":" + TwoDigits(parts.minute) + ":" + TwoDigits(parts.second);
    // The hundreds are written apart from the last two digits, which keeps the zeros: 5 gives
    // ".005" and 250 gives ".250".
    if (parts.millisecond != 0)
        text += "." + std::to_string(parts.millisecond / 100) + TwoDigits(parts.millisecond % 100);
    return text;
}

std::string DateText(const mif::DateTimeParts& parts, char separator) {
    std::string year = std::to_string(parts.year);
    // Pads to four digits, so 987 becomes "0987". The size is compared first because the unsigned
    // difference would wrap for a longer year.
    year.insert(0, year.size() < 4 ? 4 - year.size() : 0, '0');
    // Separator 0 means none, which gives "20230115" for a dBase date field.
    const std::string between = separator == 0 ? "" : std::string(1, separator);
    return year + between + TwoDigits(parts.month) + between + TwoDigits(parts.day);
}

// A MID value as its dBase field holds it: dates as "yyyymmdd", times and dates with times as
// text, logicals as "T" or "F"; a value that is no date or time is left empty.
std::string FieldText(const mif::Column& column, const std::string& value) {
    mif::DateTimeParts parts;
    switch (column.letter) {
    case 'T':
        return mif::ParseMidDate(value, parts) ? DateText(parts, 0) : std::string();
    case 'H':
        return mif::ParseMidTime(value, parts) ? TimeText(parts) : std::string();
    case 'M':
        return mif::ParseMidDateTime(value, parts) ? DateText(parts, '/') + " " + TimeText(parts)
                                                   : std::string();
    case 'B':
        // There is no empty result here: whatever IsMidTrue does not accept becomes "F".
        return mif::IsMidTrue(value) ? "T" : "F";
    default:
        return value;
    }
}

} // namespace

TreadMif::TreadMif() = default;

TreadMif::~TreadMif() = default;

// Takes the reader as an argument, so that TakeRow and ImportMidTable can each walk the MID file
// at their own position.
bool TreadMif::NextMidLine(niRead::Tread& mid, std::string& line) {
    if (mid.AtEnd())
        return false;
    mid.ReadLine(line);
    return true;
}

bool TreadMif::NextLine(std::string& line) {
    if (AtEnd())
        return false;
    ReadLine(line);
    return true;
}

// Has to come before the header is read or the output created: ReadHeader uses up the MID table
// path, CreateOutput opens the attribute table and WriteHeader takes the coordinate system.
void TreadMif::TakeSettings(const Tvector& front) {
    counterIds = front.counterIds;
    m_midTable = front.midTable;
    m_coordSys = front.coordSys;
    decimals = front.decimals;
    m_attributeIdColumn = front.attributeIdColumn;
    m_attributeTablePath = front.attributeTable;
}

void TreadMif::ReadHeader() {
    // All reading state starts afresh, since this runs again after a rewind. Tab is the delimiter
    // unless the header names another. The loop below stops right behind the "data" line, where
    // the first object begins.
    delimiter = '\t';
    columns.clear();
    m_mid.reset();
    m_objects.Restart();
    objectCounter = 0;
    std::string line;
    while (NextLine(line)) {
        const mif::Words words = mif::SplitWords(line);
        const std::string keyword = platform::LowerAscii(words.first);
        if (keyword == "data")
            break;
        if (keyword == "delimiter") {
            delimiter = mif::DelimiterOf(words.rest);
        } else if (keyword == "columns") {
            const long long count = mif::Count(words.rest);
            // The count is only an upper limit: if it is larger than the lines that follow, the
            // loop ends with the file.
            for (long long i = 0; i < count && NextLine(line); ++i)
                columns.push_back(mif::ParseColumn(mif::FromDisk(line)));
        }
    }
    if (!columns.empty()) {
        // Moved into m_mid only once it is open, so a non-null m_mid can be read. Without it
        // TakeRow falls back on the counter.
        auto mid = std::make_unique<niRead::Tread>();
        if (mid->OpenFile(mif::MidPathOf(Path())))
            m_mid = std::move(mid);
    }
    if (!m_midTable.empty()) {
        // Once per opening; the header is read again on every rewind.
        const std::string table = m_midTable;
        // Emptied before the import runs, so a failed import is not tried again on the next rewind
        // either.
        m_midTable.clear();
        if (!ImportMidTable(table))
            Report("the MID rows could not be written to " + table);
    }
}

// Objects and MID rows are matched by order alone, and each call moves one row on when the MID
// file is used. It must therefore run exactly once per object. Counter ids start at 0, because
// ReadObject raises the counter after the call: the third object gets "2".
std::string TreadMif::TakeRow() {
    if (counterIds || !m_mid)
        return std::to_string(objectCounter);
    std::string row;
    mif::ReadMidRow([this](std::string& line) { return NextMidLine(*m_mid, line); }, row);
    return delimited::FirstField(mif::FromDisk(row), delimiter);
}

bool TreadMif::ReadObject(gobRec* obj) {
    if (obj == nullptr || !IsOpen() || InOutputMode())
        return false;
    mif::Object object;
    while (true) {
        if (!m_objects.Next(object)) {
            // A failed object ends the reading like the end of the file does; the report is the
            // only difference the user sees.
            if (m_objects.failed)
                Report(m_objects.failedKeyword + " of " + std::to_string(m_objects.failedCount) +
                       " points runs past the end of the file or holds no numbers");
            return false;
        }
        // A later section belongs to the object before it, so it leaves the loop before a row is
        // taken and keeps m_id. Taking a row here would shift the ids of all objects that follow.
        if (object.laterSection)
            break;
        // The row is taken before the keyword is checked, because an object of a kind that is
        // passed over has a MID row too. Skipping the object without its row would give the next
        // one the wrong id.
        m_id = TakeRow();
        ++objectCounter;
        const std::string& keyword = object.keyword;
        if (keyword == "point" || keyword == "line" || keyword == "pline" || keyword == "region" ||
            keyword == "text")
            break;
    }
    ResetObjectRecord(obj);
    SetObjectString(obj->id, m_id);
    const std::string& keyword = object.keyword;
    if (keyword == "point") {
        obj->kind = ObjectPoint;
    } else if (keyword == "region") {
        obj->kind = ObjectPolygon;
        if (object.chains.size() > 1)
            obj->flags |= ObjectSeveralParts;
    } else if (keyword == "text") {
        obj->kind = ObjectText;
        SetObjectString(obj->name, object.text);
        AddObjectNode(obj, object.corners[0], object.corners[1]);
        // The text height, the difference of the two corner y values, is stored as a six-byte real
        // at the start of params.
        Real48(object.corners[3] - object.corners[1]).ToBytes(obj->params.data());
        // Alignment codes of the painter: 0 left (the format's default), 1 centre, 2 right.
        obj->placement = object.justify == "center" || object.justify == "centre" ? 1
                         : object.justify == "right"                              ? 2
                                                                                  : 0;
        // The angle is kept in tenths of a degree, so 30.5 becomes 305. It is clamped before the
        // cast to 16 bits: 4000 degrees would be 40000 and is stored as 32767.
        const double tenths = std::nearbyint(object.angle * 10);
        obj->angle = static_cast<int16_t>(std::clamp(tenths, -32768.0, 32767.0));
        return true;
    } else {
        obj->kind = ObjectLine;
    }
    for (size_t c = 0; c < object.chains.size(); ++c) {
        const Txyvalues& chain = object.chains[c];
        for (size_t i = 0; i < chain.size(); ++i) {
            // Marks the last vertex of every ring but the final one, the form that PartsOf splits
            // again. Rings of five and four vertices get the flag on the fifth vertex only.
            const bool endsPart =
                obj->kind == ObjectPolygon && i + 1 == chain.size() && c + 1 < object.chains.size();
            AddObjectNodeFlagged(obj, endsPart ? NodePenUp : 0, chain[i].x, chain[i].y);
        }
    }
    return true;
}

void TreadMif::GetExtents(double& outMinX, double& outMinY, double& outMaxX, double& outMaxY) {
    outMinX = outMinY = niRead::NoExtentMin;
    outMaxX = outMaxY = niRead::NoExtentMax;
    if (!IsOpen() || InOutputMode())
        return;
    Rewind();
    ReadHeader();
    // Taken after the header has been read, so this is the place of the first object and not the
    // start of the file.
    const int64_t start = Position();
    gobRecPtr obj = NewObjectRecord();
    while (ReadObject(obj.get())) {
        outMinX = std::min(outMinX, static_cast<double>(obj->xmin));
        outMinY = std::min(outMinY, static_cast<double>(obj->ymin));
        outMaxX = std::max(outMaxX, static_cast<double>(obj->xmax));
        outMaxY = std::max(outMaxY, static_cast<double>(obj->ymax));
    }
    // ReadObject has consumed MID rows along with the objects. The row reader, the file position,
    // the object parser and the counter all have to go back together, or the next pass would pair
    // objects with the wrong rows.
    if (m_mid)
        m_mid->Rewind();
    Seek(start);
    m_objects.Restart();
    objectCounter = 0;
}

// Copies the MID rows into a new dBase table with one field per declared column, after a KT_ID
// field when counter ids are used. It opens a reader of its own, so the position of m_mid does not
// move. A failure midway returns false and leaves the rows written so far.
bool TreadMif::ImportMidTable(const std::string& tablePath) {
    ndDBF::TdbfMake make;
    if (counterIds)
        make.AddField("KT_ID", 'C', 8, 0);
    for (const mif::Column& column : columns) {
        const Field field = FieldOf(column);
        make.AddField(column.name, field.letter, field.width, field.decimals);
    }
    if (!make.MakeTable(tablePath))
        return false;
    ndDBF::Tdbf table;
    if (!table.OpenTable(tablePath))
        return false;
    niRead::Tread mid;
    // Without a MID file the table stays empty, which counts as success.
    if (!mid.OpenFile(mif::MidPathOf(Path())))
        return true;
    std::string row;
    while (mif::ReadMidRow([&mid](std::string& line) { return NextMidLine(mid, line); }, row)) {
        // Every line that holds anything is a row, the last one too.
        if (row.empty())
            continue;
        const int32_t record = table.AppendBlankRecord();
        if (record < 0)
            return false;
        // Runs apart from the index into `columns`, because KT_ID shifts the table's fields by
        // one.
        int column = 0;
        if (counterIds)
            table.WriteText(column++, record, std::to_string(record));
        const std::vector<std::string> fields = delimited::SplitRow(mif::FromDisk(row), delimiter);
        // The declared columns drive the loop: a short row leaves its last fields empty, and
        // surplus values are ignored.
        for (size_t i = 0; i < columns.size(); ++i, ++column)
            table.WriteText(column, record,
                            i < fields.size() ? FieldText(columns[i], fields[i]) : std::string());
    }
    return true;
}

bool TreadMif::CreateOutput(const std::string& path) {
    // The table comes before the id column, whose name is looked up in it, and both before the
    // header, which declares the table's columns.
    if (!m_attributeTablePath.empty())
        OpenAttributeTable(m_attributeTablePath);
    if (m_attributeTable && !m_attributeIdColumn.empty())
        SetIdColumn(m_attributeIdColumn);
    return niRead::Tread::CreateOutput(path);
}

void TreadMif::OpenAttributeTable(const std::string& path) {
    m_attributeTable.reset();
    auto table = std::make_unique<ndDBF::Tdbf>();
    // A table that does not open or has no columns leaves m_attributeTable null; the header and
    // the rows then use the ID and Label pair.
    if (table->OpenTable(path) && table->ColumnCount() > 0)
        m_attributeTable = std::move(table);
}

void TreadMif::SetIdColumn(const std::string& name) {
    // A name that ColumnIndex reports as negative falls back to column 0.
    idColumn = m_attributeTable ? std::max(m_attributeTable->ColumnIndex(name), 0) : 0;
}

void TreadMif::WriteHeader() {
    WriteMifHeader(m_coordSys, 0, 0, 0, 0);
}

void TreadMif::WriteMifHeader(const std::string& coordSys, double x1, double y1, double x2, double y2) {
    std::vector<std::string> columnLines;
    if (m_attributeTable) {
        for (const columnRec& column : m_attributeTable->Columns()) {
            std::string name = column.name;
            if (!name.empty() && name.front() == '\\')
                name.erase(0, 1);
            std::string type;
            // A numeric column of width 10 with 2 decimals becomes "decimal (10,2)", and one
            // without decimals "integer". Every type other than char belongs to a letter that
            // RowOf writes without quotes, so the two lists of letters have to change together.
            if (column.letter == 'D')
                type = "date";
            else if (column.letter == 'L')
                type = "logical";
            else if (column.letter == 'N' || column.letter == 'F')
                type = column.decimals > 0 ? "decimal (" + std::to_string(column.width) + "," +
                                                 std::to_string(column.decimals) + ")"
                                           : "integer";
            else
                type = "char(" + std::to_string(column.width) + ")";
            columnLines.push_back("  " + mif::ToDisk(name) + " " + type);
        }
    } else {
        // These two columns match the id and name that RowOf writes when there is no attribute
        // table.
        columnLines = {"  ID char(20)", "  Label char(35)"};
    }
    const std::string header =
        mif::HeaderText(mif::CoordSysLine(coordSys, x1, y1, x2, y2, std::max(decimals, 0)), columnLines);
    WriteBlock(header.data(), static_cast<int64_t>(header.size()));
    // The MID rows go beside the MIF file and are put in place with it, all or none: a reader
    // never meets new objects with old rows.
    m_midRows.clear();
    // Replaces the last three characters of the path, so "roads.mif" gets "roads.mid" beside it. A
    // negative member means no MID output: WriteObject still writes the objects but collects no
    // rows.
    m_midMember =
        IsWriting() && Path().size() >= 3 ? StageCompanion(Path().substr(0, Path().size() - 3) + "mid") : -1;
    if (m_midMember < 0)
        Report("the MID file cannot be made");
}

// Builds the MID row of one object, with its values in the order of the header's columns.
std::string TreadMif::RowOf(gobRec* obj) {
    if (!m_attributeTable)
        return delimited::Quoted(GetObjectLongString(obj->id)) + "," +
               delimited::Quoted(GetObjectLongString(obj->name));
    const int32_t record = m_attributeTable->FindRecord(idColumn, GetObjectLongString(obj->id));
    std::string row;
    const columnSet& fields = m_attributeTable->Columns();
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            row += ',';
        // An id that is not found still gives one value per column, all from empty text, so the
        // row keeps its number of fields.
        const std::string text =
            record >= 0 ? m_attributeTable->ReadText(static_cast<int>(i), record) : std::string();
        const char letter = fields[i].letter;
        row +=
            letter == 'N' || letter == 'F' || letter == 'L' || letter == 'D' ? text : delimited::Quoted(text);
    }
    return row;
}

void TreadMif::WriteObject(gobRec* obj) {
    if (obj == nullptr || WriteFailed())
        return;
    std::string lines;
    // A negative setting counts as 0 places here, as it does for the coordinate system line.
    const int places = std::max(decimals, 0);
    switch (obj->kind) {
    case ObjectLine:
        mif::AppendPline(lines, PartsOf(obj), places);
        break;
    case ObjectPolygon:
        mif::AppendRegion(lines, PartsOf(obj), places);
        break;
    case ObjectPoint:
        if (!obj->first)
            return;
        mif::AppendPoint(lines, {static_cast<double>(obj->first->x), static_cast<double>(obj->first->y)},
                         places);
        break;
    default:
        // Kinds that are not written return before the MID row is added. Each object in the MIF
        // file thus has exactly one row, in the same order, which is all that ties the two files
        // together.
        return;
    }
    WriteBlock(lines.data(), static_cast<int64_t>(lines.size()));
    if (m_midMember >= 0) {
        m_midRows += mif::ToDisk(RowOf(obj));
        m_midRows += "\r\n";
        // Checked after a whole row has been added, so the buffer may pass the limit by part of a
        // row.
        if (m_midRows.size() >= MidBlockBytes)
            WriteMidRows();
    }
    niRead::Tread::WriteObject(obj);
}

void TreadMif::WriteMidRows() {
    if (m_midMember >= 0 && !m_midRows.empty() &&
        !platform::WriteHandle(CompanionHandle(m_midMember), m_midRows.data(),
                               static_cast<int64_t>(m_midRows.size())))
        NoteWriteFailed("the MID file cannot be written");
    // Emptied after a failed write too, so the same rows are not tried again.
    m_midRows.clear();
}

void TreadMif::WriteTrailer() {
    // The MID file is put in place with the MIF file when the output is closed.
    WriteMidRows();
    // Reset only after the flush, which needs the member to find its handle.
    m_midMember = -1;
}
