// SPDX-License-Identifier: GPL-3.0-or-later
#include "project/nManage.h"

#include "app/MapCommands.h"
#include "app/nMapFrame.h"
#include "app/nScreenConfig.h"
#include "base/aError.h"
#include "base/bPolyIni.h"
#include "base/nDefault.h"
#include "base/nIniList.h"
#include "base/nScale.h"
#include "base/nTypes.h"
#include "base/nTypes_colours.h"
#include "base/nUnits.h"
#include "base/nUtils.h"
#include "platform/Canvas.h"
#include "project/nProjectLayers.h"

#include <QMenu>
#include <QPainter>
#include <QResizeEvent>

namespace {

// Keeps a column of layer buttons in step with the project file. Rebuild throws the buttons away
// and makes them anew from the file; layer n is at index n - 1 of m_buttons, and the "file" button
// comes last. LayerAction handles what a layer's menu sends back: it edits the file, rebuilds if
// the list itself changed, and posts commands to the rest of the program. RelayoutNames and
// resizeEvent only move the buttons there are, and both depend on the height recorded in
// m_laidOutHeight.
constexpr int RoundButtonCount = 1; // the "file" button; the "live" button joins with the live layer

// Only "yes" counts; an empty value or any other word reads as no.
bool KeyIsYes(const std::string& file, const std::string& section, const std::string& key) {
    std::string value;
    IniLower(file, section, key, value);
    return value == "yes";
}

// Draws text that runs upwards from (x, y), its cell to the right of x as an escapement of 90
// degrees with top alignment puts it.
void DrawUpwardText(QPainter& painter, int x, int y, const QString& text) {
    painter.save();
    // With the origin moved to (x, y) and turned by -90 degrees, the text's own x axis points up
    // the screen, so y is where the text begins, at its lower end.
    painter.translate(x, y);
    painter.rotate(-90);
    // drawText places the baseline, so moving it by the ascent puts the top of the letters at x.
    painter.drawText(0, painter.fontMetrics().ascent(), text);
    painter.restore();
}

} // namespace

QFont ManagerCaptionFont() {
    QFont font("Arial");
    font.setPixelSize(ScaledPixels(11));
    return font;
}

QFont ManagerTitleFont() {
    QFont font("Arial");
    font.setPixelSize(ScaledPixels(13));
    font.setBold(true);
    return font;
}

QFont ManagerMenuFont() {
    QFont font("Arial");
    font.setPixelSize(ScaledBaseFontHeight());
    return font;
}

Tmanager::Tmanager(QWidget* owner) : QWidget(owner) {
    // A UiNavy of 0 is taken to mean that the shared colours are not set up yet; this has to come
    // before UiPanelGrey is used below.
    if (UiNavy == 0)
        InitUiColours();
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, platform::QColorOf(UiPanelGrey));
    setPalette(colours);
    ReadInUse();
}

// Rebuild is what acts on this flag, so a changed setting shows after the next rebuild.
void Tmanager::ReadInUse() {
    notInUse = !UseLayerManager();
}

Tmanager::~Tmanager() {
    FreeButtons();
}

void Tmanager::SetProject(const std::string& projectFile) {
    m_projectFile = projectFile;
    Rebuild();
}

void Tmanager::FreeButtons() {
    // A button may be freed from inside its own mouse handler (an action that rebuilds), so it
    // goes once control is back in the event loop.
    for (auto& button : m_buttons) {
        if (button) {
            // deleteLater leaves the button alive for a while, so it is closed and hidden now;
            // otherwise it would stay on screen among the new ones.
            button->SetOpen(false);
            button->hide();
            button->deleteLater();
        }
    }
    m_buttons.clear();
}

// Reads everything again from the project file, so edits to the file must come before the call. If
// anything throws, the user hears a beep and the exception goes no further.
void Tmanager::Rebuild() {
    try {
        FreeButtons();
        const int count = std::max(ReadLayerCount(m_projectFile), 0);
        // The names are collected even when the panel is not in use and no buttons are built; the
        // name of layer n is at index n - 1.
        UiSharedTexts.clear();
        for (int n = 1; n <= count; ++n) {
            std::string name;
            IniTextOr(m_projectFile, LayerSection(n), "name", name, "");
            UiSharedTexts.push_back(name);
        }
        if (!notInUse)
            BuildButtons();
        m_hasLayers = LayerCount() > 0;
        update();
    } catch (...) {
        ErrorBeep();
    }
}

void Tmanager::BuildButtons() {
    const int count = std::max(ReadLayerCount(m_projectFile), 0);
    const int row = ScaledItemHeight();
    std::vector<int> heights;
    for (int n = 1; n <= count; ++n) {
        auto* button = new Tlaybutton(this, m_projectFile, m_imageList, n,
                                      [this](int layerNumber, int code) { LayerAction(layerNumber, code); });
        m_buttons.emplace_back(button);
        std::string name;
        IniTextOr(m_projectFile, button->section, "name", name, "");
        button->SetCaption(name);
        // Taken after the caption is set, in the same order as in RelayoutNames.
        heights.push_back(button->height());
        Tlaymenu* menu = button->Menu();
        for (const Tlaymenuitem& item : LayerMenuItems(m_projectFile, n, count)) {
            menu->AddItem(item.caption, item.code, item.kind).checked = item.checked;
        }
        button->hidden = KeyIsYes(m_projectFile, button->section, "hidden");
        button->isImage = (button->fileType >= 3 && button->fileType <= 5) ||
                          (button->fileType >= 12 && button->fileType <= 14) || button->fileType == 100;
        // Qt keeps a child hidden when it is added to a parent that is already visible, so it has
        // to be shown explicitly.
        button->setVisible(IsShown());
    }
    int runningTop = 0;
    // runningTop comes back as the place from which the square buttons are stacked upwards.
    const auto places = StackLayerButtons(heights, height(), ScaledPixels(30), runningTop);
    for (size_t i = 0; i < places.size(); ++i)
        m_buttons[i]->setGeometry(0, places[i].top, row - 1, places[i].height);
    // Must follow the layer loop: LayerCount, FindLayer and RelayoutNames rely on the "file"
    // button being the last in m_buttons.
    AddRoundButtons(runningTop);
    m_laidOutHeight = height();
}

void Tmanager::AddRoundButtons(int runningTop) {
    const int side = ScaledItemHeight() - 1;
    // The "live" square would sit right above the layers; the "file" square goes one square
    // higher, where it stays when the live layer's button is there too.
    const int liveTop = runningTop - ScaledItemHeight() + 1;
    // Layers are numbered from 1, so 0 marks a button that belongs to no layer.
    auto* file = new Tlaybutton(this, m_projectFile, m_imageList, 0, {});
    file->section = "file";
    // With an item height of 20 and a runningTop of 300, side is 19 and liveTop 281, so the button
    // covers 262 to 281.
    file->setGeometry(0, liveTop - side, side, side);
    file->setVisible(IsShown());
    m_buttons.emplace_back(file);
}

// Counts buttons, not the sections in the file. With 4 buttons there are 3 layers; with none, as
// when the panel is not in use, the -1 is raised to 0.
int Tmanager::LayerCount() const {
    return std::max(static_cast<int>(m_buttons.size()) - RoundButtonCount, 0);
}

// Returns the layer number, counted from 1, or -1 if there is no match. The comparison is exact,
// and of several layers with the same name the first is found. It searches by way of the buttons,
// so without them the answer is -1.
int Tmanager::FindLayer(const std::string& name) const {
    for (int i = 0; i < LayerCount(); ++i) {
        if (!m_buttons[i])
            continue;
        std::string stored;
        IniText(m_projectFile, m_buttons[i]->section, "name", stored);
        if (stored == name)
            return i + 1;
    }
    return -1;
}

int Tmanager::FirstMetafileLayer() const {
    for (int i = 0; i < LayerCount(); ++i) {
        if (m_buttons[i] && m_buttons[i]->fileType == FileTypeMetafile)
            return i + 1;
    }
    return -1;
}

// Takes over changed names without replacing the buttons. It suits a layer list of unchanged
// length and order; after adding, removing or moving layers, Rebuild is needed.
void Tmanager::RelayoutNames() {
    const int row = ScaledItemHeight();
    std::vector<int> heights;
    for (int i = 0; i < LayerCount(); ++i) {
        std::string name;
        IniTextOr(m_projectFile, m_buttons[i]->section, "name", name, "");
        m_buttons[i]->SetCaption(name);
        auto& items = m_buttons[i]->Menu()->Items();
        // The first menu item repeats the layer's name only if it is a title, so other kinds are
        // left alone.
        if (!items.empty() && items.front().kind == MenuKindTitle)
            items.front().caption = name;
        heights.push_back(m_buttons[i]->height());
    }
    int runningTop = 0;
    const auto places = StackLayerButtons(heights, height(), ScaledPixels(30), runningTop);
    for (size_t i = 0; i < places.size(); ++i)
        m_buttons[i]->setGeometry(0, places[i].top, row - 1, places[i].height);
    if (LayerCount() < static_cast<int>(m_buttons.size())) {
        const int side = row - 1;
        // The same place as AddRoundButtons works out: for a row of 20 and a runningTop of 300
        // this is 300 - 20 + 1 - 19 = 262.
        m_buttons.back()->move(0, runningTop - row + 1 - side);
        m_buttons.back()->raise();
    }
    m_laidOutHeight = height();
}

void Tmanager::LayerAction(int layerNumber, int code) {
    // The IniList calls below take only layer numbers, so the list they work on has to be selected
    // first.
    SelectLayerList(m_projectFile);
    const std::string section = LayerSection(layerNumber);
    switch (code) {
    case LayerActionRemoveAll:
        // Goes from the last layer to the first, so that a removal cannot change the numbers of
        // those still to be deleted. LayerCount stays the same meanwhile, as it counts buttons.
        for (int n = LayerCount(); n >= 1; --n)
            IniListDelete(n);
        Rebuild();
        PostCommand(kProjectChanged, 0);
        PostCommand(1108, 0);
        break;
    case LayerActionStyleSet:
        PostCommand(1134, layerNumber);
        break;
    case LayerActionSetUp:
        PostCommand(1131, layerNumber);
        break;
    case LayerActionCopyToLive:
        PostCommand(8690, layerNumber);
        break;
    case LayerActionHitable:
        // Flips the key; if it is missing it counts as no, so the first use writes "yes".
        IniWriteText(m_projectFile, section, "hit-able",
                     KeyIsYes(m_projectFile, section, "hit-able") ? "no" : "yes");
        PostCommand(kProjectChanged, 0);
        PostCommand(8689, layerNumber);
        break;
    case LayerActionMoveDown:
        IniListMoveUp(layerNumber);
        Rebuild();
        PostCommand(kProjectChanged, 0);
        PostCommand(1108, 0);
        break;
    case LayerActionMoveUp:
        IniListSwapDown(layerNumber);
        Rebuild();
        PostCommand(kProjectChanged, 0);
        PostCommand(1108, 0);
        break;
    case LayerActionClear:
        IniListDelete(layerNumber);
        Rebuild();
        PostCommand(kProjectChanged, 0);
        // The removed number no longer stands for this layer, so the one before it is sent; for
        // layer 1 that is 0.
        PostCommand(8689, layerNumber - 1);
        PostCommand(1108, 0);
        break;
    case LayerActionHide:
        IniWriteText(m_projectFile, section, "hidden",
                     KeyIsYes(m_projectFile, section, "hidden") ? "no" : "yes");
        PostCommand(kProjectChanged, 0);
        PostCommand(8689, layerNumber);
        break;
    default:
        break;
    }
}

void Tmanager::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(ManagerTitleFont());
    painter.setPen(QColor(192, 192, 192));
    const bool fileName = ReadPreference("Screen:On caption bar show current project as") == "1";
    const QString title = QString::fromStdString(SpacedTitle(ManagerTitle(m_projectFile, isPage, fileName)));
    const int titleWidth = painter.fontMetrics().horizontalAdvance(title);
    // The text runs upwards, so its start is put one text width below the wanted top. A title 120
    // wide starts 120 pixels under the 45 mark and ends at it.
    DrawUpwardText(painter, 0, ScaledPixels(45) + titleWidth, title);
    // BuildButtons adds the "file" button even for a project without layers, so an empty list
    // means that no buttons were built. The free space then shows the author and the map scale.
    if (m_buttons.empty()) {
        std::string author;
        IniTextOr(m_projectFile, "project", "author", author, "");
        painter.setFont(ManagerTitleFont());
        DrawUpwardText(painter, 0, height() - 4,
                       QString::fromStdString(author + "   1: " + ScaleText(MapMetresPerPixel)));
    }
    painter.setPen(platform::QColorOf(UiMidGrey));
    painter.drawLine(width() - 1, 0, width() - 1, height());
}

void Tmanager::resizeEvent(QResizeEvent*) {
    // Measured from the height the stack was laid out for: a hidden panel gets its resize
    // events late and without the old size.
    const int shift = height() - m_laidOutHeight;
    m_laidOutHeight = height();
    if (shift == 0)
        return;
    for (auto& button : m_buttons) {
        // Keeps each button at the same distance from the bottom edge: a stack laid out for a
        // height of 600 moves down by 50 when the panel grows to 650.
        if (button)
            button->move(button->x(), button->y() + shift);
    }
}

void Tmanager::ClearMenuLayerItems(QMenu* menu) {
    if (!menu)
        return;
    // Keeps the first two and the last two actions. Removing always at index 2 works because the
    // later ones move up: of 7 actions, the three in the middle go.
    while (menu->actions().size() > 4)
        menu->removeAction(menu->actions().at(2));
}

void Tmanager::ClearPopupLayerItems(QMenu* menu) {
    if (!menu)
        return;
    // Keeps the first four actions and removes those after them up to the next separator, which
    // stays along with whatever follows it.
    while (menu->actions().size() > 4 && !menu->actions().at(4)->isSeparator())
        menu->removeAction(menu->actions().at(4));
}
