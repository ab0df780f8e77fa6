// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/av_fileMif.h"

#include "tests/support/TempFolder.h"
#include "vector/nVector.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using av_file::TvectorFile;

// Covers MapInfo MIF and MID pairs, mostly through the TvectorFile front and once through the Tmif
// reader beneath it. One test writes a pair, inspects both texts and reads it back; the others
// open hand-made files without a Bounds clause or without any geometry. Object ids and captions
// travel in the MID rows, which stay in step with the objects of the MIF.
class MifFront : public ::testing::Test {
protected:
    void TearDown() override { ClearVectorLogLines(); }
    testsupport::TempFolder folder;
};

TEST_F(MifFront, WrittenPairReadsBackWithTheGrownExtentAsBounds) {
    {
        TvectorFile front;
        front.CreateOutput(folder.file("out.mif"));
        TvecObject object;
        object.SetKind(VecKind::Polygon);
        object.idText = "G1";
        object.SetCaption("Field, \"north\"");
        object.geometry.chains = {{{30, 30}, {30, 40}, {40, 40}, {30, 30}}};
        front.WriteObject(object);
        object.SetKind(VecKind::Point);
        object.idText = "P1";
        object.SetCaption("Well");
        // The point lies outside the polygon's 30 to 40, so the extent has to grow to -5 in x and
        // 2 in y after the first object is already written.
        object.geometry.chains = {{{-5, 2}}};
        front.WriteObject(object);
        EXPECT_TRUE(front.Close());
    }
    EXPECT_NE(folder.read("out.mif").find("Bounds ( -5.00,2.00) (40.00,40.00)"), std::string::npos);
    // Quotes inside a value are doubled and the comma stays inside the quoted field, one row per
    // object in writing order.
    EXPECT_EQ(folder.read("out.mid"), "\"G1\",\"Field, \"\"north\"\"\"\r\n\"P1\",\"Well\"\r\n");
    TvectorFile front;
    ASSERT_TRUE(front.Open(folder.file("out.mif")));
    EXPECT_DOUBLE_EQ(front.minX, -5);
    EXPECT_DOUBLE_EQ(front.maxY, 40);
    ASSERT_TRUE(front.NextObjectInBox(-6, 1, -4, 3));
    EXPECT_EQ(front.CurrentObject().GetKind(), VecKind::Point);
    EXPECT_FALSE(front.NextObjectInBox(-6, 1, -4, 3));
}

TEST_F(MifFront, ExtentComesFromTheObjectsWithoutBounds) {
    const std::string head =
        "Version 300\r\nCharset \"WindowsLatin1\"\r\nColumns 1\r\n  Id Char(5)\r\nData\r\n\r\n";
    TvectorFile front;
    // The least x, 1, and least y, -4, come from the two ends of the line, the greatest values
    // from the last point, so every object has to be looked at.
    ASSERT_TRUE(front.Open(folder.write("a.mif", head + "Point 5 6\r\nLine 1 2 3 -4\r\nPoint 7 8\r\n")));
    EXPECT_DOUBLE_EQ(front.minX, 1);
    EXPECT_DOUBLE_EQ(front.minY, -4);
    EXPECT_DOUBLE_EQ(front.maxX, 7);
    EXPECT_DOUBLE_EQ(front.maxY, 8);
    int read = 0;
    while (front.NextObjectInBox(0, 0, 0, 0))
        ++read;
    EXPECT_EQ(read, 3);
    // A hundred blanks are long enough but hold no header, so size alone does not make a file
    // open.
    EXPECT_FALSE(front.Open(folder.write("b.mif", std::string(100, ' '))));
}

// A pair of records without geometry (as ogr2ogr writes a table without geometry: every object
// "None") opens, and each record is read with its row; a box meets none of them.
TEST_F(MifFront, RecordsWithoutGeometryAreRead) {
    folder.write("records.mid", "\"north\",1\n\"south\",2\n\"east\",3\n");
    const std::string path = folder.write("records.mif", "Version 300\nCharset \"Neutral\"\nDelimiter \",\"\n"
                                                         "Columns 2\n  name Char(254)\n  n Integer\nData\n\n"
                                                         "None\nNone\nNone\n");
    TvectorFile front;
    ASSERT_TRUE(front.Open(path));
    std::vector<std::string> ids;
    while (front.NextObjectInBox(0, 0, 0, 0)) {
        EXPECT_TRUE(front.CurrentShape().chains.empty());
        ids.push_back(front.CurrentObject().idText);
    }
    // With no id column chosen, the ids are the record numbers counted from 0.
    EXPECT_EQ(ids, (std::vector<std::string>{"0", "1", "2"}));
    ASSERT_TRUE(front.Open(path));
    EXPECT_FALSE(front.NextObjectInBox(-10, -10, 10, 10));

    av_Mif::Tmif reader;
    ASSERT_TRUE(reader.Open(path));
    // The column is chosen after Open and before the first ReadObject, so that each id is taken
    // from the row of the record just read, without its quotes.
    reader.SetIdColumn("name");
    shapeRec geometry;
    std::vector<std::string> names;
    while (reader.ReadObject(geometry))
        names.push_back(reader.IdText());
    EXPECT_EQ(names, (std::vector<std::string>{"north", "south", "east"}));
}

} // namespace
