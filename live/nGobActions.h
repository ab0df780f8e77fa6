// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "live/nDlgVertex.h"
#include "vector/btypes.h"

#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class QLabel;
class QListWidget;
class Tlive;
class TliveLay;

// The actions of the live layer: catalogue actions run on a file as one-step scripts (some with
// dialogs of their own), the object actions 900 to 917 on one live object, and the vertex and
// marker actions 300 to 321 on one vertex of the object being edited.

using TactionEntries = std::vector<std::pair<int, std::string>>;

// The kind number the vertex actions use for markers.
constexpr int kMarkerActionKind = 96;

// The object actions offered for an object kind (1 line, 2 polygon, 3 point symbol), in list
// order; none for other kinds.
std::vector<int> ObjectActionCodes(int kind);
// The title of an action: the object, vertex and marker actions' own, "Amend labels and IDs"
// for 3500, else the catalogue's. The vertex actions name a "point" for kind 3, a "marker" for
// kind 96 and a "vertex" otherwise.
std::string ActionCaption(int number, int kind);
// The vertex actions offered for a vertex of the object kind (96 for a marker); an end vertex is
// the first or the last digitised point.
void FillVertexActions(TactionEntries& list, int kind, bool endVertex);

// Runs a vertex or marker action on the point of the editing state; true when the object or
// the marker changed.
bool RunVertexAction(int number, int index, int kind, Tlive& editing);
// The hooks the vertex dialog runs its actions through.
TvertexActions LiveLayerVertexActions();

// Runs a catalogue action (or one with a dialog of its own) on a file. Without a target the
// result goes to "process.<extension>" in the temporary folder and the user is asked afterwards
// where to keep it. True when the action ran and reported success.
bool RunActionOnFile(int number, const std::string& source, const std::string& target, TliveLay* live,
                     const std::string& extension);
// Keeps the result of a run without a target: "process.<extension>" (and, for "tif", "jpg" and
// "bmp", its world file) of the temporary folder copied to the target. False, the target left
// as it was, when the copy fails.
bool KeepProcessResult(const std::string& target, const std::string& extension);
// Removes "process.<extension>" and its world file from the temporary folder.
void RemoveProcessFiles(const std::string& extension);

// Extends (a positive distance) or shortens the end of a line: the first end when `atStart`,
// else the last. The end point P moves along the line away from its neighbour Q to
// Q + (P - Q) * (d + L) / L, L the distance between them. False, nothing moved, for a distance
// of 0, fewer than two points, coinciding points, or a factor not above 0.
bool ExtendLineEnd(TliveList& points, bool atStart, double distance);
// A closed line of 91 vertices round (x, y) at bearings 0, 4, ... 360 degrees.
gobRecPtr CircleAround(double x, double y, double radius);
// A line of two vertices from (x, y) along the compass bearing (degrees clockwise from north).
gobRecPtr LineAlongBearing(double x, double y, double bearing, double length);

// The frame that lists and runs the actions for the hosts (object property dialog, live layer
// manager, "Live layer actions", "Transform ..."): a label over the list of actions, whose
// items carry the action number as their tag.
class TGobActions : public QWidget {
public:
    explicit TGobActions(QWidget* parent = nullptr);

    // Empties the list and fills it with the object actions of the object's kind or, without
    // one, the catalogue actions for the target code and image kind.
    void FillActions(gobRec* object);
    // Runs the chosen action, then clears the choice. True when it ran and reported success.
    bool RunChosenAction();
    // The number of the chosen entry; -1 when none.
    int ChosenNumber() const;

    QLabel* Label1 = nullptr;
    QListWidget* actions = nullptr;

    int targetCode = 1;
    int imageKind = 0;
    gobRec* object = nullptr; // not owned
    std::string liveDrawing;
    Tlive* editing = nullptr; // not owned
    int chosenCode = -1;
    bool objectChanged = false;
    // Set when an object action wrote the object itself to the live drawing (its host must not
    // store it once more).
    bool objectWritten = false;
    std::function<void()> onDoubleClick;
    // A click on an entry (the hosts enable their OK button).
    std::function<void()> onChoose;

private:
    bool RunObjectAction(int number);
    bool SubtractIslands();
    void SplitObject(uint8_t newKind, bool keepParts);
    void VerticesToPoints();
};

// The image kind of a file for the catalogue's lists: 1 for a one-bit image, 2 for other images,
// 0 for files that are no image.
int ImageKindOfFile(const std::string& file);
// The dialog "Transform "<file>"": the user chooses a file of the types and a catalogue action
// for its kind, which runs on it. True when the action ran and reported success.
bool TransformFileWithAction(const std::string& types);

// The "Live layer actions" dialog: a catalogue action on the whole live drawing. True when an
// action ran and reported success.
bool ShowLiveLayerActions(TliveLay& live);
