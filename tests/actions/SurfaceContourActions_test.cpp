// SPDX-License-Identifier: GPL-3.0-or-later
#include "actions/ActionCatalogue.h"
#include "actions/SurfaceActionEntry.h"
#include "surface/nsTer.h"
#include "tests/actions/ActionFixture.h"
#include "tests/surface/ContourFixture.h"

namespace {

using actiontest::ActionTest;

// Runs the contour and altitude actions as script steps over one small ramp surface, then reads
// back the drawing or grid that each step wrote. As the height equals x, the expected levels and
// cell values can be worked out by hand. Failing steps are checked too, for their result and for
// what they leave on disk.
class SurfaceContourActions : public ActionTest {
protected:
    // A ".ter" rising 1 m per unit eastwards from 0 to 300 m, three rows.
    std::string Ramp() {
        std::filesystem::create_directories(Path("maps"));
        // 31 columns reach from 0 to 300, so neighbouring points are 10 apart and column c has
        // height 10 c.
        return rendertest::WriteSurfaceGridAt(Path("maps/ramp.ter"), 31, 3,
                                              [](double x, double) { return x; });
    }
};

// The first run starts at min z and steps by the interval: 100, 150, 200, with both bounds
// included. The second has neither bound, so the levels come from the surface's own range,
// starting with 0.
TEST_F(SurfaceContourActions, SaveTerrainAsContoursRunsFromAScript) {
    const std::string source = Ramp();
    const std::string target = Path("maps/contours.dra");
    ASSERT_EQ(Run({"code=7203\nsource=" + source + "\ntarget=" + target +
                   "\ncontour interval=50\nmin z=100\nmax z=200\nresolution=1\n"}),
              kActionDone);
    // Names are compared as a set, so it doesn't matter in what order the lines were written.
    EXPECT_EQ(contourtest::Names(contourtest::ReadLines(target)),
              (std::set<std::string>{"100", "150", "200"}));
    // In feet the ramp reaches 984 ft: the levels at 250 ft apart run up to 750.
    ASSERT_EQ(Run({"code=7203\nsource=" + source + "\ntarget=" + target +
                   "\ncontour interval=250\nheight unit=Feet\nresolution=1\n"}),
              kActionDone);
    // 300 m is about 984 ft, so 750 is the last multiple of 250 below the top; 1000 would lie
    // above it.
    EXPECT_EQ(contourtest::Names(contourtest::ReadLines(target)),
              (std::set<std::string>{"0", "250", "500", "750"}));
    // A source that is not there fails and leaves the target.
    const std::string before = m_folder.read("maps/contours.dra");
    EXPECT_EQ(Run({"code=7203\nsource=" + Path("maps/absent.ter") + "\ntarget=" + target + "\n"}),
              kActionFailed);
    EXPECT_EQ(m_folder.read("maps/contours.dra"), before);
}

TEST_F(SurfaceContourActions, MultiplyAltitudesAndSingleContourRunFromAScript) {
    const std::string source = Ramp();
    ASSERT_EQ(Run({"code=7524\nsource=" + source + "\ntarget=" + Path("maps/double.ter") + "\nfactor=2\n"}),
              kActionDone);
    nsTer::Tter grid;
    ASSERT_TRUE(grid.Open(Path("maps/double.ter")));
    double value = 0;
    // Column 30 is the last one, where x is 300; the factor 2 makes it 600.
    ASSERT_TRUE(grid.ReadCell(value, 30, 2));
    EXPECT_EQ(value, 600);
    EXPECT_EQ(
        Run({"code=7524\nsource=" + Path("maps/absent.ter") + "\ntarget=" + Path("maps/none.ter") + "\n"}),
        kActionFailed);
    EXPECT_FALSE(std::filesystem::exists(Path("maps/none.ter")));
    // On the ramp the contour at 300 is the top itself: the tracing's message, nothing written.
    EXPECT_EQ(Run({"code=7205\nsource=" + source + "\ntarget=" + Path("maps/poly.dra") + "\nz=300\n"}),
              kActionFailed);
    EXPECT_FALSE(std::filesystem::exists(Path("maps/poly.dra")));
    // The whole list is compared, so a second message would fail the test as well as a wrong one.
    EXPECT_EQ(Texts(), std::vector<std::string>{"300metres is out of range of the surface"});
}

// Title and parameter list are compared to the letter, including the two spaces after each "=" and
// the CRLF line ends, so a change of wording in the catalogue has to be made here too.
TEST_F(SurfaceContourActions, RowsAreInTheCatalogue) {
    struct Row {
        int32_t code;
        const char* title;
        const char* list;
    };
    const Row rows[] = {
        {7203, "Save terrain as contours",
         "Last updated: 22/3/2001\r\nsource=  !required\r\ntarget=  !required\r\ncontour interval=  "
         "!required\r\n"
         "resolution=  !optional, default=5\r\nmin z=  !optional\r\nmax z=  !optional\r\n"
         "height unit=feet  !optional, default=metres\r\n"},
        {7205, "Make single contour from surface",
         "Last updated: 16/10/2002\r\nsource=  !required\r\ntarget=  !required\r\nz=  !required\r\n"},
        {7524, "Multiply altitudes",
         "Last updated: 29/7/2002\r\nsource=  !required\r\ntarget=  !required\r\nfactor=  !required\r\n"},
    };
    // Each row writes over the same list.txt; text left from a longer list before it would fail
    // the comparison.
    for (const Row& row : rows) {
        EXPECT_EQ(DispatchAction(row.code, "", "", kActionTitle), kActionDone) << row.code;
        EXPECT_EQ(TitleText, row.title);
        ASSERT_TRUE(WriteActionParameterList(row.code, Path("list.txt")));
        EXPECT_EQ(m_folder.read("list.txt"), row.list);
    }
}

} // namespace
