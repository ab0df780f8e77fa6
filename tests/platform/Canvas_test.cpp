// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Canvas.h"

#include "tests/support/QtTestApp.h"

#include <gtest/gtest.h>

#include <QImage>

using namespace platform;

namespace {

QImage WhiteImage() {
    QImage image(100, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

} // namespace

TEST(Canvas, FillsWithTheSelectedBrushAndMapsLogicalUnits) {
    testsupport::QtTestApp();
    QImage image = WhiteImage();
    {
        PainterCanvas canvas(&image);
        canvas.SelectBrush(BrushSpec{BrushStyle::Solid, RgbColour(255, 0, 0), HatchStyle::Horizontal});
        canvas.SelectPen(PenSpec{PenStyle::Null, 0, 0});
        // Logical 0..1000 onto device 0..100, y upwards from the bottom.
        canvas.SetMapMode(MapMode::Anisotropic);
        canvas.SetWindowExtent(1000, 1000);
        canvas.SetViewportExtent(100, -100);
        canvas.SetViewportOrigin(0, 100);
        double x = 0, y = 0;
        canvas.LogicalToDevice(500, 250, x, y);
        EXPECT_DOUBLE_EQ(x, 50);
        EXPECT_DOUBLE_EQ(y, 75);
        canvas.Rectangle(0, 0, 500, 500); // the lower left quarter
    }
    EXPECT_EQ(image.pixelColor(20, 80), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(80, 20), QColor(255, 255, 255));
}

TEST(Canvas, IsotropicMappingKeepsBothAxesAlike) {
    testsupport::QtTestApp();
    QImage image = WhiteImage();
    PainterCanvas canvas(&image);
    canvas.SetMapMode(MapMode::Isotropic);
    canvas.SetWindowExtent(100, 100);
    canvas.SetViewportExtent(200, -50);
    double scaleX, scaleY, offsetX, offsetY;
    canvas.MappingOf(scaleX, scaleY, offsetX, offsetY);
    EXPECT_DOUBLE_EQ(scaleX, 0.5);
    EXPECT_DOUBLE_EQ(scaleY, -0.5);
}

TEST(Canvas, NotMixInvertsWhatItCovers) {
    testsupport::QtTestApp();
    QImage image = WhiteImage();
    {
        PainterCanvas canvas(&image);
        canvas.SelectBrush(BrushSpec{BrushStyle::Solid, RgbColour(0, 0, 0), HatchStyle::Horizontal});
        EXPECT_EQ(canvas.SetMixMode(MixNot), MixCopyPen);
        canvas.Ellipse(10, 10, 90, 90);
        canvas.Ellipse(10, 10, 90, 90); // drawn twice: gone again
        canvas.Ellipse(30, 30, 70, 70);
    }
    EXPECT_EQ(image.pixelColor(50, 50), QColor(0, 0, 0));
    EXPECT_EQ(image.pixelColor(20, 50), QColor(255, 255, 255));
}

TEST(Canvas, HatchedBrushLeavesGapsAndPathsFill) {
    testsupport::QtTestApp();
    QImage image = WhiteImage();
    {
        PainterCanvas canvas(&image);
        canvas.SelectPen(PenSpec{PenStyle::Null, 0, 0});
        canvas.SelectBrush(BrushSpec{BrushStyle::Hatched, RgbColour(0, 0, 255), HatchStyle::Cross});
        canvas.Rectangle(0, 0, 50, 50);
        canvas.SelectBrush(BrushSpec{BrushStyle::Solid, RgbColour(0, 128, 0), HatchStyle::Horizontal});
        canvas.BeginPath();
        const CanvasPoint triangle[3] = {{60, 60}, {99, 60}, {99, 99}};
        canvas.Polygon(triangle, 3);
        canvas.EndPath();
        EXPECT_EQ(image.pixelColor(95, 70), QColor(255, 255, 255)) << "a path draws nothing until filled";
        canvas.FillPath();
    }
    int blue = 0;
    int white = 0;
    for (int x = 0; x < 50; ++x) {
        for (int y = 0; y < 50; ++y)
            (image.pixelColor(x, y) == QColor(0, 0, 255) ? blue : white) += 1;
    }
    EXPECT_GT(blue, 0);
    EXPECT_GT(white, 0);
    EXPECT_EQ(image.pixelColor(95, 70), QColor(0, 128, 0));
}

TEST(Canvas, SelectingAnswersThePreviousObject) {
    testsupport::QtTestApp();
    QImage image = WhiteImage();
    PainterCanvas canvas(&image);
    const PenSpec red{PenStyle::Dash, 3, RgbColour(255, 0, 0)};
    EXPECT_EQ(canvas.SelectPen(red), DeviceContext::BlackPen());
    EXPECT_EQ(canvas.SelectPen(DeviceContext::BlackPen()), red);
    FontSpec font;
    font.height = -20;
    font.face = "Arial";
    canvas.SelectFont(font);
    EXPECT_GT(canvas.TextWidth("wide text"), canvas.TextWidth("w"));
}
