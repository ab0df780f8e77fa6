// SPDX-License-Identifier: GPL-3.0-or-later
#include "raster/BitmapCorners.h"

#include <gtest/gtest.h>

namespace {

// A 100 x 50 image at (1000, 2000) with 2 metres per pixel, then one value typed.
TEST(CornerCalibration, TypingOneValueMovesTheOthers) {
    struct Row {
        const char* label;
        // A pointer to the setter under test, so one loop can run all five.
        void (TcornerCalibration::*set)(double);
        double value;
        double left, bottom, right, top, size;
    };
    // The left and bottom edges shift the image at its old size. The right and top edges stretch
    // it from the lower left corner: right 1400 gives (1400 - 1000) / 100 = 4 per pixel, so the
    // top moves to 2000 + 50 x 4 = 2200.
    const Row rows[] = {
        {"pixel size", &TcornerCalibration::SetMetresPerPixel, 3, 1000, 2000, 1300, 2150, 3},
        {"left edge", &TcornerCalibration::SetLeftX, 900, 900, 2000, 1100, 2100, 2},
        {"bottom edge", &TcornerCalibration::SetBottomY, 1500, 1000, 1500, 1200, 1600, 2},
        {"right edge", &TcornerCalibration::SetRightX, 1400, 1000, 2000, 1400, 2200, 4},
        {"top edge", &TcornerCalibration::SetTopY, 2050, 1000, 2000, 1100, 2050, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        // Built anew for each row, so one setter's changes do not reach the next.
        TcornerCalibration calibration{100, 50, 1000, 2000, 1200, 2100, 2};
        (calibration.*row.set)(row.value);
        EXPECT_DOUBLE_EQ(calibration.leftX, row.left);
        EXPECT_DOUBLE_EQ(calibration.bottomY, row.bottom);
        EXPECT_DOUBLE_EQ(calibration.rightX, row.right);
        EXPECT_DOUBLE_EQ(calibration.topY, row.top);
        EXPECT_DOUBLE_EQ(calibration.metresPerPixel, row.size);
    }
}

} // namespace
