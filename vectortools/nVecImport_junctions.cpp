// SPDX-License-Identifier: GPL-3.0-or-later
// The junction flagging of an imported drawing of polygons: where the neighbour along a
// polygon's boundary changes, the vertex is marked to keep, so that the polygon-cell builder
// splits the boundary into links there.
#include "vectortools/nVecImport.h"

#include "base/bbase.h"
#include "base/npWait.h"
#include "platform/FileSystem.h"
#include "vector/bgeom.h"
#include "vector/nVector.h"

#include <algorithm>
#include <vector>

namespace {

struct TpolygonBox {
    double xmin, ymin, xmax, ymax;
    int64_t position;
};

struct TvertexRef {
    double x, y;
    gobNodeRec* node;
};

std::vector<TvertexRef> VerticesOf(gobRec& obj) {
    std::vector<TvertexRef> vertices;
    vertices.reserve(static_cast<size_t>(std::max(obj.count, 0)));
    for (gobNodeRec* node = obj.first.get(); node != nullptr; node = node->next.get())
        vertices.push_back({node->x.ToDouble(), node->y.ToDouble(), node});
    return vertices;
}

// The neighbour of every edge of the polygon, then bit 4 on each vertex between two edges whose
// neighbours differ.
void FlagJunctionsOfPolygon(gobRec& polygon, int64_t ownPosition, const std::vector<TpolygonBox>& boxes,
                            Tvector& neighbours, gobRec& other) {
    std::vector<TvertexRef> vertices = VerticesOf(polygon);
    if (vertices.size() < 3)
        return;
    const size_t edges = vertices.size() - 1;
    std::vector<int64_t> neighbour(edges, -1);
    const double pxmin = polygon.xmin.ToDouble(), pymin = polygon.ymin.ToDouble();
    const double pxmax = polygon.xmax.ToDouble(), pymax = polygon.ymax.ToDouble();
    for (size_t k = 0; k < boxes.size(); ++k) {
        const TpolygonBox& box = boxes[k];
        // Neighbours along a side have boxes that only touch, so touching counts as overlapping.
        if (box.position == ownPosition ||
            !BoxesOverlapInclusive(pxmin, pymin, pxmax, pymax, box.xmin, box.ymin, box.xmax, box.ymax))
            continue;
        ResetObjectRecord(&other);
        neighbours.Seek(box.position);
        if (!neighbours.ReadObject(&other) || neighbours.position != box.position)
            continue;
        for (size_t i = 0; i < edges; ++i) {
            if (neighbour[i] != -1 || (vertices[i].node->flag & NodePenUp) != 0)
                continue;
            if (EdgeSharedWith(vertices[i].x, vertices[i].y, vertices[i + 1].x, vertices[i + 1].y, other))
                neighbour[i] = static_cast<int64_t>(k);
        }
    }
    for (size_t i = 0; i + 1 < edges; ++i) {
        if (neighbour[i] != neighbour[i + 1])
            vertices[i + 1].node->flag |= NodeKeep;
    }
}

} // namespace

bool EdgeSharedWith(double ax, double ay, double bx, double by, const gobRec& other) {
    if (std::min(ax, bx) > other.xmax.ToDouble() || std::max(ax, bx) < other.xmin.ToDouble() ||
        std::min(ay, by) > other.ymax.ToDouble() || std::max(ay, by) < other.ymin.ToDouble())
        return false;
    for (const gobNodeRec* node = other.first.get(); node != nullptr && node->next; node = node->next.get()) {
        const double x = node->x.ToDouble(), y = node->y.ToDouble();
        const double nx = node->next->x.ToDouble(), ny = node->next->y.ToDouble();
        if (x == bx && y == by) {
            if (nx == ax && ny == ay)
                return true;
        } else if (x == ax && y == ay && nx == bx && ny == by) {
            return true;
        }
    }
    return false;
}

bool FlagJunctionsInFile(const std::string& file) {
    Tvector reader;
    if (!reader.Open(file))
        return false;
    gobRecPtr obj = NewObjectRecord();
    std::vector<TpolygonBox> boxes;
    while (reader.ReadObject(obj.get())) {
        if (obj->kind == ObjectPolygon)
            boxes.push_back({obj->xmin.ToDouble(), obj->ymin.ToDouble(), obj->xmax.ToDouble(),
                             obj->ymax.ToDouble(), reader.position});
    }
    reader.Rewind();
    Tvector neighbours;
    if (!neighbours.Open(file)) {
        reader.Close();
        return false;
    }
    const std::string work = TempFolder() + "junction.dra";
    Tvector output;
    if (!output.CreateFile(work)) {
        reader.Close();
        neighbours.Close();
        return false;
    }
    gobRecPtr other = NewObjectRecord();
    bool whole = true;
    bool written = true;
    while (reader.ReadObject(obj.get())) {
        if (!ProgressPercent(reader.PercentDone()) || !ProgressPoll()) {
            whole = false;
            break;
        }
        if (obj->kind == ObjectPolygon)
            FlagJunctionsOfPolygon(*obj, reader.position, boxes, neighbours, *other);
        written = output.WriteObject(obj.get()) && written;
    }
    reader.Close();
    neighbours.Close();
    const bool closed = output.Close();
    // Only a whole pass replaces the drawing file; an abort or a failed write leaves it as it was.
    if (!whole || !written || !closed || !MoveFileOver(work, file)) {
        DeleteFileIfThere(work);
        return false;
    }
    return true;
}
