// SPDX-License-Identifier: GPL-3.0-or-later
#include "project/nDlgExt.h"

#include "base/nUnits.h"
#include "styles/nDlgColour.h"
#include "tests/project/LaySetUpFixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

namespace {

using ExtentPageTest = projecttest::LaySetUpTest;

// Checks the page for the map's limits, centre, pixel size and background colour against the keys
// of the "Map" section. Loading reads each key and writes a default where one is missing, so a
// project is complete after it has been shown once. A value already there keeps its spelling:
// "2500" stays as it is, while the missing y limit becomes "10000.000000". The stored text and the
// shown text are compared separately, since the edits show values formatted by the unit functions.
TEST_F(ExtentPageTest, MissingLimitsAreShownAndWrittenBack) {
    const std::string project = Project("[Map]\r\nlayers=0\r\nx max limit=2500\r\n");
    TDlgExt page;
    page.Load(project);
    const struct {
        const char* key;
        const char* stored;
        double shown;
    } rows[] = {
        {"x min limit", "0.000000", 0},      {"y min limit", "0.000000", 0},
        {"x max limit", "2500", 2500},       {"y max limit", "10000.000000", 10000},
        {"centre x", "5000.000000", 5000},   {"centre y", "5000.000000", 5000},
        {"metres per pixel", "1.000000", 1},
    };
    ASSERT_EQ(page.Edits.size(), 7u);
    for (size_t i = 0; i < std::size(rows); ++i) {
        EXPECT_EQ(Key(project, "Map", rows[i].key), rows[i].stored) << rows[i].key;
        // The last of the seven rows is the pixel size, which has its own format; the six before
        // it are ground lengths.
        const std::string shown = i == 6 ? PixelSizeText(rows[i].shown) : GroundLengthText(rows[i].shown);
        EXPECT_EQ(page.Edits[i]->text().toStdString(), shown) << rows[i].key;
    }
    EXPECT_EQ(page.Labels[0]->text().toStdString(), "Minimum X");
    EXPECT_EQ(page.Labels[5]->text().toStdString(), "Centre of view Y");
    EXPECT_EQ(page.UnitLabels[6]->text().toStdString(), "");
    EXPECT_EQ(Key(project, "Map", "background colour"), "16777215");
    EXPECT_FALSE(page.CheckBox1->isChecked()) << "the key had no value before the page wrote it";
    EXPECT_TRUE(Posted().empty()) << "loading flags nothing";
}

TEST_F(ExtentPageTest, TypedValuesAreWrittenWithSixDecimals) {
    const std::string project = Project("[Map]\r\nlayers=0\r\n");
    TDlgExt page;
    page.Load(project);
    // Index 2 is "x max limit", in the order of the rows in the test above. The change is then
    // reported through EditChanged by hand, with the edit itself telling the page which key to
    // write.
    page.Edits[2]->setText("2500.5");
    page.EditChanged(page.Edits[2]);
    EXPECT_EQ(Key(project, "Map", "x max limit"), "2500.500000");
    EXPECT_EQ(Posted(), std::vector<std::string>{"1041:0"});
}

TEST_F(ExtentPageTest, UntickingWritesNoColourAndTickingTheFramesColour) {
    const std::string project = Project("[Map]\r\nbackground colour=255\r\n");
    {
        TDlgExt page;
        page.Load(project);
        EXPECT_TRUE(page.CheckBox1->isChecked());
        EXPECT_EQ(page.BackgroundColour(), 255u);
        EXPECT_TRUE(page.ColourFrame->Active());
        // Unticking stores -1 and makes the colour frame inactive, but the frame keeps its colour.
        // That is how ticking the box again can write 255 back.
        page.CheckBox1->click();
        EXPECT_EQ(Key(project, "Map", "background colour"), "-1");
        EXPECT_FALSE(page.ColourFrame->Active());
        page.CheckBox1->click();
        EXPECT_EQ(Key(project, "Map", "background colour"), "255");
        // The third click leaves -1 in the file for the second page to load.
        page.CheckBox1->click();
    }
    TDlgExt again;
    again.Load(project);
    EXPECT_FALSE(again.CheckBox1->isChecked()) << "a project without a background shows none";
    // A stored -1 counts as a value, so loading leaves it alone. A missing key, by contrast, gets
    // the default colour, as the first test shows.
    EXPECT_EQ(Key(project, "Map", "background colour"), "-1") << "and keeps it so";
}

TEST(ReadOrInitMapReal, WritesOnlyAMissingKey) {
    testsupport::TempFolder folder;
    const std::string project = folder.write("p.geo", "[Map]\r\ncentre x=12.5\r\nscale=none\r\n");
    // The key is there, so 5000 is ignored and the text stays "12.5" and is not rewritten with six
    // decimals. For the missing "centre y" the default is both returned and stored.
    EXPECT_EQ(ReadOrInitMapReal("centre x", project, 5000), 12.5);
    EXPECT_EQ(ReadOrInitMapReal("centre y", project, 5000), 5000);
    EXPECT_EQ(platform::ReadProfileValue(project, "Map", "centre y").value_or(""), "5000.000000");
    EXPECT_EQ(platform::ReadProfileValue(project, "Map", "centre x").value_or(""), "12.5");
}

} // namespace
