// SPDX-License-Identifier: GPL-3.0-or-later
#include "vectortools/TPolyCut.h"

#include "base/bbase.h"
#include "base/nUtils.h"
#include "base/npWait.h"
#include "geometry/LineToolFiles.h"
#include "geometry/npPolyCell.h"
#include "platform/FileSystem.h"
#include "vector/bPoly.h"
#include "vector/nHit.h"
#include "vector/nVector.h"
#include "vectortools/OutlinesToLines.h"
#include "vectortools/SplitByObjectType.h"
#include "vectortools/nMergeFiles.h"

#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace {

// Vertex flag the intersector gives the crossings of lines with the cutter (besides the keep
// bit), so that the lines can be divided there and nowhere else.
constexpr uint8_t kCrossingFlag = 0x20;
// Cells in a source polygon; with the cutter's own cells as well.
constexpr int kSourceCellsMode = 5;
// RebuildPolygons hands this value to WritePolygons and also takes it as the sign to call
// TakeSourceNames afterwards. It is chosen in the one-pass branch of CutPolygons alone; polygons
// cut singly use kSourceCellsMode.
constexpr int kCutterCellsMode = 7;

std::string Work(const char* name) {
    return TempFolder() + name;
}

void Remove(const std::string& path) {
    platform::RemoveFileAsWritten(path);
}

// False when the file cannot be created or the object cannot be written. The file is closed before
// the return, so the next step can open it by name.
bool WriteAlone(const std::string& path, gobRec* object) {
    Tvector out;
    if (!out.CreateFile(path))
        return false;
    const bool written = out.WriteObject(object);
    out.Close();
    return written;
}

// The point of the object that decides whether it lies inside a cutter shape; false for an
// object that has none (then any vertex decides).
bool TestPoint(gobRec* object, double& x, double& y) {
    if (object->kind == ObjectLine && object->first) {
        // The middle of the first segment is used because an end of a cut piece lies on the
        // cutter's outline, where inside and outside cannot be told apart. Vertices (0,0) and
        // (10,4) give (5,2); a line with a single vertex gives that vertex, since b falls back to
        // a.
        const gobNodeRec* a = object->first.get();
        const gobNodeRec* b = a->next ? a->next.get() : a;
        x = (a->x.ToDouble() + b->x.ToDouble()) / 2;
        y = (a->y.ToDouble() + b->y.ToDouble()) / 2;
        return true;
    }
    if (object->kind == ObjectPolygon) {
        // The label is moved in the object itself, not in a copy, so a polygon that KeepInside
        // goes on to write carries the centred label.
        CentreLabelInPolygon(object);
        long double lx = 0, ly = 0;
        ObjectLabelPoint(object, lx, ly);
        x = static_cast<double>(lx);
        y = static_cast<double>(ly);
        return true;
    }
    return false;
}

// Stops at the first vertex inside the shape. An object without vertices counts as outside.
bool AnyVertexInside(const gobRec& object, const gobRec& shape) {
    for (const gobNodeRec* vertex = object.first.get(); vertex != nullptr; vertex = vertex->next.get())
        if (PointInObject(&shape, vertex->x.ToDouble(), vertex->y.ToDouble()))
            return true;
    return false;
}

} // namespace

TPolyCut::TPolyCut() {
    m_intersector.touchAllowed = true;
}

// Clears nothing but the box. The one member is reused, so touchAllowed and insertFlag survive
// from run to run: the constructor relies on that for the first, and CutLines for the second
// across its two runs.
Tintersect& TPolyCut::FreshIntersector() {
    m_intersector.xmin = m_intersector.ymin = m_intersector.xmax = m_intersector.ymax = 0;
    return m_intersector;
}

void TPolyCut::MarkSharedVertices(const std::string& polygonFile, const std::string& target) {
    // Neighbours that share a boundary share its vertices; where the boundary leaves off, the
    // shared vertex must be a node, or the builder sees two links lying on each other and loses
    // a face. Every vertex that lies on a vertex of another polygon is kept.
    std::vector<gobRecPtr> polygons;
    // A record is made anew for each read because the vector takes over the one just filled. The
    // record left over when reading ends is dropped.
    std::unique_ptr<Tvector> in = Tvector::CreateOpen(polygonFile);
    for (gobRecPtr object = NewObjectRecord(); in->ReadObject(object.get()); object = NewObjectRecord())
        polygons.push_back(std::move(object));
    in->Close();
    // Holds for each place the first polygon that has a vertex there. Places are compared as exact
    // coordinates, so vertices that merely lie close together are not matched.
    std::map<std::pair<double, double>, size_t> owner;
    std::set<std::pair<double, double>> shared;
    for (size_t i = 0; i < polygons.size(); ++i)
        for (const gobNodeRec* vertex = polygons[i]->first.get(); vertex != nullptr;
             vertex = vertex->next.get()) {
            const std::pair<double, double> place{vertex->x.ToDouble(), vertex->y.ToDouble()};
            // A place already taken by another polygon is shared; one taken by the same polygon is
            // not, so a ring that repeats its first vertex at the end does not mark itself. If
            // polygons 0 and 1 both have (5,5), polygon 0 enters it, polygon 1 fails to, and since
            // 0 differs from 1 the place goes into shared.
            const auto [found, added] = owner.emplace(place, i);
            if (!added && found->second != i)
                shared.insert(place);
        }
    Tvector out;
    out.CreateFile(target);
    // A second pass is needed because a vertex of an early polygon may turn out to be shared only
    // when a later polygon has been looked at.
    for (gobRecPtr& polygon : polygons) {
        for (gobNodeRec* vertex = polygon->first.get(); vertex != nullptr; vertex = vertex->next.get())
            if (shared.count({vertex->x.ToDouble(), vertex->y.ToDouble()}) != 0)
                vertex->flag |= NodeKeep;
        out.WriteObject(polygon.get());
    }
    out.Close();
}

// Works in place: the line work in the file is replaced by the cells built from it. After false
// the caller must not use the file as polygons, and both callers then put the uncut source there
// instead. The sources file is read only when the mode is kCutterCellsMode.
bool TPolyCut::RebuildPolygons(const std::string& file, int mode, const std::string& sources) {
    {
        Tpolycell cells;
        if (!cells.LoadLines(file))
            return false;
        // Pruned between loading and writing, since a line with a loose end, such as a cutter
        // running out past the polygons, bounds no cell.
        cells.PruneDangles();
        if (!cells.WritePolygons(file, mode))
            return false;
    }
    if (mode == kCutterCellsMode)
        TakeSourceNames(file, sources);
    return true;
}

// Finds the source of a cell by its label point and writes the renamed cells to a work file first,
// because the cells are still being read from the file they must end up in. If that work file
// cannot be created, the cells keep the builder's names.
void TPolyCut::TakeSourceNames(const std::string& file, const std::string& sources) {
    // The builder names every cell of this mode anew; a piece of a source polygon takes back its
    // name and id, as the pieces of the other mode do.
    std::vector<gobRecPtr> wholes;
    {
        std::unique_ptr<Tvector> in = Tvector::CreateOpen(sources);
        for (gobRecPtr object = NewObjectRecord(); in->ReadObject(object.get()); object = NewObjectRecord())
            if (object->kind == ObjectPolygon)
                wholes.push_back(std::move(object));
        in->Close();
    }
    const std::string renamed = Work("cutnames.dra");
    {
        Tvector out;
        if (!out.CreateFile(renamed))
            return;
        std::unique_ptr<Tvector> in = Tvector::CreateOpen(file);
        gobRecPtr piece = NewObjectRecord();
        while (in->ReadObject(piece.get())) {
            long double x = 0, y = 0;
            if (piece->kind == ObjectPolygon && ObjectLabelPoint(piece.get(), x, y)) {
                // The first source polygon in file order that holds the label point wins, so
                // overlapping sources are settled by their order. A cell in no source polygon,
                // such as one drawn by a closed cutter, passes through with the name the builder
                // gave it.
                for (const gobRecPtr& whole : wholes)
                    if (PointInObject(whole.get(), static_cast<double>(x), static_cast<double>(y))) {
                        SetObjectString(piece->name, GetObjectString(whole->name));
                        SetObjectString(piece->id, GetObjectString(whole->id));
                        break;
                    }
            }
            out.WriteObject(piece.get());
        }
        in->Close();
        out.Close();
    }
    // Done after the block above has closed both files, as the copy overwrites the one that was
    // being read.
    ReplaceFileByCopy(renamed, file);
    Remove(renamed);
}

// Splits the source by object type, cuts the two halves by different means and merges them,
// polygons first. The source is fully read into work files before the target is begun, which is
// what lets both be the same file. The work files have fixed names, so two cuts must not run at
// the same time.
void TPolyCut::Cut(const std::string& source, const std::string& cutter, const std::string& target) {
    const std::string polys = Work("polys.dra"), others = Work("others.dra");
    const std::string polysCut = Work("polys1.dra"), othersCut = Work("others1.dra");
    SplitByObjectType(source, polys, others);
    // Both outcomes are kept in locals right after the split, so that cutting, counting and
    // merging all follow the same choice.
    const bool anyPolygon = SplitWrotePolygons();
    const bool anyOther = SplitWroteOthers();
    if (anyPolygon)
        CutPolygons(polys, cutter, polysCut);
    if (anyOther)
        CutLines(others, cutter, othersCut);
    MergeBegin(target);
    // The count must match the files added below: 2 when both halves exist, 1 for a single half, 0
    // for an empty source.
    MergeSetSourceCount((anyPolygon ? 1 : 0) + (anyOther ? 1 : 0));
    if (anyPolygon)
        MergeAddSourceFile(polysCut);
    if (anyOther)
        MergeAddSourceFile(othersCut);
    MergeFinish();
    Remove(polys);
    Remove(others);
    Remove(polysCut);
    Remove(othersCut);
}

// The cutter is first split at its own crossings and turned into lines; the polygons are then
// crossed with those lines and rebuilt from the resulting line work. Cutting in one pass needs
// shared vertices marked beforehand, while cutting singly never puts two polygons into the builder
// together.
void TPolyCut::CutPolygons(const std::string& polygonFile, const std::string& cutter,
                           const std::string& output) {
    const std::string split = Work("cuttemp.dra"), lines = Work("cuttemp1.dra");
    DebugCopy(polygonFile, "cut2a.dra");
    // Polygon cutters act through their outlines.
    FreshIntersector().IntersectFile(cutter, split);
    OutlinesToLines(split, lines, false);
    const int mode = cutterCells ? kCutterCellsMode : kSourceCellsMode;
    if (assumeGoodTopology) {
        const std::string marked = Work("cutnodes.dra");
        MarkSharedVertices(polygonFile, marked);
        const bool crossed = FreshIntersector().IntersectTwoFiles(marked, lines, output);
        Remove(marked);
        Remove(lines);
        Remove(split);
        DebugCopy(output, "cut1f.dra");
        // A cut that cannot be rebuilt leaves the polygons whole rather than losing them.
        if (!crossed || !RebuildPolygons(output, mode, polygonFile))
            ReplaceFileByCopy(polygonFile, output);
        DebugCopy(output, "cut1g.dra");
    } else {
        const std::string single = Work("cuttemp1a.dra"), pieces = Work("cutpol.dra");
        DebugCopy(polygonFile, "cut1ga");
        Tvector out;
        out.CreateFile(output);
        std::unique_ptr<Tvector> in = Tvector::CreateOpen(polygonFile);
        gobRecPtr polygon = NewObjectRecord();
        gobRecPtr piece = NewObjectRecord();
        while (in->ReadObject(polygon.get())) {
            if (!WriteAlone(single, polygon.get()))
                continue;
            // Taken from the source polygon and put back on all its pieces below, whatever the
            // builder gave them.
            const std::string name = GetObjectString(polygon->name), id = GetObjectString(polygon->id);
            const int32_t style = polygon->styleNumber;
            if (!FreshIntersector().IntersectTwoFiles(single, lines, pieces) ||
                !RebuildPolygons(pieces, kSourceCellsMode, single))
                ReplaceFileByCopy(single, pieces);
            // Holds either the rebuilt cells or, when the cut failed, the whole polygon, so one
            // loop serves both cases.
            std::unique_ptr<Tvector> cut = Tvector::CreateOpen(pieces);
            while (cut->ReadObject(piece.get())) {
                piece->styleNumber = style;
                SetObjectString(piece->name, name);
                SetObjectString(piece->id, id);
                out.WriteObject(piece.get());
            }
            cut->Close();
        }
        in->Close();
        out.Close();
        Remove(single);
        Remove(lines);
        Remove(split);
        Remove(pieces);
        DebugCopy(output, "cut1gb");
    }
    if (insideOnly) {
        // The name in split is free again, as both branches above have removed that file.
        // KeepInside reads the output while it writes, so it needs a separate file that is then
        // copied back.
        KeepInside(output, cutter, split);
        ReplaceFileByCopy(split, output);
        Remove(split);
    }
    DebugCopy(output, "cut2b.dra");
}

void TPolyCut::CutLines(const std::string& lineFile, const std::string& cutter, const std::string& output) {
    const std::string split = Work("cuttemp.dra"), cut = Work("cuttemp1.dra");
    Tintersect& intersector = FreshIntersector();
    // Set once for the two runs that follow, because FreshIntersector leaves it alone. It must be
    // in place before the cutter is split, and it is cleared at the end of this method.
    intersector.insertFlag = kCrossingFlag;
    intersector.IntersectFile(cutter, split);
    // The lines with a vertex at each crossing with the cutter; the cutter itself is dropped.
    FreshIntersector().SplitAgainstFile(lineFile, split, cut);
    Remove(split);
    if (insideOnly) {
        OutlinesToLines(cut, split, true);
        KeepInside(split, cutter, output);
        Remove(split);
    } else {
        Tvector out;
        out.CreateFile(output);
        std::unique_ptr<Tvector> in = Tvector::CreateOpen(cut);
        gobRecPtr object = NewObjectRecord();
        gobRecPtr piece = NewObjectRecord();
        while (in->ReadObject(object.get())) {
            if (object->kind != ObjectLine) {
                out.WriteObject(object.get());
                continue;
            }
            ClearObjectNodes(piece.get());
            CopyObjectAttributes(object.get(), piece.get());
            // A piece needs two vertices to be a line. A crossing on the first or last vertex of a
            // line leaves a piece with one vertex, which is dropped here.
            const auto writePiece = [&] {
                if (piece->count > 1) {
                    RecalcObjectExtents(piece.get());
                    out.WriteObject(piece.get());
                }
            };
            for (const gobNodeRec* vertex = object->first.get(); vertex != nullptr;
                 vertex = vertex->next.get()) {
                // The crossing mark serves just this division and is not written out: a flag of
                // 0x21 becomes 0x01, with the other bits unchanged.
                const auto flag = static_cast<uint8_t>(vertex->flag & ~kCrossingFlag);
                AddObjectNodeFlagged(piece.get(), flag, vertex->x, vertex->y);
                // The crossing ends one piece and starts the next, so it is added to both. A line
                // A, X, B with X marked gives A-X and X-B, with no gap between them.
                if ((vertex->flag & kCrossingFlag) != 0) {
                    writePiece();
                    ClearObjectNodes(piece.get());
                    CopyObjectAttributes(object.get(), piece.get());
                    AddObjectNodeFlagged(piece.get(), flag, vertex->x, vertex->y);
                }
            }
            writePiece();
        }
        in->Close();
        out.Close();
    }
    Remove(cut);
    // Without this, a later CutPolygons on the same object would mark its crossings too, since
    // FreshIntersector does not reset the flag.
    m_intersector.insertFlag = 0;
}

// Reads the whole source again for each cutter shape, so the time grows with the product of both
// counts and the output is grouped by shape. The output must be a different file from the source,
// which stays open throughout. A cutter without shapes gives an empty output.
void TPolyCut::KeepInside(const std::string& source, const std::string& cutter, const std::string& output) {
    Tvector out;
    out.CreateFile(output);
    std::unique_ptr<Tvector> shapes = Tvector::CreateOpen(cutter);
    std::unique_ptr<Tvector> in = Tvector::CreateOpen(source);
    gobRecPtr shape = NewObjectRecord();
    gobRecPtr object = NewObjectRecord();
    while (shapes->ReadObject(shape.get())) {
        ProgressBarPosition(shapes->PercentDone());
        in->Rewind();
        while (in->ReadObject(object.get())) {
            double x = 0, y = 0;
            const bool inside = TestPoint(object.get(), x, y) ? PointInObject(shape.get(), x, y)
                                                              : AnyVertexInside(*object, *shape);
            if (inside)
                out.WriteObject(object.get());
        }
    }
    in->Close();
    shapes->Close();
    out.Close();
}

// Prepares the object before it is written, since Cut sees it only through the work file: the
// kind, the name and the crossings must all be in place by then. The caller's object stays changed
// afterwards.
void TPolyCut::CutByObject(const std::string& source, gobRec* cutter, const std::string& target) {
    const std::string single = Work("cutgob.dra");
    cutter->kind = ObjectLine;
    SetObjectString(cutter->name, "cutter");
    m_intersector.touchAllowed = true;
    FreshIntersector().SelfIntersectObject(cutter);
    WriteAlone(single, cutter);
    DebugCopy(single, "cut1a.dra");
    if (insideOnly) {
        const std::string pieces = Work("cutgob1.dra");
        Cut(source, single, pieces);
        DebugCopy(pieces, "cut1b.dra");
        Tvector out;
        out.CreateFile(target);
        // Cut has already dropped what KeepInside found outside; this second test uses the label
        // point against the object in memory. An object for which ObjectLabelPoint gives no point
        // is not written.
        std::unique_ptr<Tvector> in = Tvector::CreateOpen(pieces);
        gobRecPtr object = NewObjectRecord();
        while (in->ReadObject(object.get())) {
            long double x = 0, y = 0;
            if (ObjectLabelPoint(object.get(), x, y) &&
                PointInObject(cutter, static_cast<double>(x), static_cast<double>(y)))
                out.WriteObject(object.get());
        }
        in->Close();
        out.Close();
        Remove(pieces);
        DebugCopy(target, "cut1c.dra");
    } else {
        Cut(source, single, target);
        DebugCopy(target, "cut1d.dra");
    }
    Remove(single);
}
