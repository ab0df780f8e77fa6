// SPDX-License-Identifier: GPL-3.0-or-later
#include "actions/ActionCall.h"
#include "actions/ActionCatalogue.h"
#include "data/nDataRead.h"
#include "data/ndDBF.h"
#include "tests/actions/ActionFixture.h"
#include "tests/actions/DrawingText.h"
#include "vector/bPoly.h"

#include <algorithm>

namespace {

using actiontest::ActionTest;
using actiontest::Ids;
using actiontest::WriteObjects;

// Every object of the file: kind, style, name and id.
struct Attributes {
    uint8_t kind;
    int32_t style;
    std::string name, id;
    // Stays false for kinds other than polygons, whose direction is not examined.
    bool clockwise;
};
// One record can serve every read because the values are copied out before the next object
// overwrites it. A file that does not open gives an empty list, which the callers' size checks
// turn into a failure.
std::vector<Attributes> ReadAttributes(const std::string& path) {
    std::vector<Attributes> objects;
    Tvector in;
    if (!in.Open(path))
        return objects;
    for (gobRecPtr object = NewObjectRecord(); in.ReadObject(object.get());)
        objects.push_back({object->kind, object->styleNumber, GetObjectString(object->name),
                           GetObjectString(object->id),
                           object->kind == ObjectPolygon && IsClockwise(object.get())});
    return objects;
}

// The tests keep their drawings in a maps folder below the fixture's own. Each test creates that
// folder before its first write, either directly or through NestedRings.
class PolygonBuildActions : public ActionTest {
protected:
    // Two nested rings and a line beside them.
    std::string NestedRings() {
        std::filesystem::create_directories(Path("maps"));
        const std::string source = Path("maps/rings.dra");
        // The rings are closed lines, not polygons: the first vertex is repeated at the end, and
        // it is left to the conversion to make areas of them.
        WriteObjects(source, {{ObjectLine, "outer", "0 0, 0 30, 30 30, 30 0, 0 0"},
                              {ObjectLine, "inner", "10 10, 10 20, 20 20, 20 10, 10 10"}});
        return source;
    }
};

// The same two rings are converted three times, with only the style and island keys changing, so
// each difference in the output comes from a key.
TEST_F(PolygonBuildActions, ConvertingLinesToPolygonsReadsItsSwitchesAndStyles) {
    const std::string source = NestedRings();
    // Islands missing: on; "none" styles: 0.
    ASSERT_EQ(Run({"code=3810\nsource=" + source + "\ntarget=" + Path("maps/islands.dra") +
                   "\nforeground=none\nbackground=none\n"}),
              kActionDone);
    std::vector<Attributes> polygons = ReadAttributes(Path("maps/islands.dra"));
    ASSERT_EQ(polygons.size(), 2u);
    for (const Attributes& polygon : polygons)
        EXPECT_EQ(polygon.style, 0);
    std::vector<size_t> vertices;
    for (const auto& polygon : actiontest::ReadObjects(Path("maps/islands.dra")))
        vertices.push_back(polygon.vertices.size());
    // The order of the polygons in the target is not part of the test, so the counts are sorted
    // before they are compared.
    std::sort(vertices.begin(), vertices.end());
    // The outer ring carries the inner one as its island.
    EXPECT_EQ(vertices, (std::vector<size_t>{5, 10}));

    // Each string is one step of a single script, and the run counts as done only if the script as
    // a whole succeeds.
    ASSERT_EQ(Run({"code=3810\nsource=" + source + "\ntarget=" + Path("maps/styled.dra") +
                       "\nforeground=5\nbackground=6\n",
                   "code=3810\nsource=" + source + "\ntarget=" + Path("maps/single.dra") + "\nislands=no\n"}),
              kActionDone);
    polygons = ReadAttributes(Path("maps/styled.dra"));
    ASSERT_EQ(polygons.size(), 2u);
    // Sorting means the test asks for one polygon of each style without saying which ring gets the
    // foreground.
    std::vector<int32_t> styles = {polygons[0].style, polygons[1].style};
    std::sort(styles.begin(), styles.end());
    EXPECT_EQ(styles, (std::vector<int32_t>{5, 6}));
    // With islands off the outer polygon no longer carries the inner ring, so both have the plain
    // 5 vertices.
    for (const auto& polygon : actiontest::ReadObjects(Path("maps/single.dra")))
        EXPECT_EQ(polygon.vertices.size(), 5u);

    // In this mode the return value is a number of sub-steps rather than a done or failed code,
    // and no ini file or section is needed.
    ASSERT_EQ(DispatchAction(3810, "", "", kActionSubSteps), 6);
}

// The single seed at 5 5 lies inside p1 and nothing lies inside p2. The inherited id therefore
// replaces p1, and p2 shows what happens to a polygon without a seed.
TEST_F(PolygonBuildActions, SeedInheritanceDiscardsUnseededPolygonsUnlessToldNo) {
    std::filesystem::create_directories(Path("maps"));
    const std::string source = Path("maps/parcels.dra");
    WriteObjects(source, {{ObjectPolygon, "p1", "0 0, 0 10, 10 10, 10 0, 0 0"},
                          {ObjectPolygon, "p2", "20 0, 20 10, 30 10, 30 0, 20 0"}});
    const std::string seeds = Path("maps/seeds.dra");
    WriteObjects(seeds, {{ObjectPoint, "owner", "5 5"}});
    // The two steps differ only in the discard key. Leaving it out has to act like yes, so the
    // second target loses p2.
    ASSERT_EQ(Run({"code=3630\nsource=" + source + "\ntarget=" + Path("maps/kept.dra") + "\nseeds=" + seeds +
                       "\ndiscard=no\n",
                   "code=3630\nsource=" + source + "\ntarget=" + Path("maps/discarded.dra") +
                       "\nseeds=" + seeds + "\n"}),
              kActionDone);
    EXPECT_EQ(Ids(Path("maps/kept.dra")), (std::vector<std::string>{"owner", "p2"}));
    EXPECT_EQ(Ids(Path("maps/discarded.dra")), (std::vector<std::string>{"owner"}));
    // The source stays as it was.
    EXPECT_EQ(Ids(source), (std::vector<std::string>{"p1", "p2"}));

    // Seed points made from the polygons, then inherited back by a rebuilt copy.
    ASSERT_EQ(Run({"code=3206\nsource=" + source + "\ntarget=" + Path("maps/madeseeds.dra") + "\n"}),
              kActionDone);
    // One point is made for each polygon, in the polygons' order and with their ids, which is why
    // the second point must be p2.
    const std::vector<Attributes> made = ReadAttributes(Path("maps/madeseeds.dra"));
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0].kind, ObjectPoint);
    EXPECT_EQ(made[1].id, "p2");

    // A seed file that is not there fails the step, and the message has to name the file so that
    // the user of a script can find the wrong key.
    ASSERT_EQ(Run({"code=3630\nsource=" + source + "\ntarget=" + Path("maps/x.dra") +
                   "\nseeds=" + Path("maps/missing.dra") + "\n"}),
              kActionFailed);
    EXPECT_NE(MessageText.find("missing.dra"), std::string::npos) << MessageText;
}

// The shapes are chosen for the box 0 to 8: the square and the road reach beyond it, and the point
// lies exactly on its left edge.
TEST_F(PolygonBuildActions, ClockwiseRingsAndTrimmedBoxes) {
    std::filesystem::create_directories(Path("maps"));
    const std::string source = Path("maps/shapes.dra");
    // Anticlockwise square.
    WriteObjects(source, {{ObjectPolygon, "ccw", "0 0, 10 0, 10 10, 0 10, 0 0"},
                          {ObjectLine, "road", "-5 5, 4 5, 15 5"},
                          {ObjectPoint, "edge", "0 5"}});
    ASSERT_EQ(Run({"code=3208\nsource=" + source + "\ntarget=" + Path("maps/cw.dra") + "\n"}), kActionDone);
    const std::vector<Attributes> tidied = ReadAttributes(Path("maps/cw.dra"));
    // The line and the point must survive a step that only concerns polygons, and the square must
    // still come first for the next check.
    ASSERT_EQ(tidied.size(), 3u);
    EXPECT_TRUE(tidied[0].clockwise);

    // Both steps use the same box. The first also writes the box outline, so its target holds
    // exactly one object more.
    ASSERT_EQ(Run({"code=3301\nsource=" + source + "\ntarget=" + Path("maps/framed.dra") +
                       "\nmin x=0\nmin y=0\nmax x=8\nmax y=8\n",
                   "code=3302\nsource=" + source + "\ntarget=" + Path("maps/trimmed.dra") +
                       "\nmin x=0\nmin y=0\nmax x=8\nmax y=8\n"}),
              kActionDone);
    const auto framed = actiontest::ReadObjects(Path("maps/framed.dra"));
    const auto trimmed = actiontest::ReadObjects(Path("maps/trimmed.dra"));
    // The frame comes first; the point on the box edge is dropped.
    ASSERT_EQ(framed.size(), trimmed.size() + 1);
    // The frame is a closed ring: four corners and the first one repeated.
    EXPECT_EQ(framed[0].vertices.size(), 5u);
    EXPECT_EQ(Ids(Path("maps/trimmed.dra")), (std::vector<std::string>{"ccw", "road"}));
    for (const auto& object : trimmed)
        for (const auto& [x, y] : object.vertices) {
            // The road ran from -5 to 15 and must now end at the box sides. The small margin
            // allows for rounding where a cut point is calculated.
            EXPECT_LE(x, 8 + 1e-9);
            EXPECT_GE(x, -1e-9);
        }
}

// Both halves use a ring inside a ring, first as contour lines that must become bands and then as
// polygons that must be restyled.
TEST_F(PolygonBuildActions, ContoursAndAlternatingStylesUseTheirOutputModes) {
    std::filesystem::create_directories(Path("maps"));
    const std::string contours = Path("maps/contours.dra");
    // Closed contours named by their heights.
    {
        Tvector out;
        ASSERT_TRUE(out.CreateFile(contours));
        for (const auto& [height, ring] :
             {std::pair<const char*, const char*>{"100", "0 0, 0 30, 30 30, 30 0, 0 0"},
              {"110", "10 10, 10 20, 20 20, 20 10, 10 10"}}) {
            gobRecPtr line = ObjectFromText(ObjectLine, ring);
            // The height goes into the name and not the id, because the bands are checked by the
            // name they take from their contours.
            SetObjectString(line->name, height);
            RecalcObjectExtents(line.get());
            ASSERT_TRUE(out.WriteObject(line.get()));
        }
        // The file has to be closed before the script runs, since the step opens it again by its
        // path.
        out.Close();
    }
    ASSERT_EQ(Run({"code=7202\nsource=" + contours + "\ntarget=" + Path("maps/bands.dra") + "\n"}),
              kActionDone);
    // The area between the rings touches both 100 and 110 and takes 100. The area inside the inner
    // ring touches only 110.
    std::vector<std::string> names;
    for (const Attributes& polygon : ReadAttributes(Path("maps/bands.dra")))
        names.push_back(polygon.name);
    std::sort(names.begin(), names.end());
    // Each band takes the lowest contour round it.
    EXPECT_EQ(names, (std::vector<std::string>{"100", "110"}));

    // Polygons alternate between the foreground and background styles by nesting depth.
    const std::string parcels = Path("maps/nested.dra");
    WriteObjects(parcels, {{ObjectPolygon, "outer", "0 0, 0 30, 30 30, 30 0, 0 0"},
                           {ObjectPolygon, "inner", "10 10, 10 20, 20 20, 20 10, 10 10"}});
    ASSERT_EQ(Run({"code=3820\nsource=" + parcels + "\ntarget=" + Path("maps/alternate.dra") +
                   "\nforeground=7\nbackground=8\n"}),
              kActionDone);
    std::vector<int32_t> styles;
    // Only polygons are collected, so an object of another kind in the target would not upset the
    // comparison.
    for (const Attributes& polygon : ReadAttributes(Path("maps/alternate.dra")))
        if (polygon.kind == ObjectPolygon)
            styles.push_back(polygon.style);
    // The test requires that the two depths get different styles, not which depth gets the
    // foreground.
    std::sort(styles.begin(), styles.end());
    EXPECT_EQ(styles, (std::vector<int32_t>{7, 8}));
}

TEST_F(PolygonBuildActions, DissolvingAndRebuildingLinesRunFromScripts) {
    std::filesystem::create_directories(Path("maps"));
    const std::string source = Path("maps/row.dra");
    // The squares share the whole edge at x = 10, which is the boundary that dissolving removes.
    // The merged polygon keeps the id of the first one.
    WriteObjects(source, {{ObjectPolygon, "a", "0 0, 0 10, 10 10, 10 0, 0 0"},
                          {ObjectPolygon, "b", "10 0, 10 10, 20 10, 20 0, 10 0"}});
    ASSERT_EQ(Run({"code=3804\nsource=" + source + "\ntarget=" + Path("maps/one.dra") + "\n"}), kActionDone);
    EXPECT_EQ(Ids(Path("maps/one.dra")), (std::vector<std::string>{"a"}));

    const std::string lines = Path("maps/lines.dra");
    // The west line ends at 10 0, exactly where the east line starts, so the two can be rebuilt as
    // one.
    WriteObjects(lines, {{ObjectLine, "west", "0 0, 10 0"}, {ObjectLine, "east", "10 0, 20 0"}});
    ASSERT_EQ(Run({"code=3708\nsource=" + lines + "\ntarget=" + Path("maps/joined.dra") + "\n"}),
              kActionDone);
    EXPECT_EQ(actiontest::ReadObjects(Path("maps/joined.dra")).size(), 1u);

    ASSERT_EQ(Run({"code=3804\nsource=" + Path("maps/absent.dra") + "\ntarget=" + Path("maps/x.dra") + "\n"}),
              kActionFailed);
}

TEST_F(PolygonBuildActions, CatalogueRowsAndWaitingRows) {
    ASSERT_TRUE(WriteActionParameterList(3630, Path("list.txt")));
    // The whole text is compared, so line endings, spacing and key order all matter. Source and
    // target come first, then the action's own keys, and a key without a default has nothing after
    // its equals sign.
    EXPECT_EQ(m_folder.read("list.txt"),
              "Last updated: 5/2/2001\r\nsource=  !required\r\ntarget=  !required\r\n"
              "seeds=  !required\r\ndiscard=yes  !optional\r\n");
    ASSERT_EQ(DispatchAction(3820, "", "", kActionTitle), kActionDone);
    EXPECT_EQ(TitleText, "Alternate styles between \"foreground\" and \"background\"");
}

// A C-shaped polygon, whose box centre lies in its notch, gets its label on its middle line
// between the two leftmost crossings; a line passes unchanged.
TEST_F(PolygonBuildActions, LabelsInsideMovesEachPolygonsLabelOntoItsMiddleLine) {
    std::filesystem::create_directories(Path("maps"));
    const std::string source = Path("maps/c.dra");
    // The box runs from 0 to 10 both ways, so its centre is 5 5. The notch covers x from 2 to 10
    // and y from 2 to 8, which puts that centre outside the shape.
    WriteObjects(source, {{ObjectPolygon, "c", "0 0, 10 0, 10 2, 2 2, 2 8, 10 8, 10 10, 0 10, 0 0"},
                          {ObjectLine, "road", "20 0, 30 5"}});
    ASSERT_EQ(Run({"code=3209\nsource=" + source + "\ntarget=" + Path("maps/inside.dra") + "\n"}),
              kActionDone);
    Tvector in;
    ASSERT_TRUE(in.Open(Path("maps/inside.dra")));
    gobRecPtr polygon = NewObjectRecord();
    ASSERT_TRUE(in.ReadObject(polygon.get()));
    // The label is stored as an offset from the box centre. The middle line y = 5 crosses the
    // outline at x = 0 and x = 2, halfway is 1, and 1 - 5 = -4.
    EXPECT_DOUBLE_EQ(static_cast<double>(polygon->labelDx), 1.0 - 5.0) << "x = 1, halfway across the back";
    // The label moves along the middle line only, so its height does not change.
    EXPECT_DOUBLE_EQ(static_cast<double>(polygon->labelDy), 0);
    gobRecPtr line = NewObjectRecord();
    ASSERT_TRUE(in.ReadObject(line.get()));
    EXPECT_EQ(GetObjectString(line->id), "road");
    EXPECT_EQ(line->count, 2);
    EXPECT_EQ(Run({"code=3209\nsource=" + Path("maps/absent.dra") + "\ntarget=" + Path("maps/x.dra") + "\n"}),
              kActionFailed);
}

// Three squares in a row, the first two of one kind of tree in the table: those two become one
// polygon, and every polygon is named by its id again.
TEST_F(PolygonBuildActions, JoinByDataValueJoinsNeighboursOfOneValueAndNamesThemByTheirIds) {
    std::filesystem::create_directories(Path("maps"));
    const std::string source = Path("maps/stands.dra");
    WriteObjects(source, {{ObjectPolygon, "S1", "0 0, 0 10, 10 10, 10 0, 0 0"},
                          {ObjectPolygon, "S2", "10 0, 10 10, 20 10, 20 0, 10 0"},
                          {ObjectPolygon, "S3", "20 0, 20 10, 30 10, 30 0, 20 0"}});
    const std::string table = Path("maps/stands.dbf");
    std::string error;
    // The header is built from a text file with one line per field, and a result above zero means
    // success. The order of the lines gives the field numbers used below: STAND is 0 and TREE is
    // 1.
    ASSERT_GT(WriteDbfHeader(table, Write("fields.txt", "STAND,4,C,0\r\nTREE,8,C,0\r\n"), &error), 0)
        << error;
    {
        // The inner block ends the table object's life before the script runs, so the step is not
        // reading a table that the test still holds open.
        ndDBF::Tdbf dbf;
        ASSERT_TRUE(dbf.OpenTable(table));
        for (const auto& [stand, tree] : {std::pair{"S1", "oak"}, {"S2", "oak"}, {"S3", "pine"}}) {
            // The new record's number is needed to write into it, one field at a time.
            const int32_t record = dbf.AppendBlankRecord();
            dbf.WriteText(0, record, stand);
            dbf.WriteText(1, record, tree);
        }
    }
    // The link key names the column that is matched with the polygon ids, and the data field names
    // the column whose values decide what is joined.
    ASSERT_EQ(Run({"code=3807\nsource=" + source + "\ntarget=" + Path("maps/joined.dra") +
                   "\ndata file=" + table + "\nlink=STAND\ndata field=TREE\n"}),
              kActionDone)
        << Read(Path("report.ini"), "step 1", "message");
    std::vector<Attributes> joined = ReadAttributes(Path("maps/joined.dra"));
    ASSERT_EQ(joined.size(), 2u);
    std::vector<std::string> ids;
    for (const Attributes& polygon : joined) {
        EXPECT_EQ(polygon.kind, ObjectPolygon);
        // Joining works by tree value, yet no polygon may keep "oak" or "pine" as its name
        // afterwards.
        EXPECT_EQ(polygon.name, polygon.id);
        ids.push_back(polygon.id);
    }
    std::sort(ids.begin(), ids.end());
    // S1 and S2 are both oak and merge under the id S1. S3 touches S2 but is pine, so it stays
    // separate.
    EXPECT_EQ(ids, (std::vector<std::string>{"S1", "S3"}));
}

} // namespace
