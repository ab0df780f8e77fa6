// SPDX-License-Identifier: GPL-3.0-or-later
// Cell access of ".ter" grids: the shared dem.tif (10,000 x 10,000 Float32; given, or
// $TMPDIR/kt-peers/data/dem.tif, or else a seeded grid of `size` x `size` made here) is written
// raw by `gdal_translate -of ENVI` and wrapped once in a ".ter" header and trailer. Then every
// cell is read in row order through `Tter.ReadCell` and written through `Tter.WriteCell` into a
// new grid, beside the peer `gdal_translate -of ENVI dem.tif`, which reads and writes the same
// bytes. The best of two runs counts; the last line is `ratio nsTer_copy <our time / peer time>`.
//   nsTer_bench [dem.tif] [size]
#include "bench/BestTime.h"
#include "platform/ByteOrder.h"
#include "platform/Process.h"
#include "surface/nsTer.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

bool RunPeer(const std::vector<std::string>& arguments) {
    return platform::RunAndRead("gdal_translate", arguments, 1800000).has_value();
}

// A seeded smooth terrain as ENVI floats with its header, turned into a GeoTIFF by the peer.
bool MakeSeededDem(const std::string& folder, int size, std::string& tif) {
    const std::string raw = folder + "/seeded.raw";
    {
        std::ofstream out(raw, std::ios::binary | std::ios::trunc);
        std::vector<uint8_t> row(static_cast<size_t>(size) * 4);
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x)
                platform::WriteF32LE(
                    row.data() + 4 * x,
                    static_cast<float>(200 + 80 * std::sin(x * 0.003) * std::cos(y * 0.002) + (x ^ y) % 7));
            out.write(reinterpret_cast<const char*>(row.data()), static_cast<std::streamsize>(row.size()));
        }
        std::ofstream header(folder + "/seeded.hdr", std::ios::trunc);
        header << "ENVI\nsamples = " << size << "\nlines = " << size
               << "\nbands = 1\nheader offset = 0\nfile type = ENVI Standard\ndata type = 4\n"
                  "interleave = bsq\nbyte order = 0\n";
        if (!out || !header)
            return false;
    }
    tif = folder + "/seeded.tif";
    return RunPeer({"-q", "-of", "GTiff", raw, tif});
}

// The ENVI floats (northern row first) as a ".ter" grid (southern row first).
bool WrapAsTer(const std::string& raw, const std::string& ter, int columns, int rows) {
    std::ifstream in(raw, std::ios::binary);
    std::ofstream out(ter, std::ios::binary | std::ios::trunc);
    nsTer::TterHeader header;
    header.cellWidth = header.cellHeight = 10;
    header.columns = columns;
    header.rows = rows;
    uint8_t bytes[nsTer::kHeaderSize];
    header.Serialize(bytes);
    out.write(reinterpret_cast<const char*>(bytes), sizeof bytes);
    std::vector<char> row(static_cast<size_t>(columns) * 4);
    for (int r = 0; r < rows; ++r) {
        in.seekg(static_cast<std::streamoff>(rows - 1 - r) * static_cast<std::streamoff>(row.size()));
        in.read(row.data(), static_cast<std::streamsize>(row.size()));
        out.write(row.data(), static_cast<std::streamsize>(row.size()));
    }
    uint8_t trailer[8];
    platform::WriteI32LE(trailer, 8);
    platform::WriteF32LE(trailer + 4, -9999);
    out.write(reinterpret_cast<const char*>(trailer), 8);
    return in.good() && out.good();
}

// The size ENVI's header gives ("samples = n", "lines = n").
int HeaderValue(const std::string& hdr, const std::string& key) {
    std::ifstream in(hdr);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0)
            return std::atoi(line.substr(line.find('=') + 1).c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const char* tmp = std::getenv("TMPDIR");
    const std::string base = tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
    std::string dem = argc > 1 ? argv[1] : base + "/kt-peers/data/dem.tif";
    const int size = argc > 2 ? std::atoi(argv[2]) : 4000;
    const std::string folder = base + "/nsTer_bench";
    std::filesystem::create_directories(folder);
    if (!std::filesystem::exists(dem) && !MakeSeededDem(folder, size, dem)) {
        std::fprintf(stderr, "nsTer_bench: no dem.tif and no seeded grid could be made\n");
        return 1;
    }
    const std::string raw = folder + "/dem.raw";
    const std::string ter = folder + "/dem.ter";
    const std::string copy = folder + "/copy.ter";
    if (!RunPeer({"-q", "-of", "ENVI", dem, raw})) {
        std::fprintf(stderr, "nsTer_bench: gdal_translate failed on %s\n", dem.c_str());
        return 1;
    }
    const int columns = HeaderValue(folder + "/dem.hdr", "samples");
    const int rows = HeaderValue(folder + "/dem.hdr", "lines");
    if (columns <= 0 || rows <= 0 || !WrapAsTer(raw, ter, columns, rows)) {
        std::fprintf(stderr, "nsTer_bench: the grid could not be wrapped\n");
        return 1;
    }
    bool ok = true;
    double checksum = 0;
    const double ours = benchtiming::BestSeconds(2, [&] {
        nsTer::Tter source;
        nsTer::Tter target;
        ok = source.Open(ter) && target.Create(copy, 0, 0, 10, columns, rows, -9999) && ok;
        double value = 0;
        checksum = 0;
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) {
                source.ReadCell(value, c, r);
                target.WriteCell(c, r, value);
                checksum += value;
            }
        ok = target.Close() && ok;
    });
    const double peer = benchtiming::BestSeconds(2, [&] {
        ok = RunPeer({"-q", "-of", "ENVI", dem, folder + "/peer.raw"}) && ok;
    });
    const double megacells = static_cast<double>(columns) * rows / 1e6;
    std::printf("grid %d x %d (%s), checksum %.6g%s\n", columns, rows, dem.c_str(), checksum,
                ok ? "" : " (a run failed)");
    std::printf("ours: read and write every cell   %7.3f s  %8.1f Mcells/s\n", ours, megacells / ours);
    std::printf("peer: gdal_translate -of ENVI     %7.3f s  %8.1f Mcells/s\n", peer, megacells / peer);
    std::printf("ratio nsTer_copy %.3f\n", ours / peer);
    std::filesystem::remove_all(folder);
    return ok ? 0 : 1;
}
