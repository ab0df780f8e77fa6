// SPDX-License-Identifier: GPL-3.0-or-later
// Time to cut every ring's direct children out of it, for 10,000 seeded rings (one outer ring,
// blocks of adjacent cells sharing identically digitised edges, rings nested in the cells), from
// a drawing file into a drawing file with island subtraction, beside GEOS on the same rings in
// memory: an STRtree finds each ring's smallest containing ring, then each ring's children are
// united and taken off it.
#include "base/bbase.h"
#include "bench/BestTime.h"
#include "bench/GeosLines.h"
#include "bench/RatioLine.h"
#include "geometry/npSubtract.h"
#include "tests/geometry/NestedRings.h"
#include "vector/bPoly.h"
#include "vector/bReadDRA.h"

#include <geos_c.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr size_t Rings = 10000;
constexpr uint32_t Seed = 42;
constexpr int Rounds = 3;

// Writes each ring as one polygon object and returns false as soon as the file cannot be created
// or an object cannot be written.
bool WriteRings(const std::string& path, const std::vector<nestedrings::Ring>& rings) {
    draFileRecPtr rec;
    if (!CreateDrawingFile(rec, path))
        return false;
    auto obj = NewObjectRecord();
    for (const nestedrings::Ring& ring : rings) {
        // The record is reused, so the nodes of the previous ring have to go before new ones are
        // added.
        ResetObjectRecord(obj.get());
        obj->kind = ObjectPolygon;
        for (size_t i = 0; i < ring.points.size(); ++i) {
            AddObjectNode(obj.get(), ring.points[i].x, ring.points[i].y);
            // `last` is the node just added, so the flag has to be set before the next point is.
            // `ring.keep` holds point indices, and points not listed there stay unflagged.
            for (size_t keep : ring.keep)
                if (keep == i)
                    obj->last->flag |= NodeKeep;
        }
        if (!WriteDrawingObject(rec.get(), obj.get()))
            return false;
    }
    CloseDrawingFile(rec);
    return true;
}

// The rings as the file holds them, as GEOS polygons.
std::vector<GEOSGeometry*> ReadPolygons(GEOSContextHandle_t context, const std::string& path) {
    // Ownership passes along: the ring takes the sequence, the polygon takes the ring, and the
    // caller must destroy the polygons before the context is finished. GEOS accepts a linear ring
    // only when its first and last points are equal.
    std::vector<GEOSGeometry*> polygons;
    for (GEOSCoordSequence* sequence : benchgrid::ReadGeosSequences(context, path))
        polygons.push_back(
            GEOSGeom_createPolygon_r(context, GEOSGeom_createLinearRing_r(context, sequence), nullptr, 0));
    return polygons;
}

// Carries the search for one ring through the tree's untyped callback pointer. The vectors are
// borrowed, and `parent` is the index of the smallest container found so far, or -1.
struct Query {
    GEOSContextHandle_t context;
    const std::vector<GEOSGeometry*>* polygons;
    const std::vector<double>* areas;
    size_t ring;
    int64_t parent;
};

// Called for each ring whose bounding box meets that of the searched ring. `item` is an index
// stored as a pointer, so it must not be dereferenced; ring 0 arrives as a null pointer.
void TakeContainer(void* item, void* data) {
    auto& query = *static_cast<Query*>(data);
    const auto candidate = reinterpret_cast<size_t>(item);
    const std::vector<double>& areas = *query.areas;
    // A container must be larger than the ring itself. This and the next test compare stored
    // areas, which spares the costly geometric test for most hopeless candidates.
    if (candidate == query.ring || areas[candidate] <= areas[query.ring])
        return;
    // Makes the result independent of the visiting order: for containers of area 100 and 40, 40
    // replaces 100 when it comes later, and 100 is passed over when 40 came first.
    if (query.parent >= 0 && areas[candidate] >= areas[query.parent])
        return;
    // Compared with 1 because GEOS returns 2 on an error, which would otherwise count as true.
    if (GEOSContains_r(query.context, (*query.polygons)[candidate], (*query.polygons)[query.ring]) == 1)
        query.parent = static_cast<int64_t>(candidate);
}

// Each ring's area less the union of its children, summed.
double GeosSubtraction(GEOSContextHandle_t context, const std::vector<GEOSGeometry*>& polygons) {
    // Works in three passes: areas, then the parent of each ring, then the subtraction. Only
    // direct children are taken off: nested rings of 100, 40 and 10 give 60 + 30 + 10 = 100.
    const size_t count = polygons.size();
    std::vector<double> areas(count);
    for (size_t i = 0; i < count; ++i)
        GEOSArea_r(context, polygons[i], &areas[i]);
    GEOSSTRtree* tree = GEOSSTRtree_create_r(context, 10);
    // All rings go in before the first query, since the tree is built at that point and takes no
    // more items after it.
    for (size_t i = 0; i < count; ++i)
        GEOSSTRtree_insert_r(context, tree, polygons[i], reinterpret_cast<void*>(i));
    std::vector<std::vector<size_t>> children(count);
    for (size_t i = 0; i < count; ++i) {
        Query query{context, &polygons, &areas, i, -1};
        GEOSSTRtree_query_r(context, tree, polygons[i], TakeContainer, &query);
        if (query.parent >= 0)
            children[static_cast<size_t>(query.parent)].push_back(i);
    }
    GEOSSTRtree_destroy_r(context, tree);
    double total = 0;
    for (size_t i = 0; i < count; ++i) {
        if (children[i].empty()) {
            total += areas[i];
            continue;
        }
        std::vector<GEOSGeometry*> parts;
        // Cloned because the collection takes ownership of its parts, while the originals are
        // needed for other rings and for the next round.
        for (size_t child : children[i])
            parts.push_back(GEOSGeom_clone_r(context, polygons[child]));
        GEOSGeometry* group = GEOSGeom_createCollection_r(context, GEOS_MULTIPOLYGON, parts.data(),
                                                          static_cast<unsigned>(parts.size()));
        // Children may share edges; the union joins them, so that the difference works against one
        // clean area.
        GEOSGeometry* joined = GEOSUnaryUnion_r(context, group);
        GEOSGeometry* rest = GEOSDifference_r(context, polygons[i], joined);
        double area = 0;
        GEOSArea_r(context, rest, &area);
        total += area;
        GEOSGeom_destroy_r(context, rest);
        GEOSGeom_destroy_r(context, joined);
        GEOSGeom_destroy_r(context, group);
    }
    return total;
}

} // namespace

int main() {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "ktx-subtract-bench";
    std::filesystem::create_directories(folder);
    SetTempFolder(folder.string() + "/");
    const std::string source = (folder / "rings.dra").string();
    const std::string target = (folder / "islands.dra").string();
    const std::vector<nestedrings::Ring> rings = nestedrings::MakeRings(Seed, Rings);
    if (!WriteRings(source, rings)) {
        std::fprintf(stderr, "the ring file cannot be written\n");
        return 1;
    }

    bool ran = true;
    const double ours = benchtiming::BestSeconds(Rounds, [&] {
        Tsubtract subtract;
        subtract.SetSource(source);
        ran = subtract.Run(target) && ran;
    });
    double ourArea = 0;
    size_t written = 0;
    {
        // The result is read back from the file after the timing, so the check covers what was
        // really written and does not add to our time.
        draFileRecPtr rec;
        OpenDrawingFile(rec, target);
        auto obj = NewObjectRecord();
        while (ReadDrawingObject(rec.get(), obj.get())) {
            ourArea += static_cast<double>(static_cast<long double>(PolygonArea(obj.get())));
            ++written;
        }
        CloseDrawingFile(rec);
    }

    GEOSContextHandle_t context = GEOS_init_r();
    std::vector<GEOSGeometry*> polygons = ReadPolygons(context, source);
    double geosArea = 0;
    const double geos =
        benchtiming::BestSeconds(Rounds, [&] { geosArea = GeosSubtraction(context, polygons); });
    // Freed only now, as every round works on the same polygons.
    for (GEOSGeometry* polygon : polygons)
        GEOSGeom_destroy_r(context, polygon);
    GEOS_finish_r(context);
    std::filesystem::remove_all(folder);

    std::printf("island subtraction of %zu nested and adjacent rings, best of %d\n", rings.size(), Rounds);
    std::printf("  Tsubtract.Run (file to file)                  %9.3f ms  %zu polygons, area %.3f\n",
                ours * 1000, written, ourArea);
    std::printf("  GEOS STRtree, union and difference (memory)   %9.3f ms  area %.3f\n", geos * 1000,
                geosArea);
    std::printf("  ratio ours / GEOS                             %9.2f\n", ours / geos);
    benchtiming::PrintRatio("subtract-islands", ours, geos);
    // The tolerance is relative: for a total of 2,000,000 the two areas may differ by 2.
    const bool same = std::fabs(ourArea - geosArea) <= 1e-6 * geosArea;
    // Succeeds only if each round ran, the file holds as many polygons as there were rings, and
    // the areas agree; the times do not affect the exit code.
    return ran && written == rings.size() && same ? 0 : 1;
}
