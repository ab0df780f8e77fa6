// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/ndColumn.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

// The letter N alone splits by decimals: none gives kind 3, two give kind 6. F counts as text even
// with decimals. The way back isn't an exact inverse: kinds 2 and 4 both give 'N', and a kind
// without a letter of its own, such as 50, gives 'C'.
TEST(ndColumn, KindsFromLetterAndDecimals) {
    struct Row {
        char letter;
        int decimals;
        int kind;
        const char* name;
    };
    const Row rows[] = {{'C', 0, 1, "text string"}, {'N', 0, 3, "integer"}, {'N', 2, 6, "decimal number"},
                        {'L', 0, 5, "Yes/No"},      {'D', 0, 9, "Date"},    {'M', 0, 1, "text string"},
                        {'F', 3, 1, "text string"}};
    for (const Row& row : rows) {
        EXPECT_EQ(ColumnKindOf(row.letter, row.decimals), row.kind) << row.letter;
        EXPECT_EQ(ColumnKindName(row.kind), row.name);
    }
    EXPECT_EQ(ColumnKindName(4), "unsigned integer");
    EXPECT_EQ(ColumnKindName(7), "unknown");
    EXPECT_EQ(KindLetter(2), 'N');
    EXPECT_EQ(KindLetter(4), 'N');
    EXPECT_EQ(KindLetter(5), 'L');
    EXPECT_EQ(KindLetter(9), 'D');
    EXPECT_EQ(KindLetter(50), 'C');
}

TEST(ndColumn, FieldLinesAndList) {
    testsupport::TempFolder folder;
    columnSet columns;
    EXPECT_TRUE(AddColumnRec(columns, {"ID", 25, 0, 1, 'C'}));
    EXPECT_TRUE(AddColumnRec(columns, {"AREA", 12, 3, 26, 'N'}));
    // The field line puts the letter ahead of the decimals, unlike the record, which holds the
    // decimals before it.
    EXPECT_EQ(FieldLineOf(columns[1]), "AREA,12,N,3");
    ASSERT_TRUE(WriteFieldListFile(folder.file("list.txt"), columns));
    EXPECT_EQ(folder.read("list.txt"), "ID,25,C,0\r\nAREA,12,N,3\r\n");
}

// Names clash by their stored form, which ignores case and is cut short: the two long names differ
// only in their last character. A refused column isn't added, so two remain.
TEST(ndColumn, AddColumnRecComparesStoredNames) {
    columnSet columns;
    EXPECT_TRUE(AddColumnRec(columns, {"ID", 25, 0, 1, 'C'}));
    EXPECT_FALSE(AddColumnRec(columns, {"ID", 10, 0, 1, 'N'}));
    EXPECT_FALSE(AddColumnRec(columns, {"id", 10, 0, 1, 'N'}));
    EXPECT_TRUE(AddColumnRec(columns, {"LONGCOLUMNNAME1", 10, 0, 1, 'N'}));
    EXPECT_FALSE(AddColumnRec(columns, {"LONGCOLUMNNAME2", 10, 0, 1, 'N'}));
    EXPECT_EQ(columns.size(), 2u);
}

} // namespace
