// SPDX-License-Identifier: GPL-3.0-or-later
// The vertex and marker actions of the live layer, and the vertex dialog's hooks onto them.
#include "live/nGobActions.h"

#include "base/nDefault.h"
#include "layout/nValue.h"
#include "live/Tlive.h"
#include "live/TliveLay.h"
#include "live/nDlgMarker.h"
#include "vector/bPoly.h"

#include <cmath>
#include <numbers>

namespace {

constexpr uint16_t kDeletedMarker = 128;

double Radians(double degrees) {
    return degrees * std::numbers::pi / 180;
}

// A new line of the live drawing, named and stamped as new.
void WriteNewLine(TliveLay& live, gobRecPtr line) {
    StampNewObject(line.get(), false, true);
    RecalcObjectExtents(line.get());
    live.WriteObject(line.get(), -1);
}

// The point an action works from: a point symbol's first digitised point, or with none the first
// vertex of the object in edit; a marker; for other kinds the digitised point of the index, or
// with none that vertex of the object in edit. False when there is no such point.
bool WorkingPoint(const Tlive& editing, int index, int kind, double& x, double& y) {
    const TliveLay& live = *editing.live;
    if (kind == kMarkerActionKind) {
        x = live.markers[static_cast<size_t>(index)].x;
        y = live.markers[static_cast<size_t>(index)].y;
        return true;
    }
    const int wanted = kind == ObjectPoint ? 0 : index;
    if (editing.HasPoints()) {
        if (wanted < 0 || wanted >= editing.PointCount())
            return false;
        x = editing.points[static_cast<size_t>(wanted)].x;
        y = editing.points[static_cast<size_t>(wanted)].y;
        return true;
    }
    int at = 0;
    for (const gobNodeRec* vertex = live.current ? live.current->first.get() : nullptr; vertex;
         vertex = vertex->next.get(), ++at)
        if (at == wanted) {
            x = vertex->x.ToDouble();
            y = vertex->y.ToDouble();
            return true;
        }
    return false;
}

// 308 on the line in edit: its digitised points, or with none the vertices of the object in edit
// (the moved end written back into the object).
bool ExtendEndOfEditedLine(Tlive& editing, int index, double distance) {
    if (editing.HasPoints())
        return ExtendLineEnd(editing.points, index == 0, distance);
    gobRec* object = editing.live->current.get();
    if (!object)
        return false;
    TliveList vertices;
    for (const gobNodeRec* vertex = object->first.get(); vertex; vertex = vertex->next.get())
        vertices.push_back({vertex->x.ToDouble(), vertex->y.ToDouble(), vertex->flag});
    const bool atStart = index == 0;
    if (!ExtendLineEnd(vertices, atStart, distance))
        return false;
    gobNodeRec* end = object->first.get();
    while (!atStart && end->next)
        end = end->next.get();
    const TlivePoint& moved = atStart ? vertices.front() : vertices.back();
    end->x = moved.x;
    end->y = moved.y;
    RecalcObjectExtents(object);
    return true;
}

} // namespace

bool ExtendLineEnd(TliveList& points, bool atStart, double distance) {
    if (distance == 0 || points.size() < 2)
        return false;
    TlivePoint& end = atStart ? points.front() : points.back();
    const TlivePoint& neighbour = atStart ? points[1] : points[points.size() - 2];
    const double length = std::hypot(end.x - neighbour.x, end.y - neighbour.y);
    if (length == 0)
        return false;
    const double factor = (distance + length) / length;
    if (factor <= 0)
        return false;
    end.x = neighbour.x + (end.x - neighbour.x) * factor;
    end.y = neighbour.y + (end.y - neighbour.y) * factor;
    return true;
}

gobRecPtr CircleAround(double x, double y, double radius) {
    gobRecPtr circle = NewObjectRecord();
    circle->kind = ObjectLine;
    // Bearing 360 lands on the first vertex, which closes the ring (the vertex list keeps it:
    // only a point equal to the one before is merged).
    for (int step = 0; step <= 90; ++step) {
        const double bearing = Radians(4.0 * step);
        AddObjectNodeFlagged(circle.get(), step == 90 ? NodeKeep : 0, x + radius * std::sin(bearing),
                             y + radius * std::cos(bearing));
    }
    return circle;
}

gobRecPtr LineAlongBearing(double x, double y, double bearing, double length) {
    gobRecPtr line = NewObjectRecord();
    line->kind = ObjectLine;
    const double angle = Radians(bearing);
    AddObjectNodeFlagged(line.get(), NodeKeep, x, y);
    AddObjectNodeFlagged(line.get(), NodeKeep, x + length * std::sin(angle), y + length * std::cos(angle));
    return line;
}

bool RunVertexAction(int number, int index, int kind, Tlive& editing) {
    TliveLay* live = editing.live;
    if (!live)
        return false;
    const bool marker = kind == kMarkerActionKind;
    if (marker && (index < 0 || index >= static_cast<int>(live->markers.size())))
        return false;
    switch (number) {
    case 300: {
        // A corner or a part's end is never deleted: asked first, so that the neighbour does not
        // lose its copy of a vertex this polygon keeps.
        if (index < 0 || index >= editing.PointCount() ||
            (editing.points[static_cast<size_t>(index)].flags & LiveKeyVertex))
            return false;
        gobRecPtr made = editing.MakeObject(ObjectPolygon);
        return made && live->DeleteSharedVertex(index, *made) && editing.DeletePoint(index);
    }
    case 301:
        return editing.SplitAt(index);
    case 302:
        return editing.SnapVertex(index);
    case 303: {
        gobRecPtr made = editing.MakeObject(ObjectPolygon);
        if (!made || !live->ToggleSharedCorner(index, *made))
            return false;
        editing.ToggleKeyVertex(index);
        return true;
    }
    case 320:
        live->markers[static_cast<size_t>(index)].flags = kDeletedMarker;
        return true;
    case 321: {
        const int other = ChooseMarker(*live, index);
        if (other < 0 || other >= static_cast<int>(live->markers.size()))
            return false;
        const TlivePoint& from = live->markers[static_cast<size_t>(index)];
        const TlivePoint& to = live->markers[static_cast<size_t>(other)];
        gobRecPtr line = NewObjectRecord();
        line->kind = ObjectLine;
        AddObjectNodeFlagged(line.get(), NodeKeep, from.x, from.y);
        AddObjectNodeFlagged(line.get(), NodeKeep, to.x, to.y);
        WriteNewLine(*live, std::move(line));
        return true;
    }
    case 305: {
        double x = 0, y = 0, radius = 0;
        if (!WorkingPoint(editing, index, kind, x, y) ||
            !AskDistanceWithScaleBar(radius, "Add a circle around the vertex", "Radius") || radius <= 0)
            return false;
        WriteNewLine(*live, CircleAround(x, y, radius));
        return true;
    }
    case 306: {
        double x = 0, y = 0, bearing = 0, length = 0;
        if (!WorkingPoint(editing, index, kind, x, y) ||
            !AskNumber(bearing, "Enter compass bearing of line from vertex", "Degrees", 2) ||
            !AskDistance(length, "Enter length of the line", "Length") || length <= 0)
            return false;
        WriteNewLine(*live, LineAlongBearing(x, y, bearing, length));
        return true;
    }
    case 308: {
        double distance = 0;
        if (!AskDistance(distance, "Extend end of line", "Distance") || distance == 0)
            return false;
        return ExtendEndOfEditedLine(editing, index, distance);
    }
    default:
        // 304 and 307 wait for the snap of a point to the lines and vertices of the layers
        // (SnapPointToLayers).
        return false;
    }
}

TvertexActions LiveLayerVertexActions() {
    TvertexActions hooks;
    hooks.entries = [](int kind, bool endVertex) {
        TactionEntries list;
        FillVertexActions(list, kind, endVertex);
        return list;
    };
    hooks.run = [](Tlive& editing, int code, int index, int kind) {
        return RunVertexAction(code, index, kind, editing) ? 0 : code;
    };
    return hooks;
}
