// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "styles/TStyleRec.h"
#include "styles/nLstStyle.h"

#include <QPointer>
#include <QWidget>

#include <string>
#include <vector>

class QFrame;
class QLabel;
class TownerDrawTabs;

// The pages of the embedded style set editor by the tree's current entry.
enum TstylePage : int {
    kStylePageName = 0,
    kStylePageFill = 1,
    kStylePageLine = 2,
    kStylePageLabel = 3,
    kStylePageSymbol = 4,
    kStylePageArrow = 5,
    kStylePageHatch = 8,
    kStylePageRebuild = 10, // forces the next selection to build its page afresh
};

// The editor of a style set embedded in drawing files: the set's tree at the right and, at the
// left, the page of the selected style or aspect, which edits the tree's record in place. The
// set's file is written only by the host (`Tree()->SaveStyleSet`).
class TDlgStyle : public QWidget {
public:
    explicit TDlgStyle(QWidget* owner = nullptr);
    ~TDlgStyle() override;

    void Load(QWidget* panel, const std::string& file);
    void SetMode(int mode);
    void StyleSelected();
    void StyleChanged();

    TLstStyle* Tree() const { return m_tree; }
    int CurrentPage() const { return m_page; }
    QWidget* PageFrame() const { return m_pageFrame; }
    const std::string& File() const { return m_file; }

    QLabel* label1 = nullptr;
    QFrame* Bevel1 = nullptr;
    QWidget* Scroll = nullptr;
    TownerDrawTabs* stylecontrol = nullptr;

private:
    void ShowPage(int page);
    void NamePageAction(int action);

    QPointer<TLstStyle> m_tree;
    QWidget* m_pageFrame = nullptr;
    int m_page = -1;
    int m_index = -1;
    TStyleRec* m_style = nullptr;
    std::string m_file;
    int m_mode = 0;
};

// Runs the editor in a dialog shell on the style set file; on OK the edited set is written back
// to the file. True on OK when the file was written.
bool EditEmbeddedStyleSet(const std::string& file);
