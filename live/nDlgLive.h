// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

#include <functional>
#include <string>

class QLabel;
class QListWidget;
class QPushButton;
class TDlgLabel;
class TGobActions;
class TKTdlg;
class Tlive;
class TliveLay;
class TownerDrawTabs;

// The live layer manager: the frame of the "Live layer manager" dialog, through which the user
// loads, saves and clears the live layer, reopens a recent live file, reads the report by style
// and opens the floating report. Its tabs carry tags: 1 General, 7 Data, 6 Labels always; 2
// Report and 3 Actions only while the live layer has content. The frame works on the editing
// state's live layer and is that layer's log event handler while it lives (the Report tab
// follows every logged change).
class TDlgLive : public QWidget {
public:
    TDlgLive(QWidget* parent, Tlive& editing);
    ~TDlgLive() override;

    // The tab control rebuilt for the layer's content, Save and Clear enabled with it.
    void BuildTabs();
    // Selects the tab of the tag (none when no tab has it) and shows its controls.
    void SelectTag(int tag);
    void TabsChange();
    // OK: a selected recent file goes into the live layer, or on the Actions tab the chosen
    // action runs on the live drawing (kept first as an undo snapshot); the dialog closes with OK.
    void Apply();
    void LoadButClick();
    void SaveButClick();
    void ClearButClick();
    void RecentListClick();
    void RecentListDblClick();
    void LaunchReportClick();
    // Posts command 8636 (the rubber-sheet manager) and ends the dialog with modal result 2.
    void LaunchRubberClick();
    // Asks for a drawing and a data table with its link column, then `LoadWithData`.
    void LoadWithDataButClick();
    // The drawing into the live layer and the table's records merged into the live table by the
    // link column (the old live table kept when the merge fails); the dialog closes.
    void LoadWithData(const std::string& drawing, const std::string& database, const std::string& table,
                      const std::string& link);
    // The tag of the tab that shows (tags 2 and 3 count as 1 without content); 0 for none.
    int ShownTag() const;

    TownerDrawTabs* Tabs = nullptr;
    QWidget* LiveBox = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* SaveBut = nullptr;
    QPushButton* LoadBut = nullptr;
    QPushButton* LoadWithDataBut = nullptr;
    QPushButton* ClearBut = nullptr;
    QListWidget* ReportList = nullptr;
    QListWidget* RecentList = nullptr;
    QPushButton* LaunchReport = nullptr;
    QPushButton* LaunchRubber = nullptr;
    // The label settings of the live layer (Labels tab), made hidden with the frame.
    TDlgLabel* LabelFrame = nullptr;
    // The actions on the live drawing (Actions tab), made at its first visit.
    TGobActions* Actions = nullptr;
    TKTdlg* dialog = nullptr;

private:
    void FillRecentList();
    void LoadReport();
    void ShowActions();
    void ShowLabels();
    // The path of a recent list entry (the text after its first comma, the time).
    static std::string RecentPath(const std::string& entry);

    Tlive& m_editing;
    TliveLay* m_live = nullptr;
    std::function<void()> m_previousLogEvent;
};

// Opens the live layer manager on the tab of the tag.
void OpenLiveLayerManager(Tlive& editing, int tag);
