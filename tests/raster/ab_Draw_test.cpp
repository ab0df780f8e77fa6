// SPDX-License-Identifier: GPL-3.0-or-later
#include "raster/ab_Draw.h"

#include "platform/Canvas.h"
#include "platform/EnhancedMetafile.h"
#include "platform/MetafileCanvas.h"
#include "platform/Screen.h"
#include "tests/support/ImageCompare.h"
#include "tests/support/QtTestApp.h"

#include <QImage>

#include <gtest/gtest.h>

#include <array>

namespace {

// Checks the conversion of percent to opacity, the blending of a rectangle from one canvas to
// another, and the byte layout of the bitmap information header. The blend tests paint on small
// images in memory and judge the result by counting or comparing pixels once the canvases are
// gone.
TEST(TbDraw, OpacityIsThePercentOf255RoundedHalvesToEven) {
    struct Case {
        double percent;
        int opacity;
    };
    // 50 % is 127.5 and 30 % is 76.5: the even neighbours are 128 and 76.
    const Case cases[] = {{50, 128}, {-50, 128}, {30, 76},   {100, 255}, {0, 0},
                          {20, 51},  {0.2, 1},   {150, 255}, {-400, 255}};
    // The sign is dropped and the result is capped: -50 gives 128 as 50 does, and -400 gives 255.
    // A percent of 0.2 is 0.51 and rounds up to 1.
    for (const Case& row : cases)
        EXPECT_EQ(TbDraw::OpacityOf(row.percent), row.opacity) << row.percent;
}

TEST(TbDraw, BlendsTheSourceRectangleOntoTheDestinationRectangle) {
    testsupport::QtTestApp();
    QImage sourceImage(6, 6, QImage::Format_RGB32);
    sourceImage.fill(qRgb(255, 255, 255));
    for (int y = 1; y < 3; ++y)
        for (int x = 2; x < 5; ++x)
            sourceImage.setPixel(x, y, qRgb(0, 0, 0)); // a black 3 x 2 patch at (2, 1)
    QImage target = testsupport::WhiteImage(20, 20);
    TbDraw draw;
    {
        platform::PainterCanvas source(&sourceImage);
        platform::PainterCanvas destination(&target);
        // The patch, stretched to 6 x 4 at (5, 7), fully opaque.
        ASSERT_TRUE(draw.Blend(destination, 5, 100, 2, 3, 1, 2, source, 4, 6, 7));
    }
    // The stretched patch covers 6 x 4 = 24 pixels. The same count over the whole image shows that
    // no black fell outside, and exact black shows that no white from around the patch was mixed
    // in.
    EXPECT_EQ(testsupport::CountColour(target, QColor(0, 0, 0), 5, 7, 10, 10), 24);
    EXPECT_EQ(testsupport::CountColour(target, QColor(0, 0, 0), 0, 0, 19, 19), 24);
}

TEST(TbDraw, BlendFromASourceThatCannotBeReadDrawsNothing) {
    testsupport::QtTestApp();
    platform::EnhancedMetafile metafile;
    platform::MetafileCanvas recording(metafile, platform::ScreenCapabilities());
    QImage target = testsupport::WhiteImage(8, 8);
    // QImage shares its pixels until one copy is changed, so this copy keeps the state before the
    // call.
    const QImage before = target;
    TbDraw draw;
    {
        platform::PainterCanvas destination(&target);
        EXPECT_FALSE(draw.Blend(destination, 0, 50, 4, 4, 0, 0, recording, 4, 4, 0));
    }
    EXPECT_EQ(target, before);
}

TEST(TbitmapInfoHeader, FieldsLieAtTheirOffsetsLittleEndian) {
    TbitmapInfoHeader header;
    header.size = 40;
    // Each byte of this width differs, so a wrong byte order shows: it must be stored as 4, 3, 2,
    // 1. The height of -2 checks the sign, stored as FE FF FF FF.
    header.width = 0x01020304;
    header.height = -2;
    header.planes = 1;
    header.bitCount = 24;
    header.imageSize = 0x0A0B;
    header.xPixelsPerMetre = 3780;
    header.yPixelsPerMetre = 2835;
    header.coloursUsed = 256;
    header.coloursImportant = 7;
    std::array<uint8_t, 40> bytes{};
    header.ToBytes(bytes.data());
    // The four zeros after the bit count are the compression field, which the test leaves at its
    // default. 3780 is 0x0EC4, stored as C4 0E.
    const std::array<uint8_t, 40> expected = {
        40,   0,    0, 0, 4,    3,    2, 1, 0xFE, 0xFF, 0xFF, 0xFF, 1, 0, 24, 0, 0, 0, 0, 0,
        0x0B, 0x0A, 0, 0, 0xC4, 0x0E, 0, 0, 0x13, 0x0B, 0,    0,    0, 1, 0,  0, 7, 0, 0, 0};
    EXPECT_EQ(bytes, expected);
    const TbitmapInfoHeader back = TbitmapInfoHeader::FromBytes(bytes.data());
    EXPECT_EQ(back.width, header.width);
    EXPECT_EQ(back.height, -2);
    EXPECT_EQ(back.bitCount, 24);
    EXPECT_EQ(back.yPixelsPerMetre, 2835);
    EXPECT_EQ(back.coloursImportant, 7u);
}

} // namespace
