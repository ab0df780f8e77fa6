// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QVariant>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Databases that action scripts open under a number of their own and work on through the SQL
// engine: select, list, extract, update and delete records by key lists in text files, and
// single SQL statements.
//
// An SQLite database file (".sqlite", ".sqlite3", ".db") is worked on in place, and so is a
// PostgreSQL database named by its address, "postgresql://user@host:port/database" (a host
// given as "?host=<folder>" is the folder of the server's socket). No password is taken from
// the address: the server's own password file or other means of its client library are used. A dBase table
// (".dbf") and the tables of the desktop files the attribute tables read (".mdb", ".accdb",
// ".xls", ".xlsx", ".csv") are copied, when selected, into an embedded in-memory database; a
// dBase table that a command changed is written back (beside itself, then renamed over the old
// file, so that a failed write leaves the old table whole). Desktop databases and workbooks are
// read only: a command that would change them fails and says so.
//
// Records keep the order of the table and are counted from 0. No SQL text is built from what a
// script gives: conditions are compiled (data/nSqlCondition.h), values are bound, and table and
// column names are quoted identifiers (a name holding a double quote is refused).

class Tdata {
public:
    enum Kind { None = -1, Dbase = 0, Access = 1, Sqlite = 2, Postgres = 3 };

    Tdata();
    ~Tdata();
    Tdata(const Tdata&) = delete;
    Tdata& operator=(const Tdata&) = delete;

    // False, with `Error`, when the file cannot be opened or is of no kind of the list above.
    bool Open(const std::string& file);
    // False, with `Error`, when the database has no such table.
    bool SelectTable(const std::string& name);
    int32_t RecordCount() const;
    bool GotoRecord(int32_t record);
    // -1 when the table has no such field (names compared upper-cased).
    int FieldIndex(const std::string& name) const;
    // The first record whose field, as text, equals the text without regard to case; -1 when
    // none does.
    int32_t FindRecord(int field, const std::string& text);
    bool SetFieldText(int field, int32_t record, const std::string& text);
    bool DeleteRecord(int32_t record);

    // The commands of the action scripts; each false, with `Error`, when it could not be done.
    // Lines of a key list that match no record are skipped.
    bool ListFields(const std::string& keyListFile, const std::string& keyField, const std::string& fieldList,
                    const std::string& targetFile);
    bool SelectToFile(const std::string& condition, const std::string& targetFile, const std::string& field);
    bool ExtractRecords(const std::string& newTable, const std::string& keyListFile,
                        const std::string& keyField);
    bool DeleteRecordsByKeys(const std::string& keyListFile, const std::string& keyField);
    bool UpdateRecords(const std::string& updateFile, const std::string& fieldList,
                       const std::string& keyField);
    // One statement; a text holding a second one is refused.
    bool ExecSQL(const std::string& statement);

    // The positions a field list names: items are field positions counted from 0 or field names;
    // items that give no field are left out.
    std::vector<int> FieldPositions(const std::string& fieldList) const;

    const std::string& FileName() const { return m_file; }
    Kind DatabaseKind() const { return m_kind; }
    const std::string& TableName() const { return m_table; }
    const std::vector<std::string>& TableNames() const { return m_tables; }
    // Upper-cased, in field order.
    const std::vector<std::string>& FieldNames() const { return m_fieldNames; }
    std::string Error;

private:
    bool Fail(const std::string& text);
    bool Staged() const { return m_kind == Dbase || m_kind == Access; }
    bool OpenPostgres(const std::string& address);
    // The SQL name of the table worked on.
    QString Table() const;
    // What identifies a row in the engine (SQLite's row id, PostgreSQL's tuple id), its order,
    // and the condition for the row of a bound id.
    QString RowId() const;
    QString RowOrder() const;
    QString RowIs() const;
    // The row of the record, or an invalid value.
    QVariant RowOf(int32_t record) const;
    // The row of the first record whose field equals the text without regard to case, or an
    // invalid value.
    QVariant FindRow(int field, const std::string& text) const;
    // The key field: empty names the first field. -1 when the name gives none.
    int KeyField(const std::string& name) const;
    bool StageTable(const std::string& name);
    // A dBase table changed by a command is written back; others answer whether they may change.
    bool MayChange();
    bool WriteBack();
    bool WriteDbase(const std::string& target, const std::vector<QVariant>& rows);
    std::vector<std::string> ReadLines(const std::string& file);

    QString m_connection;
    std::string m_file;
    Kind m_kind = None;
    std::string m_table;
    std::vector<std::string> m_tables;
    std::vector<std::string> m_fieldNames;
    // The names as the table gives them, for the SQL text.
    std::vector<std::string> m_columns;
};

// The databases of the scripts, by the number they were opened under; the earliest entry of a
// number is the one found and closed.
bool RegisterDatabase(int id, const std::string& file, std::string& error);
int IndexOfDatabaseHandle(int id);
Tdata* DatabaseOfHandle(int id);
void CloseDatabaseOfHandle(int id);
void CloseAllDatabases();
