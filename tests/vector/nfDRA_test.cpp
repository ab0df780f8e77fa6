// SPDX-License-Identifier: GPL-3.0-or-later
#include "vector/nfDRA.h"

#include "ObjectText.h"
#include "base/bbase.h"
#include "tests/support/TempFolder.h"
#include "vector/bReadDRA.h"

#include <gtest/gtest.h>

namespace {

// Builds the drawing that the three tests share: kinds 1, 3, 4, 5 and 12, in that order. The tests
// read records by position, so a change of order or coordinates shifts their expected values. The
// file is closed before its path is returned, so a reader opens a finished one.
std::string WriteSample(const testsupport::TempFolder& folder) {
    const std::string path = folder.file("fast.dra");
    draFileRecPtr rec;
    EXPECT_TRUE(CreateDrawingFile(rec, path));
    auto line = ObjectFromText(1, "10 20, 13 24; 20 20, 21 21");
    SetObjectString(line->name, "two parts");
    line->styleNumber = 400;
    auto point = ObjectFromText(3, "15 15");
    SetObjectString(point->name, "well");
    point->labelDx = 1.5;
    // Angles are stored in tenths of a degree: 450 is read back as 45.
    point->angle = 450;
    auto text = ObjectFromText(4, "30 30");
    SetObjectString(text->name, "caption");
    Real48(2.5).ToBytes(text->params.data());
    // A text has its height in the first six bytes of params and its angle in the next two, low
    // byte first: 44 + 1 * 256 = 300 tenths, read back as 30 degrees.
    text->params[6] = 44;
    text->params[7] = 1;
    auto arrow = ObjectFromText(5, "0 0, 1 1, 2 2");
    auto note = ObjectFromText(12, "12 22");
    for (gobRec* obj : {line.get(), point.get(), text.get(), arrow.get(), note.get()}) {
        EXPECT_TRUE(WriteDrawingObject(rec.get(), obj));
    }
    CloseDrawingFile(rec);
    return path;
}

TEST(FastDrawingReader, ReadsRecordsIntoScreenPoints) {
    testsupport::TempFolder folder;
    const std::string path = WriteSample(folder);
    nfDRA::Tdra reader;
    ASSERT_TRUE(reader.LoadOld(path));
    EXPECT_TRUE(reader.fromMemory);
    // The origin is the top left corner of the drawing: the smallest x is the arrow's 0 and the
    // largest y is the text's 30. Screen y grows downwards from there.
    EXPECT_DOUBLE_EQ(reader.originX, 0);
    EXPECT_DOUBLE_EQ(reader.originY, 30);

    ASSERT_TRUE(reader.ReadNext());
    EXPECT_EQ(reader.kind, 1);
    EXPECT_EQ(reader.name, "two parts");
    EXPECT_EQ(reader.styleNumber, 400);
    ASSERT_EQ(reader.vertexCount, 4);
    EXPECT_EQ(reader.screenPoints[1].x, 13);
    EXPECT_EQ(reader.screenPoints[1].y, 6); // 30 − 24
    EXPECT_EQ(reader.partStarts, (std::vector<int>{0, 2}));
    EXPECT_EQ(reader.PartLength(1), 2);
    EXPECT_TRUE(reader.realPoints.empty()); // lines keep no real points unless asked
    // The lowest vertices, at y 20, give the largest screen y: 30 - 20 = 10.
    EXPECT_EQ(reader.screenMinX, 10);
    EXPECT_EQ(reader.screenMaxY, 10);

    ASSERT_TRUE(reader.ReadNext());
    EXPECT_EQ(reader.kind, 3);
    EXPECT_EQ(reader.vertexCount, 1);
    EXPECT_DOUBLE_EQ(reader.labelDx, 1.5);
    EXPECT_DOUBLE_EQ(reader.angle, 45);
    // Unlike the line above, a point has its real coordinates kept without keepRealPoints being
    // set.
    ASSERT_EQ(reader.realPoints.size(), 1u);
    EXPECT_DOUBLE_EQ(reader.realPoints[0][0], 15);

    ASSERT_TRUE(reader.ReadNext());
    EXPECT_EQ(reader.kind, 4);
    EXPECT_EQ(reader.name, "caption");
    EXPECT_DOUBLE_EQ(reader.textHeight, 2.5);
    EXPECT_DOUBLE_EQ(reader.angle, 30);

    ASSERT_TRUE(reader.ReadNext());
    EXPECT_EQ(reader.kind, 5);
    EXPECT_EQ(reader.vertexCount, 2); // the last entry of an arrow is not read

    ASSERT_TRUE(reader.ReadNext());
    EXPECT_EQ(reader.kind, 12);
    EXPECT_EQ(reader.vertexCount, 1); // a note's only entry is its vertex
    EXPECT_FALSE(reader.ReadNext());
    EXPECT_DOUBLE_EQ(reader.PercentDone(), 100);

    reader.Rewind();
    reader.keepRealPoints = true;
    reader.scale = 2;
    reader.flipHeight = 100;
    ASSERT_TRUE(reader.ReadInBox(9, 19, 11, 21)); // strictly overlaps only the line
    EXPECT_EQ(reader.realPoints.size(), 4u);
    // With scale 2 the offset from the origin is halved, (10 - 0) / 2 = 5. The y offset, (30 - 20)
    // / 2 = 5, is then taken from flipHeight.
    EXPECT_EQ(reader.screenPoints[0].x, 5);
    EXPECT_EQ(reader.screenPoints[0].y, 100 - 5);
    // The search goes on after the line just found, and none of the later objects meets the box.
    EXPECT_FALSE(reader.ReadInBox(9, 19, 11, 21));
}

// A record of no payload (its header alone) is an object without vertices; read from the
// memory image it copies nothing.
TEST(FastDrawingReader, ReadsARecordOfNoPayload) {
    testsupport::TempFolder folder;
    std::string bytes = folder.read(FileNameOf(WriteSample(folder)));
    std::string bare(24, '\0');
    bare[0] = static_cast<char>(240);
    bare[1] = 1;
    bare[2] = 24;
    // Offset 24 is where the first record starts, so the bare record comes before the sample's
    // line.
    bytes.insert(24, bare);
    nfDRA::Tdra reader;
    ASSERT_TRUE(reader.LoadOld(folder.write("bare.dra", bytes)));
    EXPECT_TRUE(reader.fromMemory);
    ASSERT_TRUE(reader.ReadNext());
    EXPECT_EQ(reader.kind, 1);
    EXPECT_EQ(reader.vertexCount, 0);
    ASSERT_TRUE(reader.ReadNext());
    EXPECT_EQ(reader.name, "two parts");
}

TEST(FastDrawingReader, StopsAtDamageAndRefusesWhatIsNoFile) {
    testsupport::TempFolder folder;
    std::string bytes = folder.read(FileNameOf(WriteSample(folder)));
    // The length takes two bytes, so both are cleared. Loading still succeeds; the damage shows
    // when the record is read.
    bytes[24 + 2] = 0; // first record length 0
    bytes[24 + 3] = 0;
    nfDRA::Tdra reader;
    ASSERT_TRUE(reader.LoadOld(folder.write("bad.dra", bytes)));
    EXPECT_FALSE(reader.ReadNext());
    // A folder is refused, and so is a file of two bytes, even by a reader that has loaded a file
    // before.
    EXPECT_FALSE(reader.LoadOld(folder.path()));
    EXPECT_FALSE(reader.LoadOld(folder.write("short.dra", "\xF0\x08")));
}

} // namespace
