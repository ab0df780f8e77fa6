// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "render/nSetPoly.h"

#include <QWidget>

struct gobRec;
class TKTdlg;

// The quick style editor's outer frame: for lines, polygons, symbols and arrows it hosts the
// list frame `TSetPoly` over a working copy of the style; other kinds get no list.
class TSettings : public QWidget {
public:
    TSettings(QWidget* parent, gobRec* object);

    void Setup(int kind);

    int kind = 0;
    gobRec* object;
    TSetPoly* setPoly = nullptr;
};

// The dialog's caption for a kind: "Edit line style", "Edit polygon style", ...
std::string QuickStyleCaption(int kind);

// The modal editor. With an object (its kind is the object's), OK gives the object an own style
// holding the choice; without one, OK stores the choice as the kind's quick style. Answers false.
bool EditQuickStyle(gobRec* object, int kind);
// What OK does with the frame's working style.
void QuickStyleOK(TSettings& settings, TKTdlg& dialog);
