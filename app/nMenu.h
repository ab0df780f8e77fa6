// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMenu>
#include <QMenuBar>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QPainter;
class QStyleOption;

// The main window's menus with their own look, and the menu parts built from files.
//
// A menu item is a `QAction`; an item with sub-items carries a `QMenu` (`QAction::menu()`), so
// the "children" of an item are the actions of its menu. Besides Qt's own caption (`text()`,
// with "&" marking the accelerator), shortcut, enabled and visible state, an item carries the
// fields below as dynamic properties, read and written only through the accessors here:
// - Tag (32-bit signed): selects the shape of separators, colours and frames (see nMenu.cpp);
// - group index (0..255): 98 menus made from "menu.ini", 253 check-box items, 254 tool items;
// - hint: the file or web address an item opens, which also picks its icon;
// - radio flag: drawn with a check-box frame and found by `CheckToolItem`;
// - checked: kept apart from `QAction::isChecked` so that a click never toggles it by itself;
// - the paint, measure and click handlers (copied by `CopyMenuToPopup`).
// A caption of "-" (or a separator action) is a separator; its Tag picks its shape.
//
// Menus are painted item by item by the handlers only when they are made with the classes
// below: `TOwnerDrawMenuBar` for the menu bar and `TOwnerDrawMenu` for every drop-down, sub-menu
// and pop-up. They tell their style which action each item being measured or painted is, and
// the style then calls the item's measure and paint handlers (items without handlers are drawn
// by the desktop style). Everything runs on the user-interface thread.

// The owner-draw state handed to paint handlers (bits).
enum TOwnerDrawState : uint32_t {
    OwnerDrawSelected = 1,
    OwnerDrawGrayed = 2,
    OwnerDrawDisabled = 4,
    OwnerDrawChecked = 8,
    OwnerDrawFocus = 16,
    OwnerDrawHot = 64,
};

// Measuring modes and painting modes: 0 the main window's menus and pop-ups, 1 the layer menu
// of the main window, 2 the map frame's layer pop-up.
enum TMenuMode : int { MenuModeMain = 0, MenuModeLayerMenu = 1, MenuModeLayerPopup = 2 };

using TMenuClickHandler = std::function<void(QAction* sender)>;
using TMenuDrawHandler =
    std::function<void(QAction* item, QPainter& canvas, const QRect& rectangle, uint32_t state)>;
using TMenuMeasureHandler = std::function<void(QAction* item, QPainter& canvas, int& width, int& height)>;

// Groups and Tags with a fixed meaning.
inline constexpr int kMenuFileGroup = 98;
inline constexpr int kCheckBoxGroup = 253;
inline constexpr int kToolGroup = 254;
inline constexpr int32_t kRecentItemTag = -10;
inline constexpr int32_t kCustomMenuTag = 999;
inline constexpr int32_t kDistributorAboutTag = 1235;

// ---- item fields

int32_t MenuTag(const QAction* item);
void SetMenuTag(QAction* item, int32_t tag);
int MenuGroupIndex(const QAction* item);
void SetMenuGroupIndex(QAction* item, int groupIndex);
std::string MenuHint(const QAction* item);
void SetMenuHint(QAction* item, const std::string& hint);
bool MenuRadioItem(const QAction* item);
void SetMenuRadioItem(QAction* item, bool radio);
bool MenuChecked(const QAction* item);
void SetMenuChecked(QAction* item, bool checked);
// A caption of "-" or a separator action.
bool IsMenuSeparator(const QAction* item);

// The click handler runs on `triggered`; setting another replaces the first (one connection).
void SetMenuClickHandler(QAction* item, TMenuClickHandler handler);
TMenuClickHandler MenuClickHandler(const QAction* item);
void SetMenuDrawHandler(QAction* item, TMenuDrawHandler handler);
TMenuDrawHandler MenuDrawHandler(const QAction* item);
void SetMenuMeasureHandler(QAction* item, TMenuMeasureHandler handler);
TMenuMeasureHandler MenuMeasureHandler(const QAction* item);

// The sub-items of an item (empty without a menu), and the item whose menu holds the item
// (nothing for a menu-bar item or a pop-up's top level).
std::vector<QAction*> MenuChildren(const QAction* item);
QAction* MenuParentItem(const QAction* item);
// Every item below the item, at all depths, depth first in menu order (empty for nothing).
std::vector<QAction*> MenuItemsBelow(const QAction* item);
// The menu that shows the item (the first one when several do), or nothing.
QMenu* MenuHolding(const QAction* item);
// True when the item sits on a menu bar.
bool IsMenuBarItem(const QAction* item);

// ---- owner-drawn menus

// What the owner-drawn menus share: the style asks them which action the option it is given was
// filled for, since Qt's menu options do not name their action.
class TStyleOptionRecord {
public:
    // The action an option was last filled for, when `option` is that option.
    const QAction* ActionOfOption(const QStyleOption* option) const;

protected:
    void Record(const QStyleOption* option, const QAction* action) const;

private:
    mutable const QStyleOption* m_lastOption = nullptr;
    mutable const QAction* m_lastAction = nullptr;
};

// A drop-down, sub-menu or pop-up whose items the handlers measure and paint.
class TOwnerDrawMenu : public QMenu, public TStyleOptionRecord {
public:
    explicit TOwnerDrawMenu(QWidget* parent = nullptr);
    TOwnerDrawMenu(const QString& title, QWidget* parent = nullptr);

protected:
    void initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const override;
};

// The menu bar whose items the handlers measure and paint.
class TOwnerDrawMenuBar : public QMenuBar, public TStyleOptionRecord {
public:
    explicit TOwnerDrawMenuBar(QWidget* parent = nullptr);

protected:
    void initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const override;
};

// Makes an owner-drawn sub-menu with the caption, appended to the menu or the menu bar; its
// item is `menuAction()` of the result.
TOwnerDrawMenu* AddSubMenu(QMenu* menu, const QString& caption);
TOwnerDrawMenu* AddSubMenu(QMenuBar* menuBar, const QString& caption);
// Gives an existing item a sub-menu, so that it becomes that menu's item.
void AttachSubMenu(QAction* item, QMenu* subMenu);
// Appends a plain item or a separator ("-" with the Tag) to the menu.
QAction* AddMenuItem(QMenu* menu, const QString& caption);
QAction* AddMenuSeparator(QMenu* menu, int32_t tag = 0);

// ---- measuring and painting

// The program's large-menu-text switch: the start window sets it from the preference "Screen:large
// menu text"; menu items are then measured and painted in the larger font.
extern bool LargeMenuText;

// Sets the canvas font and the item's size (width and height are set, not added to).
void MeasureMenuItem(QAction* item, QPainter& canvas, int& width, int mode, int& height);
// Paints one item into the rectangle; state is a set of `TOwnerDrawState` bits.
void DrawMenuItem(QAction* item, QPainter& canvas, const QRect& rectangle, int mode, uint32_t state);
// Installs the two handlers on every item of the menu bar or menu, at every depth.
void SetOwnerDrawHandlers(QWidget* mainMenu, const TMenuDrawHandler& paint,
                          const TMenuMeasureHandler& measure);

// ---- helpers on menus

// The last menu-bar item whose Tag is 2, else the first menu-bar item; nothing for an empty bar.
QAction* FindToolMenu(QMenuBar* mainMenu);
// The first item of the pop-up (all depths, in order) whose Tag equals tag, or nothing.
QAction* FindItemByTag(QMenu* popup, int32_t tag);
// Unchecks every item below the item; checks the first radio item below it (depth first) of
// that group and Tag whose caption is not "-", and its ancestors while they have a paint handler.
void CheckToolItem(QAction* item, int32_t tag, int groupIndex);
// Every item below the item whose Tag is in the list gets the enabled state.
void EnableItemsByTags(QAction* item, bool enabled, const std::vector<int32_t>& tags);
// Empties the pop-up (or makes a new one, parented to the item's parent widget) and fills it
// with copies of the item's sub-items at all depths: caption, handlers, Tag, shortcut, hint,
// group index, radio flag and the name with "a" appended; not checked, enabled or visible state.
TOwnerDrawMenu* CopyMenuToPopup(QAction* item, TOwnerDrawMenu* popup);

// ---- builders
//
// The menus that receive built items and the handlers given to new items, set once by the main
// window before the builders run. `separatorPending` is the separator flag of the utility items.
struct TMenuTargets {
    QMenuBar* menuBar = nullptr;
    QMenu* helpMenu = nullptr;
    QMenu* utilitiesMenu = nullptr;
    QMenu* bitmapUtilitiesMenu = nullptr;
    QAction* usefulWebSitesItem = nullptr;
    TMenuDrawHandler paint;
    TMenuMeasureHandler measure;
    bool separatorPending = false;
};
TMenuTargets& MenuTargets();

// Paths in all builders count from the program folder (`BaseFolder`). The owner becomes the
// QObject parent of new items (the menu they are put in when nothing is given). The builders
// that read a file answer false when it is there but cannot be read (the start-up then stops
// setting up its menus); a missing file is no failure.
void BuildHelpMenu(QMenu* helpMenu, const TMenuClickHandler& click, QObject* owner);
bool AddUsefulWebSites(QAction* after, const std::string& urlFile, const TMenuClickHandler& click,
                       QObject* owner);
bool FillWebSites(const std::string& urlFile, const TMenuClickHandler& click, QObject* owner);
bool FillHomeSites(QAction* webSiteItem, const std::string& homeFile, const TMenuClickHandler& click,
                   QObject* owner);
void AddUtilities(const std::string& mainConfigFile, const TMenuClickHandler& click, QObject* owner);
void AddMenuFileMenus(const std::string& menuFile, const TMenuClickHandler& click, QObject* owner);
void AddImageEditor(const TMenuClickHandler& click, QObject* owner);
void AddUtilityItem(QMenu* menu, const std::string& caption, const std::string* path,
                    const TMenuClickHandler& click, QObject* owner);
void BuildLibraryMenu(QMenu* libraryMenu, const std::string& folder, const TMenuClickHandler& click,
                      QObject* owner);
void AddDistributorAbout(QMenu* helpMenu, const std::string& distributorTitle, const TMenuClickHandler& click,
                         QObject* owner);
// Recent files of a kind (-2 layers, -1 live files, 0..6 projects of that kind) appended to the
// menu, newest first, at most `maximum` items.
void AddRecentItems(int kind, QMenu* menu, int maximum, const TMenuDrawHandler& paint,
                    const TMenuMeasureHandler& measure, const TMenuClickHandler& click);

// The main configuration file's key of the maker's web page for manuals ([application]); the
// download items are disabled while it is empty.
inline constexpr const char* kManualPageKey = "manual web page";

// The menu files as the builders read them. A line of "url.txt" or "kthome.txt" is split at its
// first comma: the address, then the caption (blanks trimmed, enclosing quotes removed).
struct TWebSiteLine {
    std::string address;
    std::string caption;
};
TWebSiteLine SplitWebSiteLine(const std::string& line);
// The lines of a text file (UTF-8, else Windows-1252), without their line ends; nothing when
// the file cannot be read.
std::optional<std::vector<std::string>> ReadMenuTextFile(const std::string& path);
// The sections of "menu.ini" in file order, each with its keys and values in file order.
struct TMenuFileSection {
    std::string name;
    std::vector<std::pair<std::string, std::string>> entries;
};
std::vector<TMenuFileSection> ReadMenuFile(const std::string& path);

// The command line of a utility item's hint split into the program and its arguments, the
// program made absolute against the program folder when it is relative; empty when the
// program is not an existing executable file.
std::vector<std::string> UtilityCommandLine(const std::string& hint);
// Starts a utility item's hint (no shell); false when its program is missing or cannot start.
bool RunUtilityCommand(const std::string& hint);
