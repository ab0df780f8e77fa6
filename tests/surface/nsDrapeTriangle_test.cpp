// SPDX-License-Identifier: GPL-3.0-or-later
#include "surface/nsDrapeTriangle.h"

#include "raster/nbRead.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <QImage>

namespace {

// An image of 10 x 10 pixels of 10 ground units from (0, 100) at the top left; pixel (c, r) has
// red 20 c and green 20 r.
QImage Picture() {
    QImage image(10, 10, QImage::Format_RGB32);
    for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 10; ++c)
            image.setPixel(c, r, qRgb(20 * c, 20 * r, 0));
    return image;
}

TEST(DrapeTriangle, CellCoordinatesSetTheirCornersAndImageIndices) {
    TdrapeTriangle drape;
    const QImage picture = Picture();
    drape.SetImage(&picture, 0, 100, 10);
    EXPECT_EQ(drape.SetFirstX(24), 2);
    EXPECT_EQ(drape.SetSecondX(76), 8);
    EXPECT_EQ(drape.SetFirstY(86), 1);
    EXPECT_EQ(drape.SetSecondY(14), 9);
    EXPECT_EQ(drape.CornerX(0), 24);
    EXPECT_EQ(drape.CornerX(3), 24);
    EXPECT_EQ(drape.CornerX(1), 76);
    EXPECT_EQ(drape.CornerX(2), 76);
    EXPECT_EQ(drape.CornerY(0), 86);
    EXPECT_EQ(drape.CornerY(1), 86);
    EXPECT_EQ(drape.CornerY(2), 14);
    EXPECT_EQ(drape.CornerY(3), 14);
}

// The cell is the whole image shown 1:1 at 10 pixels a ground pixel... shown on a 100 x 100 screen
// square: each screen pixel takes the image pixel under it, and the column on the image's right
// edge (ground x 100) is white.
TEST(DrapeTriangle, ScreenPixelsTakeTheImagePixelUnderTheirGroundPosition) {
    testsupport::QtTestApp();
    const QImage picture = Picture();
    TdrapeTriangle drape;
    drape.SetImage(&picture, 0, 100, 10);
    drape.SetFirstX(0);
    drape.SetFirstY(100);
    drape.SetSecondX(100);
    drape.SetSecondY(0);
    // Corner 0 (0, 100) top left, 1 (100, 100) top right, 2 (100, 0) bottom right, 3 (0, 0).
    drape.screen[0] = {0, 0};
    drape.screen[1] = {100, 0};
    drape.screen[2] = {100, 100};
    drape.screen[3] = {0, 100};
    QImage screen(101, 101, QImage::Format_RGB32);
    screen.fill(Qt::blue);
    {
        platform::PainterCanvas canvas(&screen);
        drape.DrawCell(canvas);
    }
    EXPECT_EQ(screen.pixelColor(5, 5), QColor(0, 0, 0));
    EXPECT_EQ(screen.pixelColor(35, 5), QColor(60, 0, 0));
    EXPECT_EQ(screen.pixelColor(5, 72), QColor(0, 140, 0));
    EXPECT_EQ(screen.pixelColor(95, 95), QColor(180, 180, 0));
    EXPECT_EQ(screen.pixelColor(100, 50), QColor(Qt::white)) << "ground x 100 is past the image's last column";
    EXPECT_EQ(screen.pixelColor(50, 100), QColor(Qt::white)) << "ground y 0 is past its last row";
}

TEST(DrapeTriangle, NothingWithoutAnImageAndLoadsABmpByItsWorldFile) {
    testsupport::QtTestApp();
    testsupport::TempFolder folder;
    TdrapeTriangle drape;
    drape.screen[1] = {10, 0};
    drape.screen[2] = {10, 10};
    drape.screen[3] = {0, 10};
    QImage screen(12, 12, QImage::Format_RGB32);
    screen.fill(Qt::blue);
    {
        platform::PainterCanvas canvas(&screen);
        drape.DrawCell(canvas);
    }
    EXPECT_EQ(screen.pixelColor(5, 5), QColor(Qt::blue));
    EXPECT_FALSE(drape.LoadImage(folder.write("notes.txt", "hello")));
    EXPECT_FALSE(drape.ImageSet());

    TbmRead writer;
    const std::string bmp = folder.file("drape.bmp");
    ASSERT_TRUE(writer.SaveBitmap(Picture(), bmp, 1000, 2000, 1100, 2100, 10, TbmRead::SaveWorldFile));
    ASSERT_TRUE(drape.LoadImage(bmp));
    EXPECT_TRUE(drape.ImageSet());
    EXPECT_EQ(drape.SetFirstX(1030), 3) << "placed by the world file";
    EXPECT_EQ(drape.SetFirstY(2080), 2);
}

} // namespace
