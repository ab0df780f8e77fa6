// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/DataVariant.h"
#include "platform/AccessDatabase.h"
#include "platform/Workbook.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Workbooks and desktop databases reached through a connection text, as the data components
// reach them: the provider and its extended properties, kept per file kind in [ADO] of the
// main configuration file, say which service answers (platform/DataConnection.h); the file
// goes in as the quoted "Data Source" item, so that no file name can add or change items.
//
// `Tado` lists the tables of a file (sheets of a workbook, plain tables of a database), opens
// one, describes its columns by the provider's data type codes and reads its fields. A field
// written into a workbook sheet is saved into the file at once (".xlsx" only); databases are
// read only. A write that fails shows the provider's errors in a box captioned "Database error".
//
// The free routines make empty workbooks, write a dBase table into a workbook as a sheet and add
// columns to a sheet. Databases cannot be made or changed here: those calls inform the user, change
// nothing and answer false.
//
// No password is built in: `Password` is set by the caller for a database that has one and kept
// in memory only.

// The data components: part of this program, so always there.
bool IsAdoRegistered();
bool IsJetRegistered();
bool IsAdoxRegistered();

struct TadoColumn {
    std::string name;
    uint8_t width = 0;
    uint8_t decimals = 0;
    int kind = 0;
    int providerType = 0;
    int attributes = 0;
};

// The kind, width and decimals of a provider data type code; `definedSize` and `numericScale` as
// the field gives them.
void DescribeProviderColumn(TadoColumn& column, int definedSize, int numericScale);

class Tado {
public:
    Tado();
    ~Tado();
    Tado(const Tado&) = delete;
    Tado& operator=(const Tado&) = delete;

    // Connects to the file and lists its tables; false when nothing could be opened.
    bool Open(const std::string& fileName);
    // Opens the table (an Excel sheet by its bare name); an empty name closes the open one. A
    // name holding "]" is refused.
    void SelectTable(const std::string& tableName);
    void ColumnName(int column, std::string& name) const;
    int ColumnKind(int column) const;
    int ColumnIndex(const std::string& name) const;
    int ColumnCount() const { return static_cast<int>(Columns.size()); }
    bool IsValidCell(int column, int32_t record) const;
    void MoveTo(int32_t record);
    int32_t NextRecord();

    void GetText(int column, int32_t record, std::string& text);
    void GetValue(int column, int32_t record, TVariant& value);
    int32_t GetInteger(int column, int32_t record);
    double GetReal(int column, int32_t record);
    bool GetBoolean(int column, int32_t record);
    // The current date and time when the field cannot be read.
    TDateTime GetDate(int column, int32_t record);
    bool SetValue(int column, int32_t record, const TVariant& value);
    void ShowErrors();

    // The connection text of the last `Open`, with its data source.
    std::string ConnectionText;
    int32_t Kind = 0;
    int32_t CurrentRecord = 0;
    std::string FileName;
    std::string TableName;
    bool AdoAvailable = false;
    int32_t RecordCount = 0;
    std::vector<TadoColumn> Columns;
    std::vector<std::string> Tables;
    std::string Password;
    // The errors of the connection not shown yet.
    std::vector<std::string> Errors;

private:
    void CloseTable();
    bool TextValue(int column, int32_t record, TVariant& value);

    std::shared_ptr<platform::Workbook> m_workbook;
    std::unique_ptr<platform::AccessDatabase> m_database;
    int m_sheet = -1;
    platform::WorkbookSheet::Range m_range;
    std::vector<std::vector<TVariant>> m_rows;
    bool m_open = false;
};

// The default connection text of a kind (16, 24; empty for others) read from [ADO] of the main
// configuration file, a missing or empty key given its default and written back.
std::string AdoConnectionText(int32_t kind);
// An empty workbook (kinds 24 and 134); the message says why one could not be made.
bool CreateEmptyWorkbook(const std::string& file, int32_t kind, std::string& message);
// Deletes the file, then makes an empty workbook; databases cannot be made (a message tells).
bool CreateEmptyDataFile(const std::string& file);
namespace ndDBF {
class Tdbf;
}
// The sheet's cells replaced by the table: a first row of column names, then one row per record;
// number columns get a number format of their decimals, date columns a day-month-year format.
void DbfIntoSheet(ndDBF::Tdbf& table, platform::WorkbookSheet& sheet);
// The dBase table as the sheet of that name (replacing one of the name), its first row the column
// names, into a workbook that is made when missing; databases and ".xls" files are refused.
bool WriteDbfAsTable(const std::string& target, const std::string& tableName, const std::string& dbfFile,
                     int keyColumn);
// The columns of the field list whose names the sheet lacks, appended as named columns; false when
// the table cannot be changed.
bool AddColumnsByAdox(const std::string& file, const std::string& tableName,
                      const std::string& fieldListFile);
