// SPDX-License-Identifier: GPL-3.0-or-later
// "Intersect lines and polygons" on two files of the first 20,000 polygons of the benchmark
// data's polygons.shp, the second shifted by a third of a cell, with "Find intersections" on:
// the overlay's polygons. Beside it GEOS intersects every pair of polygons whose boxes meet,
// found through an STR tree.
#include "base/bbase.h"
#include "bench/BestTime.h"
#include "bench/RatioLine.h"
#include "bench/SeededPolygons.h"
#include "platform/FileSystem.h"
#include "vector/bPoly.h"
#include "vector/btypes.h"
#include "vector/nVector.h"
#include "vectortools/TPolyMerge.h"

#include <QApplication>

#include <geos_c.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Writes the first `count` polygons, or as many as there are, to a drawing file, with every x and
// y moved by `shift`. Calling it twice with different shifts gives the two overlay inputs, in
// which the same id marks the same source polygon.
void WritePolygons(const std::string& file, const std::vector<TpolyXyValues>& polygons, size_t count,
                   double shift) {
    Tvector out;
    out.CreateFile(file);
    gobRecPtr object = NewObjectRecord();
    for (size_t i = 0; i < count && i < polygons.size(); ++i) {
        // One record serves all polygons, so it is reset before each one to keep the nodes of the
        // previous polygon out.
        ResetObjectRecord(object.get());
        object->kind = ObjectPolygon;
        SetObjectString(object->id, std::to_string(i + 1));
        for (const auto& ring : polygons[i]) {
            if (ring.empty())
                continue;
            // All rings go into one node list. The flag on the last node so far marks the break
            // before the next ring; without it the rings would run together. The final ring's last
            // node gets no flag here.
            if (object->last)
                object->last->flag |= NodePenUp;
            for (const auto& point : ring)
                AddObjectNode(object.get(), point.x + shift, point.y + shift);
        }
        // The extents depend on the shifted nodes, so they are computed once all rings are in and
        // before the object is written.
        RecalcObjectExtents(object.get());
        out.WriteObject(object.get());
    }
    out.Close();
}

// Builds a GEOS polygon whose first kept ring is the shell and whose other rings are holes. It
// returns null when no ring has four points; otherwise the caller owns the geometry and must
// destroy it with the same context.
GEOSGeometry* GeosPolygon(GEOSContextHandle_t context, const TpolyXyValues& rings, double shift) {
    std::vector<GEOSGeometry*> linear;
    for (const auto& ring : rings) {
        // A closed ring needs at least four points, the first repeated as the last; GEOS refuses a
        // non-empty ring with fewer.
        if (ring.size() < 4)
            continue;
        GEOSCoordSequence* sequence = GEOSCoordSeq_create_r(context, static_cast<unsigned>(ring.size()), 2);
        for (unsigned k = 0; k < ring.size(); ++k)
            GEOSCoordSeq_setXY_r(context, sequence, k, ring[k].x + shift, ring[k].y + shift);
        // The ring takes over the coordinate sequence, and the polygon below takes over the rings,
        // so neither is freed here.
        linear.push_back(GEOSGeom_createLinearRing_r(context, sequence));
    }
    if (linear.empty())
        return nullptr;
    return GEOSGeom_createPolygon_r(context, linear[0], linear.data() + 1,
                                    static_cast<unsigned>(linear.size() - 1));
}

// The tree query takes a plain function and one untyped pointer, so the callback cannot capture
// anything. This carries the context, the polygon being probed and the running count to it.
struct PairRun {
    GEOSContextHandle_t context;
    const GEOSGeometry* probe;
    int made = 0;
};

// Times the pairwise intersection of the polygons with their shifted copies and returns the
// seconds, with the number of non-empty results in `made`. The geometries are built before the
// clock starts; building the tree, querying it and intersecting are inside the timing.
double GeosSeconds(const std::vector<TpolyXyValues>& polygons, size_t count, double shift, int& made) {
    GEOSContextHandle_t context = GEOS_init_r();
    std::vector<GEOSGeometry*> first, second;
    for (size_t i = 0; i < count && i < polygons.size(); ++i) {
        if (GEOSGeometry* a = GeosPolygon(context, polygons[i], 0))
            first.push_back(a);
        if (GEOSGeometry* b = GeosPolygon(context, polygons[i], shift))
            second.push_back(b);
    }
    const double seconds = benchtiming::BestSeconds(1, [&] {
        GEOSSTRtree* tree = GEOSSTRtree_create_r(context, 10);
        // Each geometry serves both as the box to index and as the item handed back. The tree
        // keeps only the pointer, so `second` must outlive it. All inserts come before the first
        // query, since an STR tree cannot grow once it has been queried.
        for (GEOSGeometry* b : second)
            GEOSSTRtree_insert_r(context, tree, b, b);
        PairRun run{context, nullptr, 0};
        for (GEOSGeometry* a : first) {
            run.probe = a;
            // The query compares boxes only, so the callback also meets pairs whose shapes do not
            // overlap.
            GEOSSTRtree_query_r(
                context, tree, a,
                [](void* item, void* data) {
                    auto* state = static_cast<PairRun*>(data);
                    GEOSGeometry* piece =
                        GEOSIntersection_r(state->context, state->probe, static_cast<GEOSGeometry*>(item));
                    // Null means GEOS failed on this pair, which is then left out of the count.
                    // Pairs that merely touch give a point or a line, which is not empty and is
                    // counted.
                    if (piece != nullptr) {
                        if (GEOSisEmpty_r(state->context, piece) == 0)
                            ++state->made;
                        GEOSGeom_destroy_r(state->context, piece);
                    }
                },
                &run);
        }
        made = run.made;
        GEOSSTRtree_destroy_r(context, tree);
    });
    // Destroying the tree leaves its items alone, so both lists are freed here, while the context
    // they need still exists.
    for (GEOSGeometry* geometry : first)
        GEOSGeom_destroy_r(context, geometry);
    for (GEOSGeometry* geometry : second)
        GEOSGeom_destroy_r(context, geometry);
    GEOS_finish_r(context);
    return seconds;
}

} // namespace

int main(int argc, char** argv) {
    // Line buffering shows each result as soon as it is printed, even when the output goes to a
    // pipe or a file.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // The overlay shows its progress window, which needs an application.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const std::string data = platform::WithTrailingSlash(
        argc > 1 ? std::string(argv[1]) : platform::SystemTempFolder() + "kt-peers/data");
    if (!std::filesystem::exists(data + "polygons.shp")) {
        std::printf("%s: polygons.shp missing (make the benchmark data first)\n", data.c_str());
        return 1;
    }
    const std::string scratch = platform::SystemTempFolder() + "TPolyMerge_bench/";
    std::filesystem::remove_all(scratch);
    std::filesystem::create_directories(scratch);
    SetTempFolder(scratch);
    const auto polygons = seededpolygons::Load(data + "polygons.shp", scratch);
    // The shift is taken from the first ring of the first polygon, so that ring must exist and
    // have points.
    if (!polygons || polygons->empty() || (*polygons)[0].empty() || (*polygons)[0][0].size() < 2) {
        std::printf("polygons.shp could not be read through ogr2ogr\n");
        return 1;
    }
    // A third of the first cell's width: every cell of one file overlaps several of the other.
    double left = (*polygons)[0][0][0].x, right = left;
    for (const auto& point : (*polygons)[0][0]) {
        left = std::min(left, point.x);
        right = std::max(right, point.x);
    }
    // A first ring reaching from x = 300 to x = 330, for example, gives a shift of 10, applied to
    // both x and y.
    const double shift = (right - left) / 3;
    benchtiming::ClosingLines closing;
    // Two sizes, ten times apart, show how each side's time grows with the number of polygons.
    for (const size_t count : {size_t{2000}, size_t{20000}}) {
        const std::string first = scratch + "first.dra", second = scratch + "second.dra";
        WritePolygons(first, *polygons, count, 0);
        WritePolygons(second, *polygons, count, shift);
        TpolyMergeOptions options;
        options.findIntersections = true;
        // The overlay is given file names, so its time includes reading the two drawings, whereas
        // the GEOS figure starts from geometries already in memory.
        const double ours = benchtiming::BestSeconds(1, [&] { RunPolyMerge({first, second}, options); });
        int written = 0;
        Tvector result;
        // The result is counted after the clock has stopped; if it cannot be opened the count
        // stays 0.
        if (result.Open(PolyMergeResultPath())) {
            gobRecPtr object = NewObjectRecord();
            while (result.ReadObject(object.get()))
                ++written;
            result.Close();
        }
        int peerMade = 0;
        const double peer = GeosSeconds(*polygons, count, shift, peerMade);
        std::printf("%zu + %zu polygons: overlay %.3f s (%d polygons), GEOS pairwise intersection %.3f s "
                    "(%d pieces)\n",
                    count, count, ours, written, peer, peerMade);
        closing.Ratio("polygon-overlay-" + std::to_string(count), ours, peer);
    }
    closing.Print();
    return 0;
}
