// SPDX-License-Identifier: GPL-3.0-or-later
// The hit search "Find objects in polygons": the first 100,000 points of points.shp of the
// benchmark data ($TMPDIR/kt-peers/data or the folder given) against the first 1,000 polygons of
// polygons.shp, each point that lies in or touches a polygon written to a drawing file; beside
// the same question put to GDAL: ogr2ogr with the SQLite dialect selecting the points for which
// ST_Intersects holds with some polygon, written to a shapefile.
//
// Both read the same data, converted before the timing (ours to drawing files, the peer's to
// shapefiles of the same objects). Both must find the same number of points.
//   nqHit_bench [data folder]
#include "BestTime.h"

#include "app/nqHit.h"
#include "base/bbase.h"
#include "platform/FileSystem.h"
#include "platform/Process.h"
#include "vector/nVector.h"

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

constexpr int kPoints = 100000;
constexpr int kPolygons = 1000;
constexpr int kRounds = 3;
constexpr int kHour = 3600 * 1000;

int64_t ToDrawing(const std::string& input, const std::string& output, int64_t limit) {
    Tvector reader;
    Tvector writer;
    if (!reader.Open(input) || !writer.CreateFile(output))
        return -1;
    int64_t objects = 0;
    gobRecPtr object = NewObjectRecord();
    while (objects < limit && reader.ReadObject(object.get())) {
        writer.WriteObject(object.get());
        ResetObjectRecord(object.get());
        ++objects;
    }
    writer.Close();
    return objects;
}

int64_t CountObjects(const std::string& path) {
    Tvector reader;
    if (!reader.Open(path))
        return -1;
    int64_t objects = 0;
    gobRecPtr object = NewObjectRecord();
    while (reader.ReadObject(object.get()))
        ++objects;
    return objects;
}

// The number of points the peer wrote; -1 when it failed.
long Peer(const std::string& ogr2ogr, const std::string& ogrinfo, const std::string& folder,
          const std::string& output) {
    std::filesystem::remove_all(output);
    const std::string query = "SELECT p.* FROM points p WHERE EXISTS (SELECT 1 FROM polygons g WHERE "
                              "ST_Intersects(p.geometry, g.geometry))";
    if (!platform::RunAndRead(
            ogr2ogr, {"-f", "ESRI Shapefile", output, folder, "-dialect", "sqlite", "-sql", query}, kHour))
        return -1;
    const auto info = platform::RunAndRead(ogrinfo, {"-ro", "-so", "-al", output}, kHour);
    if (!info)
        return -1;
    const size_t at = info->find("Feature Count: ");
    return at == std::string::npos ? -1 : std::stol(info->substr(at + 15));
}

} // namespace

int main(int argc, char** argv) {
    const std::string data = platform::WithTrailingSlash(
        argc > 1 ? std::string(argv[1]) : platform::SystemTempFolder() + "kt-peers/data");
    if (!std::filesystem::exists(data + "points.shp") || !std::filesystem::exists(data + "polygons.shp")) {
        std::printf("%s: points.shp or polygons.shp missing (make the benchmark data first)\n", data.c_str());
        return 1;
    }
    const std::string scratch = platform::SystemTempFolder() + "nqHit_bench/";
    std::filesystem::remove_all(scratch);
    std::filesystem::create_directories(scratch + "peer");
    SetTempFolder(scratch);
    const std::string points = scratch + "points.dra";
    const std::string polygons = scratch + "polygons.dra";
    const std::string found = scratch + "found.dra";
    const int64_t pointCount = ToDrawing(data + "points.shp", points, kPoints);
    const int64_t polygonCount = ToDrawing(data + "polygons.shp", polygons, kPolygons);
    const double ours = benchtiming::BestSeconds(
        kRounds, [&] { FindObjectsInPolygons(points, polygons, false, "found", found, false); });
    const int64_t ourFound = CountObjects(found);
    std::printf("find objects in polygons, %lld points in %lld polygons: ours %.3f s (%lld found)",
                static_cast<long long>(pointCount), static_cast<long long>(polygonCount), ours,
                static_cast<long long>(ourFound));
    const std::string ogr2ogr = platform::ResolveProgram("ogr2ogr");
    const std::string ogrinfo = platform::ResolveProgram("ogrinfo");
    int status = 0;
    const std::string peerData = scratch + "peer/";
    const bool peerReady =
        !ogr2ogr.empty() && !ogrinfo.empty() &&
        platform::RunAndRead(
            ogr2ogr, {peerData + "points.shp", data + "points.shp", "-limit", std::to_string(kPoints)},
            kHour) &&
        platform::RunAndRead(
            ogr2ogr, {peerData + "polygons.shp", data + "polygons.shp", "-limit", std::to_string(kPolygons)},
            kHour);
    if (!peerReady) {
        std::printf(", ogr2ogr not available: no ratio\n");
        status = 1;
    } else {
        long peerFound = 0;
        const double peer = benchtiming::BestSeconds(
            kRounds, [&] { peerFound = Peer(ogr2ogr, ogrinfo, peerData, scratch + "peer_found.shp"); });
        std::printf(", ogr2ogr SQLite ST_Intersects %.3f s (%ld found)\n", peer, peerFound);
        std::printf("ratio find-objects-in-polygons %.3f\n", ours / peer);
        status = peerFound == ourFound ? 0 : 1;
    }
    std::filesystem::remove_all(scratch);
    return status;
}
