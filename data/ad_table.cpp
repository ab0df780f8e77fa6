// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/ad_table.h"

#include "base/DateTime.h"
#include "base/NumberFormat.h"
#include "base/bbase.h"
#include "base/nOS.h"
#include "base/nTypes.h"
#include "data/ad_Access.h"
#include "data/ad_DBF.h"
#include "data/ad_Excel.h"
#include "data/ad_csv.h"
#include "platform/Profile.h"

#include <QString>

namespace {

// Keeps attribute tables in memory and fills them from text lines, ini-style files, or data files
// opened by a reader. Ttable holds records in the order added and a map from the case-folded key
// to the row; FindOrAdd and Clear change both together, which keeps the stored rows valid. Loads
// cut a value into comma fields and convert them by the column model, so the columns must be set
// before the records. TtableIE expects SetFile, SetTable, ReadRecords in that order: open a
// reader, copy its columns, copy its values.
std::string FoldedKey(const std::string& key) {
    return QString::fromStdString(key).toCaseFolded().toStdString();
}

// The entries of an ini section as (key, value) in file order; lines without "=" are skipped.
std::vector<std::pair<std::string, std::string>> SectionPairs(const std::string& section,
                                                              const std::string& path) {
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const std::string& line : platform::GetPrivateProfileSection(section, path)) {
        const size_t equals = line.find('=');
        if (equals != std::string::npos)
            pairs.emplace_back(line.substr(0, equals), line.substr(equals + 1));
    }
    return pairs;
}

} // namespace

void Ttable::Clear() {
    m_records.clear();
    m_rowOfKey.clear();
}

std::string Ttable::KeyOf(int row) const {
    if (row < 0 || row >= Count())
        return {};
    return m_records[static_cast<size_t>(row)].first;
}

int Ttable::FindOrAdd(const std::string& key) {
    // Count() is the row the record will get if the key is new; emplace leaves an existing entry
    // alone and hands back its row. In a table of 3 records "Road" becomes row 3, and a later
    // "ROAD" finds row 3 again, while KeyOf still gives "Road".
    const auto found = m_rowOfKey.emplace(FoldedKey(key), Count());
    if (!found.second)
        return found.first->second;
    auto record = std::make_unique<Trecord>();
    record->values.reserve(static_cast<size_t>(Columns.Count()));
    for (int c = 0; c < Columns.Count(); ++c) {
        const TcolumnRec* column = Columns.Column(c);
        record->values.push_back(column ? column->defaultValue : TVariant());
    }
    m_records.emplace_back(key, std::move(record));
    return Count() - 1;
}

void Ttable::GetValue(int column, int row, TVariant& value) const {
    value = TVariant();
    if (row < 0 || row >= Count() || column < 0)
        return;
    const Trecord& record = *m_records[static_cast<size_t>(row)].second;
    if (column < static_cast<int>(record.values.size()))
        value = record.values[static_cast<size_t>(column)];
}

void Ttable::SetValue(int column, int row, const TVariant& value) {
    if (row < 0 || row >= Count() || column < 0 || column >= Columns.Count())
        return;
    Trecord& record = *m_records[static_cast<size_t>(row)].second;
    if (column >= static_cast<int>(record.values.size()))
        record.values.resize(static_cast<size_t>(column) + 1);
    record.values[static_cast<size_t>(column)] = value;
}

double Ttable::GetReal(int column, int row) const {
    TVariant value;
    GetValue(column, row, value);
    return VarToReal(value);
}

void Ttable::GetText(int column, int row, std::string& text) const {
    TVariant value;
    GetValue(column, row, value);
    text = Columns.ValueText(column, value);
}

// Cuts the first field off value, so successive calls must ask for the columns from 0 upwards. In
// a text column one quote is taken from each end independently; a field of a single quote is
// emptied by the first test, and the second test for empty then keeps back() off an empty string.
std::string Ttable::NextField(std::string& value, int column) const {
    std::string field;
    nOS::Tos::SplitCommaField(value, field);
    const TcolumnRec* rec = Columns.Column(column);
    if (rec && rec->type == ColumnTypeText) {
        if (!field.empty() && field.front() == '"')
            field.erase(0, 1);
        if (!field.empty() && field.back() == '"')
            field.pop_back();
    }
    return field;
}

// Works on its own copy of value, since NextField consumes it. The field is taken even where the
// column has no definition, as skipping it would shift the later fields one column to the left.
void Ttable::StoreFields(int row, std::string value, int fieldCount) {
    for (int c = 0; c < fieldCount; ++c) {
        const std::string field = NextField(value, c);
        if (Columns.Column(c))
            SetValue(c, row, Columns.TextToValue(c, field));
    }
}

namespace {

// The key and value of line `number`: a line without "=" is keyed by its number; braces and a
// leading "data=" are taken off the value.
void SplitRecordLine(const std::string& line, size_t number, std::string& key, std::string& value) {
    const size_t equals = line.find('=');
    key = std::to_string(number);
    value = line;
    if (equals != std::string::npos) {
        key = line.substr(0, equals);
        value = line.substr(equals + 1);
    }
    if (!value.empty() && value.front() == '{')
        value = value.size() >= 2 ? value.substr(1, value.size() - 2) : std::string();
    if (value.rfind("data=", 0) == 0)
        value.erase(0, 5);
}

// Dates are read as the column model reads them.
bool DateText(const std::string& text, TDateTime& date) {
    SetShortDateFormat("dd/mm/yyyy", '/');
    return TextToDate(text, date);
}

} // namespace

// Records already in the table stay, and a key that is found again has its fields overwritten, so
// of two lines with the same key the later one wins.
void Ttable::LoadFromLines(const std::vector<std::string>& lines) {
    for (size_t number = 0; number < lines.size(); ++number) {
        std::string key;
        std::string value;
        SplitRecordLine(lines[number], number, key, value);
        StoreFields(FindOrAdd(key), value, Columns.Count());
    }
}

// A trial run of LoadFromLines: the same SplitRecordLine and NextField cut the lines, so a
// reported field is the text the load would convert, but no record is added.
std::vector<Ttable::CellFault> Ttable::CellFaults(const std::vector<std::string>& lines) const {
    std::vector<CellFault> faults;
    for (size_t number = 0; number < lines.size(); ++number) {
        std::string key;
        std::string value;
        SplitRecordLine(lines[number], number, key, value);
        for (int c = 0; c < Columns.Count(); ++c) {
            // Taken before the tests that skip, because an empty field or an undefined column must
            // still use up its place in the value.
            const std::string field = NextField(value, c);
            const TcolumnRec* column = Columns.Column(c);
            if (!column || field.empty())
                continue;
            const int type = column->type;
            double real = 0;
            TDateTime date = 0;
            const bool isNumber = ParseReal(field, real);
            const bool numberType = type == ColumnTypeShortInteger || type == ColumnTypeInteger ||
                                    type == ColumnTypeUnsigned || type == ColumnTypeDecimal;
            if ((numberType && !isNumber) || (type == ColumnTypeDate && !isNumber && !DateText(field, date)))
                faults.push_back({key, c, field, "is no " + Tcolumns::TypeName(type)});
        }
    }
    return faults;
}

// The position in the section decides the column; the key in front of the "=" is not used. Records
// go first, as their values belong to the old column positions.
void Ttable::ReadColumnSection(const std::string& path) {
    Clear();
    Columns.Clear();
    const auto columns = SectionPairs("columns", path);
    Columns.SetCount(static_cast<int>(columns.size()));
    for (size_t c = 0; c < columns.size(); ++c)
        Columns.ParseDefinition(static_cast<int>(c), columns[c].second);
}

// Columns come first because StoreFields needs their count and types. Unlike LoadFromLines, the
// values are not stripped of braces or data=, and OnColumnsLoaded is not called.
void Ttable::LoadFromIni(const std::string& path) {
    ReadColumnSection(path);
    for (const auto& [key, value] : SectionPairs("records", path))
        StoreFields(FindOrAdd(key), value, Columns.Count());
}

void Ttable::LoadColumns(const std::string& path) {
    ReadColumnSection(path);
    if (OnColumnsLoaded)
        OnColumnsLoaded(*this);
}

// Defined here because the header merely declares the reader classes, and destroying a unique_ptr
// needs the complete type.
TtableIE::TtableIE() = default;
TtableIE::~TtableIE() = default;

namespace {

bool IsTextTable(int32_t kind) {
    return kind == FileTypeText || kind == FileTypeCsv;
}

bool IsWorkbook(int32_t kind) {
    return kind == FileTypeExcel || kind == FileTypeExcel2007;
}

} // namespace

// At most one reader is open afterwards. If the open fails its pointer is reset while Kind stays
// set, so the other methods test both Kind and the pointer.
void TtableIE::SetFile(const std::string& path) {
    FileName = path;
    Kind = nOS::EnsureOS().FileTypeOf(path);
    m_dbf.reset();
    m_access.reset();
    m_xls.reset();
    m_csv.reset();
    if (Kind == FileTypeDbase) {
        m_dbf = std::make_unique<ad_DBF::Tdbf>();
        if (!m_dbf->OpenTableFile(path))
            m_dbf.reset();
    } else if (Kind == FileTypeAccess) {
        m_access = std::make_unique<ad_Access::TAccess>();
        if (!m_access->Open(path))
            m_access.reset();
    } else if (IsTextTable(Kind)) {
        m_csv = std::make_unique<ad_csv::Tcsv>();
        if (!m_csv->LoadFile(path))
            m_csv.reset();
    } else if (IsWorkbook(Kind)) {
        m_xls = std::make_unique<ad_Excel::Txls>();
        // The import reads: a file that is not there is not made.
        if (!m_xls->ExcelAvailable || !FileIsThere(path) || !m_xls->OpenWorkbook(path))
            m_xls.reset();
    }
}

void TtableIE::SetTable(const std::string& name) {
    Table.Clear();
    TableName = name;
    if (Kind == FileTypeDbase && m_dbf) {
        Table.Columns.Assign(m_dbf->Columns());
    } else if (Kind == FileTypeAccess && m_access) {
        m_access->SelectTable(name);
        Table.Columns.Assign(m_access->Columns);
    } else if (IsTextTable(Kind) && m_csv) {
        Table.Columns.Assign(m_csv->Columns());
    } else if (IsWorkbook(Kind) && m_xls) {
        const int sheet = m_xls->FindOrAddSheet(name);
        if (sheet < 0) {
            Table.Columns.Clear();
            return;
        }
        m_xls->SelectSheet(sheet);
        for (int n = 0; n < m_xls->ColumnCount(); ++n) {
            const std::string columnName = std::to_string(n);
            Table.Columns.AddNamedColumn(columnName);
            TcolumnRec* column = Table.Columns.Column(Table.Columns.IndexOfName(columnName));
            const int type = m_xls->ColumnType(n);
            if (type == ColumnTypeText || type == ColumnTypeInteger || type == ColumnTypeYesNo ||
                type == ColumnTypeDecimal || type == ColumnTypeDate)
                column->SetType(type);
            column->decimals = m_xls->ColumnDecimals(n);
            m_xls->ColumnName(n, column->caption);
            column->width = m_xls->ColumnWidth(n);
            column->calculated = m_xls->ColumnIsCalculated(n);
        }
    } else if (Kind == nOS::LibraryFileTypeUxData) {
        Table.LoadColumns(FileName);
    }
}

void TtableIE::ReadRecords() {
    if (Kind == nOS::LibraryFileTypeUxData) {
        // Reads the columns again along with the records and keeps the file's own keys, not
        // running numbers.
        Table.LoadFromIni(FileName);
        return;
    }
    // Both counts stay 0 when no reader is open, so the loop does not run and m_xls in the last
    // branch is not null there.
    int32_t records = 0;
    int columns = 0;
    if (Kind == FileTypeDbase && m_dbf) {
        records = m_dbf->RecordTotal();
        columns = m_dbf->FieldTotal();
    } else if (Kind == FileTypeAccess && m_access) {
        records = m_access->RecordCount;
        columns = m_access->Columns.Count();
    } else if (IsTextTable(Kind) && m_csv) {
        records = m_csv->RowCount();
        columns = m_csv->columnCount;
    } else if (IsWorkbook(Kind) && m_xls) {
        records = m_xls->RowCount();
        columns = m_xls->ColumnCount();
    }
    TVariant value;
    for (int32_t r = 0; r < records; ++r) {
        // Record 0 gets key "1". A second ReadRecords without SetTable finds the same keys and
        // overwrites the rows instead of doubling them.
        const int row = Table.FindOrAdd(std::to_string(r + 1));
        for (int c = 0; c < columns; ++c) {
            value = TVariant();
            if (m_dbf)
                m_dbf->FieldAsValue(c, r, value);
            else if (m_access)
                m_access->GetValue(c, r, value);
            else if (m_csv)
                value = TVariant::Text(m_csv->Cell(c, r));
            else
                m_xls->CellValue(c, r, value);
            Table.SetValue(c, row, value);
        }
    }
}
