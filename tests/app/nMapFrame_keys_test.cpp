// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/nMapFrame.h"

#include "app/MapKeys.h"
#include "base/nDefault.h"
#include "base/nUnits.h"
#include "base/nUtils.h"
#include "layout/nScale.h"
#include "platform/InputQuery.h"
#include "tests/app/MapFrameCommands.h"
#include "tests/support/ImageCompare.h"

#include <QElapsedTimer>
#include <QFrame>
#include <QLabel>
#include <QScrollBar>

#include <utility>
#include <vector>

namespace {

using apptest::MapFrameCommandTest;
using Commands = std::vector<std::pair<intptr_t, intptr_t>>;

// Checks how a map frame answers keys, zoom buttons, boxes to show, the scale box and its bar,
// saved views, the status bar and sizing. VirtualKeyOf turns a Qt key into the code that KeyPress
// takes, with 0 for a key the frame has no use for. Tests on MapFrameCommandTest act on a view
// centred on (5000, 5000) at 1 metre per pixel, then read back the centre, the metres per pixel,
// the posted commands and the redraw count m_draws. The last tests put the frame inside an owner
// window instead. LinearUnit and MapAspectRatio are globals, so a test that changes one must put
// it back.
TEST(VirtualKeyOf, KeypadSignsDigitsLettersAndMovementKeys) {
    // The modifier decides here: Key_Plus gives a zoom code with KeypadModifier and 0 without it.
    EXPECT_EQ(VirtualKeyOf(Qt::Key_Plus, Qt::KeypadModifier), kKeyPadAdd);
    EXPECT_EQ(VirtualKeyOf(Qt::Key_Minus, Qt::KeypadModifier), kKeyPadSubtract);
    EXPECT_EQ(VirtualKeyOf(Qt::Key_Plus, {}), 0) << "the main keyboard's plus is no zoom key";
    EXPECT_EQ(VirtualKeyOf(Qt::Key_Z, Qt::ShiftModifier), 'Z');
    EXPECT_EQ(VirtualKeyOf(Qt::Key_7, {}), '7');
    EXPECT_EQ(VirtualKeyOf(Qt::Key_Home, {}), kKeyHome);
    EXPECT_EQ(VirtualKeyOf(Qt::Key_Down, {}), kKeyDown);
    EXPECT_EQ(VirtualKeyOf(Qt::Key_F5, {}), 0);
}

// Runs one KeyPress per row and compares four results: whether the key was taken, both centre
// coordinates and the commands posted. A key that is not taken must also leave the view alone and
// post nothing.
TEST_F(MapFrameCommandTest, KeyTable) {
    struct Row {
        const char* label;
        int key;
        bool ctrl;
        int configuration;
        bool taken;
        double centreX;
        double centreY;
        Commands posted;
    };
    // An arrow moves the centre by a fifth of the 800 by 600 panel: 0.2 * 800 = 160 metres
    // sideways and 0.2 * 600 = 120 metres up or down at 1 metre per pixel. Ground y grows upwards,
    // so the up key raises 5000 to 5120. Digits and S are taken in configuration 0 but refused in
    // configuration 5.
    const Row rows[] = {
        {"left", kKeyLeft, false, 0, true, 4840, 5000, {}},
        {"up", kKeyUp, false, 0, true, 5000, 5120, {}},
        {"right", kKeyRight, false, 0, true, 5160, 5000, {}},
        {"down", kKeyDown, false, 0, true, 5000, 4880, {}},
        {"Z", 'Z', false, 0, true, 5000, 5000, {{1, 0}}},
        {"Ctrl+Z", 'Z', true, 0, false, 5000, 5000, {}},
        {"digit in the standard configuration: that layer's set-up", '3', false, 0, true, 5000, 5000, {{1131, 3}}},
        {"Ctrl+digit", '3', true, 0, false, 5000, 5000, {}},
        {"9", '9', false, 0, true, 5000, 5000, {{1131, 9}}},
        {"0 is no layer", '0', false, 0, false, 5000, 5000, {}},
        {"digit in another configuration", '3', false, 5, false, 5000, 5000, {}},
        {"L: the logo banner, kept", 'L', false, 0, true, 5000, 5000, {{1135, 1}}},
        {"Ctrl+L", 'L', true, 0, false, 5000, 5000, {}},
        {"S in the standard configuration: the project's style set",
         'S',
         false,
         0,
         true,
         5000,
         5000,
         {{1134, 0}}},
        {"Ctrl+S", 'S', true, 0, false, 5000, 5000, {}},
        {"S in another configuration", 'S', false, 5, false, 5000, 5000, {}},
        {"other letter", 'Q', false, 0, false, 5000, 5000, {}},
    };
    for (const Row& row : rows) {
        // Arrow rows move the centre, so the view is set again for each row; otherwise the
        // expected coordinates would depend on the order of the table.
        View(5000, 5000, 1);
        // Called for its effect, with the result dropped: commands posted before this row's key
        // must not be counted as the row's own.
        PostedCommands();
        m_mainForm->received.clear();
        m_frame->SetScreenConfiguration(row.configuration);
        EXPECT_EQ(m_frame->KeyPress(row.key, true, row.ctrl, false), row.taken) << row.label;
        EXPECT_EQ(m_frame->CentreX(), row.centreX) << row.label;
        EXPECT_EQ(m_frame->CentreY(), row.centreY) << row.label;
        EXPECT_EQ(PostedCommands(), row.posted) << row.label;
        m_mainForm->received.clear();
    }
}

// The second argument of KeyPress tells a press from a release and the fourth is the shift state.
// A release is not taken and does not move the view, yet it still updates rotateFlag. The flag
// follows the latest key event, even for a key such as Q that the frame does not take.
TEST_F(MapFrameCommandTest, KeysActOnPressOnlyAndShiftIsTheRotateFlag) {
    EXPECT_FALSE(m_frame->KeyPress(kKeyLeft, false, false, true));
    EXPECT_EQ(m_frame->CentreX(), 5000);
    EXPECT_TRUE(m_frame->rotateFlag);
    m_frame->KeyPress('Q', true, false, false);
    EXPECT_FALSE(m_frame->rotateFlag);
}

TEST_F(MapFrameCommandTest, HomeZoomsToTheLimits) {
    // Starts far off centre and zoomed well in, so that both the centre and the resolution have to
    // change.
    View(100, 100, 0.01);
    EXPECT_TRUE(m_frame->KeyPress(kKeyHome, true, false, false));
    EXPECT_EQ(m_frame->CentreX(), 5000);
    // The limits span 10000 metres each way. The height needs 10000 / 600 = 16.67 metres per pixel
    // and the width just 10000 / 800 = 12.5, so the larger value is used to show the whole area.
    EXPECT_DOUBLE_EQ(m_frame->MetresPerPixel(), 10000.0 / 600);
}

// Each plus halves the metres per pixel, 1 to 0.5 to 0.25, and minus doubles it again. Powers of
// two are exact in a double, which is why plain equality works here. Each key draws at once, so
// two quick presses are not merged into one redraw.
TEST_F(MapFrameCommandTest, KeypadPlusTwiceQuartersMetresPerPixelAndRedrawsTwice) {
    m_frame->KeyPress(kKeyPadAdd, true, false, false);
    m_frame->KeyPress(kKeyPadAdd, true, false, false);
    EXPECT_EQ(m_frame->MetresPerPixel(), 0.25);
    EXPECT_EQ(m_draws, 2);
    m_frame->KeyPress(kKeyPadSubtract, true, false, false);
    EXPECT_EQ(m_frame->MetresPerPixel(), 0.5);
    EXPECT_EQ(m_draws, 3);
}

// Button 0 halves, button 1 doubles and button 2 fits the limits. From 1 the clicks give 0.5, 1
// and 2, one redraw each. Unlike the Home key, the fit adds a factor of 1.001, which gives about
// 16.68 instead of 16.67.
TEST_F(MapFrameCommandTest, ZoomButtonsHalveDoubleOrFitTheLimits) {
    m_frame->ZoomButtonClick(0);
    EXPECT_EQ(m_frame->MetresPerPixel(), 0.5);
    m_frame->ZoomButtonClick(1);
    m_frame->ZoomButtonClick(1);
    EXPECT_EQ(m_frame->MetresPerPixel(), 2);
    EXPECT_EQ(m_draws, 3);
    m_frame->ZoomButtonClick(2);
    EXPECT_DOUBLE_EQ(m_frame->MetresPerPixel(), 10000.0 / 600 * 1.001);
}

TEST_F(MapFrameCommandTest, ShowBoxInsideTheViewChangesNothing) {
    // The history size is compared too, because a call that changes nothing must not leave an
    // extra step for going back.
    const size_t history = m_frame->zoomHistory.size();
    // The view reaches 400 metres to either side of the centre and 300 above and below it. A box
    // that touches these edges still counts as inside.
    m_frame->ShowBox(4600, 4700, 5400, 5300); // the view's own edges
    m_frame->ShowBox(4900, 4900, 4950, 4950);
    EXPECT_EQ(m_frame->CentreX(), 5000);
    EXPECT_EQ(m_frame->CentreY(), 5000);
    EXPECT_EQ(m_frame->MetresPerPixel(), 1);
    EXPECT_EQ(m_draws, 0);
    EXPECT_EQ(m_frame->zoomHistory.size(), history);
}

TEST_F(MapFrameCommandTest, ShowBoxCentresAndWidensForABoxTooLarge) {
    struct Row {
        const char* label;
        double box[4];
        double metresPerPixel;
    };
    // A box that fits keeps the current resolution. One that does not is given 80% of the panel:
    // 1600 metres across 0.8 * 800 = 640 pixels is 2.5 metres per pixel. At 2.5 the panel shows
    // 1500 metres of height, too little for 2400, so the third row goes on to 2400 / 480 = 5.
    const Row rows[] = {
        {"small box outside: centred only", {100, 100, 200, 200}, 1},
        {"too wide", {0, 0, 1600, 10}, 1600 / (0.8 * 800)},
        {"too tall after widening", {0, 0, 1600, 2400}, 2400 / (0.8 * 600)},
        {"too tall only", {4990, 4000, 5010, 6000}, 2000 / (0.8 * 600)},
    };
    for (const Row& row : rows) {
        // Starting again at 1 matters because ShowBox keeps a resolution that is already coarse
        // enough; a value left by the row before would hide the widening.
        View(5000, 5000, 1);
        m_frame->ShowBox(row.box[0], row.box[1], row.box[2], row.box[3]);
        EXPECT_EQ(m_frame->CentreX(), (row.box[0] + row.box[2]) / 2) << row.label;
        EXPECT_EQ(m_frame->CentreY(), (row.box[1] + row.box[3]) / 2) << row.label;
        EXPECT_DOUBLE_EQ(m_frame->MetresPerPixel(), row.metresPerPixel) << row.label;
    }
}

TEST_F(MapFrameCommandTest, ScaleBoxOffersTheScaleAndTakesOnlyANewOneAboveZero) {
    m_frame->ApplyScaleBox(25000);
    EXPECT_NEAR(Denominator(), 25000, 1e-6);
    EXPECT_EQ(m_draws, 1);
    EXPECT_EQ(m_frame->ScaleBoxValue(), 25000);
    // Zero and negative scales are dropped without a redraw, so the resolution must stay exactly
    // as it was, not just close to it.
    const double before = m_frame->MetresPerPixel();
    m_frame->ApplyScaleBox(0);
    m_frame->ApplyScaleBox(-10);
    EXPECT_EQ(m_frame->MetresPerPixel(), before);
    EXPECT_EQ(m_draws, 1);
}

TEST_F(MapFrameCommandTest, ScaleBoxClickAsksForTheScaleAndApplies) {
    platform::ClearRecordedInputs();
    platform::SetNextInputAnswer("25000");
    ASSERT_NE(m_frame->ScaleBox(), nullptr);
    // Read before the click, because the answer changes the scale and the value offered in the
    // dialog is the old one.
    const std::string offered = std::to_string(m_frame->ScaleBoxValue());
    QTest::mouseClick(m_frame->ScaleBox(), Qt::LeftButton);
    ASSERT_EQ(platform::RecordedInputs().size(), 1u);
    EXPECT_EQ(platform::RecordedInputs()[0].caption, "Enter new scale");
    EXPECT_EQ(platform::RecordedInputs()[0].value, offered);
    EXPECT_NEAR(Denominator(), 25000, 1e-6);
    EXPECT_EQ(m_draws, 1);
    // An empty optional stands for a cancelled dialog. It and an entered 0 both leave 1:25000 in
    // place, and m_draws stays at 1 after the two further clicks.
    for (const std::optional<std::string>& answer :
         {std::optional<std::string>(), std::optional<std::string>("0")}) {
        platform::SetNextInputAnswer(answer);
        QTest::mouseClick(m_frame->ScaleBox(), Qt::LeftButton);
        EXPECT_NEAR(Denominator(), 25000, 1e-6) << answer.value_or("cancelled");
    }
    EXPECT_EQ(m_draws, 1);
}

TEST_F(MapFrameCommandTest, ScaleBoxShowsABarOfTheViewInTheProjectsUnit) {
    IniWriteText(m_workingCopy, "units", "linear unit", "2");
    PreferenceSwitches.showScaleBar = true;
    m_frame->ShowScaleBar();
    // isVisible and childAt depend on the widgets really being shown, so this comes before the
    // checks on the bar.
    Show();
    QFrame* bar = m_frame->ScaleBar();
    ASSERT_TRUE(bar->isVisible());
    const QRect map = m_frame->MapPanel()->geometry();
    EXPECT_EQ(bar->geometry().right(), map.right() - 2) << "in the map's lower right corner";
    EXPECT_EQ(bar->geometry().bottom(), map.bottom() - 2);
    EXPECT_EQ(m_frame->childAt(bar->geometry().center()), m_frame->ScaleBox()) << "over the map panel";

    // Drawn as the screen bar would be drawn by itself: red and white units, yards.
    const QImage shown = m_frame->ScaleBox()->grab().toImage();
    EXPECT_GT(testsupport::CountColour(shown, QColor(255, 0, 0), 0, 0, shown.width() - 1, shown.height() - 1),
              20);
    QImage expected(shown.size(), QImage::Format_RGB32);
    expected.fill(m_frame->palette().color(QPalette::Button));
    {
        platform::PainterCanvas canvas(&expected);
        const int savedUnit = LinearUnit;
        LinearUnit = 2;
        TScaleBarParams params;
        params.fontName = "Arial";
        params.width = shown.width();
        params.height = shown.height();
        // Dividing both values by TextMagnification keeps their ratio the same whatever the
        // magnification. With a magnification of 100 and 4 pixels per mm at 1 metre per pixel,
        // unitsPerMM is 4 and scale is 4 * 1 * 1000 = 4000, since one mm then covers 4 metres.
        params.unitsPerMM = PixelsPerMM() * 100 / TextMagnification;
        params.scale = PixelsPerMM() * m_frame->MetresPerPixel() * 100000 / TextMagnification;
        DrawScaleBar(canvas, -6, 0, params);
        LinearUnit = savedUnit;
    }
    EXPECT_LT(testsupport::DifferingPixelShareWithSlack(shown, expected, 16, 0), 0.001);
    // savedUnit was read after the grab, so a unit left behind by the frame's own painting would
    // have been kept and would show up here.
    EXPECT_EQ(LinearUnit, 0) << "the program's own unit is put back";

    PreferenceSwitches.showScaleBar = false;
    m_frame->ShowScaleBar();
    EXPECT_FALSE(bar->isVisible()) << "\"Screen:show scale bar\" is no";
}

TEST_F(MapFrameCommandTest, SavedViewsAndLayers) {
    // The centre is taken from the current view but the resolution from the argument, which is why
    // 2.5 is stored while the view stands at 1. The names are kept in a list of their own beside
    // savedViews.
    m_frame->AddView("harbour", 2.5);
    ASSERT_EQ(m_frame->savedViews.size(), 1u);
    EXPECT_EQ(m_frame->savedViews[0].centreX, 5000);
    EXPECT_EQ(m_frame->savedViews[0].metresPerPixel, 2.5);
    EXPECT_EQ(m_frame->savedViewNames, std::vector<std::string>{"harbour"});
    EXPECT_FALSE(m_frame->HasLayers());
    // Writing the count to the working copy is enough for HasLayers to change its answer; the
    // frame is not told.
    IniWriteText(m_workingCopy, "Map", "layers", "2");
    EXPECT_TRUE(m_frame->HasLayers());
}

TEST_F(MapFrameCommandTest, StatusBarWidensTheCoordinateBoxForLatitudeAndLongitude) {
    // Taken before the first arrangement, as the fixed point of the layout: when the coordinate
    // box widens, the scroll bar gives up width on its left and keeps its right edge.
    const int right = m_frame->HorizontalBar()->geometry().right();
    const int item = ScaledItemHeight();
    m_frame->ArrangeStatusBar();
    EXPECT_EQ(m_frame->StatusPanel()->width(), ScaledPixels(200));
    EXPECT_EQ(m_frame->HorizontalBar()->x(), ScaledPixels(200) + 2 * item) << "behind the two buttons";
    EXPECT_EQ(m_frame->HorizontalBar()->geometry().right(), right);
    EXPECT_FALSE(m_frame->StatusPanel()->toolTip().isEmpty()) << "the coordinate system's description";
    Preference("Screen:Show Lat/Long coordinates", "boolean,yes");
    m_frame->ArrangeStatusBar();
    EXPECT_EQ(m_frame->StatusPanel()->width(), ScaledPixels(400));
    EXPECT_EQ(m_frame->HorizontalBar()->x(), ScaledPixels(400) + 2 * item);
    EXPECT_EQ(m_frame->HorizontalBar()->geometry().right(), right);
}

// Fixture for a frame that fills an owner window, where sizing can be played through. The owner is
// the frame's Qt parent and deletes it, so m_frame is a plain pointer that must not be used after
// m_owner is reset.
class MapFrameOwnerTest : public apptest::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        m_owner = std::make_unique<QWidget>();
        m_owner->resize(700, 500);
        const std::string working = path("KT1.geo");
        IniWriteText(working, "Project", "type", "map");
        IniWriteText(working, "Map", "layers", "0");
        m_frame = new TMapFrame(m_owner.get());
        m_frame->SetWorkingCopy(working, 1);
        m_frame->resize(700, 500);
        m_frame->BuildControls();
        // Set after BuildControls, once the map panel is there, to count the draws.
        m_frame->MapPanel()->afterHit = [this] { ++m_draws; };
        m_owner->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_owner.get()));
        apptest::Drain();
        // Draws once so that sizing has a last picture to show; the count is cleared afterwards so
        // that this draw and those of the set-up are left out.
        m_frame->Redraw();
        m_draws = 0;
    }
    void TearDown() override {
        // Deletes the frame along with its owner while the base fixture is still set up.
        m_owner.reset();
        MapAspectRatio = 0;
        AppTest::TearDown();
    }
    // What the owner's own resize handler does: the frame refits itself.
    void SizeOwner(int width, int height) {
        m_owner->resize(width, height);
        m_frame->FitToOwner();
        apptest::Drain();
    }

    std::unique_ptr<QWidget> m_owner;
    TMapFrame* m_frame = nullptr;
    int m_draws = 0;
};

// Five resizes close together must give previews alone, then a single real draw once
// kSizingQuietMs has passed without another. Only the current step is timed, so the test relies on
// each resize starting the quiet period afresh.
TEST_F(MapFrameOwnerTest, SizingShowsTheLastPictureAndDrawsOnceWhenItEnds) {
    for (int step = 1; step <= 5; ++step) {
        QElapsedTimer resizing;
        resizing.start();
        SizeOwner(700 + 20 * step, 500 + 10 * step);
        // The quiet period starts inside the resize: a step that took longer (a loaded machine
        // under the sanitizers) has rightly ended the sizing, and the sequence says nothing.
        if (resizing.elapsed() >= TMapFrame::kSizingQuietMs)
            GTEST_SKIP() << "resize " << step << " took " << resizing.elapsed()
                         << " ms, longer than the sizing quiet period";
        EXPECT_EQ(m_frame->size(), QSize(700 + 20 * step, 500 + 10 * step));
        EXPECT_TRUE(m_frame->MapPanel()->quickPreview) << step;
    }
    EXPECT_EQ(m_draws, 0) << "the frame's redraws only moved the last picture";
    QTest::qWait(TMapFrame::kSizingQuietMs + 150);
    EXPECT_EQ(m_draws, 1);
    EXPECT_FALSE(m_frame->MapPanel()->quickPreview);
    // Waits through a second quiet period, so that a draw by a timer left running would be
    // noticed.
    QTest::qWait(TMapFrame::kSizingQuietMs + 50);
    EXPECT_EQ(m_draws, 1) << "one draw for the whole sizing";
}

// The ratio is map width over map height, without the scroll bars and the layer manager's strip.
// With room for 1000 by 600, ratio 1 cuts the map to 600 by 600; with 800 by 600, ratio 2 gives a
// height of 800 / 2 = 400. Ratio 0 lets the frame fill its owner.
TEST_F(MapFrameOwnerTest, FitToOwnerKeepsAFixedAspectRatio) {
    const int barWidth = m_frame->VerticalBar()->width();
    const int barHeight = m_frame->HorizontalBar()->height();
    MapAspectRatio = 1;
    SizeOwner(1000 + barWidth, 600 + barHeight);
    EXPECT_EQ(m_frame->geometry(), QRect(0, 0, 600 + barWidth, 600 + barHeight)) << "cut to the height";
    EXPECT_EQ(MapAreaWidth, 600);
    MapAspectRatio = 2;
    SizeOwner(800 + barWidth, 600 + barHeight);
    EXPECT_EQ(m_frame->geometry(), QRect(0, 0, 800 + barWidth, 400 + barHeight)) << "cut to the width";
    m_frame->layerManagerOn = true;
    // The flag alone does not bring up the manager. The controls are arranged first, so that the
    // strip's width can be read and added to the owner's size.
    m_frame->ArrangeControls(0);
    ASSERT_TRUE(m_frame->LayerManager()->isVisibleTo(m_frame));
    const int strip = m_frame->LayerManager()->width();
    MapAspectRatio = 1;
    SizeOwner(1000 + barWidth + strip, 600 + barHeight);
    EXPECT_EQ(m_frame->width(), 600 + barWidth + strip) << "the layer manager's strip lies beside the map";
    EXPECT_EQ(MapAreaWidth, 600);
    MapAspectRatio = 0;
    SizeOwner(640, 480);
    EXPECT_EQ(m_frame->geometry(), QRect(0, 0, 640, 480));
}

} // namespace
