// SPDX-License-Identifier: GPL-3.0-or-later
#include "layout/nValue.h"

#include "app/nMapFrame.h"
#include "base/nKTdlg.h"
#include "base/nUnits.h"
#include "tests/support/ModalDialog.h"
#include "tests/support/QtTestApp.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <string>

namespace {

// Answers the next value dialog: checks what it shows, types the text and ends with OK (or
// Cancel).
void Answer(const std::string& typed, bool ok, std::string* shown = nullptr, std::string* caption = nullptr) {
    testsupport::WhenModalShows([=](QWidget* modal) {
        auto* shell = static_cast<TKTdlg*>(modal);
        auto* frame = dynamic_cast<TValue*>(shell->HostedFrame);
        ASSERT_NE(frame, nullptr);
        if (shown)
            *shown = frame->Edit1->text().toStdString() + " " + frame->Units1->text().toStdString();
        if (caption)
            *caption = shell->windowTitle().toStdString() + ": " + frame->Label1->text().toStdString();
        frame->Edit1->setText(QString::fromStdString(typed));
        (ok ? shell->OKBut : shell->CancelBut)->click();
    });
}

class ValueEntry : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::QtTestApp();
        m_savedUnit = PaperSizeUnit;
    }
    void TearDown() override { PaperSizeUnit = m_savedUnit; }
    int m_savedUnit = 0;
};

TEST_F(ValueEntry, APaperLengthIsShownAndTypedInThePaperUnit) {
    PaperSizeUnit = 1; // inches
    double millimetres = 25.4;
    std::string shown, caption;
    Answer("2", true, &shown, &caption);
    EXPECT_TRUE(AskPaperLength(millimetres, "Extra space above item", "Space"));
    EXPECT_DOUBLE_EQ(millimetres, 50.8);
    EXPECT_EQ(shown, PaperSizeText(25.4) + " " + PaperSizeUnitName());
    EXPECT_EQ(caption, "Extra space above item: Space");
}

TEST_F(ValueEntry, CancelKeepsTheValueAndIntegersAreRounded) {
    double value = 3;
    Answer("9", false);
    EXPECT_FALSE(AskNumber(value, "Number", "Value", 2));
    EXPECT_DOUBLE_EQ(value, 3);

    int count = 7;
    Answer("7.6", true);
    EXPECT_TRUE(AskInteger(count, "Count", "Items"));
    EXPECT_EQ(count, 8);
}

// Each kind checks the text by its own reading: near full size (a scale value below 20) the
// ground-length rules read any text as a paper measure, but an area or a number that is no
// number is still refused and the value kept.
TEST_F(ValueEntry, EachKindChecksTheTextByItsOwnReading) {
    const double savedScale = CurrentScaleValue;
    CurrentScaleValue = 10;
    double area = 40;
    Answer("abc", true);
    EXPECT_FALSE(AskArea(area, "Area", "Area"));
    EXPECT_DOUBLE_EQ(area, 40);
    double number = 3;
    Answer("4x", true);
    EXPECT_FALSE(AskNumber(number, "Number", "Value", 2));
    EXPECT_DOUBLE_EQ(number, 3);
    double millimetres = 5;
    Answer(" 7 ", true);
    EXPECT_TRUE(AskPaperLength(millimetres, "Space", "Space"));
    EXPECT_DOUBLE_EQ(millimetres, ParsePaperSize("7"));
    CurrentScaleValue = savedScale;
}

// The distance question with the scale bar reads back what it shows in every linear unit (to the
// decimals the unit is shown with); Cancel keeps the value.
TEST_F(ValueEntry, ScaleBarDistancesRoundTripInEveryUnit) {
    const int savedUnit = LinearUnit;
    for (int unit = 0; unit <= 4; ++unit) {
        LinearUnit = unit;
        double metres = 1500;
        std::string shown;
        testsupport::WhenModalShows([&shown](QWidget* modal) {
            auto* shell = static_cast<TKTdlg*>(modal);
            auto* frame = static_cast<TValue*>(shell->HostedFrame);
            shown = frame->Edit1->text().toStdString();
            shell->OKBut->click();
        });
        EXPECT_TRUE(AskDistanceWithScaleBar(metres, "Radius", "Radius")) << "unit " << unit;
        EXPECT_EQ(shown, GroundLengthText(1500)) << "unit " << unit;
        EXPECT_NEAR(metres, ParseGroundLength(GroundLengthText(1500)), 1e-9) << "unit " << unit;
        Answer("9", false);
        EXPECT_FALSE(AskDistanceWithScaleBar(metres, "Radius", "Radius"));
        EXPECT_NEAR(metres, ParseGroundLength(GroundLengthText(1500)), 1e-9) << "unit " << unit;
    }
    LinearUnit = savedUnit;
}

// A distance asked with the scale bar shows the current map's bar under the value, in a frame
// 77 pixels high; the plain distance question has no picture.
TEST_F(ValueEntry, TheScaleBarKindShowsTheMapsScaleBar) {
    const double savedScale = MapMetresPerPixel;
    MapMetresPerPixel = 2;
    int height = 0;
    bool inked = false;
    testsupport::WhenModalShows([&](QWidget* modal) {
        auto* shell = static_cast<TKTdlg*>(modal);
        auto* frame = static_cast<TValue*>(shell->HostedFrame);
        height = frame->height();
        ASSERT_NE(frame->Image1, nullptr);
        const QImage picture = frame->Image1->grab().toImage();
        const QRgb background = picture.pixel(picture.width() - 1, picture.height() - 1);
        for (int y = 0; y < picture.height() && !inked; ++y)
            for (int x = 0; x < picture.width() && !inked; ++x)
                inked = picture.pixel(x, y) != background;
        frame->Edit1->setText("25");
        shell->OKBut->click();
    });
    double metres = 10;
    EXPECT_TRUE(AskDistanceWithScaleBar(metres, "Add a circle around the vertex", "Radius"));
    EXPECT_EQ(height, 77);
    EXPECT_TRUE(inked) << "the bar is drawn";
    EXPECT_GT(metres, 0);
    TValue plain(nullptr, ValueGroundDistance, 10, 0);
    EXPECT_EQ(plain.Image1, nullptr);
    EXPECT_EQ(plain.height(), 37);
    MapMetresPerPixel = savedScale;
}

} // namespace
