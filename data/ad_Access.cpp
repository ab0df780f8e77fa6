// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/ad_Access.h"

#include "base/DateTime.h"
#include "base/aError.h"
#include "base/bbase.h"
#include "base/nUtils.h"
#include "platform/InputQuery.h"

#include <algorithm>
#include <cmath>

namespace ad_Access {

// Reads one table at a time from a desktop database and answers typed cell queries from memory.
// Open lists the table names, SelectTable loads one table and builds the columns from its field
// descriptions, and the getters go through Field and GetValue, which turn a stored value into a
// variant that each getter then converts. Open must come before SelectTable, and SelectTable
// before any read. The row position is shared: a read with a record of 0 or more moves it, and a
// read with a negative record uses it. The writing calls end in NotAvailable.
TVariant VariantOf(const platform::DatabaseValue& value) {
    switch (value.type) {
    case platform::DatabaseValue::Type::Text:
        return TVariant::Text(value.text);
    case platform::DatabaseValue::Type::Integer:
        return TVariant::Integer(value.integer);
    case platform::DatabaseValue::Type::Real:
        return TVariant::Real(value.real);
    case platform::DatabaseValue::Type::Boolean:
        return TVariant::Boolean(value.flag);
    case platform::DatabaseValue::Type::Date:
        return TVariant::Date(value.real);
    case platform::DatabaseValue::Type::Null:
        break;
    }
    return TVariant();
}

// SetType comes before the width in each case because it resets the width. A type code without a
// case leaves the column as it was passed in.
void DescribeColumn(TcolumnRec& column, int fieldType, int size, int decimalPlaces) {
    switch (fieldType) {
    case 1:
        column.SetType(ColumnTypeYesNo);
        column.width = 1;
        break;
    case 2:
    case 3:
    case 4:
    case 16:
        column.SetType(ColumnTypeInteger);
        column.width = 12;
        break;
    case 6:
    case 7:
    case 19:
    case 20:
    case 21:
        column.SetType(ColumnTypeDecimal);
        // Two decimal places give a width of 14; -1 or 255 gives 3 decimals and a width of 15.
        column.decimals = decimalPlaces < 0 || decimalPlaces == 255 ? 3 : decimalPlaces;
        column.width = column.decimals + 12;
        break;
    case 8:
        column.SetType(ColumnTypeDate);
        column.width = 8;
        break;
    case 10:
        column.SetType(ColumnTypeText);
        column.width = size;
        break;
    default:
        break;
    }
}

TAccess::TAccess() = default;
TAccess::~TAccess() = default;

// The answer is false in every case, so a bool method can return this call directly, while methods
// that answer a record number ignore it and return -1.
bool TAccess::NotAvailable(const std::string& what) {
    LastError = FileNameOf(DatabaseFile) + ": cannot " + what +
                ": not available, desktop databases are read only in this program";
    return false;
}

bool TAccess::Open(const std::string& fileName) {
    // Set before any work, so that each early return leaves the object marked as failed; only the
    // end of a successful open clears it.
    OpenFailed = true;
    Tables.clear();
    TableTags.clear();
    Reports.clear();
    Forms.clear();
    Columns.Clear();
    m_database.reset();
    LastError.clear();
    if (!FileIsThere(fileName)) {
        DatabaseFile = fileName;
        return NotAvailable("create the database");
    }
    platform::DatabaseOpenResult result = platform::DatabaseOpenResult::Failed;
    m_database = platform::AccessDatabase::Open(fileName, Password, result, LastError);
    // A database that holds a password the caller does not know: the user is asked, for this
    // file and this open only. What is typed lives in this loop alone, never in a field or file.
    bool asked = false;
    // The dialog starts only when the first open reports that a password is needed. A wrong
    // password set by the caller is not asked about, since `asked` is still false then; once the
    // user has typed one, a wrong password keeps the loop going until the attempts are used up.
    for (int attempt = 0; !m_database && AskForPassword && attempt < kPasswordAttempts &&
                          (result == platform::DatabaseOpenResult::NeedsPassword ||
                           (asked && result == platform::DatabaseOpenResult::WrongPassword));
         ++attempt) {
        std::string typed;
        const std::string prompt = asked ? "That password is not the database's. Enter its password"
                                         : "Enter the password of the database";
        if (!platform::InputSecret("Password of " + FileNameOf(fileName), prompt, typed) || typed.empty()) {
            // After a wrong try the result would still be WrongPassword. Setting it back makes a
            // cancel or an empty entry end as "no password given", without the failure message
            // below.
            result = platform::DatabaseOpenResult::NeedsPassword;
            break;
        }
        asked = true;
        m_database = platform::AccessDatabase::Open(fileName, typed, result, LastError);
        // Must stay after the open, which still needs the typed characters.
        std::fill(typed.begin(), typed.end(), '\0');
    }
    if (!m_database) {
        if (result == platform::DatabaseOpenResult::NeedsPassword)
            Password = "invalid";
        else if (result == platform::DatabaseOpenResult::WrongPassword)
            ShowError("Database open failure");
        return false;
    }
    OpenFailed = false;
    DatabaseFile = fileName;
    Reports = m_database->ReportNames();
    Forms = m_database->FormNames();
    const auto& names = m_database->TableNames();
    for (size_t i = 0; i < names.size(); ++i) {
        Tables.push_back(names[i]);
        TableTags.push_back(static_cast<int>(i));
    }
    return true;
}

// The name asked for is kept in `TableName` even when no table matches; a match replaces it with
// the database's own spelling. Without an open database or a match, `Columns` stays empty, so
// IsValidCell refuses every cell.
void TAccess::SelectTable(const std::string& tableName) {
    TableName = tableName;
    Columns.Clear();
    if (!m_database)
        return;
    const std::string wanted = LowerText(tableName);
    const std::string* stored = nullptr;
    // The loop runs to the end, so of names that differ only in case the last one is taken.
    for (const std::string& name : Tables)
        if (LowerText(name) == wanted)
            stored = &name;
    if (!stored)
        return;
    TableName = *stored;
    if (!m_database->ReadTable(*stored, m_table, LastError)) {
        // A failed read leaves an empty table and a count of 0, so that no rows of the table
        // selected before can be read under the new name.
        m_table = platform::DatabaseTable();
        RecordCount = 0;
        return;
    }
    Columns.SetCount(static_cast<int>(m_table.columns.size()));
    for (size_t c = 0; c < m_table.columns.size(); ++c) {
        const platform::DatabaseColumn& field = m_table.columns[c];
        TcolumnRec* column = Columns.Column(static_cast<int>(c));
        column->name = field.name;
        DescribeColumn(*column, field.type, field.size, field.decimalPlaces);
    }
    m_position = 0;
    RecordCount = static_cast<int32_t>(m_table.rows.size());
}

void TAccess::ColumnName(int column, std::string& name) const {
    name = Columns.ColumnName(column);
}

// 0 stands for a column that does not exist.
int TAccess::ColumnKind(int column) const {
    const TcolumnRec* rec = Columns.Column(column);
    return rec ? rec->type : 0;
}

int TAccess::ColumnIndex(const std::string& name) const {
    const std::string wanted = LowerText(name);
    for (int column = 0; column < Columns.Count(); ++column)
        if (LowerText(Columns.ColumnName(column)) == wanted)
            return column;
    return -1;
}

// Only the upper bound of the record is checked: a negative record is valid here because it means
// the current row, which Field checks itself.
bool TAccess::IsValidCell(int column, int32_t record) const {
    return record < RecordCount && column >= 0 && column < Columns.Count();
}

// A record outside the table is ignored and the position stays where it was.
void TAccess::MoveTo(int32_t record) {
    if (record >= 0 && record < RecordCount)
        m_position = record;
}

// The pointer leads into the loaded table, so it must not be kept across another SelectTable.
const platform::DatabaseValue* TAccess::Field(int column, int32_t record) {
    if (!IsValidCell(column, record))
        return nullptr;
    if (record >= 0)
        MoveTo(record);
    // Needed for an empty table: record -1 passes IsValidCell there, as -1 is less than a count of
    // 0, and position 0 has no row.
    if (m_position < 0 || m_position >= static_cast<int32_t>(m_table.rows.size()))
        return nullptr;
    const auto& row = m_table.rows[static_cast<size_t>(m_position)];
    // A row may hold fewer values than there are columns; the absent ones read as no value.
    return static_cast<size_t>(column) < row.size() ? &row[static_cast<size_t>(column)] : nullptr;
}

void TAccess::GetValue(int column, int32_t record, TVariant& value) {
    const platform::DatabaseValue* field = Field(column, record);
    value = field ? VariantOf(*field) : TVariant();
}

void TAccess::GetText(int column, int32_t record, std::string& text) {
    TVariant value;
    GetValue(column, record, value);
    text = BasicTrimBlanks(VarToText(value));
}

int32_t TAccess::GetInteger(int column, int32_t record) {
    TVariant value;
    GetValue(column, record, value);
    // A value that cannot be converted throws, which is turned into 0 here; callers that must tell
    // this from a stored 0 use GetValue.
    try {
        return static_cast<int32_t>(VarToInteger(value));
    } catch (const TVariantError&) {
        return 0;
    }
}

double TAccess::GetReal(int column, int32_t record) {
    TVariant value;
    GetValue(column, record, value);
    try {
        return VarToReal(value);
    } catch (const TVariantError&) {
        return 0;
    }
}

bool TAccess::GetBoolean(int column, int32_t record) {
    TVariant value;
    GetValue(column, record, value);
    try {
        return VarToBoolean(value);
    } catch (const TVariantError&) {
        return false;
    }
}

TDateTime TAccess::GetDate(int column, int32_t record) {
    TVariant value;
    GetValue(column, record, value);
    try {
        // A null skips the conversion, and a failed conversion falls out of the empty handler, so
        // both reach the same return below.
        if (!value.IsNull())
            return VarToDate(value);
    } catch (const TVariantError&) {
    }
    return Now();
}

bool TAccess::SetValue(int, int32_t, const TVariant&) {
    return NotAvailable("write a field");
}

int32_t TAccess::AppendRecord() {
    NotAvailable("append a record");
    return -1;
}

int32_t TAccess::AppendRecordWithValue(int, const TVariant&) {
    NotAvailable("append a record");
    return -1;
}

// On the last row the position stays: with three rows the calls answer 1, 2, 2. A loop must
// therefore count against `RecordCount` and not wait for a special answer.
int32_t TAccess::NextRecord() {
    if (RecordCount > m_position + 1)
        ++m_position;
    return m_position;
}

bool TAccess::ReplaceRowsFromDbf(const std::string&) {
    return NotAvailable("replace the rows of table \"" + TableName + "\"");
}

bool TAccess::TransferDbf(const std::string& tableName, const std::string&) {
    return NotAvailable("import a table as \"" + tableName + "\"");
}

} // namespace ad_Access
