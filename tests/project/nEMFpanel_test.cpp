// SPDX-License-Identifier: GPL-3.0-or-later
#include "project/nEMFpanel.h"

#include "base/bbase.h"
#include "base/nDefault.h"
#include "base/nFilePick.h"
#include "base/nKTdlg.h"
#include "base/nUnits.h"
#include "platform/Process.h"
#include "platform/Profile.h"
#include "styles/nEmf.h"
#include "tests/base/FilePickFixture.h"
#include "tests/support/DialogFixture.h"
#include "tests/support/ImageCompare.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <regex>
#include <string>
#include <vector>

namespace {

// The temporary folder and the paper size unit are program-wide. The fixture points the folder
// into the test's own directory and puts both back, so tests do not affect one another.
class SheetSizesTest : public testsupport::DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        m_savedTemp = TempFolder();
        m_savedUnit = PaperSizeUnit;
        // The folder is made first, since the panel code writes its work file into it.
        CreateFolderPath(m_folder.path() + "temp/");
        SetTempFolder(m_folder.path() + "temp/");
    }
    void TearDown() override {
        SetTempFolder(m_savedTemp);
        PaperSizeUnit = m_savedUnit;
        DialogTest::TearDown();
    }
    // A missing key gives a marker text, which tells it apart from a key stored with an empty
    // value.
    std::string Stored(const std::string& section, const std::string& key) const {
        return platform::ReadProfileValue(PathOfConfigFile(), section, key).value_or("<missing>");
    }
    static std::vector<std::string> Names(const TTaggedList& list) {
        std::vector<std::string> names;
        for (const TTaggedText& entry : list)
            names.push_back(entry.text);
        return names;
    }
    // Gives the first entry with that name, or -1. Tests look sheets up by name so that they do
    // not depend on the order of the list.
    static int IndexOf(const TTaggedList& list, const std::string& name) {
        for (size_t i = 0; i < list.size(); ++i) {
            if (list[i].text == name)
                return static_cast<int>(i);
        }
        return -1;
    }

private:
    std::string m_savedTemp;
    int m_savedUnit = 0;
};

TEST(SheetSizeTag, HoldsTenthsOfMillimetresWidthLowHeightHigh) {
    // A size is packed into one number: 210 mm is 2100 tenths in the low 16 bits, and 297 mm is
    // 2970 tenths, moved up by 65536. Together they make 194,644,020.
    EXPECT_EQ(SheetSizeTag(210, 297), 2100 + 2970 * 65536);
    EXPECT_EQ(SheetTagWidth(SheetSizeTag(210, 297)), 2100);
    EXPECT_EQ(SheetTagHeight(SheetSizeTag(210, 297)), 2970);
    // Halves go to the even tenth.
    EXPECT_EQ(SheetTagWidth(SheetSizeTag(0.25, 1)), 2);
    // 0.75 mm is 7.5 tenths and goes up to 8, while the 2.5 tenths above went down to 2.
    EXPECT_EQ(SheetTagWidth(SheetSizeTag(0.75, 1)), 8);
    // The largest side keeps its height in the high half whole, and larger sides stop there
    // instead of spilling into the other half.
    EXPECT_EQ(SheetTagHeight(SheetSizeTag(1, 6553.5)), 65535);
    // 7000 mm would be 70000 tenths. Without the limit the excess would carry into the height,
    // which has to stay at 10.
    EXPECT_EQ(SheetTagWidth(SheetSizeTag(7000, 1)), 65535);
    EXPECT_EQ(SheetTagHeight(SheetSizeTag(7000, 1)), 10);
}

TEST_F(SheetSizesTest, WithoutStoredSheetsTheBuiltInSizesFollowTheExtras) {
    TTaggedList list;
    ListSheetSizes(list, true);
    // Two extras, custom and printer paper, stand before the ten built-in sheets. Row numbers in
    // the later tests count from this order: A4 portrait is 2, A3 portrait is 4.
    ASSERT_EQ(list.size(), 12u);
    EXPECT_EQ(list[0].text, "custom");
    // With no custom size stored, the entry starts as a square of 210 mm.
    EXPECT_EQ(list[0].tag, SheetSizeTag(210, 210));
    EXPECT_EQ(list[1].text, "Current printer paper");
    EXPECT_EQ(list[2].text, "A4 Portrait");
    EXPECT_EQ(list[2].tag, 2100 + 2970 * 65536);
    EXPECT_EQ(list[3].text, "A4 Landscape");
    EXPECT_EQ(list[3].tag, 2970 + 2100 * 65536);
    EXPECT_EQ(list[10].text, "A0 Portrait");
    EXPECT_EQ(list[10].tag, SheetSizeTag(841, 1188));
    EXPECT_EQ(list[11].text, "A0 Landscape");

    platform::WritePrivateProfileString("Printer", "custom width", "100.5", PathOfConfigFile());
    platform::WritePrivateProfileString("Printer", "custom height", "50", PathOfConfigFile());
    // A stored count of 0 is treated like no count at all, so the built-in sheets are still
    // listed.
    platform::WritePrivateProfileString("Sheets", "sheets", "0", PathOfConfigFile());
    ListPaperChoices(list);
    // The stored custom size is in millimetres: 100.5 becomes 1005 tenths and 50 becomes 500.
    EXPECT_EQ(list[0].tag, 1005 + 500 * 65536);
    // The list still holds the entries of the call before. Exactly ten names afterwards show that
    // it is emptied before it is filled.
    ListSheetSizes(list, false);
    EXPECT_EQ(Names(list),
              (std::vector<std::string>{"A4 Portrait", "A4 Landscape", "A3 Portrait", "A3 Landscape",
                                        "A2 Portrait", "A2 Landscape", "A1 Portrait", "A1 Landscape",
                                        "A0 Portrait", "A0 Landscape"}));
}

TEST_F(SheetSizesTest, SavedSheetsReplaceTheBuiltInOnesAndReadBackWhole) {
    TTaggedList builtIn;
    ListSheetSizes(builtIn, false);
    SaveSheetSizes(builtIn);
    // Each sheet is stored as its name, width and height, the two sizes in tenths of a millimetre.
    // Keys are numbered from 1, so the last of ten is "sheet 10".
    EXPECT_EQ(Stored("Sheets", "sheets"), "10");
    EXPECT_EQ(Stored("Sheets", "sheet 1"), "A4 Portrait,2100,2970");
    EXPECT_EQ(Stored("Sheets", "sheet 10"), "A0 Landscape,11880,8410");

    // A shorter list leaves no key of the longer one behind; a name with a comma survives.
    const TTaggedList own = {{"Letter, US", SheetSizeTag(215.9, 279.4)}, {"Poster", SheetSizeTag(500, 700)}};
    SaveSheetSizes(own);
    EXPECT_EQ(Stored("Sheets", "sheets"), "2");
    // Ten sheets were stored before and two now. A leftover third key would belong to a list that
    // no longer exists.
    EXPECT_EQ(Stored("Sheets", "sheet 3"), "<missing>");
    TTaggedList read;
    ListSheetSizes(read, false);
    ASSERT_EQ(read.size(), 2u);
    // This is stored as "Letter, US,2159,2794". Cutting at the first comma would lose part of the
    // name and the sizes with it, so the two numbers have to be taken from the end.
    EXPECT_EQ(read[0].text, "Letter, US");
    EXPECT_EQ(read[0].tag, 2159 + 2794 * 65536);
    EXPECT_EQ(read[1].text, "Poster");
    EXPECT_EQ(read[1].tag, SheetSizeTag(500, 700));
    // The user's own two sheets with the two extras before them.
    ListSheetSizes(read, true);
    EXPECT_EQ(read.size(), 4u);
}

TEST_F(SheetSizesTest, DamagedStoredSheetsReadAsFarAsTheyGo) {
    // A count this large must not be believed: the list would grow to a thousand million entries.
    // The number of keys in the section sets the limit instead.
    platform::WritePrivateProfileString("Sheets", "sheets", "999999999", PathOfConfigFile());
    platform::WritePrivateProfileString("Sheets", "sheet 1", "Odd,abc,-5", PathOfConfigFile());
    TTaggedList list;
    ListSheetSizes(list, false);
    // "sheets" itself and one sheet are the section's two keys: no more entries than that.
    ASSERT_LE(list.size(), 2u);
    EXPECT_EQ(list[0].text, "Odd");
    // Neither side is usable: "abc" is no number and -5 is below zero. Both count as 0 and so does
    // the packed size, but the entry keeps its name.
    EXPECT_EQ(list[0].tag, 0);
}

TEST_F(SheetSizesTest, TypedSizesSelectTheMatchingSheet) {
    TTaggedList list;
    ListPaperChoices(list);
    // The same size as the A4 landscape sheet already in the list, under another name. It shows
    // that the last match wins, not the first.
    list.push_back({"A4 again", SheetSizeTag(297, 210)});
    struct Row {
        const char* label;
        double width, height;
        int expected;
    };
    // Worked out after the extra entry is added, since that entry is the one expected.
    const int last = static_cast<int>(list.size()) - 1;
    // Two results stand for no match and mean different things. 0 selects the custom entry, while
    // -1 tells the caller to leave the selection alone, which is the answer once a side reaches
    // 10000.
    const Row rows[] = {
        {"A4 landscape, last of two", 297, 210, last},
        {"no such sheet gives custom", 200, 200, 0},
        {"A3 portrait", 297, 420, IndexOf(list, "A3 Portrait")},
        {"width of 10000 leaves the choice", 10000, 210, -1},
        {"height of 10000 leaves the choice", 210, 10000, -1},
    };
    for (const Row& row : rows)
        EXPECT_EQ(MatchingSheetIndex(list, row.width, row.height), row.expected) << row.label;
}

TEST_F(SheetSizesTest, FrameShowsTheChosenSheetAndFollowsTyping) {
    TKTdlg dialog;
    auto* frame = new TEMFpanel;
    dialog.PlaceFrame(frame);
    EXPECT_EQ(frame->PaperBox->currentRow(), 1) << "current printer paper first";
    EXPECT_EQ(frame->WidthUnit->text().toStdString(), PaperSizeUnitName());
    EXPECT_EQ(frame->ListBox1->count(), 5);
    EXPECT_EQ(frame->ListBox1->item(4)->text().toStdString(), "With square calibrate main map frame");

    frame->PaperBox->setCurrentRow(4); // A3 Portrait
    // Choosing a sheet fills both edits with two decimals and sets the panel size in millimetres.
    EXPECT_EQ(frame->Width->text().toStdString(), "297.00");
    EXPECT_EQ(frame->Height->text().toStdString(), "420.00");
    EXPECT_DOUBLE_EQ(frame->PanelHeight, 420);

    // The frame follows typing just in the edit that has the focus, so that its own updates to the
    // other fields are not taken for input. A widget gets the focus only in a shown, active
    // window, hence these steps before the edits are used.
    ShowActive(&dialog);
    frame->Height->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(frame->Height->hasFocus());
    frame->Width->setText("297");
    frame->Height->setText("210");
    frame->WidthChange(frame->Height);
    // A3 portrait was 297 mm wide, and with a height of 210 that is the A4 landscape sheet.
    EXPECT_EQ(frame->PaperBox->currentItem()->text().toStdString(), "A4 Landscape");
    EXPECT_DOUBLE_EQ(frame->PanelHeight, 210);
    // The text is not rewritten as "210.00", which would disturb the user in the middle of typing.
    EXPECT_EQ(frame->Height->text().toStdString(), "210") << "the typed text stays";

    frame->Height->setText("200");
    frame->Width->setText("200");
    // No sheet in the list is 200 mm high, so the selection falls back to the custom entry.
    frame->WidthChange(frame->Height);
    EXPECT_EQ(frame->PaperBox->currentRow(), 0);
    // Text that is no number, or an edit without the focus, changes nothing.
    frame->Height->setText("wide");
    frame->WidthChange(frame->Height);
    EXPECT_EQ(frame->PaperBox->currentRow(), 0);
    EXPECT_DOUBLE_EQ(frame->PanelHeight, 200);
    frame->Width->setText("420");
    frame->WidthChange(frame->Width);
    // Still the width of the A3 sheet chosen above. Neither the 200 nor the 420 put into the Width
    // edit was taken, because Height has had the focus all along.
    EXPECT_DOUBLE_EQ(frame->PanelWidth, 297);
}

TEST_F(SheetSizesTest, InchesShowInTheEdits) {
    // Stored before the frame is made, because the unit is read from the configuration when the
    // frame comes up. The fixture restores the program-wide unit afterwards.
    platform::WritePrivateProfileString("units", "paper size unit", "1", PathOfConfigFile());
    TKTdlg dialog;
    auto* frame = new TEMFpanel;
    dialog.PlaceFrame(frame);
    ASSERT_EQ(PaperSizeUnit, 1);
    frame->PaperBox->setCurrentRow(2); // A4 Portrait
    // 210 mm divided by 25.4 is 8.268 inches, shown with two decimals.
    EXPECT_EQ(frame->Width->text().toStdString(), "8.27");
    EXPECT_EQ(frame->WidthUnit->text().toStdString(), PaperSizeUnitName());
}

TEST_F(SheetSizesTest, AskPanelSizeAnswersOnOkOnly) {
    std::string caption;
    int preselected = -1;
    // The handler runs while AskPanelSize is still waiting in its dialog. What it sees is kept in
    // outer variables and checked after the call.
    testsupport::WhenModalShows([&](QWidget* modal) {
        auto* dialog = static_cast<TKTdlg*>(modal);
        caption = dialog->windowTitle().toStdString();
        auto* frame = dynamic_cast<TEMFpanel*>(dialog->HostedFrame);
        ASSERT_NE(frame, nullptr);
        // Read before the row is changed below, so it shows the choice the dialog itself starts
        // with.
        preselected = frame->ListBox1->currentRow();
        frame->PaperBox->setCurrentRow(6); // A2 Portrait
        frame->ListBox1->setCurrentRow(3);
        dialog->OKBut->click();
    });
    double width = 0, height = 0;
    int type = -1;
    ASSERT_TRUE(AskPanelSize(width, height, type));
    EXPECT_EQ(caption, "Sheet or panel size");
    EXPECT_EQ(preselected, kWithMainMap);
    EXPECT_DOUBLE_EQ(width, 420);
    // The size comes back in millimetres, here 420 by 594 for A2 portrait.
    EXPECT_DOUBLE_EQ(height, 594);
    EXPECT_EQ(type, kWithSquareMainMap);
    EXPECT_FALSE(FileIsThere(TempFolder() + "panel.emf")) << "only a blank panel writes one";

    testsupport::WhenModalShows([](QWidget* modal) { static_cast<TKTdlg*>(modal)->CancelBut->click(); });
    // A value that no sheet has. If Cancel wrote to the results, the 1 would be gone.
    width = 1;
    EXPECT_FALSE(AskPanelSize(width, height, type));
    EXPECT_DOUBLE_EQ(width, 1);
}

TEST_F(SheetSizesTest, BlankPanelIsSavedWhereTheUserNamesIt) {
    const std::string folder = m_folder.path() + "panels/";
    CreateFolderPath(folder);
    platform::WritePrivateProfileString("locations", "5", folder, ConfigFolder + "files.ini");
    int clientHeight = 0;
    // One handler answers both dialogs in turn, first the panel size and then the file picker. It
    // is a std::function because a lambda held in an auto variable cannot refer to itself, and it
    // has to set itself up again for the second dialog.
    std::function<void(QWidget*)> drive = [&](QWidget* modal) {
        auto* dialog = static_cast<TKTdlg*>(modal);
        if (auto* frame = dynamic_cast<TEMFpanel*>(dialog->HostedFrame)) {
            clientHeight = frame->height();
            frame->PaperBox->setCurrentRow(3); // A4 Landscape
            // Set up again before OK is clicked, since that click leads on to the picker and the
            // test would otherwise have nobody to answer it.
            testsupport::WhenModalShows(drive);
            dialog->OKBut->click();
            return;
        }
        TFilePickold* picker = testsupport::PickerFrameOf(modal);
        ASSERT_NE(picker, nullptr);
        // By the time the picker asks for a name, the panel has already been written to the
        // temporary folder. Saving moves on from that work file.
        EXPECT_TRUE(FileIsThere(TempFolder() + "panel.emf"));
        // Calls the picker's timer step directly instead of waiting for the timer to run out.
        picker->Timer1Timer();
        picker->Edit1->setText("sheet.emf");
        picker->Edit1Change();
        dialog->OKBut->click();
    };
    testsupport::WhenModalShows(drive);
    // Starts with a text that is no result, so a call that leaves the name untouched cannot pass.
    std::string file = "old";
    MakeBlankPanel(file);
    EXPECT_EQ(clientHeight, 225);
    ASSERT_EQ(file, folder + "sheet.emf");
    double width = 0, height = 0;
    ASSERT_TRUE(EmfFileSizeMm(file, width, height));
    // The size is read from the saved file. Half a millimetre is allowed, as the size of a
    // metafile depends on the resolution of the device it was recorded for.
    EXPECT_NEAR(width, 297, 0.5);
    EXPECT_NEAR(height, 210, 0.5);
    EXPECT_FALSE(FileIsThere(TempFolder() + "panel.emf"));
    // The outside reader finds the header's frame (0.01 mm) of the sheet.
    const std::string converter = platform::ResolveProgram("emf2svg-conv");
    // The converter is an outside program that may not be installed. Without it this second
    // reading is left out and the test can still pass.
    if (!converter.empty()) {
        const std::optional<std::string> dump =
            platform::RunAndRead(converter, {"-v", "-i", file, "-o", m_folder.path() + "panel.svg"});
        ASSERT_TRUE(dump);
        std::smatch frame;
        ASSERT_TRUE(
            std::regex_search(*dump, frame, std::regex(R"(rclFrame:\s*\{(-?\d+),(-?\d+),(-?\d+),(-?\d+)\})")))
            << *dump;
        // The four numbers are left, top, right and bottom in hundredths of a millimetre. Right
        // less left should be 29700 for 297 mm, and the 50 allowed is again half a millimetre.
        EXPECT_NEAR(std::stoi(frame[3]) - std::stoi(frame[1]), 29700, 50);
        EXPECT_NEAR(std::stoi(frame[4]) - std::stoi(frame[2]), 21000, 50);
    }

    // Cancelled at the picker: nothing saved, the work file gone all the same.
    testsupport::WhenModalShows([](QWidget* modal) {
        auto* dialog = static_cast<TKTdlg*>(modal);
        // The handler for the picker is set up from inside the first one, before OK, so that it
        // meets the second dialog and not the one already open.
        testsupport::WhenModalShows([](QWidget* next) { static_cast<TKTdlg*>(next)->CancelBut->click(); });
        dialog->OKBut->click();
    });
    MakeBlankPanel(file);
    // The name of the first run was still in this variable. It is emptied, so a caller cannot
    // mistake the earlier file for a new one.
    EXPECT_EQ(file, "");
    EXPECT_FALSE(FileIsThere(TempFolder() + "panel.emf"));
}

// The dialog with A3 portrait chosen, compared with a picture kept beside the tests
// (KTX_UPDATE_GOLDEN=1 writes it anew).
TEST_F(SheetSizesTest, PanelSizeDialogLooksAsBefore) {
    auto* frame = new TEMFpanel;
    frame->PaperBox->setCurrentRow(4);
    frame->ListBox1->setCurrentRow(kWithMainMap);
    // An empty text means that the pictures match; otherwise the text says what differs and
    // appears in the failure.
    EXPECT_EQ(testsupport::GoldenMismatch(ShellPicture(frame, "Sheet or panel size"),
                                          std::string(KTX_PROJECT_TEST_DATA) + "/panel_size.png"),
              "");
}

} // namespace
