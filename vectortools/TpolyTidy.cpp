// SPDX-License-Identifier: GPL-3.0-or-later
#include "vectortools/TpolyTidy.h"

#include "base/bbase.h"
#include "base/nUtils.h"
#include "geometry/npCorner.h"
#include "platform/FileSystem.h"
#include "vector/bPoly.h"
#include "vector/bgeom.h"
#include "vector/nHit.h"
#include "vector/nVector.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace {

// Turns lines and polygons into a cleaned polygon layer through work files in the temporary
// folder. SetSource must come before each run: it makes the stage0 copy that RunStages starts from
// and WriteResult deletes at the end. RunStages cuts the objects into lines, then marks junctions,
// merges near nodes and drops duplicate links in repeated passes, and leaves the final network in
// `cells`. MakePolygons writes that network without labels, while MakePolygonsFromSource first
// adds the source polygons as label sources.
constexpr double Pi = std::numbers::pi;
constexpr uint8_t KeptVertex = 16;
constexpr uint8_t PenUp = 128;

std::string Stage(const char* name) {
    return TempFolder() + name;
}

// The angle between two bearings, in [0, π].
double BearingGap(double a, double b) {
    // Enough for bearings no more than a turn apart: 350° and 10° differ by 340°, which folds to
    // 20°.
    double gap = std::fabs(a - b);
    if (gap > Pi)
        gap = 2 * Pi - gap;
    return gap;
}

bool CoordinatesAgree(const gobNodeRec& a, const gobNodeRec& b) {
    return a.x.ToDouble() == b.x.ToDouble() || a.y.ToDouble() == b.y.ToDouble();
}

const gobNodeRec* VertexAt(const gobRec& object, int32_t index) {
    const gobNodeRec* vertex = object.first.get();
    for (int32_t i = 0; i < index && vertex != nullptr; ++i)
        vertex = vertex->next.get();
    return vertex;
}

bool NearSomeSegment(const gobNodeRec& point, const gobRec& line, double tolerance) {
    for (const gobNodeRec* a = line.first.get(); a != nullptr && a->next; a = a->next.get()) {
        const gobNodeRec* b = a->next.get();
        if (PointNearSegment(point.x, point.y, tolerance, a->x, a->y, b->x, b->y))
            return true;
    }
    return false;
}

} // namespace

TpolyTidy::TpolyTidy() : smoothingAngle(Pi / 3), duplicateAngle(Pi / 4) {
    intersector.touchAllowed = true;
    cells.SaveUnusedLines = true;
}

void TpolyTidy::SetTolerance(double value) {
    tolerance = value;
    cells.Tolerance = value;
}

// The stages work on this copy because smoothing is applied to stage0 itself; the path is kept
// because MakePolygonsFromSource reads its labels from the source.
void TpolyTidy::SetSource(const std::string& path) {
    const std::string stage0 = Stage("stage0.dra");
    platform::RemoveFileAsWritten(stage0);
    PlainCopyFile(path, stage0);
    m_sourcePath = path;
}

void TpolyTidy::SplitToLines(const std::string& source, const std::string& target) {
    Tvector reader, lines, others;
    othersPresent = false;
    if (!reader.Open(source) || !lines.CreateFile(target))
        return;
    bool othersOpen = false;
    gobRecPtr object = NewObjectRecord();
    gobRecPtr work = NewObjectRecord();
    auto writeWork = [&] {
        // A piece that ends at a pen-up or at the last vertex may lack the kept flag, so both ends
        // get it here.
        work->first->flag |= KeptVertex;
        work->last->flag |= KeptVertex;
        work->flags = ObjectWritten;
        lines.WriteObject(work.get());
    };
    while (reader.ReadObject(object.get())) {
        if (object->kind != ObjectLine && object->kind != ObjectPolygon) {
            if (!othersOpen)
                othersOpen = others.CreateFile(Stage("others.dra"));
            if (othersOpen)
                others.WriteObject(object.get());
            othersPresent = true;
            continue;
        }
        // Part by part: a part ends at a pen-up vertex or at the last vertex.
        const gobNodeRec* vertex = object->first.get();
        // Vertices A, B, C, D with B kept give the lines A-B and B-C-D; a part of one vertex gives
        // none.
        while (vertex != nullptr) {
            ResetObjectRecord(work.get());
            CopyObjectAttributes(object.get(), work.get());
            work->kind = ObjectLine;
            AddObjectNodeFlagged(work.get(), vertex->flag & ~PenUp, vertex->x, vertex->y);
            bool partEnds = (vertex->flag & PenUp) != 0;
            vertex = vertex->next.get();
            while (!partEnds && vertex != nullptr) {
                partEnds = (vertex->flag & PenUp) != 0 || vertex->next == nullptr;
                AddObjectNodeFlagged(work.get(), vertex->flag & ~PenUp, vertex->x, vertex->y);
                if ((vertex->flag & KeptVertex) != 0 || partEnds) {
                    if (work->count >= 2)
                        writeWork();
                    ClearObjectNodes(work.get());
                    // The cut vertex also starts the next piece, so neighbouring pieces share that
                    // point exactly.
                    if (!partEnds)
                        AddObjectNodeFlagged(work.get(), vertex->flag & ~PenUp, vertex->x, vertex->y);
                }
                vertex = vertex->next.get();
            }
        }
    }
    reader.Close();
    lines.Close();
    if (othersOpen)
        others.Close();
}

bool TpolyTidy::Duplicates(int32_t i, int32_t j, bool sameDirection, gobRec* first, gobRec* second) {
    const cellLinkRec& a = cells.Links[static_cast<size_t>(i)];
    const cellLinkRec& b = cells.Links[static_cast<size_t>(j)];
    // When b runs against a, its end arm is the one that meets a's start, so the arms are swapped
    // before their bearings are compared.
    const cellArmRec* bAtStartOfA = sameDirection ? b.startArm : b.endArm;
    const cellArmRec* bAtEndOfA = sameDirection ? b.endArm : b.startArm;
    if (a.startArm == nullptr || a.endArm == nullptr || bAtStartOfA == nullptr || bAtEndOfA == nullptr)
        return false;
    // Links that share both nodes but leave them in different directions may enclose an area and
    // must both stay. The limit is exclusive: at the default of 45° a gap of 45° already tells
    // them apart.
    if (!(BearingGap(bAtStartOfA->bearing, a.startArm->bearing) < duplicateAngle) ||
        !(BearingGap(bAtEndOfA->bearing, a.endArm->bearing) < duplicateAngle))
        return false;
    // Fills the caller's two scratch records; a different vertex count rules out a duplicate even
    // where both follow the same course.
    if (!cells.LinkToObject(i, first) || !cells.LinkToObject(j, second) || first->count != second->count ||
        first->count < 2)
        return false;
    if (first->count == 2) {
        if (sameDirection)
            return CoordinatesAgree(*first->first, *second->first) &&
                   CoordinatesAgree(*first->last, *second->last);
        return CoordinatesAgree(*first->first, *second->last) ||
               CoordinatesAgree(*first->last, *second->first);
    }
    // Inner vertices of the first link are tested against the second, not the other way round; the
    // end vertices are left out because the links already share their nodes.
    const double near = cells.Tolerance;
    for (const gobNodeRec* vertex = VertexAt(*first, 1); vertex != nullptr && vertex != first->last;
         vertex = vertex->next.get())
        if (!NearSomeSegment(*vertex, *second, near))
            return false;
    return true;
}

void TpolyTidy::RemoveDuplicateLinks() {
    gobRecPtr first = NewObjectRecord(), second = NewObjectRecord();
    const auto count = static_cast<int32_t>(cells.Links.size());
    for (int32_t i = 0; i < count; ++i) {
        for (int32_t j = i + 1; j < count; ++j) {
            const cellLinkRec& a = cells.Links[static_cast<size_t>(i)];
            cellLinkRec& b = cells.Links[static_cast<size_t>(j)];
            // A link already dropped as a duplicate must not drop others in turn.
            if (a.active == 0)
                break;
            if (b.active == 0)
                continue;
            const bool same = a.startNode == b.startNode && a.endNode == b.endNode;
            const bool opposite = a.startNode == b.endNode && a.endNode == b.startNode;
            if (!same && !opposite)
                continue;
            if (Duplicates(i, j, same, first.get(), second.get())) {
                // The later link is switched off, not erased, so link numbers stay valid during
                // the loops.
                b.active = 0;
                b.used = 1;
            }
        }
    }
}

void TpolyTidy::CleanNetwork() {
    // Duplicates are matched by node number, so near ends must become one node first.
    cells.MergeNearNodes();
    RemoveDuplicateLinks();
}

void TpolyTidy::RunStages() {
    const std::string stage0 = Stage("stage0.dra"), stage1 = Stage("stage1.dra"),
                      stage2 = Stage("stage2.dra");
    if (smoothFirst) {
        smoother.angleTolerance = smoothingAngle;
        smoother.TidyFile(stage0, TidyMarkCorners);
    }
    SplitToLines(stage0, stage1);
    cells.Tolerance = tolerance;

    MarkJunctions(stage1, stage1, insertJunctionVertices ? JunctionsInsertOnSegments : JunctionsMarkOnly,
                  tolerance);
    cells.LoadLines(stage1);
    CleanNetwork();
    cells.WriteLinks(stage2);
    DebugCopy(stage2, "stage2.dra");

    // This second pass only marks, whatever insertJunctionVertices says.
    MarkJunctions(stage2, stage2, JunctionsMarkOnly, tolerance);
    cells.LoadLines(stage2);
    CleanNetwork();
    cells.WriteLinks(stage2);

    // Crossings are split only now, and the new pieces can again coincide or end close together,
    // hence another load and cleaning. The result stays in `cells` and is not written back to
    // stage2.
    intersector.IntersectFile(stage2, stage2);
    cells.LoadLines(stage2);
    CleanNetwork();
    cells.RemoveRedundantNodes();
}

void TpolyTidy::WriteResult(const std::string& target) {
    cells.WritePolygons(target, islands ? 3 : 1);
    RemoveStageFiles();
}

void TpolyTidy::RemoveStageFiles() {
    // others.dra is not listed, so the objects set aside by SplitToLines outlast the run.
    for (const char* name : {"stage2.dra", "stage1.dra", "stage0.dra"})
        platform::RemoveFileAsWritten(Stage(name));
}

void TpolyTidy::MakePolygons(const std::string& target) {
    RunStages();
    cells.ClearLabelSources();
    WriteResult(target);
}

void TpolyTidy::MakePolygonsFromSource(const std::string& target) {
    RunStages();
    cells.ReloadLinks();
    cells.ClearLabelSources();
    Tvector source;
    // If the source cannot be opened, the polygons are still written, with no label sources.
    if (source.Open(m_sourcePath)) {
        gobRecPtr object = NewObjectRecord();
        while (source.ReadObject(object.get()))
            // The builder centres each polygon's label inside it and seeds the cell there.
            if (object->kind == ObjectPolygon)
                cells.AddLabelSource(object.get(), source.position);
        source.Close();
    }
    cells.KeepUnlabelled = true;
    WriteResult(target);
}
