// SPDX-License-Identifier: GPL-3.0-or-later
// The editing state: digitising with snapping, closing rings, building the tool's object and
// ending an edit of a live object.
#include "live/Tlive.h"

#include "app/nMapPanel.h"
#include "base/bbase.h"
#include "base/nDefault.h"
#include "base/nUtils.h"
#include "live/TliveBox.h"
#include "live/TliveLay.h"
#include "live/nSnap.h"
#include "live/nUndo.h"
#include "render/dPaint.h"
#include "vector/bPoly.h"

#include <cmath>
#include <filesystem>
#include <numbers>

// Spacing of the snap grid in map units. While it is zero or negative, `Snap` refuses the grid
// mode, which would otherwise divide by it.
double SnapGridSpacing = 0;
TtextToolSettings TextToolSettings;

namespace {

// A whole `snapMode` value rather than a target digit. Its units digit is 0, which the behaviour
// test in `Snap` rejects, so the grid has to be handled before that test.
constexpr int kGridSnap = 10;
// Dimension objects share kind 24 with the data labels of the older files.
constexpr uint8_t kDimensionKind = 24;
constexpr int kTextHeightPixels = 25;
constexpr double kPencilClosePixels = 5;
constexpr int16_t kUndoDelete = 2;
constexpr int kEditWrite = 5;
constexpr int kNewWrite = 1;

// Exact comparison is enough because closing code copies the start coordinates bit for bit. A near
// miss does not count as a closed ring.
bool SamePlace(const TlivePoint& a, const TlivePoint& b) {
    return a.x == b.x && a.y == b.y;
}

bool InsideSquare(double px, double py, double x, double y, double t) {
    return x - t < px && px < x + t && y - t < py && py < y + t;
}

void SetTextHeight(gobRec& object, double height) {
    Real48(height).ToBytes(object.params.data());
}

// A file that is missing or cannot be measured counts as length 0, and nothing is thrown.
int64_t FileLength(const std::string& path) {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    return error ? 0 : static_cast<int64_t>(size);
}

} // namespace

Tlive::Tlive() = default;
Tlive::~Tlive() = default;

int Tlive::Tool() const {
    return panel ? panel->tool : 0;
}

// The tens digit of the code is the target passed to `SnapAgainst`, the units digit the behaviour.
// Targets 4, 5 and 6 read the lines file, hence the range 40 to 69: 53 turns the passive line work
// on, 33 turns it off.
bool Tlive::SetSnapMode(int code) {
    snapMode = code;
    // The passive layers' line work reaches the lines file only while the map is drawn with it.
    PaintPassiveLines = code >= 40 && code <= 69;
    return PaintPassiveLines;
}

// Without a live layer the annotation, cutter and dimension tools count as switched on, but the
// select tool as off.
bool Tlive::SnapApplies() const {
    switch (Tool()) {
    case LiveToolLine:
    case LiveToolPolygon:
    case LiveToolDataQuery:
        return true;
    case LiveToolSelect:
        return live && live->selectSnap;
    case LiveToolSymbol:
    case LiveToolText:
    case LiveToolArrow:
        return !live || live->snapAnnotate;
    case LiveToolCutter:
        return !live || live->snapCutter;
    case LiveToolSimpleDimension:
    case LiveToolChainDimension:
    case LiveToolStarDimension:
        return !live || live->snapDimensions;
    default:
        return false;
    }
}

// `x` and `y` are handed on by reference, so a successful snap moves the caller's point. An
// unknown target or a missing live layer finds nothing.
bool Tlive::SnapAgainst(int target, double& x, double& y, bool verticesOnly, double tolerance) const {
    if (!live)
        return false;
    const std::string& drawing = live->LiveDrawing();
    const std::string& lines = live->LineCompanion();
    switch (target) {
    case 2:
        return SnapToSelection(drawing, live->selection, x, y, verticesOnly, tolerance);
    case 3:
        return SnapToFile(drawing, x, y, verticesOnly, tolerance);
    case 4:
        return SnapToFile(lines, x, y, verticesOnly, tolerance);
    // Targets 5 and 6 are ordered: the lines file is searched only when the selection or the
    // drawing gave no hit, so a nearer passive line does not win over a live one.
    case 5:
        return SnapToSelection(drawing, live->selection, x, y, verticesOnly, tolerance) ||
               SnapToFile(lines, x, y, verticesOnly, tolerance);
    case 6:
        return SnapToFile(drawing, x, y, verticesOnly, tolerance) ||
               SnapToFile(lines, x, y, verticesOnly, tolerance);
    default:
        return false;
    }
}

// True when the point was moved to a snap position. `kind` is written only by a snap to an object;
// a grid snap leaves it as the caller set it.
bool Tlive::Snap(double& x, double& y, uint16_t& kind) {
    if (!forceSnap && !SnapApplies())
        return false;
    // The range is kept in screen pixels, so the tolerance on the ground shrinks as the user zooms
    // in: 8 pixels at 0.5 metres per pixel give 4 metres.
    const double tolerance = snapRange * metresPerPixel;
    const int behaviour = snapMode % 10;
    if (snapMode == kGridSnap) {
        // The negated test also turns away a spacing that is not a number. With a spacing of 10, x
        // = 27 becomes 20 or 30 by its nearest multiple, here 30, while 25 becomes 20.
        if (Tool() == LiveToolSelect || !(SnapGridSpacing > 0))
            return false;
        // Halfway values go to the even multiple under the default rounding mode.
        x = std::nearbyint(x / SnapGridSpacing) * SnapGridSpacing;
        y = std::nearbyint(y / SnapGridSpacing) * SnapGridSpacing;
        return true;
    }
    if (behaviour < 1 || behaviour > 4)
        return false;
    // Behaviours 1 to 3 accept vertices only; 4 also lets the point land elsewhere on the line
    // work.
    if (!SnapAgainst(snapMode / 10, x, y, behaviour != 4, tolerance))
        return false;
    kind = static_cast<uint16_t>(SnapResult.flags & LiveKeyVertex);
    return true;
}

// Takes the same target digits as `SnapAgainst`, with the same fallback to the lines file for 5
// and 6. It works on `points` itself, so the newest point must already be stored.
bool Tlive::InfillAgainst(int target) {
    if (!live)
        return false;
    const std::string& drawing = live->LiveDrawing();
    const std::string& lines = live->LineCompanion();
    switch (target) {
    case 2:
        return InfillFromSelection(points, drawing, live->selection);
    case 3:
        return InfillFromFile(points, drawing);
    case 4:
        return InfillFromFile(points, lines);
    case 5:
        return InfillFromSelection(points, drawing, live->selection) || InfillFromFile(points, lines);
    case 6:
        return InfillFromFile(points, drawing) || InfillFromFile(points, lines);
    default:
        return false;
    }
}

// Returns true when a point was stored. Flags of -1 ask for a point only if behaviour 2 finds
// something to snap to; other flags store the point whether or not it snaps.
bool Tlive::AddPoint(int flags, double x, double y) {
    uint16_t kind = 0;
    bool snapped = false;
    const int behaviour = snapMode % 10;
    if (flags == -1) {
        if (behaviour != 2)
            return false;
        // `Snap` reads the range from the member, so it is doubled for this one search and put
        // back before either outcome is handled: 8 becomes 16, then 8 again.
        const double range = snapRange;
        snapRange = range * 2;
        const bool found = Snap(x, y, kind);
        snapRange = range;
        if (!found)
            return false;
        flags = 0;
        snapped = true;
    }
    uint16_t stored = static_cast<uint16_t>(flags);
    const bool first = points.empty();
    // The first point starts a new shape: it is made a key vertex whatever its flags say, and the
    // several-parts mark of the previous shape is dropped.
    if (first) {
        stored |= LiveKeyVertex;
        multiPart = false;
    } else {
        if (points.back().x == x && points.back().y == y)
            return false;
        if (stored & LivePartEnd)
            multiPart = true;
    }
    // The result is ignored on purpose of storing the point anyway: without a hit it stays where
    // it was given and `kind` stays 0.
    if (!snapped)
        Snap(x, y, kind);
    points.push_back({x, y, static_cast<uint16_t>(stored | kind)});
    if (first || !SnapApplies())
        return true;
    if (behaviour == 3)
        InfillAgainst(snapMode / 10);
    // Closing needs at least three points, or the second point set near the start would end the
    // shape. The references are taken after the infill, which may grow `points` and move its
    // storage.
    if (points.size() > 2) {
        const TlivePoint& start = points.front();
        TlivePoint& newest = points.back();
        if (InsideSquare(start.x, start.y, newest.x, newest.y, metresPerPixel * snapRange)) {
            // The start is copied exactly so that `SamePlace` later recognises the ring.
            // `CloseRing` then finds it closed, adds no further point and only raises the change
            // event.
            newest.x = start.x;
            newest.y = start.y;
            newest.flags |= LiveKeyVertex;
            CloseRing();
        }
    }
    return true;
}

// The area measurer and the polygon tool are closed however far apart the ends are, the pencil
// only when they are near; for other tools only the event is raised. Points are pushed directly,
// so the closing corner is neither snapped nor infilled.
void Tlive::CloseRing() {
    const int tool = Tool();
    if (!points.empty()) {
        // A copy, because the `push_back` calls below may move the storage of `points`.
        const TlivePoint first = points.front();
        if (tool == LiveToolAreaMeasurer || tool == LiveToolPolygon) {
            if (!SamePlace(points.back(), first)) {
                points.push_back({first.x, first.y, LiveKeyVertex});
                Paint();
            }
        } else if (tool == LiveToolPencil) {
            const double d = std::hypot(points.back().x - first.x, points.back().y - first.y);
            // At 0.5 metres per pixel the ends must lie within 2.5 metres. A distance of 0 means
            // the stroke is closed already and gets no second closing point.
            if (d > 0 && d <= kPencilClosePixels * metresPerPixel) {
                points.push_back({first.x, first.y, LiveKeyVertex});
                Paint();
            }
        }
    }
    if (changeEvent)
        changeEvent(0);
}

// Split-off parts still waiting are discarded here, so a caller that wants them must run
// `WriteSplitParts` first, as `CommitEdit` does.
void Tlive::ClearPoints() {
    DropSplitParts();
    points.clear();
    queryBandWidth = 0;
    if (editBox)
        editBox->Hide();
    if (live && live->changeEvent)
        live->changeEvent();
}

void Tlive::RemoveLastPoint() {
    if (!points.empty())
        points.pop_back();
    Paint();
}

// The nodes pass through `AddPoint`, so repeated neighbours are dropped, the several-parts mark is
// rebuilt from the node flags, and snapping can still act on them.
void Tlive::LoadObjectPoints(const gobRec& object) {
    points.clear();
    for (const gobNodeRec* v = object.first.get(); v; v = v->next.get())
        AddPoint(v->flag, v->x.ToDouble(), v->y.ToDouble());
}

// Appends to the points already held instead of clearing them, unlike `LoadObjectPoints`.
void Tlive::LoadEditedObjectPoints() {
    if (!live || !live->current)
        return;
    for (const gobNodeRec* v = live->current->first.get(); v; v = v->next.get())
        AddPoint(v->flag, v->x.ToDouble(), v->y.ToDouble());
}

// Turns the digitised points into a new record. With too few points for a circle or rectangle the
// record comes back without nodes, not as null.
gobRecPtr Tlive::MakeObject(uint8_t kind) {
    gobRecPtr object = NewObjectRecord();
    object->kind = kind;
    const int tool = Tool();
    if (tool == LiveToolCircle || tool == LiveToolQueryCircle || tool == LiveToolSelectCircle) {
        if (points.size() >= 2 && !SamePlace(points[0], points[1])) {
            const double cx = points[0].x;
            const double cy = points[0].y;
            const double r = std::hypot(points[1].x - cx, points[1].y - cy);
            // Steps of 4 degrees from north, clockwise, with i = 90 returning to the start. For a
            // centre of (0, 0) and r = 10 the nodes begin (0, 10), (0.70, 9.98).
            for (int i = 0; i <= 90; ++i) {
                const double a = 4.0 * i * std::numbers::pi / 180;
                AddObjectNodeFlagged(object.get(), i == 90 ? LiveKeyVertex : 0, cx + r * std::sin(a),
                                     cy + r * std::cos(a));
            }
        }
    } else if (tool == LiveToolRectangle) {
        // The two points are opposite corners: (0, 0) and (4, 3) give (0, 0), (4, 0), (4, 3), (0,
        // 3) and (0, 0) again to close the ring.
        if (points.size() >= 2) {
            const TlivePoint& p = points[0];
            const TlivePoint& q = points[1];
            AddObjectNodeFlagged(object.get(), LiveKeyVertex, p.x, p.y);
            AddObjectNodeFlagged(object.get(), 0, q.x, p.y);
            AddObjectNodeFlagged(object.get(), 0, q.x, q.y);
            AddObjectNodeFlagged(object.get(), 0, p.x, q.y);
            AddObjectNodeFlagged(object.get(), LiveKeyVertex, p.x, p.y);
        }
    } else {
        for (const TlivePoint& point : points)
            AddObjectNodeFlagged(object.get(), static_cast<uint8_t>(point.flags), point.x, point.y);
    }
    object->flags |= ObjectWritten;
    if (kind == ObjectPolygon && multiPart)
        object->flags |= ObjectSeveralParts;
    // Must follow the flag settings above, since it takes them back for text. The height is fixed
    // on screen at the time of making: at 0.5 metres per pixel, 12.5 metres.
    if (kind == ObjectText) {
        object->flags &= static_cast<uint8_t>(~(ObjectWritten | ObjectSeveralParts));
        SetTextHeight(*object, kTextHeightPixels * metresPerPixel);
    }
    if (tool == LiveToolText)
        SetObjectString(object->name, TextToolSettings.text);
    if (tool == LiveToolEditObject && live && live->current) {
        const gobRec& edited = *live->current;
        SetObjectString(object->name, GetObjectLongString(edited.name));
        SetObjectString(object->id, GetObjectLongString(edited.id));
        object->labelDx = edited.labelDx;
        object->labelDy = edited.labelDy;
        object->angle = edited.angle;
        object->size = edited.size;
    }
    return object;
}

// A line needs two points; with fewer nothing is cut, but the points are still cleared unless
// `keepPoints` is set.
void Tlive::Cut(bool keepPoints) {
    if (live && points.size() > 1) {
        if (gobRecPtr line = MakeObject(ObjectLine))
            live->CutObjects(*line, false, true);
    }
    if (!keepPoints)
        ClearPoints();
    if (live)
        live->Redraw();
}

// The result points either to the live layer's object in edit or to the record held by `made`, so
// `made` must outlive its use. Null means there is nothing to write.
gobRec* Tlive::BuildObject(gobRecPtr& made) {
    made.reset();
    const int tool = Tool();
    // A lone point equals itself, so the size test keeps it from passing as a ring.
    const bool ring = points.size() > 1 && SamePlace(points.front(), points.back());
    uint8_t kind = 0;
    switch (tool) {
    case LiveToolDataQuery:
    case LiveToolPencil:
    case LiveToolSelect:
        kind = ring ? ObjectPolygon : ObjectLine;
        break;
    case LiveToolLine:
        kind = ObjectLine;
        break;
    case LiveToolAreaMeasurer:
    case LiveToolFloodArea:
    case LiveToolPolygon:
    case LiveToolCircle:
    case LiveToolFloodPolygon:
    case LiveToolRectangle:
    case LiveToolQueryCircle:
    case LiveToolSelectCircle:
        kind = ObjectPolygon;
        break;
    case LiveToolSymbol:
        kind = ObjectPoint;
        break;
    case LiveToolText:
        kind = ObjectText;
        break;
    case LiveToolArrow:
        kind = ObjectArrow;
        break;
    case LiveToolNote:
        kind = ObjectNote;
        break;
    case LiveToolSimpleDimension:
    case LiveToolChainDimension:
    case LiveToolStarDimension:
        kind = kDimensionKind;
        break;
    case LiveToolEditObject:
        if (!live || !live->current)
            return nullptr;
        kind = live->current->kind;
        break;
    case LiveToolCutter:
        // The Cutter cuts live objects along the line and builds none.
        Cut(false);
        return nullptr;
    default:
        return nullptr;
    }
    gobRecPtr object = MakeObject(kind);
    if (tool == LiveToolDataQuery || tool == LiveToolEditObject || tool == LiveToolSelect) {
        if (!live || !live->current)
            return nullptr;
        gobRec& edited = *live->current;
        // Only the nodes are replaced, so the object in edit keeps its own id, name and other
        // fields.
        ClearObjectNodes(&edited);
        for (const gobNodeRec* v = object->first.get(); v; v = v->next.get())
            AddObjectNodeFlagged(&edited, v->flag, v->x, v->y);
        // The query shape can change between line and polygon as its ends meet or part, so its
        // kind is worked out again from the new nodes. The count keeps a single node from passing
        // as closed.
        if (tool == LiveToolDataQuery)
            edited.kind = edited.first && !RealsDiffer(edited.first->x, edited.last->x) &&
                                  !RealsDiffer(edited.first->y, edited.last->y) && edited.count > 1
                              ? ObjectPolygon
                              : ObjectLine;
        return &edited;
    }
    // A new object snapped onto a polygon's vertex makes that vertex a key vertex of the polygon.
    if (snapMode != 0 && live && object->first)
        live->SetSharedCorner(*object);
    if (kind == ObjectPoint) {
        object->labelDx = 0;
        object->labelDy = -5;
    }
    const std::string rule = NewObjectLabel();
    const std::string id = kind == ObjectNote ? rule : NewObjectId();
    SetObjectString(object->id, id);
    // The offset from the first dimension tool, so a simple dimension gets style 0.
    if (kind == kDimensionKind)
        object->styleNumber = tool - LiveToolSimpleDimension;
    // A label rule of "ID" in any letter case means the object shows its own id, so the id has to
    // be made first.
    const std::string label = LowerText(rule) == "id" ? id : rule;
    SetObjectString(object->name, label);
    if (live && live->current)
        live->current->kind = kind;
    if (kind == ObjectText) {
        TextToolSettings.text = label;
        TextToolSettings.height = kTextHeightPixels * metresPerPixel;
        TextToolSettings.justification = 1;
    }
    made = std::move(object);
    return made.get();
}

// `made` is declared here so that a newly built object lives until its write is done. Split-off
// parts are written before the object, and before `ClearPoints` would drop them.
void Tlive::CommitEdit() {
    gobRecPtr made;
    if (gobRec* object = BuildObject(made); object && live) {
        WriteSplitParts();
        if (object == live->current.get()) {
            // The live layer replaces its object in edit by the record it wrote: the write works
            // on a record of its own.
            gobRecPtr edited = std::move(live->current);
            live->current = NewObjectRecord();
            live->current->kind = edited->kind;
            live->WriteObject(edited.get(), kEditWrite);
            // An untouched placeholder shows that the write put no record in its place, so the
            // edited object is handed back.
            if (live->current->count == 0 && live->current->first == nullptr)
                live->current = std::move(edited);
        } else {
            live->WriteObject(object, kEditWrite);
        }
        live->Redraw();
    }
    ClearPoints();
    Paint();
}

// Writes the shape as a further object while the edit goes on: the points are not cleared and the
// edit's own position and selection index come back afterwards.
void Tlive::AddAsNewObject() {
    if (!live)
        return;
    gobRecPtr made;
    gobRec* object = BuildObject(made);
    if (!object)
        return;
    const int64_t editPosition = live->editOldPosition;
    const int selectionIndex = live->selectionIndex;
    // Set aside for the write so that it does not carry the place of the object under edit.
    live->editOldPosition = 0;
    live->selectionIndex = -1;
    live->WriteObject(object, kNewWrite);
    live->editOldPosition = editPosition;
    live->selectionIndex = selectionIndex;
    live->currentPosition = FileLength(live->LiveDrawing());
}

void Tlive::DeleteEditedObject() {
    if (!live)
        return;
    // What the edit split off stays: only the rest of the line goes.
    WriteSplitParts();
    const std::string& drawing = live->LiveDrawing();
    UndoKeepHeader(drawing);
    // The entry needs the object's kind, which is reset to 0 further down, so it must be recorded
    // before that.
    live->RecordEditEntry(live->current ? live->current->kind : 0, FileLength(drawing), kUndoDelete);
    UndoClearPending();
    points.clear();
    if (editBox)
        editBox->Hide();
    Paint();
    live->currentPosition = 0;
    live->editOldPosition = 0;
    live->Log("object " + (live->current ? GetObjectString(live->current->id) : std::string()) + " deleted");
    if (live->current)
        live->current->kind = 0;
    // Raised last, so listeners see the points, positions and kind already reset.
    if (live->changeEvent)
        live->changeEvent();
}

// Split-off parts are thrown away with the edit, whereas `DeleteEditedObject` writes them.
void Tlive::CancelEdit() {
    DropSplitParts();
    points.clear();
    if (editBox)
        editBox->Hide();
    if (live) {
        live->CancelEdit();
        live->Redraw();
    }
    Paint();
}

double Tlive::DistanceFromLast(double x, double y) const {
    if (points.empty())
        return 0;
    return std::hypot(x - points.back().x, y - points.back().y);
}

// Length of the stored path plus the stretch to (x, y). For points (0, 0) and (3, 4) and the
// position (3, 10) that is 5 + 6 = 11; without points it is 0.
double Tlive::PathLength(double x, double y) const {
    double length = 0;
    for (size_t i = 1; i < points.size(); ++i)
        length += std::hypot(points[i].x - points[i - 1].x, points[i].y - points[i - 1].y);
    return length + DistanceFromLast(x, y);
}

// The lowest matching index wins, not the nearest point. On a closed ring the shared corner
// therefore gives 0, not the last index.
int Tlive::PointIndexAt(double x, double y) const {
    const double t = snapRange * metresPerPixel;
    for (size_t i = 0; i < points.size(); ++i)
        if (InsideSquare(points[i].x, points[i].y, x, y, t))
            return static_cast<int>(i);
    return -1;
}

// A miss stores -1, so it also drops an earlier pick.
bool Tlive::PickPointAt(double x, double y) {
    pickedPoint = PointIndexAt(x, y);
    return pickedPoint >= 0;
}
