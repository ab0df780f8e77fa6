// SPDX-License-Identifier: GPL-3.0-or-later
#include "vectortools/nActParam.h"

#include "base/bPolyIni.h"
#include "base/nKTdlg.h"
#include "tests/support/DialogFixture.h"
#include "tests/support/ModalDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

class ActionParameters : public testsupport::DialogTest {
protected:
    std::string Key(const std::string& file, const std::string& section, const std::string& key) {
        std::string value;
        IniText(file, section, key, value);
        return value;
    }
};

// The rows follow their entries; OK writes the values and makes them the next defaults.
TEST_F(ActionParameters, RowsShowTheEntriesAndOkWritesTheValuesAndTheNewDefaults) {
    const std::string catalogue =
        m_folder.write("codes.ini", "[Action 3203]\nparams=4\nparam 1=Snap distance,snap,R,1,metres\n"
                                    "param 2=Units,units,L,0,metres,kilometres,yards,feet,miles\n"
                                    "param 3=Remove lines,lines,B,no\nparam 4=Name,name,S,abc\n");
    const std::string script = m_folder.file("script.txt");
    testsupport::WhenModalShows([](QWidget* modal) {
        auto* shell = static_cast<TKTdlg*>(modal);
        EXPECT_EQ(shell->windowTitle(), "Tidy");
        auto* frame = dynamic_cast<TActParam*>(shell->HostedFrame);
        ASSERT_NE(frame, nullptr);
        ASSERT_EQ(frame->Rows.size(), 4u);
        const fieldRec& snap = frame->Rows[0];
        EXPECT_EQ(snap.edit->text(), "1");
        EXPECT_EQ(snap.edit->width(), 150);
        ASSERT_NE(snap.unitLabel, nullptr);
        EXPECT_EQ(snap.unitLabel->text(), "metres");
        EXPECT_EQ(frame->Rows[1].list->currentText(), "metres");
        EXPECT_FALSE(frame->Rows[2].check->isChecked());
        snap.edit->setText("2.5");
        frame->Rows[1].list->setCurrentIndex(3);
        frame->Rows[2].check->setChecked(true);
        shell->OKBut->click();
    });
    EXPECT_TRUE(EditActionParameters(3203, "Tidy", catalogue, script, "step 1"));
    EXPECT_EQ(Key(script, "step 1", "code"), "3203");
    EXPECT_EQ(Key(script, "step 1", "snap"), "2.500000");
    EXPECT_EQ(Key(script, "step 1", "units"), "feet");
    EXPECT_EQ(Key(script, "step 1", "lines"), "yes");
    EXPECT_EQ(Key(script, "step 1", "name"), "abc");
    EXPECT_EQ(Key(catalogue, "Action 3203", "param 1"), "Snap distance,snap,R,2.5");
    EXPECT_EQ(Key(catalogue, "Action 3203", "param 2"), "Units,units,L,3,metres,kilometres,yards,feet,miles");
    EXPECT_EQ(Key(catalogue, "Action 3203", "param 3"), "Remove lines,lines,B,yes");
}

TEST_F(ActionParameters, WithoutEntriesNothingIsAskedAndCancelWritesOnlyTheCode) {
    const std::string catalogue = m_folder.write("codes.ini", "[Action 3202]\nparam 1=Minimum,min,R,0\n");
    const std::string script = m_folder.file("script.txt");
    EXPECT_TRUE(EditActionParameters(3999, "None", catalogue, script, "step 1"));
    EXPECT_EQ(Key(script, "step 1", "code"), "3999");

    testsupport::WhenModalShows([](QWidget* modal) { static_cast<TKTdlg*>(modal)->CancelBut->click(); });
    EXPECT_FALSE(EditActionParameters(3202, "Remove", catalogue, script, "results"));
    EXPECT_EQ(Key(script, "results", "code"), "3202");
    EXPECT_EQ(Key(script, "results", "min"), "none");
    EXPECT_EQ(Key(catalogue, "Action 3202", "param 1"), "Minimum,min,R,0");
}

} // namespace
