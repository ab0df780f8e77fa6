// SPDX-License-Identifier: GPL-3.0-or-later
// The raster action driver file to file on the seeded colour image (rgb.tif of
// $TMPDIR/kt-peers/data, 10,000 x 10,000 RGB, unless another is given):
//   - 4101, conversion to a 24-bit bitmap, beside `gdal_translate -of BMP`;
//   - 4301, halving by the factor 0.5 to an LZW TIFF, beside `gdal_translate -outsize 50% 50%
//     -r nearest -co COMPRESS=LZW`.
// Both sides read the file, do the work and write the target; the best of two runs counts.
//   RasterOperation_bench [rgb.tif]
#include "bench/BestTime.h"
#include "bench/RatioLine.h"
#include "platform/FileSystem.h"
#include "platform/Process.h"
#include "vectortools/RasterOperation.h"

#include <QCoreApplication>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

benchtiming::ClosingLines closing;

void Compare(const char* row, const char* what, double ours, const std::string& program,
             const std::vector<std::string>& arguments) {
    std::printf("  %-40s ours %7.3f s\n", what, ours);
    if (platform::ResolveProgram(program).empty()) {
        std::printf("  %-40s %s not installed\n", "", program.c_str());
        return;
    }
    bool ran = true;
    const double peer = benchtiming::BestSeconds(
        2, [&] { ran = platform::RunAndRead(program, arguments, 3600000).has_value() && ran; });
    if (!ran) {
        std::printf("  %-40s %s failed\n", "", program.c_str());
        return;
    }
    std::printf("  %-40s peer %7.3f s (%s)\n", "", peer, program.c_str());
    closing.Ratio(row, ours, peer);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const std::string source = argc > 1 ? argv[1] : platform::SystemTempFolder() + "kt-peers/data/rgb.tif";
    if (!std::filesystem::exists(source)) {
        std::printf("no source image at %s\n", source.c_str());
        return 1;
    }
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / "ktx-raster-operation-bench";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const auto in = [&](const char* name) { return (folder / name).string(); };
    std::printf("source: %s\n", source.c_str());

    std::string fault;
    bool done = true;
    const double converting = benchtiming::BestSeconds(2, [&] {
        done = RasterOperation(4101, source, in("ours.bmp"), false, 0, 0, 0, 0, 0, "", fault) && done;
    });
    if (!done) {
        std::printf("4101 failed: %s\n", fault.c_str());
        return 1;
    }
    Compare("raster-convert-bmp", "4101 to a bitmap", converting, "gdal_translate",
            {"-q", "-of", "BMP", source, in("peer.bmp")});

    const double halving = benchtiming::BestSeconds(2, [&] {
        done = RasterOperation(4301, source, in("ours_half.tif"), false, 0, 0, 0, 0, 0.5, "", fault) && done;
    });
    if (!done) {
        std::printf("4301 failed: %s\n", fault.c_str());
        return 1;
    }
    Compare("raster-rescale-half", "4301 by 0.5 to an LZW TIFF", halving, "gdal_translate",
            {"-q", "-outsize", "50%", "50%", "-r", "nearest", "-co", "COMPRESS=LZW", source,
             in("peer_half.tif")});

    std::filesystem::remove_all(folder);
    closing.Print();
    return 0;
}
