// SPDX-License-Identifier: GPL-3.0-or-later
#include "vectortools/DissolvePolygons.h"

#include "base/bbase.h"
#include "tests/live/LiveFixture.h"
#include "tests/vectortools/PolygonChecks.h"

#include <algorithm>

namespace {

using livetest::MakeObject;
using vectortest::GeosPolygonArea;
using vectortest::GeosUnionArea;
using vectortest::Ids;
using vectortest::PolygonsOf;
using vectortest::ReadObjects;
using vectortest::Rings;
using vectortest::WriteObjects;

// Dissolve and seed routines run here from file to file, and their results are checked against
// areas that GEOS works out independently. Square builds the polygons that go into the source
// file, while Ring gives the same outline as plain coordinates for the GEOS union. After a run the
// target is read back and SortedAreas reduces it to a list that does not depend on the order of
// the objects. Two of the tests use one path for source and target, so they also cover writing
// over the input.
class Dissolving : public livetest::LiveTest {
protected:
    std::string File(const std::string& name) const { return TempFolder() + name; }
    // The ring starts at the lower left corner, runs counter-clockwise and repeats its first
    // vertex to close, so a square has five vertices. std::to_string writes six decimals, which
    // means coordinates finer than that would be rounded in the file but not in Ring.
    static gobRecPtr Square(const std::string& id, const std::string& name, int style, double x, double y,
                            double side) {
        const std::string text = std::to_string(x) + " " + std::to_string(y) + ", " +
                                 std::to_string(x + side) + " " + std::to_string(y) + ", " +
                                 std::to_string(x + side) + " " + std::to_string(y + side) + ", " +
                                 std::to_string(x) + " " + std::to_string(y + side) + ", " +
                                 std::to_string(x) + " " + std::to_string(y);
        gobRecPtr square = MakeObject(ObjectPolygon, id, text, style);
        SetObjectString(square->name, name);
        return square;
    }
    // Keeps the corner order of Square, so that a reference area is taken from the same shape as
    // the one in the file.
    static Txyvalues Ring(double x, double y, double side) {
        return {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}, {x, y}};
    }
    static std::vector<double> SortedAreas(const std::vector<gobRecPtr>& polygons) {
        std::vector<double> areas;
        for (const gobRecPtr& polygon : polygons) {
            bool valid = false;
            areas.push_back(GeosPolygonArea(*polygon, &valid));
            // Validity is checked along with the area, because rings that cross themselves can
            // still give a plausible number.
            EXPECT_TRUE(valid);
        }
        std::sort(areas.begin(), areas.end());
        return areas;
    }
};

TEST_F(Dissolving, EachRuleJoinsTheNeighboursThatMatchByIt) {
    // A | B | C in a row: A and B share the style, B and C the id; names all differ but A's and C's.
    std::vector<gobRecPtr> squares;
    // The squares span x 0 to 10, 10 to 20 and 20 to 30, so A touches B and B touches C along a
    // whole side, but A and C never meet.
    squares.push_back(Square("a", "x", 1, 0, 0, 10));
    squares.push_back(Square("b", "y", 1, 10, 0, 10));
    squares.push_back(Square("b", "x", 2, 20, 0, 10));
    WriteObjects(File("row.dra"), squares);
    // The references come to 200 for either pair and 300 for the whole row.
    const double ab = GeosUnionArea({Ring(0, 0, 10), Ring(10, 0, 10)});
    const double bc = GeosUnionArea({Ring(10, 0, 10), Ring(20, 0, 10)});
    const double all = GeosUnionArea({Ring(0, 0, 10), Ring(10, 0, 10), Ring(20, 0, 10)});
    struct Row {
        const char* label;
        int32_t rule;
        bool dissolved;
        std::vector<double> areas;
    };
    // Expected areas stand in ascending order to match SortedAreas. The name rule finds A and C
    // alike, but they do not touch, so nothing joins and the result is false with three areas of
    // 100.
    const Row rows[] = {
        {"same style", DissolveRuleStyle, true, {100, ab}},
        {"same id", DissolveRuleId, true, {100, bc}},
        {"always", DissolveRuleAlways, true, {all}},
        {"same name", DissolveRuleName, false, {100, 100, 100}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        // All rows write to the same target. The last one therefore also shows that a run that
        // joins nothing still writes its output, since otherwise the single area of 300 from the
        // row before would be read.
        EXPECT_EQ(DissolvePolygons(File("row.dra"), File("joined.dra"), row.rule), row.dissolved);
        const std::vector<double> areas = SortedAreas(PolygonsOf(File("joined.dra")));
        // Stops the test on a different count, as the loop below indexes both lists by the same i.
        ASSERT_EQ(areas.size(), row.areas.size());
        for (size_t i = 0; i < areas.size(); ++i)
            EXPECT_NEAR(areas[i], row.areas[i], row.areas[i] * 1e-6);
    }
}

TEST_F(Dissolving, OverlappingSquaresBecomeTheirUnionWithTheFirstsAttributes) {
    std::vector<gobRecPtr> squares;
    squares.push_back(Square("first", "one", 4, 0, 0, 10));
    squares.push_back(Square("second", "two", 9, 5, 5, 10));
    WriteObjects(File("overlap.dra"), squares);
    // Source and target are the same file, so the input must be read before it is replaced.
    ASSERT_TRUE(DissolveAll(File("overlap.dra"), File("overlap.dra")));
    const std::vector<gobRecPtr> result = PolygonsOf(File("overlap.dra"));
    ASSERT_EQ(result.size(), 1u);
    EXPECT_EQ(GetObjectString(result[0]->id), "first");
    EXPECT_EQ(GetObjectString(result[0]->name), "one");
    EXPECT_EQ(result[0]->styleNumber, 4);
    // The squares share the corner from 5 5 to 10 10, so the union is 100 + 100 - 25 = 175.
    EXPECT_NEAR(GeosPolygonArea(*result[0]), GeosUnionArea({Ring(0, 0, 10), Ring(5, 5, 10)}), 1e-6);
}

TEST_F(Dissolving, PolygonsApartStayAsTheyWere) {
    std::vector<gobRecPtr> squares;
    // Both have style 1, but a gap from x = 10 to x = 30 lies between them: a matching attribute
    // is not enough without contact.
    squares.push_back(Square("a", "x", 1, 0, 0, 10));
    squares.push_back(Square("b", "x", 1, 30, 0, 5));
    WriteObjects(File("apart.dra"), squares);
    EXPECT_FALSE(DissolveSameStyle(File("apart.dra"), File("apart_out.dra")));
    // The target exists although the call returned false; it holds both polygons unchanged and in
    // their old order.
    const std::vector<gobRecPtr> result = PolygonsOf(File("apart_out.dra"));
    ASSERT_EQ(result.size(), 2u);
    EXPECT_EQ(SortedAreas(result), (std::vector<double>{25, 100}));
    EXPECT_EQ(Ids(result), (std::vector<std::string>{"a", "b"}));
}

TEST_F(Dissolving, SeedsNameTheCellsTheyLieInAndUnseededCellsGo) {
    std::vector<gobRecPtr> objects;
    // Three cells side by side from line work; seeds in the first two.
    for (const char* edge : {"0 0, 10 0", "10 0, 20 0", "20 0, 30 0", "30 0, 30 10", "30 10, 20 10",
                             "20 10, 10 10", "10 10, 0 10", "0 10, 0 0", "10 0, 10 10", "20 0, 20 10"})
        objects.push_back(MakeObject(ObjectLine, "edge", edge));
    // The middle cell holds two seeds, and the earlier one in the file, with style 22, is expected
    // to win over 23. The stray seed lies in no cell, and the east cell has no seed, so neither
    // leaves a polygon.
    objects.push_back(MakeObject(ObjectPoint, "west seed", "5 5", 21));
    objects.push_back(MakeObject(ObjectPoint, "middle seed", "15 5", 22));
    objects.push_back(MakeObject(ObjectPoint, "middle again", "16 5", 23));
    objects.push_back(MakeObject(ObjectPoint, "stray", "100 100", 24));
    WriteObjects(File("ntf.dra"), objects);
    ASSERT_TRUE(PolygonsFromSeeds(File("ntf.dra"), File("ntf.dra")));
    const std::vector<gobRecPtr> result = ReadObjects(File("ntf.dra"));
    std::vector<std::string> ids = Ids(result);
    // Sorting keeps the test free of the order in which the cells are written.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<std::string>{"middle seed", "west seed"}));
    for (const gobRecPtr& polygon : result) {
        EXPECT_EQ(polygon->kind, ObjectPolygon);
        EXPECT_NEAR(GeosPolygonArea(*polygon), 100, 1e-6);
        EXPECT_EQ(polygon->styleNumber, GetObjectString(polygon->id) == "west seed" ? 21 : 22);
    }
    // The intermediate files must be gone once the call returns.
    EXPECT_FALSE(FileIsThere(File("tempseed.dra")));
    EXPECT_FALSE(FileIsThere(File("templines.dra")));
}

} // namespace
