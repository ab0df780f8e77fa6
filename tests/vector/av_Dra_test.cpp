// SPDX-License-Identifier: GPL-3.0-or-later
#include "vector/av_Dra.h"

#include "NewerDrawingSample.h"
#include "ObjectText.h"
#include "VecObjectText.h"
#include "tests/support/TempFolder.h"
#include "vector/bReadDRA.h"

#include <gtest/gtest.h>

namespace {

using namespace newerdrawing;

// The newer variant's text in tree form: one line per group, lines separated by CR.
std::string Tree(std::initializer_list<std::string> lines) {
    std::string text;
    for (const std::string& line : lines)
        text += (text.empty() ? "" : "\r") + line;
    return text;
}

// A record of kind 100 that opens the newer test files. Its extent comes back as the reader's
// fileMinX to fileMaxY, and its text is where data columns are declared.
std::string FileHeaderRecord(const std::string& text = "") {
    return NewRecord(100, {-10, -10, 20, 20}, 0, text, "");
}

// Reads into the reader's own object until ReadObject returns false. Records that are passed over
// do not end the loop, so the ids show which records came through and in what order.
std::vector<int32_t> IdsRead(av_Dra::Tdra& reader, double x1, double y1, double x2, double y2) {
    std::vector<int32_t> ids;
    while (reader.ReadObject(reader.Object(), x1, y1, x2, y2))
        ids.push_back(reader.Object().GetId());
    return ids;
}

TEST(NewerDrawingReader, TakesTheTextsAndTheDeclaredColumns) {
    testsupport::TempFolder folder;
    std::string file = FileHeaderRecord(Tree({"data field.height=type=decimal number,caption=Height",
                                              "data field.owner=type=text string,default=nobody"}));
    // The number 7 is the record's own id and A7 the id from its text; GetId and GetIdText give
    // them separately. The data item colour has no declared column and must not add a value.
    file += NewRecord(1, {1, 2, 1, 2}, 7,
                      Tree({"object=caption=Well,id=A7,feature=12",
                            "label=x=1.5,y=2,tipx=3,tipy=4,rotation=30,hjustify=curved,vjustify=top",
                            "data=HEIGHT=12.5,owner=Smith,colour=red"}),
                      Points({{1, 2}}, false));
    file += NewRecord(2, {0, 0, 3, 3}, 8, Tree({"object=caption=Lane", "label=hjustify=sideways"}),
                      Points({{0, 0}, {3, 3}}));
    file +=
        NewRecord(20, {5, 5, 6, 5}, 9, Tree({"object=caption=Hi", "label=rotation=30", "text=height=2.5"}),
                  Points({{5, 5}, {6, 5}}));
    auto reader = av_Dra::Tdra::CreateReader(folder.write("new.dra", file));
    ASSERT_TRUE(reader->IsNewerVariant());
    EXPECT_EQ(reader->fileMinX, -10);
    EXPECT_EQ(reader->fileMaxY, 20);
    ASSERT_EQ(reader->Columns().Count(), 2);
    EXPECT_EQ(reader->ColumnNames(), (std::vector<std::string>{"height", "owner"}));
    EXPECT_EQ(reader->Columns().Column(0)->type, 6);
    EXPECT_EQ(reader->Columns().Column(0)->caption, "Height");

    ASSERT_TRUE(reader->ReadNextObject());
    // A reference to the object that the reader refills. After each ReadNextObject the same name
    // well shows the next record, first the lane and then the text.
    TvecObject& well = reader->Object();
    EXPECT_EQ(well.GetKind(), VecKind::Point);
    EXPECT_EQ(well.GetId(), 7);
    EXPECT_EQ(well.GetCaption(), "Well");
    EXPECT_EQ(well.GetIdText(), "A7");
    EXPECT_EQ(well.GetBase(), "12");
    EXPECT_EQ(well.labelX, 1.5);
    EXPECT_EQ(well.labelY, 2);
    EXPECT_EQ(well.tipX, 3);
    EXPECT_EQ(well.tipY, 4);
    EXPECT_EQ(well.labelRotation, 30);
    EXPECT_EQ(well.horizontalAlignment, VecAlign::Curved);
    EXPECT_EQ(well.verticalAlignment, VecAlign::Top);
    EXPECT_EQ(Outline(well), "1 2");
    ASSERT_EQ(reader->Values().size(), 2u);
    EXPECT_EQ(reader->Values()[0], TVariant::Real(12.5)); // the column found whatever its case
    EXPECT_EQ(reader->Values()[1], TVariant::Text("Smith"));

    // A record without data items gives every column its default, not the values before.
    ASSERT_TRUE(reader->ReadNextObject());
    EXPECT_EQ(well.GetKind(), VecKind::Line);
    EXPECT_EQ(well.GetCaption(), "Lane");
    EXPECT_EQ(well.horizontalAlignment, VecAlign::Centre); // an unknown word leaves it
    EXPECT_EQ(well.GetIdText(), "8");
    EXPECT_EQ(well.MaxX(), 3);
    EXPECT_EQ(VarToText(reader->Values()[1]), "nobody");
    // height was declared without a default, so null and 0 are both accepted; what must not show
    // is the 12.5 of the first record.
    EXPECT_TRUE(reader->Values()[0].IsNull() || VarToReal(reader->Values()[0]) == 0);

    ASSERT_TRUE(reader->ReadNextObject());
    EXPECT_EQ(well.GetKind(), VecKind::Text);
    EXPECT_EQ(well.GetCaption(), "Hi");
    EXPECT_EQ(well.labelRotation, 30);
    EXPECT_EQ(well.textHeight, 2.5);
    EXPECT_FALSE(reader->ReadNextObject());
}

// Edges 10 to 13 and the rings 100 (10, -11) and 101 (12, 13).
std::string EdgesAndRings() {
    // Edge 10 runs 0 0, 10 0, 10 10 and edge 11 also starts at 0 0, so ring 100 names it as -11 to
    // walk it backwards: 10 10, 0 10, 0 0. Edges 12 and 13 already meet head to tail and need no
    // minus. The edges come before the rings because a ring is built from edges already read.
    std::string file;
    file += NewRecord(2, {0, 0, 10, 10}, 10, "", Points({{0, 0}, {10, 0}, {10, 10}}));
    file += NewRecord(2, {0, 0, 10, 10}, 11, "", Points({{0, 0}, {0, 10}, {10, 10}}));
    file += NewRecord(2, {2, 2, 4, 4}, 12, "", Points({{2, 2}, {2, 4}, {4, 4}}));
    file += NewRecord(2, {2, 2, 4, 4}, 13, "", Points({{4, 4}, {4, 2}, {2, 2}}));
    file += NewRecord(5, {0, 0, 10, 10}, 100, "", Ids({10, -11}, true));
    file += NewRecord(5, {2, 2, 4, 4}, 101, "", Ids({12, 13}, true));
    return file;
}

TEST(NewerDrawingReader, BuildsPolygonsFromSharedEdges) {
    testsupport::TempFolder folder;
    std::string file = FileHeaderRecord() + EdgesAndRings();
    file += NewRecord(52, {0, 0, 10, 10}, 200, Tree({"object=caption=Field"}), Ids({100, 101}, false));
    // A polygon whose edge comes after it is passed over; the reading goes on.
    file += NewRecord(5, {0, 0, 1, 1}, 102, "", Ids({14}, true));
    // Ring 102 needs edge 14, which is only written in the next record, so polygon 201 must not
    // appear among the outlines although edge 14 itself does.
    file += NewRecord(52, {0, 0, 1, 1}, 201, "", Ids({102}, false));
    file += NewRecord(2, {0, 0, 1, 1}, 14, "", Points({{0, 0}, {1, 1}}));
    file += NewRecord(1, {7, 7, 7, 7}, 300, "", Points({{7, 7}}, false));
    auto reader = av_Dra::Tdra::CreateReader(folder.write("edges.dra", file));

    std::vector<std::string> outlines;
    while (reader->ReadNextObject()) {
        TvecObject& object = reader->Object();
        if (object.GetId() == 200) {
            EXPECT_EQ(object.GetKind(), VecKind::Polygon);
            EXPECT_EQ(object.GetCaption(), "Field");
            EXPECT_EQ(object.ChainCount(), 2);
            // Recompute comes before Area is asked. The outer ring covers 10 x 10 = 100 and the
            // hole 2 x 2 = 4, which leaves 96.
            object.Recompute();
            EXPECT_DOUBLE_EQ(object.Area(), 100 - 4);
        }
        outlines.push_back(std::to_string(object.GetId()) + ": " + Outline(object));
    }
    // Joined edges share their meeting point once: two edges of 3 vertices give a ring of 3 + 3 -
    // 1 = 5. Rings 100 to 102 are building material and are not given as objects, while their
    // edges are.
    EXPECT_EQ(outlines, (std::vector<std::string>{"10: 0 0, 10 0, 10 10", "11: 0 0, 0 10, 10 10",
                                                  "12: 2 2, 2 4, 4 4", "13: 4 4, 4 2, 2 2",
                                                  "200: 0 0, 10 0, 10 10, 0 10, 0 0; 2 2, 2 4, 4 4, 4 2, 2 2",
                                                  "14: 0 0, 1 1", "300: 7 7"}));
}

TEST(NewerDrawingReader, BoxPassesOverRecordsButKeepsTheirEdges) {
    testsupport::TempFolder folder;
    std::string file = FileHeaderRecord() + EdgesAndRings();
    file += NewRecord(1, {50, 50, 50, 50}, 1, "", Points({{50, 50}}, false));
    file += NewRecord(1, {60, 60, 60, 60}, 2, "", Points({{60, 60}}, false));
    file += NewRecord(1, {5, 5, 5, 5}, 3, "", Points({{5, 5}}, false));
    file += NewRecord(52, {0, 0, 10, 10}, 200, "", Ids({100, 101}, false));
    // A box that only touches the point at 5, 5 takes it: edges are included.
    auto reader = av_Dra::Tdra::CreateReader(folder.write("box.dra", file));
    // Edges 10 and 11 reach from 0 to 10 and overlap the box; 12 and 13 end at 4 and are not
    // given. Polygon 200 still needs them for its hole, so the reader has to keep the points of
    // edges it passes over.
    EXPECT_EQ(IdsRead(*reader, 5, 5, 9, 9), (std::vector<int32_t>{10, 11, 3, 200}));
    // The edges of a polygon lie outside the box, yet it is built.
    auto again = av_Dra::Tdra::CreateReader(folder.file("box.dra"));
    EXPECT_EQ(IdsRead(*again, 4.5, 4.5, 9, 9), (std::vector<int32_t>{10, 11, 3, 200}));
    auto all = av_Dra::Tdra::CreateReader(folder.file("box.dra"));
    // Four edges, three points and one polygon make 8; the two rings are not counted.
    EXPECT_EQ(IdsRead(*all, 3, 0, 3, 100).size(), 8u); // x1 equal to x2: no box
}

TEST(NewerDrawingReader, RastersAndGridsAreLocatedAndPassedBy) {
    testsupport::TempFolder folder;
    DrawingBytes raster;
    // Width 3, height 2, 8 bits and a row length of 4: a row has 3 bytes of pixels padded to 4, so
    // two rows fill the 8 letters.
    raster.i32(3).i32(2).i32(8).i32(4).text("abcdefgh");
    DrawingBytes grid;
    grid.i32(2).i32(2).i32(-2).text("VALUE!!!").zeros(8);
    DrawingBytes badRaster;
    badRaster.i32(100).i32(100).i32(8).i32(100); // rows the record does not hold
    std::string file = FileHeaderRecord();
    file += NewRecord(60, {0, 0, 3, 2}, 1, Tree({"object=caption=Photo"}), raster.bytes);
    file += NewRecord(61, {0, 0, 2, 2}, 2, "", grid.bytes);
    file += NewRecord(60, {0, 0, 3, 2}, 3, "", badRaster.bytes);
    file += NewRecord(2, {0, 0, 1, 1}, 4, "", Points({{0, 0}, {1, 1}}));
    const std::string path = folder.write("raster.dra", file);
    auto reader = av_Dra::Tdra::CreateReader(path);

    ASSERT_TRUE(reader->ReadNextObject());
    const TvecRaster& picture = reader->Object().raster;
    EXPECT_EQ(reader->Object().GetKind(), VecKind::Raster);
    EXPECT_EQ(picture.width, 3);
    EXPECT_EQ(picture.height, 2);
    EXPECT_EQ(picture.bitsPerPixel, 8);
    EXPECT_EQ(picture.rowLength, 4);
    EXPECT_EQ(reader->Object().MaxX(), 3); // the record's extent
    EXPECT_GE(picture.bitmapFile, 0);
    // bitmapPosition counts from the start of the file, so it can index the string the file was
    // written from.
    EXPECT_EQ(file.substr(static_cast<size_t>(picture.bitmapPosition), 8), "abcdefgh");

    ASSERT_TRUE(reader->ReadNextObject());
    const TvecRaster& cells = reader->Object().raster;
    EXPECT_EQ(reader->Object().GetKind(), VecKind::Grid);
    EXPECT_EQ(cells.cellSize, -2);
    EXPECT_EQ(std::string(cells.gridValue.begin(), cells.gridValue.end()), "VALUE!!!");
    EXPECT_EQ(static_cast<size_t>(cells.gridPosition), file.find("VALUE!!!") + 8);

    ASSERT_TRUE(reader->ReadNextObject());
    // Raster 3 asks for 100 rows of 100 bytes from a record that ends after its four numbers. It
    // is passed over, so the line with id 4 comes next.
    EXPECT_EQ(reader->Object().GetId(), 4);
    // The line must not keep the bitmap of the raster read before it.
    EXPECT_EQ(reader->Object().raster.bitmapFile, -1);
    EXPECT_FALSE(reader->ReadNextObject());
}

TEST(NewerDrawingReader, DamagedRecordsNeitherLoopNorReadPastTheRecord) {
    testsupport::TempFolder folder;
    DrawingBytes tooMany;
    // Claims a million vertices but holds one pair of coordinates; a reader that believed the
    // count would run far past the record.
    tooMany.i32(1000000).f64(1).f64(1);
    DrawingBytes ringsTooMany;
    ringsTooMany.i32(1).i32(5).f64(0).f64(0);
    std::string file = FileHeaderRecord();
    file += NewRecord(2, {0, 0, 9, 9}, 1, "", tooMany.bytes);
    file += NewRecord(6, {0, 0, 9, 9}, 2, "", ringsTooMany.bytes);
    file += NewRecord(1, {0, 0, 9, 9}, 3, "", "short");
    file += NewRecord(1, {0, 0, 9, 9}, 4, "", Points({{3, 3}}, false));
    std::string lying = NewRecord(1, {0, 0, 9, 9}, 5, "abc", Points({{3, 3}}, false));
    lying[44] = 100; // a text longer than its record
    file += lying;
    DrawingBytes stuck;
    // Reading is expected to end at these bytes. Point 6 behind them is whole, yet its id is not
    // in the result; point 4 is, so the damage before it was only stepped over.
    stuck.i32(0).i32(1).zeros(40);
    file += stuck.bytes;
    file += NewRecord(1, {0, 0, 9, 9}, 6, "", Points({{3, 3}}, false));
    auto reader = av_Dra::Tdra::CreateReader(folder.write("bad.dra", file));
    EXPECT_EQ(IdsRead(*reader, 0, 0, 0, 0), (std::vector<int32_t>{4}));

    // A ring that names one edge again and again cannot grow a polygon without end.
    std::string loops =
        FileHeaderRecord() + NewRecord(2, {0, 0, 1, 1}, 1, "", Points({{0, 0}, {1, 1}, {0, 1}}));
    DrawingBytes ring;
    ring.i32(0).i32(400);
    for (int i = 0; i < 400; ++i)
        ring.i32(i % 2 ? 1 : -1);
    loops += NewRecord(5, {0, 0, 1, 1}, 9, "", ring.bytes);
    DrawingBytes polygon;
    polygon.i32(300);
    for (int i = 0; i < 300; ++i)
        polygon.i32(9);
    loops += NewRecord(52, {0, 0, 1, 1}, 10, "", polygon.bytes);
    auto repeated = av_Dra::Tdra::CreateReader(folder.write("repeat.dra", loops));
    EXPECT_EQ(IdsRead(*repeated, 0, 0, 0, 0), (std::vector<int32_t>{1}));
}

TEST(NewerDrawingReader, OldVariantFilesGoThroughTheDelegate) {
    testsupport::TempFolder folder;
    const std::string path = folder.file("old.dra");
    {
        draFileRecPtr rec;
        ASSERT_TRUE(CreateDrawingFile(rec, path));
        auto line = ObjectFromText(ObjectLine, "0 0, 5 5");
        SetObjectString(line->name, "Lane");
        SetObjectString(line->id, "L1");
        line->styleNumber = 300;
        line->labelDx = 1;
        line->labelDy = 2;
        line->placement = 3;
        WriteDrawingObject(rec.get(), line.get());
        auto text = ObjectFromText(ObjectText, "1 1");
        SetObjectString(text->name, "Hi");
        // params holds the height as a 6-byte real in bytes 0 to 5 and the angle in tenths of a
        // degree behind it, low byte first: 44 + 1 x 256 = 300.
        Real48(2.5).ToBytes(text->params.data());
        text->params[6] = 44; // 30 degrees
        text->params[7] = 1;
        WriteDrawingObject(rec.get(), text.get());
        CloseDrawingFile(rec);
    }
    auto reader = av_Dra::Tdra::CreateReader(path);
    ASSERT_TRUE(reader->IsOldVariant());
    EXPECT_EQ(reader->fileMaxX, 5);
    TvecObject object;
    // A value that neither record contains, set to see whether reading writes the tip.
    object.tipX = 99;
    ASSERT_TRUE(reader->ReadNextInto(object));
    EXPECT_EQ(object.GetKind(), VecKind::Line);
    EXPECT_EQ(object.GetCaption(), "Lane");
    EXPECT_EQ(object.GetIdText(), "L1");
    EXPECT_EQ(object.baseNumber, 300);
    EXPECT_EQ(object.labelX, 1);
    EXPECT_EQ(object.labelY, 2);
    EXPECT_EQ(object.tipX, 99); // placement 3 (stretch) keeps the tip
    EXPECT_EQ(object.horizontalAlignment, VecAlign::Stretch);
    EXPECT_EQ(Outline(object), "0 0, 5 5");
    // The position is where the record just read starts: straight after the 24 bytes of the file
    // header.
    EXPECT_EQ(reader->RecordPosition(), 24);

    ASSERT_TRUE(reader->ReadNextInto(object));
    EXPECT_EQ(object.GetKind(), VecKind::Text);
    EXPECT_EQ(object.textHeight, 2.5);
    EXPECT_EQ(object.labelRotation, 30);
    // The text does replace the tip: the 99 that the line left alone is now the label's x.
    EXPECT_EQ(object.tipX, object.labelX);
    EXPECT_FALSE(reader->ReadNextInto(object));

    // A file of neither variant, and a missing one, read as empty.
    auto neither = av_Dra::Tdra::CreateReader(folder.write("text.dra", "just some text, not a drawing"));
    EXPECT_FALSE(neither->IsOldVariant() || neither->IsNewerVariant());
    EXPECT_FALSE(neither->ReadNextObject());
    EXPECT_FALSE(av_Dra::Tdra::CreateReader(folder.file("missing.dra"))->ReadNextObject());
}

// Kind, name, id, style number and vertex count of each object the drawing reader gives.
std::vector<std::string> OldSummaries(const std::string& path) {
    std::vector<std::string> summaries;
    draFileRecPtr rec;
    auto obj = NewObjectRecord();
    // One object record is reused for the whole loop, so each summary is built before the next
    // read overwrites it. If the file does not open, the loop does not run and the list stays
    // empty.
    for (bool open = OpenDrawingFile(rec, path); open && ReadDrawingObject(rec.get(), obj.get());)
        summaries.push_back(std::to_string(obj->kind) + " " + GetObjectString(obj->name) + "/" +
                            GetObjectString(obj->id) + " style " + std::to_string(obj->styleNumber) + ", " +
                            std::to_string(obj->count) + " vertices");
    CloseDrawingFile(rec);
    return summaries;
}

// Covers the different outcomes of a conversion: objects that carry over, rings that are merged
// into their polygon, and a raster that is dropped. The same bytes are rebuilt on each call, so
// tests compare a file with a fresh ConvertibleFile() to show that it was not touched.
std::string ConvertibleFile() {
    std::string file = FileHeaderRecord() + EdgesAndRings();
    file +=
        NewRecord(52, {0, 0, 10, 10}, 200, Tree({"object=caption=Field,feature=42"}), Ids({100, 101}, false));
    file += NewRecord(20, {5, 5, 6, 5}, 30,
                      Tree({"object=caption=Hi", "label=rotation=30,hjustify=right", "text=height=2.5"}),
                      Points({{5, 5}}));
    DrawingBytes raster;
    raster.i32(1).i32(1).i32(8).i32(4).zeros(4);
    file += NewRecord(60, {0, 0, 1, 1}, 50, "", raster.bytes);
    file += NewRecord(1, {1, 2, 1, 2}, 1, Tree({"object=caption=P1,id=W9"}), Points({{1, 2}}, false));
    return file;
}

TEST(NewerDrawingReader, ConvertsTheNewerVariantToTheOld) {
    testsupport::TempFolder folder;
    const std::string source = folder.write("new.dra", ConvertibleFile());
    const std::string target = folder.write("old.dra", "previous");
    // In the result names fall back to the record number (10/10), a text's id to its name (Hi/Hi),
    // feature=42 becomes style 42, and the polygon counts both rings, 5 + 5 = 10 vertices.
    ASSERT_TRUE(av_Dra::Tdra::ConvertToOld(source, target));
    // Four edges, the polygon, the text and the point; the raster has no place in the old variant.
    EXPECT_EQ(OldSummaries(target),
              (std::vector<std::string>{"1 10/10 style 0, 3 vertices", "1 11/11 style 0, 3 vertices",
                                        "1 12/12 style 0, 3 vertices", "1 13/13 style 0, 3 vertices",
                                        "2 Field/200 style 42, 10 vertices", "4 Hi/Hi style 0, 1 vertices",
                                        "3 P1/W9 style 0, 1 vertices"}));
    draFileRecPtr rec;
    ASSERT_TRUE(OpenDrawingFile(rec, target));
    auto text = NewObjectRecord();
    // The text is the sixth object, behind four edges and the polygon; the loop leaves it in text.
    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE(ReadDrawingObject(rec.get(), text.get()));
    EXPECT_EQ(DecodeReal48(text->params.data()), 2.5L);
    EXPECT_EQ(text->params[6] | text->params[7] << 8, 300);
    EXPECT_EQ(text->placement, 2);
    CloseDrawingFile(rec);
    EXPECT_EQ(folder.read("new.dra"), ConvertibleFile());

    // Equal paths: the file is rewritten in place and nothing is left beside it.
    ASSERT_TRUE(av_Dra::Tdra::ConvertToOld(source, source));
    // old.dra was made from the same source through the other path, so converting in place must
    // give the same bytes.
    EXPECT_EQ(folder.read("new.dra"), folder.read("old.dra"));
    EXPECT_EQ(folder.read("new.drx"), "");

    // An old-variant source is copied as it stands, so no kind is lost.
    const std::string copy = folder.file("copy.dra");
    ASSERT_TRUE(av_Dra::Tdra::ConvertToOld(target, copy));
    EXPECT_EQ(folder.read("copy.dra"), folder.read("old.dra"));
    EXPECT_TRUE(av_Dra::Tdra::ConvertToOld(copy, copy));
    EXPECT_EQ(folder.read("copy.dra"), folder.read("old.dra"));
}

// Failures in three places: a source that is no drawing, a source that does not exist and a target
// that cannot be created. In each case the files that do exist must keep their bytes.
TEST(NewerDrawingReader, FailedConversionsLeaveBothFiles) {
    testsupport::TempFolder folder;
    const std::string neither = folder.write("neither.dra", "not a drawing");
    const std::string target = folder.write("target.dra", "keep me");
    EXPECT_FALSE(av_Dra::Tdra::ConvertToOld(neither, target));
    EXPECT_FALSE(av_Dra::Tdra::ConvertToOld(folder.file("missing.dra"), target));
    EXPECT_EQ(folder.read("target.dra"), "keep me");
    EXPECT_EQ(folder.read("neither.dra"), "not a drawing");
    const std::string source = folder.write("new.dra", ConvertibleFile());
    EXPECT_FALSE(av_Dra::Tdra::ConvertToOld(source, folder.file("no/folder/out.dra")));
    EXPECT_EQ(folder.read("new.dra"), ConvertibleFile());
}

} // namespace
