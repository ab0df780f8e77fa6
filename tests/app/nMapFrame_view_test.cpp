// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/nMapFrame.h"

#include "app/nMapPanel.h"
#include "tests/app/AppFixture.h"

#include <QScrollBar>
#include <QTest>

#include <fstream>

namespace {

// Checks the map frame through an unshown frame whose map panel is exactly 800 by 600 pixels, so
// expected values can be worked out by hand: a view covers 800 times the scale in metres across
// and 600 times the scale down. Tests set limits and view through the two helpers, act on the
// frame, then read back scroll settings, centre, scale and limits. What a redraw does is seen from
// the keys it leaves in the working copy or in screen.ini.
class MapFrameViewTest : public apptest::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        m_workingCopy = path("KT1.geo");
        IniWriteText(m_workingCopy, "Project", "type", "map");
        m_frame = std::make_unique<TMapFrame>(nullptr);
        m_frame->SetWorkingCopy(m_workingCopy, 1);
        const int border = ScaledItemHeight();
        // The frame needs one scaled item height more than the panel in both directions. The
        // assertion below stops a test at once if that changes, since the figures in the tests
        // rest on 800 by 600.
        m_frame->resize(800 + border, 600 + border);
        m_frame->BuildControls();
        ASSERT_EQ(m_frame->MapPanel()->size(), QSize(800, 600));
    }
    void TearDown() override {
        // The frame goes before the base fixture is torn down; left to the member's destructor it
        // would outlive that step.
        m_frame.reset();
        AppTest::TearDown();
    }
    void View(double centreX, double centreY, double m) {
        m_frame->SetCentreX(centreX);
        m_frame->SetCentreY(centreY);
        m_frame->SetMetresPerPixel(m);
    }
    void Limits(double minX, double minY, double maxX, double maxY) {
        m_frame->SetXMinLimit(minX);
        m_frame->SetYMinLimit(minY);
        m_frame->SetXMaxLimit(maxX);
        m_frame->SetYMaxLimit(maxY);
    }

    std::string m_workingCopy;
    std::unique_ptr<TMapFrame> m_frame;
};

TEST(ScrollSettingFor, PageAndPositionAreSharesOfTheLimits) {
    // A tenth of the limits is in view, so the page is 10000 of 100000 less one; the left edge
    // lies a quarter of the way, at 25000; the large change is half a page.
    const TscrollSetting bar = ScrollSettingFor(10000, 1000, 2500);
    EXPECT_TRUE(bar.enabled);
    EXPECT_EQ(bar.pageSize, 9999);
    EXPECT_EQ(bar.position, 25000);
    EXPECT_EQ(bar.largeChange, 5000);
    EXPECT_FALSE(ScrollSettingFor(1000, 1000, 0).enabled) << "limits no larger than the view";
}

TEST_F(MapFrameViewTest, HorizontalBarShowsAThousandMetreViewInTenThousand) {
    Limits(0, 0, 10000, 10000);
    View(3000, 5000, 1.25); // 1000 m wide, left edge at 2500
    // Half of 800 pixels at 1.25 m is 500 m, taken from and added to the centre at 3000.
    EXPECT_EQ(m_frame->viewLeft, 2500);
    EXPECT_EQ(m_frame->viewRight, 3500);
    const TscrollSetting& bar = m_frame->HorizontalSetting();
    EXPECT_TRUE(bar.enabled);
    EXPECT_EQ(bar.pageSize, 9999);
    EXPECT_EQ(bar.position, 25000);
    EXPECT_EQ(bar.largeChange, 5000);
    EXPECT_TRUE(m_frame->HorizontalBar()->isEnabled());
    EXPECT_EQ(m_frame->HorizontalBar()->value(), 25000);
    // 750 m high, its top 5375 m: 4625 m below the top limit.
    EXPECT_EQ(m_frame->VerticalSetting().position, 46250);
    EXPECT_EQ(m_frame->VerticalBar()->value(), 46250);
}

TEST_F(MapFrameViewTest, ViewFarOutsideTheLimitsKeepsTheBarsInRange) {
    Limits(0, 0, 1000, 1000);
    // The centre is far beyond what an int can hold as a share of the limits, so the position has
    // to be capped at 1 << 30. The southward centre also gives a large positive value, because the
    // vertical bar counts from the top.
    View(1e300, -1e300, 1e-9);
    EXPECT_TRUE(m_frame->HorizontalSetting().enabled);
    EXPECT_EQ(m_frame->HorizontalSetting().position, 1 << 30);
    EXPECT_EQ(m_frame->VerticalSetting().position, 1 << 30);
    EXPECT_EQ(m_frame->HorizontalBar()->value(), m_frame->HorizontalBar()->maximum());
}

TEST_F(MapFrameViewTest, LimitsThatEqualTheViewDisableBothBars) {
    // 800 by 600 pixels at 1.25 m are exactly 1000 by 750 m. Equality already leaves nothing to
    // scroll, so the bars are off.
    Limits(0, 0, 1000, 750);
    View(500, 375, 1.25);
    EXPECT_FALSE(m_frame->HorizontalSetting().enabled);
    EXPECT_FALSE(m_frame->VerticalSetting().enabled);
    EXPECT_FALSE(m_frame->HorizontalBar()->isEnabled());
    EXPECT_FALSE(m_frame->VerticalBar()->isEnabled());
}

TEST_F(MapFrameViewTest, ScrollingMovesTheCentreAndPreviewsUntilTheEnd) {
    Limits(0, 0, 10000, 10000);
    View(3000, 5000, 1.25);
    m_frame->Redraw();
    // The redraw has just written this key. With it removed, its return shows that something was
    // drawn since.
    IniDeleteKey(m_workingCopy, "Map", "pixels per mm");
    m_frame->HorizontalScroll(ScrollTrack, 50000);
    // Halfway along the bar puts the left edge at 5000 m, and half the view's width, 500 m, brings
    // the centre to 5500.
    EXPECT_EQ(m_frame->CentreX(), 5500);
    EXPECT_TRUE(m_frame->MapPanel()->quickPreview);
    EXPECT_EQ(apptest::MapKey(m_workingCopy, "pixels per mm"), "none") << "dragging the thumb draws nothing";
    m_frame->VerticalScroll(ScrollEnd, 0);
    // Position 0 puts the top of the view on the top limit, so the centre lies half the view's
    // height, 375 m, below 10000.
    EXPECT_EQ(m_frame->CentreY(), 10000 - 375);
    EXPECT_FALSE(m_frame->MapPanel()->quickPreview);
    EXPECT_NE(apptest::MapKey(m_workingCopy, "pixels per mm"), "none") << "the end of a scroll draws";
}

TEST_F(MapFrameViewTest, PageClickOnTheScrollBarMovesByTheLargeChange) {
    Limits(0, 0, 10000, 10000);
    View(3000, 5000, 1.25);
    m_frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_frame.get()));
    QScrollBar* bar = m_frame->HorizontalBar();
    // The step goes through the Qt scroll bar itself, so its page step must agree with the
    // setting: 25000 plus 5000 is 30000, a left edge of 3000 m and a centre of 3500.
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(m_frame->HorizontalSetting().position, 30000) << "a page is the large change";
    EXPECT_EQ(m_frame->CentreX(), 3500);
    EXPECT_TRUE(m_frame->MapPanel()->quickPreview);
}

TEST_F(MapFrameViewTest, FirstLineDrawingOfAnEmptyMapIsFittedByWidth) {
    IniWriteText(m_workingCopy, "Map", "layers", "1");
    const std::string drawing = path("roads.dra");
    apptest::WriteDrawing(drawing, ObjectLine, {{1000, 3000}, {3000, 4000}});
    m_frame->TakeInFileExtent(drawing, false);
    EXPECT_TRUE(m_frame->emptyMap);
    // The line covers 2000 by 1000 m. Width needs 2.5 m per pixel and height only 1.67, so width
    // decides; one percent is added as a margin, giving 2.525. The limits below take the bare
    // extent without that margin.
    EXPECT_DOUBLE_EQ(m_frame->MetresPerPixel(), 2000 * 1.01 / 800);
    EXPECT_DOUBLE_EQ(m_frame->CentreX(), 2000);
    EXPECT_DOUBLE_EQ(m_frame->CentreY(), 3500);
    EXPECT_EQ(m_frame->XMinLimit(), 1000);
    EXPECT_EQ(m_frame->YMaxLimit(), 4000);
    // The limits are also stored in the working copy, with six decimals.
    EXPECT_EQ(apptest::MapKey(m_workingCopy, "x max limit"), "3000.000000");
}

TEST_F(MapFrameViewTest, SinglePointFirstLayerGetsTheSmallestFittedScale) {
    IniWriteText(m_workingCopy, "Map", "layers", "1");
    const std::string drawing = path("well.dra");
    apptest::WriteDrawing(drawing, ObjectPoint, {{500, 600}});
    m_frame->TakeInFileExtent(drawing, false);
    // A point has neither width nor height, so fitting alone would give a scale of zero; a lower
    // bound keeps it positive.
    EXPECT_DOUBLE_EQ(m_frame->MetresPerPixel(), 0.00005);
    EXPECT_EQ(m_frame->CentreX(), 500);
}

TEST_F(MapFrameViewTest, LaterLayersOnlyWidenTheLimits) {
    IniWriteText(m_workingCopy, "Map", "layers", "2");
    Limits(0, 0, 10000, 10000);
    View(5000, 5000, 3);
    const std::string drawing = path("far.dra");
    // Only the west and north sides reach past the old limits. The east end at 4000 and the south
    // end at 2000 lie inside them and must not pull them in.
    apptest::WriteDrawing(drawing, ObjectLine, {{-500, 2000}, {4000, 12000}});
    m_frame->TakeInFileExtent(drawing, false);
    EXPECT_FALSE(m_frame->emptyMap);
    EXPECT_EQ(m_frame->XMinLimit(), -500);
    EXPECT_EQ(m_frame->YMinLimit(), 0);
    EXPECT_EQ(m_frame->XMaxLimit(), 10000);
    EXPECT_EQ(m_frame->YMaxLimit(), 12000);
    EXPECT_EQ(m_frame->MetresPerPixel(), 3) << "the view stays";
    // A file without an extent leaves the limits, though an earlier answer is in the process file.
    m_frame->TakeInFileExtent(path("missing.dra"), false);
    EXPECT_EQ(m_frame->XMinLimit(), -500);
    EXPECT_EQ(m_frame->YMaxLimit(), 12000);
}

TEST_F(MapFrameViewTest, ListOfFilesTakesInEachExtent) {
    IniWriteText(m_workingCopy, "Map", "layers", "3");
    Limits(0, 0, 100, 100);
    apptest::WriteDrawing(path("a.dra"), ObjectLine, {{-50, 10}, {20, 30}});
    apptest::WriteDrawing(path("b.dra"), ObjectLine, {{10, 10}, {300, 400}});
    const std::string list = path("files.txt");
    {
        // The inner block closes the stream, so the list is on disk before the frame reads it. Its
        // lines end in CR LF, and the CR must not become part of a file name.
        std::ofstream out(list);
        out << path("a.dra") << "\r\n" << path("b.dra") << "\r\n";
    }
    m_frame->TakeInFileExtent(list, true);
    // The western limit comes from the first drawing, the eastern and northern ones from the
    // second, so both lines of the list were used.
    EXPECT_EQ(m_frame->XMinLimit(), -50);
    EXPECT_EQ(m_frame->XMaxLimit(), 300);
    EXPECT_EQ(m_frame->YMaxLimit(), 400);
}

TEST_F(MapFrameViewTest, TrackedPointMovesTheViewOnlyOutsideTheMiddleThird) {
    View(5000, 5000, 1); // 800 m wide: the middle third reaches 266.7 m either side
    // A point 200 m from the centre leaves the view where it is, yet the ring and the cursor
    // position still follow it.
    m_frame->TrackPoint(5200, 5000);
    EXPECT_EQ(m_frame->CentreX(), 5000);
    EXPECT_TRUE(m_frame->zoomHistory.empty()) << "only repainted";
    const Tanimate& overlay = m_frame->MapPanel()->Animation();
    EXPECT_TRUE(overlay.ringShown);
    EXPECT_EQ(overlay.ringX, 5200);
    EXPECT_EQ(m_frame->cursorX, 5200);
    // At 320 m from the centre the view is centred on the point in both directions, and the change
    // adds one entry to the zoom history.
    m_frame->TrackPoint(5320, 5010);
    EXPECT_EQ(m_frame->CentreX(), 5320);
    EXPECT_EQ(m_frame->CentreY(), 5010);
    EXPECT_EQ(m_frame->zoomHistory.size(), 1u);
}

TEST_F(MapFrameViewTest, FirstRedrawCalibratesTheScreenFromTheMapHeight) {
    m_frame->show();
    m_frame->Redraw();
    std::string height, pixels;
    IniText(ConfigFolder + "screen.ini", "screen", "mm height", height);
    IniText(ConfigFolder + "screen.ini", "screen", "pixels per mm", pixels);
    EXPECT_EQ(height, "180.000000");
    // 600 pixels over the 180 mm just stored.
    EXPECT_EQ(pixels, "3.333333");
    EXPECT_FALSE(MapScaleChanging);
    // A value the calibration would not produce: if the second redraw calibrated again, 3.333333
    // would replace the 4.
    IniWriteText(ConfigFolder + "screen.ini", "screen", "pixels per mm", "4");
    m_frame->Redraw();
    IniText(ConfigFolder + "screen.ini", "screen", "pixels per mm", pixels);
    EXPECT_EQ(pixels, "4") << "a stored height leaves the calibration alone";
}

TEST_F(MapFrameViewTest, RedrawBeforeTheFrameIsShownLeavesTheCalibrationToTheShownPanel) {
    // A frame made in a shown window is drawn once before it is shown and fitted to the window.
    m_frame->resize(100, 30);
    m_frame->Redraw();
    std::string height;
    IniText(ConfigFolder + "screen.ini", "screen", "mm height", height);
    // A height stored now would block the later calibration, because a stored height is taken as
    // final, and the figure from the tiny panel would stay.
    EXPECT_EQ(height, "none") << "no calibration from a hidden panel";
    m_frame->resize(800 + ScaledItemHeight(), 600 + ScaledItemHeight());
    m_frame->show();
    m_frame->Redraw();
    std::string pixels;
    IniText(ConfigFolder + "screen.ini", "screen", "pixels per mm", pixels);
    EXPECT_EQ(pixels, "3.333333");
}

TEST_F(MapFrameViewTest, ZoomToExtentFitsTheLimitsByTheDecidingAxis) {
    struct Row {
        const char* label;
        double limits[4];
        double centreX, centreY, m;
    };
    // The larger of width / 800 and height / 600 decides. For the square that is 16.67 against
    // 12.5, for the wide limits 20 against 10. The order of rows matters: the point has no size to
    // fit, so it keeps the 0.5 of the row before it.
    const Row rows[] = {
        {"square limits fit by height", {0, 0, 10000, 10000}, 5000, 5000, 10000.0 / 600},
        {"wide limits fit by width", {0, 0, 16000, 6000}, 8000, 3000, 20},
        {"no height fits by width", {0, 100, 1600, 100}, 800, 100, 2},
        {"no width fits by height", {100, 0, 100, 300}, 100, 150, 0.5},
        {"a point keeps the scale", {70, 80, 70, 80}, 70, 80, 0.5},
    };
    for (const auto& row : rows) {
        Limits(row.limits[0], row.limits[1], row.limits[2], row.limits[3]);
        m_frame->ZoomToExtent(0);
        EXPECT_DOUBLE_EQ(m_frame->CentreX(), row.centreX) << row.label;
        EXPECT_DOUBLE_EQ(m_frame->CentreY(), row.centreY) << row.label;
        EXPECT_DOUBLE_EQ(m_frame->MetresPerPixel(), row.m) << row.label;
    }
    // The limits are still those of the point, so the scale starts from 0.5 again and only the
    // margin is added.
    m_frame->ZoomToExtent(2);
    EXPECT_DOUBLE_EQ(m_frame->MetresPerPixel(), 0.5 * 1.001) << "both: a tenth of a percent more";
}

} // namespace
