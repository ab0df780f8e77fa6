// SPDX-License-Identifier: GPL-3.0-or-later
// Whole-image operations of the calibrated bitmap on a large colour image: an RGB TIFF of size x
// size pixels (10,000 unless given; rgb.tif of $TMPDIR/kt-peers/data when it has that size, else
// a seeded picture of smooth colours and noise made here).
//   - Rotation by 30 degrees (nearest pixel, tiles of 500 through the parallelogram transfer)
//     beside `gdalwarp -r near` of the same image given a turned georeference (a VRT), both
//     writing an LZW TIFF;
//   - band maths "(RED > 128) AND (GREEN < 100)" beside `gdal_calc.py` with the same test.
// Each is timed in memory (the operation alone) and file to file (load, operation, save), the
// best of two runs counting; the peers run file to file. The ratios are peer time over ours
// (above 1, ours is faster).
//   nbBitmap_bench [size] [rgb.tif]
#include "bench/BestTime.h"
#include "bench/RatioLine.h"
#include "platform/FileSystem.h"
#include "platform/Process.h"
#include "raster/af_Tiff.h"
#include "raster/nbBitmap.h"

#include <QCoreApplication>
#include <QImage>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr double kAngle = 30;
constexpr const char* kExpression = "(RED > 128) AND (GREEN < 100)";

uint32_t Noise(uint32_t x, uint32_t y) {
    uint32_t h = x * 2246822519u + y * 3266489917u;
    h = (h ^ (h >> 15)) * 668265263u;
    return h ^ (h >> 13);
}

// Smooth colour fields and noise, as in an aerial photograph.
bool WriteSeededPicture(const std::string& file, int size) {
    QImage picture(size, size, QImage::Format_RGB888);
    if (picture.isNull())
        return false;
    for (int y = 0; y < size; ++y) {
        uchar* line = picture.scanLine(y);
        for (int x = 0; x < size; ++x) {
            const uint32_t noise = Noise(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
            line[3 * x] = static_cast<uchar>((x * 255 / size + (noise & 15)) & 255);
            line[3 * x + 1] = static_cast<uchar>(((x + y) * 128 / size + 40 + ((noise >> 4) & 31)) & 255);
            line[3 * x + 2] = static_cast<uchar>((y * 255 / size + ((noise >> 9) & 15)) & 255);
        }
    }
    af_Tiff::TwriteTiff writer;
    return writer.WriteBitmap(file, picture);
}

// The image under a georeference turned by the angle, for the peer to warp north up.
bool WriteTurnedVrt(const std::string& vrt, const std::string& image, int size) {
    const double radians = kAngle * std::numbers::pi / 180;
    const double c = std::cos(radians), s = std::sin(radians);
    std::ofstream out(vrt, std::ios::trunc);
    out << "<VRTDataset rasterXSize=\"" << size << "\" rasterYSize=\"" << size << "\">\n";
    out.precision(17);
    out << "  <GeoTransform>0, " << c << ", " << s << ", 0, " << s << ", " << -c << "</GeoTransform>\n";
    for (int band = 1; band <= 3; ++band)
        out << "  <VRTRasterBand dataType=\"Byte\" band=\"" << band
            << "\"><SimpleSource><SourceFilename relativeToVRT=\"0\">" << image
            << "</SourceFilename><SourceBand>" << band << "</SourceBand></SimpleSource></VRTRasterBand>\n";
    out << "</VRTDataset>\n";
    return out.good();
}

bool RunPeer(const std::string& program, const std::vector<std::string>& arguments) {
    return platform::RunAndRead(program, arguments, 3600000).has_value();
}

void Report(const char* what, double seconds, double megapixels) {
    std::printf("  %-44s %7.3f s  %7.1f Mpixel/s\n", what, seconds, megapixels / seconds);
}

benchtiming::ClosingLines closing;

void Peer(const char* row, const char* what, const std::string& program,
          const std::vector<std::string>& arguments, double ours, double megapixels) {
    if (platform::ResolveProgram(program).empty()) {
        std::printf("  %-44s not installed\n", what);
        return;
    }
    bool ran = true;
    const double seconds = benchtiming::BestSeconds(2, [&] { ran = RunPeer(program, arguments) && ran; });
    if (!ran) {
        std::printf("  %-44s failed\n", what);
        return;
    }
    Report(what, seconds, megapixels);
    std::printf("    ratio %s / ours (file to file): %5.2f (above 1: ours is faster)\n", program.c_str(),
                seconds / ours);
    closing.Ratio(row, ours, seconds);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const int size = argc > 1 ? std::max(16, std::atoi(argv[1])) : 10000;
    const std::string seeded =
        argc > 2 ? std::string(argv[2]) : platform::SystemTempFolder() + "kt-peers/data/rgb.tif";
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "ktx-bitmap-bench";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const auto in = [&](const char* name) { return (folder / name).string(); };

    std::string source = in("source.tif");
    af_Tiff::TreadTiff probe;
    probe.Open(seeded);
    if (probe.IsOpen() && probe.Width() == size && probe.Height() == size && probe.DeliveredBits() == 24) {
        source = seeded;
        std::printf("source: %s\n", source.c_str());
    } else if (WriteSeededPicture(source, size)) {
        std::printf("source: seeded picture made here\n");
    } else {
        std::printf("cannot write the source image in %s\n", folder.c_str());
        return 1;
    }
    probe.Close();
    const double megapixels = double(size) * size / 1e6;
    std::printf("%d x %d pixels (%.0f Mpixel)\n", size, size, megapixels);

    Tmapbits loaded;
    const double loading = benchtiming::BestSeconds(1, [&] { loaded.LoadImage(source); });
    if (loaded.LoadFailed()) {
        std::printf("the source cannot be loaded: %s\n", loaded.ErrorText().c_str());
        return 1;
    }
    Report("loading the TIFF", loading, megapixels);

    std::printf("rotation by %.0f degrees, nearest pixel\n", kAngle);
    int turnedWidth = 0;
    // Each round turns a fresh copy; only the turn is timed.
    double turning = 1e300;
    for (int round = 0; round < 2; ++round) {
        Tmapbits work;
        static_cast<QImage&>(work) = loaded.copy();
        turning = std::min(turning, benchtiming::BestSeconds(1, [&] { work.Rotate(1, kAngle); }));
        turnedWidth = work.width();
    }
    Report("Tmapbits.Rotate, in memory", turning, megapixels);
    const std::string turned = in("turned.tif");
    const double turnedFileToFile = benchtiming::BestSeconds(2, [&] {
        Tmapbits work;
        work.LoadImage(source);
        work.Rotate(1, kAngle);
        work.SaveImage(turned, 0);
    });
    Report("load, Rotate, save LZW TIFF", turnedFileToFile, megapixels);
    std::printf("    %d pixels wide\n", turnedWidth);
    const std::string vrt = in("turned.vrt");
    if (WriteTurnedVrt(vrt, source, size))
        Peer(
            "bitmap-rotate", "gdalwarp -r near to an LZW TIFF", "gdalwarp",
            {"-q", "-overwrite", "-r", "near", "-tr", "1", "1", "-co", "COMPRESS=LZW", vrt, in("warped.tif")},
            turnedFileToFile, megapixels);

    std::printf("band maths %s\n", kExpression);
    double mathsInMemory = 1e300;
    for (int round = 0; round < 2; ++round) {
        Tmapbits work;
        static_cast<QImage&>(work) = loaded.copy();
        // Only the band maths is timed.
        mathsInMemory =
            std::min(mathsInMemory, benchtiming::BestSeconds(1, [&] { work.BandMaths(kExpression); }));
    }
    Report("Tmapbits.BandMaths, in memory", mathsInMemory, megapixels);
    const std::string mono = in("mono.tif");
    const double mathsFileToFile = benchtiming::BestSeconds(2, [&] {
        Tmapbits work;
        work.LoadImage(source);
        work.BandMaths(kExpression);
        work.SaveImage(mono, 0);
    });
    Report("load, BandMaths, save LZW TIFF", mathsFileToFile, megapixels);
    Peer("bitmap-maths", "gdal_calc.py to an LZW TIFF", "gdal_calc.py",
         {"--quiet", "--overwrite", "-A", source, "--A_band=1", "-B", source, "--B_band=2",
          "--calc=logical_and(A>128,B<100)", "--type=Byte", "--co=COMPRESS=LZW",
          "--outfile=" + in("calc.tif")},
         mathsFileToFile, megapixels);
    std::filesystem::remove_all(folder);
    closing.Print();
    return 0;
}
