// SPDX-License-Identifier: GPL-3.0-or-later
// Features read per second from a MasterMap GML file made from the seeded polygons (each one a
// topographic area with its holes), read through the newer vector file front, beside ogr2ogr
// converting the same file's areas to CSV. The ratio is the peer's time over ours: above 1 we
// are faster.
//   av_GML_bench [polygons.shp]
// Without an argument it uses the seeded polygons.shp of the benchmark data ($TMPDIR/kt-peers/data).
#include "bench/BestTime.h"
#include "bench/RatioLine.h"
#include "bench/SeededPolygons.h"
#include "platform/FileSystem.h"
#include "vector/av_file.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>

namespace {

// Turns the polygons into one GML text held in memory, writes it to a scratch file, then times two
// readers on that same file. Each ring's vertices, and the two corners of the extent, go through
// one coordinate writer, so they share a format. Our reader runs in this process and the peer as a
// separate ogr2ogr run. For both the lowest of three times is kept, and the file must be fully
// written before either starts.
void PutCoordinates(std::string& text, const Txyvalues& ring) {
    text += "<gml:coordinates>";
    char pair[64];
    for (size_t i = 0; i < ring.size(); ++i) {
        // The separator goes before each pair but the first, so (1,2) and (3.5,4) come out as
        // "1.000,2.000 3.500,4.000". A pair of seven-digit coordinates takes 24 characters, well
        // inside the buffer.
        std::snprintf(pair, sizeof pair, "%s%.3f,%.3f", i == 0 ? "" : " ", ring[i].x, ring[i].y);
        text += pair;
    }
    text += "</gml:coordinates>\n";
}

// Needs at least one ring in each polygon, since rings[0] is read as the outer boundary without a
// check. The extent is gathered in a pass of its own because it stands in the header, ahead of the
// first member. Holes are left out of it, as they lie inside the outer ring.
bool WriteMasterMap(const std::string& path, const std::vector<TpolyXyValues>& polygons) {
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    for (const TpolyXyValues& rings : polygons) {
        for (const TxyRec& point : rings[0]) {
            minX = std::min(minX, point.x);
            minY = std::min(minY, point.y);
            maxX = std::max(maxX, point.x);
            maxY = std::max(maxY, point.y);
        }
    }
    std::string text =
        "<?xml version='1.0' encoding='UTF-8'?>\n"
        "<osgb:FeatureCollection xmlns:osgb='http://www.ordnancesurvey.co.uk/xml/namespaces/osgb' "
        "xmlns:gml='http://www.opengis.net/gml' fid='GDS-BENCH'>\n"
        "<gml:description>Seeded polygons</gml:description>\n"
        "<osgb:queryExtent>\n<osgb:Rectangle srsName='osgb:BNG'>\n";
    PutCoordinates(text, {{minX, minY}, {maxX, maxY}});
    text += "</osgb:Rectangle>\n</osgb:queryExtent>\n";
    // Counting on from ten digits keeps each fid unique and of equal length: osgb1000000000,
    // osgb1000000001 and so on.
    long fid = 1000000000;
    for (const TpolyXyValues& rings : polygons) {
        text += "<osgb:topographicMember>\n<osgb:TopographicArea fid='osgb" + std::to_string(fid++) + "'>\n";
        text += "<osgb:featureCode>10053</osgb:featureCode>\n<osgb:theme>Land</osgb:theme>\n"
                "<osgb:descriptiveGroup>General Surface</osgb:descriptiveGroup>\n"
                "<osgb:polygon>\n<gml:Polygon srsName='osgb:BNG'>\n<gml:outerBoundaryIs>\n<gml:LinearRing>\n";
        PutCoordinates(text, rings[0]);
        text += "</gml:LinearRing>\n</gml:outerBoundaryIs>\n";
        // Starts at 1 because ring 0 has gone out as the outer boundary; a polygon without holes
        // skips the loop.
        for (size_t r = 1; r < rings.size(); ++r) {
            text += "<gml:innerBoundaryIs>\n<gml:LinearRing>\n";
            PutCoordinates(text, rings[r]);
            text += "</gml:LinearRing>\n</gml:innerBoundaryIs>\n";
        }
        text += "</gml:Polygon>\n</osgb:polygon>\n</osgb:TopographicArea>\n</osgb:topographicMember>\n";
    }
    text += "</osgb:FeatureCollection>\n";
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // A stream that failed to open stays failed through the insertion, so this one test covers
    // both steps.
    return static_cast<bool>(out);
}

} // namespace

int main(int argc, char** argv) {
    const std::string shapefile =
        argc > 1 ? std::string(argv[1]) : platform::SystemTempFolder() + "kt-peers/data/polygons.shp";
    const std::string scratch = platform::SystemTempFolder() + "kt-gml-bench/";
    platform::MakeFolder(scratch);
    const auto polygons = seededpolygons::Load(shapefile, scratch);
    if (!polygons || polygons->empty()) {
        std::printf("%s: missing, unreadable or ogr2ogr absent (make the benchmark data first)\n",
                    shapefile.c_str());
        return 1;
    }
    const std::string gml = scratch + "areas.gml";
    if (!WriteMasterMap(gml, *polygons))
        return 1;
    const size_t vertices = seededpolygons::VertexCount(*polygons);
    size_t read = 0;
    // The front is made inside the timed work, so each round pays for opening the file as well as
    // for reading it.
    const double ours = benchtiming::BestSeconds(3, [&] {
        av_file::TvectorFile front;
        front.Open(gml);
        // Reset in each round, otherwise the printed count and rate would add up all the rounds.
        read = 0;
        while (front.NextObjectInBox(0, 0, 0, 0))
            ++read;
    });
    // Stays at 1e300 unless a conversion succeeds. A negative time marks a failed round and is
    // passed over, and the report below tests for the same value.
    double peer = 1e300;
    for (int round = 0; round < 3; ++round) {
        // GDAL writes a .gfs schema beside the file on its first read; each round starts without it.
        platform::RemoveFile(scratch + "areas.gfs");
        const double seconds =
            seededpolygons::OgrConvertSeconds(gml, "TopographicArea", scratch + "areas_csv");
        if (seconds >= 0)
            peer = std::min(peer, seconds);
    }
    std::printf("MasterMap GML of %zu areas, %zu vertices (best of 3)\n", polygons->size(), vertices);
    std::printf("  ours (open + every feature)     %9.3f s  %10.0f features/s  (%zu read)\n", ours,
                read / ours, read);
    if (peer < 1e300) {
        std::printf("  ogr2ogr TopographicArea -> CSV  %9.3f s  %10.0f features/s\n", peer,
                    polygons->size() / peer);
        std::printf("  ratio ogr2ogr / ours (time)     %9.2f\n", peer / ours);
        benchtiming::PrintRatio("gml-read", ours, peer);
    } else {
        std::printf("  ogr2ogr failed on the file\n");
    }
    return 0;
}
