// SPDX-License-Identifier: GPL-3.0-or-later
#include "vector/ndDBFxy.h"

#include "PointTables.h"
#include "data/nDataRead.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

using pointtables::MakeTable;

// Holds copies of the values, because the record they come from is used again for the next point.
struct ReadPoint {
    double x, y;
    std::string id, caption;
};

// Reads to the end of the table through one record and checks that each row arrives as a point. It
// does not ask whether the table was opened successfully, which lets the test below read from a
// refused one.
std::vector<ReadPoint> ReadAll(TdDBFxy& table) {
    std::vector<ReadPoint> points;
    gobRecPtr obj = NewObjectRecord();
    while (table.ReadObject(obj.get())) {
        EXPECT_EQ(obj->kind, ObjectPoint);
        points.push_back({static_cast<double>(obj->first->x), static_cast<double>(obj->first->y),
                          GetObjectString(obj->id), GetObjectString(obj->name)});
    }
    return points;
}

TEST(PointTableByNames, ColumnsAreFoundByTheirNames) {
    testsupport::TempFolder folder;
    struct Case {
        const char* label;
        std::initializer_list<pointtables::Column> columns;
        std::vector<std::string> row;
        bool ok;
        double x, y;
        const char* id;
        const char* caption;
    } cases[] = {
        // Spot heights: no caption column, so the height is the caption; ids count from 0.
        {"long lat z",
         {{"LONG", 'N', 10, 3}, {"LAT", 'N', 10, 3}, {"Z", 'N', 8, 1}},
         {"1.5", "2.5", "30.0"},
         true,
         1.5,
         2.5,
         "0",
         "30.0"},
        {"first of X and LONG",
         {{"LONG", 'N', 8, 0}, {"X", 'N', 8, 0}, {"Y", 'N', 8, 0}},
         {"1", "2", "3"},
         true,
         1,
         3,
         "0",
         "0"},
        {"caption after z",
         {{"X", 'N', 8, 0}, {"Y", 'N', 8, 0}, {"Z", 'N', 8, 0}, {"CAPTION", 'C', 10, 0}},
         {"1", "2", "9", "Top"},
         true,
         1,
         2,
         "0",
         "Top"},
        {"z after caption",
         {{"X", 'N', 8, 0}, {"Y", 'N', 8, 0}, {"CAPTION", 'C', 10, 0}, {"Z", 'N', 8, 0}},
         {"1", "2", "Top", "9"},
         true,
         1,
         2,
         "0",
         "Top"},
        {"id column",
         {{"ID", 'C', 8, 0}, {"X", 'N', 8, 0}, {"Y", 'N', 8, 0}},
         {"W7", "4", "5"},
         true,
         4,
         5,
         "W7",
         "0"},
        // Without Y the table is refused, and every point lies at 0 on the missing axis.
        {"no y", {{"X", 'N', 8, 0}, {"NORTH", 'N', 8, 0}}, {"4", "5"}, false, 4, 0, "0", "0"},
        {"no numbers", {{"X", 'C', 8, 0}, {"Y", 'C', 8, 0}}, {"east", ""}, true, 0, 0, "0", "0"},
    };
    // Each case writes a table with a single row and reads it back. The case without numbers shows
    // that the columns are judged by name alone: X and Y are text there, yet the table is accepted
    // and the cells read as 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string path = folder.file(std::string(c.label) + ".dbf");
        ASSERT_TRUE(MakeTable(path, c.columns, {c.row}));
        TdDBFxy table;
        EXPECT_EQ(table.Open(path), c.ok);
        // The static check must come to the same verdict as a real open, so callers can ask first
        // without opening the table themselves.
        EXPECT_EQ(TdDBFxy::TableHasXY(path), c.ok);
        // The points are read even when Open answered false: the table without Y still gives its
        // row, with the x of 4 and a y of 0.
        const std::vector<ReadPoint> points = ReadAll(table);
        ASSERT_EQ(points.size(), 1u);
        EXPECT_DOUBLE_EQ(points[0].x, c.x);
        EXPECT_DOUBLE_EQ(points[0].y, c.y);
        EXPECT_EQ(points[0].id, c.id);
        EXPECT_EQ(points[0].caption, c.caption);
    }
}

TEST(PointTableByNames, HeightsOfSpotHeightsAreKept) {
    testsupport::TempFolder folder;
    const std::string path = folder.file("spots.dbf");
    ASSERT_TRUE(MakeTable(path, {{"X", 'N', 8, 0}, {"Y", 'N', 8, 0}, {"Z", 'N', 8, 2}},
                          {{"1", "1", "12.25"}, {"2", "2", "13.50"}, {"3", "3", ""}}));
    TdDBFxy table;
    ASSERT_TRUE(table.Open(path));
    gobRecPtr obj = NewObjectRecord();
    // The third row has an empty Z cell, which must read as 0 and not keep the 13.5 of the row
    // before.
    const double heights[] = {12.25, 13.5, 0};
    for (double height : heights) {
        ASSERT_TRUE(table.ReadObject(obj.get()));
        // The height is taken from the table and not from the object. It belongs to the row read
        // last, so a caller has to fetch it before the next read.
        EXPECT_DOUBLE_EQ(table.lastZ, height);
    }
    // Progress reaches 100 with the third of three rows, before the read that finds the end.
    EXPECT_DOUBLE_EQ(table.PercentDone(), 100);
    EXPECT_FALSE(table.ReadObject(obj.get()));
}

TEST(PointTableByNames, NewTableTakesTheDecimalsAndStoresFirstVertices) {
    testsupport::TempFolder folder;
    const std::string path = folder.file("new.dbf");
    {
        TdDBFxy table;
        // The decimals are set before the table is made because they become part of the X and Y
        // columns. Set to 2, they store 10.126 as 10.13.
        table.decimals = 2;
        table.CreatePointTable(path, "");
        ASSERT_TRUE(table.ok);
        gobRecPtr line = NewObjectRecord();
        line->kind = ObjectLine;
        line->styleNumber = 12;
        AddObjectNode(line.get(), Real48(10.126), Real48(20.5));
        // This second vertex must not turn up in the table: a line gives one record, placed at its
        // first vertex.
        AddObjectNode(line.get(), Real48(30), Real48(40));
        SetObjectString(line->id, "L1");
        SetObjectString(line->name, "Lane");
        table.WriteObject(line.get());
        // Records count from 0, so the first one written has number 0.
        EXPECT_EQ(table.currentRecord, 0);
    }
    // The result is read back with the plain table reader, after the writer's block has ended, so
    // the columns are checked without the code that made them.
    nDataRead::TdataRead reader;
    ASSERT_TRUE(reader.Open(path));
    const char* names[] = {"ID", "CAPTION", "X", "Y", "STYLE"};
    const int widths[] = {15, 25, 15, 15, 15};
    // Only X and Y take the chosen decimals; STYLE is numeric too but stays a whole number.
    const int decimals[] = {0, 0, 2, 2, 0};
    ASSERT_EQ(reader.ColumnCount(), 5);
    for (int c = 0; c < 5; ++c) {
        std::string name;
        reader.ColumnName(c, name);
        EXPECT_EQ(name, names[c]);
        EXPECT_EQ(reader.ColumnWidth(c), widths[c]) << name;
        EXPECT_EQ(reader.ColumnDecimals(c), decimals[c]) << name;
    }
    ASSERT_EQ(reader.RecordCount(), 1);
    // The column comes first and the record second: this is column 2, X, in record 0.
    EXPECT_DOUBLE_EQ(reader.GetReal(2, 0), 10.13);
    EXPECT_DOUBLE_EQ(reader.GetReal(3, 0), 20.5);
    EXPECT_EQ(reader.GetInteger(4, 0), 12);
    std::string text;
    reader.GetText(0, 0, text);
    EXPECT_EQ(text, "L1");
    reader.GetText(1, 0, text);
    EXPECT_EQ(text, "Lane");
}

TEST(PointTableByNames, GivenFieldListIsUsedAndDeleted) {
    testsupport::TempFolder folder;
    // A line gives a column's name, width, type and decimals, separated by commas.
    const std::string list = folder.write("fields.txt", "X,10,N,1\r\nY,10,N,1\r\nNAME,20,C,0\r\n");
    TdDBFxy table;
    table.CreatePointTable(folder.file("listed.dbf"), list);
    EXPECT_TRUE(table.ok);
    EXPECT_EQ(table.table->ColumnCount(), 3);
    // CreatePointTable uses up the list it is given, so a caller must not count on the file
    // afterwards. The empty text is how the test sees that it is gone.
    EXPECT_TRUE(folder.read("fields.txt").empty());
}

TEST(PointTableByNames, ReadsTablesWrittenByOgr2ogr) {
    if (pointtables::Ogr2ogr().empty())
        GTEST_SKIP() << "ogr2ogr is not installed";
    testsupport::TempFolder folder;
    // A table written by another program shows that reading does not depend on the widths and
    // decimals this code chooses for its own tables.
    const std::string csv = folder.write("spots.csv", "ID,X,Y,Z\nA,100.5,200.25,7.5\nB,101,201,8\n");
    const std::string dbf = folder.file("spots.dbf");
    ASSERT_TRUE(pointtables::Ogr2ogrTable(csv, dbf));
    TdDBFxy table;
    ASSERT_TRUE(table.Open(dbf));
    const std::vector<ReadPoint> points = ReadAll(table);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_DOUBLE_EQ(points[0].x, 100.5);
    EXPECT_DOUBLE_EQ(points[0].y, 200.25);
    EXPECT_EQ(points[0].id, "A");
    EXPECT_EQ(points[1].id, "B");
    EXPECT_DOUBLE_EQ(points[1].y, 201);
}

} // namespace
