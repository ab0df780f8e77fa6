// SPDX-License-Identifier: GPL-3.0-or-later
// MIF/MID import and export rates on the seeded polygons.mif of the benchmark data
// ($TMPDIR/kt-peers/data: 100,000 polygons with holes, about 5,000,000 vertices), beside GDAL's
// ogr2ogr doing the same in the same run:
//   import   polygons.mif into a drawing file through the vector front `Tvector`, against
//            ogr2ogr of polygons.mif into a shapefile (import goal: at least 2x ogr2ogr);
//   read     polygons.mif object by object through the older front `Tvector`, against ogr2ogr
//            of polygons.mif into an in-memory layer;
//   newer    the same read through the newer front `TvectorFile`;
//   export   the drawing file written back as MIF/MID through `Tvector`, against ogr2ogr of the
//            shapefile back into MIF/MID.
// Each step runs three times, ours and ogr2ogr alternating; the best time counts. The last lines
// are `ratio <row> <our time / ogr2ogr's time>` (below 1: ours is faster).
//   niReadMIF_bench [polygons.mif]   (else $KTX_BENCH_DATA/polygons.mif, else the data folder)
#include "BestTime.h"
#include "platform/FileSystem.h"
#include "vector/av_file.h"
#include "vector/nVector.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

constexpr int Rounds = 3;

int64_t Copy(const std::string& from, const std::string& to) {
    Tvector source;
    Tvector target;
    int64_t copied = 0;
    if (!source.Open(from) || !target.CreateFile(to))
        return -1;
    gobRecPtr obj = NewObjectRecord();
    while (source.ReadObject(obj.get()))
        copied += target.WriteObject(obj.get()) ? 1 : 0;
    target.Close();
    source.Close();
    return copied;
}

int64_t ReadOlder(const std::string& path) {
    Tvector source;
    if (!source.Open(path))
        return -1;
    gobRecPtr obj = NewObjectRecord();
    int64_t read = 0;
    while (source.ReadObject(obj.get()))
        ++read;
    source.Close();
    return read;
}

int64_t ReadNewer(const std::string& path) {
    av_file::TvectorFile front;
    if (!front.Open(path))
        return -1;
    int64_t read = 0;
    while (front.NextObjectInBox(0, 0, 0, 0))
        ++read;
    front.Close();
    return read;
}

// One run of the peer; false when it is not installed or failed. The files of a MIF target are
// removed first: ogr2ogr does not overwrite them.
bool RunPeer(const QStringList& arguments, const std::string& mifTarget = "") {
    const QString program = QStandardPaths::findExecutable("ogr2ogr");
    if (program.isEmpty())
        return false;
    if (!mifTarget.empty()) {
        std::error_code ignored;
        std::filesystem::remove(mifTarget, ignored);
        std::filesystem::remove(mifTarget.substr(0, mifTarget.size() - 3) + "mid", ignored);
    }
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, QStringList{"-overwrite"} + arguments);
    process.waitForFinished(-1);
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Our step and the peer's, alternating round by round; each one's best time.
struct Step {
    double ours = 1e300;
    double peer = 1e300;
    bool peerRan = true;
    int64_t objects = 0;
};

template <typename Ours, typename Peer> Step Alternate(const Ours& ours, const Peer& peer) {
    Step step;
    for (int round = 0; round < Rounds; ++round) {
        step.ours = std::min(step.ours, benchtiming::BestSeconds(1, [&] { step.objects = ours(); }));
        step.peer =
            std::min(step.peer, benchtiming::BestSeconds(1, [&] { step.peerRan = peer() && step.peerRan; }));
    }
    return step;
}

void Print(const char* step, const Step& s, double megabytes) {
    std::printf("%-7s %8lld objects  ours %7.3f s  %9.0f objects/s  %7.1f MB/s", step,
                static_cast<long long>(s.objects), s.ours, s.objects / s.ours, megabytes / s.ours);
    if (s.peerRan)
        std::printf("   ogr2ogr %7.3f s  %9.0f objects/s   ours / ogr2ogr %5.2f\n", s.peer,
                    s.objects / s.peer, s.ours / s.peer);
    else
        std::printf("   ogr2ogr not installed or failed\n");
}

} // namespace

int main(int argc, char** argv) {
    const char* dataFolder = std::getenv("KTX_BENCH_DATA");
    const std::string source = argc > 1     ? std::string(argv[1])
                               : dataFolder ? std::string(dataFolder) + "/polygons.mif"
                                            : platform::SystemTempFolder() + "kt-peers/data/polygons.mif";
    std::error_code error;
    if (!std::filesystem::exists(source, error)) {
        std::fprintf(stderr, "%s is missing: make the benchmark data first (bench-data/make-data.sh)\n",
                     source.c_str());
        return 1;
    }
    const auto folder =
        std::filesystem::path(platform::SystemTempFolder()) /
        ("mif-bench-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    std::filesystem::create_directories(folder);
    const std::string drawing = (folder / "polygons.dra").string();
    const std::string exportedMif = (folder / "exported.mif").string();
    const std::string peerShape = (folder / "peer.shp").string();
    const std::string peerMif = (folder / "peer.mif").string();
    const double megabytes =
        static_cast<double>(std::filesystem::file_size(source) +
                            std::filesystem::file_size(source.substr(0, source.size() - 3) + "mid")) /
        1e6;

    const QString mif = QString::fromStdString(source), shape = QString::fromStdString(peerShape);
    const Step import = Alternate([&] { return Copy(source, drawing); },
                                  [&] {
                                      return RunPeer({"-f", "ESRI Shapefile", shape, mif});
                                  });
    const Step read = Alternate([&] { return ReadOlder(source); },
                                [&] {
                                    return RunPeer({"-f", "Memory", "peer", mif});
                                });
    const Step newer = Alternate([&] { return ReadNewer(source); },
                                 [&] {
                                     return RunPeer({"-f", "Memory", "peer", mif});
                                 });
    const Step exported = Alternate([&] { return Copy(drawing, exportedMif); },
                                    [&] {
                                        return RunPeer({"-f", "MapInfo File", "-dsco", "FORMAT=MIF",
                                                        QString::fromStdString(peerMif), shape},
                                                       peerMif);
                                    });

    std::printf("MIF/MID %s (%.1f MB)\n", source.c_str(), megabytes);
    Print("import", import, megabytes);
    Print("read", read, megabytes);
    Print("newer", newer, megabytes);
    Print("export", exported, megabytes);
    const bool complete = import.objects > 0 && read.objects > 0 && newer.objects > 0 && exported.objects > 0;
    if (complete && import.peerRan && read.peerRan && newer.peerRan && exported.peerRan) {
        std::printf("ratio mif-import %.2f\n", import.ours / import.peer);
        std::printf("ratio mif-read %.2f\n", read.ours / read.peer);
        std::printf("ratio mif-read-newer %.2f\n", newer.ours / newer.peer);
        std::printf("ratio mif-export %.2f\n", exported.ours / exported.peer);
    }
    std::filesystem::remove_all(folder, error);
    return complete ? 0 : 1;
}
