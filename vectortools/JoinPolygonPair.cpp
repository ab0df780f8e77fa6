// SPDX-License-Identifier: GPL-3.0-or-later
#include "vectortools/JoinPolygonPair.h"

#include "base/bbase.h"
#include "geometry/npIntersect.h"
#include "geometry/npPolyCell.h"
#include "platform/FileSystem.h"
#include "vector/bPoly.h"
#include "vector/nHit.h"
#include "vector/nVector.h"

#include <algorithm>
#include <vector>

namespace {

bool WriteAlone(const std::string& target, gobRec* object) {
    Tvector out;
    if (!out.CreateFile(target))
        return false;
    const bool written = out.WriteObject(object);
    out.Close();
    return written;
}

// The first object of the file, and the second when asked for; false when they are not there.
bool ReadFirst(const std::string& file, gobRecPtr& first, gobRecPtr* second) {
    Tvector in;
    if (!in.Open(file))
        return false;
    first = NewObjectRecord();
    bool read = in.ReadObject(first.get());
    if (read && second != nullptr) {
        *second = NewObjectRecord();
        read = in.ReadObject(second->get());
    }
    in.Close();
    return read;
}

// Appends the rings of `from` to `to`, each ring as a part of its own, forwards or backwards.
void AppendRings(gobRec& to, const gobRec& from, bool reversed) {
    std::vector<std::vector<const gobNodeRec*>> rings(1);
    for (const gobNodeRec* vertex = from.first.get(); vertex != nullptr; vertex = vertex->next.get()) {
        rings.back().push_back(vertex);
        if ((vertex->flag & NodePenUp) != 0 && vertex->next)
            rings.emplace_back();
    }
    for (std::vector<const gobNodeRec*>& ring : rings) {
        if (ring.empty() || to.last == nullptr)
            continue;
        to.last->flag |= NodePenUp;
        to.flags |= ObjectSeveralParts;
        if (reversed)
            std::reverse(ring.begin(), ring.end());
        for (const gobNodeRec* vertex : ring)
            AddObjectNodeFlagged(&to, static_cast<uint8_t>(vertex->flag & ~NodePenUp), vertex->x, vertex->y);
    }
}

// How many segments of `ring` run strictly inside and strictly outside `polygon`, by their
// middles; the source has been split at its crossings, so no segment runs both ways.
void CountMiddles(const gobRec& ring, const gobRec& polygon, int& inside, int& outside) {
    inside = outside = 0;
    for (const gobNodeRec* vertex = ring.first.get(); vertex != nullptr && vertex->next;
         vertex = vertex->next.get()) {
        if ((vertex->flag & NodePenUp) != 0)
            continue;
        const double x = (vertex->x.ToDouble() + vertex->next->x.ToDouble()) / 2;
        const double y = (vertex->y.ToDouble() + vertex->next->y.ToDouble()) / 2;
        if (PointInObject(&polygon, x, y))
            ++inside;
        else if (!PointInOrOnObject(&polygon, x, y))
            ++outside;
    }
}

// True when one of the first two objects of the file is a polygon lying wholly inside the other.
bool OneLiesInTheOther(const std::string& file) {
    gobRecPtr a;
    gobRecPtr b;
    if (!ReadFirst(file, a, &b) || a->kind != ObjectPolygon || b->kind != ObjectPolygon)
        return false;
    int bInA = 0, bOutsideA = 0, aInB = 0, aOutsideB = 0;
    CountMiddles(*b, *a, bInA, bOutsideA);
    CountMiddles(*a, *b, aInB, aOutsideB);
    return (bInA > 0 && bOutsideA == 0) || (aInB > 0 && aOutsideB == 0);
}

} // namespace

bool JoinPolygonPair(const std::string& source, const std::string& target) {
    IntersectFileTouching(source);
    const std::string work = TempFolder() + "joinpair.dra";
    // A polygon inside the other becomes its island; the builder would dissolve its outline.
    if (!OneLiesInTheOther(source)) {
        Tpolycell cells;
        cells.CollectSources = true;
        cells.SourceHoldsCell = true;
        if (cells.LoadLines(source) && cells.DissolveBoundaries(2)) {
            gobRecPtr kept;
            gobRecPtr joined;
            const bool done = ReadFirst(source, kept, nullptr) && cells.WritePolygons(work, 5) &&
                              ReadFirst(work, joined, nullptr);
            bool written = false;
            if (done) {
                CopyObjectAttributes(kept.get(), joined.get());
                written = WriteAlone(target, joined.get());
            }
            platform::RemoveFileAsWritten(work);
            return written;
        }
    }
    gobRecPtr a;
    gobRecPtr b;
    if (!ReadFirst(source, a, &b) || a->kind != ObjectPolygon || b->kind != ObjectPolygon || !a->first ||
        !b->first)
        return false;
    // Outlines that overlap without a boundary to dissolve cannot be joined by appending rings:
    // the second would become an island crossing the first's outline.
    int bInA = 0, bOutsideA = 0, aInB = 0, aOutsideB = 0;
    CountMiddles(*b, *a, bInA, bOutsideA);
    CountMiddles(*a, *b, aInB, aOutsideB);
    const bool bWithinA = bInA > 0 && bOutsideA == 0;
    const bool aWithinB = aInB > 0 && aOutsideB == 0;
    if ((bInA > 0 || aInB > 0) && !bWithinA && !aWithinB)
        return false;
    gobRec* receiver = a.get();
    if (PointInObject(a.get(), b->first->x.ToDouble(), b->first->y.ToDouble())) {
        AppendRings(*a, *b, true);
    } else if (PointInObject(b.get(), a->first->x.ToDouble(), a->first->y.ToDouble())) {
        AppendRings(*b, *a, true);
        receiver = b.get();
    } else {
        AppendRings(*a, *b, false);
    }
    CentreLabelInPolygon(receiver);
    return WriteAlone(target, receiver);
}
