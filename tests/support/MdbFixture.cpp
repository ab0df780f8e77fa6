// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/MdbFixture.h"

#include <cstring>
#include <stdexcept>

namespace testsupport {

namespace {

// Builds a small Jet database in memory as a string of 4096-byte pages. Cells are encoded into
// rows and rows are packed into data pages, while a definition page describes the columns of each
// table; the catalogue that lists the tables is made by the same functions. Pages refer to each
// other by number, so the order in which they are joined must agree with the numbers written into
// them. Rows or definitions too big for their single page raise std::length_error.
constexpr size_t kPage = 4096;
constexpr uint8_t kHeaderKey[4] = {0xC7, 0xDA, 0x39, 0x6B};
// Written into the header page as a double; its whole part, 45000, also masks the password there.
constexpr double kCreated = 45000.75;

// Overwrites two bytes in place, low byte first, so the string must already reach past `at + 1`.
// The Append functions grow the string instead.
void Put16(std::string& page, size_t at, uint32_t value) {
    page[at] = static_cast<char>(value & 0xFF);
    page[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}
// The low half goes first: 0x12345678 is stored as 78 56 34 12.
void Put32(std::string& page, size_t at, uint32_t value) {
    Put16(page, at, value & 0xFFFF);
    Put16(page, at + 2, value >> 16);
}
void Append16(std::string& bytes, uint32_t value) {
    bytes += static_cast<char>(value & 0xFF);
    bytes += static_cast<char>((value >> 8) & 0xFF);
}
void Append32(std::string& bytes, uint32_t value) {
    Append16(bytes, value & 0xFFFF);
    Append16(bytes, value >> 16);
}

// UTF-8 (of the Basic Multilingual Plane) as UCS-2, little-endian.
std::string Ucs2(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        uint32_t code = c;
        size_t length = 1;
        // The three-byte case is tested first because its lead bytes also pass the test for two.
        // E2 82 AC becomes 0x20AC, and C3 A9 becomes 0xE9. The length checks keep a sequence cut
        // off at the end from reading past the text.
        if (c >= 0xE0 && i + 2 < text.size()) {
            code = ((c & 0x0F) << 12) | ((text[i + 1] & 0x3F) << 6) | (text[i + 2] & 0x3F);
            length = 3;
        } else if (c >= 0xC0 && i + 1 < text.size()) {
            code = ((c & 0x1F) << 6) | (text[i + 1] & 0x3F);
            length = 2;
        }
        Append16(out, code);
        i += length;
    }
    return out;
}

// Changes `length` bytes in place from `from` on, with a key stream that starts afresh at each
// call. The range must lie inside the data. As the stream is combined by XOR, a second run over
// the same range restores the bytes.
void Rc4(std::string& data, size_t from, size_t length) {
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
        data[from + n] =
            static_cast<char>(static_cast<uint8_t>(data[from + n]) ^ state[(state[i] + state[j]) & 0xFF]);
    }
}

// Decides which part of a row a column is stored in. Row and DefinitionPage both ask here, so the
// stored bytes and the offsets that describe them agree.
bool IsFixed(int type) {
    return type != 10 && type != 12 && type != 11 && type != 9;
}

// The default covers the eight-byte types 5, 7 and 8 that FixedBytes fills.
size_t FixedSize(int type) {
    switch (type) {
    case 1:
    case 2:
        return 1;
    case 3:
        return 2;
    case 4:
    case 6:
        return 4;
    default:
        return 8;
    }
}

// The stored bytes of one value of a fixed column.
std::string FixedBytes(int type, const MdbCell& cell) {
    // Starts as zeros at full width, so a null cell still takes its space and the columns after it
    // keep their offsets.
    std::string bytes(FixedSize(type), '\0');
    int64_t whole = 0;
    double real = 0;
    // Either kind of number may fill any numeric column; a double loses its fraction in a
    // whole-number column, so 3.7 is stored as 3. Other cells leave both values at 0.
    if (const auto* i = std::get_if<int64_t>(&cell)) {
        whole = *i;
        real = static_cast<double>(*i);
    } else if (const auto* d = std::get_if<double>(&cell)) {
        real = *d;
        whole = static_cast<int64_t>(*d);
    }
    switch (type) {
    case 2:
        bytes[0] = static_cast<char>(whole & 0xFF);
        break;
    case 3:
        Put16(bytes, 0, static_cast<uint32_t>(whole));
        break;
    case 4:
        Put32(bytes, 0, static_cast<uint32_t>(whole));
        break;
    case 5: {
        // Stored as a count of ten-thousandths. The cast cuts towards zero, so half is added away
        // from zero first: 1.23456 becomes 12346 and -1.23456 becomes -12346.
        const int64_t scaled = static_cast<int64_t>(real * 10000.0 + (real < 0 ? -0.5 : 0.5));
        // memcpy keeps the byte order of the machine, which must be little-endian to agree with
        // Put16 and Put32.
        std::memcpy(bytes.data(), &scaled, 8);
        break;
    }
    case 6: {
        const float single = static_cast<float>(real);
        std::memcpy(bytes.data(), &single, 4);
        break;
    }
    case 7:
    case 8:
        std::memcpy(bytes.data(), &real, 8);
        break;
    default:
        break;
    }
    return bytes;
}

// A memo held in the row itself: its length, the flag of an inline value, and the text.
std::string VarBytes(int type, const MdbCell& cell) {
    const auto* text = std::get_if<std::string>(&cell);
    const std::string stored = text ? Ucs2(*text) : std::string();
    if (type != 12)
        return stored;
    std::string memo;
    // The length counts bytes, not characters, and shares its word with the flag in the top bit.
    // "ab" gives 0x80000004; with the two zero words the prefix is 12 bytes and the memo 16.
    Append32(memo, static_cast<uint32_t>(stored.size()) | 0x80000000u);
    Append32(memo, 0);
    Append32(memo, 0);
    return memo + stored;
}

// Lays out the column count, the fixed values, the variable values, their offsets, the variable
// count and the mask. For columns of type 4 and 10 holding 7 and "ab", the text starts at byte 6
// and ends at 10, the offsets are written as 10 then 6, the count is 1 and the mask 0x03, 17 bytes
// in all.
std::string Row(const std::vector<MdbColumnSpec>& columns, const std::vector<MdbCell>& cells) {
    std::string fixed;
    std::vector<std::string> vars;
    std::string nullMask((columns.size() + 7) / 8, '\0');
    for (size_t c = 0; c < columns.size(); ++c) {
        // A row may give fewer cells than there are columns; the rest are null.
        const MdbCell cell = c < cells.size() ? cells[c] : MdbCell();
        const int type = columns[c].type;
        bool present = !std::holds_alternative<std::monostate>(cell);
        // A column of type 1 has its value in the mask bit itself, so false and null look the
        // same; its byte among the fixed values stays 0.
        if (type == 1)
            present = std::holds_alternative<bool>(cell) && std::get<bool>(cell);
        // A set bit means present. Column 9 uses bit 1 of byte 1.
        if (present)
            nullMask[c / 8] = static_cast<char>(nullMask[c / 8] | (1 << (c % 8)));
        if (IsFixed(type))
            fixed += type == 1 ? std::string(1, '\0') : FixedBytes(type, cell);
        else
            vars.push_back(present ? VarBytes(type, cell) : std::string());
    }
    std::string row;
    Append16(row, static_cast<uint32_t>(columns.size()));
    row += fixed;
    std::vector<uint32_t> offsets;
    for (const std::string& var : vars) {
        offsets.push_back(static_cast<uint32_t>(row.size()));
        row += var;
    }
    if (!vars.empty()) {
        offsets.push_back(static_cast<uint32_t>(row.size())); // the end of the data
        // Written backwards, the end first and the first column's offset last. Without variable
        // columns the offsets and their count are both left out.
        for (size_t i = offsets.size(); i-- > 0;)
            Append16(row, offsets[i]);
        Append16(row, static_cast<uint32_t>(vars.size()));
    }
    return row + nullMask;
}

// A data page of the table at `tablePage` holding the rows, last row lowest.
std::string DataPage(uint32_t tablePage, const std::vector<std::string>& rows) {
    std::string page(kPage, '\0');
    page[0] = 0x01;
    page[1] = 0x01;
    Put32(page, 4, tablePage);
    Put16(page, 12, static_cast<uint32_t>(rows.size()));
    size_t end = kPage;
    for (size_t i = 0; i < rows.size(); ++i) {
        // Keeps the row clear of the 14-byte header and the two-byte offsets of all the rows.
        // Adding on the left, instead of subtracting from `end`, avoids unsigned wraparound.
        if (rows[i].size() + 14 + 2 * rows.size() > end)
            throw std::length_error("the rows do not fit one page");
        // Rows fill the page from its end downwards. Rows of 100 and 50 bytes start at 3996 and
        // 3946, and the free space noted below is 3946 - 14 - 4 = 3928.
        end -= rows[i].size();
        page.replace(end, rows[i].size(), rows[i]);
        Put16(page, 14 + 2 * i, static_cast<uint32_t>(end));
    }
    Put16(page, 2, static_cast<uint32_t>(end - 14 - 2 * rows.size()));
    return page;
}

std::string DefinitionPage(const std::vector<MdbColumnSpec>& columns, uint32_t rowCount, uint32_t usageRow,
                           bool system) {
    std::string page(kPage, '\0');
    page[0] = 0x02;
    page[1] = 0x01;
    std::string block;
    Append32(block, 0); // the length, filled below
    Append32(block, 0);
    Append32(block, rowCount);
    Append32(block, 0); // next autonumber
    block += '\x01';
    block += std::string(3, '\0');
    Append32(block, 0);
    block += std::string(8, '\0');
    block += system ? 'S' : 'N';
    uint32_t varCount = 0;
    // Counted in a pass of its own because the count stands before the column entries.
    for (const MdbColumnSpec& column : columns)
        varCount += IsFixed(column.type) ? 0 : 1;
    Append16(block, static_cast<uint32_t>(columns.size()));
    Append16(block, varCount);
    Append16(block, static_cast<uint32_t>(columns.size()));
    Append32(block, 0); // logical indexes
    Append32(block, 0); // index entries
    // The caller must have put two usage maps in adjoining rows, as the second reference is simply
    // the next row.
    Append32(block, usageRow);
    Append32(block, usageRow + 1);
    uint32_t fixedOffset = 0;
    uint32_t varNumber = 0;
    for (size_t c = 0; c < columns.size(); ++c) {
        const MdbColumnSpec& column = columns[c];
        const bool fixed = IsFixed(column.type);
        std::string entry(25, '\0');
        entry[0] = static_cast<char>(column.type);
        Put16(entry, 5, static_cast<uint32_t>(c));
        Put16(entry, 7, fixed ? 0 : varNumber);
        Put16(entry, 9, static_cast<uint32_t>(c));
        if (column.type == 10 || column.type == 12)
            Put16(entry, 11, 0x409); // general sort order
        // Bit 0x01 marks a column stored among the fixed values; 0x02 is set for every column.
        entry[15] = static_cast<char>((fixed ? 0x01 : 0) | 0x02);
        // Offsets count from the first fixed value, in the order Row writes them. Columns of type
        // 4, 7, 10 and 3 get 0, 4, none and 12, and the one of type 10 is variable number 0.
        Put16(entry, 21, fixed ? fixedOffset : 0);
        // Text is declared in bytes, two for each character, so 128 characters give 256.
        const uint32_t size = column.type == 10   ? static_cast<uint32_t>(2 * column.textCharacters)
                              : column.type == 12 ? 0
                                                  : static_cast<uint32_t>(FixedSize(column.type));
        Put16(entry, 23, size);
        if (fixed)
            fixedOffset += static_cast<uint32_t>(FixedSize(column.type));
        else
            ++varNumber;
        block += entry;
    }
    for (const MdbColumnSpec& column : columns) {
        const std::string name = Ucs2(column.name);
        Append16(block, static_cast<uint32_t>(name.size()));
        block += name;
    }
    Append16(block, 0xFFFF); // no usage maps of variable columns
    // Only now is the length known; it includes its own four bytes.
    Put32(block, 0, static_cast<uint32_t>(block.size()));
    if (block.size() + 8 > kPage)
        throw std::length_error("the table definition does not fit one page");
    page.replace(8, block.size(), block);
    Put16(page, 2, static_cast<uint32_t>(kPage - 8 - block.size() - 8));
    return page;
}

// A usage map naming one page of the table.
std::string UsageMap(uint32_t dataPage) {
    std::string map(64, '\0');
    // The map begins at the data page itself, so the lowest bit of the first bitmap byte, set
    // below, stands for that page.
    Put32(map, 1, dataPage);
    map[5] = 0x01;
    return map;
}

std::string HeaderPage(const std::string& password) {
    std::string page(kPage, '\0');
    page[1] = 0x01;
    std::memcpy(page.data() + 4, "Standard Jet DB", 15);
    Put32(page, 0x14, 1);
    Put16(page, 0x3C, 1252);
    Put32(page, 0x3E, 0); // no page encryption
    std::memcpy(page.data() + 0x72, &kCreated, 8);
    const int32_t days = static_cast<int32_t>(kCreated);
    // 40 bytes hold 20 characters; a longer password is cut.
    const std::string stored = Ucs2(password).substr(0, 40);
    for (size_t i = 0; i < 40; ++i) {
        const uint8_t plain = i < stored.size() ? static_cast<uint8_t>(stored[i]) : 0;
        // The four bytes of the day number repeat over the field. 45000 is 0xAFC8, so the mask
        // runs C8 AF 00 00, and "a", stored as 61 00, becomes A9 AF.
        page[0x42 + i] = static_cast<char>(plain ^ ((static_cast<uint32_t>(days) >> (8 * (i % 4))) & 0xFF));
    }
    Put16(page, 0x6E, 0x409);
    // Must come after the fields above are filled in, as it encrypts bytes 0x18 to 0x97, password
    // and creation time included. The format name and the value at 0x14 stay readable.
    Rc4(page, 0x18, 128);
    return page;
}

} // namespace

std::string BuildMdb(const std::vector<MdbTableSpec>& tables, const std::string& password) {
    // Pages: 0 header, 1 usage maps, 2 and 3 the catalogue, then a definition and a data page per
    // table.
    const std::vector<MdbColumnSpec> catalogueColumns = {{"Id", 4},   {"ParentId", 4}, {"Name", 10, 128},
                                                         {"Type", 3}, {"Flags", 4},    {"LvProp", 11}};
    std::vector<std::string> usageRows;
    std::vector<std::string> catalogueRows;
    std::vector<std::string> pages(4);
    // The catalogue's own two maps take rows 0 and 1, so the tables' pairs start at row 2.
    usageRows.push_back(UsageMap(3));
    usageRows.push_back(UsageMap(3));
    for (size_t t = 0; t < tables.size(); ++t) {
        // Each table adds two pages, definition then data: the first has 4 and 5, the second 6 and
        // 7. The two push_back calls on `pages` must keep that order.
        const uint32_t definition = static_cast<uint32_t>(4 + 2 * t);
        // A reference holds the page number above the low byte and the row in it. The first table
        // gets 0x102, row 2 of page 1, and its second map is 0x103.
        const uint32_t usageRow = (1u << 8) | static_cast<uint32_t>(usageRows.size());
        usageRows.push_back(UsageMap(definition + 1));
        usageRows.push_back(UsageMap(definition + 1));
        std::vector<std::string> rows;
        for (const auto& cells : tables[t].rows)
            rows.push_back(Row(tables[t].columns, cells));
        pages.push_back(DefinitionPage(tables[t].columns, static_cast<uint32_t>(rows.size()), usageRow,
                                       tables[t].system));
        pages.push_back(DataPage(definition, rows));
        // The Id is the number of the table's definition page, which leads from a name to its
        // columns. The empty last cell is a null.
        catalogueRows.push_back(
            Row(catalogueColumns, {int64_t{definition},
                                   int64_t{0x0F000001},
                                   tables[t].name,
                                   int64_t{tables[t].catalogueType},
                                   int64_t{tables[t].system ? static_cast<int64_t>(0x80000002u) : 0},
                                   {}}));
    }
    // The four leading pages were only reserved before the loop, since the usage maps and
    // catalogue rows are complete only now.
    pages[0] = HeaderPage(password);
    // Each map takes 64 bytes and a two-byte offset, so 61 fit. With two for the catalogue and two
    // for each table, 29 tables is the limit.
    pages[1] = DataPage(0, usageRows);
    pages[2] = DefinitionPage(catalogueColumns, static_cast<uint32_t>(catalogueRows.size()), 1u << 8, true);
    pages[3] = DataPage(2, catalogueRows);
    std::string file;
    // Each page is exactly 4096 bytes, so page n starts at byte n * 4096; the first table's
    // definition is at 16384.
    for (const std::string& page : pages)
        file += page;
    return file;
}

} // namespace testsupport
