// SPDX-License-Identifier: GPL-3.0-or-later
// "Tidy common boundaries" on the first 2,000, 5,000 and 20,000 polygons of the benchmark data's
// polygons.shp (a grid of wiggly cells whose neighbours share boundaries), beside GEOS noding
// the same boundaries (their union) and polygonising them. The duplicate-link search compares
// every pair of links, so the readable lines show where the time grows faster than the count.
#include "base/bbase.h"
#include "bench/BestTime.h"
#include "bench/RatioLine.h"
#include "bench/SeededPolygons.h"
#include "platform/FileSystem.h"
#include "vector/bPoly.h"
#include "vector/btypes.h"
#include "vector/nVector.h"
#include "vectortools/TpolyTidy.h"

#include <geos_c.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Writes the first count polygons, or all of them if there are fewer, with the ids 1, 2, 3 and so
// on. GeosSeconds applies the same limit, so both sides work on the same polygons.
void WritePolygons(const std::string& file, const std::vector<TpolyXyValues>& polygons, size_t count) {
    Tvector out;
    out.CreateFile(file);
    gobRecPtr object = NewObjectRecord();
    for (size_t i = 0; i < count && i < polygons.size(); ++i) {
        ResetObjectRecord(object.get());
        object->kind = ObjectPolygon;
        SetObjectString(object->id, std::to_string(i + 1));
        for (const auto& ring : polygons[i]) {
            if (ring.empty())
                continue;
            // All rings of a polygon share one chain of nodes, and the flag on a ring's last node
            // marks the break before the next. Two rings of 5 points give 10 nodes with the flag
            // on the fifth. It is set only when another ring follows, so the chain's final node
            // gets none here, and empty rings are passed over first.
            if (object->last)
                object->last->flag |= NodePenUp;
            for (const auto& point : ring)
                AddObjectNode(object.get(), point.x, point.y);
        }
        RecalcObjectExtents(object.get());
        out.WriteObject(object.get());
    }
    out.Close();
}

// Times only the noding and polygonising; turning the rings into line strings happens before the
// clock starts. The number of polygons found comes back through made.
double GeosSeconds(const std::vector<TpolyXyValues>& polygons, size_t count, int& made) {
    GEOSContextHandle_t context = GEOS_init_r();
    std::vector<GEOSGeometry*> rings;
    for (size_t i = 0; i < count && i < polygons.size(); ++i)
        for (const auto& ring : polygons[i]) {
            // GEOS refuses a line string of a single point, and an empty ring adds no boundary.
            if (ring.size() < 2)
                continue;
            GEOSCoordSequence* sequence =
                GEOSCoordSeq_create_r(context, static_cast<unsigned>(ring.size()), 2);
            for (unsigned k = 0; k < ring.size(); ++k)
                GEOSCoordSeq_setXY_r(context, sequence, k, ring[k].x, ring[k].y);
            rings.push_back(GEOSGeom_createLineString_r(context, sequence));
        }
    // From here the collection owns the line strings, so destroying it at the end frees them all.
    GEOSGeometry* all = GEOSGeom_createCollection_r(context, GEOS_MULTILINESTRING, rings.data(),
                                                    static_cast<unsigned>(rings.size()));
    const double seconds = benchtiming::BestSeconds(1, [&] {
        // The union splits the lines where they meet and keeps one copy of a stretch drawn by two
        // neighbours. Polygonize needs such noded lines, as it joins them only at their end
        // points.
        GEOSGeometry* noded = GEOSUnaryUnion_r(context, all);
        const GEOSGeometry* input[] = {noded};
        GEOSGeometry* result = GEOSPolygonize_r(context, input, 1);
        // The result holds one polygon for each enclosed face. The inside of a hole is a face too,
        // so this count can exceed the number of polygons put in.
        made = GEOSGetNumGeometries_r(context, result);
        GEOSGeom_destroy_r(context, result);
        // Polygonize only borrows its input, so the noded lines are still ours to free, apart from
        // the result.
        GEOSGeom_destroy_r(context, noded);
    });
    GEOSGeom_destroy_r(context, all);
    GEOS_finish_r(context);
    return seconds;
}

} // namespace

int main(int argc, char** argv) {
    // Each size's line shows as soon as it is measured: the larger sizes may take long.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const std::string data = platform::WithTrailingSlash(
        argc > 1 ? std::string(argv[1]) : platform::SystemTempFolder() + "kt-peers/data");
    if (!std::filesystem::exists(data + "polygons.shp")) {
        std::printf("%s: polygons.shp missing (make the benchmark data first)\n", data.c_str());
        return 1;
    }
    const std::string scratch = platform::SystemTempFolder() + "TpolyTidy_bench/";
    // Emptying the folder first keeps files of an earlier run out of this one.
    std::filesystem::remove_all(scratch);
    std::filesystem::create_directories(scratch);
    SetTempFolder(scratch);
    const auto polygons = seededpolygons::Load(data + "polygons.shp", scratch);
    if (!polygons || polygons->empty()) {
        std::printf("polygons.shp could not be read through ogr2ogr\n");
        return 1;
    }
    benchtiming::ClosingLines closing;
    for (const size_t count : {size_t{2000}, size_t{5000}, size_t{20000}}) {
        const std::string source = scratch + "source.dra", target = scratch + "tidy.dra";
        // Each size overwrites the same source drawing, and this is done outside the timing.
        WritePolygons(source, *polygons, count);
        // The time covers the whole run from source drawing to target, file access included, while
        // the GEOS side works in memory. The source, the unused-lines switch and the tolerance are
        // set before the polygons are made, since that call does the work.
        const double ours = benchtiming::BestSeconds(1, [&] {
            TpolyTidy tidy;
            tidy.SetSource(source);
            tidy.cells.SaveUnusedLines = false;
            tidy.SetTolerance(0.001);
            tidy.MakePolygonsFromSource(target);
        });
        Tvector result;
        int written = 0;
        // The target is read back after the timing, counting objects of every kind; if it cannot
        // be opened the printed count stays 0, while the ratio is still recorded.
        if (result.Open(target)) {
            gobRecPtr object = NewObjectRecord();
            while (result.ReadObject(object.get()))
                ++written;
            result.Close();
        }
        int peerMade = 0;
        const double peer = GeosSeconds(*polygons, count, peerMade);
        std::printf("%zu polygons: tidy %.3f s (%d written), GEOS node + polygonize %.3f s (%d made)\n",
                    count, ours, written, peer, peerMade);
        // The ratio is named after the size, such as polygon-tidy-2000, and handed to closing,
        // which prints after the last size.
        closing.Ratio("polygon-tidy-" + std::to_string(count), ours, peer);
    }
    closing.Print();
    return 0;
}
