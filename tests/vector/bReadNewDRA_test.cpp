// SPDX-License-Identifier: GPL-3.0-or-later
#include "vector/bReadNewDRA.h"

#include "NewerDrawingSample.h"
#include "ObjectText.h"
#include "tests/support/TempFolder.h"
#include "vector/bReadDRA.h"

#include <gtest/gtest.h>

namespace {

using namespace newerdrawing;

// Builds small drawings in memory, writes them to a temporary folder and checks what comes back,
// both from TnewDra directly and through OpenDrawingFile, ReadDrawingObject and CloseDrawingFile.
// ReadAll drives the direct tests: it passes a fresh record to ReadObject, moves the filled one
// into the result, and so needs a new record before the next call. The first false ends the
// reading, and the record then in hand must have no vertices. Objects stay in the order they were
// read, which lets the tests address them by index. Coordinates turns a vertex list into one
// string, so that a whole ring is compared at once.
std::vector<gobRecPtr> ReadAll(TnewDra& reader, bool noBox, Box box = {0, 0, 0, 0}) {
    std::vector<gobRecPtr> objects;
    auto obj = NewObjectRecord();
    while (reader.ReadObject(obj.get(), noBox, box.minX, box.minY, box.maxX, box.maxY)) {
        objects.push_back(std::move(obj));
        obj = NewObjectRecord();
    }
    EXPECT_EQ(obj->count, 0);
    return objects;
}

// Casts to int, so it only suits whole coordinates. A flag is written only when it is not zero: a
// vertex 0 0 with flag 144 gives "0 0/144".
std::string Coordinates(const gobRec& obj) {
    std::string text;
    for (const auto& v : VerticesOf(obj)) {
        text += (text.empty() ? "" : ", ") + std::to_string(int(v.x)) + " " + std::to_string(int(v.y)) +
                (v.flag ? "/" + std::to_string(v.flag) : "");
    }
    return text;
}

TEST(NewerDrawing, ReadsEveryObjectWithoutABox) {
    testsupport::TempFolder folder;
    TnewDra reader(folder.write("new.dra", SampleFile()));
    EXPECT_EQ(reader.fileMinX, -10);
    EXPECT_EQ(reader.fileMaxY, 20);
    auto objects = ReadAll(reader, true);
    ASSERT_EQ(objects.size(), 10u); // the point, five lines, two ring polygons, the text, the pair

    const gobRec& point = *objects[0];
    EXPECT_EQ(point.kind, ObjectPoint);
    EXPECT_EQ(GetObjectString(point.name), "P1");
    EXPECT_EQ(GetObjectString(point.id), "1");
    EXPECT_EQ(point.placement, 6);
    EXPECT_EQ(point.styleNumber, 7);
    EXPECT_EQ(objects[1]->kind, ObjectLine);
    EXPECT_EQ(objects[1]->placement, 1);

    // The shared-edge polygons: rings in order, shared end points once, 144 ending the first.
    const gobRec& field = *objects[6];
    EXPECT_EQ(field.kind, ObjectPolygon);
    EXPECT_EQ(GetObjectString(field.name), "Field");
    EXPECT_EQ(Coordinates(field), "0 0, 10 0, 10 10, 0 10, 0 0/144, 2 2, 2 4, 4 4, 4 2, 2 2");
    // The neighbour runs 10 10, 10 0, 0 0, which is the field's 0 0, 10 0, 10 10 backwards: a
    // shared edge has to be turned round for one of its polygons.
    const gobRec& neighbour = *objects[7];
    EXPECT_EQ(GetObjectString(neighbour.id), "201");
    EXPECT_EQ(Coordinates(neighbour), "10 10, 10 0, 0 0, 10 -10, 10 10");

    const gobRec& text = *objects[8];
    EXPECT_EQ(text.kind, ObjectText);
    EXPECT_EQ(GetObjectString(text.name), "Hi");
    EXPECT_EQ(GetObjectString(text.id), "30");
    EXPECT_EQ(text.angle, 300);
    EXPECT_EQ(static_cast<double>(static_cast<long double>(Real48::FromBytes(text.params.data()))), 2.5);
    // The angle stands a second time in params, low byte first: 300 is 44 in byte 6 and 1 in byte
    // 7, as 44 + 256 = 300. Bytes 0 to 5 hold the height.
    EXPECT_EQ(text.params[6] | text.params[7] << 8, 300);

    const gobRec& pair = *objects[9];
    EXPECT_EQ(Coordinates(pair), "15 15, 15 19, 19 19, 15 15/144, 16 16, 17 17, 16 17, 16 16/16");
    // Without a height item a text is 5 high.
    testsupport::TempFolder other;
    // The record of type 100 opens the drawing and yields no object itself, so the one result is
    // the text of type 20.
    TnewDra plain(other.write("t.dra", NewRecord(100, {0, 0, 9, 9}, 0, "", "") +
                                           NewRecord(20, {1, 1, 2, 1}, 3, "", Points({{1, 1}}))));
    auto texts = ReadAll(plain, true);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(static_cast<double>(static_cast<long double>(Real48::FromBytes(texts[0]->params.data()))), 5.0);
}

TEST(NewerDrawing, BoxReadingPassesOverRecordsOutsideButKeepsTheirEdges) {
    testsupport::TempFolder folder;
    TnewDra reader(folder.write("new.dra", SampleFile()));
    // Only the text and the pair meet this box; the edges of nothing else are needed.
    auto objects = ReadAll(reader, false, {4.5, 4.5, 16, 16});
    std::vector<std::string> ids;
    for (const auto& obj : objects) {
        // Collected in reading order, so the comparison below also fails when the right objects
        // come in the wrong order.
        ids.push_back(GetObjectString(obj->id));
    }
    // Lines 10, 11 and 14, the ring polygons 200 and 201 (from edges stored before them) and
    // the text and pair overlap the box strictly; the point, lines 12, 13 do not.
    EXPECT_EQ(ids, (std::vector<std::string>{"10", "11", "14", "200", "201", "30", "40"}));
}

TEST(NewerDrawing, DamagedRecordsNeitherLoopNorReadPastTheRecord) {
    testsupport::TempFolder folder;
    std::string file = NewRecord(100, {0, 0, 9, 9}, 0, "", "");
    DrawingBytes tooMany;
    // The count says a million points, but the bytes of only two numbers follow. The record has to
    // be dropped and the one behind it still read.
    tooMany.i32(1000000).f64(1).f64(1);
    file += NewRecord(2, {0, 0, 9, 9}, 1, "", tooMany.bytes);
    file += NewRecord(1, {0, 0, 9, 9}, 2, "", Points({{3, 3}}, false));
    DrawingBytes stuck;
    // A tail of 48 bytes, nearly all zero. ReadAll loops until ReadObject returns false, so a
    // reader that made no headway here would hang the test.
    stuck.i32(0).i32(1).zeros(40);
    file += stuck.bytes;
    TnewDra reader(folder.write("bad.dra", file));
    auto objects = ReadAll(reader, true);
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(GetObjectString(objects[0]->id), "2");

    // This file was never written. The constructor has to get through that, and the first read
    // answers false.
    TnewDra missing(folder.file("nothing.dra"));
    auto obj = NewObjectRecord();
    EXPECT_FALSE(missing.ReadObject(obj.get(), true, 0, 0, 0, 0));
}

TEST(NewerDrawing, APolygonUsingAnEdgeMoreThanTwiceIsRefusedAndNamed) {
    testsupport::TempFolder folder;
    std::string file = NewRecord(100, {0, 0, 9, 9}, 0, "", "");
    file += NewRecord(2, {0, 0, 9, 9}, 10, "", Points({{0, 0}, {9, 0}, {9, 9}}));
    // Ring 100 takes edge 10 forwards and then, by the negative number, backwards. That is two
    // uses, just what the limit allows, so polygon 202 is accepted while polygon 201 with three
    // such rings would need six.
    file += NewRecord(5, {0, 0, 9, 9}, 100, "", Ids({10, -10}, true));
    // A ring that runs round one edge a thousand times, and a polygon using a sound ring thrice:
    // a small file would otherwise ask for vertices without end.
    DrawingBytes looping;
    looping.i32(0).i32(1000);
    for (int i = 0; i < 1000; ++i) {
        looping.i32(10);
    }
    file += NewRecord(5, {0, 0, 9, 9}, 101, "", looping.bytes);
    file += NewRecord(52, {0, 0, 9, 9}, 200, "", Ids({101}, false));
    // The size before the append is the offset at which polygon 201 starts. Polygon 200 is refused
    // too, but the last fault is the one kept, and it must name this offset.
    const size_t thriceAt = file.size();
    file += NewRecord(52, {0, 0, 9, 9}, 201, "", Ids({100, 100, 100}, false));
    file += NewRecord(52, {0, 0, 9, 9}, 202, "object.caption=Sound", Ids({100}, false));
    const std::string path = folder.write("edges.dra", file);

    TnewDra reader(path);
    auto objects = ReadAll(reader, true);
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(GetObjectString(objects[0]->id), "10");
    EXPECT_EQ(GetObjectString(objects[1]->name), "Sound");
    // Edge 10 has three points; there and back gives 0 0, 9 0, 9 9, 9 0, 0 0, with the turning
    // point 9 9 stored once: 3 + 3 - 1 = 5.
    EXPECT_EQ(objects[1]->count, 5) << "the edge there and back, the repeated corner once";
    EXPECT_EQ(reader.LastFault(), "edges.dra: the polygon record at " + std::to_string(thriceAt) +
                                      " uses edge 10 more than 2 times; it was refused");

    auto obj = NewObjectRecord();
    draFileRecPtr rec;
    ASSERT_TRUE(OpenDrawingFile(rec, path));
    // The objects do not matter here. Reading to the end makes the refusal happen, and its text
    // must then be available from LastDrawingFileError.
    while (ReadDrawingObject(rec.get(), obj.get())) {
    }
    EXPECT_NE(LastDrawingFileError().find("edges.dra: the polygon record at"), std::string::npos);
}

TEST(NewerDrawing, EachOpenFileHasItsOwnReader) {
    testsupport::TempFolder folder;
    const std::string path = folder.write("new.dra", SampleFile());
    draFileRecPtr first, second;
    ASSERT_TRUE(OpenDrawingFile(first, path));
    ASSERT_TRUE(OpenDrawingFile(second, path));
    EXPECT_EQ(first->header.version, 237);
    // The header keeps the extents multiplied by 100: -1000 stands for -10 and 2000 for 20.
    // DrawingFileExtents below gives the plain values.
    EXPECT_EQ(first->header.minX, -1000);
    EXPECT_EQ(first->header.maxY, 2000);
    auto obj = NewObjectRecord();
    // One object is read from the first file before it is closed, so a reading position shared by
    // both would show as fewer than 10 objects from the second.
    ASSERT_TRUE(ReadDrawingObject(first.get(), obj.get()));
    CloseDrawingFile(first);
    int count = 0;
    while (ReadDrawingObject(second.get(), obj.get())) {
        ++count;
    }
    EXPECT_EQ(count, 10); // all of them: closing the first file left this reader alone
    CloseDrawingFile(second);

    double minX, minY, maxX, maxY;
    ASSERT_TRUE(DrawingFileExtents(path, minX, minY, maxX, maxY));
    EXPECT_DOUBLE_EQ(minX, -10);
    EXPECT_DOUBLE_EQ(maxX, 20);
}

} // namespace
