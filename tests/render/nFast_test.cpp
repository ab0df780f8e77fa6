// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/nFast.h"

#include "tests/render/RenderFixtures.h"
#include "tests/support/QtTestApp.h"

#include <gtest/gtest.h>

using namespace platform;
using namespace rendertest;

namespace {

// Read as pixels, with y growing downwards, these run clockwise on the screen. The outer square
// spans 10 to 90 and the hole 30 to 70, so (20, 20) lies in the coloured ring, (50, 50) in the
// hole and (95, 95) outside both. Each text repeats its first vertex to close the ring, which
// makes five points.
const char* const kClockwiseOuter = "10 10, 90 10, 90 90, 10 90, 10 10";
const char* const kAnticlockwiseOuter = "10 10, 10 90, 90 90, 90 10, 10 10";
const char* const kClockwiseHole = "30 30, 70 30, 70 70, 30 70, 30 30";
const char* const kAnticlockwiseHole = "30 30, 30 70, 70 70, 70 30, 30 30";

// The loops cast these values to int for their trace text, so the order here sets the number shown
// when a check fails.
enum class Method { PolyPolygon, PathFill, Inverting, InvertingOutlined };

// Sends the same rings down one of four drawing routes, so that a test can compare results pixel
// by pixel. All the points lie in one array, and sizes says how many belong to each ring.
void Fill(DeviceContext& canvas, Method method, const Rings& rings) {
    const int count = static_cast<int>(rings.sizes.size());
    switch (method) {
    case Method::PolyPolygon:
        canvas.PolyPolygon(rings.points.data(), rings.sizes.data(), count);
        break;
    case Method::PathFill:
        FillRingsPath(canvas, rings.points.data(), rings.sizes.data(), count);
        break;
    case Method::Inverting:
        FillRingsInverting(canvas, rings.points.data(), rings.sizes.data(), count);
        break;
    case Method::InvertingOutlined:
        FillRingsInvertingOutlined(canvas, rings.points.data(), rings.sizes.data(), count);
        break;
    }
}

QImage Filled(Method method, const std::string& rings, const QColor& background) {
    QImage image = FilledImage(100, 100, background);
    PainterCanvas canvas(&image);
    // With a null pen no outline is drawn, so the pixels tested depend on the fill alone.
    canvas.SelectPen(PenSpec{PenStyle::Null, 0, 0});
    canvas.SelectBrush(BrushSpec{BrushStyle::Solid, RgbColour(0, 0, 255), HatchStyle::Horizontal});
    Fill(canvas, method, RingsOf(rings));
    return image;
}

} // namespace

TEST(nFast, AHoleKeepsTheBackgroundWhicheverWayEachRingRuns) {
    testsupport::QtTestApp();
    const QColor white(255, 255, 255);
    const QColor beige(240, 220, 160);
    for (const Method method : {Method::PolyPolygon, Method::PathFill, Method::Inverting}) {
        for (const char* outer : {kClockwiseOuter, kAnticlockwiseOuter}) {
            for (const char* hole : {kClockwiseHole, kAnticlockwiseHole}) {
                const std::string rings = std::string(outer) + "|" + hole;
                SCOPED_TRACE(rings + " method " + std::to_string(static_cast<int>(method)));
                // On white the inverting fill cannot be told from a plain one: NOT(255, 255, 255)
                // is 0, and 0 XOR the blue brush is blue. The beige run below is the one that
                // separates the methods.
                const QImage onWhite = Filled(method, rings, white);
                EXPECT_EQ(onWhite.pixelColor(20, 20), QColor(0, 0, 255));
                EXPECT_EQ(onWhite.pixelColor(50, 50), white);
                EXPECT_EQ(onWhite.pixelColor(95, 95), white);
                const QImage onBeige = Filled(method, rings, beige);
                EXPECT_EQ(onBeige.pixelColor(50, 50), beige);
                EXPECT_EQ(onBeige.pixelColor(95, 95), beige);
                // The inverting fill shows NOT(background) XOR brush on colour; the others the brush.
                const QColor ring = method == Method::Inverting
                                        ? QColor(255 - 240, 255 - 220, (255 - 160) ^ 255)
                                        : QColor(0, 0, 255);
                // For beige (240, 220, 160) the inverting method gives (15, 35, 95 XOR 255), which
                // is (15, 35, 160).
                EXPECT_EQ(onBeige.pixelColor(20, 20), ring);
            }
        }
    }
}

TEST(nFast, OverlappingOuterRingsKeepTheBackgroundWhereTheyOverlap) {
    testsupport::QtTestApp();
    // The squares span 10 to 60 and 40 to 90, so they share 40 to 60. A pixel there, such as (50,
    // 50), is covered twice and must come back white, just as a hole does.
    const QImage image = Filled(
        Method::Inverting, "10 10, 60 10, 60 60, 10 60, 10 10|40 40, 90 40, 90 90, 40 90, 40 40", Qt::white);
    EXPECT_EQ(image.pixelColor(20, 20), QColor(0, 0, 255));
    EXPECT_EQ(image.pixelColor(80, 80), QColor(0, 0, 255));
    EXPECT_EQ(image.pixelColor(50, 50), QColor(255, 255, 255));
}

TEST(nFast, InvertingFillLeavesPenAndMixAsTheyWereAndOutlinesOnRequest) {
    testsupport::QtTestApp();
    QImage image = FilledImage(100, 100, Qt::white);
    {
        PainterCanvas canvas(&image);
        const PenSpec red{PenStyle::Solid, 1, RgbColour(255, 0, 0)};
        canvas.SelectPen(red);
        // The mix mode is moved away from copy and back around the brush selection, so the mode
        // checked after the fill is one this test has set itself.
        canvas.SetMixMode(MixMaskPen);
        canvas.SelectBrush(BrushSpec{BrushStyle::Solid, RgbColour(0, 0, 255), HatchStyle::Horizontal});
        canvas.SetMixMode(MixCopyPen);
        Fill(canvas, Method::InvertingOutlined, RingsOf(std::string(kClockwiseOuter) + "|" + kClockwiseHole));
        // The fill must put back whatever pen and mix mode it changes, because the caller goes on
        // drawing with the same canvas.
        EXPECT_EQ(canvas.Pen(), red);
        EXPECT_EQ(canvas.MixModeNow(), MixCopyPen);
    }
    // At y = 50 the left edge of the outer ring is at x = 10 and that of the hole at x = 30. The
    // pixel at x = 20 lies between them and shows the brush only.
    EXPECT_EQ(image.pixelColor(10, 50), QColor(255, 0, 0)); // the outer outline
    EXPECT_EQ(image.pixelColor(30, 50), QColor(255, 0, 0)); // the hole's outline
    EXPECT_EQ(image.pixelColor(20, 50), QColor(0, 0, 255));
}

TEST(nFast, AnEmptyRingListDrawsNothing) {
    testsupport::QtTestApp();
    for (const Method method : {Method::PathFill, Method::Inverting, Method::InvertingOutlined}) {
        QImage image = FilledImage(20, 20, Qt::white);
        {
            PainterCanvas canvas(&image);
            canvas.SelectBrush(BrushSpec{BrushStyle::Solid, RgbColour(0, 0, 0), HatchStyle::Horizontal});
            // Rings{} holds no points and no sizes, so the count is 0 and the array pointers may
            // be null. Neither may be read.
            Fill(canvas, method, Rings{});
        }
        EXPECT_EQ(image, FilledImage(20, 20, Qt::white));
    }
}

TEST(nFast, RingOrientationFollowsTheSignedEdgeSum) {
    const Rings clockwise = RingsOf(kClockwiseOuter);
    const Rings anticlockwise = RingsOf(kAnticlockwiseOuter);
    // The count of 5 includes the closing vertex. The first ring sums to 1600 - 14400 = -12800 and
    // the second, run the other way, to +12800, so the two answers must differ.
    EXPECT_NE(RingOrientation(clockwise.points.data(), 5), RingOrientation(anticlockwise.points.data(), 5));
    // (90 - 10) * (10 + 10) + 0 + (10 - 90) * (90 + 90) < 0 for the first ring.
    EXPECT_FALSE(RingOrientation(clockwise.points.data(), 5));
}
