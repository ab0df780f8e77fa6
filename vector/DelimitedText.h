// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Rows of delimited text as the text formats of the vector converters hold them (MID rows, CSV
// point tables, BNA records): fields cut at a delimiter outside double quotes, each trimmed of
// blanks and TABs and without its enclosing quotes; inside quotes "" stands for one quote, as
// the writers of these formats write it.
namespace delimited {

// The fields of the row; a row always has at least one field, and a row ending with the
// delimiter a last, empty one.
std::vector<std::string> SplitRow(std::string_view row, char delimiter);
// Only the first field of the row, by the same rule.
std::string FirstField(std::string_view row, char delimiter);

// A field as a number: the whole field in the C form, with an optional leading "+", and finite;
// false for anything else (blanks included).
bool FieldNumber(std::string_view field, double& value);

// A value in double quotes: an inner quote doubled, each line break (CR LF, CR or LF) written
// as "|".
std::string Quoted(std::string_view value);

} // namespace delimited
