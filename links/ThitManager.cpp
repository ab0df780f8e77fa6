// SPDX-License-Identifier: GPL-3.0-or-later
#include "links/ThitManager.h"

#include "base/NumberFormat.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nDefault.h"
#include "base/nDefault_paths.h"
#include "base/nTypes.h"
#include "base/nUtils.h"
#include "data/nIniFile.h"
#include "geometry/ag_Interact.h"
#include "live/TliveLay.h"
#include "live/nDlgSelect.h"
#include "render/ProjectFile.h"
#include "render/au_ScreenHit.h"
#include "render/dPaint.h"
#include "render/nDrawQBB.h"
#include "vector/bPoly.h"
#include "vector/nHit.h"
#include "vector/nVector.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <unordered_set>

namespace {

// Runs a map query against drawing files and gathers the objects it touches in a hit list, then
// reads a chosen hit back for later use. A search turns the click, box or drawn shape into one
// query record, which passes down from project to layer to file to object; the geometry test
// decides and the add step stores. The highest action rank found so far is kept in `level` across
// searches, so `StartQuery` must come before a fresh query and `EndQuery` after it closes the
// recording. `layerSection`, `currentFile` and the Quarrybook painter's last hit are shared state
// that later steps read back.
constexpr uint8_t kPenUp = 0x80;
// A drag shorter than this many pixels in both directions is a click.
constexpr double kClickPixels = 3;
// A point query whose radius exceeds this many pixels becomes a circle.
constexpr double kCircleAbovePixels = 3.5;
// Vertices stand 4 degrees apart, so 90 steps make the full turn and the 91st falls on the first,
// which closes the ring.
constexpr int kCircleVertices = 91;
constexpr double kYardMetres = 0.914401828;
// Stands in as the upper scale limit when a layer has no "drop out" value or has 0 there.
constexpr double kNoDropOut = 1000000000;
// Bounds the selectors that mean one layer: -1000 to -1 name layers 1000 to 1.
constexpr int32_t kLowestLayerSelector = -1000;
// The main window's command that repaints the live layer with its selection.
constexpr int32_t kLiveSelectionRepaint = 8637;

// These layers take a table name and column names, which have to be given to the reader before it
// opens the file.
bool IsTableLayer(int32_t fileType) {
    return fileType == FileTypeDbase || fileType == FileTypeAccess || fileType == FileTypeExcel;
}

Real48 R48(double value) {
    return Real48(value);
}

// The object's first vertex; false without one.
bool FirstVertex(const gobRec& object, double& x, double& y) {
    if (!object.first)
        return false;
    x = object.first->x.ToDouble();
    y = object.first->y.ToDouble();
    return true;
}

// A point on an edge counts as outside. The corners must be ordered (x1 below x2, y1 below y2), or
// no point passes.
bool StrictlyInside(double x, double y, double x1, double y1, double x2, double y2) {
    return x1 < x && x < x2 && y1 < y && y < y2;
}

// The box as a closed polygon object, for the edge tests against it.
gobRecPtr BoxPolygon(double x1, double y1, double x2, double y2) {
    // Five vertices give four edges: the last repeats the first, so the edge test also sees the
    // side that closes the box.
    gobRecPtr box = NewObjectRecord();
    box->kind = ObjectPolygon;
    AddObjectNode(box.get(), R48(x1), R48(y1));
    AddObjectNode(box.get(), R48(x1), R48(y2));
    AddObjectNode(box.get(), R48(x2), R48(y2));
    AddObjectNode(box.get(), R48(x2), R48(y1));
    AddObjectNode(box.get(), R48(x1), R48(y1));
    RecalcObjectExtents(box.get());
    return box;
}

// Some vertex of the object lies strictly inside the box.
bool VertexInBox(const gobRec& object, double x1, double y1, double x2, double y2) {
    for (const gobNodeRec* node = object.first.get(); node; node = node->next.get())
        if (StrictlyInside(node->x.ToDouble(), node->y.ToDouble(), x1, y1, x2, y2))
            return true;
    return false;
}

// Two opposite corners are enough, since the whole object lies between its lower-left and
// upper-right extents.
bool ExtentsInBox(const gobRec& object, double x1, double y1, double x2, double y2) {
    return StrictlyInside(object.xmin.ToDouble(), object.ymin.ToDouble(), x1, y1, x2, y2) &&
           StrictlyInside(object.xmax.ToDouble(), object.ymax.ToDouble(), x1, y1, x2, y2);
}

// Unlike `StrictlyInside`, the comparisons include equality, so boxes that merely touch still
// meet. `Passes` uses this as a cheap rejection before the vertex and edge tests.
bool ExtentsMeet(const gobRec& object, double x1, double y1, double x2, double y2) {
    return object.xmin.ToDouble() <= x2 && object.xmax.ToDouble() >= x1 && object.ymin.ToDouble() <= y2 &&
           object.ymax.ToDouble() >= y1;
}

std::string CutId(const std::string& id) {
    return id.substr(0, kHitIdLength);
}

} // namespace

// The number returned is also a rank: `SearchLayer` compares it with `level`, so a larger code
// wins over a smaller one. `onHit` is lower-cased here, while `useAccessForm` is compared as
// given. An unknown or empty word falls to the report, the lowest rank.
int32_t OnHitActionCode(const std::string& onHit, const std::string& useAccessForm) {
    const std::string word = LowerText(onHit);
    if (word == "document")
        return kOnHitDocument;
    if (word == "database")
        return useAccessForm == "yes" ? kOnHitAccessForm : kOnHitDatabase;
    if (word == "program")
        return kOnHitProgram;
    if (word == "simple program")
        return kOnHitSimpleProgram;
    return kOnHitReport;
}

// Copies the vertices into plain double chains. For vertices A, B (pen up), C, D the parts become
// {A, B} and {C, D}. An object without vertices gives no parts.
TgobConvert::TgobConvert(const gobRec& object) {
    minX = object.xmin.ToDouble();
    minY = object.ymin.ToDouble();
    maxX = object.xmax.ToDouble();
    maxY = object.ymax.ToDouble();
    switch (object.kind) {
    case ObjectLine:
        atomType = 2;
        break;
    case ObjectPolygon:
        atomType = 6;
        break;
    case ObjectPoint:
        atomType = 1;
        break;
    default:
        atomType = 0;
        break;
    }
    id = GetObjectString(object.id);
    name = GetObjectString(object.name);
    Txyvalues part;
    for (const gobNodeRec* node = object.first.get(); node; node = node->next.get()) {
        part.push_back({node->x.ToDouble(), node->y.ToDouble()});
        if ((node->flag & kPenUp) != 0 && node->next) {
            // The chain is moved out, so `clear` brings `part` back to a known empty state before
            // the next vertex is added.
            parts.push_back(std::move(part));
            part.clear();
        }
    }
    if (!part.empty())
        parts.push_back(std::move(part));
    // The atom is handed the address of the member `parts`, which is why this comes after the last
    // chain is in and why the class can't be copied.
    m_atom.SetParts(&parts);
}

// The limit is in ground units: at 2 metres per pixel it is 6 metres, so a drag of 5 by 5 is a
// click and one of 6 by 1 is a box. Both differences must be under the limit. The corners are
// changed in place, and the box tests rely on the order made here.
int32_t ClassifyQuery(double& x1, double& y1, double& x2, double& y2, double metresPerPixel) {
    const double limit = kClickPixels * metresPerPixel;
    if (std::fabs(x1 - x2) < limit && std::fabs(y1 - y2) < limit) {
        x2 = x1;
        y2 = y1;
        return kPointQuery;
    }
    if (x1 > x2)
        std::swap(x1, x2);
    if (y1 > y2)
        std::swap(y1, y2);
    return kBoxQuery;
}

// For the live layer the position settles it, as there is just one live drawing. Elsewhere the
// same position can occur in several files, so layer, file entry and background must agree too.
bool SameHitObject(const ThitRec& a, const ThitRec& b) {
    if (a.position != b.position || a.source != b.source)
        return false;
    if (a.source == 0)
        return true;
    return a.layer == b.layer && a.fileIndex == b.fileIndex && a.background == b.background;
}

// One run of `Find`: the query's shape, its radius, its options and what it has found.
struct ThitManager::Query {
    int32_t kind = kPointQuery;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    double metresPerPixel = 1;
    // The test radius and the margin of the read box.
    double radius = 0;
    double margin = 0;
    // Not owned: points to the caller's drawn shape or to `circle` below, and stays null for point
    // and box queries.
    const gobRec* shape = nullptr;
    gobRecPtr circle;
    // Built from `shape` by `SearchFile` for the reading of one file and dropped after it; the
    // distance and containment tests in `Passes` depend on it.
    std::unique_ptr<TgobConvert> shapeAtom;
    bool fullyContained = false;
    bool firstOnly = false;
    // Set when one layer is asked for by number: its "hit-able" setting is then not consulted.
    bool forced = false;
    // Raised once a hit is enough; the loops over backgrounds, layers, files and objects all watch
    // it.
    bool stop = false;
    // True for hits that carry their ground box (source 0), false for those that carry layer, file
    // entry and background.
    bool keepBox = false;
    int32_t selector = 0;
    ThitList* list = nullptr;
    std::unordered_set<std::string> idFilter;
};

ThitManager::ThitManager() : workObject(NewObjectRecord()) {}

// Empties the live layer's selection as well, so the layer must still exist here or `live` must be
// null.
ThitManager::~ThitManager() {
    hits.clear();
    if (live)
        live->selection.clear();
}

void ThitManager::StartQuery() {
    level = 0;
    // The callback may be unset, so it is tested before it is called. If the recording file can't
    // be created, the query goes on without a recording.
    recording = recordsHits && recordsHits();
    if (recording) {
        m_recorder = std::make_unique<Tvector>();
        if (!m_recorder->CreateFile(TempFolder() + "hitlist.dra")) {
            m_recorder.reset();
            recording = false;
        }
    }
}

void ThitManager::EndQuery() {
    if (recording && m_recorder)
        m_recorder->Close();
    m_recorder.reset();
    recording = false;
}

void ThitManager::ShowSelection() {
    if (live)
        ShowSelectionManager(*live, -1);
    PostCommand(kLiveSelectionRepaint, 1);
}

// Gives metres. With 2.5 metres per pixel, "4" in pixels is 10, "2" in kilometres is 2000, and "1"
// in miles is 1760 yards, about 1609.35. A unit that isn't recognised leaves the number as metres.
double ThitManager::HitRange(const std::string& settingsFile, double metresPerPixel) const {
    std::string rangeText;
    IniTextOr(settingsFile, optionSection, "range", rangeText, "4");
    double range = 4;
    // The word "none" keeps the preset 4, while text that isn't a number gives 0.
    if (rangeText != "none" && !ParseReal(rangeText, range))
        range = 0;
    std::string units;
    IniLowerOr(settingsFile, optionSection, "units", units, "pixels");
    if (units == "none" || units == "pixels")
        return range * metresPerPixel;
    if (units == "kilometres")
        return range * 1000;
    if (units == "yards")
        return range * kYardMetres;
    if (units == "miles")
        return range * 1760 * kYardMetres;
    return range;
}

// Reads its options from whatever `optionSection` holds, so that has to name the project's query
// section at this point; `FindInLiveLayer` puts it back for this reason.
bool ThitManager::FindInProject(bool add, bool ascending, const gobRec* query, double x1, double y1,
                                double x2, double y2, double metresPerPixel) {
    return Find(add, ascending, x1, y1, x2, y2, metresPerPixel, query, kSearchProjectAndBackgrounds, hits,
                false);
}

// `optionSection` is switched only around the search, because `Find` and `HitRange` choose their
// settings file and section by it.
bool ThitManager::FindInLiveLayer(bool add, bool ascending, ThitList& list, const gobRec* query, double x1,
                                  double y1, double x2, double y2, double metresPerPixel) {
    optionSection = "Select";
    const bool found =
        Find(add, ascending, x1, y1, x2, y2, metresPerPixel, query, kSearchLiveLayer, list, true);
    optionSection = "Data query";
    if (found && live && showInLinker && !list.empty()) {
        // The linker shows one object, so the list is cut to its first entry before the position
        // is passed on.
        list.resize(1);
        showInLinker(list.front().position);
    }
    return found;
}

// Sets up the query, then searches by selector. The result tells whether the list holds anything
// at the end, not whether this search added something: with `add`, older entries make it true, and
// clicking the sole entry again removes it and gives false.
bool ThitManager::Find(bool add, bool ascending, double x1, double y1, double x2, double y2,
                       double metresPerPixel, const gobRec* query, int32_t selector, ThitList& list,
                       bool keepBox) {
    Query run;
    m_ascending = ascending;
    // The scale is a divisor further down, so zero or a negative value is replaced by 1.
    run.metresPerPixel = metresPerPixel > 0 ? metresPerPixel : 1;
    run.selector = selector;
    run.list = &list;
    run.keepBox = keepBox;
    // 1. Options: the live layer's from the main configuration file, the project's own else.
    const std::string optionsFile = optionSection == "Select" ? PathOfConfigFile() : projectFile;
    run.fullyContained = IniYesNo(optionsFile, optionSection, "fully contained", false);
    run.firstOnly = IniYesNo(optionsFile, optionSection, "find one object only", false);
    // 2. Clear.
    clearFirst = !add;
    if (!add)
        list.clear();
    // 3. Query kind and range. The range and units of both sections are read from the file the
    // section's options frame writes them to.
    const double range = HitRange(optionsFile, run.metresPerPixel);
    if (query) {
        int32_t kind = query->kind;
        if (kind == 0) {
            // A shape without a kind is judged by its ends: if the first and last vertex coincide
            // it is a polygon, otherwise a line.
            const bool closed = query->first && query->last && query->first->x == query->last->x &&
                                query->first->y == query->last->y;
            kind = closed ? ObjectPolygon : ObjectLine;
        }
        run.kind = kind == ObjectLine ? kAlongLineQuery : kInsidePolygonQuery;
        run.shape = query;
        run.x1 = query->xmin.ToDouble();
        run.y1 = query->ymin.ToDouble();
        run.x2 = query->xmax.ToDouble();
        run.y2 = query->ymax.ToDouble();
        run.radius = range;
        run.margin = range;
    } else {
        run.x1 = x1;
        run.y1 = y1;
        run.x2 = x2;
        run.y2 = y2;
        run.kind = ClassifyQuery(run.x1, run.y1, run.x2, run.y2, run.metresPerPixel);
        if (run.kind == kPointQuery) {
            // A search of one numbered layer uses a fixed 3 pixels, which stays below the circle
            // limit, so it remains a point query. Other searches take the range from the options:
            // 4 pixels at 2 metres per pixel is 8 metres, above the limit, and so becomes a
            // circle.
            double radius = selector < 0 ? kClickPixels * run.metresPerPixel : range;
            run.margin = radius;
            if (panelSearchRadius)
                *panelSearchRadius = static_cast<int>(std::lround(radius / run.metresPerPixel));
            if (radius / run.metresPerPixel > kCircleAbovePixels) {
                run.kind = kCircleQuery;
                run.circle = NewObjectRecord();
                run.circle->kind = ObjectPolygon;
                for (int i = 0; i < kCircleVertices; ++i) {
                    // Sine for x and cosine for y start the ring due north and run it clockwise.
                    const double angle = 4.0 * i * std::numbers::pi / 180.0;
                    AddObjectNodeKeepingExtents(run.circle.get(), 0, R48(run.x1 + radius * std::sin(angle)),
                                                R48(run.y1 + radius * std::cos(angle)));
                }
                RecalcObjectExtents(run.circle.get());
                run.shape = run.circle.get();
                // The ring already contains the search distance, so a radius kept here would count
                // it twice. `margin` keeps the full value, because the read box is still built
                // around the centre.
                radius = 0;
            }
            run.radius = radius;
        }
    }
    // 4. What is searched.
    if (selector >= kLowestLayerSelector && selector <= -1) {
        // Selector -7 searches layer 7 of the project itself and stops at the first object found.
        run.forced = true;
        run.firstOnly = true;
        const TmyIniFile project(projectFile);
        SearchLayer(run, project, projectFile, -selector, 0);
    } else if (selector == kSearchProjectAndBackgrounds || selector == kSearchProjectOnly) {
        // Backgrounds come before the project. With "find one object only" a background hit
        // therefore ends the search, and a high-ranked action found there shuts out lower-ranked
        // project layers.
        if (selector == kSearchProjectAndBackgrounds) {
            const TmyIniFile project(projectFile);
            const int32_t backgrounds = ProjectColourOr(project, "map", "backgrounds", 0);
            for (int32_t n = 1; n <= backgrounds && !run.stop; ++n) {
                const std::string section = "map-background " + std::to_string(n);
                const std::string file = ProjectText(project, section, "filename");
                if (file == "none" || file.empty())
                    continue;
                SearchProjectFile(run, ProjectLocationOf(projectFile, file), n);
            }
        }
        if (!run.stop)
            SearchProjectFile(run, projectFile, 0);
    } else if (selector == kSearchLiveLayer && live) {
        // The live drawing has no project section, so the name left by an earlier layer is
        // removed. It is searched with action 0.
        layerSection.clear();
        SearchFile(run, live->LiveDrawing(), FileTypeDrawing, 0, nullptr, 0, 0, 0);
    }
    return !list.empty();
}

// The order matters when one object is enough: with 5 layers, ascending runs 1 to 5 and descending
// 5 to 1, and the first layer with a hit wins. A project file that isn't there is passed over.
void ThitManager::SearchProjectFile(Query& query, const std::string& project, int32_t background) {
    if (!FileIsThere(project))
        return;
    const TmyIniFile file(project);
    const int32_t layers = ProjectColourOr(file, "map", "layers", 0);
    for (int32_t i = 0; i < layers && !query.stop; ++i)
        SearchLayer(query, file, project, m_ascending ? i + 1 : layers - i, background);
}

// Decides whether a layer takes part, then hands its files on one by one. The query record is
// shared by all layers, so the id filter is emptied and filled anew here.
void ThitManager::SearchLayer(Query& query, const TmyIniFile& project, const std::string& projectPath,
                              int32_t layerNumber, int32_t background) {
    layerSection = "Map-layer " + std::to_string(layerNumber);
    const std::string& section = layerSection;
    // 1. The id filter.
    query.idFilter.clear();
    // The list is comma-separated, with optional quotes: `"A1", b2` gives a1 and b2. An absent
    // list, or one with nothing but blanks and commas, leaves the filter empty, which lets every
    // id through.
    if (const auto ids = ProjectValue(project, section, "filtered ids"); ids && !ids->empty()) {
        std::string list = *ids;
        while (!list.empty()) {
            std::string id = BasicTrimBlanks(SplitFirstComma(list));
            if (id.size() >= 2 && id.front() == '"' && id.back() == '"')
                id = id.substr(1, id.size() - 2);
            if (!id.empty())
                query.idFilter.insert(LowerText(id));
        }
    }
    // 2. Hidden layers and layers out of their scale range are passed over.
    const double scale = PixelsPerMM() * query.metresPerPixel * 1000;
    // The scale is the map's denominator: 4 pixels per millimetre at 2.5 metres per pixel is 4 *
    // 2.5 * 1000 = 10000. Both limits are exclusive, so a layer with "drop in" 10000 isn't
    // searched at exactly that scale.
    if (ProjectYesNo(project, section, "hidden", false))
        return;
    const double dropIn = ProjectDoubleOr(project, section, "drop in", 0);
    double dropOut = ProjectDoubleOr(project, section, "drop out", kNoDropOut);
    if (dropOut == 0)
        dropOut = kNoDropOut;
    if (!(dropIn < scale && scale < dropOut))
        return;
    // 3. The layer's scale-dependent keys for the rest of its reads.
    SelectAlternate(project, section, scale);
    // The destructor clears the alternate keys on every way out of the method, including the early
    // returns below, so they don't carry over to the next layer's reads.
    struct ClearPrefix {
        ~ClearPrefix() { ClearAlternate(); }
    } clearPrefix;
    // 4. The file type, and whether clicks may find the layer's objects.
    const int32_t fileType = FileTypeOf(ProjectPrefixedText(project, section, "file type"));
    if (!query.forced && LowerText(ProjectPrefixedText(project, section, "hit-able")) != "yes")
        return;
    // 5. Only what the vector front reads, and data-library layers.
    if (fileType != FileTypeQuarrybook && !IsVectorFileType(fileType))
        return;
    int32_t action = 0;
    // A search by layer number leaves the action at 0 and so doesn't rank its hits.
    if (query.selector >= 0)
        action = OnHitActionCode(ProjectText(project, section, "on hit"),
                                 ProjectText(project, section, "use access form"));
    // 6. A layer whose action ranks below a hit already found is not searched.
    if (action < level)
        return;
    // The count is held to the highest "file N" key present: a section that states 500 files but
    // ends at "file 3" is looped 3 times. Gaps in the numbering are skipped inside the loop.
    const int32_t files = std::min(ProjectColourOr(project, section, "files", 0),
                                   HighestNumberedKey(project, section, "file "));
    for (int32_t f = 1; f <= files && !query.stop; ++f) {
        bool found = false;
        const std::string file = LayerFileName(project, projectPath, section, f, found);
        if (!found)
            continue;
        SearchFile(query, file, fileType, f, &project, layerNumber, action, background);
    }
}

// `project` is null for the live drawing, which has no layer section to read table settings from.
// A file that is missing or can't be opened adds nothing.
void ThitManager::SearchFile(Query& query, const std::string& file, int32_t fileType, int32_t fileIndex,
                             const TmyIniFile* project, int32_t layerNumber, int32_t action,
                             int32_t background) {
    if (!FileIsThere(file))
        return;
    // Set before the file types part ways, because `LoadHit` later reports this name as the file
    // of a Quarrybook hit.
    currentFile = file;
    if (fileType == FileTypeQuarrybook) {
        // The painter's hit areas of its last drawing answer a circle query under the click.
        TDrawQBB& painter = QuarrybookPainter();
        // The test works in screen pixels, so `clickX` and `clickY` must hold the click before the
        // search. Other query kinds find nothing in these layers.
        if (query.kind == kCircleQuery && painter.hitAble && painter.HitTest(clickX, clickY))
            AddQuarrybookHit(query, fileIndex, layerNumber, action);
        return;
    }
    Tvector reader;
    if (project && IsTableLayer(fileType)) {
        reader.tableName = ProjectText(*project, layerSection, "table");
        reader.idColumnName = ProjectText(*project, layerSection, "data layer link");
        reader.xColumnName = ProjectText(*project, layerSection, "data layer x col");
        reader.yColumnName = ProjectText(*project, layerSection, "data layer y col");
    }
    if (!reader.Open(file))
        return;
    if (query.shape) {
        query.shapeAtom = std::make_unique<TgobConvert>(*query.shape);
    }
    gobRecPtr object = NewObjectRecord();
    // The box is widened by the search distance so that an object beside the click or the drawn
    // line is still read and can be measured exactly in `Passes`.
    const double x1 = query.x1 - query.margin, y1 = query.y1 - query.margin;
    const double x2 = query.x2 + query.margin, y2 = query.y2 + query.margin;
    while (!query.stop && reader.ReadObjectInBox(object.get(), x1, y1, x2, y2)) {
        // Both sides are lower-cased, so ids match regardless of case.
        if (!query.idFilter.empty() && query.idFilter.count(LowerText(GetObjectString(object->id))) == 0)
            continue;
        if (Passes(query, *object))
            AddHit(query, *object, static_cast<int32_t>(reader.position), fileIndex, layerNumber, action,
                   background);
    }
    reader.Close();
    query.shapeAtom.reset();
}

// The exact test, chosen by query kind and then by object kind. Texts and notes are treated like
// point symbols and judged by their first vertex; without one they can't be hit. Any further
// object kind is refused.
bool ThitManager::Passes(Query& query, gobRec& object) {
    const int kind = object.kind;
    const bool polygon = kind == ObjectPolygon;
    const bool line = kind == ObjectLine;
    const bool pointLike = kind == ObjectPoint || kind == ObjectText || kind == ObjectNote;
    if (!polygon && !line && !pointLike)
        return false;
    const double r = query.radius;
    double vx = 0, vy = 0;
    if (pointLike && !FirstVertex(object, vx, vy))
        return false;
    switch (query.kind) {
    case kPointQuery:
        // A polygon must contain the click itself; the radius widens the target for lines and
        // points only.
        if (polygon)
            return PointInObject(&object, query.x1, query.y1);
        if (line)
            return HitObjectOutline(&object, query.x1, query.y1, r);
        // Both corners equal the click here, so this is a square of side 2r around it, not a disc.
        return StrictlyInside(vx, vy, query.x1 - r, query.y1 - r, query.x2 + r, query.y2 + r);
    case kBoxQuery: {
        if (pointLike)
            return StrictlyInside(vx, vy, query.x1, query.y1, query.x2, query.y2);
        if (query.fullyContained)
            return ExtentsInBox(object, query.x1, query.y1, query.x2, query.y2);
        if (!ExtentsMeet(object, query.x1, query.y1, query.x2, query.y2))
            return false;
        if (VertexInBox(object, query.x1, query.y1, query.x2, query.y2))
            return true;
        const gobRecPtr box = BoxPolygon(query.x1, query.y1, query.x2, query.y2);
        // Catches a line or polygon side that passes through the box without leaving a vertex in
        // it. When this fails too, the box lies entirely inside or entirely outside a polygon, so
        // testing its centre is enough.
        if (ObjectEdgesCross(&object, box.get()))
            return true;
        // A box wholly inside a polygon meets it too.
        return polygon && PointInObject(&object, (query.x1 + query.x2) / 2, (query.y1 + query.y2) / 2);
    }
    case kAlongLineQuery: {
        // A line has to cross the drawn line; the range isn't applied to it, as it is to points
        // and polygons below.
        if (line)
            return ObjectEdgesCross(&object, query.shape);
        if (pointLike)
            return HitObjectOutline(query.shape, vx, vy, r);
        TgobConvert candidate(object);
        Tinteract relation;
        // A is the drawn shape and B the object from the file; the containment results further
        // down depend on this order.
        relation.SetA(&query.shapeAtom->Atom());
        relation.SetB(&candidate.Atom());
        relation.Compute();
        return relation.Distance <= r;
    }
    case kInsidePolygonQuery:
    case kCircleQuery: {
        // Points must lie inside the shape itself, whatever the range.
        if (pointLike)
            return PointInObject(query.shape, vx, vy);
        if (line) {
            if (query.fullyContained)
                return ObjectInsideObject(&object, query.shape);
            return ObjectsOverlap(&object, query.shape);
        }
        TgobConvert candidate(object);
        Tinteract relation;
        relation.SetA(&query.shapeAtom->Atom());
        relation.SetB(&candidate.Atom());
        relation.Compute();
        if (query.fullyContained)
            return relation.BinsideA;
        // Three ways to touch: the polygon lies in the shape, the shape lies in the polygon, or
        // they come within r. For a circle r is 0, so the third means contact; for a drawn polygon
        // r is the range, so a neighbour just outside counts as well.
        return relation.BinsideA || relation.AinsideB || relation.Distance <= r;
    }
    default:
        return false;
    }
}

// Adds the object or, if the list already holds it, removes it, so that repeating a click with
// `add` toggles a selection.
void ThitManager::AddHit(Query& query, const gobRec& object, int32_t position, int32_t fileIndex,
                         int32_t layerNumber, int32_t action, int32_t background) {
    query.stop = query.firstOnly;
    // An equal rank is accepted, so layers sharing one action gather their hits together.
    if (action < level)
        return;
    ThitRec hit;
    hit.position = position;
    hit.action = action;
    hit.kind = object.kind;
    hit.id = CutId(GetObjectString(object.id));
    if (query.keepBox) {
        hit.source = 0;
        hit.minX = object.xmin.ToDouble();
        hit.minY = object.ymin.ToDouble();
        hit.maxX = object.xmax.ToDouble();
        hit.maxY = object.ymax.ToDouble();
        hit.boxValid = 1;
        hit.selected = 1;
    } else {
        hit.source = 1;
        hit.layer = layerNumber;
        hit.fileIndex = fileIndex;
        hit.background = background;
    }
    ThitList& list = *query.list;
    const auto same =
        std::find_if(list.begin(), list.end(), [&](const ThitRec& each) { return SameHitObject(each, hit); });
    if (same != list.end()) {
        // A second hit on an object takes it out of the list.
        list.erase(same);
        return;
    }
    // Raised only when a hit is really added; from then on `SearchLayer` skips layers of lower
    // rank.
    level = std::max(level, action);
    list.push_back(std::move(hit));
    if (recording && m_recorder) {
        gobRecPtr copy = CloneObject(&object);
        m_recorder->WriteObject(copy.get());
    }
}

// Follows the same rank and toggle rules as `AddHit`, but takes its facts from the area the
// painter's `HitTest` has just found, so it must run right after that test.
void ThitManager::AddQuarrybookHit(Query& query, int32_t fileIndex, int32_t layerNumber, int32_t action) {
    query.stop = query.firstOnly;
    if (action < level)
        return;
    const TDrawQBB& painter = QuarrybookPainter();
    const TpolyRec* area = painter.HitArea();
    if (!area)
        return;
    ThitRec hit;
    // An index among the painter's hit areas, not a file position, which is what source 2 tells
    // `LoadHit`.
    hit.position = painter.hitIndex;
    hit.action = action;
    hit.kind = area->kind == 6 ? ObjectPolygon : area->kind == 2 ? ObjectLine : ObjectPoint;
    hit.id = CutId(area->idText);
    hit.source = 2;
    hit.layer = layerNumber;
    hit.fileIndex = fileIndex;
    ThitList& list = *query.list;
    const auto same =
        std::find_if(list.begin(), list.end(), [&](const ThitRec& each) { return SameHitObject(each, hit); });
    if (same != list.end()) {
        list.erase(same);
        return;
    }
    level = std::max(level, action);
    list.push_back(std::move(hit));
}

bool ThitManager::LoadHitObject(size_t index) {
    if (index >= hits.size())
        return false;
    return LoadHit(hits[index]);
}

// Finds the file again from the numbers in the hit, seeks to the stored position and reads the
// object. The work object is reset first and is shared, so its content lasts until the next load.
// `hitFile` changes only when the load succeeds.
bool ThitManager::LoadHit(const ThitRec& hit) {
    ResetObjectRecord(workObject.get());
    std::string file;
    std::string section;
    if (hit.source == 2) {
        // A data-library hit is an index of the painter's hit areas, not a place in the file:
        // the object is made from the area that was hit.
        const TDrawQBB& painter = QuarrybookPainter();
        // The painter remembers one hit, so an older Quarrybook hit can't be rebuilt once another
        // area has been hit.
        if (painter.hitIndex != hit.position)
            return false;
        const TpolyRec* area = painter.HitArea();
        if (!area)
            return false;
        workObject->kind = static_cast<uint8_t>(hit.kind);
        SetObjectString(workObject->id, area->idText);
        SetObjectString(workObject->name, area->caption);
        // Pixel rows grow downwards and ground y upwards, hence the minus. With the left at 1000,
        // the top at 5000 and 2 metres per pixel, pixel (10, 20) becomes (1020, 4960).
        const auto ground = [&](int px, int py) {
            AddObjectNodeKeepingExtents(workObject.get(), 0, R48(painter.leftX + px * painter.metresPerPixel),
                                        R48(painter.topY - py * painter.metresPerPixel));
        };
        if (area->points.empty())
            ground(area->pointX, area->pointY);
        for (const auto& point : area->points)
            ground(point.x, point.y);
        RecalcObjectExtents(workObject.get());
        hitFile = currentFile;
        return true;
    }
    if (hit.source == 0) {
        if (!live)
            return false;
        file = live->LiveDrawing();
    } else {
        std::string project = projectFile;
        // The hit holds just the background's number, so its path is looked up in the main project
        // and resolved from there, as in `Find`.
        if (hit.background > 0) {
            std::string stored;
            IniText(projectFile, "map-background " + std::to_string(hit.background), "filename", stored);
            project = ProjectLocationOf(projectFile, stored);
        }
        const TmyIniFile ini(project);
        section = "Map-layer " + std::to_string(hit.layer);
        bool found = false;
        file = LayerFileName(ini, project, section, hit.fileIndex, found);
        if (!found)
            return false;
        Tvector reader;
        const int32_t fileType = FileTypeOf(ProjectText(ini, section, "file type"));
        if (IsTableLayer(fileType)) {
            reader.tableName = ProjectText(ini, section, "table");
            reader.idColumnName = ProjectText(ini, section, "data layer link");
            reader.xColumnName = ProjectText(ini, section, "data layer x col");
            reader.yColumnName = ProjectText(ini, section, "data layer y col");
        }
        if (!reader.Open(file))
            return false;
        reader.Seek(hit.position);
        const bool read = reader.ReadObject(workObject.get());
        reader.Close();
        if (!read)
            return false;
        hitFile = file;
        // The layer's look-up may give the object another style.
        std::string choice;
        // Comes after the read because the look-up is keyed by the object's id. With "data" the
        // table is a file in the temporary folder named after the layer, such as "7.txt" for layer
        // 7.
        ProjectLowerOr(ini, section, "style choice", choice, "internal");
        std::string lookUp;
        if (choice == "look up")
            lookUp = ProjectLocationOf(project, ProjectText(ini, section, "look up"));
        else if (choice == "data")
            lookUp = TempFolder() + std::to_string(hit.layer) + ".txt";
        if (!lookUp.empty() && FileIsThere(lookUp)) {
            std::string value;
            IniTextOr(lookUp, "look up", GetObjectString(workObject->id), value, "");
            if (value.rfind("style", 0) == 0) {
                int32_t style = 0;
                // "style 12" gives 12 from the seventh character on. The `min` matters for a bare
                // "style": its 5 characters would make `substr(6)` throw, whereas now the text is
                // empty. If no number can be read, the object keeps its own style.
                if (ParseInteger(value.substr(std::min<size_t>(6, value.size())), style))
                    workObject->styleNumber = style;
            }
        }
        return true;
    }
    // Reached for live-layer hits alone, as the other sources have returned by now; these have no
    // project section and so no table names or style look-up.
    Tvector reader;
    if (!reader.Open(file))
        return false;
    reader.Seek(hit.position);
    const bool read = reader.ReadObject(workObject.get());
    reader.Close();
    if (read)
        hitFile = file;
    return read;
}
