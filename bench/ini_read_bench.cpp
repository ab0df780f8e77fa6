// SPDX-License-Identifier: GPL-3.0-or-later
// Typed reads per second from a 2,000-key ini file, with the parse cache warm and with it
// switched off (every read parses the file again), the best of five rounds of each, and the ratio
// of the two; then writes per
// second into the same file (each one rewrites the whole file under its lock). Then a large file
// (50 MB of keys): the seconds and the peak memory of a process that reads one key of it, beside
// the peak of one that reads nothing, and the peak as a multiple of the file's size. The files
// lie in a fresh folder in the system's temporary folder (TMPDIR, else /tmp).
#include "ChildPeak.h"
#include "RatioLine.h"
#include "base/bPolyIni.h"
#include "platform/FileSystem.h"
#include "platform/Profile.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

double ReadsPerSecond(const std::string& file, int reads) {
    const auto start = std::chrono::steady_clock::now();
    long long checksum = 0;
    for (int i = 0; i < reads; ++i) {
        const int n = (i * 7919) % 2000;
        checksum += IniColour(file, "section " + std::to_string(n % 20), "key" + std::to_string(n));
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (checksum == 42)
        std::puts("");
    return reads / seconds;
}

double WritesPerSecond(const std::string& file, int writes) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < writes; ++i) {
        const int n = (i * 7919) % 2000;
        IniWriteInteger(file, "section " + std::to_string(n % 20), "key" + std::to_string(n), i);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return writes / seconds;
}

// Written a section at a time, so that this process never holds the file and its children start
// small.
double WriteLargeFile(const std::string& file) {
    FILE* out = std::fopen(file.c_str(), "w");
    if (out == nullptr)
        return 0;
    double size = 0;
    std::string part;
    for (int s = 0; size < 50.0 * 1024 * 1024; ++s) {
        part = "[part " + std::to_string(s) + "]\n";
        for (int k = 0; k < 1000; ++k)
            part += "entry" + std::to_string(k) + "=" + std::to_string(k * 7 + s) + "\n";
        std::fwrite(part.data(), 1, part.size(), out);
        size += static_cast<double>(part.size());
    }
    return std::fclose(out) == 0 ? size : 0;
}

void LargeFile(const std::string& folder) {
    const std::string file = folder + "/huge.ini";
    const double size = WriteLargeFile(file);
    if (size == 0)
        return;
    const auto [idleSeconds, idlePeak] = benchtiming::InChild([] {});
    const auto [readSeconds, readPeak] = benchtiming::InChild([&] {
        if (IniColour(file, "part 3", "entry500") != 3503)
            ::_exit(1);
    });
    std::printf("reading one key of a file of %.0f MB (in a process of its own):\n", size / 1e6);
    std::printf("  %.2f s, peak %.0f MB (%.0f MB with nothing read): %.2f times the file (goal under 2)\n",
                readSeconds, readPeak / 1e6, idlePeak / 1e6, readPeak / size);
    std::remove(file.c_str());
}

} // namespace

int main() {
    std::string pattern = platform::SystemTempFolder() + "ktx-bench-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr)
        return 1;
    const std::string file = pattern + "/large.ini";
    std::string content;
    for (int s = 0; s < 20; ++s) {
        content += "[section " + std::to_string(s) + "]\n";
        for (int k = s; k < 2000; k += 20)
            content += "key" + std::to_string(k) + "=" + std::to_string(k * 3) + " // remark\n";
        content += "\n";
    }
    FILE* out = std::fopen(file.c_str(), "w");
    std::fwrite(content.data(), 1, content.size(), out);
    std::fclose(out);

    // Warm and cold rounds alternate and the best of each counts, so that load on the machine
    // moves the two alike and as little as it can.
    double warm = 0, cold = 0;
    for (int round = 0; round < 5; ++round) {
        platform::SetProfileCacheEnabled(true);
        ReadsPerSecond(file, 1000); // warm the cache
        warm = std::max(warm, ReadsPerSecond(file, 200000));
        platform::SetProfileCacheEnabled(false);
        cold = std::max(cold, ReadsPerSecond(file, 400));
    }
    platform::SetProfileCacheEnabled(true);
    const double writes = WritesPerSecond(file, 2000);

    std::printf("typed reads per second, %s: 2000 keys in 20 sections, %zu bytes\n", file.c_str(),
                content.size());
    std::printf("  cache warm (ours):              %12.0f\n", warm);
    std::printf("  cache disabled (parse per read): %11.0f\n", cold);
    std::printf("  ratio:                          %12.1f (goal at least 500)\n", warm / cold);
    std::printf("typed writes per second, same file: %.0f\n", writes);
    // Our time per read with the cache beside the time per read parsing the file each time.
    benchtiming::PrintRatio("ini-read-cached", 1 / warm, 1 / cold);
    std::remove(file.c_str());
    std::remove((file + ".lock").c_str());
    LargeFile(pattern);
    ::rmdir(pattern.c_str());
    return 0;
}
