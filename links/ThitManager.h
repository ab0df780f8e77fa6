// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "geometry/ag_Atom.h"
#include "links/ThitList.h"
#include "vector/btypes.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QWidget;
class TliveLay;
class Tvector;
struct THitFacts;

// The kinds of query the hit manager tells apart.
enum ThitQueryKind : int32_t {
    kPointQuery = 0,
    kBoxQuery = 1,
    kAlongLineQuery = 2,
    kInsidePolygonQuery = 3,
    kCircleQuery = 4,
};

// What `ThitManager::Find` searches: -1000 .. -1 one project layer (its number negated), or one
// of these.
enum ThitSelector : int32_t {
    kSearchProjectAndBackgrounds = 0,
    kSearchLiveLayer = 1,
    kSearchProjectOnly = 2,
};

// The on-hit action codes of a layer, which rank the layers of one query.
enum TonHitAction : int32_t {
    kOnHitReport = 0,
    kOnHitDocument = 1,
    kOnHitDatabase = 2,
    kOnHitProgram = 3,
    kOnHitAccessForm = 4,
    kOnHitSimpleProgram = 5,
};

// The on-hit action of a layer from its "on hit" (lower-cased) and "use access form" values.
int32_t OnHitActionCode(const std::string& onHit, const std::string& useAccessForm);

// A drawing object as the geometry relations take it: one chain per part, a part ending after
// each vertex whose pen-up bit is set (unless it is the last).
class TgobConvert {
public:
    explicit TgobConvert(const gobRec& object);
    TgobConvert(const TgobConvert&) = delete;
    TgobConvert& operator=(const TgobConvert&) = delete;

    // The atom over the parts; the converter must outlive it.
    Tatom& Atom() { return m_atom; }

    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    // 2 a line, 6 a polygon, 1 a point symbol, 0 any other kind.
    int32_t atomType = 0;
    std::string id;
    std::string name;
    TpolyXyValues parts;

private:
    Tatom m_atom;
};

// The classification of a query from its corners: a point while the drag stays under 3 pixels
// in both directions (the second corner then equals the first), else a box with ordered corners.
int32_t ClassifyQuery(double& x1, double& y1, double& x2, double& y2, double metresPerPixel);

// Finds the drawing objects a map query touches - a click with its search radius, a dragged box,
// or a drawn line or polygon - in the project's layers and backgrounds, the live layer or one
// layer, and collects them in a hit list. The map frame owns one for its whole life.
class ThitManager {
public:
    ThitManager();
    ~ThitManager();
    ThitManager(const ThitManager&) = delete;
    ThitManager& operator=(const ThitManager&) = delete;

    void SetLiveLayer(TliveLay* layer) { live = layer; }
    // A new query: the level back to 0; with an outside link that records hits, "hitlist.dra"
    // in the temporary folder is begun.
    void StartQuery();
    void EndQuery();

    bool Find(bool add, bool ascending, double x1, double y1, double x2, double y2, double metresPerPixel,
              const gobRec* query, int32_t selector, ThitList& list, bool keepBox);
    bool FindInProject(bool add, bool ascending, const gobRec* query, double x1, double y1, double x2,
                       double y2, double metresPerPixel);
    bool FindInLiveLayer(bool add, bool ascending, ThitList& list, const gobRec* query, double x1, double y1,
                         double x2, double y2, double metresPerPixel);
    // Shows the live layer's selection manager and has the live layer repainted.
    void ShowSelection();
    // The search radius in metres from the option section's "range" and "units".
    double HitRange(const std::string& settingsFile, double metresPerPixel) const;
    // Reads the object of hit `index` of the manager's list into the work object.
    bool LoadHitObject(size_t index);
    // Reads the object of the hit into the work object.
    bool LoadHit(const ThitRec& hit);

    // What happens with the hits of a query (the highest-ranked layer's action, run once): a
    // note under the click opens; with an outside link in use its hook gets the hits; with live
    // fields on, live hits show their records; otherwise the action of the level runs. True only
    // when a record page reports a change. The level is back to 0 after the hook or an action.
    bool DoOnHit();
    // The actions, each on the manager's hit list.
    void ShowHitReport();
    bool EditHitRecords();
    bool EditLiveHitRecords();
    void OpenHitDocument();
    void RunHitProgram();
    void RunSimpleProgram();
    void OpenHitNote();
    // The report's text for the current hits (each object loaded).
    std::string HitReport();
    // "hit.txt" of the temporary folder with a block per hit and the items given; false when it
    // could not be written.
    bool WriteHitFile(const std::string& path, const std::vector<std::string>& items);
    // The external link's hit file: an export file of the objects recorded by the last query
    // ("hitlist.dra" of the temporary folder), object i taken as hit i, each with its hit's layer
    // name ("live" for a live-layer hit) and the items the link reports. False when the
    // recording cannot be read or the file cannot be written.
    bool WriteHitExport(const std::string& path, bool label, bool area, bool length, bool style,
                        bool geometry);
    // The index of the first hit whose layer runs the action of the level (the hits of lower
    // layers found before it do not name what runs); the first hit when none does.
    size_t FirstHitOfLevel() const;
    // The facts of hit `index` (its object loaded), with its layer's style name.
    THitFacts HitFacts(size_t index);
    // The project file a hit's layer belongs to (the project or one of its backgrounds) and the
    // layer's section there; false for a hit without a layer.
    bool HitLayer(const ThitRec& hit, std::string& project, std::string& section) const;

    int32_t level = 0;
    bool recording = false;
    int32_t queryKind = kPointQuery;
    std::string currentFile;
    std::string hitFile;
    std::string optionSection = "Data query";
    std::string layerSection;
    TliveLay* live = nullptr;
    std::vector<std::string> accessIds;
    gobRecPtr workObject;
    ThitList hits;
    // The project that is searched (the map frame's working copy).
    std::string projectFile;
    int32_t clickX = 0, clickY = 0;
    int32_t panelWidth = 0, panelHeight = 0;
    bool clearFirst = true;
    bool addToSelection = false;
    // The map panel's search-circle radius in pixels, set by each search; nil: no panel.
    int* panelSearchRadius = nullptr;
    // Whether the next query writes its hits to "hitlist.dra": asked by `StartQuery`.
    std::function<bool()> recordsHits;
    // Called when the live layer's selection holds what a live search found and the
    // object-and-data linker wants to show it.
    std::function<void(int32_t position)> showInLinker;
    std::function<void(ThitManager&)> onHitHook;
    std::function<void(int32_t)> beforeActionHook;
    // The map frame's part in the actions: the dialog the map panel points to while it is open
    // (nil: none), holding the map still while a table editor is open, and the live layer's
    // changed hook.
    std::function<void(QWidget*)> setHitDialog;
    std::function<void(bool)> holdMap;
    std::function<void()> liveLayerChanged;

private:
    struct Query;
    void SearchProjectFile(Query& query, const std::string& project, int32_t background);
    void SearchLayer(Query& query, const class TmyIniFile& project, const std::string& projectPath,
                     int32_t layerNumber, int32_t background);
    void SearchFile(Query& query, const std::string& file, int32_t fileType, int32_t fileIndex,
                    const class TmyIniFile* project, int32_t layerNumber, int32_t action, int32_t background);
    bool Passes(Query& query, gobRec& object);
    void AddHit(Query& query, const gobRec& object, int32_t position, int32_t fileIndex, int32_t layerNumber,
                int32_t action, int32_t background);
    void AddQuarrybookHit(Query& query, int32_t fileIndex, int32_t layerNumber, int32_t action);

    std::unique_ptr<Tvector> m_recorder;
    bool m_ascending = true;
};

// Two hit records denote one object: same source, position, layer, file entry and background.
bool SameHitObject(const ThitRec& a, const ThitRec& b);
