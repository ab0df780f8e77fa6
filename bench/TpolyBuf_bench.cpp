// SPDX-License-Identifier: GPL-3.0-or-later
// Time to build one buffer zone on both sides of every line of lines.shp of the benchmark data
// ($TMPDIR/kt-peers/data, 200 + 200 crossing wiggly lines), as polygons, beside GEOS buffering
// each line (`GEOSBuffer`, 12 segments a quadrant, round ends) and merging the buffers
// (`GEOSUnaryUnion`). Both sides report the area they cover.
// The work files of the whole set take about a gigabyte; a line count keeps to the first lines.
//   TpolyBuf_bench [lines.shp] [width] [lines]
#include "base/bbase.h"
#include "bench/BestTime.h"
#include "bench/RatioLine.h"
#include "bench/ShapePolylines.h"
#include "platform/FileSystem.h"
#include "vector/bPoly.h"
#include "vector/nVector.h"
#include "vectortools/TpolyBuf.h"

#include <geos_c.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Puts each polyline into a drawing as one line object, reusing a single record throughout. It
// returns false when the file cannot be created or when closing it fails, and main then stops
// before anything is timed.
bool WriteLines(const TpolyXyValues& lines, const std::string& path) {
    Tvector output;
    if (!output.CreateFile(path))
        return false;
    gobRecPtr line = NewObjectRecord();
    for (const Txyvalues& points : lines) {
        // The record still holds the previous line's nodes; without clearing them each object
        // would also carry the vertices of the lines before it.
        ClearObjectNodes(line.get());
        line->kind = ObjectLine;
        for (const TxyRec& point : points)
            AddObjectNode(line.get(), Real48(point.x), Real48(point.y));
        RecalcObjectExtents(line.get());
        output.WriteObject(line.get());
    }
    return output.Close();
}

// Reads a drawing back and adds up its polygons, skipping objects of other kinds; a file that does
// not open counts as 0. Ground covered by two polygons would count twice here, whereas the GEOS
// figure counts it once.
double PolygonArea(const std::string& path) {
    double area = 0;
    Tvector input;
    if (!input.Open(path))
        return 0;
    gobRecPtr object = NewObjectRecord();
    while (input.ReadObject(object.get()))
        if (object->kind == ObjectPolygon)
            area += PolygonArea(object.get()).ToDouble();
    input.Close();
    return area;
}

double GeosArea(const TpolyXyValues& lines, double width) {
    GEOSContextHandle_t context = GEOS_init_r();
    std::vector<GEOSGeometry*> buffers;
    for (const Txyvalues& points : lines) {
        GEOSCoordSequence* sequence = GEOSCoordSeq_create_r(context, static_cast<unsigned>(points.size()), 2);
        for (unsigned i = 0; i < points.size(); ++i)
            GEOSCoordSeq_setXY_r(context, sequence, i, points[i].x, points[i].y);
        // The line string takes ownership of the sequence, so destroying the line below frees
        // both; the buffer is a geometry of its own and outlives them.
        GEOSGeometry* line = GEOSGeom_createLineString_r(context, sequence);
        buffers.push_back(GEOSBuffer_r(context, line, width, 12));
        GEOSGeom_destroy_r(context, line);
    }
    // The collection takes over the buffers, though not the vector's array, so they are freed
    // through it and must not be destroyed one by one. It has to live until the union is made.
    GEOSGeometry* all = GEOSGeom_createCollection_r(context, GEOS_GEOMETRYCOLLECTION, buffers.data(),
                                                    static_cast<unsigned>(buffers.size()));
    GEOSGeometry* merged = GEOSUnaryUnion_r(context, all);
    double area = 0;
    GEOSArea_r(context, merged, &area);
    GEOSGeom_destroy_r(context, merged);
    GEOSGeom_destroy_r(context, all);
    GEOS_finish_r(context);
    return area;
}

} // namespace

int main(int argc, char** argv) {
    const std::string path =
        argc > 1 ? std::string(argv[1]) : platform::SystemTempFolder() + "kt-peers/data/lines.shp";
    const double width = argc > 2 ? std::atof(argv[2]) : 10;
    auto lines = benchdata::ReadPolylines(path);
    if (!lines) {
        std::printf("%s: missing or no polyline shapefile (make the benchmark data first)\n", path.c_str());
        return 1;
    }
    // The count can only shorten the set: 50 keeps the first 50 lines, while 0, a negative number
    // or one beyond the file's lines keeps them all.
    if (argc > 3 && std::atoi(argv[3]) > 0 && static_cast<size_t>(std::atoi(argv[3])) < lines->size())
        lines->resize(static_cast<size_t>(std::atoi(argv[3])));
    const std::string folder = platform::SystemTempFolder() + "TpolyBuf_bench/";
    std::filesystem::create_directories(folder);
    SetTempFolder(folder);
    const std::string source = folder + "lines.dra";
    const std::string target = folder + "zones.dra";
    if (!WriteLines(*lines, source)) {
        std::printf("%s: cannot be written\n", source.c_str());
        return 1;
    }
    bool built = true;
    const double ours = benchtiming::BestSeconds(1, [&] {
        TpolyBuf builder;
        builder.keepOriginals = false;
        builder.AddZone(2, width);
        builder.SetSource(source);
        // The polygons are written only if the zones were built. Either failure leaves the area at
        // 0 and makes the program return 1.
        built = builder.BuildZones() && builder.WritePolygons(target, 3, false);
    });
    const double ourArea = built ? PolygonArea(target) : 0;
    double peerArea = 0;
    // The GEOS time covers creating its geometries from the lines in memory as well as buffering
    // and merging, while ours runs from drawing file to drawing file.
    const double peer = benchtiming::BestSeconds(1, [&] { peerArea = GeosArea(*lines, width); });
    std::printf("buffer zones of %zu lines, width %g: ours %.3f s (area %.0f), GEOS %.3f s (area %.0f)\n",
                lines->size(), width, ours, ourArea, peer, peerArea);
    benchtiming::PrintRatio("buffer-zones", ours, peer);
    std::filesystem::remove_all(folder);
    return built ? 0 : 1;
}
