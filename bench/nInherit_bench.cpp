// SPDX-License-Identifier: GPL-3.0-or-later
// Attribute inheritance of 50,000 points from 50,000 polygons (style numbers), beside the same
// question put to a GEOS STRtree with prepared polygons (the tree shapely's STRtree is). Our run
// includes reading both drawing files and writing the inheriting one anew; the peer's figure
// covers building its tree and answering the points only.
#include "BestTime.h"

#include "base/bbase.h"
#include "data/nInherit.h"
#include "vector/bPoly.h"
#include "vector/nVector.h"

#include <geos_c.h>

#include <QDir>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

namespace {

constexpr int kSide = 224; // 50,176 cells
// Drawing units. The grid runs from 0 to 224 * 100 = 22,400 along both axes, and the random points
// are drawn from that same square.
constexpr double kCell = 100;
constexpr int kPoints = 50000;

// A wiggly octagon in each cell, so that point-in-polygon does real work.
std::vector<std::pair<double, double>> Cell(int column, int row) {
    // Corners lie alternately 49 and 45 units from the centre, inside the half cell of 50, so
    // neighbouring octagons never meet and a point has at most one match. Cell (0, 0) reaches x =
    // 99 and the next begins at x = 101. An octagon covers about 6,237 of its cell's 10,000 square
    // units, so some 62 % of the points should match.
    std::vector<std::pair<double, double>> ring;
    const double cx = column * kCell + kCell / 2, cy = row * kCell + kCell / 2;
    for (int k = 0; k < 8; ++k) {
        const double angle = k * M_PI / 4;
        const double radius = kCell * (k % 2 == 0 ? 0.49 : 0.45);
        ring.emplace_back(cx + radius * std::cos(angle), cy + radius * std::sin(angle));
    }
    // The first corner is copied, not computed again at 360 degrees, because GEOS accepts a ring
    // only when its ends are exactly equal.
    ring.push_back(ring.front());
    return ring;
}

std::vector<std::pair<double, double>> Points() {
    // The fixed seed gives the same points at every call, so the drawing file and the GEOS run are
    // asked about the same places.
    std::mt19937 random(17);
    std::uniform_real_distribution<double> along(0, kSide * kCell);
    std::vector<std::pair<double, double>> points;
    for (int i = 0; i < kPoints; ++i)
        points.emplace_back(along(random), along(random));
    return points;
}

void WriteFiles(const std::string& polygons, const std::string& points) {
    Tvector out;
    out.CreateFile(polygons);
    for (int row = 0; row < kSide; ++row) {
        for (int column = 0; column < kSide; ++column) {
            gobRecPtr obj = NewObjectRecord();
            obj->kind = ObjectPolygon;
            // Numbers start at 1 because CountStyled takes 0 as no style: row 1, column 0 gets
            // 225.
            obj->styleNumber = 1 + row * kSide + column;
            for (const auto& [x, y] : Cell(column, row))
                AddObjectNode(obj.get(), x, y);
            RecalcObjectExtents(obj.get());
            out.WriteObject(obj.get());
        }
    }
    out.Close();
    Tvector pointsOut;
    pointsOut.CreateFile(points);
    for (const auto& [x, y] : Points()) {
        // No style number is set here, so one found after the run counts as inherited.
        gobRecPtr obj = NewObjectRecord();
        obj->kind = ObjectPoint;
        AddObjectNode(obj.get(), x, y);
        RecalcObjectExtents(obj.get());
        pointsOut.WriteObject(obj.get());
    }
    pointsOut.Close();
}

int CountStyled(const std::string& path) {
    Tvector in;
    in.Open(path);
    int styled = 0;
    gobRecPtr obj = NewObjectRecord();
    while (in.ReadObject(obj.get()))
        styled += obj->styleNumber != 0 ? 1 : 0;
    return styled;
}

// Making the rings and points and freeing the geometries also fall within the time measured for
// this function.
int GeosPeer() {
    GEOSContextHandle_t context = GEOS_init_r();
    std::vector<GEOSGeometry*> geometries;
    std::vector<const GEOSPreparedGeometry*> prepared;
    // Sized in full beforehand: the tree keeps pointers to these elements, and a growing vector
    // would move them.
    std::vector<int> indexes(static_cast<size_t>(kSide) * kSide);
    GEOSSTRtree* tree = GEOSSTRtree_create_r(context, 10);
    for (int row = 0; row < kSide; ++row) {
        for (int column = 0; column < kSide; ++column) {
            const auto ring = Cell(column, row);
            GEOSCoordSequence* sequence =
                GEOSCoordSeq_create_r(context, static_cast<unsigned>(ring.size()), 2);
            for (unsigned k = 0; k < ring.size(); ++k)
                GEOSCoordSeq_setXY_r(context, sequence, k, ring[k].first, ring[k].second);
            // The ring takes over the sequence and the polygon takes over the ring, so destroying
            // the polygon later frees all three.
            GEOSGeometry* polygon =
                GEOSGeom_createPolygon_r(context, GEOSGeom_createLinearRing_r(context, sequence), nullptr, 0);
            const size_t index = geometries.size();
            geometries.push_back(polygon);
            prepared.push_back(GEOSPrepare_r(context, polygon));
            indexes[index] = static_cast<int>(index);
            GEOSSTRtree_insert_r(context, tree, polygon, &indexes[index]);
        }
    }
    // Handed through the void pointer, since the C callback can't be a lambda with captures.
    struct Query {
        GEOSContextHandle_t context;
        const std::vector<const GEOSPreparedGeometry*>* prepared;
        const GEOSGeometry* point;
        int first;
    };
    int found = 0;
    for (const auto& [x, y] : Points()) {
        GEOSGeometry* point = GEOSGeom_createPointFromXY_r(context, x, y);
        Query query{context, &prepared, point, -1};
        // The tree offers polygons whose bounding boxes meet the point; the callback makes the
        // exact test and keeps the lowest index, whatever order they arrive in.
        GEOSSTRtree_query_r(
            context, tree, point,
            [](void* item, void* data) {
                Query& q = *static_cast<Query*>(data);
                const int index = *static_cast<int*>(item);
                if ((q.first < 0 || index < q.first) &&
                    GEOSPreparedContains_r(q.context, (*q.prepared)[static_cast<size_t>(index)], q.point))
                    q.first = index;
            },
            &query);
        found += query.first >= 0 ? 1 : 0;
        GEOSGeom_destroy_r(context, point);
    }
    // The tree owns neither items nor geometries. Each prepared geometry refers to its polygon, so
    // it goes first.
    GEOSSTRtree_destroy_r(context, tree);
    for (size_t i = 0; i < geometries.size(); ++i) {
        GEOSPreparedGeom_destroy_r(context, prepared[i]);
        GEOSGeom_destroy_r(context, geometries[i]);
    }
    GEOS_finish_r(context);
    return found;
}

} // namespace

int main() {
    QTemporaryDir scratch;
    const std::string folder = QDir(scratch.path()).absolutePath().toStdString() + "/";
    SetTempFolder(folder);
    const std::string polygons = folder + "cells.dra";
    const std::string points = folder + "points.dra";
    const std::string pristine = folder + "points-pristine.dra";
    WriteFiles(polygons, pristine);
    nInherit::TinheritSetup setup;
    setup.firstFiles = {points};
    setup.secondFiles = {polygons};
    setup.direction = true;
    setup.inheritStyle = true;
    setup.quiet = true;
    const double ours = benchtiming::BestSeconds(3, [&] {
        // The run rewrites the points file, so each round starts from an unstyled copy; the
        // copying is timed too.
        CopyFileChecked(pristine, points);
        nInherit::RunInheritance(setup);
    });
    const int ourCount = CountStyled(points);
    int peerCount = 0;
    const double peer = benchtiming::BestSeconds(3, [&] { peerCount = GeosPeer(); });
    std::printf("inheritance, %d points from %d polygons: ours %.3f s (%d matched), GEOS STRtree %.3f s (%d "
                "matched), ratio %.2f\n",
                kPoints, kSide * kSide, ours, ourCount, peer, peerCount, ours / peer);
    std::printf("ratio inherit %.2f\n", ours / peer);
    // Only the totals are compared, and the speed doesn't affect the exit code.
    return ourCount == peerCount ? 0 : 1;
}
