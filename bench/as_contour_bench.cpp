// SPDX-License-Identifier: GPL-3.0-or-later
// Contour tracing of a ".ter" grid at 10 m: the shared dem.tif (10,000 x 10,000 Float32; given,
// or $TMPDIR/kt-peers/data/dem.tif, or else a seeded grid of `size` x `size` made here) is
// written raw by `gdal_translate -of ENVI` and wrapped once in a ".ter" header and trailer. Then
// `TterContours.RunInterval(10)` with its save, and `SaveTerrainAsContours` at resolution 1, are
// timed beside the peer `gdal_contour -i 10 dem.tif`. The best of two runs counts; the last lines
// are `ratio as_contour_interval ...` and `ratio as_contour_terrain ...`.
//   as_contour_bench [dem.tif] [size]
#include "base/bbase.h"
#include "bench/BestTime.h"
#include "bench/RatioLine.h"
#include "platform/ByteOrder.h"
#include "platform/Process.h"
#include "surface/as_contour.h"
#include "surface/npTer.h"
#include "surface/nsTer.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The tool's output is dropped; success means only that RunAndRead returned a value, and every
// failure check on a tool in main rests on that.
bool RunTool(const std::string& tool, const std::vector<std::string>& arguments) {
    return platform::RunAndRead(tool, arguments, 1800000).has_value();
}

// A seeded smooth terrain as ENVI floats with its header, turned into a GeoTIFF by the peer.
bool MakeSeededDem(const std::string& folder, int size, std::string& tif) {
    const std::string raw = folder + "/seeded.raw";
    {
        // The block closes both streams before gdal_translate opens the files; otherwise bytes
        // still buffered could be missing from what it reads.
        std::ofstream out(raw, std::ios::binary | std::ios::trunc);
        std::vector<uint8_t> row(static_cast<size_t>(size) * 4);
        for (int y = 0; y < size; ++y) {
            // Heights stay within 200 ± 83, so from 117 to 283, and contours at a step of 10 can
            // only fall on the levels 120 to 280. At x = 0, y = 0 both sines are 0 and the height
            // is exactly 200.
            for (int x = 0; x < size; ++x)
                platform::WriteF32LE(row.data() + 4 * x,
                                     static_cast<float>(200 + 80 * std::sin(x * 0.003) * std::cos(y * 0.002) +
                                                        3 * std::sin(x * 0.05 + y * 0.07)));
            out.write(reinterpret_cast<const char*>(row.data()), static_cast<std::streamsize>(row.size()));
        }
        std::ofstream header(folder + "/seeded.hdr", std::ios::trunc);
        // Data type 4 is a 32-bit float and byte order 0 little-endian, matching what WriteF32LE
        // put in the rows. The ENVI driver finds this header by the raw file's stem, so the two
        // names must stay paired.
        header << "ENVI\nsamples = " << size << "\nlines = " << size
               << "\nbands = 1\nheader offset = 0\nfile type = ENVI Standard\ndata type = 4\n"
                  "interleave = bsq\nbyte order = 0\n";
        if (!out || !header)
            return false;
    }
    // This replaces the caller's path, so main goes on with the seeded file as its dem, for the
    // peer as well.
    tif = folder + "/seeded.tif";
    return RunTool("gdal_translate", {"-q", "-of", "GTiff", raw, tif});
}

// The ENVI floats (northern row first) as a ".ter" grid of 10 m cells (southern row first).
bool WrapAsTer(const std::string& raw, const std::string& ter, int columns, int rows) {
    std::ifstream in(raw, std::ios::binary);
    std::ofstream out(ter, std::ios::binary | std::ios::trunc);
    nsTer::TterHeader header;
    header.cellWidth = header.cellHeight = 10;
    header.columns = columns;
    header.rows = rows;
    float lowest = 1e30f, highest = -1e30f;
    std::vector<char> row(static_cast<size_t>(columns) * 4);
    uint8_t bytes[nsTer::kHeaderSize];
    // Only reserves the header's room: the lowest and highest heights are known after the last
    // row, and the finished header is then written over these bytes.
    out.write(reinterpret_cast<const char*>(bytes), sizeof bytes);
    for (int r = 0; r < rows; ++r) {
        // Row r of the output is row rows - 1 - r of the input. With 3 rows of 4 columns (16 bytes
        // each), r = 0 seeks to byte 32, the last row. The factors are widened first so that the
        // offset of a large grid does not overflow an int.
        in.seekg(static_cast<std::streamoff>(rows - 1 - r) * static_cast<std::streamoff>(row.size()));
        in.read(row.data(), static_cast<std::streamsize>(row.size()));
        for (int c = 0; c < columns; ++c) {
            const float value = platform::ReadF32LE(reinterpret_cast<const uint8_t*>(row.data()) + 4 * c);
            // Cells of -9999, the value also stored in the trailer, stay out of the minimum and
            // maximum but are still copied with their row.
            if (value != -9999) {
                lowest = std::min(lowest, value);
                highest = std::max(highest, value);
            }
        }
        out.write(row.data(), static_cast<std::streamsize>(row.size()));
    }
    uint8_t trailer[8];
    platform::WriteI32LE(trailer, 8);
    platform::WriteF32LE(trailer + 4, -9999);
    out.write(reinterpret_cast<const char*>(trailer), 8);
    header.minimum = lowest;
    header.maximum = highest;
    header.Serialize(bytes);
    // The stream is still open, so going back to the start overwrites the reserved header alone
    // and leaves the rows and trailer as they are.
    out.seekp(0);
    out.write(reinterpret_cast<const char*>(bytes), sizeof bytes);
    // A short read leaves the input stream failed for good, since later seeks do not clear that
    // state; a raw file with too few bytes for columns x rows is therefore reported here.
    return in.good() && out.good();
}

// Takes the number after '=' on the first line that starts with the key: "samples = 4000" gives
// 4000. A missing file, a missing key or text that is no number gives 0, which main rejects as a
// size.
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
    const std::string folder = base + "/as_contour_bench";
    std::filesystem::create_directories(folder + "/temp");
    SetTempFolder(folder + "/temp/");
    // The seeded grid is made only when the dem does not exist, so the size argument has no effect
    // on a file that is there.
    if (!std::filesystem::exists(dem) && !MakeSeededDem(folder, size, dem)) {
        std::fprintf(stderr, "as_contour_bench: no dem.tif and no seeded grid could be made\n");
        return 1;
    }
    const std::string raw = folder + "/dem.raw";
    const std::string ter = folder + "/dem.ter";
    if (!RunTool("gdal_translate", {"-q", "-of", "ENVI", dem, raw})) {
        std::fprintf(stderr, "as_contour_bench: gdal_translate failed on %s\n", dem.c_str());
        return 1;
    }
    const int columns = HeaderValue(folder + "/dem.hdr", "samples");
    const int rows = HeaderValue(folder + "/dem.hdr", "lines");
    std::filesystem::remove(raw + ".aux.xml");
    if (columns <= 0 || rows <= 0 || !WrapAsTer(raw, ter, columns, rows)) {
        std::fprintf(stderr, "as_contour_bench: the grid could not be wrapped\n");
        return 1;
    }
    // The rows now live in the ".ter" file, and the peer reads the dem itself. For 10,000 x 10,000
    // cells this frees 400 MB before the timing starts.
    std::filesystem::remove(raw);
    bool ok = true;
    int64_t lines = 0;
    // Each run builds its own TterContours, so constructing it, tracing and saving all count. The
    // call stands before "&& ok" so that it runs even after a failure, while one failure keeps ok
    // false.
    const double interval = benchtiming::BestSeconds(2, [&] {
        TterContours contours(ter);
        contours.RunInterval(10);
        lines = contours.LinesWritten();
        ok = contours.SaveAs(folder + "/interval.dra") && ok;
    });
    const double terrain = benchtiming::BestSeconds(2, [&] {
        ok = npTer::SaveTerrainAsContours(ter, folder + "/terrain.dra", 1, false, 1e8, -1e8, 10) == 1 && ok;
    });
    // The former output is removed so that each run starts alike; the removal is part of the
    // peer's time.
    const double peer = benchtiming::BestSeconds(2, [&] {
        std::filesystem::remove_all(folder + "/peer");
        ok = RunTool("gdal_contour", {"-q", "-i", "10", dem, folder + "/peer"}) && ok;
    });
    std::printf("grid %d x %d (%s), %lld lines at 10 m%s\n", columns, rows, dem.c_str(),
                static_cast<long long>(lines), ok ? "" : " (a run failed)");
    std::printf("ours: TterContours.RunInterval(10) and save   %7.3f s\n", interval);
    std::printf("ours: SaveTerrainAsContours, resolution 1     %7.3f s\n", terrain);
    std::printf("peer: gdal_contour -i 10                      %7.3f s\n", peer);
    benchtiming::PrintRatio("as_contour_interval", interval, peer);
    benchtiming::PrintRatio("as_contour_terrain", terrain, peer);
    std::filesystem::remove_all(folder);
    return ok ? 0 : 1;
}
