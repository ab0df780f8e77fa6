// SPDX-License-Identifier: GPL-3.0-or-later
#include "live/nDlgRepair.h"

#include "base/bPolyIni.h"
#include "base/nUnits.h"
#include "tests/live/LiveFixture.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include <string>

namespace {

// Tests the repair frame, which keeps its keys in a section and settings file named by the caller.
// The tests seed keys, build a frame on them, then check which controls are enabled or which keys
// a change has written. The unit and the scale are globals, so set-up fixes them at 0 and 10000
// and tear-down restores them. Key answers "(missing)" for an absent key, which keeps it apart
// from a written one.
class RepairFrame : public livetest::LiveTest {
protected:
    void SetUp() override {
        LiveTest::SetUp();
        m_savedUnit = LinearUnit;
        m_savedScale = CurrentScaleValue;
        LinearUnit = 0;
        CurrentScaleValue = 10000;
        settings = m_folder.file("topology.ini");
    }
    void TearDown() override {
        LinearUnit = m_savedUnit;
        CurrentScaleValue = m_savedScale;
        LiveTest::TearDown();
    }
    std::string Key(const char* key) {
        std::string value;
        IniTextOr(settings, "roads", key, value, "(missing)");
        return value;
    }

    std::string settings;
    int m_savedUnit = 0;
    double m_savedScale = 0;
};

TEST_F(RepairFrame, ASectionWithoutKeysShowsTheDefaults) {
    TDlgRepair frame(nullptr, "roads", settings);
    EXPECT_TRUE(frame.PerfectButton->isChecked());
    EXPECT_TRUE(frame.AutomaticBox->isChecked());
    EXPECT_TRUE(frame.IslandsBox->isChecked());
    EXPECT_EQ(frame.DistanceEdit->text().toStdString(), GroundLengthTextDecimals(3, 0.25));
    EXPECT_EQ(frame.UnitLabel->text().toStdString(), LengthUnitName());
    // The automatic box is checked, but the panel around it stays disabled until repair is chosen.
    EXPECT_FALSE(frame.SnapPanel->isEnabled());
    EXPECT_FALSE(frame.DistanceEdit->isEnabled());
    EXPECT_EQ(Key("repair"), "(missing)") << "showing writes nothing";
    IniWriteText(settings, "roads", "snap distance", "-3");
    TDlgRepair again(nullptr, "roads", settings);
    // A stored distance below zero is passed over and the default shown in its place.
    EXPECT_EQ(again.DistanceEdit->text().toStdString(), GroundLengthTextDecimals(3, 0.25));
}

TEST_F(RepairFrame, TheSnapControlsFollowRepairAndTheAutomaticDistance) {
    struct Row {
        const char* repair;
        const char* automatic;
        bool panel, distance;
    };
    // Repair opens the whole panel; the distance needs repair on and the automatic snap off, so
    // just the last row enables it.
    const Row rows[] = {
        {"no", "yes", false, false},
        {"no", "no", false, false},
        {"yes", "yes", true, false},
        {"yes", "no", true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.repair) + " " + row.automatic);
        IniWriteText(settings, "roads", "repair", row.repair);
        IniWriteText(settings, "roads", "Automatic snap", row.automatic);
        // Built anew for each row, after the keys are written, because the frame has to start from
        // them.
        TDlgRepair frame(nullptr, "roads", settings);
        EXPECT_EQ(frame.SnapPanel->isEnabled(), row.panel);
        EXPECT_EQ(frame.AutomaticBox->isEnabled(), row.panel);
        EXPECT_EQ(frame.DistanceEdit->isEnabled(), row.distance);
        EXPECT_EQ(frame.DistanceLabel->isEnabled(), row.distance);
        EXPECT_EQ(frame.UnitLabel->isEnabled(), row.distance);
    }
}

TEST_F(RepairFrame, EveryChangeIsWrittenAtOnce) {
    TDlgRepair frame(nullptr, "roads", settings);
    frame.RepairButton->click();
    EXPECT_EQ(Key("repair"), "yes");
    frame.AutomaticBox->click();
    EXPECT_EQ(Key("Automatic snap"), "no");
    EXPECT_TRUE(frame.DistanceEdit->isEnabled());
    frame.IslandsBox->click();
    EXPECT_EQ(Key("automatically subtract islands"), "no");
    frame.PerfectButton->click();
    EXPECT_EQ(Key("repair"), "no");
    // The automatic snap is still off here, so it is the return to the perfect topology that
    // closes the distance.
    EXPECT_FALSE(frame.DistanceEdit->isEnabled());
}

TEST_F(RepairFrame, TheTypedDistanceIsWrittenInGroundMetres) {
    LinearUnit = 1; // kilometres
    // These two keys enable the distance field; a disabled field would ignore the typed key.
    IniWriteText(settings, "roads", "repair", "yes");
    IniWriteText(settings, "roads", "Automatic snap", "no");
    TDlgRepair frame(nullptr, "roads", settings);
    frame.DistanceEdit->clear();
    QTest::keyClicks(frame.DistanceEdit, "2");
    // The 2 is read in kilometres and stored as 2 x 1000 metres, so the file doesn't depend on the
    // unit shown.
    EXPECT_EQ(Key("snap distance"), "2000.000000");
}

} // namespace
