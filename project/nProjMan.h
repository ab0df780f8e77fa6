// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <string>

class TDataOpt;
class TDlgExt;
class TDlgFlist;
class TDlgGaz;
class TDlgLeg;
class TDlgUnits;
class TKTdlg;
class TLayMan;
class TMapFrame;
class TProjTemplate;
class TStyles;
class TdlgProj;
class TgProject;
class TownerDrawTabs;

// Page codes of the project manager: 1 to 9 the group "Project information", 11 to 19 the group
// "Components".
enum ProjectManagerPage : int {
    kPageDescription = 1,
    kPageExtent = 2,
    kPageProjection = 3,
    kPageUnits = 4,
    kPageQuery = 5,
    kPageLayers = 11,
    kPageStyleSet = 12,
    kPageNavigation = 13,
    kPageFiles = 14,
    kPageLegend = 15,
    kPageTemplate = 16,
};

struct TprojectManagerTab {
    int code = 0;
    std::string caption;
    bool operator==(const TprojectManagerTab&) const = default;
};
// The tabs of a group (0 "Project information", 1 "Components") for a project of the kind
// (0 a map, 4 a page), in their order. Only pages this program has are offered.
std::vector<TprojectManagerTab> ProjectManagerTabs(int group, int projectKind);

// The project manager: every page of the open project but the drawing itself, in two rows of
// tabs (a group, then a page of it). Pages are made on their first visit and kept until the
// dialog closes; each writes into the project working copy as its controls change.
class TProjMan : public QWidget {
public:
    TProjMan(QWidget* owner, TMapFrame* mapFrame, int projectKind);
    // Frees the pages, each saving what it keeps until then.
    ~TProjMan() override;

    void ShowPage(int code);
    void PlacePage(QWidget* page);
    // The shell's OK.
    void OnOK();
    void TabsChange();
    void Tabs2Change(int index);

    int CurrentPage() const { return m_currentPage; }
    // The page frame of the code; null while it has not been made (or the code has none here).
    QWidget* PageFrame(int code) const;

    std::string ProjectFile;
    TKTdlg* Shell = nullptr;
    std::function<void()> Refit;

    TownerDrawTabs* Tabs = nullptr;
    TownerDrawTabs* Tabs2 = nullptr;
    TdlgProj* DescriptionPage = nullptr;
    TDlgExt* ExtentPage = nullptr;
    TgProject* ProjectionPage = nullptr;
    TDlgUnits* UnitsPage = nullptr;
    TDataOpt* QueryPage = nullptr;
    TLayMan* LayersPage = nullptr;
    TDlgFlist* FilesPage = nullptr;
    TProjTemplate* TemplatePage = nullptr;
    TStyles* StyleSetPage = nullptr;
    TDlgGaz* NavigationPage = nullptr;
    TDlgLeg* LegendPage = nullptr;

private:
    // Writes the legend page into the project's section "legend" and frees it.
    void SaveLegendPage();

    int m_projectKind = 0;
    int m_lastInformationPage = kPageDescription;
    int m_lastComponentsPage = kPageLayers;
    int m_currentPage = 0;
    QPointer<TMapFrame> m_mapFrame;
};

// Runs the project manager on the map frame's working copy. The working copy is first copied
// to "pm.geo" of the temporary folder; OK keeps what the pages wrote (and sends command 1170
// first when [Project] "template", "screen for template" or "template active" changed), any
// other way of closing puts the copy back byte for byte. Both end with the redraw command 1108.
// Answers whether the dialog ended with OK.
bool OpenProjectManager(TMapFrame* mapFrame);
