// SPDX-License-Identifier: GPL-3.0-or-later
// The find engine's "inside" search of the seeded 1,000,000 points (points.shp of the benchmark
// data, $TMPDIR/kt-peers/data or the folder given) against the first 10,000 polygons of
// polygons.shp (each with a hole), beside the same question put to SpatiaLite: an ST_Within
// join of the two tables through the points' spatial index, run by ogrinfo on a SpatiaLite
// database that ogr2ogr makes from the same shapefiles before the timing.
//
// Our figure covers what a find does: reading the polygons as references and gridding them,
// reading every point from its drawing file, testing it, and writing the found points to
// found.dra. The peer's covers starting ogrinfo and answering the query on its indexed tables.
// Both must find the same number of points.
//   nFind_bench [data folder]
#include "BestTime.h"
#include "RatioLine.h"

#include "base/bbase.h"
#include "live/nFind.h"
#include "platform/FileSystem.h"
#include "platform/Process.h"
#include "vector/nVector.h"

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

constexpr int kReferences = 10000;
constexpr int kRounds = 3;

// Copies at most `limit` objects (0: all) of a vector file into a drawing file.
int64_t ToDrawing(const std::string& input, const std::string& output, int64_t limit) {
    Tvector reader;
    Tvector writer;
    if (!reader.Open(input) || !writer.CreateFile(output))
        return -1;
    int64_t objects = 0;
    gobRecPtr object = NewObjectRecord();
    while ((limit == 0 || objects < limit) && reader.ReadObject(object.get())) {
        writer.WriteObject(object.get());
        ResetObjectRecord(object.get());
        ++objects;
    }
    writer.Close();
    return objects;
}

int32_t Ours(const std::string& points, const std::string& polygons) {
    Tfind find;
    find.baseUnits = true;
    find.AddFile(points);
    find.AddReferencesFromFile(polygons, true);
    find.SetCriteria("inside");
    find.Find(CombineAnd, true);
    return find.foundCount;
}

bool MakeDatabase(const std::string& ogr2ogr, const std::string& data, const std::string& database) {
    std::filesystem::remove(database);
    const int hour = 3600 * 1000;
    return platform::RunAndRead(ogr2ogr,
                                {"-f", "SQLite", "-dsco", "SPATIALITE=YES", "-gt", "200000", database,
                                 data + "points.shp", "-nln", "points"},
                                hour)
               .has_value() &&
           platform::RunAndRead(ogr2ogr,
                                {"-update", database, data + "polygons.shp", "-nln", "polygons", "-limit",
                                 std::to_string(kReferences)},
                                hour)
               .has_value();
}

// The number of points the join finds; -1 when the peer failed.
long Peer(const std::string& ogrinfo, const std::string& database) {
    const std::string query =
        "SELECT count(*) AS found FROM points p, polygons g WHERE ST_Within(p.GEOMETRY, g.GEOMETRY) AND "
        "p.ROWID IN (SELECT ROWID FROM SpatialIndex WHERE f_table_name = 'points' AND search_frame = "
        "g.GEOMETRY)";
    const auto output = platform::RunAndRead(ogrinfo, {"-ro", "-q", database, "-sql", query}, 3600 * 1000);
    if (!output)
        return -1;
    const size_t at = output->find("found (Integer) = ");
    return at == std::string::npos ? -1 : std::stol(output->substr(at + 18));
}

} // namespace

int main(int argc, char** argv) {
    const std::string data = platform::WithTrailingSlash(
        argc > 1 ? std::string(argv[1]) : platform::SystemTempFolder() + "kt-peers/data");
    if (!std::filesystem::exists(data + "points.shp") || !std::filesystem::exists(data + "polygons.shp")) {
        std::printf("%s: points.shp or polygons.shp missing (make the benchmark data first)\n", data.c_str());
        return 1;
    }
    const std::string scratch = platform::SystemTempFolder() + "nFind_bench/";
    std::filesystem::create_directories(scratch);
    SetTempFolder(scratch);
    const std::string points = scratch + "points.dra";
    const std::string polygons = scratch + "polygons.dra";
    const int64_t pointCount = ToDrawing(data + "points.shp", points, 0);
    const int64_t polygonCount = ToDrawing(data + "polygons.shp", polygons, kReferences);
    int32_t ourFound = 0;
    const double ours = benchtiming::BestSeconds(kRounds, [&] { ourFound = Ours(points, polygons); });
    std::printf("inside, %lld points against %lld polygons: ours %.3f s (%d found)",
                static_cast<long long>(pointCount), static_cast<long long>(polygonCount), ours, ourFound);
    const std::string ogr2ogr = platform::ResolveProgram("ogr2ogr");
    const std::string ogrinfo = platform::ResolveProgram("ogrinfo");
    int status = 0;
    if (ogr2ogr.empty() || ogrinfo.empty() || !MakeDatabase(ogr2ogr, data, scratch + "peer.sqlite")) {
        std::printf(", SpatiaLite through GDAL not available: no ratio\n");
    } else {
        long peerFound = 0;
        const double peer =
            benchtiming::BestSeconds(kRounds, [&] { peerFound = Peer(ogrinfo, scratch + "peer.sqlite"); });
        std::printf(", SpatiaLite ST_Within join %.3f s (%ld found), ratio %.2f\n", peer, peerFound,
                    ours / peer);
        benchtiming::PrintRatio("find-inside", ours, peer);
        status = peerFound == ourFound ? 0 : 1;
    }
    std::filesystem::remove_all(scratch);
    return status;
}
