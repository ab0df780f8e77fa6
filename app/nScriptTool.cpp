// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/nScriptTool.h"

#include "base/OwnerDrawItems.h"
#include "base/ToolCaptions.h"
#include "base/bbase.h"
#include "base/nUtils.h"
#include "platform/Profile.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace {

// Lets the user put together a tool bar by copying entries from a list of offered tools into a
// second list and moving or removing them there. Load has to come first, because it remembers the
// file and section that Save and the check box write to. Changes to the list stay in the window
// until Save is called, while the check box is written at once. Each entry keeps its tool mode as
// item data, but the file holds captions, so Load works the mode out again from the caption. After
// each change UpdateControls sets which controls can be used.
constexpr const char* kDivider = "--- divider ---";
// The tools offered, in this order, then the divider.
constexpr int32_t kOfferedModes[] = {13, 20, 21, 22, 23, 26, 25, 60, 61, 62, 3, 66, 5, 6, 7};
constexpr int kRowHeight = 16;

QListWidgetItem* AddEntry(QListWidget* list, const std::string& text, int mode) {
    // Giving the list to the constructor appends the item and makes the list its owner.
    auto* item = new QListWidgetItem(QString::fromStdString(text), list);
    item->setData(Qt::UserRole, mode);
    return item;
}

void DrawInListStyle(QListWidget* list) {
    SetOwnerDrawnRows(list, ScaledPixels(kRowHeight),
                      [list](TDC& dc, int index, const TRect& rectangle, int state) {
                          const QListWidgetItem* row = list->item(index);
                          // A row without an item is left unpainted.
                          if (!row)
                              return;
                          TListItemInfo item;
                          item.text = row->text().toStdString();
                          item.index = index;
                          item.tag = row->data(Qt::UserRole).toInt();
                          item.enabled = list->isEnabled();
                          DrawListItemByKind(dc, item, rectangle, state, 0);
                      });
}

} // namespace

TScriptTool::TScriptTool(QWidget* parent) : QWidget(parent) {
    resize(420, 300);
    Label1 = new QLabel(QStringLiteral("Available tools"), this);
    Label1->setGeometry(8, 32, 160, 16);
    Label2 = new QLabel(QStringLiteral("Custom tool bar"), this);
    Label2->setGeometry(252, 32, 160, 16);
    List = new QListWidget(this);
    List->setObjectName(QStringLiteral("List"));
    List->setGeometry(8, 50, 160, 240);
    List2 = new QListWidget(this);
    List2->setObjectName(QStringLiteral("List2"));
    List2->setGeometry(252, 50, 160, 240);
    const auto button = [this](const char* caption, int y) {
        // The buttons fill the gap between the lists: the left list ends at 168, the buttons run
        // from 172 to 248, and the right list starts at 252.
        auto* made = new QPushButton(QString::fromLatin1(caption), this);
        made->setGeometry(172, y, 76, 25);
        // Keeps Enter in a surrounding dialog from pressing one of these buttons.
        made->setAutoDefault(false);
        return made;
    };
    AddBut = button(">> Add >>", 60);
    UpBut = button("Move up", 120);
    DownBut = button("Move down", 150);
    RemoveBut = button("Remove", 200);
    UseBox = new QCheckBox(QStringLiteral("Use custom tool bar"), this);
    UseBox->setGeometry(8, 6, 200, 20);
    for (int32_t mode : kOfferedModes)
        AddEntry(List, ToolCaption(mode), mode);
    AddEntry(List, kDivider, kDividerMode);
    List->setCurrentRow(0);
    DrawInListStyle(List);
    DrawInListStyle(List2);
    connect(AddBut, &QPushButton::clicked, this, [this] { AddClick(); });
    connect(UpBut, &QPushButton::clicked, this, [this] { MoveUpClick(); });
    connect(DownBut, &QPushButton::clicked, this, [this] { MoveDownClick(); });
    connect(RemoveBut, &QPushButton::clicked, this, [this] { RemoveClick(); });
    // The signal is clicked, not toggled, so the setChecked in Load does not write the setting
    // back to the file.
    connect(UseBox, &QCheckBox::clicked, this, [this] { UseClick(); });
    connect(List2, &QListWidget::currentRowChanged, this, [this] { UpdateControls(); });
    // The signals were connected after the lists were filled, so the first state has to be set by
    // hand.
    UpdateControls();
}

void TScriptTool::Load(const std::string& file, const std::string& name) {
    iniFile = file;
    section = name;
    List2->clear();
    const int count = ParseInteger(platform::GetPrivateProfileString(section, "tools", "0", iniFile));
    // Keys are numbered from 1. A key that is absent still gives an entry, with an empty caption,
    // so the positions match the file.
    for (int i = 1; i <= count; ++i) {
        const std::string caption =
            platform::GetPrivateProfileString(section, "tool " + std::to_string(i), "", iniFile);
        if (caption == "-")
            AddEntry(List2, kDivider, kDividerMode);
        else
            AddEntry(List2, caption, ToolModeOfCaption(caption));
    }
    UseBox->setChecked(LowerText(platform::GetPrivateProfileString(section, "custom tools", "no", iniFile)) ==
                       "yes");
    UpdateControls();
}

void TScriptTool::Save() {
    if (iniFile.empty())
        return;
    // The count goes first and decides how much Load reads. When a list shrinks from 5 to 3, "tool
    // 4" and "tool 5" stay in the file but are no longer read.
    const int count = List2->count();
    platform::WritePrivateProfileString(section, "tools", std::to_string(count), iniFile);
    for (int i = 0; i < count; ++i) {
        std::string text = List2->item(i)->text().toStdString();
        // The divider's long caption is stored as "-", the form Load looks for. The test is on the
        // first character, so any caption that starts with "-" is saved as a divider.
        if (!text.empty() && text.front() == '-')
            text = "-";
        platform::WritePrivateProfileString(section, "tool " + std::to_string(i + 1), text, iniFile);
    }
}

void TScriptTool::AddClick() {
    const QListWidgetItem* chosen = List->currentItem();
    if (!chosen)
        return;
    // Copies the entry and leaves the offered list as it is, so the same tool or divider can be
    // added more than once.
    AddEntry(List2, chosen->text().toStdString(), chosen->data(Qt::UserRole).toInt());
    List2->setCurrentRow(List2->count() - 1);
    UpdateControls();
}

void TScriptTool::SwapWithNeighbour(int step) {
    const int row = List2->currentRow();
    const int other = row + step;
    // Without a selection the row is -1, and a step of 1 would give a valid-looking 0, so the row
    // is tested as well as the target.
    if (row < 0 || other < 0 || other >= List2->count())
        return;
    QListWidgetItem* moved = List2->takeItem(row);
    // The target index is right in both directions. From A, B, C, moving A down leaves B, C, and
    // inserting at 1 gives B, A, C; moving C up leaves A, B, and inserting at 1 gives A, C, B.
    List2->insertItem(other, moved);
    List2->setCurrentRow(other);
    UpdateControls();
}

void TScriptTool::MoveUpClick() {
    SwapWithNeighbour(-1);
}

void TScriptTool::MoveDownClick() {
    SwapWithNeighbour(1);
}

void TScriptTool::RemoveClick() {
    const int row = List2->currentRow();
    if (row < 0)
        return;
    // takeItem hands ownership to the caller, so the item must be deleted here.
    delete List2->takeItem(row);
    // The row signal can arrive while the list is still changing, so the buttons are set again
    // from the final count.
    UpdateControls();
}

void TScriptTool::UseClick() {
    // Before Load has named a file, the click changes the controls and writes nothing.
    if (!iniFile.empty())
        platform::WritePrivateProfileString(section, "custom tools", UseBox->isChecked() ? "yes" : "no",
                                            iniFile);
    UpdateControls();
}

void TScriptTool::UpdateControls() {
    const bool used = UseBox->isChecked();
    for (QWidget* control :
         {static_cast<QWidget*>(List), static_cast<QWidget*>(List2), static_cast<QWidget*>(Label1),
          static_cast<QWidget*>(Label2), static_cast<QWidget*>(AddBut)})
        control->setEnabled(used);
    const int row = List2->currentRow();
    UpBut->setEnabled(used && row > 0);
    // With 4 entries and row 3 selected, 3 < 3 fails and the entry cannot move down. Without a
    // selection the row is -1 and all three buttons are off.
    DownBut->setEnabled(used && row >= 0 && row < List2->count() - 1);
    RemoveBut->setEnabled(used && row >= 0);
}
