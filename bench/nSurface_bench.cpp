// SPDX-License-Identifier: GPL-3.0-or-later
// Heights from surfaces, beside GDAL:
// - nSurface_resample: the shared dem.tif (or $TMPDIR/kt-peers/data/dem.tif, or a seeded grid of
//   `size` x `size` made here) wrapped once as a ".ter"; `Tsurface.HeightAt` (bicubic) at every node
//   of the grid of twice its cell size, beside `gdalwarp -r cubic -tr 20 20` on the GeoTIFF.
// - nsInterpolate_grid: the first 100,000 points of the shared points.shp (VALUE as the height),
//   inverse squares of the nearest six onto 500 x 500 nodes over their extent, beside
//   `gdal_grid -a invdistnn:power=2:max_points=6` on the same points.
// The best of two runs counts; the closing lines are the ratios (ours / peer).
//   nSurface_bench [dem.tif] [points.shp] [size]
#include "bench/BestTime.h"
#include "bench/RatioLine.h"
#include "platform/ByteOrder.h"
#include "platform/Process.h"
#include "surface/nSurface.h"
#include "surface/nsInterpolate.h"
#include "surface/nsTer.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The tool's output is dropped; callers learn only whether RunAndRead gave a value.
bool Run(const std::string& tool, const std::vector<std::string>& arguments) {
    return platform::RunAndRead(tool, arguments, 3600000).has_value();
}

// Stands in for a missing dem.tif: raw floats and an ENVI header are written first, then
// gdal_translate turns the pair into a GeoTIFF. No random numbers are involved, so equal sizes
// give equal grids. `tif` is changed even if the conversion then fails.
bool MakeSeededDem(const std::string& folder, int size, std::string& tif) {
    const std::string raw = folder + "/seeded.raw";
    {
        // The enclosing block closes both streams, so their buffers are flushed before
        // gdal_translate reads the files.
        std::ofstream out(raw, std::ios::binary | std::ios::trunc);
        std::vector<uint8_t> row(static_cast<size_t>(size) * 4);
        for (int y = 0; y < size; ++y) {
            // The waves keep heights between 120 and 280.
            for (int x = 0; x < size; ++x)
                platform::WriteF32LE(row.data() + 4 * x,
                                     static_cast<float>(200 + 80 * std::sin(x * 0.003) * std::cos(y * 0.002)));
            out.write(reinterpret_cast<const char*>(row.data()), static_cast<std::streamsize>(row.size()));
        }
        std::ofstream header(folder + "/seeded.hdr", std::ios::trunc);
        // Data type 4 with byte order 0 means little-endian 32-bit floats, which must agree with
        // WriteF32LE above. The map info ties the top left corner to northing size * 10: with 4000
        // rows of 10 m the top edge lies at 40000 and the bottom edge at 0.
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

// Takes the first line that starts with the key: "samples = 4000" gives 4000, as atoi skips the
// blank after the equals sign. A missing file, key or number gives 0, which Resample treats as
// failure.
int HeaderValue(const std::string& hdr, const std::string& key) {
    std::ifstream in(hdr);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key, 0) == 0)
            return std::atoi(line.substr(line.find('=') + 1).c_str());
    return 0;
}

// The ENVI floats (northern row first) as a ".ter" of 10 m cells from (0, 0) (southern row first).
bool WrapAsTer(const std::string& raw, const std::string& ter, int columns, int rows) {
    std::ifstream in(raw, std::ios::binary);
    std::ofstream out(ter, std::ios::binary | std::ios::trunc);
    nsTer::TterHeader header;
    // The cell size is fixed here, not read from the DEM; the 20 m steps in Resample are twice
    // this value.
    header.cellWidth = header.cellHeight = 10;
    header.columns = columns;
    header.rows = rows;
    header.minimum = -1e6f;
    header.maximum = 1e6f;
    uint8_t bytes[nsTer::kHeaderSize];
    header.Serialize(bytes);
    out.write(reinterpret_cast<const char*>(bytes), sizeof bytes);
    // Samples are copied as undecoded groups of four bytes, so the raw file must hold 32-bit
    // floats.
    std::vector<char> row(static_cast<size_t>(columns) * 4);
    for (int r = 0; r < rows; ++r) {
        // Rows are fetched from the end backwards to turn the grid over. With 3 rows of 4 columns
        // (16 bytes each) the offsets are 32, 16 and 0.
        in.seekg(static_cast<std::streamoff>(rows - 1 - r) * static_cast<std::streamoff>(row.size()));
        in.read(row.data(), static_cast<std::streamsize>(row.size()));
        out.write(row.data(), static_cast<std::streamsize>(row.size()));
    }
    uint8_t trailer[8];
    platform::WriteI32LE(trailer, 8);
    platform::WriteF32LE(trailer + 4, -9999);
    out.write(reinterpret_cast<const char*>(trailer), 8);
    // A short read sets the fail bit, and later seeks do not clear it, so one check after the loop
    // also catches a raw file that is too small.
    return in.good() && out.good();
}

void Resample(const std::string& dem, const std::string& folder, int size, benchtiming::ClosingLines& closing) {
    std::string tif = dem;
    // The seeded grid is made only when the given path does not exist; MakeSeededDem then points
    // `tif` at its own file, which both sides use from here on.
    if (!std::filesystem::exists(tif) && !MakeSeededDem(folder, size, tif)) {
        std::fprintf(stderr, "nSurface_bench: no dem.tif and no seeded grid could be made\n");
        return;
    }
    const std::string raw = folder + "/dem.raw";
    const std::string ter = folder + "/dem.ter";
    // GDAL writes dem.hdr beside dem.raw, and the grid's dimensions are read from there.
    if (!Run("gdal_translate", {"-q", "-of", "ENVI", tif, raw}))
        return;
    const int columns = HeaderValue(folder + "/dem.hdr", "samples");
    const int rows = HeaderValue(folder + "/dem.hdr", "lines");
    if (columns <= 0 || rows <= 0 || !WrapAsTer(raw, ter, columns, rows))
        return;
    double checksum = 0;
    // Opening the surface and writing the result are timed too, since gdalwarp also reads and
    // writes files. Making the ".ter" is not.
    const double ours = benchtiming::BestSeconds(2, [&] {
        Tsurface surface;
        if (!surface.Open(ter))
            return;
        nsTer::Tter target;
        // Rounding up keeps the last node inside the source: 5 columns reach x = 40 and give nodes
        // at 0, 20 and 40, while 4 columns reach 30 and give 0 and 20.
        const int outColumns = (columns + 1) / 2, outRows = (rows + 1) / 2;
        target.Create(folder + "/half.ter", 0, 0, 20, outColumns, outRows, -9999);
        // Reset in each run, so the printed sum is that of one run and not of both.
        checksum = 0;
        for (int r = 0; r < outRows; ++r)
            for (int c = 0; c < outColumns; ++c) {
                const double height = surface.HeightAt(20.0 * c, 20.0 * r);
                target.WriteCell(c, r, height);
                checksum += height;
            }
        target.Close();
    });
    const double peer = benchtiming::BestSeconds(2, [&] {
        std::filesystem::remove(folder + "/peer.tif");
        Run("gdalwarp", {"-q", "-overwrite", "-r", "cubic", "-tr", "20", "20", tif, folder + "/peer.tif"});
    });
    std::printf("resample %d x %d to 20 m cells, checksum %.6g\n", columns, rows, checksum);
    std::printf("ours: Tsurface.HeightAt           %8.3f s\n", ours);
    std::printf("peer: gdalwarp -r cubic -tr 20 20 %8.3f s\n", peer);
    closing.Ratio("nSurface_resample", ours, peer);
}

void Interpolate(const std::string& shp, const std::string& folder, benchtiming::ClosingLines& closing) {
    if (!std::filesystem::exists(shp)) {
        std::fprintf(stderr, "nSurface_bench: %s is missing; no interpolation figures\n", shp.c_str());
        return;
    }
    const std::string csv = folder + "/points.csv";
    // AS_XY puts X and Y before VALUE, the column order that the parser below and the VRT rely on.
    if (!Run("ogr2ogr", {"-f", "CSV", "-lco", "GEOMETRY=AS_XY", "-select", "VALUE", "-limit", "100000", csv, shp})) {
        std::fprintf(stderr, "nSurface_bench: ogr2ogr could not write %s; no interpolation figures\n", csv.c_str());
        return;
    }
    std::vector<double> xs, ys, zs;
    {
        std::ifstream in(csv);
        std::string line;
        // Skips the line of column names.
        std::getline(in, line);
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::string x, y, z;
            // A record without a value is left out: "3,4,5" is kept, but "3,4," fails at the third
            // field.
            if (std::getline(fields, x, ',') && std::getline(fields, y, ',') && std::getline(fields, z, ',')) {
                xs.push_back(std::strtod(x.c_str(), nullptr));
                ys.push_back(std::strtod(y.c_str(), nullptr));
                zs.push_back(std::strtod(z.c_str(), nullptr));
            }
        }
    }
    if (xs.empty())
        return;
    // Filled outside the timing and used only for its bounds, which place the nodes for both
    // sides.
    TsInterpolate extent;
    for (size_t i = 0; i < xs.size(); ++i)
        extent.AddPoint(xs[i], ys[i], zs[i]);
    const int nodes = 500;
    // 500 nodes span 499 steps, so both edges get a node: an extent of 0 to 998 gives a step of 2.
    const double dx = (extent.XMax() - extent.XMin()) / (nodes - 1);
    const double dy = (extent.YMax() - extent.YMin()) / (nodes - 1);
    double checksum = 0;
    const double ours = benchtiming::BestSeconds(2, [&] {
        TsInterpolate interpolate;
        // These settings have to stay in step with the peer's power=2:max_points=6, or the ratio
        // compares different work.
        interpolate.SetMode(2);
        interpolate.weightType = 1;
        interpolate.nearestCount = 6;
        for (size_t i = 0; i < xs.size(); ++i)
            interpolate.AddPoint(xs[i], ys[i], zs[i]);
        checksum = 0;
        for (int r = 0; r < nodes; ++r)
            for (int c = 0; c < nodes; ++c)
                checksum += interpolate.HeightAt(extent.XMin() + c * dx, extent.YMin() + r * dy);
    });
    // The temporary stream closes at the end of this statement, so the file is complete before
    // gdal_grid opens it. The layer name must match the CSV's base name and the -l argument below.
    std::ofstream(folder + "/points.vrt")
        << "<OGRVRTDataSource><OGRVRTLayer name=\"points\"><SrcDataSource>" << csv
        << "</SrcDataSource><GeometryType>wkbPoint</GeometryType><GeometryField encoding=\"PointFromColumns\" "
           "x=\"X\" y=\"Y\"/></OGRVRTLayer></OGRVRTDataSource>\n";
    // 17 significant digits carry a double through text unchanged.
    const auto text = [](double v) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.17g", v);
        return std::string(buffer);
    };
    // gdal_grid computes at cell centres, so the extent grows by half a step on each side. For 0
    // to 998 with step 2 it becomes -1 to 999, whose 500 centres run from 0 to 998, the same nodes
    // as ours.
    const double peer = benchtiming::BestSeconds(2, [&] {
        // The huge radius leaves max_points as the limit on neighbours. The -outsize figures must
        // follow `nodes`.
        Run("gdal_grid", {"-q", "-a", "invdistnn:power=2:max_points=6:radius=1e12", "-zfield", "VALUE", "-txe",
                          text(extent.XMin() - dx / 2), text(extent.XMax() + dx / 2), "-tye",
                          text(extent.YMin() - dy / 2), text(extent.YMax() + dy / 2), "-outsize", "500", "500",
                          "-ot", "Float64", "-l", "points", folder + "/points.vrt", folder + "/grid.tif"});
    });
    std::printf("interpolate %zu points onto %d x %d nodes, checksum %.6g\n", xs.size(), nodes, nodes, checksum);
    std::printf("ours: TsInterpolate mode 2        %8.3f s\n", ours);
    std::printf("peer: gdal_grid invdistnn         %8.3f s\n", peer);
    closing.Ratio("nsInterpolate_grid", ours, peer);
}

} // namespace

int main(int argc, char** argv) {
    // Line by line, so that a run stopped while a slow peer works still shows the figures so far.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const char* tmp = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset.
    const std::string base = tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
    const std::string dem = argc > 1 ? argv[1] : base + "/kt-peers/data/dem.tif";
    const std::string shp = argc > 2 ? argv[2] : base + "/kt-peers/data/points.shp";
    // Used only when dem.tif is missing; otherwise the file sets the dimensions.
    const int size = argc > 3 ? std::atoi(argv[3]) : 4000;
    const std::string folder = base + "/nSurface_bench";
    // A run that was stopped leaves its files, and ogr2ogr writes no CSV over an old one.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    // Gathers the ratios of both parts for printing at the end. A part that returns early adds
    // none, and the other still runs.
    benchtiming::ClosingLines closing;
    Resample(dem, folder, size, closing);
    Interpolate(shp, folder, closing);
    closing.Print();
    std::filesystem::remove_all(folder);
    return 0;
}
