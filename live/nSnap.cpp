// SPDX-License-Identifier: GPL-3.0-or-later
#include "live/nSnap.h"

#include "vector/bReadDRA.h"
#include "vector/bgeom.h"
#include "vector/btypes.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

// Moves a point onto the vertices and segments of objects in a drawing file, and copies runs of an
// object's vertices into a list of points. A file search asks a cached grid index for record
// positions near the point, reads those records from the file and tries them until one snaps;
// without an index it reads through the file. Infill looks for one object, or one part of a
// polygon, that has the last two points as exact vertices. SnapResult and the index cache are
// plain shared state, so calls must not overlap.
TsnapResult SnapResult;

namespace {

constexpr uint8_t kKeyVertex = 0x10;
constexpr uint8_t kPenUp = 0x80;
// Ground units; drawing-file extents are kept to hundredths.
constexpr double kInfillMargin = 0.01;

bool InsideSquare(double px, double py, double x, double y, double t) {
    return x - t < px && px < x + t && y - t < py && py < y + t;
}

bool Searched(uint8_t kind) {
    return kind == ObjectLine || kind == ObjectPolygon || kind == ObjectPoint;
}

// Boxes that only share an edge do not overlap, yet a box of no width does when it lies inside the
// other: a vertical line at 5 passes against 4 to 6.
bool OverlapsStrictly(double minX, double minY, double maxX, double maxY, double x1, double y1, double x2,
                      double y2) {
    return minX < x2 && maxX > x1 && minY < y2 && maxY > y1;
}

void TakeVertex(const gobRec& object, const gobNodeRec& vertex, int index, int64_t position, double& x,
                double& y) {
    x = vertex.x.ToDouble();
    y = vertex.y.ToDouble();
    SnapResult.flags = vertex.flag;
    SnapResult.position = position;
    // For other kinds the two end flags stay as the search reset them, so they are false after a
    // snap to a polygon or point.
    if (object.kind == ObjectLine) {
        SnapResult.atFirstVertex = index == 0;
        SnapResult.atLastVertex = index == object.count - 1;
    }
}

bool IsClosed(const gobRec& object) {
    // The count test rules out a single vertex, which is first and last at once and would pass as
    // a ring.
    return object.first && object.last && object.count > 1 && !RealsDiffer(object.first->x, object.last->x) &&
           !RealsDiffer(object.first->y, object.last->y);
}

// Writes the vertices between the two points' vertices into the list (see `InfillFromFile`).
bool Locate(const gobRec& object, TliveList& points) {
    const size_t n = points.size();
    const TlivePoint p = points[n - 2];
    const TlivePoint q = points[n - 1];
    int a = 0;
    int b = 0;
    // The lookup gives the first match, so on a closed ring a point on the closing vertex comes
    // back as index 0.
    if (!FindVertex(object, a, p.x, p.y) || !FindVertex(object, b, q.x, q.y))
        return false;
    if (IsClosed(object)) {
        // The closing vertex may stand for vertex 0, so that the walk goes the shorter way.
        const int last = object.count - 1;
        // With vertices 0 to 4 on a ring, a = 0 and b = 3, the way back from 4 takes one step
        // instead of three, so a becomes 4.
        if (a == 0 && last - b < b)
            a = last;
        if (b == 0 && last - a < a)
            b = last;
    }
    // Both points on the same vertex leave nothing to copy, and the walk below would never meet b.
    if (a == b)
        return false;
    // The nodes are linked forwards only, as used here, so pointers are gathered to let the walk
    // step backwards too.
    std::vector<const gobNodeRec*> vertices;
    vertices.reserve(object.count);
    for (const gobNodeRec* v = object.first.get(); v; v = v->next.get())
        vertices.push_back(v);
    const int step = b > a ? 1 : -1;
    // From a = 2 to b = 5 two places are added, for vertices 3 and 4. Neighbouring vertices add
    // none, and the call still succeeds.
    const size_t grow = static_cast<size_t>(std::abs(a - b) - 1);
    points.insert(points.begin() + static_cast<std::ptrdiff_t>(n - 1), grow, TlivePoint{});
    size_t slot = n - 1;
    for (int i = a + step;; i += step) {
        const gobNodeRec& v = *vertices[static_cast<size_t>(i)];
        // The walk ends by writing vertex b over the last point, which gives that point the
        // vertex's flag. The pen-up bit is dropped so that the end of a part does not break the
        // run being digitised.
        points[slot++] = {v.x.ToDouble(), v.y.ToDouble(), static_cast<uint16_t>(v.flag & ~kPenUp)};
        if (i == b)
            break;
    }
    return true;
}

// A line as a whole, a polygon of several parts part by part, a single-part polygon whole.
bool LocateObject(const gobRec& object, TliveList& points) {
    if (object.kind == ObjectLine)
        return Locate(object, points);
    if (object.kind != ObjectPolygon)
        return false;
    if (!(object.flags & ObjectSeveralParts))
        return Locate(object, points);
    gobRecPtr part = NewObjectRecord();
    part->kind = ObjectPolygon;
    for (const gobNodeRec* v = object.first.get(); v; v = v->next.get()) {
        AddObjectNodeFlagged(part.get(), v->flag, v->x, v->y);
        // A part ends at a pen-up vertex or at the last one. Testing each part as an object of its
        // own keeps the walk from crossing between parts and lets each ring be closed on its own.
        if ((v->flag & kPenUp) || !v->next) {
            if (Locate(*part, points))
                return true;
            ClearObjectNodes(part.get());
        }
    }
    return false;
}

// Needs at least two points, which both callers check first. Points (10, 5) and (20, 5) give a box
// from 9.99 to 20.01 across and from 4.99 to 5.01 up.
void InfillBox(const TliveList& points, double& x1, double& y1, double& x2, double& y2) {
    const TlivePoint& p = points[points.size() - 2];
    const TlivePoint& q = points[points.size() - 1];
    // The drawing reader and the selection meet boxes strictly: without a margin two clicks
    // along an object's edge (a horizontal or vertical side) would never find it.
    x1 = std::min(p.x, q.x) - kInfillMargin;
    x2 = std::max(p.x, q.x) + kInfillMargin;
    y1 = std::min(p.y, q.y) - kInfillMargin;
    y2 = std::max(p.y, q.y) + kInfillMargin;
}

// The objects a snap may land on, by place: the snap runs on every mouse move against files of
// hundreds of thousands of lines, which a pass over the file cannot answer in time. Each file's
// index keeps the record position and vertex extents of its lines, polygons and symbols in a
// grid of cells; it is made on the first snap and made again whenever the file's size or time
// of change differs from the indexed one. Objects spanning many cells are kept aside and tried
// on every search.
class TsnapIndex {
public:
    struct Entry {
        int64_t position;
        double minX, minY, maxX, maxY;
    };

    // Reads the whole file once, then lays the grid over the extents found. A file with no
    // searchable objects still gives a valid, empty index; false means that the file cannot be
    // indexed at all.
    bool Build(const std::string& file) {
        m_entries.clear();
        m_cells.clear();
        m_wide.clear();
        draFileRecPtr reader;
        if (!OpenDrawingFile(reader, file) || reader->newReader)
            return false;
        gobRecPtr object = NewObjectRecord();
        double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
        while (ReadDrawingObject(reader.get(), object.get())) {
            // An object without vertices would keep the inverted start extents and upset those of
            // the whole grid.
            if (!Searched(object->kind) || !object->first)
                continue;
            Entry entry{reader->recordPosition, 1e300, 1e300, -1e300, -1e300};
            for (const gobNodeRec* v = object->first.get(); v; v = v->next.get()) {
                const double x = v->x.ToDouble(), y = v->y.ToDouble();
                entry.minX = std::min(entry.minX, x);
                entry.maxX = std::max(entry.maxX, x);
                entry.minY = std::min(entry.minY, y);
                entry.maxY = std::max(entry.maxY, y);
            }
            // One such extent would spread into the origin and cell size shared by all entries, so
            // the object is left out.
            if (!std::isfinite(entry.minX) || !std::isfinite(entry.maxX) || !std::isfinite(entry.minY) ||
                !std::isfinite(entry.maxY))
                continue;
            minX = std::min(minX, entry.minX);
            minY = std::min(minY, entry.minY);
            maxX = std::max(maxX, entry.maxX);
            maxY = std::max(maxY, entry.maxY);
            m_entries.push_back(entry);
        }
        CloseDrawingFile(reader);
        if (m_entries.empty())
            return true;
        m_originX = minX;
        m_originY = minY;
        // The floor keeps the cell size above zero when the objects all lie on one horizontal or
        // vertical line, since the size is divided by below.
        const double width = std::max(maxX - minX, 1e-9);
        const double height = std::max(maxY - minY, 1e-9);
        // About one object per cell, at most 1024 cells a side.
        m_cell = std::sqrt(width * height / static_cast<double>(m_entries.size()));
        // For 1000 objects over 1000 by 400 metres the cell is 20 metres, giving 51 columns and 21
        // rows. On a long thin extent the side limit takes over and makes the cells larger.
        m_cell = std::max({m_cell, width / kMostCells, height / kMostCells, 1e-9});
        // The extra column holds objects lying exactly on the far edge.
        m_columns = static_cast<int>(std::min(width / m_cell, static_cast<double>(kMostCells))) + 1;
        m_rows = static_cast<int>(std::min(height / m_cell, static_cast<double>(kMostCells))) + 1;
        m_cells.assign(static_cast<size_t>(m_columns) * static_cast<size_t>(m_rows), {});
        for (uint32_t i = 0; i < m_entries.size(); ++i) {
            const Entry& e = m_entries[i];
            const int c1 = Column(e.minX), c2 = Column(e.maxX), r1 = Row(e.minY), r2 = Row(e.maxY);
            // An object over 8 by 8 cells still goes into the grid; one over 9 by 8 makes 72 and
            // is kept aside, which bounds the memory one long line can take.
            if (static_cast<int64_t>(c2 - c1 + 1) * (r2 - r1 + 1) > kWideCells) {
                m_wide.push_back(i);
                continue;
            }
            for (int r = r1; r <= r2; ++r)
                for (int c = c1; c <= c2; ++c)
                    m_cells[static_cast<size_t>(r) * static_cast<size_t>(m_columns) + static_cast<size_t>(c)]
                        .push_back(i);
        }
        return true;
    }

    // The entries meeting the box, in file order.
    std::vector<uint32_t> Meeting(double x1, double y1, double x2, double y2) const {
        std::vector<uint32_t> found;
        if (m_entries.empty())
            return found;
        // Touching boxes count as meeting, so this may let through more than the snap accepts; the
        // exact test comes later, on the object read from the file.
        auto meets = [&](const Entry& e) {
            return e.minX <= x2 && e.maxX >= x1 && e.minY <= y2 && e.maxY >= y1;
        };
        const int c1 = Column(x1), c2 = Column(x2), r1 = Row(y1), r2 = Row(y2);
        for (int r = r1; r <= r2; ++r)
            for (int c = c1; c <= c2; ++c)
                for (uint32_t i : m_cells[static_cast<size_t>(r) * static_cast<size_t>(m_columns) +
                                          static_cast<size_t>(c)])
                    if (meets(m_entries[i]))
                        found.push_back(i);
        for (uint32_t i : m_wide)
            if (meets(m_entries[i]))
                found.push_back(i);
        // An object is listed in every cell it covers and may be found several times. Sorting
        // brings the entries back to file order, on which the rule that the first object to snap
        // wins depends, and puts duplicates side by side for removal.
        std::sort(found.begin(), found.end());
        found.erase(std::unique(found.begin(), found.end()), found.end());
        return found;
    }

    const Entry& At(uint32_t i) const { return m_entries[i]; }

    // The state of the file that the index was made from, filled in by IndexOf after a successful
    // build and compared on each later call.
    std::string path;
    std::uintmax_t size = 0;
    std::filesystem::file_time_type changed;
    draFileHeader header;

private:
    static constexpr double kMostCells = 1024;
    static constexpr int64_t kWideCells = 64;

    // Places beyond the extents fall into the border cells, so a search box outside the grid stays
    // within the array. With origin 0 and cell 20, x = 45 gives column 2 and x = -5 gives column
    // 0.
    int Column(double x) const {
        return std::clamp(static_cast<int>(std::floor((x - m_originX) / m_cell)), 0, m_columns - 1);
    }
    int Row(double y) const {
        return std::clamp(static_cast<int>(std::floor((y - m_originY) / m_cell)), 0, m_rows - 1);
    }

    std::vector<Entry> m_entries;
    std::vector<std::vector<uint32_t>> m_cells;
    // Indexes into m_entries, as are the lists in m_cells; entries must not be reordered once
    // these are filled.
    std::vector<uint32_t> m_wide;
    double m_originX = 0, m_originY = 0, m_cell = 1;
    int m_columns = 1, m_rows = 1;
};

bool SameHeader(const draFileHeader& a, const draFileHeader& b) {
    return a.version == b.version && a.count == b.count && a.minX == b.minX && a.minY == b.minY &&
           a.maxX == b.maxX && a.maxY == b.maxY;
}

// The index of the file as it is now; nil when the file cannot be indexed (missing, unreadable,
// of the newer variant), in which case the caller reads the file itself. The few files snapped
// to (the live drawing, the lines file) keep their indexes.
const TsnapIndex* IndexOf(const std::string& file, const draFileHeader& header) {
    // The returned pointer holds only until a later call replaces or drops that index, so it must
    // not be stored. Growth of the list does not move an index, as each is held by its own
    // pointer.
    static std::vector<std::unique_ptr<TsnapIndex>> indexes;
    std::error_code error;
    // Size and time are taken before the build, so a write that changes them meanwhile makes the
    // next call build again.
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    if (error)
        return nullptr;
    const auto changed = std::filesystem::last_write_time(file, error);
    if (error)
        return nullptr;
    auto found =
        std::find_if(indexes.begin(), indexes.end(), [&](const auto& index) { return index->path == file; });
    // The time of change may not move between two writes close together; the header's object
    // count and extents then tell a rewritten or patched file from the indexed one.
    if (found != indexes.end() && (*found)->size == size && (*found)->changed == changed &&
        SameHeader((*found)->header, header))
        return found->get();
    auto index = std::make_unique<TsnapIndex>();
    // A failed build also drops the outdated index, as its record positions no longer fit the
    // file.
    if (!index->Build(file)) {
        if (found != indexes.end())
            indexes.erase(found);
        return nullptr;
    }
    index->path = file;
    index->size = size;
    index->changed = changed;
    index->header = header;
    if (found != indexes.end()) {
        *found = std::move(index);
        return found->get();
    }
    constexpr size_t kKeptIndexes = 4;
    // The index at the front goes first, however recently it was used; a rebuilt one keeps its
    // place in the list.
    if (indexes.size() >= kKeptIndexes)
        indexes.erase(indexes.begin());
    indexes.push_back(std::move(index));
    return indexes.back().get();
}

} // namespace

// The exact comparison works for snapped points because they took their coordinates from the same
// conversion of the same vertex. The index is left unchanged when nothing matches.
const gobNodeRec* FindVertex(const gobRec& object, int& index, double x, double y) {
    int i = 0;
    for (const gobNodeRec* v = object.first.get(); v; v = v->next.get(), ++i)
        if (v->x.ToDouble() == x && v->y.ToDouble() == y) {
            index = i;
            return v;
        }
    return nullptr;
}

// Key vertices get a pass of their own, so one wins over a plain vertex that comes earlier. The
// second pass tries each vertex and then the segment ending there, so an early segment wins over a
// later plain vertex. The point is changed only on success.
bool SnapToObject(const gobRec& object, int64_t position, double& x, double& y, double t, bool verticesOnly) {
    int index = 0;
    for (const gobNodeRec* v = object.first.get(); v; v = v->next.get(), ++index)
        if ((v->flag & kKeyVertex) && InsideSquare(v->x.ToDouble(), v->y.ToDouble(), x, y, t)) {
            TakeVertex(object, *v, index, position, x, y);
            return true;
        }
    index = 0;
    const gobNodeRec* previous = nullptr;
    for (const gobNodeRec* v = object.first.get(); v; previous = v, v = v->next.get(), ++index) {
        if (InsideSquare(v->x.ToDouble(), v->y.ToDouble(), x, y, t)) {
            TakeVertex(object, *v, index, position, x, y);
            return true;
        }
        // A pen-up vertex ends its part, so no segment runs from it to the next vertex.
        if (verticesOnly || !previous || (previous->flag & kPenUp))
            continue;
        // Any segment whose box, widened by the tolerance, holds the point is tried: horizontal
        // and vertical segments (grid lines, rectangle and cell edges) included.
        Real48 sx = x;
        Real48 sy = y;
        if (SnapPointToSegment(sx, sy, t, previous->x, previous->y, v->x, v->y)) {
            x = sx.ToDouble();
            y = sy.ToDouble();
            SnapResult.flags = -1;
            SnapResult.position = position;
            return true;
        }
    }
    return false;
}

bool SnapToFile(const std::string& file, double& x, double& y, bool verticesOnly, double t) {
    draFileRecPtr reader;
    if (!OpenDrawingFile(reader, file))
        return false;
    const TsnapIndex* index = IndexOf(file, reader->header);
    // The end flags are cleared because a snap onto a segment or a polygon does not set them, and
    // an earlier result would show through.
    SnapResult.atFirstVertex = false;
    SnapResult.atLastVertex = false;
    gobRecPtr object = NewObjectRecord();
    bool snapped = false;
    const double reach = 2 * t;
    if (index) {
        for (uint32_t i : index->Meeting(x - reach, y - reach, x + reach, y + reach)) {
            reader->position = index->At(i).position;
            // The index may give a position where no such record is read any more; an object found
            // elsewhere is not accepted in its place.
            if (!ReadDrawingObject(reader.get(), object.get()) ||
                reader->recordPosition != index->At(i).position)
                continue;
            if (Searched(object->kind) &&
                (snapped = SnapToObject(*object, reader->recordPosition, x, y, t, verticesOnly)))
                break;
        }
        CloseDrawingFile(reader);
        return snapped;
    }
    // Without an index the reader picks the objects meeting the box itself, from the start of the
    // file.
    while (!snapped &&
           ReadDrawingObjectInBox(reader.get(), object.get(), x - reach, y - reach, x + reach, y + reach))
        if (Searched(object->kind))
            snapped = SnapToObject(*object, reader->recordPosition, x, y, t, verticesOnly);
    CloseDrawingFile(reader);
    return snapped;
}

bool SnapToSelection(const std::string& file, const ThitList& selection, double& x, double& y,
                     bool verticesOnly, double t) {
    if (selection.empty())
        return false;
    draFileRecPtr reader;
    if (!OpenDrawingFile(reader, file))
        return false;
    SnapResult.atFirstVertex = false;
    SnapResult.atLastVertex = false;
    gobRecPtr object = NewObjectRecord();
    bool snapped = false;
    const double reach = 2 * t;
    for (const ThitRec& entry : selection) {
        reader->position = entry.position;
        if (!ReadDrawingObject(reader.get(), object.get()) || reader->recordPosition != entry.position)
            continue;
        // The extents tested are those of the record just read, not the ones kept in the selection
        // entry.
        if (!Searched(object->kind) ||
            !OverlapsStrictly(object->xmin.ToDouble(), object->ymin.ToDouble(), object->xmax.ToDouble(),
                              object->ymax.ToDouble(), x - reach, y - reach, x + reach, y + reach))
            continue;
        if ((snapped = SnapToObject(*object, entry.position, x, y, t, verticesOnly)))
            break;
    }
    CloseDrawingFile(reader);
    return snapped;
}

bool InfillFromFile(TliveList& points, const std::string& file) {
    if (points.size() < 2)
        return false;
    draFileRecPtr reader;
    if (!OpenDrawingFile(reader, file))
        return false;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    InfillBox(points, x1, y1, x2, y2);
    gobRecPtr object = NewObjectRecord();
    bool located = false;
    // The first object holding both points ends the search, so with shared edges the earlier
    // object in the file supplies the vertices.
    while (!located && ReadDrawingObjectInBox(reader.get(), object.get(), x1, y1, x2, y2))
        located = LocateObject(*object, points);
    CloseDrawingFile(reader);
    return located;
}

bool InfillFromSelection(TliveList& points, const std::string& file, const ThitList& selection) {
    if (points.size() < 2 || selection.empty())
        return false;
    draFileRecPtr reader;
    if (!OpenDrawingFile(reader, file))
        return false;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    InfillBox(points, x1, y1, x2, y2);
    gobRecPtr object = NewObjectRecord();
    bool located = false;
    for (const ThitRec& entry : selection) {
        // The entry's own extents are tested before the record is read, which saves a file access
        // for each selected object out of reach.
        if (!OverlapsStrictly(entry.minX, entry.minY, entry.maxX, entry.maxY, x1, y1, x2, y2))
            continue;
        reader->position = entry.position;
        if (!ReadDrawingObject(reader.get(), object.get()) || reader->recordPosition != entry.position)
            continue;
        if ((located = LocateObject(*object, points)))
            break;
    }
    CloseDrawingFile(reader);
    return located;
}
