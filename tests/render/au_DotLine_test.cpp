// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/au_DotLine.h"

#include "tests/base/RecordingCanvas.h"
#include "tests/render/RenderFixtures.h"
#include "tests/support/QtTestApp.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(au_DotLine, GeometricPensAreFlatAndMitredExceptThinRoundOnes) {
    struct Row {
        int width;
        bool roundWhenThin;
        PenCap cap;
        PenJoin join;
    };
    const Row rows[] = {{1, true, PenCap::Round, PenJoin::Round},
                        {1, false, PenCap::Flat, PenJoin::Miter},
                        {2, true, PenCap::Flat, PenJoin::Miter},
                        {5, false, PenCap::Flat, PenJoin::Miter}};
    for (const Row& row : rows) {
        const PenSpec pen = MakeGeometricPen(row.width, RgbColour(1, 2, 3), row.roundWhenThin);
        EXPECT_EQ(pen.style, PenStyle::Solid);
        EXPECT_EQ(pen.width, row.width);
        EXPECT_EQ(pen.colour, RgbColour(1, 2, 3));
        EXPECT_EQ(pen.cap, row.cap) << row.width;
        EXPECT_EQ(pen.join, row.join) << row.width;
    }
}

TEST(au_DotLine, ThinSolidLinesArePlainPolylinesAndWideOnesStrokedPaths) {
    TStyleRec style;
    style.SetLineType(LineSolid);
    const CanvasPoint points[] = {{0, 0}, {10, 0}, {10, 10}};
    testsupport::RecordingCanvas canvas;
    const PenSpec canvasPen{PenStyle::Solid, 1, RgbColour(9, 9, 9)};
    canvas.SelectPen(canvasPen);
    DrawStyledLine(canvas, points, 3, style, RgbColour(255, 0, 0), 1);
    ASSERT_EQ(canvas.calls.size(), 1u);
    EXPECT_EQ(canvas.calls[0].kind, "polyline");
    EXPECT_FALSE(canvas.calls[0].inPath);

    canvas.calls.clear();
    DrawStyledLine(canvas, points, 3, style, RgbColour(255, 0, 0), 5);
    const auto strokes = canvas.OfKind("stroke path");
    ASSERT_EQ(strokes.size(), 1u);
    EXPECT_EQ(strokes[0].pen, MakeGeometricPen(5, RgbColour(255, 0, 0), true));
    EXPECT_EQ(canvas.Pen(), canvasPen); // put back
    EXPECT_TRUE(canvas.OfKind("polyline").at(0).inPath);

    // Other line types belong to the line-style painter: nothing here.
    canvas.calls.clear();
    style.SetLineType(LineDashed);
    DrawStyledLine(canvas, points, 3, style, RgbColour(255, 0, 0), 5);
    EXPECT_TRUE(canvas.calls.empty());
}

TEST(au_DotLine, AWideSolidLineHasFlatEndsAndMitredCorners) {
    testsupport::QtTestApp();
    QImage image = rendertest::FilledImage(60, 60, Qt::white);
    {
        PainterCanvas canvas(&image);
        const CanvasPoint points[] = {{10, 50}, {10, 10}, {50, 10}};
        DrawDashedLine(canvas, points, 3, 6, RgbColour(0, 0, 0));
    }
    EXPECT_EQ(image.pixelColor(8, 8), QColor(0, 0, 0));         // the mitred corner is square
    EXPECT_EQ(image.pixelColor(10, 53), QColor(255, 255, 255)); // a flat end stops at the point
    EXPECT_EQ(image.pixelColor(53, 10), QColor(255, 255, 255));
}
