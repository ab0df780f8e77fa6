// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

#include <map>
#include <string>

class QPushButton;
class QTabBar;
class TDlgLeg;
class TDlgPrefer;
class TDlgUnits;
class TScriptTool;
class TSymbMaker;
class TgProject;
class TStyleLib;
class TStyles;

// The "Set up" form: the program-wide settings on pages chosen by the tabs above them. Each tab
// carries its page number: "Preferences" (0), "Default style set" (1), "Default legend" (9),
// "Styles library" (7), "Symbols" (5), "Tool column" (10), "Default projection" (8), "Units and
// scales" (4) and "Printing" (6); 2 and 3 have no tab and show no page. A page is made the
// first time it is shown and kept until the form closes. Leaving a page saves it (the style set,
// the tool list, the default datum and projection, the changed symbol sets); closing the form other than by
// "OK" does not save the page shown, whose changes the preferences page has already written. The legend and
// printing tabs show no page here. User-interface thread only.
class TbPrefer : public QDialog {
public:
    TbPrefer(QWidget* parent, const std::string& configFile);

    // Saves the page being left when it differs from the page asked for, then shows that page
    // (made on first use) and sizes the form to it.
    void ShowPage(int page);
    // "OK": saves the page shown and closes the form.
    void OkClick();
    // "Restore defaults": section [preferences] of the configuration file becomes the same
    // section of the program folder's "ktd.in_" and the preferences page is made again; nothing
    // happens without that file.
    void RestoreDefaults();

    int CurrentPage() const { return m_page; }
    QTabBar* Tabs() const { return m_tabs; }
    QWidget* Container() const { return m_container; }
    QPushButton* OkButton() const { return m_ok; }
    QPushButton* RestoreButton() const { return m_restore; }
    // The page of the number when it has been made, else null.
    QWidget* PageWidget(int page) const;
    TDlgPrefer* PreferencesPage() const { return m_preferences; }

private:
    void SavePage(int page);
    QWidget* MakePage(int page);
    void paintEvent(QPaintEvent* event) override;

    std::string m_configFile;
    int m_page = -1;
    QTabBar* m_tabs = nullptr;
    QWidget* m_container = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_restore = nullptr;
    std::map<int, QWidget*> m_pages;
    TDlgPrefer* m_preferences = nullptr;
    TStyles* m_styles = nullptr;
    TScriptTool* m_tools = nullptr;
    TDlgLeg* m_legend = nullptr;
    TgProject* m_projection = nullptr;
    TSymbMaker* m_symbols = nullptr;
};

// The page of a sub-command of the program command 1109 (8605, 9127, 8507, 1011, 8509, 8510,
// 7050, 7, 8, 9 and 10 give 0 to 10); -1 for any other number.
int PreferencesPageOfSubCommand(int subCommand);

// Runs the "Set up" form modally on the configuration file, opened at the page (the tab with
// that number chosen; none when no tab has it). Afterwards the program re-reads its preference
// switches and the main window is asked to refresh its cursor (command 1130).
void OpenPreferences(int page, const std::string& configFile);
