// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/nInherit.h"

#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/npWait.h"
#include "data/nDataRead.h"
#include "platform/FileSystem.h"
#include "vector/bPoly.h"
#include "vector/bgeom.h"
#include "vector/btypes.h"
#include "vector/nHit.h"
#include "vector/nVector.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>

namespace nInherit {

namespace {

// Hands style numbers, labels and table values from the objects of the giving drawings to the
// inheriting objects that meet them. A run first reads the extents of the giving files and loads
// the first of them under a grid, then opens the tables and streams each inheriting file record by
// record. A record is matched against the loaded file, which is swapped when the record lies
// outside it and inside another. Changed records go to a new drawing that replaces the old one,
// while table values are set directly. Loading and running share one failure flag.
struct Box {
    double minX = 0, minY = 0, maxX = 0, maxY = 0;

    void Take(double x, double y) {
        minX = std::min(minX, x);
        minY = std::min(minY, y);
        maxX = std::max(maxX, x);
        maxY = std::max(maxY, y);
    }
    bool Meets(const Box& other) const {
        return minX <= other.maxX && other.minX <= maxX && minY <= other.maxY && other.minY <= maxY;
    }
};

Box ObjectBox(const gobRec* obj) {
    return {obj->xmin.ToDouble(), obj->ymin.ToDouble(), obj->xmax.ToDouble(), obj->ymax.ToDouble()};
}

// The object's extents widened to hold its seed: whichever of two objects gives its seed, a
// meeting pair has overlapping search boxes.
Box SearchBox(const gobRec* obj) {
    Box box = ObjectBox(obj);
    long double x = 0, y = 0;
    // An object without a label point keeps its plain extents.
    if (ObjectLabelPoint(obj, x, y))
        box.Take(static_cast<double>(x), static_cast<double>(y));
    return box;
}

// False when the second object is no polygon or the first has no label point, so two objects that
// are not polygons cannot meet. The kind is tested first because it costs nothing.
bool SeedInside(const gobRec* seedOwner, const gobRec* polygon) {
    if (polygon->kind != ObjectPolygon)
        return false;
    long double x = 0, y = 0;
    return ObjectLabelPoint(seedOwner, x, y) &&
           PointInObject(polygon, static_cast<double>(x), static_cast<double>(y));
}

// The objects of one giving file in file order, with a uniform grid over their search boxes.
class TgivingObjects {
public:
    bool Load(const std::string& path) {
        // Cleared before the file is opened, so that a failed load leaves an empty list and not
        // the objects of the previous file.
        Clear();
        Tvector front;
        if (!front.Open(path))
            return false;
        // Each pass needs a fresh record, because the one just read is moved into the list. The
        // record of the read that fails at the end is dropped.
        for (gobRecPtr obj = NewObjectRecord(); front.ReadObject(obj.get()); obj = NewObjectRecord()) {
            // The box is taken before the move; afterwards `obj` is empty. Both lists grow
            // together, so one index serves both.
            m_boxes.push_back(SearchBox(obj.get()));
            m_objects.push_back(std::move(obj));
        }
        BuildGrid();
        return true;
    }

    // The bounds and the stamp keep their old values. That does no harm, as `Candidates` returns
    // early while there are no objects and `BuildGrid` sets both again.
    void Clear() {
        m_objects.clear();
        m_boxes.clear();
        m_cells.clear();
        m_seen.clear();
        m_columns = m_rows = 0;
    }

    // Indices of the objects whose search box meets the box, in file order.
    const std::vector<uint32_t>& Candidates(const Box& box) {
        // The result is a reference to a reused list and holds until the next call.
        m_found.clear();
        if (m_objects.empty() || !box.Meets(m_bounds))
            return m_found;
        // A new stamp makes the marks of earlier searches stale at once, without resetting one
        // mark per object.
        ++m_stamp;
        const auto [column1, row1] = Cell(box.minX, box.minY);
        const auto [column2, row2] = Cell(box.maxX, box.maxY);
        for (int row = row1; row <= row2; ++row) {
            for (int column = column1; column <= column2; ++column) {
                // Cells lie row by row: with 3 columns, row 2 and column 1 give cell 2 * 3 + 1 =
                // 7.
                for (uint32_t index : m_cells[static_cast<size_t>(row) * m_columns + column]) {
                    // A large object is listed in several cells, and the mark lets it through
                    // once. The box test is still needed, since sharing a cell does not mean that
                    // the boxes touch.
                    if (m_seen[index] != m_stamp && m_boxes[index].Meets(box)) {
                        m_seen[index] = m_stamp;
                        m_found.push_back(index);
                    }
                }
            }
        }
        // The cells yield objects in grid order. Sorting the indices restores file order, on which
        // the rule that the first match wins depends.
        std::sort(m_found.begin(), m_found.end());
        return m_found;
    }

    gobRec* Object(uint32_t index) const { return m_objects[index].get(); }

private:
    void BuildGrid() {
        if (m_objects.empty())
            return;
        // Starting from the first box and not from zeros keeps the origin out of the bounds when
        // the objects lie far from it.
        m_bounds = m_boxes.front();
        for (const Box& box : m_boxes) {
            m_bounds.Take(box.minX, box.minY);
            m_bounds.Take(box.maxX, box.maxY);
        }
        // About one cell per object: 10,000 objects give a side of 100, and 3 objects give a
        // single cell. The upper limit of 1024 is reached at 1,048,576 objects and caps the memory
        // for the cells.
        const int side =
            std::clamp(static_cast<int>(std::sqrt(static_cast<double>(m_objects.size()))), 1, 1024);
        m_columns = m_rows = side;
        // When all boxes share one x or one y the span is zero; the small minimum keeps `Cell`
        // from dividing by zero.
        m_cellWidth = std::max((m_bounds.maxX - m_bounds.minX) / side, 1e-12);
        m_cellHeight = std::max((m_bounds.maxY - m_bounds.minY) / side, 1e-12);
        m_cells.assign(static_cast<size_t>(side) * side, {});
        // Marks start at 0 and the first search uses stamp 1, so no object counts as seen
        // beforehand.
        m_seen.assign(m_objects.size(), 0);
        m_stamp = 0;
        for (uint32_t index = 0; index < m_boxes.size(); ++index) {
            // An object is entered in each cell its search box touches, so a search that visits
            // the cells of its own box cannot miss an overlapping one.
            const auto [column1, row1] = Cell(m_boxes[index].minX, m_boxes[index].minY);
            const auto [column2, row2] = Cell(m_boxes[index].maxX, m_boxes[index].maxY);
            for (int row = row1; row <= row2; ++row)
                for (int column = column1; column <= column2; ++column)
                    m_cells[static_cast<size_t>(row) * m_columns + column].push_back(index);
        }
    }

    // The column and row of a point, forced into the grid. `Candidates` relies on this for boxes
    // that reach past the bounds.
    std::pair<int, int> Cell(double x, double y) const {
        const auto index = [](double value, double origin, double size, int count) {
            const double position = std::floor((value - origin) / size);
            // With bounds 0 to 100 and 10 columns, x = 100 gives position 10 and is drawn back to
            // column 9, while x = -5 gives -1 and becomes 0. The clamp comes before the cast
            // because converting a double that does not fit an int is undefined.
            return static_cast<int>(std::clamp(position, 0.0, static_cast<double>(count - 1)));
        };
        return {index(x, m_bounds.minX, m_cellWidth, m_columns),
                index(y, m_bounds.minY, m_cellHeight, m_rows)};
    }

    std::vector<gobRecPtr> m_objects;
    // Search boxes, parallel to `m_objects`.
    std::vector<Box> m_boxes;
    Box m_bounds;
    int m_columns = 0, m_rows = 0;
    double m_cellWidth = 1, m_cellHeight = 1;
    // For each cell the indices of the objects that touch it.
    std::vector<std::vector<uint32_t>> m_cells;
    // For each object the stamp of the last search that found it.
    std::vector<uint32_t> m_seen;
    uint32_t m_stamp = 0;
    std::vector<uint32_t> m_found;
};

// The extents are kept for every giving file, so that the file for an object can be chosen without
// loading any objects.
struct TgivingFile {
    std::string path;
    Box extents;
};

// A folder "/tmp" and the name "def.txt" give "/tmp/def.txt"; an empty folder gives the bare name.
std::string TempFile(const std::string& name) {
    std::string folder = TempFolder();
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder + name;
}

} // namespace

// One run: created, set up, run and freed.
class TdataInherit {
public:
    // Keeps a reference to the setup, which must therefore outlive this object. A giving file
    // whose extents cannot be read sets the failure flag, and `Run` then returns before it touches
    // a table or an inheriting file.
    explicit TdataInherit(const TinheritSetup& setup) : m_setup(setup) {
        const auto& giving = setup.direction ? setup.secondFiles : setup.firstFiles;
        for (const std::string& path : giving) {
            TgivingFile file{path, {}};
            if (!VectorFileExtents(path, file.extents.minX, file.extents.minY, file.extents.maxX,
                                   file.extents.maxY))
                m_failed = true;
            m_givingFiles.push_back(file);
        }
        if (!m_givingFiles.empty() && !m_failed)
            OpenGiving(0);
    }

    bool Run() {
        // A giving file that cannot be read would leave every object unchanged and look done.
        if (m_failed)
            return false;
        if (!m_setup.quiet)
            ProgressStart(nullptr, "Inheriting", 100);
        // The flag is tested again because `MatchObject` may open further giving files during the
        // run, and a failure there does not stop `RunFiles`.
        const bool done = RunFiles() && !m_failed;
        if (!m_setup.quiet)
            ProgressClose();
        return done;
    }

    // Whether B gives to A, by the direction and the seed rule flag.
    static bool Meets(const gobRec* a, const gobRec* b, bool direction, bool seedRule) {
        // In both directions the flag has the seeds of the second list tested in the polygons of
        // the first. Without it the seeds of the first list are tested in the polygons of the
        // second, unless the object of the second list is no polygon; then its own seed is used.
        // So a giving point still reaches the polygon around it with the flag off.
        if (direction)
            return seedRule || b->kind != ObjectPolygon ? SeedInside(b, a) : SeedInside(a, b);
        return seedRule || a->kind != ObjectPolygon ? SeedInside(a, b) : SeedInside(b, a);
    }

private:
    bool RunFiles() {
        if (m_setup.inheritData) {
            const TinheritSide& receiving = m_setup.direction ? m_setup.source : m_setup.other;
            const TinheritSide& giving = m_setup.direction ? m_setup.other : m_setup.source;
            // A key of -1 switches off the table part in `CopyAttributes`; style numbers and
            // labels are still taken over.
            m_receivingKey = OpenSide(m_receiving, receiving);
            m_givingKey = OpenSide(m_giving, giving);
            // Must follow both openings, since it compares the columns of the two tables, and may
            // close and reopen the receiving one.
            PrepareColumns(receiving);
        }
        const auto& inheriting = m_setup.direction ? m_setup.firstFiles : m_setup.secondFiles;
        for (size_t file = 0; file < inheriting.size(); ++file) {
            if (!InheritFile(inheriting[file], file, inheriting.size()))
                return false;
        }
        m_receiving.Close();
        m_giving.Close();
        return true;
    }

    // Returns the index of the ID column, or -1 both when the database does not open and when the
    // table lacks that column.
    static int OpenSide(nDataRead::TdataRead& reader, const TinheritSide& side) {
        if (!reader.Open(side.database))
            return -1;
        reader.SelectTable(side.table);
        const int key = reader.ColumnIndex(side.idColumn);
        if (key >= 0)
            reader.SetKeyColumn(key);
        return key;
    }

    void PrepareColumns(const TinheritSide& receivingSide) {
        m_columns = m_setup.columns;
        if (m_columns.empty()) {
            for (int column = 0; column < m_giving.ColumnCount(); ++column) {
                std::string name;
                m_giving.ColumnName(column, name);
                m_columns.push_back(name);
            }
        }
        // Without columns there is no receiving table to extend.
        if (m_receiving.ColumnCount() <= 0)
            return;
        std::string definition;
        for (const std::string& name : m_columns) {
            const int column = m_giving.ColumnIndex(name);
            // Names unknown to the giving table are passed over here and again in
            // `CopyAttributes`; names the receiving table already has need no new column.
            if (column < 0 || m_receiving.ColumnIndex(name) >= 0)
                continue;
            std::string line;
            m_giving.ColumnDefinition(column, line);
            definition += line + "\n";
        }
        if (definition.empty())
            return;
        const std::string fieldList = TempFile("def.txt");
        {
            // The inner block closes the stream, so the definitions are completely written before
            // `AddTableColumns` is given the file.
            std::ofstream out(fieldList, std::ios::binary | std::ios::trunc);
            out << definition;
        }
        // The table is closed while its structure changes. Reopening it fetches the key index
        // anew, as the old one belonged to the former layout.
        m_receiving.Close();
        AddTableColumns(receivingSide.database, receivingSide.table, fieldList);
        m_receivingKey = OpenSide(m_receiving, receivingSide);
    }

    void OpenGiving(size_t index) {
        if (!m_givingObjects.Load(m_givingFiles[index].path))
            m_failed = true;
        // Set even after a failed load: the file then counts as open with no objects, so the
        // following objects do not try to read it again.
        m_openGiving = static_cast<int>(index);
    }

    void CloseGiving() {
        m_givingObjects.Clear();
        m_openGiving = -1;
    }

    // Finds the giving file for the object, then the first object in it that meets. An object
    // without a match is left unchanged, and `InheritFile` still writes it out.
    void MatchObject(gobRec* a) {
        const Box box = ObjectBox(a);
        const auto overlaps = [&](const Box& extents) {
            return BoxesOverlap(box.minX, box.minY, box.maxX, box.maxY, extents.minX, extents.minY,
                                extents.maxX, extents.maxY);
        };
        // The file is chosen by the plain extents, whereas the search below uses the box widened
        // by the seed.
        if (m_openGiving >= 0 && !overlaps(m_givingFiles[m_openGiving].extents)) {
            // Another file is read only where one meets the object: an object outside every
            // giving file (a point in the margin round the polygons) matches nothing, and the
            // objects after it would only have the open file read again.
            const auto other = std::find_if(m_givingFiles.begin(), m_givingFiles.end(),
                                            [&](const TgivingFile& file) { return overlaps(file.extents); });
            if (other == m_givingFiles.end())
                return;
            CloseGiving();
        }
        // Reached with nothing open after `CloseGiving`. The list is walked in the same order as
        // above, so this opens the file just found.
        if (m_openGiving < 0) {
            for (size_t index = 0; index < m_givingFiles.size(); ++index) {
                if (overlaps(m_givingFiles[index].extents)) {
                    OpenGiving(index);
                    break;
                }
            }
            if (m_openGiving < 0)
                return;
        }
        for (uint32_t index : m_givingObjects.Candidates(SearchBox(a))) {
            const gobRec* b = m_givingObjects.Object(index);
            if (Meets(a, b, m_setup.direction, m_setup.seedRule)) {
                CopyAttributes(a, b);
                return;
            }
        }
    }

    // Changes the style number and label in the record only; `InheritFile` writes it to the new
    // drawing. Table values go straight to the receiving table.
    void CopyAttributes(gobRec* a, const gobRec* b) {
        if (m_setup.inheritStyle)
            a->styleNumber = b->styleNumber;
        if (m_setup.inheritLabel)
            a->name = b->name;
        if (!m_setup.inheritData || m_receivingKey < 0 || m_givingKey < 0)
            return;
        const int32_t receivingRecord = m_receiving.FindRecord(m_receivingKey, GetObjectString(a->id));
        const int32_t givingRecord = m_giving.FindRecord(m_givingKey, GetObjectString(b->id));
        // An object without a record in either table keeps its table values.
        if (receivingRecord < 0 || givingRecord < 0)
            return;
        for (const std::string& name : m_columns) {
            // Looked up by name in each table, since the same column may stand at different
            // positions. The receiving key is skipped because later objects are still found
            // through it.
            const int givingColumn = m_giving.ColumnIndex(name);
            const int receivingColumn = m_receiving.ColumnIndex(name);
            if (givingColumn < 0 || receivingColumn < 0 || receivingColumn == m_receivingKey)
                continue;
            TVariant value;
            m_giving.GetValue(givingColumn, givingRecord, value);
            m_receiving.SetValue(receivingColumn, receivingRecord, value);
        }
    }

    bool InheritFile(const std::string& path, size_t file, size_t files) {
        // With neither style numbers nor labels to take over, the file is read just to find the
        // matches for the table.
        const bool rewrite = m_setup.inheritStyle || m_setup.inheritLabel;
        Tvector in;
        if (!in.Open(path))
            return false;
        // The new drawing is written beside the old one and renamed over it once whole.
        const std::filesystem::path target(path);
        // "maps/a.x" is written as "maps/~inherit-a.x". The same folder lets the finished file be
        // put in place by a rename.
        const std::string outputPath =
            (target.parent_path() / ("~inherit-" + target.filename().string())).string();
        Tvector out;
        if (rewrite && !out.CreateFile(outputPath))
            return false;
        bool written = true;
        gobRecPtr obj = NewObjectRecord();
        while (in.ReadObject(obj.get())) {
            // Stopped: the half-written output goes and the inheriting file stays as it was.
            if (!m_setup.quiet && !ProgressFraction(static_cast<double>(file) + in.PercentDone() / 100,
                                                    static_cast<double>(files))) {
                written = false;
                break;
            }
            MatchObject(obj.get());
            if (rewrite && !out.WriteObject(obj.get()))
                written = false;
        }
        // Both drawings are closed before the rename, which replaces the very file that was being
        // read.
        in.Close();
        if (!rewrite)
            return written;
        out.Close();
        if (!written || !platform::ReplaceByRename(outputPath, path)) {
            DeleteFileIfThere(outputPath);
            return false;
        }
        return true;
    }

    // Refers to the copy held by `RunInheritance`.
    const TinheritSetup& m_setup;
    std::vector<TgivingFile> m_givingFiles;
    TgivingObjects m_givingObjects;
    // Index into `m_givingFiles`, or -1 when none is loaded.
    int m_openGiving = -1;
    nDataRead::TdataRead m_receiving;
    nDataRead::TdataRead m_giving;
    int m_receivingKey = -1;
    int m_givingKey = -1;
    std::vector<std::string> m_columns;
    bool m_failed = false;
};

bool RunInheritance(const TinheritSetup& setup) {
    // The copy allows the table sides to be emptied without touching the caller's setup. It is
    // declared before the run, which refers to it, and so outlives it.
    TinheritSetup taken = setup;
    if (!taken.inheritData) {
        taken.source = {};
        taken.other = {};
    }
    TdataInherit run(taken);
    return run.Run();
}

bool InheritFromOtherFile(const std::string& source, const std::string& target, const std::string& scriptFile,
                          const std::string& section) {
    // With equal paths the file inherits in place; deleting the target would then destroy the
    // source.
    if (source != target) {
        DeleteFileIfThere(target);
        if (!CopyFileChecked(source, target))
            return false;
    }
    const auto text = [&](const std::string& key) {
        std::string value;
        IniTextOr(scriptFile, section, key, value, "");
        return value;
    };
    // Anything but "yes" counts as no, as does a missing key.
    const auto yes = [&](const std::string& key) {
        std::string value;
        IniLowerOr(scriptFile, section, key, value, "no");
        return value == "yes";
    };
    TinheritSetup setup;
    setup.firstFiles = {target};
    setup.secondFiles = {text("other file")};
    setup.direction = true;
    std::string fields = text("fields");
    // `TakeFirstField` shortens the text until nothing is left. Empty entries are dropped, and a
    // list without names ends up meaning every column of the giving table.
    while (!fields.empty()) {
        const std::string name = TakeFirstField(fields);
        if (!name.empty())
            setup.columns.push_back(name);
    }
    setup.inheritData = yes("inherit data");
    // With the direction on, the "source" table receives, so these keys describe the table linked
    // to the target.
    setup.source = {text("source database"), text("source table"), text("source ID")};
    setup.other = {text("other database"), text("other table"), text("other ID")};
    setup.seedRule = yes("polygon seeds in source");
    setup.inheritLabel = yes("inherit label");
    setup.inheritStyle = yes("inherit style");
    return RunInheritance(setup);
}

} // namespace nInherit
