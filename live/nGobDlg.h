// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

struct gobRec;
class QPlainTextEdit;
class QTabBar;
class TDataRec;
class TGobActions;
class TGobSty;
class TstyNote;
class Tlive;
namespace nDataRead {
class TdataRead;
}

// The statistics shown on the data page while no table is bound: a line's length, a polygon's
// area and perimeter, with their units.
std::string ObjectStatisticsText(const gobRec& object);

// The tabbed frame of the object property dialog. It holds the object being edited, the
// project file (whose [Map] "style set" names the styles), the editing state with its live
// layer and the live table. Page frames are made each time their page is shown and freed when
// another is chosen, except the style page, which is kept until the frame goes.
class TGobDlg : public QWidget {
public:
    explicit TGobDlg(QWidget* owner = nullptr);
    ~TGobDlg() override;

    void Bind(const std::string& projectFile, Tlive* editing, nDataRead::TdataRead* reader);
    // Takes the object: its style becomes the dialog's current style, a text's height and
    // justification the text tool's, and with a table its record the current one.
    void LoadObject(gobRec* object);
    // One tab per offered page; the page shown is the opening page.
    void BuildTabs(int openingPage);
    void ShowPage(int page);
    int CurrentPage() const { return m_page; }
    const std::vector<int>& Pages() const { return m_pages; }
    bool LiveData() const;
    // Stores the note content page into the object (when it is shown).
    void SaveNote();
    // The actions page while it is shown, else none.
    TGobActions* ActionsPage() const;
    QSize PageSize() const;

    QTabBar* Tabs = nullptr;
    QPlainTextEdit* Statistics = nullptr;
    QWidget* Page = nullptr; // the page frame shown
    TGobSty* StylePage = nullptr;
    TDataRec* DataPage = nullptr;
    std::function<void()> OnPageChanged;
    // Handed to the actions page: a double click in its list.
    std::function<void()> OnActionsDoubleClick;

private:
    void TabsChange();
    void BindTable();

    gobRec* m_object = nullptr;
    std::string m_projectFile;
    Tlive* m_editing = nullptr;
    nDataRead::TdataRead* m_reader = nullptr;
    int m_record = -1;
    int m_page = 0;
    std::vector<int> m_pages;
    bool m_building = false;
};
