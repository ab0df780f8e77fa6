// SPDX-License-Identifier: GPL-3.0-or-later
#include "project/nNavigate.h"

#include "tests/project/LaySetUpFixture.h"

#include <cmath>

namespace {

using NavigateTest = projecttest::LaySetUpTest;

// Writes small project files, calls the navigation functions on them and compares what comes back
// with keys or numbers worked out by hand. The view tests share one path: views are saved or
// deleted in the "views" section, then read back by key or through LoadViews. The guide map tests
// take limits or an extent and check staleness, pixel size and grid step, and the last test turns
// typed scale text into metres per pixel.
TEST_F(NavigateTest, ViewsRoundTripWithCommasInNamesAndFullPrecision) {
    const std::string project = Project("[Map]\r\nlayers=0\r\n");
    const std::vector<std::string> names = {"Harbour, north side", "Town"};
    const TzoomList views = {{1234.5678911L, -20.25L, 0.12345678912L}, {0, 5e6L, 3}};
    SaveViews(project, names, views);
    EXPECT_EQ(Key(project, "views", "views"), "2");
    // The centre keeps six decimals and the scale ten. The name comes last, so commas after the
    // third belong to it and need no quoting.
    EXPECT_EQ(Key(project, "views", "view 1"), "1234.567891,-20.250000,0.1234567891,Harbour, north side");

    // The stale entry shows that loading replaces the list and does not append to it.
    std::vector<std::string> readNames = {"stale"};
    TzoomList readViews;
    LoadViews(project, readNames, readViews);
    ASSERT_EQ(readNames, names);
    ASSERT_EQ(readViews.size(), 2u);
    // The expected value is the rounded one from the file, as the digits past the sixth decimal
    // are gone after saving.
    EXPECT_NEAR(static_cast<double>(readViews[0].centreX), 1234.567891, 1e-9);
    EXPECT_NEAR(static_cast<double>(readViews[0].metresPerPixel), 0.1234567891, 1e-12);
    EXPECT_DOUBLE_EQ(static_cast<double>(readViews[1].centreY), 5e6);
}

TEST_F(NavigateTest, NoViewsRemovesTheSectionAndMissingLinesReadUnnamed) {
    const std::string project = Project("[views]\r\nviews=2\r\nview 1=1,2,3,Kept\r\n");
    std::vector<std::string> names;
    TzoomList views;
    LoadViews(project, names, views);
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[1], "") << "a missing view reads \"unnamed\", whose first field is taken as x";
    EXPECT_EQ(views.size(), 2u);

    // Saving no views drops the count key as well, whereas deleting views one by one leaves a
    // count of 0.
    SaveViews(project, {}, {});
    EXPECT_EQ(Key(project, "views", "views"), "<missing>");
    EXPECT_EQ(Key(project, "views", "view 1"), "<missing>");
    LoadViews(project, names, views);
    EXPECT_TRUE(names.empty());
    EXPECT_TRUE(views.empty());
}

TEST_F(NavigateTest, DeletingAViewRenumbersTheRest) {
    const std::string project = Project("[views]\r\nviews=3\r\nview 1=1,1,1,A\r\nview 2=2,2,2,B\r\n"
                                        "view 3=3,3,3,C\r\n");
    // The index counts from 0, so 1 removes "view 2". C then moves down from "view 3" to "view 2",
    // and its old key must go.
    DeleteSavedView(project, 1);
    EXPECT_EQ(Key(project, "views", "views"), "2");
    EXPECT_EQ(Key(project, "views", "view 1"), "1,1,1,A");
    EXPECT_EQ(Key(project, "views", "view 2"), "3,3,3,C");
    EXPECT_EQ(Key(project, "views", "view 3"), "<missing>");

    DeleteSavedView(project, 5);
    EXPECT_EQ(Key(project, "views", "views"), "2") << "an index past the views changes nothing";
    // Index 0 is deleted twice because C becomes the first view once A is gone.
    DeleteSavedView(project, 0);
    DeleteSavedView(project, 0);
    EXPECT_EQ(Key(project, "views", "views"), "0");
    EXPECT_EQ(Key(project, "views", "view 1"), "<missing>");
}

TEST_F(NavigateTest, GuideMapSizeFollowsTheAspect) {
    // The longer side gets the full length, 450 pixels when wide and 380 when tall, or 350 in both
    // cases on a screen 500 high. The other side follows the aspect: 1000 metres at 2000 / 450
    // metres per pixel give 225 pixels.
    const struct {
        const char* label;
        double xMax, yMax;
        int screenHeight;
        int width, height;
        double metresPerPixel;
    } rows[] = {
        {"square counts as wide", 1000, 1000, 1000, 450, 450, 1000.0 / 450},
        {"wide", 2000, 1000, 1000, 450, 225, 2000.0 / 450},
        {"tall", 1000, 2000, 1000, 190, 380, 2000.0 / 380},
        {"wide, cut by a low screen", 2000, 1000, 500, 350, 175, 2000.0 / 350},
        {"tall, cut by a low screen", 1000, 2000, 500, 175, 350, 2000.0 / 350},
    };
    for (const auto& row : rows) {
        int width = 0, height = 0;
        const double scale = GuideMapSize(width, height, 0, 0, row.xMax, row.yMax, row.screenHeight);
        EXPECT_EQ(width, row.width) << row.label;
        EXPECT_EQ(height, row.height) << row.label;
        EXPECT_DOUBLE_EQ(scale, row.metresPerPixel) << row.label;
    }
}

TEST_F(NavigateTest, GuideMapIsStaleWhenAnyLimitDiffers) {
    const std::string limits =
        "[Map]\r\nx min limit=0\r\nx max limit=100\r\ny min limit=-5\r\ny max limit=50\r\n";
    // The limits match as numbers, so 100.0 equals 100, and the lower case section name is found
    // too.
    EXPECT_FALSE(LimitsChangedSinceGuideMap(
        Project(limits + "[navigate]\r\nmin x=0\r\nmax x=100.0\r\nmin y=-5\r\nmax y=50\r\n")));
    EXPECT_TRUE(LimitsChangedSinceGuideMap(
        Project(limits + "[Navigate]\r\nmin x=0\r\nmax x=100\r\nmin y=-5\r\nmax y=51\r\n")));
    EXPECT_TRUE(LimitsChangedSinceGuideMap(Project(limits))) << "a guide map never made";
}

TEST_F(NavigateTest, GridStepIsTheSmallestPowerOfTenInTwentySteps) {
    EXPECT_DOUBLE_EQ(GuideGridStep(20), 1);
    // Steps of 1 would need 21 lines, one more than the twenty allowed, so the step jumps to 10.
    // In the same way 200000.5 is just over twenty steps of 10000.
    EXPECT_DOUBLE_EQ(GuideGridStep(21), 10);
    EXPECT_DOUBLE_EQ(GuideGridStep(200), 10);
    EXPECT_DOUBLE_EQ(GuideGridStep(200000.5), 100000);
}

TEST_F(NavigateTest, ScaleTextGivesMetresPerPixel) {
    const double pixelsPerMM = 4;
    double plain = -1, separated = -1;
    ASSERT_TRUE(ScaleTextToMetresPerPixel("1000", pixelsPerMM, plain));
    ASSERT_TRUE(ScaleTextToMetresPerPixel("1,000", pixelsPerMM, separated));
    // At 1:1000 and 4 pixels per millimetre, a pixel is 0.25 mm on the screen and 250 mm on the
    // ground, which is 0.25 m.
    EXPECT_DOUBLE_EQ(plain, 0.25);
    EXPECT_DOUBLE_EQ(separated, plain);
    for (const char* text : {"1000.", ".5", "abc", ""}) {
        // The 7 is a marker: refused text must leave the caller's value alone.
        double value = 7;
        EXPECT_FALSE(ScaleTextToMetresPerPixel(text, pixelsPerMM, value)) << text;
        EXPECT_EQ(value, 7) << text;
    }
}

} // namespace
