// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/niReadLULC.h"

#include "base/bbase.h"
#include "base/nUtils.h"
#include "geodesy/LatLongToUtm.h"
#include "tests/support/ForeignVectorFiles.h"
#include "tests/support/TempFolder.h"
#include "vector/nVector.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace foreignfiles;

// The style number stands in the text because the reader derives it from the land class: 21 for
// the first polygon, 0 for the one named URBAN EDGE.
std::string Describe(const gobRec& obj) {
    std::string text = std::to_string(obj.kind) + " " + GetObjectString(obj.id) + " " +
                       GetObjectString(obj.name) + " style " + std::to_string(obj.styleNumber) + ":";
    for (const gobNodeRec* vertex = obj.first.get(); vertex != nullptr; vertex = vertex->next.get())
        text += " " + FormatReal(-1, static_cast<double>(vertex->x)) + " " +
                FormatReal(-1, static_cast<double>(vertex->y)) + "/" + std::to_string(vertex->flag);
    return text;
}

std::vector<std::string> ReadAll(TreadLULC& reader) {
    std::vector<std::string> objects;
    gobRecPtr obj = NewObjectRecord();
    while (reader.ReadObject(obj.get()))
        objects.push_back(Describe(*obj));
    return objects;
}

TEST(TreadLULC, HeaderGivesZoneOriginAndExtents) {
    testsupport::TempFolder folder;
    TreadLULC reader;
    ASSERT_TRUE(reader.OpenFile(folder.write("quad.grs", GrsQuadrangle(1))));
    EXPECT_EQ(reader.utmZone, 15);
    // echo -93.3416666667 45.5041666667 | cs2cs +proj=latlong +datum=WGS84 +to +proj=utm +zone=15
    //   +datum=WGS84  ->  473308.648 5039016.176
    double easting = 0, northing = 0;
    // Latitude goes in first and west is negative. Zone 15 fits the longitude: (180 - 93.34) / 6
    // is 14.4, and the zone number is its whole part plus one.
    LatLongToUtm(45.5041666667, -93.3416666667, 15, DefaultDatumRecord(), easting, northing);
    EXPECT_NEAR(easting, 473308.648, 0.01);
    EXPECT_NEAR(northing, 5039016.176, 0.01);
    EXPECT_DOUBLE_EQ(reader.originEasting, 400000);
    EXPECT_DOUBLE_EQ(reader.originNorthing, 5000000);
    double minX, minY, maxX, maxY;
    reader.GetExtents(minX, minY, maxX, maxY);
    // The lower limit equals the origin and the upper northing lies 1000 above it. Vertices are
    // given with the origin added, such as 400100 for an offset of 100.
    EXPECT_DOUBLE_EQ(minX, 400000);
    EXPECT_DOUBLE_EQ(maxY, 5001000);
    EXPECT_EQ(reader.title, "TEST QUADRANGLE");
}

TEST(TreadLULC, PolygonsFromArcListsWithClassNamesAndStyles) {
    testsupport::TempFolder folder;
    TreadLULC reader;
    ASSERT_TRUE(reader.OpenFile(folder.write("quad.grs", GrsQuadrangle(1))));
    // The second ring of polygon 1 and the ring of polygon 2 have the same three corners in
    // opposite order. The 144 is 128 + 16 and ends the first ring.
    EXPECT_EQ(
        ReadAll(reader),
        (std::vector<std::string>{
            "2 1 Cropland and Pasture style 21: 400000 5000000/16 400100 5000000/0 400100 5000100/0 "
            "400000 5000100/0 400000 5000000/144 400200 5000200/16 400300 5000200/0 400300 5000300/0 "
            "400200 5000200/16",
            "2 2 URBAN EDGE style 0: 400200 5000200/16 400300 5000300/0 400300 5000200/0 400200 5000200/16",
        }));
    EXPECT_DOUBLE_EQ(reader.classArea[21], 123.45);
    EXPECT_EQ(TreadLULC::ClassNameOf(2, 21), "21") << "other map types name classes by their code";
    // A code unknown to map type 1 also comes back as its own digits, not as an empty name.
    EXPECT_EQ(TreadLULC::ClassNameOf(1, 99), "99");
}

TEST(TreadLULC, ReportInHectaresOrAcres) {
    testsupport::TempFolder folder;
    TreadLULC reader;
    ASSERT_TRUE(reader.OpenFile(folder.write("quad.grs", GrsQuadrangle(1))));
    // The objects are dropped, but the file is read to its end before the report is asked for, as
    // it is before classArea is checked above.
    ReadAll(reader);
    ASSERT_TRUE(reader.WriteReport(folder.file("ha.txt"), false));
    EXPECT_EQ(folder.read("ha.txt"),
              "TEST QUADRANGLE\r\nUTM zone: 15\r\nMap type: Land Use and Land Cover\r\n"
              "Cropland and Pasture (21): 123.45 Ha\r\n");
    ASSERT_TRUE(reader.WriteReport(folder.file("acres.txt"), true));
    // The acres follow from the hectares: 123.45 x 2.47105 is 305.05.
    EXPECT_NE(folder.read("acres.txt").find("Cropland and Pasture (21): 305.05 Acres"), std::string::npos);
}

TEST(TreadLULC, SectionCountsPastTheFileEndTheReading) {
    testsupport::TempFolder folder;
    std::string text = GrsQuadrangle(1);
    // The section's arc count.
    text.replace(400 + 5, 5, Int(99999, 5));
    ClearVectorLogLines();
    TreadLULC reader;
    ASSERT_TRUE(reader.OpenFile(folder.write("bad.grs", text)));
    // Not even a partial object may come out.
    EXPECT_TRUE(ReadAll(reader).empty());
    ASSERT_FALSE(VectorLogLines().empty());
    EXPECT_NE(VectorLogLines().back().find("reading ends there"), std::string::npos);
}

} // namespace
