// SPDX-License-Identifier: GPL-3.0-or-later
// Thinning and tracing of a scanned line drawing: the polylines of the seeded data (dxfsrc.shp
// of $TMPDIR/kt-peers/data) burnt by `gdal_rasterize` into a 10,000 x 10,000 image, the lines
// thickened to three pixels as a scan shows them, held as a monochrome bitmap.
//   - `Trasvec.Thin` in memory beside scikit-image's `skeletonize` of the same pixels (timed
//     inside its own process, without reading the file), with both skeletons' pixel counts;
//   - `TraceBitmapSegments` of the thinned image into a drawing file, with the share of the
//     segment joining (`Tsegments.Flush`, quadratic within each batch of 10,001 segments).
//   Trasvec_bench [size] [lines.shp]
#include "bench/BestTime.h"
#include "bench/RatioLine.h"
#include "platform/FileSystem.h"
#include "platform/Process.h"
#include "raster/af_Tiff.h"
#include "raster/nbBitmap.h"
#include "vectortools/Trasvec.h"
#include "vectortools/Tsegments.h"

#include <QCoreApplication>
#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <vector>

namespace {

constexpr const char* kPython = "/usr/bin/python3";

// Reads the raw image (one byte a pixel, 1 ink), skeletonizes it and prints "<seconds> <pixels>".
constexpr const char* kSkeletonScript = R"(
import sys, time
import numpy as np
from skimage.morphology import skeletonize
size = int(sys.argv[2])
ink = np.fromfile(sys.argv[1], dtype=np.uint8).reshape(size, size).astype(bool)
start = time.perf_counter()
skeleton = skeletonize(ink)
print(time.perf_counter() - start, int(skeleton.sum()))
)";

int BlackCount(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += (image.pixel(x, y) & 0xFFFFFF) == 0;
    return count;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const int size = argc > 1 ? std::max(64, std::atoi(argv[1])) : 10000;
    const std::string lines = argc > 2 ? argv[2] : platform::SystemTempFolder() + "kt-peers/data/dxfsrc.shp";
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "ktx-trasvec-bench";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const auto in = [&](const char* name) { return (folder / name).string(); };
    if (!std::filesystem::exists(lines) || platform::ResolveProgram("gdal_rasterize").empty()) {
        std::printf("needs %s and gdal_rasterize\n", lines.c_str());
        return 1;
    }
    const std::string burnt = in("burnt.tif");
    if (!platform::RunAndRead("gdal_rasterize",
                              {"-q", "-burn", "1", "-init", "0", "-ot", "Byte", "-ts", std::to_string(size),
                               std::to_string(size), lines, burnt},
                              3600000)) {
        std::printf("gdal_rasterize failed\n");
        return 1;
    }
    af_Tiff::TreadTiff reader;
    reader.Open(burnt);
    if (!reader.IsOpen()) {
        std::printf("cannot read %s\n", burnt.c_str());
        return 1;
    }
    // The burnt lines, one byte a pixel, thickened by a pixel on every side.
    std::vector<uint8_t> ink(static_cast<size_t>(size) * size, 0);
    {
        for (int y = 0; y < size; ++y) {
            const std::span<const uint8_t> row = reader.ReadLine(y);
            if (row.size() < static_cast<size_t>(size))
                break;
            for (int x = 0; x < size; ++x) {
                if (!row[static_cast<size_t>(x)])
                    continue;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        if (x + dx >= 0 && x + dx < size && y + dy >= 0 && y + dy < size)
                            ink[static_cast<size_t>(y + dy) * size + (x + dx)] = 1;
            }
        }
    }
    reader.Close();
    QImage scan(size, size, QImage::Format_Mono);
    scan.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    scan.fill(1);
    for (int y = 0; y < size; ++y) {
        uchar* line = scan.scanLine(y);
        for (int x = 0; x < size; ++x)
            if (ink[static_cast<size_t>(y) * size + x])
                line[x >> 3] &= static_cast<uchar>(~(0x80 >> (x & 7)));
    }
    const std::string raw = in("ink.raw");
    std::ofstream(raw, std::ios::binary)
        .write(reinterpret_cast<const char*>(ink.data()), static_cast<std::streamsize>(ink.size()));
    ink = {};
    std::printf("%d x %d pixels, %d black\n", size, size, BlackCount(scan));

    Trasvec bitmap;
    double thinning = 1e300;
    for (int round = 0; round < 2; ++round) {
        static_cast<QImage&>(bitmap) = scan.copy();
        thinning = std::min(thinning, benchtiming::BestSeconds(1, [&] { bitmap.Thin(); }));
    }
    std::printf("  Trasvec.Thin                 %8.3f s  %d pixels left\n", thinning, BlackCount(bitmap));

    const double joinBefore = Tsegments::JoinSeconds();
    const double tracing =
        benchtiming::BestSeconds(1, [&] { TraceBitmapSegments(bitmap, in("lines.dra"), 0, size, 1); });
    const double joining = Tsegments::JoinSeconds() - joinBefore;
    std::printf("  TraceBitmapSegments          %8.3f s  of which Tsegments.Flush joining %.3f s (%.0f%%)\n",
                tracing, joining, tracing > 0 ? joining / tracing * 100 : 0);

    benchtiming::ClosingLines closing;
    if (platform::ResolveProgram(kPython).empty()) {
        std::printf("  skeletonize: %s not installed\n", kPython);
    } else {
        const auto answer =
            platform::RunAndRead(kPython, {"-c", kSkeletonScript, raw, std::to_string(size)}, 3600000);
        double peer = 0;
        long long pixels = 0;
        if (!answer || std::sscanf(answer->c_str(), "%lf %lld", &peer, &pixels) != 2) {
            std::printf("  skeletonize failed (python3-skimage installed?)\n");
        } else {
            std::printf("  skimage skeletonize          %8.3f s  %lld pixels left\n", peer, pixels);
            closing.Ratio("raster-thin", thinning, peer);
        }
    }
    std::filesystem::remove_all(folder);
    closing.Print();
    return 0;
}
