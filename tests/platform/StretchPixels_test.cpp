// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/StretchPixels.h"

#include "platform/Canvas.h"
#include "platform/MetafileCanvas.h"
#include "platform/MetafilePlayer.h"
#include "tests/support/ImageCompare.h"
#include "tests/support/QtTestApp.h"

#include <gtest/gtest.h>

#include <vector>

using namespace platform;

namespace {

// Tests picture stretching at three levels: StretchedPixels alone, StretchBits on a painter canvas
// with raster operations, and the same call recorded in a metafile and played back. Row turns a
// list of colours into a picture one pixel high and ColoursOf turns a result back into a list, so
// a case reads as colours before and after. Each test calls QtTestApp before it works with images
// or canvases.
QImage Row(const std::vector<QRgb>& colours) {
    QImage image(static_cast<int>(colours.size()), 1, QImage::Format_RGB32);
    for (size_t x = 0; x < colours.size(); ++x)
        image.setPixel(static_cast<int>(x), 0, colours[x]);
    return image;
}

// Reads the first row only and sets the alpha byte, so the colours compare equal to the opaque
// constants below.
std::vector<QRgb> ColoursOf(const QImage& image) {
    std::vector<QRgb> colours;
    for (int x = 0; x < image.width(); ++x)
        colours.push_back(image.pixel(x, 0) | 0xFF000000u);
    return colours;
}

constexpr QRgb kBlack = 0xFF000000u;
constexpr QRgb kWhite = 0xFFFFFFFFu;
constexpr QRgb kRed = 0xFFFF0000u;
constexpr QRgb kGreen = 0xFF00FF00u;
constexpr QRgb kYellow = 0xFFFFFF00u;

} // namespace

TEST(StretchPixels, EachModeKeepsItsPixelsWhenAPictureShrinks) {
    testsupport::QtTestApp();
    struct Case {
        const char* label;
        StretchMode mode;
        std::vector<QRgb> source;
        std::vector<QRgb> expected;
    };
    // Shrinking four pixels to two combines them in pairs. Red AND yellow is FF0000 and FFFF00,
    // which gives red; red OR green gives FFFF00, yellow. Colour-on-colour combines nothing and
    // keeps the second of each pair here: black, red becomes red. When enlarging, each pixel is
    // simply repeated, so the mode makes no difference.
    const Case cases[] = {
        {"black-on-white keeps black",
         StretchMode::BlackOnWhite,
         {kBlack, kWhite, kWhite, kWhite},
         {kBlack, kWhite}},
        {"black-on-white ANDs colours",
         StretchMode::BlackOnWhite,
         {kRed, kYellow, kGreen, kYellow},
         {kRed, kGreen}},
        {"white-on-black keeps white",
         StretchMode::WhiteOnBlack,
         {kBlack, kWhite, kBlack, kBlack},
         {kWhite, kBlack}},
        {"white-on-black ORs colours",
         StretchMode::WhiteOnBlack,
         {kRed, kGreen, kBlack, kGreen},
         {kYellow, kGreen}},
        {"colour-on-colour keeps one",
         StretchMode::ColourOnColour,
         {kBlack, kRed, kWhite, kGreen},
         {kRed, kGreen}},
        {"a larger picture repeats pixels",
         StretchMode::BlackOnWhite,
         {kRed, kGreen},
         {kRed, kRed, kGreen, kGreen}},
        {"colour-on-colour repeats too",
         StretchMode::ColourOnColour,
         {kRed, kGreen},
         {kRed, kRed, kGreen, kGreen}},
    };
    for (const Case& test : cases) {
        const QImage stretched =
            StretchedPixels(Row(test.source), static_cast<int>(test.expected.size()), 1, test.mode);
        ASSERT_EQ(stretched.format(), QImage::Format_RGB32) << test.label;
        EXPECT_EQ(ColoursOf(stretched), test.expected) << test.label;
    }
}

TEST(StretchPixels, HalftoneAveragesAndEmptySizesGiveNothing) {
    testsupport::QtTestApp();
    const QImage grey = StretchedPixels(Row({kBlack, kWhite}), 1, 1, StretchMode::Halftone);
    ASSERT_FALSE(grey.isNull());
    // The mean of 0 and 255 is 127.5, so rounding either way is accepted.
    EXPECT_NEAR(qRed(grey.pixel(0, 0)), 128, 1);
    EXPECT_TRUE(StretchedPixels(Row({kBlack}), 0, 5, StretchMode::Halftone).isNull());
    EXPECT_TRUE(StretchedPixels(QImage(), 3, 3, StretchMode::Halftone).isNull());
    // Negative sizes count as their absolute values.
    EXPECT_EQ(StretchedPixels(Row({kBlack, kWhite}), -4, -2, StretchMode::ColourOnColour).size(),
              QSize(4, 2));
}

namespace {

// A picture of black on the left half and white on the right, drawn by the operation onto a
// canvas filled with the colour; the colours of the left and right halves of the result.
struct Halves {
    QRgb left;
    QRgb right;
};

// Two pixels over eight columns make halves of four, so x = 1 and x = 6 lie well inside them. The
// target must be the image the canvas paints on, because the result is read straight from it.
Halves DrawHalves(DeviceContext& canvas, QImage& target, uint32_t operation) {
    canvas.SelectBrush(BrushSpec{BrushStyle::Solid, RgbColour(255, 0, 0)});
    canvas.SetStretchMode(StretchMode::ColourOnColour);
    canvas.StretchBits(0, 0, 8, 4, Row({kBlack, kWhite}), operation);
    return {target.pixel(1, 1) | 0xFF000000u, target.pixel(6, 1) | 0xFF000000u};
}

} // namespace

TEST(StretchPixels, RasterOperationsCombineTheStretchedPictureWithWhatLiesBelow) {
    testsupport::QtTestApp();
    const QRgb below = qRgb(100, 150, 200);
    struct Case {
        const char* label;
        uint32_t operation;
        Halves expected;
    };
    // The canvas starts as (100, 150, 200). With the brush mask, black source gives canvas AND
    // red, which is (100, 0, 0), while white source turns the mask all ones and leaves the canvas.
    // An operation outside the known set is drawn as a plain copy.
    const Case cases[] = {
        {"copy", RopSourceCopy, {kBlack, kWhite}},
        {"AND: white leaves the canvas", RopSourceAnd, {kBlack, below}},
        {"OR: black leaves the canvas", RopSourcePaint, {below, kWhite}},
        {"brush mask: black draws the brush into the canvas", RopMaskBrush, {qRgb(100, 0, 0), below}},
        {"an unknown operation copies", 0x00330008, {kBlack, kWhite}},
    };
    for (const Case& test : cases) {
        for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied}) {
            QImage target(8, 4, format);
            target.fill(below);
            PainterCanvas canvas(&target);
            const Halves got = DrawHalves(canvas, target, test.operation);
            EXPECT_EQ(got.left, test.expected.left) << test.label;
            EXPECT_EQ(got.right, test.expected.right) << test.label;
        }
    }
}

TEST(StretchPixels, ABoxGivenBackwardsMirrorsThePictureAndTheModeIsSavedWithTheState) {
    testsupport::QtTestApp();
    QImage target(8, 4, QImage::Format_RGB32);
    target.fill(Qt::white);
    PainterCanvas canvas(&target);
    canvas.SetStretchMode(StretchMode::ColourOnColour);
    // The box is given by its edges, here left 8 and right 0, so the first source pixel lands on
    // the right: red at x = 6, green at x = 1.
    canvas.StretchBits(8, 0, 0, 4, Row({kRed, kGreen}), RopSourceCopy);
    EXPECT_EQ(target.pixel(1, 1) | 0xFF000000u, kGreen);
    EXPECT_EQ(target.pixel(6, 1) | 0xFF000000u, kRed);

    canvas.SaveState();
    canvas.SetStretchMode(StretchMode::BlackOnWhite);
    // Restoring with -1 returns to the latest saved state, which must drop the mode set in
    // between.
    canvas.RestoreState(-1);
    EXPECT_EQ(canvas.StretchModeNow(), StretchMode::ColourOnColour);
}

TEST(StretchPixels, ARecordingKeepsTheModeAndOperationAndHoldsNoMorePixelsThanItShows) {
    testsupport::QtTestApp();
    // A picture of 400 x 200 pixels, black where x is a multiple of 10, drawn into 40 x 20
    // pixels: black-on-white keeps the black columns, AND keeps the yellow below elsewhere.
    QImage picture(400, 200, QImage::Format_RGB32);
    picture.fill(Qt::white);
    for (int x = 0; x < 400; x += 10)
        for (int y = 0; y < 200; ++y)
            picture.setPixel(x, y, kBlack);
    EnhancedMetafile metafile;
    const DeviceCapabilities screen = ScreenCapabilities();
    // The frame size is in hundredths of a millimetre: 40 pixels times the screen's millimetres
    // per pixel times 100. The recording then measures 40 by 20 screen pixels, the same as the
    // target it is played into.
    metafile.SetHundredthMmWidth(static_cast<int>(40.0 * screen.mmWidth * 100 / screen.pixelWidth));
    metafile.SetHundredthMmHeight(static_cast<int>(20.0 * screen.mmHeight * 100 / screen.pixelHeight));
    {
        // The block ends the recorder's life before the metafile is played.
        MetafileCanvas recorder(metafile, screen);
        recorder.SetStretchMode(StretchMode::BlackOnWhite);
        recorder.StretchBits(0, 0, 40, 20, picture, RopSourceAnd);
    }
    QImage target(40, 20, QImage::Format_RGB32);
    target.fill(kYellow);
    {
        PainterCanvas canvas(&target);
        PlayMetafile(canvas, metafile, CanvasRect{0, 0, 40, 20});
    }
    int black = 0;
    for (int x = 0; x < 40; ++x)
        black += (target.pixel(x, 10) | 0xFF000000u) == kBlack;
    EXPECT_EQ(black, 40) << "every target column takes in a black source column";

    // A picture made mostly white keeps the yellow where it is white.
    QImage sparse(400, 200, QImage::Format_RGB32);
    sparse.fill(Qt::white);
    for (int y = 0; y < 200; ++y)
        sparse.setPixel(0, y, kBlack);
    // The size check at the end allows this recording 40 * 20 * 4 + 1000 = 4200 bytes, while the
    // given picture would take 400 * 200 * 4 = 320000 uncompressed.
    EnhancedMetafile second;
    second.SetHundredthMmWidth(metafile.HundredthMmWidth());
    second.SetHundredthMmHeight(metafile.HundredthMmHeight());
    {
        MetafileCanvas recorder(second, screen);
        recorder.SetStretchMode(StretchMode::BlackOnWhite);
        recorder.StretchBits(0, 0, 40, 20, sparse, RopSourceAnd);
    }
    target.fill(kYellow);
    {
        PainterCanvas canvas(&target);
        PlayMetafile(canvas, second, CanvasRect{0, 0, 40, 20});
    }
    black = 0;
    int yellow = 0;
    for (int x = 0; x < 40; ++x) {
        const QRgb colour = target.pixel(x, 10) | 0xFF000000u;
        black += colour == kBlack;
        yellow += colour == kYellow;
    }
    // Target column x takes in source columns 10x to 10x + 9, so only column 0 meets the black
    // one. The other 39 are white, and white AND yellow leaves yellow.
    EXPECT_EQ(black, 1);
    EXPECT_EQ(yellow, 39);
    // The recording holds the 40 x 20 pixels shown, not the 400 x 200 given.
    EXPECT_LT(second.FileBytes().size(), 40u * 20 * 4 + 1000);
}

TEST(StretchPixels, APartOfAHugeEnlargementIsThatPartOfTheWholeStretch) {
    testsupport::QtTestApp();
    QImage source(40, 30, QImage::Format_RGB32);
    // Every source pixel gets its own colour, so a part taken from the wrong place shows up. The
    // largest values, 6 * 39 = 234 and 8 * 29 = 232, still fit a channel.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            source.setPixel(x, y, qRgb(6 * x, 8 * y, (x * y) % 256));
    struct Case {
        const char* label;
        StretchMode mode;
        QRect part;
    };
    // No part starts at a multiple of the factor 150, so each begins inside a source pixel, where
    // a rounding slip would show. The far corner part runs to 6100 by 4600 and is cut to 100 by
    // 100.
    const Case cases[] = {
        {"nearest, inside", StretchMode::ColourOnColour, QRect(1234, 777, 300, 200)},
        {"nearest, at the far corner", StretchMode::ColourOnColour, QRect(5900, 4400, 200, 200)},
        {"averaged", StretchMode::Halftone, QRect(2001, 1499, 257, 130)},
        {"kept black", StretchMode::BlackOnWhite, QRect(3001, 15, 100, 64)},
    };
    // 150 times as large: the whole picture is 36 million pixels, the part a few thousand.
    for (const Case& test : cases) {
        SCOPED_TRACE(test.label);
        // The part is given in pixels of the stretched picture, not of the source.
        const QImage part = StretchedPixels(source, 6000, 4500, test.mode, test.part);
        const QImage whole = StretchedPixels(source, 6000, 4500, test.mode);
        ASSERT_FALSE(part.isNull());
        EXPECT_EQ(part.size(), test.part.intersected(QRect(0, 0, 6000, 4500)).size());
        // The toolkit's smoothing works in fixed point from where its picture starts: a piece may
        // come out a level or two apart.
        const int tolerance = test.mode == StretchMode::Halftone ? 2 : 0;
        EXPECT_EQ(testsupport::DifferingPixelShare(part, whole.copy(test.part.intersected(whole.rect())), tolerance), 0.0);
    }
    // A part that starts at 7000, past the width of 6000, shows nothing and gives a null image.
    EXPECT_TRUE(StretchedPixels(source, 6000, 4500, StretchMode::ColourOnColour, QRect(7000, 0, 10, 10)).isNull());
}

TEST(StretchPixels, ABitmapDrawnFarBeyondTheDeviceDrawsOnlyWhatShows) {
    testsupport::QtTestApp();
    QImage target(10, 10, QImage::Format_RGB32);
    target.fill(Qt::white);
    PainterCanvas canvas(&target);
    canvas.SetStretchMode(StretchMode::ColourOnColour);
    // Two pixels stretched over a box 800 million pixels wide, halfway at x = 2.5: red, then green.
    for (const StretchMode mode : {StretchMode::ColourOnColour, StretchMode::BlackOnWhite}) {
        canvas.SetStretchMode(mode);
        // Without this refill the second mode could pass on the pixels the first one drew.
        target.fill(Qt::white);
        // The box is 400000005 + 400000000 = 800000005 pixels wide, which still fits a 32-bit int.
        // Stretched whole at ten rows and four bytes a pixel it would take about 32 GB, so only
        // the visible ten columns can be worked out.
        canvas.StretchBits(-400000000, 0, 400000005, 10, Row({kRed, kGreen}), RopSourceCopy);
        EXPECT_EQ(target.pixel(0, 5) | 0xFF000000u, kRed);
        EXPECT_EQ(target.pixel(9, 5) | 0xFF000000u, kGreen);
    }
}
