// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/nMenu.h"
#include "base/bbase_drawing.h"
#include "platform/DdeConversation.h"
#include "platform/WindowMessages.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <chrono>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

class QKeySequence;
class TMapFrame;
class Tfleet;

// Flags of a menu row.
enum TmenuRowFlags : uint8_t { RowHidden = 1, RowDisabled = 2, RowChecked = 4, RowRadio = 8 };

// One item of a main menu tree. The rows of a tree are in menu order; a row of level 0 is a
// menu-bar item, a row of level n + 1 a sub-item of the nearest row above it of level n, and a
// caption "-" a separator. `group` is the radio group: 254 the tools, 253 the snapping choices,
// 220 and 221 the grid's size and style, 98 the menu-bar items. Names are unique over both
// trees; the pop-up copies of an item carry its name with "a" appended.
struct TmenuRow {
    int level = 0;
    const char* caption = "";
    const char* name = "";
    const char* shortcut = "";
    int32_t tag = 0;
    uint8_t group = 0;
    uint8_t flags = 0;
    const char* hint = "";
};
// The full menu `MainMenu` and the reduced menu `BabyMenu`.
std::span<const TmenuRow> MainMenuRows();
std::span<const TmenuRow> BabyMenuRows();
// The tool number a tool item gives the map frame: its tag, but 26 for "Flood-fill polygon"
// and 4 for "Surface query" (and their pop-up copies), whose tags do not say so.
int32_t ToolNumberOfItem(const std::string& name, int32_t tag);
// Unchecks every item below the item and checks the first tool item whose tool number (above)
// is the tool, with the sub-menu items that lead to it.
void CheckToolByNumber(QAction* root, int32_t tool);

// The main window's owner-draw handlers: an item painted and measured as in its menus (items
// tagged -25 or -26 twice as high).
void PaintMainMenuItem(QAction* item, QPainter& canvas, const QRect& rectangle, uint32_t state);
void MeasureMainMenuItem(QAction* item, QPainter& canvas, int& width, int& height);

// What a click on a menu item tells its handler.
struct TmenuClick {
    std::string name; // the item's own name (a pop-up copy's "a" taken off)
    int32_t tag = 0;
    int group = 0;
    std::string hint;
    bool hasItems = false;
    std::string caption; // the item's text as the menu shows it
};

// The menu choice: 0 the full menu, 1001 to 1005 the reduced menu.
constexpr int kFullMenuChoice = 0;
constexpr int kFirstReducedChoice = 1001;
constexpr int kLastReducedChoice = 1005;

// The program's main window, the one top-level window other programs look for by its class
// "TKartolo". It owns the map frame, the back list of projects opened before the current one,
// the two DDE server conversations and its timers. Internal commands ("wm_kartolo") arrive at
// its message window; the few numbers it keeps are handled here, the rest go on through
// `HandleCommand` to the menu-command dispatcher. Other programs of the same user drive it with
// "wm_kartolo_command" and `WM_COPYDATA`; the message layer checks that every peer is one, and
// every message of another process passes the gate of app/OutsideCommandGate.h first.
//
// Command texts received by `WM_COPYDATA` and atoms that carry text queue in arrival order and
// are taken off one per firing of `Timer2`, so a text is never replaced by a later one and never
// runs inside the message that brought it; each then goes to `RunCommandText`. Texts, add-on
// texts (1162) and "ddeMapRequest" macros of other programs are taken only while the preference
// "Miscellaneous:Accept commands from other programs" is on (off as shipped); otherwise their
// atoms are deleted unread; a taken "wm_kartolo_command" or `WM_COPYDATA` is answered 1, and a
// "ddeMapRequest" macro true when every commands file it named ran to its end. Commands of
// other programs run under `TotherProgramCommands` (the files they write stay in the project
// and temporary folders).
// User-interface thread only.
// A command text waiting for `Timer2`, with the time it arrived.
struct TpendingCommand {
    std::string text;
    std::chrono::steady_clock::time_point arrived;
};

class TKartolo : public QWidget {
public:
    static constexpr const char* ClassName = "TKartolo";
    // Tag of `Timer2` while it carries a received command text.
    static constexpr int CommandTextTag = 99;

    TKartolo();
    ~TKartolo() override;

    // The window mode, the map frame (owned, a child of this form) and its owner callback; the
    // command messages are registered.
    void CreateMapFrame(int mode);
    // Stores the path and posts internal command 1135 with argument 0.
    void SetConfigFile(const std::string& path);
    // 0 normal screen, 1 clean screen, 3 menu strip with caption.
    void SetWindowMode(int mode);
    void HandleCommand(int32_t command, intptr_t argument, intptr_t flag, const std::string& text);
    // The caption rule: "Kartolo - " and the open project's file name or title.
    void RefreshCaption();
    // What the map frame's working copy shows as the caption's project part.
    std::string CaptionProjectText() const;

    // Menus (basicwin_menu*.cpp). Both menu bars are made from their trees when the window is
    // created; the form shows the current one. Items are found by name.
    TOwnerDrawMenuBar* MainMenu() const;
    TOwnerDrawMenuBar* BabyMenu() const;
    QMenuBar* CurrentMainMenu() const;
    QAction* MenuItem(const std::string& name) const;
    // False for an item built disabled because its work is not part of this build.
    bool MenuItemRuns(const std::string& name) const;
    // The pop-up menus the start window copies from the Tools and File menus (none before).
    TOwnerDrawMenu* PanelPopup() const;
    TOwnerDrawMenu* FilePopup() const;
    int MenuChoice() const { return m_menuChoice; }
    // Picks the current main menu for a menu choice and shows or hides its parts.
    void SetMenuChoice(int choice);
    // The start window's menu steps: the owner-draw handlers on both menus, the pop-up menus for
    // the menu choice, then the items other units add and the file-built menus.
    void SetUpMenuDrawing();
    void MakePopupMenus(int choice);
    void SetUpMenus();
    // The refresh a menu runs when it opens, by the name of its item.
    void RefreshMenu(const std::string& name);
    // Runs the enabled item of the current main menu that has the key as its shortcut (the
    // first in menu order when several have it, hidden ones included); false when none has.
    bool RunShortcut(const QKeySequence& key);
    // The same for a key code of app/MapKeys.h with its Shift and Ctrl states.
    bool OfferKeyToMenu(int key, bool shift, bool control);
    // Whether an item has work to run here; the others are built disabled. Of the tool items
    // only those whose tool works in the map panel (zoom to box, pan, map furniture and the
    // pointers) have; the measuring, query, drawing and editing tools come with their subsystems.
    static bool MenuItemHasHandler(const std::string& name, int group, int32_t tag);
    // Runs the item's handler; false when it has none.
    bool MenuItemClick(const TmenuClick& click);
    // A tool item: checked in both menus and the panel pop-up, its tool to the map frame.
    void menuClick(const TmenuClick& click);
    // "Project manager" (also Space): the project manager on the map frame's working copy; then
    // the converter reads the project's projection again, the map-in-degrees switch follows it
    // and the layer manager is rebuilt.
    void ProjectManagerClick();
    // The System set up items: "Set up" at the item's page (command 1109 with the item's tag),
    // unless a screen configuration is in force and [defaults] "setup enabled" is "no"; then
    // the window takes up the changed screen preferences.
    void SystemSetUpClick(int32_t tag);
    // The Edit menu's selection items; false for any other item.
    bool SelectionItemClick(const std::string& item);
    // The "Save screen image" items that post map command 1014 with their image kind.
    bool SaveImageItemClick(const std::string& name);
    // Library and manual items, by their hint; false when nothing was opened.
    bool libraryClick(const TmenuClick& click);
    // An item that the command language added to the menu was clicked: its hint goes to
    // `libraryClick`.
    void AddedMenuItemClick(QAction* item);
    // Rebuilds the Help menu's "Library" items from the program folder's "library".
    void RefillLibraryMenu();
    // 1142: the File menu refreshed and its pop-up copy shown at the screen point.
    void ShowFilePopup(const QPoint& at);

    // Start-up's last step (basicwin_start.cpp): sets up the map frame and the window, then opens
    // the start-up file: the parameter when it names a file, else "Start up:Load project".
    void StartWindow(const std::string& mainIni, const std::string& parameter);

    // Opening (basicwin_open.cpp): the user check, the frame's question, a packaged project
    // unpacked into its viewing project, the back list, the package menu, the frame's open, the
    // caption and the deferred redraw.
    void OpenProject(const std::string& file, bool forgetBackList);
    // The map takes the shape of the open project's screen template (command 1170 and after a
    // project opens) and fits itself to the window again.
    void ApplyScreenTemplate();
    // A recent-project or project-menu item: copied over the working copy, added to the recent
    // projects and opened.
    void OpenProjectFromMenu(const std::string& file);
    // "Clear - (create blank project)": a blank map "KT1.geo" in the temporary folder, opened.
    void OpenBlankProject();
    // A blank map with the file waiting to become its first layer.
    void NewMapFromLayerFile(const std::string& file);
    // "Open Project": the open-project dialog's choice, opened with forget back list.
    void mOpenClick();
    // "Import archived project": a project archive unpacked into a folder named after it in a
    // folder the user picks, and its project opened.
    void Importarchivedproject1Click();
    // "Based on directory of files": a folder the user picks made into a new map "KT1.geo" of the
    // temporary folder (one layer of all its files of one kind), opened when the dialog ends with
    // OK.
    void Basedondirectoryoffiles1Click();

    // Form events.
    void FormCreate();
    // Space on the standard screen opens the project manager first. Backspace reopens the
    // previous project; other keys go to the map frame. Answers whether the key was taken.
    bool FormKeyDown(int key, bool shift, bool control);
    // Closing: tracking off, the position written in window mode 0, the frame freed.
    void FormClose();

    TMapFrame* MapFrame() const;
    platform::WindowId MessageHandle() const;
    int WindowMode() const { return m_windowMode; }
    const std::vector<std::string>& BackList() const { return m_backList; }
    const std::deque<TpendingCommand>& PendingCommandTexts() const { return m_pendingTexts; }
    // The fleet push-pins, made by the first "fleet" request (none before).
    const Tfleet* Fleet() const { return m_fleet.get(); }
    const std::string& PendingLayerFile() const { return m_pendingLayerFile; }
    const std::string& ConfigFile() const { return m_configFile; }
    QTimer& Timer1() { return m_timer1; }
    QTimer& Timer2() { return m_timer2; }
    QTimer& TrackTimer() { return m_trackTimer; }
    int Timer1Tag() const { return m_timer1Tag; }
    int Timer2Tag() const { return m_timer2Tag; }
    bool Closed() const { return m_closed; }

    // Called with each queued command text as `Timer2` takes it off the queue, before it runs;
    // the command log and the tests watch the order here.
    std::function<void(const TpendingCommand&)> onCommandTextTaken;

    // The process-wide result of the last message the window procedure saw.
    static intptr_t LastCommandResult;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    platform::MessageLong WindowProcedure(uint32_t message, platform::MessageParam wParam,
                                          platform::MessageLong lParam);
    // Whether a message of another process passes the gate of app/OutsideCommandGate.h; the
    // atom of a refused row is deleted unread.
    bool OutsideMessagePassesGate(uint32_t message, platform::MessageParam wParam,
                                  platform::MessageLong lParam);
    // A "wm_kartolo_command": 1 when the row was carried out or its text queued, else 0.
    platform::MessageLong OutsideCommand(platform::MessageParam wParam, platform::MessageLong lParam);
    // Whether the file that a save of another program names (an atom) lies in the project's
    // folder or the temporary folders; a refused one is told and its atom deleted.
    bool OutsideSaveTargetAllowed(platform::MessageLong lParam);
    // Whether a DDE execute request of the topic is taken: through the gate when another
    // process made it, else while the preference is on.
    static bool OutsideTopicPasses(const char* topic);
    // Answers false when the message goes on to the default handling.
    bool InternalCommand(intptr_t command, platform::MessageLong lParam, platform::MessageLong& result);
    void QueueCommandText(std::string text);
    void Timer1Fired();
    void Timer2Fired();
    // Runs while tracking and polling are on: asks the map frame to refit the tracked points.
    void TrackTimerFired();
    void UseTrackerClick();
    void RestoreWindowPosition();
    void WritePositionAtClose();
    // 1040: the last grab is copied to a bitmap file the user names, then deleted.
    void SaveGrab();
    // Each line of a "ddeMapRequest" macro names a commands file, handed to `RunCommandsFile`;
    // the macro is answered as not carried out while the command executor is missing.
    bool ddeMapRequestExecuteMacro(const std::vector<std::string>& lines);
    static bool AcceptsOutsideCommands();
    // Each line of a "fleet" macro is a fleet command; the fleet is made by the first request
    // and draws its pins after every paint of the map panel.
    bool fleetExecuteMacro(const std::vector<std::string>& lines);
    void SetFleetView();
    void DrawFleet(TDC& dc);
    // `RunCommandText` on the map frame; a file that could not be written is shown.
    void RunText(const std::string& text);
    // The same for a text of another program (see `TotherProgramCommands`).
    void RunOtherProgramText(const std::string& text);
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Menus.
    void BuildMenus();
    TOwnerDrawMenuBar* BuildMenuBar(std::span<const TmenuRow> rows);
    void MenuActionClicked(QAction* item);
    TmenuClick ClickOf(QAction* item) const;
    // The item a pop-up copy was made from (the item itself when it is no copy).
    QAction* OriginalItem(QAction* item) const;
    void CheckToolEverywhere(const TmenuClick& click);
    // Enabled, shown, checked and caption of each pop-up copy from its item.
    void SyncPopup(TOwnerDrawMenu* popup);
    // Triggers the first enabled item of the current main menu, in menu order, whose shortcut
    // the test accepts; false when none does.
    bool TriggerFirstShortcutItem(const std::function<bool(const QAction&)>& matches);
    // The form's menu: shown or removed, and the client area below it.
    void ShowFormMenu(bool shown);
    void PlaceFormMenu();
    void FlipOption(const TmenuClick& click);
    void AskScale();
    void RefreshFileMenu();
    void RefreshBabyFileMenu();
    void RefreshNewProjectMenu();
    void RefreshNavigateMenu();
    void RefreshScaleMenu();
    void RefreshLiveOptionsMenu();
    void RefreshEditMenu();
    void RefreshMarkersMenu();
    void RefreshLiveDataMenu();
    void RefreshToolsMenu();
    void RefreshDimensionsMenu();
    void RefreshSnapMenu();
    void RefreshSnapGridMenu();
    void RefreshSvgMenu();
    // Send as e-mail: opening the menu enables the items while a mail program is there and
    // there is something to send; a click sends the project or the live layer.
    static bool IsMailItem(const std::string& name);
    void RefreshMailMenu();
    void Sendlivelayer1Click(const std::string& name);
    // Enables the item when it is allowed now and its work is built; an item whose work is not
    // built stays disabled whatever its rule says.
    void AllowItem(const std::string& name, bool allowed);
    // Clear, save and delete the current user layer of the reduced File menu.
    void UserLayerClick(const std::string& name);
    void RefreshUtilitiesMenu();
    void RefreshBitmapMenus();
    void menuWWWClick(QAction* sender);
    void ProgramItemClick(QAction* sender);
    void LibraryItemClick(QAction* sender);

    std::deque<TpendingCommand> m_pendingTexts;
    std::string m_pendingLayerFile;
    std::string m_configFile;
    std::vector<std::string> m_backList;
    QPointer<TMapFrame> m_mapFrame;
    bool m_started = false;
    int m_windowMode = 0;
    intptr_t m_lastKeyData = 0;
    bool m_closed = false;
    bool m_redrawPending = false;
    // The furniture's hidden state when draft mode was switched on.
    bool m_hiddenBeforeDraft = false;

    QTimer m_timer1;
    QTimer m_timer2;
    QTimer m_trackTimer;
    int m_timer1Tag = 0;
    int m_timer2Tag = 0;
    std::unique_ptr<platform::MessageWindow> m_window;
    std::unique_ptr<platform::DdeServerConversation> m_ddeMapRequest;
    std::unique_ptr<platform::DdeServerConversation> m_fleetTopic;
    std::unique_ptr<Tfleet> m_fleet;

    QPointer<TOwnerDrawMenuBar> m_mainMenu;
    QPointer<TOwnerDrawMenuBar> m_babyMenu;
    QPointer<QMenuBar> m_currentMenu;
    QPointer<TOwnerDrawMenu> m_panelPopup;
    QPointer<TOwnerDrawMenu> m_filePopup;
    std::map<std::string, QPointer<QAction>> m_menuItems;
    bool m_formHasMenu = false;
    int m_menuChoice = kFullMenuChoice;
};

// The user-list scrambling: every character of code 32 or more becomes `key` minus its code,
// the others stay; applying it twice gives the text back. The key is the main configuration
// file's [application] "user list key" (287 by default).
std::string ScrambleUserList(const std::string& text, int key);
int UserListKey();
// Whether the running user may open the project: its [project] "password" is empty, or the
// unscrambled list holds the login name (without regard to case). A refused name is told.
bool CheckProjectUser(const std::string& file);
// The same check for the given name; an empty name is refused without a message.
bool CheckProjectUserNamed(const std::string& file, const std::string& name);
