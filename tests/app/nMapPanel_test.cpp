// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/nMapPanel.h"

#include "base/nCursors.h"
#include "tests/app/AppFixture.h"
#include "tests/support/ImageCompare.h"

#include <QPainter>
#include <QTest>

namespace {

// Four to three, so a band 40 columns wide is forced to 30 rows when the panel's shape is kept.
constexpr int kWidth = 400;
constexpr int kHeight = 300;

TEST(BandOrClick, LargerOfTheTwoDistancesDecides) {
    struct Row {
        const char* label;
        int dx;
        int dy;
        TbandRelease expected;
    };
    // The larger absolute distance counts: up to 3 pixels is a click, 4 to 15 is nothing, 16 or
    // more is a band. The sign plays no part, and a band of 2 by 60 qualifies by its height alone.
    const Row rows[] = {
        {"2 pixels is a click", 2, 0, TbandRelease::Click},
        {"3 by 3 is a click", 3, -3, TbandRelease::Click},
        {"4 pixels is neither", 4, 0, TbandRelease::Nothing},
        {"10 pixels is neither", -10, 1, TbandRelease::Nothing},
        {"15 pixels is neither", 15, 0, TbandRelease::Nothing},
        {"16 pixels is a band", 16, 0, TbandRelease::Band},
        {"40 pixels is a band", 40, 2, TbandRelease::Band},
        {"a tall thin band stays a band", 2, 60, TbandRelease::Band},
        {"upwards too", 0, -20, TbandRelease::Band},
    };
    for (const auto& row : rows)
        EXPECT_EQ(BandOrClick(100, 100, 100 + row.dx, 100 + row.dy), row.expected) << row.label;
}

TEST(ProportionalRow, KeepsThePanelsShape) {
    // 40 columns times 300 / 400 are 30 rows, added to the start row. Dragging to the left gives a
    // negative distance and so a row above the start, 70.
    EXPECT_EQ(ProportionalRow(100, 100, 140, 400, 300), 130);
    EXPECT_EQ(ProportionalRow(100, 100, 60, 400, 300), 70);
    // The width is the divisor, so zero needs its own answer: the start row.
    EXPECT_EQ(ProportionalRow(10, 20, 30, 0, 300), 20) << "a panel without width forces nothing";
}

// Runs a shown panel of its own against a recording window that stands in for the frame and keeps
// the commands it receives. Sent commands arrive there at once, posted ones only after the queue
// is drained, and the tests rely on that difference. Details of an event are not in the command
// but in the panel's fields, which are read after it.
class MapPanelTest : public apptest::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        m_panel = std::make_unique<TMapPanel>(nullptr);
        m_panel->resize(kWidth, kHeight);
        m_panel->SetFrameWindow(m_frame.Handle());
        m_panel->show();
        // The tests grab the painted widget and send it mouse events, so they wait until the
        // window is really on the screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_panel.get()));
    }
    void TearDown() override {
        m_panel.reset();
        AppTest::TearDown();
    }
    // The commands sent (not posted) to the frame so far: posted ones wait in the queue.
    std::vector<intptr_t> Sent() const { return m_frame.Commands(platform::kCommandMessage); }
    // Press and move are drained and their commands cleared before the release, so Sent() then
    // holds only what the release sent directly. Nothing is drained afterwards: commands the
    // release posts stay in the queue until the next call, which clears them too.
    void Band(int fromX, int fromY, int toX, int toY) {
        QTest::mousePress(m_panel.get(), Qt::LeftButton, {}, QPoint(fromX, fromY));
        QTest::mouseMove(m_panel.get(), QPoint(toX, toY));
        apptest::Drain();
        m_frame.received.clear();
        QTest::mouseRelease(m_panel.get(), Qt::LeftButton, {}, QPoint(toX, toY));
    }
    void PaintSquare(QImage& image, const QRect& square, const QColor& colour) {
        QPainter painter(&image);
        painter.fillRect(square, colour);
    }

    apptest::RecordingWindow m_frame;
    std::unique_ptr<TMapPanel> m_panel;
};

TEST_F(MapPanelTest, ZoomBandIsAClickABandOrNothingByItsSize) {
    m_panel->SetTool(kZoomToBoxTool);
    Band(100, 100, 102, 100);
    EXPECT_EQ(Sent(), (std::vector<intptr_t>{kPanelClickCommand, kPanelMouseCommand}));
    // A release this close to the press is reported as a right button up, although the left button
    // was used.
    EXPECT_EQ(m_panel->eventKind, kRightButtonUpEvent) << "a click";

    Band(100, 100, 110, 100);
    EXPECT_EQ(Sent(), (std::vector<intptr_t>{kPanelClickCommand})) << "the band is not reported";

    Band(100, 100, 140, 100);
    EXPECT_EQ(Sent(), (std::vector<intptr_t>{kPanelClickCommand, kPanelMouseCommand}));
    EXPECT_EQ(m_panel->eventKind, kLeftButtonUpEvent);
    EXPECT_EQ(m_panel->lastPointX, 140);
    // The mouse was let go at row 100, but 40 columns force 30 rows, so the stored end point
    // differs from the mouse position.
    EXPECT_EQ(m_panel->lastPointY, 130) << "zoom to box keeps the panel's proportions";
    int left = 0, top = 0, right = 0, bottom = 0;
    m_panel->DragRect(left, top, right, bottom);
    // Both rectangles are built from corner points, so the two ends are compared exactly and no
    // width or height is off by one.
    EXPECT_EQ(QRect(QPoint(left, top), QPoint(right, bottom)), QRect(QPoint(100, 100), QPoint(140, 130)));
}

TEST_F(MapPanelTest, TallThinSelectBandIsReportedAsABand) {
    m_panel->SetTool(kSelectTool);
    // 4 columns by 100 rows. The select tool leaves the end row at 150; keeping the panel's shape
    // would have moved it to 53.
    Band(100, 50, 104, 150);
    EXPECT_EQ(Sent(), (std::vector<intptr_t>{kPanelClickCommand, kPanelMouseCommand}));
    EXPECT_EQ(m_panel->eventKind, kLeftButtonUpEvent);
    EXPECT_EQ(m_panel->lastPointY, 150);
}

TEST_F(MapPanelTest, PressAndMovePostTheirEventsWithTheEventData) {
    m_panel->SetTool(20);
    QTest::mousePress(m_panel.get(), Qt::RightButton, Qt::ShiftModifier, QPoint(30, 40));
    EXPECT_TRUE(Sent().empty()) << "a press is posted, not sent";
    // The fields are filled in during the press itself, before the posted command is delivered, so
    // the frame finds them ready when it handles the command.
    EXPECT_EQ(m_panel->eventKind, kRightButtonDownEvent);
    EXPECT_EQ(m_panel->button, PanelRightButton);
    EXPECT_EQ(m_panel->shiftState, ssShift);
    EXPECT_EQ(m_panel->toolAtEvent, 20);
    EXPECT_FALSE(m_panel->leftDown);
    apptest::Drain();
    EXPECT_EQ(Sent(), (std::vector<intptr_t>{kPanelMouseCommand}));
    QTest::mouseRelease(m_panel.get(), Qt::RightButton, {}, QPoint(30, 40));
    EXPECT_EQ(m_panel->eventKind, kRightButtonUpEvent);
}

TEST_F(MapPanelTest, EditToolClickWithShiftAsksForTheSecondKind) {
    m_panel->SetTool(kEditObjectTool);
    QTest::mouseClick(m_panel.get(), Qt::LeftButton, Qt::ShiftModifier, QPoint(10, 10));
    std::vector<intptr_t> clickArguments;
    for (const auto& each : m_frame.received)
        if (each.command == kPanelClickCommand)
            clickArguments.push_back(each.argument);
    // Nothing has been drained yet, so this one command with argument 1 was sent directly.
    EXPECT_EQ(clickArguments, (std::vector<intptr_t>{1}));
    m_frame.received.clear();
    // A double click is made of several mouse events and may bring more than one command, so the
    // loop below looks for one match instead of comparing the whole list.
    QTest::mouseDClick(m_panel.get(), Qt::LeftButton, {}, QPoint(10, 10));
    apptest::Drain();
    bool doubleClick = false;
    for (const auto& each : m_frame.received)
        doubleClick = doubleClick || (each.command == kPanelClickCommand && each.argument == 1);
    EXPECT_TRUE(doubleClick) << "a double click posts 1019 with 1";
}

TEST_F(MapPanelTest, PanDragMovesThePictureAndPaintsTheStripsWhite) {
    m_panel->Picture().fill(Qt::blue);
    m_panel->SetTool(kPanTool);
    QTest::mousePress(m_panel.get(), Qt::LeftButton, {}, QPoint(50, 50));
    QTest::mouseMove(m_panel.get(), QPoint(80, 70));
    // Grabbed while the button is still down: the shift is painted during the drag, not after the
    // release.
    const QImage shown = m_panel->grab().toImage();
    // The bounds are inclusive. A drag by 30 columns and 20 rows uncovers columns 0 to 29 and rows
    // 0 to 19, and the rest must still be the blue picture.
    EXPECT_EQ(testsupport::CountColour(shown, Qt::white, 0, 0, 29, kHeight - 1), 30 * kHeight);
    EXPECT_EQ(testsupport::CountColour(shown, Qt::white, 0, 0, kWidth - 1, 19), kWidth * 20);
    EXPECT_EQ(testsupport::CountColour(shown, Qt::blue, 30, 20, kWidth - 1, kHeight - 1),
              (kWidth - 30) * (kHeight - 20));
    QTest::mouseRelease(m_panel.get(), Qt::LeftButton, {}, QPoint(80, 70));
    int dx = 0, dy = 0;
    m_panel->DragOffset(dx, dy);
    EXPECT_EQ(dx, 30);
    EXPECT_EQ(dy, 20);
}

TEST_F(MapPanelTest, QuickPreviewDrawMovesTheLastPictureAndWritesNothing) {
    const std::string project = path("KT1.geo");
    IniWriteText(project, "Map", "layers", "0");
    m_panel->projectFile = project;
    m_panel->Draw(2, 1000, 1000);
    EXPECT_NE(apptest::MapKey(project, "pixels per mm"), "none");
    EXPECT_EQ(apptest::MapKey(project, "furniture mode"), "1");
    // The full draw wrote this key. Once it is removed, its absence after the preview shows that
    // the preview wrote nothing.
    IniDeleteKey(project, "Map", "pixels per mm");

    m_panel->Picture().fill(Qt::blue);
    m_panel->quickPreview = true;
    // At 2 m per pixel the view goes 25 pixels west and 10 north, so the old picture slides right
    // and down and leaves white strips at the left and top.
    m_panel->Draw(2, 1000 - 2 * 25, 1000 + 2 * 10); // 25 pixels west, 10 pixels north
    EXPECT_EQ(apptest::MapKey(project, "pixels per mm"), "none");
    EXPECT_EQ(m_panel->centreX, 1000) << "a preview keeps the view of the last draw";
    const QImage shown = m_panel->grab().toImage();
    EXPECT_EQ(testsupport::CountColour(shown, Qt::white, 0, 0, 24, kHeight - 1), 25 * kHeight);
    EXPECT_EQ(testsupport::CountColour(shown, Qt::white, 0, 0, kWidth - 1, 9), kWidth * 10);
    EXPECT_EQ(shown.pixelColor(30, 20), QColor(Qt::blue));
}

TEST_F(MapPanelTest, QuickPreviewAtAnotherScaleStretchesAboutTheCentre) {
    m_panel->Picture().fill(Qt::white);
    PaintSquare(m_panel->Picture(), QRect(190, 140, 20, 20), Qt::black);
    m_panel->metresPerPixel = 2;
    m_panel->quickPreview = true;
    // The picture was made at 2 m per pixel and is shown at 1, so it is doubled about the panel's
    // centre (200, 150). Columns 190 to 209 become 180 to 219: 185 is now black while 175 stays
    // white.
    m_panel->Draw(1, 0, 0);
    const QImage shown = m_panel->grab().toImage();
    EXPECT_EQ(shown.pixelColor(200, 150), QColor(Qt::black));
    EXPECT_EQ(shown.pixelColor(185, 150), QColor(Qt::black)) << "the square is twice as wide";
    EXPECT_EQ(shown.pixelColor(175, 150), QColor(Qt::white));
}

TEST_F(MapPanelTest, PaintDrawsTheRingOfTheOverlayOverThePicture) {
    Tanimate& overlay = m_panel->Animation();
    overlay.centreX = 500;
    overlay.centreY = 500;
    overlay.metresPerPixel = 2;
    overlay.ringX = 600; // 50 pixels right of the centre
    overlay.ringY = 460; // 20 pixels below it
    overlay.ringShown = true;
    int column = 0, row = 0;
    // 100 m east at 2 m per pixel is 50 columns right of 200. 40 m south is 20 rows below 150,
    // since rows grow downwards while northing grows upwards.
    overlay.RingPixel(kWidth, kHeight, column, row);
    EXPECT_EQ(column, 250);
    EXPECT_EQ(row, 170);
    const QImage shown = m_panel->grab().toImage();
    const QColor red(255, 0, 0);
    // The ring's edge is sought 14 to 17 pixels from its centre, and the cross 6 to 10 pixels to
    // the left. Counting more than zero leaves room for smoothed edges.
    EXPECT_GT(testsupport::CountColour(shown, red, 250 + 14, 168, 250 + 17, 172), 0) << "ring's right edge";
    EXPECT_GT(testsupport::CountColour(shown, red, 240, 170, 244, 170), 0) << "the cross";
    EXPECT_EQ(testsupport::CountColour(shown, red, 0, 0, 200, kHeight - 1), 0);
    overlay.ringShown = false;
    EXPECT_EQ(testsupport::CountColour(m_panel->grab().toImage(), red, 0, 0, kWidth - 1, kHeight - 1), 0);
}

TEST_F(MapPanelTest, ToolChangesRememberThePreviousTool) {
    m_panel->SetTool(0);
    m_panel->SetTool(kPanTool);
    EXPECT_EQ(m_panel->previousTool, 0);
    EXPECT_EQ(CurrentToolNumber, kPanTool);
    m_panel->SetTool(kFurnitureTool);
    // The result is dropped on purpose: the call and the clear after it remove what the earlier
    // tool changes left behind, so only the command from RestoreTool is compared.
    PostedCommands();
    m_mainForm->received.clear();
    m_panel->RestoreTool();
    EXPECT_EQ(m_panel->tool, kPanTool);
    // The restored tool is also announced to the main window, with -2 as the argument.
    EXPECT_EQ(PostedCommands(), (std::vector<std::pair<intptr_t, intptr_t>>{{kPanTool, -2}}));
}

TEST_F(MapPanelTest, MaskIsAndedOntoThePicture) {
    m_panel->Picture().fill(Qt::blue);
    m_panel->Mask().fill(1); // set bits are black
    // The mask begins 10 pixels short of the right and bottom edges, so only that corner turns
    // black and the point (5, 5) keeps the picture's colour.
    m_panel->ShowWithMask(kWidth - 10, kHeight - 10);
    const QImage shown = m_panel->grab().toImage();
    EXPECT_EQ(shown.pixelColor(5, 5), QColor(Qt::blue));
    EXPECT_EQ(shown.pixelColor(kWidth - 5, kHeight - 5), QColor(Qt::black));
}

} // namespace
