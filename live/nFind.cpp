// SPDX-License-Identifier: GPL-3.0-or-later
#include "live/nFind.h"

#include "base/DateTime.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nDefault_paths.h"
#include "base/nUnits.h"
#include "base/nUtils.h"
#include "base/npWait.h"
#include "data/ColumnTypes.h"
#include "data/nDataRead.h"
#include "live/nFindCriteria.h"
#include "vector/bPoly.h"
#include "vector/nHit.h"
#include "vector/nVector.h"

#include <algorithm>
#include <cmath>

namespace {

// The progress window is asked once per this many objects: each ask lets window messages through.
constexpr int kProgressStride = 256;

// The positions must be in ascending order for the binary search; Run sorts both position lists
// before any file is read.
bool Listed(const std::vector<int32_t>& sortedPositions, int32_t position) {
    return std::binary_search(sortedPositions.begin(), sortedPositions.end(), position);
}

// Extents in map coordinates. An object without vertices gives a box whose minimum exceeds its
// maximum, so code that accumulates boxes has to test for that first.
struct Tbox {
    double minX, minY, maxX, maxY;
};

// Reads the extents stored in the record and does not derive them from the nodes, so an object
// built by hand needs RecalcObjectExtents before it comes here.
Tbox BoxOf(const gobRec& object) {
    return {object.xmin.ToDouble(), object.ymin.ToDouble(), object.xmax.ToDouble(), object.ymax.ToDouble()};
}

// Touching counts as meeting: x ranges 0..10 and 10..20 meet. The comparisons must stay inclusive,
// or neighbours sharing just an edge would be dropped before the exact test.
bool BoxesMeet(const Tbox& a, const Tbox& b) {
    return a.minX <= b.maxX && b.minX <= a.maxX && a.minY <= b.maxY && b.minY <= a.maxY;
}

} // namespace

// A uniform grid over the references' boxes, so that an object is tested only against the
// references whose boxes meet its own. A reference is listed in every cell its box covers; one
// covering very many cells is kept apart and offered to every query.
class TreferenceGrid {
public:
    // Two passes: the first collects the boxes and their common extent, from which the cell size
    // follows; the second lists each reference in the cells it covers. The boxes are copies, so
    // the grid has to be built after the last change to the references; Run makes a new one for
    // each run.
    explicit TreferenceGrid(const std::vector<TfindReference>& references) : m_stamps(references.size(), 0) {
        if (references.empty())
            return;
        // Starts inside out, so that the first real box replaces all four limits.
        Tbox all{1e300, 1e300, -1e300, -1e300};
        double widths = 0, heights = 0;
        m_boxes.reserve(references.size());
        for (const TfindReference& reference : references) {
            const Tbox box = BoxOf(*reference.object);
            // Stored even for a reference without vertices, so that an index into m_boxes is also
            // the index into the reference list.
            m_boxes.push_back(box);
            if (box.minX > box.maxX || box.minY > box.maxY)
                continue; // no vertices: it meets nothing
            all.minX = std::min(all.minX, box.minX);
            all.minY = std::min(all.minY, box.minY);
            all.maxX = std::max(all.maxX, box.maxX);
            all.maxY = std::max(all.maxY, box.maxY);
            widths += box.maxX - box.minX;
            heights += box.maxY - box.minY;
        }
        // Still inside out: no reference had vertices. m_cell stays 0, which AnyMeeting takes as
        // "nothing to offer".
        if (all.minX > all.maxX)
            return;
        const double count = static_cast<double>(references.size());
        // The lower limit keeps a single point, or points on one straight horizontal or vertical
        // line, from giving a cell of size 0 and a division by it.
        const double width = std::max(all.maxX - all.minX, 1e-9);
        const double height = std::max(all.maxY - all.minY, 1e-9);
        // About one reference per cell, but no cell smaller than the average reference.
        double cell = std::sqrt(width * height / count);
        // For 100 small references spread over 200 x 50 the square root gives sqrt(10000 / 100) =
        // 10, hence 21 columns and 6 rows.
        cell = std::max({cell, widths / count, heights / count, 1e-9});
        const double maxCells = 4e6;
        // Long thin extents need this limit on memory. Two points 1e6 apart on a horizontal line
        // give a cell of about 0.0224 and some 44.7 million columns; four doublings bring that
        // down to about 2.8 million.
        while ((width / cell + 1) * (height / cell + 1) > maxCells)
            cell *= 2;
        m_originX = all.minX;
        m_originY = all.minY;
        m_cell = cell;
        // The extra column and row hold boxes that lie exactly on the right or top limit, which
        // would otherwise fall just past the last cell.
        m_columns = static_cast<int>(width / cell) + 1;
        m_rows = static_cast<int>(height / cell) + 1;
        // Cells are stored row by row: column c of row r is at r * m_columns + c, here and in
        // AnyMeeting.
        m_cells.assign(static_cast<size_t>(m_columns) * static_cast<size_t>(m_rows), {});
        for (size_t i = 0; i < m_boxes.size(); ++i) {
            const Tbox& box = m_boxes[i];
            if (box.minX > box.maxX || box.minY > box.maxY)
                continue;
            int c1, r1, c2, r2;
            CellRange(box, c1, r1, c2, r2);
            // A box over 16 x 16 = 256 cells is still listed in each of them, one over 17 x 16 =
            // 272 goes to m_wide. The product is taken in 64 bits, as both spans can be large.
            if (static_cast<int64_t>(c2 - c1 + 1) * (r2 - r1 + 1) > 256) {
                m_wide.push_back(static_cast<int32_t>(i));
                continue;
            }
            for (int r = r1; r <= r2; ++r)
                for (int c = c1; c <= c2; ++c)
                    m_cells[static_cast<size_t>(r) * m_columns + c].push_back(static_cast<int32_t>(i));
        }
    }

    // Calls `visit` for each reference whose box meets the box (each once), until it answers true;
    // true when it did.
    template <typename Visit> bool AnyMeeting(const Tbox& box, const Visit& visit) {
        if (m_cell <= 0)
            return false;
        // The round number marks what this query has already offered, which saves clearing the
        // stamps each time. When the counter wraps to 0 old stamps could match again, and 0 is
        // also the initial stamp, so all are cleared and counting restarts at 1.
        if (++m_round == 0) {
            std::fill(m_stamps.begin(), m_stamps.end(), 0);
            m_round = 1;
        }
        auto offer = [&](int32_t index) {
            if (m_stamps[index] == m_round)
                return false;
            // Stamped before the tests, so a reference listed in several cells is tested once even
            // when it fails.
            m_stamps[index] = m_round;
            return BoxesMeet(m_boxes[index], box) && visit(index);
        };
        // Wide references are in no cell, so this loop is the one place where they are offered.
        for (int32_t index : m_wide)
            if (offer(index))
                return true;
        // CellRange clamps, so a box wholly outside would be sent to the border cells and tested
        // there for nothing.
        const double right = m_originX + m_columns * m_cell, top = m_originY + m_rows * m_cell;
        if (box.maxX < m_originX || box.maxY < m_originY || box.minX > right || box.minY > top)
            return false;
        int c1, r1, c2, r2;
        CellRange(box, c1, r1, c2, r2);
        for (int r = r1; r <= r2; ++r)
            for (int c = c1; c <= c2; ++c)
                for (int32_t index : m_cells[static_cast<size_t>(r) * m_columns + c])
                    if (offer(index))
                        return true;
        return false;
    }

private:
    // Limits are clamped to the grid so that a box reaching past its edge still gets valid cells.
    // With origin 0, cell size 10 and 21 columns, x from -3 to 25 gives columns 0 to 2.
    void CellRange(const Tbox& box, int& c1, int& r1, int& c2, int& r2) const {
        auto column = [&](double x) {
            return std::clamp(static_cast<int>(std::floor((x - m_originX) / m_cell)), 0, m_columns - 1);
        };
        auto row = [&](double y) {
            return std::clamp(static_cast<int>(std::floor((y - m_originY) / m_cell)), 0, m_rows - 1);
        };
        c1 = column(box.minX);
        c2 = column(box.maxX);
        r1 = row(box.minY);
        r2 = row(box.maxY);
    }

    // One box per reference, under the same index as in the list the grid was built from.
    std::vector<Tbox> m_boxes;
    std::vector<std::vector<int32_t>> m_cells;
    // Indices of the references that cover too many cells to be listed in each.
    std::vector<int32_t> m_wide;
    // For each reference, the round in which it was last offered.
    std::vector<uint32_t> m_stamps;
    uint32_t m_round = 0;
    // m_cell is 0 as long as there is no reference with vertices; the other grid values mean
    // nothing then.
    double m_originX = 0, m_originY = 0, m_cell = 0;
    int m_columns = 0, m_rows = 0;
};

// What is known of the object being tested: where it lies and its attribute record, looked up
// once for all data criteria.
struct Tfind::TobjectContext {
    int32_t position = 0;
    // Kept apart from the record number, because -1 also stands for a lookup that found no record;
    // without the flag each further data criterion would repeat a failed search.
    bool recordLooked = false;
    int32_t record = -1;
};

// The old drawing goes at once, so that found.dra does not show an earlier search before Run has
// written a new one.
Tfind::Tfind() {
    foundPath = TempFolder() + "found.dra";
    DeleteFileIfThere(foundPath);
    Reset();
}

Tfind::~Tfind() {
    Reset();
    ClearCriteria();
}

// The references and criteria stay; ClearCriteria is there for those. The stored file indices of
// references point into the list emptied here, so references to searched files should be added
// again after the new files.
void Tfind::Reset() {
    ClearResults();
    files.clear();
    positionFilter.clear();
    listedPositions.clear();
}

// Empties what was found in each file but keeps the files themselves, so the same list can be
// searched again. A restricted run after this has no positions to start from and finds nothing.
void Tfind::ClearResults() {
    for (Tfound& file : files) {
        file.hits.clear();
        file.foundPositions.clear();
        file.foundKinds.clear();
        file.searchPositions.clear();
    }
    foundPolygons = foundLines = foundPoints = foundOthers = foundNotes = 0;
    foundCount = rejectedCount = 0;
    foundPercentage = 0;
    aborted = false;
    ResetExtents(minX, minY, maxX, maxY);
}

void Tfind::ClearReferences() {
    m_references.clear();
}

void Tfind::ClearCriteria() {
    ClearReferences();
    m_criteria.clear();
}

void Tfind::AddFile(const std::string& fileName) {
    Tfound file;
    file.fileName = fileName;
    files.push_back(std::move(file));
}

// Files are numbered from 1 in the section. A missing "files" entry is read as 0 and adds nothing,
// though clearFirst has by then emptied the lists.
void Tfind::AddLayerFiles(const std::string& projectFile, int layer, bool clearFirst) {
    if (clearFirst)
        Reset();
    const std::string section = "Map-layer " + std::to_string(layer);
    const int count = IniColourOr(projectFile, section, "files", 0);
    for (int i = 1; i <= count; ++i)
        AddFile(ProjectListFile(projectFile, section, i));
}

// IniLower supplies the name for comparison with the lowered text, and the lowest layer number
// wins when two layers share a name.
int Tfind::FindLayerByName(const std::string& projectFile, const std::string& name) {
    const int layers = IniColourOr(projectFile, "Map", "layers", 0);
    const std::string wanted = LowerText(name);
    for (int i = 1; i <= layers; ++i) {
        std::string layerName;
        IniLower(projectFile, "Map-layer " + std::to_string(i), "name", layerName);
        if (layerName == wanted)
            return i;
    }
    return -1;
}

void Tfind::AddReference(int32_t type, int32_t position, int32_t fileIndex, const gobRec* object, double x1,
                         double y1, double x2, double y2) {
    TfindReference reference;
    reference.type = type;
    reference.x1 = x1;
    reference.y1 = y1;
    reference.x2 = x2;
    reference.y2 = y2;
    reference.position = position;
    reference.fileIndex = fileIndex;
    // The corners 0, 0 and 10, 5 become the nodes (0,0), (0,5), (10,5), (10,0), (0,0). The last
    // repeats the first to close the ring, and the extents must be recalculated because the grid
    // and the box tests read them.
    if (type == 1) {
        gobRecPtr box = NewObjectRecord();
        box->kind = ObjectPolygon;
        AddObjectNode(box.get(), x1, y1);
        AddObjectNode(box.get(), x1, y2);
        AddObjectNode(box.get(), x2, y2);
        AddObjectNode(box.get(), x2, y1);
        AddObjectNode(box.get(), x1, y1);
        RecalcObjectExtents(box.get());
        reference.object = std::move(box);
        reference.type = 3;
    } else if (object != nullptr) {
        // The reference needs an object of its own: AddReferencesFromFile resets and reuses its
        // record for the next one it reads.
        reference.object = CloneObject(object);
    } else {
        return; // an object entry without an object refers to nothing
    }
    m_references.push_back(std::move(reference));
}

// The old references are cleared before the file is opened, so a failed open with clearFirst
// leaves none. The searched files must have been added already, because their index is looked up
// here.
bool Tfind::AddReferencesFromFile(const std::string& fileName, bool clearFirst) {
    if (clearFirst)
        ClearReferences();
    Tvector reader;
    if (!reader.Open(fileName))
        return false;
    // Names are compared as the program has always compared them, without regard to case.
    const std::string lower = LowerText(fileName);
    // Stays -1 for a file that is not searched. During a search m_fileIndex is 0 or more, so such
    // a reference is never taken for the object under test.
    int32_t fileIndex = -1;
    for (size_t i = 0; i < files.size(); ++i) {
        if (LowerText(files[i].fileName) == lower) {
            fileIndex = static_cast<int32_t>(i);
            break;
        }
    }
    gobRecPtr object = NewObjectRecord();
    while (reader.ReadObject(object.get())) {
        AddReference(3, static_cast<int32_t>(reader.position), fileIndex, object.get(), 0, 0, 0, 0);
        ResetObjectRecord(object.get());
    }
    return true;
}

// Turns each item into the form Holds compares directly: lowered text, a number in base units, or
// a yes/no. The data reader is handed to KeyCode here, so it has to be set before this call for
// data columns to be resolved.
void Tfind::SetCriteria(const std::string& text) {
    for (const TcriterionItem& item : SplitCriteria(text)) {
        Tcriteria criterion;
        criterion.key = KeyCode(item.key, m_dataReader);
        if (criterion.key < 0)
            criterion.key = FindKeyAlways;
        criterion.all = item.all ? 1 : 0;
        // A key written without an operator is compared for equality.
        criterion.op = item.op < 0 ? FindEqual : item.op;
        const std::string& value = item.value;
        switch (criterion.key) {
        case FindKeyId:
        case FindKeyLabel:
            criterion.text = LowerText(value);
            break;
        case FindKeyStyle:
            ParseCriterionNumber(value, criterion.number);
            break;
        case FindKeyArea:
            ParseCriterionNumber(value, criterion.number);
            // Converted once here, as Holds measures objects in square metres; changing baseUnits
            // afterwards does not touch criteria already stored.
            if (!baseUnits)
                criterion.number = AreaUnitToSquareMetres(criterion.number);
            break;
        case FindKeyLength:
        case FindKeyDistance:
        case FindKeyWithin:
            ParseCriterionNumber(value, criterion.number);
            if (!baseUnits)
                criterion.number = LinearUnitToMetres(criterion.number);
            break;
        case FindKeyObjectType:
            criterion.number = ObjectTypeNumber(value);
            break;
        default:
            // A data key holds its group in the thousands: 2003 is group 2 (yes/no), column 3.
            // Spatial keys without a number give group 0 and need no value.
            switch (criterion.key / 1000) {
            case 1:
                criterion.text = LowerText(value);
                break;
            case 2: {
                const std::string lower = LowerText(value);
                // The first character decides: "Yes", "true" and "1" are yes; "no", "0" and an
                // empty value are no.
                criterion.yesNo = !lower.empty() && (lower[0] == '1' || lower[0] == 't' || lower[0] == 'y');
                break;
            }
            case 3:
                ParseCriterionNumber(value, criterion.number);
                break;
            case 4: {
                TDateTime date = 0;
                // Dates become day numbers, so Holds can compare them like other numbers; a text
                // that is no date becomes 0.
                criterion.number = TextToDate(value, date) ? date : 0;
                break;
            }
            default:
                break;
            }
        }
        m_criteria.push_back(std::move(criterion));
    }
}

bool Tfind::Run(int32_t runCombination, bool runFindAll, bool restricted) {
    combination = runCombination;
    findAll = runFindAll;
    aborted = false;
    // The counts and extents are those of this run; the found positions stay until a file is
    // searched again, for a restricted run to start from.
    foundPolygons = foundLines = foundPoints = foundOthers = foundNotes = 0;
    foundCount = rejectedCount = 0;
    ResetExtents(minX, minY, maxX, maxY);
    // Listed does a binary search, so both lists must be in order before the first object is
    // tested.
    std::sort(positionFilter.begin(), positionFilter.end());
    std::sort(listedPositions.begin(), listedPositions.end());
    std::unique_ptr<Tvector> writer;
    if (writeFound) {
        writer = std::make_unique<Tvector>();
        // A drawing that cannot be created does not stop the search; objects are then counted and
        // listed without being written.
        if (!writer->CreateFile(foundPath))
            writer.reset();
    }
    // The grid is built just when a criterion has one of the keys from FindKeyInside to
    // FindKeyOnLine, so these must stay consecutive in the enum.
    const bool spatial = std::any_of(m_criteria.begin(), m_criteria.end(), [](const Tcriteria& c) {
        return c.key >= FindKeyInside && c.key <= FindKeyOnLine;
    });
    std::unique_ptr<TreferenceGrid> grid;
    if (spatial)
        grid = std::make_unique<TreferenceGrid>(m_references);
    m_writer = writer.get();
    // Without findAll the first match ends the whole run, not just the file, because foundCount
    // runs on across files.
    for (size_t i = 0; i < files.size() && (findAll || foundCount == 0) && !aborted; ++i)
        SearchFile(static_cast<int>(i), restricted, grid.get());
    // m_writer is a plain pointer to the local writer and must not outlive it.
    m_writer = nullptr;
    m_fileIndex = -1;
    if (writer)
        writer->Close();
    // 3 found and 9 rejected give 25 percent. With nothing tested the percentage is 0 rather than
    // a division by zero.
    const int32_t seen = foundCount + rejectedCount;
    foundPercentage = seen > 0 ? 100.0 * foundCount / seen : 0;
    return foundCount > 0 && !aborted;
}

bool Tfind::SearchFile(int index, bool restricted, TreferenceGrid* grid) {
    Tfound& file = files[static_cast<size_t>(index)];
    // Nothing was found here before, so a restricted run need not open the file.
    if (restricted && file.foundPositions.empty())
        return false;
    Tvector reader;
    if (!reader.Open(file.fileName))
        return false;
    m_fileIndex = index;
    // What an earlier run found here is replaced (a restricted run starts from it).
    if (restricted)
        file.searchPositions = file.foundPositions;
    // Cleared after the copy above, since Record fills these lists again while searchPositions is
    // being walked.
    file.foundPositions.clear();
    file.foundKinds.clear();
    file.hits.clear();
    gobRecPtr object = NewObjectRecord();
    size_t next = 0;
    for (int64_t count = 0; findAll || foundCount == 0; ++count) {
        // Also asked at count 0, so that a small file can be stopped too. Objects found before the
        // stop are kept.
        if (count % kProgressStride == 0 && !ProgressPercent(reader.PercentDone())) {
            aborted = true;
            break;
        }
        ResetObjectRecord(object.get());
        if (restricted) {
            if (next >= file.searchPositions.size())
                break;
            const int32_t wanted = file.searchPositions[next++];
            // After a read, reader.position is the place of the object just read, so it must equal
            // the wanted one. Objects that fail this are counted neither as found nor as rejected.
            reader.Seek(wanted);
            if (!reader.ReadObject(object.get()) || reader.position != wanted)
                continue; // the file changed since: that object is gone
        } else if (!reader.ReadObject(object.get())) {
            break;
        }
        TobjectContext context;
        context.position = static_cast<int32_t>(reader.position);
        // An object outside the filter counts as rejected without its criteria being tested.
        const bool wanted = positionFilter.empty() || Listed(positionFilter, context.position);
        if (wanted && Passes(*object, context, grid))
            Record(index, *object, context.position);
        else
            ++rejectedCount;
    }
    return true;
}

// foundPositions and foundKinds grow together, so the same index in both describes one object.
void Tfind::Record(int index, const gobRec& object, int32_t position) {
    Tfound& file = files[static_cast<size_t>(index)];
    ++foundCount;
    file.foundPositions.push_back(position);
    file.foundKinds.push_back(object.kind);
    switch (object.kind) {
    case ObjectPolygon:
        ++foundPolygons;
        break;
    case ObjectLine:
        ++foundLines;
        break;
    case ObjectPoint:
        ++foundPoints;
        break;
    case ObjectNote:
        ++foundNotes;
        break;
    default:
        ++foundOthers;
        break;
    }
    const Tbox box = BoxOf(object);
    // An object without vertices is still found and counted, but its inside-out box must not reach
    // the extents of the run.
    if (box.minX <= box.maxX && box.minY <= box.maxY) {
        GrowExtents(box.minX, box.minY, minX, minY, maxX, maxY);
        GrowExtents(box.maxX, box.maxY, minX, minY, maxX, maxY);
    }
    if (m_writer != nullptr)
        m_writer->WriteObject(const_cast<gobRec*>(&object));
    if (hitList) {
        ThitRec hit;
        hit.position = position;
        hit.kind = object.kind;
        hit.id = GetObjectString(object.id).substr(0, kHitIdLength);
        hit.fileIndex = index;
        hit.minX = box.minX;
        hit.minY = box.minY;
        hit.maxX = box.maxX;
        hit.maxY = box.maxY;
        hit.boxValid = 1;
        file.hits.push_back(std::move(hit));
    }
}

// Ends at the first criterion that settles the answer. The object is accepted if there are no
// criteria, whatever the rule, except for CombineListed, which looks at the position alone.
bool Tfind::Passes(const gobRec& object, TobjectContext& context, TreferenceGrid* grid) {
    if (combination == CombineListed)
        return Listed(listedPositions, context.position);
    if (m_criteria.empty())
        return true;
    int holding = 0;
    for (const Tcriteria& criterion : m_criteria) {
        const bool holds = Holds(criterion, object, context, grid);
        switch (combination) {
        case CombineAnd:
            if (!holds)
                return false;
            break;
        case CombineOr:
            if (holds)
                return true;
            break;
        case CombineNot:
            if (holds)
                return false;
            break;
        case CombineXor:
            // The second criterion that holds already rules the object out; none at all is
            // rejected after the loop, where exactly 1 is required.
            if (holds && ++holding > 1)
                return false;
            break;
        default:
            return false;
        }
    }
    switch (combination) {
    case CombineAnd:
    case CombineNot:
        return true;
    case CombineXor:
        return holding == 1;
    default:
        return false;
    }
}

bool Tfind::Holds(const Tcriteria& criterion, const gobRec& object, TobjectContext& context,
                  TreferenceGrid* grid) {
    switch (criterion.key) {
    case FindKeyAlways:
        return true;
    case FindKeyId:
        // Lowered to match criterion.text, which SetCriteria has lowered, so the comparison
        // ignores case.
        return TextMeets(LowerText(GetObjectLongString(object.id)), criterion.text);
    case FindKeyLabel:
        return TextMeets(LowerText(GetObjectLongString(object.name)), criterion.text);
    case FindKeyStyle:
        return NumberMeets(object.styleNumber, criterion.op, criterion.number);
    case FindKeyArea:
        return NumberMeets(PolygonArea(&object).ToDouble(), criterion.op, criterion.number);
    case FindKeyLength:
        return NumberMeets(ObjectLength(&object).ToDouble(), criterion.op, criterion.number);
    case FindKeyObjectType:
        return NumberMeets(object.kind, criterion.op, criterion.number);
    default:
        break;
    }
    if (criterion.key >= FindKeyInside && criterion.key <= FindKeyOnLine)
        return HoldsSpatially(criterion, object, context, grid);
    const int group = criterion.key / 1000;
    // Key 9999 gives group 9 and so never holds, and neither does a data key when no reader is
    // set.
    if (group < 1 || group > 4 || m_dataReader == nullptr)
        return false;
    // Looked up at the first data criterion and kept in the context for the others, so an object
    // without data criteria costs no search. Unless ownRecord is set, the object's id is sought in
    // the reader's key column.
    if (!context.recordLooked) {
        context.recordLooked = true;
        context.record =
            ownRecord ? m_dataReader->CurrentRecord
                      : m_dataReader->FindRecord(m_dataReader->KeyColumn, GetObjectLongString(object.id));
    }
    if (context.record < 0)
        return false;
    // Key 3002 is group 3, column 2.
    const int column = criterion.key % 1000;
    switch (group) {
    case 1: {
        std::string text;
        m_dataReader->GetText(column, context.record, text);
        return TextMeets(LowerText(text), criterion.text);
    }
    case 2:
        return m_dataReader->GetBoolean(column, context.record) == criterion.yesNo;
    // Groups 3 and 4 share this: dates are compared as day numbers.
    default:
        return NumberMeets(m_dataReader->GetNumber(column, context.record), criterion.op, criterion.number);
    }
}

// Tries the references until the answer is settled: with " all" one failure is enough, otherwise
// one success. The grid shortens the second case where the boxes allow it.
bool Tfind::HoldsSpatially(const Tcriteria& criterion, const gobRec& object, const TobjectContext& context,
                           TreferenceGrid* grid) const {
    auto overlap = [&](const gobRec& reference) {
        // Asked in both orders, so the answer does not depend on which of the two comes first.
        return ObjectsOverlap(&object, &reference) || ObjectsOverlap(&reference, &object);
    };
    // Edges only: the step from one part of an object to the next is no edge.
    auto crosses = [&](const gobRec& reference) {
        return BoxesMeet(BoxOf(object), BoxOf(reference)) && ObjectEdgesCross(&object, &reference);
    };
    auto meets = [&](const gobRec& reference) {
        switch (criterion.key) {
        case FindKeyInside:
            return overlap(reference);
        case FindKeyAllInside:
            return object.count > 0 && ObjectInsideObject(&object, &reference);
        case FindKeyDistance: {
            const double distance = ObjectDistance(&object, &reference).ToDouble();
            // A negative distance counts as 0, so "distance<50" holds for it and "distance>0" does
            // not.
            return NumberMeets(distance < 0 ? 0 : distance, criterion.op, criterion.number);
        }
        case FindKeyWithin: {
            if (overlap(reference))
                return true;
            const double distance = ObjectDistance(&object, &reference).ToDouble();
            // Strictly less: an object exactly at the given distance is not within it unless the
            // two overlap.
            return (distance < 0 ? 0 : distance) < criterion.number;
        }
        case FindKeyOn:
            return crosses(reference) || ObjectsOverlap(&reference, &object);
        case FindKeyNeighbour:
            return object.kind == ObjectPolygon && reference.kind == ObjectPolygon &&
                   BoxesMeet(BoxOf(object), BoxOf(reference)) &&
                   PolygonsShareEdge(&reference, &object, false);
        case FindKeyOnLine:
            return reference.kind == ObjectLine && object.kind == ObjectPolygon && crosses(reference);
        default:
            return false;
        }
    };
    // Position alone is not enough, as objects in different files can have the same one.
    auto isSelf = [&](const TfindReference& reference) {
        return reference.fileIndex == m_fileIndex && reference.position == context.position;
    };
    // The grid is of no use here, because a reference whose box is far away may be just the one
    // that fails. With no references other than the object itself, the criterion holds.
    if (criterion.all != 0) {
        for (const TfindReference& reference : m_references)
            if (!isSelf(reference) && !meets(*reference.object))
                return false;
        return true;
    }
    // Only a reference whose box meets the object's can satisfy the keys other than distance
    // (within: the object's box widened by the distance).
    if (criterion.key == FindKeyDistance || grid == nullptr) {
        for (const TfindReference& reference : m_references)
            if (!isSelf(reference) && meets(*reference.object))
                return true;
        return false;
    }
    Tbox box = BoxOf(object);
    // An object from 0 to 10 and a distance of 5 query -5 to 15, so a reference starting at 14 is
    // offered although the boxes do not meet.
    if (criterion.key == FindKeyWithin && criterion.number > 0) {
        box.minX -= criterion.number;
        box.minY -= criterion.number;
        box.maxX += criterion.number;
        box.maxY += criterion.number;
    }
    return grid->AnyMeeting(box, [&](int32_t index) {
        const TfindReference& reference = m_references[static_cast<size_t>(index)];
        return !isSelf(reference) && meets(*reference.object);
    });
}

// SplitCriteria and KeyCode are the same steps SetCriteria takes, so both read a text alike; here
// an unknown key is refused instead of becoming one that always holds.
bool ValidateCriteria(nDataRead::TdataRead* reader, const std::string& text, bool spatialAllowed) {
    const std::string trimmed = TrimBlanks(text);
    if (trimmed.empty() || trimmed.back() == ',')
        return false;
    for (const TcriterionItem& item : SplitCriteria(trimmed)) {
        const int key = KeyCode(item.key, reader);
        if (key < 0)
            return false;
        const bool spatial = key >= FindKeyInside && key <= FindKeyOnLine;
        // A negative op means that no operator was written. The five keys named here test a
        // relation and need none; distance and within still do.
        if (item.op < 0 && key != FindKeyInside && key != FindKeyAllInside && key != FindKeyOn &&
            key != FindKeyNeighbour && key != FindKeyOnLine)
            return false;
        if (spatial && !spatialAllowed)
            return false;
        double number = 0;
        switch (key) {
        case FindKeyId:
            if (item.value.empty())
                return false;
            break;
        case FindKeyStyle:
        case FindKeyArea:
        case FindKeyLength:
        case FindKeyDistance:
        case FindKeyWithin:
            if (!ParseCriterionNumber(item.value, number))
                return false;
            break;
        // Kinds are numbers without a meaningful order, so just equality is accepted.
        case FindKeyObjectType:
            if (item.op != FindEqual)
                return false;
            break;
        default:
            // Yes/no, number and date columns need a value. An empty text is let through for text
            // columns and labels.
            if ((key / 1000 >= 2 && key / 1000 <= 4) && item.value.empty())
                return false;
            break;
        }
    }
    return true;
}
