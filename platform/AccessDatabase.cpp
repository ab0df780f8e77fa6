// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/AccessDatabase.h"

#include "platform/FileSystem.h"
#include "platform/IsolatedCall.h"
#include "platform/Workbook.h"

#include <mdbtools.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

namespace platform {

namespace {

constexpr size_t kVersionAt = 0x14;
constexpr size_t kScrambledFrom = 0x18;
constexpr size_t kPasswordAt = 0x42;
constexpr size_t kCreatedAt = 0x72;
// The header page's scrambled span is undone with this fixed key; the stored password of the
// newer versions is further mixed with the whole days of the creation date.
constexpr uint8_t kHeaderKey[4] = {0xC7, 0xDA, 0x39, 0x6B};
// Largest table read into memory.
constexpr size_t kMaxRows = 10'000'000;

std::string NameOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void Rc4(uint8_t* data, size_t length) {
    uint8_t state[256];
    for (int i = 0; i < 256; ++i)
        state[i] = static_cast<uint8_t>(i);
    for (int i = 0, j = 0; i < 256; ++i) {
        j = (j + state[i] + kHeaderKey[i % 4]) & 0xFF;
        std::swap(state[i], state[j]);
    }
    for (size_t n = 0, i = 0, j = 0; n < length; ++n) {
        i = (i + 1) & 0xFF;
        j = (j + state[i]) & 0xFF;
        std::swap(state[i], state[j]);
        data[n] ^= state[(state[i] + state[j]) & 0xFF];
    }
}

void AppendUtf8(std::string& text, uint32_t code) {
    if (code < 0x80) {
        text += static_cast<char>(code);
    } else if (code < 0x800) {
        text += static_cast<char>(0xC0 | (code >> 6));
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        text += static_cast<char>(0xE0 | (code >> 12));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// A number as the library writes it: a point, or the comma of a decimal-comma locale.
bool ParseNumber(std::string text, double& value) {
    std::replace(text.begin(), text.end(), ',', '.');
    const char* begin = text.data();
    const char* end = begin + text.size();
    if (begin != end && *begin == '+')
        ++begin;
    const auto result = std::from_chars(begin, end, value);
    return result.ec == std::errc() && result.ptr == end;
}

int DaoType(int storedType) {
    return storedType == MDB_NUMERIC ? 20 : storedType;
}

DatabaseValue ValueOf(const MdbColumn& column, const char* bound, int length) {
    DatabaseValue value;
    if (length <= 0 && column.col_type != MDB_BOOL)
        return value;
    const std::string text(bound, static_cast<size_t>(std::max(length, 0)));
    double number = 0;
    switch (column.col_type) {
    case MDB_BOOL:
        value.type = DatabaseValue::Type::Boolean;
        value.flag = text == "1";
        break;
    case MDB_BYTE:
    case MDB_INT:
    case MDB_LONGINT:
        if (ParseNumber(text, number)) {
            value.type = DatabaseValue::Type::Integer;
            value.integer = static_cast<int64_t>(number);
        }
        break;
    case MDB_MONEY:
    case MDB_FLOAT:
    case MDB_DOUBLE:
    case MDB_NUMERIC:
        if (ParseNumber(text, number)) {
            value.type = DatabaseValue::Type::Real;
            value.real = number;
        }
        break;
    case MDB_DATETIME: {
        int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
        if (std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d", &year, &month, &day, &hour, &minute, &second) >=
            3) {
            value.type = DatabaseValue::Type::Date;
            value.real = WorkbookDateSerial(year, month, day, hour, minute, second);
        }
        break;
    }
    default:
        value.type = DatabaseValue::Type::Text;
        value.text = text;
        break;
    }
    return value;
}

} // namespace

std::string StoredDatabasePassword(const std::string& header) {
    if (header.size() < kScrambledFrom + 128)
        return {};
    std::vector<uint8_t> page(header.begin(),
                              header.begin() + static_cast<std::ptrdiff_t>(kScrambledFrom + 128));
    const bool older = page[kVersionAt] == 0;
    Rc4(page.data() + kScrambledFrom, older ? 126 : 128);
    std::string password;
    if (older) {
        for (size_t i = 0; i < 20 && page[kPasswordAt + i] != 0; ++i)
            AppendUtf8(password, page[kPasswordAt + i]);
        return password;
    }
    double created = 0;
    std::memcpy(&created, page.data() + kCreatedAt, sizeof created);
    const int32_t days =
        std::isfinite(created) && std::fabs(created) < 2e9 ? static_cast<int32_t>(created) : 0;
    uint8_t mask[4];
    for (int i = 0; i < 4; ++i)
        mask[i] = static_cast<uint8_t>((static_cast<uint32_t>(days) >> (8 * i)) & 0xFF);
    for (size_t i = 0; i + 1 < 40; i += 2) {
        const uint32_t code = static_cast<uint32_t>(page[kPasswordAt + i] ^ mask[i % 4]) |
                              static_cast<uint32_t>(page[kPasswordAt + i + 1] ^ mask[(i + 1) % 4]) << 8;
        if (code == 0)
            break;
        AppendUtf8(password, code);
    }
    return password;
}

namespace {

// Limits of a child's work: a table of the largest size read answers well within them.
constexpr std::chrono::milliseconds kChildTime{120000};
constexpr size_t kMaxAnswer = size_t{1} << 31;

// The library's handle on the file or on bytes in memory, closed when it goes.
class Library {
public:
    Library(const std::string& path, std::string bytes) : m_bytes(std::move(bytes)) {
        if (!m_bytes.empty())
            m_mdb = mdb_open_buffer(m_bytes.data(), m_bytes.size(), MDB_NOFLAGS);
        else
            m_mdb = mdb_open(path.c_str(), MDB_NOFLAGS);
        if (m_mdb) {
            mdb_set_date_fmt(m_mdb, "%Y-%m-%d %H:%M:%S");
            mdb_set_boolean_fmt_numbers(m_mdb);
            if (!mdb_read_catalog(m_mdb, MDB_ANY)) {
                mdb_close(m_mdb);
                m_mdb = nullptr;
            }
        }
    }
    ~Library() {
        if (m_mdb)
            mdb_close(m_mdb);
    }
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;
    MdbHandle* Get() const { return m_mdb; }

private:
    std::string m_bytes;
    MdbHandle* m_mdb = nullptr;
};

// In the child: "1", the plain tables, the reports and the forms; "0" when the file cannot be
// read.
std::string ListInChild(const std::string& path, const std::string& bytes) {
    Library library(path, bytes);
    IsolatedAnswer answer;
    MdbHandle* mdb = library.Get();
    answer.PutNumber(mdb ? 1 : 0);
    if (!mdb)
        return answer.Bytes();
    std::vector<std::string> tables;
    std::vector<std::string> reports;
    std::vector<std::string> forms;
    for (unsigned int i = 0; i < mdb->num_catalog; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
        if (entry->object_type == MDB_TABLE && mdb_is_user_table(entry))
            tables.emplace_back(entry->object_name);
        else if (entry->object_type == MDB_REPORT)
            reports.emplace_back(entry->object_name);
        else if (entry->object_type == MDB_FORM)
            forms.emplace_back(entry->object_name);
    }
    for (const auto* names : {&tables, &reports, &forms}) {
        answer.PutNumber(static_cast<int64_t>(names->size()));
        for (const std::string& name : *names)
            answer.PutText(name);
    }
    return answer.Bytes();
}

// In the child: "1", the table's name, columns and rows; "0" and the reason when it fails.
std::string TableInChild(const std::string& path, const std::string& bytes, const std::string& name,
                         const std::string& fileName) {
    Library library(path, bytes);
    IsolatedAnswer answer;
    auto fail = [&](const std::string& reason) {
        answer.PutNumber(0);
        answer.PutText(fileName + ": " + reason);
        return answer.Bytes();
    };
    MdbHandle* mdb = library.Get();
    if (!mdb)
        return fail("the file is no database that can be read");
    MdbCatalogEntry* entry = nullptr;
    for (unsigned int i = 0; i < mdb->num_catalog && !entry; ++i) {
        auto* candidate = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
        if (candidate->object_type == MDB_TABLE && name == candidate->object_name)
            entry = candidate;
    }
    MdbTableDef* definition = entry ? mdb_read_table(entry) : nullptr;
    if (!definition)
        return fail("table \"" + name + "\" cannot be read");
    struct TableCloser {
        MdbTableDef* table;
        ~TableCloser() { mdb_free_tabledef(table); }
    } closer{definition};
    // The library walks the table's pages through its usage map without checking that the map
    // could be read.
    if (!definition->usage_map || definition->map_sz < 5)
        return fail("the pages of table \"" + name + "\" cannot be found");
    if (!mdb_read_columns(definition) || mdb_rewind_table(definition) != 0)
        return fail("the columns of table \"" + name + "\" cannot be read");
    const unsigned int count = definition->num_cols;
    std::vector<std::vector<char>> buffers(count, std::vector<char>(mdb->bind_size + 1, '\0'));
    std::vector<int> lengths(count, 0);
    answer.PutNumber(1);
    answer.PutText(definition->name);
    answer.PutNumber(count);
    for (unsigned int c = 0; c < count; ++c) {
        const auto* column = static_cast<MdbColumn*>(g_ptr_array_index(definition->columns, c));
        answer.PutText(column->name);
        answer.PutNumber(DaoType(column->col_type));
        // Texts of the newer versions are stored in two bytes a character; the size counts
        // characters.
        answer.PutNumber(column->col_type == MDB_TEXT && mdb->f->jet_version != MDB_VER_JET3
                             ? column->col_size / 2
                             : column->col_size);
        answer.PutNumber(column->col_prec);
        answer.PutNumber(column->col_scale);
        int places = -1;
        if (const char* text = mdb_col_get_prop(column, "DecimalPlaces")) {
            const char* end = text + std::strlen(text);
            if (std::from_chars(text, end, places).ec != std::errc())
                places = -1;
        }
        answer.PutNumber(places);
        mdb_bind_column(definition, static_cast<int>(c) + 1, buffers[c].data(), &lengths[c]);
    }
    size_t rows = 0;
    IsolatedAnswer values;
    while (mdb_fetch_row(definition)) {
        if (++rows > kMaxRows)
            return fail("table \"" + name + "\" holds more rows than can be read");
        for (unsigned int c = 0; c < count; ++c) {
            const auto* column = static_cast<MdbColumn*>(g_ptr_array_index(definition->columns, c));
            const int length = std::min(lengths[c], static_cast<int>(mdb->bind_size));
            const DatabaseValue value = ValueOf(*column, buffers[c].data(), length);
            values.PutNumber(static_cast<int64_t>(value.type));
            values.PutText(value.text);
            values.PutNumber(value.integer);
            values.PutReal(value.real);
            values.PutNumber(value.flag ? 1 : 0);
        }
    }
    answer.PutNumber(static_cast<int64_t>(rows));
    return answer.Bytes() + values.Bytes();
}

} // namespace

AccessDatabase::AccessDatabase(std::string path, std::string bytes, std::string name)
    : m_path(std::move(path)), m_bytes(std::move(bytes)), m_name(std::move(name)) {}

AccessDatabase::~AccessDatabase() = default;

std::unique_ptr<AccessDatabase> AccessDatabase::Finish(std::unique_ptr<AccessDatabase> database,
                                                       const std::string& header, const std::string& password,
                                                       DatabaseOpenResult& result, std::string& error) {
    result = DatabaseOpenResult::Failed;
    const std::string& name = database->m_name;
    // The first page says what the file is before its password is looked at.
    if (header.size() < 0x14 || header[0] != 0 ||
        (header.compare(4, 15, "Standard Jet DB") != 0 && header.compare(4, 15, "Standard ACE DB") != 0)) {
        error = name + ": the file is no database";
        return nullptr;
    }
    const std::string stored = StoredDatabasePassword(header);
    if (!stored.empty() && password != stored) {
        result = password.empty() ? DatabaseOpenResult::NeedsPassword : DatabaseOpenResult::WrongPassword;
        error = name + (password.empty() ? ": the database needs a password"
                                         : ": the password is not the database's");
        return nullptr;
    }
    const std::string path = database->m_path;
    const std::string bytes = database->m_bytes;
    const auto listed = RunIsolated([&] { return ListInChild(path, bytes); }, kChildTime, kMaxAnswer);
    if (!listed) {
        error = name + ": the file is no database that can be read (its reader failed on it)";
        return nullptr;
    }
    IsolatedReader reader(*listed);
    if (reader.Number() != 1) {
        error = name + ": the file is no database that can be read";
        return nullptr;
    }
    for (auto* names : {&database->m_tables, &database->m_reports, &database->m_forms}) {
        const int64_t count = reader.Count(8);
        for (int64_t i = 0; i < count; ++i)
            names->push_back(reader.Text());
    }
    if (!reader.Good()) {
        error = name + ": the catalogue of the database cannot be read";
        return nullptr;
    }
    result = DatabaseOpenResult::Opened;
    return database;
}

std::unique_ptr<AccessDatabase> AccessDatabase::Open(const std::string& path, const std::string& password,
                                                     DatabaseOpenResult& result, std::string& error) {
    const std::string native = NativePath(path);
    std::string header(kScrambledFrom + 128, '\0');
    const int file = OpenFileHandle(native, OpenMode::Read);
    const int64_t got = file >= 0 ? ReadHandle(file, header.data(), static_cast<int64_t>(header.size())) : -1;
    if (file >= 0)
        CloseHandle(file);
    if (got < static_cast<int64_t>(header.size())) {
        result = DatabaseOpenResult::Failed;
        error = NameOf(path) + (got < 0 ? ": the file cannot be read" : ": the file is no database");
        return nullptr;
    }
    std::unique_ptr<AccessDatabase> database(new AccessDatabase(native, std::string(), NameOf(path)));
    return Finish(std::move(database), header, password, result, error);
}

std::unique_ptr<AccessDatabase> AccessDatabase::OpenBytes(const std::string& bytes,
                                                          const std::string& password,
                                                          DatabaseOpenResult& result, std::string& error) {
    if (bytes.size() < kScrambledFrom + 128) {
        result = DatabaseOpenResult::Failed;
        error = "database: the file is no database";
        return nullptr;
    }
    std::unique_ptr<AccessDatabase> database(new AccessDatabase(std::string(), bytes, "database"));
    return Finish(std::move(database), bytes, password, result, error);
}

bool AccessDatabase::ReadTable(const std::string& name, DatabaseTable& table, std::string& error) {
    table = DatabaseTable();
    const auto read =
        RunIsolated([&] { return TableInChild(m_path, m_bytes, name, m_name); }, kChildTime, kMaxAnswer);
    if (!read) {
        error = m_name + ": table \"" + name + "\" cannot be read (its reader failed on it)";
        return false;
    }
    IsolatedReader reader(*read);
    if (reader.Number() != 1) {
        error = reader.Text();
        return false;
    }
    table.name = reader.Text();
    const int64_t columns = reader.Count(6 * 8);
    for (int64_t c = 0; c < columns; ++c) {
        DatabaseColumn column;
        column.name = reader.Text();
        column.type = static_cast<int>(reader.Number());
        column.size = static_cast<int>(reader.Number());
        column.precision = static_cast<int>(reader.Number());
        column.scale = static_cast<int>(reader.Number());
        column.decimalPlaces = static_cast<int>(reader.Number());
        table.columns.push_back(column);
    }
    const size_t valueBytes = 5 * 8;
    const int64_t rows = reader.Count(std::max<size_t>(1, table.columns.size()) * valueBytes);
    for (int64_t r = 0; r < rows && reader.Good(); ++r) {
        std::vector<DatabaseValue> row(table.columns.size());
        for (DatabaseValue& value : row) {
            const int64_t type = reader.Number();
            value.type = type >= 0 && type <= static_cast<int64_t>(DatabaseValue::Type::Date)
                             ? static_cast<DatabaseValue::Type>(type)
                             : DatabaseValue::Type::Null;
            value.text = reader.Text();
            value.integer = reader.Number();
            value.real = reader.Real();
            value.flag = reader.Number() != 0;
        }
        table.rows.push_back(std::move(row));
    }
    if (!reader.Good() || !reader.AtEnd()) {
        table = DatabaseTable();
        error = m_name + ": table \"" + name + "\" cannot be read";
        return false;
    }
    return true;
}

} // namespace platform
