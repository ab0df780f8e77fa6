// SPDX-License-Identifier: GPL-3.0-or-later
// Snapping on every mouse move against the passive lines file: 200,000 short lines, 2,000
// pointer positions snapped to vertices or lines within 6 metres (the "find vertices when
// moving" search at twice a 3-pixel range, 1 metre per pixel). The peer is a GEOS STRtree of the
// same lines, built once, asked for the lines whose envelopes meet the search square and then
// for the distance to each candidate (the work a snap needs), per move.
#include "BestTime.h"
#include "RatioLine.h"

#include "live/nSnap.h"
#include "vector/bPoly.h"
#include "vector/bReadDRA.h"
#include "vector/nVector.h"

#include <geos_c.h>

#include <QTemporaryDir>

#include <cstdio>
#include <random>
#include <vector>

namespace {

constexpr int kLines = 200000;
constexpr int kMoves = 2000;
constexpr double kExtent = 100000;
constexpr double kTolerance = 6;

// Three vertices joined by two segments. Each vertex lies within 60 metres of the one before in x
// and in y, so a line spans at most 120 metres along either axis.
struct Line {
    double x1, y1, x2, y2, x3, y3;
};

// The fixed seed gives the same lines on every run with the same standard library. The order of
// the draws is part of that: adding or moving one changes every line after it.
std::vector<Line> MakeLines() {
    std::mt19937 random(5);
    std::uniform_real_distribution<double> along(0, kExtent);
    std::uniform_real_distribution<double> step(-60, 60);
    std::vector<Line> lines;
    for (int i = 0; i < kLines; ++i) {
        const double x = along(random), y = along(random);
        const double x2 = x + step(random), y2 = y + step(random);
        lines.push_back({x, y, x2, y2, x2 + step(random), y2 + step(random)});
    }
    return lines;
}

void WriteLines(const std::string& file, const std::vector<Line>& lines) {
    draFileRecPtr out;
    CreateDrawingFile(out, file);
    for (const Line& line : lines) {
        // A new record for each line, so no nodes carry over from the line before.
        gobRecPtr object = NewObjectRecord();
        object->kind = ObjectLine;
        AddObjectNode(object.get(), line.x1, line.y1);
        AddObjectNode(object.get(), line.x2, line.y2);
        AddObjectNode(object.get(), line.x3, line.y3);
        // Extents follow from the nodes, so this stays after the third node and before the write.
        RecalcObjectExtents(object.get());
        WriteDrawingObject(out.get(), object.get());
    }
    CloseDrawingFile(out);
}

// Handed to the tree query as a plain pointer. The callback captures nothing, so whatever it needs
// from the loop travels in here.
struct Query {
    GEOSContextHandle_t context;
    const GEOSGeometry* point;
    double best;
    int found;
};

} // namespace

int main() {
    QTemporaryDir folder;
    const std::string file = folder.filePath("lines.dra").toStdString();
    const std::vector<Line> lines = MakeLines();
    WriteLines(file, lines);

    // A seed other than that of MakeLines. With the same one, the first pointer position would
    // fall exactly on the first vertex of the first line.
    std::mt19937 random(9);
    std::uniform_real_distribution<double> along(0, kExtent);
    std::vector<std::pair<double, double>> moves;
    for (int i = 0; i < kMoves; ++i)
        moves.emplace_back(along(random), along(random));

    // The first snap after the file changed indexes it.
    const double first = benchtiming::BestSeconds(1, [&] {
        double x = moves[0].first, y = moves[0].second;
        SnapToFile(file, x, y, false, kTolerance);
    });
    int ours = 0;
    const double seconds = benchtiming::BestSeconds(3, [&] {
        // Reset in each round, so the figure printed is the snaps of one pass, at most kMoves, and
        // not the sum of the rounds.
        ours = 0;
        for (const auto& [mx, my] : moves) {
            double x = mx, y = my;
            ours += SnapToFile(file, x, y, false, kTolerance) ? 1 : 0;
        }
    });

    GEOSContextHandle_t context = GEOS_init_r();
    std::vector<GEOSGeometry*> geometries;
    // The tree takes no more inserts once it has been queried, so all lines go in before the moves
    // are timed.
    GEOSSTRtree* tree = GEOSSTRtree_create_r(context, 10);
    const double build = benchtiming::BestSeconds(1, [&] {
        for (const Line& line : lines) {
            GEOSCoordSequence* sequence = GEOSCoordSeq_create_r(context, 3, 2);
            GEOSCoordSeq_setXY_r(context, sequence, 0, line.x1, line.y1);
            GEOSCoordSeq_setXY_r(context, sequence, 1, line.x2, line.y2);
            GEOSCoordSeq_setXY_r(context, sequence, 2, line.x3, line.y3);
            // The line string takes over the sequence, which is why the sequence is not destroyed
            // here.
            GEOSGeometry* geometry = GEOSGeom_createLineString_r(context, sequence);
            geometries.push_back(geometry);
            // The first geometry supplies the envelope, the second is the item handed back to the
            // callback. The tree keeps pointers without owning them, so the vector holds the
            // geometries for the cleanup.
            GEOSSTRtree_insert_r(context, tree, geometry, geometry);
        }
    });
    int peer = 0;
    const double peerSeconds = benchtiming::BestSeconds(3, [&] {
        peer = 0;
        for (const auto& [mx, my] : moves) {
            GEOSGeometry* square = GEOSGeom_createRectangle_r(
                context, mx - 2 * kTolerance, my - 2 * kTolerance, mx + 2 * kTolerance, my + 2 * kTolerance);
            GEOSGeometry* point = GEOSGeom_createPointFromXY_r(context, mx, my);
            Query query{context, point, 1e300, 0};
            GEOSSTRtree_query_r(
                context, tree, square,
                [](void* item, void* data) {
                    auto* q = static_cast<Query*>(data);
                    double distance = 0;
                    GEOSDistance_r(q->context, static_cast<GEOSGeometry*>(item), q->point, &distance);
                    if (distance <= kTolerance)
                        ++q->found;
                },
                &query);
            // A move counts once however many lines are in reach: three lines found still add 1,
            // as one successful snap does in our count.
            peer += query.found > 0 ? 1 : 0;
            GEOSGeom_destroy_r(context, point);
            GEOSGeom_destroy_r(context, square);
        }
    });
    // The tree goes before the geometries it points to, and the context last, because the other
    // destroy calls need it.
    GEOSSTRtree_destroy_r(context, tree);
    for (GEOSGeometry* geometry : geometries)
        GEOSGeom_destroy_r(context, geometry);
    GEOS_finish_r(context);

    const double perMove = seconds / kMoves * 1000;
    const double peerPerMove = peerSeconds / kMoves * 1000;
    std::printf("snap on move, %d lines, %d moves: ours %.3f ms per move (%d snapped), GEOS STRtree %.3f ms "
                "per move (%d within reach; tree built once in %.2f s)\n",
                kLines, kMoves, perMove, ours, peerPerMove, peer, build);
    std::printf("first snap after a change of the file (indexing it): %.3f s\n", first);
    // Peer over ours, so a value above 1 means our snap is the faster. The call below takes ours
    // first.
    std::printf("ratio (GEOS / ours): %.2f\n", peerPerMove / perMove);
    benchtiming::PrintRatio("snap", perMove, peerPerMove);
    return 0;
}
