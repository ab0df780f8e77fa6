// SPDX-License-Identifier: GPL-3.0-or-later
#include "live/nDlgNew.h"

#include "base/bPolyIni.h"
#include "base/nDefault.h"
#include "base/nKTdlg.h"
#include "tests/support/DialogFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

namespace {

// Checks the new-object options frame against the "New object" section of the configuration file.
// One test opens the frame on an empty section and reads the defaults it shows; the other drives
// the controls and reads each key back straight after the change. Key fetches a key's text with
// IniText, and "none" stands for a key that was never written.
class NewObjectOptions : public testsupport::DialogTest {
protected:
    std::string Key(const char* key) {
        std::string value;
        IniText(PathOfConfigFile(), "New object", key, value);
        return value;
    }
};

TEST_F(NewObjectOptions, EmptySectionShowsTheDefaultsAndWritesNothing) {
    TDlgNew frame;
    EXPECT_EQ(frame.SerialEdit->text(), "1");
    EXPECT_EQ(frame.PrefixEdit->text(), "Object");
    EXPECT_TRUE(frame.SpaceBox->isChecked());
    EXPECT_TRUE(frame.NameEqualsIdBox->isChecked());
    EXPECT_EQ(frame.NameEdit->text(), "New");
    EXPECT_FALSE(frame.NameEdit->isEnabled());
    EXPECT_TRUE(frame.ShowParametersBox->isChecked());
    EXPECT_TRUE(frame.StartPageList->isEnabled());
    EXPECT_EQ(frame.StartPageList->currentText(), "Basics");
    // Filling the dialog is no change of the user's.
    EXPECT_EQ(Key("prefix"), "none");
    EXPECT_EQ(Key("next serial number"), "none");
}

TEST_F(NewObjectOptions, ChangesAreWrittenAtOnceAndEnableTheirControls) {
    {
        TDlgNew frame;
        ShowActive(&frame);
        frame.SerialEdit->setFocus();
        frame.SerialEdit->selectAll();
        // The default "1" was selected first, so the typed digits replace it; otherwise they would
        // be added to it.
        QTest::keyClicks(frame.SerialEdit, "12");
        EXPECT_EQ(Key("next serial number"), "12");
        frame.PrefixEdit->clear();
        EXPECT_EQ(Key("prefix"), "");
        frame.NameEqualsIdBox->click();
        EXPECT_EQ(Key("name equals ID"), "no");
        EXPECT_TRUE(frame.NameEdit->isEnabled());
        frame.ShowParametersBox->click();
        EXPECT_EQ(Key("show parameters"), "no");
        EXPECT_FALSE(frame.StartPageList->isEnabled());
        // Page numbers count from one: index 3 is stored as 4. The handler is called directly, so
        // the check doesn't depend on which signal of the list leads to it.
        frame.StartPageList->setCurrentIndex(3);
        frame.StartPageChange();
        EXPECT_EQ(Key("start page"), "4");
        EXPECT_EQ(PreferenceSwitches.newObjectStartPage, 4);
    }
    // With the prefix emptied the blank after it is shown off, though the key still says yes.
    EXPECT_EQ(Key("space after prefix"), "none");
    IniWriteYesNo(PathOfConfigFile(), "New object", "space after prefix", true);
    TDlgNew again;
    EXPECT_TRUE(again.PrefixEdit->text().isEmpty());
    EXPECT_FALSE(again.SpaceBox->isChecked());
    // The stored 4 leads back to index 3, the entry chosen in the first frame.
    EXPECT_EQ(again.StartPageList->currentText(), "Remember last page used");
}

} // namespace
