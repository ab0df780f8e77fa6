// SPDX-License-Identifier: GPL-3.0-or-later
// Edge editing from the map: the live layer's shared vertices and edges moved, split or deleted
// in every object that shares them at once.
#include "app/MapKeys.h"
#include "app/nMapFrame.h"
#include "app/nMapPanel.h"
#include "base/nCursors.h"
#include "base/nDefault.h"
#include "live/Tlive.h"
#include "live/TliveLay.h"
#include "platform/Canvas.h"
#include "vectortools/Tedge.h"
#include "vectortools/Tsnap.h"

namespace {

// Pick and snap reach, in screen pixels.
constexpr double kEdgePixels = 3;

bool IsLetter(int key, char letter) {
    return key == letter || key == letter - 'A' + 'a';
}

} // namespace

bool TMapFrame::EdgeEditMouseEvent(int kind, int mode) {
    if (mode != LiveToolEditObject || !m_live || !m_panel || !m_editing || m_editing->HasPoints())
        return false;
    switch (kind) {
    case kLeftButtonDownEvent: {
        if (!PreferenceSwitches.useEdgeEditing || !m_live->HasContent())
            return false;
        // A marker under the pointer keeps its own dialog.
        if (m_live->HasMarkers() && m_live->MarkerAt(m_live->markers, cursorX, cursorY) >= 0)
            return false;
        const bool move = (m_panel->shiftState & ssShift) != 0;
        if (EdgeEditBegin(m_live->LiveDrawing(), 0, move, m_live->LiveTable(), kEdgePixels * MetresPerPixel(),
                          cursorX, cursorY)) {
            m_edgePressColumn = m_panel->mouseX;
            m_edgePressRow = m_panel->mouseY;
            return true;
        }
        // Nothing shared under the pointer: the empty edit goes, and the press is the tool's.
        EdgeEditEnd(cursorX, cursorY);
        return false;
    }
    case kMouseMoveEvent:
        if (!EdgeEditActive())
            return false;
        if (m_panel->leftDown)
            DrawEdgeEditBand();
        return true;
    case kLeftButtonUpEvent: {
        if (!EdgeEditActive())
            return false;
        // A click without a drag picks; it does not rewrite the objects under it.
        if (m_panel->mouseX == m_edgePressColumn && m_panel->mouseY == m_edgePressRow) {
            CurrentEdgeEdit()->hits.clear();
            EdgeEditEnd(cursorX, cursorY);
            m_panel->SetShownPicture(nullptr);
            RefreshLive();
            return true;
        }
        double x = cursorX, y = cursorY;
        SnapPointToFiles(x, y, -1, m_live->LiveDrawing(), "", kEdgePixels * MetresPerPixel());
        FinishEdgeEdit(x, y);
        return true;
    }
    default:
        return EdgeEditActive();
    }
}

void TMapFrame::DrawEdgeEditBand() {
    QImage& band = m_panel->BandPicture();
    band = m_panel->DisplayPicture().copy();
    if (band.isNull())
        return;
    {
        platform::PainterCanvas canvas(&band);
        const double perPixel = MetresPerPixel() > 0 ? MetresPerPixel() : 1;
        EdgeEditDraw(canvas, band.height(), perPixel, viewLeft, viewTop - band.height() * perPixel, cursorX,
                     cursorY);
    }
    m_panel->SetShownPicture(&band);
    m_panel->Paint();
}

void TMapFrame::FinishEdgeEdit(double x, double y) {
    EdgeEditEnd(x, y);
    m_panel->SetShownPicture(nullptr);
    m_live->RereadCurrent();
    RefreshLive();
    LiveChanged();
}

bool TMapFrame::EdgeEditKey(int key) {
    if (!EdgeEditActive() || !m_live || !m_panel)
        return false;
    if (key == kKeyDelete || key == kKeyBackspace) {
        // A refused delete (a node, or move mode) beeps and leaves the edit open.
        if (EdgeEditDelete()) {
            m_panel->leftDown = false;
            m_panel->SetShownPicture(nullptr);
            m_live->RereadCurrent();
            RefreshLive();
            LiveChanged();
        }
        return true;
    }
    if (IsLetter(key, 'J') || IsLetter(key, 'U')) {
        double x = cursorX, y = cursorY;
        SnapPointToFiles(x, y, -1, m_live->LiveDrawing(), "", kEdgePixels * MetresPerPixel());
        m_panel->leftDown = false;
        FinishEdgeEdit(x, y);
        return true;
    }
    return false;
}
