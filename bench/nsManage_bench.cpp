// SPDX-License-Identifier: GPL-3.0-or-later
// Merging tiles into one grid: four seeded tiles of `size` x `size` points at cell 10 (default
// 2000) are written as ".ter" grids and, for the peer, as ENVI floats; `MergeSurfaces` joins
// them into one grid of 2 size x 2 size points at the same cell, beside the peer
// `gdalbuildvrt` + `gdalwarp -r cubic` over the same tiles and window. The best of two runs
// counts; the last line is `ratio nsManage_merge <our time / peer time>`.
//   nsManage_bench [size]
#include "bench/BestTime.h"
#include "bench/RatioLine.h"
#include "platform/ByteOrder.h"
#include "platform/Process.h"
#include "surface/nsManage.h"
#include "surface/nsTer.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr double kCell = 10;

float Height(double x, double y) {
    return static_cast<float>(200 + 80 * std::sin(x * 0.0003) * std::cos(y * 0.0002));
}

// One tile from (x0, y0): a ".ter" and an ENVI file of cell centres on the same points.
bool WriteTile(const std::string& stem, double x0, double y0, int size) {
    nsTer::Tter grid;
    if (!grid.Create(stem + ".ter", x0, y0, kCell, size, size, -999))
        return false;
    for (int r = 0; r < size; ++r)
        for (int c = 0; c < size; ++c)
            grid.WriteCell(c, r, Height(x0 + c * kCell, y0 + r * kCell));
    if (!grid.Close())
        return false;
    std::ofstream raw(stem + ".raw", std::ios::binary | std::ios::trunc);
    std::vector<uint8_t> row(static_cast<size_t>(size) * 4);
    for (int r = size - 1; r >= 0; --r) {
        for (int c = 0; c < size; ++c)
            platform::WriteF32LE(row.data() + 4 * c, Height(x0 + c * kCell, y0 + r * kCell));
        raw.write(reinterpret_cast<const char*>(row.data()), static_cast<std::streamsize>(row.size()));
    }
    std::ofstream header(stem + ".hdr", std::ios::trunc);
    header << "ENVI\nsamples = " << size << "\nlines = " << size
           << "\nbands = 1\nheader offset = 0\nfile type = ENVI Standard\ndata type = 4\n"
              "interleave = bsq\nbyte order = 0\nmap info = {Arbitrary, 1, 1, "
           << x0 - kCell / 2 << ", " << y0 + (size - 0.5) * kCell << ", " << kCell << ", " << kCell << "}\n";
    return static_cast<bool>(raw) && static_cast<bool>(header);
}

} // namespace

int main(int argc, char** argv) {
    const int size = argc > 1 ? std::atoi(argv[1]) : 2000;
    const std::string folder = (std::filesystem::temp_directory_path() / "nsManage_bench").string();
    std::filesystem::create_directories(folder);
    std::vector<std::string> ters, raws;
    for (int k = 0; k < 4; ++k) {
        const std::string stem = folder + "/tile" + std::to_string(k);
        if (!WriteTile(stem, (k % 2) * size * kCell, (k / 2) * size * kCell, size)) {
            std::fprintf(stderr, "the tiles cannot be written in %s\n", folder.c_str());
            return 1;
        }
        ters.push_back(stem + ".ter");
        raws.push_back(stem + ".raw");
    }
    const int merged = 2 * size;
    const double ours = benchtiming::BestSeconds(2, [&] {
        MergeSurfaces(ters, folder + "/merged.ter", merged, merged, -999, kCell, 0, 0);
    });
    std::printf("MergeSurfaces: 4 tiles of %d x %d into %d x %d: %.3f s\n", size, size, merged, merged, ours);

    std::vector<std::string> vrt = {"-q", folder + "/mosaic.vrt"};
    // GDAL's last source wins: the list reversed gives the same precedence.
    vrt.insert(vrt.end(), raws.rbegin(), raws.rend());
    const std::string extent = std::to_string(merged * kCell);
    const double peer = benchtiming::BestSeconds(2, [&] {
        std::filesystem::remove(folder + "/warped.tif");
        if (!platform::RunAndRead("gdalbuildvrt", vrt, 1800000).has_value() ||
            !platform::RunAndRead("gdalwarp",
                                  {"-q", "-r", "cubic", "-te", std::to_string(-kCell / 2), std::to_string(-kCell / 2),
                                   std::to_string(merged * kCell - kCell / 2), std::to_string(merged * kCell - kCell / 2),
                                   "-tr", std::to_string(kCell), std::to_string(kCell), folder + "/mosaic.vrt",
                                   folder + "/warped.tif"},
                                  1800000)
                 .has_value())
            std::fprintf(stderr, "the peer failed\n");
    });
    std::printf("gdalbuildvrt + gdalwarp -r cubic (%s m square): %.3f s\n", extent.c_str(), peer);
    benchtiming::PrintRatio("nsManage_merge", ours, peer);
    std::filesystem::remove_all(folder);
    return 0;
}
