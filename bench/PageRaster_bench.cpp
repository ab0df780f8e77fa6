// SPDX-License-Identifier: GPL-3.0-or-later
// An A0 page (841 x 1189 mm) of the seeded polygons at 10 pixels per millimetre (8410 x 11890
// pixels, 24 bits) written as a TIFF by the band writer, beside rsvg-convert of our SVG of the
// same page at the same pixel size; and, for the write alone, gdal_translate copying an
// equivalent GeoTIFF. Our write runs in a child process so that its peak memory is its own: it
// must stay within the band budget (40 MiB) plus 10 %, over what the program holds before.
//   PageRaster_bench [polygons.shp]   (else $KTX_BENCH_DATA/polygons.shp, else the data folder)
#include "BestTime.h"
#include "ChildPeak.h"
#include "RatioLine.h"
#include "SeededPolygons.h"
#include "base/bbase.h"
#include "layout/nPrnRaster.h"
#include "layout/nSvg.h"
#include "platform/Process.h"
#include "styles/nEmf.h"

#include <QApplication>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// kWidth is kPageWidthMm times 10, and the fit further down repeats that 10 as a literal, so a
// change of resolution has to touch all of them together.
constexpr double kPageWidthMm = 841;
constexpr double kPageHeightMm = 1189;
constexpr int kWidth = 8410;

// Linux gives ru_maxrss in KiB, hence the factor 1024. It is a high-water mark: memory freed
// earlier still counts.
double OwnPeakBytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) * 1024.0;
}

double RunSeconds(const std::string& program, const std::vector<std::string>& arguments) {
    return benchtiming::BestSeconds(1, [&] { platform::RunToEnd(program, arguments, 600000); });
}

} // namespace

int main(int argc, char** argv) {
    // The final 0 keeps a platform the caller has already set. This has to come before
    // QApplication, which picks its platform when constructed.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    std::string shapes = argc > 1 ? argv[1] : "";
    if (shapes.empty()) {
        const char* folder = std::getenv("KTX_BENCH_DATA");
        const char* temp = std::getenv("TMPDIR");
        shapes = folder ? std::string(folder) + "/polygons.shp"
                        : std::string(temp ? temp : "/tmp") + "/kt-peers/data/polygons.shp";
    }
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "ktx-page-raster-bench";
    std::filesystem::create_directories(folder);
    const std::string scratch = folder.string() + "/";
    SetTempFolder(scratch);
    // Load goes through ogr2ogr, so a missing tool ends the run here just as an unreadable
    // shapefile does.
    const auto polygons = seededpolygons::Load(shapes, scratch);
    if (!polygons || polygons->empty()) {
        std::fprintf(stderr, "PageRaster_bench: %s cannot be read (make the benchmark data first)\n",
                     shapes.c_str());
        return 1;
    }

    // The page: every polygon scaled into the sheet, one layer of drawing.
    double xmin = 1e300, ymin = 1e300, xmax = -1e300, ymax = -1e300;
    // Only the outer ring, front(), is measured and later drawn; holes are left out. Load gives
    // every polygon at least one ring, so front() exists.
    for (const TpolyXyValues& polygon : *polygons)
        for (const TxyRec& point : polygon.front()) {
            xmin = std::min(xmin, point.x);
            ymin = std::min(ymin, point.y);
            xmax = std::max(xmax, point.x);
            ymax = std::max(ymax, point.y);
        }
    // The smaller of the two factors fits both directions and keeps the proportions. Data 1000 x
    // 1000 units gives min(8.41, 11.89) = 8.41, filling the width and 8410 of the 11890 rows.
    const double scale = std::min(kPageWidthMm * 10 / (xmax - xmin), kPageHeightMm * 10 / (ymax - ymin));
    const std::string page = scratch + "page.emf";
    {
        Temf emf;
        emf.SetWidthMm(kPageWidthMm);
        emf.SetHeightMm(kPageHeightMm);
        TmyCanvas& canvas = emf.Canvas();
        canvas.SelectBrush(
            platform::BrushSpec{platform::BrushStyle::Solid, platform::RgbColour(180, 220, 160)});
        std::vector<platform::CanvasPoint> points;
        for (const TpolyXyValues& polygon : *polygons) {
            points.clear();
            // Canvas y grows downwards while map y grows upwards, so y is measured from ymax: with
            // ymax 1000 and scale 8.41, a point at y 900 lands on row 841.
            for (const TxyRec& point : polygon.front())
                points.push_back(
                    {static_cast<int>((point.x - xmin) * scale), static_cast<int>((ymax - point.y) * scale)});
            canvas.Polygon(points.data(), static_cast<int>(points.size()));
        }
        emf.CloseCanvas();
        if (!emf.SaveToFile(page)) {
            std::fprintf(stderr, "PageRaster_bench: %s\n", emf.FileError().c_str());
            return 1;
        }
    }

    // Read before the child starts, so that subtracting it from the child's peak leaves what the
    // write itself adds.
    const double before = OwnPeakBytes();
    // The child loads the drawing from disk itself, so both its time and its peak include the
    // loading as well as the drawing and writing.
    const auto [ourSeconds, ourPeak] = benchtiming::InChild([&] {
        Temf emf;
        std::string message;
        if (!emf.LoadFromFile(page) || WriteLargeBitmap(scratch + "page.tif", 24, kWidth, 0.1, 0, 0, emf,
                                                        message) != TlargeBitmap::Written)
            std::fprintf(stderr, "PageRaster_bench: %s\n", message.c_str());
    });
    std::printf("our TIFF of %d pixels wide: %.3f s, peak %.1f MiB (program before: %.1f MiB)\n", kWidth,
                ourSeconds, ourPeak / 1048576, before / 1048576);
    // 44 MiB, or 46,137,344 bytes. The verdict is only printed and does not alter the exit code.
    const double budget = 40 * 1.1 * 1048576;
    std::printf("band budget held: %s\n", ourPeak - before <= budget ? "yes" : "no");

    // The SVG is made from the same saved drawing and outside any timing, so the peer is charged
    // only for reading and rendering it.
    Tsvg svg;
    svg.Create(page);
    svg.Write();
    svg.SaveAs(scratch + "page.svg");
    benchtiming::ClosingLines closing;
    const std::string rsvg = platform::ResolveProgram("rsvg-convert");
    if (!rsvg.empty()) {
        // The peer's time includes compressing a PNG, whereas ours ends in a TIFF.
        const double peer = RunSeconds(
            rsvg, {"-w", std::to_string(kWidth), "-o", scratch + "page.png", scratch + "page.svg"});
        std::printf("rsvg-convert of the same page: %.3f s\n", peer);
        closing.Ratio("PageRaster_vs_rsvg", ourSeconds, peer);
    }
    const std::string translate = platform::ResolveProgram("gdal_translate");
    if (!translate.empty()) {
        // The corners give square pixels of 0.01 units: 84.1 / 8410 and 118.9 / 11890. The source
        // is the TIFF our child wrote, so this has to follow that run.
        const double peer =
            RunSeconds(translate, {"-q", "-of", "GTiff", "-a_srs", "EPSG:32630", "-a_ullr", "0", "118.9",
                                   "84.1", "0", scratch + "page.tif", scratch + "gdal.tif"});
        std::printf("gdal_translate of an equivalent GeoTIFF: %.3f s\n", peer);
        closing.Ratio("PageRaster_vs_gdal_translate", ourSeconds, peer);
    }
    closing.Print();
    std::filesystem::remove_all(folder);
    return 0;
}
