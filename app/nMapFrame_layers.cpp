// SPDX-License-Identifier: GPL-3.0-or-later
// Adding layers to the open project and the owner-drawn layer menu items of the map frame.
#include "app/nMapFrame.h"

#include "app/nMenu.h"
#include "base/nUtils.h"
#include "project/nAddLayer.h"
#include "project/nManage.h"

#include <QPainter>

TaddLayerSteps TMapFrame::AddLayerSteps() {
    TaddLayerSteps steps;
    steps.rebuildLayerManager = [this] { RebuildLayerManager(); };
    steps.switchFurnitureOn = [this] { SetFurnitureMode(true); };
    steps.setLayerSection = [this](const std::string& section) { layerSection = section; };
    steps.takeInFileExtent = [this](const std::string& file, bool isList) { TakeInFileExtent(file, isList); };
    steps.redraw = [this] { Redraw(); };
    return steps;
}

void TMapFrame::RebuildLayerManager() {
    if (m_manager)
        m_manager->Rebuild();
}

int TMapFrame::AddLayer(const std::string& file, bool skipSetUp, bool redraw) {
    return AddLayerTo(workingCopy, file, {}, redraw, skipSetUp);
}

int TMapFrame::AddLayerWithKeys(const std::string& file, bool skipSetUp, const std::string& keyList,
                                bool redraw) {
    return AddLayerTo(workingCopy, file, keyList, redraw, skipSetUp);
}

int TMapFrame::AddLayerTo(const std::string& project, const std::string& file, const std::string& keyList,
                          bool redraw, bool skipSetUp) {
    const int number = AddLayerToProject(project, file, keyList, redraw, skipSetUp, AddLayerSteps());
    // A new layer of the open project is a change to it, to be saved or refused when it closes.
    if (number > 0 && project == workingCopy)
        modified = true;
    return number;
}

int TMapFrame::AddLayerList(const std::string& listFile, bool redraw) {
    const int number = AddLayerListToProject(workingCopy, listFile, redraw, AddLayerSteps());
    if (number > 0)
        modified = true;
    return number;
}

void TMapFrame::SendToOwner(int32_t command, intptr_t argument) {
    // The frame's parent is the main window, whose window takes the internal commands.
    SendCommand(command, argument);
}

void TMapFrame::MeasureLayerMenuItem(QAction* item, QPainter& canvas, int& width, int& height) {
    MeasureMenuItem(item, canvas, width, MenuModeLayerPopup, height);
}

void TMapFrame::DrawLayerMenuItem(QAction* item, QPainter& canvas, const QRect& rectangle, uint32_t state) {
    const int32_t tag = MenuTag(item);
    if (tag == 0) {
        DrawMenuItem(item, canvas, rectangle, MenuModeMain, state);
        return;
    }
    DrawMenuItem(item, canvas, rectangle, MenuModeLayerMenu, state);
    if (!m_manager)
        return;
    for (const TmenuIcon& icon : LayerMenuItemIcons(tag, *m_manager)) {
        if (icon.index >= 0 && icon.index < static_cast<int>(imageList.size()))
            canvas.drawPixmap(rectangle.left() + icon.left, rectangle.top() + 2, imageList[icon.index]);
    }
}
