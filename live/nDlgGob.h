// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "styles/TStyleRec.h"

#include <QDialog>

#include <cstdint>
#include <string>
#include <vector>

struct gobRec;
class QPushButton;
class QFrame;
class TGobDlg;
class Tlive;

// The object property dialog: the full dialog (`TDlgGob` around the tabbed frame `TGobDlg`) or
// the quick name dialog, opened by the map frame for a new object and for a live object's
// properties. Every change goes straight into the caller's object; the caller decides from the
// result (1 OK, 2 Cancel, 3 Delete or "changed by an action") what becomes of it.

constexpr int32_t kLiveRedrawCommand = 8637;
constexpr int32_t kPreferencesCommand = 1109;
constexpr int32_t kAfterObjectEditArgument = 8615;

// Pages of the dialog, which are also the tabs' tags.
enum TgobPage : int {
    GobBasicsPage = 1,
    GobStylesPage = 2,
    GobDataPage = 3,
    GobActionsPage = 4,
    GobContentPage = 5,
    GobDimensionPage = 6,
};

// Values that live from one dialog to the next.
struct TgobDialogMemory {
    int32_t lastStyle = 0; // the style chosen in the last dialog closed with OK
    int lastPage = GobBasicsPage;
    bool newObject = false; // set by the map frame while it completes a new object
    TStyleRec currentStyle; // the style of the object in edit, read by the drawing of new objects
    // Set by the last dialog when it answered 3 because an action of its actions page changed
    // the object; `objectWritten` when that action also wrote the object itself to the live
    // drawing, so that the caller must not store it again.
    bool changedByAction = false;
    bool objectWritten = false;
};
extern TgobDialogMemory GobDialogMemory;

// The caption of the dialog for an object kind ("Dialog" for kinds without their own).
std::string GobCaption(int kind);
// The pages offered for the kind, in tab order. Data needs the live layer's live data; the
// actions page is offered only where the live layer's object actions are available.
std::vector<int> GobTabOrder(int kind, bool liveData, bool actionsAvailable);
// The page the dialog opens on: [New object] "start page" (4: the last page), kept only where
// the kind offers it.
int GobOpeningPage(int kind, int startPage, int lastPage, bool liveData);
// The dialog the option asks for, after the rules for notes and screen configurations: 0 the
// full dialog, 1 the quick name dialog, anything else none.
int GobDialogOption(int kind, int option, bool wantNewObject);

// The full dialog: OK (1), Cancel (2) and Delete (3) round the tabbed frame; the buttons show on
// pages 1 to 5 only.
class TDlgGob : public QDialog {
public:
    explicit TDlgGob(QWidget* owner = nullptr);

    void OKbutClick();
    // Fits the dialog round the frame's page, with or without the button strip.
    void FitToPage();

    QPushButton* OKbut = nullptr;
    QPushButton* CancelBut = nullptr;
    QPushButton* Button1 = nullptr;
    QFrame* Container = nullptr;
    TGobDlg* Frame = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void PlaceButtons();
    // The steps OK and a double click in the actions list share: the note content saved, the
    // chosen action run. The result to close with, or 0 to stay open (the object became a
    // dimension line and its style page shows).
    int RunPageSteps();
    void ActionsDoubleClick();
};

// Shows the dialog the option asks for on the object and answers its result (0 when none was
// shown). Texts and arrows left without a name are named "empty".
int EditObjectProperties(gobRec& object, const std::string& projectFile, Tlive* editing, int option);
