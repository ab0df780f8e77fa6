// SPDX-License-Identifier: GPL-3.0-or-later
#include "links/nDataOpt.h"

#include "base/bPolyIni.h"
#include "base/nDefault.h"
#include "base/nKTdlg.h"
#include "links/ThitManager.h"
#include "live/TliveLay.h"
#include "tests/support/ModalDialog.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TempFolder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <string>

namespace {

// Tests the frame for the query options against real ini files: a project in a temporary folder
// and the program's configuration file. Loading fills the widgets and writes missing options, a
// user's change goes back to the files, and the tests read the keys to see it. The unit is filled
// in later by a timer, so a test waits for that timer or calls ReadUnits itself. The configuration
// file is shared by the tests, so the fixture deletes the keys they depend on first.
std::string Key(const std::string& file, const std::string& section, const std::string& key) {
    std::string value;
    IniText(file, section, key, value);
    return value;
}

class DataQueryOptions : public ::testing::Test {
protected:
    void SetUp() override {
        // Qt widgets need an application object, so this comes before a test builds its frame.
        testsupport::QtTestApp();
        m_project = m_folder.file("map.geo");
        // Gives the project file some content but no query options, so that loading it has to fall
        // back on the defaults.
        IniWriteText(m_project, "Project", "type", "map");
        // Both sections are cleared because the "Select" variant keeps its options under the same
        // key names.
        for (const char* key : {"range", "units", "read only", "fully contained", "snap to"}) {
            IniDeleteKey(PathOfConfigFile(), "Data query", key);
            IniDeleteKey(PathOfConfigFile(), "Select", key);
        }
    }
    testsupport::TempFolder m_folder;
    std::string m_project;
};

TEST_F(DataQueryOptions, AProjectWithoutOptionsShowsFourPixelsAndWritesBothKeys) {
    TDataOpt frame;
    int changes = 0;
    frame.onChange = [&] { ++changes; };
    frame.Load(m_project);
    EXPECT_EQ(frame.RangeEdit->text(), "4");
    EXPECT_EQ(Key(m_project, "Data query", "range"), "4");
    EXPECT_TRUE(frame.UnitsTimer->isActive());
    // Runs the event loop until the timer has stopped; only then is the unit shown and written.
    QTRY_VERIFY(!frame.UnitsTimer->isActive());
    EXPECT_EQ(frame.UnitsBox->currentText(), "Pixels");
    EXPECT_EQ(Key(m_project, "Data query", "units"), "Pixels");
    EXPECT_EQ(Key(PathOfConfigFile(), "Data query", "units"), "Pixels");
    EXPECT_TRUE(frame.SnapToBox->isChecked());
    EXPECT_FALSE(frame.ReadOnlyBox->isHidden());
    // Loading wrote keys to the files, yet that must not be reported as a change by the user.
    EXPECT_EQ(changes, 0);

    // What the user changes goes to both files at once.
    frame.UnitsBox->setCurrentIndex(3);
    // Qt sends activated only for a choice made by the user, not for setCurrentIndex, so the test
    // sends it by hand.
    emit frame.UnitsBox->activated(3);
    EXPECT_EQ(Key(m_project, "Data query", "units"), "Yards");
    EXPECT_EQ(Key(PathOfConfigFile(), "Data query", "units"), "Yards");
    IniWriteText(m_project, "Data query", "range", "100");
    ThitManager hits;
    // The range 100 and the unit Yards give 91.4401828, which is 0.914401828 for one yard. The
    // tolerance is tight enough to tell this from the 0.9144 of the international yard.
    EXPECT_NEAR(hits.HitRange(m_project, 1), 91.4401828, 1e-9);
    frame.RangeEdit->setFocus();
    frame.RangeEdit->clear();
    QTest::keyClicks(frame.RangeEdit, "ab");
    // Letters are stored as zero, and a typed range is written with six decimals, so 2.5 below
    // becomes 2.500000.
    EXPECT_EQ(Key(m_project, "Data query", "range"), "0.000000");
    frame.RangeEdit->clear();
    QTest::keyClicks(frame.RangeEdit, "2.5");
    EXPECT_EQ(Key(m_project, "Data query", "range"), "2.500000");
    EXPECT_EQ(Key(PathOfConfigFile(), "Data query", "range"), "2.500000");
    frame.ContainedBox->click();
    EXPECT_EQ(Key(m_project, "Data query", "fully contained"), "yes");
    EXPECT_EQ(Key(PathOfConfigFile(), "Data query", "fully contained"), "yes");
    frame.ReadOnlyBox->click();
    EXPECT_EQ(Key(m_project, "Data query", "read only"), "yes");
    // A lower bound, since a range typed key by key may report more than once.
    EXPECT_GE(changes, 6);

    // Loading again shows what was written; "metres" in any case selects Metres.
    IniWriteText(m_project, "Data query", "units", "METRES");
    TDataOpt again;
    again.Load(m_project);
    again.ReadUnits();
    EXPECT_EQ(again.UnitsBox->currentText(), "Metres");
    EXPECT_TRUE(again.ContainedBox->isChecked());
    EXPECT_EQ(again.RangeEdit->text(), "2.500000");
}

TEST_F(DataQueryOptions, SelectVariantHasNeitherReadOnlyNorBottomUpAndSetsTheLiveLayersSnap) {
    TDataOpt frame;
    // Chosen before Load; the click below is then stored in the section "Select".
    frame.SetSelectVariant();
    frame.Load(PathOfConfigFile());
    EXPECT_EQ(frame.Heading->text(), "Options for the \"Select\" tool");
    EXPECT_TRUE(frame.ReadOnlyBox->isHidden());
    EXPECT_TRUE(frame.BottomUpBox->isHidden());
    // The key was deleted in SetUp and the box starts ticked, so one click turns it off and writes
    // "no".
    frame.SnapToBox->click();
    EXPECT_EQ(Key(PathOfConfigFile(), "Select", "snap to"), "no");

    // The map frame's dialog: Cancel hidden, captioned by the section; the live layer's switch
    // follows the section afterwards.
    TliveLay live;
    live.SetNumber(4);
    live.snapTo = true;
    std::string caption;
    // Starts as true so that the check fails if the handler never runs.
    bool cancelShown = true;
    // Set up before the dialog opens, because ShowDataQueryOptions returns only once the handler
    // has closed it with OK.
    testsupport::WhenModalShows([&](QWidget* modal) {
        caption = modal->windowTitle().toStdString();
        auto* shell = static_cast<TKTdlg*>(modal);
        cancelShown = shell->CancelBut && shell->CancelBut->isVisible();
        shell->OKBut->click();
    });
    // The switch starts on and the project has no such key, so finding it off afterwards shows
    // that this configured "no" reached the layer.
    IniWriteText(PathOfConfigFile(), "Data query", "snap to", "no");
    ShowDataQueryOptions(&live, "Data query", m_project);
    EXPECT_EQ(caption, "Data query options");
    EXPECT_FALSE(cancelShown);
    EXPECT_FALSE(live.snapTo);
    EXPECT_EQ(Key(m_project, "Data query", "range"), "4");
}

// The shipped configuration's query options, which a new project copies, read exactly as a
// project that has none.
TEST_F(DataQueryOptions, TheShippedOptionsReadAsAProjectWithoutOptions) {
    const std::string shipped = m_folder.file("shipped.geo");
    IniCopySection(KTD_DEFAULTS_PATH, "Data query", shipped, "Data query");
    // Without this check a failed copy would leave both frames on the same defaults, and the
    // comparison would pass without testing the shipped options.
    ASSERT_FALSE(Key(shipped, "Data query", "range").empty());
    TDataOpt fromShipped;
    fromShipped.Load(shipped);
    fromShipped.ReadUnits();
    TDataOpt fromNone;
    fromNone.Load(m_project);
    fromNone.ReadUnits();
    EXPECT_EQ(fromShipped.RangeEdit->text(), fromNone.RangeEdit->text());
    EXPECT_EQ(fromShipped.UnitsBox->currentIndex(), fromNone.UnitsBox->currentIndex());
    // Pointers to members let one loop compare the same box in both frames; a failure names the
    // box by its text.
    for (auto box : {&TDataOpt::ContainedBox, &TDataOpt::FirstOnlyBox, &TDataOpt::BottomUpBox,
                     &TDataOpt::RefreshBox, &TDataOpt::SnapToBox, &TDataOpt::ReadOnlyBox})
        EXPECT_EQ((fromShipped.*box)->isChecked(), (fromNone.*box)->isChecked())
            << (fromShipped.*box)->text().toStdString();
}

} // namespace
