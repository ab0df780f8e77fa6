// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/nScriptTool.h"

#include "base/ToolCaptions.h"
#include "platform/Profile.h"
#include "tests/support/DialogFixture.h"
#include "tests/support/ImageCompare.h"

#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>

#include <string>
#include <vector>

namespace {

// Checks the tool bar editor the way it is used: load a section of an ini file, click the buttons,
// then read back the lists and keys. List items carry a mode number as user data, with 1000 for a
// divider, while the ini file holds captions and a dash. Load comes before any editing because it
// tells the editor which file and section to use. The tool list is written on Save, but the check
// box writes its key at once.
class ToolBarEditorTest : public testsupport::DialogTest {
protected:
    std::string Ini(const std::string& text) { return m_folder.write("ktd.ini", text); }
    // Joins caption and mode number, as in Line/20, so one comparison covers the text, the data
    // behind it and the order.
    static std::vector<std::string> Entries(const QListWidget* list) {
        std::vector<std::string> texts;
        for (int i = 0; i < list->count(); ++i)
            texts.push_back(list->item(i)->text().toStdString() + "/" +
                            std::to_string(list->item(i)->data(Qt::UserRole).toInt()));
        return texts;
    }
};

TEST_F(ToolBarEditorTest, OffersTheToolsInTheirOrderAndADivider) {
    TScriptTool editor;
    ASSERT_EQ(editor.List->count(), 16);
    // The order offered is not numeric: 26 comes before 25, and 3 follows 62.
    const int modes[] = {13, 20, 21, 22, 23, 26, 25, 60, 61, 62, 3, 66, 5, 6, 7, 1000};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(editor.List->item(i)->data(Qt::UserRole).toInt(), modes[i]) << i;
    EXPECT_EQ(editor.List->item(0)->text().toStdString(), ToolCaption(13));
    EXPECT_EQ(editor.List->item(15)->text().toStdString(), "--- divider ---");
    EXPECT_EQ(editor.List->currentRow(), 0);
}

// Loaded, edited with every button and saved: the list written back as the box reads it.
TEST_F(ToolBarEditorTest, EditsTheListAndSavesItInTheToolKeys) {
    // Zoom to box has mode 1, which is not among the tools on offer, yet it must survive loading
    // and saving.
    const std::string ini = Ini("[Configuration 3]\ntools=3\ntool 1=Line\ntool 2=-\ntool 3=Zoom to box\n"
                                "custom tools=yes\n");
    TScriptTool editor;
    editor.Load(ini, "Configuration 3");
    EXPECT_TRUE(editor.UseBox->isChecked());
    EXPECT_EQ(Entries(editor.List2),
              (std::vector<std::string>{"Line/20", "--- divider ---/1000", "Zoom to box/1"}));
    // The new tool is added as row 3 and selected. Two steps up bring it to row 1 and one step
    // down to row 2, between the divider and Zoom to box.
    editor.List->setCurrentRow(5); // Flood-fill polygon
    editor.AddBut->click();
    EXPECT_EQ(editor.List2->currentRow(), 3);
    EXPECT_FALSE(editor.DownBut->isEnabled()) << "the last entry";
    editor.UpBut->click();
    editor.UpBut->click();
    EXPECT_EQ(editor.List2->currentRow(), 1);
    editor.DownBut->click();
    EXPECT_EQ(editor.List2->currentRow(), 2);
    editor.List2->setCurrentRow(0);
    EXPECT_FALSE(editor.UpBut->isEnabled()) << "the first entry";
    // Removing Line moves the others up, so the added tool ends at row 1 and is saved as tool 2.
    editor.RemoveBut->click();
    EXPECT_EQ(Entries(editor.List2),
              (std::vector<std::string>{"--- divider ---/1000", ToolCaption(26) + "/26", "Zoom to box/1"}));
    editor.Save();
    EXPECT_EQ(platform::GetPrivateProfileString("Configuration 3", "tools", "", ini), "3");
    EXPECT_EQ(platform::GetPrivateProfileString("Configuration 3", "tool 1", "", ini), "-");
    EXPECT_EQ(platform::GetPrivateProfileString("Configuration 3", "tool 2", "", ini), ToolCaption(26));
    EXPECT_EQ(platform::GetPrivateProfileString("Configuration 3", "tool 3", "", ini), "Zoom to box");
}

TEST_F(ToolBarEditorTest, TheCheckBoxSwitchesTheEditorAndWritesCustomTools) {
    const std::string ini = Ini("[Configuration 2]\ntools=1\ntool 1=Note\n");
    TScriptTool editor;
    editor.Load(ini, "Configuration 2");
    EXPECT_FALSE(editor.UseBox->isChecked()) << "custom tools are off by default";
    for (QWidget* control : std::vector<QWidget*>{editor.List, editor.List2, editor.AddBut, editor.RemoveBut})
        EXPECT_FALSE(control->isEnabled());
    // The click writes yes without Save and enables the lists. Remove also needs a selected entry,
    // so it stays disabled until a row is chosen.
    editor.UseBox->click();
    EXPECT_EQ(platform::GetPrivateProfileString("Configuration 2", "custom tools", "", ini), "yes");
    EXPECT_TRUE(editor.List->isEnabled());
    EXPECT_FALSE(editor.RemoveBut->isEnabled()) << "nothing selected";
    editor.List2->setCurrentRow(0);
    EXPECT_TRUE(editor.RemoveBut->isEnabled());
    editor.UseBox->click();
    EXPECT_EQ(platform::GetPrivateProfileString("Configuration 2", "custom tools", "", ini), "no");
}

TEST_F(ToolBarEditorTest, EditorLooksAsBefore) {
    TScriptTool editor;
    editor.Load(Ini("[tools]\ntools=3\ntool 1=Pan by dragging\ntool 2=-\ntool 3=Polygon\ncustom tools=yes\n"),
                "tools");
    // The comparison returns an empty text when the picture matches the stored one, so a
    // difference is shown in the failure message.
    EXPECT_EQ(testsupport::GoldenMismatch(Picture(&editor),
                                          std::string(KTX_APP_TEST_DATA) + "/tool_bar_editor.png"),
              "");
}

} // namespace
