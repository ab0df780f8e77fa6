// SPDX-License-Identifier: GPL-3.0-or-later
#include "live/nDlgGob.h"

#include "app/nScreenConfig.h"
#include "base/bPolyIni.h"
#include "base/bbase_drawing.h"
#include "base/nCursors.h"
#include "base/nDefault.h"
#include "base/nKTdlg.h"
#include "base/nUtils.h"
#include "live/Tlive.h"
#include "live/TliveLay.h"
#include "live/nGobActions.h"
#include "live/nGobDlg.h"
#include "live/nSetGob.h"
#include "platform/Canvas.h"
#include "platform/Screen.h"
#include "vector/btypes.h"

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QPushButton>

// Shows the properties of one drawing object in a tabbed dialog and reports how it was closed.
// EditObjectProperties picks the kind of dialog, binds and loads the page frame, and builds the
// tabs from the page chosen by GobOpeningPage. OK goes through RunPageSteps, which saves a note or
// runs a chosen action before the dialog may close. GobDialogMemory outlives the dialogs: it
// carries the last page and style to the next one, and tells the caller whether an action changed
// the object.
TgobDialogMemory GobDialogMemory;

namespace {

constexpr int kButtonStrip = 29;
constexpr int kDimensionKind = ObjectDataLabel;
constexpr int kRememberLastPage = 4;
constexpr int kChainDimensionAction = 917;

bool LinePolygonOrPoint(int kind) {
    return kind == ObjectLine || kind == ObjectPolygon || kind == ObjectPoint;
}

} // namespace

std::string GobCaption(int kind) {
    switch (kind) {
    case ObjectLine:
        return "Line";
    case ObjectPolygon:
        return "Polygon";
    case ObjectPoint:
        return "Symbol";
    case ObjectText:
        return "Text";
    case ObjectArrow:
        return "Arrow";
    case ObjectNote:
        return "Note";
    case kDimensionKind:
        return "Dimension";
    default:
        return "Dialog";
    }
}

// A line with live data and actions gets basics, styles, data and actions in that order. Kinds
// other than line, polygon and point never get the last two.
std::vector<int> GobTabOrder(int kind, bool liveData, bool actionsAvailable) {
    if (kind == ObjectNote)
        return {GobBasicsPage, GobContentPage};
    if (kind == kDimensionKind)
        return {GobDimensionPage};
    std::vector<int> pages{GobBasicsPage, GobStylesPage};
    if (LinePolygonOrPoint(kind)) {
        if (liveData)
            pages.push_back(GobDataPage);
        if (actionsAvailable)
            pages.push_back(GobActionsPage);
    }
    return pages;
}

int GobOpeningPage(int kind, int startPage, int lastPage, bool liveData) {
    if (kind == kDimensionKind)
        return GobDimensionPage;
    // A start page of 4 means the page remembered from the last dialog; other values are taken as
    // the page itself.
    int page = startPage == kRememberLastPage ? lastPage : startPage;
    if (LinePolygonOrPoint(kind)) {
        // The remembered page may come from another object or project, so a page beyond the styles
        // is given up when there is no live data.
        if (page > GobStylesPage && !liveData)
            page = GobBasicsPage;
    } else if (kind == ObjectText || kind == ObjectArrow) {
        if (page > GobStylesPage)
            page = GobBasicsPage;
    } else {
        page = GobBasicsPage;
    }
    return page < GobBasicsPage ? GobBasicsPage : page;
}

// 0 and 1 are the two dialogs EditObjectProperties knows. Options 1 to 99 follow the user's
// setting, while 1000 and 1001 get past that test and force 0 or 1 through the remainder. A note
// gets 0 whatever was asked.
int GobDialogOption(int kind, int option, bool wantNewObject) {
    if (kind == ObjectNote)
        option = 0;
    if (option >= 1 && option <= 99)
        option = wantNewObject ? 1 : 0;
    return option % 1000;
}

TDlgGob::TDlgGob(QWidget* owner) : QDialog(owner) {
    Container = new QFrame(this);
    Container->setObjectName(QStringLiteral("Container"));
    Frame = new TGobDlg(Container);
    OKbut = new QPushButton("OK", this);
    OKbut->setObjectName(QStringLiteral("OKbut"));
    OKbut->setDefault(true);
    CancelBut = new QPushButton("Cancel", this);
    CancelBut->setObjectName(QStringLiteral("CancelBut"));
    Button1 = new QPushButton("Delete", this);
    Button1->setObjectName(QStringLiteral("Button1"));
    QObject::connect(OKbut, &QPushButton::clicked, this, [this] { OKbutClick(); });
    QObject::connect(CancelBut, &QPushButton::clicked, this, [this] { done(mrCancel); });
    // Delete closes with the same result as an action that changed the object; changedByAction
    // tells the two apart.
    QObject::connect(Button1, &QPushButton::clicked, this, [this] { done(mrAbort); });
    Frame->OnPageChanged = [this] { FitToPage(); };
    Frame->OnActionsDoubleClick = [this] { ActionsDoubleClick(); };
}

// The result is mrOk to close normally, mrAbort when an action changed the object, or 0 to stay
// open.
int TDlgGob::RunPageSteps() {
    const auto redraw = [] {
        PostCommand(kLiveRedrawCommand, 0);
        PostCommand(kPreferencesCommand, kAfterObjectEditArgument);
        // Handles the pending events now, so that the posted commands need not wait until the
        // dialog closes.
        QApplication::processEvents();
    };
    int result = mrOk;
    if (Frame->CurrentPage() == GobContentPage) {
        Frame->SaveNote();
        redraw();
    }
    TGobActions* actions = Frame->ActionsPage();
    if (actions && actions->ChosenNumber() >= 0) {
        const bool succeeded = actions->RunChosenAction();
        redraw();
        // This test comes first: a chain dimension action that succeeded and changed the object
        // closes the dialog, and only otherwise are the tabs rebuilt.
        if (succeeded && actions->objectChanged) {
            result = mrAbort;
            GobDialogMemory.changedByAction = true;
            GobDialogMemory.objectWritten = actions->objectWritten;
        } else if (actions->chosenCode == kChainDimensionAction) {
            // The object is a dimension line now: only its style page is offered.
            Frame->BuildTabs(GobDimensionPage);
            // Zero keeps the dialog open, since OKbutClick calls done only for other values.
            result = 0;
        }
    }
    return result;
}

void TDlgGob::OKbutClick() {
    if (const int result = RunPageSteps())
        done(result);
}

// Unlike OK, a double click leaves the dialog open after an action that did not change the object.
void TDlgGob::ActionsDoubleClick() {
    if (RunPageSteps() == mrAbort)
        done(mrAbort);
}

void TDlgGob::FitToPage() {
    const bool buttons = Frame->CurrentPage() >= GobBasicsPage && Frame->CurrentPage() <= GobContentPage;
    // Visibility is set before the size, because the resize leads to PlaceButtons, which reads it
    // to decide on the strip.
    for (QPushButton* button : {OKbut, CancelBut, Button1})
        button->setVisible(buttons);
    const QSize page = Frame->PageSize();
    const int strip = buttons ? ScaledPixels(kButtonStrip) : 0;
    setFixedSize(page.width(), page.height() + strip);
    KeepWindowOnScreen(this);
}

void TDlgGob::PlaceButtons() {
    // isVisibleTo also answers rightly before the dialog itself is shown, when isVisible would be
    // false for every child.
    const bool buttons = OKbut->isVisibleTo(this);
    const int strip = buttons ? ScaledPixels(kButtonStrip) : 0;
    Container->setGeometry(0, 0, width(), height() - strip);
    Frame->setGeometry(0, 0, Container->width(), Container->height());
    // With a strip of 29 the buttons are 25 high, with 2 pixels above and below. In a width of
    // 300, Cancel starts at 152 and OK at 226, with 4 pixels between them and at the edge.
    const int top = height() - strip + 2;
    const int w = 70;
    Button1->setGeometry(4, top, w, strip - 4);
    CancelBut->setGeometry(width() - 2 * (w + 4), top, w, strip - 4);
    OKbut->setGeometry(width() - (w + 4), top, w, strip - 4);
}

void TDlgGob::paintEvent(QPaintEvent*) {
    platform::PainterCanvas canvas(this);
    PaintFormFrame(canvas, TRect{0, 0, width(), height()}, platform::ButtonFaceColour(), 0, false);
}

void TDlgGob::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    PlaceButtons();
    update();
}

void TDlgGob::keyPressEvent(QKeyEvent* event) {
    // The key is offered to ScreenGrabKey first and then passed on, so Escape and Enter keep their
    // usual effect in the dialog.
    ScreenGrabKey(this, event->key(), ShiftBits(event->modifiers()));
    QDialog::keyPressEvent(event);
}

int EditObjectProperties(gobRec& object, const std::string& projectFile, Tlive* editing, int option) {
    const bool wantNew = IniYesNo(PathOfConfigFile(), ConfigurationSection(), "want new object", false);
    const int dialog = GobDialogOption(object.kind, option, wantNew);
    // Both flags are cleared on every call, so that a caller does not read the outcome of an
    // earlier dialog.
    GobDialogMemory.changedByAction = false;
    GobDialogMemory.objectWritten = false;
    int result = 0;
    if (dialog == 1) {
        result = RunQuickNameDialog(object);
    } else if (dialog == 0) {
        TDlgGob form;
        TliveLay* live = editing ? editing->live : nullptr;
        // The order counts: the frame is bound first, then loaded, and only then are the tabs
        // built, with LiveData asked from the prepared frame. Without an editing layer the live
        // table is null.
        form.Frame->Bind(projectFile, editing, live ? live->LiveTable() : nullptr);
        // Done before LoadObject so that the pages already show the last style used.
        if (GobDialogMemory.newObject && (LinePolygonOrPoint(object.kind) || object.kind == ObjectText))
            object.styleNumber = GobDialogMemory.lastStyle;
        form.Frame->LoadObject(&object);
        const int start = IniColourOr(PathOfConfigFile(), "New object", "start page", kRememberLastPage);
        form.Frame->BuildTabs(
            GobOpeningPage(object.kind, start, GobDialogMemory.lastPage, form.Frame->LiveData()));
        form.setWindowTitle(QString::fromStdString(GobCaption(object.kind)));
        result = form.exec();
        if (result == mrOk) {
            GobDialogMemory.lastStyle = object.styleNumber;
            const int page = form.Frame->CurrentPage();
            // The dimension page is not remembered, as it suits only its own kind of object; the
            // basics page is stored in its place.
            GobDialogMemory.lastPage = page == GobDimensionPage ? GobBasicsPage : page;
        }
    }
    // Runs after every outcome, Cancel included, so a text or arrow never leaves here with an
    // empty name.
    if ((object.kind == ObjectText || object.kind == ObjectArrow) && GetObjectLongString(object.name).empty())
        SetObjectString(object.name, "empty");
    return result;
}
