// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/nAdo.h"

#include "base/DateTime.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nDefault.h"
#include "base/nTypes.h"
#include "base/npWait.h"
#include "data/ad_Access.h"
#include "data/nExcel2.h"
#include "data/ndDBF.h"
#include "platform/DataConnection.h"
#include "platform/FileSystem.h"

#include <algorithm>

namespace {

// Reads tables of workbooks and desktop databases into memory and writes values and sheets back to
// .xlsx files. Tado::Open builds a connection text, lets it choose a provider, and lists the
// tables; SelectTable then copies the columns and rows of one table, and the cell getters read
// that copy through TextValue, which also moves CurrentRecord. SetValue changes the workbook cell,
// saves the file and then updates the copy. The free functions load a workbook, change a sheet and
// save it whole, without a Tado. Error texts in Tado collect in Errors until ShowErrors reports
// and empties them.
constexpr int kNullable = 32;
const char* const kDateFormat = "dd-mm-yyyy";

// Provider data type codes.
enum ProviderType : int {
    SmallInt = 2,
    Integer = 3,
    Single = 4,
    Double = 5,
    Currency = 6,
    Date = 7,
    Boolean = 11,
    Decimal = 14,
    TinyInt = 16,
    UnsignedTinyInt = 17,
    BigInt = 20,
    Guid = 72,
    Numeric = 131,
    WideChar = 130,
    VarWideChar = 202,
    LongVarWideChar = 203,
    LongVarBinary = 205,
};

// The provider's type of a database field type (platform/AccessDatabase.h).
int ProviderTypeOfField(int fieldType) {
    switch (fieldType) {
    case 1:
        return Boolean;
    case 2:
        return UnsignedTinyInt;
    case 3:
        return SmallInt;
    case 4:
        return Integer;
    case 5:
        return Currency;
    case 6:
        return Single;
    case 7:
        return Double;
    case 8:
        return Date;
    case 10:
        return VarWideChar;
    case 11:
        return LongVarBinary;
    case 12:
        return LongVarWideChar;
    case 15:
        return Guid;
    case 20:
        return Numeric;
    default:
        // A field type not listed gets 0, which DescribeProviderColumn leaves at kind 0 with no
        // width.
        return 0;
    }
}

// The spreadsheet provider's type of a column: that of its first value.
int ProviderTypeOfCells(const platform::WorkbookSheet& sheet, const platform::WorkbookSheet::Range& range,
                        int column) {
    // Starts below the first row, which holds the column names. Blank cells are passed over, so a
    // column whose first filled cell is a number in a date format is a Date even if text follows;
    // a column without values counts as text.
    for (int row = range.firstRow + 1; row < range.firstRow + range.rows; ++row) {
        const platform::WorkbookCell* cell = sheet.Cell(row, column);
        if (!cell || !cell->HasValue())
            continue;
        if (cell->type == platform::WorkbookCell::Type::Number)
            return platform::IsDateFormat(cell->format) ? Date : Double;
        return cell->type == platform::WorkbookCell::Type::Boolean ? Boolean : VarWideChar;
    }
    return VarWideChar;
}

// Takes off the enclosing single quotes and nothing else: 'My Sheet$' becomes My Sheet$, and Open
// removes the "$" itself. A lone quote is left, as the front and back would be the same character.
std::string WithoutDollar(std::string name) {
    if (name.size() >= 2 && name.front() == '\'' && name.back() == '\'')
        name = name.substr(1, name.size() - 2);
    return name;
}

// A sheet as the spreadsheet provider lists it: its name and "$", quoted when it holds more than
// letters, digits and "_".
std::string ProviderSheetName(const std::string& name) {
    // Roads is listed as Roads$, My Sheet as 'My Sheet$'. The character is taken as unsigned char
    // because isalnum is undefined for negative values.
    const bool plain =
        std::all_of(name.begin(), name.end(), [](unsigned char c) { return std::isalnum(c) || c == '_'; });
    return plain ? name + "$" : "'" + name + "$'";
}

// Old formula, text and number are cleared first, so nothing of the former content outlives a
// change of type; the format stays. Kind 1 forces text whatever the value is. VarToReal may throw
// TVariantError, which the callers catch.
void StoreInCell(platform::WorkbookCell& cell, const TVariant& value, int kind) {
    cell.formula.clear();
    cell.text.clear();
    cell.number = 0;
    if (value.IsNull()) {
        cell.type = platform::WorkbookCell::Type::Empty;
        return;
    }
    if (kind == 1) {
        cell.text = VarToText(value);
        cell.type =
            cell.text.empty() ? platform::WorkbookCell::Type::Empty : platform::WorkbookCell::Type::Text;
        return;
    }
    if (value.kind == TVariant::Kind::Text) {
        nExcel2::PutCellText(cell, value.text);
        return;
    }
    if (value.kind == TVariant::Kind::Boolean) {
        cell.type = platform::WorkbookCell::Type::Boolean;
        cell.number = value.flag ? 1 : 0;
        return;
    }
    cell.type = platform::WorkbookCell::Type::Number;
    cell.number = VarToReal(value);
    // A date is stored as a number, so it needs a date format to show as one; a date format
    // already on the cell is kept.
    if (value.kind == TVariant::Kind::Date && !platform::IsDateFormat(cell.format))
        cell.format = kDateFormat;
}

void NotAvailable(const std::string& file, const std::string& what) {
    InformUser(FileNameOf(file) + ": cannot " + what +
               ": not available, desktop databases and .xls workbooks are "
               "read only in this program");
}

bool IsWorkbookKind(int32_t kind) {
    return kind == FileTypeExcel || kind == FileTypeExcel2007;
}

std::string IsOpenMessage(const std::string& table) {
    return "Table \"" + table + "\" is open. It cannot be updated";
}

} // namespace

// The answer is fixed and sets AdoAvailable in the constructor; Open reads files through
// platform::LoadWorkbook and platform::AccessDatabase.
bool IsAdoRegistered() {
    return true;
}

bool IsJetRegistered() {
    return true;
}

bool IsAdoxRegistered() {
    return true;
}

// Works from providerType, which the caller must have set; kind, width and decimals are results.
// Codes not listed, such as Guid, stay at 0 for all three.
void DescribeProviderColumn(TadoColumn& column, int definedSize, int numericScale) {
    column.kind = 0;
    column.width = 0;
    column.decimals = 0;
    switch (column.providerType) {
    case SmallInt:
    case Integer:
    case TinyInt:
    case BigInt:
        column.kind = 3;
        column.width = 12;
        break;
    case Single:
    case Double:
    case Decimal:
        column.kind = 6;
        // 255 stands for an unknown scale and becomes 3 decimals, so the width is 15; a scale of 2
        // gives 2 decimals and width 14.
        column.decimals = static_cast<uint8_t>(numericScale == 255 ? 3 : numericScale);
        column.width = static_cast<uint8_t>(column.decimals + 12);
        break;
    case Date:
        column.kind = 9;
        column.width = 8;
        break;
    case Boolean:
        column.kind = 5;
        column.width = 1;
        break;
    case 129:
    case WideChar:
    case 200:
    case 201:
    case VarWideChar:
    case LongVarWideChar:
        column.kind = 1;
        // The width is one byte, so the low eight bits of the size are kept; the 255 that
        // SelectTable passes for sheets just fits.
        column.width = static_cast<uint8_t>(definedSize & 0xFF);
        break;
    default:
        break;
    }
}

std::string AdoConnectionText(int32_t kind) {
    const std::string config = PathOfConfigFile();
    const std::string key = FileTypeExtension(kind);
    std::string text;
    IniText(config, "ADO", key, text);
    // A missing or "none" setting is replaced by the built-in text and written back, so the config
    // file shows what is used. Kinds other than these two have no built-in text and get an empty
    // one, which makes Open fail unless the config supplies a text.
    if (text == "none" || text.empty()) {
        text = kind == FileTypeAccess  ? "Provider=Microsoft.Jet.OLEDB.4.0;"
               : kind == FileTypeExcel ? "Provider=Microsoft.Jet.OLEDB.4.0;Extended Properties=\"Excel 8.0\";"
                                       : "";
        IniPutText(config, "ADO", key, text);
    }
    return text;
}

Tado::Tado() {
    AdoAvailable = IsAdoRegistered();
}

Tado::~Tado() {
    SelectTable("");
}

// Closes what was open, then builds the connection text and lets its provider decide between the
// workbook and the database reader. On success Tables holds names to pass to SelectTable; after a
// failed read FileName and Kind keep the new file.
bool Tado::Open(const std::string& fileName) {
    if (!AdoAvailable)
        return false;
    // The table goes before the workbook, because m_sheet and m_range refer to it.
    SelectTable("");
    m_workbook.reset();
    m_database.reset();
    Tables.clear();
    FileName = fileName;
    Kind = FileTypeOf(fileName);
    std::string text = AdoConnectionText(Kind);
    if (text.empty()) {
        FileName.clear();
        return false;
    }
    if (text.back() != ';')
        text += ';';
    ConnectionText = text + "Data Source=" + platform::QuotedConnectionValue(fileName) + ";";
    const auto properties = platform::ConnectionProperties(ConnectionText);
    std::string error;
    const platform::DataProvider provider = platform::ProviderOf(properties, error);
    const auto source = properties.find("data source");
    const std::string file = source == properties.end() ? std::string() : source->second;
    if (provider == platform::DataProvider::Workbook) {
        m_workbook = platform::LoadWorkbook(file, error);
        if (m_workbook)
            for (const platform::WorkbookSheet& sheet : m_workbook->sheets)
                Tables.push_back(ProviderSheetName(sheet.name));
    } else if (provider == platform::DataProvider::Database) {
        platform::DatabaseOpenResult result = platform::DatabaseOpenResult::Failed;
        m_database = platform::AccessDatabase::Open(file, Password, result, error);
        if (m_database)
            Tables = m_database->TableNames();
    }
    if (!m_workbook && !m_database) {
        Errors.push_back(error);
        ShowErrors();
        return false;
    }
    // Sheets come as the provider names them: quoted, with "$"; other names (ranges) are skipped.
    if (IsWorkbookKind(Kind)) {
        std::vector<std::string> sheets;
        for (const std::string& listed : Tables) {
            std::string name = WithoutDollar(listed);
            if (!name.empty() && name.back() == '$') {
                name.pop_back();
                sheets.push_back(name);
            }
        }
        Tables = sheets;
    }
    return true;
}

// Forgets the table but leaves the file open. m_sheet of -1 makes SetValue refuse until a sheet is
// selected.
void Tado::CloseTable() {
    Columns.clear();
    m_rows.clear();
    RecordCount = 0;
    CurrentRecord = 0;
    m_sheet = -1;
    m_open = false;
}

// Copies the whole table into Columns and m_rows, so later reads do not touch the source. An empty
// name closes the table. If the table cannot be found or read, TableName already names it but
// there are no columns and RecordCount is 0.
void Tado::SelectTable(const std::string& tableName) {
    if (!AdoAvailable)
        return;
    if (tableName.empty()) {
        CloseTable();
        TableName.clear();
        return;
    }
    // Tested before CloseTable, so a refused name leaves the former table selected.
    if (tableName.find(']') != std::string::npos) {
        Errors.push_back("The table name \"" + tableName + "\" cannot be used: it holds \"]\"");
        ShowErrors();
        return;
    }
    CloseTable();
    TableName = IsWorkbookKind(Kind) ? tableName + "$" : tableName;
    std::string error;
    if (m_workbook) {
        m_sheet = m_workbook->SheetIndex(tableName);
        if (m_sheet < 0)
            return;
        const platform::WorkbookSheet& sheet = m_workbook->sheets[static_cast<size_t>(m_sheet)];
        // Columns and records count from the used range, not from the sheet: with a range from row
        // 3 and column 2, column 0 is sheet column 2 and record 0 is row 4, as row 3 holds the
        // names.
        m_range = sheet.UsedRange();
        for (int c = 0; c < m_range.columns; ++c) {
            TadoColumn column;
            const int absolute = m_range.firstColumn + c;
            column.name = nExcel2::CellText(sheet.Cell(m_range.firstRow, absolute));
            if (column.name.empty())
                column.name = "F" + std::to_string(c + 1);
            column.providerType = ProviderTypeOfCells(sheet, m_range, absolute);
            column.attributes = kNullable;
            // Cells declare no size or scale: text gets width 255 and numbers the 3 decimals for
            // an unknown scale. providerType must be set before.
            DescribeProviderColumn(column, 255, 255);
            Columns.push_back(column);
        }
        for (int row = m_range.firstRow + 1; row < m_range.firstRow + m_range.rows; ++row) {
            std::vector<TVariant> values;
            for (int c = 0; c < m_range.columns; ++c)
                values.push_back(nExcel2::CellValue(sheet.Cell(row, m_range.firstColumn + c)));
            m_rows.push_back(std::move(values));
        }
    } else if (m_database) {
        platform::DatabaseTable table;
        if (!m_database->ReadTable(tableName, table, error)) {
            Errors.push_back(error);
            ShowErrors();
            return;
        }
        for (const platform::DatabaseColumn& field : table.columns) {
            TadoColumn column;
            column.name = field.name;
            column.providerType = ProviderTypeOfField(field.type);
            DescribeProviderColumn(column, field.size, field.decimalPlaces < 0 ? 255 : field.decimalPlaces);
            Columns.push_back(column);
        }
        for (const auto& row : table.rows) {
            std::vector<TVariant> values;
            for (const platform::DatabaseValue& value : row)
                values.push_back(ad_Access::VariantOf(value));
            m_rows.push_back(std::move(values));
        }
    } else {
        return;
    }
    m_open = !Columns.empty();
    RecordCount = m_open ? static_cast<int32_t>(m_rows.size()) : 0;
}

void Tado::ColumnName(int column, std::string& name) const {
    name.clear();
    if (AdoAvailable && column >= 0 && column < ColumnCount())
        name = Columns[static_cast<size_t>(column)].name;
}

// Gives -1 without ADO, but 0 for a column out of range, the same as for an undescribed type.
int Tado::ColumnKind(int column) const {
    if (!AdoAvailable)
        return -1;
    return column >= 0 && column < ColumnCount() ? Columns[static_cast<size_t>(column)].kind : 0;
}

int Tado::ColumnIndex(const std::string& name) const {
    if (!AdoAvailable)
        return -1;
    const std::string wanted = LowerText(name);
    for (int column = 0; column < ColumnCount(); ++column)
        if (LowerText(Columns[static_cast<size_t>(column)].name) == wanted)
            return column;
    return -1;
}

bool Tado::IsValidCell(int column, int32_t record) const {
    if (!AdoAvailable)
        return false;
    // The codes -3 and -2 are positions relative to CurrentRecord and pass whatever the column is,
    // so TextValue and SetValue test the column again.
    if (record == -3 || record == -2)
        return true;
    return record >= 0 && record < RecordCount && column >= 0 && column < ColumnCount();
}

void Tado::MoveTo(int32_t record) {
    if (record >= 0)
        CurrentRecord = record;
}

// Does not stop at the end; a caller that steps through the table must compare with RecordCount,
// and TextValue refuses a position past the last row.
int32_t Tado::NextRecord() {
    return ++CurrentRecord;
}

// The cell getters come through here. With CurrentRecord at 4, record -3 reads row 4 and -2 reads
// row 5, both without moving; record 7 moves to 7 and reads it. On failure value is null.
bool Tado::TextValue(int column, int32_t record, TVariant& value) {
    value = TVariant();
    if (!IsValidCell(column, record) || column < 0 || column >= ColumnCount())
        return false;
    MoveTo(record);
    const int32_t row = record == -2 ? CurrentRecord + 1 : CurrentRecord;
    if (row < 0 || row >= static_cast<int32_t>(m_rows.size()))
        return false;
    const auto& values = m_rows[static_cast<size_t>(row)];
    if (static_cast<size_t>(column) >= values.size())
        return false;
    value = values[static_cast<size_t>(column)];
    return true;
}

void Tado::GetText(int column, int32_t record, std::string& text) {
    TVariant value;
    TextValue(column, record, value);
    text = BasicTrimBlanks(VarToText(value));
}

void Tado::GetValue(int column, int32_t record, TVariant& value) {
    if (!TextValue(column, record, value))
        value = TVariant::Text("");
}

// Null, a cell out of range and a value that does not convert give 0, so 0 does not prove a stored
// zero.
int32_t Tado::GetInteger(int column, int32_t record) {
    TVariant value;
    TextValue(column, record, value);
    try {
        return value.IsNull() ? 0 : static_cast<int32_t>(VarToInteger(value));
    } catch (const TVariantError&) {
        return 0;
    }
}

double Tado::GetReal(int column, int32_t record) {
    TVariant value;
    TextValue(column, record, value);
    try {
        return value.IsNull() ? 0 : VarToReal(value);
    } catch (const TVariantError&) {
        return 0;
    }
}

bool Tado::GetBoolean(int column, int32_t record) {
    TVariant value;
    TextValue(column, record, value);
    try {
        return !value.IsNull() && VarToBoolean(value);
    } catch (const TVariantError&) {
        return false;
    }
}

// Falls back to the present date and time, so the result cannot show that the cell was empty.
TDateTime Tado::GetDate(int column, int32_t record) {
    TVariant value;
    try {
        if (TextValue(column, record, value) && !value.IsNull())
            return VarToDate(value);
    } catch (const TVariantError&) {
    }
    return Now();
}

// Changes the workbook cell, saves the file and lastly updates m_rows, so reads show the new value
// after a successful save and the old one otherwise. A call that succeeds writes the whole file,
// which is slow for many cells.
bool Tado::SetValue(int column, int32_t record, const TVariant& value) {
    if (!IsValidCell(column, record) || column < 0 || column >= ColumnCount())
        return false;
    MoveTo(record);
    const int32_t row = CurrentRecord;
    if (row < 0 || row >= RecordCount)
        return false;
    const TadoColumn& described = Columns[static_cast<size_t>(column)];
    TVariant stored = value;
    if (described.kind == 1) {
        stored = TVariant::Text(VarToText(value));
        // An empty text would make StoreInCell mark the cell Empty; the single space keeps a text
        // cell.
        if (stored.text.empty() && (described.attributes & kNullable) != 0)
            stored.text = " ";
    }
    if (!m_workbook || m_workbook->readOnly || m_sheet < 0) {
        Errors.push_back("Cannot update. Database or object is read-only.");
        ShowErrors();
        return false;
    }
    platform::WorkbookSheet& sheet = m_workbook->sheets[static_cast<size_t>(m_sheet)];
    try {
        // The added 1 steps over the name row: with a range from row 1, record 0 is row 2.
        StoreInCell(sheet.CellAt(m_range.firstRow + 1 + row, m_range.firstColumn + column), stored,
                    described.kind);
    } catch (const TVariantError& fault) {
        Errors.push_back(fault.what());
        ShowErrors();
        return false;
    }
    std::string error;
    if (!platform::SaveWorkbookAs(*m_workbook, FileName, error)) {
        Errors.push_back(error);
        ShowErrors();
        return false;
    }
    m_rows[static_cast<size_t>(row)][static_cast<size_t>(column)] = stored;
    return true;
}

void Tado::ShowErrors() {
    for (const std::string& error : Errors)
        NoteUser(error.substr(0, 1023), "Database error");
    Errors.clear();
}

bool CreateEmptyWorkbook(const std::string& file, int32_t kind, std::string& message) {
    message.clear();
    if (kind != FileTypeExcel2007) {
        message = FileNameOf(file) + ": workbooks of the older format cannot be written; save as .xlsx";
        return false;
    }
    platform::Workbook workbook;
    // An .xlsx workbook must hold at least one sheet.
    workbook.sheets.emplace_back();
    workbook.sheets.back().name = "Sheet1";
    return platform::SaveWorkbookAs(workbook, file, message);
}

// A database is refused with a notice; kinds that are neither database nor workbook return false
// without one.
bool CreateEmptyDataFile(const std::string& file) {
    const int32_t kind = FileTypeOf(file);
    if (kind == FileTypeAccess) {
        NotAvailable(file, "create the database");
        return false;
    }
    if (!IsWorkbookKind(kind))
        return false;
    std::string message;
    // The new workbook replaces the old file whole, so the old one is not deleted first.
    const bool made = CreateEmptyWorkbook(file, kind, message);
    if (!made)
        InformUser(message);
    return made;
}

namespace {

// The workbook of a writable ".xlsx" file; nothing, with the user told, otherwise.
std::unique_ptr<platform::Workbook> WritableWorkbook(const std::string& file, const std::string& what) {
    const int32_t kind = FileTypeOf(file);
    if (kind != FileTypeExcel2007) {
        NotAvailable(file, what);
        return nullptr;
    }
    std::string error;
    std::unique_ptr<platform::Workbook> workbook = platform::LoadWorkbook(file, error);
    if (!workbook) {
        InformUser(error);
        return nullptr;
    }
    if (workbook->readOnly) {
        NotAvailable(file, what);
        return nullptr;
    }
    return workbook;
}

} // namespace

// Row 1 takes the field names, so record 0 goes to row 2 and field 0 to column 1. The sheet's
// former cells are dropped first.
void DbfIntoSheet(ndDBF::Tdbf& table, platform::WorkbookSheet& sheet) {
    sheet.ClearCells();
    const columnSet& columns = table.Columns();
    for (size_t c = 0; c < columns.size(); ++c) {
        const int column = static_cast<int>(c) + 1;
        if (columns[c].letter == 'N')
            sheet.SetColumnFormat(
                column, columns[c].decimals == 0 ? "0" : "0." + std::string(columns[c].decimals, '0'));
        else if (columns[c].letter == 'D')
            sheet.SetColumnFormat(column, kDateFormat);
        platform::WorkbookCell& name = sheet.CellAt(1, column);
        name.type = platform::WorkbookCell::Type::Text;
        name.text = columns[c].name;
        name.format.clear();
    }
    TVariant value;
    for (int32_t record = 0; record < table.RecordCount(); ++record) {
        ProgressFraction(record, table.RecordCount());
        for (size_t c = 0; c < columns.size(); ++c) {
            value = TVariant();
            table.ReadVariant(static_cast<int>(c), record, value);
            try {
                // Character fields go in as kind 1, so 007 stays text.
                StoreInCell(sheet.CellAt(record + 2, static_cast<int>(c) + 1), value,
                            columns[c].letter == 'C' ? 1 : 0);
            } catch (const TVariantError&) {
                // A field that does not convert stays empty, as a failed field write leaves it.
            }
        }
    }
}

bool WriteDbfAsTable(const std::string& target, const std::string& tableName, const std::string& dbfFile,
                     int) {
    const int32_t kind = FileTypeOf(target);
    if (kind != FileTypeExcel2007) {
        if (kind == FileTypeAccess || kind == FileTypeExcel)
            NotAvailable(target, "write a table into it");
        return false;
    }
    if (!FileIsThere(target) && !CreateEmptyDataFile(target))
        return false;
    std::unique_ptr<platform::Workbook> workbook = WritableWorkbook(target, "write a table into it");
    ndDBF::Tdbf table;
    // Checked before a sheet is touched, so a table that does not open leaves the sheets as they
    // were.
    if (!workbook || !table.OpenTable(dbfFile) || !table.IsOpen())
        return false;
    // A sheet of that name is refilled, and the other sheets are saved along unchanged.
    const int existing = workbook->SheetIndex(tableName);
    platform::WorkbookSheet* sheet =
        existing >= 0 ? &workbook->sheets[static_cast<size_t>(existing)] : &workbook->AddSheet();
    sheet->name = tableName;
    DbfIntoSheet(table, *sheet);
    std::string error;
    if (!platform::SaveWorkbookAs(*workbook, target, error)) {
        InformUser(error);
        return false;
    }
    return true;
}

// Reads lines of name, width, type letter and decimals, and writes an accepted name into the
// header row after the last used column. Names are compared in lower case with the present headers
// and those added in this run, so duplicates are skipped. The workbook is saved once at the end;
// an early return leaves the file unchanged.
bool AddColumnsByAdox(const std::string& file, const std::string& tableName,
                      const std::string& fieldListFile) {
    const int32_t kind = FileTypeOf(file);
    if (kind != FileTypeAccess && !IsWorkbookKind(kind))
        return false;
    std::unique_ptr<platform::Workbook> workbook = WritableWorkbook(file, "add columns to it");
    if (!workbook)
        return false;
    const int index = workbook->SheetIndex(tableName);
    if (index < 0) {
        InformUser(IsOpenMessage(tableName));
        return false;
    }
    platform::WorkbookSheet& sheet = workbook->sheets[static_cast<size_t>(index)];
    const platform::WorkbookSheet::Range range = sheet.UsedRange();
    std::vector<std::string> names;
    for (int c = 0; c < range.columns; ++c)
        names.push_back(LowerText(nExcel2::CellText(sheet.Cell(range.firstRow, range.firstColumn + c))));
    const auto lines = platform::ReadWholeFile(fieldListFile);
    if (!lines)
        return false;
    // An empty sheet starts at the first column of the range; otherwise a range from column 2 with
    // 3 columns makes 5 the next.
    int next = sheet.IsEmpty() ? range.firstColumn : range.firstColumn + range.columns;
    size_t from = 0;
    while (from < lines->size()) {
        size_t end = lines->find('\n', from);
        if (end == std::string::npos)
            end = lines->size();
        std::string line = lines->substr(from, end - from);
        from = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::string name = TakeFirstField(line);
        TakeFirstField(line); // the width: cells have none
        const std::string letter = UpperText(TakeFirstField(line));
        const std::string decimals = TakeFirstField(line);
        // The length is tested first because find would accept an empty text at position 0 and a
        // run such as DL.
        if (name.empty() || letter.size() != 1 || std::string("CDLN").find(letter) == std::string::npos ||
            std::find(names.begin(), names.end(), LowerText(name)) != names.end())
            continue;
        platform::WorkbookCell& cell = sheet.CellAt(range.firstRow, next);
        cell.type = platform::WorkbookCell::Type::Text;
        cell.text = name;
        if (letter == "N") {
            // atoi gives 0 for text that is no number, and negative values become 0; the format
            // takes at most 30 places. 3 gives 0.000.
            const int places = std::max(0, std::atoi(decimals.c_str()));
            sheet.SetColumnFormat(
                next, places == 0 ? "0" : "0." + std::string(static_cast<size_t>(std::min(places, 30)), '0'));
            cell.format.clear();
        } else if (letter == "D") {
            sheet.SetColumnFormat(next, kDateFormat);
            cell.format.clear();
        }
        names.push_back(LowerText(name));
        ++next;
    }
    std::string error;
    if (!platform::SaveWorkbookAs(*workbook, file, error)) {
        InformUser(error);
        return false;
    }
    return true;
}
