// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/nDlgChart.h"
#include "data/nDlgChart3.h"
#include "layout/nEasyPick.h"
#include "tests/support/ModalScript.h"

#include "base/OwnerDrawItems.h"
#include "styles/nDlgColour.h"
#include "tests/base/FilePickFixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

using testsupport::WhenModalShows;

// Checks the data chart page and the dialogs reached from it or related to it: column colours, the
// legend builder and the set-up of custom charts. Values come from two ini files. The
// configuration supplies the custom charts and a series colour, and the layer section of the map
// file receives what is chosen or typed on the page. Write and Key go straight to the map file, so
// the tests see what is stored and not just what a widget shows. An answer to a modal dialog has
// to be registered before the click that opens it, because that click returns only when the dialog
// has closed.
constexpr const char* kLayer = "Map-layer 1";

class DataChart : public testsupport::FilePickTest {
protected:
    void SetUp() override {
        FilePickTest::SetUp();
        // A custom chart entry is a description, a library and a parameter, separated by commas;
        // the second one has no parameter. The colour is the configured default for series 2, used
        // when a column has none stored.
        config = m_root.write("config/ktd.ini", "[data charts]\ncustom=2\ncustom 1=Wind rose,roses.dll,7\n"
                                                "custom 2=Bars,bars.dll\n[chart colours]\ncolour 2=4660\n");
        project = MapFile("valley.geo", "[Map-layer 1]\nlabel=Data chart\n");
    }
    std::string Key(const std::string& key) const {
        return platform::ReadProfileValue(project, kLayer, key).value_or("<missing>");
    }
    // Changes the file without going through a frame. Values are read when a frame is built, so
    // the tests write first and construct the frame afterwards.
    void Write(const std::string& key, const std::string& value) const {
        platform::WritePrivateProfileString(kLayer, key, value, project);
    }
    std::unique_ptr<TDlgChart> Frame() { return std::make_unique<TDlgChart>(nullptr, kLayer, project); }
    // Finds the row by tag, so the tests do not depend on the order of the list, and then runs the
    // click handler directly as a user's click would.
    static void Choose(TDlgChart& frame, int tag) {
        frame.List->setCurrentRow(IndexOfTag(frame.List, tag));
        frame.ListClick();
    }
    std::string config, project;
};

TEST_F(DataChart, AMissingChartIsWrittenAndTheStoredValuesShow) {
    {
        // This frame lives in its own block, so it is gone before the keys below are rewritten.
        // Building it is enough to store the default chart kind.
        auto frame = Frame();
        EXPECT_EQ(Key("data chart"), "Single value percentage pie chart");
        EXPECT_EQ(frame->List->currentRow(), 0);
        EXPECT_EQ(frame->Edit1->text(), "100");
        EXPECT_EQ(frame->Edit2->text(), "15");
        EXPECT_TRUE(frame->CheckBox2->isChecked());
        EXPECT_EQ(frame->List->count(), 13) << "eleven built-in kinds and two custom charts";
        // The built-in kinds take rows 0 to 10, so row 11 is the first custom chart.
        EXPECT_EQ(frame->List->item(11)->text(), "Wind rose") << "a custom chart shows its description";
    }
    // Each value tests a different reading rule: a name in the wrong case, a zero reference value,
    // a size that is no number, and both check boxes turned away from their defaults.
    Write("data chart", "histogram");
    Write("data chart 100 percent", "0");
    Write("data chart size", "abc");
    Write("data chart label", "yes");
    Write("data caption", "no");
    auto frame = Frame();
    EXPECT_EQ(TagAt(frame->List, frame->List->currentRow()), 21) << "matched without regard to case";
    EXPECT_EQ(frame->Edit1->text(), "100") << "0 shows as 100";
    EXPECT_EQ(frame->Edit2->text(), "abc");
    EXPECT_TRUE(frame->CheckBox1->isChecked());
    EXPECT_FALSE(frame->CheckBox2->isChecked());
    EXPECT_EQ(Key("data chart"), "Histogram") << "the selection writes the item's text";

    Write("data chart", "Removed chart,gone.dll,1");
    auto unmatched = Frame();
    // With no matching row nothing is selected, and so the stored text is not replaced by that of
    // some other kind.
    EXPECT_EQ(unmatched->List->currentRow(), -1);
    EXPECT_EQ(Key("data chart"), "Removed chart,gone.dll,1") << "an unknown chart is kept";
}

TEST_F(DataChart, KindsEnableTheirControls) {
    auto frame = Frame();
    // One expected state per chart kind: labels is for the check box that labels the parts,
    // reference for Edit1 together with the two captions Label2 and Label3.
    struct Row {
        int tag;
        bool labels, reference;
    };
    // Tags from 101 are custom charts, numbered as in the configuration: 101 is custom 1 and 102
    // is custom 2. The custom chart tried here enables both groups, as do the built-in kinds 12
    // and 21.
    const Row rows[] = {{1, false, true},  {2, false, true},  {3, false, true},  {4, false, true},
                        {5, false, true},  {11, true, false}, {12, true, true},  {21, true, true},
                        {22, true, false}, {23, false, true}, {24, false, true}, {101, true, true}};
    for (const Row& row : rows) {
        Choose(*frame, row.tag);
        EXPECT_EQ(frame->CheckBox1->isEnabled(), row.labels) << row.tag;
        EXPECT_EQ(frame->Edit1->isEnabled(), row.reference) << row.tag;
        EXPECT_EQ(frame->Label2->isEnabled(), row.reference) << row.tag;
        EXPECT_EQ(frame->Label3->isEnabled(), row.reference) << row.tag;
    }
    Choose(*frame, 101);
    // The list shows only the description, but the key also needs the library and the parameter. A
    // built-in kind is stored by the name shown.
    EXPECT_EQ(Key("data chart"), "Wind rose,roses.dll,7") << "a custom chart is stored whole";
    Choose(*frame, 102);
    EXPECT_EQ(Key("data chart"), "Bars,bars.dll");
    Choose(*frame, 11);
    EXPECT_EQ(Key("data chart"), "Pie chart");
}

TEST_F(DataChart, EditsWriteOnlyNumbersAndOnlyWhileFocused) {
    auto frame = Frame();
    // Keyboard focus needs a shown, active window and a turn of the event loop; without these
    // steps hasFocus would be false and the edits below would write nothing.
    frame->show();
    frame->activateWindow();
    QApplication::processEvents();
    // Text set by code while the edit has no focus must not reach the file, or merely filling in
    // the page would create keys.
    frame->Edit1->setText("250");
    EXPECT_EQ(Key("data chart 100 percent"), "<missing>") << "not focused";
    frame->Edit1->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(frame->Edit1->hasFocus());
    // The number is stored with six decimals. The text that follows is not a number, so the last
    // good value stays in the file.
    frame->Edit1->setText("2.5");
    EXPECT_EQ(Key("data chart 100 percent"), "2.500000");
    frame->Edit1->setText("lots");
    EXPECT_EQ(Key("data chart 100 percent"), "2.500000");
    frame->Edit2->setFocus();
    QApplication::processEvents();
    frame->Edit2->setText("big");
    EXPECT_EQ(Key("data chart size"), "big") << "written as typed";
    // Clicking a disabled check box does nothing in Qt, and the kind selected at the start leaves
    // this one disabled.
    Choose(*frame, 11); // a kind whose parts can be labelled
    frame->CheckBox1->click();
    EXPECT_EQ(Key("data chart label"), "yes");
    // This box starts checked, so a single click turns the caption off.
    frame->CheckBox2->click();
    EXPECT_EQ(Key("data caption"), "no");
}

TEST_F(DataChart, ColoursOfTheDataColumnsAreWrittenWhenMissing) {
    // Three columns but one stored colour, which leaves series 2 and 3 for the colour dialog to
    // fill in.
    Write("data labels", "POP,AREA,FARMS");
    Write("data colour 1", "65280");
    EXPECT_EQ(DataLabelCount(project, kLayer), 3);
    auto frame = Frame();
    // Starts at -1, a value no row count can have, so the check after the click also fails if the
    // callback never stored one.
    int rows = -1;
    WhenModalShows([&rows](QWidget* modal) {
        auto* dialog = static_cast<TKTdlg*>(modal);
        auto* colours = dynamic_cast<TChartCol*>(dialog->HostedFrame);
        ASSERT_NE(colours, nullptr);
        EXPECT_FALSE(dialog->CancelBut->isVisibleTo(dialog));
        rows = static_cast<int>(colours->Rows.size());
        // Object names count from 0, like the vector: the third row is item2 and belongs to data
        // colour 3.
        EXPECT_EQ(colours->Rows[2]->objectName(), "item2");
        dialog->OKBut->click();
    });
    frame->Button1->click();
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(Key("data colour 1"), "65280") << "a stored colour stays";
    // The configured colour wins over a built-in one. Series 3 has no configured colour and gets
    // 65535, which is 0x00FFFF, with red in the low byte and green in the next.
    EXPECT_EQ(Key("data colour 2"), "4660") << "the configured default of series 2";
    EXPECT_EQ(Key("data colour 3"), "65535") << "the built-in yellow of series 3";
    // Filling in stops at the number of data labels.
    EXPECT_EQ(Key("data colour 4"), "<missing>");
    EXPECT_EQ(DataLabelCount(MapFile("empty.geo", "[Map-layer 1]\n"), kLayer), 1) << "missing counts as one";
}

TEST_F(DataChart, MakeLegendOpensTheBuilderWithItsSaveButton) {
    auto frame = Frame();
    bool shown = false;
    WhenModalShows([&shown](QWidget* modal) {
        auto* dialog = static_cast<TKTdlg*>(modal);
        // The cast gives null for any other frame, so shown becomes true only if the legend
        // builder is the one hosted.
        shown = dynamic_cast<TDlgChart3*>(dialog->HostedFrame) != nullptr;
        EXPECT_EQ(dialog->windowTitle(), "Make legend");
        EXPECT_EQ(dialog->rightBut->text(), "Save to EMF file");
        EXPECT_TRUE(dialog->rightBut->isVisibleTo(dialog));
        EXPECT_FALSE(dialog->CancelBut->isVisibleTo(dialog));
        dialog->OKBut->click();
    });
    frame->Button2->click();
    EXPECT_TRUE(shown);
}

TEST_F(DataChart, TheSetUpListsCustomChartsAndEditsOneOnScreen) {
    TDlgChart1 setUp;
    ASSERT_EQ(setUp.List->count(), 2);
    // Unlike the chart page, the set-up lists the whole entry with library and parameter.
    EXPECT_EQ(setUp.List->item(0)->text(), "Wind rose,roses.dll,7");
    EXPECT_FALSE(setUp.Button3->isEnabled());
    setUp.List->setCurrentRow(0);
    // The edit button stays disabled until a row is chosen, and the selected row is also the one
    // that Button3Click and Button4Click work on.
    setUp.ListClick();
    EXPECT_TRUE(setUp.Button3->isEnabled());
    WhenModalShows([](QWidget* modal) {
        auto* dialog = static_cast<TKTdlg*>(modal);
        auto* settings = dynamic_cast<TDlgChart2*>(dialog->HostedFrame);
        ASSERT_NE(settings, nullptr);
        EXPECT_EQ(settings->Edit1->text(), "Wind rose");
        EXPECT_EQ(settings->Edit2->text(), "7");
        // Only the description is changed. OK puts the entry together again with the library and
        // parameter it had, giving Roses,roses.dll,7.
        settings->Edit1->setText("Roses");
        dialog->OKBut->click();
    });
    setUp.Button3Click();
    EXPECT_EQ(setUp.List->item(0)->text(), "Roses,roses.dll,7");
    setUp.Button4Click();
    EXPECT_EQ(setUp.List->count(), 1);
    // One chart is left in the list, yet removing the chosen one disables the button again.
    EXPECT_FALSE(setUp.Button4->isEnabled());
    EXPECT_EQ(Stored("ktd.ini", "data charts", "custom 1"), "Wind rose,roses.dll,7")
        << "the list is edited on screen only";
}

TEST_F(DataChart, AddCustomChartPicksALibraryOfTheProgramFolder) {
    // BaseFolder is shared by the whole process, so its value is kept and put back after the last
    // dialog. The folder used instead holds one library and one text file.
    const std::string saved = BaseFolder;
    testsupport::TempFolder program;
    program.write("wind.dll", "");
    program.write("readme.txt", "");
    BaseFolder = program.path();
    TDlgChart1 setUp;
    ASSERT_TRUE(setUp.Button1->isEnabled());
    {
        // Cancelled at the library list: nothing is added.
        testsupport::ModalScript script({[](QWidget* modal) { static_cast<TKTdlg*>(modal)->CancelBut->click(); }});
        setUp.Button1->click();
    }
    EXPECT_EQ(setUp.List->count(), 2);
    std::vector<std::string> libraries;
    // The steps answer the dialogs in the order they open: first the list of libraries, then the
    // settings of the new chart. The names are copied out to be compared once both have closed.
    testsupport::ModalScript script({[&](QWidget* modal) {
                                         auto* pick = testsupport::HostedFrameOf<TEasyPick>(modal);
                                         ASSERT_NE(pick, nullptr);
                                         EXPECT_EQ(modal->windowTitle(), "Choose custom DLL");
                                         libraries = pick->Names();
                                         pick->List->setCurrentRow(0);
                                         static_cast<TKTdlg*>(modal)->OKBut->click();
                                     },
                                     [](QWidget* modal) {
                                         auto* settings = testsupport::HostedFrameOf<TDlgChart2>(modal);
                                         ASSERT_NE(settings, nullptr);
                                         EXPECT_EQ(settings->Edit1->text(), "New chart");
                                         EXPECT_EQ(settings->Edit2->text(), "1");
                                         static_cast<TKTdlg*>(modal)->OKBut->click();
                                     }});
    setUp.Button1->click();
    BaseFolder = saved;
    // The text file is not offered, and the library is listed without its extension. The new entry
    // has the extension back: wind.dll.
    EXPECT_EQ(libraries, (std::vector<std::string>{"wind"}));
    ASSERT_EQ(setUp.List->count(), 3);
    EXPECT_EQ(setUp.List->item(2)->text(), "New chart,wind.dll,1");
}

} // namespace
