// SPDX-License-Identifier: GPL-3.0-or-later
#include "vector/bReadNewDRA.h"

#include "DrawingBytes.h"
#include "ObjectText.h"
#include "vector/bReadDRA.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

struct Box {
    double minX, minY, maxX, maxY;
};

std::string NewRecord(int kind, Box box, int id, const std::string& text, const std::string& body) {
    DrawingBytes record;
    record.i32(48 + static_cast<int64_t>(text.size() + body.size())).i32(kind);
    record.f64(box.minX).f64(box.minY).f64(box.maxX).f64(box.maxY).i32(id).i32(static_cast<int64_t>(text.size()));
    return record.bytes + text + body;
}

std::string Points(std::initializer_list<std::pair<double, double>> points, bool counted = true) {
    DrawingBytes body;
    if (counted) {
        body.i32(static_cast<int64_t>(points.size()));
    }
    for (const auto& [x, y] : points) {
        body.f64(x).f64(y);
    }
    return body.bytes;
}

std::string Ids(std::initializer_list<int> ids, bool withFlagWord) {
    DrawingBytes body;
    if (withFlagWord) {
        body.i32(0);
    }
    body.i32(static_cast<int64_t>(ids.size()));
    for (int id : ids) {
        body.i32(id);
    }
    return body.bytes;
}

// A newer-variant drawing: a point, shared edges and rings, two polygons built from them (one
// using an edge of the other backwards), one built from a ring that is missing, a text, a
// polygon with two rings and a raster.
std::string SampleFile() {
    std::string file = NewRecord(100, {-10, -10, 20, 20}, 0, "data field=", "");
    file += NewRecord(1, {1, 2, 1, 2}, 1, "object.caption=P1,label.hjustify=curved,object.feature=7", Points({{1, 2}}, false));
    file += NewRecord(2, {0, 0, 10, 10}, 10, "", Points({{0, 0}, {10, 0}, {10, 10}}));
    file += NewRecord(2, {0, 0, 10, 10}, 11, "", Points({{0, 0}, {0, 10}, {10, 10}}));
    file += NewRecord(2, {2, 2, 4, 4}, 12, "", Points({{2, 2}, {2, 4}, {4, 4}}));
    file += NewRecord(2, {2, 2, 4, 4}, 13, "", Points({{4, 4}, {4, 2}, {2, 2}}));
    file += NewRecord(2, {0, -10, 10, 10}, 14, "", Points({{0, 0}, {10, -10}, {10, 10}}));
    file += NewRecord(5, {0, 0, 10, 10}, 100, "", Ids({10, -11}, true));
    file += NewRecord(5, {2, 2, 4, 4}, 101, "", Ids({12, 13}, true));
    file += NewRecord(5, {0, -10, 10, 10}, 102, "", Ids({-10, 14}, true));
    file += NewRecord(52, {0, 0, 10, 10}, 200, "object.caption=Field", Ids({100, 101}, false));
    file += NewRecord(52, {0, -10, 10, 10}, 201, "", Ids({102}, false));
    file += NewRecord(52, {0, 0, 10, 10}, 202, "object.caption=Broken", Ids({100, 999}, false));
    file += NewRecord(20, {5, 5, 6, 5}, 30, "object.caption=Hi,label.rotation=30,text.height=2.5,object.id=zzz",
                      Points({{5, 5}, {6, 5}}));
    DrawingBytes twoRings;
    twoRings.i32(2).bytes += Points({{15, 15}, {15, 19}, {19, 19}, {15, 15}}) + Points({{16, 16}, {17, 17}, {16, 17}, {16, 16}});
    file += NewRecord(6, {15, 15, 19, 19}, 40, "object.caption=Pair", twoRings.bytes);
    DrawingBytes raster;
    raster.i32(1).i32(1).i32(8).i32(4).zeros(4);
    file += NewRecord(60, {0, 0, 1, 1}, 50, "", raster.bytes);
    return file;
}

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
    const gobRec& neighbour = *objects[7];
    EXPECT_EQ(GetObjectString(neighbour.id), "201");
    EXPECT_EQ(Coordinates(neighbour), "10 10, 10 0, 0 0, 10 -10, 10 10");

    const gobRec& text = *objects[8];
    EXPECT_EQ(text.kind, ObjectText);
    EXPECT_EQ(GetObjectString(text.name), "Hi");
    EXPECT_EQ(GetObjectString(text.id), "30");
    EXPECT_EQ(text.angle, 300);
    EXPECT_EQ(static_cast<double>(static_cast<long double>(Real48::FromBytes(text.params.data()))), 2.5);
    EXPECT_EQ(text.params[6] | text.params[7] << 8, 300);

    const gobRec& pair = *objects[9];
    EXPECT_EQ(Coordinates(pair), "15 15, 15 19, 19 19, 15 15/144, 16 16, 17 17, 16 17, 16 16/16");
    // Without a height item a text is 5 high.
    testsupport::TempFolder other;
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
    tooMany.i32(1000000).f64(1).f64(1);
    file += NewRecord(2, {0, 0, 9, 9}, 1, "", tooMany.bytes);
    file += NewRecord(1, {0, 0, 9, 9}, 2, "", Points({{3, 3}}, false));
    DrawingBytes stuck;
    stuck.i32(0).i32(1).zeros(40);
    file += stuck.bytes;
    TnewDra reader(folder.write("bad.dra", file));
    auto objects = ReadAll(reader, true);
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(GetObjectString(objects[0]->id), "2");

    TnewDra missing(folder.file("nothing.dra"));
    auto obj = NewObjectRecord();
    EXPECT_FALSE(missing.ReadObject(obj.get(), true, 0, 0, 0, 0));
}

TEST(NewerDrawing, EachOpenFileHasItsOwnReader) {
    testsupport::TempFolder folder;
    const std::string path = folder.write("new.dra", SampleFile());
    draFileRecPtr first, second;
    ASSERT_TRUE(OpenDrawingFile(first, path));
    ASSERT_TRUE(OpenDrawingFile(second, path));
    EXPECT_EQ(first->header.version, 237);
    EXPECT_EQ(first->header.minX, -1000);
    EXPECT_EQ(first->header.maxY, 2000);
    auto obj = NewObjectRecord();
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
