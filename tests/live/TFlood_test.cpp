// SPDX-License-Identifier: GPL-3.0-or-later
#include "live/TFlood.h"

#include "base/OwnerDrawItems.h"
#include "base/bPolyIni.h"
#include "base/nDefault.h"
#include "base/nKTdlg.h"
#include "live/nDlgRepair.h"
#include "tests/live/LiveFixture.h"
#include "tests/support/ImageCompare.h"

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>

#include <string>

namespace {

// Tests the flood fill options: boxes that change PreferenceSwitches and the flood section of the
// configuration file at the click, and a second tab with topology settings. The fixture sets the
// switches to known values before a frame is built, since the boxes take their first state from
// them, and puts the old ones back afterwards because they are global. Clicks are checked both in
// the switches and through Key, which reads the file.
class FloodOptions : public livetest::LiveTest {
protected:
    void SetUp() override {
        LiveTest::SetUp();
        m_savedSwitches = PreferenceSwitches;
        PreferenceSwitches.showPaintDrip = true;
        PreferenceSwitches.previewFloodFill = true;
        PreferenceSwitches.snapToVectorLines = false;
    }
    void TearDown() override {
        PreferenceSwitches = m_savedSwitches;
        LiveTest::TearDown();
    }
    // The default marks a key that isn't in the file, which shows that a box left alone writes
    // nothing.
    std::string Key(const char* key) {
        std::string value;
        IniTextOr(Config(), "flood", key, value, "(missing)");
        return value;
    }

private:
    TpreferenceSwitches m_savedSwitches;
};

TEST_F(FloodOptions, TheBoxesWriteTheirKeysAndThePreviewNeedsTheDrip) {
    TFlood frame;
    EXPECT_TRUE(frame.DripBox->isChecked());
    EXPECT_TRUE(frame.PreviewBox->isChecked());
    EXPECT_FALSE(frame.SnapBox->isChecked());
    EXPECT_TRUE(frame.PreviewBox->isEnabled());
    frame.DripBox->click();
    EXPECT_FALSE(PreferenceSwitches.showPaintDrip);
    EXPECT_EQ(Key("show paint drip"), "no");
    EXPECT_FALSE(frame.PreviewBox->isEnabled());
    EXPECT_TRUE(frame.PreviewBox->isChecked()) << "disabled, not changed";
    EXPECT_EQ(Key("preview flood fill"), "(missing)");
    frame.SnapBox->click();
    EXPECT_TRUE(PreferenceSwitches.snapToVectorLines);
    EXPECT_EQ(Key("snap to vector lines"), "yes");
    // A second frame is built from the changed switches, so the disabled preview has to be set at
    // construction too and not just on a click.
    TFlood again;
    EXPECT_FALSE(again.DripBox->isChecked());
    EXPECT_FALSE(again.PreviewBox->isEnabled());
}

TEST_F(FloodOptions, TheSecondTabShowsTheTopologyOfTheFloodSection) {
    // Written before the tab is opened, as the repair frame is made on the first visit and takes
    // its state from the file.
    IniWriteText(Config(), "flood", "repair", "yes");
    TKTdlg shell;
    auto* frame = new TFlood;
    frame->dialog = &shell;
    shell.PlaceFrame(frame);
    EXPECT_EQ(frame->height(), 130);
    EXPECT_EQ(frame->Repair, nullptr);
    frame->TabsChange(1);
    ASSERT_NE(frame->Repair, nullptr);
    EXPECT_EQ(frame->Repair->y(), 25);
    EXPECT_TRUE(frame->Repair->RepairButton->isChecked());
    // isVisibleTo asks whether the box would show with its frame, which works although this test
    // never shows the shell.
    EXPECT_FALSE(frame->DripBox->isVisibleTo(frame));
    EXPECT_TRUE(frame->SnapBox->isVisibleTo(frame));
    EXPECT_GE(frame->height(), frame->Repair->height() + 25);
    TDlgRepair* made = frame->Repair;
    frame->TabsChange(0);
    EXPECT_EQ(frame->height(), 130);
    EXPECT_FALSE(made->isVisibleTo(frame));
    frame->TabsChange(1);
    EXPECT_EQ(frame->Repair, made) << "made once";
}

TEST_F(FloodOptions, TheDialogIsCaptionedAndOkOnlyCloses) {
    std::string caption;
    // Must be armed first, because the modal dialog holds up OpenFloodOptions until it closes.
    testsupport::WhenModalShows([&](QWidget* modal) {
        caption = modal->windowTitle().toStdString();
        static_cast<TKTdlg*>(modal)->OKBut->click();
    });
    OpenFloodOptions();
    EXPECT_EQ(caption, "Flood fill options");
    EXPECT_EQ(Key("show paint drip"), "(missing)");
}

// The options as the user sees them on their second tab, compared with a picture kept beside
// the tests (KTX_UPDATE_GOLDEN=1 writes it anew).
TEST_F(FloodOptions, FrameLooksAsBefore) {
    auto* frame = new TFlood;
    frame->Tabs->setCurrentIndex(1);
    frame->TabsChange(1);
    EXPECT_EQ(testsupport::GoldenMismatch(ShellPicture(frame, "Flood fill options"),
                                          std::string(KTX_LIVE_TEST_DATA) + "/flood_options.png"),
              "");
}

} // namespace
