// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "prefs/nLfnRead.h"

#include <QWidget>

#include <map>
#include <memory>
#include <string>

class QComboBox;
class QLabel;
class QPushButton;
class QScrollBar;
class QTimer;
class QToolButton;
class TFastTree;
class TemfFrame;

// The book frame of a help book window: the book's outline on the left (from its ".tre" file,
// with the ".ind" records behind its lines), the page on the right in the metafile viewer with
// its link areas, a scroll bar through the pages between "Go to start" and "Go to end", and a
// bottom row with the page count, the page box, "Save page as.." and the fit button.
class TLfnBook : public QWidget {
public:
    explicit TLfnBook(QWidget* owner);
    ~TLfnBook() override;

    // Opens the book (an earlier one is closed); false, with the reader's fault in `ErrorText`,
    // when it is refused.
    bool OpenBook(const std::string& path, bool fitWhenOpened);
    // Shows page n (from 0) unless it is the current page or outside the book.
    void ShowPage(int n);
    void LayOut();
    // The outline reported line i: its index record turns to its page.
    void OutlineSelected(int line);
    // Copies the current page's file to the target, replacing one that is there.
    bool SavePageAs(const std::string& target);

    int CurrentPage = -1;
    int OutlineWidth = 240;
    bool FitWhenOpened = false;
    std::string BookPath;
    std::string ErrorText;
    TlfnRead* Reader() const { return m_reader.get(); }

    TemfFrame* Document = nullptr;
    TFastTree* Outline = nullptr;
    QWidget* Divider = nullptr;
    QWidget* BottomPanel = nullptr;
    QLabel* CountLabel = nullptr;
    QLabel* PageLabel = nullptr;
    QComboBox* PageBox = nullptr;
    QPushButton* SaveBut = nullptr;
    QToolButton* FitBut = nullptr;
    QScrollBar* ScrollBar = nullptr;
    QToolButton* StartBut = nullptr;
    QToolButton* EndBut = nullptr;
    QToolButton* ExpandBut = nullptr;
    QToolButton* CollapseBut = nullptr;
    QTimer* Timer1 = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void ColourOutline();
    bool ReadIndexRecord(int line, TindexRecord& record);

    std::unique_ptr<TlfnRead> m_reader;
    int m_index = -1;
};

// The windows of the open books, by lower-case path (one list for the program run).
std::map<std::string, QWidget*>& OpenBookWindows();

// Opens the book in a window of its own, or brings back the window already showing it; a missing
// file gives "file not found". Answers the window (null when none was opened).
QWidget* OpenHelpBook(const std::string& path);
