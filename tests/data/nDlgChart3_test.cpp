// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/nDlgChart3.h"

#include "app/nEMFframe.h"
#include "base/OwnerDrawItems.h"
#include "base/nKTdlg.h"
#include "base/nUnits.h"
#include "platform/FileSystem.h"
#include "platform/Process.h"
#include "styles/nDlgFont.h"
#include "tests/base/FilePickFixture.h"
#include "tests/support/ModalDialog.h"

#include <QLineEdit>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <regex>

namespace {

// Checks the chart legend builder: the ini text made from a layer section, the metafile drawn
// beside it, the preview page and the alias grid. The fixture writes a map file with three data
// columns, and most tests build a TDlgChart3 on it, change its edits or grid and call DrawLegend.
// Results are then read back from legend.ini and legend.emf in the temporary folder, or from the
// map file through Key. The global PaperUnit decides how sizes are shown, so it has to be set
// before a frame is constructed.
constexpr const char* kLayer = "Map-layer 1";

class LegendBuilder : public testsupport::FilePickTest {
protected:
    void SetUp() override {
        FilePickTest::SetUp();
        // PaperUnit is shared by the whole process. It is saved here and set to 0, under which the
        // sizes in the edits are millimetres.
        m_savedUnit = PaperUnit;
        PaperUnit = 0;
        m_root.write("config/ktd.ini", "[defaults]\nlanguage=1\n");
        // The columns cover different cases: POP has a colour but no alias, AREA an alias but no
        // colour, and FARMS the stored colour none.
        project = MapFile("valley.geo", "[Map-layer 1]\ndata chart=Pie chart\ndata labels=POP,AREA,FARMS\n"
                                        "Alias-AREA=Area (ha)\ndata colour 1=255\ndata colour 3=none\n");
    }
    void TearDown() override {
        // Runs even after a failed ASSERT in the test body, so a test that switches to points
        // cannot leave that unit to the next one.
        PaperUnit = m_savedUnit;
        FilePickTest::TearDown();
    }
    // The fallback text keeps a key that is absent apart from one stored with an empty value.
    std::string Key(const std::string& key) const {
        return platform::ReadProfileValue(project, kLayer, key).value_or("<missing>");
    }
    std::string project;
    int m_savedUnit = 0;
};

TEST_F(LegendBuilder, TheLegendFileHoldsItsKeysInOrderAndThePictureItsSize) {
    TDlgChart3 frame(nullptr, kLayer, project);
    frame.Edit1->setText("Crops");
    ASSERT_TRUE(frame.DrawLegend());
    // The whole file is compared, so key order and CR LF line ends count. A column without an
    // alias is labelled with its own name, and the missing colour of column 2 comes out as none.
    const std::string expected =
        "[chart]\r\ntype=Pie chart\r\nchart size=40.000000\r\ncaption=Crops\r\n"
        "caption font=Arial\r\ncaption font size=7.000000\r\ncaption font colour=0\r\n"
        "caption bold=yes\r\ncaption italic=no\r\n"
        "label font=Arial\r\nlabel font size=5.000000\r\nlabel font colour=0\r\n"
        "label bold=no\r\nlabel italic=no\r\n"
        "label 1=POP\r\nlabel 2=Area (ha)\r\nlabel 3=FARMS\r\nlabels=3\r\n"
        "data colour 1=255\r\ndata colour 2=none\r\ndata colour 3=none\r\n";
    EXPECT_EQ(platform::ReadWholeFile(TempFolder() + "legend.ini").value_or(""), expected);

    const std::string picture = TempFolder() + "legend.emf";
    ASSERT_TRUE(FileIsThere(picture));
    const std::string converter = platform::ResolveProgram("emf2svg-conv");
    // The converter is optional. Without it the test still requires the picture file but skips the
    // look inside it.
    if (!converter.empty()) {
        const std::optional<std::string> dump =
            platform::RunAndRead(converter, {"-v", "-i", picture, "-o", TempFolder() + "legend.svg"});
        ASSERT_TRUE(dump);
        std::smatch frameRect;
        // The four groups are left, top, right and bottom, so width is group 3 minus group 1 and
        // height is group 4 minus group 2. A tolerance of 50 is half a millimetre.
        ASSERT_TRUE(std::regex_search(*dump, frameRect,
                                      std::regex(R"(rclFrame:\s*\{(-?\d+),(-?\d+),(-?\d+),(-?\d+)\})")))
            << *dump;
        EXPECT_NEAR(std::stoi(frameRect[3]) - std::stoi(frameRect[1]), 8000, 50) << "80 mm in 0.01 mm";
        EXPECT_NEAR(std::stoi(frameRect[4]) - std::stoi(frameRect[2]), 8000, 50);
        EXPECT_NE(dump->find("EXTTEXTOUTW"), std::string::npos) << "the caption and labels are text records";
        // The picture's text, drawn a character at a time, read back in order.
        const std::string svg = platform::ReadWholeFile(TempFolder() + "legend.svg").value_or("");
        std::string text;
        // The lazy match ends at the nearest closing mark, so each character section is a match of
        // its own and joining them rebuilds the words.
        const std::regex character(R"(<!\[CDATA\[(.*?)\]\]>)");
        for (auto it = std::sregex_iterator(svg.begin(), svg.end(), character); it != std::sregex_iterator();
             ++it)
            text += (*it)[1].str();
        EXPECT_NE(text.find("Crops"), std::string::npos) << text;
        EXPECT_NE(text.find("POP"), std::string::npos) << text;
        EXPECT_NE(text.find("Area"), std::string::npos) << text;
        EXPECT_NE(text.find("(ha)"), std::string::npos) << text;
    }
}

TEST_F(LegendBuilder, ThePreviewPageShowsTheLegendPictureInTheViewer) {
    bool seen = false;
    // Registered before OpenLegendBuilder, because that call does not return until the dialog is
    // closed by the click at the end. The flag seen shows that the callback got that far.
    testsupport::WhenModalShows([&](QWidget* modal) {
        auto* shell = static_cast<TKTdlg*>(modal);
        auto* frame = dynamic_cast<TDlgChart3*>(shell->HostedFrame);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->Preview, nullptr) << "made when the page first shows";
        frame->Edit2->setText("60");
        // TabsChange takes a tab index, while pages are known by tag, hence the lookup. The new
        // size is typed first so that the picture made for the page already has it.
        frame->TabsChange(frame->Tabs->IndexOfTabTag(2));
        ASSERT_NE(frame->Preview, nullptr);
        EXPECT_EQ(frame->Preview->FileName(), TempFolder() + "legend.emf");
        EXPECT_TRUE(frame->Preview->HasPicture());
        EXPECT_EQ(frame->Preview->PageWidth(), 6000) << "the picture's own size, 60 mm";
        // The viewer fills the frame below the tabs: 25 + 275 = 300, the frame's height.
        EXPECT_EQ(frame->Preview->geometry(), QRect(0, 25, 375, 275));
        EXPECT_EQ(frame->size(), QSize(375, 300));
        frame->TabsChange(frame->Tabs->IndexOfTabTag(0));
        EXPECT_TRUE(frame->Preview->isHidden());
        seen = true;
        shell->OKBut->click();
    });
    OpenLegendBuilder(project, kLayer, 3);
    EXPECT_TRUE(seen);
}

TEST_F(LegendBuilder, WithoutAChartKindTheFileSaysNone) {
    const std::string bare = MapFile("bare.geo", "[Map-layer 1]\n");
    // A section with no labels gives a count of 0 here, whereas DataLabelCount returns 1 for the
    // same input.
    const std::string ini =
        ChartLegendIni(bare, kLayer, 10, "", {"Arial", 7, 0, true, false}, {"Arial", 5, 0, false, false});
    EXPECT_NE(ini.find("type=none\r\n"), std::string::npos);
    EXPECT_NE(ini.find("labels=0\r\n"), std::string::npos);
}

TEST_F(LegendBuilder, GridEditsWriteAliasesThatTheNextDrawingUses) {
    TDlgChart3 frame(nullptr, kLayer, project);
    frame.TabsChange(frame.Tabs->IndexOfTabTag(1));
    ASSERT_EQ(frame.grid->rowCount(), 3);
    EXPECT_EQ(frame.grid->item(1, 0)->text(), "AREA");
    EXPECT_EQ(frame.grid->item(1, 1)->text(), "Area (ha)");
    EXPECT_EQ(frame.grid->item(2, 1)->text(), "FARMS");
    // Three rows and one more row height of 18, plus 10, give 82.
    EXPECT_EQ(frame.grid->height(), 4 * 18 + 10);
    EXPECT_EQ(Key("Alias-FARMS"), "<missing>") << "showing the grid writes nothing";
    // Changing the item's text is enough to store the alias in the map file; no OK or page change
    // is needed.
    frame.grid->item(2, 1)->setText("Farms");
    EXPECT_EQ(Key("Alias-FARMS"), "Farms");
    frame.TabsChange(frame.Tabs->IndexOfTabTag(0));
    frame.TabsChange(frame.Tabs->IndexOfTabTag(1));
    EXPECT_EQ(frame.grid->item(2, 1)->text(), "Farms") << "the grid is kept as edited";
    ASSERT_TRUE(frame.DrawLegend());
    EXPECT_NE(platform::ReadWholeFile(TempFolder() + "legend.ini").value_or("").find("label 3=Farms\r\n"),
              std::string::npos);
}

TEST_F(LegendBuilder, SizesShowAndReadInTheLineThicknessUnit) {
    PaperUnit = 1; // points
    TDlgChart3 frame(nullptr, kLayer, project);
    // 80 x 72 / 25.4 = 226.77, shown with one decimal. Edit4 holds the chart size, 40 mm by
    // default, which gives 113.4.
    EXPECT_EQ(frame.Edit2->text(), "226.8") << "80 mm in points";
    EXPECT_EQ(frame.Edit4->text(), "113.4");
    frame.Edit2->setText("72");
    frame.Edit4->setText("36");
    ASSERT_TRUE(frame.DrawLegend());
    const std::string ini = platform::ReadWholeFile(TempFolder() + "legend.ini").value_or("");
    // The file stays in millimetres whatever the unit on screen: 36 points x 25.4 / 72 = 12.7.
    EXPECT_NE(ini.find("chart size=12.700000\r\n"), std::string::npos) << ini;
    Temf picture;
    ASSERT_TRUE(picture.LoadFromFile(TempFolder() + "legend.emf"));
    // Edit2 sets the size of the picture itself, and 72 points are one inch, 25.4 mm.
    EXPECT_NEAR(picture.WidthMm(), 25.4, 0.05);
}

} // namespace
