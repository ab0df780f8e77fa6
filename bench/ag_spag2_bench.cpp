// SPDX-License-Identifier: GPL-3.0-or-later
// Time to build the topology of a 100 x 100 cell line grid (101 horizontal and 101 vertical
// lines, 10,000 cells): noding, links and loops, beside GEOS noding (unary union) and polygonize
// of the same lines.
#include "bench/BestTime.h"
#include "geometry/ag_spag2.h"

#include <geos_c.h>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int Cells = 100;
constexpr double Spacing = 10;
constexpr int Rounds = 3;

} // namespace

int main() {
    TpolyXyValues lines;
    const double end = Cells * Spacing;
    for (int i = 0; i <= Cells; ++i) {
        lines.push_back({{0, i * Spacing}, {end, i * Spacing}});
        lines.push_back({{i * Spacing, 0}, {i * Spacing, end}});
    }

    int ourFaces = 0;
    const double ours = benchtiming::BestSeconds(Rounds, [&] {
        Tspag2 topology;
        for (const Txyvalues& line : lines)
            topology.AddLine(line);
        topology.Node();
        topology.FormLoops();
        ourFaces = topology.PolygonCount();
    });

    GEOSContextHandle_t context = GEOS_init_r();
    std::vector<GEOSGeometry*> strings;
    for (const Txyvalues& line : lines) {
        GEOSCoordSequence* sequence = GEOSCoordSeq_create_r(context, 2, 2);
        for (unsigned i = 0; i < 2; ++i)
            GEOSCoordSeq_setXY_r(context, sequence, i, line[i].x, line[i].y);
        strings.push_back(GEOSGeom_createLineString_r(context, sequence));
    }
    GEOSGeometry* collection = GEOSGeom_createCollection_r(context, GEOS_MULTILINESTRING, strings.data(),
                                                           static_cast<unsigned>(strings.size()));
    int geosFaces = 0;
    const double geos = benchtiming::BestSeconds(Rounds, [&] {
        GEOSGeometry* noded = GEOSUnaryUnion_r(context, collection);
        const GEOSGeometry* parts[] = {noded};
        GEOSGeometry* faces = GEOSPolygonize_r(context, parts, 1);
        geosFaces = GEOSGetNumGeometries_r(context, faces);
        GEOSGeom_destroy_r(context, faces);
        GEOSGeom_destroy_r(context, noded);
    });
    GEOSGeom_destroy_r(context, collection);
    GEOS_finish_r(context);

    std::printf("topology of a %d x %d line grid (%zu lines), best of %d\n", Cells, Cells, lines.size(),
                Rounds);
    std::printf("  Tspag2 (Node, FormLoops)      %9.3f ms  %d polygons\n", ours * 1000, ourFaces);
    std::printf("  GEOS (UnaryUnion, Polygonize) %9.3f ms  %d polygons\n", geos * 1000, geosFaces);
    std::printf("  ratio ours / GEOS             %9.2f\n", ours / geos);
    return ourFaces == geosFaces ? 0 : 1;
}
