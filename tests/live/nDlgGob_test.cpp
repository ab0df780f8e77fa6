// SPDX-License-Identifier: GPL-3.0-or-later
#include "live/nDlgGob.h"

#include "base/bPolyIni.h"
#include "base/nKTdlg.h"
#include "base/nUnits.h"
#include "layout/nRTFedit.h"
#include "live/Tlive.h"
#include "live/TliveLay.h"
#include "live/nGobActions.h"
#include "live/nGobBasics.h"
#include "live/nGobDlg.h"
#include "live/nSetGob.h"
#include "live/nStyDim.h"
#include "live/nNoteVew.h"
#include "live/nStyNote.h"
#include "platform/MessageService.h"
#include "render/nDrawText.h"
#include "tests/live/LiveFixture.h"
#include "tests/support/ImageCompare.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <functional>
#include <string>

namespace {

using testsupport::WhenModalShows;

// Tests the object properties dialog on three levels: plain rule functions that pick pages, tabs
// and captions, the real dialog run modally on an object, and the text formats that dimensions and
// notes keep in their name. In the modal tests Open queues a step and then calls
// EditObjectProperties; the step works the widgets and closes the dialog, after which the test
// checks the result, the changed object and GobDialogMemory. That memory is global, so the fixture
// swaps it out around a test. ObjectDialogActions adds a live layer, so that actions have
// somewhere to write.
constexpr int kDimension = 24;

// The start value 4 stands for the page used last: with last page 2 it gives 2, with last page 3
// it gives 3. Page 3 needs live data and falls back to page 1 without it, even when it was the
// remembered page. Notes and dimensions ignore both numbers and open on 1 and 6.
TEST(ObjectDialogRules, OpeningPageFollowsKindStartPageAndLiveData) {
    struct Row {
        const char* label;
        int kind, start, last;
        bool liveData;
        int expected;
    };
    // Most rows ask for a page the kind can't show or has no use for, so that the fallback is
    // tested and not just the plain case.
    const Row rows[] = {
        {"line on data page with live data", ObjectLine, 3, 1, true, 3},
        {"line on data page without live data", ObjectLine, 3, 1, false, 1},
        {"polygon remembers the styles page", ObjectPolygon, 4, 2, false, 2},
        {"polygon remembers the data page", ObjectPolygon, 4, 3, true, 3},
        {"point remembers data without live data", ObjectPoint, 4, 3, false, 1},
        {"text never opens on data", ObjectText, 3, 1, true, 1},
        {"arrow keeps styles", ObjectArrow, 2, 1, true, 2},
        {"note always basics", ObjectNote, 2, 5, true, 1},
        {"dimension always its style page", kDimension, 1, 1, true, 6},
        {"other kinds basics", ObjectCircle, 2, 2, true, 1},
    };
    for (const Row& row : rows)
        EXPECT_EQ(GobOpeningPage(row.kind, row.start, row.last, row.liveData), row.expected) << row.label;
}

// A tab order lists page numbers, not positions, so tab index 1 is page 5 for a note but page 2
// for a line. Code that selects tabs by index has to know the kind.
TEST(ObjectDialogRules, TabOrderAndDialogOptionByKind) {
    EXPECT_EQ(GobTabOrder(ObjectNote, true, true), (std::vector<int>{1, 5}));
    EXPECT_EQ(GobTabOrder(kDimension, true, true), (std::vector<int>{6}));
    EXPECT_EQ(GobTabOrder(ObjectLine, true, true), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(GobTabOrder(ObjectPoint, false, false), (std::vector<int>{1, 2}));
    // Text keeps just basics and styles even with both flags set; the flags offer extra pages but
    // the kind decides whether it takes them.
    EXPECT_EQ(GobTabOrder(ObjectText, true, true), (std::vector<int>{1, 2}));

    // The values 1001 and 1002 ask for options 1 and 2 outright, even with the flag false. Another
    // value such as 7 gives option 1 when the flag is true and 0 otherwise. A note gets 0 even for
    // 1001, because its kind wins over the request.
    EXPECT_EQ(GobDialogOption(ObjectLine, 0, false), 0);
    EXPECT_EQ(GobDialogOption(ObjectLine, 7, true), 1);
    EXPECT_EQ(GobDialogOption(ObjectLine, 7, false), 0);
    EXPECT_EQ(GobDialogOption(ObjectLine, 1001, false), 1);
    EXPECT_EQ(GobDialogOption(ObjectLine, 1002, false), 2);
    EXPECT_EQ(GobDialogOption(ObjectNote, 1001, true), 0);
    EXPECT_EQ(GobCaption(ObjectPoint), "Symbol");
    EXPECT_EQ(GobCaption(kDimension), "Dimension");
    // A kind without a caption of its own gets the general word.
    EXPECT_EQ(GobCaption(ObjectCircle), "Dialog");
}

// Runs the dialog on objects built in memory, with a project file in the test's folder and a
// dialog memory of its own.
class ObjectDialog : public livetest::LiveTest {
protected:
    // Starts from a fresh memory, since a page or style remembered by an earlier test would
    // otherwise steer where the dialog opens and which style a new object gets.
    void SetUp() override {
        LiveTest::SetUp();
        m_savedMemory = GobDialogMemory;
        GobDialogMemory = TgobDialogMemory();
        m_project = m_folder.file("map.ini");
        IniWriteText(m_project, "Map", "style set", "none");
        // Without live data there is no data page, so a test that wants page 3 has to switch this
        // on before it opens the dialog.
        IniWriteYesNo(Config(), "live fields", "use live data", false);
    }
    void TearDown() override {
        GobDialogMemory = m_savedMemory;
        LiveTest::TearDown();
    }
    // Opens the dialog on the object and runs the step once it shows; the dialog's result.
    int Open(gobRec& object, int option, const std::function<void(QWidget*)>& step,
             Tlive* editing = nullptr) {
        // The step has to be queued first: the next call runs the modal dialog and comes back when
        // it has closed, so nothing after it could reach the widgets.
        WhenModalShows(step);
        return EditObjectProperties(object, m_project, editing, option);
    }
    // The cast is unchecked, so this fits the full dialog alone. The quick name dialog of option
    // 1001 is a TKTdlg and is cast as such in its own test.
    static TDlgGob& Form(QWidget* modal) { return *static_cast<TDlgGob*>(modal); }
    // Gives null when the page on show is of another type, so callers assert on it before they use
    // the page. It looks at the current page, so the tab must be selected beforehand.
    template <typename Page> static Page* Shown(QWidget* modal) {
        return dynamic_cast<Page*>(Form(modal).Frame->Page);
    }

    std::string m_project;
    // Put back in TearDown, so that tests outside this fixture find the memory as they left it.
    TgobDialogMemory m_savedMemory;
};

// Covers both directions of the memory: lastStyle flows into an object flagged as new, and OK
// writes the page on show back to lastPage.
TEST_F(ObjectDialog, NewPolygonTakesTheLastStyleAndOkRemembersStyleAndPage) {
    GobDialogMemory.lastStyle = 7;
    GobDialogMemory.newObject = true;
    gobRecPtr polygon = livetest::MakeObject(ObjectPolygon, "P1", "0 0, 10 0, 10 10, 0 0", 2);
    // Zero is no page number, so the check on the opening page fails if the step never ran.
    int opened = 0;
    const int result = Open(*polygon, 0, [&](QWidget* modal) {
        opened = Form(modal).Frame->CurrentPage();
        // Index 1 is the second tab, which is page 2 in a polygon's order; that page number, not
        // the index, is what OK remembers.
        Form(modal).Frame->Tabs->setCurrentIndex(1);
        Form(modal).OKbut->click();
    });
    EXPECT_EQ(result, mrOk);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(polygon->styleNumber, 7);
    EXPECT_EQ(GobDialogMemory.lastPage, 2);

    // Not a new object: the style stays, and Cancel remembers nothing.
    GobDialogMemory.newObject = false;
    // A value other than the remembered 7, so that a style wrongly taken from the memory would
    // show.
    polygon->styleNumber = 3;
    const int cancelled = Open(*polygon, 0, [](QWidget* modal) { Form(modal).CancelBut->click(); });
    EXPECT_EQ(cancelled, mrCancel);
    EXPECT_EQ(polygon->styleNumber, 3);
    EXPECT_EQ(GobDialogMemory.lastStyle, 7);
}

// The start page is a wish from the configuration: 3 is asked for, but as the page isn't among the
// tabs the dialog opens on 1.
TEST_F(ObjectDialog, StartPageThreeWithoutLiveDataShowsBasics) {
    IniWriteInteger(Config(), "New object", "start page", 3);
    gobRecPtr line = livetest::MakeObject(ObjectLine, "L1", "0 0, 10 0");
    std::vector<int> pages;
    int shown = 0;
    Open(*line, 0, [&](QWidget* modal) {
        pages = Form(modal).Frame->Pages();
        shown = Form(modal).Frame->CurrentPage();
        // Button1 closes the dialog with mrAbort, the delete answer; the result doesn't matter in
        // this test.
        Form(modal).Button1->click();
    });
    // No data page without live data; the actions page is there for lines.
    EXPECT_EQ(pages, (std::vector<int>{1, 2, 4}));
    EXPECT_EQ(shown, 1);
}

// Open passes no Tlive here, so there is no table to show records from, and the data page holds a
// plain text box with the object's measurements instead.
TEST_F(ObjectDialog, DataPageWithoutATableShowsTheStatistics) {
    IniWriteYesNo(Config(), "live fields", "use live data", true);
    IniWriteInteger(Config(), "New object", "start page", 3);
    // Two legs of 30 and 40, which add up to the 70 expected below.
    gobRecPtr line = livetest::MakeObject(ObjectLine, "L1", "0 0, 30 0, 30 40");
    std::string shown;
    int page = 0;
    Open(*line, 0, [&](QWidget* modal) {
        page = Form(modal).Frame->CurrentPage();
        // If the page were another widget the cast would give null and the text would stay empty,
        // which the comparison after the dialog then reports.
        if (auto* memo = dynamic_cast<QPlainTextEdit*>(Form(modal).Frame->Page))
            shown = memo->toPlainText().toStdString();
        Form(modal).CancelBut->click();
    });
    EXPECT_EQ(page, 3);
    // The expected text is built with the program's own formatter, so the test holds whatever unit
    // or number of decimals is set.
    EXPECT_EQ(shown, "Length: " + GroundLengthTextWithUnit(70));
}

// An edit goes into the object as it is made, so the new name is there even though the dialog ends
// with the delete answer and not with OK.
TEST_F(ObjectDialog, DeleteAnswersThreeAndEmptiedTextBecomesEmpty) {
    gobRecPtr text = livetest::MakeObject(ObjectText, "T1", "0 0, 10 0");
    SetObjectString(text->name, "Road");
    const int result = Open(*text, 0, [](QWidget* modal) {
        auto* basics = Shown<TGobBasics>(modal);
        ASSERT_NE(basics, nullptr);
        // Clearing the box must come before the button, which closes the dialog.
        basics->DisplayLabel1->clear();
        Form(modal).Button1->click();
    });
    EXPECT_EQ(result, mrAbort);
    // An emptied box stores one blank, never an empty name.
    EXPECT_EQ(GetObjectLongString(text->name), " ");

    SetObjectString(text->name, "");
    // Called directly and not through Open, because a queued step would wait for a dialog that
    // doesn't come. The call returns 0 at once but still gives the object a name.
    EXPECT_EQ(EditObjectProperties(*text, m_project, nullptr, 1002), 0); // no dialog for this option
    EXPECT_EQ(GetObjectLongString(text->name), "empty");
}

// A curved text follows all of its digitised points, while other justifications need just two.
// Choosing right therefore shortens four points to two, with the former last point (x = 10) at
// index 1.
TEST_F(ObjectDialog, JustificationCutsDigitisedPointsUnlessCurved) {
    Tlive editing;
    gobRecPtr text = livetest::MakeObject(ObjectText, "T1", "0 0, 10 0");
    // Runs one whole dialog for a justification code. The points are filled in anew each time,
    // because an earlier choice may have cut them.
    const auto choose = [&](int code) {
        editing.points = {{0, 0, 0}, {5, 5, 0}, {8, 2, 0}, {10, 0, 0}};
        Open(
            *text, 0,
            [code](QWidget* modal) {
                auto* basics = Shown<TGobBasics>(modal);
                ASSERT_NE(basics, nullptr);
                // The entry is looked up by its stored code and not by position, so the test
                // doesn't depend on the order of the list.
                basics->JustBox->setCurrentIndex(basics->JustBox->findData(code));
                // The handler is called by hand, so the choice takes effect whether or not a
                // selection made in code sets it off.
                basics->JustBoxChange();
                Form(modal).OKbut->click();
            },
            &editing);
    };
    choose(JustifyCurved);
    EXPECT_EQ(editing.points.size(), 4u);
    EXPECT_EQ(text->placement, JustifyCurved);
    choose(JustifyRight);
    ASSERT_EQ(editing.points.size(), 2u);
    EXPECT_EQ(editing.points[1].x, 10);
    EXPECT_EQ(text->placement, JustifyRight);
    // Shows how stored codes map to the ones on offer: 5 is shown as left and 6 as curved.
    EXPECT_EQ(ShownJustification(5), JustifyLeft);
    EXPECT_EQ(ShownJustification(6), JustifyCurved);
}

// Works on the basics page alone, without a dialog, because storing the height depends on
// keystrokes in one box.
TEST_F(ObjectDialog, TypedTextHeightIsStoredOnlyWhenItIsANumber) {
    gobRecPtr text = livetest::MakeObject(ObjectText, "T1", "0 0, 10 0");
    SetObjectTextHeight(*text, 4);
    TGobBasics page(nullptr, *text, nullptr, nullptr, -1);
    // QLineEdit sends textEdited for user input but not for setText, which lets the page tell
    // typing from its own filling of the box.
    page.HtEdit->setText("9"); // not typed: nothing changes
    EXPECT_DOUBLE_EQ(TextObjectHeight(*text), 4);
    ShowActive(&page);
    page.HtEdit->setFocus();
    // With everything selected the first key replaces the 9; without this the box would end up
    // holding 912.5 or the like.
    page.HtEdit->selectAll();
    QTest::keyClicks(page.HtEdit, "12.5");
    EXPECT_DOUBLE_EQ(TextObjectHeight(*text), ParseGroundLength("12.5"));
    // The typed height also becomes the text tool's setting, so it's not just the object that
    // changes.
    EXPECT_DOUBLE_EQ(TextToolSettings.height, ParseGroundLength("12.5"));
    // The box now reads 12.5x, which isn't a number, so the last good height stays in the object.
    QTest::keyClicks(page.HtEdit, "x");
    EXPECT_DOUBLE_EQ(TextObjectHeight(*text), ParseGroundLength("12.5"));
}

// The style page writes to the object as soon as an entry is clicked. That is why the new type is
// still there after reject, and why the page can do without OK and Cancel.
TEST_F(ObjectDialog, DimensionLineOpensOnItsStylePageWithoutButtons) {
    gobRecPtr dimension = livetest::MakeObject(kDimension, "D1", "0 0, 10 0");
    // The parts are type, font, bold, italic, font colour, height and line colour. Picking an
    // entry in the list replaces the first and must leave the other six alone.
    SetObjectString(dimension->name, "100,Arial,yes,no,255,2.5,65280");
    // Starts as true, so the check for hidden buttons can't pass unless the step really ran.
    bool buttons = true;
    int result = Open(*dimension, 0, [&](QWidget* modal) {
        buttons = Form(modal).OKbut->isVisible();
        auto* page = Shown<TStyDim>(modal);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->DimBox->count(), 68);
        EXPECT_EQ(page->DimBox->currentItem()->text(), "100");
        page->DimBox->setCurrentRow(5);
        page->DimBoxClick();
        // With the buttons hidden the dialog is closed through reject, which gives the result 0
        // and not mrCancel.
        Form(modal).reject();
    });
    EXPECT_FALSE(buttons);
    EXPECT_EQ(result, 0);
    // Entry 5 is the second of the 10100 x i run: 10100 x 0 + 1.
    EXPECT_EQ(GetObjectLongString(dimension->name), "1,Arial,yes,no,255,2.5,65280");
}

// Option 1001 brings up a small shell around a TsetGob frame instead of the full dialog, hence the
// different casts.
TEST_F(ObjectDialog, QuickNameDialogStoresTheNameOrDeletes) {
    gobRecPtr line = livetest::MakeObject(ObjectLine, "L1", "0 0, 10 0");
    std::string caption;
    const int ok = Open(*line, 1001, [&](QWidget* modal) {
        auto& shell = static_cast<TKTdlg&>(*modal);
        caption = shell.windowTitle().toStdString();
        auto* frame = dynamic_cast<TsetGob*>(shell.HostedFrame);
        ASSERT_NE(frame, nullptr);
        frame->Memo1->setPlainText("Hedge");
        shell.OKBut->click();
    });
    EXPECT_EQ(ok, mrOk);
    EXPECT_EQ(caption, "Line");
    EXPECT_EQ(GetObjectLongString(line->name), "Hedge");

    const int deleted = Open(*line, 1001, [](QWidget* modal) {
        auto& shell = static_cast<TKTdlg&>(*modal);
        // The shell's cancel button serves as the delete button here. It answers mrAbort, like
        // Button1 in the full dialog, and leaves the stored name as it was.
        EXPECT_EQ(shell.CancelBut->text(), "Delete");
        shell.CancelBut->click();
    });
    EXPECT_EQ(deleted, mrAbort);
    EXPECT_EQ(GetObjectLongString(line->name), "Hedge");
}

// A note keeps its content in the object's name. The id "id" counts as a placeholder: the dialog
// shows "Note" in its stead, and after OK the object carries that id.
TEST_F(ObjectDialog, NoteContentIsSavedOnOkAndPlaceholderIdRenamed) {
    gobRecPtr note = livetest::MakeObject(ObjectNote, "id", "5 5");
    // The style number tells which sort of note it is, and so which editor the content page
    // offers; it has to be set before the dialog opens.
    note->styleNumber = NoteSimple;
    std::string id;
    Open(*note, 0, [&](QWidget* modal) {
        id = Shown<TGobBasics>(modal)->ID->text().toStdString();
        // A note's tabs are pages 1 and 5, so the second tab is the content page.
        Form(modal).Frame->Tabs->setCurrentIndex(1);
        auto* content = Shown<TstyNote>(modal);
        ASSERT_NE(content, nullptr);
        content->Memo1->setPlainText("Gate is locked after dark");
        Form(modal).OKbut->click();
    });
    EXPECT_EQ(id, "Note");
    EXPECT_EQ(GetObjectLongString(note->id), "Note");
    EXPECT_EQ(GetObjectLongString(note->name), "Gate is locked after dark");
}

// Follows formatted text through the whole loop: RTF in the name, into the editor, changed there,
// back to RTF on OK. The old italics must survive beside the new bold.
TEST_F(ObjectDialog, RichTextNoteIsEditedWithItsFormatting) {
    gobRecPtr note = livetest::MakeObject(ObjectNote, "N1", "5 5");
    note->styleNumber = NoteRichText;
    SetObjectString(note->name, "{\\rtf1{\\fonttbl{\\f0\\fnil Arial;}}\\pard Gate {\\i locked}\\par}");
    Open(*note, 0, [&](QWidget* modal) {
        Form(modal).Frame->Tabs->setCurrentIndex(1);
        auto* content = Shown<TstyNote>(modal);
        ASSERT_NE(content, nullptr);
        TRTFeditor* editor = content->Viewer->RichEdit;
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->RichEdit->toPlainText(), "Gate locked");
        QTextCursor cursor = editor->RichEdit->textCursor();
        cursor.setPosition(0);
        // Moving from 0 to 4 with the anchor kept selects the word "Gate".
        cursor.setPosition(4, QTextCursor::KeepAnchor);
        // textCursor hands out a copy, so the selection doesn't reach the editor until the cursor
        // is set back; without it the bold button would miss the word.
        editor->RichEdit->setTextCursor(cursor);
        editor->BoldCheck->click();
        Form(modal).OKbut->click();
    });
    const std::string stored = GetObjectLongString(note->name);
    // Searching backwards from position 0 can match at the very start alone, which makes this a
    // test for the prefix.
    ASSERT_EQ(stored.rfind("{\\rtf1", 0), 0u) << stored;
    QTextDocument document;
    // The stored text is read back and judged by its formats, since the same formatting can be
    // written as RTF in more than one way.
    LoadRtfIntoDocument(stored, document);
    EXPECT_EQ(document.toPlainText(), "Gate locked");
    QTextCursor cursor(&document);
    // charFormat describes the character before the cursor, so position 1 looks at the G of "Gate"
    // and position 7 at the o of "locked".
    cursor.setPosition(1);
    EXPECT_EQ(cursor.charFormat().fontWeight(), QFont::Bold);
    cursor.setPosition(7);
    EXPECT_TRUE(cursor.charFormat().fontItalic());
    EXPECT_EQ(cursor.charFormat().fontWeight(), QFont::Normal);
}

// The dialog as the user sees it, compared with a picture kept beside the tests
// (KTX_UPDATE_GOLDEN=1 writes it anew).
TEST_F(ObjectDialog, PolygonBasicsLookAsBefore) {
    gobRecPtr polygon = livetest::MakeObject(ObjectPolygon, "Object 12", "0 0, 10 0, 10 10, 0 0");
    SetObjectString(polygon->name, "Meadow");
    // The form is filled by hand and not run modally, so a picture can be taken without a step.
    // The polygon is declared first and so outlives the form that gets its plain pointer.
    TDlgGob form;
    form.Frame->Bind(m_project, nullptr, nullptr);
    form.Frame->LoadObject(polygon.get());
    form.Frame->BuildTabs(GobBasicsPage);
    form.setWindowTitle("Polygon");
    EXPECT_EQ(
        testsupport::GoldenMismatch(Picture(&form), std::string(KTX_LIVE_TEST_DATA) + "/object_dialog.png"),
        "");
}

// The height is written with one decimal: 4.26 becomes 4.3 in the text and stays 4.3 when read
// back. Turning that style into text again gives the same string, so repeated saving doesn't make
// the value drift.
TEST(DimensionStyleText, RoundTripsAndFallsBackToTheDefault) {
    const TdimensionStyle style{90301, "Courier New", true, false, 255, 4.26, 16711680};
    const std::string text = DimensionStyleText(style);
    EXPECT_EQ(text, "90301,Courier New,yes,no,255,4.3,16711680");
    const TdimensionStyle back = ParseDimensionStyle(text, "");
    EXPECT_EQ(back.type, 90301);
    EXPECT_EQ(back.fontName, "Courier New");
    EXPECT_TRUE(back.bold);
    EXPECT_FALSE(back.italic);
    EXPECT_EQ(back.fontColour, 255);
    EXPECT_DOUBLE_EQ(back.height, 4.3);
    EXPECT_EQ(back.lineColour, 16711680);
    EXPECT_EQ(DimensionStyleText(back), text);

    // No comma: the built-in default, whose "true" is not "yes".
    const TdimensionStyle fallback = ParseDimensionStyle("Dimension", "");
    EXPECT_EQ(fallback.type, 0);
    EXPECT_EQ(fallback.fontName, "Arial");
    EXPECT_FALSE(fallback.bold);
    EXPECT_DOUBLE_EQ(fallback.height, 3);
}

// Entries come in fours: 0 to 3, then 0 to 3 again from the 10100 run with factor 0, then 90000 to
// 90003. The next round begins with 100 at position 12 and 10100 at 16. As 0 to 3 occur twice, a
// type alone doesn't tell which row it came from.
TEST(DimensionStyleText, EntriesRunInListOrder) {
    const std::vector<int32_t> types = DimensionTypeEntries();
    ASSERT_EQ(types.size(), 68u);
    EXPECT_EQ((std::vector<int32_t>(types.begin(), types.begin() + 12)),
              (std::vector<int32_t>{0, 1, 2, 3, 0, 1, 2, 3, 90000, 90001, 90002, 90003}));
    EXPECT_EQ(types[12], 100);
    EXPECT_EQ(types[16], 10100);
    EXPECT_EQ(types.back(), 90503);
}

// A program note is one string with the program and its command line, each in quotes. A missing
// second part gives an empty command line, text without quotes is taken whole as the program, and
// a line end at the back is dropped.
TEST(ProgramNote, SplitAndJoinRoundTrip) {
    struct Row {
        const char* name;
        const char* program;
        const char* commandLine;
    };
    const Row rows[] = {
        {"\"/usr/bin/viewer\" \"--page 3 plan.pdf\"", "/usr/bin/viewer", "--page 3 plan.pdf"},
        {"\"/opt/tool\" \"\"", "/opt/tool", ""},
        {"\"/opt/tool\"", "/opt/tool", ""},
        {"/opt/plain", "/opt/plain", ""},
        {"\"/opt/tool\" \"a\"\r\n", "/opt/tool", "a"},
    };
    for (const Row& row : rows) {
        const TprogramNote note = SplitProgramNote(row.name);
        EXPECT_EQ(note.program, row.program) << row.name;
        EXPECT_EQ(note.commandLine, row.commandLine) << row.name;
        // The round trip compares the parts and not the text, because a string without quotes or
        // with a line end need not come back letter for letter.
        const TprogramNote again = SplitProgramNote(JoinProgramNote(note));
        EXPECT_EQ(again.program, note.program) << row.name;
        EXPECT_EQ(again.commandLine, note.commandLine) << row.name;
    }
    // The program comes first in the list, then the command line cut at blanks. Quotes hold "my
    // plan.pdf" together as one argument and are removed.
    EXPECT_EQ(ProgramNoteArguments({"/usr/bin/viewer", "--page 3 \"my plan.pdf\""}),
              (std::vector<std::string>{"/usr/bin/viewer", "--page", "3", "my plan.pdf"}));
}

// The question lists the program and its numbered arguments, and a start needs a Yes. The command
// line here splits into four arguments: ";", "rm", "-rf" and "x", so the semicolon is shown as an
// argument like the others.
TEST(ProgramNote, StartsOnlyAfterTheUserSawTheArguments) {
    // Messages left by an earlier test would spoil the count of one below.
    platform::ClearRecordedMessages();
    const TprogramNote note{"/bin/true", "; rm -rf x"};
    EXPECT_FALSE(StartProgramNote(note, "N1")); // the default answer is No
    ASSERT_EQ(platform::RecordedMessages().size(), 1u);
    const std::string& text = platform::RecordedMessages()[0].request.text;
    EXPECT_NE(text.find("Program: /bin/true"), std::string::npos);
    EXPECT_NE(text.find("Argument 1: ;"), std::string::npos);
    EXPECT_NE(text.find("Argument 4: x"), std::string::npos);
    // The answer has to be in place before the call that asks the question.
    platform::SetNextMessageAnswer(platform::AnswerYes);
    EXPECT_TRUE(StartProgramNote(note, "N1"));
    platform::ClearRecordedMessages();
}

// Uses the content page alone. ClineChange reads both boxes and writes them into the name as one
// string, so it serves for a changed program as well as a changed command line.
TEST_F(ObjectDialog, ProgramNoteCommandLineEditRewritesTheName) {
    gobRecPtr note = livetest::MakeObject(ObjectNote, "N1", "5 5");
    note->styleNumber = NoteExternalProgram;
    SetObjectString(note->name, "\"/usr/bin/viewer\" \"plan.pdf\"");
    TstyNote page(nullptr, *note);
    EXPECT_EQ(page.fname->text(), "/usr/bin/viewer");
    EXPECT_EQ(page.Cline->text(), "plan.pdf");
    // The program note needs room for its command line; the document note further down does
    // without and is 49 high.
    EXPECT_EQ(page.height(), 99);
    page.Cline->setText("--full plan.pdf");
    page.ClineChange();
    EXPECT_EQ(GetObjectLongString(note->name), "\"/usr/bin/viewer\" \"--full plan.pdf\"");
    page.fname->setText("/usr/bin/other");
    page.ClineChange();
    EXPECT_EQ(SplitProgramNote(GetObjectLongString(note->name)).program, "/usr/bin/other");
    EXPECT_FALSE(page.fname->isReadOnly());
    // A file note whose file is gone shows an empty box.
    note->styleNumber = NoteDocument;
    SetObjectString(note->name, m_folder.file("gone.pdf"));
    TstyNote document(nullptr, *note);
    EXPECT_TRUE(document.fname->text().isEmpty());
    EXPECT_EQ(document.height(), 49);
    // The page itself isn't shown, so isVisible would be false for any box. isVisibleTo asks
    // whether the box would appear along with its page.
    EXPECT_FALSE(document.Cline->isVisibleTo(&document));
}

// Gives the dialog an empty live layer to work on, so a test can count what an action wrote there.
class ObjectDialogActions : public ObjectDialog {
protected:
    void SetUp() override {
        ObjectDialog::SetUp();
        live.SetNumber(2);
        editing.live = &live;
    }
    // Shows the actions page and chooses the action in its list.
    static TGobActions* Choose(QWidget* modal, int code) {
        TGobDlg& frame = *Form(modal).Frame;
        // Looks for the tab by the page number in its data, since the position of the actions page
        // changes with the kind and with live data.
        for (int tab = 0; tab < frame.Tabs->count(); ++tab)
            if (frame.Tabs->tabData(tab).toInt() == GobActionsPage)
                frame.Tabs->setCurrentIndex(tab);
        TGobActions* page = frame.ActionsPage();
        if (!page)
            return nullptr;
        for (int row = 0; row < page->actions->count(); ++row)
            if (page->actions->item(row)->data(Qt::UserRole).toInt() == code)
                page->actions->setCurrentRow(row);
        // If no row matched, the list keeps its earlier selection; this check stops a test from
        // running that action by mistake.
        return page->ChosenNumber() == code ? page : nullptr;
    }

    // Declared before the Tlive that points to it, so that it's destroyed after it.
    TliveLay live;
    Tlive editing;
};

// The result tells what became of the object: mrOk when it was changed in memory, mrAbort when the
// action wrote its outcome to the live layer. A double click closes the dialog just when the
// action led to something, while OK closes it in these rows either way.
TEST_F(ObjectDialogActions, TheChosenActionRunsOnOkOrDoubleClickAndDecidesTheResult) {
    // Two closed triangles parted by a semicolon, so converting the polygon gives one line for
    // each and two written objects.
    const char* twoParts = "0 0, 10 0, 10 10, 0 0; 20 20, 30 20, 30 30, 20 20";
    struct Row {
        const char* label;
        uint8_t kind;
        const char* shape;
        int code;
        bool doubleClick;
        int result;       // after the dialog
        bool stayed;      // still open after the trigger
        int written;      // objects the action wrote to the live drawing
        bool wroteItself; // the object is among them
    };
    // The last row shows why wroteItself is kept apart from the count: three vertices become three
    // points, yet the line itself isn't among them.
    const Row rows[] = {
        {"reversing in memory closes with OK", ObjectLine, "0 0, 5 0, 5 5", 914, false, mrOk, false, 0,
         false},
        {"a double click without a change stays open", ObjectLine, "0 0, 5 0, 5 5", 914, true, mrCancel, true,
         0, false},
        {"convert to line writes both parts once", ObjectPolygon, twoParts, 905, false, mrAbort, false, 2,
         true},
        {"a double click closes once the object changed", ObjectPolygon, twoParts, 905, true, mrAbort, false,
         2, true},
        {"points written beside the object", ObjectLine, "0 0, 5 0, 5 5", 907, false, mrAbort, false, 3,
         false},
    };
    for (const Row& row : rows) {
        // The layer is shared by the rows, so it's emptied to let ObjectCount stand for one row
        // alone.
        live.Clear();
        gobRecPtr object = livetest::MakeObject(row.kind, "A1", row.shape);
        bool chosen = false, stayed = false;
        std::vector<int> pages;
        const int result = Open(
            *object, 0,
            [&](QWidget* modal) {
                pages = Form(modal).Frame->Pages();
                TGobActions* page = Choose(modal, row.code);
                chosen = page != nullptr;
                if (!page)
                    return Form(modal).CancelBut->click();
                if (row.doubleClick)
                    emit page->actions->itemDoubleClicked(page->actions->currentItem());
                else
                    Form(modal).OKbut->click();
                // The trigger has run to its end by now, so a dialog still visible here has really
                // stayed open and must be closed by hand.
                stayed = modal->isVisible();
                if (stayed)
                    Form(modal).CancelBut->click();
            },
            &editing);
        // Without the chosen action the remaining checks would say nothing about the row, so the
        // test stops here.
        ASSERT_TRUE(chosen) << row.label;
        EXPECT_EQ(pages, (std::vector<int>{1, 2, 4})) << row.label;
        EXPECT_EQ(result, row.result) << row.label;
        EXPECT_EQ(stayed, row.stayed) << row.label;
        EXPECT_EQ(live.ObjectCount(), row.written) << row.label;
        EXPECT_EQ(GobDialogMemory.objectWritten, row.wroteItself) << row.label;
    }
}

// This action changes the object's kind while the dialog is open. The frame then has to replace
// its tabs by the single page 6 and hide the buttons, as if a dimension had been opened from the
// start.
TEST_F(ObjectDialogActions, ChainDimensionTurnsTheLineIntoADimensionAndShowsItsStylePage) {
    gobRecPtr line = livetest::MakeObject(ObjectLine, "L1", "0 0, 5 0, 5 5");
    std::vector<int> pages;
    int page = 0;
    // These start as the opposite of what is expected, so the checks fail if the step leaves
    // early.
    bool stayed = false, buttons = true, dimensionPage = false;
    const int result = Open(
        *line, 0,
        [&](QWidget* modal) {
            if (!Choose(modal, 917))
                return Form(modal).CancelBut->click();
            Form(modal).OKbut->click();
            stayed = modal->isVisible();
            pages = Form(modal).Frame->Pages();
            page = Form(modal).Frame->CurrentPage();
            buttons = Form(modal).OKbut->isVisible();
            dimensionPage = Shown<TStyDim>(modal) != nullptr;
            // The buttons are gone by now, so the dialog is closed with a result of the test's
            // choosing.
            Form(modal).done(mrCancel);
        },
        &editing);
    EXPECT_TRUE(stayed);
    EXPECT_EQ(pages, (std::vector<int>{6}));
    EXPECT_EQ(page, GobDimensionPage);
    EXPECT_TRUE(dimensionPage);
    EXPECT_FALSE(buttons);
    // The line stays a dimension in spite of mrCancel, because the action changed the object
    // itself; the live layer got nothing.
    EXPECT_EQ(line->kind, kDimension);
    EXPECT_EQ(result, mrCancel);
    EXPECT_EQ(live.ObjectCount(), 0);
}

} // namespace
