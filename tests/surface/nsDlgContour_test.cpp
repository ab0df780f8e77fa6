// SPDX-License-Identifier: GPL-3.0-or-later
#include "surface/nsDlgContour.h"

#include "base/nUtils.h"
#include "platform/MessageService.h"
#include "tests/surface/ContourFixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

namespace {

using contourtest::ContourTest;
using contourtest::ReadLines;

// Runs the contour frame and ContourAtLevel on a small ramp and reads back the drawings they
// write. The ramp's height is x + 0.25, so a contour at level L is the vertical line x = L - 0.25.
// The tests take a frame through SetSurface, its edits and Run, check that the current contourer
// lasts no longer than its frame, and use the recorded messages to see which single levels are
// refused.
class DefineContours : public ContourTest {
protected:
    void SetUp() override {
        ContourTest::SetUp();
        platform::ClearRecordedMessages();
        m_grid = Grid("ramp.ter", 6, 3, [](double x, double) { return x + 0.25; });
    }
    std::string m_grid;
};

TEST_F(DefineContours, ShowsTheRangeAndRunsTheSpacingIntoAnOldVariantDrawing) {
    TdlgContour frame;
    frame.SetSurface(m_grid);
    EXPECT_EQ(frame.MinZLabel->text(), "0.25");
    EXPECT_EQ(frame.MaxZLabel->text(), "50.25");
    EXPECT_EQ(CurrentContourer(), frame.Contourer());
    frame.SpacingEdit->setText("20");
    std::vector<double> levels;
    frame.onLevel = [&](Tterbit& bit) { levels.push_back(bit.Level()); };
    const std::string target = m_folder.file("ramp.dra");
    ASSERT_TRUE(frame.Run(target));
    // Multiples of 20 inside the range 0.25 to 50.25: 0 lies below it and 60 above.
    EXPECT_EQ(levels, (std::vector<double>{20, 40}));
    // The old variant starts with its version byte.
    EXPECT_EQ(static_cast<uint8_t>(m_folder.read("ramp.dra").at(0)), 240);
    EXPECT_EQ(contourtest::Names(ReadLines(target)), (std::set<std::string>{"20", "40"}));
    EXPECT_FALSE(std::filesystem::exists(m_folder.file("tmp/tempcontours1.dra")));
    EXPECT_FALSE(frame.PreviewLabel->pixmap().isNull());
    EXPECT_EQ(frame.PreviewLabel->pixmap().width(), 300);
    // One level, with the density raised: the same place.
    frame.SingleLevelCheck->setChecked(true);
    // Level 30.5 lies at x = 30.25 on the ramp; the raised density must not move it.
    frame.LevelEdit->setText("30.5");
    frame.DensitySpin->setValue(2);
    ASSERT_TRUE(frame.Run(target));
    const auto lines = ReadLines(target);
    ASSERT_FALSE(lines.empty());
    for (const auto& line : lines) {
        EXPECT_EQ(line.name, "30.5");
        for (const TxyRec& p : line.points)
            EXPECT_NEAR(p.x, 30.25, 1e-3);
    }
}

TEST_F(DefineContours, TheCurrentContourerGoesWithItsFrame) {
    {
        TdlgContour frame;
        frame.SetSurface(m_grid);
        EXPECT_NE(CurrentContourer(), nullptr);
    }
    EXPECT_EQ(CurrentContourer(), nullptr);
}

TEST_F(DefineContours, ContourAtLevelRefusesLevelsOutsideTheSurface) {
    const std::string target = m_folder.file("one.dra");
    // 50.25 and 0.25 are the surface's own highest and lowest heights, so a level must lie
    // strictly between them.
    for (const double level : {50.25, 0.25, 70.0}) {
        // Cleared on each pass, so that the single message counted below belongs to the level at
        // hand.
        platform::ClearRecordedMessages();
        EXPECT_FALSE(ContourAtLevel(m_grid, target, level)) << level;
        ASSERT_EQ(platform::RecordedMessages().size(), 1u);
        // The level is written with its own decimals and no space before the unit, as in
        // 50.25metres.
        EXPECT_EQ(platform::RecordedMessages().front().request.text,
                  FormatReal(DecimalsOf(level), level) + "metres is out of range of the surface");
        EXPECT_FALSE(std::filesystem::exists(target));
    }
    EXPECT_EQ(platform::RecordedMessages().front().request.text, "70metres is out of range of the surface");
    platform::ClearRecordedMessages();
    ASSERT_TRUE(ContourAtLevel(m_grid, target, 12.125));
    EXPECT_TRUE(platform::RecordedMessages().empty());
    EXPECT_EQ(contourtest::Names(ReadLines(target)), (std::set<std::string>{"12.125"}));
}

} // namespace
