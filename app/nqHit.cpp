// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/nqHit.h"

#include "base/nTypes.h"
#include "platform/Profile.h"
#include "vector/bPoly.h"
#include "vector/bgeom.h"
#include "vector/nHit.h"
#include "vector/nVector.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

namespace {

// Finds the objects of a vector file that lie near a point or meet the polygons of a second file,
// and records them in a drawing or in an ini section. Both public searches end in one worker,
// which sets up the result target, reads the source object by object, asks for a match and
// finishes the target even when an input did not open. A point search narrows the source with a
// box read, while a polygon search holds the polygons in memory behind a grid. Finishing must come
// after the last record: ini keys are written only then, and the drawing is closed there.
bool TakesPart(const gobRec* obj) {
    return obj->kind == ObjectLine || obj->kind == ObjectPolygon || obj->kind == ObjectPoint ||
           obj->kind == ObjectNote;
}

struct Tbox {
    double minX, minY, maxX, maxY;
};

Tbox ExtentsOf(const gobRec& obj) {
    return {static_cast<double>(obj.xmin), static_cast<double>(obj.ymin), static_cast<double>(obj.xmax),
            static_cast<double>(obj.ymax)};
}

// The polygons of the second file, read once, with a grid over their extents: each source object
// is tried only against the polygons whose extents meet its own, as a read of the polygon file
// in that box would give them, without reading the file again for every source object.
class TpolygonIndex {
public:
    // One record is reused while objects are skipped; once a polygon is kept, the list owns that
    // record and a fresh one is needed for the next read.
    explicit TpolygonIndex(Tvector& file) {
        gobRecPtr obj = NewObjectRecord();
        while (file.ReadObject(obj.get())) {
            // An empty polygon is left out here, as the label point test of the search has no
            // count check of its own.
            if (obj->kind != ObjectPolygon || obj->count == 0)
                continue;
            m_boxes.push_back(ExtentsOf(*obj));
            m_polygons.push_back(std::move(obj));
            obj = NewObjectRecord();
        }
        BuildGrid();
    }

    // Calls `test` with each polygon whose extents meet the box (strictly, as the box reads of
    // the vector front do), in file order, until it answers true; true when one did.
    template <typename Test> bool AnyMeeting(const Tbox& box, Test test) {
        // Without polygons no grid was built: there are no cells to look in, and the column and
        // row limits would be -1.
        if (m_polygons.empty())
            return false;
        m_candidates.clear();
        const int column1 = Column(box.minX), column2 = Column(box.maxX);
        const int row1 = Row(box.minY), row2 = Row(box.maxY);
        // A new stamp makes every polygon count as unseen without clearing the array. The marks
        // start at 0 and the first stamp is 1, so the first query also starts clean. A polygon
        // spread over several cells is collected once.
        ++m_stamp;
        for (int row = row1; row <= row2; ++row)
            for (int column = column1; column <= column2; ++column)
                for (const uint32_t index : m_cells[static_cast<size_t>(row) * m_columns + column])
                    if (m_seen[index] != m_stamp) {
                        m_seen[index] = m_stamp;
                        m_candidates.push_back(index);
                    }
        // The cells yield the indices by row and column; the indices were given in reading order,
        // so sorting them restores the file order.
        std::sort(m_candidates.begin(), m_candidates.end());
        for (const uint32_t index : m_candidates) {
            const Tbox& each = m_boxes[index];
            // Sharing a cell only means being near, and a box outside the grid is held to its edge
            // cells, so the extents themselves must still be compared.
            if (!BoxesOverlap(each.minX, each.minY, each.maxX, each.maxY, box.minX, box.minY, box.maxX,
                              box.maxY))
                continue;
            if (test(m_polygons[index].get()))
                return true;
        }
        return false;
    }

private:
    void BuildGrid() {
        if (m_polygons.empty())
            return;
        m_all = m_boxes.front();
        for (const Tbox& box : m_boxes) {
            m_all.minX = std::min(m_all.minX, box.minX);
            m_all.minY = std::min(m_all.minY, box.minY);
            m_all.maxX = std::max(m_all.maxX, box.maxX);
            m_all.maxY = std::max(m_all.maxY, box.maxY);
        }
        // About one polygon per cell, at most 1024 cells a side.
        const int side =
            std::clamp(static_cast<int>(std::sqrt(static_cast<double>(m_polygons.size()))), 1, 1024);
        // For example, 10000 polygons give 100 cells a side, and 50 polygons give 7.
        m_columns = m_rows = side;
        // The lower bound keeps the divisions in Column and Row from dividing by zero when the
        // extents have no width or height.
        m_cellWidth = std::max((m_all.maxX - m_all.minX) / side, 1e-12);
        m_cellHeight = std::max((m_all.maxY - m_all.minY) / side, 1e-12);
        m_cells.assign(static_cast<size_t>(m_columns) * m_rows, {});
        // A polygon is entered in each cell its extents touch, through the same Column and Row the
        // queries use. A query box that overlaps the extents therefore shares at least one cell
        // with them.
        for (uint32_t index = 0; index < m_boxes.size(); ++index) {
            const Tbox& box = m_boxes[index];
            for (int row = Row(box.minY); row <= Row(box.maxY); ++row)
                for (int column = Column(box.minX); column <= Column(box.maxX); ++column)
                    m_cells[static_cast<size_t>(row) * m_columns + column].push_back(index);
        }
        m_seen.assign(m_polygons.size(), 0);
    }
    // The clamp comes before the cast because converting a double outside the range of int is
    // undefined. With 10 columns of width 5 starting at 0, x = 50 gives 10 and is held to 9, and x
    // = -3 gives -1 and is held to 0. A coordinate that is not a number goes to column 0, as
    // clamping would let it through.
    int Column(double x) const {
        const double cell = std::floor((x - m_all.minX) / m_cellWidth);
        return static_cast<int>(std::clamp(std::isnan(cell) ? 0.0 : cell, 0.0, m_columns - 1.0));
    }
    int Row(double y) const {
        const double cell = std::floor((y - m_all.minY) / m_cellHeight);
        return static_cast<int>(std::clamp(std::isnan(cell) ? 0.0 : cell, 0.0, m_rows - 1.0));
    }

    // Runs parallel to m_boxes: the same index names a polygon and its extents, and the cells
    // store that index.
    std::vector<gobRecPtr> m_polygons;
    std::vector<Tbox> m_boxes;
    Tbox m_all{};
    int m_columns = 0, m_rows = 0;
    double m_cellWidth = 1, m_cellHeight = 1;
    std::vector<std::vector<uint32_t>> m_cells;
    // For each polygon, the stamp of the last query that collected it.
    std::vector<uint32_t> m_seen;
    // A member only so that its storage is reused from one query to the next.
    std::vector<uint32_t> m_candidates;
    uint32_t m_stamp = 0;
};

// Where the found objects go: the drawing target's writer, or the ids for the ini target.
class Tfindings {
public:
    Tfindings(const std::string& target, const std::string& section) : m_target(target), m_section(section) {
        m_toDrawing = FileTypeOf(target) == FileTypeDrawing;
        // The drawing is written beside the target and takes its place on closing: it holds
        // this search's objects only, and a failed write leaves the old target.
        if (m_toDrawing)
            m_drawing.CreateFile(target);
    }
    void Record(gobRec* obj) {
        ++m_count;
        if (m_toDrawing)
            m_drawing.WriteObject(obj);
        else
            m_ids.push_back(GetObjectString(obj->id));
    }
    int Count() const { return m_count; }
    void Finish() {
        if (m_toDrawing) {
            m_drawing.Close();
            return;
        }
        // One rewrite of the section: the new keys replace those of the same name, every other
        // key stays where it was.
        std::vector<std::string> lines = platform::GetPrivateProfileSection(m_section, m_target);
        std::map<std::string, size_t> lineOfKey;
        for (size_t i = 0; i < lines.size(); ++i) {
            const size_t equals = lines[i].find('=');
            // Of lines with the same key the first is kept here, so that one is replaced. Lines
            // without an equals sign are written back as they were.
            if (equals != std::string::npos)
                lineOfKey.emplace(Lower(lines[i].substr(0, equals)), i);
        }
        // Keys are compared without regard to case, but the new spelling is written: "Object 1=7"
        // becomes "object 1=12" in the same place.
        const auto put = [&](const std::string& key, const std::string& value) {
            const auto found = lineOfKey.find(Lower(key));
            if (found != lineOfKey.end())
                lines[found->second] = key + "=" + value;
            else
                lines.push_back(key + "=" + value);
        };
        // Keys count from 1. An id that would not fit on one line is stored empty, so that the
        // numbering stays whole. After a longer earlier result the higher keys remain, so a reader
        // must go by "objects".
        for (size_t i = 0; i < m_ids.size(); ++i)
            put("object " + std::to_string(i + 1), platform::IsOneLine(m_ids[i]) ? m_ids[i] : std::string());
        put("objects", std::to_string(m_count));
        platform::WritePrivateProfileSection(m_section, lines, m_target);
    }

private:
    // The cast to unsigned char matters, as tolower is undefined for negative character values.
    static std::string Lower(std::string text) {
        std::transform(text.begin(), text.end(), text.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return text;
    }
    std::string m_target;
    std::string m_section;
    bool m_toDrawing = false;
    Tvector m_drawing;
    std::vector<std::string> m_ids;
    int m_count = 0;
};

} // namespace

bool ObjectMatchesQuery(const gobRec* obj, const gobRec* query, int queryKind, bool allInside,
                        double tolerance, double x, double y) {
    // Rejecting empty objects first lets the code below read the first node.
    if (obj == nullptr || !TakesPart(obj) || obj->count == 0)
        return false;
    const gobNodeRec* first = obj->first.get();
    if (queryKind == kQueryPoint) {
        switch (obj->kind) {
        case ObjectLine:
            return FindSegmentAtPoint(obj, x, y, tolerance);
        case ObjectPolygon:
            // The tolerance plays no part for a polygon: the point must be inside it.
            return PointInObject(obj, x, y);
        default:
            return PointWithinTolerance(tolerance, first->x, first->y, x, y);
        }
    }
    if (query == nullptr || query->count == 0)
        return false;
    switch (obj->kind) {
    case ObjectLine:
        return allInside ? ObjectInsideObject(obj, query) : ObjectsOverlap(obj, query);
    case ObjectPolygon:
        if (allInside)
            return ObjectInsideObject(obj, query);
        // One query vertex inside the object already proves that they meet, which covers a query
        // polygon lying wholly within the object; the overlap test is asked only otherwise.
        return PointInObject(obj, query->first->x, query->first->y) || ObjectsOverlap(obj, query);
    default:
        // The roles are turned round here: the query is the container, and `allInside` makes no
        // difference for a single position.
        return PointInObject(query, first->x, first->y);
    }
}

bool SearchVectorFile(const std::string& source, const std::string& target, const std::string& section,
                      const std::string& polygonFile, double x, double y, double tolerance, bool allInside,
                      bool seedInside) {
    // Set up before the source is opened, so an ini target receives "objects" = 0 even when the
    // source does not open.
    Tfindings findings(target, section);
    Tvector sourceFile;
    const bool pointMode = polygonFile.empty();
    if (sourceFile.Open(source)) {
        gobRecPtr obj = NewObjectRecord();
        if (pointMode) {
            // The box read only narrows the candidates down; the match decides. It is widened a
            // little, as its edges are exclusive while the distance test includes its limit.
            const double margin = std::fabs(tolerance) * 1e-6 + 1e-6;
            // A tolerance of 5 gives a reach of 5.000006, so a point symbol exactly 5 units east
            // is still read and then accepted by the exact test. With tolerance 0 the box still
            // has a small size.
            const double reach = std::fabs(tolerance) + margin;
            while (sourceFile.ReadObjectInBox(obj.get(), x - reach, y - reach, x + reach, y + reach))
                if (ObjectMatchesQuery(obj.get(), nullptr, kQueryPoint, false, tolerance, x, y))
                    findings.Record(obj.get());
        } else {
            Tvector polygons;
            if (polygons.Open(polygonFile)) {
                // The index reads the polygon file to its end, so the file can be closed before
                // the source is read.
                TpolygonIndex index(polygons);
                polygons.Close();
                while (sourceFile.ReadObject(obj.get())) {
                    // Needed here because the label point test does not go through
                    // ObjectMatchesQuery, which would make the same check.
                    if (!TakesPart(obj.get()) || obj->count == 0)
                        continue;
                    // Worked out once per object rather than once per polygon.
                    long double labelX = 0, labelY = 0;
                    if (seedInside)
                        ObjectLabelPoint(obj.get(), labelX, labelY);
                    // The search stops at the first polygon that matches, which is why an object
                    // is recorded once. With `seedInside` the value of `allInside` is not looked
                    // at.
                    const bool found = index.AnyMeeting(ExtentsOf(*obj), [&](const gobRec* polygon) {
                        if (seedInside)
                            return PointInObject(polygon, static_cast<double>(labelX),
                                                 static_cast<double>(labelY));
                        return ObjectMatchesQuery(obj.get(), polygon, kQueryObject, allInside, 0, 0, 0);
                    });
                    if (found)
                        findings.Record(obj.get());
                }
            }
        }
        sourceFile.Close();
    }
    findings.Finish();
    return findings.Count() > 0;
}

bool HitVectorFile(const std::string& source, const std::string& target, const std::string& section, double x,
                   double y, double range) {
    // The empty polygon file name selects the point search.
    return SearchVectorFile(source, target, section, {}, x, y, range, false, false);
}

bool FindObjectsInPolygons(const std::string& source, const std::string& polygonFile, bool allInside,
                           const std::string& section, const std::string& target, bool seedInside) {
    // A search in polygon mode without a polygon file yields nothing.
    if (polygonFile.empty()) {
        // Passed on, the empty name would be taken for a point search at (0, 0). Finishing still
        // writes the empty result.
        Tfindings findings(target, section);
        findings.Finish();
        return false;
    }
    return SearchVectorFile(source, target, section, polygonFile, 0, 0, 0, allInside, seedInside);
}
