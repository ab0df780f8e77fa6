// SPDX-License-Identifier: GPL-3.0-or-later
// Lines per second through the buffered file reader over a 1 GB text file (seeded lines of 0 to
// 160 characters, LF ends), beside std::getline on an ifstream over the same file. The last line
// is `ratio read-line <our time / std::getline's time>`.
//   af_Read_bench [megabytes]
#include "platform/FileSystem.h"
#include "vector/af_Read.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>

namespace {

double Since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Writes whole lines in blocks of at least 1 MiB until the wanted size is reached, so the file
// ends with a line feed and may run somewhat past that size. The fixed seed gives the same text on
// each run.
bool WriteLines(const std::string& path, int64_t bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    std::mt19937 random(1103);
    std::string block;
    int64_t written = 0;
    // Testing the stream as well ends the loop at the first failed write, for instance on a full
    // disk.
    while (written < bytes && out) {
        block.clear();
        while (block.size() < (1 << 20)) {
            // The remainder of 161 gives lengths from 0 to 160, so empty lines occur too.
            const size_t length = random() % 161;
            for (size_t i = 0; i < length; ++i)
                block += static_cast<char>('!' + random() % 90);
            // The characters above run from '!' to 'z', so this is the only line break in the
            // data.
            block += '\n';
        }
        out.write(block.data(), static_cast<std::streamsize>(block.size()));
        written += static_cast<int64_t>(block.size());
    }
    return static_cast<bool>(out);
}

} // namespace

int main(int argc, char** argv) {
    // A zero, a negative number or a word counts as 1 megabyte.
    const int64_t megabytes = argc > 1 ? std::max(1L, std::atol(argv[1])) : 1024;
    const std::string folder = platform::SystemTempFolder() + "ktx-read-bench/";
    platform::MakeFolder(folder);
    const std::string path = folder + "lines.txt";
    if (!WriteLines(path, megabytes << 20)) {
        std::printf("cannot write %s\n", path.c_str());
        return 1;
    }
    // Taken from the file itself, because the writer can overshoot the size asked for; the speeds
    // below divide this figure.
    const double size = static_cast<double>(platform::StatPath(path).size) / (1 << 20);
    std::printf("file: %.0f MB\n", size);

    // Warm the page cache so that both readers read from memory.
    {
        std::ifstream warm(path, std::ios::binary);
        std::string line;
        while (std::getline(warm, line)) {
        }
    }
    int64_t ourLines = 0, ourBytes = 0;
    // The clock starts before the file is opened, and the block ends the reader's life before the
    // clock is read, so opening and closing count on both sides.
    auto start = std::chrono::steady_clock::now();
    {
        af_Read::Tread reader;
        reader.Open(path);
        std::string line;
        while (reader.ReadLine(line)) {
            ++ourLines;
            ourBytes += static_cast<int64_t>(line.size());
        }
    }
    const double ours = Since(start);

    int64_t peerLines = 0, peerBytes = 0;
    start = std::chrono::steady_clock::now();
    {
        std::ifstream in(path, std::ios::binary);
        std::string line;
        while (std::getline(in, line)) {
            ++peerLines;
            // std::getline drops the line feed, so this total is the file size less one byte per
            // line.
            peerBytes += static_cast<int64_t>(line.size());
        }
    }
    const double peer = Since(start);
    std::printf("lines: ours %lld, std::getline %lld (text bytes %lld / %lld)\n",
                static_cast<long long>(ourLines), static_cast<long long>(peerLines),
                static_cast<long long>(ourBytes), static_cast<long long>(peerBytes));
    std::printf("Tread.ReadLine  %7.3f s  %8.1f MB/s\n", ours, size / ours);
    std::printf("std::getline    %7.3f s  %8.1f MB/s\n", peer, size / peer);
    std::printf("ratio read-line %.2f\n", ours / peer);
    platform::RemoveFile(path);
    return 0;
}
