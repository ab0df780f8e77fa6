// SPDX-License-Identifier: GPL-3.0-or-later
// MIF/MID import and export rates on the seeded polygons.mif of the benchmark data
// ($TMPDIR/kt-peers/data: 100,000 polygons with holes, about 5,000,000 vertices), beside GDAL's
// ogr2ogr doing the same in the same run:
//   import   polygons.mif into a drawing file through the vector front `Tvector`, against
//            ogr2ogr of polygons.mif into a shapefile (import goal: at least 2x ogr2ogr);
//   read     polygons.mif object by object through the newer front `TvectorFile`, against
//            ogr2ogr of polygons.mif into an in-memory layer;
//   export   the drawing file written back as MIF/MID through `Tvector`, against ogr2ogr of the
//            shapefile back into MIF/MID.
// Each step runs three times; the best time counts. Ratios above 1 mean we are faster.
//   niReadMIF_bench [polygons.mif]
#include "BestTime.h"
#include "platform/FileSystem.h"
#include "vector/av_file.h"
#include "vector/nVector.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include <cstdio>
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

// The best time of the peer's run; a negative time when it is not installed or failed. The
// files of a MIF target are removed before each run: ogr2ogr does not overwrite them.
double Peer(const QStringList& arguments, const std::string& mifTarget = "") {
    const QString program = QStandardPaths::findExecutable("ogr2ogr");
    if (program.isEmpty())
        return -1;
    bool failed = false;
    const double seconds = benchtiming::BestSeconds(Rounds, [&] {
        if (!mifTarget.empty()) {
            std::error_code ignored;
            std::filesystem::remove(mifTarget, ignored);
            std::filesystem::remove(mifTarget.substr(0, mifTarget.size() - 3) + "mid", ignored);
        }
        QProcess process;
        process.setStandardOutputFile(QProcess::nullDevice());
        process.start(program, QStringList{"-overwrite"} + arguments);
        process.waitForFinished(-1);
        failed |= process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0;
    });
    return failed ? -1 : seconds;
}

void Print(const char* step, int64_t objects, double megabytes, double ours, double peer) {
    std::printf("%-7s %8lld objects  ours %7.3f s  %9.0f objects/s  %7.1f MB/s", step,
                static_cast<long long>(objects), ours, objects / ours, megabytes / ours);
    if (peer > 0)
        std::printf("   ogr2ogr %7.3f s  %9.0f objects/s   ratio %5.2f\n", peer, objects / peer, peer / ours);
    else
        std::printf("   ogr2ogr not installed or failed\n");
}

} // namespace

int main(int argc, char** argv) {
    const std::string source =
        argc > 1 ? argv[1] : platform::SystemTempFolder() + "kt-peers/data/polygons.mif";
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
    const std::string exported = (folder / "exported.mif").string();
    const std::string peerShape = (folder / "peer.shp").string();
    const std::string peerMif = (folder / "peer.mif").string();
    const double megabytes =
        static_cast<double>(std::filesystem::file_size(source) +
                            std::filesystem::file_size(source.substr(0, source.size() - 3) + "mid")) /
        1e6;

    int64_t imported = 0, read = 0, written = 0;
    const double importSeconds = benchtiming::BestSeconds(Rounds, [&] { imported = Copy(source, drawing); });
    const double importPeer =
        Peer({"-f", "ESRI Shapefile", QString::fromStdString(peerShape), QString::fromStdString(source)});
    const double readSeconds = benchtiming::BestSeconds(Rounds, [&] { read = ReadNewer(source); });
    const double readPeer = Peer({"-f", "Memory", "peer", QString::fromStdString(source)});
    const double exportSeconds = benchtiming::BestSeconds(Rounds, [&] { written = Copy(drawing, exported); });
    const double exportPeer = Peer({"-f", "MapInfo File", "-dsco", "FORMAT=MIF",
                                    QString::fromStdString(peerMif), QString::fromStdString(peerShape)},
                                   peerMif);

    std::printf("MIF/MID %s (%.1f MB)\n", source.c_str(), megabytes);
    Print("import", imported, megabytes, importSeconds, importPeer);
    Print("read", read, megabytes, readSeconds, readPeer);
    Print("export", written, megabytes, exportSeconds, exportPeer);
    std::filesystem::remove_all(folder, error);
    return imported > 0 && read > 0 && written > 0 ? 0 : 1;
}
