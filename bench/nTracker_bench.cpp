// SPDX-License-Identifier: GPL-3.0-or-later
// One poll of the tracker over 2,000 tracked points: a sender's update changes the tracker file,
// then the poll reads the settings and the extent of all points, writes the tracker drawing the
// live layer draws and hit-tests a click, as a 1-second poll does every second. The peer is
// Python's configparser (case-insensitive keys, as ours) parsing the same file once and reading
// every point's position, timed inside the interpreter so that its start-up does not count.
// Prints both times and the ratio (ours / peer).
#include "app/nTracker.h"
#include "base/bbase.h"
#include "bench/BestTime.h"
#include "bench/RatioLine.h"
#include "platform/FileSystem.h"

#include <QCoreApplication>
#include <QProcess>

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

constexpr int kPoints = 2000;

const char* const kPeer = R"(
import configparser, sys, time
best = 1e300
for _ in range(10):
    start = time.perf_counter()
    parser = configparser.ConfigParser(interpolation=None, strict=False)
    parser.read(sys.argv[1])
    count = int(parser['tracker']['points'])
    total = 0.0
    for n in range(1, count + 1):
        section = parser['point %d' % n]
        total += float(section.get('x', '0')) + float(section.get('y', '0'))
    best = min(best, time.perf_counter() - start)
print(best)
)";

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    std::string folder = platform::SystemTempFolder() + "ktx-bench-XXXXXX";
    if (::mkdtemp(folder.data()) == nullptr)
        return 1;
    folder += "/";
    ConfigFolder = folder;
    SetTempFolder(folder);
    {
        std::ofstream out(TrackIniPath());
        out << "[tracker]\npoints=" << kPoints
            << "\nmargin=5\nmin scale=5000\npolling=yes\ninterval=1 seconds\n";
        for (int n = 1; n <= kPoints; ++n)
            out << "[point " << n << "]\nid=vehicle " << n << "\ncaption=Vehicle " << n
                << "\nx=" << 500000 + n * 7 << "\ny=" << 200000 + (n * 13) % 5000
                << "\nz=12\nstyle=3\ndatetime=16/12/2026 10:00:00\nspeed=40\n";
    }
    int round = 0;
    const double ours = benchtiming::BestSeconds(10, [&] {
        UpdateTrackPoint("vehicle 7", "x=" + std::to_string(500049 + ++round) + ",y=200091,speed=41");
        ReadTrackerSettings();
        WriteTrackDrawing(folder + "track.dra");
        HitTrackPoint(500049, 200091, 3);
    });
    QProcess peer;
    peer.start("python3", {"-c", kPeer, QString::fromStdString(TrackIniPath())});
    double theirs = -1;
    if (peer.waitForFinished(-1) && peer.exitCode() == 0)
        theirs = peer.readAllStandardOutput().trimmed().toDouble();
    std::printf("tracker poll over %d points (update, settings and extent, tracker drawing, hit test)\n",
                kPoints);
    std::printf("  ours:                  %10.4f s\n", ours);
    if (theirs > 0) {
        std::printf("  configparser, 1 parse: %10.4f s\n", theirs);
        std::printf("  ratio ours / peer:     %10.2f\n", ours / theirs);
        benchtiming::PrintRatio("tracker-poll", ours, theirs);
    } else {
        std::printf("  configparser: not run (python3 missing)\n");
    }
    for (const char* name : {"track.ini", "track.ini.lock", "track.dra"})
        std::remove((folder + name).c_str());
    ::rmdir(folder.c_str());
    return 0;
}
