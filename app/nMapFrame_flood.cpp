// SPDX-License-Identifier: GPL-3.0-or-later
// The map frame's side of the flood-fill tools: the tinted preview and paint drip following the
// pointer, the pen that closes gaps in the picture with Shift (black) or Ctrl (white) held, and
// the click that traces the area into a polygon and hands it on as a drawn polygon.
#include "app/nMapFrame.h"

#include "app/nMapPanel.h"
#include "base/nCursors.h"
#include "base/nUtils.h"
#include "live/Tlive.h"
#include "live/nFlood.h"

#include <QApplication>
#include <QPainter>

namespace {

constexpr int kFloodPlain = 0;
constexpr int kFloodBlackPen = 1;
constexpr int kFloodWhitePen = 2;

bool IsFloodTool(int mode) {
    return mode == LiveToolFloodArea || mode == LiveToolFloodPolygon;
}

// Restores the pointer when the trace is done, whatever way it ends.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace

QImage& TMapFrame::FloodPicture() {
    // The preview and the pen draw on a copy of what the panel shows, so that the map's own
    // pictures stay as they were drawn.
    QImage& display = m_panel->DisplayPicture();
    const QImage* shown = m_panel->ShownPicture();
    if (shown != &display) {
        display = (shown ? *shown : m_panel->Picture()).copy();
        m_panel->SetShownPicture(&display);
        // What the preview drew went with the old picture.
        FloodDripX = -999;
        FloodSeedX = -999;
        FloodPreviewShown = false;
    }
    return display;
}

bool TMapFrame::FloodMouseEvent(int kind, int mode) {
    if (!IsFloodTool(mode) || !m_panel)
        return false;
    const int column = m_panel->mouseX;
    const int row = m_panel->mouseY;
    if (kind != kMouseMoveEvent)
        return kind == kLeftButtonDownEvent;
    if (FloodDrawingState == kFloodPlain) {
        if (FloodShowsPaintDrip()) {
            ShowFloodPreview(FloodPicture(), column, row, m_panel->height());
            m_panel->Paint();
        }
    } else if (m_panel->leftDown) {
        // The pen closes a gap (black) or opens one (white) in the picture the trace reads.
        QImage& picture = FloodPicture();
        QPainter painter(&picture);
        painter.setPen(FloodDrawingState == kFloodBlackPen ? Qt::black : Qt::white);
        painter.drawLine(floodPenX, floodPenY, column, row);
        painter.end();
        m_panel->Paint();
    } else {
        if (FloodDripX != -999)
            EraseFloodPreview(FloodPicture());
        if ((m_panel->shiftState & (ssShift | ssCtrl)) == 0)
            FloodDrawingState = kFloodPlain;
        m_panel->Paint();
    }
    floodPenX = column;
    floodPenY = row;
    return true;
}

void TMapFrame::FloodClick() {
    if (!m_panel || !m_editing)
        return;
    const int column = m_panel->lastPointX;
    const int row = m_panel->lastPointY;
    if (FloodDrawingState == kFloodBlackPen || FloodDrawingState == kFloodWhitePen) {
        if ((m_panel->shiftState & (ssShift | ssCtrl)) != 0)
            return;
        FloodDrawingState = kFloodPlain;
        if (FloodShowsPaintDrip()) {
            ShowFloodPreview(FloodPicture(), column, row, m_panel->height());
            m_panel->Paint();
        }
        return;
    }
    gobRecPtr polygon;
    {
        WaitCursor wait;
        QImage& picture = FloodPicture();
        EraseFloodPreview(picture);
        SyncEditingView();
        TraceFloodBoundary(picture, column, row, polygon, MetresPerPixel(), viewLeft, viewBottom);
    }
    if (polygon) {
        m_editing->LoadObjectPoints(*polygon);
        NewLiveObject();
    }
    RefreshLive();
    m_panel->UpdateCursor();
}

bool TMapFrame::FloodKey(bool ctrl, bool shift) {
    if (!m_panel || !IsFloodTool(m_panel->tool))
        return false;
    FloodDrawingState = ctrl ? kFloodWhitePen : shift ? kFloodBlackPen : kFloodPlain;
    if (FloodDrawingState != kFloodPlain && FloodDripX != -999) {
        EraseFloodPreview(FloodPicture());
        m_panel->Paint();
    }
    return false;
}

void TMapFrame::FloodDialogOpening() {
    if (!m_panel || !IsFloodTool(m_panel->tool) || !FloodShowsPaintDrip() || FloodDripX == -999)
        return;
    EraseFloodPreview(FloodPicture());
    m_panel->Paint();
}
