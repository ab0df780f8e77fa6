// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/av_LandLine.h"

#include "tests/support/NtfFixture.h"
#include "tests/support/TempFolder.h"
#include "vector/av_file.h"
#include "vector/nVector.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using av_LandLine::TlandLine;
using testsupport::NtfFileBuilder;

// One object as it was read, copied out because the next ReadObject fills the same geometry again.
// The points are those of the first chain.
struct Read {
    int kind;
    std::string feature;
    std::string text;
    Txyvalues points;
};

// The geometry must be the one the reader was constructed with: ReadObject takes only the box and
// leaves the shape there. A box of four zeros, the default, sets no limit.
std::vector<Read> ReadAll(TlandLine& reader, shapeRec& geometry, double x1 = 0, double y1 = 0, double x2 = 0,
                          double y2 = 0) {
    std::vector<Read> objects;
    while (reader.ReadObject(x1, y1, x2, y2)) {
        // The texts belong to the object just read, so they are fetched before the next call. An
        // object without a chain makes at(0) throw, which fails the test.
        objects.push_back({geometry.kind, reader.FeatureText(), reader.Text(), geometry.chains.at(0)});
    }
    return objects;
}

// A record that goes on past anything a record holds is passed over with a line in the log that
// says why; the records around it read as they stand.
TEST(TlandLine, ARecordTooLongToHoldIsPassedOverAndTheLogSaysWhy) {
    testsupport::TempFolder folder;
    std::string sample = testsupport::LandLineSample();
    // The long record goes in before the record that ends the volume, so it is met while the
    // reader is still looking for objects. One byte past the limit is enough to have it refused.
    sample.insert(sample.find("99END OF VOLUME"),
                  testsupport::NtfRecordLines(23, std::string(MaxNtfRecordBytes + 1, ' ')));
    // The log outlives a single reader; lines left by earlier tests would upset the count of one
    // below.
    ClearVectorLogLines();
    av_file::TvectorFile front;
    ASSERT_TRUE(front.Open(folder.write("endless.ntf", sample)));
    int objects = 0;
    while (front.NextObjectInBox(0, 0, 0, 0))
        ++objects;
    // These are the three objects of the sample itself; the long record adds none and hides none.
    EXPECT_EQ(objects, 3);
    ASSERT_EQ(VectorLogLines().size(), 1u);
    // In lines of 76 bytes, 1048577 bytes fill 13797 lines and leave 5 bytes over, which makes
    // 13798.
    EXPECT_EQ(VectorLogLines()[0],
              "endless.ntf: a record of type 23 goes on for 13798 lines, past the 1048576 "
              "bytes a record can hold; it was passed over");
    ClearVectorLogLines();
}

TEST(TlandLine, ReadsLinesPointsAndNamesWithTheirTexts) {
    testsupport::TempFolder folder;
    const std::string path = folder.write("SU12NE.NTF", testsupport::LandLineSample());
    shapeRec geometry;
    // The reader works on the geometry it is given here, so that variable has to outlive it; being
    // declared first, it is destroyed last.
    TlandLine reader(geometry);
    ASSERT_TRUE(reader.Open(path));
    ASSERT_TRUE(reader.IsLandLine());
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    reader.GetExtents(x1, y1, x2, y2);
    EXPECT_EQ(x1, 415000);
    EXPECT_EQ(y2, 126000); // six characters before the extension: a 1000 m sheet

    // The objects lie near (415000, 125000), far from zero, and are still returned, because four
    // zeros mean no box.
    ASSERT_TRUE(reader.ReadObject(0, 0, 0, 0));
    // TlandLine reports plain numbers: 2 for this line, 1 for the point and 20 for the name
    // further down.
    EXPECT_EQ(geometry.kind, 2);
    ASSERT_EQ(geometry.chains.size(), 1u);
    ASSERT_EQ(geometry.chains[0].size(), 3u);
    EXPECT_DOUBLE_EQ(geometry.chains[0][2].x, 415030);
    EXPECT_DOUBLE_EQ(geometry.chains[0][2].y, 125045);
    // The bounds in the geometry are filled in along with the chain.
    EXPECT_DOUBLE_EQ(geometry.minX, 415010);
    EXPECT_DOUBLE_EQ(geometry.maxY, 125045);
    EXPECT_EQ(reader.FeatureText(), "Building outline");

    ASSERT_TRUE(reader.ReadObject(0, 0, 0, 0));
    EXPECT_EQ(geometry.kind, 1);
    EXPECT_DOUBLE_EQ(geometry.chains.at(0).at(0).x, 415025);
    EXPECT_EQ(reader.FeatureText(), "Spot height");

    ASSERT_TRUE(reader.ReadObject(0, 0, 0, 0));
    EXPECT_EQ(geometry.kind, 20);
    EXPECT_EQ(reader.Text(), "Church");
    EXPECT_EQ(reader.FeatureText(), "1211"); // not a listed class
    // Worked out, 35 / 10000 is 0.0035, times 2500 is 8.75, and times 1.2 is 10.5.
    EXPECT_DOUBLE_EQ(reader.TextHeight(), 35 / 10000.0 * 2500 * 1.2);
    EXPECT_EQ(reader.HorizontalCode(), 6);
    EXPECT_EQ(reader.VerticalCode(), 6);
    EXPECT_DOUBLE_EQ(reader.Rotation(), 90);
    EXPECT_DOUBLE_EQ(geometry.chains.at(0).at(0).y, 125040);

    EXPECT_FALSE(reader.ReadObject(0, 0, 0, 0));
    // The set collects the feature texts of the objects read above. A class that is not listed
    // enters it under its number, "1211".
    const std::set<std::string> met = {"1211", "Building outline", "Spot height"};
    EXPECT_EQ(reader.FeaturesMet(), met);
}

// An object needs only to overlap the box. The line starts at x 415010 and runs on to 415030, past
// the right edge at 415012, and is still returned.
TEST(TlandLine, TheBoxPassesOverObjectsOutsideItEdgesIncluded) {
    testsupport::TempFolder folder;
    const std::string path = folder.write("SU12NE.NTF", testsupport::LandLineSample());
    shapeRec geometry;
    TlandLine reader(geometry);
    ASSERT_TRUE(reader.Open(path));
    // The box's top edge touches the bottom of the line (y 125020); the point and the name lie
    // east of it.
    const auto objects = ReadAll(reader, geometry, 415000, 125000, 415012, 125020);
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects[0].kind, 2);
    EXPECT_EQ(objects[0].feature, "Building outline");
}

// The rows vary the length of the name: six characters before the extension give 1000, while eight
// or one give 500.
TEST(TlandLine, SheetSizeFollowsTheNameAndOtherDataGivesNothing) {
    testsupport::TempFolder folder;
    struct Row {
        const char* name;
        double size;
    } rows[] = {{"SU1234.NTF", 1000}, {"SU1234NE.NTF", 500}, {"a.ntf", 500}};
    for (const Row& row : rows) {
        shapeRec geometry;
        TlandLine reader(geometry);
        ASSERT_TRUE(reader.Open(folder.write(row.name, testsupport::LandLineSample())));
        EXPECT_EQ(reader.SheetSize(), row.size) << row.name;
    }
    NtfFileBuilder file;
    // The database name decides whether the data is Land-Line. The file name below is a proper
    // sheet name and a point is present, yet nothing is read.
    file.Volume().Database("OSCAR_ASSET").Section(415000, 125000);
    file.Point(1, 1).Geometry(1, {{1, 1}});
    shapeRec geometry;
    TlandLine reader(geometry);
    // Open succeeds even on other data, so a caller has to ask IsLandLine to tell the two apart.
    ASSERT_TRUE(reader.Open(folder.write("SU12NE.NTF", file.End().Bytes())));
    EXPECT_FALSE(reader.IsLandLine());
    EXPECT_FALSE(reader.ReadObject(0, 0, 0, 0));
    EXPECT_FALSE(reader.Open(folder.file("missing.ntf")));
    // After a failed Open, reading simply reports the end.
    EXPECT_FALSE(reader.ReadObject(0, 0, 0, 0));
}

TEST(TlandLine, TakesTheCoordinateFormOfTheSectionHeaderAndPassesOverHeights) {
    testsupport::TempFolder folder;
    NtfFileBuilder file;
    file.Volume().Database("LAND-LINE.99").Section(400000, 100000, 8, 1, 1250);
    // The records are built with the same 8 as the section header, since the reader takes their
    // form from that header.
    file.Line(1, 1).Geometry(1, {{1500, 2500}, {1700, 2600}}, 8, true);
    shapeRec geometry;
    TlandLine reader(geometry);
    ASSERT_TRUE(reader.Open(folder.write("SU1234.ntf", file.End().Bytes())));
    const auto objects = ReadAll(reader, geometry);
    ASSERT_EQ(objects.size(), 1u);
    // The heights lie between the pairs and must not turn into points of their own, so two
    // vertices remain.
    ASSERT_EQ(objects[0].points.size(), 2u);
    // The offset 1700 counts as 1.7 from the section's origin at 400000.
    EXPECT_DOUBLE_EQ(objects[0].points[1].x, 400001.7);
    EXPECT_DOUBLE_EQ(objects[0].points[1].y, 100002.6);
}

TEST(TlandLine, TheNewerFrontReadsLandLineWithCaptionsBasesAndTextSettings) {
    testsupport::TempFolder folder;
    av_file::TvectorFile front;
    ASSERT_TRUE(front.Open(folder.write("SU12NE.NTF", testsupport::LandLineSample())));
    EXPECT_EQ(front.fileType, 9);
    EXPECT_EQ(front.minX, 415000);
    EXPECT_EQ(front.maxY, 126000);
    // The text of a name becomes the caption and the feature text becomes the base; lines and
    // points have no text, so their caption is empty.
    struct Row {
        int32_t kind;
        const char* caption;
        const char* base;
    } rows[] = {{VecKind::Line, "", "Building outline"},
                {VecKind::Point, "", "Spot height"},
                {VecKind::Text, "Church", "1211"}};
    // The rows follow the order of the objects in the file, and each pass moves on to the next
    // object.
    for (const Row& row : rows) {
        ASSERT_TRUE(front.NextObjectInBox(0, 0, 0, 0)) << row.base;
        EXPECT_EQ(front.CurrentObject().GetKind(), row.kind);
        EXPECT_EQ(front.CurrentObject().GetCaption(), row.caption);
        EXPECT_EQ(front.CurrentObject().GetBase(), row.base);
        EXPECT_EQ(front.featureCode, row.base);
    }
    // The text settings belong to the name, the last object read, so they are checked before
    // another call moves on.
    EXPECT_EQ(front.HorizontalAlignment(), 6);
    EXPECT_EQ(front.VerticalAlignment(), 6);
    EXPECT_DOUBLE_EQ(front.TextHeight(), 10.5);
    EXPECT_DOUBLE_EQ(front.LabelRotation(), 90);
    EXPECT_FALSE(front.NextObjectInBox(0, 0, 0, 0));
    front.Close();

    // The box may come with its corners in any order.
    ASSERT_TRUE(front.Open(folder.write("SU12NE.NTF", testsupport::LandLineSample())));
    // This is the box of the earlier test with its corners swapped, so the line is again the one
    // object that meets it.
    ASSERT_TRUE(front.NextObjectInBox(415012, 125020, 415000, 125000));
    EXPECT_EQ(front.CurrentObject().GetKind(), VecKind::Line);
    EXPECT_FALSE(front.NextObjectInBox(415012, 125020, 415000, 125000));
    front.Close();

    // A file of 100 bytes or less opens empty.
    const std::string sample = testsupport::LandLineSample();
    // The cut is made at exactly 100 bytes, which shows that the limit itself is still refused.
    EXPECT_FALSE(front.Open(folder.write("short.ntf", sample.substr(0, 100))));
    EXPECT_FALSE(front.NextObjectInBox(0, 0, 0, 0));
    ClearVectorLogLines();
}

} // namespace
