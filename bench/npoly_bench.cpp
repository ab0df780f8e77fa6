// SPDX-License-Identifier: GPL-3.0-or-later
// Hexagons with hexagonal holes (default 200,000) drawn with the object painter on a 1920 x 1080
// image, solid fill and a 1-pixel outline, beside a plain QPainter fill and outline of the same
// paths and beside gdal_rasterize burning the same polygons (from a CSV of WKT) into a raster of
// the same size and extent. Prints milliseconds per draw and the ratios.
//   npoly_bench [hexagons]
#include "BestTime.h"
#include "RatioLine.h"

#include "platform/Canvas.h"
#include "render/npoly.h"
#include "styles/TStyleRec.h"
#include "vector/btypes.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

namespace {

// Times one seeded set of hexagons through two in-process painters and, where it is installed, an
// external rasterizer. The hexagons are generated once, and Ring turns each into an outer ring and
// a half-size hole, so object records, painter paths and CSV all come from the same corners. These
// inputs are built outside the timed lambdas. Both painters share one image, which every run
// clears first. The ratios gather in one closing object that is printed last on either exit.
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

struct Hexagon {
    double x, y, radius;
};

// A ring of six corners, closed.
std::vector<std::pair<double, double>> Ring(const Hexagon& hexagon, double scale, bool reverse) {
    std::vector<std::pair<double, double>> ring;
    // Seven points for six corners: i = 6 is a full turn and lands on the first corner again, up
    // to rounding, which closes the ring.
    for (int i = 0; i <= 6; ++i) {
        const double angle = (reverse ? -i : i) * M_PI / 3;
        ring.push_back({hexagon.x + scale * hexagon.radius * std::cos(angle),
                        hexagon.y + scale * hexagon.radius * std::sin(angle)});
    }
    return ring;
}

} // namespace

int main(int argc, char** argv) {
    // Must precede the application object, which picks its platform plugin when constructed;
    // offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    // atoi yields 0 for text that is not a number, so such an argument runs with one hexagon.
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200000;
    std::vector<Hexagon> hexagons;
    // The fixed seed gives the same hexagons on every run, so timings stay comparable.
    uint32_t seed = 12345;
    const auto next = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        // Drops the low 8 bits and divides the remaining 24 by 2^24, giving a value from 0 up to
        // but not including 1; radii therefore run from 3 to just under 15.
        return (seed >> 8) / double(1 << 24);
    };
    for (int i = 0; i < count; ++i)
        hexagons.push_back({next() * kWidth, next() * kHeight, 3 + next() * 12});

    std::vector<gobRecPtr> objects;
    for (const Hexagon& hexagon : hexagons) {
        gobRecPtr object = NewObjectRecord();
        object->kind = ObjectPolygon;
        for (const auto& [x, y] : Ring(hexagon, 1, false))
            AddObjectNode(object.get(), Real48(x), Real48(y));
        // Marks the last node of the outer ring as the break before the hole. This has to happen
        // between the two loops, while last is still an outer node.
        object->last->flag |= NodePenUp;
        for (const auto& [x, y] : Ring(hexagon, 0.5, true))
            AddObjectNode(object.get(), Real48(x), Real48(y));
        objects.push_back(std::move(object));
    }
    TStyleRec style;
    style.SetFillType(FillOpaque);
    style.SetFillColour(platform::RgbColour(30, 120, 200));
    style.SetLineType(LineSolid);
    style.SetLineWidth(0.1L); // 1 pixel at 3.5 pixels per millimetre
    style.SetLineColour(0);

    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    const double ours = benchtiming::BestSeconds(3, [&]() {
        image.fill(Qt::white);
        platform::PainterCanvas canvas(&image);
        for (const gobRecPtr& object : objects)
            DrawMapObject(canvas, *object, style, 0, 0, 1, 3.5, platform::CanvasRect{0, 0, kWidth, kHeight},
                          1, false);
        LayerClipRect.reset();
    });

    std::vector<QPainterPath> paths;
    for (const Hexagon& hexagon : hexagons) {
        QPainterPath path;
        // A point in the hole is enclosed by two rings, an even count, so it stays unfilled.
        path.setFillRule(Qt::OddEvenFill);
        for (const bool inner : {false, true}) {
            QPolygonF polygon;
            // Image rows grow downwards, so y is flipped: y = 1000 becomes row 80. Corners are
            // rounded to whole pixels.
            for (const auto& [x, y] : Ring(hexagon, inner ? 0.5 : 1, inner))
                polygon << QPointF(std::nearbyint(x), std::nearbyint(kHeight - y));
            path.addPolygon(polygon);
        }
        paths.push_back(path);
    }
    const double plain = benchtiming::BestSeconds(3, [&]() {
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setBrush(QColor(30, 120, 200));
        painter.setPen(QColor(0, 0, 0));
        for (const QPainterPath& path : paths)
            painter.drawPath(path);
    });
    std::printf("hexagons with holes: %d on %d x %d\n", count, kWidth, kHeight);
    std::printf("object painter:      %.1f ms per draw\n", ours * 1000);
    std::printf("plain QPainter:      %.1f ms per draw (ratio ours/plain %.2f)\n", plain * 1000,
                ours / plain);
    benchtiming::ClosingLines closing;
    closing.Ratio("polygon-paint-plain", ours, plain);

    const QString tool = QStandardPaths::findExecutable("gdal_rasterize");
    if (tool.isEmpty()) {
        std::printf("gdal_rasterize:      not installed\n");
        closing.Print();
        return 0;
    }
    QTemporaryDir folder;
    const QString csv = folder.filePath("hexagons.csv");
    {
        // The enclosing block ends the stream's life, so the CSV is flushed and closed before the
        // tool reads it.
        std::ofstream out(csv.toStdString());
        out << "id,WKT\n";
        for (int i = 0; i < count; ++i) {
            // The geometry contains commas, so it is quoted to remain one CSV field.
            out << i << ",\"POLYGON ((";
            for (const bool inner : {false, true}) {
                if (inner)
                    out << "),(";
                bool first = true;
                for (const auto& [x, y] : Ring(hexagons[i], inner ? 0.5 : 1, inner)) {
                    out << (first ? "" : ",") << x << " " << y;
                    first = false;
                }
            }
            out << "))\"\n";
        }
    }
    // One run only, and its time includes starting the process.
    const double gdal = benchtiming::BestSeconds(1, [&]() {
        QProcess process;
        // Extent and size are equal, so one cell covers one unit, as in the image. The layer name
        // is the CSV's base name.
        process.start(tool, {"-q", "-burn", "255", "-ts", QString::number(kWidth), QString::number(kHeight),
                             "-te", "0", "0", QString::number(kWidth), QString::number(kHeight), "-ot",
                             "Byte", "-of", "MEM", "-l", "hexagons", csv, folder.filePath("out")});
        process.waitForFinished(-1);
    });
    std::printf("gdal_rasterize:      %.1f ms per run, reading the CSV included (ratio ours/gdal %.2f)\n",
                gdal * 1000, ours / gdal);
    closing.Ratio("polygon-paint", ours, gdal);
    closing.Print();
    return 0;
}
