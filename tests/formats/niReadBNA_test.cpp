// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/niReadBNA.h"

#include "platform/FileSystem.h"
#include "tests/support/TempFolder.h"
#include "vector/nVector.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Kind, id, label, the object's flag byte, then each vertex with "*" for a pen-up one.
std::string Describe(const gobRec& obj) {
    // Gives an object as one line of text, so that a whole record can be compared at once and a
    // failure shows every difference. A pond closed on its first point ends in 0,0*, as the reader
    // marks the last vertex of each ring.
    std::string text = std::to_string(obj.kind) + " " + GetObjectLongString(obj.id) + "/" +
                       GetObjectLongString(obj.name) + " f" + std::to_string(obj.flags);
    for (const gobNodeRec* vertex = obj.first.get(); vertex != nullptr; vertex = vertex->next.get()) {
        char point[64];
        // The casts supply the double that %g expects in a variable argument list. %g also drops
        // trailing zeros, so 10.00 shows as 10.
        std::snprintf(point, sizeof point, " %g,%g%s", static_cast<double>(vertex->x),
                      static_cast<double>(vertex->y), (vertex->flag & NodePenUp) != 0 ? "*" : "");
        text += point;
    }
    return text;
}

// A file that cannot be opened gives an empty list, the same as a file without records.
std::vector<std::string> ReadAll(const std::string& path) {
    TreadBNA reader;
    std::vector<std::string> objects;
    if (!reader.OpenFile(path))
        return objects;
    // One record is used for all objects, so ReadObject has to clear the vertices and labels of
    // the one before. Leftovers would appear in the next description.
    gobRecPtr obj = NewObjectRecord();
    while (reader.ReadObject(obj.get()))
        objects.push_back(Describe(*obj));
    return objects;
}

struct ReadCase {
    const char* label;
    std::string text;
    std::vector<std::string> objects;
};

TEST(BnaRead, RecordsAsTable) {
    // The count in the header decides the kind: 1 is a point (3), a negative count a line (1), a
    // larger one a polygon (2). In the case with two islands 14 points are announced and 12
    // remain: rings of 4, 4 and 4, with the two returns to 0,0 dropped. The count is an upper
    // limit when the file ends early, as the -5 record with two points shows.
    const ReadCase cases[] = {
        {"quoted polygon closed on its first point",
         "\"A1\",\"Pond\",5\r\n0,0\r\n10,0\r\n10,10\r\n0,10\r\n0,0\r\n",
         {"2 A1/Pond f128 0,0 10,0 10,10 0,10 0,0*"}},
        {"negative count is a line", "\"R7\",\"Lane\",-3\n1,1\n2,2\n3,1\n", {"1 R7/Lane f0 1,1 2,2 3,1"}},
        {"outer ring, island and the return point",
         "\"P\",\"Park\",9\n0,0\n9,0\n9,9\n0,0\n2,2\n3,2\n3,3\n2,2\n0,0\n",
         {"2 P/Park f128 0,0 9,0 9,9 0,0* 2,2 3,2 3,3 2,2*"}},
        {"two islands: each return point is skipped",
         "\"P\",\"\",14\n0,0\n9,0\n9,9\n0,0\n1,1\n2,1\n2,2\n1,1\n0,0\n5,5\n6,5\n6,6\n5,5\n0,0\n",
         {"2 P/ f128 0,0 9,0 9,9 0,0* 1,1 2,1 2,2 1,1* 5,5 6,5 6,6 5,5*"}},
        {"tab-separated point", "A1\tPond\t1\n100.5\t200.25\n", {"3 A1/Pond f0 100.5,200.25"}},
        {"blank lines between records and points",
         "\n \"L\",\"\",-2\n\n1,2\n  \n3,4\n\n\n\"Q\",\"x\",1\n5,6\n",
         {"1 L/ f0 1,2 3,4", "3 Q/x f0 5,6"}},
        {"blanks round fields; the last label field wins",
         "  \"B\" , first , \"second\" ,  -2\n 1.5 , -2.5 \n3,4\n",
         {"1 B/second f0 1.5,-2.5 3,4"}},
        {"commas inside quotes stay in the field", "\"id,1\",\"a, b\",1\n7,8\n", {"3 id,1/a, b f0 7,8"}},
        {"a file that ends inside an object keeps what it held",
         "\"T\",\"\",-5\n1,1\n2,2\n",
         {"1 T/ f0 1,1 2,2"}},
        {"empty file", "", {}},
    };
    testsupport::TempFolder folder;
    for (const ReadCase& c : cases) {
        // Adds the label to any failure message, since the check below is the same for every row.
        SCOPED_TRACE(c.label);
        EXPECT_EQ(ReadAll(folder.write("case.bna", c.text)), c.objects);
    }
}

TEST(BnaRead, ExtentsCoverEveryRecordAndRewind) {
    testsupport::TempFolder folder;
    // The largest x and the smallest y lie in the second record, so reading just the first would
    // give 2 and 1 in place of 40 and -3.
    const std::string path = folder.write("two.bna", "\"a\",\"\",-2\n-5,1\n2,2\n\"b\",\"\",1\n40,-3\n");
    TreadBNA reader;
    ASSERT_TRUE(reader.OpenFile(path));
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    reader.GetExtents(x1, y1, x2, y2);
    EXPECT_EQ(x1, -5);
    EXPECT_EQ(y1, -3);
    EXPECT_EQ(x2, 40);
    EXPECT_EQ(y2, 2);
    gobRecPtr obj = NewObjectRecord();
    // The scan for extents has passed both records. Getting a here shows that the reader went back
    // to the start.
    ASSERT_TRUE(reader.ReadObject(obj.get()));
    EXPECT_EQ(GetObjectLongString(obj->id), "a");
}

// penUpAfter counts from 1, and 0 marks nothing. The helper can flag a single vertex, so a polygon
// with several islands needs its own loop.
void AddVertices(gobRec* obj, const std::vector<std::pair<double, double>>& points, size_t penUpAfter = 0) {
    for (size_t i = 0; i < points.size(); ++i)
        AddObjectNodeFlagged(obj, i + 1 == penUpAfter ? NodePenUp : 0, points[i].first, points[i].second);
}

TEST(BnaWrite, WrittenRecordsReadBackWithTheirCounts) {
    testsupport::TempFolder folder;
    const std::string path = folder.file("out.bna");
    {
        TreadBNA writer;
        // Sets the rounding of the coordinates and has to be in place before the first object is
        // written: 10.126 becomes 10.13 and 9.999 becomes 10.00.
        writer.decimals = 2;
        ASSERT_TRUE(writer.CreateOutput(path));
        gobRecPtr polygon = NewObjectRecord();
        polygon->kind = ObjectPolygon;
        SetObjectString(polygon->id, "A1");
        SetObjectString(polygon->name, "Pond, north");
        AddVertices(polygon.get(), {{0.004, 0}, {10.126, 0}, {10.126, 9.999}, {0.004, 0}});
        writer.WriteObject(polygon.get());
        gobRecPtr line = NewObjectRecord();
        line->kind = ObjectLine;
        // A quote inside a label makes the writer enclose the field and double the quote. The
        // comma in the polygon's name has the first effect too, while plain labels stay bare.
        SetObjectString(line->id, "R\"7");
        AddVertices(line.get(), {{1, 2}, {3, 4}, {5, 6}});
        writer.WriteObject(line.get());
        gobRecPtr text = NewObjectRecord();
        text->kind = ObjectText;
        AddVertices(text.get(), {{1, 1}});
        // Text has no counterpart among the three kinds of record, so this call adds nothing and
        // the point follows the line directly in the output.
        writer.WriteObject(text.get());
        gobRecPtr point = NewObjectRecord();
        point->kind = ObjectPoint;
        SetObjectString(point->id, "S");
        AddVertices(point.get(), {{-7.5, 8.25}});
        writer.WriteObject(point.get());
        // The output is complete once it is closed, so the content is compared after this block.
        ASSERT_TRUE(writer.CloseFile());
    }
    EXPECT_EQ(platform::ReadWholeFile(path).value_or(""),
              "A1\t\"Pond, north\"\t4\r\n0.00\t0.00\r\n10.13\t0.00\r\n10.13\t10.00\r\n0.00\t0.00\r\n"
              "\"R\"\"7\"\t\t-3\r\n1.00\t2.00\r\n3.00\t4.00\r\n5.00\t6.00\r\n"
              "S\t\t1\r\n-7.50\t8.25\r\n");
    // The polygon was given no pen-up flags, yet its last vertex comes back with one, because the
    // reader sets it where the ring closes. The coordinates return as rounded.
    EXPECT_EQ(ReadAll(path), (std::vector<std::string>{"2 A1/Pond, north f128 0,0 10.13,0 10.13,10 0,0*",
                                                       "1 R\"7/ f0 1,2 3,4 5,6", "3 S/ f0 -7.5,8.25"}));
}

TEST(BnaWrite, AFailedOutputLeavesTheOldFile) {
    testsupport::TempFolder folder;
    const std::string path = folder.write("keep.bna", "old");
    {
        TreadBNA writer;
        ASSERT_TRUE(writer.CreateOutput(path));
        gobRecPtr point = NewObjectRecord();
        point->kind = ObjectPoint;
        AddVertices(point.get(), {{1, 1}});
        writer.WriteObject(point.get());
        // Takes the place of CloseFile. A whole record has been passed to the writer by now, and
        // still the existing file must keep its content.
        writer.AbandonOutput();
    }
    EXPECT_EQ(platform::ReadWholeFile(path).value_or(""), "old");
}

} // namespace

namespace {

// The vector front writes and reads BNA files through this converter.
TEST(BnaThroughTheFront, WrittenAndReadBack) {
    testsupport::TempFolder folder;
    const std::string path = folder.file("front.bna");
    {
        Tvector out;
        // The path is all that is handed over here, so its ending selects the format.
        ASSERT_TRUE(out.CreateFile(path));
        gobRecPtr line = NewObjectRecord();
        line->kind = ObjectLine;
        SetObjectString(line->id, "7");
        AddVertices(line.get(), {{1, 2}, {3, 4}});
        out.WriteObject(line.get());
        // Closing comes before reading, because the file has to be complete when it is opened
        // again.
        ASSERT_TRUE(out.Close());
    }
    Tvector in;
    ASSERT_TRUE(in.Open(path));
    gobRecPtr obj = NewObjectRecord();
    ASSERT_TRUE(in.ReadObject(obj.get()));
    EXPECT_EQ(Describe(*obj), "1 7/ f0 1,2 3,4");
    // The end of the file answers false, which is what ends a reading loop such as the one in
    // ReadAll.
    EXPECT_FALSE(in.ReadObject(obj.get()));
}

} // namespace

namespace {

// Without the return point after each island, the first point of the second island would be
// taken for it and lost; an island left open would run into the next one.
TEST(BnaWrite, PolygonsWithSeveralIslandsReadBackWhole) {
    testsupport::TempFolder folder;
    const std::string path = folder.file("islands.bna");
    {
        TreadBNA writer;
        writer.decimals = 1;
        ASSERT_TRUE(writer.CreateOutput(path));
        gobRecPtr polygon = NewObjectRecord();
        polygon->kind = ObjectPolygon;
        SetObjectString(polygon->id, "P");
        // Three rings, of which the last is left open on purpose: it ends at 6,6 and not at 5,5.
        const std::vector<std::pair<double, double>> points = {{0, 0}, {9, 0}, {9, 9}, {0, 0}, {1, 1}, {2, 1},
                                                               {2, 2}, {1, 1}, {5, 5}, {6, 5}, {6, 6}};
        // The flags fall on the fourth and the eighth vertex, the ends of the outer ring and of
        // the first island.
        for (size_t i = 0; i < points.size(); ++i)
            AddObjectNodeFlagged(polygon.get(), i == 3 || i == 7 ? NodePenUp : 0, points[i].first,
                                 points[i].second);
        writer.WriteObject(polygon.get());
        ASSERT_TRUE(writer.CloseFile());
    }
    // The header must count what is written, not what the object holds: 11 vertices, 1 to close
    // the last island and 2 returns to the start make 14. Nine characters reach just past that
    // number into the first coordinate.
    EXPECT_EQ(platform::ReadWholeFile(path).value_or("").substr(0, 9), "P\t\t14\r\n0.");
    // Twelve vertices come back: the two return points are gone again, but the added 5,5 stays and
    // closes the second island.
    EXPECT_EQ(ReadAll(path),
              (std::vector<std::string>{"2 P/ f128 0,0 9,0 9,9 0,0* 1,1 2,1 2,2 1,1* 5,5 6,5 6,6 5,5*"}));
}

} // namespace
