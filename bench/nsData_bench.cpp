// SPDX-License-Identifier: GPL-3.0-or-later
// Combining grids by formula: A-B over two seeded aligned grids of `size` x `size` points
// (default 5000) through `CombineSurfaces`, beside the peer `gdal_calc.py --calc="A-B"` over the
// same grids as ENVI floats. The formula is parsed once; each node only sets two variables and
// evaluates. The best of two runs counts; the last line is `ratio nsData_combine <our time /
// peer time>`.
//   nsData_bench [size]
#include "bench/BestTime.h"
#include "bench/RatioLine.h"
#include "platform/ByteOrder.h"
#include "platform/Process.h"
#include "surface/nsData.h"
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

bool WriteGrid(const std::string& stem, int size, double phase) {
    const auto height = [&](int c, int r) {
        return static_cast<float>(200 + 80 * std::sin(c * 0.003 + phase) * std::cos(r * 0.002));
    };
    nsTer::Tter grid;
    if (!grid.Create(stem + ".ter", 0, 0, kCell, size, size, -999))
        return false;
    for (int r = 0; r < size; ++r)
        for (int c = 0; c < size; ++c)
            grid.WriteCell(c, r, height(c, r));
    if (!grid.Close())
        return false;
    std::ofstream raw(stem + ".raw", std::ios::binary | std::ios::trunc);
    std::vector<uint8_t> row(static_cast<size_t>(size) * 4);
    for (int r = size - 1; r >= 0; --r) {
        for (int c = 0; c < size; ++c)
            platform::WriteF32LE(row.data() + 4 * c, height(c, r));
        raw.write(reinterpret_cast<const char*>(row.data()), static_cast<std::streamsize>(row.size()));
    }
    std::ofstream header(stem + ".hdr", std::ios::trunc);
    header << "ENVI\nsamples = " << size << "\nlines = " << size
           << "\nbands = 1\nheader offset = 0\nfile type = ENVI Standard\ndata type = 4\n"
              "interleave = bsq\nbyte order = 0\n";
    return static_cast<bool>(raw) && static_cast<bool>(header);
}

} // namespace

int main(int argc, char** argv) {
    const int size = argc > 1 ? std::atoi(argv[1]) : 5000;
    const std::string folder = (std::filesystem::temp_directory_path() / "nsData_bench").string();
    std::filesystem::create_directories(folder);
    if (!WriteGrid(folder + "/a", size, 0) || !WriteGrid(folder + "/b", size, 1)) {
        std::fprintf(stderr, "the grids cannot be written in %s\n", folder.c_str());
        return 1;
    }
    const double ours = benchtiming::BestSeconds(2, [&] {
        CombineSurfaces(folder + "/diff.ter", {folder + "/a.ter", folder + "/b.ter"}, size, "A-B", size, kCell, 0, 0);
    });
    std::printf("CombineSurfaces A-B over %d x %d: %.3f s\n", size, size, ours);
    const double peer = benchtiming::BestSeconds(2, [&] {
        std::filesystem::remove(folder + "/diff.tif");
        if (!platform::RunAndRead("gdal_calc.py",
                                  {"-A", folder + "/a.raw", "-B", folder + "/b.raw",
                                   "--outfile=" + folder + "/diff.tif", "--calc=A-B"},
                                  1800000)
                 .has_value())
            std::fprintf(stderr, "the peer failed\n");
    });
    std::printf("gdal_calc.py --calc=A-B: %.3f s\n", peer);
    benchtiming::PrintRatio("nsData_combine", ours, peer);
    std::filesystem::remove_all(folder);
    return 0;
}
