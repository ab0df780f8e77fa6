// SPDX-License-Identifier: GPL-3.0-or-later
// Points per second converted from a location list to a drawing file through the vector front
// (every point read by the location-list converter and written as a drawing object), beside
// GDAL's ogr2ogr reading the same points as CSV into a shapefile. The ratio is the peer's time
// over ours: above 1 we are faster. Best of three rounds each.
//   niReadLoc_bench [latlon.csv]
// Without an argument it takes the seeded latlon.csv of the benchmark data ($TMPDIR/kt-peers/
// data; its README says how to make it; 1,000,000 points at scale 1). Its header "id,lat,lon" is
// given the column name "long" for the location list, which knows "LAT" and "LONG".
#include "BestTime.h"
#include "RatioLine.h"

#include "base/bbase.h"
#include "platform/FileSystem.h"
#include "vector/nVector.h"

#include <QProcess>
#include <QStandardPaths>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

// The CSV as a location list: the same lines under a header the list reads.
bool WriteLocationList(const std::string& csv, const std::string& list, long& points) {
    std::ifstream in(csv, std::ios::binary);
    std::ofstream out(list, std::ios::binary | std::ios::trunc);
    std::string line;
    if (!in || !out || !std::getline(in, line)) {
        return false;
    }
    out << "id,lat,long\r\n";
    points = 0;
    while (std::getline(in, line)) {
        if (!line.empty()) {
            out << line << "\r\n";
            ++points;
        }
    }
    return static_cast<bool>(out);
}

long ConvertToDrawing(const std::string& list, const std::string& drawing) {
    Tvector in;
    Tvector out;
    if (!in.Open(list) || !out.CreateFile(drawing)) {
        return -1;
    }
    long written = 0;
    while (in.ReadObject(in.currentObject.get())) {
        written += out.WriteObject(in.currentObject.get()) ? 1 : 0;
    }
    return written;
}

} // namespace

int main(int argc, char** argv) {
    const std::string scratch = platform::SystemTempFolder() + "ktx-loc-bench/";
    CreateFolderPath(scratch);
    SetTempFolder(scratch);
    const std::string csv = argc > 1 ? argv[1] : platform::SystemTempFolder() + "kt-peers/data/latlon.csv";
    const std::string list = scratch + "latlon.loc";
    long points = 0;
    if (!FileIsThere(csv) || !WriteLocationList(csv, list, points)) {
        std::printf("cannot read %s (make the benchmark data first)\n", csv.c_str());
        return 1;
    }
    const std::string drawing = scratch + "latlon.dra";
    long written = 0;
    const double ours = benchtiming::BestSeconds(3, [&] { written = ConvertToDrawing(list, drawing); });
    std::printf("%s: %ld points\n", csv.c_str(), points);
    std::printf("  location list -> drawing file (Tvector):   %6.2f s, %10.0f points/s (%ld written)\n", ours,
                points / ours, written);

    const QString ogr2ogr = QStandardPaths::findExecutable("ogr2ogr");
    if (ogr2ogr.isEmpty()) {
        std::printf("  ogr2ogr: not installed\n");
        return 0;
    }
    const QString shapefile = QString::fromStdString(scratch + "latlon.shp");
    bool peerOk = true;
    const double peer = benchtiming::BestSeconds(3, [&] {
        QProcess process;
        process.setStandardOutputFile(QProcess::nullDevice());
        process.start(ogr2ogr, {"-overwrite", "-f", "ESRI Shapefile", shapefile, QString::fromStdString(csv),
                                "-oo", "X_POSSIBLE_NAMES=lon", "-oo", "Y_POSSIBLE_NAMES=lat"});
        process.waitForFinished(-1);
        peerOk = peerOk && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    });
    if (!peerOk) {
        std::printf("  ogr2ogr failed\n");
        return 1;
    }
    std::printf("  CSV -> shapefile (ogr2ogr):               %6.2f s, %10.0f points/s\n", peer,
                points / peer);
    std::printf("  ratio ogr2ogr / ours: %.2f\n", peer / ours);
    benchtiming::PrintRatio("import-locations", ours, peer);
    return 0;
}
