// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the Magellan link: the input is what a receiver sends during a waypoint
// transfer; the link collects and handles every sentence and writes its output file.
#include "gps/ngMagellan.h"

#include <QCoreApplication>

#include <filesystem>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static int argc = 1;
    static char name[] = "ngMagellan_fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "ktx-fuzz-magellan";
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    Tmag link("/dev/ktx-fuzz-no-port", 4800);
    link.TransferWaypoints((folder / "points.txt").string(), {});
    link.Collect(data, static_cast<uint32_t>(size));
    link.Close();
    return 0;
}
