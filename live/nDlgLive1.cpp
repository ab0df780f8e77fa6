// SPDX-License-Identifier: GPL-3.0-or-later
// The "Live layer data" dialog: the live table in the table editor's pages.
#include "live/nDlgLive1.h"

#include "app/nMapPanel.h"
#include "base/OwnerDrawItems.h"
#include "base/nKTdlg.h"
#include "data/ndDataCalc.h"
#include "data/ndDataFind.h"
#include "data/ndDataRec.h"
#include "data/ndDataTab.h"
#include "live/Tlive.h"
#include "live/TliveLay.h"
#include "live/nLiveFields.h"

#include <QResizeEvent>

#include <algorithm>

namespace {

// Shows the live table in three pages under tagged tabs: a grid, a single record and column
// calculations. TabsChange picks up the grid's selection, makes or updates the chosen page and
// shows it alone. The pages share one table pointer, taken at construction, and one hidden find
// page. Changed columns in the grid are passed to the other pages by GridChanged, and FrameResize
// fits everything to the parent.
constexpr int kTableTag = 3;
constexpr int kRecordTag = 4;
constexpr int kColumnTag = 5;
constexpr int kPageTop = 25;
constexpr int kGridWidth = 400;
constexpr int kFrameWidth = 400;
constexpr int kFrameHeight = 340;

} // namespace

TDlgLive1::TDlgLive1(QWidget* parent, Tlive& editing)
    : QWidget(parent), m_table(editing.live ? editing.live->LiveTable() : nullptr) {
    setObjectName("TDlgLive1");
    resize(kFrameWidth, kFrameHeight);
    Tabs = new TownerDrawTabs(this);
    Tabs->setObjectName("Tabs");
    Tabs->AddTaggedTab("Table", kTableTag);
    Tabs->AddTaggedTab("Record", kRecordTag);
    Tabs->AddTaggedTab("Column", kColumnTag);
    Tabs->setGeometry(0, 0, kFrameWidth, kPageTop - 2);
    Tabs->OnChange = [this](int) { TabsChange(); };
    // Made before the first TabsChange, because each page is given it on creation.
    Find = new TDataFind(this);
    Find->hide();
    Find->SetReader(m_table);
    Tabs->SelectQuietly(0);
    TabsChange();
}

// The find page was made first, so Qt's own child cleanup could destroy it before the pages.
// Deleting a page that was never visited does nothing.
TDlgLive1::~TDlgLive1() {
    // The pages refer to the find page and the table: they go first.
    delete Grid;
    delete Record;
    delete Calculation;
}

QWidget* TDlgLive1::PageOfTag(int tag) const {
    switch (tag) {
    case kTableTag:
        return Grid;
    case kRecordTag:
        return Record;
    case kColumnTag:
        return Calculation;
    default:
        return nullptr;
    }
}

void TDlgLive1::TabsChange() {
    if (Grid) {
        // Without a selection the index is negative and becomes 0, so the other pages open on the
        // first row or column.
        lastRow = std::max(0, Grid->SelectedRow());
        lastColumn = std::max(0, Grid->SelectedColumn());
    }
    const int tag = Tabs->SelectedTab() >= 0 ? Tabs->TagOfTab(Tabs->SelectedTab()) : 0;
    if (tag == kTableTag && !Grid) {
        Grid = new TDataTab(this);
        Grid->setObjectName("Grid");
        Grid->setGeometry(0, kPageTop - 1, kGridWidth, height() - kPageTop);
        Grid->SetFind(Find);
        Grid->Bind(m_table);
        Grid->OnColumnsChanged = [this](TDataTab&) { GridChanged(); };
    } else if (tag == kRecordTag) {
        if (!Record) {
            Record = new TDataRec(this);
            Record->setObjectName("Record");
            Record->SetFind(Find);
            Record->BuildEditors(m_table);
            Record->OnRecordShown = [this](TDataRec& page) {
                lastRow = page.CurrentRow();
                // Keeps the grid on the same record. Otherwise the next tab change would read the
                // grid's old row and overwrite lastRow with it.
                if (Grid)
                    Grid->SelectRow(lastRow);
            };
        }
        // Repeated at each visit, since another row may have been selected in the grid meanwhile.
        Record->ShowRecord(lastRow);
        Record->MarkAutomaticField(LiveAreaColumn(m_table), 1);
        Record->MarkAutomaticField(LiveLengthColumn(m_table), 2);
    } else if (tag == kColumnTag) {
        if (!Calculation) {
            Calculation = new TDataCalc(this);
            Calculation->setObjectName("Calculation");
            Calculation->SetFind(Find);
            Calculation->SetReader(m_table);
        }
        Calculation->SetColumn(lastColumn);
    }
    FrameResize();
    for (QWidget* page :
         {static_cast<QWidget*>(Grid), static_cast<QWidget*>(Record), static_cast<QWidget*>(Calculation)})
        if (page)
            page->setVisible(page == PageOfTag(tag));
}

void TDlgLive1::GridChanged() {
    if (Record) {
        Record->BuildEditors(m_table);
        // The editors were just rebuilt, so the record has to be filled in again.
        Record->ShowRecord(lastRow);
    }
    if (Calculation)
        Calculation->SetReader(m_table);
}

void TDlgLive1::FrameResize() {
    // The resize can lead back here through resizeEvent; the sizes are equal by then, so it ends
    // there.
    if (parentWidget() && parentWidget()->size() != size())
        resize(parentWidget()->size());
    Tabs->setGeometry(0, 0, width(), kPageTop - 2);
    for (QWidget* page :
         {static_cast<QWidget*>(Grid), static_cast<QWidget*>(Record), static_cast<QWidget*>(Calculation)})
        if (page)
            page->setGeometry(0, kPageTop, width(), std::max(0, height() - kPageTop));
}

void TDlgLive1::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    FrameResize();
}

void OpenLiveDataDialog(Tlive& editing) {
    TKTdlg shell(editing.panel.data());
    shell.setWindowTitle("Live layer data");
    shell.SetSizeable(true);
    auto* frame = new TDlgLive1(nullptr, editing);
    shell.PlaceFrame(frame);
    shell.exec();
}
