// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/data/DbfTestTables.h"

#include "data/ndDBF.h"

// Builds real table files for tests in two stages: a field list is written as text and turned into
// an empty table by WriteDbfHeader, then records are appended through ndDBF::Tdbf. MakePlaces gets
// its empty table from MakeTable and fills the columns by index, so its field list and its write
// calls must keep the same order.
std::string DbfTest::MakeTable(const std::string& name, const std::string& lines) {
    const std::string list = folder.write(name + ".txt", lines);
    const std::string table = folder.file(name);
    std::string error;
    // A positive result means success. EXPECT notes a failure without stopping, so the path is
    // returned even then.
    EXPECT_GT(WriteDbfHeader(table, list, &error), 0) << error;
    return table;
}

std::string DbfTest::MakePlaces(const std::string& name) {
    const std::string file = MakeTable(
        name, "NAME,10,C,0\r\nCOUNT,5,N,0\r\nAREA,9,N,2\r\nWHEN,8,D,0\r\nOK,1,L,0\r\nCODE,6,C,0\r\n");
    struct Place {
        const char* name;
        int count;
        double area;
        TDateTime when;
        bool ok;
        const char* code;
    };
    const Place places[] = {
        {"Alpha", 3, 3.25, EncodeDate(2024, 1, 5), true, "12.5"},
        {"beta", 12, 0.5, EncodeDate(2023, 11, 30), false, "x, y"},
        {"Gamma", 7, 1234.75, EncodeDate(2020, 2, 29), true, ""},
        {"alpha", 3, 1, EncodeDate(1999, 12, 31), false, "-2"},
    };
    ndDBF::Tdbf table;
    EXPECT_TRUE(table.OpenTable(file));
    for (const Place& place : places) {
        const int32_t record = table.AppendBlankRecord();
        EXPECT_TRUE(table.WriteText(0, record, place.name));
        EXPECT_TRUE(table.WriteInteger(1, record, place.count));
        EXPECT_TRUE(table.WriteReal(2, record, place.area));
        EXPECT_TRUE(table.WriteDate(3, record, place.when));
        EXPECT_TRUE(table.WriteLogical(4, record, place.ok));
        EXPECT_TRUE(table.WriteText(5, record, place.code));
    }
    return file;
}
