// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/niReadLoc.h"

#include "formats/CommaFields.h"
#include "platform/MessageService.h"
#include "tests/support/TempFolder.h"
#include "vector/nVector.h"

#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// One object as short text: kind, id, name, style and the vertices.
std::string Describe(const gobRec& obj) {
    // The kind is a small number that std::to_string prints as digits, so a text begins with 1 for
    // a line, 2 for a polygon or 3 for a point.
    std::string text = std::to_string(obj.kind) + " id=" + GetObjectLongString(obj.id) +
                       " name=" + GetObjectLongString(obj.name) + " style=" + std::to_string(obj.styleNumber);
    for (const gobNodeRec* vertex = obj.first.get(); vertex != nullptr; vertex = vertex->next.get()) {
        char point[64];
        // %g keeps six significant digits and drops trailing zeros, so 10 prints as "10" and -2.5
        // as "-2.5". Expected texts in the tables must stay within six digits: 530123.456789 would
        // print as 530123.
        std::snprintf(point, sizeof point, " (%g %g)", static_cast<double>(vertex->x),
                      static_cast<double>(vertex->y));
        text += point;
    }
    return text;
}

// Reads on from where the reader stands until ReadObject gives false, which happens at the end of
// the list and also at a record that stops the read. One record is filled again and again, so each
// object is turned into text before the next read.
std::vector<std::string> ReadAll(Tloc& reader) {
    std::vector<std::string> objects;
    gobRecPtr obj = NewObjectRecord();
    while (reader.ReadObject(obj.get())) {
        objects.push_back(Describe(*obj));
    }
    return objects;
}

// The same loop through the front, so a test can compare what Tvector hands out with what the
// reader alone gives. It does not rewind: called a second time without Rewind it starts at the
// end.
std::vector<std::string> ReadAll(Tvector& front) {
    std::vector<std::string> objects;
    gobRecPtr obj = NewObjectRecord();
    while (front.ReadObject(obj.get())) {
        objects.push_back(Describe(*obj));
    }
    return objects;
}

// The numbers are the column positions expected after the header is read, counted from 0, with -1
// for a column that was not found.
struct HeaderCase {
    const char* header;
    bool valid;
    int32_t x, y, caption, style, z;
};

TEST(LocationListHeader, ColumnsAsTable) {
    // A list needs its id column first and both coordinates. "X,Y,ID" has x and y in 0 and 1 but
    // is invalid because the id comes last, and "id,x" lacks y. "name" passes as the first column.
    // Of two caption columns the later one counts (4, not 3), while "long" in column 2 keeps x
    // although a column "x" follows in 3. Case and blanks round a name make no difference.
    const HeaderCase cases[] = {
        {"ID,LONG,LAT,CAPTION", true, 1, 2, 3, -1, -1},
        {"X,Y,ID", false, 0, 1, -1, -1, -1},
        {"id,x,y,caption,Caption", true, 1, 2, 4, -1, -1},
        {"name,lat,long,x,style,z", true, 2, 1, -1, 4, 5},
        {"id, x , y", true, 1, 2, -1, -1, -1},
        {"id,x", false, 1, -1, -1, -1, -1},
        {"", false, -1, -1, -1, -1, -1},
    };
    testsupport::TempFolder folder;
    for (const HeaderCase& c : cases) {
        SCOPED_TRACE(c.header);
        // Messages are recorded outside the reader, so those of the case before must go first, or
        // the count of one below would be wrong.
        platform::ClearRecordedMessages();
        Tloc reader;
        // OpenFile gives true for a bad header as well. The refusal shows in headerValid, in the
        // message and in a reader that gives no objects, though a data line follows the header.
        ASSERT_TRUE(reader.OpenFile(folder.write("h.loc", std::string(c.header) + "\r\np,1,2,3,4,5\r\n")));
        EXPECT_EQ(reader.headerValid, c.valid);
        EXPECT_EQ(reader.xColumn, c.x);
        EXPECT_EQ(reader.yColumn, c.y);
        EXPECT_EQ(reader.captionColumn, c.caption);
        EXPECT_EQ(reader.styleColumn, c.style);
        EXPECT_EQ(reader.zColumn, c.z);
        if (c.valid) {
            EXPECT_TRUE(platform::RecordedMessages().empty());
        } else {
            ASSERT_EQ(platform::RecordedMessages().size(), 1u);
            EXPECT_EQ(platform::RecordedMessages()[0].request.text, "invalid LOC file");
            EXPECT_TRUE(ReadAll(reader).empty());
        }
    }
    // Later tests count messages and log lines too, so the invalid headers must leave none behind.
    platform::ClearRecordedMessages();
    ClearVectorLogLines();
}

// A whole list as file text, with the Describe text of each object it should give.
struct RecordCase {
    const char* label;
    std::string text;
    std::vector<std::string> objects;
};

TEST(LocationListRecords, ObjectsAsTable) {
    // A line with an id alone opens an object of several lines, which runs to END in any case of
    // letters or to the end of the file. It becomes a polygon when the last vertex equals the
    // first, otherwise a line. Behind END the numbering skips the two coordinate columns: in
    // "End,road,7" field 1 goes to column 3, the caption, and field 2 to column 4, the style. A
    // point at 0,0 is dropped only if there is a caption column and it is empty.
    const RecordCase cases[] = {
        {"empty record with a caption column is skipped",
         "id,x,y,caption\r\nA,0,0,\r\nB,0,0,here\r\n",
         {"3 id=B name=here style=0 (0 0)"}},
        {"zero point without a caption column is read",
         "id,x,y\r\nA,0,0\r\n",
         {"3 id=A name= style=0 (0 0)"}},
        {"closed ring is a polygon",
         "id,x,y\r\nring\r\n0,0\r\n10,0\r\n10,10\r\n0,0\r\nEND\r\n",
         {"2 id=ring name= style=0 (0 0) (10 0) (10 10) (0 0)"}},
        {"open ring is a line",
         "id,x,y\r\nl\r\n0,0\r\n10,0\r\n10,10\r\nend\r\n",
         {"1 id=l name= style=0 (0 0) (10 0) (10 10)"}},
        {"fields behind END are the fields from column 3",
         "id,x,y,caption,style\r\nl\r\n1,2\r\n3,4\r\nEnd,road,7\r\n",
         {"1 id=l name=road style=7 (1 2) (3 4)"}},
        {"extra fields are ignored", "id,x,y\r\nA,1,2,3,4\r\n", {"3 id=A name= style=0 (1 2)"}},
        {"missing trailing fields are empty",
         "id,x,y,caption,style\r\nA,1,2\r\n",
         {"3 id=A name= style=0 (1 2)"}},
        {"quoted fields keep their commas",
         "id,x,y,caption\r\n\"A, B\",1,2,\"one, two\"\r\n",
         {"3 id=A, B name=one, two style=0 (1 2)"}},
        {"blanks round fields go, empty lines are skipped",
         "id,x,y\r\n\r\n  A , 1.5 , -2 \r\n\r\n",
         {"3 id=A name= style=0 (1.5 -2)"}},
        {"a number field that is no number reads 0",
         "id,x,y,style\r\nA,east,2,many\r\n",
         {"3 id=A name= style=0 (0 2)"}},
        {"z column gives the name", "id,x,y,z\r\nA,1,2,55.5\r\n", {"3 id=A name=55.5 style=0 (1 2)"}},
        {"last line without a line end",
         "id,x,y\nA,1,2\nB,3,4",
         {"3 id=A name= style=0 (1 2)", "3 id=B name= style=0 (3 4)"}},
        {"lone CR line ends",
         "id,x,y\rA,1,2\rB,3,4\r",
         {"3 id=A name= style=0 (1 2)", "3 id=B name= style=0 (3 4)"}},
        {"a line at the end of the file without END",
         "id,x,y\r\nl\r\n1,1\r\n2,2",
         {"1 id=l name= style=0 (1 1) (2 2)"}},
    };
    testsupport::TempFolder folder;
    for (const RecordCase& c : cases) {
        SCOPED_TRACE(c.label);
        // A new reader for each case keeps columns found in one header from reaching the next
        // list.
        Tloc reader;
        ASSERT_TRUE(reader.OpenFile(folder.write("r.loc", c.text)));
        EXPECT_EQ(ReadAll(reader), c.objects);
    }
}

TEST(LocationListRecords, ARecordThatCannotBeBuiltStopsTheRead) {
    testsupport::TempFolder folder;
    platform::ClearRecordedMessages();
    ClearVectorLogLines();
    Tloc reader;
    // The object "road" has a vertex line "7" with no y. B behind it is well formed but must not
    // come out, because reading ends at the broken record instead of going on after its END.
    ASSERT_TRUE(
        reader.OpenFile(folder.write("bad.loc", "id,x,y\r\nA,1,2\r\nroad\r\n1,1\r\n7\r\nend\r\nB,3,4\r\n")));
    EXPECT_EQ(ReadAll(reader), (std::vector<std::string>{"3 id=A name= style=0 (1 2)"}));
    ASSERT_EQ(platform::RecordedMessages().size(), 1u);
    EXPECT_EQ(platform::RecordedMessages()[0].request.text, "invalid line: road");
    ASSERT_EQ(VectorLogLines().size(), 1u);
    // The message names the first line of the object, the byte position its broken line: 8 bytes
    // of header, 7 of "A,1,2", 6 of "road" and 5 of "1,1", each with CR LF, put the "7" at byte
    // 26.
    EXPECT_EQ(VectorLogLines()[0], "bad.loc: reading stopped at byte 26: invalid line: road");
    platform::ClearRecordedMessages();
    // Through the front the extents pass meets the record first: still one message.
    Tvector front;
    ASSERT_TRUE(front.Open(folder.file("bad.loc")));
    // A is still read after the extents pass has met the broken record.
    EXPECT_EQ(ReadAll(front).size(), 1u);
    EXPECT_EQ(platform::RecordedMessages().size(), 1u);
    platform::ClearRecordedMessages();
    ClearVectorLogLines();
}

TEST(LocationListRecords, AfterTheExtentsTheNextReadIsTheFirstRecord) {
    testsupport::TempFolder folder;
    Tloc reader;
    ASSERT_TRUE(reader.OpenFile(folder.write("e.loc", "id,x,y\r\nA,1,2\r\nl\r\n-5,7\r\n9,8\r\nend\r\n")));
    double minX, minY, maxX, maxY;
    // The extents need a pass over the whole list, which moves the read position. The reader has
    // to go back behind the header afterwards, or the ReadObject below would find the end.
    reader.GetExtents(minX, minY, maxX, maxY);
    // The box joins both objects: minY 2 comes from the point A, the other three sides from the
    // vertices of the line.
    EXPECT_DOUBLE_EQ(minX, -5);
    EXPECT_DOUBLE_EQ(minY, 2);
    EXPECT_DOUBLE_EQ(maxX, 9);
    EXPECT_DOUBLE_EQ(maxY, 8);
    gobRecPtr obj = NewObjectRecord();
    ASSERT_TRUE(reader.ReadObject(obj.get()));
    EXPECT_EQ(Describe(*obj), "3 id=A name= style=0 (1 2)");
}

TEST(LocationListFront, RewindReadsTheHeaderAgainNotAsAPoint) {
    testsupport::TempFolder folder;
    const std::string path = folder.write("front.loc", "id,x,y\r\nA,1,2\r\nB,3,4\r\n");
    Tvector front;
    ASSERT_TRUE(front.Open(path));
    double minX, minY, maxX, maxY;
    front.GetExtents(minX, minY, maxX, maxY);
    EXPECT_DOUBLE_EQ(minX, 1);
    EXPECT_DOUBLE_EQ(maxY, 4);
    const std::vector<std::string> first = ReadAll(front);
    ASSERT_EQ(first.size(), 2u);
    // Going back to byte 0 alone would hand the header line to the record reader. The second pass
    // has to give the same two objects, with no extra one in front.
    front.Rewind();
    EXPECT_EQ(ReadAll(front), first);
    // CountKind starts at the current position, so it finds nothing after a full read and both
    // points after a Rewind.
    EXPECT_EQ(front.CountKind(ObjectPoint), 0) << "the count reads on from the end";
    front.Rewind();
    EXPECT_EQ(front.CountKind(ObjectPoint), 2);
    front.Rewind();
    gobRecPtr obj = NewObjectRecord();
    ASSERT_TRUE(front.ReadObject(obj.get()));
    ASSERT_TRUE(front.ReadObject(obj.get()));
    // The position is the start of the object just read, not the place behind it: 8 bytes of
    // header and 7 of "A,1,2" with their line ends make 15, where B begins. That is why Seek with
    // this value reads B once more.
    EXPECT_EQ(front.position, 15) << "the byte position of the object read";
    front.Seek(15);
    ASSERT_TRUE(front.ReadObject(obj.get()));
    EXPECT_EQ(Describe(*obj), "3 id=B name= style=0 (3 4)");
    EXPECT_DOUBLE_EQ(front.PercentDone(), 100);
}

// Points become nodes in the order given. A polygon must repeat its first point at the end, as
// nothing here closes the ring.
gobRecPtr MakeObject(uint8_t kind, const std::string& id, const std::string& name,
                     const std::vector<std::pair<double, double>>& points) {
    gobRecPtr obj = NewObjectRecord();
    obj->kind = kind;
    SetObjectString(obj->id, id);
    SetObjectString(obj->name, name);
    for (const auto& [x, y] : points) {
        AddObjectNode(obj.get(), x, y);
    }
    return obj;
}

TEST(LocationListFront, WrittenListsReadBackAsTheObjectsWritten) {
    testsupport::TempFolder folder;
    // The file exists beforehand with other text, so the test can tell when the new list takes its
    // place.
    const std::string path = folder.write("out.loc", "an old list");
    std::vector<gobRecPtr> objects;
    // These objects hold what could break the line format: commas, quotes and a line end inside
    // fields, an empty id on a line of its own, and an id that reads like the END mark.
    objects.push_back(MakeObject(ObjectPoint, "P1", "a, b \"quoted\"", {{1.25, -2.5}}));
    objects.push_back(MakeObject(ObjectLine, "road, north", "line\r\nbreak", {{0, 0}, {10, 0}, {10, 5}}));
    objects.push_back(MakeObject(ObjectPolygon, "", "field", {{0, 0}, {4, 0}, {4, 4}, {0, 0}}));
    objects.push_back(MakeObject(ObjectLine, "END", "", {{1, 1}, {2, 2}}));
    objects.push_back(MakeObject(ObjectText, "T", "not written", {{1, 1}}));
    {
        // The inner scope matters: the list reaches its final path when the front closes at the
        // end of it, and only then can it be opened for reading.
        Tvector out;
        // Set before CreateFile, since the header line depends on it: without it the columns are
        // just id,x,y and the names would be lost.
        out.locationCaptions = true;
        ASSERT_TRUE(out.CreateFile(path));
        for (const gobRecPtr& obj : objects) {
            out.WriteObject(obj.get());
        }
        EXPECT_EQ(folder.read("out.loc"), "an old list") << "the list is replaced when it closes";
    }
    Tvector front;
    ASSERT_TRUE(front.Open(path));
    // Four of the five objects come back, as the list has no form for a text object. CR and LF in
    // a name each turn into a blank, hence the two blanks in "line  break". The id END is read as
    // an id and does not close an object.
    EXPECT_EQ(ReadAll(front), (std::vector<std::string>{
                                  "3 id=P1 name=a, b \"quoted\" style=0 (1.25 -2.5)",
                                  "1 id=road, north name=line  break style=0 (0 0) (10 0) (10 5)",
                                  "2 id= name=field style=0 (0 0) (4 0) (4 4) (0 0)",
                                  "1 id=END name= style=0 (1 1) (2 2)",
                              }));
}

TEST(LocationListFront, CoordinatesAreWrittenWithTheFrontsDecimals) {
    testsupport::TempFolder folder;
    gobRecPtr point = MakeObject(ObjectPoint, "P", "", {{1.5, 2.123456789}});
    gobRecPtr line = MakeObject(ObjectLine, "L", "", {{1, 2}, {3.25, 4}});
    {
        Tvector out;
        ASSERT_TRUE(out.CreateFile(folder.file("six.loc")));
        out.WriteObject(point.get());
    }
    // Without SetDecimals a coordinate has six fixed decimals: 1.5 is padded to 1.500000 and
    // 2.123456789 rounded to 2.123457.
    EXPECT_EQ(folder.read("six.loc"), "id,x,y\r\nP,1.500000,2.123457\r\n");
    {
        Tvector out;
        ASSERT_TRUE(out.CreateFile(folder.file("short.loc")));
        // A negative number means at most that many decimals with trailing zeros dropped, so -3
        // gives 1.5, 2.123 and plain 1. The call comes after CreateFile and still holds for the
        // first object.
        out.SetDecimals(-3);
        out.WriteObject(point.get());
        out.WriteObject(line.get());
    }
    EXPECT_EQ(folder.read("short.loc"), "id,x,y\r\nP,1.5,2.123\r\nL\r\n1,2\r\n3.25,4\r\nend\r\n");
}

// GDAL's CSV driver reads the points of our lists (the multi-line form is ours alone): the same
// ids and coordinates, quoted ids with commas included.
TEST(LocationListInterop, OgrCsvDriverReadsOurPointsWithEqualIdsAndCoordinates) {
    const QString ogr2ogr = QStandardPaths::findExecutable("ogr2ogr");
    if (ogr2ogr.isEmpty()) {
        GTEST_SKIP() << "ogr2ogr is not installed";
    }
    testsupport::TempFolder folder;
    struct Point {
        std::string id;
        double x, y;
    };
    // The values cover a negative fraction, large coordinates with six decimals, a value as small
    // as a millionth and ids that need quoting.
    const std::vector<Point> points = {{"P1", -0.1276, 51.5072},
                                       {"two, with comma", 530123.456789, 180000.5},
                                       {"3", -1e-6, 0},
                                       {"quote \"q\"", 7, -8}};
    {
        Tvector out;
        out.locationCaptions = true;
        // Up to nine decimals, so that -1e-6 and 530123.456789 are written without loss.
        out.SetDecimals(-9);
        ASSERT_TRUE(out.CreateFile(folder.file("points.loc")));
        for (const Point& point : points) {
            gobRecPtr obj = MakeObject(ObjectPoint, point.id, "cap " + point.id, {{point.x, point.y}});
            ASSERT_TRUE(out.WriteObject(obj.get()));
        }
    }
    // GDAL picks its CSV driver by the file extension, so the list needs a copy named .csv. The
    // writer has closed by now and the list is complete.
    std::filesystem::copy_file(folder.file("points.loc"), folder.file("points.csv"));
    QProcess process;
    // The two open options tell GDAL which columns form the point, and AS_XY writes that point
    // back as two leading columns.
    process.start(ogr2ogr, {"-f", "CSV", QString::fromStdString(folder.file("out.csv")),
                            QString::fromStdString(folder.file("points.csv")), "-oo", "X_POSSIBLE_NAMES=x",
                            "-oo", "Y_POSSIBLE_NAMES=y", "-lco", "GEOMETRY=AS_XY"});
    // False after 60 seconds or if the program did not start. The exit code is meaningful only
    // once this has passed.
    ASSERT_TRUE(process.waitForFinished(60000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    // Made by the command above: X and Y of the geometry, then our columns.
    std::vector<std::string> lines;
    std::string text = folder.read("out.csv");
    // Splits at any run of CR and LF, so CR LF counts as one break. After the last line end
    // find_first_not_of gives npos, which is above the text size and ends the loop. No field
    // written here holds a line end, so a line is a record.
    for (size_t start = 0; start < text.size();) {
        const size_t end = text.find_first_of("\r\n", start);
        lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        start = end == std::string::npos ? text.size() : text.find_first_not_of("\r\n", end);
    }
    ASSERT_EQ(lines.size(), points.size() + 1) << text;
    EXPECT_EQ(SplitCommaFields(lines[0]), (std::vector<std::string>{"X", "Y", "id", "x", "y", "caption"}));
    Tvector ours;
    ASSERT_TRUE(ours.Open(folder.file("points.loc")));
    gobRecPtr obj = NewObjectRecord();
    for (size_t i = 0; i < points.size(); ++i) {
        SCOPED_TRACE(points[i].id);
        // Our reader and the lines of the peer advance together, which relies on both keeping the
        // order of writing.
        ASSERT_TRUE(ours.ReadObject(obj.get()));
        const std::vector<std::string> fields = SplitCommaFields(lines[i + 1]);
        ASSERT_EQ(fields.size(), 6u) << lines[i + 1];
        EXPECT_EQ(fields[2], GetObjectLongString(obj->id));
        EXPECT_EQ(fields[2], points[i].id);
        EXPECT_EQ(fields[5], GetObjectLongString(obj->name));
        // Both read the same text; the object holds 6-byte reals (about 12 significant digits).
        EXPECT_NEAR(std::stod(fields[0]), static_cast<double>(obj->first->x),
                    1e-12 * (1 + std::fabs(points[i].x)) + 1e-9);
        // The tolerance grows with the size of the coordinate: about 1.8e-7 for 180000.5, while
        // near 0 the fixed 1e-9 is what counts.
        EXPECT_NEAR(std::stod(fields[1]), static_cast<double>(obj->first->y),
                    1e-12 * (1 + std::fabs(points[i].y)) + 1e-9);
        // Here the peer is held against the values put in, which also covers the rounding done
        // when the list was written.
        EXPECT_NEAR(std::stod(fields[0]), points[i].x, 1e-6);
        EXPECT_NEAR(std::stod(fields[1]), points[i].y, 1e-6);
    }
}

} // namespace
