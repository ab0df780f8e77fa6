// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/AccessDatabase.h"

#include "platform/FileSystem.h"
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

struct AccessDatabase::Handle {
    MdbHandle* mdb = nullptr;
    std::string buffer; // the bytes of a database opened from memory; the library reads them in place
    ~Handle() {
        if (mdb)
            mdb_close(mdb);
    }
};

AccessDatabase::AccessDatabase(std::unique_ptr<Handle> handle, std::string name)
    : m_handle(std::move(handle)), m_name(std::move(name)) {}

AccessDatabase::~AccessDatabase() = default;

std::unique_ptr<AccessDatabase> AccessDatabase::Finish(std::unique_ptr<Handle> handle,
                                                       const std::string& header, const std::string& name,
                                                       const std::string& password,
                                                       DatabaseOpenResult& result, std::string& error) {
    result = DatabaseOpenResult::Failed;
    if (!handle->mdb) {
        error = name + ": the file is no database that can be read";
        return nullptr;
    }
    const std::string stored = StoredDatabasePassword(header);
    if (!stored.empty() && password != stored) {
        result = password.empty() ? DatabaseOpenResult::NeedsPassword : DatabaseOpenResult::WrongPassword;
        error = name + (password.empty() ? ": the database needs a password"
                                         : ": the password is not the database's");
        return nullptr;
    }
    mdb_set_date_fmt(handle->mdb, "%Y-%m-%d %H:%M:%S");
    mdb_set_boolean_fmt_numbers(handle->mdb);
    if (!mdb_read_catalog(handle->mdb, MDB_ANY)) {
        error = name + ": the catalogue of the database cannot be read";
        return nullptr;
    }
    std::unique_ptr<AccessDatabase> database(new AccessDatabase(std::move(handle), name));
    MdbHandle* mdb = database->m_handle->mdb;
    for (unsigned int i = 0; i < mdb->num_catalog; ++i) {
        const auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
        if (entry->object_type == MDB_TABLE && mdb_is_user_table(const_cast<MdbCatalogEntry*>(entry)))
            database->m_tables.emplace_back(entry->object_name);
        else if (entry->object_type == MDB_REPORT)
            database->m_reports.emplace_back(entry->object_name);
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
    auto handle = std::make_unique<Handle>();
    handle->mdb = mdb_open(native.c_str(), MDB_NOFLAGS);
    return Finish(std::move(handle), header, NameOf(path), password, result, error);
}

std::unique_ptr<AccessDatabase> AccessDatabase::OpenBytes(const std::string& bytes,
                                                          const std::string& password,
                                                          DatabaseOpenResult& result, std::string& error) {
    auto handle = std::make_unique<Handle>();
    handle->buffer = bytes;
    if (handle->buffer.size() >= kScrambledFrom + 128)
        handle->mdb = mdb_open_buffer(handle->buffer.data(), handle->buffer.size(), MDB_NOFLAGS);
    return Finish(std::move(handle), bytes, "database", password, result, error);
}

bool AccessDatabase::ReadTable(const std::string& name, DatabaseTable& table, std::string& error) {
    table = DatabaseTable();
    MdbHandle* mdb = m_handle->mdb;
    MdbCatalogEntry* entry = nullptr;
    for (unsigned int i = 0; i < mdb->num_catalog && !entry; ++i) {
        auto* candidate = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
        if (candidate->object_type == MDB_TABLE && name == candidate->object_name)
            entry = candidate;
    }
    MdbTableDef* definition = entry ? mdb_read_table(entry) : nullptr;
    if (!definition) {
        error = m_name + ": table \"" + name + "\" cannot be read";
        return false;
    }
    struct TableCloser {
        MdbTableDef* table;
        ~TableCloser() { mdb_free_tabledef(table); }
    } closer{definition};
    // The library walks the table's pages through its usage map without checking that the map
    // could be read: a damaged definition must stop here.
    if (!definition->usage_map || definition->map_sz < 5) {
        error = m_name + ": the pages of table \"" + name + "\" cannot be found";
        return false;
    }
    if (!mdb_read_columns(definition) || mdb_rewind_table(definition) != 0) {
        error = m_name + ": the columns of table \"" + name + "\" cannot be read";
        return false;
    }
    table.name = definition->name;
    const unsigned int count = definition->num_cols;
    std::vector<std::vector<char>> buffers(count, std::vector<char>(mdb->bind_size + 1, '\0'));
    std::vector<int> lengths(count, 0);
    for (unsigned int c = 0; c < count; ++c) {
        const auto* column = static_cast<MdbColumn*>(g_ptr_array_index(definition->columns, c));
        DatabaseColumn described;
        described.name = column->name;
        described.type = DaoType(column->col_type);
        // Texts of the newer versions are stored in two bytes a character; the size counts characters.
        described.size = column->col_type == MDB_TEXT && mdb->f->jet_version != MDB_VER_JET3
                             ? column->col_size / 2
                             : column->col_size;
        described.precision = column->col_prec;
        described.scale = column->col_scale;
        if (const char* places = mdb_col_get_prop(column, "DecimalPlaces")) {
            int parsed = -1;
            const char* end = places + std::strlen(places);
            if (std::from_chars(places, end, parsed).ec == std::errc())
                described.decimalPlaces = parsed;
        }
        table.columns.push_back(described);
        mdb_bind_column(definition, static_cast<int>(c) + 1, buffers[c].data(), &lengths[c]);
    }
    while (mdb_fetch_row(definition)) {
        if (table.rows.size() >= kMaxRows) {
            error = m_name + ": table \"" + name + "\" holds more rows than can be read";
            table.rows.clear();
            return false;
        }
        std::vector<DatabaseValue> row;
        row.reserve(count);
        for (unsigned int c = 0; c < count; ++c) {
            const auto* column = static_cast<MdbColumn*>(g_ptr_array_index(definition->columns, c));
            const int length = std::min(lengths[c], static_cast<int>(mdb->bind_size));
            row.push_back(ValueOf(*column, buffers[c].data(), length));
        }
        table.rows.push_back(std::move(row));
    }
    return true;
}

} // namespace platform
