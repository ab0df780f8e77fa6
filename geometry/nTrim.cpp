// SPDX-License-Identifier: GPL-3.0-or-later
#include "geometry/nTrim.h"

#include "geometry/ag_Trig.h"
#include "geometry/ag_spagMake.h"
#include "geometry/ag_spagTrim.h"
#include "vector/bPoly.h"
#include "vector/bgeom.h"
#include "vector/nVector.h"

#include <algorithm>
#include <cmath>
#include <memory>

// Cuts lines and polygons at a box, by two routes. `TrimToBoxAndWrite` skips an object that misses
// the box, writes one that lies inside whole, and sends the rest to `TrimObjectToBox`, which has
// the shared trimmer rebuild them and leaves the pieces in `TrimPieces`. When that answers false,
// `ClipObjectToFile` clips vertex by vertex and writes open lines straight to the output.
// `TrimPieces` and both tools are shared by all calls, so the pieces must be used before the next
// trim; a trim that answers false leaves the old ones in place.
std::vector<gobRecPtr> TrimPieces;

namespace {

// Objects no wider or no higher than this do not go through the topology trimmer; an exactly
// horizontal line, with height 0, is one.
constexpr long double ThinObject = 1e-4L;
// Below this extent the crossing formulas take the first end's coordinate instead of dividing by a
// near-zero difference.
constexpr long double FlatSegment = 1e-5L;
constexpr uint8_t RingEndFlag = NodePenUp | NodeKeep;

// Made on the first trim, kept for the program's life and shared by every caller.
std::unique_ptr<TspagTrim> Trimmer;
std::unique_ptr<TspagMake> Maker;

void MakeTrimTools() {
    SharedTrig();
    if (!Trimmer)
        Trimmer = std::make_unique<TspagTrim>();
    if (!Maker)
        Maker = std::make_unique<TspagMake>();
}

gobRecPtr PieceOf(const gobRec& source, uint8_t kind) {
    gobRecPtr piece = NewObjectRecord();
    piece->kind = kind;
    piece->styleNumber = source.styleNumber;
    piece->id = source.id;
    return piece;
}

// Whether a noded line of a trimmed line runs wholly along the box outline: the trimmer adds
// the outline as a line of its own and nodes it with the pieces, and those outline pieces are
// no part of the line. Points snapped onto a side hold the side's value exactly; crossings
// found by noding may differ from it by rounding.
bool AlongOutline(const Txyvalues& line, const TspagTrim& trim) {
    // The tolerance grows with the coordinates: a box reaching 500000 allows 0.0005, a box within
    // 1 of zero 1e-9.
    const double scale = std::max({1.0, std::fabs(trim.BoxMinX), std::fabs(trim.BoxMinY),
                                   std::fabs(trim.BoxMaxX), std::fabs(trim.BoxMaxY)});
    const double tolerance = scale * 1e-9;
    auto near = [&](double a, double b) { return std::fabs(a - b) <= tolerance; };
    auto sides = [&](const TxyRec& p) {
        // One bit per side, so a corner carries two: lower-left is 1 + 2 = 3.
        int mask = 0;
        if (near(p.y, trim.BoxMinY))
            mask |= 1;
        if (near(p.x, trim.BoxMinX))
            mask |= 2;
        if (near(p.y, trim.BoxMaxY))
            mask |= 4;
        if (near(p.x, trim.BoxMaxX))
            mask |= 8;
        return mask;
    };
    if (line.size() < 2)
        return false;
    // Both ends of each segment must share a side. From lower-left (3) to upper-left (6) they
    // share 2, so the segment is outline; a cut from the left side (2) to the bottom (1) shares
    // none, so the line is kept.
    for (size_t i = 1; i < line.size(); ++i)
        if ((sides(line[i - 1]) & sides(line[i])) == 0)
            return false;
    return true;
}

bool TrimLine(const gobRec& obj) {
    Txyvalues chain;
    for (const gobNodeRec* node = obj.first.get(); node; node = node->next.get())
        chain.push_back({static_cast<double>(node->x), static_cast<double>(node->y)});
    if (!Trimmer->TrimChain(chain))
        return false;
    TrimPieces.clear();
    for (const Txyvalues& line : Trimmer->Result->NodedLines) {
        if (AlongOutline(line, *Trimmer))
            continue;
        gobRecPtr piece = PieceOf(obj, ObjectLine);
        for (const TxyRec& point : line)
            AddObjectNode(piece.get(), point.x, point.y);
        TrimPieces.push_back(std::move(piece));
    }
    return true;
}

bool TrimPolygon(const gobRec& obj) {
    TpolyXyValues rings(1);
    for (const gobNodeRec* node = obj.first.get(); node; node = node->next.get()) {
        rings.back().push_back({static_cast<double>(node->x), static_cast<double>(node->y)});
        if ((node->flag & NodePenUp) != 0 && node->next)
            rings.emplace_back();
    }
    // Uid 0 marks the source polygon; the faces that the loop below finds with -1 are not part of
    // it.
    std::unique_ptr<Tspag2> topology = Maker->MakeFromRings(rings, 0);
    if (!topology || !Trimmer->TrimSpag(*topology))
        return false;
    TrimPieces.clear();
    for (const Tloop& polygon : Trimmer->Result->Polygons) {
        if (polygon.uid < 0)
            continue;
        gobRecPtr piece = PieceOf(obj, ObjectPolygon);
        for (size_t ring = 0; ring < polygon.chains.size(); ++ring) {
            const Txyvalues& points = polygon.chains[ring];
            const bool lastRing = ring + 1 == polygon.chains.size();
            for (size_t i = 0; i < points.size(); ++i) {
                // Every ring but the last ends in a pen-up node, the same form the ring splitting
                // above reads.
                const bool ringEnd = !lastRing && i + 1 == points.size();
                AddObjectNodeFlagged(piece.get(), ringEnd ? RingEndFlag : 0, points[i].x, points[i].y);
            }
            if (!lastRing && !points.empty())
                piece->flags |= ObjectSeveralParts;
        }
        TrimPieces.push_back(std::move(piece));
    }
    return true;
}

// Moves P onto the box towards Q; each test works on P as the one before left it.
void ClipEnd(long double& px, long double& py, long double qx, long double qy, long double xmin,
             long double ymin, long double xmax, long double ymax) {
    if (px > xmax) {
        py = qy + (py - qy) * (xmax - qx) / (px - qx);
        px = xmax;
    }
    if (px < xmin) {
        py = py + (qy - py) * (xmin - px) / (qx - px);
        px = xmin;
    }
    // The y tests see `py` as the x tests moved it, and may carry `px` out of the x range again;
    // `ClipSegment` catches that with its midpoint test.
    if (py > ymax) {
        px = qx + (px - qx) * (ymax - qy) / (py - qy);
        py = ymax;
    }
    if (py < ymin) {
        px = px + (qx - px) * (ymin - py) / (qy - py);
        py = ymin;
    }
}

// The point where a segment between an inside and an outside vertex crosses the border.
void BorderCrossing(Real48& x, Real48& y, const gobNodeRec& v, const gobNodeRec& w, bool leaving,
                    long double xmin, long double ymin, long double xmax, long double ymax) {
    // Sides are tried bottom, left, top, right, and the first hit within the box side wins. The
    // crossing functions write to their outputs even when they fail, so `x` and `y` count only
    // after a true answer.
    const long double x1 = v.x, y1 = v.y, x2 = w.x, y2 = w.y;
    if (CrossingAtY(x, y, ymin, 0, 0, x1, y1, x2, y2) && InRange(x, xmin, xmax))
        return;
    if (CrossingAtX(x, y, xmin, 0, 0, x1, y1, x2, y2) && InRange(y, ymin, ymax))
        return;
    if (CrossingAtY(x, y, ymax, 0, 0, x1, y1, x2, y2) && InRange(x, xmin, xmax))
        return;
    if (CrossingAtX(x, y, xmax, 0, 0, x1, y1, x2, y2) && InRange(y, ymin, ymax))
        return;
    // Only rounding at a corner gets here: take the outside end's nearest point on the box.
    const gobNodeRec& outside = leaving ? w : v;
    // An outside end at 12,11 with a box from 0 to 10 gives the corner 10,10.
    x = std::clamp(static_cast<long double>(outside.x), xmin, xmax);
    y = std::clamp(static_cast<long double>(outside.y), ymin, ymax);
}

// False when the output refused a piece.
bool ClipLine(Tvector& output, const gobRec& line, long double xmin, long double ymin, long double xmax,
              long double ymax) {
    const gobNodeRec* v = line.first.get();
    if (!v)
        return true;
    bool written = true;
    gobRecPtr piece = NewObjectRecord();
    piece->kind = ObjectLine;
    piece->id = line.id;
    piece->name = line.name;
    piece->styleNumber = line.styleNumber;
    bool inside = PointInClipBox(v->x, v->y, xmin, ymin, xmax, ymax);
    for (const gobNodeRec* w = v->next.get(); w; v = w, w = w->next.get()) {
        // Each turn adds the earlier vertex `v`, so `w` waits for the next turn and a border point
        // falls between them.
        if (inside)
            AddObjectNode(piece.get(), v->x, v->y);
        const bool wInside = PointInClipBox(w->x, w->y, xmin, ymin, xmax, ymax);
        if (wInside != inside) {
            Real48 x, y;
            BorderCrossing(x, y, *v, *w, inside, xmin, ymin, xmax, ymax);
            AddObjectNode(piece.get(), x, y);
            // Leaving the box completes a piece, and `WritePiece` empties it for the next entry.
            // The write stands before `&& written`, so it runs even after an earlier refusal.
            if (inside)
                written = WritePiece(output, *piece) && written;
        } else if (!wInside) {
            Real48 x1 = v->x, y1 = v->y, x2 = w->x, y2 = w->y;
            if (ClipSegment(x1, y1, x2, y2, xmin, ymin, xmax, ymax)) {
                gobRecPtr through = NewObjectRecord();
                through->kind = ObjectLine;
                AddObjectNodeFlagged(through.get(), 0, x1, y1);
                AddObjectNodeFlagged(through.get(), 0, x2, y2);
                written = output.WriteObject(through.get()) && written;
            }
        }
        inside = wInside;
    }
    // The loop never adds the last vertex. A line of one node inside the box gives a count of 1
    // and is not written.
    if (inside) {
        AddObjectNode(piece.get(), v->x, v->y);
        if (piece->count > 1)
            written = WritePiece(output, *piece) && written;
    }
    return written;
}

} // namespace

// The bounds may come in either order, as segment ends do: 5 lies between 10 and 0. Both bounds
// count as inside.
bool InRange(long double v, long double a, long double b) {
    return (a <= v && v <= b) || (b <= v && v <= a);
}

bool PointInClipBox(long double x, long double y, long double xmin, long double ymin, long double xmax,
                    long double ymax) {
    return xmin <= x && x <= xmax && ymin <= y && y <= ymax;
}

// Interpolates y where the segment reaches x = c: from 0,0 to 20,10 with c = 10 gives 0 + 10 * 10
// / 20 = 5. `x` is set to c in any case, `y` only when c lies between the ends. The two unnamed
// parameters have no effect.
bool CrossingAtX(Real48& x, Real48& y, long double c, long double, long double, long double x1,
                 long double y1, long double x2, long double y2) {
    x = c;
    if (!InRange(c, x1, x2))
        return false;
    const long double value = std::fabs(x2 - x1) < FlatSegment ? y1 : y1 + (y2 - y1) * (c - x1) / (x2 - x1);
    y = value;
    return InRange(value, y1, y2);
}

bool CrossingAtY(Real48& x, Real48& y, long double c, long double, long double, long double x1,
                 long double y1, long double x2, long double y2) {
    y = c;
    if (!InRange(c, y1, y2))
        return false;
    const long double value = std::fabs(y2 - y1) < FlatSegment ? x1 : x1 + (x2 - x1) * (c - y1) / (y2 - y1);
    x = value;
    return InRange(value, x1, x2);
}

// Clips in place. The ends are exchanged between the two `ClipEnd` calls and not exchanged back,
// so `x1`, `y1` return the clipped second end. The arguments are rewritten even when the midpoint
// test then answers false.
bool ClipSegment(Real48& x1, Real48& y1, Real48& x2, Real48& y2, long double xmin, long double ymin,
                 long double xmax, long double ymax) {
    long double ax = x1, ay = y1, bx = x2, by = y2;
    long double lowX = ax, highX = bx, lowY = ay, highY = by;
    OrderPair(lowX, highX);
    OrderPair(lowY, highY);
    if (!BoxesOverlap(lowX, lowY, highX, highY, xmin, ymin, xmax, ymax))
        return false;
    ClipEnd(ax, ay, bx, by, xmin, ymin, xmax, ymax);
    std::swap(ax, bx);
    std::swap(ay, by);
    ClipEnd(ax, ay, bx, by, xmin, ymin, xmax, ymax);
    x1 = ax;
    y1 = ay;
    x2 = bx;
    y2 = by;
    // A segment past a corner can overlap the box by its bounds only. With a box from 0 to 10,
    // 15,8 to 8,15 has both ends moved to 13,10; that midpoint is outside, so the answer is false.
    return PointInClipBox((ax + bx) / 2, (ay + by) / 2, xmin, ymin, xmax, ymax);
}

// The end nodes' flags are overwritten with `NodeKeep`. The nodes are cleared whether or not the
// write succeeded, so the caller can fill the same record again.
bool WritePiece(Tvector& output, gobRec& piece) {
    if (piece.first)
        piece.first->flag = NodeKeep;
    if (piece.last)
        piece.last->flag = NodeKeep;
    const bool written = output.WriteObject(&piece);
    ClearObjectNodes(&piece);
    return written;
}

// False covers several cases: a kind it does not cut, or an object that misses the box, lies
// within it or is too thin. `TrimToBoxAndWrite` tells them apart by testing kind and bounds itself
// first.
bool TrimObjectToBox(const gobRec& obj, Real48 xmin, Real48 ymin, Real48 xmax, Real48 ymax) {
    if (obj.kind != ObjectLine && obj.kind != ObjectPolygon && obj.kind != ObjectNodeLine)
        return false;
    const long double boxMinX = xmin, boxMinY = ymin, boxMaxX = xmax, boxMaxY = ymax;
    const long double minX = obj.xmin, minY = obj.ymin, maxX = obj.xmax, maxY = obj.ymax;
    if (!BoxesOverlap(minX, minY, maxX, maxY, boxMinX, boxMinY, boxMaxX, boxMaxY))
        return false;
    if (minX >= boxMinX && maxX <= boxMaxX && minY >= boxMinY && maxY <= boxMaxY)
        return false;
    if (maxX - minX <= ThinObject || maxY - minY <= ThinObject)
        return false;
    MakeTrimTools();
    // The trimmer outlives the call and keeps its last box, so all four sides are set before each
    // trim.
    Trimmer->BoxMinX = static_cast<double>(boxMinX);
    Trimmer->BoxMinY = static_cast<double>(boxMinY);
    Trimmer->BoxMaxX = static_cast<double>(boxMaxX);
    Trimmer->BoxMaxY = static_cast<double>(boxMaxY);
    if (obj.kind == ObjectLine)
        return TrimLine(obj);
    if (obj.kind == ObjectPolygon)
        return TrimPolygon(obj);
    return false;
}

bool ClipObjectToFile(Tvector& output, const gobRec& obj, Real48 xmin, Real48 ymin, Real48 xmax,
                      Real48 ymax) {
    const long double boxMinX = xmin, boxMinY = ymin, boxMaxX = xmax, boxMaxY = ymax;
    if (obj.kind == ObjectLine)
        return ClipLine(output, obj, boxMinX, boxMinY, boxMaxX, boxMaxY);
    if (obj.kind != ObjectPolygon)
        return true;
    bool written = true;
    gobRecPtr ring = NewObjectRecord();
    ring->kind = ObjectLine;
    ring->id = obj.id;
    ring->name = obj.name;
    ring->styleNumber = obj.styleNumber;
    for (const gobNodeRec* node = obj.first.get(); node; node = node->next.get()) {
        AddObjectNode(ring.get(), node->x, node->y);
        // A ring ends at a pen-up or at the last node. It is clipped as an open line, so the
        // output holds lines and no closed polygon.
        if ((node->flag & NodePenUp) != 0 || !node->next) {
            written = ClipLine(output, *ring, boxMinX, boxMinY, boxMaxX, boxMaxY) && written;
            ClearObjectNodes(ring.get());
        }
    }
    return written;
}

// True means that no write was refused, including when there was nothing to write.
bool TrimToBoxAndWrite(Tvector& writer, const gobRec& obj, Real48 xmin, Real48 ymin, Real48 xmax,
                       Real48 ymax) {
    if (obj.kind != ObjectLine && obj.kind != ObjectPolygon)
        return true;
    const long double boxMinX = xmin, boxMinY = ymin, boxMaxX = xmax, boxMaxY = ymax;
    const long double minX = obj.xmin, minY = obj.ymin, maxX = obj.xmax, maxY = obj.ymax;
    if (!BoxesOverlap(minX, minY, maxX, maxY, boxMinX, boxMinY, boxMaxX, boxMaxY))
        return true;
    if (minX >= boxMinX && maxX <= boxMaxX && minY >= boxMinY && maxY <= boxMaxY) {
        gobRecPtr whole = CloneObject(&obj);
        return writer.WriteObject(whole.get());
    }
    if (!TrimObjectToBox(obj, xmin, ymin, xmax, ymax)) {
        // Too thin for the trimmer: a line along the box edge, or a sliver of a polygon.
        return ClipObjectToFile(writer, obj, xmin, ymin, xmax, ymax);
    }
    bool written = true;
    for (gobRecPtr& piece : TrimPieces) {
        if (!piece)
            continue;
        piece->styleNumber = obj.styleNumber;
        piece->name = obj.name;
        piece->id = obj.id;
        written = writer.WriteObject(piece.get()) && written;
    }
    TrimPieces.clear();
    return written;
}
