// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "prefs/nEMFmulti.h"
#include "prefs/nLfnRead.h"

#include <QWidget>

#include <memory>
#include <string>

class QComboBox;
class QLabel;
class QPushButton;
class QScrollBar;
class QTabBar;
class QTimer;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TemfFrame;

// The book viewer: a page collection of one or more help books shown as a document, with a
// page box and scroll bar, an index tree built from the books' index sections (clicking an
// entry turns to its page), a "Table of contents" tab for books with contents pages, and links
// on the pages (a target above 50000 shows a note of the settings instead of a page).
//
// Page buttons of the viewer frame only move the requested page; Timer1 (250 ms) shows the last
// one requested, so quick clicks cost one page load. The scroll bar turns the page a second after
// the user stops (Timer3).
class TEMFbook : public QWidget {
public:
    explicit TEMFbook(QWidget* owner);
    ~TEMFbook() override;

    void SetFitWidth(bool flag);
    bool AddFile(const std::string& path);
    void Open();
    void ShowPage(int page);
    int CurrentPage() const { return Collection.CurrentPage; }
    void LayOut();
    void Timer1Timer();
    void Timer3Timer();
    // The document frame reported a click on link area `index` of the page.
    void LinkClicked(int index);
    // The document frame reported a finished drag: a new link area over the dragged box.
    void DragDone();
    void ShowContents(int book);
    // The index tree node was clicked.
    void NodeClicked(QTreeWidgetItem* node);

    tEMFmulti Collection;
    int RequestedPage = 0;
    int Ticks = 0;
    int LeftWidth = 180;
    bool ShowLeft = false;
    bool FitWidth = false;
    int ContentsBook = -1;
    int ContentsPage = 0;

    TemfFrame* Document = nullptr; // "mainview"
    TemfFrame* Contents = nullptr;
    QWidget* PagePanel = nullptr;
    QLabel* PageLabel = nullptr;
    QLabel* CountLabel = nullptr;
    QComboBox* PageBox = nullptr;
    QPushButton* PrintBut = nullptr;
    QPushButton* SaveBut = nullptr;
    QToolButton* FitBut = nullptr;
    QPushButton* PrintIndexBut = nullptr;
    QWidget* LeftPanel = nullptr;
    QTreeWidget* Tree = nullptr;
    QToolButton* ExpandBut = nullptr;
    QToolButton* CollapseBut = nullptr;
    QWidget* Divider = nullptr;
    QScrollBar* ScrollBar = nullptr;
    QToolButton* HomeBut = nullptr;
    QTabBar* Tabs = nullptr;
    QTabBar* Tabs2 = nullptr;
    QTimer* Timer1 = nullptr;
    QTimer* Timer2 = nullptr;
    QTimer* Timer3 = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void BuildIndexTree();
    void ShowLinksOf(TemfFrame* frame, int page);
    void TabChanged(int tab);
    std::string Setting(const std::string& key, const std::string& fallback) const;

    bool m_fromFirstButton = false;
    std::vector<int> m_contentsBooks; // book of each tab of "Tabs2"
    std::vector<int> m_frameLinks;    // collection link of each mark of the document frame
};
