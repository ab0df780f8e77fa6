// SPDX-License-Identifier: GPL-3.0-or-later
// The start window's menu steps: the owner-draw handlers, the pop-up menus, the items other
// units add and the menus built from the program folder's files, and the clicks of those built
// items.
#include "app/basicwin.h"

#include "app/nMapFrame.h"
#include "app/nMapPanel.h"
#include "base/bbase.h"
#include "base/nDefault.h"
#include "base/nUtils.h"
#include "platform/Profile.h"

#include <QAction>

#include <stdexcept>

namespace {

// The first items of the full Tools menu that only the pop-up keeps.
constexpr const char* kPopupOnlyTools[] = {"ToolsProjectManager", "LiveLayerActions", "SaveLiveLayerAs",
                                           "Navigation", "N1"};
// The main configuration file's key of the maker's web site ([application]).
constexpr const char* kWebSiteKey = "web site";

QMenu* MenuOf(QAction* item) {
    return item ? item->menu() : nullptr;
}

} // namespace

void TKartolo::SetUpMenus() {
    const TMenuClickHandler www = [this](QAction* item) { menuWWWClick(item); };
    const TMenuClickHandler program = [this](QAction* item) { ProgramItemClick(item); };
    const TMenuClickHandler library = [this](QAction* item) { LibraryItemClick(item); };
    try {
        for (const char* name : kPopupOnlyTools) {
            if (QAction* item = MenuItem(name)) {
                m_menuItems.erase(name);
                delete item;
            }
        }
        if (m_mapFrame && m_mapFrame->MapPanel())
            m_mapFrame->MapPanel()->popupMenu = m_panelPopup;

        TMenuTargets& targets = MenuTargets();
        targets.menuBar = m_mainMenu;
        targets.helpMenu = MenuOf(MenuItem("Help"));
        targets.utilitiesMenu = MenuOf(MenuItem("Utilities"));
        targets.bitmapUtilitiesMenu = MenuOf(MenuItem("BitmapUtilities"));
        if (QAction* exitItem = MenuItem("Exit")) {
            targets.paint = MenuDrawHandler(exitItem);
            targets.measure = MenuMeasureHandler(exitItem);
        }

        QAction* webSite = MenuItem("KartoloWebSite");
        if (webSite) {
            const std::string address =
                platform::GetPrivateProfileString("application", kWebSiteKey, "", PathOfConfigFile());
            SetMenuHint(webSite, address);
            SetMenuClickHandler(webSite, www);
            webSite->setEnabled(!address.empty());
            if (!AddUsefulWebSites(webSite, BaseFolder + "url.txt", www, this))
                throw std::runtime_error("url.txt");
            if (!FillHomeSites(webSite, BaseFolder + "kthome.txt", www, this))
                throw std::runtime_error("kthome.txt");
            if (webSite->menu())
                webSite->setEnabled(true);
        }
        AddUtilities(PathOfConfigFile(), program, this);
        AddMenuFileMenus(BaseFolder + "menu.ini", program, this);
        AddImageEditor(program, this);

        if (QAction* surfaces = MenuItem("SurfaceUtilities"))
            surfaces->setEnabled(true);
        if (QAction* scripts = MenuItem("ActionScripts"))
            scripts->setVisible(true);
        // The inheritance rules come with their file; the Access table link with a custom
        // library this build does not load.
        const bool dataRules = FileIsThere(BaseFolder + "data rules.ini");
        if (QAction* separator = MenuItem("DataRulesSeparator"))
            separator->setVisible(dataRules);
        if (QAction* rules = MenuItem("UseDataInheritanceRules"))
            rules->setVisible(dataRules);
        if (QAction* access = MenuItem("UseAccessTableForLiveData"))
            access->setVisible(false);

        if (QMenu* help = MenuOf(MenuItem("Help"))) {
            BuildHelpMenu(help, library, this);
        }
        try {
            RefillLibraryMenu();
        } catch (...) {
            // A library folder that cannot be read leaves the Library menu as it is.
        }
        if (m_windowMode == 0)
            ShowFormMenu(true);
    } catch (...) {
        // An unreadable menu file ends the menu set-up here, without a message.
    }
}

void TKartolo::RefillLibraryMenu() {
    if (QMenu* libraryMenu = MenuOf(MenuItem("Library")))
        BuildLibraryMenu(
            libraryMenu, BaseFolder + "library", [this](QAction* item) { LibraryItemClick(item); }, this);
}

void TKartolo::ShowFilePopup(const QPoint& at) {
    QAction* file = MenuItem(m_currentMenu == m_babyMenu ? "babyFile" : "File");
    if (!file || !m_filePopup)
        return;
    RefreshMenu(file->objectName().toStdString());
    m_filePopup = CopyMenuToPopup(file, m_filePopup);
    SyncPopup(m_filePopup);
    m_filePopup->popup(at);
}

void TKartolo::ProgramItemClick(QAction* sender) {
    if (sender)
        RunUtilityCommand(MenuHint(sender));
}

void TKartolo::LibraryItemClick(QAction* sender) {
    if (sender)
        libraryClick(ClickOf(sender));
}
