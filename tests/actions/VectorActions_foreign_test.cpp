// SPDX-License-Identifier: GPL-3.0-or-later
// The imports of ArcInfo export files, Digital Line Graphs, land use files and TIGER/Line files,
// run by their action codes and through the conversion by section.
#include "actions/ActionScripts.h"

#include "base/bbase.h"
#include "base/npWait.h"
#include "data/nDataRead.h"
#include "tests/actions/ActionFixture.h"
#include "tests/support/ForeignVectorFiles.h"
#include "vector/nVector.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using actiontest::ActionTest;
using namespace foreignfiles;

// Converts small foreign vector files to drawings and checks which object kinds arrive, in which
// order, and which tables and reports come with them. Each test writes its input, runs a one-step
// script through Run and reads the target back with Kinds. The last test sends the same sorts of
// input through code 3198 instead of their own codes and expects matching kinds.
class ForeignImports : public ActionTest {
protected:
    // Closes progress windows one by one until none is left, so that a step that ended early
    // cannot leave one to the next test. This comes before the base class clears up.
    void TearDown() override {
        while (ProgressWindow())
            ProgressClose();
        ActionTest::TearDown();
    }
    // The step text goes last, so its keys fall into the [step 1] section. Every call rewrites
    // convert.act, and "no waiting=yes" is set for all of these runs.
    int Run(const std::string& step) {
        return RunActionScript(Write("convert.act", "[script]\ntype=action\nno waiting=yes\nreport file=" +
                                                        Path("report.ini") + "\nsteps=1\n[step 1]\n" + step));
    }
    // Lists the kinds in file order. A file that cannot be opened gives an empty list, so a
    // comparison with expected kinds also fails when the target was not made.
    static std::vector<int> Kinds(const std::string& path) {
        std::vector<int> kinds;
        Tvector front;
        if (!front.Open(path))
            return kinds;
        // One record is reused for every read, so the kind is copied out before the next pass.
        for (gobRecPtr obj = NewObjectRecord(); front.ReadObject(obj.get());)
            kinds.push_back(obj->kind);
        return kinds;
    }
    // Four tract boundaries round a square, and a line inside one tract.
    std::string TractSquare() {
        // The first corner is repeated at the end so that side n can run from corner n to n + 1;
        // side 3 goes from (-90, 41) back to (-90, 40) and closes the ring.
        const double corners[][2] = {{-90, 40}, {-89, 40}, {-89, 41}, {-90, 41}, {-90, 40}};
        std::string text;
        for (int side = 0; side < 4; ++side) {
            Tchain chain{std::to_string(side + 1), "", "F1"};
            // Sets the tract on the right alone; the other fields not assigned here keep the
            // defaults of Tchain.
            chain.tractRight = "000200";
            chain.startX = corners[side][0];
            chain.startY = corners[side][1];
            chain.endX = corners[side + 1][0];
            chain.endY = corners[side + 1][1];
            text += Rt1(chain);
        }
        // The inner line has class A1 where the sides have F1, which is what lets "data type=a"
        // pick it out below.
        return Write("in/tracts.rt1", text + Rt1({"9", "Inside", "A1"}));
    }
};

TEST_F(ForeignImports, E00ImportBringsItsAttributeTable) {
    const std::string source = Write("in/cov.e00", E00Coverage(true));
    // With "database=default" the table is expected beside the source, as in/cov.dbf, and not
    // beside the target. It should hold three records for the three polygons.
    ASSERT_EQ(Run("code=3105\nsource=" + source + "\ntarget=" + Path("out/cov.dra") + "\ndatabase=default\n"),
              kActionDone)
        << MessageText;
    EXPECT_EQ(Kinds(Path("out/cov.dra")), (std::vector<int>{ObjectPolygon, ObjectPolygon, ObjectPolygon}));
    nDataRead::TdataRead table;
    ASSERT_TRUE(table.Open(Path("in/cov.dbf")));
    EXPECT_EQ(table.RecordCount(), 3);
}

TEST_F(ForeignImports, DlgKindsAreKeptUnlessTheirKeyIsNo) {
    const std::string source = Write("in/quad.dlg", DlgAsLines(kDlgRecords));
    ASSERT_EQ(Run("code=3106\nsource=" + source + "\ntarget=" + Path("out/all.dra") + "\n"), kActionDone);
    EXPECT_EQ(Kinds(Path("out/all.dra")).size(), 6u);
    // Leaving out the lines takes the count from six to three, so the sample holds three lines
    // besides two points and a polygon.
    ASSERT_EQ(Run("code=3106\nsource=" + source + "\ntarget=" + Path("out/nolines.dra") + "\nlines=no\n"),
              kActionDone);
    EXPECT_EQ(Kinds(Path("out/nolines.dra")), (std::vector<int>{ObjectPoint, ObjectPoint, ObjectPolygon}));
    ASSERT_EQ(Run("code=3106\nsource=" + source + "\ntarget=" + Path("out/areas.dra") +
                  "\npoints=no\nlines=no\npolygons=yes\n"),
              kActionDone);
    EXPECT_EQ(Kinds(Path("out/areas.dra")), std::vector<int>{ObjectPolygon});
}

TEST_F(ForeignImports, LulcReportIsImperialOnlyForYesAndTheStyleSetIsMade) {
    const std::string source = Write("in/quad.grs", GrsQuadrangle(1));
    const std::string step = "code=3107\nsource=" + source + "\ntarget=" + Path("out/quad.dra") +
                             "\nreport=" + Path("out/areas.txt") + "\nstyle file=" + Path("out/classes.sty") +
                             "\n";
    // The capital in "Yes" matters: the report stays in hectares, and the lower-case run below
    // turns the same 123.45 Ha into 305.05 acres (123.45 x 2.47105).
    ASSERT_EQ(Run(step + "imperial=Yes\n"), kActionDone) << MessageText;
    EXPECT_NE(m_folder.read("out/areas.txt").find("123.45 Ha"), std::string::npos);
    EXPECT_TRUE(FileIsThere(Path("out/classes.sty")));
    EXPECT_EQ(Kinds(Path("out/quad.dra")).size(), 2u);
    ASSERT_EQ(Run(step + "imperial=yes\n"), kActionDone);
    EXPECT_NE(m_folder.read("out/areas.txt").find("305.05 Acres"), std::string::npos);
}

TEST_F(ForeignImports, TigerDataTypeNoneIsTractsAndAsPolygonsChoosesTheStep) {
    const std::string source = TractSquare();
    // Neither "data type" nor "as polygons" is given, so this covers the defaults: four sides
    // become one polygon and the inner line is left out.
    ASSERT_EQ(Run("code=3110\nsource=" + source + "\ntarget=" + Path("out/poly.dra") + "\n"), kActionDone)
        << MessageText;
    EXPECT_EQ(Kinds(Path("out/poly.dra")), std::vector<int>{ObjectPolygon})
        << "the tract boundaries as a polygon";
    ASSERT_EQ(Run("code=3110\nsource=" + source + "\ntarget=" + Path("out/lines.dra") +
                  "\ndata type=none\nas polygons=no\n"),
              kActionDone)
        << MessageText;
    const std::vector<int> joined = Kinds(Path("out/lines.dra"));
    ASSERT_FALSE(joined.empty());
    // The four sides share end points, so joining must leave fewer than four objects; the exact
    // number is left open.
    EXPECT_LT(joined.size(), 4u) << "the boundaries joined where two meet";
    EXPECT_EQ(std::count(joined.begin(), joined.end(), ObjectLine), static_cast<long>(joined.size()));
    ASSERT_EQ(Run("code=3110\nsource=" + source + "\ntarget=" + Path("out/roads.dra") +
                  "\ndata type=a\nas polygons=no\n"),
              kActionDone)
        << MessageText;
    EXPECT_EQ(Kinds(Path("out/roads.dra")).size(), 1u) << "only the road";
}

TEST_F(ForeignImports, ConversionBySectionReadsEachForeignType) {
    struct Case {
        std::string source;
        std::string keys;
        std::vector<int> kinds;
    };
    // The source files are written while this list is built, before the first conversion runs.
    const std::vector<Case> cases = {
        {Write("in/cov.e00", E00Coverage(true)), "", {ObjectPolygon, ObjectPolygon, ObjectPolygon}},
        {Write("in/quad.dlg", DlgAsLines(kDlgRecords)), "points=no\nlines=no\n", {ObjectPolygon}},
        {Write("in/quad.grs", GrsQuadrangle(1)), "", {ObjectPolygon, ObjectPolygon}},
        {TractSquare(), "data type=none\n", {ObjectPolygon}},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.source);
        const std::string target = Path("out/converted.dra");
        // All cases share one target, so the result of the previous case is removed first;
        // otherwise a conversion that wrote nothing could pass on old objects.
        DeleteFileIfThere(target);
        ASSERT_EQ(Run("code=3198\nsource=" + each.source + "\ntarget=" + target + "\n" + each.keys),
                  kActionDone)
            << MessageText;
        EXPECT_EQ(Kinds(target), each.kinds);
    }
    // The coverage's table goes with it into a shapefile.
    ASSERT_EQ(Run("code=3198\nsource=" + Path("in/cov.e00") + "\ntarget=" + Path("out/cov.shp") +
                  "\ntype=polygon\n"),
              kActionDone)
        << MessageText;
    // The table is looked for under the shapefile's own base name, cov.dbf next to cov.shp.
    nDataRead::TdataRead table;
    ASSERT_TRUE(table.Open(Path("out/cov.dbf")));
    EXPECT_EQ(table.RecordCount(), 3);
}

} // namespace
