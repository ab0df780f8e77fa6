// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/StretchBlt.h"

#include <gtest/gtest.h>

namespace {

using platform::StretchMode;

// Two by two pixels, one of them black, shrunk onto one white pixel.
QImage Checker() {
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(Qt::white);
    image.setPixel(0, 0, qRgb(0, 0, 0));
    return image;
}

TEST(StretchBlt, ShrinkingCombinesBlocksByMode) {
    const QImage source = Checker();
    // The two by two source has one black pixel and three white. The brush operation computes
    // target AND (brush OR source): a black result gives white AND red, which is red, and a white
    // result leaves the target. Halftone gives 3 * 255 / 4 = 191.25, stored as 191.
    struct Row {
        const char* label;
        StretchMode mode;
        uint32_t operation;
        QRgb expected;
    } rows[] = {
        {"black wins and paints the brush", StretchMode::KeepBlack, platform::RopTargetAndBrushOrSource,
         qRgb(255, 0, 0)},
        {"white wins and keeps the target", StretchMode::KeepWhite, platform::RopTargetAndBrushOrSource,
         qRgb(255, 255, 255)},
        {"halftone copies the mean", StretchMode::Halftone, platform::RopSourceCopy, qRgb(191, 191, 191)},
        {"black wins, copied", StretchMode::KeepBlack, platform::RopSourceCopy, qRgb(0, 0, 0)},
    };
    for (const Row& row : rows) {
        // Boxes are left, top, right, bottom with the last two excluded, so {1, 0, 2, 1} covers
        // just the middle pixel of three.
        QImage target(3, 1, QImage::Format_RGB32);
        target.fill(Qt::white);
        ASSERT_TRUE(platform::StretchBlt(target, {1, 0, 2, 1}, source, {0, 0, 2, 2}, row.mode, row.operation,
                                         platform::RgbColour(255, 0, 0)))
            << row.label;
        EXPECT_EQ(target.pixel(1, 0), row.expected) << row.label;
        EXPECT_EQ(target.pixel(0, 0), qRgb(255, 255, 255)) << row.label << ": outside the box";
    }
}

TEST(StretchBlt, DPSoaKeepsAColouredTargetUnderWhite) {
    QImage source(1, 1, QImage::Format_RGB32);
    source.fill(Qt::white);
    QImage target(1, 1, QImage::Format_RGB32);
    target.fill(QColor(10, 200, 30));
    // Red OR white is white, and the target AND white is the target itself, so all three channels
    // must survive unchanged.
    ASSERT_TRUE(platform::StretchBlt(target, {0, 0, 1, 1}, source, {0, 0, 1, 1}, StretchMode::KeepBlack,
                                     platform::RopTargetAndBrushOrSource, platform::RgbColour(255, 0, 0)));
    EXPECT_EQ(target.pixel(0, 0), qRgb(10, 200, 30));
}

TEST(StretchBlt, EnlargingRepeatsPixelsAndBoxesAreCut) {
    QImage target(4, 4, QImage::Format_RGB32);
    target.fill(Qt::white);
    // The source box reaches past the image; the target box past the target.
    ASSERT_TRUE(platform::StretchBlt(target, {0, 0, 8, 8}, Checker(), {0, 0, 2, 2}, StretchMode::Halftone,
                                     platform::RopSourceCopy));
    EXPECT_EQ(target.pixel(0, 0), qRgb(0, 0, 0));
    // Each source pixel covers 8 / 2 = 4 target pixels a side, so the black one fills the whole
    // target. Fitting the source to the cut box instead would turn this corner white.
    EXPECT_EQ(target.pixel(3, 3), qRgb(0, 0, 0)) << "the top-left quarter of the 8-pixel box";
    QImage small(2, 2, QImage::Format_RGB32);
    small.fill(Qt::white);
    // The source box is 5 pixels wide over an image of 2; the call must still succeed, with the
    // black pixel at the top left.
    EXPECT_TRUE(platform::StretchBlt(small, {0, 0, 2, 2}, Checker(), {0, 0, 5, 5}, StretchMode::KeepBlack,
                                     platform::RopSourceCopy));
    EXPECT_EQ(small.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(small.pixel(1, 1), qRgb(255, 255, 255));
}

TEST(StretchBlt, RefusesOtherOperationsAndEmptyBoxes) {
    QImage target(2, 2, QImage::Format_RGB32);
    target.fill(Qt::white);
    EXPECT_FALSE(
        platform::StretchBlt(target, {0, 0, 2, 2}, Checker(), {0, 0, 2, 2}, StretchMode::Halftone, 0x660046));
    EXPECT_FALSE(platform::StretchBlt(target, {0, 0, 0, 2}, Checker(), {0, 0, 2, 2}, StretchMode::Halftone,
                                      platform::RopSourceCopy));
    // This source box starts at 5, wholly outside an image of 2 by 2, so nothing is left after
    // cutting.
    EXPECT_FALSE(platform::StretchBlt(target, {0, 0, 2, 2}, Checker(), {5, 5, 9, 9}, StretchMode::Halftone,
                                      platform::RopSourceCopy));
    // A refused call must not have touched the target.
    EXPECT_EQ(target.pixel(0, 0), qRgb(255, 255, 255));
}

} // namespace
