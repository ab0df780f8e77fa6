// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The desktop-database service the Access table classes stand on: ".mdb" and ".accdb" files
// read through the mdbtools library. It lists a file's plain tables (its own local tables, not
// the system tables, links to other files or queries), describes their columns and reads their
// rows. Nothing is written: the library has no writer of the format, so every change to such a
// file is refused by the classes above.
//
// A database may carry a password in its header. The library reads the tables of such a file
// whatever the password, so the password is checked here against the one stored before anything
// is read: a file that has one opens only with it.
//
// Bad input: a file that is no database, or whose pages are damaged, gives no database and an
// error naming the file; a table that cannot be read gives no rows and an error.
namespace platform {

struct DatabaseValue {
    enum class Type { Null, Text, Integer, Real, Boolean, Date };
    Type type = Type::Null;
    std::string text;
    int64_t integer = 0;
    double real = 0; // also the date: days since 30 December 1899
    bool flag = false;
};

struct DatabaseColumn {
    std::string name;
    // The field type codes of the database's object model: 1 yes/no, 2 byte, 3 integer, 4 long,
    // 5 currency, 6 single, 7 double, 8 date, 9 binary, 10 text, 11 long binary, 12 memo,
    // 15 GUID, 20 decimal; other codes as the file gives them.
    int type = 0;
    int size = 0;
    int precision = 0;
    int scale = 0;
    // The field's "DecimalPlaces" property; -1 when the file gives none.
    int decimalPlaces = -1;
};

struct DatabaseTable {
    std::string name;
    std::vector<DatabaseColumn> columns;
    std::vector<std::vector<DatabaseValue>> rows;
};

enum class DatabaseOpenResult { Opened, NeedsPassword, WrongPassword, Failed };

class AccessDatabase {
public:
    ~AccessDatabase();
    AccessDatabase(const AccessDatabase&) = delete;
    AccessDatabase& operator=(const AccessDatabase&) = delete;

    // Opens the file; a database with a password opens only when the password given is the
    // one it holds (an empty one means none given).
    static std::unique_ptr<AccessDatabase> Open(const std::string& path, const std::string& password,
                                                DatabaseOpenResult& result, std::string& error);
    // The same from bytes in memory (the fuzz targets read through this).
    static std::unique_ptr<AccessDatabase> OpenBytes(const std::string& bytes, const std::string& password,
                                                     DatabaseOpenResult& result, std::string& error);

    // The plain tables, in the order of the file's catalogue.
    const std::vector<std::string>& TableNames() const { return m_tables; }
    // The reports the file holds (their names only: nothing here shows or runs them).
    const std::vector<std::string>& ReportNames() const { return m_reports; }
    // The forms the file holds (their names only).
    const std::vector<std::string>& FormNames() const { return m_forms; }
    // Reads the whole table of that name (as stored); false, with the error, when it fails.
    bool ReadTable(const std::string& name, DatabaseTable& table, std::string& error);

private:
    AccessDatabase(std::string path, std::string bytes, std::string name);
    static std::unique_ptr<AccessDatabase> Finish(std::unique_ptr<AccessDatabase> database, const std::string& header,
                                                  const std::string& password, DatabaseOpenResult& result,
                                                  std::string& error);

    // The file, or its bytes when it was opened from memory. The library reads it in a child
    // process for each call (platform/IsolatedCall.h), so that a damaged file cannot take the
    // program down.
    std::string m_path;
    std::string m_bytes;
    std::string m_name;
    std::vector<std::string> m_tables;
    std::vector<std::string> m_reports;
    std::vector<std::string> m_forms;
};

// The password a database header holds: empty when it holds none. The header is the first
// 128 bytes or more of the file; anything shorter holds none.
std::string StoredDatabasePassword(const std::string& header);

} // namespace platform
