// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/PolygonFill.h"

#include "platform/Canvas.h"
#include "tests/support/ImageCompare.h"
#include "tests/support/QtTestApp.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <random>
#include <string>
#include <vector>

using namespace platform;

namespace {

// Checks that filling a polygon directly in image memory gives exactly the pixels QPainter gives.
// The first test hands thousands of pseudo-random paths to PolygonFill itself; the second draws a
// few chosen cases through PainterCanvas. In both, two copies of one patterned ground are drawn
// on, one by each way, and then compared. PolygonFill may decline a path, and must then leave the
// image as it was. Both tests set up the Qt application before they draw.
constexpr int kWidth = 64;
constexpr int kHeight = 48;

// The colour changes from pixel to pixel, so a pixel written by mistake is unlikely to match what
// was there. The colours are opaque, so the premultiplied format stores them unchanged.
QImage Ground(QImage::Format format) {
    QImage image(kWidth, kHeight, format);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x)
            image.setPixel(x, y, qRgb((x * 11 + y * 5) & 255, 70, (x * 7 + y * 19) & 255));
    }
    return image;
}

// Puts a failing path into the test's message. Any element that is not a move is written as L,
// which suits the straight-sided paths given to it here.
std::string Describe(const QPainterPath& path, const QRect& clip) {
    std::string text = path.fillRule() == Qt::WindingFill ? "winding" : "odd-even";
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element& element = path.elementAt(i);
        text += element.isMoveTo() ? " M " : " L ";
        text += std::to_string(element.x) + "," + std::to_string(element.y);
    }
    if (!clip.isNull())
        text += " clip " + std::to_string(clip.x()) + "," + std::to_string(clip.y()) + " " +
                std::to_string(clip.width()) + "x" + std::to_string(clip.height());
    return text;
}

} // namespace

// Paths of straight lines come out as the painter fills them without antialiasing: squares with
// holes along the axes, triangles and stars at any slope under both fill rules, figures left open
// and figures closed, corners in 64ths of a pixel and between them, reaching past the image, very
// thin and empty ones, with a clip rectangle or none, on both kinds of 32-bit image. Paths of more
// edges than it takes are left to the painter untouched.
TEST(PolygonFill, PathsAreThePaintersPixels) {
    testsupport::QtTestApp();
    // The fixed seed repeats the same samples on each run with the same standard library, so a
    // failure can be reproduced.
    std::mt19937 random(17122026);
    const auto uniform = [&random](double low, double high) {
        return std::uniform_real_distribution<double>(low, high)(random);
    };
    const auto whole = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    const QImage grounds[] = {Ground(QImage::Format_RGB32), Ground(QImage::Format_ARGB32_Premultiplied)};
    // One object serves all samples, so anything left over from an earlier path would show up in a
    // later one.
    PolygonFill fill;
    int filled = 0, leftToPainter = 0;
    for (int sample = 0; sample < 6000; ++sample) {
        QPainterPath path;
        const int shape = sample % 5;
        if (shape == 0) {
            // A square with a square hole, as a map's polygons often are.
            const int x = whole(-10, kWidth), y = whole(-10, kHeight), half = whole(1, 16), hole = whole(0, half);
            path.addPolygon(QPolygonF({QPointF(x - half, y - half), QPointF(x + half, y - half),
                                       QPointF(x + half, y + half), QPointF(x - half, y + half),
                                       QPointF(x - half, y - half)}));
            // The hole runs round the opposite way to the square, so the winding numbers cancel to
            // 0 and both fill rules leave it open. When hole equals half nothing remains to fill,
            // and when it is 0 the hole is a single point.
            path.addPolygon(QPolygonF({QPointF(x - hole, y - hole), QPointF(x - hole, y + hole),
                                       QPointF(x + hole, y + hole), QPointF(x + hole, y - hole),
                                       QPointF(x - hole, y - hole)}));
        } else {
            const int figures = whole(1, 3);
            for (int f = 0; f < figures; ++f) {
                QPolygonF figure;
                // Shape 4 may get up to 14 corners in each of three figures, which makes paths
                // with enough edges to be declined.
                const int corners = whole(3, shape == 4 ? 14 : 7);
                for (int i = 0; i < corners; ++i) {
                    // Shape 1 puts corners on 64ths of a pixel, from -10 to 74 across (-640 / 64
                    // to 4736 / 64). Shape 2 puts them anywhere. Shape 3 moves every second corner
                    // down by less than a tenth of a pixel, which gives nearly level edges. Shape
                    // 4 keeps to whole pixels.
                    if (shape == 1)
                        figure << QPointF(whole(-640, 64 * kWidth + 640) / 64.0, whole(-640, 64 * kHeight + 640) / 64.0);
                    else if (shape == 2)
                        figure << QPointF(uniform(-20, kWidth + 20), uniform(-20, kHeight + 20));
                    else if (shape == 3)
                        figure << QPointF(whole(-5, kWidth + 5), whole(-5, kHeight + 5) + (i % 2) * uniform(0, 0.1));
                    else
                        figure << QPointF(whole(0, kWidth), whole(0, kHeight));
                }
                // A figure may be closed by repeating its first point, by closeSubpath, by both or
                // by neither. The filled area has to be the same as the painter's each time.
                if (whole(0, 1) == 0)
                    figure << figure.front();
                path.addPolygon(figure);
                if (whole(0, 2) == 0)
                    path.closeSubpath();
            }
        }
        path.setFillRule(whole(0, 1) == 0 ? Qt::OddEvenFill : Qt::WindingFill);
        QRect clip;
        // About a third of the samples get a clip, which may begin outside the image. One whose
        // width and height are both 0 is a null rectangle and counts as no clip, for the painter
        // and for the fill alike.
        if (whole(0, 2) == 0)
            clip = QRect(whole(-5, kWidth / 2), whole(-5, kHeight / 2), whole(0, kWidth), whole(0, kHeight));
        const QRgb colour = qRgb(whole(0, 255), whole(0, 255), whole(0, 255));
        // The shape repeats every five samples and the ground every two, so within ten samples
        // each shape meets both image formats.
        const QImage& ground = grounds[sample % 2];

        QImage expected = ground;
        {
            // The painter has a block of its own so that it has finished with the image before the
            // comparison.
            QPainter painter(&expected);
            if (!clip.isNull())
                painter.setClipRect(clip);
            // Without this the painter would also draw the outline, which the fill does not.
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(colour));
            painter.drawPath(path);
        }
        QImage ours = ground;
        FillTarget target;
        // The copy shares its pixels with the ground until bits() detaches it, so writing through
        // this pointer leaves the ground intact.
        target.pixels = reinterpret_cast<uint32_t*>(ours.bits());
        // Counted in 32-bit pixels, not bytes: a line of 64 pixels takes 256 bytes and gives 64.
        target.pixelsPerLine = ours.bytesPerLine() / 4;
        target.device = ours.rect();
        // The clip is cut to the image. One that starts at x = -5 with width 20 covers columns -5
        // to 14, and the target gets 0 to 14.
        target.clip = clip.isNull() ? ours.rect() : clip & ours.rect();
        target.colour = colour;
        if (!fill.FillPath(target, path)) {
            ++leftToPainter;
            ASSERT_EQ(ours, ground) << "nothing is drawn when the path is left to the painter";
            continue;
        }
        // Samples that change nothing, such as those clipped away, are still compared but not
        // counted, so the bound below measures real drawing.
        filled += expected != ground ? 1 : 0;
        ASSERT_EQ(ours, expected) << Describe(path, clip);
    }
    // Most samples fill something; the stars of many corners are often left to the painter.
    EXPECT_GT(filled, 3500);
    // The two bounds keep the test from passing emptily: declining everything would fail the
    // first, and accepting everything would leave the declined branch untried.
    EXPECT_GT(leftToPainter, 50);
}

// The canvas fills a path itself where nothing else bears on it, and leaves it to the painter
// otherwise (a pattern or hatch, a raster operation, antialiasing, a curve, a clip of another
// shape it does not keep clear of): every way comes out as the painter fills it.
TEST(PolygonFill, TheCanvasFillsPathsAsThePainter) {
    testsupport::QtTestApp();
    const QPolygonF outer({QPointF(6, 4), QPointF(58, 9), QPointF(40, 44), QPointF(3, 30)});
    const QPolygonF inner({QPointF(20, 15), QPointF(36, 18), QPointF(28, 30)});
    // Apart from the colour, each row after the first changes one condition of the plain solid
    // fill, so the label of a failing row points to the cause.
    const struct {
        const char* label;
        BrushSpec brush;
        int mix;
        bool antialiased;
        bool curve;
        QRect clip; // in device pixels, or none
        // When set, clip is the box around an elliptical clip and not the clip itself.
        bool ellipseClip;
    } rows[] = {
        {"solid", BrushSpec{BrushStyle::Solid, RgbColour(200, 30, 30)}, MixCopyPen, false, false, QRect(), false},
        {"clipped to whole pixels", BrushSpec{BrushStyle::Solid, RgbColour(0, 60, 200)}, MixCopyPen, false, false,
         QRect(10, 8, 30, 25), false},
        {"hatched", BrushSpec{BrushStyle::Hatched, RgbColour(0, 0, 0), HatchStyle::Cross}, MixCopyPen, false, false,
         QRect(), false},
        {"exclusive or", BrushSpec{BrushStyle::Solid, RgbColour(255, 255, 0)}, MixXorPen, false, false, QRect(), false},
        {"antialiased", BrushSpec{BrushStyle::Solid, RgbColour(0, 120, 0)}, MixCopyPen, true, false, QRect(), false},
        {"with a curve", BrushSpec{BrushStyle::Solid, RgbColour(90, 0, 90)}, MixCopyPen, false, true, QRect(), false},
        {"under a clip of another shape", BrushSpec{BrushStyle::Solid, RgbColour(9, 99, 9)}, MixCopyPen, false, false,
         QRect(2, 1, 60, 46), true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        const QImage ground = Ground(QImage::Format_RGB32);
        QImage drawn = ground;
        {
            PainterCanvas canvas(&drawn);
            if (row.ellipseClip) {
                canvas.BeginPath();
                // QRect::right() is the last column inside, while the canvas takes the edge beyond
                // it. A left of 2 and a width of 60 give right() = 61 and an edge of 62, the same
                // edge the painter's ellipse gets from left plus width.
                canvas.Ellipse(row.clip.left(), row.clip.top(), row.clip.right() + 1, row.clip.bottom() + 1);
                canvas.EndPath();
                canvas.SelectClipPath(ClipCombine::Copy);
            } else if (!row.clip.isNull()) {
                canvas.IntersectClipRect(row.clip.left(), row.clip.top(), row.clip.right() + 1, row.clip.bottom() + 1);
            }
            canvas.Painter().setRenderHint(QPainter::Antialiasing, row.antialiased);
            canvas.SetMixMode(row.mix);
            // The gaps of the hatch must show the ground, as they do with the painter, whose
            // background is transparent by default.
            canvas.SetBackgroundMode(BackgroundMode::Transparent);
            canvas.SelectBrush(row.brush);
            canvas.SetPolyFillMode(PolyFillMode::Alternate);
            canvas.BeginPath();
            std::vector<CanvasPoint> points;
            for (const QPointF& point : outer)
                points.push_back(CanvasPoint{int(point.x()), int(point.y())});
            // Both polygons go into one path before it is filled. The inner one lies within the
            // outer, so the alternate mode leaves it as a hole; filled one by one, they would
            // cover it.
            canvas.Polygon(points.data(), static_cast<int>(points.size()));
            points.clear();
            for (const QPointF& point : inner)
                points.push_back(CanvasPoint{int(point.x()), int(point.y())});
            canvas.Polygon(points.data(), static_cast<int>(points.size()));
            if (row.curve)
                canvas.Ellipse(44, 30, 60, 46);
            canvas.EndPath();
            canvas.FillPath();
        }
        QImage expected = ground;
        {
            QPainter painter(&expected);
            if (row.ellipseClip) {
                QPainterPath ellipse;
                ellipse.addEllipse(QRectF(row.clip.left(), row.clip.top(), row.clip.width(), row.clip.height()));
                painter.setClipPath(ellipse);
            } else if (!row.clip.isNull()) {
                painter.setClipRect(row.clip);
            }
            painter.setRenderHint(QPainter::Antialiasing, row.antialiased);
            if (row.mix == MixXorPen)
                painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
            painter.setPen(Qt::NoPen);
            painter.setBrush(QBrush(QColorOf(row.brush.colour),
                                    row.brush.style == BrushStyle::Hatched ? Qt::CrossPattern : Qt::SolidPattern));
            QPainterPath path;
            path.setFillRule(Qt::OddEvenFill);
            // The first point is appended to a copy, so the shared polygon stays as it is for the
            // next row.
            path.addPolygon(QPolygonF(outer) << outer.front());
            path.closeSubpath();
            path.addPolygon(QPolygonF(inner) << inner.front());
            path.closeSubpath();
            if (row.curve)
                path.addEllipse(QRectF(44, 30, 16, 16));
            painter.drawPath(path);
        }
        // Two images that both stayed blank would also match, so the canvas must first be seen to
        // have drawn something.
        EXPECT_NE(drawn, ground);
        EXPECT_EQ(testsupport::DifferingPixelShare(drawn, expected, 0), 0.0);
    }
}
