// SPDX-License-Identifier: GPL-3.0-or-later
// Key=value styled polygons: the seeded polygons of the benchmark data (100,000 polygons with
// holes, polygons.shp) drawn into a 2000 x 2000 image, each with a generated style of its own
// (translucent, opaque, hatched and dotted fills with outlines). Three figures of ours: selecting
// the styles alone (their key text parsed into the painter every time); the painter drawing the
// polygons already in pixels (select, then `TstyleDraw2::DrawPolygon`: the canvas clipped to the
// rings, the fill painted over their bounding box cut to the image, the rings outlined); and the
// whole styled layer (`TstyleLayer` reading the shapefile through the vector file front, the
// owner's callback writing each object's style text, the style selected, the object turned into
// pixels and drawn). Beside them, the same pixel paths filled and outlined by a plain QPainter
// (the lower bound of any painter over this canvas, with no file read and no style), and
// gdal_rasterize burning the same file into a 2000 x 2000 raster. Prints the times and the ratios.
//   au_styleSet2_bench [polygons.shp]
// Without an argument it uses the seeded polygons.shp of the benchmark data ($TMPDIR/kt-peers/data).
#include "BestTime.h"
#include "SeededPolygons.h"

#include "platform/FileSystem.h"
#include "styles/au_styleLayer.h"
#include "styles/au_styleSet2.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kSize = 2000;

struct PixelPolygon {
    std::vector<platform::CanvasPoint> points;
    std::vector<int> counts;
    platform::CanvasRect box;
};

std::vector<PixelPolygon> ToPixels(const std::vector<TpolyXyValues>& polygons) {
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    for (const auto& rings : polygons)
        for (const auto& ring : rings)
            for (const auto& point : ring) {
                minX = std::min(minX, point.x);
                minY = std::min(minY, point.y);
                maxX = std::max(maxX, point.x);
                maxY = std::max(maxY, point.y);
            }
    const double scale = (kSize - 1) / std::max(maxX - minX, maxY - minY);
    std::vector<PixelPolygon> pixels;
    pixels.reserve(polygons.size());
    for (const auto& rings : polygons) {
        PixelPolygon polygon;
        polygon.box = {kSize, kSize, 0, 0};
        for (const auto& ring : rings) {
            if (ring.size() < 3)
                continue;
            for (const auto& point : ring) {
                const platform::CanvasPoint pixel{
                    static_cast<int>(std::lround((point.x - minX) * scale)),
                    static_cast<int>(std::lround(kSize - 1 - (point.y - minY) * scale))};
                polygon.points.push_back(pixel);
                polygon.box.left = std::min(polygon.box.left, pixel.x);
                polygon.box.top = std::min(polygon.box.top, pixel.y);
                polygon.box.right = std::max(polygon.box.right, pixel.x);
                polygon.box.bottom = std::max(polygon.box.bottom, pixel.y);
            }
            polygon.counts.push_back(static_cast<int>(ring.size()));
        }
        if (!polygon.counts.empty())
            pixels.push_back(std::move(polygon));
    }
    return pixels;
}

// A style of its own for every polygon, in six kinds of fill.
std::string GeneratedStyle(size_t i) {
    const std::string colour = std::to_string(40 + i * 7 % 200) + "," + std::to_string(60 + i * 13 % 180) +
                               "," + std::to_string(80 + i * 3 % 160);
    switch (i % 6) {
    case 0:
        return "generated=fill.colour=" + colour + ",line.colour=dark gray";
    case 1:
        return "generated=fill.type=left hatch,fill.colour=" + colour + ",fill.hatch spacing=1.5";
    case 2:
        return "generated=fill.type=cross hatch,fill.hatch spacing=2,fill.hatch line.colour=" + colour +
               ",line.width=0.3";
    case 3:
        return "generated=fill.type=dots,fill.dot colour=" + colour + ",fill.symbol spacing=1.5";
    case 4:
        return "generated=fill.colour=" + colour + ",fill.translucency=0,line.colour=black";
    default:
        return "generated=fill.type=horizontal hatch,fill.colour=" + colour + ":60,fill.opacity=50";
    }
}

QPainterPath PathOf(const PixelPolygon& polygon) {
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    int first = 0;
    for (const int count : polygon.counts) {
        QPolygonF ring;
        for (int i = first; i < first + count; ++i)
            ring << QPointF(polygon.points[i].x, polygon.points[i].y);
        path.addPolygon(ring);
        path.closeSubpath();
        first += count;
    }
    return path;
}

double RasterizeSeconds(const std::string& shapefile, const std::string& target) {
    const QString program = QStandardPaths::findExecutable("gdal_rasterize");
    if (program.isEmpty())
        return -1;
    QFile::remove(QString::fromStdString(target));
    const auto start = std::chrono::steady_clock::now();
    QProcess process;
    process.start(program,
                  {"-q", "-burn", "200", "-ot", "Byte", "-ts", QString::number(kSize), QString::number(kSize),
                   "-of", "GTiff", QString::fromStdString(shapefile), QString::fromStdString(target)});
    if (!process.waitForFinished(-1) || process.exitCode() != 0)
        return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const std::string shapefile =
        argc > 1 ? std::string(argv[1]) : platform::SystemTempFolder() + "kt-peers/data/polygons.shp";
    const std::string scratch = platform::SystemTempFolder() + "kt-keyvalue-bench/";
    platform::MakeFolder(scratch);
    const auto polygons = seededpolygons::Load(shapefile, scratch);
    if (!polygons || polygons->empty()) {
        std::printf("%s: missing, unreadable or ogr2ogr absent (make the benchmark data first)\n",
                    shapefile.c_str());
        return 1;
    }
    const std::vector<PixelPolygon> pixels = ToPixels(*polygons);
    std::vector<std::string> styles;
    for (size_t i = 0; i < pixels.size(); ++i)
        styles.push_back(GeneratedStyle(i));
    StyleMan().pixelsPerMM = 4;

    TstyleSet2 set;
    TstyleDraw2 painter;
    set.onSelect = [&painter](TstyleSet2& selected) { painter.LoadFromSet(selected); };
    const double selecting = benchtiming::BestSeconds(3, [&] {
        for (const std::string& style : styles)
            set.Select(style);
    });

    QImage image(kSize, kSize, QImage::Format_RGB32);
    const double ours = benchtiming::BestSeconds(3, [&] {
        image.fill(Qt::white);
        platform::PainterCanvas canvas(&image);
        painter.canvas = &canvas;
        painter.drawingRect = platform::CanvasRect{0, 0, kSize, kSize};
        for (size_t i = 0; i < pixels.size(); ++i) {
            set.Select(styles[i]);
            painter.DrawPolygon(pixels[i].points, pixels[i].counts);
        }
        painter.canvas = nullptr;
    });
    image.save(QString::fromStdString(scratch + "styled.png"));

    // The whole layer: the file read object by object, a style text written for each object.
    TstyleLayer layer;
    layer.AddFile(shapefile);
    const av_file::Textent extent = layer.Extent();
    const double metresPerPixel =
        std::max(extent.maxX - extent.minX, extent.maxY - extent.minY) / (kSize - 1);
    size_t drawn = 0;
    layer.onObject = [&drawn](TstyleLayerObject& object, av_file::TvectorFile&) {
        object.styleName = GeneratedStyle(drawn++);
    };
    QImage layerImage(kSize, kSize, QImage::Format_RGB32);
    const double whole = benchtiming::BestSeconds(3, [&] {
        layerImage.fill(Qt::white);
        drawn = 0;
        platform::PainterCanvas canvas(&layerImage);
        layer.Draw(canvas, platform::CanvasRect{0, 0, kSize, kSize}, 4, metresPerPixel, extent.minY,
                   extent.minX);
    });
    layerImage.save(QString::fromStdString(scratch + "layer.png"));

    std::vector<QPainterPath> paths;
    paths.reserve(pixels.size());
    for (const PixelPolygon& polygon : pixels)
        paths.push_back(PathOf(polygon));
    QImage plainImage(kSize, kSize, QImage::Format_RGB32);
    const double plain = benchtiming::BestSeconds(3, [&] {
        plainImage.fill(Qt::white);
        QPainter qpainter(&plainImage);
        qpainter.setPen(QPen(Qt::black, 0));
        for (size_t i = 0; i < paths.size(); ++i) {
            qpainter.setBrush(QColor::fromRgb(static_cast<QRgb>(0xFF000000u | (i * 2654435761u & 0xFFFFFF))));
            qpainter.drawPath(paths[i]);
        }
    });

    double rasterize = 1e300;
    for (int round = 0; round < 3; ++round) {
        const double seconds = RasterizeSeconds(shapefile, scratch + "burnt.tif");
        if (seconds >= 0)
            rasterize = std::min(rasterize, seconds);
    }

    std::printf("%zu polygons, %zu vertices, generated styles, %d x %d image (best of 3)\n", pixels.size(),
                seededpolygons::VertexCount(*polygons), kSize, kSize);
    std::printf("  select only (parse into the painter)  %8.3f s  %10.0f styles/s\n", selecting,
                styles.size() / selecting);
    std::printf("  painter: select + DrawPolygon (ours)  %8.3f s  %10.0f polygons/s\n", ours,
                pixels.size() / ours);
    std::printf("  styled layer from the file (ours)     %8.3f s  %10.0f polygons/s  (%zu drawn)\n", whole,
                drawn / whole, drawn);
    std::printf("  plain QPainter fill + outline         %8.3f s  %10.0f polygons/s\n", plain,
                pixels.size() / plain);
    std::printf("  ratio painter / plain QPainter        %8.2f\n", ours / plain);
    std::printf("  ratio styled layer / plain QPainter   %8.2f\n", whole / plain);
    if (rasterize < 1e300) {
        std::printf("  gdal_rasterize (whole process)        %8.3f s  %10.0f polygons/s\n", rasterize,
                    pixels.size() / rasterize);
        std::printf("  ratio painter / gdal_rasterize        %8.2f\n", ours / rasterize);
        std::printf("  ratio styled layer / gdal_rasterize   %8.2f\n", whole / rasterize);
        // The row's figure is the whole job against the whole peer: the plain QPainter is the
        // lower bound of any painter over this canvas (solid fills only, no file, no style), so
        // no painter can come in under it.
        std::printf("ratio style-set %.2f\n", whole / rasterize);
    } else {
        std::printf("  gdal_rasterize not found or failed (package gdal-bin)\n");
    }
    return 0;
}
