// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "live/LivePointList.h"

#include <QWidget>

#include <functional>
#include <string>
#include <utility>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class TKTdlg;
class Tlive;
class TownerDrawTabs;

// The vertex actions of the live layer (300 delete, 301 cut, 302 join, 303 toggle corner, and
// the others its action menu lists): the entries offered for an object kind (96 for markers)
// and whether the point is the first or last, and the run of one entry on a point, which
// answers 0 when it was done and otherwise the code of its refusal. They are the live layer's
// vertex actions; while they are unset the dialog's "Actions" tab and its corner box stay
// disabled.
struct TvertexActions {
    std::function<std::vector<std::pair<int, std::string>>(int kind, bool endVertex)> entries;
    std::function<int(Tlive& editing, int code, int index, int kind)> run;
};
extern TvertexActions VertexActions;

// Shows the refusal of a vertex action in an information box (codes 300 to 303; any other
// code shows nothing).
void ShowVertexRefusal(int code);

// The small frame of the dialog that edits a marker of the live layer or a digitised point of
// the editing state: its coordinates in the current linear unit, a marker's name, a vertex's
// corner flag, and the vertex actions. Coordinates are written back only when the user typed
// into them, so that OK alone leaves them exactly as they were.
class TDlgVertex : public QWidget {
public:
    TDlgVertex(QWidget* parent, Tlive& editing, bool marker, int index);

    // OK, or a double click in the actions list: the typed coordinates, the marker's name and
    // the chosen action; the dialog's result becomes OK.
    void Apply();
    void TabsChange(int index);
    void CornerBoxClick();
    void actionsDblClick();
    // Edit1 and Edit2: a change counts only while the box has the focus.
    void Edit2Change(QLineEdit* edit);

    TownerDrawTabs* Tabs = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QLineEdit* Edit3 = nullptr;
    QCheckBox* CornerBox = nullptr;
    QListWidget* actions = nullptr;
    TKTdlg* dialog = nullptr;

    bool isMarker = false;
    int pointIndex = 0;
    int actionKind = 0;
    bool endVertex = false;
    bool changed = false;

private:
    TlivePoint& Point() const;
    bool ShowsCornerBox() const;

    Tlive& m_editing;
};

// Opens the dialog for the marker (or digitised point) under the ground point; nothing when
// none lies within the pick tolerance.
void OpenVertexDialog(Tlive& editing, bool marker, double x, double y);
