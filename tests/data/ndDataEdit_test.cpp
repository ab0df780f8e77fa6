// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/ndDataEdit.h"

#include "base/OwnerDrawItems.h"
#include "base/bPolyIni.h"
#include "base/nFilePick2.h"
#include "base/nKTdlg.h"
#include "data/nDataRead.h"
#include "data/ndDataCalc.h"
#include "data/ndDataFind.h"
#include "data/ndDataRec.h"
#include "data/ndDataTab.h"
#include "platform/FileOperations.h"
#include "platform/FileSystem.h"
#include "tests/data/TableEditorFixture.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/ImageCompare.h"
#include "tests/support/MdbFixture.h"
#include "tests/support/ModalDialog.h"
#include "tests/support/WorkbookFixtures.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace {

using testsupport::WhenModalShows;

// Saves under the name typed into the file picker that shows next, of the type with the code.
void SaveInNextPicker(const std::string& name, int typeCode) {
    // The handler runs after this function has returned, hence the captures by value. It has to be
    // set before the click that opens the picker, since that click does not return until the
    // picker closes.
    WhenModalShows([name, typeCode](QWidget* modal) {
        auto* frame = testsupport::PickerFrameOf(modal);
        ASSERT_NE(frame, nullptr);
        for (int row = 0; row < frame->TypeList->count(); ++row) {
            // The type is found by its code and not by its row, so the order of the list does not
            // matter.
            if (TagAt(frame->TypeList, row) == typeCode)
                frame->TypeList->setCurrentRow(row);
        }
        // The handlers are called directly, type first and name second, so that the picker takes
        // in both before OK without waiting for a timer.
        frame->Timer1Timer();
        frame->Edit1->setText(QString::fromStdString(name));
        frame->Edit1Change();
        static_cast<TKTdlg*>(modal)->OKBut->click();
        // If OK was refused the picker is still up; closing it lets the test go on and fail on its
        // own checks instead of hanging in the modal loop.
        if (modal->isVisible())
            static_cast<TKTdlg*>(modal)->CancelBut->click();
    });
}

// Keeps the path of the table under edit and its bytes from before any editor opened, so a test
// can tell an untouched source from one that was rewritten with equal contents.
class TableEditor : public testsupport::TableEditorTest {
protected:
    void SetUp() override {
        TableEditorTest::SetUp();
        // The settings file starts without an editor size, so a size found there later was written
        // by the editor.
        m_root.write("config/ktd.ini", "[defaults]\nlanguage=1\n");
        source = MakePlaces();
        original = *platform::ReadWholeFile(source);
    }
    // The editor frame of the dialog that shows.
    static TDataEdit* Frame(QWidget* modal) {
        // Null if the dialog hosts some other kind of frame.
        return dynamic_cast<TDataEdit*>(static_cast<TKTdlg*>(modal)->HostedFrame);
    }
    std::string source;
    std::string original;
};

// Opens the editor three times on one table: Cancel must leave the file alone, OK must write the
// edit and the size, and the third opening must take up that size.
TEST_F(TableEditor, CancelLeavesTheSourceAndOkWritesTheEditsBack) {
    std::string caption;
    WhenModalShows([&](QWidget* modal) {
        caption = modal->windowTitle().toStdString();
        TDataEdit* frame = Frame(modal);
        EXPECT_EQ(frame->Reader()->FileName, ::TempFolder() + "edit.dbf") << "the editor works on a copy";
        // Grid cells count the heading row and column, so cell (1, 1) is field 0 of record 0,
        // which is read back below as Text(reader, 0, 0).
        frame->GridPage()->gridSetEditText(1, 1, "Changed");
        static_cast<TKTdlg*>(modal)->CancelBut->click();
    });
    EXPECT_FALSE(EditDbfTable(source, "Places", 1));
    EXPECT_EQ(caption, "Places");
    EXPECT_EQ(*platform::ReadWholeFile(source), original) << "Cancel keeps every byte";

    WhenModalShows([&](QWidget* modal) {
        TDataEdit* frame = Frame(modal);
        frame->GridPage()->gridSetEditText(1, 1, "Changed");
        modal->resize(600, 420);
        // Lets the layout pass the new dialog size on to the hosted frame before OK closes the
        // dialog; otherwise the old width could be the one stored.
        QApplication::processEvents();
        static_cast<TKTdlg*>(modal)->OKBut->click();
    });
    EXPECT_TRUE(EditDbfTable(source, "Places", 1));
    nDataRead::TdataRead reader;
    ASSERT_TRUE(reader.Open(source));
    EXPECT_EQ(Text(reader, 0, 0), "Changed");
    // Lets go of the table before the editor opens it again.
    reader.Close();
    const std::string config = ConfigFolder + "ktd.ini";
    // The fallback of 0 makes a missing entry fail the comparison below.
    const int width = IniColourOr(config, "defaults", "data width", 0);
    EXPECT_GT(width, 468) << "the size is remembered";

    // The next editor opens at that size.
    int openedWidth = 0;
    WhenModalShows([&](QWidget* modal) {
        // The frame's own width is compared, not the 600 of the dialog around it.
        openedWidth = Frame(modal)->width();
        static_cast<TKTdlg*>(modal)->CancelBut->click();
    });
    EditDbfTable(source, "Places", 1);
    EXPECT_EQ(openedWidth, width);
}

// Save as goes to a second file and counts as neither OK nor Cancel: the call returns false and
// the source keeps its bytes, while the edit reaches the CSV copy.
TEST_F(TableEditor, SaveAsWritesTheTargetAndNotTheSource) {
    // Sets the folder the picker starts in, so that the bare name "copy.csv" ends up at the target
    // path.
    RememberLocation(5, Maps());
    const std::string target = Maps() + "copy.csv";
    WhenModalShows([&](QWidget* modal) {
        TDataEdit* frame = Frame(modal);
        frame->GridPage()->gridSetEditText(1, 1, "Edited");
        // Set before the click below, which runs the picker and the save and returns only when
        // both are over.
        SaveInNextPicker("copy.csv", 27);
        static_cast<TKTdlg*>(modal)->rightBut->click();
        // EditDbfTable returns only once the dialog is closed, so an editor still open after Save
        // as is cancelled here.
        if (modal->isVisible())
            static_cast<TKTdlg*>(modal)->CancelBut->click();
    });
    EXPECT_FALSE(EditDbfTable(source, "Places", 1)) << "Save as is not OK";
    EXPECT_EQ(*platform::ReadWholeFile(source), original);
    const std::optional<std::string> written = platform::ReadWholeFile(target);
    ASSERT_TRUE(written.has_value());
    EXPECT_NE(written->find("Edited"), std::string::npos);
}

// Uses the frame without a dialog, so the test itself supplies the button that the frame expects
// from its host.
TEST_F(TableEditor, SavingAFoundSetWritesOnlyTheFoundRecords) {
    TDataEdit frame;
    ASSERT_TRUE(frame.OpenCopy(source));
    QPushButton save;
    frame.RightButton = &save;
    frame.ShowPage(1);
    frame.SetMode(1);
    frame.Find()->AddRecordOf("Delta");
    frame.Find()->AddRecordOf("beta");
    const std::string target = Maps() + "found.dbf";
    ASSERT_TRUE(frame.SaveTo(target));
    nDataRead::TdataRead found;
    ASSERT_TRUE(found.Open(target));
    // The found order decides the order in the file: Delta is record 4 and beta record 1, yet
    // Delta comes first.
    EXPECT_EQ(Names(found), (std::vector<std::string>{"Delta", "beta"}));
    // OK writes the whole table back, found set or not.
    ASSERT_TRUE(frame.SaveTo("", false));
    nDataRead::TdataRead whole;
    ASSERT_TRUE(whole.Open(source));
    // The found set of two is still active at this point; all five records are written because the
    // second argument of SaveTo was false.
    EXPECT_EQ(whole.RecordCount(), 5);
}

// The frame keeps one current row for its pages: leaving a page hands its row on, and showing a
// page takes the row over. The same holds for the column that was selected on the grid.
TEST_F(TableEditor, PagesShareTheRowOrderAndTheSelectedRow) {
    TDataEdit frame;
    ASSERT_TRUE(frame.OpenCopy(source));
    QPushButton ok;
    frame.OKButton = &ok;
    std::vector<int> announced;
    // Collects the tag of each page the frame announces, to check both which pages are announced
    // and what the tag carries.
    frame.OnPageShown = [&](QWidget* page) { announced.push_back(page->property("tag").toInt()); };
    frame.ShowPage(1);
    frame.SetMode(1);
    EXPECT_EQ(frame.Tabs->count(), 3);
    // SelectCell takes column and row counted from 0, without the headings that gridSetEditText
    // includes.
    frame.GridPage()->SelectCell(0, 3);
    EXPECT_EQ(frame.CurrentRow(), 3);
    frame.ShowPage(2);
    EXPECT_EQ(frame.RecordPage()->CurrentRow(), 3);
    // One step back on the record page, from row 3 to row 2, which the grid must then select.
    frame.RecordPage()->BackbutClick();
    frame.ShowPage(1);
    EXPECT_EQ(frame.GridPage()->SelectedRow(), 2) << "the row follows the user";
    frame.GridPage()->SelectCell(2, 2);
    frame.ShowPage(3);
    EXPECT_FALSE(ok.isEnabled()) << "no OK on the column page";
    EXPECT_EQ(frame.ColumnPage()->Column(), 2);
    // Four pages were shown up to here but only the column page was announced, with the height it
    // needs as its tag.
    EXPECT_EQ(announced, std::vector<int>{TDataCalc::kNeededHeight});
    frame.ShowPage(1);
    EXPECT_TRUE(ok.isEnabled());
    // A column added on the grid rebuilds the record page.
    frame.Reader()->InsertColumn(6, 1, "EXTRA", 0, 8);
    // The column was added through the reader, behind the pages' backs, so the frame has to be
    // told. Six columns become seven, and so do the editors.
    frame.ColumnsChanged();
    EXPECT_EQ(frame.RecordPage()->Editors.size(), 7u);

    frame.SetMode(4);
    EXPECT_TRUE(frame.GridPage()->Tray->isHidden()) << "embedded: no tray";
}

// A save that fails on OK says why and shows the editor again with the edits, so that nothing is
// lost; the next OK that can write saves them.
TEST_F(TableEditor, AFailedSaveOnOkSaysWhyAndKeepsTheEditorOpenWithTheEdits) {
    // Held outside the handlers because the first one sets the limit and the second one lifts it.
    std::unique_ptr<testsupport::FileSizeLimit> limit;
    std::string shownAgain;
    size_t messagesBeforeRetry = 0;
    WhenModalShows([&](QWidget* modal) {
        Frame(modal)->GridPage()->gridSetEditText(1, 1, "Changed");
        // Set before OK is clicked, because the failed save brings the editor up again within the
        // same EditDbfTable call. The handler refers only to variables of the test body, which
        // outlive both dialogs.
        WhenModalShows([&](QWidget* again) {
            // Lifted first, so that the OK below can write.
            limit.reset();
            // Counted before the second OK, so that the single message can only come from the
            // failed save.
            messagesBeforeRetry = platform::RecordedMessages().size();
            shownAgain = Frame(again)->GridPage()->gridGetEditText(1, 1);
            static_cast<TKTdlg*>(again)->OKBut->click();
        });
        // A dBASE header takes 32 bytes, 32 more for each field and an end mark, 225 for these six
        // columns, so a limit of 64 bytes stops the write before the first record.
        limit = std::make_unique<testsupport::FileSizeLimit>(64);
        static_cast<TKTdlg*>(modal)->OKBut->click();
    });
    // The result is that of the last OK, not of the failed one.
    EXPECT_TRUE(EditDbfTable(source, "Places", 1));
    EXPECT_EQ(shownAgain, "Changed") << "the editor came back with the edit";
    ASSERT_EQ(messagesBeforeRetry, 1u);
    EXPECT_NE(platform::RecordedMessages()[0].request.text.find("could not be saved"), std::string::npos)
        << platform::RecordedMessages()[0].request.text;
    nDataRead::TdataRead reader;
    ASSERT_TRUE(reader.Open(source));
    EXPECT_EQ(Text(reader, 0, 0), "Changed");
}

TEST_F(TableEditor, AFailedSaveAsSaysWhyAndLeavesTheEditorOpen) {
    RememberLocation(5, Maps());
    bool stillOpen = false;
    WhenModalShows([&](QWidget* modal) {
        Frame(modal)->GridPage()->gridSetEditText(1, 1, "Edited");
        SaveInNextPicker("copy.dbf", 15);
        {
            // The limit covers just the click, which includes the picker and the save, and is gone
            // before the dialog is cancelled and the files are read.
            testsupport::FileSizeLimit limit(64);
            static_cast<TKTdlg*>(modal)->rightBut->click();
        }
        // Read before Cancel, which would hide the dialog in either case.
        stillOpen = modal->isVisible();
        static_cast<TKTdlg*>(modal)->CancelBut->click();
    });
    EXPECT_FALSE(EditDbfTable(source, "Places", 1));
    EXPECT_TRUE(stillOpen);
    ASSERT_FALSE(platform::RecordedMessages().empty());
    EXPECT_NE(platform::RecordedMessages().back().request.text.find("could not be saved"), std::string::npos);
    EXPECT_EQ(*platform::ReadWholeFile(source), original);
}

// Desktop databases cannot be written: their tables open for looking only, saying so, and OK
// neither changes the file nor reports an error.
TEST_F(TableEditor, DesktopDatabaseTablesOpenReadOnlyAndSaySo) {
    // A database of one table with a text and a number column and two rows, built for this test so
    // that no outside file is needed.
    testsupport::MdbTableSpec places{
        "Places",
        {{"Name", 10, 20}, {"Count", 4}},
        {{std::string("Ash Lane"), int64_t{12}}, {std::string("Beech"), int64_t{3}}}};
    const std::string database = m_root.write("maps/places.mdb", testsupport::BuildMdb({places}));
    const std::string before = m_root.read("maps/places.mdb");
    int tabs = -1;
    std::string cell;
    WhenModalShows([&](QWidget* modal) {
        TDataEdit* frame = Frame(modal);
        EXPECT_TRUE(frame->ReadOnly());
        tabs = frame->Tabs->count();
        // The same call changes a cell in the other tests; here reading the cell back must give
        // the old text.
        frame->GridPage()->gridSetEditText(1, 1, "Changed");
        cell = frame->GridPage()->gridGetEditText(1, 1);
        static_cast<TKTdlg*>(modal)->OKBut->click();
    });
    // OK returns false because nothing was written.
    EXPECT_FALSE(EditDataFile(database, "Places", 1));
    EXPECT_EQ(cell, "Ash Lane") << "no cell can be changed";
    EXPECT_EQ(tabs, 2) << "no column page, whose tools write";
    // One message in total: the notice that the table is read-only. An error raised by OK would
    // make it two.
    ASSERT_EQ(platform::RecordedMessages().size(), 1u);
    EXPECT_NE(platform::RecordedMessages()[0].request.text.find("read-only"), std::string::npos);
    EXPECT_EQ(m_root.read("maps/places.mdb"), before);
}

// A CSV file is written back in the form it was read: a line of column names exactly when its
// first line was one, never a made-up line of the names "A", "B", ...
TEST_F(TableEditor, CsvFilesAreWrittenBackInTheFormTheyWereRead) {
    struct Case {
        const char* label;
        const char* content;
        const char* firstLine;
    };
    // In the second case the first line is itself a record, so the edit of the first record
    // changes that line to "East,1". In the first case the edit lands one line further down and
    // the names keep their quotes.
    for (const Case& entry : {Case{"header line", "\"SITE\",\"N\"\nNorth,1\nSouth,2\n", "\"SITE\",\"N\""},
                              Case{"no header line", "North,1\nSouth,2\n", "East,1"}}) {
        SCOPED_TRACE(entry.label);
        // Written anew for each case, so the second does not start from the file the first one
        // saved.
        const std::string csv = m_root.write("maps/sites.csv", entry.content);
        WhenModalShows([&](QWidget* modal) {
            Frame(modal)->GridPage()->gridSetEditText(1, 1, "East");
            static_cast<TKTdlg*>(modal)->OKBut->click();
        });
        EXPECT_TRUE(EditDataFile(csv, "", 1));
        const std::string written = m_root.read("maps/sites.csv");
        // Cutting at either line-end character lets the check pass whichever line ending was
        // written.
        EXPECT_EQ(written.substr(0, written.find_first_of("\r\n")), entry.firstLine) << written;
        EXPECT_NE(written.find("East"), std::string::npos);
        // The record that was not edited must come through as well.
        EXPECT_NE(written.find("South"), std::string::npos);
    }
}

TEST_F(TableEditor, CsvFilesAreRewrittenOnlyOnOk) {
    const std::string csv = m_root.write("maps/sites.csv", "\"SITE\",\"N\"\n\"North\",1\n\"South\",2\n");
    WhenModalShows([&](QWidget* modal) {
        Frame(modal)->GridPage()->gridSetEditText(1, 1, "East");
        static_cast<TKTdlg*>(modal)->CancelBut->click();
    });
    EXPECT_FALSE(EditDataFile(csv, "", 1));
    // Even the quotes are as they were, which a read and rewrite of the file might have altered.
    EXPECT_EQ(m_root.read("maps/sites.csv"), "\"SITE\",\"N\"\n\"North\",1\n\"South\",2\n");
    WhenModalShows([&](QWidget* modal) {
        // A CSV file too is edited as a dBASE copy in the temporary folder, so the CSV itself has
        // to be written only once, on OK.
        EXPECT_EQ(Frame(modal)->Reader()->FileName, ::TempFolder() + "edit.dbf");
        Frame(modal)->GridPage()->gridSetEditText(1, 1, "East");
        static_cast<TKTdlg*>(modal)->OKBut->click();
    });
    EXPECT_TRUE(EditDataFile(csv, "", 1));
    nDataRead::TdataRead reader;
    ASSERT_TRUE(reader.Open(csv));
    // Two names and not three: the line of column names is not read as a record.
    EXPECT_EQ(Names(reader), (std::vector<std::string>{"East", "South"}));
}

// Tries both ways in, a reader lent by the caller and a file name. No dialog handler is set, since
// each must refuse with a message before an editor shows.
TEST_F(TableEditor, ReadOnlyWorkbooksOpenNoEditor) {
    if (testsupport::WorkbookPython().empty())
        GTEST_SKIP() << "no python3 with openpyxl, xlwt and xlrd";
    ASSERT_TRUE(testsupport::MakeWorkbooks(Maps()).has_value());
    nDataRead::TdataRead reader;
    ASSERT_TRUE(reader.Open(Maps() + "places.xls"));
    ASSERT_FALSE(reader.Tables.empty());
    reader.SelectTable(reader.Tables.front());
    ASSERT_TRUE(reader.IsReadOnly());
    EXPECT_FALSE(EditDataTableOf(reader, "Places", 1));
    ASSERT_EQ(platform::RecordedMessages().size(), 1u);
    EXPECT_EQ(platform::RecordedMessages()[0].request.text, "The file is read-only");
    EXPECT_TRUE(reader.ColumnCount() > 0) << "the lent reader stays open";
    // Emptied so that the count of one below belongs to the second call alone.
    platform::ClearRecordedMessages();
    EXPECT_FALSE(EditDataFile(Maps() + "places.xls", reader.Tables.front(), 1));
    ASSERT_EQ(platform::RecordedMessages().size(), 1u);
    EXPECT_EQ(platform::RecordedMessages()[0].request.text, "This file is read-only");
}

TEST_F(TableEditor, ExtractSaveAsWritesTheDrawingAndItsTable) {
    RememberLocation(5, Maps());
    m_root.write("temp/extract.dra", "drawing bytes");
    std::string caption;
    WhenModalShows([&](QWidget* modal) {
        caption = modal->windowTitle().toStdString();
        EXPECT_FALSE(Frame(modal)->GridPage()->EditRow->isEnabled()) << "rows locked in an extract";
        // The picker is given only the drawing's name; the table is then expected beside it under
        // the same base name, a.dbf.
        SaveInNextPicker("a.dra", 1);
        static_cast<TKTdlg*>(modal)->rightBut->click();
        if (modal->isVisible())
            static_cast<TKTdlg*>(modal)->CancelBut->click();
    });
    // Called with -3, the editor shows a caption of its own in place of the one passed in.
    EXPECT_FALSE(EditDbfTable(source, "ignored", -3));
    EXPECT_EQ(caption, "Data extract");
    EXPECT_EQ(m_root.read("maps/a.dra"), "drawing bytes");
    nDataRead::TdataRead table;
    ASSERT_TRUE(table.Open(Maps() + "a.dbf"));
    EXPECT_EQ(table.RecordCount(), 5);
}

TEST_F(TableEditor, TargetThatCannotBeReplacedIsNamed) {
    TDataEdit frame;
    ASSERT_TRUE(frame.OpenCopy(source));
    const std::string locked = Maps() + "locked/";
    // The folder and the old file have to exist before write permission is taken away; after that
    // neither could be made.
    std::filesystem::create_directories(locked);
    m_root.write("maps/locked/held.dbf", "old");
    std::filesystem::permissions(locked,
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    // Permission bits do not hold back a user such as root, and the save would then succeed. The
    // permissions are restored before skipping so that the folder can be removed.
    if (platform::IsWritable(locked)) {
        std::filesystem::permissions(locked, std::filesystem::perms::owner_all);
        GTEST_SKIP() << "this user may write everywhere";
    }
    // An EXPECT, so that a failure still reaches the next line, which gives the folder its
    // permissions back.
    EXPECT_FALSE(frame.SaveTo(locked + "held.dbf"));
    std::filesystem::permissions(locked, std::filesystem::perms::owner_all);
    ASSERT_EQ(platform::RecordedMessages().size(), 1u);
    EXPECT_EQ(platform::RecordedMessages()[0].request.text,
              "\"" + locked + "held.dbf\" is open elsewhere and so changes cannot be saved");
    // The old file is whole, not emptied or half written by the attempt.
    EXPECT_EQ(m_root.read("maps/locked/held.dbf"), "old");
}

// The editor in its dialog on the grid page, compared with a picture kept beside the tests
// (KTX_UPDATE_GOLDEN=1 writes it anew).
TEST_F(TableEditor, EditorLooksAsKept) {
    QImage image;
    WhenModalShows([&](QWidget* modal) {
        // Finishes pending layout and painting, so that the picture shows the dialog in its
        // settled state.
        QApplication::processEvents();
        image = modal->grab().toImage();
        static_cast<TKTdlg*>(modal)->CancelBut->click();
    });
    EditDbfTable(source, "Places", 1);
    // The image stays null if no dialog ever showed.
    ASSERT_FALSE(image.isNull());
    // A match is reported as an empty text; otherwise the text tells what differs.
    EXPECT_EQ(testsupport::GoldenMismatch(image, std::string(KTX_DATA_TEST_DATA) + "/table_editor.png"), "");
}

} // namespace
