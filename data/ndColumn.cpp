// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/ndColumn.h"

#include "base/bbase.h"
#include "platform/FileSystem.h"

int ColumnKindOf(char letter, int decimals) {
    switch (letter) {
    case 'D':
        return 9;
    case 'L':
        return 5;
    case 'N':
        return decimals > 0 ? 6 : 3;
    default:
        return 1;
    }
}

char KindLetter(int kind) {
    switch (kind) {
    case 2:
    case 3:
    case 4:
    case 6:
        return 'N';
    case 5:
        return 'L';
    case 9:
        return 'D';
    default:
        return 'C';
    }
}

std::string ColumnKindName(int kind) {
    switch (kind) {
    case 1:
        return "text string";
    case 3:
        return "integer";
    case 4:
        return "unsigned integer";
    case 5:
        return "Yes/No";
    case 6:
        return "decimal number";
    case 9:
        return "Date";
    default:
        return "unknown";
    }
}

std::string StoredColumnName(const std::string& name) {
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
    for (const columnRec& present : columns)
        if (StoredColumnName(present.name) == stored)
            return false;
    columns.push_back(column);
    return true;
}
