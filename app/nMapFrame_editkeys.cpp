// SPDX-License-Identifier: GPL-3.0-or-later
// The map frame's keys for digitising and editing: Escape, Insert, the vertex letters (cut, join,
// toggle), markers placed by M, and the live layer's change call-back.
#include "app/nMapFrame.h"

#include "app/MapCommands.h"
#include "app/MapKeys.h"
#include "app/nBanner.h"
#include "app/nMapPanel.h"
#include "base/nUtils.h"
#include "links/Telk.h"
#include "live/Tlive.h"
#include "live/TliveBox.h"
#include "live/TliveLay.h"
#include "live/nDlgSelect.h"
#include "live/nDlgVertex.h"
#include "platform/MessageService.h"

namespace {

// These codes name the action for VertexActions.run and also serve as the refusal code when the
// action could not be started.
constexpr int kCutVertex = 301;
constexpr int kJoinVertex = 302;
constexpr int kToggleVertex = 303;
constexpr int32_t kOwnerEventCommand = 1109;
constexpr int kLiveLayerChanged = 8593;
constexpr int32_t kLiveChangedCommand = 8621;
// Escape in the stretch tool goes back to the tool that picked what is stretched.
constexpr int kStretchTool = 65;
constexpr int kStretchSelectTool = 63;

// Letters are compared in upper case, the form VirtualKeyOf gives them. The cast keeps a character
// above 127 from turning negative where char is signed.
bool IsKey(int key, char character) {
    return key == static_cast<unsigned char>(character);
}

} // namespace

// Takes y before x, while the live layer and the link event get x first.
void TMapFrame::AddMarker(const std::string& caption, double y, double x) {
    if (!m_live)
        return;
    std::string name;
    m_live->AddMarker(caption, name, x, y);
    SendLinkEvent(kElkAddMarker, Telk::MarkerData(x, y, name));
    RefreshLive();
}

// KeyPress calls this on press and on release, so it must stand being run twice for one keystroke.
// False is returned only for points held in the edit-object tool, which are left untouched.
bool TMapFrame::EscapeKey() {
    if (m_editing && m_panel && m_editing->HasPoints()) {
        if (m_panel->tool == kEditObjectTool)
            return false;
        m_editing->ClearPoints();
        m_editing->Paint();
        if (m_panel->tool == kStretchTool)
            m_panel->SetTool(kStretchSelectTool);
        return true;
    }
    if (m_live)
        RefreshSelectionManager(*m_live);
    return true;
}

bool TMapFrame::InsertKey() {
    if (!m_editing || !m_panel || !m_live)
        return false;
    if (m_editing->HasPoints()) {
        if (m_panel->tool != kEditObjectTool)
            return false;
        m_editing->AddAsNewObject();
    } else {
        if (m_live->selection.empty())
            return false;
        platform::MessageBoxRequest request;
        request.caption = "Duplicate";
        request.text = "Do you want to duplicate the selected objects?";
        request.icon = platform::MessageIcon::Question;
        request.buttons = platform::MessageButtons::YesNo;
        // Declining still counts as the key being handled, but skips the refresh because nothing
        // has changed.
        if (platform::ShowMessageBox(request) != platform::AnswerYes)
            return true;
        m_live->DuplicateSelectedGroup();
    }
    RefreshLive();
    return true;
}

// Needs m_editing to be set; EditingLetterKey checks that first. Returns true only when the action
// reports 0.
bool TMapFrame::RunVertexKey(int code, int index) {
    Tlive& editing = *m_editing;
    const uint8_t kind = m_live && m_live->current ? m_live->current->kind : 0;
    // Starting from the action's own code makes a bad index or a missing handler count as a
    // refusal: a cut with index -1 never runs and ends in ShowVertexRefusal(301).
    int refusal = code;
    if (index >= 0 && index < editing.PointCount() && VertexActions.run)
        refusal = VertexActions.run(editing, code, index, kind);
    if (refusal == 0) {
        editing.Paint();
        return true;
    }
    // A refused action ends the drag before the user is told, so that the vertex does not follow
    // the mouse behind the message.
    draggingVertex = false;
    editing.EndPointDrag();
    SetEditCursor(0);
    ShowVertexRefusal(refusal);
    SetEditCursor(0);
    return false;
}

// Tries the edge keys, then the marker, then a dragged vertex, then the vertex under the pointer.
// False lets KeyPress go on to its own letters, so T with no points in edit still reaches the tool
// switch there.
bool TMapFrame::EditingLetterKey(int key, bool ctrl) {
    if (!m_editing || !m_panel)
        return false;
    if (!ctrl && EdgeEditKey(key))
        return true;
    Tlive& editing = *m_editing;
    const bool points = editing.HasPoints();
    if (IsKey(key, 'M') && (points || draggingVertex || !ctrl)) {
        AddMarker("", cursorY, cursorX);
        return true;
    }
    if (draggingVertex && editing.pickedPoint >= 0) {
        // Copied first, so the index stays the same whatever the action does to pickedPoint.
        const int vertex = editing.pickedPoint;
        if (IsKey(key, 'C')) {
            RunVertexKey(kCutVertex, vertex);
            // Cut or not, the vertex is let go.
            draggingVertex = false;
            SetEditCursor(0);
            m_panel->leftDown = false;
            return true;
        }
        if (IsKey(key, 'J') || IsKey(key, 'U')) {
            // The index is checked again because a join may leave fewer points: with index 4 and 4
            // points left, the cursor stays where it was.
            if (RunVertexKey(kJoinVertex, vertex) && vertex < editing.PointCount()) {
                cursorX = editing.points[static_cast<size_t>(vertex)].x;
                cursorY = editing.points[static_cast<size_t>(vertex)].y;
                skipNextDragMove = true;
            }
            return true;
        }
        if (IsKey(key, 'T')) {
            RunVertexKey(kToggleVertex, vertex);
            return true;
        }
        return false;
    }
    if (!points)
        return false;
    const int mode = m_panel->tool;
    if (IsKey(key, 'C') && mode != LiveToolQueryCircle && mode != LiveToolSelectCircle) {
        // A miss is passed on as it is, and RunVertexKey turns it into a refusal message.
        RunVertexKey(kCutVertex, editing.PointIndexAt(cursorX, cursorY));
        return true;
    }
    if (IsKey(key, 'J') || IsKey(key, 'U')) {
        RunVertexKey(kJoinVertex, editing.PointIndexAt(cursorX, cursorY));
        return true;
    }
    if (IsKey(key, 'T')) {
        const int vertex = editing.PointIndexAt(cursorX, cursorY);
        // Unlike cut and join, a miss is no refusal here: T then returns to the previous tool, as
        // it does without points.
        if (vertex >= 0)
            RunVertexKey(kToggleVertex, vertex);
        else
            PostCommand(previousMode, 0);
        return true;
    }
    if (IsKey(key, 'L') && !ctrl) {
        PostCommand(kLogoBannerCommand, 1);
        return true;
    }
    return false;
}

void TMapFrame::LiveChanged() {
    SendCommand(kOwnerEventCommand, kLiveLayerChanged);
    SendCommand(kLiveChangedCommand, 0);
}

// Acts only on the layer present now, so a layer set later needs another call. The call-back holds
// this frame's pointer and must not run after the frame is gone.
void TMapFrame::ConnectLiveCallbacks() {
    if (m_live)
        m_live->changeEvent = [this] { LiveChanged(); };
}
