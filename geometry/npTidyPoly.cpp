// SPDX-License-Identifier: GPL-3.0-or-later
#include "geometry/npTidyPoly.h"

#include "base/bbase.h"
#include "base/npWait.h"
#include "geometry/LineToolFiles.h"
#include "vector/bPoly.h"
#include "vector/bReadDRA.h"
#include "vector/bgeom.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr long double Pi = std::numbers::pi_v<long double>;
// Half length of the test line of the smoothing, in ground units.
constexpr long double TestLineReach = 10000;
// Share of its distance from the chord that a flattened vertex keeps.
constexpr long double FlattenKeeps = 0.3L;
// A run whose ends lie closer than this across x is flattened towards the first end's height.
constexpr long double SteepRun = 0.0001L;
constexpr char WorkFolderName[] = "tidy";

bool EndsPart(const gobNodeRec& vertex) {
    return (vertex.flag & NodePenUp) != 0;
}

bool IsPartBoundary(const gobRec& obj, const gobNodeRec& vertex) {
    return &vertex == obj.first.get() || &vertex == obj.last || EndsPart(vertex) ||
           (vertex.previous != nullptr && EndsPart(*vertex.previous));
}

bool SameCoordinates(const gobNodeRec& a, const gobNodeRec& b) {
    return static_cast<long double>(a.x) == b.x && static_cast<long double>(a.y) == b.y;
}

// Inserts a vertex at (x, y) behind `after` and answers it (nil when memory ran out).
// `InsertObjectNode` does not insert a point equal to a neighbour but marks the neighbour: a ring
// that closes on the point where the next ring starts would then stay open and run into the
// next one. Such a vertex is inserted at a point of its own and moved into place.
gobNodeRec* InsertVertexBehind(gobRec& obj, gobNodeRec* after, Real48 x, Real48 y, bool& moved) {
    gobNodeRec* added = InsertObjectNode(&obj, after, NodeKeep, x, y);
    if (added == nullptr || added != after) {
        return added;
    }
    const long double step = 1 + std::fabs(static_cast<long double>(x));
    // At most three neighbours can match a probe, so one of four differs from all of them.
    for (int attempt = 1; attempt <= 4; ++attempt) {
        added = InsertObjectNode(&obj, after, NodeKeep, static_cast<long double>(x) + attempt * step, y);
        if (added == nullptr) {
            return nullptr;
        }
        if (added != after) {
            added->x = x;
            added->y = y;
            moved = true;
            return added;
        }
    }
    return nullptr;
}

struct LooseVertex {
    long double x;
    long double y;
};

// The vector (dx, dy) with its bearing turned by the angle (clockwise for a positive angle).
LooseVertex TurnBearing(long double dx, long double dy, long double angle) {
    const long double sine = std::sin(angle), cosine = std::cos(angle);
    return {dx * cosine + dy * sine, dy * cosine - dx * sine};
}

void TakeOffVertices(gobRec& obj) {
    while (obj.first != nullptr) {
        DeleteObjectNode(&obj, obj.first.get());
    }
    obj.xmin = EmptyObjectExtent;
    obj.ymin = EmptyObjectExtent;
    obj.xmax = -EmptyObjectExtent;
    obj.ymax = -EmptyObjectExtent;
}

struct FlaggedVertex {
    Real48 x;
    Real48 y;
    uint8_t flag;
};

} // namespace

void TtidyPoly::TidyObject(gobRec* object) {
    current = object;
    if (object == nullptr) {
        return;
    }
    RecalcObjectExtents(object);
    const bool polygon = object->kind == ObjectPolygon;
    bool moved = false;
    gobNodeRec* partFirst = nullptr;
    for (gobNodeRec* vertex = object->first.get(); vertex != nullptr; vertex = vertex->next.get()) {
        if (IsPartBoundary(*object, *vertex)) {
            vertex->flag |= NodeKeep;
        }
        if (vertex->previous == nullptr || EndsPart(*vertex->previous)) {
            partFirst = vertex;
        }
        const bool lastOfPart = vertex->next == nullptr || EndsPart(*vertex);
        if (!polygon || !lastOfPart || SameCoordinates(*vertex, *partFirst)) {
            continue;
        }
        const bool anotherPart = vertex->next != nullptr;
        gobNodeRec* closing = InsertVertexBehind(*object, vertex, partFirst->x, partFirst->y, moved);
        if (closing == nullptr) {
            continue;
        }
        vertex->flag = 0;
        closing->flag = anotherPart ? NodeKeep | NodePenUp : NodeKeep;
        vertex = closing;
    }
    if (moved) {
        // The probe point of a moved vertex widened the extents.
        RecalcObjectExtents(object);
    }
}

bool TtidyPoly::TidyFile(const std::string& file, uint16_t options) {
    return RewriteFile(file, "xxx.dra", false, options, 0);
}

bool TtidyPoly::CloseRingsInFile(const std::string& file) {
    return TidyFile(file, TidyCloseRings);
}

bool TtidyPoly::MarkCornersInFile(const std::string& file, double tolerance) {
    angleTolerance = tolerance;
    return TidyFile(file, TidyMarkCorners);
}

bool TtidyPoly::SmoothRoughLines(const std::string& file, double tolerance) {
    return RewriteFile(file, "straight.dra", true, 0, tolerance);
}

bool TtidyPoly::RewriteFile(const std::string& file, const std::string& workName, bool smooth,
                            uint16_t options, double tolerance) {
    const TpassCount passes(smooth ? "smoothing" : "tidying");
    if (!ProgressPoll()) {
        return false;
    }
    ProgressStage(smooth ? "Smoothing rough lines" : "Tidy file");
    const std::string folder = ToolWorkFolder(WorkFolderName);
    if (folder.empty()) {
        return false;
    }
    const std::string work = folder + workName;
    draFileRecPtr reader, writer;
    if (!OpenDrawingFile(reader, file)) {
        return false;
    }
    // Opening and creating both start a fresh fault record: from here on any fault noted by a
    // read or a write means the pass is not whole.
    if (!CreateDrawingFile(writer, work)) {
        return false;
    }
    auto obj = NewObjectRecord();
    bool aborted = false;
    for (;;) {
        if (!smooth && !ProgressPercent(DraReaderPercent(reader.get()))) {
            aborted = true;
            break;
        }
        // Links to other drawings are rewritten as the links they are, not replaced by the
        // objects they lead to.
        if (!ReadDrawingRecord(reader.get(), obj.get(), true, 0, 0, 0, 0)) {
            break;
        }
        if (smooth && !ProgressPercent(DraReaderPercent(reader.get()))) {
            aborted = true;
            break;
        }
        if (smooth) {
            TidyObject(obj.get());
            SmoothObject(true, true, tolerance);
        } else if (obj->kind == ObjectLine || obj->kind == ObjectPolygon) {
            TidyObject(obj.get());
            if (obj->kind == ObjectPolygon && (options & TidyCloseRings) != 0) {
                ClosePolygon(obj.get());
            }
            if ((options & TidyMarkCorners) != 0) {
                MarkCorners(keepMarks, angleTolerance);
            }
        }
        // The writer refuses objects it cannot store without noting a fault (a line of one
        // vertex); a fault noted means the work file could not be written.
        if (!WriteDrawingObject(writer.get(), obj.get()) && !LastDrawingFileError().empty()) {
            break;
        }
    }
    current = nullptr;
    obj.reset();
    CloseDrawingFile(reader);
    // The writer's last block reaches the disk on closing, where a failing write shows.
    const bool closed = CloseDrawingFile(writer);
    const bool whole = !aborted && closed && LastDrawingFileError().empty();
    const bool replaced = whole && CopyFileChecked(work, file);
    DeleteFileIfThere(work);
    return replaced;
}

void TtidyPoly::MarkCorners(bool keepOtherMarks, double tolerance) {
    if (current == nullptr || current->first == nullptr) {
        return;
    }
    const long double shortest = minSegmentLength;
    for (gobNodeRec* vertex = current->first->next.get(); vertex != nullptr && vertex->next != nullptr;
         vertex = vertex->next.get()) {
        if (IsPartBoundary(*current, *vertex)) {
            vertex->flag |= NodeKeep;
            continue;
        }
        const gobNodeRec& before = *vertex->previous;
        const gobNodeRec& after = *vertex->next;
        const long double angle = AngleBetween(before.x, before.y, vertex->x, vertex->y, after.x, after.y);
        bool corner = std::fabs(Pi - std::fabs(angle)) > tolerance;
        if (corner && shortest > 0) {
            corner = Distance(before.x, before.y, vertex->x, vertex->y) >= shortest &&
                     Distance(vertex->x, vertex->y, after.x, after.y) >= shortest;
        }
        if (corner) {
            vertex->flag = NodeKeep;
        } else if (!keepOtherMarks) {
            vertex->flag = 0;
        }
    }
}

void TtidyPoly::SmoothObject(bool keepFirst, bool keepLast, double tolerance) {
    if (current == nullptr || current->count <= 2) {
        return;
    }
    gobRec& obj = *current;

    // Breaks: the course from the anchor is followed along a line aimed at the middle of the next
    // two vertices; where a vertex since the anchor leaves the band round that line, the vertex
    // ahead becomes a break and the new anchor.
    const gobNodeRec* anchor = obj.first.get();
    for (gobNodeRec* p = obj.first.get(); p->next != nullptr && p->next->next != nullptr; p = p->next.get()) {
        gobNodeRec* q = p->next.get();
        const gobNodeRec* r = q->next.get();
        const long double ax = anchor->x, ay = anchor->y;
        const long double middleX = (static_cast<long double>(q->x) + r->x) / 2;
        const long double middleY = (static_cast<long double>(q->y) + r->y) / 2;
        const long double aim = ArcTanYX(middleX - ax, middleY - ay);
        const long double reachX = TestLineReach * std::sin(aim), reachY = TestLineReach * std::cos(aim);
        bool leaves = false;
        for (const gobNodeRec* w = anchor->next.get();; w = w->next.get()) {
            if (!PointNearSegment(w->x, w->y, tolerance, ax - reachX, ay - reachY, ax + reachX,
                                  ay + reachY)) {
                leaves = true;
                break;
            }
            if (w == r) {
                break;
            }
        }
        if (leaves) {
            q->flag |= NodeKeep;
            anchor = q;
        }
    }

    // Runs between vertices with the keep bit, each flattened and joined to the one before.
    std::vector<FlaggedVertex> joined;
    std::vector<const gobNodeRec*> run;
    auto flushRun = [&]() {
        auto part = NewObjectRecord();
        part->kind = obj.kind;
        for (const gobNodeRec* vertex : run) {
            AddObjectNodeFlagged(part.get(), vertex->flag, vertex->x, vertex->y);
        }
        const bool startsInside = run.front() != obj.first.get();
        const bool endsInside = run.back() != obj.last;
        FlattenRun(part.get(), keepFirst || startsInside, keepLast || endsInside);
        for (const gobNodeRec* vertex = part->first.get(); vertex != nullptr; vertex = vertex->next.get()) {
            if (vertex == part->first.get() && !joined.empty()) {
                continue; // repeats the last vertex of the run before
            }
            joined.push_back({vertex->x, vertex->y, vertex->flag});
        }
    };
    for (const gobNodeRec* vertex = obj.first.get(); vertex != nullptr; vertex = vertex->next.get()) {
        run.push_back(vertex);
        if (vertex != obj.first.get() && (vertex->flag & NodeKeep) != 0) {
            flushRun();
            run.assign(1, vertex);
        }
    }
    if (run.size() > 1) {
        flushRun();
    }

    // The object's own flag bits stay; only the several-parts bit follows the new vertices.
    TakeOffVertices(obj);
    bool severalParts = false;
    for (const FlaggedVertex& vertex : joined) {
        AddObjectNodeFlagged(&obj, vertex.flag, vertex.x, vertex.y);
        severalParts = severalParts || (vertex.flag & NodePenUp) != 0;
    }
    if (severalParts) {
        obj.flags |= ObjectSeveralParts;
    } else {
        obj.flags &= static_cast<uint8_t>(~ObjectSeveralParts);
    }
    MarkCorners(false, Pi / 3);
}

double TtidyPoly::MeanBearing(gobRec* object) {
    centreX = 0;
    centreY = 0;
    if (object == nullptr || object->first == nullptr) {
        return static_cast<double>(Pi / 2);
    }
    long double sumX = 0, sumY = 0;
    for (const gobNodeRec* vertex = object->first.get(); vertex != nullptr; vertex = vertex->next.get()) {
        sumX += vertex->x;
        sumY += vertex->y;
    }
    const long double cx = sumX / object->count, cy = sumY / object->count;
    centreX = static_cast<double>(cx);
    centreY = static_cast<double>(cy);
    // Bearings are averaged as an axis: a run and its reverse, or vertices on both sides of the
    // centroid, point the same way once doubled, and no mean falls across the half-turn cut.
    long double sumCos = 0, sumSin = 0;
    for (const gobNodeRec* vertex = object->first.get(); vertex != nullptr; vertex = vertex->next.get()) {
        const long double distance = Distance(cx, cy, vertex->x, vertex->y);
        const long double bearing = ArcTanYX(vertex->x - cx, vertex->y - cy);
        sumCos += distance * std::cos(2 * bearing);
        sumSin += distance * std::sin(2 * bearing);
    }
    const long double axis = std::atan2(sumSin, sumCos) / 2;
    return static_cast<double>(axis + Pi / 2);
}

void TtidyPoly::FlattenRun(gobRec* object, bool keepStart, bool keepEnd) {
    if (object == nullptr || object->first == nullptr) {
        return;
    }
    const long double turn = MeanBearing(object);
    const long double cx = centreX, cy = centreY;
    // The run laid along the x axis about its centroid, worked in extended precision and stored
    // once, so that vertices that do not move keep their coordinates exactly.
    std::vector<LooseVertex> laid;
    for (const gobNodeRec* vertex = object->first.get(); vertex != nullptr; vertex = vertex->next.get()) {
        const LooseVertex offset = TurnBearing(vertex->x - cx, vertex->y - cy, -turn);
        laid.push_back({cx + offset.x, cy + offset.y});
    }
    const LooseVertex& first = laid.front();
    const LooseVertex& last = laid.back();
    const long double y0 = keepStart ? first.y : cy;
    const long double y1 = keepEnd ? last.y : cy;
    const long double dx = last.x - first.x;
    const long double firstX = first.x;
    const bool level = std::fabs(dx) <= SteepRun || y1 == y0;
    for (LooseVertex& vertex : laid) {
        const long double base = level ? y0 : y0 + (y1 - y0) * (vertex.x - firstX) / dx;
        vertex.y = base + (vertex.y - base) * FlattenKeeps;
    }
    size_t index = 0;
    for (gobNodeRec* vertex = object->first.get(); vertex != nullptr; vertex = vertex->next.get(), ++index) {
        const bool keptEnd = (index == 0 && keepStart) || (vertex->next == nullptr && keepEnd);
        if (keptEnd) {
            continue;
        }
        const LooseVertex back = TurnBearing(laid[index].x - cx, laid[index].y - cy, turn);
        vertex->x = cx + back.x;
        vertex->y = cy + back.y;
    }
    RecalcObjectExtents(object);
}
