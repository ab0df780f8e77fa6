// SPDX-License-Identifier: GPL-3.0-or-later
// What the view tools of the map frame do with the map panel's mouse events: zoom to box with
// its stack of views, pan by dragging, the right press that opens the pop-up menu and the right
// release that steps back.
#include "app/nMapFrame.h"

#include <QRect>

#include "app/MapCommands.h"
#include "app/nMapPanel.h"
#include "app/nMenu.h"
#include "app/nScreenConfig.h"
#include "links/TInformant.h"
#include "live/Tlive.h"
#include "live/nUndo.h"
#include "project/nManage.h"

#include <QMenu>

#include <cstdlib>

namespace {

// A pan drag shorter than this in both directions is taken for a shaky click.
constexpr int kSmallestPan = 9;
constexpr int kMapProjects = 0;
constexpr int kPopupRecentProjects = 5;
// Items the pop-up gains at a right press: the recent projects and the live layer's item.
constexpr int kStandardConfiguration = 0;

} // namespace

void TMapFrame::PanelMouseEvent() {
    if (!m_panel)
        return;
    PixelToGround(cursorX, cursorY, m_panel->mouseX, m_panel->mouseY);
    if (m_panel->eventKind == kMouseMoveEvent) {
        TInformant& informant = Informant();
        informant.mouseState = m_panel->leftDown ? 1 : 0;
        informant.PointerEvent(10, cursorX, cursorY, MetresPerPixel());
    }
    const int mode = m_panel->toolAtEvent;
    if (EditingMouseEvent(m_panel->eventKind, mode)) {
        ShowCursorPosition();
        return;
    }
    switch (m_panel->eventKind) {
    case kLeftButtonUpEvent:
        if (mode == kZoomToBoxTool)
            ZoomToDraggedBox();
        else if (mode == kPanTool)
            PanByDrag();
        else if (mode == kSnapshotTool)
            ExtractDraggedBox();
        else if (mode == kFurnitureTool) {
            m_panel->MakeFurnitureBox();
            m_panel->Paint();
        }
        // A zoom or pan taken up while digitising goes back to the drawing tool.
        if ((mode == kZoomToBoxTool || mode == kPanTool) && EditingState() && EditingState()->HasPoints()) {
            m_panel->RestoreTool();
            EditingState()->Paint();
        }
        break;
    case kRightButtonDownEvent:
        RightPress(mode);
        break;
    case kRightButtonUpEvent:
        if (mode == kZoomToBoxTool)
            StepBackZoom();
        else if (mode == kFurnitureTool)
            m_panel->Paint();
        break;
    default:
        break;
    }
    ShowCursorPosition();
}

void TMapFrame::ExtractDraggedBox() {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    m_panel->DragRect(left, top, right, bottom);
    if (right <= left || bottom <= top)
        return;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    PixelToGround(x1, y1, left, bottom);
    PixelToGround(x2, y2, right, top);
    ExtractBox(QRect(left, top, right - left, bottom - top), x1, y1, x2, y2);
}

void TMapFrame::ZoomToDraggedBox() {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    m_panel->DragRect(left, top, right, bottom);
    // A box without width has no scale to zoom to.
    if (right <= left || PanelWidth() <= 0)
        return;
    double x = 0;
    double y = 0;
    PixelToGround(x, y, 0, 0);
    x += (left + right) / 2.0 * MetresPerPixel();
    y -= (top + bottom) / 2.0 * MetresPerPixel();
    zoomBoxStack.push_back({CentreX(), CentreY(), MetresPerPixel()});
    SetCentreX(x);
    SetCentreY(y);
    SetMetresPerPixel(MetresPerPixel() * (right - left) / PanelWidth());
    UpdateViewExtent();
    Redraw();
}

void TMapFrame::PanByDrag() {
    int dx = 0;
    int dy = 0;
    m_panel->DragOffset(dx, dy);
    if (std::abs(dx) >= kSmallestPan || std::abs(dy) >= kSmallestPan) {
        const double m = MetresPerPixel();
        GoTo(CentreX() - dx * m, CentreY() + dy * m);
    } else {
        m_panel->PreviewShift(0, 0);
    }
}

void TMapFrame::StepBackZoom() {
    if (zoomBoxStack.empty()) {
        SetMetresPerPixel(MetresPerPixel() * 2);
    } else {
        const TzoomEntry view = zoomBoxStack.back();
        zoomBoxStack.pop_back();
        SetCentreX(static_cast<double>(view.centreX));
        SetCentreY(static_cast<double>(view.centreY));
        SetMetresPerPixel(static_cast<double>(view.metresPerPixel));
    }
    UpdateViewExtent();
    Redraw();
}

void TMapFrame::RightPress(int mode) {
    if (NoFastMenu()) {
        if (mode == kZoomToBoxTool) {
            SetMetresPerPixel(MetresPerPixel() * 2);
            Redraw();
        }
        return;
    }
    QMenu* popup = m_panel->popupMenu;
    if (!popup)
        return;
    // What an earlier press added goes first, so that the items never pile up.
    while (!popup->actions().isEmpty()) {
        QAction* last = popup->actions().back();
        const int32_t tag = MenuTag(last);
        if (tag != kMoveToLiveTag && tag != kRecentItemTag)
            break;
        popup->removeAction(last);
        delete last;
    }
    if (configurationCode == kStandardConfiguration) {
        Tmanager::ClearPopupLayerItems(popup);
    } else {
        AddRecentItems(
            kMapProjects, popup, kPopupRecentProjects,
            [this](QAction* item, QPainter& canvas, const QRect& rectangle, uint32_t state) {
                DrawLayerMenuItem(item, canvas, rectangle, state);
            },
            [this](QAction* item, QPainter& canvas, int& width, int& height) {
                MeasureLayerMenuItem(item, canvas, width, height);
            },
            [this](QAction* item) {
                if (openProjectFromMenu)
                    openProjectFromMenu(MenuHint(item));
            });
        const QList<QAction*> items = popup->actions();
        for (int index : {1, 2})
            if (index < items.size())
                items[index]->setEnabled(false);
        AddMoveToLiveItem();
    }
    // The copy of the Tools menu's Undo item shows the live layer's last change.
    if (QAction* undo = popup->findChild<QAction*>("Undoa"))
        UndoMenuItem(undo);
    popup->popup(m_panel->mapToGlobal(QPoint(m_panel->mouseX, m_panel->mouseY)));
}
