// SPDX-License-Identifier: GPL-3.0-or-later
#include "actions/ActionCatalogue.h"
#include "actions/SurfaceActionEntry.h"
#include "surface/nsTer.h"
#include "tests/actions/ActionFixture.h"

namespace {

using actiontest::ActionTest;

// Checks the surface extent action on a grid written here cell by cell, on an Esri text grid and
// on sources it has to refuse. The action's results are read back from the report file, under the
// section named after the step. The last test looks at its catalogue entry and at how a registered
// row can take its place.
class SurfaceCreationActions : public ActionTest {
protected:
    // A ".ter" of 101 x 51 grid points, 25 apart, from (5000, 7000), heights 3 to 3 + 100 + 50.
    std::string Terrain() {
        const std::string path = Path("maps/hills.ter");
        std::filesystem::create_directories(Path("maps"));
        nsTer::Tter grid;
        EXPECT_TRUE(grid.Create(path, 5000, 7000, 25, 101, 51, -9999));
        for (int r = 0; r < 51; ++r)
            for (int c = 0; c < 101; ++c)
                grid.WriteCell(c, r, 3 + c + r);
        // The grid is closed before its path is handed out, so that the action opens a finished
        // file.
        EXPECT_TRUE(grid.Close());
        return path;
    }
};

// The far edges follow from the intervals: 5000 + 100 x 25 = 7500 and 7000 + 50 x 25 = 8250.
TEST_F(SurfaceCreationActions, GetSurfaceExtentReportsTheGridOfAScriptStep) {
    const std::string terrain = Terrain();
    ASSERT_EQ(Run({"code=7301\nsource=" + terrain + "\n"}), kActionDone);
    const std::string report = Path("report.ini");
    // Extents are compared as numbers, so the report may write them with any count of decimals. A
    // missing key reads as "(missing)", on which std::stod throws, and the test fails.
    EXPECT_EQ(std::stod(Read(report, "step 1", "min x")), 5000);
    EXPECT_EQ(std::stod(Read(report, "step 1", "min y")), 7000);
    EXPECT_EQ(std::stod(Read(report, "step 1", "max x")), 7500);
    EXPECT_EQ(std::stod(Read(report, "step 1", "max y")), 8250);
    EXPECT_EQ(std::stod(Read(report, "step 1", "min z")), 3);
    EXPECT_EQ(std::stod(Read(report, "step 1", "max z")), 153);
    EXPECT_EQ(std::stod(Read(report, "step 1", "cell size")), 25);
    // The intervals between grid points: one fewer than the points.
    EXPECT_EQ(Read(report, "step 1", "cols"), "100");
    EXPECT_EQ(Read(report, "step 1", "rows"), "50");
}

// Here the extent covers whole cells from the lower left corner: 300 + 4 x 5 = 320 and 600 + 3 x 5
// = 615. The counts reported are still one fewer than the file's ncols and nrows, 3 and 2. The
// NODATA cell is left out of the range, or min z would be -9999 instead of 1.
TEST_F(SurfaceCreationActions, GetSurfaceExtentReportsAnEsriGrid) {
    const std::string grid =
        Write("maps/valley.grd", "ncols 4\nnrows 3\nxllcorner 300\nyllcorner 600\ncellsize 5\n"
                                 "NODATA_value -9999\n1 2 3 4\n5 -9999 7 8\n9 10 11 12.5\n");
    ASSERT_EQ(Run({"code=7301\nsource=" + grid + "\n"}), kActionDone);
    const std::string report = Path("report.ini");
    EXPECT_EQ(std::stod(Read(report, "step 1", "min x")), 300);
    EXPECT_EQ(std::stod(Read(report, "step 1", "max x")), 320);
    EXPECT_EQ(std::stod(Read(report, "step 1", "max y")), 615);
    EXPECT_EQ(std::stod(Read(report, "step 1", "min z")), 1);
    EXPECT_EQ(std::stod(Read(report, "step 1", "max z")), 12.5);
    EXPECT_EQ(std::stod(Read(report, "step 1", "cell size")), 5);
    EXPECT_EQ(Read(report, "step 1", "cols"), "3");
    EXPECT_EQ(Read(report, "step 1", "rows"), "2");
}

TEST_F(SurfaceCreationActions, GetSurfaceExtentFailsOnASourceThatIsNoSurface) {
    // One source doesn't exist and the other exists but holds a point list, so both ways of
    // failing are covered.
    Write("maps/points.csv", "x,y,z\n1,2,3\n");
    for (const char* source : {"maps/absent.ter", "maps/points.csv"}) {
        EXPECT_EQ(DispatchAction(7301, Write("surface.act", "[script]\ntype=action\nreport file=" + Path("report.ini") +
                                                                 "\n[step 1]\ncode=7301\nsource=" + Path(source) +
                                                                 "\n"),
                                 "step 1", kActionRun),
                  kActionFailed)
            << source;
        // A failed step must not leave grid figures in the report.
        EXPECT_EQ(Read(Path("report.ini"), "step 1", "cols"), "(missing)") << source;
    }
}

TEST_F(SurfaceCreationActions, GetSurfaceExtentIsInTheCatalogue) {
    EXPECT_EQ(DispatchAction(7301, "", "", kActionTitle), kActionDone);
    EXPECT_EQ(TitleText, "Get surface extent");
    EXPECT_EQ(DispatchAction(7301, "", "", kActionDate), kActionDone);
    EXPECT_EQ(DateText, "5/11/2002");
    ASSERT_TRUE(WriteActionParameterList(7301, Path("list.txt")));
    EXPECT_EQ(m_folder.read("list.txt"), "Last updated: 5/11/2002\r\nsource=  !required\r\n");
    ASSERT_TRUE(WriteActionCatalogue(Path("codes.txt")));
    // The search text spans two lines, so it also fixes the place of the action: directly below
    // its group heading.
    EXPECT_NE(m_folder.read("codes.txt").find("7300,Surface creation\r\n7301,yes,Get surface extent\r\n"),
              std::string::npos);
    // A row registered over it stands in for it until it is removed again.
    const TsurfaceAction other[] = {{.code = 7301, .title = "Stand-in", .updated = "1/1/2001"}};
    RegisterSurfaceActions(other);
    DispatchAction(7301, "", "", kActionTitle);
    EXPECT_EQ(TitleText, "Stand-in");
    UnregisterSurfaceActions(other);
    DispatchAction(7301, "", "", kActionTitle);
    EXPECT_EQ(TitleText, "Get surface extent");
}

} // namespace
