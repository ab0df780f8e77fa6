// SPDX-License-Identifier: GPL-3.0-or-later
#include "vectortools/Tsnap.h"

#include "base/bbase.h"
#include "base/npWait.h"
#include "live/nUndo.h"
#include "vector/bPoly.h"
#include "vector/bReadDRA.h"
#include "vector/bgeom.h"
#include "vector/nVector.h"
#include "vectortools/Tedge.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace {

// Pulls the vertices of an object onto nearby reference lines and polygons and gives both sides
// matching vertices where they meet. A `Tsnap` first indexes the reference segments that touch its
// window; `Snap` then moves vertices in memory and records in `m_snaps` the places where they
// landed on a reference segment. `UpdateReferenceFile` or `InsertSnapPoints` turns those records
// into new reference vertices, so they must run after `Snap` and before the records are cleared.
// The free functions at the end apply these steps to whole files, single objects and points, and
// tell the undo code what was replaced.
constexpr int64_t kHeaderBytes = 24;
constexpr int16_t kUndoSnap = 8;
// Bits a snapped vertex keeps: pen-up and kept.
constexpr uint8_t kLastingFlags = NodePenUp | NodeKeep;
// Marks of one snapping pass, cleared before the object is given back.
constexpr uint8_t kOnPoint = 0x02;
constexpr uint8_t kOnSegment = 0x04;
// Points are inserted into a reference object within this share of its larger side.
constexpr double kInsertShare = 100000;

// The nearest point of the segment to (px, py), its distance and where along the segment it
// lies (0 at the first end, 1 at the second; the foot of the perpendicular before clamping).
struct Nearest {
    double x = 0, y = 0, distance = 0, along = 0;
};

// A segment of zero length gives `along` 0 and so its first end. For (12,3) against (0,0)-(10,0)
// `along` is 1.2, the place is clamped to (10,0) and the distance is about 3.6; `along` stays
// unclamped so that `SnapVertices` can tell a foot beyond the end from one inside.
Nearest NearestOnSegment(double px, double py, double x1, double y1, double x2, double y2) {
    Nearest nearest;
    const double dx = x2 - x1, dy = y2 - y1;
    const double length2 = dx * dx + dy * dy;
    nearest.along = length2 > 0 ? ((px - x1) * dx + (py - y1) * dy) / length2 : 0;
    const double t = std::clamp(nearest.along, 0.0, 1.0);
    nearest.x = x1 + t * dx;
    nearest.y = y1 + t * dy;
    nearest.distance = std::hypot(px - nearest.x, py - nearest.y);
    return nearest;
}

bool SamePlace(const gobNodeRec* a, const gobNodeRec* b) {
    return !RealsDiffer(a->x, b->x) && !RealsDiffer(a->y, b->y);
}

// A pen-up on the last vertex does not count: only one with a vertex after it splits the object
// into parts.
bool HasPenUp(const gobRec& object) {
    for (const gobNodeRec* vertex = object.first.get(); vertex != nullptr; vertex = vertex->next.get())
        if ((vertex->flag & NodePenUp) != 0 && vertex->next)
            return true;
    return false;
}

// Compares after conversion to `Real48`, so a move too small to alter the stored value is not a
// change. `changed` is only ever set here, which lets callers gather it over many vertices.
void MoveVertex(gobNodeRec* vertex, double x, double y, bool& changed) {
    const Real48 nx(x), ny(y);
    if (RealsDiffer(vertex->x, nx) || RealsDiffer(vertex->y, ny))
        changed = true;
    vertex->x = nx;
    vertex->y = ny;
}

} // namespace

// The window is fixed here, so the callers widen the box of what they will snap by the tolerance
// first. A reference object in memory gets number 0 and position -1, which keeps
// `UpdateReferenceFile` from looking for it in a file. Objects of the second file get -1 as well:
// they attract vertices but are not rewritten.
Tsnap::Tsnap(const gobRec* reference, double xmin, double ymin, double xmax, double ymax,
             const std::string& referenceFile, const std::string& secondFile, int64_t excludedPosition)
    : m_xmin(xmin), m_ymin(ymin), m_xmax(xmax), m_ymax(ymax), m_referenceFile(referenceFile) {
    if (reference != nullptr) {
        IndexObject(*reference, 0);
        m_objectPositions.push_back(-1);
        return;
    }
    IndexFile(referenceFile, excludedPosition, true);
    IndexFile(secondFile, -1, false);
}

// Returns an index rather than a pointer because the list may move as it grows. Vertices at
// exactly the same coordinates share one point, which keeps the object number and flag of the
// first. The search runs from the newest entry because neighbouring segments share a vertex that
// was just added.
int Tsnap::AddPoint(const gobNodeRec& vertex, int number) {
    const double x = vertex.x.ToDouble(), y = vertex.y.ToDouble();
    for (size_t i = m_points.size(); i-- > 0;)
        if (m_points[i].x == x && m_points[i].y == y)
            return static_cast<int>(i);
    PointRec point;
    point.x = x;
    point.y = y;
    point.object = number;
    point.flag = point.savedFlag = vertex.flag;
    m_points.push_back(point);
    return static_cast<int>(m_points.size() - 1);
}

// Walks from the last vertex back to the first. Points are added only as ends of kept segments, so
// a vertex whose segments all miss the window attracts nothing, while a segment that reaches into
// the window brings both its ends, even one lying outside.
void Tsnap::IndexObject(const gobRec& object, int number) {
    for (const gobNodeRec* vertex = object.last; vertex != nullptr && vertex->previous != nullptr;
         vertex = vertex->previous) {
        const gobNodeRec* before = vertex->previous;
        // A pen-up marks the last vertex of a part, so no segment leads from it to the next
        // vertex: A, B (pen-up), C, D gives C-D and A-B but not B-C.
        if ((before->flag & NodePenUp) != 0)
            continue;
        const double x1 = before->x.ToDouble(), y1 = before->y.ToDouble();
        const double x2 = vertex->x.ToDouble(), y2 = vertex->y.ToDouble();
        if (!BoxesOverlap(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2), m_xmin,
                          m_ymin, m_xmax, m_ymax))
            continue;
        SegmentRec segment;
        segment.first = AddPoint(*vertex, number);
        segment.second = AddPoint(*before, number);
        segment.object = number;
        m_segments.push_back(segment);
    }
}

// An empty name or a file that cannot be opened adds nothing and is not reported.
void Tsnap::IndexFile(const std::string& file, int64_t excludedPosition, bool positionsKept) {
    if (file.empty())
        return;
    draFileRecPtr drawing;
    if (!OpenDrawingFile(drawing, file))
        return;
    gobRecPtr object = NewObjectRecord();
    while (ReadDrawingObject(drawing.get(), object.get())) {
        if (object->kind != ObjectLine && object->kind != ObjectPolygon)
            continue;
        if (drawing->recordPosition == excludedPosition)
            continue;
        if (!BoxesOverlap(object->xmin.ToDouble(), object->ymin.ToDouble(), object->xmax.ToDouble(),
                          object->ymax.ToDouble(), m_xmin, m_ymin, m_xmax, m_ymax))
            continue;
        // The object's number is the size of the position list before its own entry is added;
        // number and entry match only if the push follows for every indexed object.
        IndexObject(*object, static_cast<int>(m_objectPositions.size()));
        m_objectPositions.push_back(positionsKept ? drawing->recordPosition : -1);
    }
    CloseDrawingFile(drawing);
}

// With mode 1 only the first and last vertex of a line move; ends of parts inside it stay, and
// other kinds are left alone. Only coordinates come back from `SnapPoint`, so no flags change on
// this path and no vertices are inserted into the line.
bool Tsnap::Snap(gobRec* object) {
    if (mode != 1)
        return SnapVertices(object);
    if (object->kind != ObjectLine || !object->first)
        return false;
    bool changed = false;
    for (gobNodeRec* end : {object->first.get(), object->last}) {
        double x = end->x.ToDouble(), y = end->y.ToDouble();
        if (SnapPoint(x, y))
            MoveVertex(end, x, y, changed);
    }
    if (changed)
        RecalcObjectExtents(object);
    return changed;
}

// Wraps the position in an object of one vertex, so that it follows the same rules as any vertex;
// with no second vertex the insertion step has nothing to do. The coordinates are written back
// even when nothing was near, rounded to `Real48`.
bool Tsnap::SnapPoint(double& x, double& y) {
    gobRecPtr point = NewObjectRecord();
    point->kind = ObjectPoint;
    AddObjectNode(point.get(), Real48(x), Real48(y));
    const bool changed = SnapVertices(point.get());
    x = point->first->x.ToDouble();
    y = point->first->y.ToDouble();
    return changed;
}

bool Tsnap::SnapVertices(gobRec* object) {
    // The marks belong to one call. Without this reset, points used by the previous object would
    // not be inserted into this one.
    for (PointRec& point : m_points) {
        point.flag = point.savedFlag;
        point.used = false;
    }
    // Leaves the object wholly untouched, extents and flags included.
    if (m_segments.empty() || object == nullptr || !object->first)
        return false;
    bool changed = false;

    // Vertices onto reference vertices: the nearest strictly within the tolerance, a later one
    // only when strictly nearer.
    for (gobNodeRec* vertex = object->first.get(); vertex != nullptr; vertex = vertex->next.get()) {
        vertex->flag &= kLastingFlags;
        const double vx = vertex->x.ToDouble(), vy = vertex->y.ToDouble();
        double reach = tolerance;
        PointRec* nearest = nullptr;
        for (PointRec& point : m_points) {
            const double distance = std::hypot(vx - point.x, vy - point.y);
            // Being strict, the test lets nothing snap at a tolerance of 0, not even a vertex that
            // already lies on the point.
            if (distance < reach) {
                reach = distance;
                nearest = &point;
            }
        }
        if (nearest == nullptr)
            continue;
        MoveVertex(vertex, nearest->x, nearest->y, changed);
        vertex->flag |= kOnPoint;
        if ((nearest->flag & NodeKeep) != 0)
            vertex->flag |= NodeKeep;
        // Keeps the last step from inserting this point a second time. It does not stop other
        // vertices of the object from snapping to the same point.
        nearest->used = true;
    }

    // The others onto the nearest reference segment; the place becomes a vertex of the reference.
    for (gobNodeRec* vertex = object->first.get(); vertex != nullptr; vertex = vertex->next.get()) {
        // A reference vertex within the tolerance wins over a nearer segment: with tolerance 5 the
        // vertex (4,1) goes to the end (0,0) of (0,0)-(10,0), about 4.1 away, although the segment
        // itself is only 1 away.
        if ((vertex->flag & kOnPoint) != 0)
            continue;
        const double vx = vertex->x.ToDouble(), vy = vertex->y.ToDouble();
        double reach = tolerance;
        const SegmentRec* nearest = nullptr;
        Nearest place;
        for (const SegmentRec& segment : m_segments) {
            const PointRec& a = m_points[static_cast<size_t>(segment.first)];
            const PointRec& b = m_points[static_cast<size_t>(segment.second)];
            const Nearest on = NearestOnSegment(vx, vy, a.x, a.y, b.x, b.y);
            if (on.distance < reach) {
                reach = on.distance;
                nearest = &segment;
                place = on;
            }
        }
        if (nearest == nullptr)
            continue;
        MoveVertex(vertex, place.x, place.y, changed);
        vertex->flag |= kOnSegment | NodeKeep;
        // Taken from the vertex after the move, so the reference later receives the rounded
        // coordinates that the object holds.
        m_snaps.push_back({vertex->x.ToDouble(), vertex->y.ToDouble(), nearest->object});
        // Set even if the vertex already lay on the segment and did not move, because the
        // reference may still need a vertex there and `SnapFile` updates it only after a change.
        changed = true;
    }

    // Reference vertices lying on the object's segments become vertices of the object.
    for (bool inserted = true; inserted;) {
        inserted = false;
        for (gobNodeRec* vertex = object->first.get(); vertex != nullptr && vertex->next;) {
            if ((vertex->flag & NodePenUp) != 0) {
                vertex = vertex->next.get();
                continue;
            }
            const double x1 = vertex->x.ToDouble(), y1 = vertex->y.ToDouble();
            const double x2 = vertex->next->x.ToDouble(), y2 = vertex->next->y.ToDouble();
            double reach = tolerance;
            PointRec* nearest = nullptr;
            for (PointRec& point : m_points) {
                if (point.used)
                    continue;
                const Nearest on = NearestOnSegment(point.x, point.y, x1, y1, x2, y2);
                // The foot must fall strictly between the ends; a point beyond an end would
                // otherwise make the line double back.
                if (on.along > 0 && on.along < 1 && on.distance < reach) {
                    reach = on.distance;
                    nearest = &point;
                }
            }
            if (nearest == nullptr) {
                vertex = vertex->next.get();
                continue;
            }
            // Marked before the insertion is tried, so a point that could not be inserted is not
            // found again in an endless loop.
            nearest->used = true;
            // A reference part's end is a node here; its pen-up belongs to the reference.
            const uint8_t flag = (nearest->flag & kLastingFlags) != 0 ? NodeKeep : 0;
            gobNodeRec* added =
                InsertObjectNode(object, vertex, flag, Real48(nearest->x), Real48(nearest->y));
            if (added == nullptr || added == vertex) {
                vertex = vertex->next.get();
                continue;
            }
            inserted = changed = true;
            vertex = added;
        }
    }

    for (gobNodeRec* vertex = object->first.get(); vertex != nullptr; vertex = vertex->next.get())
        vertex->flag &= kLastingFlags;
    // A polygon of one ring whose ends lie apart is closed with a copy of its first vertex. With
    // several parts the first and last vertex belong to different rings, so they are not compared.
    if (object->kind == ObjectPolygon && !HasPenUp(*object) && !SamePlace(object->first.get(), object->last))
        AddObjectNodeFlagged(object, NodeKeep, object->first->x, object->first->y);
    RecalcObjectExtents(object);
    return changed;
}

// Expects current extents in `reference`, since the reach is taken from them: an object 500 by 200
// gives 0.005. This small reach allows for rounding, as the recorded places were computed on the
// segments themselves. Each place goes into the first segment that accepts it, and records of
// other objects are passed over.
void Tsnap::InsertSnapPoints(gobRec* snapped, gobRec* reference, int number) {
    const double width = reference->xmax.ToDouble() - reference->xmin.ToDouble();
    const double height = reference->ymax.ToDouble() - reference->ymin.ToDouble();
    const double reach = std::max(width, height) / kInsertShare;
    for (const SnapRec& snap : m_snaps) {
        if (snap.object != number)
            continue;
        for (gobNodeRec* vertex = reference->first.get(); vertex != nullptr && vertex->next;
             vertex = vertex->next.get()) {
            if ((vertex->flag & NodePenUp) != 0)
                continue;
            Real48 x(snap.x), y(snap.y);
            if (SnapPointToSegment(x, y, reach, vertex->x.ToDouble(), vertex->y.ToDouble(),
                                   vertex->next->x.ToDouble(), vertex->next->y.ToDouble())) {
                InsertObjectNode(reference, vertex, NodeKeep, x, y);
                break;
            }
        }
    }
    if (snapped != nullptr) {
        Tedge edge;
        edge.RepairVertices(reference, snapped);
    }
    RecalcObjectExtents(reference);
}

// Rewrites the reference objects that were snapped onto: each is read, given its new vertices,
// appended to the file, and its old record deleted. An early return leaves the snap records in
// place; a full run clears them.
void Tsnap::UpdateReferenceFile(gobRec* snapped) {
    // Emptied before any return, so a caller never takes positions from an earlier run for new
    // ones.
    m_rewritten.clear();
    m_rewrittenKinds.clear();
    if (m_snaps.empty() || m_referenceFile.empty() || !FileIsThere(m_referenceFile))
        return;
    draFileRecPtr file;
    if (!OpenDrawingForAppend(file, m_referenceFile))
        return;
    if (file->fileLength <= kHeaderBytes) {
        CloseDrawingFile(file);
        return;
    }
    // Distinct numbers, so that an object hit by several vertices is rewritten once with all its
    // new places.
    std::vector<int> numbers;
    for (const SnapRec& snap : m_snaps)
        if (std::find(numbers.begin(), numbers.end(), snap.object) == numbers.end())
            numbers.push_back(snap.object);
    std::sort(numbers.begin(), numbers.end());
    gobRecPtr object = NewObjectRecord();
    for (const int number : numbers) {
        if (number < 0 || number >= static_cast<int>(m_objectPositions.size()))
            continue;
        const int64_t position = m_objectPositions[static_cast<size_t>(number)];
        // Passes over the -1 entries, whose objects have no record to rewrite in this file.
        if (position < kHeaderBytes)
            continue;
        file->position = position;
        // The reader may deliver a record from another place than the one asked for; rewriting
        // that one would alter the wrong object.
        if (!ReadDrawingObject(file.get(), object.get()) || file->recordPosition != position)
            continue;
        const uint8_t kind = object->kind;
        InsertSnapPoints(snapped, object.get(), number);
        const int64_t end = std::max(file->fileLength, kHeaderBytes);
        file->position = end;
        // The old record is deleted only after the new one is written, so a failed write leaves
        // the object where it was.
        if (!WriteDrawingObject(file.get(), object.get()))
            continue;
        DeleteDrawingObject(file.get(), position);
        m_rewritten.push_back(position);
        m_rewrittenKinds.push_back(kind);
        // A later snap through the same `Tsnap` must find the new record, as the old position now
        // holds a deleted one.
        m_objectPositions[static_cast<size_t>(number)] = end;
    }
    CloseDrawingFile(file);
    m_snaps.clear();
}

// True only when some object was changed; false also when the source has no extents or a file
// cannot be opened or created. Besides writing the target, it rewrites the touched objects of the
// reference file as it goes.
bool SnapFile(const std::string& source, const std::string& reference, const std::string& target, int mode,
              double tolerance) {
    double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
    if (!DrawingFileExtents(source, xmin, ymin, xmax, ymax))
        return false;
    Tsnap snap(nullptr, xmin - tolerance, ymin - tolerance, xmax + tolerance, ymax + tolerance, reference, "",
               -1);
    snap.tolerance = tolerance;
    snap.mode = mode;
    draFileRecPtr in;
    if (!OpenDrawingFile(in, source))
        return false;
    Tvector out;
    if (!out.CreateFile(target)) {
        CloseDrawingFile(in);
        return false;
    }
    bool any = false;
    gobRecPtr object = NewObjectRecord();
    while (ReadDrawingObject(in.get(), object.get())) {
        // An abort ends the copying: the objects read so far are in the target, which is still
        // closed below, and the rest are missing from it.
        if (!ProgressPercent(DraReaderPercent(in.get())))
            break;
        if (snap.Snap(object.get())) {
            any = true;
            snap.UpdateReferenceFile(object.get());
        }
        // Drops records that no update consumed, so that they are not applied on behalf of the
        // next object.
        snap.ClearSnapRecords();
        out.WriteObject(object.get());
    }
    CloseDrawingFile(in);
    out.Close();
    return any;
}

bool SnapFileVertices(const std::string& source, const std::string& reference, const std::string& target,
                      double tolerance) {
    return SnapFile(source, reference, target, 0, tolerance);
}

bool SnapFileLineEnds(const std::string& source, const std::string& reference, const std::string& target,
                      double tolerance) {
    return SnapFile(source, reference, target, 1, tolerance);
}

// The window comes from the object's stored extents, so these must be current on entry.
bool SnapObjectToFiles(gobRec* object, const std::string& referenceFile, const std::string& secondFile,
                       double tolerance) {
    Tsnap snap(nullptr, object->xmin.ToDouble() - tolerance, object->ymin.ToDouble() - tolerance,
               object->xmax.ToDouble() + tolerance, object->ymax.ToDouble() + tolerance, referenceFile,
               secondFile, -1);
    snap.tolerance = tolerance;
    const bool changed = snap.Snap(object);
    // Asked between the two steps on purpose: the header has to be kept before the file is
    // altered, and the update clears the records this test relies on.
    if (snap.HasSnapRecords())
        UndoKeepHeader(referenceFile);
    snap.UpdateReferenceFile(object);
    for (size_t i = 0; i < snap.RewrittenPositions().size(); ++i)
        UndoAddPending(static_cast<int32_t>(snap.RewrittenPositions()[i]), snap.RewrittenKinds()[i]);
    return changed;
}

// Only the point moves; neither file is rewritten, and the snap records vanish with the local
// `Tsnap`.
bool SnapPointToFiles(double& x, double& y, int64_t excludedPosition, const std::string& referenceFile,
                      const std::string& secondFile, double tolerance) {
    Tsnap snap(nullptr, x - tolerance, y - tolerance, x + tolerance, y + tolerance, referenceFile, secondFile,
               excludedPosition);
    snap.tolerance = tolerance;
    return snap.SnapPoint(x, y);
}

bool SnapObjectToObject(gobRec* object, gobRec* reference, double tolerance) {
    // Both extents are used below: the object's for the window, the reference's for the insertion
    // reach.
    RecalcObjectExtents(object);
    RecalcObjectExtents(reference);
    Tsnap snap(reference, object->xmin.ToDouble() - tolerance, object->ymin.ToDouble() - tolerance,
               object->xmax.ToDouble() + tolerance, object->ymax.ToDouble() + tolerance, "", "", -1);
    snap.tolerance = tolerance;
    const bool changed = snap.Snap(object);
    // Number 0 is the one the constructor gives to a reference object. The new vertices exist only
    // in memory, so storing the reference is up to the caller.
    snap.InsertSnapPoints(object, reference, 0);
    return changed;
}

// Snaps onto one known record of the drawing. `object` is changed in memory only; the reference is
// replaced in the file, by a new record at the end, when the snap changed the object.
bool SnapLiveObject(gobRec* object, const std::string& drawingFile, int64_t position, double tolerance) {
    draFileRecPtr file;
    if (!OpenDrawingForAppend(file, drawingFile))
        return false;
    gobRecPtr reference = NewObjectRecord();
    file->position = position;
    // The tests run from left to right, so nothing is snapped unless the record at exactly this
    // position was read.
    bool changed = ReadDrawingObject(file.get(), reference.get()) && file->recordPosition == position &&
                   SnapObjectToObject(object, reference.get(), tolerance);
    if (changed) {
        UndoKeepHeader(drawingFile);
        const int64_t length = std::max(file->fileLength, kHeaderBytes);
        const uint8_t kind = reference->kind;
        file->position = length;
        changed = WriteDrawingObject(file.get(), reference.get());
        if (changed) {
            DeleteDrawingObject(file.get(), position);
            UndoAddPending(static_cast<int32_t>(position), kind);
            // The group starts at the old end of the file, which is where the replacement record
            // was written.
            UndoOpenGroup(static_cast<int32_t>(length), kUndoSnap);
        }
    }
    CloseDrawingFile(file);
    return changed;
}
