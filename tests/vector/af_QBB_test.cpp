// SPDX-License-Identifier: GPL-3.0-or-later
#include "vector/af_QBB.h"

#include "VecObjectText.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

using af_QBB::Tgeometry;
using af_QBB::Tqbb;

// Ends each line with CR LF, the last one included, so the texts built here have the line ends of
// a Windows text file.
std::string Lines(std::initializer_list<const char*> lines) {
    std::string text;
    for (const char* line : lines)
        text += std::string(line) + "\r\n";
    return text;
}

// Units of km over bounds 1000, 2000, 3000, 4000: the extent 1, 2, 3, 4. Line 1 runs over the
// vertices 1 to 3 with the fourth polygon on its left; line 2 over 4 to 6; the loop walks line 1
// and line 2 backwards.
const std::string Site = Lines({
    "  [header]  ",
    "! surveyed 2004",
    "units=km",
    "bounds=1000, 2000, 3000, 4000",
    "",
    "[points]",
    "count=2",
    "1=xy=500,500,caption=Well,id=W1",
    "2=xy=10000,10000,caption=Far,id=W2",
    "[lines]",
    "count=2",
    "1=start=1,count=3,left=4,right=-1,level=7,caption=ignored",
    "2=start=4,count=3,left=9,right=4",
    "[other]",
    "1=anything",
    "[loops]",
    "count=1",
    "1=lines=1,-2",
    "[polygons]",
    "count=4",
    "1=loops=1,caption=A",
    "2=loops=1,caption=B",
    "3=loops=1,caption=C",
    "4=loops=1,caption=D",
    "[vertices]",
    "count=6",
    "1=0,0",
    "2=1000,0",
    "3=1000,1000",
    "4=0,1000",
    "5=500,2000",
    "6=1000,1000",
});

// Stored coordinates are divided by the unit divisor and then moved by the lower bounds. The Well
// point at 500,500 becomes 500/1000 + 1 = 1.5 and 500/1000 + 2 = 2.5.
TEST(DataLibrary, ReadsPolygonsThenLinesThenPoints) {
    testsupport::TempFolder folder;
    Tqbb file;
    ASSERT_TRUE(file.Load(folder.write("site.qbb", Site)));
    // Without a [contains] section the plain section names make up one single geometry.
    ASSERT_EQ(file.GeometryCount(), 1);
    Tgeometry& site = file.Geometry(0);
    EXPECT_FALSE(site.empty);
    EXPECT_EQ(site.unitDivisor, 1000);
    EXPECT_EQ(site.minX, 1);
    EXPECT_EQ(site.minY, 2);
    EXPECT_EQ(site.maxX, 3);
    EXPECT_EQ(site.maxY, 4);
    // Vertex takes the number used in the file, counted from 1: entry 5 holds 500,2000, which
    // gives 0.5 + 1 and 2 + 2.
    EXPECT_EQ(site.Vertex(5).x, 1.5);
    EXPECT_EQ(site.Vertex(5).y, 4);
    EXPECT_EQ(site.lines[0].Point(2).y, 3);
    EXPECT_TRUE(file.LogLines().empty());

    std::vector<std::string> read;
    // NextObject refills the one current object, so what is needed from it has to be copied out
    // before the next call.
    while (site.NextObject()) {
        TvecObject& object = site.CurrentObject();
        read.push_back(std::to_string(object.GetKind()) + " " + object.GetCaption() + ": " + Outline(object));
    }
    // The loop: vertices 1, 2, 3, then 5, 4 (line 2 backwards, its first point the joint).
    const std::string ring = "1 2, 2 2, 2 3, 1.5 4, 1 3";
    // The leading number is the kind: 6 for polygons, 2 for lines, 1 for points. A line's caption
    // is made from its left and right polygons counted from 0, not from its caption key: left=4
    // shows as 3, and left=9, beyond the four polygons, shows as -1 like a side that has none.
    EXPECT_EQ(read, (std::vector<std::string>{"6 A: " + ring, "6 B: " + ring, "6 C: " + ring, "6 D: " + ring,
                                              "2 3|-1: 1 2, 2 2, 2 3", "2 -1|3: 1 3, 1.5 4, 2 3",
                                              "1 Well: 1.5 2.5", "1 Far: 11 12"}));
    EXPECT_EQ(site.progress, 100);
    // Once the objects are used up, a further call keeps returning false and does not start over.
    EXPECT_FALSE(site.NextObject());
}

// The reference to the current object is taken before the first NextObject and stays valid,
// because later calls fill the same object.
TEST(DataLibrary, ObjectsCarryTheirNumbersLevelsAndIds) {
    testsupport::TempFolder folder;
    Tqbb file;
    ASSERT_TRUE(file.Load(folder.write("site.qbb", Site)));
    Tgeometry& site = file.Geometry(0);
    TvecObject& object = site.CurrentObject();
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(site.NextObject());
    EXPECT_EQ(object.GetKind(), VecKind::Line);
    // The level=7 of the line entry arrives as the base number. The entry has no id key, and its
    // id text is the entry number.
    EXPECT_EQ(object.baseNumber, 7);
    EXPECT_EQ(object.GetIdText(), "1");
    // The index counts within one kind and from 0: the first line has index 0 although four
    // polygons came before it.
    EXPECT_EQ(site.currentIndex, 0);
    ASSERT_TRUE(site.NextObject());
    ASSERT_TRUE(site.NextObject());
    EXPECT_EQ(object.GetIdText(), "W1");
    EXPECT_EQ(object.MaxX(), 1.5);
    EXPECT_EQ(site.points[0].x, 500); // as stored
}

TEST(DataLibrary, BoxTakesPolygonsAndLinesByExtentAndPointsInside) {
    testsupport::TempFolder folder;
    Tqbb file;
    ASSERT_TRUE(file.Load(folder.write("site.qbb", Site)));
    Tgeometry& site = file.Geometry(0);
    std::vector<std::string> read;
    // Corners in any order; a box that only touches counts.
    while (site.NextObjectInBox(1.5, 2.5, 0, 0))
        read.push_back(site.CurrentObject().GetCaption());
    EXPECT_EQ(read, (std::vector<std::string>{"A", "B", "C", "D", "3|-1", "Well"}));
    // The counter also covers the objects the box rejected: 4 polygons, 2 lines and 2 points make
    // 8, though only 6 were returned.
    EXPECT_EQ(site.objectCounter, 8);
}

TEST(DataLibrary, BadReferencesAreSkippedAndLogged) {
    testsupport::TempFolder folder;
    const std::string text = Lines({
        "[header]",
        "bounds=0,0,10,10",
        "[lines]",
        "count=3",
        "1=start=1,count=2",
        "2=start=2,count=5",
        "3=start=0,count=1",
        "[loops]",
        "count=2",
        "1=lines=1,2,7,-1,1",
        "2=lines=3",
        "[polygons]",
        "count=1",
        "1=loops=1,2,5,1",
        "[points]",
        "count=3",
        "1=xy=1,1",
        "no equals sign",
        "[vertices]",
        "count=5",
        "1=0,0",
        "2=1,1",
        "3=2,2",
    });
    Tqbb file;
    ASSERT_TRUE(file.Load(folder.write("bad.qbb", text)));
    Tgeometry& geometry = file.Geometry(0);
    // Faults in the sections' own text come first. References are checked afterwards, since
    // [lines] stands before the [vertices] it points to. A line without "=" still counts as an
    // entry, hence 2 entries for a count of 3. In loop 1 the -1 is not a repeat of 1, because the
    // direction differs; only the final 1 is.
    EXPECT_EQ(file.LogLines(), (std::vector<std::string>{
                                   "bad.qbb: [points] entry 2: no \"=\" in \"no equals sign\"",
                                   "bad.qbb: [points]: count 3 but 2 entries follow",
                                   "bad.qbb: [vertices]: count 5 but 3 entries follow",
                                   "bad.qbb: [lines] entry 2: vertices 2 to 6 are not all in the table of 3",
                                   "bad.qbb: [lines] entry 3: vertices 0 to 0 are not all in the table of 3",
                                   "bad.qbb: [loops] entry 1: line 2 is not read",
                                   "bad.qbb: [loops] entry 1: line 7 is not read",
                                   "bad.qbb: [loops] entry 1: line 1 is named twice",
                                   "bad.qbb: [loops] entry 2: line 3 is not read",
                                   "bad.qbb: [polygons] entry 1: loop 2 is not read",
                                   "bad.qbb: [polygons] entry 1: loop 5 is not read",
                                   "bad.qbb: [polygons] entry 1: loop 1 is named twice",
                               }));
    std::vector<std::string> read;
    while (geometry.NextObject())
        read.push_back(std::to_string(geometry.CurrentObject().GetKind()) + ": " +
                       Outline(geometry.CurrentObject()));
    EXPECT_EQ(read, (std::vector<std::string>{"6: 0 0, 1 1, 0 0", "2: 0 0, 1 1", "1: 1 1"}));
}

// The section names are prefixed with the geometry's name and matched without regard to case, as
// the upper-case roads points section shows.
TEST(DataLibrary, ContainsListReadsEachGeometryWithItsPrefix) {
    testsupport::TempFolder folder;
    const std::string text = Lines({
        "[contains]",
        "title=two layers",
        "[geometry]",
        "count=2",
        "1=roads",
        "2=rivers",
        "",
        "[geometry,roads,header]",
        "bounds=0,0,100,100",
        "[GEOMETRY,ROADS,POINTS]",
        "count=1",
        "1=xy=1,2,caption=R",
        "[geometry,roads,vertices]",
        "count=0",
        "[geometry,rivers,header]",
        "bounds=50,50,60,60",
        "[geometry,rivers,points]",
        "count=1",
        "1=xy=3,4,caption=V",
        "[geometry,rivers,vertices]",
        "count=0",
        "trailing lines are ignored",
    });
    Tqbb file;
    ASSERT_TRUE(file.Load(folder.write("two.qbb", text)));
    ASSERT_EQ(file.GeometryCount(), 2);
    EXPECT_EQ(file.Geometry(0).name, "roads");
    EXPECT_EQ(file.Geometry(1).name, "rivers");
    // Points and an empty vertex table: the geometry is not empty and gives its points.
    ASSERT_TRUE(file.Geometry(0).NextObject());
    EXPECT_EQ(Outline(file.Geometry(0).CurrentObject()), "1 2");
    ASSERT_TRUE(file.Geometry(1).NextObject());
    EXPECT_EQ(file.Geometry(1).CurrentObject().GetCaption(), "V");
    // Each geometry is moved by its own bounds: 3 + 50 and 4 + 50 here, while roads with bounds
    // from 0,0 stays at 1 2.
    EXPECT_EQ(Outline(file.Geometry(1).CurrentObject()), "53 54");
    // The last vertex table has count=0, so the text after it is not taken for a malformed entry
    // and nothing is logged.
    EXPECT_TRUE(file.LogLines().empty());
}

// One object is used for the failed loads and then a good one, so a failed Load must leave it with
// no geometries and ready for another try.
TEST(DataLibrary, OtherFilesAreNotDataLibraries) {
    testsupport::TempFolder folder;
    Tqbb file;
    EXPECT_FALSE(file.Load(folder.write("x.qbb", "[points]\r\ncount=0\r\n")));
    EXPECT_FALSE(file.Load(folder.write("empty.qbb", "")));
    EXPECT_FALSE(file.Load(folder.file("missing.qbb")));
    EXPECT_EQ(file.GeometryCount(), 0);
    // A header alone is a geometry with nothing in it.
    ASSERT_TRUE(file.Load(folder.write("bare.qbb", "[header]\n")));
    EXPECT_TRUE(file.Geometry(0).empty);
    EXPECT_FALSE(file.Geometry(0).NextObject());
}

} // namespace
