// SPDX-License-Identifier: GPL-3.0-or-later
// Typed reads per second from a 2,000-key ini file, with the parse cache warm and with it
// switched off (every read parses the file again), and the ratio of the two; then writes per
// second into the same file (each one rewrites the whole file under its lock). The file lies in a
// fresh folder in the system's temporary folder (TMPDIR, else /tmp).
#include "base/bPolyIni.h"
#include "platform/FileSystem.h"
#include "platform/Profile.h"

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

    platform::SetProfileCacheEnabled(true);
    ReadsPerSecond(file, 1000); // warm the cache
    const double warm = ReadsPerSecond(file, 200000);
    platform::SetProfileCacheEnabled(false);
    const double cold = ReadsPerSecond(file, 2000);
    platform::SetProfileCacheEnabled(true);
    const double writes = WritesPerSecond(file, 2000);

    std::printf("typed reads per second, %s: 2000 keys in 20 sections, %zu bytes\n", file.c_str(),
                content.size());
    std::printf("  cache warm (ours):              %12.0f\n", warm);
    std::printf("  cache disabled (parse per read): %11.0f\n", cold);
    std::printf("  ratio:                          %12.1f (target at least 50)\n", warm / cold);
    std::printf("typed writes per second, same file: %.0f\n", writes);
    std::remove(file.c_str());
    std::remove((file + ".lock").c_str());
    ::rmdir(pattern.c_str());
    return 0;
}
