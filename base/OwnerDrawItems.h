// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/bbase_drawing.h"
#include "base/nUtils.h"

#include <QComboBox>
#include <QStyledItemDelegate>
#include <QTabBar>

#include <functional>
#include <string>

class QListWidget;

// Owner-drawn rows of list boxes and drop-down lists: the control paints each row through a
// routine of its owner on the older units' device context, as the program's lists always have.
//
// The routine gets the row's index, its rectangle (from 0, 0: the row is drawn into an image of
// its size) and the owner-draw state (`kItemSelected`). Rows have a fixed height in pixels.
using TdrawItemRoutine = std::function<void(TDC& dc, int index, const TRect& rectangle, int state)>;

class TownerDrawDelegate : public QStyledItemDelegate {
public:
    TownerDrawDelegate(QObject* parent, int rowHeight, TdrawItemRoutine draw);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    int RowHeight() const { return m_rowHeight; }

private:
    int m_rowHeight;
    TdrawItemRoutine m_draw;
};

// Makes the list's rows owner-drawn at the fixed height (uniform rows, no item icons).
void SetOwnerDrawnRows(QListWidget* list, int rowHeight, TdrawItemRoutine draw);

// A drop-down list whose rows are owner-drawn: the pop-up rows and, while it is closed, the
// current row inside the box's frame (drawn without the selected state).
class TownerDrawCombo : public QComboBox {
public:
    using QComboBox::QComboBox;

    void SetOwnerDrawnRows(int rowHeight, TdrawItemRoutine draw);
    // Draws the row again wherever it shows (after the owner changed what it draws from).
    void RepaintRows();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TdrawItemRoutine m_draw;
};

// A tab bar whose tabs carry integer tags and whose captions are drawn by `DrawTabCaption` in
// the program's colours (the selected tab on the highlight colour).
class TownerDrawTabs : public QTabBar {
public:
    explicit TownerDrawTabs(QWidget* owner = nullptr);

    // Appends a tab; answers its index.
    int AddTaggedTab(const std::string& caption, int tag);
    int TagOfTab(int index) const;
    void SetTagOfTab(int index, int tag);
    // The index of the first tab with the tag; -1 when none.
    int IndexOfTabTag(int tag) const;
    // Selects the tab without announcing it (-1: none selected).
    void SelectQuietly(int index);
    // The selected tab, -1 when none is: unlike Qt's own index, a bar whose tab was deselected
    // (`SelectQuietly(-1)`) shows none.
    int SelectedTab() const { return m_selected; }
    // Called when the user selects a tab (also the one Qt counts as current while none shows).
    std::function<void(int index)> OnChange;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_selected = -1;
};

// Fills every pixel of the rectangle (its right and bottom lying just outside it) with the
// selected brush; `FillRect` leaves its last column and row out, as a rectangle drawn without a
// pen does.
void FillWholeRect(TDC& dc, const TRect& rectangle);

// The owner-drawn row's picture at its size: for the closed drop-down list and for tests.
QImage OwnerDrawnRowImage(const TdrawItemRoutine& draw, int index, int width, int height, int state);

// List entries kept sorted by text without regard to case, as the program's sorted lists are:
// the index at which the text goes in (after entries that compare equal).
int SortedInsertIndex(const QListWidget* list, const std::string& text);
// Adds the tagged entry at its sorted place; answers its index.
int AddSortedTagged(QListWidget* list, const std::string& text, int tag);
