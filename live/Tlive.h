// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "live/LivePointList.h"
#include "vector/btypes.h"

#include <QPointer>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TMapPanel;
class TliveBox;
class TliveLay;
namespace platform {
class DeviceContext;
}

// Map tool modes the editing state tells apart (the map panel's tool numbers).
enum TliveTool : int {
    LiveToolDataQuery = 3,
    LiveToolSurfaceQuery = 4,
    LiveToolAreaMeasurer = 6,
    LiveToolStarTape = 12,
    LiveToolFloodArea = 14,
    LiveToolLine = 20,
    LiveToolPolygon = 21,
    LiveToolSymbol = 22,
    LiveToolText = 23,
    LiveToolCircle = 24,
    LiveToolArrow = 25,
    LiveToolFloodPolygon = 26,
    LiveToolPencil = 27,
    LiveToolNote = 31,
    LiveToolRectangle = 32,
    LiveToolSimpleDimension = 43,
    LiveToolChainDimension = 44,
    LiveToolStarDimension = 45,
    LiveToolEditObject = 60,
    LiveToolCutter = 61,
    LiveToolSnap = 64,
    LiveToolSelect = 66,
    LiveToolQueryCircle = 67,
    LiveToolSelectCircle = 68,
};

// Vertex flags of digitised points, as on drawing-object vertices.
constexpr uint16_t LivePartEnd = 0x80;
constexpr uint16_t LiveKeyVertex = 0x10;

// The spacing of grid snapping in ground units (the main window's "Snap to grid" choice); 0
// switches grid snapping off.
extern double SnapGridSpacing;

// The text tool's current settings, shared by the editing state and the object property
// dialog: the text, its height in ground units and its justification (6: along a path).
struct TtextToolSettings {
    std::string text;
    double height = 0;
    int justification = 1;
    int style = 0;
};
extern TtextToolSettings TextToolSettings;

// The editing state of the map panel: the points the user digitises (or the vertices of the
// live object in edit), the snap mode, the on-map edit box transform and the overlay drawn over
// the map's pictures. It turns the points into a drawing object of the current tool's kind and
// hands finished objects to the live layer. The current tool is the map panel's; the map frame
// owns one `Tlive` for its life and keeps the view fields up to date.
//
// Snap mode: 0 none, 10 grid; otherwise the tens digit names the target (2 selected objects,
// 3 the live drawing, 4 the passive lines, 5 the selection then the passive lines, 6 the live
// drawing then the passive lines) and the units digit the behaviour (1 vertices on click, 2 also
// vertices found while moving, 3 also the vertices between clicks infilled, 4 vertices or lines
// on click).
//
// Ground coordinates are metres; pixels count from the panel's top left. No operation reports
// an error: a refused point answers false and leaves the list as it was.
class Tlive {
public:
    Tlive();
    ~Tlive();
    Tlive(const Tlive&) = delete;
    Tlive& operator=(const Tlive&) = delete;

    // Stores the mode; sets the passive snapping flag for modes 40 to 69 and answers it.
    bool SetSnapMode(int code);
    int SnapMode() const { return snapMode; }

    bool HasPoints() const { return !points.empty(); }
    int PointCount() const { return static_cast<int>(points.size()); }
    // Appends a point, snapped; flags -1 is a mouse move offered in mode x2 (see the unit).
    bool AddPoint(int flags, double x, double y);
    bool Snap(double& x, double& y, uint16_t& kind);
    // Whether the snap rules apply to the current tool.
    bool SnapApplies() const;
    void CloseRing();
    // Ends the object of the current tool: the ring closed where the tool closes one, and the
    // change event told.
    void FinishObject() { CloseRing(); }
    void ClearPoints();
    void RemoveLastPoint();
    void LoadObjectPoints(const gobRec& object);
    void LoadEditedObjectPoints();
    // The object of the current tool made from the points; nil for tools that build none. The
    // result of Data query, Edit object and Select is the live layer's object in edit (owned by
    // the live layer); any other is the caller's.
    gobRec* BuildObject(gobRecPtr& made);
    gobRecPtr MakeObject(uint8_t kind);
    // Cuts the live objects along the digitised line; the points are emptied unless kept.
    void Cut(bool keepPoints);
    void CommitEdit();
    void AddAsNewObject();
    void DeleteEditedObject();
    void CancelEdit();
    double PathLength(double x, double y) const;
    double DistanceFromLast(double x, double y) const;
    // The index of the digitised point inside the square of snap range x metres per pixel round
    // the ground point, -1 for none; the pick also remembers it as the picked point.
    int PointIndexAt(double x, double y) const;
    bool PickPointAt(double x, double y);

    // Vertex editing of the object in edit (Tlive_vertex.cpp). A part of a multi-part object
    // runs from a point that starts one (the first point, or one after a point flagged 0x80) to
    // the next point that ends one (flagged 0x80, or the last point). Refusals answer false and
    // change nothing.
    int FindPointAt(double x, double y) const { return PointIndexAt(x, y); }
    // Picks the vertex near the point, or inserts the point itself on the first segment within
    // the snap tolerance (never for an arrow) and picks that; the map is asked to redraw.
    bool PickPointOrSegment(double x, double y);
    // Moves the vertex, snapped by the current snap mode whatever the tool; a polygon's part
    // start drags the part's end along.
    void MovePoint(int index, double x, double y);
    void InsertPoint(int afterIndex, uint16_t flags, double x, double y);
    // Refused for a polygon's part starts, part ends and key vertices.
    bool DeletePoint(int index);
    // Toggles the key-vertex flag; a part's start or end beeps and stays.
    void ToggleKeyVertex(int index);
    // A closed single-part polygon is opened into a line at the vertex; a line is cut there:
    // the part before the vertex becomes a live object of its own when the edit is committed
    // (nothing of it stays when the edit is cancelled), and the edit goes on with the rest under
    // a new id.
    bool SplitAt(int index);
    // The "Snap" tool on one vertex: a line's end onto its other end closes it into a polygon,
    // a vertex goes onto the live drawing (a line's end onto another line's end joins that line
    // in) or the passive lines; a polygon's vertex goes onto the live drawing with every point
    // sharing its place. A joined line leaves the drawing with the edit; a cancel brings it back.
    bool SnapVertex(int index);
    void MovePointsAt(double newX, double newY, double oldX, double oldY);
    // Flashes a 12 x 12 pixel inverted box at the ground point on the panel, twice.
    void FlashPoint(double x, double y);
    void FlashPickedPoint();
    // Ends a vertex drag: no point is picked, the edit box is idle, the overlay repainted.
    void EndPointDrag();
    // The lines split off during the edit, written when it is committed.
    int PendingSplitCount() const { return static_cast<int>(m_splitParts.size()); }

    // The edit box transform: the extents of the points become the box, the drag updates the
    // mode's two parameters, the apply moves every point.
    void BeginTransform();
    void DragEditBox(int x, int y);
    void TransformPoint(double& x, double& y) const;
    void ApplyTransform();

    // Overlay drawing over the panel's pictures (no map redraw).
    void WorldToPixel(double x, double y, int& px, int& py);
    void Paint();
    void DrawRubberBand(double x, double y);

    int Tool() const;

    int snapMode = 0;
    bool multiPart = false;
    bool forceSnap = false;
    TliveList points;
    int queryBandWidth = 0; // pixels
    // Transform box (left, bottom, right, top) and the box mode's two parameters.
    double boxLeft = 0, boxBottom = 0, boxRight = 0, boxTop = 0;
    double parameter1 = 1, parameter2 = 1;
    double drawnMinX = 0, drawnMinY = 0, drawnMaxX = 0, drawnMaxY = 0;
    // The view: top-left ground corner and metres per pixel.
    double viewLeft = 0, viewTop = 0, metresPerPixel = 1;
    double snapRange = 3; // pixels
    int lineOption = 0;
    int pickedPoint = -1;
    QPointer<TMapPanel> panel;
    TliveLay* live = nullptr;
    int vertexMarkStyle = 0;
    TliveBox* editBox = nullptr;
    std::function<void(int)> changeEvent;

private:
    struct TsplitPart {
        gobRecPtr object;
        std::string oldId, newId;
    };
    bool EditedKindIs(uint8_t kind) const;
    bool StartsPartAt(int index) const;
    bool EndsPartAt(int index) const;
    void JoinLine(bool atStart);
    // The split-off lines go to the live drawing (one undo entry with the edit that follows).
    void WriteSplitParts();
    void DropSplitParts();

    std::vector<TsplitPart> m_splitParts;
    std::string m_idBeforeSplit;

    // The snap searches of one target; `passiveAfter` tries the passive lines when it failed.
    bool SnapAgainst(int target, double& x, double& y, bool verticesOnly, double tolerance) const;
    bool InfillAgainst(int target);
    void DrawMeasuredSegment(platform::DeviceContext& canvas, double ax, double ay, double bx, double by);
    void DrawEditBox(platform::DeviceContext& canvas);
    void DrawTextPreview(platform::DeviceContext& canvas);
};
