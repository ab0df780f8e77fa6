// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the tracker: the first byte chooses what the rest is. Even: a tracker file,
// which is read for its settings and extent, written as a drawing, hit-tested and fitted into a
// view. Odd: lines of tracker commands as other programs send them, run against a file of two
// points; afterwards the file must still hold at most the limit of points and no key or value
// that a command could have used to add lines or sections.
#include "app/nTracker.h"
#include "base/bbase.h"
#include "platform/Profile.h"
#include "vector/btypes.h"

#include "FuzzScratch.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string folder = fuzzscratch::Folder("tracker").string() + "/";
    ConfigFolder = folder;
    SetTempFolder(folder);
    if (size == 0)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::string file = TrackIniPath();
    platform::ClearProfileCache();
    Tracker() = TrackerState{};
    if (data[0] % 2 == 0) {
        WriteFile(file, text);
        ReadTrackerSettings();
        WriteTrackDrawing(folder + "track.dra");
        HitTrackPoint(0, 0, 3);
        double x = 0, y = 0, m = 1;
        FitTrackedPoints(800, 600, x, y, m, 10000);
        TrackTimerPeriod();
        return 0;
    }
    WriteFile(file, "[tracker]\npoints=2\n[point 1]\nid=a\nx=1\ny=2\n[point 2]\nid=b\nx=3\ny=4\n");
    size_t start = 0;
    for (int line = 0; line < 16 && start <= text.size(); ++line) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        TrackerCommand(text.substr(start, end - start));
        start = end + 1;
    }
    platform::ClearProfileCache();
    const int points = std::atoi(platform::GetPrivateProfileString("tracker", "points", "0", file).c_str());
    if (points > kTrackMaxPoints)
        std::abort();
    for (const std::string& section : platform::GetPrivateProfileSectionNames(file))
        if (section != "tracker" && section.rfind("point ", 0) != 0)
            std::abort();
    return 0;
}
