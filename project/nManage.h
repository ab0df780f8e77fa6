// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The on-screen layer manager: a narrow panel at the left edge of the map frame with the
// project's title written upwards, one vertical button per layer ([Map-layer N], layer 1
// lowest) and two round buttons above them, "live" and "file". Resting the pointer on a button
// or pressing it opens a small menu beside the panel with the layer's actions; the menu's title
// row shows an information box with the layer's files. Every change is written straight into
// the project file and announced to the main window with posted internal commands (1041
// project changed, 1108 redraw, 8689 layer changed, 1131 layer set-up, 1134 project style set,
// 8690 copy to the live layer).
//
// The menu rows, the icons, the stacking of the buttons, the title and the information lines
// are worked out by the free routines below, which need no screen.

// Layer action codes, shared with the command executor of the action scripts.
enum TlayerActionCode : int {
    LayerActionRemoveAll = -14,
    LayerActionStyleSet = -13,
    LayerActionSetUp = -12,
    LayerActionCopyToLive = -10,
    LayerActionHitable = -8,
    LayerActionMoveDown = -7,
    LayerActionMoveUp = -6,
    LayerActionClear = -3,
    LayerActionHide = -2,
};

// Kinds of menu rows.
enum TlayMenuKind : int {
    MenuKindTitle = -4,
    MenuKindSeparator = -1,
    MenuKindCommand = 0, // posts its code
    MenuKindCheck = 1,   // toggles
    MenuKindAction = 2,  // calls the button's action callback with the layer number and the code
};

struct Tlaymenuitem {
    std::string caption;
    int code = 0;
    bool checked = false;
    int kind = MenuKindCommand;
};

// ---- logic without a screen

// The rows of layer N's menu in a project of `layerCount` layers: the title, the rows its file
// type allows, a separator, the moves (none past either end), "hide layer" and "clear layer".
std::vector<Tlaymenuitem> LayerMenuItems(const std::string& projectFile, int layerNumber, int layerCount);
// The rows of the "file" button's menu; "Refresh" only when the project has layers.
std::vector<Tlaymenuitem> FileMenuItems(bool projectHasLayers);

// The file-type code of a layer as its buttons know it: the library registry's code of
// [Map-layer N] "file type".
int32_t LayerButtonFileType(const std::string& projectFile, int layerNumber);
// The icon of a layer button, -1 for none: for layers of objects 4 when hit-able, else 0; for
// images 2 when their colour depth is 1 (missing counts as 1), else 1.
int LayerButtonIcon(int32_t fileType, bool hitable, int colourDepth);

// Place of one layer button on the panel.
struct TbuttonPlace {
    int top = 0;
    int height = 0;
};
// Stacks the layer buttons (heights bottom first) from the panel's bottom edge upwards; when
// less than `titleRoom` is left at the top, every button loses the same height and the stack
// moves down so that it stays closed. `runningTop` ends at the top of the stack.
std::vector<TbuttonPlace> StackLayerButtons(const std::vector<int>& heights, int panelHeight, int titleRoom,
                                            int& runningTop);

// The title of the panel before spacing: the page file name less its extension, the project's
// "title", or its file name when the caption preference asks for it or there is no title.
std::string ManagerTitle(const std::string& projectFile, bool isPage, bool captionShowsFileName);
// Each character upper-cased and preceded by a blank.
std::string SpacedTitle(const std::string& title);
// The information lines of layer N: title, file type and each file with its size in bytes.
std::vector<std::string> LayerInfoLines(const std::string& projectFile, int layerNumber);

// ---- widgets

class QMenu;
class Tlaybutton;
class Tmanager;

// The information box beside a menu's title row.
class TlayInfo : public QWidget {
public:
    explicit TlayInfo(QWidget* owner);
    void LoadFromFile(const std::string& file);
    void SetLines(const std::vector<std::string>& lines);
    const QStringList& Lines() const { return m_lines; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QStringList m_lines;
};

// The owner-drawn menu of a button.
class Tlaymenu : public QWidget {
public:
    explicit Tlaymenu(QWidget* owner);
    Tlaymenuitem& AddItem(const std::string& caption, int code, int kind);
    void Clear();
    void SetHotItem(int row);
    int HotRow() const { return m_hotRow; }
    std::vector<Tlaymenuitem>& Items() { return m_items; }
    TlayInfo* Info() const { return m_info; }
    // Whether the title row shows the information box (not for the "file" menu).
    bool infoOnTitle = true;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<TlayInfo> m_info;
    std::vector<Tlaymenuitem> m_items;
    int m_hotRow = -1;
};

using TlayerActionCallback = std::function<void(int layerNumber, int code)>;

// One button of the manager: a layer (section [Map-layer N]) or the round "live" or "file".
class Tlaybutton : public QWidget {
public:
    Tlaybutton(QWidget* owner, const std::string& projectFile, const std::vector<QPixmap>* imageList,
               int layerNumber, TlayerActionCallback action);
    ~Tlaybutton() override;

    // Opens or closes the button's menu. While it is open, Escape, a press outside the menu,
    // another window that blocks this one (a dialog) and leaving the program's windows close it;
    // closing releases the mouse and posts the redraw a hide toggle left pending.
    void SetOpen(bool open);
    bool IsOpen() const { return m_open; }
    // Sets the caption; the height is ScaledPixels(20) plus the caption's width.
    void SetCaption(const std::string& text);
    const std::string& Caption() const { return m_caption; }
    void WriteInfo(const std::string& file);
    // The row under the point (button coordinates): -1 over the button itself, -2 outside both.
    int MenuRowAt(int x, int y) const;
    Tlaymenu* Menu() const { return m_menu; }
    bool RedrawPending() const { return m_redrawPending; }

    std::string section;
    int layerNumber = 0;
    int32_t fileType = 0;
    bool hidden = false;
    bool isImage = false;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OpenAndCapture();
    void PlaceMenu();
    void BuildRoundMenu();
    bool IsRound() const { return section == "live" || section == "file"; }

    std::string m_projectFile;
    const std::vector<QPixmap>* m_imageList = nullptr;
    TlayerActionCallback m_action;
    QPointer<Tlaymenu> m_menu;
    std::string m_caption;
    int m_lastX = -100;
    int m_lastY = -100;
    bool m_open = false;
    bool m_redrawPending = false;
};

class Tmanager : public QWidget {
public:
    explicit Tmanager(QWidget* owner);
    ~Tmanager() override;

    void SetProject(const std::string& projectFile);
    const std::string& ProjectFile() const { return m_projectFile; }
    void Rebuild();
    // Runs a layer action; every action that changes the project file also posts 1041 (the
    // project changed), so that leaving the project asks whether to save it.
    void LayerAction(int layerNumber, int code);
    // 1-based number of the first layer button named exactly so (case-sensitive); -1 when none.
    int FindLayer(const std::string& name) const;
    int LayerCount() const;
    // The first layer of file-type code 18 (metafile); -1 when none.
    int FirstMetafileLayer() const;
    bool IsShown() const { return !notInUse; }
    // Not in use when the screen configuration (or, without one, the preference) switches the
    // on-screen layer manager off (`UseLayerManager`); read when the manager is made.
    void ReadInUse();
    void RelayoutNames();
    void SetImageList(const std::vector<QPixmap>* images) { m_imageList = images; }
    const std::vector<QPointer<Tlaybutton>>& Buttons() const { return m_buttons; }
    bool ProjectHasLayers() const { return m_hasLayers; }
    // Remove the layer entries of a menu of the main window: from the "Current project" menu the
    // entry at index 2 until four entries remain; from a popup menu the entry at index 4 until
    // the entry there is a separator.
    static void ClearMenuLayerItems(QMenu* menu);
    static void ClearPopupLayerItems(QMenu* menu);

    // True when the manager is switched off; read when it is made, and the map frame sets it
    // again as it arranges its controls.
    bool notInUse = false;
    bool isPage = false;

protected:
    void paintEvent(QPaintEvent* event) override;
    // The buttons keep their distance from the bottom edge.
    void resizeEvent(QResizeEvent* event) override;

private:
    void FreeButtons();
    void BuildButtons();
    void AddRoundButtons(int runningTop);

    std::string m_projectFile;
    const std::vector<QPixmap>* m_imageList = nullptr;
    std::vector<QPointer<Tlaybutton>> m_buttons;
    bool m_hasLayers = false;
    int m_laidOutHeight = 0;
};

// Fonts of the manager: the upward caption (ScaledPixels(11)) and the bold title (13).
QFont ManagerCaptionFont();
QFont ManagerTitleFont();
// "Arial" at the scaled base font height, as the menus and information boxes draw.
QFont ManagerMenuFont();

// The icons of an owner-drawn layer menu item, by the item's tag: a tag whose low 16 bits are 0
// names layer N in its high 16 bits, and the icons follow the file type of the manager's button
// N: for drawings, location lists, shapefiles, DXF and NTF icon 0, and icon 4 beside it when the
// layer is hit-able; for images icon 2 when "colour depth" is "1", else icon 1. Offsets are from
// the item's left edge (the top offset is always 2).
struct TmenuIcon {
    int index = 0;
    int left = 0;
};
std::vector<TmenuIcon> LayerMenuItemIcons(int32_t tag, const Tmanager& manager);

// The layer-kind icons the map frame hands to the manager, by index: 0 a drawing, 1 a colour
// image, 2 a two-colour image, 3 unused, 4 a drawing whose objects can be hit.
std::vector<QPixmap> MakeLayerKindIcons();
