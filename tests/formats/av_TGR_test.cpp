// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/av_TGR.h"

#include "tests/formats/OgrReference.h"
#include "tests/support/TempFolder.h"
#include "vector/av_file.h"
#include "vector/nVector.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

using av_TGR::Ttiger;

namespace {

using Millionths = std::pair<int, int>;

// Positions count from 1, as in the record layout, so 6 is index 5. Text of the same length is
// replaced, which keeps the record's width; what a field does not fill stays blank.
void Put(std::string& record, size_t position, const std::string& text) {
    record.replace(position - 1, text.size(), text);
}

// Writes the sign, then zeros up to the width, and the sign counts: Signed(37000000, 9) gives
// +37000000 and Signed(0, 10) gives +000000000.
std::string Signed(int value, int width) {
    char text[16];
    std::snprintf(text, sizeof text, "%+0*d", width, value);
    return text;
}

// One chain of the test data, with the county and tract codes of both its sides. The coordinates
// are whole millionths of a degree, longitude first, so -122000000 is -122.0.
struct Chain {
    int tlid;
    std::string name;
    std::string cfcc;
    std::string countyLeft, countyRight, tractLeft, tractRight;
    Millionths from, to;
};

// A record type 1 line (228 characters) at the published positions.
std::string CompleteChain(const Chain& chain) {
    std::string record(228, ' ');
    char tlid[16];
    std::snprintf(tlid, sizeof tlid, "%10d", chain.tlid);
    Put(record, 1, "10000");
    Put(record, 6, tlid);
    Put(record, 20, chain.name);
    Put(record, 56, chain.cfcc);
    Put(record, 131, "0606");
    Put(record, 135, chain.countyLeft);
    Put(record, 138, chain.countyRight);
    Put(record, 171, chain.tractLeft);
    Put(record, 177, chain.tractRight);
    // The four coordinates adjoin without separators: longitudes are 10 wide and latitudes 9, so
    // they fill 191 to 209 and 210 to 228, the record's end.
    Put(record, 191, Signed(chain.from.first, 10));
    Put(record, 201, Signed(chain.from.second, 9));
    Put(record, 210, Signed(chain.to.first, 10));
    Put(record, 220, Signed(chain.to.second, 9));
    return record;
}

// A record type 2 line (208 characters): up to ten shape points, the rest zero.
std::string ShapePoints(int tlid, int sequence, const std::vector<Millionths>& points) {
    std::string record(208, ' ');
    char number[16];
    std::snprintf(number, sizeof number, "%10d%3d", tlid, sequence);
    Put(record, 1, "20000");
    Put(record, 6, number);
    for (size_t k = 1; k <= 10; ++k) {
        // Pair k starts at 19 * k: the first takes 19 to 37, the tenth 190 to 208. Unused pairs
        // are written as zeros, which the reader must drop; the second record of chain 1001 holds
        // 2 points and 8 such pairs.
        const Millionths point = k <= points.size() ? points[k - 1] : Millionths{0, 0};
        Put(record, 19 * k, Signed(point.first, 10));
        Put(record, 19 * k + 10, Signed(point.second, 9));
    }
    return record;
}

std::vector<Millionths> ShapeOfFirstChain() {
    std::vector<Millionths> points;
    // Runs from (-122.001, 37.001) to (-122.012, 37.012), beyond the chain's end at 37.01, so the
    // largest latitude of the data comes from a shape point.
    for (int i = 1; i <= 12; ++i)
        points.push_back({-122000000 - i * 1000, 37000000 + i * 1000});
    return points;
}

class TigerTest : public ::testing::Test {
protected:
    // Chain 1001 has twelve shape points over two records and different tracts; 1002 has none,
    // no name and different counties; 1003 a railway with one shape point.
    void SetUp() override {
        const std::vector<Chain> chains = {
            {1001,
             "Main St",
             "A41",
             "001",
             "001",
             "000100",
             "000200",
             {-122000000, 37000000},
             {-122010000, 37010000}},
            {1002,
             "",
             "H11",
             "001",
             "002",
             "000100",
             "000100",
             {-122010000, 37010000},
             {-122020000, 37000000}},
            {1003,
             "Rail Rd",
             "B11",
             "001",
             "001",
             "000300",
             "000400",
             {-122020000, 37000000},
             {-122000000, 37000000}},
        };
        std::string types1;
        for (const Chain& chain : chains)
            types1 += CompleteChain(chain) + "\r\n";
        const std::vector<Millionths> shape = ShapeOfFirstChain();
        const std::string types2 = ShapePoints(1001, 1, {shape.begin(), shape.begin() + 10}) + "\r\n" +
                                   ShapePoints(1001, 2, {shape.begin() + 10, shape.end()}) + "\r\n" +
                                   ShapePoints(1003, 1, {{-122015000, 36990000}}) + "\r\n";
        // Tests open the .RT1 path; the shape records lie beside it under the same stem, and the
        // reader finds them itself.
        path = folder.write("TGR06001.RT1", types1);
        folder.write("TGR06001.RT2", types2);
    }

    struct Feature {
        std::string id, caption, category;
        Txyvalues points;
    };

    // Reads on from the reader's present position. Id, Caption and Category belong to the current
    // chain, so they are taken before the next ReadObject; at(0) throws if a feature came without
    // a chain.
    std::vector<Feature> ReadAll(Ttiger& reader) {
        std::vector<Feature> features;
        shapeRec geometry;
        while (reader.ReadObject(geometry))
            features.push_back({reader.Id(), reader.Caption(), reader.Category(), geometry.chains.at(0)});
        return features;
    }

    testsupport::TempFolder folder;
    std::string path;
};

TEST_F(TigerTest, DefaultModeKeepsTractBoundariesWithAllShapePoints) {
    Ttiger reader;
    ASSERT_TRUE(reader.Open(path));
    const std::vector<Feature> features = ReadAll(reader);
    // Chain 1002 is missing because both its tracts are 000100. The id joins the left and the
    // right tract with a bar.
    ASSERT_EQ(features.size(), 2u);
    EXPECT_EQ(features[0].id, "000100|000200");
    EXPECT_EQ(features[0].caption, "Main St");
    // The shape points come from two records, 10 and 2. Index 0 is the start, 1 to 12 are the
    // shape points in order, and 13 is the end.
    ASSERT_EQ(features[0].points.size(), 14u) << "two end points round the twelve shape points";
    EXPECT_DOUBLE_EQ(features[0].points[0].x, -122.0);
    EXPECT_DOUBLE_EQ(features[0].points[1].x, -122.001);
    EXPECT_DOUBLE_EQ(features[0].points[12].y, 37.012);
    EXPECT_DOUBLE_EQ(features[0].points[13].y, 37.01);
    EXPECT_EQ(features[1].id, "000300|000400");
    EXPECT_EQ(features[1].points.size(), 3u);
}

TEST_F(TigerTest, LabelModesChooseFeaturesAndIds) {
    struct Row {
        const char* label;
        int mode;
        // Class letters to let through: ab in lower case keeps A41 and B11 and drops H11, so the
        // first letter of the code is compared without regard to case.
        std::string filter;
        std::vector<std::string> ids;
        std::vector<std::string> captions;
        std::vector<std::string> categories;
    };
    const Row rows[] = {
        {"classification, all classes",
         0,
         "",
         {"1001", "1002", "1003"},
         {"Main St", " ", "Rail Rd"},
         {"roads", "water", "railway"}},
        {"classification, roads and railways",
         0,
         "ab",
         {"1001", "1003"},
         {"Main St", "Rail Rd"},
         {"roads", "railway"}},
        {"county boundaries", 1, "", {"001|002"}, {" "}, {""}},
        {"mode 2 returns nothing", 2, "", {}, {}, {}},
    };
    // Each row gets a new reader, with its mode and filter set before Open. A chain without a name
    // has a single blank as its caption, and the county mode leaves the category empty.
    for (const Row& row : rows) {
        Ttiger reader;
        reader.labelMode = row.mode;
        reader.classFilter = row.filter;
        ASSERT_TRUE(reader.Open(path));
        std::vector<std::string> ids, captions, categories;
        for (const Feature& feature : ReadAll(reader)) {
            ids.push_back(feature.id);
            captions.push_back(feature.caption);
            categories.push_back(feature.category);
        }
        EXPECT_EQ(ids, row.ids) << row.label;
        EXPECT_EQ(captions, row.captions) << row.label;
        EXPECT_EQ(categories, row.categories) << row.label;
    }
}

TEST_F(TigerTest, WithoutShapeFileFeaturesAreTheirEndPoints) {
    testsupport::TempFolder alone;
    Ttiger reader;
    ASSERT_TRUE(reader.Open(alone.write("TGR06001.RT1", folder.read("TGR06001.RT1"))));
    const std::vector<Feature> features = ReadAll(reader);
    ASSERT_EQ(features.size(), 2u);
    EXPECT_EQ(features[0].points.size(), 2u);
    EXPECT_DOUBLE_EQ(features[0].points[1].x, -122.01);
}

TEST_F(TigerTest, ExtentsComeBackToThePositionAndBoxSearchFilters) {
    Ttiger reader;
    ASSERT_TRUE(reader.Open(path));
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    // The extents need a pass over the data, after which the reader stands at the start again, as
    // RecordCount 0 shows. 36.99 and 37.012 occur only in shape points, so these count as well as
    // the ends.
    reader.GetExtents(minX, minY, maxX, maxY);
    EXPECT_DOUBLE_EQ(minX, -122.02);
    EXPECT_DOUBLE_EQ(minY, 36.99);
    EXPECT_DOUBLE_EQ(maxX, -122.0);
    EXPECT_DOUBLE_EQ(maxY, 37.012);
    EXPECT_EQ(reader.RecordCount(), 0);
    shapeRec geometry;
    // The railway's ends at 37.0 lie north of the box too; its shape point at 36.99 makes it
    // overlap. The next call goes on from there and finds no more.
    ASSERT_TRUE(reader.ReadObjectInBox(geometry, -122.03, 36.98, -122.005, 36.999));
    EXPECT_EQ(reader.Id(), "000300|000400") << "the first chain lies north of the box";
    EXPECT_FALSE(reader.ReadObjectInBox(geometry, -122.03, 36.98, -122.005, 36.999));
}

TEST_F(TigerTest, ShortRecordsReadBlankPastTheirEnd) {
    testsupport::TempFolder cut;
    const std::string record = CompleteChain({7,
                                              "Short Ln",
                                              "A11",
                                              "001",
                                              "001",
                                              "000100",
                                              "000200",
                                              {-100000000, 40000000},
                                              {-100100000, 40100000}});
    // The cuts fall at 60, before the tracts; at 183, behind the tracts but before the coordinates
    // from 191 on; and at 209, right after the start point. The lines end in a bare line feed
    // here, where the fixture's data has a carriage return too.
    const std::string types1 =
        record.substr(0, 60) + "\n" + record.substr(0, 183) + "\n" + record.substr(0, 209) + "\n";
    // 40 characters hold the pair at 19 to 37 and the first three of the next one, +00, which
    // reads as zero and adds no point.
    cut.write("TGR00001.RT2", ShapePoints(7, 1, {{-100050000, 40050000}}).substr(0, 40) + "\n");
    Ttiger reader;
    reader.labelMode = 0;
    ASSERT_TRUE(reader.Open(cut.write("TGR00001.RT1", types1)));
    const std::vector<Feature> features = ReadAll(reader);
    ASSERT_EQ(features.size(), 3u);
    ASSERT_EQ(features[0].points.size(), 3u) << "the one pair the cut shape record still holds";
    EXPECT_EQ(features[0].points[0].x, 0) << "a blank coordinate is 0";
    EXPECT_DOUBLE_EQ(features[0].points[1].x, -100.05);
    EXPECT_DOUBLE_EQ(features[0].points[1].y, 40.05);
    // All three chains have the number 7, but the single shape record went to the first, so this
    // one has its two blank ends alone.
    EXPECT_EQ(features[1].points.size(), 2u);
    EXPECT_DOUBLE_EQ(features[2].points[0].x, -100.0);
    EXPECT_DOUBLE_EQ(features[2].points[0].y, 40.0);
    EXPECT_EQ(features[2].points[1].x, 0);
}

TEST_F(TigerTest, ChainsMatchOgr) {
    if (ogrref::Ogr2ogr().isEmpty())
        GTEST_SKIP() << "ogr2ogr is not installed";
    const auto reference = ogrref::ReadLayer(path, "CompleteChain");
    ASSERT_TRUE(reference);
    Ttiger reader;
    // The reference layer holds all three chains, so the reader has to be in the mode that drops
    // none of them.
    reader.labelMode = 0;
    ASSERT_TRUE(reader.Open(path));
    const std::vector<Feature> features = ReadAll(reader);
    ASSERT_EQ(features.size(), reference->size());
    for (size_t i = 0; i < features.size(); ++i)
        EXPECT_TRUE(ogrref::SameLine(features[i].points, (*reference)[i].at(0), 1e-9)) << "chain " << i + 1;
}

TEST_F(TigerTest, ReadsThroughTheVectorFileFront) {
    av_file::TvectorFile front;
    ASSERT_TRUE(front.Open(path));
    EXPECT_DOUBLE_EQ(front.minX, -122.02);
    std::vector<std::string> ids;
    while (front.NextObjectInBox(0, 0, 0, 0)) {
        ids.push_back(front.CurrentObject().idText);
        EXPECT_EQ(front.CurrentObject().GetBase(), "") << "the default mode sets no category";
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"000100|000200", "000300|000400"}));
    ASSERT_TRUE(front.Open(path));
    ASSERT_TRUE(front.NextObjectInBox(0, 0, 0, 0));
    EXPECT_EQ(front.CurrentObject().GetCaption(), "Main St");
    EXPECT_EQ(front.CurrentObject().ChainCount(), 1);
    // The record breaks off inside its number field, and the front refuses the file.
    EXPECT_FALSE(front.Open(folder.write("TGR00009.RT1", "1000012345")));
    // The log is shared state, so its lines are removed before the next test.
    ClearVectorLogLines();
}

} // namespace
