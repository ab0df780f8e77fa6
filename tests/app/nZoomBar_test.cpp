// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/nZoomBar.h"

#include "base/nUnits.h"
#include "platform/InputQuery.h"
#include "tests/app/AppFixture.h"

#include <QLabel>
#include <QTest>

namespace {

// Drives a 16 by 200 pixel zoom bar in a shown window with mouse events, and checks the value it
// holds, the commands it posts and the text of its tip. The fixture builds a new window and bar
// for each test. The mouse tests first call ShowValue, which sets a starting value without
// posting, so the commands counted later come from the mouse action alone. Rows above the centre
// lower the value, which zooms in, and rows below raise it.
constexpr int kBarWidth = 16;
constexpr int kBarHeight = 200;
// Knob half 6, centre 100; the knob's centre moves between rows 8 and 192 while dragging.
constexpr int kCentre = kBarHeight / 2;

class ZoomBarTest : public apptest::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        m_owner = std::make_unique<QWidget>();
        m_owner->resize(300, 300);
        // The owner deletes the bar as its Qt parent, so m_bar is a plain pointer that is valid
        // only until m_owner is reset.
        m_bar = new TzoomBar(m_owner.get());
        m_bar->setGeometry(200, 50, kBarWidth, kBarHeight);
        m_bar->SetUnitWords("Metres per pixel");
        m_owner->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_owner.get()));
    }
    void TearDown() override {
        // The widgets go before the base fixture is taken down, so they do not outlive what
        // AppTest::SetUp prepared.
        m_owner.reset();
        AppTest::TearDown();
    }
    // Each match adds 1, since the condition is a bool. Clearing m_mainForm->received starts the
    // count again.
    int ZoomCommands() {
        int count = 0;
        for (const auto& [command, argument] : PostedCommands())
            count += command == 1141 && argument == 0;
        return count;
    }
    std::unique_ptr<QWidget> m_owner;
    TzoomBar* m_bar = nullptr;
};

TEST_F(ZoomBarTest, SetValueClampsToTheBoundsAndPostsTheZoomCommand) {
    // The first two values lie past the bounds 5e9 and 5e-14, the third between them. A clamped
    // value still posts, hence three commands. The L suffix matters because the comparison is
    // exact: 5e-14 as a double can differ from the long double.
    const std::pair<long double, long double> rows[] = {{1e10L, 5e9L}, {1e-20L, 5e-14L}, {3.5L, 3.5L}};
    for (const auto& [given, stored] : rows) {
        m_bar->SetValue(given);
        EXPECT_EQ(m_bar->Value(), stored);
        EXPECT_EQ(ZoomBarValue, stored);
    }
    EXPECT_EQ(ZoomCommands(), 3);
    m_mainForm->received.clear();
    m_bar->ShowValue(42);
    EXPECT_EQ(m_bar->Value(), 42);
    EXPECT_EQ(ZoomCommands(), 0) << "showing a value posts nothing";
}

TEST_F(ZoomBarTest, StepGrowsFromTwoAtTheKnobToSixteenAtEitherEnd) {
    struct Row {
        int row;
        int step;
    };
    // Rows 40 and 160 both lie 60 from the centre, yet the steps expected are -4 and 8, so the two
    // sides are not mirror images.
    const Row rows[] = {
        {kCentre - 7, -2}, {2, -16},
        {40, -4}, // above: zoom in
        {kCentre + 6, 2},  {kBarHeight - 2, 16},
        {160, 8},
    };
    for (const auto& row : rows)
        EXPECT_EQ(m_bar->StepAt(row.row), row.step) << "row " << row.row;
}

TEST_F(ZoomBarTest, ClicksZoomByTheStepAtTheRow) {
    m_bar->ShowValue(10);
    QTest::mouseClick(m_bar, Qt::LeftButton, {}, QPoint(8, kBarHeight - 2));
    // Row 198 has step 16, so 10 becomes 160. Row 93 has step -2, which divides, so 160 becomes
    // 80.
    EXPECT_DOUBLE_EQ(static_cast<double>(m_bar->Value()), 160);
    QTest::mouseClick(m_bar, Qt::LeftButton, {}, QPoint(8, kCentre - 7));
    EXPECT_DOUBLE_EQ(static_cast<double>(m_bar->Value()), 80);
    // Each click sets the value twice, so the map follows even when the clamp held it.
    EXPECT_EQ(ZoomCommands(), 4);
}

TEST_F(ZoomBarTest, DraggingTheKnobTheFullTravelZoomsBySeven) {
    struct Row {
        int releaseRow;
        double factor;
    };
    // The travel is 92 rows each way from the centre at 100. Starting from 2, the full way down
    // gives 14 and the full way up 2/7.
    const Row rows[] = {{192, 7.0}, {8, 1.0 / 7}};
    for (const auto& row : rows) {
        // Set again for each row, because the drag before has changed the value.
        m_bar->ShowValue(2);
        QTest::mousePress(m_bar, Qt::LeftButton, {}, QPoint(8, kCentre));
        EXPECT_TRUE(m_bar->Dragging());
        QTest::mouseMove(m_bar, QPoint(8, row.releaseRow));
        EXPECT_NEAR(m_bar->DragFactor(), row.factor, 1e-12);
        EXPECT_TRUE(m_bar->Tip()->isVisible());
        QTest::mouseRelease(m_bar, Qt::LeftButton, {}, QPoint(8, row.releaseRow));
        EXPECT_FALSE(m_bar->Dragging());
        EXPECT_FALSE(m_bar->Tip()->isVisible());
        EXPECT_NEAR(static_cast<double>(m_bar->Value()), 2 * row.factor, 1e-12);
    }
}

TEST_F(ZoomBarTest, EnteredScaleBecomesMetresPerPixelAtTheScreenResolution) {
    IniWriteText(ConfigFolder + "screen.ini", "screen", "pixels per mm", "4");
    // At 1:25000 a millimetre on the screen covers 25 m, and 4 pixels share it: 25 / 4 = 6.25. The
    // last argument is a percentage, so 200 doubles the result, and the preference of 50 below
    // halves it to 3.125.
    EXPECT_DOUBLE_EQ(EnteredScaleMetresPerPixel(25000, 4, 100), 6.25);
    EXPECT_DOUBLE_EQ(EnteredScaleMetresPerPixel(25000, 4, 200), 12.5);
    m_bar->ApplyEnteredScale(25000);
    EXPECT_DOUBLE_EQ(static_cast<double>(m_bar->Value()), 6.25);
    Preference("Screen:Percentage magnification of text and furniture", "double,50.00");
    m_bar->ApplyEnteredScale(25000);
    EXPECT_DOUBLE_EQ(static_cast<double>(m_bar->Value()), 3.125);
}

TEST_F(ZoomBarTest, RightButtonAsksForANewScaleAndAppliesIt) {
    IniWriteText(ConfigFolder + "screen.ini", "screen", "pixels per mm", "4");
    m_bar->ShowValue(2.5);
    platform::ClearRecordedInputs();
    // The answer must be set before the click, since the query is asked and answered before
    // mouseClick returns.
    platform::SetNextInputAnswer("25000");
    QTest::mouseClick(m_bar, Qt::RightButton, {}, QPoint(8, 20));
    ASSERT_EQ(platform::RecordedInputs().size(), 1u);
    EXPECT_EQ(platform::RecordedInputs()[0].caption, "Enter new scale");
    EXPECT_EQ(platform::RecordedInputs()[0].prompt, "scale 1:");
    EXPECT_EQ(platform::RecordedInputs()[0].value, "10000")
        << "the current scale, 2.5 m per pixel at 4 per mm";
    EXPECT_DOUBLE_EQ(static_cast<double>(m_bar->Value()), 6.25);
    EXPECT_EQ(ZoomCommands(), 2) << "set twice, as every zoom of the bar";
    EXPECT_FALSE(m_bar->Tip()->isVisible());

    // A whole number is taken rounded; cancel, 0 and a text that is no number change nothing.
    platform::SetNextInputAnswer("12499.6");
    QTest::mouseClick(m_bar, Qt::RightButton, {}, QPoint(8, 20));
    // 12499.6 is rounded to 12500, and 12.5 m per mm over 4 pixels is 3.125. Without the rounding
    // it would be 3.1249.
    EXPECT_DOUBLE_EQ(static_cast<double>(m_bar->Value()), 3.125);
    for (const std::optional<std::string>& answer :
         {std::optional<std::string>(), std::optional<std::string>("0"),
          std::optional<std::string>("1:500")}) {
        PostedCommands();
        // Drops the commands of the accepted answers and of earlier rounds, so a count of 0 speaks
        // for this answer alone.
        m_mainForm->received.clear();
        platform::SetNextInputAnswer(answer);
        QTest::mouseClick(m_bar, Qt::RightButton, {}, QPoint(8, 20));
        EXPECT_DOUBLE_EQ(static_cast<double>(m_bar->Value()), 3.125) << answer.value_or("cancelled");
        EXPECT_EQ(ZoomCommands(), 0) << answer.value_or("cancelled");
    }
}

TEST_F(ZoomBarTest, TipTellsWhatAClickOrTheKnobWouldDo) {
    IniWriteText(ConfigFolder + "screen.ini", "screen", "pixels per mm", "4");
    m_bar->ShowValue(2.5);
    QTest::mouseMove(m_bar, QPoint(8, kCentre));
    EXPECT_TRUE(m_bar->Tip()->isVisible());
    EXPECT_EQ(m_bar->Tip()->text().toStdString(), "Screen scale 1: " + ScaleText(2.5));
    // The tip's row is kept within the knob's travel, so at the very top it tells of the step
    // at the travel's end.
    QTest::mouseMove(m_bar, QPoint(8, 2));
    // StepAt gives -16 for row 2 itself; the tip uses row 8, where the step is 8.
    EXPECT_EQ(m_bar->Tip()->text().toStdString(), "Zoom in: 8 x");
    QTest::mouseMove(m_bar, QPoint(8, 40));
    EXPECT_EQ(m_bar->Tip()->text().toStdString(), "Zoom in: 4 x");
    QTest::mouseMove(m_bar, QPoint(8, kCentre + 6));
    EXPECT_EQ(m_bar->Tip()->text().toStdString(), "Zoom out: 2 x");
    EXPECT_LT(m_bar->Tip()->x() + m_bar->Tip()->width(), m_bar->x()) << "the tip lies left of the bar";
}

TEST_F(ZoomBarTest, ValueTextHasThreeDecimalsAndTheUnitWords) {
    EXPECT_EQ(m_bar->ValueText(1.5), "1.500 per pixel");
    m_bar->SetUnitWords("Metres");
    // The first unit word is left out of the text. With one word nothing follows the number but
    // the separating space, and 0.0004 rounds to 0.000.
    EXPECT_EQ(m_bar->ValueText(0.0004), "0.000 ");
}

} // namespace
