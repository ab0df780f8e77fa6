// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/ad_DBF.h"

#include "base/NumberFormat.h"
#include "base/bbase.h"
#include "base/nOS.h"
#include "data/ndDBF.h"
#include "platform/FileSystem.h"
#include "platform/TextCodec.h"

#include <cmath>

namespace ad_DBF {

// Creates dBase table files and reads and writes the fields of an open one as typed values.
// TdbfMake gathers field lines in memory and passes them through a work file to WriteDbfHeader.
// Tdbf opens a table through the record layer, copies its column descriptions into the column
// model, and converts between field bytes and values. The typed reads pass through FieldAsText and
// the typed writes through PutText. `m_readValid` belongs to the latest read only, so it must be
// looked at before the next one.
TdbfMake::TdbfMake() : m_fieldList(DbfWorkFieldListName(TempDataFolder)) {}

TdbfMake::~TdbfMake() {
    DeleteFileIfThere(m_fieldList);
}

// The field "Road name" with letter C, width 20 and 0 decimals becomes the line
// "ROAD_NAME,20,C,0"; the width stands before the letter.
void TdbfMake::AddFieldLine(const std::string& name, char letter, int width, int decimals) {
    std::string stored = UpperText(name.substr(0, 11));
    for (char& c : stored)
        if (c == ' ')
            c = '_';
    m_lines += stored + "," + std::to_string(width) + "," + std::string(1, letter) + "," +
               std::to_string(decimals) + "\r\n";
    ++m_lineCount;
}

// The work file exists only during this call and is deleted whether or not the header was written.
// With no field lines nothing is made and the answer is false.
bool TdbfMake::WriteTable(const std::string& tableFile) {
    bool made = false;
    if (m_lineCount > 0 && platform::ReplaceFileContent(m_fieldList, m_lines)) {
        const int length = WriteDbfHeader(tableFile, m_fieldList, &m_error);
        // A positive result is the record length of the new table; anything else counts as
        // failure.
        if (length > 0) {
            m_recordLength = static_cast<uint16_t>(length);
            made = true;
        }
    }
    DeleteFileIfThere(m_fieldList);
    return made;
}

Tdbf::Tdbf() = default;

Tdbf::~Tdbf() {
    m_file.CloseFile();
}

// Everything of the table opened before is dropped first, so a failed open leaves no old columns
// or records behind. `m_fileName` keeps the name the caller gave, also when a copy is opened in
// its place.
bool Tdbf::OpenTableFile(const std::string& fileName) {
    m_fileName = fileName;
    m_columns.Clear();
    m_records.Clear();
    m_error.clear();
    m_file.CloseFile();
    // The returns before the header is read need a code page too; the table's own choice replaces
    // this one later.
    m_codePage = PreferredTableCodePage();
    std::string name = fileName;
    nOS::Tos& os = nOS::OS();
    // A file of size 0 is no error: the answer is true, with no columns and no file open.
    if (os.FileSizeOfName(name) == 0)
        return true;
    if (os.IsReadOnly(name)) {
        // "roads.dbf" is worked on as "xroads.dbf" in the temporary folder.
        const std::string copy = TempDataFolder + "x" + FileNameOf(name);
        DeleteFileIfThere(copy);
        // The copy never replaces a file, so the old copy is deleted first.
        if (!os.CopyFile(name, copy)) {
            m_error = FileNameOf(name) + ": the read-only table cannot be copied";
            return false;
        }
        os.SetArchiveOnly(copy);
        // From here on the copy is the table, so later writes go to it and the read-only file
        // keeps its contents.
        name = copy;
    }
    if (!m_file.OpenFile(name)) {
        m_error = FileNameOf(name) + ": the table cannot be opened";
        return false;
    }
    if (!m_records.ReadHeader(m_error)) {
        m_file.CloseFile();
        return false;
    }
    // The ".cpg" beside the table the caller named, also when a read-only one is worked on
    // through a copy; else the header's language driver; else the preferred code page.
    m_codePage = TableCodePageOf(fileName, m_records.LanguageDriver());
    const columnSet& columns = m_records.Columns();
    m_columns.SetCount(static_cast<int>(columns.size()));
    for (size_t i = 0; i < columns.size(); ++i) {
        TcolumnRec& column = *m_columns.Column(static_cast<int>(i));
        // The type first: it resets the width, and the descriptor's width must stay.
        column.SetType(ColumnKindOf(columns[i].letter, columns[i].decimals));
        column.name = columns[i].name;
        column.decimals = columns[i].decimals;
        column.letter = columns[i].letter;
        column.width = columns[i].width;
        column.offset = columns[i].offset;
    }
    return true;
}

// Works from the record layer's descriptors and not from `m_columns`, so changes to the column
// model do not alter how fields are converted. A missing column answers 1.
int Tdbf::FieldKind(int column) const {
    if (!m_records.HasColumn(column))
        return 1;
    const columnRec& c = m_records.Columns()[static_cast<size_t>(column)];
    return ColumnKindOf(c.letter, c.decimals);
}

std::string Tdbf::FieldAsText(int column, int32_t record) {
    // Set before the read, so a field that cannot be read gives an empty text with the flag still
    // true; the typed readers set the flag again from their own parsing.
    m_readValid = true;
    std::string bytes;
    if (!m_records.ReadField(column, record, bytes))
        return {};
    std::string text = TrimOrEmpty(bytes);
    const int kind = FieldKind(column);
    // Only text columns are decoded from the table's code page, and they return before the
    // defaults below, so an empty text stays empty.
    if (kind == ColumnTypeText)
        return FromTableText(text, m_codePage);
    // Blank number and yes/no fields get a default that the typed readers can parse. A blank date
    // stays empty, which lets DateFromText report it as invalid.
    if (text.empty()) {
        if (kind == ColumnTypeInteger)
            return "0";
        if (kind == ColumnTypeYesNo)
            return "N";
        if (kind == ColumnTypeDecimal) {
            // Shown with the system's decimal separator, as every text of this class is.
            text = nOS::OS().RealToText(m_records.Columns()[static_cast<size_t>(column)].decimals, 0);
        }
    }
    return text;
}

int32_t Tdbf::FieldAsInteger(int column, int32_t record) {
    int32_t value = 0;
    // FieldAsText runs first and sets the flag to true; the result of the parse then overwrites
    // it.
    m_readValid = ParseInteger(FieldAsText(column, record), value);
    return m_readValid ? value : 0;
}

double Tdbf::FieldAsReal(int column, int32_t record) {
    std::string text = FieldAsText(column, record);
    // With two decimals and a decimal comma, an empty field arrives as "0,00" and must become
    // "0.00" before it is parsed.
    if (FieldKind(column) == 6) {
        // An empty field reads with the system separator; the file itself holds a point.
        const size_t separator = text.find(nOS::OS().DecimalSeparator);
        if (separator != std::string::npos)
            text[separator] = '.';
    }
    double value = 0;
    m_readValid = ParseReal(text, value);
    return m_readValid ? value : 0;
}

bool Tdbf::FieldAsLogical(int column, int32_t record) {
    std::string text = UpperText(FieldAsText(column, record));
    // Still needed after FieldAsText, which gives "N" only for blank yes/no columns; failed reads
    // and other kinds can arrive empty.
    if (text.empty())
        text = "N";
    const char first = text[0];
    // Only the first letter counts, in either case: "true" reads as true, while "?" reads as false
    // and invalid.
    m_readValid = first == 'F' || first == 'N' || first == 'T' || first == 'Y';
    return first == 'T' || first == 'Y';
}

TDateTime Tdbf::FieldAsDate(int column, int32_t record) {
    return DateFromText(FieldAsText(column, record));
}

TDateTime Tdbf::DateFromText(const std::string& text) {
    TDateTime date = 0;
    // A text that is no date gives today's date, so only the flag tells it from a stored date.
    m_readValid = DbfDateOf(text, date);
    return date;
}

// Only dates become an empty variant when invalid; an unreadable number or yes/no field gives 0 or
// false. A kind without a case leaves `value` unchanged.
void Tdbf::FieldAsValue(int column, int32_t record, TVariant& value) {
    switch (FieldKind(column)) {
    case ColumnTypeText:
        value = TVariant::Text(FieldAsText(column, record));
        break;
    case ColumnTypeInteger:
        value = TVariant::Integer(FieldAsInteger(column, record));
        break;
    case ColumnTypeYesNo:
        value = TVariant::Boolean(FieldAsLogical(column, record));
        break;
    case ColumnTypeDecimal:
        value = TVariant::Real(FieldAsReal(column, record));
        break;
    case ColumnTypeDate: {
        const TDateTime date = FieldAsDate(column, record);
        // Relies on the flag that FieldAsDate has just set; another read in between would spoil
        // it.
        value = m_readValid ? TVariant::Date(date) : TVariant();
        break;
    }
    default:
        break;
    }
}

// The record must be given by number: the -3 that reading accepts for the current record is
// refused here. ToTableText gets the field's width because WriteField expects bytes already of
// that width.
bool Tdbf::PutText(int column, int32_t record, const std::string& text) {
    if (record < 0 || record >= RecordTotal() || !m_records.HasColumn(column))
        return false;
    const int width = m_records.Columns()[static_cast<size_t>(column)].width;
    return m_records.WriteField(column, record, ToTableText(text, m_codePage, width));
}

bool Tdbf::PutInteger(int column, int32_t record, int64_t value) {
    // Checked here as well as in PutText, because the width is taken from the column list by index
    // before PutText runs.
    if (!m_records.HasColumn(column))
        return false;
    std::string text;
    if (!VariantToDbfText(TVariant::Integer(value), 3, m_records.Columns()[static_cast<size_t>(column)].width,
                          0, text))
        return false;
    return PutText(column, record, text);
}

bool Tdbf::PutReal(int column, int32_t record, double value) {
    if (!m_records.HasColumn(column))
        return false;
    const columnRec& c = m_records.Columns()[static_cast<size_t>(column)];
    std::string text;
    // A value that cannot be put into the field's width and decimals ends here, before anything is
    // written.
    if (!VariantToDbfText(TVariant::Real(value), 6, c.width, c.decimals, text))
        return false;
    return PutText(column, record, text);
}

bool Tdbf::PutLogical(int column, int32_t record, bool flag) {
    return PutText(column, record, flag ? "Y" : "N");
}

std::string Tdbf::DateToText(TDateTime date) {
    return DbfDateText(date);
}

bool Tdbf::PutDate(int column, int32_t record, TDateTime date) {
    return PutText(column, record, DateToText(date));
}

// The column's kind decides the conversion, not the variant's own type. A TVariantError from a
// conversion is not caught here and reaches the caller.
bool Tdbf::PutValue(int column, int32_t record, const TVariant& value) {
    switch (FieldKind(column)) {
    case ColumnTypeText:
        return PutText(column, record, VarToText(value));
    case ColumnTypeInteger:
        return PutInteger(column, record, VarToInteger(value));
    case ColumnTypeYesNo:
        return PutLogical(column, record, VarToBoolean(value));
    case ColumnTypeDecimal:
        return PutReal(column, record, VarToReal(value));
    case ColumnTypeDate:
        return PutDate(column, record, VarToDate(value));
    default:
        return false;
    }
}

int32_t Tdbf::AddBlankRecord() {
    // At least one byte is allocated, also when no table is open and the record length is 0, so
    // the delete flag at the front has its place.
    std::vector<uint8_t> buffer(static_cast<size_t>(std::max(1, m_records.RecordLength())), 0);
    return AddRecord(buffer);
}

} // namespace ad_DBF
