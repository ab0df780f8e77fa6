// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

class TDataCalc;
class TDataFind;
class TDataRec;
class TDataTab;
class Tlive;
class TownerDrawTabs;
namespace nDataRead {
class TdataRead;
}

// "Live layer data": the live table in the table editor's pages, by tab tag: 3 "Table" (the
// grid), 4 "Record" (one record, the automatic area and length columns marked) and 5 "Column"
// (column calculations). Pages are made on their first visit; the row and column last selected
// in the grid carry over to the other pages.
class TDlgLive1 : public QWidget {
public:
    TDlgLive1(QWidget* parent, Tlive& editing);
    ~TDlgLive1() override;

    void TabsChange();
    void FrameResize();

    TownerDrawTabs* Tabs = nullptr;
    TDataFind* Find = nullptr;
    TDataTab* Grid = nullptr;
    TDataRec* Record = nullptr;
    TDataCalc* Calculation = nullptr;
    int lastRow = 0;
    int lastColumn = 0;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The grid changed the table: the other pages bound to it again.
    void GridChanged();
    QWidget* PageOfTag(int tag) const;

    nDataRead::TdataRead* m_table = nullptr;
};

// The sizeable "Live layer data" dialog on the live table.
void OpenLiveDataDialog(Tlive& editing);
