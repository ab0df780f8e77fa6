// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/nDatabase.h"

#include "base/DateTime.h"
#include "base/bbase.h"
#include "base/nDefault.h"
#include "data/nDataRead.h"
#include "data/nSqlCondition.h"
#include "platform/FileSystem.h"
#include "platform/MessageService.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <utility>

namespace {

// The name of a copied table in the embedded database.
constexpr char kStagedTable[] = "staged";
// Off unless the user switched it on: a script from elsewhere must not run SQL of its own.
constexpr char kAllowStatements[] = "Miscellaneous:Allow SQL statements in action scripts";

// Works byte by byte. The unsigned char parameter matters, because toupper is undefined for
// negative values, which a plain char can hold for bytes above 127. Table and column names are
// compared through this, so their case does not count.
std::string Upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

// A name shorter than three characters comes back whole, since substr would otherwise be given a
// start that wrapped around below zero.
std::string LastThreeLower(const std::string& file) {
    std::string tail = file.size() >= 3 ? file.substr(file.size() - 3) : file;
    std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return std::tolower(c); });
    return tail;
}

// The dot is part of the result, so "Stock.SQLite3" gives ".sqlite3"; a name without an extension
// gives an empty string.
std::string Extension(const std::string& file) {
    std::string extension = std::filesystem::path(file).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return extension;
}

// Drops trailing blanks and zero bytes in any mixture, while leading blanks stay. A text made of
// nothing else becomes empty, which StageTable then takes as "no value" for a number.
std::string TrimRight(std::string text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0'))
        text.pop_back();
    return text;
}

// The SQL type of a staged column, by the attribute table's kind: numbers and whole numbers
// compare as numbers, everything else as text, without regard to case as the desktop databases
// compare it.
const char* SqlType(int kind) {
    // StageTable tests for the same two numeric kinds when it turns empty text into NULL, so a
    // kind added here as a number has to be added there too.
    switch (kind) {
    case 3:
        return "INTEGER";
    case 6:
        return "REAL";
    default:
        return "TEXT COLLATE NOCASE";
    }
}

// NULL and empty text both become an empty string. That closes the circle for dBase: an empty
// number is staged as NULL, comes back as "" here and is written as a cleared field.
std::string ValueText(const QVariant& value) {
    return value.isNull() ? std::string() : value.toString().toStdString();
}

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// A staged value into a dBase field: dates are kept as the eight digits of their stored form,
// logicals as their letter; an empty value leaves the field blank.
void WriteField(nDataRead::TdataRead& table, int column, int32_t record, const std::string& text) {
    // This has to come first: the logical branch below reads text[0], which needs at least one
    // character.
    if (text.empty()) {
        table.ClearField(column, record);
        return;
    }
    const char letter = table.ColumnLetter(column)[0];
    // With eight digits made sure of, stoi cannot throw: "20240315" is cut into 2024, 3 and 15.
    // Text of another shape in a date column falls through to SetText.
    if (letter == 'D' && text.size() == 8 &&
        std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); })) {
        table.SetDate(column, record,
                      EncodeDate(std::stoi(text.substr(0, 4)), std::stoi(text.substr(4, 2)),
                                 std::stoi(text.substr(6, 2))));
    } else if (letter == 'L') {
        // Only the first character counts: "Yes", "t" and "1" give true, while "N", "F", "0" or
        // "?" give false.
        table.SetBoolean(column, record, std::string("YyTt1").find(text[0]) != std::string::npos);
    } else {
        table.SetText(column, record, text);
    }
}

// Whether the statement holds more than one: a ";" outside quotes with anything but blanks
// after it.
bool HoldsSecondStatement(const std::string& statement) {
    // Holds the character that ends the current quoted stretch, or 0 outside quotes. A doubled
    // quote such as 'it''s' closes and at once reopens the stretch, so it needs no case of its
    // own.
    char quote = 0;
    for (size_t i = 0; i < statement.size(); ++i) {
        const char c = statement[i];
        if (quote != 0) {
            if (c == quote)
                quote = 0;
        } else if (c == '\'' || c == '"' || c == '`') {
            quote = c;
        } else if (c == '[') {
            // A bracketed name ends with a different character than it starts with, so the closing
            // one is stored.
            quote = ']';
        } else if (c == ';') {
            // The first ";" outside quotes decides. "DELETE FROM a; " is one statement, because
            // only blanks and semicolons follow, while "DELETE FROM a; DELETE FROM b" is two.
            return statement.find_first_not_of(" \t\r\n;", i) != std::string::npos;
        }
    }
    return false;
}

// The open databases with their ids, in the order they were registered. The registry owns them,
// and being a local static it is made on first use.
std::vector<std::pair<int, std::unique_ptr<Tdata>>>& Registry() {
    static std::vector<std::pair<int, std::unique_ptr<Tdata>>> registry;
    return registry;
}

// Only counts up, so a connection name is not used again after its Tdata is gone.
int g_connections = 0;

// With a start of 0, rfind can only match at the very beginning, which makes this a prefix test.
// The case of the scheme counts.
bool IsPostgresAddress(const std::string& text) {
    return text.rfind("postgresql://", 0) == 0 || text.rfind("postgres://", 0) == 0;
}

// The connection of the name through the driver, closed, made anew when it used another one.
QSqlDatabase Connection(const QString& name, const char* driver) {
    // Qt keeps connections by name in a list of its own, so a Tdata opened a second time finds its
    // earlier connection here.
    if (QSqlDatabase::contains(name)) {
        {
            // The inner block ends the life of this handle before removeDatabase runs; Qt warns
            // and breaks queries when a connection is removed while a handle still refers to it.
            // The false keeps Qt from opening it.
            QSqlDatabase old = QSqlDatabase::database(name, false);
            if (old.driverName() == driver) {
                // Closing an in-memory database discards it together with its staged table, so the
                // next Open starts from an empty one.
                old.close();
                return old;
            }
            old.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
    return QSqlDatabase::addDatabase(driver, name);
}

} // namespace

// Every object gets a connection name of its own, so several databases can be open at once without
// sharing a connection or a staged table.
Tdata::Tdata() : m_connection(QStringLiteral("ktx-data-%1").arg(++g_connections)) {}

Tdata::~Tdata() {
    {
        // The handle must be gone before the connection is removed, hence the block around it.
        QSqlDatabase database = QSqlDatabase::database(m_connection, false);
        if (database.isValid())
            database.close();
    }
    if (QSqlDatabase::contains(m_connection))
        QSqlDatabase::removeDatabase(m_connection);
}

// Keeps the reason and returns false, so that a caller can write "return Fail(...)". Success does
// not clear Error, so its text means something only after a failure.
bool Tdata::Fail(const std::string& text) {
    Error = text;
    return false;
}

// The table to use in SQL, already quoted. For a staged source that is the copy, while m_table
// keeps the name the table has in its own database.
QString Tdata::Table() const {
    return Q(QuoteSqlIdentifier(Staged() ? kStagedTable : m_table));
}

// Opens a source in one of three ways: PostgreSQL and SQLite are worked on in place, while dBase
// and Access are read through an in-memory SQLite copy. A dBase file has its one table selected at
// once; the others need SelectTable before records can be used.
bool Tdata::Open(const std::string& file) {
    m_file = file;
    // Everything known about the former source goes first. After a failed Open the empty column
    // list makes the record methods refuse or find nothing.
    m_kind = None;
    m_tables.clear();
    m_table.clear();
    m_fieldNames.clear();
    m_columns.clear();
    if (IsPostgresAddress(file))
        return OpenPostgres(file);
    const std::string extension = Extension(file);
    const bool sqlite = extension == ".sqlite" || extension == ".sqlite3" || extension == ".db";
    const std::string tail = LastThreeLower(file);
    if (!sqlite && tail != "dbf" && tail != "mdb")
        return Fail(file + " is no database these commands can open (dBase, Access or SQLite)");
    if (!FileIsThere(file))
        return Fail(file + " is not there");
    // The SQLite driver serves dBase and Access as well, since it holds their staged copy.
    QSqlDatabase database = Connection(m_connection, "QSQLITE");
    if (!database.isValid())
        return Fail("the SQL engine is not available (its SQLite driver is missing)");
    database.setDatabaseName(sqlite ? Q(file) : QStringLiteral(":memory:"));
    if (!database.open())
        return Fail(file + " could not be opened: " + database.lastError().text().toStdString());
    if (sqlite) {
        // SQLite does not look into a file when opening it, so a file of another format is noticed
        // only by this first query. The engine's own tables are left out of the list.
        QSqlQuery query(database);
        if (!query.exec("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' "
                        "ORDER BY name"))
            return Fail(file + " is no SQLite database: " + query.lastError().text().toStdString());
        while (query.next())
            m_tables.push_back(query.value(0).toString().toStdString());
        m_kind = Sqlite;
        return true;
    }
    if (tail == "dbf") {
        m_kind = Dbase;
        // The file name itself serves as the table name, so SelectTable finds it in this list and
        // stages it.
        m_tables = {file};
        return SelectTable(file);
    }
    // Only the table names are read here. The rows are copied when SelectTable picks a table.
    nDataRead::TdataRead reader;
    if (!reader.Open(file))
        return Fail(file + " could not be opened");
    m_tables = reader.Tables;
    m_kind = Access;
    return true;
}

bool Tdata::OpenPostgres(const std::string& address) {
    const QUrl url(Q(address), QUrl::StrictMode);
    if (!url.isValid())
        return Fail(address + " is no database address: " + url.errorString().toStdString());
    // A password written into a script would lie about in the clear.
    if (!url.password().isEmpty())
        return Fail("a database address may not hold a password: the server's password file gives it");
    const QUrlQuery items(url);
    QSqlDatabase database = Connection(m_connection, "QPSQL");
    if (!database.isValid())
        return Fail("the SQL engine has no PostgreSQL driver");
    // A host given as a query item wins over the one in the authority part, which allows values
    // that cannot stand there, such as a socket directory.
    database.setHostName(items.hasQueryItem("host") ? items.queryItemValue("host", QUrl::FullyDecoded)
                                                    : url.host());
    // QUrl reports -1 when the address names no port; the driver then keeps its default.
    if (url.port() > 0)
        database.setPort(url.port());
    // The path starts with a slash, which is cut off: "/stock" names the database "stock".
    database.setDatabaseName(url.path(QUrl::FullyDecoded).mid(1));
    database.setUserName(url.userName(QUrl::FullyDecoded));
    if (!database.open())
        return Fail(address + " could not be opened: " + database.lastError().text().toStdString());
    for (const QString& table : database.tables(QSql::Tables))
        m_tables.push_back(table.toStdString());
    std::sort(m_tables.begin(), m_tables.end());
    m_kind = Postgres;
    return true;
}

// Makes a table of the open source the current one. It fills m_columns and m_fieldNames, on which
// the methods for fields and records depend.
bool Tdata::SelectTable(const std::string& name) {
    if (m_kind == None)
        return Fail("no database is open");
    if (name.find('"') != std::string::npos)
        return Fail("a table name may not hold a double quote: " + name);
    // Case does not count, and the spelling from the list is used from here on: asking for "STOCK"
    // selects a table listed as "Stock".
    const auto known = std::find_if(m_tables.begin(), m_tables.end(),
                                    [&](const std::string& table) { return Upper(table) == Upper(name); });
    if (known == m_tables.end())
        return Fail(m_file + " has no table " + name);
    if (Staged())
        return StageTable(*known);
    m_table = *known;
    const QSqlRecord record = QSqlDatabase::database(m_connection).record(Q(m_table));
    m_columns.clear();
    m_fieldNames.clear();
    // The two lists run in parallel: m_columns keeps the spelling for SQL, m_fieldNames the
    // upper-case form for FieldIndex. Their order is also that of SELECT *.
    for (int i = 0; i < record.count(); ++i) {
        m_columns.push_back(record.fieldName(i).toStdString());
        m_fieldNames.push_back(Upper(m_columns.back()));
    }
    return true;
}

// Copies the whole table into the in-memory database, in record order. SQLite numbers the rows
// from 1 as they come, so record 0 gets rowid 1, and ordering by rowid keeps the order of the
// file.
bool Tdata::StageTable(const std::string& name) {
    nDataRead::TdataRead reader;
    if (!reader.Open(m_file))
        return Fail(m_file + " could not be opened");
    // A dBase file is a single table, so there is nothing to choose.
    if (m_kind != Dbase)
        reader.SelectTable(name);
    QSqlDatabase database = QSqlDatabase::database(m_connection);
    QSqlQuery query(database);
    // Each copy uses the same table name, so the one selected before has to make room.
    query.exec(QStringLiteral("DROP TABLE IF EXISTS ") + Q(QuoteSqlIdentifier(kStagedTable)));
    std::vector<std::string> columns;
    std::string create = "CREATE TABLE " + QuoteSqlIdentifier(kStagedTable) + " (";
    std::string insert = "INSERT INTO " + QuoteSqlIdentifier(kStagedTable) + " VALUES (";
    std::vector<bool> numeric;
    // Builds both statements in one pass, so that the placeholders match the columns in number and
    // order: two columns end in "VALUES (?, ?", and the bracket is closed later.
    for (int column = 0; column < reader.ColumnCount(); ++column) {
        std::string columnName;
        reader.ColumnName(column, columnName);
        columns.push_back(columnName);
        const int kind = reader.ColumnKind(column);
        numeric.push_back(kind == 3 || kind == 6);
        create += std::string(column ? ", " : "") + QuoteSqlIdentifier(columnName) + " " + SqlType(kind);
        insert += column ? ", ?" : "?";
    }
    if (columns.empty())
        return Fail(name + " has no columns");
    if (!query.exec(Q(create + ")")))
        return Fail(name + " could not be copied: " + query.lastError().text().toStdString());
    // One transaction around all rows spares a commit for each and lets a failed insert take back
    // those before it.
    database.transaction();
    QSqlQuery add(database);
    add.prepare(Q(insert + ")"));
    std::string text;
    for (int32_t record = 0; record < reader.RecordCount(); ++record) {
        for (int column = 0; column < static_cast<int>(columns.size()); ++column) {
            // The same string is reused for each field, and the padding is trimmed before it is
            // tested for emptiness.
            reader.GetText(column, record, text);
            text = TrimRight(text);
            // An empty number is no value, so that a comparison never takes it for text.
            add.bindValue(column, numeric[static_cast<size_t>(column)] && text.empty() ? QVariant()
                                                                                       : QVariant(Q(text)));
        }
        if (!add.exec()) {
            database.rollback();
            return Fail(name + " could not be copied: " + add.lastError().text().toStdString());
        }
    }
    database.commit();
    m_table = name;
    m_columns = columns;
    m_fieldNames.clear();
    for (const std::string& column : columns)
        m_fieldNames.push_back(Upper(column));
    return true;
}

// Gives 0 for an empty table, for no table and for a failed query alike.
int32_t Tdata::RecordCount() const {
    if (m_columns.empty())
        return 0;
    QSqlQuery query(QSqlDatabase::database(m_connection));
    if (!query.exec(QStringLiteral("SELECT COUNT(*) FROM ") + Table()) || !query.next())
        return 0;
    return query.value(0).toInt();
}

// How a row is identified: SQLite has its rowid, PostgreSQL the row's place, ctid. The latter
// travels as text, and RowIs casts it back. An update in PostgreSQL gives the row a new ctid, so
// an id must not be kept beyond a change.
QString Tdata::RowId() const {
    return m_kind == Postgres ? QStringLiteral("CAST(ctid AS TEXT)") : QStringLiteral("rowid");
}

// Record numbers are places in this order. SQL promises no order by itself, so whatever counts or
// lists records has to use it.
QString Tdata::RowOrder() const {
    return m_kind == Postgres ? QStringLiteral(" ORDER BY ctid") : QStringLiteral(" ORDER BY rowid");
}

// Contains exactly one placeholder. In an UPDATE it stands after those of the SET part, so the row
// has to be bound last.
QString Tdata::RowIs() const {
    return m_kind == Postgres ? QStringLiteral(" WHERE ctid = CAST(? AS tid)")
                              : QStringLiteral(" WHERE rowid = ?");
}

// Turns a record number into a row id by skipping that many rows: with rowids 1, 3 and 7, record 2
// gives 7. An invalid QVariant means there is no such row.
QVariant Tdata::RowOf(int32_t record) const {
    if (record < 0 || m_columns.empty())
        return {};
    QSqlQuery query(QSqlDatabase::database(m_connection));
    query.prepare(QStringLiteral("SELECT ") + RowId() + QStringLiteral(" FROM ") + Table() + RowOrder() +
                  QStringLiteral(" LIMIT 1 OFFSET ?"));
    query.addBindValue(record);
    if (!query.exec() || !query.next())
        return {};
    return query.value(0);
}

// Gives the id of the first row, in record order, whose column equals the text without regard to
// case. The column is cast to text, so numbers are compared by their written form, and NULL
// matches nothing, not even an empty text. The field is not checked here: callers pass a valid
// index.
QVariant Tdata::FindRow(int field, const std::string& text) const {
    QSqlQuery query(QSqlDatabase::database(m_connection));
    query.prepare(QStringLiteral("SELECT ") + RowId() + QStringLiteral(" FROM ") + Table() +
                  QStringLiteral(" WHERE lower(CAST(") +
                  Q(QuoteSqlIdentifier(m_columns[static_cast<size_t>(field)])) +
                  QStringLiteral(" AS TEXT)) = lower(?)") + RowOrder() + QStringLiteral(" LIMIT 1"));
    query.addBindValue(Q(text));
    if (!query.exec() || !query.next())
        return {};
    return query.value(0);
}

// Only tells whether the record exists. No position is kept, as the other methods take the record
// number themselves.
bool Tdata::GotoRecord(int32_t record) {
    return RowOf(record).isValid();
}

int Tdata::FieldIndex(const std::string& name) const {
    const std::string wanted = Upper(name);
    for (size_t i = 0; i < m_fieldNames.size(); ++i)
        if (m_fieldNames[i] == wanted)
            return static_cast<int>(i);
    return -1;
}

// An empty name stands for the first column. The result is -1 both without a table and for an
// unknown name, which is why callers look at m_columns again to word their error.
int Tdata::KeyField(const std::string& name) const {
    if (m_columns.empty())
        return -1;
    return name.empty() ? 0 : FieldIndex(name);
}

// Turns a comma-separated list of names or zero-based numbers into column positions, keeping order
// and repeats. With the columns ID, NAME and CITY, " name, 2,,Nope" gives 1 and 2: the empty item
// and the unknown name are left out.
std::vector<int> Tdata::FieldPositions(const std::string& fieldList) const {
    std::vector<int> positions;
    std::string rest = fieldList;
    while (!rest.empty()) {
        const size_t comma = rest.find(',');
        std::string item = Upper(rest.substr(0, comma));
        rest = comma == std::string::npos ? std::string() : rest.substr(comma + 1);
        // For an item of blanks only, the search gives npos, and erase then removes everything.
        item.erase(0, item.find_first_not_of(' '));
        item = TrimRight(item);
        if (item.empty())
            continue;
        int position = -1;
        // An item of digits is always taken as a number, even if a column has that name. The limit
        // of five digits keeps stoi from overflowing.
        if (std::all_of(item.begin(), item.end(), [](unsigned char c) { return std::isdigit(c); })) {
            if (item.size() < 6 && std::stoi(item) < static_cast<int>(m_columns.size()))
                position = std::stoi(item);
        } else {
            position = FieldIndex(item);
        }
        if (position >= 0)
            positions.push_back(position);
    }
    return positions;
}

// The reverse of RowOf: the record number is the count of rows before the one found. With rowids
// 1, 3 and 7, a match in row 7 has two before it and gives 2.
int32_t Tdata::FindRecord(int field, const std::string& text) {
    if (field < 0 || field >= static_cast<int>(m_columns.size()))
        return -1;
    const QVariant row = FindRow(field, text);
    if (!row.isValid())
        return -1;
    QSqlQuery query(QSqlDatabase::database(m_connection));
    query.prepare(QStringLiteral("SELECT COUNT(*) FROM ") + Table() +
                  (m_kind == Postgres ? QStringLiteral(" WHERE ctid < CAST(? AS tid)")
                                      : QStringLiteral(" WHERE rowid < ?")));
    query.addBindValue(row);
    return query.exec() && query.next() ? query.value(0).toInt() : -1;
}

// The gate for changes to existing records. Access comes first, so that its message appears
// whether or not a table is selected.
bool Tdata::MayChange() {
    if (m_kind == Access)
        return Fail(m_file + " is opened read only: Access databases are not changed");
    if (m_columns.empty())
        return Fail("no table is open");
    return true;
}

bool Tdata::SetFieldText(int field, int32_t record, const std::string& text) {
    if (field < 0 || field >= static_cast<int>(m_columns.size()) || !MayChange())
        return false;
    // The row id is looked up afresh for each call, as earlier changes may have shifted the
    // records or moved the row.
    const QVariant row = RowOf(record);
    if (!row.isValid())
        return false;
    QSqlQuery query(QSqlDatabase::database(m_connection));
    query.prepare(QStringLiteral("UPDATE ") + Table() + QStringLiteral(" SET ") +
                  Q(QuoteSqlIdentifier(m_columns[static_cast<size_t>(field)])) + QStringLiteral(" = ?") +
                  RowIs());
    // Bound in the order of the placeholders: the new value, then the row.
    query.addBindValue(Q(text));
    query.addBindValue(row);
    return query.exec() && WriteBack();
}

// The records after the deleted one move up by one, since numbers are counted from the rows that
// remain. A caller deleting several by number should go from the highest down.
bool Tdata::DeleteRecord(int32_t record) {
    if (!MayChange())
        return false;
    const QVariant row = RowOf(record);
    if (!row.isValid())
        return false;
    QSqlQuery query(QSqlDatabase::database(m_connection));
    query.prepare(QStringLiteral("DELETE FROM ") + Table() + RowIs());
    query.addBindValue(row);
    return query.exec() && WriteBack();
}

// Reads a list file, one entry to a line. Binary mode together with the cut of "\r" gives the same
// result for both kinds of line end on every platform. Empty lines are kept; a file that cannot be
// read gives an empty list, so callers check for it first.
std::vector<std::string> Tdata::ReadLines(const std::string& file) {
    std::vector<std::string> lines;
    std::ifstream in(file, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

namespace {

// Joins the lines in memory and hands them over in one piece. Each line, the last included, ends
// in "\r\n"; no lines give an empty file.
bool WriteLines(const std::string& target, const std::vector<std::string>& lines, std::string& error) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    if (!platform::ReplaceFileContent(target, text)) {
        error = target + " could not be written";
        return false;
    }
    return true;
}

} // namespace

// Writes the chosen columns as comma-joined lines. With a key list the output follows the list:
// one record for each key found, repeated if the key is repeated, and nothing for an unknown key.
// Without one, all records are written in record order.
bool Tdata::ListFields(const std::string& keyListFile, const std::string& keyField,
                       const std::string& fieldList, const std::string& targetFile) {
    if (m_columns.empty())
        return Fail("no table is open");
    std::vector<int> positions;
    if (fieldList.empty())
        for (int i = 0; i < static_cast<int>(m_columns.size()); ++i)
            positions.push_back(i);
    else
        positions = FieldPositions(fieldList);
    // Nothing named: nothing is written, and no target made.
    if (positions.empty())
        return true;
    std::string columns;
    for (int position : positions)
        columns +=
            (columns.empty() ? "" : ", ") + QuoteSqlIdentifier(m_columns[static_cast<size_t>(position)]);
    QSqlDatabase database = QSqlDatabase::database(m_connection);
    std::vector<std::string> lines;
    // Shared by both branches. The query's columns stand in the order of positions, so value(i)
    // belongs to positions[i].
    const auto addRows = [&](QSqlQuery& query) {
        while (query.next()) {
            std::string line;
            for (int i = 0; i < static_cast<int>(positions.size()); ++i)
                line += (i ? "," : "") + ValueText(query.value(i));
            lines.push_back(line);
        }
    };
    if (!keyListFile.empty()) {
        const int key = KeyField(keyField);
        if (key < 0)
            return Fail("the table has no column " + keyField);
        if (!FileIsThere(keyListFile))
            return Fail("the list " + keyListFile + " is not there");
        QSqlQuery query(database);
        // Prepared once; each key only puts another row id in its single placeholder.
        query.prepare(Q("SELECT " + columns + " FROM ") + Table() + RowIs());
        for (const std::string& line : ReadLines(keyListFile)) {
            const QVariant row = FindRow(key, line);
            if (!row.isValid())
                continue;
            query.bindValue(0, row);
            if (query.exec())
                addRows(query);
        }
    } else {
        QSqlQuery query(database);
        if (!query.exec(Q("SELECT " + columns + " FROM ") + Table() + RowOrder()))
            return Fail(query.lastError().text().toStdString());
        addRows(query);
    }
    return WriteLines(targetFile, lines, Error);
}

// Writes one column of each record that meets the condition. The file has the form that
// ListFields, ExtractRecords and DeleteRecordsByKeys read as their key list, so a selection can be
// handed on to them.
bool Tdata::SelectToFile(const std::string& condition, const std::string& targetFile,
                         const std::string& field) {
    const int key = KeyField(field);
    if (key < 0)
        return Fail(m_columns.empty() ? "no table is open" : "the table has no column " + field);
    TsqlCondition where;
    std::string reason;
    // The condition is checked against the table's columns and split into SQL text and values,
    // which are bound below and not pasted into the statement.
    if (!CompileCondition(condition, m_columns, where, reason))
        return Fail("the condition \"" + condition + "\" cannot be used: " + reason);
    QSqlQuery query(QSqlDatabase::database(m_connection));
    // The rows are read once from first to last, so Qt need not keep them for going back.
    query.setForwardOnly(true);
    query.prepare(Q("SELECT " + QuoteSqlIdentifier(m_columns[static_cast<size_t>(key)]) + " FROM ") +
                  Table() + Q(" WHERE " + where.sql) + RowOrder());
    for (const QVariant& value : where.values)
        query.addBindValue(value);
    if (!query.exec())
        return Fail("the selection failed: " + query.lastError().text().toStdString());
    std::vector<std::string> lines;
    while (query.next())
        lines.push_back(ValueText(query.value(0)));
    return WriteLines(targetFile, lines, Error);
}

// Copies the records named in the key list into a new table, in the order of the list. A key
// listed twice brings its record twice.
bool Tdata::ExtractRecords(const std::string& newTable, const std::string& keyListFile,
                           const std::string& keyField) {
    const int key = KeyField(keyField);
    if (key < 0)
        return Fail(m_columns.empty() ? "no table is open" : "the table has no column " + keyField);
    if (m_kind == Access)
        return Fail(m_file + " is opened read only: no table can be made in an Access database");
    if (!FileIsThere(keyListFile))
        return Fail("the list " + keyListFile + " is not there");
    // All rows are looked up before anything is made, so the source is still unchanged while the
    // keys are searched.
    std::vector<QVariant> rows;
    for (const std::string& line : ReadLines(keyListFile)) {
        const QVariant row = FindRow(key, line);
        if (row.isValid())
            rows.push_back(row);
    }
    // A dBase table's database is its folder: the new table is a dBase file of its own.
    if (m_kind == Dbase) {
        // Comparing the bare file names first is a quick way out; only when they agree are the
        // full paths compared.
        if (std::filesystem::path(newTable).filename() == std::filesystem::path(m_file).filename() &&
            std::filesystem::absolute(newTable) == std::filesystem::absolute(m_file))
            return Fail("the extract cannot replace the table it reads: " + newTable);
        return WriteDbase(newTable, rows);
    }
    if (newTable.empty() || newTable.find('"') != std::string::npos)
        return Fail("no table can be named \"" + newTable + "\"");
    QSqlDatabase database = QSqlDatabase::database(m_connection);
    std::string create;
    if (m_kind == Postgres) {
        // LIKE takes over the columns with their types and NOT NULL, but no indexes or defaults.
        create = "CREATE TABLE " + QuoteSqlIdentifier(newTable) + " (LIKE " + Table().toStdString() + ")";
    } else {
        // In the rows of table_info, column 1 is the name, 2 the declared type and 3 the NOT NULL
        // mark. Keys and defaults are not carried over.
        QSqlQuery info(database);
        if (!info.exec(QStringLiteral("PRAGMA table_info(") + Table() + QStringLiteral(")")))
            return Fail(info.lastError().text().toStdString());
        create = "CREATE TABLE " + QuoteSqlIdentifier(newTable) + " (";
        bool first = true;
        while (info.next()) {
            create += (first ? "" : ", ") + QuoteSqlIdentifier(info.value(1).toString().toStdString()) + " " +
                      info.value(2).toString().toStdString() + (info.value(3).toInt() ? " NOT NULL" : "");
            first = false;
        }
        create += ")";
    }
    // The type words come from the database's own description of the table.
    database.transaction();
    QSqlQuery query(database);
    if (!query.exec(Q(create))) {
        database.rollback();
        return Fail("the table " + newTable +
                    " could not be made: " + query.lastError().text().toStdString());
    }
    // Can be prepared only now, because the new table has to exist for it.
    query.prepare(Q("INSERT INTO " + QuoteSqlIdentifier(newTable) + " SELECT * FROM ") + Table() + RowIs());
    for (const QVariant& row : rows) {
        query.bindValue(0, row);
        if (!query.exec()) {
            database.rollback();
            return Fail("the records could not be copied: " + query.lastError().text().toStdString());
        }
    }
    database.commit();
    // Makes the new table known to SelectTable without opening the database again. The current
    // table stays the one selected.
    m_tables.push_back(newTable);
    return true;
}

// Each line removes the first row that still matches. As the search runs after the deletions
// before it, a key listed twice removes two records that share it, if there are two.
bool Tdata::DeleteRecordsByKeys(const std::string& keyListFile, const std::string& keyField) {
    const int key = KeyField(keyField);
    if (key < 0)
        return Fail(m_columns.empty() ? "no table is open" : "the table has no column " + keyField);
    if (!MayChange())
        return false;
    if (!FileIsThere(keyListFile))
        return Fail("the list " + keyListFile + " is not there");
    QSqlDatabase database = QSqlDatabase::database(m_connection);
    database.transaction();
    QSqlQuery query(database);
    query.prepare(QStringLiteral("DELETE FROM ") + Table() + RowIs());
    for (const std::string& line : ReadLines(keyListFile)) {
        const QVariant row = FindRow(key, line);
        if (!row.isValid())
            continue;
        query.bindValue(0, row);
        if (!query.exec()) {
            database.rollback();
            return Fail("the records could not be deleted: " + query.lastError().text().toStdString());
        }
    }
    database.commit();
    // The dBase file is written once, after all deletions, and not for each record.
    return WriteBack();
}

// Each line holds a key and then new values for the columns of fieldList, in that order. A line
// whose key is not found is passed over.
bool Tdata::UpdateRecords(const std::string& updateFile, const std::string& fieldList,
                          const std::string& keyField) {
    const int key = KeyField(keyField);
    if (key < 0)
        return Fail(m_columns.empty() ? "no table is open" : "the table has no column " + keyField);
    if (!MayChange())
        return false;
    if (!FileIsThere(updateFile))
        return Fail("the list " + updateFile + " is not there");
    const std::vector<int> positions = FieldPositions(fieldList);
    QSqlDatabase database = QSqlDatabase::database(m_connection);
    database.transaction();
    // Taken by value, because TakeFirstField shortens the line as it reads: first the key, then
    // the values.
    for (std::string line : ReadLines(updateFile)) {
        const std::string keyText = TakeFirstField(line);
        const QVariant row = FindRow(key, keyText);
        if (!row.isValid())
            continue;
        std::vector<std::string> values;
        // Stops at whichever runs out first. With three columns listed and two values in the line,
        // the third column keeps its content; surplus values are ignored.
        while (!line.empty() && values.size() < positions.size())
            values.push_back(TakeFirstField(line));
        if (values.empty())
            continue;
        std::string sets;
        for (size_t i = 0; i < values.size(); ++i)
            sets +=
                (i ? ", " : "") + QuoteSqlIdentifier(m_columns[static_cast<size_t>(positions[i])]) + " = ?";
        // Built anew for each line, since the number of values, and with it the SET part, can
        // differ from line to line.
        QSqlQuery query(database);
        query.prepare(QStringLiteral("UPDATE ") + Table() + Q(" SET " + sets) + RowIs());
        for (const std::string& value : values)
            query.addBindValue(Q(value));
        // The row's placeholder stands after the values in the statement, so it is bound after
        // them.
        query.addBindValue(row);
        if (!query.exec()) {
            database.rollback();
            return Fail("the update failed: " + query.lastError().text().toStdString());
        }
    }
    database.commit();
    return WriteBack();
}

// Runs a statement given by a script. The preference, the single-statement test and the Access
// test come before the question, so the user is asked only about a statement that may run.
bool Tdata::ExecSQL(const std::string& statement) {
    if (m_kind == None)
        return Fail("no database is open");
    if (ReadPreference(kAllowStatements) != "yes")
        return Fail("SQL statements from action scripts are switched off (preference \"" +
                    std::string(kAllowStatements) + "\")");
    if (HoldsSecondStatement(statement))
        return Fail("only one SQL statement can be run at a time");
    if (m_kind == Access)
        return Fail(m_file + " is opened read only: Access databases are not changed");
    platform::MessageBoxRequest request;
    request.caption = "SQL statement";
    request.text = "An action script asks to run this statement on " + FileNameOf(m_file) + ":\n\n" +
                   statement + "\n\nRun it?";
    request.icon = platform::MessageIcon::Warning;
    request.buttons = platform::MessageButtons::YesNo;
    // "No" is the default, so that pressing Enter without reading runs nothing.
    request.defaultButton = platform::AnswerNo;
    if (platform::ShowMessageBox(request) != platform::AnswerYes)
        return Fail("the SQL statement was not confirmed");
    // Prepared, so that the engine itself takes one statement only.
    QSqlQuery query(QSqlDatabase::database(m_connection));
    if (!query.prepare(Q(statement)) || !query.exec())
        return Fail("the SQL statement failed: " + query.lastError().text().toStdString());
    // For dBase the statement has changed only the staged copy; this carries the result into the
    // file.
    return WriteBack();
}

// Brings the dBase file in line with the staged copy after a change. SQLite and PostgreSQL were
// changed in place and need nothing. The file is rewritten as a whole, even for a single field.
bool Tdata::WriteBack() {
    if (m_kind != Dbase)
        return true;
    QSqlQuery query(QSqlDatabase::database(m_connection));
    if (!query.exec(QStringLiteral("SELECT rowid FROM ") + Table() + RowOrder()))
        return Fail(query.lastError().text().toStdString());
    // The ids are gathered in record order, so the new file keeps the order of the old one without
    // the deleted records.
    std::vector<QVariant> rows;
    while (query.next())
        rows.push_back(query.value(0));
    return WriteDbase(m_file, rows);
}

// Writes the given staged rows to a dBase file with the fields of the opened one. Everything goes
// into a work file first, and the target is touched only by the rename at the end, so a failure
// before that leaves it as it was.
bool Tdata::WriteDbase(const std::string& target, const std::vector<QVariant>& rows) {
    const std::filesystem::path targetPath(target);
    // The work file lies in the target's folder, so the rename stays within one file system:
    // "stock.dbf" is built as "~db-stock.dbf", with its field list in "~db-stock.dbf.txt".
    const std::string work = (targetPath.parent_path() / ("~db-" + targetPath.filename().string())).string();
    const std::string fieldList = work + ".txt";
    {
        // The reader lives only in this block, so it no longer holds m_file when that file is the
        // one to be replaced.
        nDataRead::TdataRead original;
        if (!original.Open(m_file) || !original.SaveFieldList(fieldList))
            return Fail("the fields of " + m_file + " could not be read");
    }
    const bool made = CreateDataTable(work, "", fieldList);
    DeleteFileIfThere(fieldList);
    if (!made)
        return Fail(work + " could not be made");
    bool written = true;
    {
        nDataRead::TdataRead out;
        written = out.Open(work);
        QSqlQuery query(QSqlDatabase::database(m_connection));
        query.prepare(QStringLiteral("SELECT * FROM ") + Table() + RowIs());
        for (size_t i = 0; written && i < rows.size(); ++i) {
            query.bindValue(0, rows[i]);
            // A row that cannot be fetched is passed over and does not fail the whole table.
            if (!query.exec() || !query.next())
                continue;
            const int32_t record = out.AppendRecord();
            written = record >= 0;
            for (int column = 0; written && column < out.ColumnCount(); ++column) {
                std::string name;
                out.ColumnName(column, name);
                // Fields are matched by name, not by place. The index found also fits the query,
                // because SELECT * gives the columns in the order of m_columns.
                const int staged = FieldIndex(name);
                if (staged >= 0)
                    WriteField(out, column, record, ValueText(query.value(staged)));
            }
        }
        // Closed before the rename below, as the work file must be complete and no longer in use
        // by then.
        out.Close();
    }
    if (!written || !platform::ReplaceByRename(work, target)) {
        DeleteFileIfThere(work);
        return Fail(target + " could not be written");
    }
    return true;
}

// ---- the registry

bool RegisterDatabase(int id, const std::string& file, std::string& error) {
    // The database enters the registry only once it is open; on failure its reason is copied out
    // before the object goes.
    auto data = std::make_unique<Tdata>();
    if (!data->Open(file)) {
        error = data->Error;
        return false;
    }
    Registry().emplace_back(id, std::move(data));
    return true;
}

// A plain search from the front, so the first entry with the id counts. The index shifts when an
// earlier database is closed and should not be kept.
int IndexOfDatabaseHandle(int id) {
    const auto& registry = Registry();
    for (size_t i = 0; i < registry.size(); ++i)
        if (registry[i].first == id)
            return static_cast<int>(i);
    return -1;
}

// The registry stays the owner: the pointer holds until the database is closed. Registering others
// does not disturb it, since the vector moves only the unique_ptrs and not the objects. An unknown
// id gives nullptr.
Tdata* DatabaseOfHandle(int id) {
    const int index = IndexOfDatabaseHandle(id);
    return index < 0 ? nullptr : Registry()[static_cast<size_t>(index)].second.get();
}

// Erasing the entry destroys the Tdata, whose destructor closes and removes its connection. An
// unknown id is ignored.
void CloseDatabaseOfHandle(int id) {
    const int index = IndexOfDatabaseHandle(id);
    if (index >= 0)
        Registry().erase(Registry().begin() + index);
}

void CloseAllDatabases() {
    // Pointers handed out by DatabaseOfHandle are void after this.
    Registry().clear();
}
