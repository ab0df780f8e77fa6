// SPDX-License-Identifier: GPL-3.0-or-later
// The vertex and marker dialog of the map: coordinates, a marker's name, a vertex's corner flag
// and the vertex actions of the live layer.
#include "live/nDlgVertex.h"

#include "app/nMapPanel.h"
#include "base/OwnerDrawItems.h"
#include "base/bbase.h"
#include "base/nKTdlg.h"
#include "base/nOS.h"
#include "base/nUnits.h"
#include "base/nUtils.h"
#include "live/Tlive.h"
#include "live/TliveLay.h"
#include "live/nGobActions.h"
#include "platform/MessageService.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

// Lets the user edit one marker or digitised point in a modal dialog. OpenVertexDialog picks the
// point under the given position, puts a TDlgVertex frame into a dialog shell and asks for a
// redraw after OK. The frame keeps only the list choice and the index and fetches the point
// through them when needed. Apply writes the coordinates and the marker's name and then runs the
// chosen action through VertexActions, the table that also decides whether the actions tab and the
// corner box are enabled.
TvertexActions VertexActions = LiveLayerVertexActions();

namespace {

constexpr int kFrameWidth = 298;
constexpr int kCoordinatesHeight = 116;
constexpr int kActionsHeight = 160;
constexpr int kMarkerKind = 96;
constexpr int kCoordinateDecimals = 3;
constexpr int32_t kRedrawCommand = 8637;

// A coordinate typed in the current linear unit (the user's decimal separator), as it is
// shown: unlike a typed length it is never taken for a paper measure at large scales.
bool ParseCoordinate(const std::string& text, double& metres) {
    // Parsed into a local first, so that metres keeps its old value when the text is no number.
    double value = 0;
    if (!nOS::OS().TryTextToReal(text, value))
        return false;
    metres = LinearUnitToMetres(value);
    return true;
}

} // namespace

void ShowVertexRefusal(int code) {
    const char* text = nullptr;
    switch (code) {
    case 300:
        text = "You cannot delete this vertex, it is a corner vertex.\rTry toggling it to a regular vertex "
               "with the T key";
        break;
    case 301:
        text =
            "You cannot cut the edge of a polygon with holes in it.\rYou must disaggregate the polygon first";
        break;
    case 302:
        text = "You cannot join this vertex.\rNo corresponding vertex was found.";
        break;
    case 303:
        text = "You cannot toggle this corner to become a regular vertex.\rIt is a protected corner.";
        break;
    // Leaves before TellUser, so that a code without a message does not pass it a null text.
    default:
        return;
    }
    TellUser(text);
}

// The index must be valid in the chosen list, since Point does not check it, and a marker also
// needs the live layer. OpenVertexDialog ensures both before it builds the frame.
TDlgVertex::TDlgVertex(QWidget* parent, Tlive& editing, bool marker, int index)
    : QWidget(parent), isMarker(marker), pointIndex(index), m_editing(editing) {
    setObjectName("TDlgVertex");
    resize(kFrameWidth, kCoordinatesHeight);
    Tabs = new TownerDrawTabs(this);
    Tabs->setObjectName("Tabs");
    Tabs->AddTaggedTab("Co-ordinates", 0);
    Tabs->AddTaggedTab("Actions", 1);
    Tabs->setGeometry(0, 0, kFrameWidth, 22);
    Tabs->SelectQuietly(0);
    // TabsChange touches controls that are made further down, so the first page is set up by an
    // explicit call once they all exist.
    Tabs->OnChange = [this](int tab) { TabsChange(tab); };

    auto label = [this](const char* name, const QString& text, int x, int y) {
        auto* made = new QLabel(text, this);
        made->setObjectName(name);
        made->move(x, y);
        return made;
    };
    auto edit = [this](const char* name, int x, int y) {
        auto* made = new QLineEdit(this);
        made->setObjectName(name);
        made->setGeometry(x, y, 121, 21);
        return made;
    };
    const QString unit = QString::fromStdString(LengthUnitName());
    Label3 = label("Label3", "X ordinate", 8, 34);
    Label4 = label("Label4", "Y ordinate", 8, 60);
    Edit1 = edit("Edit1", 80, 30);
    Edit2 = edit("Edit2", 80, 56);
    Label1 = label("Label1", unit, 206, 34);
    Label2 = label("Label2", unit, 206, 60);
    Label5 = label("Label5", "Label", 8, 86);
    Edit3 = edit("Edit3", 80, 82);
    CornerBox = new QCheckBox(QStringLiteral("Vertex is a \"corner\""), this);
    CornerBox->setObjectName("CornerBox");
    CornerBox->move(80, 84);
    actions = new QListWidget(this);
    actions->setObjectName("actions");
    actions->setGeometry(0, 24, kFrameWidth, kCoordinatesHeight - 24);
    actions->hide();

    TliveLay* live = m_editing.live;
    const TlivePoint& point = Point();
    if (isMarker) {
        // Markers are shown without decimals, vertices with three.
        Edit1->setText(QString::fromStdString(GroundLengthTextDecimals(0, point.x)));
        Edit2->setText(QString::fromStdString(GroundLengthTextDecimals(0, point.y)));
        // The list of names may be shorter than the list of markers; the box then stays empty.
        if (live && pointIndex < static_cast<int>(live->markerNames.size()))
            Edit3->setText(QString::fromStdString(live->markerNames[static_cast<size_t>(pointIndex)]));
        actionKind = kMarkerKind;
    } else {
        Edit1->setText(QString::fromStdString(GroundLengthTextDecimals(kCoordinateDecimals, point.x)));
        Edit2->setText(QString::fromStdString(GroundLengthTextDecimals(kCoordinateDecimals, point.y)));
        CornerBox->setChecked((point.flags & LiveKeyVertex) != 0);
        // Without a current object the actions are asked for kind 0.
        actionKind = live && live->current ? live->current->kind : 0;
        // With five points, indexes 0 and 4 are the ends; a single point is both first and last.
        endVertex = pointIndex == 0 || pointIndex == m_editing.PointCount() - 1;
    }
    // The vertex actions belong to the live layer's actions; without them there is nothing to
    // offer and the corner flag cannot be changed here.
    if (VertexActions.entries) {
        for (const auto& [code, caption] : VertexActions.entries(actionKind, endVertex)) {
            auto* item = new QListWidgetItem(QString::fromStdString(caption), actions);
            // The code travels with the entry, so Apply does not depend on the order or wording of
            // the list.
            item->setData(Qt::UserRole, code);
        }
    }
    Tabs->setTabEnabled(1, static_cast<bool>(VertexActions.run));
    CornerBox->setEnabled(static_cast<bool>(VertexActions.run));
    TabsChange(0);

    // Connected after the boxes are filled, so the initial texts do not count as changes.
    connect(Edit1, &QLineEdit::textChanged, this, [this] { Edit2Change(Edit1); });
    connect(Edit2, &QLineEdit::textChanged, this, [this] { Edit2Change(Edit2); });
    connect(CornerBox, &QCheckBox::clicked, this, [this] { CornerBoxClick(); });
    connect(actions, &QListWidget::itemDoubleClicked, this, [this] { actionsDblClick(); });
}

TlivePoint& TDlgVertex::Point() const {
    // Markers belong to the layer and digitised points to the editing state. The reference
    // answered holds only until the list changes, so it should not be kept across an action.
    TliveList& list = isMarker ? m_editing.live->markers : m_editing.points;
    return list[static_cast<size_t>(pointIndex)];
}

bool TDlgVertex::ShowsCornerBox() const {
    // A lone point offers no corner flag.
    return !isMarker && m_editing.PointCount() > 1;
}

void TDlgVertex::TabsChange(int index) {
    const bool coordinates = index == 0;
    for (QWidget* control :
         {static_cast<QWidget*>(Edit1), static_cast<QWidget*>(Edit2), static_cast<QWidget*>(Label1),
          static_cast<QWidget*>(Label2), static_cast<QWidget*>(Label3), static_cast<QWidget*>(Label4)})
        control->setVisible(coordinates);
    // CornerBox and Edit3 lie at almost the same place. They do not show together, because one
    // needs a vertex and the other a marker.
    CornerBox->setVisible(coordinates && ShowsCornerBox());
    Label5->setVisible(coordinates && isMarker);
    Edit3->setVisible(coordinates && isMarker);
    actions->setVisible(!coordinates);
    if (coordinates) {
        resize(kFrameWidth, kCoordinatesHeight);
    } else {
        actions->setGeometry(0, 25, kFrameWidth, kActionsHeight - 25);
        resize(kFrameWidth, kActionsHeight);
    }
    // Still null during the constructor's call, as OpenVertexDialog sets it afterwards. Later the
    // shell has to follow the frame's new height, 116 for coordinates and 160 for actions.
    if (dialog)
        dialog->RefitFrame();
}

void TDlgVertex::Edit2Change(QLineEdit* edit) {
    // A text set by the program while the focus is elsewhere does not mark the coordinates as
    // changed.
    if (edit->hasFocus())
        changed = true;
}

void TDlgVertex::Apply() {
    TlivePoint& point = Point();
    if (changed) {
        // Each box is taken on its own: if one holds no number, that coordinate stays as it was
        // and the other is still written.
        double x = point.x, y = point.y;
        if (ParseCoordinate(Edit1->text().toStdString(), x))
            point.x = x;
        if (ParseCoordinate(Edit2->text().toStdString(), y))
            point.y = y;
    }
    TliveLay* live = m_editing.live;
    if (isMarker && live) {
        // Grows the names up to this marker: with two names and index 4 the list becomes five
        // long, and the ones in between are empty.
        if (live->markerNames.size() <= static_cast<size_t>(pointIndex))
            live->markerNames.resize(static_cast<size_t>(pointIndex) + 1);
        live->markerNames[static_cast<size_t>(pointIndex)] = Edit3->text().toStdString();
    }
    // An entry that is selected in the list runs only while the Actions tab is in front; on the
    // other tab OK leaves it alone.
    if (Tabs->SelectedTab() == 1 && VertexActions.run && actions->currentItem()) {
        const int code = actions->currentItem()->data(Qt::UserRole).toInt();
        // Runs after the coordinates are stored, so the action meets the point at its new place.
        // It may remove the point, so neither the reference above nor the index can be relied on
        // afterwards.
        const int refusal = VertexActions.run(m_editing, code, pointIndex, actionKind);
        if (refusal == 0) {
            if (live)
                live->Redraw();
        } else {
            ShowVertexRefusal(refusal);
        }
    }
    // The result becomes OK even after a refusal, so OpenVertexDialog still posts its redraw.
    if (dialog)
        dialog->SetModalResult(mrOk);
}

void TDlgVertex::actionsDblClick() {
    Apply();
}

void TDlgVertex::CornerBoxClick() {
    // Only the user's own click on the focused box counts.
    if (!CornerBox->hasFocus() || !VertexActions.run)
        return;
    // Qt has already flipped the box when this runs; 303 asks the layer to toggle the corner flag
    // to match.
    const int refusal = VertexActions.run(m_editing, 303, pointIndex, actionKind);
    if (refusal == 0) {
        if (m_editing.live)
            m_editing.live->Redraw();
        m_editing.Paint();
        return;
    }
    // Shows the protected corner message whichever refusal code came back.
    ShowVertexRefusal(303);
    setFocus();
    CornerBox->setEnabled(false);
    // Undoes the flip the click made, so the box shows a corner again, now locked for the rest of
    // the dialog. Since setChecked does not emit clicked, this handler is not entered again.
    CornerBox->setChecked(true);
}

void OpenVertexDialog(Tlive& editing, bool marker, double x, double y) {
    TliveLay* live = editing.live;
    if (!live)
        return;
    // Markers and digitised points are picked by the same search; a negative index means nothing
    // was hit.
    const int index = live->MarkerAt(marker ? live->markers : editing.points, x, y);
    if (index < 0)
        return;
    TMapPanel* panel = editing.panel;
    TKTdlg shell(panel);
    // The panel holds a pointer to a local object while the dialog runs, so it must be cleared
    // below before the function returns.
    if (panel)
        panel->calloutDialog = &shell;
    // Markers are numbered from 1 for the user: index 0 reads "Edit marker 1".
    shell.setWindowTitle(marker ? QString("Edit marker %1").arg(index + 1) : QString("Edit vertex"));
    auto* frame = new TDlgVertex(nullptr, editing, marker, index);
    // Gives the frame its way back to the shell, through which it refits the size and sets the
    // result.
    frame->dialog = &shell;
    shell.PlaceFrame(frame);
    shell.OnOK = [frame](QObject*) { frame->Apply(); };
    shell.OnMove = [panel](TKTdlg&) {
        // Uses repaint, which draws at once, where update would wait for the event loop; the map
        // thus follows while the dialog is being moved.
        if (panel)
            panel->repaint();
    };
    if (shell.exec() == mrOk)
        PostCommand(kRedrawCommand, marker ? 0 : 1);
    if (panel) {
        panel->calloutDialog = nullptr;
        // Redraws the panel after a cancel as well, now that it has no dialog to refer to.
        panel->update();
    }
}
