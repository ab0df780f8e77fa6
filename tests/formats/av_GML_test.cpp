// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/av_GML.h"

#include "base/NumberFormat.h"
#include "tests/formats/OgrReference.h"
#include "tests/support/TempFolder.h"
#include "vector/av_file.h"
#include "vector/nVector.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

using av_GML::Tgml;

namespace {

// A MasterMap sample in the layout of the published data: an area with a hole, a building
// outline, a point with two descriptive terms, a text and a text without a string.
const std::string SampleHead = R"(<?xml version='1.0' encoding='UTF-8'?>
<osgb:FeatureCollection xmlns:osgb='http://www.ordnancesurvey.co.uk/xml/namespaces/osgb' xmlns:gml='http://www.opengis.net/gml' xmlns:xlink='http://www.w3.org/1999/xlink' xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' xsi:schemaLocation='http://www.ordnancesurvey.co.uk/xml/namespaces/osgb http://www.ordnancesurvey.co.uk/xml/schema/v7/OSDNFFeatures.xsd' fid='GDS-1'>
<gml:description>Sample</gml:description>
<gml:boundedBy><gml:null>unknown</gml:null></gml:boundedBy>
<osgb:queryTime>2009-07-30T10:01:07</osgb:queryTime>
)";
// Kept apart so that Sample can leave it out. The box is wider than the features (x from 290000 to
// 291000, against 290100 to 290500), so a test can tell whether the extents came from here or from
// the coordinates.
const std::string QueryExtent = R"(<osgb:queryExtent>
<osgb:Rectangle srsName='osgb:BNG'>
<gml:coordinates>290000.000,92000.000 291000.000,93000.000</gml:coordinates>
</osgb:Rectangle>
</osgb:queryExtent>
)";
// The tests index features by their order here, so adding or moving a member shifts the expected
// lists. The string also closes the collection that SampleHead opens, so it has to come last.
const std::string SampleMembers = R"(<osgb:topographicMember>
<osgb:TopographicArea fid='osgb1000000347644281'>
<osgb:featureCode>10053</osgb:featureCode>
<osgb:version>3</osgb:version>
<osgb:versionDate>2003-03-26</osgb:versionDate>
<osgb:theme>Land</osgb:theme>
<osgb:calculatedAreaValue>14.218750</osgb:calculatedAreaValue>
<osgb:descriptiveGroup>General Surface</osgb:descriptiveGroup>
<osgb:make>Manmade</osgb:make>
<osgb:physicalLevel>50</osgb:physicalLevel>
<osgb:polygon>
<gml:Polygon srsName='osgb:BNG'>
<gml:outerBoundaryIs>
<gml:LinearRing>
<gml:coordinates>290100.000,92300.000 290200.000,92300.000 290200.000,92400.000 290100.000,92400.000 290100.000,92300.000</gml:coordinates>
</gml:LinearRing>
</gml:outerBoundaryIs>
<gml:innerBoundaryIs>
<gml:LinearRing>
<gml:coordinates>290120.000,92320.000 290140.000,92320.000 290140.000,92340.000 290120.000,92320.000</gml:coordinates>
</gml:LinearRing>
</gml:innerBoundaryIs>
</gml:Polygon>
</osgb:polygon>
</osgb:TopographicArea>
</osgb:topographicMember>
<osgb:topographicMember>
<osgb:TopographicLine fid='osgb1000000000002'>
<osgb:featureCode>10019</osgb:featureCode>
<osgb:version>1</osgb:version>
<osgb:versionDate>2001-11-09</osgb:versionDate>
<osgb:theme>Buildings</osgb:theme>
<osgb:descriptiveGroup>Building</osgb:descriptiveGroup>
<osgb:descriptiveTerm>Outline</osgb:descriptiveTerm>
<osgb:physicalLevel>50</osgb:physicalLevel>
<osgb:physicalPresence>Obstructing</osgb:physicalPresence>
<osgb:polyline>
<gml:LineString srsName='osgb:BNG'>
<gml:coordinates>290100.000,92300.000 290200.000,92300.000</gml:coordinates>
</gml:LineString>
</osgb:polyline>
</osgb:TopographicLine>
</osgb:topographicMember>
<osgb:topographicMember>
<osgb:TopographicPoint fid='osgb1000000000003'>
<osgb:featureCode>10179</osgb:featureCode>
<osgb:version>1</osgb:version>
<osgb:versionDate>2001-11-09</osgb:versionDate>
<osgb:theme>Heritage And Antiquities</osgb:theme>
<osgb:descriptiveGroup>Historic Interest</osgb:descriptiveGroup>
<osgb:descriptiveTerm>Site Of</osgb:descriptiveTerm>
<osgb:descriptiveTerm>Battle</osgb:descriptiveTerm>
<osgb:physicalLevel>50</osgb:physicalLevel>
<osgb:point>
<gml:Point srsName='osgb:BNG'>
<gml:coordinates>290500.000,92600.000</gml:coordinates>
</gml:Point>
</osgb:point>
</osgb:TopographicPoint>
</osgb:topographicMember>
<osgb:cartographicMember>
<osgb:CartographicText fid='osgb1000000000004'>
<osgb:featureCode>10026</osgb:featureCode>
<osgb:version>1</osgb:version>
<osgb:versionDate>2001-11-09</osgb:versionDate>
<osgb:theme>Roads Tracks And Paths</osgb:theme>
<osgb:anchorPosition>4</osgb:anchorPosition>
<osgb:font>2</osgb:font>
<osgb:height>2.5</osgb:height>
<osgb:orientation>1800</osgb:orientation>
<osgb:textString>Smith &amp; Sons</osgb:textString>
<osgb:descriptiveGroup>Road Or Track</osgb:descriptiveGroup>
<osgb:physicalLevel>50</osgb:physicalLevel>
<osgb:anchorPoint>
<gml:Point srsName='osgb:BNG'>
<gml:coordinates>290300.000,92700.000</gml:coordinates>
</gml:Point>
</osgb:anchorPoint>
</osgb:CartographicText>
</osgb:cartographicMember>
<osgb:cartographicMember>
<osgb:CartographicText fid='osgb1000000000005'>
<osgb:featureCode>10026</osgb:featureCode>
<osgb:version>1</osgb:version>
<osgb:versionDate>2001-11-09</osgb:versionDate>
<osgb:theme>Terrain And Height</osgb:theme>
<osgb:anchorPosition>0</osgb:anchorPosition>
<osgb:textString></osgb:textString>
<osgb:anchorPoint>
<gml:Point srsName='osgb:BNG'>
<gml:coordinates>290310.000,92710.000</gml:coordinates>
</gml:Point>
</osgb:anchorPoint>
</osgb:CartographicText>
</osgb:cartographicMember>
</osgb:FeatureCollection>
)";

std::string Sample(bool withExtent = true) {
    return SampleHead + (withExtent ? QueryExtent : std::string()) + SampleMembers;
}

// Holds copies of the values under test, because ReadAll reuses a single TvecObject for the whole
// file and each read replaces what it held.
struct Feature {
    int kind;
    std::string id, caption, base;
    int chains;
};

class GmlTest : public ::testing::Test {
protected:
    // Reads until ReadObject returns false and gives one entry per feature. It also appends to
    // last without clearing it, so entry i of last belongs to entry i of the result only for the
    // first call in a test.
    std::vector<Feature> ReadAll(Tgml& reader) {
        std::vector<Feature> features;
        TvecObject object;
        while (reader.ReadObject(object)) {
            features.push_back({object.GetKind(), object.idText, object.GetCaption(), object.GetBase(),
                                object.ChainCount()});
            // An object without chains gets an empty point list, since taking chains[0] of it
            // would be out of range.
            last.push_back({object.horizontalAlignment, object.verticalAlignment, object.labelRotation,
                            object.ChainCount() > 0 ? object.geometry.chains[0] : Txyvalues{}});
        }
        return features;
    }

    // Label placement and first chain of a feature, kept beside Feature for the tests that look at
    // positions.
    struct Settings {
        int horizontal, vertical;
        double rotation;
        Txyvalues firstChain;
    };
    std::vector<Settings> last;
    // googletest builds a new fixture for each test, so files and the contents of last do not
    // carry over from one test to the next.
    testsupport::TempFolder folder;
};

TEST_F(GmlTest, ReadsPolygonsPointsAndTextsButNoLinesByDefault) {
    Tgml reader;
    ASSERT_TRUE(reader.Open(folder.write("sample.gml", Sample())));
    const std::vector<Feature> features = ReadAll(reader);
    ASSERT_EQ(features.size(), 4u) << "the topographic line is skipped";
    EXPECT_EQ(features[0].kind, 6);
    // The id is the fid without its osgb prefix: osgb1000000347644281 gives 1000000347644281.
    EXPECT_EQ(features[0].id, "1000000347644281");
    EXPECT_EQ(features[0].chains, 2) << "outer ring and hole";
    EXPECT_EQ(features[0].caption, "General Surface");
    EXPECT_EQ(features[0].base, "Land");
    EXPECT_EQ(features[1].kind, 1);
    // The caption joins the group and every descriptive term with commas, in file order. ClassList
    // treats the same point differently and keeps only Battle.
    EXPECT_EQ(features[1].caption, "Historic Interest,Site Of,Battle");
    EXPECT_EQ(features[2].kind, 20);
    EXPECT_EQ(features[2].caption, "Road Or Track") << "the group follows the text string";
    // Anchor position 4 in the sample becomes 6 both ways, while position 0 of the last text
    // becomes 0 and 24.
    EXPECT_EQ(last[2].horizontal, 6);
    EXPECT_EQ(last[2].vertical, 6);
    // Orientation is given in tenths of a degree, so 1800 reads as 180.
    EXPECT_EQ(last[2].rotation, 180);
    EXPECT_EQ(features[3].kind, 1) << "a text without its string ends as a point";
    EXPECT_EQ(last[3].horizontal, 0);
    EXPECT_EQ(last[3].vertical, 24);
    // Even as a point, the feature keeps the anchor point as its one coordinate.
    ASSERT_EQ(last[3].firstChain.size(), 1u);
    EXPECT_EQ(last[3].firstChain[0].x, 290310);
    double minX, minY, maxX, maxY;
    reader.GetExtents(minX, minY, maxX, maxY);
    // These are the corners of the query extent, not of the features, whose smallest x is 290100.
    EXPECT_EQ(minX, 290000);
    EXPECT_EQ(minY, 92000);
    EXPECT_EQ(maxX, 291000);
    EXPECT_EQ(maxY, 93000);
}

TEST_F(GmlTest, SwitchesChooseKindsAndThemes) {
    struct Row {
        const char* label;
        bool lines, polygons;
        std::string themes;
        std::vector<std::string> ids;
    };
    // Points and texts have no switch of their own, so they stay in the first two rows. The second
    // row turns lines off as well, which leaves three ids. The theme filter is a comma-separated
    // list, and its row needs both switches on, because the two matching features are the area and
    // the line.
    const Row rows[] = {
        {"lines too",
         true,
         true,
         "",
         {"1000000347644281", "1000000000002", "1000000000003", "1000000000004", "1000000000005"}},
        {"no polygons", false, false, "", {"1000000000003", "1000000000004", "1000000000005"}},
        {"theme filter", true, true, "Buildings,Land", {"1000000347644281", "1000000000002"}},
    };
    // Each row gets a new reader with its switches set before Open, so nothing is left over from
    // the row before.
    for (const Row& row : rows) {
        Tgml reader;
        reader.includeLines = row.lines;
        reader.includePolygons = row.polygons;
        reader.themeFilter = row.themes;
        ASSERT_TRUE(reader.Open(folder.write("sample.gml", Sample())));
        std::vector<std::string> ids;
        for (const Feature& feature : ReadAll(reader))
            ids.push_back(feature.id);
        EXPECT_EQ(ids, row.ids) << row.label;
    }
}

TEST_F(GmlTest, WithoutQueryExtentFeaturesGiveTheExtents) {
    Tgml reader;
    ASSERT_TRUE(reader.Open(folder.write("open.gml", Sample(false))));
    double minX, minY, maxX, maxY;
    reader.GetExtents(minX, minY, maxX, maxY);
    // The least corner is that of the area's outer ring. The largest x, 290500, comes from the
    // point and the largest y, 92710, from the text without a string, so every kind of feature has
    // to count.
    EXPECT_EQ(minX, 290100);
    EXPECT_EQ(minY, 92300);
    EXPECT_EQ(maxX, 290500);
    EXPECT_EQ(maxY, 92710);
    // GetExtents was called first, and whatever it reads must not use up features: all four are
    // still delivered afterwards.
    EXPECT_EQ(ReadAll(reader).size(), 4u) << "reading starts at the beginning";
}

TEST_F(GmlTest, ClassListJoinsThemeGroupAndTerm) {
    Tgml reader;
    ASSERT_TRUE(reader.Open(folder.write("sample.gml", Sample())));
    // The line's class is listed although includeLines is off by default. Missing parts are left
    // out together with their dot: the area has no term, and the last text has only a theme. Of
    // the point's two terms the last one counts. The names come in alphabetical order.
    EXPECT_EQ(reader.ClassList(),
              (std::vector<std::string>{
                  "Buildings.Building.Outline", "Heritage And Antiquities.Historic Interest.Battle",
                  "Land.General Surface", "Roads Tracks And Paths.Road Or Track", "Terrain And Height"}));
}

TEST_F(GmlTest, CutTagsAndEntitiesStayInBounds) {
    struct Row {
        const char* label;
        std::string member;
        std::string id;
        std::string caption;
    };
    // The fid 'os' is shorter than the four-letter prefix that is cut off, and the second row has
    // no value at all; both must give an empty id. The third row opens no feature element, and its
    // id is 0. Entities are decoded once only, so &amp;amp; becomes &amp; and not a bare
    // ampersand, and the unknown &bogus; stays as written.
    const Row rows[] = {
        {"fid too short for its prefix", "<osgb:TopographicPoint fid='os'>", "", ""},
        {"bare fid", "<osgb:TopographicPoint fid=>", "", ""},
        {"entities decoded",
         "<osgb:textString>&lt;a&gt; &quot;b&quot; &apos;c&apos; &amp;amp; &bogus;</osgb:textString>", "0",
         "<a> \"b\" 'c' &amp; &bogus;"},
    };
    for (const Row& row : rows) {
        // Neither the feature element nor the collection is closed here, yet each row must still
        // yield exactly one feature.
        const std::string text = SampleHead + QueryExtent + "<osgb:cartographicMember>" + row.member +
                                 "<osgb:point><gml:coordinates>1,2</gml:coordinates></osgb:point>"
                                 "</osgb:cartographicMember>";
        Tgml reader;
        ASSERT_TRUE(reader.Open(folder.write("cut.gml", text)));
        const std::vector<Feature> features = ReadAll(reader);
        ASSERT_EQ(features.size(), 1u) << row.label;
        EXPECT_EQ(features[0].id, row.id) << row.label;
        EXPECT_EQ(features[0].caption, row.caption) << row.label;
    }
    Tgml missing;
    EXPECT_FALSE(missing.Open(folder.file("missing.gml")));
}

TEST_F(GmlTest, CoordinatesReadAsTheGeneralNumberReaderReadsThem) {
    // Read in extended precision and then rounded to a double, as every other number of the
    // program is; a reader that rounds straight to a double gives another value for some of
    // them (the first is such a one), so the table pins that rounding down.
    const char* const numbers[] = {"2865049748.687600851",
                                   "2893018434407.840088",
                                   "290100.125",
                                   "-17.5",
                                   "-0",
                                   "0.000000000000000001",
                                   "18446744073709551616",
                                   "2865049748.6876008510",
                                   "1e3",
                                   "+4",
                                   "7.",
                                   ".5",
                                   "12x"};
    // Guards the table itself: if both ways gave the same double for the first number, the
    // comparison below could no longer tell the two kinds of reader apart.
    ASSERT_NE(std::stod(numbers[0]), static_cast<double>(NumberOrZero(numbers[0])))
        << "the first number must round differently the two ways";
    // Each number becomes the x of a pair whose y is 1, so point i of the chain belongs to
    // numbers[i].
    std::string coordinates;
    for (const char* number : numbers)
        coordinates += std::string(coordinates.empty() ? "" : " ") + number + ",1";
    const std::string text = SampleHead + QueryExtent +
                             "<osgb:cartographicMember><osgb:TopographicPoint fid='osgb1'><osgb:point>"
                             "<gml:coordinates>" +
                             coordinates +
                             "</gml:coordinates></osgb:point></osgb:TopographicPoint>"
                             "</osgb:cartographicMember>";
    Tgml reader;
    ASSERT_TRUE(reader.Open(folder.write("numbers.gml", text)));
    // The returned list is not needed, as the points to compare are collected in last.
    ReadAll(reader);
    ASSERT_EQ(last.size(), 1u);
    ASSERT_EQ(last[0].firstChain.size(), std::size(numbers));
    for (size_t i = 0; i < std::size(numbers); ++i) {
        // The expected value is computed and not written out, so odd entries such as 12x or 7.
        // only have to agree with NumberOrZero, whatever it makes of them.
        const double expected = static_cast<double>(NumberOrZero(numbers[i]));
        // Comparing bytes also tells -0 from 0, which == treats as equal.
        EXPECT_EQ(std::memcmp(&last[0].firstChain[i].x, &expected, sizeof expected), 0)
            << numbers[i] << ": " << last[0].firstChain[i].x << " instead of " << expected;
    }
}

TEST_F(GmlTest, CoordinatesMatchOgr) {
    if (ogrref::Ogr2ogr().isEmpty())
        GTEST_SKIP() << "ogr2ogr is not installed";
    const std::string path = folder.write("sample.gml", Sample());
    std::vector<TpolyXyValues> reference;
    // The layers are named in the order their features have in the sample, so entry i of the
    // reference matches the i-th object read below. The last layer supplies two features, which
    // makes five.
    for (const char* layer : {"TopographicArea", "TopographicLine", "TopographicPoint", "CartographicText"}) {
        const auto features = ogrref::ReadLayer(path, layer);
        ASSERT_TRUE(features) << layer;
        reference.insert(reference.end(), features->begin(), features->end());
    }
    Tgml reader;
    // The reference contains the topographic line, so without this switch the counts would be 4
    // against 5.
    reader.includeLines = true;
    ASSERT_TRUE(reader.Open(path));
    std::vector<TpolyXyValues> ours;
    TvecObject object;
    while (reader.ReadObject(object))
        ours.push_back(object.geometry.chains);
    ASSERT_EQ(ours.size(), reference.size());
    EXPECT_TRUE(ogrref::SameRings(ours[0], reference[0])) << "area with its hole";
    // Starts after the area, the only feature with two chains; the others have one each and are
    // compared as lines.
    for (size_t i = 1; i < ours.size(); ++i) {
        ASSERT_EQ(ours[i].size(), 1u);
        EXPECT_TRUE(ogrref::SameLine(ours[i][0], reference[i].at(0))) << "feature " << i;
    }
}

TEST_F(GmlTest, ReadsThroughTheVectorFileFront) {
    av_file::TvectorFile front;
    ASSERT_TRUE(front.Open(folder.write("sample.gml", Sample())));
    // The front has its extents as soon as Open returns, here from the query extent.
    EXPECT_EQ(front.maxX, 291000);
    std::vector<int32_t> kinds;
    std::vector<std::string> bases;
    // The box from 1,1 to 2,2 lies far from every feature, so the four objects show that it does
    // not restrict the reading of this format.
    while (front.NextObjectInBox(1, 1, 2, 2)) {
        kinds.push_back(front.CurrentObject().GetKind());
        bases.push_back(front.CurrentObject().GetBase());
    }
    EXPECT_EQ(kinds, (std::vector<int32_t>{6, 1, 20, 1})) << "lines skipped, the box not applied";
    EXPECT_EQ(bases[0], "Land");
    // A hundred blanks under a .gml name must be refused, on a front that has already read another
    // file.
    EXPECT_FALSE(front.Open(folder.write("tiny.gml", std::string(100, ' '))));
    // The log is reached through a free function and not through this fixture, so it is emptied
    // here to keep lines from carrying over into later tests.
    ClearVectorLogLines();
}

} // namespace
