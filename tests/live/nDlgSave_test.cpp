// SPDX-License-Identifier: GPL-3.0-or-later
#include "live/nDlgSave.h"

#include "base/bPolyIni.h"
#include "base/nDefault.h"
#include "base/nKTdlg.h"
#include "live/nDlgCutter.h"
#include "tests/support/DialogFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

namespace {

using testsupport::WhenModalShows;

// Tests two option dialogs that store their keys at different times: the save options when OK ends
// the dialog, the cutter frame at each click. ChangeAndEnd queues its handler before
// OpenSaveOptions, which returns only after the handler has clicked a button. Key gives "none" for
// a key that was never written.
class SaveOptions : public testsupport::DialogTest {
protected:
    std::string Key(const char* section, const char* key) {
        std::string value;
        IniText(PathOfConfigFile(), section, key, value);
        return value;
    }
    // Opens the dialog, changes both controls and ends it with the button.
    void ChangeAndEnd(bool ok) {
        WhenModalShows([ok](QWidget* modal) {
            auto& shell = static_cast<TKTdlg&>(*modal);
            auto* frame = dynamic_cast<TDlgSave*>(shell.HostedFrame);
            ASSERT_NE(frame, nullptr);
            // Both runs expect the same starting values, which holds because the first is
            // cancelled and leaves nothing behind.
            EXPECT_TRUE(frame->PromptBox->isChecked());
            EXPECT_EQ(frame->DataList->currentIndex(), 1);
            frame->PromptBox->setChecked(false);
            frame->DataList->setCurrentIndex(2);
            (ok ? shell.OKBut : shell.CancelBut)->click();
        });
        OpenSaveOptions();
    }
};

TEST_F(SaveOptions, KeysAreWrittenOnlyOnOk) {
    ChangeAndEnd(false);
    EXPECT_EQ(Key("screen", "save on clear"), "none");
    EXPECT_EQ(Key("screen", "save live data"), "none");
    ChangeAndEnd(true);
    EXPECT_EQ(Key("screen", "save on clear"), "no");
    EXPECT_EQ(Key("screen", "save live data"), "2");
    EXPECT_EQ(PreferenceSwitches.saveLiveData, 2);
    // The switches are global and outlive the test, so the value set by OK is taken back.
    PreferenceSwitches.saveLiveData = 0;
}

TEST_F(SaveOptions, CutterOptionsShowDefaultsAndWriteEachChange) {
    IniWriteInteger(PathOfConfigFile(), "cutter", "caption option", 2);
    TDlgCutter frame;
    EXPECT_FALSE(frame.RetainID->isChecked());
    EXPECT_TRUE(frame.RetainStyle->isChecked());
    EXPECT_TRUE(frame.GoodTopology->isChecked());
    // The seeded caption option 2 selects this entry.
    EXPECT_EQ(frame.CaptionList->currentText(), "Same as ID");
    frame.RetainID->click();
    frame.GoodTopology->click();
    EXPECT_EQ(Key("cutter", "retain ID"), "yes");
    EXPECT_EQ(Key("cutter", "assume good topology"), "no");
    // Keys are written one by one: the style box wasn't touched, so its key stays absent.
    EXPECT_EQ(Key("cutter", "retain style"), "none");
}

} // namespace
