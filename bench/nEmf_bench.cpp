// SPDX-License-Identifier: GPL-3.0-or-later
// An A0 page (841 x 1189 mm) of tagged polygons recorded into a recording metafile, saved,
// loaded and played onto an image, beside the same polygons drawn straight with QPainter on an
// image of the same size. Prints records per second for recording and for playing, and the
// ratio of the playing time to the straight drawing time.
//
// Then the metafile viewer frame opens the same file in a 1000 x 800 view and renders it at the
// zoom steps 1, 2, 4 and 8 about the view's centre, beside the outside reader on the same file:
// emf2svg-conv once, then rsvg-convert of the picture at each step's size and place in a page of
// the view's size. The last line is the ratio of our time to theirs (below 1: ours is faster).
//   nEmf_bench [polygons]     (default 17000, about 100000 records)
#include "RatioLine.h"
#include "app/nEMFframe.h"
#include "base/nScale.h"
#include "platform/FileSystem.h"
#include "platform/MetafilePlayer.h"
#include "platform/Process.h"
#include "styles/nEmf.h"
#include "styles/nEmfTag.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPolygon>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

double Seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

constexpr double kPageWidthMm = 841;
constexpr double kPageHeightMm = 1189;
constexpr int kImageWidth = 3000; // about 3.6 pixels per millimetre
constexpr int kImageHeight = static_cast<int>(kImageWidth * kPageHeightMm / kPageWidthMm);

struct Shape {
    std::vector<platform::CanvasPoint> points; // tenths of a millimetre
    platform::ColourRef colour;
};

// Hexagons of 2 to 12 mm scattered over the page, from the program's pseudo-random sequence.
std::vector<Shape> Shapes(int count) {
    uint32_t seed = 1;
    auto next = [&](uint32_t below) {
        seed = seed * 134775813u + 1;
        return static_cast<uint32_t>((static_cast<uint64_t>(seed) * below) >> 32);
    };
    std::vector<Shape> shapes(count);
    for (Shape& shape : shapes) {
        const int cx = static_cast<int>(next(8410)), cy = static_cast<int>(next(11890));
        const int radius = 10 + static_cast<int>(next(50));
        for (int corner = 0; corner < 6; ++corner) {
            const double angle = corner * M_PI / 3;
            shape.points.push_back({cx + static_cast<int>(radius * std::cos(angle)),
                                    cy + static_cast<int>(radius * std::sin(angle))});
        }
        shape.colour = platform::RgbColour(static_cast<int>(next(256)), static_cast<int>(next(256)), 128);
    }
    return shapes;
}

// Our viewer against emf2svg-conv and rsvg-convert at four zoom steps; false when the peer is
// missing or fails.
bool ViewerCase(const std::string& path, const std::filesystem::path& folder) {
    const std::string converter = platform::ResolveProgram("emf2svg-conv");
    const std::string rasteriser = platform::ResolveProgram("rsvg-convert");
    if (converter.empty() || rasteriser.empty()) {
        std::printf("viewer: emf2svg-conv or rsvg-convert is not installed, no comparison\n");
        return false;
    }
    constexpr int kViewWidth = 1000, kViewHeight = 800;
    struct Step {
        int sheetLeft, sheetTop, sheetWidth, sheetHeight;
    };
    std::vector<Step> steps;
    TemfFrame frame(nullptr);
    // The scroll bars take one row at the right and at the bottom.
    frame.resize(kViewWidth + ScaledItemHeight(), kViewHeight + ScaledItemHeight());
    auto start = std::chrono::steady_clock::now();
    frame.ShowFile(path);
    if (!frame.HasPicture()) {
        std::fprintf(stderr, "viewer: the frame did not load %s\n", path.c_str());
        return false;
    }
    const auto step = [&] {
        const double zoom = frame.Zoom();
        steps.push_back({static_cast<int>(std::lround(frame.OffsetX() * zoom)),
                         static_cast<int>(std::lround(frame.OffsetY() * zoom)),
                         static_cast<int>(std::lround(frame.PageWidth() * zoom)),
                         static_cast<int>(std::lround(frame.PageHeight() * zoom))});
    };
    step();
    for (int zoomStep = 0; zoomStep < 3; ++zoomStep) {
        frame.ZoomBy(2);
        step();
    }
    const double ours = Seconds(start);

    const std::string svg = (folder / "a0.svg").string();
    const std::string png = (folder / "a0.png").string();
    start = std::chrono::steady_clock::now();
    if (!platform::RunAndRead(converter, {"-i", path, "-o", svg}, 600000)) {
        std::fprintf(stderr, "viewer: emf2svg-conv failed\n");
        return false;
    }
    const double converting = Seconds(start);
    for (const Step& each : steps) {
        if (!platform::RunAndRead(rasteriser,
                                  {"-u", "-w", std::to_string(each.sheetWidth), "-h",
                                   std::to_string(each.sheetHeight), "--page-width",
                                   std::to_string(kViewWidth), "--page-height", std::to_string(kViewHeight),
                                   "--left=" + std::to_string(each.sheetLeft),
                                   "--top=" + std::to_string(each.sheetTop), "-b", "white", svg, "-o", png},
                                  600000)) {
            std::fprintf(stderr, "viewer: rsvg-convert failed\n");
            return false;
        }
    }
    const double theirs = Seconds(start);
    std::printf("viewer:   %.3f s to open and render at zoom 1, 2, 4, 8 in %d x %d pixels\n", ours,
                kViewWidth, kViewHeight);
    std::printf("peer:     %.3f s (emf2svg-conv %.3f s once, rsvg-convert the rest)\n", theirs, converting);
    std::printf("ratio emf-viewer-zoom %.3f\n", ours / theirs);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 17000;
    const std::vector<Shape> shapes = Shapes(count);
    const auto folder =
        std::filesystem::path(platform::SystemTempFolder()) /
        ("emf-bench-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "a0.emf").string();

    auto start = std::chrono::steady_clock::now();
    Temf page;
    page.SetWidthMm(kPageWidthMm);
    page.SetHeightMm(kPageHeightMm);
    TmyCanvas& canvas = page.Canvas();
    canvas.SelectPen(platform::PenSpec{platform::PenStyle::Solid, 0, 0});
    for (size_t i = 0; i < shapes.size(); ++i) {
        const Shape& shape = shapes[i];
        WriteEmfTag(canvas, "id=" + std::to_string(i) + ",box=" + std::to_string(shape.points[3].x) + "," +
                                std::to_string(shape.points[1].y) + "," + std::to_string(shape.points[0].x) +
                                "," + std::to_string(shape.points[4].y));
        canvas.SelectBrush(platform::BrushSpec{platform::BrushStyle::Solid, shape.colour});
        canvas.Polygon(shape.points.data(), static_cast<int>(shape.points.size()));
        WriteEmfTag(canvas, "end");
    }
    const uint32_t records = canvas.RecordCount();
    page.CloseCanvas();
    const double recordSeconds = Seconds(start);

    start = std::chrono::steady_clock::now();
    if (!page.SaveToFile(path)) {
        std::fprintf(stderr, "%s\n", page.FileError().c_str());
        return 1;
    }
    Temf loaded;
    if (!loaded.LoadFromFile(path)) {
        std::fprintf(stderr, "%s\n", loaded.FileError().c_str());
        return 1;
    }
    const double fileSeconds = Seconds(start);
    const uint64_t bytes = platform::StatPath(path).size;

    QImage played(kImageWidth, kImageHeight, QImage::Format_RGB32);
    played.fill(Qt::white);
    start = std::chrono::steady_clock::now();
    {
        platform::PainterCanvas target(&played);
        platform::PlayMetafile(target, loaded.Metafile(),
                               platform::CanvasRect{0, 0, kImageWidth, kImageHeight});
    }
    const double playSeconds = Seconds(start);

    QImage straight(kImageWidth, kImageHeight, QImage::Format_RGB32);
    straight.fill(Qt::white);
    start = std::chrono::steady_clock::now();
    {
        QPainter painter(&straight);
        painter.setTransform(
            QTransform::fromScale(kImageWidth / (kPageWidthMm * 10), kImageHeight / (kPageHeightMm * 10)));
        QPen pen(Qt::black);
        pen.setCosmetic(true);
        painter.setPen(pen);
        QPolygon polygon(6);
        for (const Shape& shape : shapes) {
            for (int corner = 0; corner < 6; ++corner)
                polygon.setPoint(corner, shape.points[corner].x, shape.points[corner].y);
            painter.setBrush(QColor(platform::RedOf(shape.colour), platform::GreenOf(shape.colour),
                                    platform::BlueOf(shape.colour)));
            painter.drawPolygon(polygon, Qt::OddEvenFill);
        }
    }
    const double straightSeconds = Seconds(start);

    std::printf("A0 page, %d tagged polygons: %u records, %.1f MB\n", count, records, bytes / 1e6);
    std::printf("record:   %.3f s, %.0f records/s\n", recordSeconds, records / recordSeconds);
    std::printf("save+load: %.3f s\n", fileSeconds);
    std::printf("play:     %.3f s, %.0f records/s onto %d x %d pixels\n", playSeconds, records / playSeconds,
                kImageWidth, kImageHeight);
    std::printf("QPainter: %.3f s for the same polygons straight\n", straightSeconds);
    std::printf("play / QPainter: %.2f\n", playSeconds / straightSeconds);
    const bool compared = ViewerCase(path, folder);
    benchtiming::PrintRatio("emf-play", playSeconds, straightSeconds);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return compared ? 0 : 1;
}
