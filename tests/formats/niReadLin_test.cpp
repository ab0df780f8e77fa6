// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/niReadLin.h"

#include "tests/support/TempFolder.h"
#include "vector/nVector.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Vertex flags are left out of this text, so the tests that care about them look at the nodes
// directly.
std::string Describe(const gobRec& obj) {
    std::string text = std::to_string(obj.kind) + " id=" + GetObjectLongString(obj.id);
    for (const gobNodeRec* vertex = obj.first.get(); vertex != nullptr; vertex = vertex->next.get()) {
        char point[64];
        std::snprintf(point, sizeof point, " (%g %g)", static_cast<double>(vertex->x),
                      static_cast<double>(vertex->y));
        text += point;
    }
    return text;
}

// The template serves both TreadLIN and the Tvector front, which share the ReadObject call but are
// separate types here.
template <typename Reader> std::vector<std::string> ReadAll(Reader& reader) {
    std::vector<std::string> objects;
    gobRecPtr obj = NewObjectRecord();
    while (reader.ReadObject(obj.get())) {
        objects.push_back(Describe(*obj));
    }
    return objects;
}

struct ReadCase {
    const char* label;
    std::string text;
    std::vector<std::string> objects;
};

// The number of values on a line decides its meaning: one is an id, two are a vertex, three are a
// complete point, and a line of four is skipped. A group that ends where it began gives kind 2, an
// open one kind 1, and a single vertex kind 3.
TEST(UngenRead, GroupsAsTable) {
    const ReadCase cases[] = {
        {"groups and a final END",
         "1\r\n0 0\r\n10 0\r\n10 10\r\n0 0\r\nEND\r\n2\r\n5,5\r\n6,7\r\nEND\r\nEND\r\n",
         {"2 id=1 (0 0) (10 0) (10 10) (0 0)", "1 id=2 (5 5) (6 7)"}},
        {"a trailing blank or comma still counts two values",
         "7\n1 2 \n3 4,\nend\nend\n",
         {"1 id=7 (1 2) (3 4)"}},
        {"point list lines",
         "11 100.5 200\n12, 300, 400\nEND\n",
         {"3 id=11 (100.5 200)", "3 id=12 (300 400)"}},
        {"one vertex is a point", "3\n1 1\nEND\nEND\n", {"3 id=3 (1 1)"}},
        {"other counts are ignored", "4\n1 2 3 4\n5 6\n7 8\nEND\n", {"1 id=4 (5 6) (7 8)"}},
        {"a group without vertices is passed over",
         "5\nEND\n6\n1 1\n2 2\nEND\nEND\n",
         {"1 id=6 (1 1) (2 2)"}},
        {"last line without a line end", "8\n0 0\n1 1", {"1 id=8 (0 0) (1 1)"}},
        {"tabs and runs of separators", "9\n\t-1 ,, -2\n\t3\t4\nEND", {"1 id=9 (-1 -2) (3 4)"}},
        {"empty file", "", {}},
    };
    testsupport::TempFolder folder;
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.label);
        TreadLIN reader;
        ASSERT_TRUE(reader.OpenFile(folder.write("r.lin", c.text)));
        EXPECT_EQ(ReadAll(reader), c.objects);
    }
}

TEST(UngenRead, EndVerticesAreKeyVertices) {
    testsupport::TempFolder folder;
    TreadLIN reader;
    ASSERT_TRUE(reader.OpenFile(folder.write("k.lin", "1\n0 0\n1 1\n2 0\nEND\nEND\n")));
    gobRecPtr obj = NewObjectRecord();
    ASSERT_TRUE(reader.ReadObject(obj.get()));
    // Masking with NodeKeep tests that one bit, whatever other flags the vertex carries.
    EXPECT_EQ(obj->first->flag & NodeKeep, NodeKeep);
    EXPECT_EQ(obj->first->next->flag & NodeKeep, 0);
    EXPECT_EQ(obj->last->flag & NodeKeep, NodeKeep);
    // The second END closes the list and must not give an empty object.
    EXPECT_FALSE(reader.ReadObject(obj.get()));
}

// Points are given as x, y, flag, while AddObjectNodeFlagged takes the flag first. The caller owns
// the record and passes a bare pointer to the writer.
gobRecPtr MakeObject(uint8_t kind, const std::string& id, int32_t style,
                     const std::vector<std::tuple<double, double, uint8_t>>& points) {
    gobRecPtr obj = NewObjectRecord();
    obj->kind = kind;
    obj->styleNumber = style;
    SetObjectString(obj->id, id);
    for (const auto& [x, y, flag] : points) {
        AddObjectNodeFlagged(obj.get(), flag, x, y);
    }
    return obj;
}

// A square with a square hole: two parts, the first ending at a pen-up vertex.
gobRecPtr SquareWithHole() {
    return MakeObject(
        ObjectPolygon, "77", 4,
        {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 0, NodePenUp}, {2, 2, 0}, {3, 2, 0}, {2, 3, 0}, {2, 2, 0}});
}

TEST(UngenWrite, APolygonWithAHoleIsWrittenAsTwoGroupsWithTheirOwnSerialNumbers) {
    testsupport::TempFolder folder;
    const std::string path = folder.file("holes.lin");
    TreadLIN writer;
    ASSERT_TRUE(writer.CreateOutput(path));
    writer.SetDecimals(1);
    gobRecPtr polygon = SquareWithHole();
    writer.WriteObject(polygon.get());
    writer.WriteTrailer();
    ASSERT_TRUE(writer.CloseFile());
    // The ids are serial numbers, not the object's "77" or style 4. Ids fill 10 columns and
    // coordinates 10 more than the decimals, here 11. The last END comes from WriteTrailer, after
    // the END of each group.
    EXPECT_EQ(folder.read("holes.lin"), "         1\r\n"
                                        "        0.0        0.0\r\n"
                                        "       10.0        0.0\r\n"
                                        "       10.0       10.0\r\n"
                                        "        0.0        0.0\r\n"
                                        "END\r\n"
                                        "         2\r\n"
                                        "        2.0        2.0\r\n"
                                        "        3.0        2.0\r\n"
                                        "        2.0        3.0\r\n"
                                        "        2.0        2.0\r\n"
                                        "END\r\n"
                                        "END\r\n");
}

TEST(UngenWrite, OnlyObjectsOfTheFileKindAreWritten) {
    testsupport::TempFolder folder;
    TreadLIN writer;
    ASSERT_TRUE(writer.CreateOutput(folder.file("lines.lin")));
    // The kind is set after CreateOutput and before the first object is written.
    writer.fileKind = ObjectLine;
    gobRecPtr polygon = SquareWithHole();
    gobRecPtr point = MakeObject(ObjectPoint, "p", 0, {{1, 1, 0}});
    gobRecPtr line = MakeObject(ObjectLine, "l", 0, {{0, 0, 0}, {1, 0, 0}});
    writer.WriteObject(polygon.get());
    writer.WriteObject(point.get());
    writer.WriteObject(line.get());
    writer.WriteTrailer();
    ASSERT_TRUE(writer.CloseFile());
    TreadLIN reader;
    ASSERT_TRUE(reader.OpenFile(folder.file("lines.lin")));
    // The line gets id 1 although it was passed in third, so objects that are skipped use up no
    // serial number.
    EXPECT_EQ(ReadAll(reader), (std::vector<std::string>{"1 id=1 (0 0) (1 0)"}));
}

TEST(UngenWrite, ALineIsCutAtItsPenUpVertices) {
    testsupport::TempFolder folder;
    TreadLIN writer;
    ASSERT_TRUE(writer.CreateOutput(folder.file("parts.lin")));
    gobRecPtr line = MakeObject(ObjectLine, "l", 0, {{0, 0, 0}, {1, 0, NodePenUp}, {5, 5, 0}, {6, 5, 0}});
    writer.WriteObject(line.get());
    writer.WriteTrailer();
    ASSERT_TRUE(writer.CloseFile());
    TreadLIN reader;
    ASSERT_TRUE(reader.OpenFile(folder.file("parts.lin")));
    // Each part becomes an object of its own with the next serial number, so one line written
    // gives two lines read.
    EXPECT_EQ(ReadAll(reader), (std::vector<std::string>{"1 id=1 (0 0) (1 0)", "1 id=2 (5 5) (6 5)"}));
}

TEST(UngenWrite, IdModesAndFieldsThatAlwaysKeepABlank) {
    struct Case {
        int32_t idMode;
        const char* expected;
    };
    // Mode 0 writes a serial number, 1 the style number and 2 the object's id. The id's blank
    // becomes an underscore, since a blank would split it into two values. With six decimals a
    // field is 16 wide; 12345678901.000000 needs 18, so it overflows but keeps one blank before
    // it.
    const Case cases[] = {
        {0, "         1 12345678901.000000        2.500000\r\nEND\r\n"},
        {1, "        42 12345678901.000000        2.500000\r\nEND\r\n"},
        {2, "GAUGE_1234567 12345678901.000000        2.500000\r\nEND\r\n"},
    };
    testsupport::TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.idMode);
        TreadLIN writer;
        ASSERT_TRUE(writer.CreateOutput(folder.file("ids.lin")));
        writer.idMode = c.idMode;
        gobRecPtr point = MakeObject(ObjectPoint, "GAUGE 1234567", 42, {{12345678901.0, 2.5, 0}});
        writer.WriteObject(point.get());
        writer.WriteTrailer();
        ASSERT_TRUE(writer.CloseFile());
        EXPECT_EQ(folder.read("ids.lin"), c.expected);
    }
}

TEST(UngenFront, WrittenListsReadBackThroughTheFront) {
    testsupport::TempFolder folder;
    const std::string path = folder.file("front.lin");
    {
        // Nothing closes the file by hand: the end of this scope destroys the front, and the file
        // must be complete by then.
        Tvector out;
        // With 2 the ids 101 and 102 are written in place of serial numbers, as the expected list
        // shows.
        out.lineParameter = 2;
        ASSERT_TRUE(out.CreateFile(path));
        gobRecPtr first = MakeObject(ObjectLine, "101", 0, {{0, 0, 0}, {1.5, 2.25, 0}, {3, -4, 0}});
        gobRecPtr second = MakeObject(ObjectLine, "102", 0, {{7, 7, 0}, {8, 8, 0}});
        gobRecPtr polygon = SquareWithHole();
        EXPECT_TRUE(out.WriteObject(first.get()));
        EXPECT_TRUE(out.WriteObject(second.get()));
        out.WriteObject(polygon.get());
    }
    Tvector front;
    ASSERT_TRUE(front.Open(path));
    double minX, minY, maxX, maxY;
    front.GetExtents(minX, minY, maxX, maxY);
    // -4 comes from the first line and 8 from the second. The polygon reaches x = 10, so a maxX of
    // 8 also shows that it was left out of this file of lines.
    EXPECT_DOUBLE_EQ(minY, -4);
    EXPECT_DOUBLE_EQ(maxX, 8);
    const std::vector<std::string> expected = {"1 id=101 (0 0) (1.5 2.25) (3 -4)", "1 id=102 (7 7) (8 8)"};
    EXPECT_EQ(ReadAll(front), expected);
    front.Rewind();
    // GetExtents before the first read and Rewind before this one must both leave the front at the
    // first object.
    EXPECT_EQ(ReadAll(front), expected);
}

} // namespace
