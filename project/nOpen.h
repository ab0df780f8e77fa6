// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/nUtils.h"

#include <QWidget>

#include <string>
#include <vector>

class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;

// The "Open project" dialog: a new map project from a template (page 0), or a project or
// packaged project from the recently opened ones or the file picker (page 1). It opens nothing
// itself: on OK it writes the chosen project into a target file that the caller then opens, or
// hands back a file the caller must deal with (a project of another kind than map, a layer file
// to start a new project with).

// How long ago a recent project was last opened, from its age in days: minutes below one hour,
// hours below 48 hours, days with one decimal below four days, else months of 30 days with one
// decimal ("30 minutes", "30 hours", "3.0 days", "1.5 months").
std::string AgeText(double days);

// The frame of the dialog. Pages: 0 new project, 1 open project, -1 a blank project (set by
// "Create blank project"). The frame closes its dialog shell itself where a button finishes
// the choice.
class TOpenProj : public QWidget {
public:
    explicit TOpenProj(QWidget* owner = nullptr);

    // Shows the page; the lists are filled the first time their page shows.
    void ShowPage(int page);
    // Writes the choice into the target (see the table of pages in the source); false when
    // nothing was chosen or the choice could not be written, with the user told why.
    bool Finish(const std::string& target);

    void ProjListClick();
    void ProjListDrawItem(TDC& dc, int index, const TRect& rectangle, int state) const;
    void recentListClick();
    void recentListDrawItem(TDC& dc, int index, const TRect& rectangle, int state) const;
    // The mouse over the recent list at a point of its rows; over the frame outside it.
    void recentListMouseMove(const QPoint& at);
    void FrameMouseMove();
    void BrowseButClick();
    // "Start project with file...".
    void Button1Click();
    // "Create blank project".
    void Button2Click();
    void removeButClick();
    // The title of a package ([PMF] "title") or of a project ([project] "title").
    static std::string gettitle(const std::string& file);

    int Page() const { return m_page; }
    const std::string& ChosenFile() const { return m_chosenFile; }
    const std::string& OtherFile() const { return m_otherFile; }
    // The path and age in days of a recent entry.
    std::string RecentPath(int index) const;
    double RecentAge(int index) const;

    QStackedWidget* Pages = nullptr;
    QLabel* TitleLabel = nullptr;
    QLineEdit* TitleEdit = nullptr;
    QLabel* AuthorLabel = nullptr;
    QLineEdit* AuthorEdit = nullptr;
    QLabel* DateLabel = nullptr;
    QDateEdit* DatePicker = nullptr;
    QLabel* ProjLabel = nullptr;
    QListWidget* ProjList = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QLabel* RecentLabel = nullptr;
    QListWidget* recentList = nullptr;
    QPlainTextEdit* InfoBox = nullptr;
    QPushButton* BrowseBut = nullptr;
    QPushButton* removeBut = nullptr;

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Entry {
        std::string path;
        std::string title;
        double age = 0;
    };
    void FillTemplates();
    void FillRecent();
    void CloseWithOk();
    bool FinishNewProject(const std::string& target);
    bool FinishOpenProject(const std::string& target);

    int m_page = -2;
    std::string m_chosenFile;
    std::string m_otherFile;
    int m_hotEntry = -1;
    bool m_templatesFilled = false;
    bool m_recentFilled = false;
    std::vector<Entry> m_templates;
    std::vector<Entry> m_recent;
};

// Runs the dialog on the page; on OK writes the choice into the target and hands back the other
// file. True when the caller has something to open: the target, or the other file.
bool OpenProjectDialog(const std::string& target, int page, std::string& otherFile);
