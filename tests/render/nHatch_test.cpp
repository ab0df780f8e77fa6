// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/nHatch.h"

#include "base/PseudoRandom.h"
#include "base/nUtils.h"
#include "platform/MessageService.h"
#include "render/RenderLog.h"
#include "render/npoly.h"
#include "tests/base/RecordingCanvas.h"
#include "tests/render/RenderFixtures.h"
#include "tests/support/ImageCompare.h"
#include "tests/support/QtTestApp.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

using namespace platform;

namespace {

constexpr ColourRef kFirst = RgbColour(200, 0, 0);
constexpr ColourRef kSecond = RgbColour(0, 0, 200);
const QColor kWhite(255, 255, 255);

class HatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::QtTestApp();
        ClearRenderLog();
        LayerGrey = false;
        GreyDrawing = false;
        StyleTint = 0;
    }
    void TearDown() override {
        LayerGrey = false;
        GreyDrawing = false;
        StyleTint = 0;
    }
};

// Draws onto a white image, each drawing within its own clip rectangle.
QImage Drawn(int width, int height, const std::function<void(PainterCanvas&)>& draw) {
    QImage image = rendertest::FilledImage(width, height, Qt::white);
    PainterCanvas canvas(&image);
    draw(canvas);
    canvas.Painter().end();
    return image;
}

void Clipped(DeviceContext& canvas, int left, int bottom, int right, int top,
             const std::function<void()>& draw) {
    const int saved = canvas.SaveState();
    canvas.IntersectClipRect(left, bottom, right, top);
    draw();
    canvas.RestoreState(saved);
}

// Hatch lines of a kind over a box, clipped to it, in the two test colours, 2 wide, 12 apart.
void Hatch(DeviceContext& canvas, int kind, int left, int bottom, int right, int top) {
    Clipped(canvas, left, bottom, right, top,
            [&]() { DrawHatchLines(canvas, left, bottom, right, top, kind, kFirst, kSecond, 2, 12, false); });
}

} // namespace

// Two polygons side by side or one above the other, hatched each on its own, look as one
// hatched whole: lines and their dashes, dots and waves run on across the shared edge, also
// where the patterns' periods do not divide the grid (kind 5: 2.5 spacings).
TEST_F(HatchTest, NeighboursHatchOnOneCommonGrid) {
    struct Row {
        int kind;
        bool sideBySide; // else one above the other
    };
    const Row rows[] = {{0, true},    {100, true},  {200, true},  {300, true},  {400, true},  {500, true},
                        {101, true},  {104, true},  {105, true},  {206, true},  {307, true},  {508, true},
                        {0, false},   {100, false}, {102, false}, {105, false}, {200, false}, {305, false},
                        {500, false}, {506, false}, {408, false}, {508, false}};
    for (const Row& row : rows) {
        const QImage whole =
            Drawn(120, 120, [&](PainterCanvas& canvas) { Hatch(canvas, row.kind, 7, 9, 113, 111); });
        const QImage apart = Drawn(120, 120, [&](PainterCanvas& canvas) {
            if (row.sideBySide) {
                Hatch(canvas, row.kind, 7, 9, 53, 111);
                Hatch(canvas, row.kind, 53, 9, 113, 111);
            } else {
                Hatch(canvas, row.kind, 7, 9, 113, 47);
                Hatch(canvas, row.kind, 7, 47, 113, 111);
            }
        });
        // A wave stroked from another start may set a pixel or two where it crosses its axis on
        // the other side; a wave out of step differs in several percent of the pixels.
        const double allowed = row.kind % 100 == 8 ? 0.002 : 0;
        EXPECT_LE(testsupport::DifferingPixelShare(whole, apart, 0), allowed)
            << row.kind << (row.sideBySide ? " across" : " up");
    }
}

TEST_F(HatchTest, LinesAlternateColoursFromTheFillColourOnTheEvenGridLines) {
    // Vertical lines 10 apart: the grid is 20 wide, so x = 20 and 40 take the fill colour.
    const QImage image = Drawn(60, 30, [](PainterCanvas& canvas) {
        Clipped(canvas, 3, 0, 57, 30,
                [&]() { DrawHatchLines(canvas, 3, 0, 57, 30, 0, kFirst, kSecond, 1, 10, false); });
    });
    for (const int x : {20, 40})
        EXPECT_EQ(image.pixelColor(x, 15), rendertest::ColourOf(kFirst)) << x;
    for (const int x : {10, 30, 50})
        EXPECT_EQ(image.pixelColor(x, 15), rendertest::ColourOf(kSecond)) << x;
    EXPECT_EQ(image.pixelColor(25, 15), kWhite);

    // Kind 408 leaves out every second line and draws its second family in the second colour:
    // wavy horizontal lines in the fill colour, wavy vertical ones in the second colour, 20 apart.
    const QImage waves = Drawn(80, 80, [](PainterCanvas& canvas) {
        Clipped(canvas, 0, 0, 80, 80,
                [&]() { DrawHatchLines(canvas, 0, 0, 80, 80, 408, kFirst, kSecond, 1, 10, false); });
    });
    const int firstColour = testsupport::CountColour(waves, rendertest::ColourOf(kFirst), 0, 0, 79, 79);
    const int secondColour = testsupport::CountColour(waves, rendertest::ColourOf(kSecond), 0, 0, 79, 79);
    EXPECT_GT(firstColour, 3 * 80 * 0.8);
    EXPECT_LT(firstColour, 5 * 80 * 1.6) << "4 lines of 80, not 8";
    EXPECT_GT(secondColour, 3 * 80 * 0.8);
    EXPECT_LT(secondColour, 5 * 80 * 1.6);
    // Wavy: a horizontal line of the fill colour does not keep to one row.
    int rows = 0;
    for (int y = 15; y < 26; ++y)
        rows += testsupport::CountColour(waves, rendertest::ColourOf(kFirst), 2, y, 8, y) > 0;
    EXPECT_GT(rows, 1) << "a straight line of width 1 keeps to one row";

    LayerGrey = true;
    const QImage grey = Drawn(60, 30, [](PainterCanvas& canvas) {
        DrawHatchLines(canvas, 3, 0, 57, 30, 0, kFirst, kSecond, 1, 10, false);
    });
    EXPECT_EQ(grey.pixelColor(20, 15), QColor(66, 66, 66)) << "(200 + 0 + 0) / 3";
}

TEST_F(HatchTest, BoxesKindsAndPatternsThatDrawNothing) {
    struct Row {
        int left, bottom, right, top, kind;
    };
    const Row rows[] = {{10, 10, 10, 50, 0}, {10, 50, 60, 50, 100}, {60, 10, 10, 50, 0},
                        {0, 0, 50, 50, 110}, {0, 0, 50, 50, 600},   {0, 0, 50, 50, -1}};
    for (const Row& row : rows) {
        testsupport::RecordingCanvas canvas;
        DrawHatchLines(canvas, row.left, row.bottom, row.right, row.top, row.kind, kFirst, kSecond, 1, 8,
                       false);
        EXPECT_TRUE(canvas.calls.empty()) << row.kind << " at " << row.left << "," << row.bottom;
    }
    // A spacing of 0 is 4: lines of a box 16 wide on a grid of 8.
    testsupport::RecordingCanvas canvas;
    DrawHatchLines(canvas, 0, 0, 16, 16, 0, kFirst, kSecond, 1, 0, false);
    EXPECT_EQ(canvas.OfKind("polyline").size(), 6u) << "x = 0, 4, ..., 20; the grid line at 24 cannot show";
}

// The dots of dotted hatch lines (pattern 1): one pixel up to width 2, squares of 3 to 5, then
// circles of radius w div 2. With a null pen a rectangle fills one pixel less each way.
TEST_F(HatchTest, DotsGrowWithTheLineWidth) {
    struct Row {
        int width;
        const char* kind;
        int side; // of the box drawn
    };
    const Row rows[] = {{1, "rectangle", 2}, {2, "rectangle", 2}, {3, "rectangle", 4},
                        {4, "rectangle", 5}, {5, "rectangle", 6}, {8, "ellipse", 9}};
    for (const Row& row : rows) {
        testsupport::RecordingCanvas canvas;
        DrawHatchLines(canvas, 0, 0, 10, 10, 101, kFirst, kSecond, row.width, 30, false);
        const auto dots = canvas.OfKind(row.kind);
        ASSERT_FALSE(dots.empty()) << row.width;
        EXPECT_EQ(dots[0].points[1].x - dots[0].points[0].x, row.side) << row.width;
        EXPECT_EQ(dots[0].points[1].y - dots[0].points[0].y, row.side) << row.width;
        EXPECT_EQ(dots[0].pen.style, PenStyle::Null);
        EXPECT_EQ(dots[0].brush.colour, kFirst);
    }
}

// Horizontal hatch lines with each line pattern, 1 to 9, and the directions with solid lines,
// as they were looked at when the picture was made. KTX_UPDATE_GOLDEN=1 writes it anew.
TEST_F(HatchTest, LinePatternsMatchTheirGoldenImage) {
    const QImage image = Drawn(300, 180, [](PainterCanvas& canvas) {
        const int kinds[] = {101, 102, 103, 104, 105, 106, 107, 108, 109, 0, 200, 300, 400, 500, 408};
        for (int i = 0; i < 15; ++i) {
            const int left = 5 + (i % 5) * 59, bottom = 5 + (i / 5) * 59;
            Hatch(canvas, kinds[i], left, bottom, left + 55, bottom + 55);
        }
    });
    const std::string goldenPath = std::string(KTX_RENDER_TEST_DATA) + "/hatch_patterns.png";
    if (std::getenv("KTX_UPDATE_GOLDEN")) {
        ASSERT_TRUE(image.save(QString::fromStdString(goldenPath)));
        GTEST_SKIP() << "wrote " << goldenPath;
    }
    const QImage golden(QString::fromStdString(goldenPath));
    ASSERT_FALSE(golden.isNull()) << goldenPath;
    EXPECT_LT(testsupport::DifferingPixelShareWithSlack(image, golden.convertToFormat(image.format()), 48, 1),
              0.005);
}

// Random wave lengths, cell places and dot places are the same at every redraw, whatever the
// shared generator did in between.
TEST_F(HatchTest, RandomisedFillsAreTheSameOnEveryRedraw) {
    std::array<uint16_t, 16> bits{};
    bits.fill(0x0FF0);
    const auto draw = [&](PainterCanvas& canvas) {
        Hatch(canvas, 109, 0, 0, 100, 100);
        drawPattern(canvas, 100, 0, 200, 100, nullptr, false, true, true, nullptr, CanvasRect{-6, -6, 6, 6},
                    &bits, TpatternPicture{}, 12, kSecond);
        DrawDotScreen(canvas, 0, 100, 200, 200, kFirst, 2, 7, true, true);
    };
    const QImage first = Drawn(200, 200, draw);
    SetRandomSeed(12345);
    RandomReal();
    const QImage second = Drawn(200, 200, draw);
    EXPECT_EQ(testsupport::DifferingPixelShare(first, second, 0), 0);
    // And randomised they differ from the regular layout.
    const QImage regular = Drawn(200, 200, [](PainterCanvas& canvas) {
        DrawDotScreen(canvas, 0, 100, 200, 200, kFirst, 2, 7, true, false);
    });
    EXPECT_GT(
        testsupport::DifferingPixelShare(first.copy(0, 100, 200, 100), regular.copy(0, 100, 200, 100), 0),
        0.01);
}

TEST_F(HatchTest, DotScreensPlaceDotsOfTheirSizeInOffsetRows) {
    testsupport::RecordingCanvas canvas;
    DrawDotScreen(canvas, 0, 0, 40, 20, kFirst, 4, 10, true, false);
    const auto dots = canvas.OfKind("rectangle");
    // Rows 9 apart (round(10 x 0.866)): y = 0, 9, 18; the first and third start at 5.
    ASSERT_EQ(dots.size(), 4u + 4u + 4u);
    EXPECT_EQ(dots[0].points[0], (CanvasPoint{5 - 2, 0 - 2}));
    EXPECT_EQ(dots[0].points[1], (CanvasPoint{5 - 2 + 4 + 1, 0 - 2 + 4 + 1})) << "a null pen fills one less";
    EXPECT_EQ(dots[4].points[0], (CanvasPoint{0 - 2, 9 - 2}));
    EXPECT_EQ(dots[8].points[0], (CanvasPoint{5 - 2, 18 - 2}));
    for (const auto& dot : dots) {
        EXPECT_EQ(dot.pen.style, PenStyle::Null);
        EXPECT_EQ(dot.brush, (BrushSpec{BrushStyle::Solid, kFirst}));
    }
    EXPECT_EQ(canvas.Pen(), DeviceContext::BlackPen()) << "the pen comes back";
    // One pixel for sizes 0 and 1.
    const QImage image = Drawn(20, 20, [](PainterCanvas& canvas) {
        DrawDotScreen(canvas, 0, 0, 20, 20, kFirst, 0, 10, false, false);
    });
    EXPECT_EQ(testsupport::CountColour(image, rendertest::ColourOf(kFirst), 0, 0, 19, 19), 4);
}

// A bitmap of a filled left half above a filled right half: cells of 16 that touch make a
// chequer board of 8-pixel squares in the fill colour; the 1 bits keep what lies below.
TEST_F(HatchTest, BitmapPatternsPaintTheirNoughtBitsInTouchingCells) {
    std::array<uint16_t, 16> bits{};
    for (int row = 0; row < 16; ++row)
        bits[row] = row < 8 ? 0x00FF : 0xFF00;
    const QColor beige(240, 220, 160);
    for (const bool yUp : {false, true}) {
        QImage image = rendertest::FilledImage(64, 64, beige);
        {
            PainterCanvas canvas(&image);
            CanvasRect cell{-8, -8, 8, 8};
            if (yUp) {
                canvas.SetMapMode(MapMode::Anisotropic);
                canvas.SetWindowExtent(64, 64);
                canvas.SetViewportOrigin(0, 64);
                canvas.SetViewportExtent(64, -64);
                cell = CanvasRect{-8, 8, 8, -8}; // the top row first, as the device shows it
            }
            canvas.SetMixMode(MixMaskPen);
            drawPattern(canvas, 0, 0, 64, 64, nullptr, false, false, false, nullptr, cell, &bits,
                        TpatternPicture{}, 16, kFirst);
            EXPECT_EQ(canvas.MixModeNow(), MixMaskPen) << "the mix comes back";
        }
        const QColor fill = rendertest::ColourOf(kFirst);
        int painted = testsupport::CountColour(image, fill, 0, 0, 63, 63);
        EXPECT_NEAR(painted, 64 * 64 / 2, 64 * 4) << (yUp ? "y up" : "y down");
        // Each cell's top left quarter is painted on the device, its top right one is not.
        const int top = image.pixelColor(4, 4) == fill ? 0 : 8;
        EXPECT_EQ(image.pixelColor(4, 4 + top), fill);
        EXPECT_EQ(image.pixelColor(12, 4 + top), beige);
        EXPECT_EQ(image.pixelColor(12, 12 + top), fill);
        EXPECT_EQ(top, 0) << (yUp ? "y up" : "y down") << ": rows run from the top";
    }
}

// A built-in solid triangle in cells 20 apart: upright on the device with y down or up, drawn
// whole where its cell's place lies in the mask, even across the mask's edge.
TEST_F(HatchTest, SymbolCellsStandUprightAndSpillWhereTheMaskAllows) {
    TStyleRec style;
    style.SetByte(StyleOffset::SymbolCode, 5); // solid triangle
    style.SetSymbolColour(kSecond);
    const QColor colour = rendertest::ColourOf(kSecond);
    for (const bool yUp : {false, true}) {
        const QImage image = Drawn(100, 100, [&](PainterCanvas& canvas) {
            if (yUp) {
                canvas.SetMapMode(MapMode::Anisotropic);
                canvas.SetWindowExtent(100, 100);
                canvas.SetViewportOrigin(0, 100);
                canvas.SetViewportExtent(100, -100);
            }
            drawPattern(canvas, 0, 0, 100, 100, &style, false, false, false, nullptr,
                        CanvasRect{-10, -10, 10, 10}, nullptr, TpatternPicture{}, 20, 0);
        });
        // One triangle, its cell at (20, 20) from the device's top left: narrow at its top.
        const int topRow = testsupport::CountColour(image, colour, 10, 16, 30, 16);
        const int bottomRow = testsupport::CountColour(image, colour, 10, 22, 30, 22);
        EXPECT_LT(topRow, bottomRow) << (yUp ? "y up" : "y down");
        EXPECT_GT(bottomRow, 4);
    }
    // A mask of x below 42: the cells at 40 spill over its edge, those at 60 are left out.
    TpatternMask mask;
    mask.image = QImage(100, 100, QImage::Format_Grayscale8);
    mask.image.fill(Qt::white);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 42; ++x)
            mask.image.setPixel(x, y, 0);
    const QImage masked = Drawn(100, 100, [&](PainterCanvas& canvas) {
        drawPattern(canvas, 0, 0, 100, 100, &style, false, false, false, &mask, CanvasRect{-10, -10, 10, 10},
                    nullptr, TpatternPicture{}, 20, 0);
    });
    EXPECT_GT(testsupport::CountColour(masked, colour, 42, 0, 45, 99), 0) << "cells at 40 cross x = 42";
    EXPECT_EQ(testsupport::CountColour(masked, colour, 46, 0, 99, 99), 0);
}

TEST_F(HatchTest, CellsOfNoSizeAreLoggedOnceAndNotDrawn) {
    ClearRecordedMessages();
    std::array<uint16_t, 16> bits{};
    testsupport::RecordingCanvas canvas;
    for (int time = 0; time < 2; ++time) {
        drawPattern(canvas, 0, 0, 50, 50, nullptr, false, false, false, nullptr, CanvasRect{0, 0, 0, 0},
                    &bits, TpatternPicture{}, 10, kFirst);
        TStyleRec style;
        drawPattern(canvas, 0, 0, 50, 50, &style, false, false, false, nullptr, CanvasRect{-5, -5, 5, 5},
                    nullptr, TpatternPicture{}, 0, kFirst);
    }
    EXPECT_TRUE(canvas.OfKind("polypolygon").empty());
    EXPECT_TRUE(canvas.OfKind("polygon").empty());
    EXPECT_EQ(RenderLogLines(), (std::vector<std::string>{"nHatch:drawPattern c2"}));
    EXPECT_EQ(RenderFaultCount("nHatch:drawPattern c2"), 4);
    EXPECT_TRUE(RecordedMessages().empty());
}

// Cells of a grey layer are grey; a layer faded and greyed (a negative tint) fades them towards
// white first; a plain fade (a positive tint) is the style's business and leaves them alone.
TEST_F(HatchTest, CellsOfGreyAndFadedLayers) {
    std::array<uint16_t, 16> bits{}; // every bit painted
    struct Row {
        bool layerGrey;
        int tint;
        QColor expected;
    };
    const Row rows[] = {{false, 0, QColor(200, 0, 0)},
                        {true, 0, QColor(66, 66, 66)},
                        {false, 50, QColor(200, 0, 0)},
                        {false, -50, QColor(161, 161, 161)}, // (228 + 128 + 128) / 3 after fading half way
                        {true, -50, QColor(161, 161, 161)}};
    for (const Row& row : rows) {
        LayerGrey = row.layerGrey;
        StyleTint = row.tint;
        const QImage image = Drawn(32, 32, [&](PainterCanvas& canvas) {
            drawPattern(canvas, 0, 0, 32, 32, nullptr, false, false, false, nullptr, CanvasRect{-8, -8, 8, 8},
                        &bits, TpatternPicture{}, 16, kFirst);
        });
        EXPECT_EQ(image.pixelColor(10, 10), row.expected) << row.layerGrey << " " << row.tint;
    }
}
