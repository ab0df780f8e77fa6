// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/GradientFill.h"

#include "tests/support/QtTestApp.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

using platform::RgbColour;

// Every pixel starts white, so a pixel that is still white afterwards counts as untouched by the
// fill in the tests below.
QImage Blank(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// The colour a pixel centre takes inside the triangle, worked out on its own: barycentric
// weights from areas, each channel blended and rounded; nullopt-like -1 outside.
int ReferenceChannel(const platform::TriVertex (&v)[3], double px, double py, int channel) {
    // Twice the signed area of triangle a, b, c. The sign turns with the winding: the two
    // triangles of the first test give 3125 and -3960.
    const auto cross = [](double ax, double ay, double bx, double by, double cx, double cy) {
        return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
    };
    // Dividing by the whole area cancels its sign, so points inside get weights of zero or more
    // for either winding. The three vertices must not lie on one line, or this would be zero.
    const double area = cross(v[0].x, v[0].y, v[1].x, v[1].y, v[2].x, v[2].y);
    // Each vertex is weighted by the area facing it: w0 is 1 at v[0] and falls to 0 on the edge
    // from v[1] to v[2].
    const double w0 = cross(v[1].x, v[1].y, v[2].x, v[2].y, px, py) / area;
    const double w1 = cross(v[2].x, v[2].y, v[0].x, v[0].y, px, py) / area;
    const double w2 = cross(v[0].x, v[0].y, v[1].x, v[1].y, px, py) / area;
    // The small tolerance keeps a pixel centre lying right on an edge inside when rounding pushes
    // its weight just below zero.
    if (w0 < -1e-9 || w1 < -1e-9 || w2 < -1e-9)
        return -1;
    // The division brings a vertex's channel to the 0 to 255 scale in which QColor reports the
    // drawn pixels.
    const auto of = [channel](const platform::TriVertex& vertex) {
        return (channel == 0 ? vertex.red : channel == 1 ? vertex.green : vertex.blue) / 256.0;
    };
    return static_cast<int>(std::lround(w0 * of(v[0]) + w1 * of(v[1]) + w2 * of(v[2])));
}

TEST(GradientFill, TriangleMatchesAPerPixelBarycentricBlend) {
    testsupport::QtTestApp();
    const platform::TriVertex triangles[][3] = {
        {platform::VertexOf(5, 3, RgbColour(255, 0, 0)), platform::VertexOf(70, 20, RgbColour(0, 255, 0)),
         platform::VertexOf(20, 55, RgbColour(0, 0, 255))},
        // clockwise, with a long thin corner
        {platform::VertexOf(2, 2, RgbColour(10, 200, 30)), platform::VertexOf(10, 60, RgbColour(250, 250, 250)),
         platform::VertexOf(78, 58, RgbColour(0, 0, 0))},
    };
    for (const auto& triangle : triangles) {
        QImage image = Blank(80, 64);
        {
            platform::PainterCanvas canvas(&image);
            // Checked first so that the blend compared below is the one written straight to the
            // pixels; the next test compares the other way of drawing with it.
            ASSERT_TRUE(platform::GradientFillWritesPixels(canvas));
            const platform::GradientTriangleMesh mesh{0, 1, 2};
            ASSERT_TRUE(platform::GradientFill(canvas, triangle, 3, &mesh, 1, platform::kGradientFillTriangle));
        }
        int inside = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor drawn = image.pixelColor(x, y);
                // The weights don't depend on the channel, so red alone tells whether the pixel is
                // inside. The halves move from the pixel's corner to its centre.
                const int red = ReferenceChannel(triangle, x + 0.5, y + 0.5, 0);
                if (red < 0) {
                    ASSERT_EQ(drawn, QColor(Qt::white)) << x << ", " << y << " lies outside";
                    continue;
                }
                ++inside;
                // One level of difference is allowed for rounding; coverage gets no such
                // allowance, as a pixel outside must stay exactly white.
                EXPECT_LE(std::abs(drawn.red() - red), 1) << x << ", " << y;
                EXPECT_LE(std::abs(drawn.green() - ReferenceChannel(triangle, x + 0.5, y + 0.5, 1)), 1);
                EXPECT_LE(std::abs(drawn.blue() - ReferenceChannel(triangle, x + 0.5, y + 0.5, 2)), 1);
            }
        }
        // Keeps the loop from passing with hardly a pixel compared: the triangles cover about 1560
        // and 1980 pixels.
        EXPECT_GT(inside, 500);
    }
}

TEST(GradientFill, AMappedCanvasGetsTheSamePixelsThroughItsOwnCalls) {
    testsupport::QtTestApp();
    const platform::TriVertex triangle[3] = {platform::VertexOf(4, 4, RgbColour(255, 0, 0)),
                                             platform::VertexOf(40, 10, RgbColour(0, 255, 0)),
                                             platform::VertexOf(12, 30, RgbColour(0, 0, 255))};
    const platform::GradientTriangleMesh mesh{0, 1, 2};
    QImage direct = Blank(60, 50);
    {
        platform::PainterCanvas canvas(&direct);
        // An origin of (-10, -5) puts logical (4, 4) at pixel (14, 9), the same place as the world
        // transform's move by (10, 5) below.
        canvas.SetWindowOrigin(-10, -5); // moved only: still pixels set directly
        ASSERT_TRUE(platform::GradientFillWritesPixels(canvas));
        platform::GradientFill(canvas, triangle, 3, &mesh, 1, platform::kGradientFillTriangle);
    }
    QImage drawn = Blank(60, 50);
    {
        platform::PainterCanvas canvas(&drawn);
        canvas.SetGraphicsMode(platform::GraphicsMode::Advanced);
        platform::WorldTransform shift;
        shift.dx = 10;
        shift.dy = 5;
        canvas.SetWorldTransform(shift);
        // A brush unlike the default is selected before the fill, so that a fill which left its
        // own brush behind would show. Selecting the earlier brush again hands back the one in
        // place, whose style is then checked.
        const platform::BrushSpec brush = canvas.SelectBrush(platform::BrushSpec{platform::BrushStyle::Hatched});
        ASSERT_FALSE(platform::GradientFillWritesPixels(canvas));
        platform::GradientFill(canvas, triangle, 3, &mesh, 1, platform::kGradientFillTriangle);
        EXPECT_EQ(canvas.SelectBrush(brush).style, platform::BrushStyle::Hatched) << "the brush is put back";
    }
    // Compared without tolerance: both ways must round alike and cover the same edge pixels.
    EXPECT_EQ(direct, drawn);
    // Pixel (20, 20) is logical (10, 15), well inside the triangle, so two blank images can't pass
    // as equal.
    EXPECT_NE(direct.pixelColor(20, 20), QColor(Qt::white));
}

TEST(GradientFill, RectanglesBlendDownOrAcrossWithoutTheirRightAndBottomEdges) {
    testsupport::QtTestApp();
    const platform::TriVertex corners[2] = {platform::VertexOf(10, 10, RgbColour(0, 0, 0)),
                                            platform::VertexOf(110, 60, RgbColour(200, 100, 250))};
    const platform::GradientRectMesh mesh{0, 1};
    for (const uint32_t mode : {platform::kGradientFillRectV, platform::kGradientFillRectH}) {
        QImage image = Blank(130, 80);
        {
            platform::PainterCanvas canvas(&image);
            ASSERT_TRUE(platform::GradientFill(canvas, corners, 2, &mesh, 1, mode));
        }
        EXPECT_EQ(image.pixelColor(10, 10), QColor(0, 0, 0));
        // The rectangle takes columns 10 to 109 and rows 10 to 59; column 110 and row 60 stay
        // white.
        EXPECT_EQ(image.pixelColor(110, 35), QColor(Qt::white));
        EXPECT_EQ(image.pixelColor(50, 60), QColor(Qt::white));
        // Row 35 is 25 of 50 rows down and column 60 is 50 of 100 columns across, so both modes
        // give exactly half of (200, 100, 250). Measured from the pixel's centre, 25.5 / 50 would
        // make red 102.
        const QColor half = mode == platform::kGradientFillRectV ? image.pixelColor(80, 35) : image.pixelColor(60, 20);
        EXPECT_EQ(half, QColor(100, 50, 125));
        // The far end of the first row or column still has the starting colour, which shows that
        // the blend runs in one direction only.
        const QColor across = mode == platform::kGradientFillRectV ? image.pixelColor(109, 10) : image.pixelColor(10, 59);
        EXPECT_EQ(across, QColor(0, 0, 0)) << "one colour along the other direction";
    }
}

// A triangle reaching a billion pixels beyond the image is filled where the image is, without
// walking the rows out there.
TEST(GradientFill, AHugeTriangleFillsOnlyTheImage) {
    testsupport::QtTestApp();
    QImage image = Blank(30, 20);
    platform::PainterCanvas canvas(&image);
    // An edge of 2000000000 still fits a signed 32-bit integer, but a product of two such lengths,
    // 4e18, needs 64 bits. One colour at all corners makes the expected pixel the same everywhere,
    // whatever the weights.
    const platform::TriVertex vertices[3] = {platform::VertexOf(-1000000000, -1000000000, RgbColour(0, 0, 200)),
                                             platform::VertexOf(1000000000, -1000000000, RgbColour(0, 0, 200)),
                                             platform::VertexOf(0, 1000000000, RgbColour(0, 0, 200))};
    const platform::GradientTriangleMesh mesh{0, 1, 2};
    ASSERT_TRUE(platform::GradientFill(canvas, vertices, 3, &mesh, 1, platform::kGradientFillTriangle));
    EXPECT_EQ(image.pixelColor(0, 0), QColor(0, 0, 200));
    EXPECT_EQ(image.pixelColor(29, 19), QColor(0, 0, 200));
}

TEST(GradientFill, RefusesAMeshThatPointsBeyondItsVertices) {
    testsupport::QtTestApp();
    QImage image = Blank(20, 20);
    platform::PainterCanvas canvas(&image);
    const platform::TriVertex vertices[2] = {platform::VertexOf(0, 0, 0), platform::VertexOf(10, 10, 0)};
    // Index 2 is one past the two vertices given.
    const platform::GradientTriangleMesh triangle{0, 1, 2};
    EXPECT_FALSE(platform::GradientFill(canvas, vertices, 2, &triangle, 1, platform::kGradientFillTriangle));
    const platform::GradientRectMesh rectangle{0, 1};
    // The rectangle's indices are valid here, so only the mode can be the reason for refusal.
    EXPECT_FALSE(platform::GradientFill(canvas, vertices, 2, &rectangle, 1, 7)) << "unknown mode";
    EXPECT_FALSE(platform::GradientFill(canvas, nullptr, 0, &rectangle, 1, platform::kGradientFillRectV));
    // The vertices are black and a rectangle between them would cover this pixel, so white shows
    // that the refused calls drew nothing here.
    EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::white));
}

} // namespace
