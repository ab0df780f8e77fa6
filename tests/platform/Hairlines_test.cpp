// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Hairlines.h"

#include "platform/Canvas.h"
#include "tests/support/ImageCompare.h"
#include "tests/support/QtTestApp.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <random>
#include <string>
#include <vector>

using namespace platform;

namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 48;

QImage Ground(QImage::Format format) {
    QImage image(kWidth, kHeight, format);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x)
            image.setPixel(x, y, qRgb((x * 13 + y * 7) & 255, (x * 3 + y * 17) & 255, 90));
    }
    return image;
}

// The painter's own drawing of the polyline with a cosmetic pen of one pixel.
QImage PaintersPolyline(const QImage& ground, const std::vector<QPointF>& points, const QTransform& transform,
                        const QRect& clip, QRgb colour, Qt::PenCapStyle cap) {
    QImage image = ground;
    QPainter painter(&image);
    if (!clip.isNull())
        painter.setClipRect(clip);
    painter.setTransform(transform);
    QPen pen{QColor(colour)};
    pen.setCosmetic(true);
    pen.setWidth(1);
    pen.setCapStyle(cap);
    painter.setPen(pen);
    painter.drawPolyline(points.data(), static_cast<int>(points.size()));
    return image;
}

QImage HairlinePolyline(const QImage& ground, const std::vector<QPointF>& points, const QTransform& transform,
                        const QRect& clip, QRgb colour, bool caps) {
    QImage image = ground;
    HairlineTarget target;
    target.pixels = reinterpret_cast<uint32_t*>(image.bits());
    target.pixelsPerLine = image.bytesPerLine() / 4;
    target.device = image.rect();
    target.clip = clip.isNull() ? image.rect() : clip & image.rect();
    target.colour = colour;
    target.caps = caps;
    DrawHairlinePolyline(target, points.data(), static_cast<int>(points.size()), transform);
    return image;
}

std::string Describe(const std::vector<QPointF>& points, const QTransform& transform, const QRect& clip, bool caps) {
    std::string text = "points";
    for (const QPointF& point : points)
        text += " (" + std::to_string(point.x()) + ", " + std::to_string(point.y()) + ")";
    text += " transform " + std::to_string(transform.m11()) + " " + std::to_string(transform.m12()) + " " +
            std::to_string(transform.m21()) + " " + std::to_string(transform.m22()) + " " +
            std::to_string(transform.dx()) + " " + std::to_string(transform.dy());
    if (!clip.isNull())
        text += " clip " + std::to_string(clip.x()) + "," + std::to_string(clip.y()) + " " +
                std::to_string(clip.width()) + "x" + std::to_string(clip.height());
    return text + (caps ? " capped" : " flat");
}

} // namespace

// Polylines of every kind come out as the painter draws them with a cosmetic pen of one pixel:
// along the axes and at any slope, closed rings and open lines, short lines and points repeated,
// lines reaching far past the image, under transforms that move by fractions, scale and turn,
// capped and flat, with a clip rectangle or none, on both kinds of 32-bit image.
TEST(Hairlines, PolylinesAreThePaintersPixels) {
    testsupport::QtTestApp();
    std::mt19937 random(20261217);
    const auto uniform = [&random](double low, double high) {
        return std::uniform_real_distribution<double>(low, high)(random);
    };
    const auto whole = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    const QImage grounds[] = {Ground(QImage::Format_RGB32), Ground(QImage::Format_ARGB32_Premultiplied)};
    int drawn = 0;
    for (int sample = 0; sample < 6000; ++sample) {
        const int shape = sample % 6;
        std::vector<QPointF> points;
        if (shape == 0) {
            // A rectangle along the axes, closed, as a map's squares are.
            const int left = whole(-8, kWidth), top = whole(-8, kHeight);
            const int right = left + whole(0, 30), bottom = top + whole(0, 30);
            points = {{double(left), double(top)},
                      {double(right), double(top)},
                      {double(right), double(bottom)},
                      {double(left), double(bottom)},
                      {double(left), double(top)}};
            if (whole(0, 1) == 0)
                std::reverse(points.begin(), points.end());
        } else {
            const int count = shape == 1 ? 2 : whole(2, 8);
            for (int i = 0; i < count; ++i) {
                if (shape == 2) {
                    // Short lines, often of no length.
                    const QPointF near = points.empty() ? QPointF(whole(0, kWidth), whole(0, kHeight)) : points.back();
                    points.emplace_back(near.x() + whole(-2, 2), near.y() + whole(-2, 2));
                } else if (shape == 3) {
                    // Far past the image.
                    points.emplace_back(uniform(-3000, 3000), uniform(-3000, 3000));
                } else if (shape == 4) {
                    // In 64ths of a pixel.
                    points.emplace_back(whole(-640, 64 * kWidth + 640) / 64.0, whole(-640, 64 * kHeight + 640) / 64.0);
                } else {
                    points.emplace_back(uniform(-10, kWidth + 10), uniform(-10, kHeight + 10));
                }
            }
            if (shape != 1 && whole(0, 3) == 0)
                points.push_back(points.front());
        }
        QTransform transform;
        switch (whole(0, 3)) {
        case 0:
            break;
        case 1:
            transform = QTransform::fromTranslate(whole(-64, 64) / 64.0, whole(-64, 64) / 64.0);
            break;
        case 2:
            transform = QTransform(uniform(0.3, 2.5), 0, 0, uniform(-2.5, -0.3), uniform(-5, 5), kHeight + uniform(-5, 5));
            break;
        default:
            transform.translate(uniform(0, kWidth), uniform(0, kHeight));
            transform.rotate(uniform(0, 360));
            transform.scale(uniform(0.5, 2), uniform(0.5, 2));
            transform.translate(-kWidth / 2.0, -kHeight / 2.0);
            break;
        }
        QRect clip;
        if (whole(0, 2) == 0)
            clip = QRect(whole(-5, kWidth / 2), whole(-5, kHeight / 2), whole(0, kWidth), whole(0, kHeight));
        const bool caps = whole(0, 1) == 0;
        const QRgb colour = qRgb(whole(0, 255), whole(0, 255), whole(0, 255));
        const QImage& ground = grounds[sample % 2];
        const QImage expected =
            PaintersPolyline(ground, points, transform, clip, colour, caps ? Qt::RoundCap : Qt::FlatCap);
        const QImage ours = HairlinePolyline(ground, points, transform, clip, colour, caps);
        drawn += expected != ground ? 1 : 0;
        ASSERT_EQ(ours, expected) << Describe(points, transform, clip, caps);
    }
    // Most samples draw something: the comparison is of pixels the painter set.
    EXPECT_GT(drawn, 3000);
}

// The canvas draws a polyline of a pen of one pixel itself where nothing else bears on it, and
// leaves it to the painter otherwise (a wider or dashed pen, a raster operation, antialiasing, a
// clip of another shape): every way comes out as the painter draws it.
TEST(Hairlines, TheCanvasDrawsThinPolylinesAsThePainter) {
    testsupport::QtTestApp();
    const CanvasPoint zigzag[] = {{3, 5}, {40, 9}, {22, 30}, {60, 44}, {3, 5}};
    const QPointF logical[] = {{3, 5}, {40, 9}, {22, 30}, {60, 44}, {3, 5}};
    // Moved by fractions, so that the lines fall between pixel centres; or not moved.
    const WorldTransform moved{1, 0, 0, 1, 0.359375f, 0.75f};
    const WorldTransform still{1, 0, 0, 1, 0, 0};
    const QRect none;
    const struct {
        const char* label;
        PenSpec pen;
        WorldTransform world;
        int mix;
        bool antialiased;
        bool ellipseClip;
        QRect clip; // logical, or none
    } rows[] = {
        {"thin", PenSpec{PenStyle::Solid, 0, RgbColour(200, 10, 10)}, moved, MixCopyPen, false, false, none},
        {"thin, flat caps, clipped to whole pixels", PenSpec{PenStyle::Solid, 1, RgbColour(0, 90, 200), PenCap::Flat},
         still, MixCopyPen, false, false, QRect(10, 6, 40, 34)},
        {"within a clip between pixels", PenSpec{PenStyle::Solid, 0, RgbColour(0, 90, 200)}, moved, MixCopyPen, false,
         false, QRect(0, 0, 64, 48)},
        {"over a clip between pixels", PenSpec{PenStyle::Solid, 0, RgbColour(0, 90, 200)}, moved, MixCopyPen, false,
         false, QRect(10, 6, 40, 34)},
        {"wide", PenSpec{PenStyle::Solid, 3, RgbColour(0, 0, 0)}, moved, MixCopyPen, false, false, none},
        {"dashed", PenSpec{PenStyle::Dash, 0, RgbColour(0, 0, 0)}, moved, MixCopyPen, false, false, none},
        {"exclusive or", PenSpec{PenStyle::Solid, 0, RgbColour(255, 255, 0)}, moved, MixXorPen, false, false, none},
        {"antialiased", PenSpec{PenStyle::Solid, 0, RgbColour(0, 120, 0)}, moved, MixCopyPen, true, false, none},
        {"under a clip of another shape", PenSpec{PenStyle::Solid, 0, RgbColour(90, 0, 90)}, moved, MixCopyPen, false,
         true, none},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        const QImage ground = Ground(QImage::Format_RGB32);
        QImage drawn = ground;
        {
            PainterCanvas canvas(&drawn);
            canvas.SetGraphicsMode(GraphicsMode::Advanced);
            ASSERT_TRUE(canvas.SetWorldTransform(row.world));
            if (row.ellipseClip) {
                canvas.BeginPath();
                canvas.Ellipse(5, 4, 50, 40);
                canvas.EndPath();
                canvas.SelectClipPath(ClipCombine::Copy);
            }
            if (!row.clip.isNull())
                canvas.IntersectClipRect(row.clip.left(), row.clip.top(), row.clip.right() + 1, row.clip.bottom() + 1);
            canvas.Painter().setRenderHint(QPainter::Antialiasing, row.antialiased);
            canvas.SetMixMode(row.mix);
            canvas.SelectPen(row.pen);
            canvas.Polyline(zigzag, 5);
        }
        QImage expected = ground;
        {
            const QTransform device = QTransform::fromTranslate(row.world.dx, row.world.dy);
            QPainter painter(&expected);
            if (row.ellipseClip) {
                QPainterPath ellipse;
                ellipse.addEllipse(QRectF(5, 4, 45, 36));
                painter.setClipPath(device.map(ellipse));
            }
            if (!row.clip.isNull() && device.isIdentity()) {
                painter.setClipRect(row.clip);
            } else if (!row.clip.isNull()) {
                // A rectangle between pixels clips as the path of its corners.
                QPainterPath corners;
                corners.addPolygon(device.map(QPolygonF(QRectF(row.clip))));
                corners.closeSubpath();
                painter.setClipPath(corners);
            }
            painter.setRenderHint(QPainter::Antialiasing, row.antialiased);
            if (row.mix == MixXorPen)
                painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
            painter.setTransform(device);
            // The canvas's ground is opaque white, as a new device context's is: it fills the
            // gaps of dashes.
            painter.setBackgroundMode(Qt::OpaqueMode);
            painter.setBackground(QBrush(QColor(255, 255, 255)));
            QPen pen{QColorOf(row.pen.colour)};
            pen.setStyle(row.pen.style == PenStyle::Dash ? Qt::DashLine : Qt::SolidLine);
            pen.setCapStyle(row.pen.cap == PenCap::Flat ? Qt::FlatCap : Qt::RoundCap);
            pen.setJoinStyle(Qt::RoundJoin);
            if (row.pen.width <= 1) {
                pen.setWidth(1);
                pen.setCosmetic(true);
            } else {
                pen.setWidthF(row.pen.width);
            }
            painter.setPen(pen);
            painter.drawPolyline(logical, 5);
        }
        EXPECT_NE(drawn, ground);
        EXPECT_EQ(testsupport::DifferingPixelShare(drawn, expected, 0), 0.0);
    }
}
