// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "links/ThitList.h"
#include "live/LivePointList.h"
#include "vector/btypes.h"

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class QListWidget;
class QWidget;
class TMapPanel;
class Tinherit;
class TrubberData;
struct draFileRec;
namespace nDataRead {
class TdataRead;
}
namespace platform {
class DeviceContext;
struct CanvasRect;
} // namespace platform

// The live layer of a map frame: the one editable drawing over the map, an old-variant drawing
// file "KTlive<N>.dra" in the temporary folder (absent while the layer is empty), drawn through
// its own small project file "KTlive<N>.geo", with the live table (live/nLiveFields), named
// markers, the selection and a history file.
//
// The drawing is edited by appending only: a new or amended object is appended at the end, a
// superseded or deleted one keeps its bytes and gets the kind byte 0 (offset +1 of its record);
// the object count of the header (16 bits at offset 22) follows every change. Every change goes
// into the undo journal (live/nUndo). Positions are byte offsets of records; 0 to 23 (the file
// header) is never a record, and position 0 means "none".
//
// Each file operation opens the drawing, works and closes it before it returns, so no handle
// stays open between user actions. A missing drawing makes every read yield nothing.
//
// The map frame owns the live layer; the map panel and the parent project (the frame's working
// copy) are the frame's.
class TliveLay {
public:
    TliveLay();
    ~TliveLay();
    TliveLay(const TliveLay&) = delete;
    TliveLay& operator=(const TliveLay&) = delete;

    // Files.
    void SetNumber(int n);
    // Writes the live project; a live drawing left from before is moved to "recover.dra" of the
    // temporary-data folder and the layer starts empty; the history file is deleted.
    void WriteProjectFile(const std::string& path);
    // Takes the table reader (owned from now on; the previous one is closed and freed).
    void SetLiveTable(nDataRead::TdataRead* reader);
    nDataRead::TdataRead* LiveTable() const { return m_liveTable.get(); }
    // The data rules, read from "data rules.ini" in the program folder when the layer is made
    // (off without that file); they check every table the layer takes.
    Tinherit& Rules() const { return *m_rules; }
    bool RulesOn() const;

    // Tests.
    // The drawing file exists; an active rubber sheet is not content.
    bool HasContent() const;
    bool HasMarkers() const { return !markers.empty(); }
    bool HasFound() const;
    // The recounted number of objects (also written into the header); 0 without content.
    int ObjectCount() const;

    // View.
    void SetCentreX(double x);
    void SetCentreY(double y);
    void SetMetresPerPixel(double m);
    // Panel pixel (y down) of a ground point.
    void GroundToScreen(double x, double y, int& column, int& row) const;

    // Drawing onto the map panel's pictures; the overlays draw onto any canvas of the panel's
    // size.
    // A drawing asked for while one is under way (the drawing lets events run) is carried out
    // once that one ends.
    void Draw(bool force);
    void Redraw() { Draw(false); }
    void DrawMarkers(platform::DeviceContext& canvas);
    void DrawFound(platform::DeviceContext& canvas);
    void DrawSnapGrid(platform::DeviceContext& canvas);
    void DrawSelection(platform::DeviceContext& canvas);

    // Objects.
    // Writes the object at the end of the drawing. Kind 5: the edit begun by `BeginEditObject`;
    // 10: one object of a run (no undo entry of its own); anything else a new object.
    void WriteObject(gobRec* object, int kind);
    void AddObject(gobRec* object) { WriteObject(object, 0); }
    // The object at the position (nullptr when none is there); the position becomes the last
    // picked one.
    gobRecPtr ReadObjectAt(int64_t position);
    void RereadCurrent();
    void DeleteObjectAt(int64_t position);
    void BeginEditObject();
    // Deletes another record as part of the edit in progress (a line joined into the edited
    // one): the edit's commit takes it back in the same undo entry, a cancel restores it.
    void DeleteDuringEdit(int64_t position);
    int DeletedDuringEdit() const { return static_cast<int>(m_editDeleted.size()); }
    // The undo entry that ends the edit (type 5 written back, 2 deleted): the superseded record
    // with every record deleted during the edit.
    void RecordEditEntry(uint8_t editKind, int64_t savedLength, int16_t type);
    void CancelEdit();
    void Deselect();
    void CloseDeleteGroup();
    // A drawing-file record held between the calls of a caller's own pass: open for reading
    // (false without content) or for appending (the drawing made when missing), the next live
    // object (false at the end), and the close, which every pass ends with.
    bool OpenToRead();
    bool OpenToAppend();
    bool ReadNext(gobRec* object);
    void CloseFile();
    // Reads every live object in file order with its position; false when the drawing cannot be
    // read.
    bool ForEachObject(const std::function<void(const gobRec&, int64_t position)>& visit) const;

    void AddFile(const std::string& file);
    // The saves answer false when the file could not be written (the target then stays as it
    // was); `SaveToFile` also when no object was written.
    bool SaveToFile(const std::string& file);
    void AppendToFile(const std::string& file);
    bool WriteUnselected(const std::string& file);
    void Clear();
    // Takes back the last change; clears the layer when no object is left. When nothing can be
    // taken back it says so and changes nothing.
    void Undo();

    // Markers.
    void AddMarker(const std::string& name, std::string& given, double x, double y);
    void ClearMarkers();
    // False when there is no marker or the file could not be written.
    bool SaveMarkers(const std::string& file);
    void LoadMarkers(const std::string& file);
    int MarkerAt(const TliveList& points, double x, double y) const;

    // Whole objects (TliveLay_edit.cpp).
    //
    // Picking: the first live object in file order that the ground point hits, among the kinds
    // listed (none listed: every kind) and leaving out the record at `excluded`. Lines are hit
    // near a segment (mode 0 or 1), polygons by a point inside them (mode 0 or 2) or near an
    // edge (mode 1), points, texts and notes by their first vertex, arrows by either end, data
    // labels by a segment or their last vertex, all within the pick tolerance (pixels) times the
    // metres per pixel; the squares round vertices are open. A hit makes the object current;
    // no hit keeps the current object as it was.
    bool FindObjectAt(int mode, int64_t excluded, const std::vector<int>& kinds, double x, double y);
    bool PickAt(int mode, double x, double y);
    bool PickAnyAt(double x, double y);
    bool PickNoteAt(double x, double y);
    bool PickPolygonAt(int64_t excluded, double x, double y);
    // Cuts the live objects the cutter crosses (a line) or overlaps (a polygon): they are marked
    // deleted and their pieces appended, with new ids and records (or those the data rules give),
    // as one undo entry. A clip (`clip` with a polygon cutter) keeps only the pieces inside the
    // cutter and replaces the drawing with them, its undo entry a copy of the drawing before.
    // When nothing is hit, a closed cutter is added as a new polygon.
    void CutObjects(const gobRec& cutter, bool clip, bool deselect);
    // The two polygons at the positions become one (the union, two parts or one with an
    // island), appended with the first one's attributes; their records are joined by the data
    // rules (which may ask first) or summed. One undo entry; nothing changes when the join is
    // refused or cannot be made. The flag is not used.
    void JoinObjects(int64_t firstPosition, int64_t secondPosition, bool flag = false);
    // The whole layer moved by (x2 - x1, y2 - y1), or turned clockwise by the angle (radians)
    // about the centre; one snapshot in the undo journal each.
    void MoveBy(double x1, double y1, double x2, double y2);
    void Revolve(double angle, double centreX, double centreY);
    // The selected objects moved in place, or appended again unchanged; one snapshot each.
    // Nothing without a selection.
    void MoveSelectedGroup(double dx, double dy);
    void DuplicateSelectedGroup();
    // The object at the first position snapped to the one at the second within the distance from
    // (x1, y1) to (x2, y2): its vertices move onto the other's, the other receives the points it
    // touches; both are superseded by appended copies in one undo entry. "Snap not found" when
    // nothing is within reach.
    void SnapObject(int64_t firstPosition, int64_t secondPosition, double x1, double y1, double x2,
                    double y2);
    // A vertex of a polygon under edit that one other live polygon shares (same place, the same
    // neighbours in either order): mode 0 gives the neighbour's copy the opposite of the
    // vertex's corner flag, 1 deletes it from the neighbour, 2 (no edge test) sets its corner
    // flag. False, changing nothing, when two other polygons share the vertex or the edges do
    // not match; true when no polygon shares it.
    bool EditSharedVertex(int vertexIndex, const gobRec& object, int mode);
    bool ToggleSharedCorner(int vertexIndex, const gobRec& object);
    bool DeleteSharedVertex(int vertexIndex, const gobRec& object);
    void SetSharedCorner(const gobRec& object);

    // Selection from the address list of an action: mode 0 replaces, 1 appends, 2 removes.
    void ReadHitFile(const std::string& file, int mode);

    // History: a line of the time and the text appended to the history file; the log event
    // runs and the report window, when open, is refreshed.
    void Log(const std::string& text);
    // The floating window that closes (the report window) is forgotten.
    void ForgetWindow(const QWidget* window);

    // Report by style (TliveLay_report.cpp): lines, polygons and points counted per style
    // number, with their total length and area, as the comma-separated lines of "report.txt"
    // (headings "polygons", "lines", "points"; "<type>,<style>,<count>[,<measure>]"; objects
    // with their own style under style -1; "total,<type>,<count>,<measure>"). No file is left
    // when no object without its own style was counted. False when the file cannot be written.
    bool WriteReport(const std::string& file) const;
    // While the report window is open: the report written to "report.txt" of the temporary
    // folder and the window's list reloaded from it, keeping its top line.
    void RefreshReport();
    // Asks "Save report" and writes the report list (or "report.txt" without the window) as a
    // table with style names to a file the user chooses.
    void SaveReport();
    // The report lines as that table: "type,style number,style name,number,area or length".
    std::string ReportTableText(const std::vector<std::string>& lines) const;
    // The columns of a style line: the style number and name, the count with its kind's word
    // ("1 Polygon", "3 Lines") and the measure in the map project's units (empty for points).
    void SplitReportLine(const std::string& kind, const std::string& rest, std::string& measure,
                         std::string& countText, std::string& styleText) const;
    // Draws line `index` of a report list: headings, totals and style lines.
    void DrawReportItem(const QListWidget* list, int index, int state, platform::DeviceContext& dc,
                        const platform::CanvasRect& rectangle) const;
    // The file rewritten with "<n> objects in live layer" or "The live layer is empty".
    bool WriteSummary(const std::string& file) const;

    // The rubber-sheet model while the rubber-sheet manager is open (owned; freed by `Clear`).
    // While it is active the layer is drawn through it: its grid and bitmap under the map, and
    // the live drawing warped into "rubber.dra" beside the live drawing in place of the drawing.
    void SetRubber(std::unique_ptr<TrubberData> model);
    TrubberData* Rubber() const { return m_rubber.get(); }
    void FreeRubber();
    bool StretchActive() const;
    std::string RubberDrawing() const;

    // Paths.
    const std::string& LiveDrawing() const { return m_liveDrawing; }
    const std::string& LineCompanion() const { return m_lineCompanion; }
    const std::string& HistoryFile() const { return m_historyFile; }
    const std::string& ProjectFile() const { return m_projectFile; }
    const std::string& LastAddedFile() const { return m_lastAdded; }
    int Number() const { return m_number; }

    double centreX = 0;
    double centreY = 0;
    double metresPerPixel = 1;
    std::string styleSetFile;
    // The map project working copy: its style set and unit settings are used.
    std::string parentProject;
    QPointer<TMapPanel> panel;
    // The floating report window while it is open.
    QPointer<QWidget> reportWindow;

    ThitList selection;
    // The selection manager's window (live/nDlgSelect) while it exists.
    QPointer<QWidget> selectionWindow;
    void ForgetWindow() { selectionWindow = nullptr; }
    TliveList markers;
    std::vector<std::string> markerNames;

    // The switches that decide which tools snap.
    bool selectSnap = false;
    bool snapTo = true;
    bool snapDimensions = true;
    bool snapAnnotate = true;
    bool snapCutter = true;

    double pickTolerance = 3; // pixels
    gobRecPtr current;        // the current object
    bool lastPickResult = false;
    int64_t lastPickedPosition = 0;
    int64_t currentPosition = 0;
    int64_t editOldPosition = 0;
    int selectionIndex = 0; // only its being -1 is tested

    std::function<void()> changeEvent;
    std::function<void()> logEvent;

private:
    int64_t DrawingLength() const;
    // Every vertex of each listed record moved by the function; the records are rewritten in
    // place (appended anew when their new form has another length, the positions updated).
    void MoveRecords(std::vector<int64_t>& positions, const std::function<void(double&, double&)>& move);
    int PanelWidth() const;
    int PanelHeight() const;
    // Top-left ground corner of the view.
    double LeftX() const;
    double TopY() const;

    // The closed cutter that hit nothing as a new polygon with a new id.
    void AddCutterAsPolygon(const gobRec& cutter);

    // Puts the kind byte back into the record and counts it again in the header.
    void RestoreRecordKind(int64_t position, uint8_t kind);

    void DrawPictures(bool force);

    int m_number = 0;
    bool m_drawing = false;
    bool m_drawAgain = false;
    bool m_drawAgainForced = false;
    // Records deleted by the edit in progress, with their kind bytes.
    std::vector<std::pair<int64_t, uint8_t>> m_editDeleted;
    uint8_t m_editKind = 0; // the kind byte of the record an edit superseded
    std::string m_projectFile;
    std::string m_liveDrawing;
    std::string m_lineCompanion;
    std::string m_historyFile;
    std::string m_lastAdded;
    std::unique_ptr<nDataRead::TdataRead> m_liveTable;
    std::unique_ptr<Tinherit> m_rules;
    std::unique_ptr<draFileRec> m_file; // while a caller's pass runs
    std::unique_ptr<TrubberData> m_rubber;
};

// Finds the objects of the live drawing a cutter cuts ("on" a line cutter, "inside" a polygon
// one) and copies them into the found file; their positions and kinds when asked. True when any
// was found.
bool CollectCutTargets(const std::string& liveDrawing, const gobRec& cutter, const std::string& foundFile,
                       bool lineCutter, std::vector<int32_t>* positions = nullptr,
                       std::vector<uint8_t>* kinds = nullptr);

// The selected record of a live object at its position: kind, id (cut to the record's length)
// and box.
ThitRec LiveHitRecord(const gobRec& object, int64_t position);
