// SPDX-License-Identifier: GPL-3.0-or-later
// Reading foreign terrain grids through the surface object, beside GDAL:
// - arcgrid-read: the shared dem_quarter.asc (5000 x 5000, 2 decimals; given, or
//   $TMPDIR/kt-peers/data/dem_quarter.asc, or else a seeded grid of `size` x `size` made here)
//   opened through `Tsurface` and its range scanned, beside `gdal_translate -of GTiff` of the same
//   file (parse and write).
// - srtm-scan, idrisi-scan: a seeded 3601 x 3601 SRTM tile and a real Idrisi raster of the same
//   size, every cell read through `Tsurface`, beside `gdal_translate -of ENVI` of the same file.
// The best of two runs counts; the closing lines are the ratios (ours / peer).
//   nsArcGrid_bench [dem_quarter.asc] [size]
#include "bench/BestTime.h"
#include "bench/RatioLine.h"
#include "platform/ByteOrder.h"
#include "platform/Process.h"
#include "surface/nSurface.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

bool RunPeer(const std::vector<std::string>& arguments) {
    return platform::RunAndRead("gdal_translate", arguments, 3600000).has_value();
}

double Seeded(int x, int y) {
    return 200 + 80 * std::sin(x * 0.003) * std::cos(y * 0.002);
}

bool MakeSeededAsc(const std::string& path, int size) {
    std::ofstream out(path, std::ios::trunc);
    out << "ncols " << size << "\nnrows " << size << "\nxllcorner 0\nyllcorner 0\ncellsize 10\n"
        << "NODATA_value -9999\n";
    char buffer[32];
    for (int y = 0; y < size; ++y) {
        std::string line;
        for (int x = 0; x < size; ++x) {
            std::snprintf(buffer, sizeof buffer, "%s%.2f", x ? " " : "", Seeded(x, y));
            line += buffer;
        }
        out << line << "\n";
    }
    return static_cast<bool>(out);
}

bool MakeSeededTile(const std::string& path, int size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    std::vector<uint8_t> row(static_cast<size_t>(size) * 2);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const auto code = static_cast<uint16_t>(static_cast<int16_t>(std::lround(Seeded(x, y))));
            row[2 * x] = static_cast<uint8_t>(code >> 8);
            row[2 * x + 1] = static_cast<uint8_t>(code);
        }
        out.write(reinterpret_cast<const char*>(row.data()), static_cast<std::streamsize>(row.size()));
    }
    return static_cast<bool>(out);
}

bool MakeRaster(const std::string& path, int size) {
    Tsurface surface;
    if (!surface.CreateGrid(path, size, 0, 0, 10, 10, size, -999))
        return false;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            surface.SetCellValue(x, y, Seeded(x, y));
    return surface.Close();
}

// Every cell once, in row order; the sum keeps the reads from being dropped.
double ScanAll(const std::string& path, int32_t type) {
    Tsurface surface;
    surface.forcedType = type;
    if (!surface.Open(path))
        return 0;
    double sum = 0;
    for (int32_t row = 0; row < surface.Rows(); ++row)
        for (int32_t column = 0; column < surface.Columns(); ++column)
            sum += surface.CellValue(column, row);
    return sum;
}

} // namespace

int main(int argc, char** argv) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "kt-bench-arcgrid";
    std::filesystem::create_directories(folder);
    std::string asc = argc > 1 ? argv[1] : "";
    const int size = argc > 2 ? std::atoi(argv[2]) : 5000;
    if (asc.empty()) {
        const std::filesystem::path shared =
            std::filesystem::temp_directory_path() / "kt-peers/data/dem_quarter.asc";
        asc = std::filesystem::exists(shared) ? shared.string() : (folder / "seeded.asc").string();
        if (!std::filesystem::exists(asc) && !MakeSeededAsc(asc, size)) {
            std::fprintf(stderr, "cannot make %s\n", asc.c_str());
            return 1;
        }
    }
    benchtiming::ClosingLines closing;

    double range = 0;
    const double ours = benchtiming::BestSeconds(2, [&] {
        Tsurface surface;
        surface.forcedType = Tsurface::kTypeArcAsc;
        if (surface.Open(asc)) {
            surface.ScanRange();
            range = surface.ZMax() - surface.ZMin();
        }
    });
    const std::string tif = (folder / "peer.tif").string();
    const double peer = benchtiming::BestSeconds(2, [&] { RunPeer({"-q", "-of", "GTiff", asc, tif}); });
    std::printf("arcgrid-read: %s, range %.2f, ours %.3f s, gdal_translate %.3f s\n", asc.c_str(), range,
                ours, peer);
    closing.Ratio("arcgrid-read", ours, peer);

    const std::string tile = (folder / "N45E007.hgt").string();
    const std::string raster = (folder / "seeded.rst").string();
    const int tileSize = 3601;
    if (MakeSeededTile(tile, tileSize) && MakeRaster(raster, tileSize)) {
        const struct {
            const char* row;
            std::string path;
            int32_t type;
        } scans[] = {{"srtm-scan", tile, Tsurface::kTypeSrtm}, {"idrisi-scan", raster, Tsurface::kTypeRst}};
        for (const auto& scan : scans) {
            double sum = 0;
            const double scanOurs = benchtiming::BestSeconds(2, [&] { sum = ScanAll(scan.path, scan.type); });
            const std::string envi = (folder / "peer.envi").string();
            const double scanPeer = benchtiming::BestSeconds(2, [&] {
                RunPeer({"-q", "-of", "ENVI", scan.path, envi});
            });
            std::printf("%s: sum %.0f, ours %.3f s, gdal_translate %.3f s\n", scan.row, sum, scanOurs,
                        scanPeer);
            closing.Ratio(scan.row, scanOurs, scanPeer);
        }
    }
    closing.Print();
    std::filesystem::remove_all(folder);
    return 0;
}
