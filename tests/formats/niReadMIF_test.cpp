// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/niReadMIF.h"

#include "base/nUtils.h"
#include "data/ndDBF.h"
#include "tests/formats/MifSamples.h"
#include "tests/support/TempFolder.h"
#include "vector/nVector.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using mifsamples::OlderMid;
using mifsamples::OlderMif;
using mifsamples::WriteOlderSample;

// At most six decimals per coordinate, with a "|" after a vertex that has NodePenUp. The flag sits
// on the last vertex of a part when another part follows, so two rings give one "|" and a single
// chain gives none.
std::string Vertices(const gobRec& obj) {
    std::string text;
    for (const gobNodeRec* vertex = obj.first.get(); vertex != nullptr; vertex = vertex->next.get()) {
        text += " " + FormatReal(-6, static_cast<double>(vertex->x)) + " " +
                FormatReal(-6, static_cast<double>(vertex->y));
        if (vertex->flag & NodePenUp)
            text += " |";
    }
    return text;
}

// A plain copy of the fields the tests compare, as the record itself is filled anew by each read.
struct Object {
    int kind;
    std::string id, name, vertices;
    int placement, angle;
    double height;
    bool severalParts;
};

// The height is taken from the first bytes of params as a 6-byte real. It is copied for all kinds,
// but the test below compares it for texts only.
std::vector<Object> ReadAll(Tvector& front) {
    std::vector<Object> objects;
    gobRecPtr obj = NewObjectRecord();
    while (front.ReadObject(obj.get()))
        objects.push_back({obj->kind, GetObjectLongString(obj->id), GetObjectLongString(obj->name),
                           Vertices(*obj), obj->placement, obj->angle,
                           static_cast<double>(Real48::FromBytes(obj->params.data())),
                           (obj->flags & ObjectSeveralParts) != 0});
    return objects;
}

TEST(TreadMifTest, ReadsEveryKindWithItsRowThroughTheFront) {
    testsupport::TempFolder folder;
    // The MID must lie beside the MIF under the same stem before the front opens it, since the ids
    // come from its rows.
    folder.write("sample.mid", OlderMid);
    Tvector front;
    ASSERT_TRUE(front.Open(folder.write("sample.mif", OlderMif)));
    const std::vector<Object> objects = ReadAll(front);
    // A region keeps its rings in one object with the flag for several parts, but a line of
    // several parts comes out as one object per part: the three objects "m" share one row. The arc
    // gives no object, yet its row must be used up, or the text after "m" would take the wrong id.
    const std::vector<Object> expected = {
        {2, "r1", "", " 0 0 10 0 10 10 0 0 | 20 20 30 20 30 30 20 20", 1, 0, 0, true},
        {1, "m", "", " 0 0 1 1", 1, 0, 0, false},
        {1, "m", "", " 2 2 3 3", 1, 0, 0, false},
        {1, "m", "", " 4 4 5 5 6 6", 1, 0, 0, false},
        {4, "t1", "Mill; ", " 1 2", 2, 300, 2.5, false},
        {4, "t2", "Centred", " 7 8", 1, 0, 2, false},
        {4, "t3", "Plain", " 7 8", 0, 0, 2, false},
        {3, "p \"q\"", "", " 5 6", 1, 0, 0, false},
        {1, "l", "", " 1 2 3 4", 1, 0, 0, false},
        {1, "pl", "", " 7 8 9 10", 1, 0, 0, false},
    };
    ASSERT_EQ(objects.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(objects[i].kind, expected[i].kind);
        EXPECT_EQ(objects[i].id, expected[i].id);
        EXPECT_EQ(objects[i].name, expected[i].name);
        EXPECT_EQ(objects[i].vertices, expected[i].vertices);
        EXPECT_EQ(objects[i].severalParts, expected[i].severalParts);
        // Placement, angle and height have a meaning for texts alone. The values listed for other
        // kinds are not compared.
        if (objects[i].kind == 4) {
            EXPECT_EQ(objects[i].placement, expected[i].placement);
            EXPECT_EQ(objects[i].angle, expected[i].angle);
            EXPECT_DOUBLE_EQ(objects[i].height, expected[i].height);
        }
    }
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    front.GetExtents(minX, minY, maxX, maxY);
    EXPECT_EQ(minX, 0);
    // 30 comes from the second ring of the region, so the extents take in all parts of an object.
    EXPECT_EQ(maxX, 30);
    EXPECT_EQ(maxY, 30);
    // A second pass reads the same objects with the same rows.
    front.Rewind();
    EXPECT_EQ(ReadAll(front).size(), expected.size());
}

// With counter ids (MifText_test.cpp) and without a MID, ids are the object counter.
TEST(TreadMifTest, IdsAreTheObjectCounterWithoutAMid) {
    testsupport::TempFolder folder;
    Tvector front;
    ASSERT_TRUE(front.Open(folder.write("sample.mif", OlderMif)));
    const std::vector<Object> objects = ReadAll(front);
    ASSERT_EQ(objects.size(), 10u);
    // The counter starts at 0 and goes up per object of the file, not per object handed out:
    // region 0, arc 1, the line of three parts 2, first text 3.
    EXPECT_EQ(objects[0].id, "0");
    EXPECT_EQ(objects[1].id, "2"); // the arc was counted
    EXPECT_EQ(objects[3].id, "2");
    EXPECT_EQ(objects[4].id, "3");
}

TEST(TreadMifTest, ReadsTheDeclaredDelimiterAndColumns) {
    testsupport::TempFolder folder;
    folder.write("sample.mid", OlderMid);
    TreadMif reader;
    ASSERT_TRUE(reader.OpenFile(folder.write("sample.mif", OlderMif)));
    // The sample declares a delimiter other than the usual tab or comma, so it has to come from
    // the header. Delimiter and columns are known after OpenFile, before the first read.
    EXPECT_EQ(reader.delimiter, ';');
    ASSERT_EQ(reader.columns.size(), 3u);
    EXPECT_EQ(reader.columns[0].letter, 'S');
    EXPECT_EQ(reader.columns[0].width, 10);
    EXPECT_EQ(reader.columns[1].letter, 'I');
    EXPECT_EQ(reader.columns[2].letter, 'D');
    EXPECT_EQ(reader.columns[2].decimals, 2);
    gobRecPtr obj = NewObjectRecord();
    ASSERT_TRUE(reader.ReadObject(obj.get()));
    EXPECT_EQ(GetObjectLongString(obj->id), "r1");
}

TEST(TreadMifTest, ImportsEveryMidRowIntoATable) {
    testsupport::TempFolder folder;
    folder.write("sample.mid", OlderMid);
    // Both runs import the same rows. With counter ids the table gets one more column in front,
    // holding the object number.
    for (const bool counterIds : {false, true}) {
        SCOPED_TRACE(counterIds);
        const std::string table = folder.file(counterIds ? "counted.dbf" : "rows.dbf");
        Tvector front;
        // Both settings have to be made before Open, which creates the table while it reads the
        // header.
        front.counterIds = counterIds;
        front.midTable = table;
        ASSERT_TRUE(front.Open(folder.write("sample.mif", OlderMif)));
        front.Rewind(); // the header is read again, the table is not made again
        ndDBF::Tdbf dbf;
        ASSERT_TRUE(dbf.OpenTable(table));
        // The extra KT_ID column moves the others one to the right, so the MID columns are
        // addressed from here.
        const int first = counterIds ? 1 : 0;
        ASSERT_EQ(dbf.ColumnCount(), 3 + first);
        // Nine rows against ten objects: the arc has a row without an object and "m" one row for
        // three. Counted from 0, the point is row 6 and the last line row 8, which is also its
        // KT_ID.
        ASSERT_EQ(dbf.RecordCount(), 9); // the last row without a line end too
        EXPECT_EQ(dbf.ReadText(first, 6), "p \"q\"");
        EXPECT_EQ(dbf.ReadInteger(first + 1, 8), 9);
        EXPECT_DOUBLE_EQ(dbf.ReadReal(first + 2, 8), 1.25);
        if (counterIds) {
            EXPECT_EQ(dbf.ColumnName(0), "KT_ID");
            EXPECT_EQ(dbf.ReadText(0, 8), "8");
        }
    }
}

// Every column type of the format comes into the table typed and whole, and a quoted value
// holding a line end is one value: the row after it stays its own.
TEST(TreadMifTest, ImportsEveryColumnTypeAndValuesSpanningLines) {
    testsupport::TempFolder folder;
    folder.write("typed.mid", mifsamples::TypedMid);
    const std::string table = folder.file("typed.dbf");
    Tvector front;
    front.midTable = table;
    ASSERT_TRUE(front.Open(folder.write("typed.mif", mifsamples::TypedMif)));
    const auto objects = ReadAll(front);
    ASSERT_EQ(objects.size(), 2u);
    // Fifteen digits are more than a 32-bit integer holds, so the value must pass through without
    // being narrowed.
    EXPECT_EQ(objects[0].id, "123456789012345");
    EXPECT_EQ(objects[1].id, "-5") << "the second object takes the second row";
    ndDBF::Tdbf dbf;
    ASSERT_TRUE(dbf.OpenTable(table));
    ASSERT_EQ(dbf.RecordCount(), 2);
    ASSERT_EQ(dbf.ColumnCount(), 7);
    // Column 3 is missing from this list because it is a logical one and is checked through
    // ReadLogical below. In column 5 the line end stays inside the value as a single LF.
    const struct {
        int column;
        const char* first;
        const char* second;
    } cells[] = {
        {0, "123456789012345", "-5"},
        {1, "12:30:00.250", "01:02:03"},
        {2, "2023/01/15 12:30:00", "2020/02/29 00:00:01"},
        {4, "20230115", "19991231"},
        {5, "two\nlines", "plain"},
        {6, "7", "8"},
    };
    for (const auto& cell : cells) {
        EXPECT_EQ(dbf.ReadText(cell.column, 0), cell.first) << dbf.ColumnName(cell.column);
        EXPECT_EQ(dbf.ReadText(cell.column, 1), cell.second) << dbf.ColumnName(cell.column);
    }
    EXPECT_TRUE(dbf.ReadLogical(3, 0));
    EXPECT_FALSE(dbf.ReadLogical(3, 1));
}

TEST(TreadMifTest, WritesHeaderGeometryAndQuotedRows) {
    testsupport::TempFolder folder;
    WriteOlderSample(folder.file("out.mif"));
    const std::string mif = folder.read("out.mif");
    // The header is all the text before the first "region". The blank line after Data belongs to
    // it.
    EXPECT_EQ(mif.substr(0, mif.find("region")),
              "Version 2\r\nCharset \"WindowsLatin1\"\r\nDelimiter \",\"\r\nCoordSys Nonearth Units \"m\"\r\n"
              "Columns 2\r\n  ID char(20)\r\n  Label char(35)\r\nData\r\n\r\n");
    // The number after the keyword counts the rings, the number on the next line the vertices of
    // the first ring with its closing point. Coordinates have three fixed decimals.
    EXPECT_NE(mif.find("region 2\r\n  5\r\n0.000 0.000\r\n"), std::string::npos);
    EXPECT_NE(mif.find("pline\r\n  2\r\n1.500 2.250\r\n3.000 4.000\r\n    pen(1,2,0)\r\n"),
              std::string::npos);
    EXPECT_NE(mif.find("point -5.500 6.750\r\n    symbol(34,255,10)\r\n"), std::string::npos);
    // One row per object in the order of the geometry. Quotes inside a value are doubled, and an
    // empty label is still written as a pair of quotes to keep the column count.
    EXPECT_EQ(folder.read("out.mid"), "\"P1\",\"Pond, \"\"deep\"\"\"\r\n\"L1\",\"\"\r\n\"W1\",\"Well\"\r\n");
    Tvector front;
    ASSERT_TRUE(front.Open(folder.file("out.mif")));
    const std::vector<Object> objects = ReadAll(front);
    ASSERT_EQ(objects.size(), 3u);
    // Reading the pair back shows that both rings of the region stay one object and that the rows
    // still match the objects.
    EXPECT_EQ(objects[0].vertices, " 0 0 0 10 10 10 10 0 0 0 | 2 2 4 2 4 4 2 2");
    EXPECT_EQ(objects[2].id, "W1");
}

TEST(TreadMifTest, WritesTheAttributeTableRowOfEachObject) {
    testsupport::TempFolder folder;
    ndDBF::TdbfMake make;
    make.AddField("CODE", 'C', 10, 0);
    make.AddField("AREA", 'N', 10, 2);
    make.AddField("NOTE", 'C', 20, 0);
    const std::string table = folder.file("attributes.dbf");
    ASSERT_TRUE(make.MakeTable(table));
    {
        ndDBF::Tdbf dbf;
        ASSERT_TRUE(dbf.OpenTable(table));
        // The rows stand in another order than the objects, W1 before P1, and L1 is left out. The
        // writer therefore has to find a row by the object's id in the CODE column; taking rows by
        // position would give the wrong values.
        for (const auto& [code, area, note] : std::vector<std::tuple<const char*, double, const char*>>{
                 {"W1", 1.5, "say \"hi\", twice"}, {"P1", 100.25, "pond"}}) {
            const int32_t record = dbf.AppendBlankRecord();
            dbf.WriteText(0, record, code);
            dbf.WriteReal(1, record, area);
            dbf.WriteText(2, record, note);
        }
    }
    WriteOlderSample(folder.file("out.mif"), table);
    const std::string mif = folder.read("out.mif");
    // The columns come from the table instead of the default ID and Label: a character field
    // becomes char with its width, a numeric one decimal with width and decimals.
    EXPECT_NE(mif.find("Columns 3\r\n  CODE char(10)\r\n  AREA decimal (10,2)\r\n  NOTE char(20)\r\nData"),
              std::string::npos)
        << mif;
    // L1 has no row: an empty one keeps the rows paired with the objects.
    EXPECT_EQ(folder.read("out.mid"),
              "\"P1\",100.25,\"pond\"\r\n\"\",,\"\"\r\n\"W1\",1.50,\"say \"\"hi\"\", twice\"\r\n");
}

} // namespace
