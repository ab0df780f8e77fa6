// SPDX-License-Identifier: GPL-3.0-or-later
#include "vector/av_OldDRA.h"

#include "DrawingBytes.h"
#include "ObjectText.h"
#include "tests/support/TempFolder.h"
#include "vector/av_base.h"
#include "vector/bReadDRA.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Checks ToldDra as writer and reader of the older drawing format, largely against a second
// implementation, the draFileRec functions. WriteOne hands a Written description to a writer
// through a shapeRec that the writer only points to; the bytes on disk are compared with records
// assembled by hand from RecordHeader and DrawingBytes, then read back. Other tests go the
// opposite way and let ToldDra read what the draFileRec functions wrote, or damaged bytes. A
// writer completes its file when destroyed, which is why writers sit in blocks that close before
// the file is read.
std::string FileHeader(int minX, int minY, int maxX, int maxY, int count) {
    DrawingBytes header;
    // 1 + 1 + 4 + 4 x 4 + 2 = 24 bytes, which is also the value of the length field. The extent is
    // in hundredths and the last field counts the records.
    header.u8(240).u8(8).i32(24).i32(minX).i32(minY).i32(maxX).i32(maxY).u16(count);
    return header.bytes;
}

// Same 24-byte shape as the file header, with the record kind as second byte. The length covers
// this header plus the payload, and the vertex offset counts from the end of the header.
std::string RecordHeader(int kind, int length, int minX, int minY, int maxX, int maxY, int vertexOffset) {
    DrawingBytes header;
    header.u8(240).u8(kind).i32(length).i32(minX).i32(minY).i32(maxX).i32(maxY).u16(vertexOffset);
    return header.bytes;
}

// What an owner gives the writer for one record.
struct Written {
    int32_t kind;
    TpolyXyValues chains;
    double minX, minY, maxX, maxY; // as the owner leaves the extent
    // An empty id is written as the name, and if both are empty each becomes the geometry's
    // numeric id. The cases fill this struct by position, so a field inserted in the middle shifts
    // the values behind it.
    std::string name, id;
    int32_t style;
    int32_t alignment = VecAlign::Centre;
    double labelDx = 0, labelDy = 0, rotation = 0, textHeight = 0;
    std::array<uint8_t, 4> noteParameters{};
};

// Writes one object the way an owner does: fill the writer's fields, point it at the geometry,
// then call WriteObject. The geometry is a local, so the pointer has to be cleared before it goes
// out of scope; the writer outlives this call.
void WriteOne(ToldDra& writer, const Written& w) {
    shapeRec geometry;
    geometry.kind = w.kind;
    geometry.id = 5;
    geometry.chains = w.chains;
    geometry.minX = w.minX;
    geometry.minY = w.minY;
    geometry.maxX = w.maxX;
    geometry.maxY = w.maxY;
    writer.geometry = &geometry;
    writer.name = w.name;
    writer.id = w.id;
    writer.styleNumber = w.style;
    writer.labelDx = w.labelDx;
    writer.labelDy = w.labelDy;
    writer.rotation = w.rotation;
    writer.textHeight = w.textHeight;
    writer.noteParameters = w.noteParameters;
    writer.SetAlignment(w.alignment);
    ASSERT_TRUE(writer.WriteObject());
    writer.geometry = nullptr;
}

struct GoldenCase {
    const char* label;
    Written object;
    std::function<std::string()> record;
    // What the old-variant reader gives back.
    uint8_t readKind;
    int readPlacement;
};

// Called afresh for the count, the test names and the test body, so the order must stay fixed: a
// test knows its case only by index.
std::vector<GoldenCase> GoldenCases() {
    return {
        {"PointRecordHoldsOneVertexAndTheLabel",
         {VecKind::Point, {{{5, 6}}}, 5, 6, 5, 6, "well", "W", 7},
         [] {
             DrawingBytes r;
             r.bytes = RecordHeader(3, 69, 500, 600, 501, 601, 19);
             // Point payload before the vertex: 1 + 1 + 4 + 4 + 1 + 5 + 2 + 1 = 19, the vertex
             // offset. A vertex and the label block take 13 bytes each, so the length is 24 + 19 +
             // 13 + 13 = 69.
             r.u8(254).u8(0).i32(7).zeros(4).u8(1).shortName("well").shortName("W").u8(0);
             r.vertex(5, 6, 16).label(0, 0, 0, 1, 100);
             return r.bytes;
         },
         ObjectPoint,
         1},
        {"LineRecordTakesTheExtentOfItsPoints",
         {VecKind::Line, {{{1, 2}, {3, 4}}}, 0, 0, 0, 0, "road", "R1", 300, VecAlign::Right, 1.5, -2, 45},
         [] {
             DrawingBytes r;
             // The case gives 0 for the whole extent, yet the record must hold the one of the
             // points. The upper bounds are one hundredth larger: x = 3 becomes 3 x 100 + 1 = 301.
             r.bytes = RecordHeader(1, 82, 100, 200, 301, 401, 19);
             r.u8(254).u8(0).i32(300).zeros(4).shortName("road").shortName("R1").u8(0);
             // The label offset is stored in hundredths and its angle in tenths: 1.5 gives 150, -2
             // gives -200 and 45 degrees give 450. The 2 is the placement for Right.
             r.vertex(1, 2, 16).vertex(3, 4, 16).label(150, -200, 450, 2, 100);
             return r.bytes;
         },
         ObjectLine,
         2},
        {"PolygonRecordIsKindTwo",
         {VecKind::Polygon,
          {{{0, 0}, {0, 1}, {1, 1}, {0, 0}}},
          0,
          0,
          0,
          0,
          "lake",
          "L",
          2,
          VecAlign::Stretch},
         [] {
             DrawingBytes r;
             r.bytes = RecordHeader(2, 107, 0, 0, 101, 101, 18);
             r.u8(254).u8(0).i32(2).zeros(4).shortName("lake").shortName("L").u8(0);
             // In a single chain flag 16 marks both ends and 0 the vertices between them.
             r.vertex(0, 0, 16).vertex(0, 1, 0).vertex(1, 1, 0).vertex(0, 0, 16).label(0, 0, 0, 3, 100);
             return r.bytes;
         },
         ObjectPolygon,
         3},
        {"TextRecordCarriesHeightAndAngle",
         {VecKind::Text, {{{5, 5}, {6, 5}}}, 5, 5, 6, 5, "Hi", "", 4, VecAlign::Left, 0, 0, 30, 2.5},
         [] {
             DrawingBytes r;
             // A text has no id field and no label block: 24 + 14 + 2 x 13 = 64. Height and angle
             // stand before the name.
             r.bytes = RecordHeader(4, 64, 500, 500, 601, 501, 14);
             r.u8(4).u8(0).u8(0).r6(2.5).u16(300).shortName("Hi");
             r.vertex(5, 5, 16).vertex(6, 5, 16);
             return r.bytes;
         },
         ObjectText,
         0},
        {"ArrowRecordKeepsTheLowStyleByte",
         {VecKind::Arrow, {{{0, 0}, {2, 2}}}, 0, 0, 2, 2, "A", "", 300},
         [] {
             DrawingBytes r;
             r.bytes = RecordHeader(5, 55, 0, 0, 201, 201, 5);
             // The style has a single byte here: 300 & 0xFF = 300 - 256 = 44.
             r.u8(44).u8(0).u8(0).shortName("A").vertex(0, 0, 16).vertex(2, 2, 16);
             return r.bytes;
         },
         ObjectArrow,
         0},
        {"NoteRecordHasNoReservedByte",
         {VecKind::Note, {{{1, 1}}}, 1, 1, 1, 1, "note", "N", 9, VecAlign::Centre, 0, 0, 0, 0, {1, 2, 3, 4}},
         [] {
             DrawingBytes r;
             r.bytes = RecordHeader(12, 55, 100, 100, 101, 101, 18);
             r.u8(9).u8(0).u8(1).u8(2).u8(3).u8(4).zeros(5).shortName("note").shortName("N");
             r.vertex(1, 1, 16);
             return r.bytes;
         },
         ObjectNote,
         0},
    };
}

class OldDraGolden : public ::testing::TestWithParam<size_t> {};

TEST_P(OldDraGolden, WritesTheLayoutThatTheDrawingReaderReadsBack) {
    const GoldenCase c = GoldenCases()[GetParam()];
    testsupport::TempFolder folder;
    const std::string path = folder.file("golden.dra");
    {
        auto writer = ToldDra::CreateWriter(path);
        ASSERT_TRUE(writer->IsOpen());
        WriteOne(*writer, c.object);
    }
    const std::string record = c.record();
    const std::string bytes = folder.read("golden.dra");
    ASSERT_EQ(bytes.size(), 24 + record.size());
    EXPECT_EQ(bytes.substr(24), record);
    // The file header takes the extent of the points.
    EXPECT_EQ(bytes.substr(6, 4), record.substr(6, 4));

    draFileRecPtr rec;
    ASSERT_TRUE(OpenDrawingFile(rec, path));
    auto obj = NewObjectRecord();
    ASSERT_TRUE(ReadDrawingObject(rec.get(), obj.get()));
    EXPECT_EQ(obj->kind, c.readKind);
    EXPECT_EQ(GetObjectString(obj->name), c.object.name);
    EXPECT_EQ(GetObjectString(obj->id), c.object.id.empty() ? c.object.name : c.object.id);
    // Point, line and polygon have room for the full style number; the other kinds keep the low
    // byte.
    EXPECT_EQ(obj->styleNumber,
              c.readKind == ObjectPoint || c.readKind == ObjectLine || c.readKind == ObjectPolygon
                  ? c.object.style
                  : c.object.style & 0xFF);
    if (c.readKind == ObjectText) {
        EXPECT_EQ(DecodeReal48(obj->params.data()), 2.5L);
        EXPECT_EQ(obj->params[6] | obj->params[7] << 8, 300);
    } else {
        EXPECT_EQ(obj->placement, c.readPlacement);
        // Offsets survive only to hundredths, so the expected value is rounded the same way before
        // the comparison.
        EXPECT_EQ(static_cast<long double>(obj->labelDx), std::nearbyint(c.object.labelDx * 100) / 100.0L);
    }
    size_t points = 0;
    for (const Txyvalues& chain : c.object.chains)
        points += chain.size();
    EXPECT_EQ(static_cast<size_t>(obj->count), points);
    EXPECT_FALSE(ReadDrawingObject(rec.get(), obj.get()));
    CloseDrawingFile(rec);
}

// The labels become test names, so they have to be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(EachKind, OldDraGolden, ::testing::Range<size_t>(0, GoldenCases().size()),
                         [](const auto& info) { return std::string(GoldenCases()[info.param].label); });

TEST(OldDra, ChainsAreMarkedAndTheHeaderCountsTheRecords) {
    testsupport::TempFolder folder;
    const std::string path = folder.file("two.dra");
    {
        auto writer = ToldDra::CreateWriter(path);
        WriteOne(*writer,
                 {VecKind::Line, {{{0, 0}, {1, 0}, {2, 0}}, {{5, 5}, {9, 8}}}, 0, 0, 0, 0, "", "", 1});
        // Empty id and name: both become the numeric id.
        EXPECT_EQ(writer->id, "5");
        EXPECT_EQ(writer->name, "5");
        WriteOne(*writer, {VecKind::Point, {{{-3, 4}}}, -3, 4, -3, 4, "p", "q", 2});
        // A kind the file cannot hold, and a geometry without points, write nothing.
        shapeRec raster;
        raster.kind = VecKind::Raster;
        raster.chains = {{{0, 0}}};
        writer->geometry = &raster;
        EXPECT_FALSE(writer->WriteObject());
        shapeRec empty;
        empty.kind = VecKind::Line;
        writer->geometry = &empty;
        EXPECT_FALSE(writer->WriteObject());
        EXPECT_EQ(writer->recordsWritten, 2);
    }
    // Joint extent of both records in hundredths: lowest x -3 gives -300, highest x 9 gives 901
    // and highest y 8 gives 801. The count is 2 because refused objects do not add to it.
    EXPECT_EQ(folder.read("two.dra").substr(0, 24), FileHeader(-300, 0, 901, 801, 2));

    draFileRecPtr rec;
    ASSERT_TRUE(OpenDrawingFile(rec, path));
    auto obj = NewObjectRecord();
    ASSERT_TRUE(ReadDrawingObject(rec.get(), obj.get()));
    std::vector<int> flags;
    for (const auto& vertex : VerticesOf(*obj))
        flags.push_back(vertex.flag);
    // 144 = 128 + 16 closes a chain that another one follows. The first chain of three vertices is
    // 16, 0, 144, and the second of two is 16, 16.
    EXPECT_EQ(flags, (std::vector<int>{16, 0, 144, 16, 16}));
    CloseDrawingFile(rec);

    // Read back by ToldDra itself: two chains, the ids by record sequence.
    auto reader = ToldDra::CreateReader(path);
    // The caller owns the geometry and the reader fills it through the pointer, so it has to live
    // as long as the reading goes on.
    shapeRec geometry;
    reader->geometry = &geometry;
    ASSERT_TRUE(reader->ReadObject(0, 0, 0, 0));
    EXPECT_EQ(geometry.chains.size(), 2u);
    EXPECT_EQ(geometry.chains[1].size(), 2u);
    // The numeric id counts records from 0; the 5 given when writing comes back only as text.
    EXPECT_EQ(geometry.id, 0);
    EXPECT_EQ(reader->name, "5");
    ASSERT_TRUE(reader->ReadObject(0, 0, 0, 0));
    EXPECT_EQ(geometry.kind, VecKind::Point);
    EXPECT_EQ(geometry.id, 1);
    EXPECT_EQ(reader->id, "q");
    EXPECT_FALSE(reader->ReadObject(0, 0, 0, 0));
    EXPECT_DOUBLE_EQ(reader->fileMaxX, 9.01);
}

TEST(OldDra, WriterWithoutRecordsLeavesTheProvisionalHeader) {
    testsupport::TempFolder folder;
    // The writer is a temporary and is destroyed at the end of this statement, which completes the
    // file.
    ToldDra::CreateWriter(folder.file("empty.dra"));
    EXPECT_EQ(folder.read("empty.dra"), FileHeader(0, 0, 1, 1, 0));
}

TEST(OldDra, FileIsPutInPlaceOnlyWhenFinished) {
    testsupport::TempFolder folder;
    const std::string path = folder.write("keep.dra", "old content");
    {
        auto writer = ToldDra::CreateWriter(path);
        WriteOne(*writer, {VecKind::Point, {{{1, 1}}}, 1, 1, 1, 1, "a", "b", 0});
        EXPECT_EQ(folder.read("keep.dra"), "old content");
        // Without Discard the destructor would put the new file in place at the end of the block.
        writer->Discard();
    }
    EXPECT_EQ(folder.read("keep.dra"), "old content");
    {
        auto writer = ToldDra::CreateWriter(path);
        WriteOne(*writer, {VecKind::Point, {{{1, 1}}}, 1, 1, 1, 1, "a", "b", 0});
        EXPECT_TRUE(writer->Finish());
    }
    EXPECT_EQ(folder.read("keep.dra").size(), 24u + 66u);
    EXPECT_FALSE(ToldDra::CreateWriter(folder.file("no/such/folder/x.dra"))->IsOpen());
}

TEST(OldDra, PlacementAndAlignment) {
    auto writer = ToldDra::CreateReader("");
    // Several placements share one alignment, so going there and back is not exact: 5 and 6 both
    // give 64, but 64 returns 5.
    const std::pair<int, int> placements[] = {{0, 0}, {1, 6},  {2, 2},  {3, 32},
                                              {4, 6}, {5, 64}, {6, 64}, {7, 6}};
    for (const auto& [placement, alignment] : placements) {
        writer->placement = static_cast<uint8_t>(placement);
        EXPECT_EQ(writer->Alignment(), alignment) << placement;
    }
    // 24 is not among the alignments that the placements above give, and it falls back to
    // placement 1.
    const std::pair<int, int> alignments[] = {{0, 0}, {2, 2}, {6, 1}, {32, 3}, {64, 5}, {24, 1}};
    for (const auto& [alignment, placement] : alignments) {
        writer->SetAlignment(alignment);
        EXPECT_EQ(writer->placement, placement) << alignment;
    }
    writer->SetAlignment(VecAlign::Curved);
    EXPECT_EQ(writer->Alignment(), VecAlign::Curved);
}

// Objects as the writer of the old generation stores them.
std::string WriteWithDrawingWriter(testsupport::TempFolder& folder, std::vector<gobRecPtr> objects) {
    const std::string path = folder.file("old.dra");
    draFileRecPtr rec;
    EXPECT_TRUE(CreateDrawingFile(rec, path));
    for (auto& obj : objects)
        EXPECT_TRUE(WriteDrawingObject(rec.get(), obj.get()));
    CloseDrawingFile(rec);
    return path;
}

gobRecPtr Named(gobRecPtr obj, const std::string& name, const std::string& id, int32_t style) {
    SetObjectString(obj->name, name);
    SetObjectString(obj->id, id);
    obj->styleNumber = style;
    return obj;
}

TEST(OldDra, ReadsWhatTheDrawingWriterWrites) {
    testsupport::TempFolder folder;
    std::vector<gobRecPtr> objects;
    auto road = Named(ObjectFromText(ObjectLine, "0 0, 10 0; 20 0, 30 5"), "road", "r", 300);
    road->labelDx = 2.5;
    road->angle = 450;
    road->placement = 2;
    objects.push_back(std::move(road));
    objects.push_back(Named(ObjectFromText(ObjectPoint, "7 8"), "well", "w", 3));
    auto text = Named(ObjectFromText(ObjectText, "1 1, 4 1"), "Hello", "", 2);
    Real48(2.5).ToBytes(text->params.data());
    text->params[6] = 44; // 300 tenths
    text->params[7] = 1;
    objects.push_back(std::move(text));
    objects.push_back(Named(ObjectFromText(ObjectPolygonApart, "0 0, 0 4, 4 4, 0 0"), "apart", "", 1));
    // 260 characters do not fit the short form with its single length byte, and the own style
    // travels in the same field. The id behind it is only found if the reader steps over the field
    // by its real size.
    auto styled = Named(ObjectFromText(ObjectPolygon, "0 0, 0 2, 2 2, 0 0"), std::string(260, 's'), "st", 12);
    styled->ownStyle = std::make_unique<StyleRecordBytes>();
    objects.push_back(std::move(styled));
    objects.push_back(Named(ObjectFromText(ObjectLine, "0 0, 1 1"), std::string(251, 'n'), "after", 1));
    objects.push_back(Named(ObjectFromText(ObjectNote, "3 3"), "memo", "m", 4));
    const std::string path = WriteWithDrawingWriter(folder, std::move(objects));

    auto reader = ToldDra::CreateReader(path);
    shapeRec geometry;
    reader->geometry = &geometry;
    ASSERT_TRUE(reader->ReadObject(0, 0, 0, 0));
    EXPECT_EQ(geometry.kind, VecKind::Line);
    ASSERT_EQ(geometry.chains.size(), 2u);
    EXPECT_EQ(geometry.chains[1][1].y, 5);
    EXPECT_EQ(reader->name, "road");
    EXPECT_EQ(reader->id, "r");
    EXPECT_EQ(reader->styleNumber, 300);
    EXPECT_EQ(reader->labelDx, 2.5);
    EXPECT_EQ(reader->rotation, 45);
    EXPECT_EQ(reader->Alignment(), VecAlign::Right);

    ASSERT_TRUE(reader->ReadObject(0, 0, 0, 0));
    EXPECT_EQ(geometry.kind, VecKind::Point);
    ASSERT_EQ(geometry.chains.size(), 1u);
    ASSERT_EQ(geometry.chains[0].size(), 1u);
    EXPECT_EQ(geometry.chains[0][0].x, 7);
    EXPECT_EQ(geometry.chains[0][0].y, 8);
    EXPECT_EQ(reader->styleNumber, 3);

    ASSERT_TRUE(reader->ReadObject(0, 0, 0, 0));
    EXPECT_EQ(geometry.kind, VecKind::Text);
    EXPECT_EQ(reader->name, "Hello");
    EXPECT_EQ(reader->textHeight, 2.5);
    EXPECT_EQ(reader->rotation, 30);
    EXPECT_EQ(geometry.chains[0].size(), 2u);

    // The polygon of kind 6 is stored as kind 2 and read as a polygon.
    ASSERT_TRUE(reader->ReadObject(0, 0, 0, 0));
    EXPECT_EQ(geometry.kind, VecKind::Polygon);
    EXPECT_EQ(reader->name, "apart");

    // An own style in the long field: the name whole, the style number from the style, the id
    // found after the field.
    ASSERT_TRUE(reader->ReadObject(0, 0, 0, 0));
    EXPECT_EQ(reader->name, std::string(260, 's'));
    EXPECT_EQ(reader->styleNumber, 12);
    EXPECT_EQ(reader->id, "st");
    ASSERT_TRUE(reader->ReadObject(0, 0, 0, 0));
    EXPECT_EQ(reader->name, std::string(251, 'n'));
    EXPECT_EQ(reader->id, "after");

    ASSERT_TRUE(reader->ReadObject(0, 0, 0, 0));
    EXPECT_EQ(geometry.kind, VecKind::Note);
    EXPECT_EQ(reader->name, "memo");
    EXPECT_EQ(reader->id, "m");
    EXPECT_FALSE(reader->ReadObject(0, 0, 0, 0));
    EXPECT_EQ(reader->recordsRead, 7);
}

TEST(OldDra, LongNamesRoundTripThroughBothReaders) {
    testsupport::TempFolder folder;
    const std::string path = folder.file("long.dra");
    const std::string longName = std::string(300, 'x') + "é";
    {
        auto writer = ToldDra::CreateWriter(path);
        WriteOne(*writer,
                 {VecKind::Line, {{{0, 0}, {1, 1}}}, 0, 0, 0, 0, longName, std::string(300, 'i'), 1});
        WriteOne(*writer, {VecKind::Text, {{{0, 0}}}, 0, 0, 0, 0, std::string(250, 't'), "", 1});
    }
    const std::string bytes = folder.read("long.dra");
    // 24 bytes of file header, 24 of record header and 10 of style fields lead to the length byte
    // of the name, where 255 marks the long form.
    EXPECT_EQ(uint8_t(bytes[24 + 24 + 10]), 255);
    draFileRecPtr rec;
    ASSERT_TRUE(OpenDrawingFile(rec, path));
    auto obj = NewObjectRecord();
    ASSERT_TRUE(ReadDrawingObject(rec.get(), obj.get()));
    EXPECT_EQ(GetObjectLongString(obj->name), longName);
    EXPECT_EQ(GetObjectString(obj->id), std::string(253, 'i')); // ids are cut to the short form
    ASSERT_TRUE(ReadDrawingObject(rec.get(), obj.get()));
    EXPECT_EQ(GetObjectString(obj->name), std::string(250, 't'));
    CloseDrawingFile(rec);

    auto reader = ToldDra::CreateReader(path);
    shapeRec geometry;
    reader->geometry = &geometry;
    ASSERT_TRUE(reader->ReadObject(0, 0, 0, 0));
    EXPECT_EQ(reader->name, longName);
    EXPECT_EQ(reader->id, std::string(253, 'i'));
}

TEST(OldDra, BoxAndDamagedRecords) {
    testsupport::TempFolder folder;
    // Builds a sound point record that the test can then damage. With a name of n letters the
    // payload before the vertex is 14 + n bytes and the record 64 + n: "in" gives 16 and 66.
    auto pointRecord = [](double x, double y, const std::string& name) {
        DrawingBytes r;
        const int cx = static_cast<int>(x * 100), cy = static_cast<int>(y * 100);
        r.bytes = RecordHeader(3, 64 + int(name.size()), cx, cy, cx + 1, cy + 1, 14 + int(name.size()));
        r.u8(5).u8(0).zeros(8).u8(1).shortName(name).shortName("").u8(0).vertex(x, y, 16).label(0, 0, 0, 1,
                                                                                                100);
        return r.bytes;
    };
    std::string file = FileHeader(0, 0, 100, 100, 5);
    file += pointRecord(1, 1, "in");
    file += pointRecord(50, 50, "out");
    // A vertex offset past its payload: passed over by its length.
    std::string bad = pointRecord(2, 2, "bad");
    // Byte 22 is the low byte of the vertex offset. For "bad" this turns 14 + 3 = 17 into 255,
    // while the whole record is only 67 bytes long.
    bad[22] = char(0xFF);
    file += bad;
    // A record kind the reader does not take.
    file += RecordHeader(14, 30, 0, 0, 0, 0, 0) + std::string(6, '\0');
    file += pointRecord(2, 3, "also in");
    // A record length running past the end of the file ends the reading.
    file += RecordHeader(3, 5000, 0, 0, 1, 1, 0) + std::string(10, '\0');
    file += pointRecord(3, 3, "never");
    const std::string path = folder.write("box.dra", file);

    auto reader = ToldDra::CreateReader(path);
    shapeRec geometry;
    reader->geometry = &geometry;
    std::vector<std::string> names;
    while (reader->ReadObject(0, 0, 10, 10))
        names.push_back(reader->name);
    // "out" fails the box, "bad" and kind 14 are passed over, and "never" is out of reach behind
    // the record whose length of 5000 overruns the file.
    EXPECT_EQ(names, (std::vector<std::string>{"in", "also in"}));
    // Once reading has ended, the geometry no longer shows the last object.
    EXPECT_EQ(geometry.kind, -1);

    // A box that only touches a record does not take it.
    auto touching = ToldDra::CreateReader(path);
    touching->geometry = &geometry;
    // The point "in" starts at 1, 1, exactly on the corner of this box. Here an edge does not
    // count, unlike in the reader of the newer variant.
    EXPECT_FALSE(touching->ReadObject(0, 0, 1, 1));

    // A record length of zero ends the reading instead of looping.
    const std::string stuck = folder.write("stuck.dra", FileHeader(0, 0, 1, 1, 1) + std::string(24, '\0'));
    auto zero = ToldDra::CreateReader(stuck);
    zero->geometry = &geometry;
    EXPECT_FALSE(zero->ReadObject(0, 0, 0, 0));

    auto missing = ToldDra::CreateReader(folder.file("missing.dra"));
    missing->geometry = &geometry;
    EXPECT_FALSE(missing->ReadObject(0, 0, 0, 0));
}

} // namespace
