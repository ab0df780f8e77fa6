// SPDX-License-Identifier: GPL-3.0-or-later
#include "geometry/npCorner.h"

#include "base/bbase.h"
#include "base/npWait.h"
#include "geometry/LineToolFiles.h"
#include "geometry/PointGrid.h"
#include "vector/bReadDRA.h"
#include "vector/bgeom.h"
#include "vector/nVector.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <exception>
#include <numbers>
#include <unordered_set>
#include <vector>

namespace {

// Marks junction vertices of lines and polygons with the keep flag in drawing files, and paints
// such marks on a canvas. One marker gathers the kept vertices of a file in a first pass and, in a
// second, flags or inserts vertices where other objects meet them. The other indexes the polygons
// in a first pass and, in a second, rereads the neighbours of each polygon to keep the vertices
// where the neighbour along its outline changes. Both write to a work file and replace the target
// only after the passes went through whole. The topology tidying chains the two, insertion first,
// because the second compares edges exactly.
constexpr long double Pi = std::numbers::pi_v<long double>;
// In canvas units and applied after scaling, so a mark keeps its size whatever the scale of the
// drawing.
constexpr long double WedgeLength = 6;
constexpr long double HalfWedge = 15 * Pi / 180;
// The end list is looked up in square cells of about this share of the file's extent.
constexpr double CellsAcross = 4096;

// The flag sits on the last vertex of a part, so no segment runs from such a vertex to the one
// after it.
bool EndsPart(const gobNodeRec& vertex) {
    return (vertex.flag & NodePenUp) != 0;
}

// Both sides of a part break count. With parts of 4 and 5 vertices, the vertices 0, 3, 4 and 8 are
// boundaries.
bool IsPartBoundary(const gobRec& obj, const gobNodeRec& vertex) {
    return &vertex == obj.first.get() || &vertex == obj.last || EndsPart(vertex) ||
           (vertex.previous != nullptr && EndsPart(*vertex.previous));
}

bool IsLineOrPolygon(const gobRec& obj) {
    return obj.kind == ObjectLine || obj.kind == ObjectPolygon;
}

// Logs and returns false, so a caller can leave with the result or chain it after `||`, where it
// runs only on failure.
bool Refuse(const std::string& file, const std::string& step, const std::string& fault) {
    LineToolLog(file, step, fault);
    return false;
}

// A hit of an end-list point on the interior of one segment.
struct SegmentHit {
    // The point is the one found on the segment, not the end-list point itself; the distance runs
    // from the segment's first vertex and is the sort key.
    long double x, y, distance;
};

// `AddEnds` must have seen the whole file before the first `Mark`, which only knows the ends
// gathered so far. Vertices flagged or inserted by `Mark` do not join the list, so the result does
// not depend on the order of the objects. The reader is held by reference and has to outlive the
// marker.
class JunctionMarker {
public:
    JunctionMarker(const Tvector& reader, int32_t mode) : m_reader(reader), m_mode(mode) {
        const double extent = std::max(reader.maxX - reader.minX, reader.maxY - reader.minY);
        // A cell is never smaller than the tolerance, which keeps a lookup to few cells. An extent
        // of 8192 with a tolerance of 0.001 gives cells of 2.
        double cell = std::max(reader.tolerance, extent / CellsAcross);
        // An infinite extent would give an infinite cell.
        if (!std::isfinite(cell)) {
            cell = 1;
        }
        m_ends = TpointGrid(cell);
    }

    void AddEnds(const gobRec& obj) {
        for (const gobNodeRec* v = obj.first.get(); v != nullptr; v = v->next.get()) {
            if ((v->flag & NodeKeep) != 0) {
                m_ends.Add(static_cast<double>(v->x), static_cast<double>(v->y));
                // Added in step with the grid: the numbers the grid returns are used as indexes
                // into this list.
                m_endPoints.push_back({static_cast<double>(v->x), static_cast<double>(v->y)});
            }
        }
    }

    // True when the object changed.
    bool Mark(gobRec& obj) {
        bool changed = false;
        for (gobNodeRec* v = obj.first.get(); v != nullptr;) {
            // A vertex that already has the flag needs no lookup; it is in the end list itself.
            if ((v->flag & NodeKeep) == 0 && OnEnd(v->x, v->y)) {
                v->flag |= NodeKeep;
                changed = true;
            }
            // Taken before anything is inserted, so the walk goes on at the old neighbour and
            // passes over the new vertices, which already carry the flag.
            gobNodeRec* next = v->next.get();
            if (m_mode == JunctionsInsertOnSegments && !EndsPart(*v) && next != nullptr) {
                FindHits(*v, *next);
                gobNodeRec* after = v;
                // The hits come in order of distance from `v`, and each goes in after the one
                // before it. Hits at 3 and 7 on a segment of length 10 give v, 3, 7, next.
                for (const SegmentHit& hit : m_hits) {
                    gobNodeRec* placed = InsertObjectNode(&obj, after, NodeKeep, hit.x, hit.y);
                    if (placed == nullptr || placed == next) {
                        break; // no memory, or the hit is the segment's end
                    }
                    after = placed;
                }
                changed = changed || !m_hits.empty();
            }
            v = next;
        }
        return changed;
    }

private:
    // The grid narrows the candidates; `SameValue` on x and y separately decides.
    bool OnEnd(long double x, long double y) {
        const auto same = [&](int32_t number) {
            const TxyRec& end = m_endPoints[static_cast<size_t>(number)];
            return m_reader.SameValue(end.x, static_cast<double>(x)) &&
                   m_reader.SameValue(end.y, static_cast<double>(y));
        };
        // Most vertices have no end near them at all, and the first near one mostly answers.
        const int32_t first =
            m_ends.FindFirst(static_cast<double>(x), static_cast<double>(y), m_reader.tolerance);
        if (first < 0) {
            return false;
        }
        if (same(first)) {
            return true;
        }
        // The first point found may fail the test by axis while another one nearby passes, so the
        // rest are tried too.
        m_found.clear();
        m_ends.FindAll(static_cast<double>(x), static_cast<double>(y), m_reader.tolerance, m_found);
        return std::any_of(m_found.begin(), m_found.end(), same);
    }

    // The end-list points near the interior of the segment v-w, by distance from v; of equal
    // distances the later point in the list comes first.
    void FindHits(const gobNodeRec& v, const gobNodeRec& w) {
        m_hits.clear();
        const long double tolerance = m_reader.tolerance;
        const long double length = Distance(v.x, v.y, w.x, w.y);
        m_found.clear();
        // The box is widened by the tolerance on each side, since a horizontal or vertical segment
        // has a box without height or width. For (0,0)-(10,0) and tolerance 0.01 it covers -0.01
        // to 10.01 by -0.01 to 0.01.
        m_ends.FindInBox(static_cast<double>(std::min<long double>(v.x, w.x) - tolerance),
                         static_cast<double>(std::min<long double>(v.y, w.y) - tolerance),
                         static_cast<double>(std::max<long double>(v.x, w.x) + tolerance),
                         static_cast<double>(std::max<long double>(v.y, w.y) + tolerance), m_found);
        for (const int32_t number : m_found) {
            const TxyRec& end = m_endPoints[static_cast<size_t>(number)];
            if (!PointNearSegment(end.x, end.y, tolerance, v.x, v.y, w.x, w.y)) {
                continue;
            }
            SegmentHit hit{};
            // Picks up the point left by the `PointNearSegment` call just above, so no other such
            // call may come between.
            GetLastPointExt(hit.x, hit.y);
            hit.distance = Distance(v.x, v.y, hit.x, hit.y);
            // Hits at the segment's ends are left to the vertex test in `Mark`. With length 10 and
            // tolerance 0.01 only distances between 0.01 and 9.99 count; a segment no longer than
            // twice the tolerance takes no hit.
            if (hit.distance <= tolerance || hit.distance >= length - tolerance) {
                continue;
            }
            const auto place =
                std::lower_bound(m_hits.begin(), m_hits.end(), hit.distance,
                                 [](const SegmentHit& a, long double d) { return a.distance < d; });
            m_hits.insert(place, hit);
        }
    }

    const Tvector& m_reader;
    int32_t m_mode;
    TpointGrid m_ends;
    std::vector<TxyRec> m_endPoints;
    // This and `m_hits` are scratch space, cleared before each use and kept as members to reuse
    // their memory.
    std::vector<int32_t> m_found;
    std::vector<SegmentHit> m_hits;
};

} // namespace

// Source and target may be the same file: the target is touched only after the reader and writer
// have gone out of scope.
bool MarkJunctions(const std::string& source, const std::string& target, int32_t mode, double tolerance) {
    const std::string step = "marking junctions";
    TlineToolRun run("corners");
    const std::string work = run.File("corners.dra");
    if (work.empty()) {
        return Refuse(source, step, "the work folder cannot be made");
    }
    bool changed = false;
    TfaultWatch faults;
    try {
        Tvector reader;
        if (!reader.Open(source)) {
            return Refuse(source, step, "the file cannot be read");
        }
        // Zero keeps the tolerance the reader already has. This has to come before the marker is
        // made, which sizes its grid cells from it.
        if (tolerance != 0) {
            reader.tolerance = tolerance;
        }
        Tvector writer;
        if (!writer.CreateFile(work)) {
            return Refuse(source, step, "the work file cannot be created");
        }
        JunctionMarker marker(reader, mode);
        auto obj = NewObjectRecord();
        while (reader.ReadObject(obj.get())) {
            faults.Check();
            if (IsLineOrPolygon(*obj)) {
                ProgressPoll();
                marker.AddEnds(*obj);
            }
        }
        faults.Check();
        // `ReadObject` also answers false when reading breaks off. A partial end list would leave
        // junctions unmarked, so the second pass is not started on one.
        if (ReadingStoppedEarly() || !faults.Whole()) {
            return Refuse(source, step, faults.Whole() ? "the first pass stopped early" : faults.Fault());
        }
        reader.Rewind();
        while (reader.ReadObject(obj.get())) {
            faults.Check();
            // Single vertices and other kinds are passed to the writer as they were read.
            if (IsLineOrPolygon(*obj) && obj->count > 1) {
                ProgressPoll();
                // `Mark` stands first on purpose: after `changed ||` it would no longer run once
                // one object had changed.
                changed = marker.Mark(*obj) || changed;
            }
            // The writer refuses what it cannot store without noting a fault.
            if (!writer.WriteObject(obj.get())) {
                faults.Check();
            }
            if (!faults.Whole()) {
                break;
            }
        }
        faults.Check();
        if (ReadingStoppedEarly() && faults.Whole()) {
            return Refuse(source, step, "the second pass stopped early");
        }
    } catch (const std::exception& error) {
        return Refuse(source, step, error.what());
    }
    // A fault that broke off the second pass arrives here, and the target stays as it was.
    if (!faults.Whole()) {
        return Refuse(source, step, faults.Fault());
    }
    bool replaced = true;
    // Without a change the source itself is copied, or nothing at all when source and target are
    // one file.
    if (changed) {
        replaced = ReplaceFileByCopy(work, target);
    } else if (!SameFileOnDisk(source, target)) {
        replaced = ReplaceFileByCopy(source, target);
    }
    return replaced || Refuse(target, step, "the target cannot be written");
}

bool MarkLineJunctions(const std::string& source, const std::string& target) {
    return MarkJunctions(source, target, JunctionsMarkOnly, 0);
}

namespace {

// `ordinal` counts the records of every kind, not just polygons. Both passes count alike, so a
// polygon can recognise and skip its own entry.
struct PolygonEntry {
    long double xmin, ymin, xmax, ymax;
    int64_t position;
    int32_t ordinal;
};

// An edge as its two ends in a fixed order, coordinates as the bit patterns of doubles.
struct EdgeKey {
    // The fixed order makes an edge equal to its reverse, as neighbours may run along a shared
    // edge in opposite directions: (3,1)-(0,1) and (0,1)-(3,1) both become 0, 1, 3, 1. Equality is
    // exact, with no tolerance.
    uint64_t ax, ay, bx, by;
    bool operator==(const EdgeKey&) const = default;
};

struct EdgeKeyHash {
    size_t operator()(const EdgeKey& key) const {
        uint64_t hash = 0xCBF29CE484222325ULL;
        for (const uint64_t part : {key.ax, key.ay, key.bx, key.by}) {
            // Mixing the words in one after another makes their order count; keys whose hashes
            // collide are still told apart by `==`.
            hash = (hash ^ part) * 0x100000001B3ULL;
        }
        return static_cast<size_t>(hash);
    }
};

uint64_t Bits(long double value) {
    // Adding 0.0 turns -0.0 into +0.0. The two compare equal but differ in their bits, and would
    // otherwise give different keys for one edge.
    return std::bit_cast<uint64_t>(static_cast<double>(value) + 0.0);
}

EdgeKey KeyOf(const gobNodeRec& a, const gobNodeRec& b) {
    const long double ax = a.x, ay = a.y, bx = b.x, by = b.y;
    // Smaller x first, then smaller y: the vertical edge (2,5)-(2,1) is turned round to start at
    // (2,1).
    if (ax < bx || (ax == bx && ay <= by)) {
        return {Bits(ax), Bits(ay), Bits(bx), Bits(by)};
    }
    return {Bits(bx), Bits(by), Bits(ax), Bits(ay)};
}

// Works on a reader of its own, so jumping to neighbours does not disturb the caller's pass
// through the file. The reader and the index are held by reference and must outlive it.
class SharedEdgeMarker {
public:
    SharedEdgeMarker(draFileRec& second, const std::vector<PolygonEntry>& index)
        : m_second(second), m_index(index) {}

    void Mark(gobRec& polygon, int32_t ordinal) {
        std::vector<gobNodeRec*> vertices;
        for (gobNodeRec* v = polygon.first.get(); v != nullptr; v = v->next.get()) {
            vertices.push_back(v);
        }
        if (vertices.size() < 2) {
            return;
        }
        // One owner for each pair of successive vertices: the index of the polygon sharing that
        // edge, or -1 for none. A pair that spans two parts is no edge and stays at -1.
        std::vector<int32_t> owners(vertices.size() - 1, -1);
        for (size_t q = 0; q < m_index.size(); ++q) {
            const PolygonEntry& entry = m_index[q];
            // Boxes that only touch count: polygons side by side share an edge on that line.
            if (entry.ordinal == ordinal ||
                !BoxesOverlapInclusive(entry.xmin, entry.ymin, entry.xmax, entry.ymax, polygon.xmin,
                                       polygon.ymin, polygon.xmax, polygon.ymax)) {
                continue;
            }
            if (!ReadEdges(entry)) {
                continue;
            }
            for (size_t i = 0; i + 1 < vertices.size(); ++i) {
                const gobNodeRec& a = *vertices[i];
                const gobNodeRec& b = *vertices[i + 1];
                // The first match in index order keeps the edge, so an edge shared with several
                // polygons has one definite owner. The box test spares most distant edges the hash
                // lookup.
                if (owners[i] != -1 || EndsPart(a) ||
                    !BoxesOverlapInclusive(std::min<long double>(a.x, b.x), std::min<long double>(a.y, b.y),
                                           std::max<long double>(a.x, b.x), std::max<long double>(a.y, b.y),
                                           m_other->xmin, m_other->ymin, m_other->xmax, m_other->ymax)) {
                    continue;
                }
                if (m_edges.count(KeyOf(a, b)) != 0) {
                    owners[i] = static_cast<int32_t>(q);
                }
            }
        }
        for (size_t k = 1; k + 1 < vertices.size(); ++k) {
            gobNodeRec& v = *vertices[k];
            // A vertex is a junction when the edges before and after it have different owners.
            // Owners 2, 2, -1, -1 keep only the middle one of the three inner vertices.
            if (owners[k - 1] != owners[k] || IsPartBoundary(polygon, v)) {
                v.flag |= NodeKeep;
            } else {
                // Flags the vertex came with are cleared as well, so a mark from an earlier step
                // survives only where the owner changes or a part begins or ends.
                v.flag &= static_cast<uint8_t>(~NodeKeep);
            }
        }
        vertices.front()->flag |= NodeKeep;
        vertices.back()->flag |= NodeKeep;
    }

private:
    // Reads the indexed polygon at its place; false when what stands there is not that polygon
    // (an object that came through a link to another drawing has no place of its own).
    bool ReadEdges(const PolygonEntry& entry) {
        m_second.position = entry.position;
        if (!ReadDrawingRecord(&m_second, m_other.get(), true, 0, 0, 0, 0)) {
            return false;
        }
        m_edges.clear();
        for (const gobNodeRec* v = m_other->first.get(); v != nullptr && v->next != nullptr;
             v = v->next.get()) {
            m_edges.insert(KeyOf(*v, *v->next));
        }
        return true;
    }

    draFileRec& m_second;
    const std::vector<PolygonEntry>& m_index;
    // Holds the neighbour read last, and `m_edges` its edges; each successful `ReadEdges` replaces
    // both.
    gobRecPtr m_other = NewObjectRecord();
    std::unordered_set<EdgeKey, EdgeKeyHash> m_edges;
};

} // namespace

bool MarkPolygonJunctions(const std::string& source, const std::string& target) {
    const std::string step = "marking polygon junctions";
    TlineToolRun run("junctions");
    const std::string work = run.File("junction.dra");
    if (work.empty()) {
        return Refuse(source, step, "the work folder cannot be made");
    }
    TfaultWatch faults;
    bool aborted = false;
    try {
        // The source is read record by record, links to other drawings kept as links, so that
        // each polygon has a place of its own in the file to be read again from.
        draFileRecPtr reader, second;
        if (!OpenDrawingFile(reader, source)) {
            return Refuse(source, step, "the file cannot be read");
        }
        // Noted before the first read, so that the second pass can start again at the same record.
        const int64_t firstRecord = reader->position;
        const auto writer = Tvector::CreateOutput(work);
        if (!writer->open || !OpenDrawingFile(second, source)) {
            return Refuse(source, step, "the work file cannot be created");
        }
        std::vector<PolygonEntry> index;
        auto obj = NewObjectRecord();
        for (int32_t ordinal = 0; ReadDrawingRecord(reader.get(), obj.get(), true, 0, 0, 0, 0); ++ordinal) {
            faults.Check();
            if (obj->kind == ObjectPolygon) {
                // `recordPosition` is kept because `position` is where reading goes on after this
                // record.
                index.push_back(
                    {obj->xmin, obj->ymin, obj->xmax, obj->ymax, reader->recordPosition, ordinal});
            }
        }
        // Neighbours missing from the index would turn shared edges into unshared ones, so a fault
        // here ends the run.
        if (!faults.Check()) {
            return Refuse(source, step, faults.Fault());
        }
        reader->position = firstRecord;
        SharedEdgeMarker marker(*second, index);
        for (int32_t ordinal = 0; ReadDrawingRecord(reader.get(), obj.get(), true, 0, 0, 0, 0); ++ordinal) {
            faults.Check();
            if (!ProgressPercent(DraReaderPercent(reader.get()))) {
                aborted = true;
                break;
            }
            if (obj->kind == ObjectPolygon) {
                marker.Mark(*obj, ordinal);
                faults.Check();
            }
            if (!writer->WriteObject(obj.get())) {
                faults.Check();
            }
            if (!faults.Whole()) {
                break;
            }
        }
        faults.Check();
        // Closed before the copy below reads the work file.
        writer->Close();
    } catch (const std::exception& error) {
        return Refuse(source, step, error.what());
    }
    if (aborted || !faults.Whole()) {
        return Refuse(source, step, aborted ? "aborted" : faults.Fault());
    }
    // Copied even when no flag changed, as this function, unlike `MarkJunctions`, does not track
    // changes.
    const bool replaced = ReplaceFileByCopy(work, target);
    return replaced || Refuse(target, step, "the target cannot be written");
}

namespace {

// `scale` is ground units per canvas unit and must not be zero, which the callers check. Halves
// round away from zero: (130 - 100) / 4 = 7.5 becomes 8.
platform::CanvasPoint CanvasPointOf(long double x, long double y, long double x0, long double y0,
                                    long double scale) {
    return {static_cast<int>(std::lround((x - x0) / scale)), static_cast<int>(std::lround((y - y0) / scale))};
}

// The bearing from p to q in [0, 2π).
long double FullBearing(const gobNodeRec& p, const gobNodeRec& q) {
    // With dx first, the angle runs clockwise from +y. A point due west gives -π/2, which is
    // brought round to 3π/2.
    long double bearing = ArcTanYX(static_cast<long double>(q.x) - p.x, static_cast<long double>(q.y) - p.y);
    if (bearing < 0) {
        bearing += 2 * Pi;
    }
    return bearing;
}

// The neighbour before p along its part: for the first vertex of a part, the vertex before the
// part's closing vertex (the ring walked on round), or the second vertex of a single line.
const gobNodeRec* PreviousNeighbour(const gobRec& obj, const gobNodeRec& p, bool anyPenUp) {
    const bool startsPart = p.previous == nullptr || EndsPart(*p.previous);
    if (!startsPart) {
        return p.previous;
    }
    if (anyPenUp) {
        // Walks to the closing vertex of the part. In a ring A B C A the first A gets C, as the
        // closing A stands at the same place.
        const gobNodeRec* end = &p;
        while (!EndsPart(*end) && end->next != nullptr) {
            end = end->next.get();
        }
        return end->previous;
    }
    if (obj.kind == ObjectPolygon) {
        return obj.last != nullptr ? obj.last->previous : nullptr;
    }
    // At the start of a line both neighbours are then the same vertex, and the wedge points along
    // the line.
    return p.next.get();
}

} // namespace

// Changes the object: part boundaries get the keep flag as they are met. The pen and brush
// selected here stay selected on return.
void DrawJunctionMarks(platform::DeviceContext& canvas, gobRec* object, Real48 x0, Real48 y0, Real48 scale) {
    if (object == nullptr || object->first == nullptr || !IsLineOrPolygon(*object)) {
        return;
    }
    const long double originX = x0, originY = y0, unit = scale;
    // Zero would divide in `CanvasPointOf`; NaN passes the first test and is caught by the second.
    if (!(unit != 0) || !std::isfinite(unit)) {
        return;
    }
    canvas.SelectBrush({platform::BrushStyle::Solid, platform::RgbColour(255, 0, 0)});
    canvas.SelectPen({platform::PenStyle::Solid, 1, platform::RgbColour(0, 0, 0)});
    bool anyPenUp = false;
    for (const gobNodeRec* v = object->first.get(); v != nullptr; v = v->next.get()) {
        anyPenUp = anyPenUp || EndsPart(*v);
    }
    for (gobNodeRec* p = object->first.get(); p != nullptr; p = p->next.get()) {
        if (object->kind == ObjectPolygon && p == object->last) {
            break; // the closing copy of the first vertex
        }
        const bool boundary = IsPartBoundary(*object, *p);
        if (boundary) {
            p->flag |= NodeKeep;
        }
        // A vertex that closes a part gets no wedge of its own, though it has been flagged just
        // above.
        if ((p->flag & NodeKeep) == 0 || EndsPart(*p)) {
            continue;
        }
        const gobNodeRec* before = PreviousNeighbour(*object, *p, anyPenUp);
        const gobNodeRec* after = p->next != nullptr ? p->next.get() : p->previous;
        if (before == nullptr || after == nullptr) {
            continue;
        }
        const long double toBefore = FullBearing(*p, *before), toAfter = FullBearing(*p, *after);
        long double middle = (toBefore + toAfter) / 2;
        // Keeps the bisector on the right of the direction of travel, with y upwards. Bearings of
        // 90 degrees back and 270 on average 180, which is turned to 0; 270 back and 90 on stay at
        // 180.
        if (middle > toBefore) {
            middle -= Pi;
        }
        const platform::CanvasPoint apex = CanvasPointOf(p->x, p->y, originX, originY, unit);
        const auto tip = [&](long double bearing) {
            // Offset from the rounded apex rather than from ground coordinates, so rounding there
            // does not distort the wedge.
            return platform::CanvasPoint{
                static_cast<int>(std::lround(apex.x + WedgeLength * std::sin(bearing))),
                static_cast<int>(std::lround(apex.y + WedgeLength * std::cos(bearing)))};
        };
        const platform::CanvasPoint wedge[] = {apex, tip(middle - HalfWedge), tip(middle + HalfWedge), apex};
        // Yellow for the ends of parts, red for junctions between them.
        canvas.SelectBrush({platform::BrushStyle::Solid,
                            boundary ? platform::RgbColour(255, 255, 0) : platform::RgbColour(255, 0, 0)});
        canvas.Polygon(wedge, 4);
    }
}

// Takes an object of any kind and leaves it unchanged; the former pen is put back at the end.
void DrawVertexMarks(platform::DeviceContext& canvas, const gobRec* object, Real48 x0, Real48 y0,
                     Real48 scale) {
    if (object == nullptr) {
        return;
    }
    const long double originX = x0, originY = y0, unit = scale;
    if (!(unit != 0) || !std::isfinite(unit)) {
        return;
    }
    canvas.SelectBrush({platform::BrushStyle::Solid, platform::RgbColour(255, 0, 0)});
    // A fill: the squares get no outline.
    const platform::PenSpec pen = canvas.SelectPen({platform::PenStyle::Null, 1, 0});
    for (const gobNodeRec* v = object->first.get(); v != nullptr; v = v->next.get()) {
        const platform::CanvasPoint p = CanvasPointOf(v->x, v->y, originX, originY, unit);
        canvas.Rectangle(p.x - 1, p.y - 1, p.x + 1, p.y + 1);
    }
    canvas.SelectPen(pen);
}

// Polygon edges match only vertex for vertex. An edge (0,0)-(10,0) facing two neighbours that meet
// at a kept vertex (5,0) matches neither until that vertex is inserted. The intermediate file lies
// in the folder of `run`, which therefore lives until both steps are done; if the first fails, the
// target is not touched.
bool TidyPolygonTopology(const std::string& source, const std::string& target) {
    TlineToolRun run("topology");
    const std::string inserted = run.File("inserted.dra");
    return !inserted.empty() && MarkJunctions(source, inserted, JunctionsInsertOnSegments, 0) &&
           MarkPolygonJunctions(inserted, target);
}
