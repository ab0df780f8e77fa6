// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/niVectorMap.h"

#include "tests/support/GermanLocale.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Feeds small hand-built XML tiles to TvectorMap and compares what it reads with plain values and
// strings. Document wraps the members that RoadLine and Text build, the reading tests write the
// result to a temporary folder, and Create loads it before ReadObject hands out one object per
// call. ReadAll drains the reader through Describe, so a whole tile can be checked as a list of
// strings. The reader keeps its position between calls, which is why a second pass needs Rewind
// first.
std::string Document(const std::string& members, bool withExtent = true) {
    return std::string("<?xml version='1.0' encoding='UTF-8'?>\n<osgb:FeatureCollection "
                       "xmlns:osgb='http://example.org/osgb' xmlns:gml='http://www.opengis.net/gml'>\n") +
           (withExtent
                ? "<osgb:tileExtent><osgb:Rectangle><gml:coordinates>100,200 5100,5200</gml:coordinates>"
                  "</osgb:Rectangle></osgb:tileExtent>\n"
                : "") +
           members + "</osgb:FeatureCollection>\n";
}

std::string RoadLine(int code, const std::string& coordinates = "1.5,2.5 3,4") {
    return "<osgb:roadCLineMember><osgb:RoadCLine><osgb:featureCode>" + std::to_string(code) +
           "</osgb:featureCode><osgb:featureDescription>Road</osgb:featureDescription><osgb:polyline>"
           "<gml:LineString><gml:coordinates>" +
           coordinates +
           "</gml:coordinates></gml:LineString></osgb:polyline></osgb:RoadCLine></osgb:roadCLineMember>\n";
}

std::string Text(int anchor) {
    return "<osgb:textMember><osgb:Text><osgb:featureCode>15804</osgb:featureCode><osgb:textString>Mill "
           "Lane</osgb:textString><osgb:textRendering><osgb:anchorPosition>" +
           std::to_string(anchor) +
           "</osgb:anchorPosition><osgb:orientation>453</osgb:orientation><osgb:height>12.5</osgb:height>"
           "</osgb:textRendering><osgb:anchorPoint><gml:Point><gml:coordinates>10,20</gml:coordinates></"
           "gml:Point>"
           "</osgb:anchorPoint></osgb:Text></osgb:textMember>\n";
}

// The text holds kind, id, quoted name, style after "s", flags after "f" and then the vertices. A
// star follows a vertex with the NodePenUp bit, so "0,0* 2,2" shows one ring ending at 0,0 and the
// next starting at 2,2.
std::string Describe(const gobRec& obj) {
    std::string text = std::to_string(obj.kind) + " " + GetObjectLongString(obj.id) + " '" +
                       GetObjectLongString(obj.name) + "' s" + std::to_string(obj.styleNumber) + " f" +
                       std::to_string(obj.flags);
    for (const gobNodeRec* vertex = obj.first.get(); vertex != nullptr; vertex = vertex->next.get()) {
        char point[64];
        std::snprintf(point, sizeof point, " %g,%g%s", static_cast<double>(vertex->x),
                      static_cast<double>(vertex->y), (vertex->flag & NodePenUp) != 0 ? "*" : "");
        text += point;
    }
    return text;
}

std::vector<std::string> ReadAll(niVectorMap::TvectorMap& reader) {
    std::vector<std::string> objects;
    // One record serves all calls, so each object must be turned into text before the next
    // ReadObject refills it.
    gobRecPtr obj = NewObjectRecord();
    while (reader.ReadObject(obj.get()))
        objects.push_back(Describe(*obj));
    return objects;
}

TEST(VectorMapRead, MembersBecomeObjectsInOrder) {
    testsupport::TempFolder folder;
    // Six members give four objects: the symbol member holding osgb:Other and the unknown member
    // yield nothing, yet the area behind them is still read. Code 15999 keeps its object but gets
    // style 0, where 15033 gets 32.
    const std::string members =
        RoadLine(15033) + RoadLine(15999) +
        "<osgb:cartographicMember><osgb:CartographicSymbol><osgb:featureCode>15101</osgb:featureCode>"
        "<osgb:featureDescription>Spot</osgb:featureDescription><osgb:point><gml:Point><gml:coordinates>7,8"
        "</gml:coordinates></gml:Point></osgb:point></osgb:CartographicSymbol></osgb:cartographicMember>\n"
        "<osgb:cartographicMember><osgb:Other/></osgb:cartographicMember>\n"
        "<osgb:unknownMember><osgb:Line/></osgb:unknownMember>\n"
        "<osgb:areaMember><osgb:Area><osgb:featureCode>15600</osgb:featureCode><osgb:featureDescription>Wood"
        "</osgb:featureDescription><osgb:polygon><gml:Polygon><gml:outerBoundaryIs><gml:LinearRing>"
        "<gml:coordinates>0,0 10,0 10,10 0,0</gml:coordinates></gml:LinearRing></gml:outerBoundaryIs>"
        "<gml:innerBoundaryIs><gml:LinearRing><gml:coordinates>2,2 3,2 3,3 "
        "2,2</gml:coordinates></gml:LinearRing>"
        "</gml:innerBoundaryIs></gml:Polygon></osgb:polygon></osgb:Area></osgb:areaMember>\n";
    niVectorMap::TvectorMap reader;
    ASSERT_TRUE(reader.Create(folder.write("tile.vml", Document(members))));
    // These are the corners of osgb:tileExtent; the features themselves stay between 0 and 10.
    EXPECT_EQ(reader.xmin, 100);
    EXPECT_EQ(reader.ymin, 200);
    EXPECT_EQ(reader.xmax, 5100);
    EXPECT_EQ(reader.ymax, 5200);
    EXPECT_EQ(ReadAll(reader), (std::vector<std::string>{
                                   "1 0 'Road' s32 f0 1.5,2.5 3,4",
                                   "1 0 'Road' s0 f0 1.5,2.5 3,4",
                                   "3 0 'Spot' s33 f0 7,8",
                                   "2 0 'Wood' s59 f128 0,0 10,0 10,10 0,0* 2,2 3,2 3,3 2,2",
                               }));
    EXPECT_EQ(reader.PercentRead(), 100);
    // ReadAll has left the reader at its end. Rewind makes the same four objects readable again
    // without another Create.
    reader.Rewind();
    EXPECT_EQ(reader.PercentRead(), 0);
    EXPECT_EQ(ReadAll(reader).size(), 4u);
}

TEST(VectorMapRead, TextAnchorsAndRendering) {
    struct Case {
        int anchor;
        uint8_t justification;
    };
    // The anchor number is translated, not copied: 4 becomes placement 2, 7 becomes 1 and 1
    // becomes 0.
    for (const Case c : {Case{4, 2}, Case{7, 1}, Case{1, 0}}) {
        SCOPED_TRACE(c.anchor);
        testsupport::TempFolder folder;
        niVectorMap::TvectorMap reader;
        ASSERT_TRUE(reader.Create(folder.write("text.vml", Document(Text(c.anchor)))));
        gobRecPtr obj = NewObjectRecord();
        ASSERT_TRUE(reader.ReadObject(obj.get()));
        EXPECT_EQ(obj->kind, ObjectText);
        EXPECT_EQ(GetObjectLongString(obj->name), "Mill Lane");
        EXPECT_EQ(obj->placement, c.justification);
        EXPECT_EQ(obj->angle, 453);
        // The text height is kept in params as the bytes of a Real48. 12.5 has an exact binary
        // form, so plain equality holds after the conversion.
        EXPECT_EQ(static_cast<double>(Real48::FromBytes(obj->params.data())), 12.5);
    }
}

// The extents come from the features when the tile extent is missing, and the coordinates read
// the same under a comma-decimal locale.
TEST(VectorMapRead, NoTileExtentAndACommaDecimalLocale) {
    testsupport::TempFolder folder;
    niVectorMap::TvectorMap reader;
    // Declared outside the block so that the result outlives the locale object, whose scope covers
    // only the writing and loading of the file.
    bool created = false;
    {
        testsupport::GermanLocale german;
        ASSERT_TRUE(german.active()) << "no comma-decimal locale could be made";
        created = reader.Create(
            folder.write("free.vml", Document(RoadLine(15010, "-0.25,51.5 1.125,52.75") + Text(4), false)));
    }
    ASSERT_TRUE(created);
    // Both features shape the box: the road gives the left edge -0.25 and the top 52.75, the text
    // point 10,20 gives the right edge and the bottom. A conversion that followed the locale would
    // stop at the decimal point and read 52.75 as 52.
    EXPECT_EQ(reader.xmin, -0.25);
    EXPECT_EQ(reader.ymin, 20);
    EXPECT_EQ(reader.xmax, 10);
    EXPECT_EQ(reader.ymax, 52.75);
    EXPECT_EQ(ReadAll(reader).front(), "1 0 'Road' s1 f0 -0.25,51.5 1.125,52.75");
}

TEST(VectorMapRead, BrokenDocumentsDoNotLoad) {
    testsupport::TempFolder folder;
    niVectorMap::TvectorMap reader;
    // The text ends inside open elements, so Create fails and leaves a message. The same reader
    // then gets a missing file, and after both failures ReadObject must have nothing to give.
    EXPECT_FALSE(reader.Create(folder.write("cut.vml", "<osgb:FeatureCollection><osgb:lineMember>")));
    EXPECT_FALSE(reader.LoadError().empty());
    EXPECT_FALSE(reader.Create(folder.file("missing.vml")));
    gobRecPtr obj = NewObjectRecord();
    EXPECT_FALSE(reader.ReadObject(obj.get()));
}

TEST(VectorMapCoordinates, PairsAsTable) {
    struct Case {
        const char* text;
        niVectorMap::TcoordinateChain pairs;
    };
    // White space parts the pairs and a comma parts the numbers within one. A third number is
    // dropped, so "1,2,9 3,4,9" gives 1,2 and 3,4 and the 9 does not slip into the next pair.
    // Empty text gives an empty chain.
    const Case cases[] = {
        {"1,2 3.5,-4", {{1, 2}, {3.5, -4}}},
        {"  1,2\n\t3,4  ", {{1, 2}, {3, 4}}},
        {"1,2,9 3,4,9", {{1, 2}, {3, 4}}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(niVectorMap::ParseCoordinatePairs(c.text), c.pairs);
    }
}

} // namespace
