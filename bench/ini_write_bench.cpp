// SPDX-License-Identifier: GPL-3.0-or-later
// What flushing costs a save: typed ini writes per second into a 2,000-key file (each one
// rewrites the whole file under its lock, through a staged file that is flushed to disk before
// the rename and its folder after it), then the bare replace of the same bytes with the flushes
// and without them (the way saves went before: temporary file and rename only), and the ratios.
// Then a large file (50 MB of keys): the seconds and the peak memory of reading one key of it and
// of writing one key into it, each in a process of its own, with the memory as a multiple of the
// file's size.
// The files lie in a fresh folder in the system's temporary folder (TMPDIR, else /tmp): the
// figures are those of the file system there.
#include "ChildPeak.h"
#include "RatioLine.h"
#include "base/bPolyIni.h"
#include "platform/FileSystem.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

template <typename Work> double PerSecond(int rounds, const Work& work) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i)
        work(i);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return rounds / seconds;
}

// The replace as it was before the flushes: a temporary file beside the target, renamed over it.
bool ReplaceUnflushed(const std::string& path, const std::string& content) {
    const std::string temporary = path + ".unflushed";
    const int handle = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (handle < 0)
        return false;
    const bool written =
        ::write(handle, content.data(), content.size()) == static_cast<ssize_t>(content.size());
    return ::close(handle) == 0 && written && ::rename(temporary.c_str(), path.c_str()) == 0;
}

void LargeFile(const std::string& folder) {
    const std::string file = folder + "/huge.ini";
    std::string content;
    for (int s = 0; content.size() < 50u * 1024 * 1024; ++s) {
        content += "[part " + std::to_string(s) + "]\n";
        for (int k = 0; k < 1000; ++k)
            content += "entry" + std::to_string(k) + "=" + std::to_string(k * 7 + s) + "\n";
    }
    if (!platform::ReplaceFileContent(file, content))
        return;
    const double size = static_cast<double>(content.size());
    content = std::string();
    // What a child holds before it does anything: the resident memory of this process.
    const auto [idleSeconds, idlePeak] = benchtiming::InChild([] {});
    const auto [readSeconds, readPeak] = benchtiming::InChild([&] { IniColour(file, "part 3", "entry500"); });
    const auto [writeSeconds, writePeak] =
        benchtiming::InChild([&] { IniWriteInteger(file, "part 3", "added", 1); });
    std::printf("a file of %.0f MB (a child that does nothing peaks at %.0f MB):\n", size / 1e6,
                idlePeak / 1e6);
    std::printf("  reading one key:  %6.2f s, peak %7.0f MB (%.1f times the file)\n", readSeconds,
                readPeak / 1e6, readPeak / size);
    std::printf("  writing one key:  %6.2f s, peak %7.0f MB (%.1f times the file)\n", writeSeconds,
                writePeak / 1e6, writePeak / size);
    std::remove(file.c_str());
    std::remove((file + ".lock").c_str());
}

} // namespace

int main() {
    std::string folder = platform::SystemTempFolder() + "ktx-bench-XXXXXX";
    if (::mkdtemp(folder.data()) == nullptr)
        return 1;
    const std::string file = folder + "/large.ini";
    std::string content;
    for (int s = 0; s < 20; ++s) {
        content += "[section " + std::to_string(s) + "]\n";
        for (int k = s; k < 2000; k += 20)
            content += "key" + std::to_string(k) + "=" + std::to_string(k * 3) + " // remark\n";
        content += "\n";
    }
    if (!platform::ReplaceFileContent(file, content))
        return 1;

    const int writes = 1000;
    const double ini = PerSecond(writes, [&](int i) {
        const int n = (i * 7919) % 2000;
        IniWriteInteger(file, "section " + std::to_string(n % 20), "key" + std::to_string(n), i);
    });
    const std::string bare = folder + "/bare.ini";
    const double flushed = PerSecond(writes, [&](int) { platform::ReplaceFileContent(bare, content); });
    const double unflushed = PerSecond(writes, [&](int) { ReplaceUnflushed(bare, content); });

    std::printf("saves per second, %s: %zu bytes\n", folder.c_str(), content.size());
    std::printf("  typed ini writes (flushed, ours):        %10.0f\n", ini);
    std::printf("  bare replace, flushed:                   %10.0f\n", flushed);
    std::printf("  bare replace, unflushed (before):        %10.0f\n", unflushed);
    std::printf("  ratio unflushed / flushed:               %10.1f\n", unflushed / flushed);
    std::printf("  ini writes without the flush, estimated: %10.0f\n",
                1.0 / (1.0 / ini - 1.0 / flushed + 1.0 / unflushed));
    // A typed write beside the bare flushed replace of the same bytes, seconds per save.
    benchtiming::PrintRatio("ini-write", 1 / ini, 1 / flushed);
    LargeFile(folder);
    for (const char* name : {"/large.ini", "/large.ini.lock", "/bare.ini"})
        std::remove((folder + name).c_str());
    ::rmdir(folder.c_str());
    return 0;
}
