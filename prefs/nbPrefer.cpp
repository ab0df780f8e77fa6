// SPDX-License-Identifier: GPL-3.0-or-later
#include "prefs/nbPrefer.h"

#include "app/nCustom.h"
#include "app/nScriptTool.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nDefault.h"
#include "base/nDefault_paths.h"
#include "base/nUtils.h"
#include "layout/nDlgLeg.h"
#include "platform/FileSystem.h"
#include "platform/Profile.h"
#include "prefs/nPrefer.h"
#include "prefs/ngProject.h"
#include "prefs/nsymbMaker.h"
#include "project/nDlgUnits.h"
#include "styles/nStyleLib.h"
#include "styles/nStyles.h"

#include <QCheckBox>
#include <QPainter>
#include <QPushButton>
#include <QTabBar>

#include <algorithm>
#include <iterator>

namespace {

// Builds and runs the tabbed settings dialog. A tab's stored page number leads to ShowPage, which
// saves the page being left, hides the pages made so far, then finds the wanted one in m_pages or
// has MakePage build it, and fits the form around it. The typed pointers beside that map let
// SavePage call the saving method particular to a page. m_page is the shared state: -1 means that
// no page has been shown, so there is nothing to save. OpenPreferences chooses the tab, shows the
// page, runs the dialog and then reloads the preferences.
constexpr char kPreferencesSection[] = "Preferences";
constexpr int32_t kUpdateCursorCommand = 1130;

constexpr int kPreferencesPage = 0;
constexpr int kStyleSetPage = 1;
constexpr int kUnitsPage = 4;
constexpr int kSymbolsPage = 5;
constexpr int kStyleLibraryPage = 7;
constexpr int kProjectionPage = 8;
constexpr int kLegendPage = 9;
constexpr int kToolsPage = 10;

struct TpageTab {
    const char* caption;
    int page;
};

// Rows stand in the order of the tabs, not of the page numbers: the tab at index 2 carries page 9.
// An index must therefore be turned into a page through the tab data before it is passed on.
constexpr TpageTab kTabs[] = {
    {"Preferences", 0},        {"Default style set", 1}, {"Default legend", 9},
    {"Styles library", 7},     {"Symbols", 5},           {"Tool column", 10},
    {"Default projection", 8}, {"Units and scales", 4},  {"Printing", 6},
};

struct TsubCommandPage {
    int subCommand;
    int page;
};

// The numbers 7 to 10 are their own page numbers, while the others need the table: 7050, for
// instance, gives page 6.
constexpr TsubCommandPage kSubCommandPages[] = {
    {8605, 0}, {9127, 1}, {8507, 2}, {1011, 3}, {8509, 4}, {8510, 5},
    {7050, 6}, {7, 7},    {8, 8},    {9, 9},    {10, 10},
};

} // namespace

int PreferencesPageOfSubCommand(int subCommand) {
    for (const TsubCommandPage& row : kSubCommandPages)
        if (row.subCommand == subCommand)
            return row.page;
    return -1;
}

TbPrefer::TbPrefer(QWidget* parent, const std::string& configFile)
    : QDialog(parent), m_configFile(configFile) {
    setWindowTitle("Set up");
    m_tabs = new QTabBar(this);
    m_tabs->setObjectName("pages");
    for (const TpageTab& tab : kTabs) {
        const int index = m_tabs->addTab(tab.caption);
        m_tabs->setTabData(index, tab.page);
    }
    m_tabs->setGeometry(1, 0, ScaledPixels(640), ScaledPixels(25));
    m_container = new QWidget(this);
    m_container->setObjectName("container");
    m_ok = new QPushButton("OK", this);
    m_ok->setDefault(true);
    m_restore = new QPushButton("Restore defaults", this);
    QObject::connect(m_ok, &QPushButton::clicked, this, [this] { OkClick(); });
    QObject::connect(m_restore, &QPushButton::clicked, this, [this] { RestoreDefaults(); });
    // Connected last because QTabBar already emits currentChanged when its first tab is added;
    // ShowPage would then run before the container and the buttons exist.
    QObject::connect(m_tabs, &QTabBar::currentChanged, this,
                     [this](int index) { ShowPage(m_tabs->tabData(index).toInt()); });
}

QWidget* TbPrefer::PageWidget(int page) const {
    const auto found = m_pages.find(page);
    return found == m_pages.end() ? nullptr : found->second;
}

// The pointers are tested because a page may have been refused by MakePage, in which case it is
// current but has no widget to save.
void TbPrefer::SavePage(int page) {
    switch (page) {
    case kStyleSetPage:
        if (m_styles)
            m_styles->SaveStyleSet();
        break;
    case kToolsPage:
        if (m_tools)
            m_tools->Save();
        break;
    case kSymbolsPage:
        if (m_symbols)
            m_symbols->SaveChanges();
        break;
    case kLegendPage:
        if (m_legend) {
            m_legend->TakeFontFlags();
            m_legend->Legend().SaveToIni(m_configFile, "legend");
        }
        break;
    case kProjectionPage:
        if (m_projection) {
            // Two sections result: "datum" here, and the "projection" section whose file and name
            // the editor kept from its Load call in MakePage.
            m_projection->SaveDatum(m_configFile, "datum");
            m_projection->SaveProjection();
        }
        break;
    default:
        // The preferences page writes every change at once; the units page keeps its settings
        // as they are chosen; the styles library has nothing pending.
        break;
    }
}

// Gives null for a page that cannot be made. ShowPage does not store that null, so the page is
// tried again the next time it is asked for.
QWidget* TbPrefer::MakePage(int page) {
    switch (page) {
    case kPreferencesPage:
        m_preferences = new TDlgPrefer(m_container, m_configFile, kPreferencesSection);
        m_preferences->setObjectName("preferences");
        m_preferences->resize(ScaledPixels(480), ScaledPixels(400));
        m_preferences->Load();
        return m_preferences;
    case kStyleSetPage:
        m_styles = new TStyles(m_container, 0, 0, StyleSetOfProject(m_configFile));
        m_styles->SetDefaultSet(true);
        return m_styles;
    case kUnitsPage: {
        auto* units = new TDlgUnits(m_container, m_configFile);
        units->ShowScales(true);
        return units;
    }
    case kSymbolsPage:
        m_symbols = new TSymbMaker(m_container);
        return m_symbols;
    case kStyleLibraryPage:
        return new TStyleLib(m_container);
    case kProjectionPage:
        // Without the settings file the datum list would have no source, so the user is told and
        // the page area stays empty.
        if (ProjectionSettingsFile().empty()) {
            TellUser("projections.ini not found");
            return nullptr;
        }
        m_projection = new TgProject(m_container);
        m_projection->Load(m_configFile, "projection");
        // Load leaves the editor in its initial mode; mode 2 then hides the projection name and
        // shows the import button.
        m_projection->SetMode(2);
        return m_projection;
    case kToolsPage: {
        // A count of zero or a missing count means that no tool list has been stored. The default
        // list has to be written before Load reads the same section.
        if (IniDoubleOr(m_configFile, "tools", "tools", 0) == 0)
            WriteDefaultToolList(m_configFile);
        m_tools = new TScriptTool(m_container);
        m_tools->Load(m_configFile, "tools");
        m_tools->UseBox->setChecked(true);
        m_tools->UseBox->hide();
        m_tools->UpdateControls();
        return m_tools;
    }
    case kLegendPage:
        m_legend = new TDlgLeg(m_container, m_configFile, "legend", PathOfStyleLibrary());
        // Asking for the page already shown saves nothing; it only measures the page again and
        // lays out the form around its new size.
        m_legend->refit = [this] { ShowPage(m_page); };
        return m_legend;
    default:
        // 2 and 3 have no page; the printing page (6) is not part of the program yet.
        return nullptr;
    }
}

void TbPrefer::ShowPage(int page) {
    // Nothing is saved on the first showing (m_page is -1) or when the current page is merely laid
    // out again.
    if (page != m_page && m_page >= 0)
        SavePage(m_page);
    m_page = page;
    for (auto& [number, widget] : m_pages)
        widget->hide();
    m_restore->setVisible(page == kPreferencesPage);
    QWidget* shown = PageWidget(page);
    if (!shown) {
        shown = MakePage(page);
        if (shown)
            m_pages[page] = shown;
    }
    const int top = ScaledPixels(25);
    // A page without a widget still gets an area of 480 by 100 scaled pixels, and the width never
    // falls below what the tabs need.
    QSize size = shown ? shown->size() : QSize(ScaledPixels(480), ScaledPixels(100));
    size.setWidth(std::max(size.width(), m_tabs->sizeHint().width()));
    m_container->setGeometry(1, top, size.width(), size.height());
    m_tabs->setGeometry(1, 0, size.width(), top);
    if (shown) {
        shown->move(0, 0);
        shown->show();
    }
    const int bottom = top + size.height();
    const int buttonHeight = ScaledPixels(25) - 2;
    // With scaling 1 and a page 480 wide, the button starts at 402 and ends at 477, five pixels
    // short of the form's width of 482.
    m_ok->setGeometry(size.width() + 2 - ScaledPixels(80), bottom + 3, ScaledPixels(75), buttonHeight);
    m_restore->setGeometry(ScaledPixels(5), bottom + 3, ScaledPixels(120), buttonHeight);
    // The two extra pixels of width leave one on either side of the page for the frame drawn by
    // paintEvent.
    setFixedSize(size.width() + 2, bottom + ScaledPixels(30));
}

void TbPrefer::OkClick() {
    SavePage(m_page);
    accept();
}

void TbPrefer::RestoreDefaults() {
    const std::string defaults = BaseFolder + "ktd.in_";
    if (!FileIsThere(defaults))
        return;
    const std::vector<std::string> lines = platform::GetPrivateProfileSection(kPreferencesSection, defaults);
    // The defaults are already in memory here. Deleting the section first removes keys that the
    // defaults do not name.
    platform::DeleteProfileSection(m_configFile, kPreferencesSection);
    platform::WritePrivateProfileSection(kPreferencesSection, lines, m_configFile);
    if (m_preferences) {
        // Taken out of the map before deletion, so that PageWidget cannot return a dying widget.
        // It is hidden by hand because ShowPage hides only what the map holds, and deleteLater
        // leaves it alive until the event loop runs.
        m_pages.erase(kPreferencesPage);
        m_preferences->hide();
        m_preferences->deleteLater();
        m_preferences = nullptr;
    }
    const int page = m_page;
    // With no current page ShowPage saves nothing, and if page 0 was current it is made again from
    // the restored section.
    m_page = -1;
    ShowPage(page);
}

void TbPrefer::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    QPainter painter(this);
    painter.setPen(QColor(0, 0, 255));
    // A one-pixel pen draws the right and bottom edges just outside the rectangle, so it is made
    // one pixel smaller to keep them visible.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void OpenPreferences(int page, const std::string& configFile) {
    TbPrefer form(nullptr, configFile);
    int index = -1;
    for (int i = 0; i < form.Tabs()->count(); ++i)
        if (form.Tabs()->tabData(i).toInt() == page)
            index = i;
    {
        // Signals are held back so that choosing the tab does not show the page a second time. The
        // direct call below is needed anyway: page 0 is on the tab already current, which would
        // give no signal.
        const QSignalBlocker quiet(form.Tabs());
        form.Tabs()->setCurrentIndex(index);
    }
    form.ShowPage(page);
    form.exec();
    // Done however the dialog was closed, since pages are saved when they are left and not just on
    // "OK".
    LoadPreferences();
    PostCommand(kUpdateCursorCommand, 0);
}
