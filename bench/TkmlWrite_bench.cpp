// SPDX-License-Identifier: GPL-3.0-or-later
// KML export of the seeded polygons (reprojected to WGS84 once, by ogr2ogr): every polygon made a
// drawing object with its holes as parts and written by the KML writer, beside ogr2ogr writing
// the same shapefile as KML.
//   TkmlWrite_bench [polygons.shp]
// Without an argument it uses the seeded polygons.shp of the benchmark data ($TMPDIR/kt-peers/data).
#include "bench/BestTime.h"
#include "bench/RatioLine.h"
#include "bench/SeededPolygons.h"
#include "formats/niKml.h"
#include "platform/FileSystem.h"

#include <chrono>
#include <cstdio>
#include <string>

namespace {

// Writes the shapefile again in longitude and latitude, replacing the result of an earlier run.
// The wait has no time limit; false means that ogr2ogr is absent, did not start or ended with an
// error.
bool Reproject(const std::string& source, const std::string& target) {
    const QString ogr2ogr = QStandardPaths::findExecutable("ogr2ogr");
    if (ogr2ogr.isEmpty())
        return false;
    QProcess process;
    process.start(ogr2ogr, {"-f", "ESRI Shapefile", "-overwrite", "-t_srs", "EPSG:4326",
                            QString::fromStdString(target), QString::fromStdString(source)});
    return process.waitForFinished(-1) && process.exitCode() == 0;
}

// One round of the peer, in seconds, or -1 when ogr2ogr is absent or fails; the caller must leave
// negative values out.
double OgrKmlSeconds(const std::string& source, const std::string& target) {
    const QString ogr2ogr = QStandardPaths::findExecutable("ogr2ogr");
    if (ogr2ogr.isEmpty())
        return -1;
    // The old result is deleted before the clock starts, so each round writes a new file and the
    // deletion is not charged to the peer.
    QFile::remove(QString::fromStdString(target));
    // Started ahead of the process, so the peer's time includes launching the program and reading
    // the shapefile.
    const auto start = std::chrono::steady_clock::now();
    QProcess process;
    process.start(ogr2ogr, {"-f", "KML", QString::fromStdString(target), QString::fromStdString(source)});
    if (!process.waitForFinished(-1) || process.exitCode() != 0)
        return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv) {
    const std::string shapefile =
        argc > 1 ? std::string(argv[1]) : platform::SystemTempFolder() + "kt-peers/data/polygons.shp";
    const std::string scratch = platform::SystemTempFolder() + "kt-kml-bench/";
    platform::MakeFolder(scratch);
    const std::string wgs84 = scratch + "polygons_wgs84.shp";
    // The polygons are loaded only if the reprojection succeeded. A failure of either step, or a
    // file without polygons, ends in the one message below.
    const auto polygons = Reproject(shapefile, wgs84) ? seededpolygons::Load(wgs84, scratch) : std::nullopt;
    if (!polygons || polygons->empty()) {
        std::printf("%s: missing, unreadable or ogr2ogr absent (make the benchmark data first)\n",
                    shapefile.c_str());
        return 1;
    }
    std::vector<gobRecPtr> objects;
    objects.reserve(polygons->size());
    // All objects are built before the timing, so our figure covers the writing alone.
    for (const TpolyXyValues& rings : *polygons) {
        gobRecPtr obj = NewObjectRecord();
        obj->kind = ObjectPolygon;
        // Numbered by the objects stored so far, so the first is cell 0.
        SetObjectString(obj->name, "cell " + std::to_string(objects.size()));
        for (size_t r = 0; r < rings.size(); ++r) {
            for (size_t i = 0; i < rings[r].size(); ++i) {
                // The rings share one node list, and the pen-up flag on a ring's last vertex
                // separates it from the next. With rings of 5 and 4 vertices only node 4 is
                // flagged: the last ring needs no mark, and a polygon without holes has none.
                const bool endsPart = i + 1 == rings[r].size() && r + 1 < rings.size();
                AddObjectNodeFlagged(obj.get(), endsPart ? NodePenUp : 0, rings[r][i].x, rings[r][i].y);
            }
        }
        // The record is handed over to the vector, which keeps it alive for all the timed rounds.
        objects.push_back(std::move(obj));
    }
    const std::string ourKml = scratch + "ours.kml";
    bool saved = false;
    // Each round makes a new writer on the same path and is timed up to SaveAndClose. The result
    // of the last round is the one reported.
    const double ours = benchtiming::BestSeconds(3, [&] {
        niKml::TkmlWrite writer(ourKml);
        for (const gobRecPtr& obj : objects)
            writer.AddObject(*obj);
        saved = writer.SaveAndClose();
    });
    // Stands for no result yet: if all three rounds fail it stays at 1e300, and the test below
    // then prints the failure instead of a ratio.
    double peer = 1e300;
    for (int round = 0; round < 3; ++round) {
        const double seconds = OgrKmlSeconds(wgs84, scratch + "peer.kml");
        // Without this test a failed round's -1 would win the minimum.
        if (seconds >= 0)
            peer = std::min(peer, seconds);
    }
    std::printf("KML export of %zu polygons, %zu vertices (best of 3)\n", polygons->size(),
                seededpolygons::VertexCount(*polygons));
    std::printf("  ours (objects -> KML file)   %9.3f s%s\n", ours, saved ? "" : "  (save failed)");
    if (peer < 1e300) {
        std::printf("  ogr2ogr -f KML               %9.3f s\n", peer);
        benchtiming::PrintRatio("kml-write", ours, peer);
    } else {
        std::printf("  ogr2ogr failed on the file\n");
    }
    return 0;
}
