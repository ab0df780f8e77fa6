// SPDX-License-Identifier: GPL-3.0-or-later
// ReadStyle for 100,000 objects whose style numbers cycle over the 50 styles of one set, as a
// layer painter reads them, beside copying the same 180-byte records from memory. Prints
// microseconds per call and the style set file opens of each run, and the ratio of the two
// times. A third run empties the cache before every call, so each read goes to the file.
//   nStyleFile_bench [objects]     (default 100000)
#include "RatioLine.h"
#include "styles/nStyleFile.h"
#include "styles/nStyleWrite.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kStyles = 50;

double Seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct Run {
    double seconds;
    int64_t opens;
    unsigned checksum;
};

Run ReadStyles(const std::string& set, int objects, bool resetEveryCall) {
    ResetStyleCache();
    const int64_t opens = StyleSetFileOpens();
    TStyleRec style;
    unsigned checksum = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < objects; ++i) {
        if (resetEveryCall)
            ResetStyleCache();
        ReadStyle(style, set, i % kStyles);
        checksum += style.bytes[154 + i % 4];
    }
    return {Seconds(start), StyleSetFileOpens() - opens, checksum};
}

Run CopyStyles(const std::vector<StyleRecordBytes>& records, int objects) {
    StyleRecordBytes style{};
    unsigned checksum = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < objects; ++i) {
        std::memcpy(style.data(), records[static_cast<size_t>(i % kStyles)].data(), style.size());
        // Keeps the copy from being optimised away, as the painter reads the record.
        asm volatile("" : : "r"(style.data()) : "memory");
        checksum += style[154 + i % 4];
    }
    return {Seconds(start), 0, checksum};
}

} // namespace

int main(int argc, char** argv) {
    const int objects = argc > 1 ? std::atoi(argv[1]) : 100000;
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("ktx-style-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string set = (folder / "fifty.stl").string();
    if (!WriteDefaultStyleSet(set, kStyles)) {
        std::fprintf(stderr, "cannot write %s\n", set.c_str());
        return 1;
    }
    std::vector<StyleRecordBytes> records(kStyles);
    for (int i = 0; i < kStyles; ++i) {
        TStyleRec style;
        ReadStyle(style, set, i);
        records[static_cast<size_t>(i)] = style.bytes;
    }

    ReadStyles(set, objects / 10, false); // warm the page cache and the code
    const Run held = ReadStyles(set, objects, false);
    const Run copied = CopyStyles(records, objects);
    const Run cold = ReadStyles(set, objects, true);
    if (held.checksum != copied.checksum)
        std::fprintf(stderr, "the styles read differ from the styles copied\n");

    const auto perCall = [objects](const Run& run) { return run.seconds * 1e6 / objects; };
    std::printf("ReadStyle, %d objects over %d styles: %.3f us per call, %lld file opens\n", objects, kStyles,
                perCall(held), static_cast<long long>(held.opens));
    std::printf("copying 180 bytes from memory:          %.4f us per call\n", perCall(copied));
    std::printf("ratio ReadStyle / copy: %.1f\n", held.seconds / copied.seconds);
    std::printf("ReadStyle with the cache emptied before every call: %.3f us per call, %lld file opens\n",
                perCall(cold), static_cast<long long>(cold.opens));
    benchtiming::PrintRatio("read-style", perCall(held), perCall(copied));
    std::filesystem::remove_all(folder);
    return held.checksum == copied.checksum ? 0 : 1;
}
