// SPDX-License-Identifier: GPL-3.0-or-later
// The flood-fill options dialogue.
#include "live/TFlood.h"

#include "base/OwnerDrawItems.h"
#include "base/bPolyIni.h"
#include "base/nDefault.h"
#include "base/nKTdlg.h"
#include "live/nDlgRepair.h"

#include <QCheckBox>

namespace {

constexpr int kFrameWidth = 290;
constexpr int kFirstTabHeight = 130;
constexpr int kTabsHeight = 25;
constexpr int kSnapBoxHeight = 24;

} // namespace

TFlood::TFlood(QWidget* parent) : QWidget(parent) {
    setObjectName("TFlood");
    resize(kFrameWidth, kFirstTabHeight);
    Tabs = new TownerDrawTabs(this);
    Tabs->setObjectName("Tabs");
    Tabs->AddTaggedTab("Flood options", 0);
    Tabs->AddTaggedTab("Vector background options", 1);
    Tabs->setGeometry(0, 0, kFrameWidth, 22);
    // Selected before OnChange is set, so that TabsChange cannot run while the check boxes are
    // still null.
    Tabs->SelectQuietly(0);
    Tabs->OnChange = [this](int tab) { TabsChange(tab); };
    // Ties a box to one switch and its key in [flood]. The handler keeps a reference to the
    // switch, which must therefore outlive the frame. It listens to clicked, not toggled, so
    // setting the box from code writes nothing.
    auto box = [this](const char* name, const QString& caption, int y, const char* key, bool& flag) {
        auto* made = new QCheckBox(caption, this);
        made->setObjectName(name);
        made->setGeometry(12, y, 266, 20);
        made->setChecked(flag);
        connect(made, &QCheckBox::clicked, this, [this, made, key, &flag] {
            flag = made->isChecked();
            IniWriteYesNo(PathOfConfigFile(), "flood", key, flag);
            UpdateEnabling();
        });
        return made;
    };
    DripBox = box("DripBox", "Show \"paint drip\"", 36, "show paint drip", PreferenceSwitches.showPaintDrip);
    PreviewBox = box("PreviewBox", "Show gray flood preview", 62, "preview flood fill",
                     PreferenceSwitches.previewFloodFill);
    SnapBox = box("SnapBox", "Snap to background vector lines", 96, "snap to vector lines",
                  PreferenceSwitches.snapToVectorLines);
    UpdateEnabling();
}

void TFlood::UpdateEnabling() {
    PreviewBox->setEnabled(DripBox->isChecked());
}

// Lays out the frame for the chosen tab. The second tab's size follows the topology frame: if that
// is 200 high, the snapping box sits at 225 and the whole frame is 249 high.
void TFlood::TabsChange(int index) {
    const bool first = index == 0;
    PreviewBox->setVisible(first);
    DripBox->setVisible(first);
    if (first) {
        if (Repair)
            Repair->hide();
        SnapBox->move(12, 96);
        resize(kFrameWidth, kFirstTabHeight);
    } else {
        if (!Repair) {
            Repair = new TDlgRepair(this, "flood", PathOfConfigFile());
            Repair->move(0, kTabsHeight);
        }
        Repair->show();
        // The snapping box stays on both tabs, under the topology settings here.
        SnapBox->move(12, kTabsHeight + Repair->height());
        resize(Repair->width(), Repair->height() + kTabsHeight + kSnapBoxHeight);
    }
    // Null when the frame is used without the shell; otherwise the shell must follow the size set
    // above.
    if (dialog)
        dialog->RefitFrame();
}

void OpenFloodOptions() {
    TKTdlg shell;
    shell.setWindowTitle("Flood fill options");
    auto* frame = new TFlood;
    // Set before the shell runs, so that each tab change can refit it. The shell lives on the
    // stack until exec returns.
    frame->dialog = &shell;
    shell.PlaceFrame(frame);
    shell.exec();
}
