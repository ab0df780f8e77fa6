// SPDX-License-Identifier: GPL-3.0-or-later
// Decoding a large JPEG image: a seeded picture of smooth colours with some noise (size x size
// pixels, 8,000 unless given), compressed by cjpeg at quality 90, read row by row in process
// through our JPEG reader (every row, every column, as blue, green, red bytes) beside `djpeg`
// decoding the same file to /dev/null. Ours and djpeg alternate round by round; the best round
// of each counts. The last line is `ratio jpeg-decode <our time / djpeg's time>`.
//   ab_jpeg_bench [size]
#include "bench/BestTime.h"
#include "platform/FileSystem.h"
#include "platform/Process.h"
#include "raster/ab_jpeg.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kRounds = 5;

uint32_t Noise(uint32_t x, uint32_t y) {
    uint32_t h = x * 374761393u + y * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

// Smooth colour fields with a little noise: JPEG finds about as much to compress as in an
// aerial photograph.
bool WritePicture(const std::string& ppm, int size) {
    std::ofstream out(ppm, std::ios::binary | std::ios::trunc);
    out << "P6\n" << size << " " << size << "\n255\n";
    std::vector<uint8_t> row(static_cast<size_t>(size) * 3);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const uint32_t hash = Noise(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
            const uint32_t noise = (hash >> 20) % 4 == 0 ? hash : 0;
            row[3 * x] = static_cast<uint8_t>((x * 255 / size + (noise & 7)) & 255);
            row[3 * x + 1] = static_cast<uint8_t>(((x + y) * 128 / size + 60 + ((noise >> 3) & 7)) & 255);
            row[3 * x + 2] = static_cast<uint8_t>((y * 255 / size + ((noise >> 6) & 7)) & 255);
        }
        out.write(reinterpret_cast<const char*>(row.data()), static_cast<std::streamsize>(row.size()));
    }
    return out.good();
}

uint64_t ReadEveryRow(const std::string& file) {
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

double Seconds(const auto& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv) {
    const int size = argc > 1 ? std::max(16, std::atoi(argv[1])) : 8000;
    if (platform::ResolveProgram("cjpeg").empty() || platform::ResolveProgram("djpeg").empty()) {
        std::printf("cjpeg and djpeg are needed (Debian package libjpeg-turbo-progs): no ratio\n");
        return 1;
    }
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "ktx-jpeg-bench";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string ppm = (folder / "source.ppm").string(), jpeg = (folder / "image.jpg").string();
    if (!WritePicture(ppm, size) ||
        !platform::RunAndRead("cjpeg", {"-quality", "90", "-outfile", jpeg, ppm}, 1800000).has_value()) {
        std::printf("the image cannot be made in %s\n", folder.c_str());
        return 1;
    }
    std::filesystem::remove(ppm);
    const double megapixels = double(size) * size / 1e6;
    std::printf("%d x %d pixels (%.0f Mpixel), JPEG of quality 90: %.1f MB\n", size, size, megapixels,
                std::filesystem::file_size(jpeg) / 1e6);

    double ours = 1e300, peer = 1e300;
    uint64_t sum = 1;
    bool peerRan = true;
    for (int round = 0; round < kRounds; ++round) {
        ours = std::min(ours, Seconds([&] { sum = std::min(sum, ReadEveryRow(jpeg)); }));
        peer = std::min(
            peer, Seconds([&] {
                peerRan =
                    platform::RunAndRead("djpeg", {"-outfile", "/dev/null", jpeg}, 1800000).has_value() &&
                    peerRan;
            }));
    }
    std::filesystem::remove_all(folder);
    if (sum == 0 || !peerRan) {
        std::printf("%s\n", sum == 0 ? "our reader failed" : "djpeg failed");
        return 1;
    }
    std::printf("best of %d rounds, ours and djpeg alternating\n", kRounds);
    std::printf("Tjpeg, every row, in process  %7.3f s  %7.1f Mpixel/s\n", ours, megapixels / ours);
    std::printf("djpeg -outfile /dev/null      %7.3f s  %7.1f Mpixel/s\n", peer, megapixels / peer);
    std::printf("ratio jpeg-decode %.2f\n", ours / peer);
    return 0;
}
