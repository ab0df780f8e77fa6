// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/DataVariant.h"
#include "data/ad_base.h"
#include "platform/AccessDatabase.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The tables of a desktop database (".mdb") read as tables with a column model, through the
// database service of platform/AccessDatabase.h. Lists the plain tables, describes the columns of
// the selected one by their field types and reads its fields by (column, record), record -1
// and below meaning the row last moved to.
//
// The database service reads only: writing a field, appending records, replacing the rows from a
// dBase table and importing a dBase table are not available. Each such call changes nothing,
// answers false or -1 and leaves the reason in `LastError`.
//
// Passwords: `Password` is set by the caller before `Open`. A database that holds a password
// opens only with it. Opened without one, the user is asked for it (while `AskForPassword`, up
// to three times when what is typed is not right); a password typed is used for that open only
// and kept nowhere. Left without one (cancelled, or not asked) it ends with `Password`
// "invalid", no message and no tables; opened with a wrong one it shows "Database open
// failure". The password is kept in memory only.
namespace ad_Access {

// A value read from a database as a variant; a null value gives the empty variant.
TVariant VariantOf(const platform::DatabaseValue& value);

// The column kind, width and decimals of a field by its type code (platform/AccessDatabase.h),
// set on the column; its "DecimalPlaces" property (-1 when none; 255 counts as 3) gives the
// decimals of real numbers.
void DescribeColumn(TcolumnRec& column, int fieldType, int size, int decimalPlaces);

class TAccess {
public:
    TAccess();
    ~TAccess();
    TAccess(const TAccess&) = delete;
    TAccess& operator=(const TAccess&) = delete;

    // Opens the database and lists its tables; false when it could not be opened (a missing file
    // is not made: the service cannot write databases).
    bool Open(const std::string& fileName);
    // Opens the table of that name (found without regard to case) and builds `Columns`.
    void SelectTable(const std::string& tableName);
    void ColumnName(int column, std::string& name) const;
    int ColumnKind(int column) const;
    int ColumnIndex(const std::string& name) const;
    bool IsValidCell(int column, int32_t record) const;
    void MoveTo(int32_t record);

    void GetText(int column, int32_t record, std::string& text);
    int32_t GetInteger(int column, int32_t record);
    double GetReal(int column, int32_t record);
    bool GetBoolean(int column, int32_t record);
    // The current date and time when the field cannot be read.
    TDateTime GetDate(int column, int32_t record);
    // Null when the field cannot be read.
    void GetValue(int column, int32_t record, TVariant& value);

    bool SetValue(int column, int32_t record, const TVariant& value);
    int32_t AppendRecord();
    int32_t AppendRecordWithValue(int column, const TVariant& value);
    // The next row unless on the last; the row then stood on.
    int32_t NextRecord();
    bool ReplaceRowsFromDbf(const std::string& dbfFile);
    bool TransferDbf(const std::string& tableName, const std::string& dbfFile);

    std::string TableName;
    std::string DatabaseFile;
    std::string Password;
    // Whether `Open` asks the user for the password of a database that needs one.
    bool AskForPassword = true;
    static constexpr int kPasswordAttempts = 3;
    bool OpenFailed = false;
    bool AccessAvailable = true;
    int32_t RecordCount = 0;
    Tcolumns Columns;
    // The plain tables; each one's tag is its position among them.
    std::vector<std::string> Tables;
    std::vector<int> TableTags;
    // The names of the database's reports.
    std::vector<std::string> Reports;
    // The names of the database's forms.
    std::vector<std::string> Forms;
    std::string LastError;

private:
    const platform::DatabaseValue* Field(int column, int32_t record);
    bool NotAvailable(const std::string& what);

    std::unique_ptr<platform::AccessDatabase> m_database;
    platform::DatabaseTable m_table;
    int32_t m_position = 0;
};

} // namespace ad_Access
