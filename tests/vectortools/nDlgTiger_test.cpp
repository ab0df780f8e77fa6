// SPDX-License-Identifier: GPL-3.0-or-later
#include "vectortools/nDlgTiger.h"

#include "base/bPolyIni.h"
#include "tests/support/DialogFixture.h"
#include "tests/support/ModalDialog.h"

#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Loads the Tiger options of a script step into the frame, changes them through its widgets, saves
// them and reads the keys back from the file. Script must be called before Key, because it writes
// the step and sets the path that both share. The last test goes through the modal shell, where
// the button pressed decides whether the step changes.
class TigerOptions : public testsupport::DialogTest {
protected:
    std::string Key(const std::string& key) {
        std::string value;
        IniText(m_script, "step 1", key, value);
        return value;
    }
    // The same file is overwritten on each call, so nothing from an earlier step remains. The text
    // given must consist of whole lines with their line ends.
    std::string Script(const std::string& step) {
        m_script = m_folder.write("convert.txt", "[step 1]\n" + step);
        return m_script;
    }
    // Kinds come out in row order, whatever the order of the letters in the step.
    static std::vector<std::string> Selected(const TDlgTiger& frame) {
        std::vector<std::string> kinds;
        for (int row = 0; row < frame.ListBox1->count(); ++row)
            if (frame.ListBox1->item(row)->isSelected())
                kinds.push_back(frame.ListBox1->item(row)->text().toStdString());
        return kinds;
    }

    std::string m_script;
};

TEST_F(TigerOptions, FeatureLettersSelectTheirKindsAndComeBackInUpperCase) {
    TDlgTiger frame;
    frame.LoadOptions(Script("data type=ace\n"), "step 1");
    EXPECT_TRUE(frame.RadioButton3->isChecked());
    EXPECT_EQ(Selected(frame), (std::vector<std::string>{"Roads", "Miscellaneous", "Topography"}));
    EXPECT_TRUE(frame.ListBox1->isEnabled());
    EXPECT_FALSE(frame.CheckBox1->isEnabled());
    EXPECT_FALSE(frame.CheckBox2->isEnabled());
    // Row 6 stands for H and not for G, so a letter cannot be worked out by counting rows. It
    // joins the loaded ace to make ACEH.
    frame.ListBox1->item(6)->setSelected(true);
    frame.SaveOptions(m_script, "step 1");
    EXPECT_EQ(Key("code"), "3110");
    EXPECT_EQ(Key("data type"), "ACEH");
    EXPECT_EQ(Key("as polygons"), "yes") << "no \"as polygons\" ticks both boxes";
}

TEST_F(TigerOptions, BoundaryChoicesAndTheirPolygonBox) {
    struct Case {
        const char* step;
        // A pointer to member lets the table name a button before a frame exists, as each case
        // builds its own.
        QRadioButton* TDlgTiger::*chosen;
        const char* savedType;
        bool ticked;
    };
    // The first row shows that the type is read in mixed case and saved in lower case. The last
    // shows what an empty step means: tract boundaries with polygons ticked.
    const Case cases[] = {
        {"data type=County\nas polygons=no\n", &TDlgTiger::RadioButton1, "county", false},
        {"data type=tract\n", &TDlgTiger::RadioButton2, "tract", true},
        {"", &TDlgTiger::RadioButton2, "tract", true},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.step);
        TDlgTiger frame;
        frame.LoadOptions(Script(row.step), "step 1");
        EXPECT_TRUE((frame.*row.chosen)->isChecked());
        EXPECT_FALSE(frame.ListBox1->isEnabled());
        EXPECT_EQ(frame.CheckBox1->isEnabled(), row.chosen == &TDlgTiger::RadioButton1);
        EXPECT_EQ(frame.CheckBox2->isEnabled(), row.chosen == &TDlgTiger::RadioButton2);
        EXPECT_EQ(frame.CheckBox1->isChecked(), row.ticked);
        frame.SaveOptions(m_script, "step 1");
        EXPECT_EQ(Key("data type"), row.savedType);
        EXPECT_EQ(Key("as polygons"), row.ticked ? "yes" : "no");
    }
}

// "as polygons" is saved from the box under the chosen boundaries, which the user may have
// set apart from the other through the frame's own setters.
TEST_F(TigerOptions, AsPolygonsComesFromTheBoxOfTheChosenButton) {
    TDlgTiger frame;
    frame.LoadOptions(Script("data type=county\n"), "step 1");
    // Setting a box from code sends no clicked signal, so this box can differ from the other,
    // which a user's click would carry along.
    frame.CheckBox2->setChecked(false);
    frame.SaveOptions(m_script, "step 1");
    EXPECT_EQ(Key("as polygons"), "yes");
    frame.RadioButton2->setChecked(true);
    EXPECT_TRUE(frame.CheckBox2->isEnabled());
    frame.SaveOptions(m_script, "step 1");
    EXPECT_EQ(Key("as polygons"), "no");

    ShowActive(&frame);
    frame.CheckBox2->click();
    EXPECT_TRUE(frame.CheckBox1->isChecked()) << "a click on one box sets the other alike";
    // The first box is enabled only under its own button, and click() does nothing on a disabled
    // box, so the button comes first. Both boxes are ticked by now, and one click clears them
    // together.
    frame.RadioButton1->setChecked(true);
    frame.CheckBox1->click();
    EXPECT_FALSE(frame.CheckBox2->isChecked());
}

TEST_F(TigerOptions, OkSavesAndCancelLeavesTheStep) {
    Script("data type=b\n");
    testsupport::WhenModalShows([](QWidget* modal) {
        auto* shell = static_cast<TKTdlg*>(modal);
        EXPECT_EQ(shell->windowTitle(), "Import Tiger line file");
        auto* frame = dynamic_cast<TDlgTiger*>(shell->HostedFrame);
        ASSERT_NE(frame, nullptr);
        // The choice is changed before cancelling, so that a step still reading b shows the change
        // was dropped.
        frame->RadioButton1->setChecked(true);
        shell->CancelBut->click();
    });
    EXPECT_FALSE(EditTigerOptions(m_script, "step 1"));
    EXPECT_EQ(Key("data type"), "b");
    testsupport::WhenModalShows([](QWidget* modal) {
        auto* shell = static_cast<TKTdlg*>(modal);
        dynamic_cast<TDlgTiger*>(shell->HostedFrame)->RadioButton1->setChecked(true);
        shell->OKBut->click();
    });
    EXPECT_TRUE(EditTigerOptions(m_script, "step 1"));
    EXPECT_EQ(Key("data type"), "county");
    // The step was written without a code, so this key can only come from saving.
    EXPECT_EQ(Key("code"), "3110");
}

} // namespace
