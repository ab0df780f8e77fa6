// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QVariant>

#include <string>
#include <vector>

// The record conditions that action scripts give for selecting data ("where"). Scripts arrive
// from other programs too, so a condition is never pasted into SQL: it is read by a small
// grammar and written out again as SQL text that holds only quoted column names of the table,
// operators and placeholders, the values going in as bound parameters.
//
//   condition  := or
//   or         := and { OR and }
//   and        := not { AND not }
//   not        := NOT not | primary
//   primary    := "(" or ")" | column comparison
//   comparison := ("=" | "<>" | "!=" | "<" | "<=" | ">" | ">=") literal
//               | [NOT] LIKE text | IS [NOT] NULL | [NOT] IN "(" literal { "," literal } ")"
//               | [NOT] BETWEEN literal AND literal
//   column     := a name of letters, digits and "_", or one in `backquotes` or [brackets]
//   literal    := a number (sign, digits, point, exponent) | text in '...' or "..." (a doubled
//                 quote stands for itself)
//
// Words are read without regard to case; a column must be one of the table's (compared without
// regard to case) and is written as the table names it.

struct TsqlCondition {
    // The SQL text for a WHERE clause, with "?" for each value.
    std::string sql;
    std::vector<QVariant> values;
};

// False, with the reason in `error`, when the text is no condition of the grammar or names a
// column the table does not have.
bool CompileCondition(const std::string& text, const std::vector<std::string>& columns, TsqlCondition& result,
                      std::string& error);

// A name as an SQL identifier: in double quotes, with any double quote in it doubled.
std::string QuoteSqlIdentifier(const std::string& name);
