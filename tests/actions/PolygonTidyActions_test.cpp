// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/actions/ActionFixture.h"
#include "tests/support/GeosReference.h"
#include "tests/vector/ObjectText.h"

#include "vector/bPoly.h"
#include "vector/btypes.h"
#include "vector/nVector.h"

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

using actiontest::ActionTest;

// Drawing writes a source from kind, id and shape, and Objects reads a target back. Areas are
// measured with GEOS rather than with the program's own routines, so the expected values come from
// an independent source.
class PolygonTidyActions : public ActionTest {
protected:
    // The id is also used as the name. Extents are recalculated after the shape is set and before
    // the object is written, and the file is closed before its path is handed to a script.
    std::string Drawing(const std::string& name,
                        const std::vector<std::tuple<uint8_t, std::string, std::string>>& objects) {
        const std::string path = Path(name);
        Tvector out;
        EXPECT_TRUE(out.CreateFile(path));
        for (const auto& [kind, id, shape] : objects) {
            gobRecPtr object = ObjectFromText(kind, shape);
            SetObjectString(object->id, id);
            SetObjectString(object->name, id);
            RecalcObjectExtents(object.get());
            out.WriteObject(object.get());
        }
        out.Close();
        return path;
    }
    // Each filled record is moved into the list, so the loop needs a new one for the next read. A
    // file that does not open gives an empty list.
    static std::vector<gobRecPtr> Objects(const std::string& file) {
        std::vector<gobRecPtr> objects;
        Tvector in;
        if (!in.Open(file))
            return objects;
        for (gobRecPtr object = NewObjectRecord(); in.ReadObject(object.get()); object = NewObjectRecord())
            objects.push_back(std::move(object));
        return objects;
    }
    static size_t CountKind(const std::vector<gobRecPtr>& objects, uint8_t kind) {
        size_t count = 0;
        for (const gobRecPtr& object : objects)
            count += object->kind == kind ? 1 : 0;
        return count;
    }
    // The summed area of the polygons with the id (all polygons for "").
    double Area(const std::vector<gobRecPtr>& objects, const std::string& id = "") const {
        double area = 0;
        // Only polygons add to the sum, whatever other kinds carry the same id. Areas that overlap
        // count twice, which the duplicate test relies on.
        for (const gobRecPtr& object : objects)
            if (object->kind == ObjectPolygon && (id.empty() || GetObjectString(object->id) == id))
                area += geos.Area(geos.Polygon({VerticesOf(*object)}).get());
        return area;
    }
    // One GEOS context for the whole test, shared by Area and by the direct intersection call.
    testsupport::Geos geos;
};

TEST_F(PolygonTidyActions, TidyCommonBoundariesWritesLeftOverLinesOnlyWhenAsked) {
    // The gap between A and B is 0.05, well within the snap of 0.2. The stray line touches neither
    // polygon, so it can never become part of a boundary.
    const std::string source =
        Drawing("src.dra", {{ObjectPolygon, "A", "0 0, 0 10, 10 10, 10 0, 0 0"},
                            {ObjectPolygon, "B", "10.05 0, 10.05 10, 20 10, 20 0, 10.05 0"},
                            {ObjectLine, "stray", "40 0, 50 0"}});
    struct Row {
        const char* key;
        size_t lines;
    };
    // The last row leaves the key out and must act like no. The area starts at 100 + 9.95 * 10 =
    // 199.5 and has to end at 200, which shows that the gap has been closed and not just narrowed.
    for (const Row& row : {Row{"save unused lines=yes\n", 1}, Row{"save unused lines=no\n", 0}, Row{"", 0}}) {
        SCOPED_TRACE(row.key);
        ASSERT_EQ(
            Run({"code=3704\nsource=" + source + "\ntarget=" + Path("out.dra") + "\nsnap=0.2\n" + row.key}),
            kActionDone);
        const std::vector<gobRecPtr> out = Objects(Path("out.dra"));
        EXPECT_EQ(CountKind(out, ObjectPolygon), 2u);
        EXPECT_EQ(CountKind(out, ObjectLine), row.lines);
        EXPECT_NEAR(Area(out), 200, 1e-6) << "the two polygons meet along one boundary";
    }
}

TEST_F(PolygonTidyActions, CutAndTrimKeepThePiecesTheirRowsAskFor) {
    // The source and the cutter overlap in the square from 5 to 10 both ways, a quarter of the
    // source.
    const std::string source = Drawing("src.dra", {{ObjectPolygon, "S", "0 0, 0 10, 10 10, 10 0, 0 0"}});
    const std::string cutter = Drawing("cut.dra", {{ObjectPolygon, "C", "5 5, 5 15, 15 15, 15 5, 5 5"}});
    // GEOS works out the overlap, 5 * 5 = 25, as the reference value. Own takes over the new
    // geometry that the C call returns, and the two input shapes live until the end of this
    // statement.
    const double inside = geos.Area(
        geos.Own(GEOSIntersection_r(geos.Handle(), geos.Read("POLYGON((0 0,0 10,10 10,10 0,0 0))").get(),
                                    geos.Read("POLYGON((5 5,5 15,15 15,15 5,5 5))").get()))
            .get());
    ASSERT_EQ(Run({"code=3304\nsource=" + source + "\ntarget=" + Path("trim.dra") +
                   "\npolygon file=" + cutter + "\n"}),
              kActionDone);
    // Trimming keeps only what lies inside the cutter, so one piece with the source's id and an
    // area of 25 is left.
    const std::vector<gobRecPtr> trimmed = Objects(Path("trim.dra"));
    EXPECT_EQ(CountKind(trimmed, ObjectPolygon), 1u);
    EXPECT_NEAR(Area(trimmed, "S"), inside, 1e-6);

    ASSERT_EQ(
        Run({"code=3225\nsource=" + source + "\ntarget=" + Path("cut.dra") + "\ncutter=" + cutter + "\n"}),
        kActionDone);
    // Cutting divides without discarding: the 25 inside and the 75 outside both keep the id S and
    // add up to 100.
    const std::vector<gobRecPtr> cut = Objects(Path("cut.dra"));
    EXPECT_EQ(CountKind(cut, ObjectPolygon) >= 2, true);
    EXPECT_NEAR(Area(cut, "S"), 100, 1e-6) << "both pieces of the source, none dropped";

    // "Make cut" with new polygons allowed (compared in lower case) is the same cut.
    ASSERT_EQ(Run({"code=3813\nsource=" + source + "\ntarget=" + Path("make.dra") + "\ncutter=" + cutter +
                   "\nallow new polygons=Yes\n"}),
              kActionDone);
    EXPECT_EQ(Objects(Path("make.dra")).size(), cut.size());
    ASSERT_EQ(
        Run({"code=3813\nsource=" + source + "\ntarget=" + Path("make.dra") + "\ncutter=" + cutter + "\n"}),
        kActionDone);
    EXPECT_NEAR(Area(Objects(Path("make.dra")), "S"), 100, 1e-6);

    EXPECT_EQ(Run({"code=3225\nsource=" + source + "\ntarget=" + Path("cut.dra") + "\n"}), kActionFailed)
        << "no cutter";
}

TEST_F(PolygonTidyActions, MakeCornersTakesAMissingAngleFor75Degrees) {
    // Two lines apart from each other (a shared vertex would be marked as a junction).
    auto turn = [](double degrees, double y) {
        const double a = degrees * std::numbers::pi / 180;
        return "0 " + std::to_string(y) + ", 10 " + std::to_string(y) + ", " +
               std::to_string(10 + 10 * std::cos(a)) + " " + std::to_string(y + 10 * std::sin(a));
    };
    // The first line rises less than 10 units and the second starts at y = 100, so they cannot
    // meet.
    const std::string source =
        Drawing("src.dra", {{ObjectLine, "80", turn(80, 0)}, {ObjectLine, "70", turn(70, 100)}});
    struct Row {
        const char* angle;
        bool sharp, gentle; // the 80 and 70 degree turns become corners
    };
    // Zero stands for the default of 75, which lies between the two turns: 80 passes and 70 does
    // not. With 60 both become corners, and with 85 neither does.
    for (const Row& row : {Row{"0", true, false}, Row{"60", true, true}, Row{"85", false, false}}) {
        SCOPED_TRACE(row.angle);
        ASSERT_EQ(Run({"code=3702\nsource=" + source + "\ntarget=" + Path("out.dra") +
                       "\nmin angle=" + row.angle + "\nmin length=0\n"}),
                  kActionDone);
        const std::vector<gobRecPtr> out = Objects(Path("out.dra"));
        ASSERT_EQ(out.size(), 2u);
        // Bit 16 of a vertex flag marks a corner. Masking it out lets other bits be set without
        // affecting the check. The output order matches the source, so index 0 is the 80 degree
        // line.
        EXPECT_EQ((VerticesOf(*out[0])[1].flag & 16) != 0, row.sharp);
        EXPECT_EQ((VerticesOf(*out[1])[1].flag & 16) != 0, row.gentle);
    }
}

TEST_F(PolygonTidyActions, LineWorkActionsJoinGapsAndMarkCrossings) {
    // The lines are in the same direction with a gap of 0.5 between them, within both the snap
    // distance of 1 and the search angle of 10.
    const std::string broken =
        Drawing("broken.dra", {{ObjectLine, "a", "0 0, 10 0"}, {ObjectLine, "b", "10.5 0, 20 0"}});
    ASSERT_EQ(Run({"code=3705\nsource=" + broken + "\ntarget=" + Path("joined.dra") +
                   "\nsnap=1\nsearch angle=10\n"}),
              kActionDone);
    EXPECT_EQ(Objects(Path("joined.dra")).size(), 1u);

    // The diagonals cross at 5 5, where neither line has a vertex, so the point has to be
    // calculated.
    const std::string crossing =
        Drawing("cross.dra", {{ObjectLine, "a", "0 0, 10 10"}, {ObjectLine, "b", "0 10, 10 0"}});
    // The second pass leaves the key out instead of setting it to no, so it tests that lines are
    // dropped by default.
    for (const bool retain : {true, false}) {
        SCOPED_TRACE(retain);
        ASSERT_EQ(Run({"code=3720\nsource=" + crossing + "\ntarget=" + Path("points.dra") +
                       (retain ? "\nretain lines=yes\n" : "\n")}),
                  kActionDone);
        const std::vector<gobRecPtr> out = Objects(Path("points.dra"));
        EXPECT_EQ(CountKind(out, ObjectPoint), 1u);
        EXPECT_EQ(CountKind(out, ObjectLine), retain ? 2u : 0u);
    }
}

TEST_F(PolygonTidyActions, SnapActionsMoveAllVerticesOrOnlyLineEndsOntoTheFixedFile) {
    // The source runs 0.3 above the fixed line with vertices at the same x values. Each vertex is
    // within the snap of 0.5, so any that stays put does so because of the action and not the
    // distance.
    const std::string source = Drawing("src.dra", {{ObjectLine, "l", "0 0.3, 5 0.3, 10 0.3"}});
    const std::string fixed = Drawing("fixed.dra", {{ObjectLine, "f", "0 0, 5 0, 10 0"}});
    struct Row {
        int code;
        double middleY;
    };
    // Code 3707 pulls all three vertices down to 0. Code 3719 moves the two ends only, so the
    // middle one stays at 0.3.
    for (const Row& row : {Row{3707, 0}, Row{3719, 0.3}}) {
        SCOPED_TRACE(row.code);
        ASSERT_EQ(Run({"code=" + std::to_string(row.code) + "\nsource=" + source +
                       "\ntarget=" + Path("out.dra") + "\nsnap=0.5\nfixed file=" + fixed + "\n"}),
                  kActionDone);
        const std::vector<gobRecPtr> out = Objects(Path("out.dra"));
        ASSERT_EQ(out.size(), 1u);
        const std::vector<PointXYF> vertices = VerticesOf(*out[0]);
        ASSERT_EQ(vertices.size(), 3u);
        EXPECT_NEAR(static_cast<double>(vertices[0].y), 0, 1e-9);
        EXPECT_NEAR(static_cast<double>(vertices[1].y), row.middleY, 1e-9);
        EXPECT_NEAR(static_cast<double>(vertices[2].y), 0, 1e-9);
    }
    EXPECT_EQ(Run({"code=3707\nsource=" + source + "\ntarget=" + Path("out.dra") + "\nsnap=0.5\n"}),
              kActionFailed)
        << "no fixed file";

    // Smoothing works on the source alone and needs no fixed file, unlike the two snapping codes
    // above.
    ASSERT_EQ(Run({"code=3706\nsource=" + source + "\ntarget=" + Path("smooth.dra") + "\nsnap=1\n"}),
              kActionDone);
    EXPECT_EQ(Objects(Path("smooth.dra")).size(), 1u);
    EXPECT_EQ(Objects(source).size(), 1u) << "the source is left alone";
}

TEST_F(PolygonTidyActions, RemovingDuplicatesKeepsTheFirstPointTextsAndTheRebuiltPolygons) {
    // Each case has its own object here: two points on one spot, a text on that same spot, a note
    // elsewhere, and two polygons with the same ring.
    const std::string source = Drawing("src.dra", {{ObjectPoint, "p1", "3 3"},
                                                   {ObjectPoint, "p2", "3 3"},
                                                   {ObjectText, "t", "3 3"},
                                                   {ObjectNote, "n", "4 4"},
                                                   {ObjectPolygon, "A", "0 0, 0 10, 10 10, 10 0, 0 0"},
                                                   {ObjectPolygon, "A2", "0 0, 0 10, 10 10, 10 0, 0 0"}});
    ASSERT_EQ(Run({"code=3701\nsource=" + source + "\ntarget=" + Path("out.dra") + "\n"}), kActionDone);
    const std::vector<gobRecPtr> out = Objects(Path("out.dra"));
    EXPECT_EQ(CountKind(out, ObjectPoint), 1u);
    // Of the two points the earlier one has to survive, and it is written ahead of the other
    // kinds.
    EXPECT_EQ(GetObjectString(out.front()->id), "p1");
    // The text shares its position with the points but is of another kind, so it does not count as
    // their duplicate.
    EXPECT_EQ(CountKind(out, ObjectText), 1u);
    EXPECT_EQ(CountKind(out, ObjectNote), 1u);
    EXPECT_EQ(CountKind(out, ObjectPolygon), 1u) << "the repeated polygon is drawn once";
    // If both polygons had survived, the summed area would be 200.
    EXPECT_NEAR(Area(out), 100, 1e-6);
}

} // namespace
