// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/av_Mif.h"
#include "formats/ObjectBounds.h"

#include "base/NumberFormat.h"
#include "base/bbase.h"
#include "data/ColumnTypes.h"
#include "formats/MifText.h"
#include "platform/TextCodec.h"
#include "vector/DelimitedText.h"
#include "vector/av_base.h"

#include "base/DateTime.h"

#include <algorithm>
#include <charconv>

namespace av_Mif {

namespace {

// Reads MapInfo objects from a MIF file in step with their attribute rows in the MID file beside
// it, and writes such a pair. OnOpen turns the header into columns, and ReadObject then takes one
// row per object, so position, row and object counter have to move together. Writing runs
// CreateFile, SetBounds, WriteGeometry, Finish: rows go out in blocks while the geometry text
// stays in memory until the header can be put before it. The column list serves both directions,
// and nothing is read while an output is open.
constexpr size_t RowBlockBytes = 1 << 20;

// The definition text of a declared column in the column model's terms.
std::string DefinitionOf(const mif::Column& column) {
    std::string type;
    // Several letters share a type here; the letter itself is kept beside the column so that
    // ValueOf can still tell them apart.
    switch (column.letter) {
    case 'S':
        type = "string";
        break;
    case 'I':
    case 'A':
    case 'L':
        type = "integer";
        break;
    case 'H':
        type = "time";
        break;
    case 'M':
        type = "date/time";
        break;
    case 'F':
    case 'D':
        type = "decimal";
        break;
    case 'B':
        type = "boolean";
        break;
    case 'T':
        type = "date";
        break;
    default:
        type = "string";
        break;
    }
    std::string text = "name=" + column.name + ",type=" + type;
    // Only strings and fixed decimals carry a width; an 'F' column is a decimal with neither width
    // nor places stated.
    if (column.letter == 'S' || column.letter == 'D')
        text += ",width=" + std::to_string(column.width);
    if (column.letter == 'D')
        text += ",dec places=" + std::to_string(column.decimals);
    return text;
}

// Defined by exclusion: a type not listed is declared as char by ColumnLine. RowOf tests the same
// six types before it quotes a value, so the two lists must change together.
bool IsTextColumn(const TcolumnRec& column) {
    return column.type != ColumnTypeInteger && column.type != ColumnTypeShortInteger &&
           column.type != ColumnTypeUnsigned && column.type != ColumnTypeDecimal &&
           column.type != ColumnTypeYesNo && column.type != ColumnTypeDate;
}

std::string ColumnLine(const TcolumnRec& column) {
    std::string name = column.name;
    if (!name.empty() && name.front() == '\\')
        name.erase(0, 1);
    // A decimal is widened to leave room for a digit and the point: width 3 with 4 places becomes
    // "decimal (6,4)". Without places it is declared an integer, which fits the row, where it is
    // written with 0 places. A char width is capped at 254, which also stands in for a missing
    // width.
    std::string type;
    if (column.type == ColumnTypeDate)
        type = "date";
    else if (column.type == ColumnTypeYesNo)
        type = "logical";
    else if (column.type == ColumnTypeDecimal && column.decimals > 0)
        type = "decimal (" + std::to_string(std::max(column.width, column.decimals + 2)) + "," +
               std::to_string(column.decimals) + ")";
    else if (!IsTextColumn(column))
        type = "integer";
    else
        type = "char(" + std::to_string(column.width > 0 ? std::min(column.width, 254) : 254) + ")";
    return "  " + mif::ToDisk(name) + " " + type;
}

// A MID value of a declared column: dates, times and logicals in the format's own forms, a
// largeint to all its digits; other types as the column model reads a text.
TVariant ValueOf(const Tcolumns& columns, int index, char letter, const std::string& field) {
    // A date or time that does not parse gives an empty variant, while a logical has no such
    // state: whatever is not recognised as true is false.
    mif::DateTimeParts parts;
    switch (letter) {
    case 'B':
        return TVariant::Boolean(mif::IsMidTrue(field));
    case 'T':
        return mif::ParseMidDate(field, parts)
                   ? TVariant::Date(EncodeDate(parts.year, parts.month, parts.day))
                   : TVariant();
    case 'H':
        return mif::ParseMidTime(field, parts)
                   ? TVariant::Date(EncodeTime(parts.hour, parts.minute, parts.second, parts.millisecond))
                   : TVariant();
    case 'M':
        return mif::ParseMidDateTime(field, parts)
                   ? TVariant::Date(EncodeDate(parts.year, parts.month, parts.day) +
                                    EncodeTime(parts.hour, parts.minute, parts.second, parts.millisecond))
                   : TVariant();
    case 'L': {
        int64_t value = 0;
        const std::string word = mif::SplitWords(field).first;
        const std::string_view text = word;
        // from_chars does not accept a leading plus sign, so it is stepped over.
        const char* begin = text.data() + (text.starts_with('+') ? 1 : 0);
        const auto result = std::from_chars(begin, text.data() + text.size(), value);
        // The number must fill the whole word: "12x", an empty field or a value beyond 64 bits
        // goes to the column model's own reading instead.
        if (result.ec == std::errc() && result.ptr == text.data() + text.size())
            return TVariant::Integer(value);
        return columns.TextToValue(index, field);
    }
    default:
        return columns.TextToValue(index, field);
    }
}

} // namespace

Tmif::Tmif() = default;

// Completes an output still open. The result is lost here, so a caller who needs it calls Finish
// first.
Tmif::~Tmif() {
    Finish();
}

void Tmif::OnOpen() {
    m_columns.Clear();
    m_letters.clear();
    // Holds unless the header has a delimiter line of its own.
    m_delimiter = '\t';
    m_hasBounds = false;
    m_mid.reset();
    m_objects.Restart();
    m_failShown = false;
    objectCounter = 0;
    std::string line;
    while (ReadLine(line)) {
        const mif::Words words = mif::SplitWords(line);
        const std::string keyword = platform::LowerAscii(words.first);
        if (keyword == "data")
            break;
        if (keyword == "delimiter") {
            m_delimiter = mif::DelimiterOf(words.rest);
        } else if (keyword == "coordsys") {
            const std::string lower = platform::LowerAscii(words.rest);
            const size_t bounds = lower.find("bounds");
            // The 6 steps over the word "bounds" itself. With fewer than four numbers after it the
            // file counts as having no bounds.
            if (bounds != std::string::npos)
                m_hasBounds = mif::Numbers(std::string_view(lower).substr(bounds + 6), m_bounds, 4) == 4;
        } else if (keyword == "columns") {
            const long long count = mif::Count(words.rest);
            // One line per declared column: the count only bounds the loop, the file ends it.
            for (long long i = 0; i < count && ReadLine(line); ++i) {
                const mif::Column column = mif::ParseColumn(mif::FromDisk(line));
                // Letters and columns are filled side by side, so one index serves both.
                m_letters.push_back(column.letter);
                const int index = m_columns.Count();
                m_columns.SetCount(index + 1);
                m_columns.ParseDefinition(index, DefinitionOf(column));
                // A name is taken as it stands, even one that the definition text cannot carry.
                m_columns.Column(index)->name = column.name;
            }
        }
    }
    // Until a row is read, each value is the default of its column's type.
    m_values.clear();
    for (int i = 0; i < m_columns.Count(); ++i)
        m_values.push_back(Tcolumns::DefaultValueOfType(m_columns.Column(i)->type));
    if (m_columns.Count() > 0) {
        // Handed to the member only once open, so a set m_mid means there are rows to read.
        // Without the file the objects are still read, with their counter as id.
        auto mid = std::make_unique<af_Read::Tread>();
        if (mid->Open(mif::MidPathOf(FileName())))
            m_mid = std::move(mid);
    }
}

// These are the bounds the header declares, not those of the objects; on false the caller's values
// are untouched and ScanExtents can find them by reading the whole file.
bool Tmif::GetExtents(double& minX, double& minY, double& maxX, double& maxY) const {
    if (!m_hasBounds)
        return false;
    minX = m_bounds[0];
    minY = m_bounds[1];
    maxX = m_bounds[2];
    maxY = m_bounds[3];
    return true;
}

void Tmif::ScanExtents(double& minX, double& minY, double& maxX, double& maxY) {
    if (!IsOpen() || m_writing)
        return;
    // Meant to run before the first object is taken: the geometry comes back to this position, but
    // the rows go back to the top of their file.
    const int64_t start = Position();
    shapeRec geometry;
    bool first = true;
    while (ReadObject(geometry)) {
        // A record without geometry carries bounds of 0, which would pull the extents to the
        // origin.
        if (geometry.chains.empty() || geometry.chains[0].empty())
            continue;
        if (first) {
            minX = geometry.minX, minY = geometry.minY, maxX = geometry.maxX, maxY = geometry.maxY;
            first = false;
        }
        minX = std::min(minX, geometry.minX);
        minY = std::min(minY, geometry.minY);
        maxX = std::max(maxX, geometry.maxX);
        maxY = std::max(maxY, geometry.maxY);
    }
    // Position, parser, rows and counter go back together; leaving one out would pair objects with
    // the wrong rows or ids.
    Seek(start);
    m_objects.Restart();
    if (m_mid)
        m_mid->Seek(0);
    objectCounter = 0;
}

// Looks the name up in the current column list, so it has to follow the opening of the file; the
// same holds for the caption column.
void Tmif::SetIdColumn(const std::string& name) {
    m_idColumn = m_columns.IndexOfName(name);
}

void Tmif::SetCaptionColumn(const std::string& name) {
    m_captionColumn = m_columns.IndexOfName(name);
}

// Sets id, caption and values for the object at objectCounter, so it has to run before that
// counter moves on. The counter is the id unless an id column is set and rows are in use.
void Tmif::TakeRow() {
    m_id = std::to_string(objectCounter);
    m_caption.clear();
    // With counter ids the row file is not touched at all, and the values stay as they were.
    if (counterIds || !m_mid)
        return;
    std::string row;
    mif::ReadMidRow([this](std::string& line) { return m_mid->ReadLine(line); }, row);
    const std::vector<std::string> fields = delimited::SplitRow(mif::FromDisk(row), m_delimiter);
    for (int i = 0; i < m_columns.Count(); ++i) {
        // A row shorter than the column list gives empty text for the rest.
        const std::string field =
            static_cast<size_t>(i) < fields.size() ? fields[static_cast<size_t>(i)] : "";
        const char letter = static_cast<size_t>(i) < m_letters.size() ? m_letters[static_cast<size_t>(i)] : 0;
        m_values[static_cast<size_t>(i)] = ValueOf(m_columns, i, letter, field);
        if (i == m_idColumn)
            m_id = field;
        if (i == m_captionColumn)
            m_caption = field;
    }
}

bool Tmif::ReadObject(shapeRec& geometry) {
    Tutil().ClearShape(geometry);
    if (!IsOpen() || m_writing)
        return false;
    mif::Object object;
    while (true) {
        if (!m_objects.Next(object)) {
            // The user is told once per opened file, even when ScanExtents has already met the
            // same failure.
            if (m_objects.failed && !m_failShown) {
                m_failShown = true;
                TellUser(m_objects.failedKeyword + " " + std::to_string(m_objects.failedCount));
            }
            return false;
        }
        // A further section of the object before it: it takes no row and keeps the section id, so
        // id, caption and values stay those of the first section. Three sections of object 4 all
        // come back with id 4, and the next object has 5.
        if (object.laterSection)
            break;
        // Every object, also one passed over, takes its MID row.
        TakeRow();
        // An object without geometry ("none") is still a record of the table: it is read, with
        // no chains, so that a file of records alone is not empty.
        if (object.keyword == "point" || object.keyword == "line" || object.keyword == "pline" ||
            object.keyword == "region" || object.keyword == "none") {
            // Ids start at 0 and match the counter text TakeRow has just used.
            m_sectionId = objectCounter++;
            break;
        }
        // A kind that is passed over still uses up a number: with the second of three objects
        // skipped, the others have ids 0 and 2, in line with their rows.
        ++objectCounter;
    }
    geometry.id = m_sectionId;
    if (object.keyword == "none") {
        geometry.kind = 0;
        geometry.chains.clear();
        geometry.minX = geometry.minY = geometry.maxX = geometry.maxY = 0;
        return true;
    }
    geometry.kind = object.keyword == "point"    ? VecKind::Point
                    : object.keyword == "region" ? VecKind::Polygon
                                                 : VecKind::Line;
    geometry.chains = std::move(object.chains);
    // The first vertex sets the bounds and the later ones widen them; without vertices they stay
    // as ClearShape left them.
    bool first = true;
    for (const Txyvalues& chain : geometry.chains) {
        for (const TxyRec& p : chain) {
            if (first) {
                geometry.minX = geometry.maxX = p.x;
                geometry.minY = geometry.maxY = p.y;
                first = false;
            }
            geometry.minX = std::min(geometry.minX, p.x);
            geometry.maxX = std::max(geometry.maxX, p.x);
            geometry.minY = std::min(geometry.minY, p.y);
            geometry.maxY = std::max(geometry.maxY, p.y);
        }
    }
    return true;
}

bool Tmif::ReadObjectInBox(shapeRec& geometry, double minX, double minY, double maxX, double maxY) {
    return objectbounds::ReadObjectInBox(*this, geometry, minX, minY, maxX, maxY);
}

bool Tmif::CreateFile(const std::string& path, const Tcolumns* columns, const std::string& coordSys) {
    // Saves an output still open before its path, columns and text are replaced below.
    Finish();
    Close();
    m_path = path;
    m_coordSys = coordSys;
    m_columns.Clear();
    // Without columns from the caller, the table gets an id and a label column, and RowOf ignores
    // the values.
    m_ownColumns = columns == nullptr;
    if (columns != nullptr)
        m_columns.Assign(*columns);
    m_body.clear();
    m_rows.clear();
    m_hasBounds = false;
    std::fill(std::begin(m_bounds), std::end(m_bounds), 0.0);
    // The MID rows are written beside their file a block at a time, the MIF text when it is complete;
    // both are put in place together, all or none.
    m_outputs.Abandon();
    m_writeFailed = false;
    // The last three characters give way to "mid", so "roads.mif" gets "roads.mid". The rows must
    // be member 0 of the set, as WriteRows writes to that handle.
    m_writing = path.size() > 3 && m_outputs.Add(path.substr(0, path.size() - 3) + "mid") == 0;
    if (!m_writing)
        m_outputs.Abandon();
    return m_writing;
}

// The bounds go into the header that Finish builds, so they can be set at any time between
// CreateFile, which zeroes them, and Finish.
void Tmif::SetBounds(double minX, double minY, double maxX, double maxY) {
    m_bounds[0] = minX;
    m_bounds[1] = minY;
    m_bounds[2] = maxX;
    m_bounds[3] = maxY;
    m_hasBounds = true;
}

std::string Tmif::RowOf(const std::string& idText, const std::string& caption,
                        const std::vector<TVariant>& values) const {
    if (m_ownColumns)
        return delimited::Quoted(idText) + "," + delimited::Quoted(caption);
    std::string row;
    for (int i = 0; i < m_columns.Count(); ++i) {
        const TcolumnRec& column = *m_columns.Column(i);
        // A list shorter than the columns is filled up with the column defaults.
        const TVariant value =
            static_cast<size_t>(i) < values.size() ? values[static_cast<size_t>(i)] : column.defaultValue;
        if (i > 0)
            row += ',';
        // Numbers, logicals and dates go out bare and the rest quoted, following the types
        // ColumnLine declares. A null date leaves its field empty.
        if (column.type == ColumnTypeInteger || column.type == ColumnTypeShortInteger ||
            column.type == ColumnTypeUnsigned)
            row += std::to_string(VarToInteger(value));
        else if (column.type == ColumnTypeDecimal)
            row += FormatFixed(VarToReal(value), std::max(column.decimals, 0));
        else if (column.type == ColumnTypeYesNo)
            row += VarToBoolean(value) ? "T" : "F";
        else if (column.type == ColumnTypeDate)
            row += value.IsNull() ? std::string() : m_columns.ValueText(i, value);
        else
            row += delimited::Quoted(VarToText(value));
    }
    return row;
}

bool Tmif::WriteGeometry(const shapeRec& geometry, const std::string& idText, const std::string& caption,
                         const std::vector<TVariant>& values) {
    if (!m_writing)
        return false;
    const TpolyXyValues& chains = geometry.chains;
    // Geometry that does not fit its kind is refused before any row is added, so that objects and
    // rows stay paired. A point writes the first vertex of its first chain alone.
    if (geometry.kind == VecKind::Point && !chains.empty() && !chains[0].empty())
        mif::AppendPoint(m_body, chains[0][0], decimals);
    else if (geometry.kind == VecKind::Line && !chains.empty())
        mif::AppendPline(m_body, chains, decimals);
    else if (geometry.kind == VecKind::Polygon)
        mif::AppendRegion(m_body, chains, decimals);
    else if (geometry.kind == 0 && chains.empty())
        m_body += "none\r\n"; // a record without geometry
    else
        return false;
    m_rows += mif::ToDisk(RowOf(idText, caption, values));
    m_rows += "\r\n";
    // The rows gathered go out once they reach 1,048,576 bytes.
    if (m_rows.size() >= RowBlockBytes)
        WriteRows();
    // False from the first failed block on. Rows still waiting have not been tried, so the final
    // word comes from Finish.
    return !m_writeFailed;
}

// The buffer is emptied even after a failure, so it cannot grow without end; the failure flag
// stays set and stops further writes.
void Tmif::WriteRows() {
    if (!m_writeFailed && !m_rows.empty() &&
        !platform::WriteHandle(m_outputs.Handle(0), m_rows.data(), static_cast<int64_t>(m_rows.size())))
        m_writeFailed = true;
    m_rows.clear();
}

bool Tmif::Finish() {
    if (!m_writing)
        return true;
    // Cleared first, so that a second call, from the destructor for instance, returns true without
    // doing anything.
    m_writing = false;
    WriteRows();
    std::vector<std::string> columnLines;
    // Same order as the id and caption that RowOf writes.
    if (m_ownColumns) {
        columnLines = {"  ID char(20)", "  Label char(35)"};
    } else {
        for (int i = 0; i < m_columns.Count(); ++i)
            columnLines.push_back(ColumnLine(*m_columns.Column(i)));
    }
    const std::string header = mif::HeaderText(
        mif::CoordSysLine(m_coordSys, m_bounds[0], m_bounds[1], m_bounds[2], m_bounds[3], decimals),
        columnLines);
    // After a failed row block the geometry file is not even added; -1 leads straight to the
    // abandoning below.
    const int mifMember = m_writeFailed ? -1 : m_outputs.Add(m_path);
    // Header first, then the objects; the chain stops at the first write that fails.
    const bool written = mifMember >= 0 &&
                         platform::WriteHandle(m_outputs.Handle(mifMember), header.data(),
                                               static_cast<int64_t>(header.size())) &&
                         platform::WriteHandle(m_outputs.Handle(mifMember), m_body.data(),
                                               static_cast<int64_t>(m_body.size()));
    m_body.clear();
    // One failure gives up both files, so a new geometry file is never put beside old rows.
    if (!written) {
        m_outputs.Abandon();
        return false;
    }
    return m_outputs.Commit();
}

} // namespace av_Mif
