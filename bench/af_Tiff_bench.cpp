// SPDX-License-Identifier: GPL-3.0-or-later
// Reading every row of a large colour image: an RGB TIFF of size x size pixels (10,000 unless
// given; rgb.tif of $TMPDIR/kt-peers/data when it has that size, else a seeded picture of smooth
// colours and noise made here) is converted by tiffcp into LZW strips and LZW tiles of 256, and
// by cjpeg into a JPEG of quality 90. Each file is then
//   - read row by row through our TIFF reader (every row delivered as blue, green, red) or our
//     JPEG reader (every row, all columns),
//   - decoded by the peers: `tiffcp -c none` and `gdal_translate -of ENVI` for the TIFFs,
//     `djpeg` (to /dev/null) for the JPEG,
// the best of three runs counting. Megapixels per second and the ratios (peer time over ours:
// above 1, ours is faster) are printed.
//   af_Tiff_bench [size] [rgb.tif]
#include "bench/BestTime.h"
#include "platform/FileSystem.h"
#include "platform/Process.h"
#include "raster/ab_jpeg.h"
#include "raster/af_Tiff.h"

#include <tiffio.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

uint32_t Noise(uint32_t x, uint32_t y) {
    uint32_t h = x * 374761393u + y * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

// Smooth colour fields with a little noise: LZW and JPEG find about as much to compress as in an
// aerial photograph.
void PictureRow(int y, int size, std::vector<uint8_t>& row) {
    for (int x = 0; x < size; ++x) {
        // One pixel in four is a little off.
        const uint32_t hash = Noise(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
        const uint32_t noise = (hash >> 20) % 4 == 0 ? hash : 0;
        row[3 * x] = static_cast<uint8_t>((x * 255 / size + (noise & 7)) & 255);
        row[3 * x + 1] = static_cast<uint8_t>(((x + y) * 128 / size + 60 + ((noise >> 3) & 7)) & 255);
        row[3 * x + 2] = static_cast<uint8_t>((y * 255 / size + ((noise >> 6) & 7)) & 255);
    }
}

bool WriteSource(const std::string& tiff, const std::string& ppm, int size) {
    TIFF* tif = TIFFOpen(tiff.c_str(), "w");
    if (tif == nullptr)
        return false;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(size));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(size));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 16);
    std::ofstream out(ppm, std::ios::binary | std::ios::trunc);
    out << "P6\n" << size << " " << size << "\n255\n";
    std::vector<uint8_t> row(static_cast<size_t>(size) * 3);
    for (int y = 0; y < size; ++y) {
        PictureRow(y, size, row);
        if (TIFFWriteScanline(tif, row.data(), static_cast<uint32_t>(y), 0) < 0) {
            TIFFClose(tif);
            return false;
        }
        out.write(reinterpret_cast<const char*>(row.data()), static_cast<std::streamsize>(row.size()));
    }
    TIFFClose(tif);
    return out.good();
}

// The PPM of a TIFF's rows, for cjpeg.
bool WritePpm(const std::string& tiff, const std::string& ppm) {
    af_Tiff::TreadTiff reader;
    reader.Open(tiff);
    if (!reader.IsOpen() || reader.DeliveredBits() != 24)
        return false;
    std::ofstream out(ppm, std::ios::binary | std::ios::trunc);
    out << "P6\n" << reader.Width() << " " << reader.Height() << "\n255\n";
    std::vector<uint8_t> rgb(static_cast<size_t>(reader.Width()) * 3);
    for (int y = 0; y < reader.Height(); ++y) {
        const auto row = reader.ReadLine(y);
        for (size_t i = 0; i + 2 < row.size(); i += 3) {
            rgb[i] = row[i + 2];
            rgb[i + 1] = row[i + 1];
            rgb[i + 2] = row[i];
        }
        out.write(reinterpret_cast<const char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()));
    }
    return out.good();
}

uint64_t ReadTiffRows(const std::string& file) {
    af_Tiff::TreadTiff reader;
    reader.Open(file);
    uint64_t sum = 0;
    for (int y = 0; y < reader.Height(); ++y) {
        const auto row = reader.ReadLine(y);
        if (row.empty())
            return 0;
        sum += row[static_cast<size_t>(y) % row.size()];
    }
    return sum + 1;
}

uint64_t ReadJpegRows(const std::string& file) {
    ab_jpeg::Tjpeg jpeg;
    if (!jpeg.Open(file))
        return 0;
    std::vector<uint8_t> row(static_cast<size_t>(jpeg.Width()) * 3 + 4);
    uint64_t sum = 0;
    for (int y = 0; y < jpeg.Height(); ++y) {
        if (!jpeg.ReadLine(y, 0, row, jpeg.Width() - 1))
            return 0;
        sum += row[static_cast<size_t>(y) % row.size()];
    }
    return sum + 1;
}

bool RunPeer(const std::string& program, const std::vector<std::string>& arguments) {
    return platform::RunAndRead(program, arguments, 1800000).has_value();
}

void Report(const char* what, double seconds, double megapixels) {
    std::printf("  %-40s %7.3f s  %7.1f Mpixel/s\n", what, seconds, megapixels / seconds);
}

// Times the peer on the file; prints its figure and the ratio to ours.
void Peer(const char* what, const std::string& program, const std::vector<std::string>& arguments,
          double ours, double megapixels) {
    if (platform::ResolveProgram(program).empty()) {
        std::printf("  %-40s not installed\n", what);
        return;
    }
    bool ran = true;
    const double seconds = benchtiming::BestSeconds(3, [&] { ran = RunPeer(program, arguments) && ran; });
    if (!ran) {
        std::printf("  %-40s failed\n", what);
        return;
    }
    Report(what, seconds, megapixels);
    std::printf("    ratio %s / ours: %5.2f (above 1: ours is faster)\n", program.c_str(), seconds / ours);
}

} // namespace

int main(int argc, char** argv) {
    const int size = argc > 1 ? std::max(16, std::atoi(argv[1])) : 10000;
    const std::string seeded =
        argc > 2 ? std::string(argv[2]) : platform::SystemTempFolder() + "kt-peers/data/rgb.tif";
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "ktx-tiff-bench";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const auto in = [&](const char* name) { return (folder / name).string(); };

    std::string source = in("source.tif");
    const std::string ppm = in("source.ppm");
    af_Tiff::TreadTiff probe;
    probe.Open(seeded);
    if (probe.IsOpen() && probe.Width() == size && probe.Height() == size && probe.DeliveredBits() == 24) {
        source = seeded;
        if (!WritePpm(source, ppm))
            return 1;
        std::printf("source: %s\n", source.c_str());
    } else {
        if (!WriteSource(source, ppm, size)) {
            std::printf("cannot write the source image in %s\n", folder.c_str());
            return 1;
        }
        std::printf("source: seeded picture made here\n");
    }
    if (platform::ResolveProgram("tiffcp").empty() || platform::ResolveProgram("cjpeg").empty()) {
        std::printf("tiffcp and cjpeg are needed to make the files (scripts/install-deps)\n");
        return 1;
    }
    const std::string striped = in("striped.tif"), tiled = in("tiled.tif"), jpeg = in("image.jpg");
    if (!RunPeer("tiffcp", {"-c", "lzw", source, striped}) ||
        !RunPeer("tiffcp", {"-m", "0", "-c", "lzw", "-t", "-w", "256", "-l", "256", source, tiled}) ||
        !RunPeer("cjpeg", {"-quality", "90", "-outfile", jpeg, ppm})) {
        std::printf("the files cannot be made\n");
        return 1;
    }
    const double megapixels = double(size) * size / 1e6;
    std::printf("%d x %d pixels (%.0f Mpixel): LZW strips %.1f MB, LZW tiles %.1f MB, JPEG %.1f MB\n", size,
                size, megapixels, std::filesystem::file_size(striped) / 1e6,
                std::filesystem::file_size(tiled) / 1e6, std::filesystem::file_size(jpeg) / 1e6);

    for (const auto& [label, layoutFile] :
         {std::pair{"LZW strips", striped}, std::pair{"LZW tiles of 256", tiled}}) {
        // A name of its own: clang before version 16 cannot capture a structured binding.
        const std::string& file = layoutFile;
        std::printf("%s\n", label);
        uint64_t sum = 0;
        const double ours = benchtiming::BestSeconds(3, [&] { sum = ReadTiffRows(file); });
        if (sum == 0) {
            std::printf("  our reader failed on %s\n", file.c_str());
            return 1;
        }
        Report("TreadTiff, every row", ours, megapixels);
        Peer("tiffcp -c none", "tiffcp", {"-m", "0", "-c", "none", file, in("raw.tif")}, ours, megapixels);
        Peer("gdal_translate -of ENVI", "gdal_translate", {"-q", "-of", "ENVI", file, in("raw.envi")}, ours,
             megapixels);
    }
    std::printf("JPEG, quality 90\n");
    uint64_t sum = 0;
    const double ours = benchtiming::BestSeconds(3, [&] { sum = ReadJpegRows(jpeg); });
    if (sum == 0) {
        std::printf("  our reader failed on %s\n", jpeg.c_str());
        return 1;
    }
    Report("Tjpeg, every row", ours, megapixels);
    Peer("djpeg", "djpeg", {"-outfile", "/dev/null", jpeg}, ours, megapixels);
    std::filesystem::remove_all(folder);
    return 0;
}
