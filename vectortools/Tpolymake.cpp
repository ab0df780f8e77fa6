// SPDX-License-Identifier: GPL-3.0-or-later
#include "vectortools/Tpolymake.h"

#include "base/bbase.h"
#include "base/npWait.h"
#include "geometry/LineToolFiles.h"
#include "geometry/nTrim.h"
#include "geometry/npIntersect.h"
#include "geometry/npPolyCell.h"
#include "platform/FileSystem.h"
#include "vector/bgeom.h"
#include "vector/nVector.h"
#include "vectortools/nMergeFiles.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Turns line work into polygons or tidied lines, and cuts sources to a rectangle. AddLineFile
// lists the sources and widens the working box, so it comes before any operation. Run copies lines
// and polygons from that box to a work file, has the intersector split them, loads the result into
// a Tpolycell, closes gaps there if asked, and writes polygons or lines. Trim is shorter and clips
// straight from the sources into a work file. TpolyGap edits the loaded network in place, joining
// loose ends to each other first and to lines second. In both paths the target is replaced only
// from a work file.
std::string WorkPath(const char* name) {
    return TempFolder() + name;
}

// The line-gap closer on a loaded builder's network.
class TpolyGap {
public:
    TpolyGap(Tpolycell& cells, double gap) : m_cells(cells), m_gap(gap) {}
    void CloseGaps();

private:
    // One dangling end and the best partner found for it so far. The record serves both passes of
    // CloseGaps, which resets `best` and `target` between them for the ends still loose.
    struct EndRecord {
        int32_t node = 0;
        bool done = false;
        // The one active link at this end. The line pass skips it, since an end lies at distance 0
        // from its own link.
        int32_t ownLink = -1;
        // The distance a candidate has to beat. It starts at the gap, so the limit and the
        // nearest-so-far test are one comparison.
        double best = 0;
        double footX = 0, footY = 0;
        // While ends are paired this is an index into m_ends; in the line pass it is a link index.
        // Ends marked done keep the first meaning, so `done` has to be tested before this is read
        // as a link. -1 means no partner.
        int32_t target = -1;
        bool newPoint = false;
        // With newPoint set, the first vertex of the segment the foot lies in; otherwise the
        // vertex that is itself the foot.
        int32_t vertexIndex = 0;
        // Along the target segment, to order feet inserted into one segment.
        double along = 0;
    };
    struct Vertex {
        double x, y;
        uint8_t flag;
    };
    void AddTwoPointLink(double x1, double y1, double x2, double y2);
    std::vector<Vertex> LinkVertices(int32_t link);
    void NearestOnLink(const std::vector<Vertex>& vertices, EndRecord& end, int32_t link) const;
    void SplitLink(int32_t link, const std::vector<const EndRecord*>& ends);

    Tpolycell& m_cells;
    double m_gap;
    // SplitLink receives pointers into this vector, so it must not grow once CloseGaps has begun
    // grouping ends.
    std::vector<EndRecord> m_ends;
};

// Joins two points by a link that is no cutter and carries no value, unlike the pieces from
// SplitLink, which inherit both from their link.
void TpolyGap::AddTwoPointLink(double x1, double y1, double x2, double y2) {
    gobRecPtr line = NewObjectRecord();
    line->kind = ObjectLine;
    AddObjectNodeFlagged(line.get(), NodeKeep, x1, y1);
    AddObjectNodeFlagged(line.get(), NodeKeep, x2, y2);
    m_cells.AddLink(line.get(), false, NoLinkValue);
}

// Gives an empty list when the link cannot be turned into an object. Both callers cope:
// NearestOnLink finds no segment, and SplitLink returns without touching the link.
std::vector<TpolyGap::Vertex> TpolyGap::LinkVertices(int32_t link) {
    std::vector<Vertex> vertices;
    gobRecPtr object = NewObjectRecord();
    if (!m_cells.LinkToObject(link, object.get()))
        return vertices;
    for (const gobNodeRec* v = object->first.get(); v != nullptr; v = v->next.get())
        vertices.push_back({v->x.ToDouble(), v->y.ToDouble(), v->flag});
    return vertices;
}

// Projects the end onto each segment of the link and keeps the closest foot in the end's record.
// The record carries over from link to link, so after the last one it holds the nearest foot of
// them all.
void TpolyGap::NearestOnLink(const std::vector<Vertex>& vertices, EndRecord& end, int32_t link) const {
    const cellNodeRec& node = m_cells.Nodes[static_cast<size_t>(end.node)];
    // Written as i + 1 < size because size() - 1 would wrap round for an empty list.
    for (size_t i = 0; i + 1 < vertices.size(); ++i) {
        if ((vertices[i].flag & NodePenUp) != 0)
            continue;
        const double ax = vertices[i].x, ay = vertices[i].y;
        const double dx = vertices[i + 1].x - ax, dy = vertices[i + 1].y - ay;
        const double lengthSquared = dx * dx + dy * dy;
        // For a segment from (0,0) to (10,0) and an end at (4,3), t is 40 / 100 = 0.4, so the foot
        // is (4,0) at distance 3. An end at (12,0) gives 1.2, which is cut to 1 and picks the
        // second vertex at distance 2. A segment of no length gives 0, its first vertex.
        double t = lengthSquared > 0 ? ((node.x - ax) * dx + (node.y - ay) * dy) / lengthSquared : 0;
        size_t vertex = i;
        bool inside = false;
        if (t <= 0) {
            t = 0;
        } else if (t >= 1) {
            t = 1;
            vertex = i + 1;
        } else {
            inside = true;
        }
        // A foot at a vertex takes the stored coordinates, not computed ones, so rounding cannot
        // set it beside the vertex.
        const double fx = inside ? ax + t * dx : vertices[vertex].x;
        const double fy = inside ? ay + t * dy : vertices[vertex].y;
        const double distance = std::hypot(node.x - fx, node.y - fy);
        // Strictly less, so a foot exactly at the gap distance is refused, and of two equally near
        // feet the one met first stays.
        if (distance < end.best) {
            end.best = distance;
            end.target = link;
            end.footX = fx;
            end.footY = fy;
            end.newPoint = inside;
            end.vertexIndex = static_cast<int32_t>(vertex);
            end.along = t;
        }
    }
}

// Replaces a link by pieces cut at the feet of the given ends and at the vertices already flagged
// as kept. With vertices at x = 0, 10 and 20, the middle one not kept, and feet at 4 and 7, the
// pieces are 0-4, 4-7 and 7-10-20. A foot on the middle vertex would give 0-10 and 10-20.
void TpolyGap::SplitLink(int32_t link, const std::vector<const EndRecord*>& ends) {
    std::vector<Vertex> vertices = LinkVertices(link);
    if (vertices.size() < 2)
        return;
    // A copy, because AddLink is called in the loop below while cutter and value are still needed.
    const cellLinkRec original = m_cells.Links[static_cast<size_t>(link)];
    // Feet inside a segment go after its first vertex, nearest first.
    std::vector<std::vector<const EndRecord*>> inserts(vertices.size());
    for (const EndRecord* end : ends) {
        if (end->newPoint)
            inserts[static_cast<size_t>(end->vertexIndex)].push_back(end);
        else
            vertices[static_cast<size_t>(end->vertexIndex)].flag = NodeKeep;
    }
    std::vector<Vertex> walked;
    for (size_t i = 0; i < vertices.size(); ++i) {
        walked.push_back(vertices[i]);
        std::vector<const EndRecord*>& here = inserts[i];
        // Ends arrive in node order, not in order along the segment; unsorted feet would make the
        // line run back on itself.
        std::sort(here.begin(), here.end(),
                  [](const EndRecord* a, const EndRecord* b) { return a->along < b->along; });
        for (const EndRecord* end : here)
            walked.push_back({end->footX, end->footY, NodeKeep});
    }
    gobRecPtr piece = NewObjectRecord();
    piece->kind = ObjectLine;
    AddObjectNodeFlagged(piece.get(), NodeKeep, walked.front().x, walked.front().y);
    for (size_t i = 1; i < walked.size(); ++i) {
        const bool last = i + 1 == walked.size();
        const bool kept = (walked[i].flag & NodeKeep) != 0;
        AddObjectNodeFlagged(piece.get(), kept || last ? NodeKeep : 0, walked[i].x, walked[i].y);
        // The last vertex closes a piece even when it is not flagged, otherwise the tail of the
        // link would be lost.
        if (kept || last) {
            if (piece->count >= 2)
                m_cells.AddLink(piece.get(), original.cutter != 0, original.value);
            ResetObjectRecord(piece.get());
            piece->kind = ObjectLine;
            // The next piece starts at the vertex that ended this one, so neighbouring pieces
            // share that point. After the last vertex this leaves a single-node piece that is
            // simply dropped.
            AddObjectNodeFlagged(piece.get(), NodeKeep, walked[i].x, walked[i].y);
        }
    }
    // The link is switched off, not erased, so the link indices held by other ends stay valid.
    m_cells.Links[static_cast<size_t>(link)].active = 0;
    m_cells.PolygonsFormed = false;
}

// Collects the ends, pairs them, looks for the nearest line for those left over, adds the
// connecting links, and only then splits the lines that were hit.
void TpolyGap::CloseGaps() {
    m_ends.clear();
    for (size_t node = 0; node < m_cells.Nodes.size(); ++node) {
        const auto index = static_cast<int32_t>(node);
        if (m_cells.Nodes[node].kind == NodeMergedAway || m_cells.NodeDegree(index) != 1)
            continue;
        EndRecord end;
        end.node = index;
        for (const cellArmRec* arm = m_cells.Nodes[node].arms; arm != nullptr; arm = arm->next)
            if (m_cells.Links[static_cast<size_t>(arm->link)].active != 0)
                end.ownLink = arm->link;
        m_ends.push_back(end);
    }
    for (EndRecord& end : m_ends) {
        end.best = m_gap;
        end.target = -1;
    }
    // End to end: the boundary counts, and a later end at the same distance wins.
    for (size_t i = 0; i < m_ends.size(); ++i) {
        EndRecord& end = m_ends[i];
        if (end.done)
            continue;
        const cellNodeRec a = m_cells.Nodes[static_cast<size_t>(end.node)];
        // Starting after i tests each pair once. The two ends of one link may pair too, which
        // closes that link into a ring.
        for (size_t j = i + 1; j < m_ends.size(); ++j) {
            if (m_ends[j].done)
                continue;
            const cellNodeRec& b = m_cells.Nodes[static_cast<size_t>(m_ends[j].node)];
            const double distance = std::hypot(a.x - b.x, a.y - b.y);
            // With a gap of 5 and later ends at distances 5, 3 and 3, the first is accepted, the
            // second beats it, and the third replaces the second.
            if (distance <= end.best) {
                end.best = distance;
                end.target = static_cast<int32_t>(j);
            }
        }
        if (end.target >= 0) {
            EndRecord& other = m_ends[static_cast<size_t>(end.target)];
            const cellNodeRec b = m_cells.Nodes[static_cast<size_t>(other.node)];
            AddTwoPointLink(a.x, a.y, b.x, b.y);
            end.done = true;
            other.done = true;
        }
    }
    // Back to the full gap, and the pairing index is cleared before `target` takes link indices.
    for (EndRecord& end : m_ends)
        if (!end.done) {
            end.best = m_gap;
            end.target = -1;
        }
    // End to line: strictly closer than the gap, the nearest link wins.
    const size_t linkCount = m_cells.Links.size();
    for (size_t link = 0; link < linkCount; ++link) {
        if (m_cells.Links[link].active == 0)
            continue;
        const std::vector<Vertex> vertices = LinkVertices(static_cast<int32_t>(link));
        for (EndRecord& end : m_ends)
            if (!end.done && end.ownLink != static_cast<int32_t>(link))
                NearestOnLink(vertices, end, static_cast<int32_t>(link));
    }
    // Links to split, each listed once however many ends reach it.
    std::vector<int32_t> targets;
    for (const EndRecord& end : m_ends) {
        if (end.done || end.target < 0)
            continue;
        const cellNodeRec from = m_cells.Nodes[static_cast<size_t>(end.node)];
        Real48 fx = end.footX, fy = end.footY;
        m_cells.FindOrAddNode(fx, fy, false);
        AddTwoPointLink(from.x, from.y, fx.ToDouble(), fy.ToDouble());
        if (std::find(targets.begin(), targets.end(), end.target) == targets.end())
            targets.push_back(end.target);
    }
    // Each link is split once with its whole group, because vertexIndex and `along` refer to the
    // link as it was before splitting.
    for (const int32_t link : targets) {
        std::vector<const EndRecord*> group;
        for (const EndRecord& end : m_ends)
            if (!end.done && end.target == link)
                group.push_back(&end);
        SplitLink(link, group);
    }
}

} // namespace

bool WriteTargetThroughWorkFile(const std::string& target,
                                const std::function<bool(const std::string&)>& write) {
    const std::string work = WorkPath("polymake_out.dra");
    // A file left from an earlier run would otherwise pass the FileIsThere test below.
    DeleteFileIfThere(work);
    const bool written = write(work) && FileIsThere(work);
    const bool replaced = written && ReplaceFileByCopy(work, target);
    // Done after a failure as well, so a half-written work file does not stay behind.
    platform::RemoveFileAsWritten(work);
    return replaced;
}

void CloseLineGaps(Tpolycell& cells, double gap) {
    TpolyGap closer(cells, gap);
    closer.CloseGaps();
}

void Tpolymake::AddLineFile(const std::string& path) {
    sources.push_back(path);
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    Tvector reader;
    if (!reader.Open(path))
        return;
    reader.GetExtents(minX, minY, maxX, maxY);
    reader.Close();
    if (xmin - snapTolerance > minX)
        xmin = minX - snapTolerance;
    if (ymin - snapTolerance > minY)
        ymin = minY - snapTolerance;
    if (xmax + snapTolerance < maxX)
        xmax = maxX + snapTolerance;
    if (ymax + snapTolerance < maxY)
        ymax = maxY + snapTolerance;
}

void Tpolymake::SetClipBox(double minX, double minY, double maxX, double maxY) {
    clipXmin = minX;
    clipYmin = minY;
    clipXmax = maxX;
    clipYmax = maxY;
}

bool Tpolymake::MakePolygons(const std::string& target) {
    return Run(target, true);
}

bool Tpolymake::SaveLines(const std::string& target) {
    return Run(target, false);
}

// Copies lines and polygons from the box into one file; other kinds are left out. A source that
// cannot be opened is passed over, and the answer is false only if the file cannot be created or
// no object was written.
bool Tpolymake::GatherSources(const std::string& work) {
    Tvector writer;
    if (!writer.CreateFile(work))
        return false;
    Tvector reader;
    gobRecPtr object = NewObjectRecord();
    bool any = false;
    for (const std::string& source : sources) {
        if (!reader.Open(source))
            continue;
        while (reader.ReadObjectInBox(object.get(), xmin, ymin, xmax, ymax))
            if ((object->kind == ObjectLine || object->kind == ObjectPolygon) &&
                writer.WriteObject(object.get()))
                any = true;
        reader.Close();
    }
    writer.Close();
    return any;
}

bool Tpolymake::Run(const std::string& target, bool polygons) {
    ProgressTitle(polygons ? "Converting lines to polygons" : "Saving lines");
    const std::string gathered = WorkPath("polytemp.dra");
    const std::string split = WorkPath("polytemp1.dra");
    // With no source the working box is empty and nothing is read.
    if (xmin > xmax || !GatherSources(gathered))
        return false;
    Tintersect intersector;
    // A line end within the tolerance of another line goes onto it; a crossing at a segment's
    // end point does not split.
    intersector.lineExtension = snapTolerance;
    intersector.looseEndMode = 2;
    intersector.touchAllowed = false;
    if (!intersector.IntersectFile(gathered, split))
        return false;
    bool written = false;
    {
        // The inner block ends the builder's life before the split file is removed.
        Tpolycell cells;
        // Kept tiny, as joining line ends over the snap tolerance was already done by the
        // intersector.
        cells.Tolerance = 0.001;
        if (cells.LoadLines(split)) {
            // Gaps are closed before pruning, which would otherwise take away the dangling chains
            // whose ends are to be joined.
            if (gapDistance > 0)
                CloseLineGaps(cells, gapDistance);
            if (polygons) {
                cells.PruneDangles();
                written = WriteTargetThroughWorkFile(
                    target, [&](const std::string& work) { return cells.WritePolygons(work, 3); });
            } else if (preservePolygons) {
                const std::string dangles = WorkPath("dangle.dra");
                DeleteFileIfThere(dangles);
                // Dangles are written out before PruneDangles removes them from the network, then
                // merged back beside the polygons.
                const bool anyDangle = cells.WriteDangles(dangles);
                cells.PruneDangles();
                written = WriteTargetThroughWorkFile(target, [&](const std::string& work) {
                    const bool cellsWritten = cells.WritePolygons(work, 5);
                    if (anyDangle)
                        MergeTwoVectorFiles(cellsWritten ? work : std::string("none"), dangles, work);
                    // Either part alone is enough for a result, so line work with dangles but no
                    // closed area still replaces the target.
                    return cellsWritten || anyDangle;
                });
                platform::RemoveFileAsWritten(dangles);
            } else {
                // Nothing is pruned in this branch, so dangling lines are saved too.
                written = WriteTargetThroughWorkFile(
                    target, [&](const std::string& work) { return cells.WriteLinks(work); });
            }
        }
    }
    platform::RemoveFileAsWritten(split);
    return written;
}

bool Tpolymake::Trim(const std::string& target) {
    ProgressTitle("Trimming");
    const std::string work = WorkPath("polytemp.dra");
    Tvector writer;
    if (!writer.CreateFile(work))
        return false;
    // Equal x edges mean that no box was set, and the working box stands. A box that is set
    // overwrites the working box for good.
    if (clipXmin != clipXmax) {
        xmin = clipXmin;
        ymin = clipYmin;
        xmax = clipXmax;
        ymax = clipYmax;
    }
    if (writeFrame) {
        gobRecPtr frame = NewObjectRecord();
        frame->kind = ObjectLine;
        AddObjectNodeFlagged(frame.get(), NodeKeep, xmin, ymin);
        AddObjectNodeFlagged(frame.get(), 0, xmin, ymax);
        AddObjectNodeFlagged(frame.get(), 0, xmax, ymax);
        AddObjectNodeFlagged(frame.get(), 0, xmax, ymin);
        // The first corner is repeated, since the frame is an open line of five nodes and not a
        // polygon.
        AddObjectNodeFlagged(frame.get(), NodeKeep, xmin, ymin);
        writer.WriteObject(frame.get());
    }
    const Real48 x1 = xmin, y1 = ymin, x2 = xmax, y2 = ymax;
    Tvector reader;
    gobRecPtr object = NewObjectRecord();
    for (const std::string& source : sources) {
        if (!reader.Open(source))
            continue;
        while (reader.ReadObjectInBox(object.get(), xmin, ymin, xmax, ymax)) {
            if (object->kind == ObjectLine) {
                ClipObjectToFile(writer, *object, x1, y1, x2, y2);
            } else if (object->kind == ObjectPolygon) {
                // A polygon that fails is reported and skipped; the run goes on with the next
                // object.
                if (!TrimToBoxAndWrite(writer, *object, x1, y1, x2, y2))
                    TellUser("TpolyMake - trim polygon failed");
            } else if (object->first != nullptr &&
                       PointInBox(object->first->x, object->first->y, xmin, ymin, xmax, ymax)) {
                // Objects of other kinds are not cut: they are kept whole or dropped, judged by
                // their first node alone.
                writer.WriteObject(object.get());
            }
        }
        reader.Close();
    }
    // A failed close means the work file may be incomplete, so the target is left as it was.
    if (!writer.Close()) {
        platform::RemoveFileAsWritten(work);
        return false;
    }
    const bool replaced = ReplaceFileByCopy(work, target);
    platform::RemoveFileAsWritten(work);
    return replaced;
}

// Moves the working box to one grid cell and trims to it. With a width of 100, an xmin of 260
// gives the cell 300 to 400, while 250 is a tie (2.5) that goes to the even 2 and gives 200 to
// 300.
bool Tpolymake::TrimToCell(const std::string& target, double width, double height) {
    if (width <= 0 || height <= 0)
        return false;
    // Halves to even, so the cell is the one nearest the corner, which may start above the data.
    xmin = std::nearbyint(xmin / width) * width;
    ymin = std::nearbyint(ymin / height) * height;
    xmax = xmin + width;
    ymax = ymin + height;
    // Equal edges stop Trim from putting an earlier clip box in place of the cell.
    clipXmin = clipXmax = 0;
    return Trim(target);
}
