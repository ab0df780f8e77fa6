// SPDX-License-Identifier: GPL-3.0-or-later
#include "raster/nBlend.h"

#include "raster/nbRead.h"
#include "tests/raster/RasterFixtures.h"
#include "tests/support/ImageCompare.h"
#include "tests/support/QtTestApp.h"

#include <gtest/gtest.h>

namespace {

using nBlend::Tblend;
using nBlend::Tlayer;

// A picture of one colour with a square of another at (2, 2) .. (5, 5), saved as a bitmap with a
// world file placing its top-left corner at (left, top) at 1 metre a pixel.
void SavePlaced(const std::string& file, int width, int height, QRgb colour, QRgb square, double left, double top) {
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(colour);
    for (int y = 2; y < 6 && y < height; ++y)
        for (int x = 2; x < 6 && x < width; ++x)
            picture.setPixel(x, y, square);
    TbmRead writer;
    ASSERT_TRUE(writer.SaveBitmap(picture, file, left, top - height, left + width, top, 1.0, TbmRead::SaveWorldFile));
}

// The base: a gradient, so that a pixel copied from the wrong place shows.
void SaveBase(const std::string& file) {
    QImage picture(20, 10, QImage::Format_RGB32);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            picture.setPixel(x, y, qRgb(10 * x, 20 * y, 100));
    TbmRead writer;
    ASSERT_TRUE(writer.SaveBitmap(picture, file, 1000, 500, 1020, 510, 1.0, TbmRead::SaveWorldFile));
}

TEST(LayerBlendTest, OpacityIsClampedAndKeptAsAConstantAlpha) {
    struct Case {
        double percent;
        int alpha;
    };
    const Case cases[] = {{150, 255}, {-5, 0}, {50, 128}, {30, 76}, {100, 255}};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.percent);
        Tlayer layer;
        layer.SetOpacity(test.percent);
        EXPECT_EQ(layer.Parameters.constantAlpha, test.alpha);
    }
    Tlayer half;
    half.SetOpacity(50);
    EXPECT_NEAR(half.GetOpacity(), 50.2, 0.005);
    // The packed form keeps the constant alpha in bits 16 .. 23.
    EXPECT_EQ(half.Parameters.Packed(), 0x00800000u);
    EXPECT_EQ(nBlend::TblendParameters::FromPacked(0x00800000u).constantAlpha, 128);
}

class LayerBlendFiles : public rasterfixtures::InTempFolderTest {};

TEST_F(LayerBlendFiles, FurtherLayersArePlacedOnTheBaseGridAndOnlyWhenTheyOverlap) {
    testsupport::QtTestApp();
    SaveBase(m_folder.file("base.bmp"));
    SavePlaced(m_folder.file("inside.bmp"), 8, 6, qRgb(255, 255, 255), qRgb(255, 0, 0), 1004, 508);
    SavePlaced(m_folder.file("beside.bmp"), 8, 6, qRgb(255, 255, 255), qRgb(255, 0, 0), 1020, 508);
    Tblend blend;
    ASSERT_TRUE(blend.AddLayer(m_folder.file("base.bmp")));
    EXPECT_EQ(blend.Layer(0).Destination, (platform::CanvasRect{0, 0, 20, 10}));
    // Touching the base's right edge is not overlapping it.
    EXPECT_FALSE(blend.AddLayer(m_folder.file("beside.bmp")));
    EXPECT_FALSE(blend.AddLayer(m_folder.file("missing.bmp")));
    EXPECT_EQ(blend.LayerCount(), 1);
    ASSERT_TRUE(blend.AddLayer(m_folder.file("inside.bmp")));
    EXPECT_EQ(blend.Layer(1).Destination, (platform::CanvasRect{4, 2, 12, 8}));
    EXPECT_NEAR(blend.Layer(1).GetOpacity(), 30, 0.3);
    blend.RemoveLayer(7);
    EXPECT_EQ(blend.LayerCount(), 2);
    blend.RemoveLayer(1);
    EXPECT_EQ(blend.LayerCount(), 1);
}

TEST_F(LayerBlendFiles, ATransparentColourLeavesTheBasePixelsAsTheyWere) {
    testsupport::QtTestApp();
    SaveBase(m_folder.file("base.bmp"));
    // White paper with a red square: the paper is made transparent.
    SavePlaced(m_folder.file("square.bmp"), 8, 6, qRgb(255, 255, 255), qRgb(255, 0, 0), 1004, 508);
    Tblend blend;
    ASSERT_TRUE(blend.AddLayer(m_folder.file("base.bmp")));
    ASSERT_TRUE(blend.AddLayer(m_folder.file("square.bmp")));
    blend.Layer(1).SetOpacity(100);
    blend.Layer(1).SetTransparentColour(static_cast<int32_t>(platform::RgbColour(255, 255, 255)));
    const QImage composite = blend.Compose();
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x) {
            SCOPED_TRACE(testing::Message() << x << "," << y);
            // The square covers (2, 2) .. (5, 5) of the layer, placed at (4, 2) on the base.
            const bool square = x >= 6 && x < 10 && y >= 4 && y < 8;
            if (square)
                EXPECT_EQ(composite.pixel(x, y), qRgb(255, 0, 0));
            else
                EXPECT_EQ(composite.pixel(x, y), qRgb(10 * x, 20 * y, 100));
        }

    // Without the transparent colour the white paper washes the base at the layer's opacity.
    blend.Layer(1).SetTransparentColour(nBlend::kNoTransparentColour);
    blend.Layer(1).SetOpacity(50);
    const QImage washed = blend.Compose();
    EXPECT_NEAR(qRed(washed.pixel(4, 2)), (40 + 255) / 2, 1);
    EXPECT_NEAR(qGreen(washed.pixel(4, 2)), (40 + 255) / 2, 1);
    EXPECT_EQ(washed.pixel(3, 2), qRgb(30, 40, 100));
}

TEST(LayerBlendTest, AlphaBlendPercentTakesTheSizeOfThePercent) {
    testsupport::QtTestApp();
    QImage black(1, 1, QImage::Format_RGB32);
    black.fill(qRgb(0, 0, 0));
    QImage target = testsupport::WhiteImage(4, 4);
    {
        platform::PainterCanvas source(&black);
        platform::PainterCanvas canvas(&target);
        EXPECT_EQ(nBlend::AlphaBlendPercent(canvas, 0, 0, 4, 4, source, 0, 0, 1, 1, -40), 1);
        EXPECT_EQ(nBlend::AlphaBlendPercent(canvas, 0, 0, 0, 4, source, 0, 0, 1, 1, 40), 0);
    }
    EXPECT_NEAR(qRed(target.pixel(2, 2)), 153, 1);
}

} // namespace
