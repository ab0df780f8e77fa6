// SPDX-License-Identifier: GPL-3.0-or-later
#include "geodesy/ngDegMinSec.h"

#include "base/nKTdlg.h"
#include "tests/support/DialogFixture.h"
#include "tests/support/ImageCompare.h"

#include <GeographicLib/DMS.hpp>
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <cmath>
#include <cstdio>
#include <string>

namespace {

// Checks how an angle in decimal degrees is split into degrees, minutes, seconds and a hemisphere,
// and how those fields are joined into an angle again. The split is tested through the frame and
// against GeographicLib, the joining through AngleOfFields. The dialog tests then run both
// directions, with callbacks registered before EditAngle or EditAngleDouble opens the modal
// dialog, and look at the caller's variable after OK or Cancel.
class AngleDialogTest : public testsupport::DialogTest {};

TgDegMinSec* FrameOf(QWidget* modal) {
    auto* dialog = dynamic_cast<TKTdlg*>(modal);
    return dialog != nullptr ? dynamic_cast<TgDegMinSec*>(dialog->HostedFrame) : nullptr;
}

// The three texts carry no sign; the flag alone tells north or east from south or west.
struct Fields {
    std::string degrees, minutes, seconds;
    bool northOrEast;
};

Fields FieldsOf(const TgDegMinSec& frame) {
    return {frame.Edit1->text().toStdString(), frame.Edit2->text().toStdString(),
            frame.Edit3->text().toStdString(), frame.NorthBut->isChecked()};
}

} // namespace

TEST_F(AngleDialogTest, SplitsIntoFieldsCarryingRoundedSeconds) {
    struct Case {
        long double angle;
        Fields expected;
    };
    // For -0.5 the degrees read "0", so the button has to carry the sign. 179.9999999 leaves
    // 59.99964 seconds, which six decimals can show without a carry, and zero counts as north or
    // east.
    const Case cases[] = {
        {-0.5L, {"0", "30", "0.000000", false}},
        {10.99999999999L, {"11", "0", "0.000000", true}}, // 59.99999996" rounds to 60 and carries twice
        {51.5L, {"51", "30", "0.000000", true}},
        {0.0L, {"0", "0", "0.000000", true}},
        {-179.9999999L, {"179", "59", "59.999640", false}},
        {45.0000001L, {"45", "0", "0.000360", true}},
    };
    // One frame serves all cases, so each Load must also reset the button that an angle of the
    // other sign had set.
    TgDegMinSec frame;
    for (const Case& c : cases) {
        frame.Load(c.angle);
        const Fields shown = FieldsOf(frame);
        EXPECT_EQ(shown.degrees, c.expected.degrees) << static_cast<double>(c.angle);
        EXPECT_EQ(shown.minutes, c.expected.minutes) << static_cast<double>(c.angle);
        EXPECT_EQ(shown.seconds, c.expected.seconds) << static_cast<double>(c.angle);
        EXPECT_EQ(shown.northOrEast, c.expected.northOrEast) << static_cast<double>(c.angle);
        EXPECT_NE(frame.SouthBut->isChecked(), shown.northOrEast);
    }
}

// GeographicLib's DMS encoder splits the same angles into degrees, minutes and seconds to the
// millionth of a second, carrying as it rounds.
TEST_F(AngleDialogTest, SplitAgreesWithGeographicLib) {
    // 59.9999999999 leaves 59.99999964 seconds, which round to 60 and carry up to 60 degrees. The
    // angles are all positive, so the text to be parsed has no sign.
    for (const double angle :
         {0.1234567, 1.0 / 3.0, 12.345678901, 59.9999999999, 89.99999, 179.0000000001, 7.25}) {
        const std::string text = GeographicLib::DMS::Encode(angle, GeographicLib::DMS::SECOND, 6);
        int degrees = -1, minutes = -1;
        double seconds = -1;
        // The encoder's text looks like 7d15'00.000000" for 7.25; reading stops at the closing
        // quote with three numbers found.
        ASSERT_EQ(std::sscanf(text.c_str(), "%dd%d'%lf", &degrees, &minutes, &seconds), 3) << text;
        const TdegMinSec split = DegMinSecOf(angle);
        EXPECT_EQ(static_cast<int>(split.degrees), degrees) << text;
        EXPECT_EQ(static_cast<int>(split.minutes), minutes) << text;
        // The tolerance is a tenth of the last decimal, so the split has to be rounded the same
        // way and not just come close.
        EXPECT_NEAR(static_cast<double>(split.seconds), seconds, 1e-7) << text;
    }
}

TEST_F(AngleDialogTest, FieldsGiveDecimalDegreesUnbounded) {
    // Degrees, minutes / 60 and seconds / 3600 are added up, here 51 + 30/60; the last argument
    // makes the sum negative.
    EXPECT_DOUBLE_EQ(static_cast<double>(AngleOfFields("51", "30", "0.000000", false)), 51.5);
    EXPECT_DOUBLE_EQ(static_cast<double>(AngleOfFields("51", "30", "0", true)), -51.5);
    EXPECT_DOUBLE_EQ(static_cast<double>(AngleOfFields("1", "90", "0", false)), 2.5) << "90 minutes add 1.5";
    EXPECT_DOUBLE_EQ(static_cast<double>(AngleOfFields("10", "", "x", false)), 10) << "no number counts 0";
    EXPECT_NEAR(static_cast<double>(AngleOfFields("0", "0", "36", false)), 0.01, 1e-15);
}

TEST_F(AngleDialogTest, LongitudeDialogOpensOnEastAndReturnsWest) {
    long double angle = 51.5L;
    std::string title;
    Fields shown;
    std::string east, west;
    // Capturing locals by reference works because EditAngle does not return until the dialog is
    // closed, so they are still alive when the callback runs.
    testsupport::WhenModalShows([&](QWidget* modal) {
        title = modal->windowTitle().toStdString();
        TgDegMinSec* frame = FrameOf(modal);
        ASSERT_NE(frame, nullptr);
        shown = FieldsOf(*frame);
        east = frame->NorthBut->text().toStdString();
        west = frame->SouthBut->text().toStdString();
        // Changing the button alone keeps the digits, so 51 30 0 must come back as -51.5.
        frame->SouthBut->setChecked(true);
        static_cast<TKTdlg*>(modal)->OKBut->click();
    });
    EXPECT_TRUE(EditAngle(angle, true));
    EXPECT_EQ(title, "Edit Longitude");
    EXPECT_EQ(east, "East");
    EXPECT_EQ(west, "West");
    EXPECT_TRUE(shown.northOrEast);
    EXPECT_EQ(shown.degrees + " " + shown.minutes + " " + shown.seconds, "51 30 0.000000");
    EXPECT_DOUBLE_EQ(static_cast<double>(angle), -51.5);
}

TEST_F(AngleDialogTest, CancelLeavesTheValueForBothVariants) {
    testsupport::WhenModalShows([](QWidget* modal) {
        EXPECT_EQ(modal->windowTitle().toStdString(), "Edit Latitude");
        FrameOf(modal)->Edit1->setText("12");
        static_cast<TKTdlg*>(modal)->CancelBut->click();
    });
    long double angle = -0.5L;
    EXPECT_FALSE(EditAngle(angle, false));
    // Compared exactly: after Cancel the variable must not even have been rewritten from the
    // rounded field texts.
    EXPECT_EQ(angle, -0.5L);

    testsupport::WhenModalShows([](QWidget* modal) {
        FrameOf(modal)->Edit2->setText("45");
        static_cast<TKTdlg*>(modal)->CancelBut->click();
    });
    double value = 10.25;
    EXPECT_FALSE(EditAngleDouble(value, true));
    EXPECT_EQ(value, 10.25);

    testsupport::WhenModalShows([](QWidget* modal) {
        // The same edit as in the cancelled dialog before it, now confirmed: 10.25 shows as 10
        // degrees 15 minutes, and 45 minutes in their place give 10.75.
        FrameOf(modal)->Edit2->setText("45");
        static_cast<TKTdlg*>(modal)->OKBut->click();
    });
    EXPECT_TRUE(EditAngleDouble(value, true));
    EXPECT_DOUBLE_EQ(value, 10.75);
}

// The frame as a latitude shows it, compared with a picture kept beside the tests
// (KTX_UPDATE_GOLDEN=1 writes it anew).
TEST_F(AngleDialogTest, FrameLooksAsBefore) {
    auto* frame = new TgDegMinSec;
    // Shown as 33 degrees, 52 minutes and 3 seconds with South chosen, since 0.8675 × 60 is 52.05
    // and 0.05 × 60 is 3.
    frame->Load(-33.8675L);
    EXPECT_EQ(testsupport::GoldenMismatch(ShellPicture(frame, "Edit Latitude"),
                                          std::string(KTX_GEODESY_TEST_DATA) + "/angle_entry.png"),
              "");
}
