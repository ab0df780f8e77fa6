// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/ndColumn.h"

#include "base/bbase.h"
#include "platform/FileSystem.h"

// Translates column descriptions between the dBase letters, the kinds of the column model and the
// text of a field list. Translation loses detail: an unsigned integer gets the letter N, which
// comes back with no decimals as a plain integer. StoredColumnName defines when two names are
// equal, and AddColumnRec relies on it to refuse duplicates. WriteFieldListFile joins the lines
// that FieldLineOf makes.
int ColumnKindOf(char letter, int decimals) {
    switch (letter) {
    case 'D':
        return ColumnTypeDate;
    case 'L':
        return ColumnTypeYesNo;
    case 'N':
        return decimals > 0 ? ColumnTypeDecimal : ColumnTypeInteger;
    default:
        return ColumnTypeText;
    }
}

char KindLetter(int kind) {
    switch (kind) {
    case ColumnTypeShortInteger:
    case ColumnTypeInteger:
    case ColumnTypeUnsigned:
    case ColumnTypeDecimal:
        return 'N';
    case ColumnTypeYesNo:
        return 'L';
    case ColumnTypeDate:
        return 'D';
    default:
        return 'C';
    }
}

std::string ColumnKindName(int kind) {
    switch (kind) {
    case ColumnTypeText:
        return "text string";
    case ColumnTypeInteger:
        return "integer";
    case ColumnTypeUnsigned:
        return "unsigned integer";
    case ColumnTypeYesNo:
        return "Yes/No";
    case ColumnTypeDecimal:
        return "decimal number";
    case ColumnTypeDate:
        return "Date";
    default:
        return "unknown";
    }
}

std::string StoredColumnName(const std::string& name) {
    // Blanks go after the cut, since cutting can leave one at the end: "Unit price net" is cut to
    // "UNIT PRICE " and stored as "UNIT PRICE".
    std::string stored = UpperText(name).substr(0, 11);
    while (!stored.empty() && stored.back() == ' ')
        stored.pop_back();
    return stored;
}

std::string FieldLineOf(const columnRec& column) {
    return column.name + "," + std::to_string(column.width) + "," + std::string(1, column.letter) + "," +
           std::to_string(column.decimals);
}

bool WriteFieldListFile(const std::string& fileName, const columnSet& columns) {
    std::string text;
    for (const columnRec& column : columns)
        text += FieldLineOf(column) + "\r\n";
    return platform::ReplaceFileContent(fileName, text);
}

bool AddColumnRec(columnSet& columns, const columnRec& column) {
    const std::string stored = StoredColumnName(column.name);
    // Stored names are compared on both sides, so two long names that differ only after the 11th
    // character collide.
    for (const columnRec& present : columns)
        if (StoredColumnName(present.name) == stored)
            return false;
    columns.push_back(column);
    return true;
}
