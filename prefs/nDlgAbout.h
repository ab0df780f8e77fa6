// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

#include <map>
#include <memory>
#include <string>

class QPlainTextEdit;
class TKTdlg;
class QTabBar;

// The program's version and the date it was built (year-month-day), as the build set them.
std::string ProgramVersionText();
std::string BuildDateText();

// The about box's frame: a tab row whose tabs carry fixed numbers ("About" 0, "System" 2,
// "Acknowledgements" 3, "Terms" 4) over the page of the chosen tab. Each page is made when its
// tab is first shown and lives until the box closes. The credits and terms pages show the file
// of the program folder that [application] "credits" and "terms" of the configuration file name.
class TaboutBox : public QWidget {
public:
    TaboutBox(const std::string& configFile, QWidget* owner = nullptr);

    // Shows the page of the tab number (an unknown number shows "About").
    void ShowTab(int number);
    int CurrentTab() const { return m_current; }
    QWidget* Page(int number) const;

    QTabBar* TabControl1 = nullptr;

private:
    QWidget* MakePage(int number);
    QPlainTextEdit* FilePage(const std::string& key, const std::string& defaultName);

    std::string m_configFile;
    std::map<int, QWidget*> m_pages;
    int m_current = -1;
};

// The about box in the dialog shell, captioned "About Kartolo", on the tab number, Cancel hidden.
std::unique_ptr<TKTdlg> MakeAboutBox(const std::string& configFile, int tab);
// The modal about box, captioned "About Kartolo", opened on the tab number.
void ShowAboutBox(const std::string& configFile, int tab);
