// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

// Small desktop databases (".mdb", the 4 KB page format) built byte by byte from the format's
// public description, for the tests and the fuzz seeds: no program here writes the format. Each
// table gets one definition page and one data page, so a table holds only a few rows (the
// builder throws when a page would overflow). The catalogue lists the tables in order; a table
// marked `system` is catalogued with the flags of a system table, and an entry may be catalogued
// as another kind of object.
namespace testsupport {

// A field of a row: null, a yes/no, a whole number, a real (also dates and currency) or a text.
using MdbCell = std::variant<std::monostate, bool, int64_t, double, std::string>;

struct MdbColumnSpec {
    std::string name;
    // The stored type: 1 yes/no, 2 byte, 3 integer, 4 long, 5 currency, 6 single, 7 double,
    // 8 date, 10 text, 12 memo.
    int type = 10;
    int textCharacters = 50;
};

struct MdbTableSpec {
    std::string name;
    std::vector<MdbColumnSpec> columns;
    std::vector<std::vector<MdbCell>> rows;
    bool system = false;
    // The object type the catalogue gives the entry: 1 a table, -32764 a report (catalogued only;
    // its pages are those of a table).
    int catalogueType = 1;
};

// The file's bytes; `password` goes into the header as the format stores it.
std::string BuildMdb(const std::vector<MdbTableSpec>& tables, const std::string& password = "");

} // namespace testsupport
