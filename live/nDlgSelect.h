// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "links/ThitList.h"

#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class TFastTree;
class TDataEdit;
class TDataOpt;
class TFindDlg;
class TliveLay;
class TownerDrawTabs;
class TSelectionWindow;

// The selection manager: the floating window "Selection Manager" through which the user sees and
// works on the live layer's selection (`TliveLay::selection`). It lists the selected objects,
// deletes, removes, edits and zooms to them, finds further objects, runs group actions on them
// and shows their records and statistics. The selection belongs to the live layer; the manager
// shows and changes it and asks the map frame to redraw (internal command 8637).
//
// One window per live layer, made on first use and kept in the layer's selection-window slot
// until it is closed. Every routine takes the live layer; those that say "when the window
// exists" do nothing without one.

// Pages of the frame, also the tags of its tabs.
enum TselectPage : int {
    kSelectionPage = 0,
    kOptionsPage = 1,
    kActionsPage = 2,
    kDataPage = 3,
    kStatisticsPage = 4,
    kFindPage = 5,
};

// Numbers of the group actions of the frame's own.
enum TgroupAction : int {
    kDeleteGroupAction = 1,
    kSaveGroupAction = 2,
    kExportGroupAction = 3,
    kAmendLabelsAction = 3500,
};

// The program-wide switch that keeps the window invisible: on at program start, set when the
// user closes the window, flipped by the main window's "Show Selection Manager".
extern bool SelectionManagerHidden;

void OpenSelectionManager(TliveLay& live, const std::string& file, int page);
void ShowSelectionManager(TliveLay& live, int page);
void StartSelectionManager(TliveLay& live);
void RefreshSelectionManager(TliveLay& live);
void DeleteSelection(TliveLay& live);
void CloseSelectionManager(TliveLay& live);
// The bounds of every listed object, widened from 9.9e32 / -9.9e32; nothing is changed without
// a window.
void SelectionExtent(TliveLay& live, double& minX, double& minY, double& maxX, double& maxY);
bool SelectionItemCentre(TliveLay& live, int index, double& x, double& y);
// "copygroup.dra" in the user's private runtime folder; empty when no such folder can be made
// safe (then nothing is copied or pasted).
void CopyGroupFileName(std::string& path);
void CopySelection(TliveLay& live);
void SaveSelectionAs(TliveLay& live, const std::string& file);
void CutSelection(TliveLay& live);
void PasteSelection(TliveLay& live, const std::string& file);
void SelectAllLiveObjects(TliveLay& live);

// The window of the live layer, when it exists.
TSelectionWindow* SelectionWindowOf(const TliveLay& live);

// ---- the group's files and measures (no widget needed)

// Writes the objects at the record positions to a new vector file of the type its name gives;
// with live data on, also the group's records into the file's "dbf" companion (asking before one
// is overwritten). False when the file cannot be made.
bool SaveGroupToFile(TliveLay& live, const std::vector<int32_t>& positions, const std::string& file);
// Appends every object of the file to the live drawing and to the selection (one undo entry);
// nothing when the file is missing. Answers the number of objects added.
int AddObjectsOfFile(TliveLay& live, const std::string& file);
// Deletes the objects at the positions from the live drawing as one undo entry and empties the
// selection.
void DeleteGroup(TliveLay& live, const std::vector<int32_t>& positions);
// Replaces the selection by every object of the live drawing; Abort in the progress window
// keeps the objects reached so far.
void SelectAllObjects(TliveLay& live);

// One line of the list: the selection record behind it, its measure (a line's length, a
// polygon's area, else 0) and its text ("id|80,name|-70,measure").
struct TselectLine {
    int record = 0;
    int16_t kind = 0;
    double measure = 0;
    std::string text;
};
// The lines of every selected record whose object is still live.
std::vector<TselectLine> SelectionLines(TliveLay& live);
// The statistics text, one line each as the counts allow.
std::string SelectionStatistics(const std::vector<TselectLine>& lines);
// The group as a comma-separated list (header and one row per object); false when the group is
// empty or the file cannot be written.
bool ExportGroupAsList(TliveLay& live, const std::vector<int32_t>& positions, const std::string& file);

// An action offered on the "Actions" page.
struct TgroupActionEntry {
    int number = 0;
    std::string title;
};
// The action tree file: headings by number range, one tab before each action line.
std::string ActionTreeText(const std::vector<TgroupActionEntry>& actions, bool showCodes);

// ---- the window

// The frame of the window: tabs, the list, the statistics, the action tree and the pages made
// on demand.
class TDlgSelect : public QWidget {
public:
    explicit TDlgSelect(QWidget* parent = nullptr);
    ~TDlgSelect() override;

    void Bind(TliveLay* live);
    // Refreshes the list, the measures and the statistics from the selection.
    void RefreshList();
    void ShowPage(int page);
    int Page() const { return m_page; }
    // Tab tags in order.
    std::vector<int> TabTags() const;
    void ClearSelection(bool fromButton);
    // The window's lower-right button: run the find on the "Find" page, else clear.
    void WindowButtonClick();
    void RunGroupAction(int number);
    void UndoLastAction();
    // The record positions of the list lines, in list order.
    std::vector<int32_t> ListedPositions() const;
    const std::vector<TselectLine>& Lines() const { return m_lines; }
    const std::vector<double>& Measures() const { return m_measures; }
    // Frees what the frame holds on the live layer (its last step before it goes).
    void Release();

    TownerDrawTabs* Tabs = nullptr;
    QListWidget* selection = nullptr;
    QPushButton* DelBut = nullptr;
    QPushButton* RemBut = nullptr;
    QPlainTextEdit* Stats = nullptr;
    QListWidget* Actions = nullptr;
    QPushButton* Button3 = nullptr;
    QPushButton* EditBut = nullptr;
    QPushButton* UndoBut = nullptr;
    QPushButton* zoomBut = nullptr;
    QTimer* Timer1 = nullptr;
    TFastTree* tree = nullptr;
    TDataEdit* dataPage = nullptr;
    TFindDlg* findPage = nullptr;
    // The "Select" tool's options, made on the first visit of the "Options" page.
    TDataOpt* optionsPage = nullptr;
    // The window's lower-right button, set by the window.
    QPushButton* windowButton = nullptr;
    // Asked after a page change, so the window fits around the frame.
    std::function<void()> OnFit;

    void SelectionClick();
    void SelectionDoubleClick();
    void ZoomButClick();
    void DelButClick();
    void RemButClick(bool pressed = true);
    void EditButClick();
    void Timer1Timer();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void BuildTabs(int keepPage);
    void BuildActionTree();
    void LoadTreeFile(const std::string& file);
    // An action of the catalogue (or 3500) on a copy of the group; its result replaces the group.
    void RunActionOnGroup(int number, const std::vector<int32_t>& positions);
    void LayoutPage();
    void WriteStatistics();
    void RefreshDataPage();
    void MakeDataPage();
    void MakeFindPage();
    void MakeOptionsPage();
    int ChosenLine() const;
    // The selection record of the chosen line; none without a choice.
    ThitRec* ChosenRecord() const;
    void RemoveLine(int line);

    TliveLay* m_live = nullptr;
    std::vector<TselectLine> m_lines;
    std::vector<double> m_measures;
    int m_page = kSelectionPage;
    int m_timerTag = 0;
    bool m_showCodes = false;
};

// The floating tool window the frame lives in, owned by the main form: the frame above, a strip
// of buttons below with the window's own lower-right button.
class TSelectionWindow : public QWidget {
public:
    TSelectionWindow(TliveLay& live, QWidget* owner);
    ~TSelectionWindow() override;

    TDlgSelect* Frame() const { return m_frame; }
    QPushButton* Button() const { return m_button; }
    // Sizes the window around the frame plus the button strip and shows it unless hidden.
    void FitAroundContent();
    // Frees the window now, with the steps of closing.
    void Free();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void PlaceStrip();

    TliveLay& m_live;
    TDlgSelect* m_frame = nullptr;
    QPushButton* m_button = nullptr;
    bool m_freed = false;
};
