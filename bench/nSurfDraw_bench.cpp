// SPDX-License-Identifier: GPL-3.0-or-later
// Terrain drawn in plan, beside GDAL:
// - nSurfDraw_full: the shared dem.tif (or $TMPDIR/kt-peers/data/dem.tif, or a seeded grid of
//   `size` x `size` made here) wrapped once as a ".ter", drawn whole with global default colours
//   and shadow into a 1920 x 1080 image (`TsurfPlan.Draw`), beside `gdaldem hillshade` and
//   `gdaldem color-relief` of the same grid one after the other.
// - nSurfDraw_window: the same drawing of a window of 1920 x 1080 cells at one cell a pixel,
//   beside the same two peers on that window (cut out beforehand, not timed).
// The best of two runs counts; the closing lines are the ratios (ours / both peers together).
//   nSurfDraw_bench [dem.tif] [size]
#include "bench/BestTime.h"
#include "bench/RatioLine.h"
#include "platform/ByteOrder.h"
#include "platform/Canvas.h"
#include "platform/Process.h"
#include "render/nSurfDraw.h"
#include "surface/nsTer.h"

#include <QGuiApplication>
#include <QImage>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

bool Run(const std::string& tool, const std::vector<std::string>& arguments) {
    return platform::RunAndRead(tool, arguments, 3600000).has_value();
}

bool MakeSeededDem(const std::string& folder, int size, std::string& tif) {
    const std::string raw = folder + "/seeded.raw";
    {
        std::ofstream out(raw, std::ios::binary | std::ios::trunc);
        std::vector<uint8_t> row(static_cast<size_t>(size) * 4);
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x)
                platform::WriteF32LE(row.data() + 4 * x,
                                     static_cast<float>(200 + 80 * std::sin(x * 0.003) * std::cos(y * 0.002)));
            out.write(reinterpret_cast<const char*>(row.data()), static_cast<std::streamsize>(row.size()));
        }
        std::ofstream header(folder + "/seeded.hdr", std::ios::trunc);
        header << "ENVI\nsamples = " << size << "\nlines = " << size
               << "\nbands = 1\nheader offset = 0\nfile type = ENVI Standard\ndata type = 4\n"
                  "interleave = bsq\nbyte order = 0\nmap info = {Arbitrary, 1, 1, 0, "
               << size * 10 << ", 10, 10}\n";
        if (!out || !header)
            return false;
    }
    tif = folder + "/seeded.tif";
    return Run("gdal_translate", {"-q", "-of", "GTiff", raw, tif});
}

int HeaderValue(const std::string& hdr, const std::string& key) {
    std::ifstream in(hdr);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key, 0) == 0)
            return std::atoi(line.substr(line.find('=') + 1).c_str());
    return 0;
}

// The ENVI floats (northern row first) as a ".ter" of 10 m cells from (0, 0), southern row first,
// its height range that of the cells.
bool WrapAsTer(const std::string& raw, const std::string& ter, int columns, int rows) {
    std::ifstream in(raw, std::ios::binary);
    nsTer::Tter grid;
    if (!grid.Create(ter, 0, 0, 10, columns, rows, -9999))
        return false;
    std::vector<uint8_t> row(static_cast<size_t>(columns) * 4);
    for (int r = 0; r < rows; ++r) {
        in.seekg(static_cast<std::streamoff>(rows - 1 - r) * static_cast<std::streamoff>(row.size()));
        in.read(reinterpret_cast<char*>(row.data()), static_cast<std::streamsize>(row.size()));
        for (int c = 0; c < columns; ++c)
            grid.WriteCell(c, r, platform::ReadF32LE(row.data() + 4 * c));
    }
    return in.good() && grid.Close();
}

double DrawPlan(const std::string& ter, double left, double bottom, double right, double top) {
    return benchtiming::BestSeconds(2, [&] {
        QImage image(kWidth, kHeight, QImage::Format_RGB32);
        image.fill(Qt::white);
        platform::PainterCanvas canvas(&image);
        TsurfPlan plan;
        if (!plan.Open(ter))
            return;
        plan.viewLeftX = left;
        plan.viewBottomY = bottom;
        plan.viewRightX = right;
        plan.viewTopY = top;
        plan.metresPerPixel = std::max((right - left) / kWidth, (top - bottom) / kHeight);
        plan.pixelRect = {0, 0, kWidth, kHeight};
        plan.flip = true;
        plan.colourMode = TsurfPlan::kColourGlobalDefault;
        plan.withShadow = true;
        plan.Draw(canvas);
    });
}

double Peers(const std::string& tif, const std::string& folder) {
    const std::string stops = folder + "/stops.txt";
    {
        std::ofstream out(stops);
        out << "-7000 0 0 64\n-2000 128 128 255\n-0.01 240 245 255\n0 0 128 0\n2000 208 188 144\n"
               "4000 192 156 64\n6000 216 208 255\n";
    }
    return benchtiming::BestSeconds(2, [&] {
        std::filesystem::remove(folder + "/shade.tif");
        std::filesystem::remove(folder + "/relief.tif");
        Run("gdaldem", {"hillshade", "-q", "-az", "290", "-alt", "30", tif, folder + "/shade.tif"});
        Run("gdaldem", {"color-relief", "-q", tif, stops, folder + "/relief.tif"});
    });
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const char* tmp = std::getenv("TMPDIR");
    const std::string base = tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
    std::string tif = argc > 1 ? argv[1] : base + "/kt-peers/data/dem.tif";
    const int size = argc > 2 ? std::atoi(argv[2]) : 4000;
    const std::string folder = base + "/nSurfDraw_bench";
    std::filesystem::create_directories(folder);
    benchtiming::ClosingLines closing;
    if (!std::filesystem::exists(tif) && !MakeSeededDem(folder, size, tif)) {
        std::fprintf(stderr, "nSurfDraw_bench: no dem.tif and no seeded grid could be made\n");
        return 1;
    }
    const std::string raw = folder + "/dem.raw";
    const std::string ter = folder + "/dem.ter";
    if (!Run("gdal_translate", {"-q", "-of", "ENVI", tif, raw}))
        return 1;
    const int columns = HeaderValue(folder + "/dem.hdr", "samples");
    const int rows = HeaderValue(folder + "/dem.hdr", "lines");
    if (columns <= 0 || rows <= 0 || !WrapAsTer(raw, ter, columns, rows))
        return 1;

    const double fullOurs = DrawPlan(ter, 0, 0, (columns - 1) * 10.0, (rows - 1) * 10.0);
    const double fullPeer = Peers(tif, folder);
    std::printf("whole grid %d x %d into %d x %d\n", columns, rows, kWidth, kHeight);
    std::printf("ours: TsurfPlan.Draw                   %8.3f s\n", fullOurs);
    std::printf("peer: gdaldem hillshade + color-relief %8.3f s\n", fullPeer);
    closing.Ratio("nSurfDraw_full", fullOurs, fullPeer);

    const int windowColumns = std::min(columns, kWidth);
    const int windowRows = std::min(rows, kHeight);
    const std::string window = folder + "/window.tif";
    if (Run("gdal_translate", {"-q", "-srcwin", "0", "0", std::to_string(windowColumns), std::to_string(windowRows),
                               tif, window})) {
        // The window at the top left of the image is the northern rows of the ".ter".
        const double top = (rows - 1) * 10.0;
        const double windowOurs = DrawPlan(ter, 0, top - windowRows * 10.0, windowColumns * 10.0, top);
        const double windowPeer = Peers(window, folder);
        std::printf("window of %d x %d cells at one cell a pixel\n", windowColumns, windowRows);
        std::printf("ours: TsurfPlan.Draw                   %8.3f s\n", windowOurs);
        std::printf("peer: gdaldem hillshade + color-relief %8.3f s\n", windowPeer);
        closing.Ratio("nSurfDraw_window", windowOurs, windowPeer);
    }
    closing.Print();
    std::filesystem::remove_all(folder);
    return 0;
}
