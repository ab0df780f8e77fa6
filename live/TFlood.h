// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

class QCheckBox;
class TDlgRepair;
class TKTdlg;
class TownerDrawTabs;

// The "Flood fill options" frame: the program-wide switches of the grey preview, the paint drip
// and snapping to background vector lines on the first tab, the topology settings of the vector
// background (section [flood] of the main configuration file) on the second. Every change is
// made at once and written to [flood].
class TFlood : public QWidget {
public:
    explicit TFlood(QWidget* parent = nullptr);

    void TabsChange(int index);
    // The grey preview needs the paint drip: its box is enabled only while the drip's is ticked.
    void UpdateEnabling();

    TownerDrawTabs* Tabs = nullptr;
    QCheckBox* PreviewBox = nullptr;
    QCheckBox* DripBox = nullptr;
    QCheckBox* SnapBox = nullptr;
    // Made on the first visit of the second tab.
    TDlgRepair* Repair = nullptr;
    TKTdlg* dialog = nullptr;
};

// Shows the options in the dialog shell; OK and Cancel only close it.
void OpenFloodOptions();
