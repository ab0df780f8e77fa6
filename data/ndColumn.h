// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/ColumnTypes.h"

#include <cstdint>
#include <string>
#include <vector>

// One column of the older dBase table class, and the column kinds every table class reports.
struct columnRec {
    std::string name;
    uint8_t width = 0;
    uint8_t decimals = 0;
    uint16_t offset = 0; // of the field in the record; the first column is at 1
    char letter = 'C';
};
using columnSet = std::vector<columnRec>;

// Column kinds are type codes of the column model (ColumnTypes.h): text, integer, unsigned
// integer, yes/no, decimal number and date. "D" gives a date, "L" yes/no, "N" a decimal number
// with decimals and an integer without, every other letter text.
int ColumnKindOf(char letter, int decimals);
// The dBase letter of a kind: "N" for the integers and decimal numbers, "L" for yes/no, "D" for
// dates, "C" otherwise.
char KindLetter(int kind);
// "text string", "integer", "unsigned integer", "Yes/No", "decimal number", "Date"; "unknown".
std::string ColumnKindName(int kind);

// The column name as a table file stores it: upper case, at most 11 characters, trailing
// blanks dropped. Column names are compared in this form, so "id" and "ID" are the same column.
std::string StoredColumnName(const std::string& name);

// The field-list line of the column: name, width, letter and decimals joined by commas.
std::string FieldLineOf(const columnRec& column);
// Writes (replacing) a field list, one line per column in order; false when it cannot.
bool WriteFieldListFile(const std::string& fileName, const columnSet& columns);
// Appends a copy of the column unless one of the same stored name is there; true when appended.
bool AddColumnRec(columnSet& columns, const columnRec& column);
