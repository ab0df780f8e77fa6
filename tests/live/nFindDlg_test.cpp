// SPDX-License-Identifier: GPL-3.0-or-later
#include "live/nFindDlg.h"

#include "actions/ActionDispatch.h"
#include "actions/ActionTable.h"
#include "base/bPolyIni.h"
#include "base/nKTdlg.h"
#include "data/nDataRead.h"
#include "data/ndDBF.h"
#include "layout/nValue.h"
#include "live/TliveLay.h"
#include "live/nDlgFind.h"
#include "live/nDlgFind1.h"
#include "live/nFind.h"
#include "platform/InputQuery.h"
#include "tests/live/LiveFixture.h"
#include "tests/support/GermanLocale.h"
#include "tests/support/ModalDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace {

using livetest::MakeObject;

// Follows a search in a live layer from its wording to its result: terms become statement lines,
// the criteria and type dialogs write a step into a script, and the find page asks for a value,
// runs the search and changes the layer's selection. Dialogs block their caller, so a test
// registers the answer first and then makes the call that opens one. What a dialog wrote is read
// back key by key from the script section. The page tests choose a search by its number, since
// rows move when the list is rebuilt.
std::string Value(const std::string& file, const std::string& section, const std::string& key) {
    std::string value;
    IniText(file, section, key, value);
    return value;
}

class FindDialogs : public livetest::LiveTest {
protected:
    // Makes a table without records from a field list, one "name,width,type,decimals" line for
    // each column. The types C, N, L and D are all present because the operators offered depend on
    // them; ID, column 0, serves as the link.
    std::string Table() {
        const std::string list = m_folder.write(
            "fields.txt", "ID,6,C,0\r\nOWNER,10,C,0\r\nCOUNT,5,N,0\r\nOK,1,L,0\r\nWHEN,8,D,0\r\n");
        const std::string table = m_folder.file("links.dbf");
        std::string error;
        EXPECT_GT(WriteDbfHeader(table, list, &error), 0) << error;
        return table;
    }
};

TEST_F(FindDialogs, TermsBecomeStatementLines) {
    // The bracketed operators and "(spatial)" are hints for the reader of the list. A line keeps
    // the name and the first operator, "=" here, while a term without brackets, such as Inside,
    // gets no operator.
    const struct {
        const char* term;
        const char* line;
    } cases[] = {
        {"ID [=]", "ID="},
        {"Style [=,<,>,<=,>=] ", "Style="},
        {"Length  [=,<,>,<=,>=]", "Length="},
        {"Inside  (spatial)", "Inside"},
        {"Distance all  [=,<,>,<=,>=]  (spatial)", "Distance all="},
        {"Data:OWNER [=]", "Data:OWNER="},
    };
    for (const auto& each : cases)
        EXPECT_EQ(StatementLineOfTerm(each.term), each.line) << each.term;
    // Blank lines are dropped and outer spaces trimmed, so three entries give two criteria.
    EXPECT_EQ(JoinStatement({"id=5", "", "area>10 "}), "id=5,area>10") << "one comma, none at either end";
    // The prefix counts in either case, but only at the start of a criterion: "data" as the value
    // of an id does not make it a data search.
    EXPECT_TRUE(StatementFindsData("id=1,DATA:OWNER=x"));
    EXPECT_FALSE(StatementFindsData("id=data"));
}

TEST_F(FindDialogs, DataTermsFollowTheColumnTypesAndSkipTheLink) {
    nDataRead::TdataRead reader;
    ASSERT_TRUE(reader.Open(Table()));
    // Makes ID the link, which leaves it out of the data terms.
    reader.SetKeyColumn(0);
    const std::vector<std::string> terms = FindTerms(&reader);
    // Five terms come before the data terms and twelve after. The table adds four, its five
    // columns less the link; without a reader 5 + 12 = 17 remain.
    ASSERT_EQ(terms.size(), 5u + 4u + 12u);
    EXPECT_EQ(terms[4], "Length  [=,<,>,<=,>=]");
    // Text columns offer only "=", logical ones "=" and "<>", numbers and dates all six
    // comparisons.
    EXPECT_EQ(std::vector<std::string>(terms.begin() + 5, terms.begin() + 9),
              (std::vector<std::string>{"Data:OWNER [=]", "Data:COUNT [=,<,>,<=,>=,<>]", "Data:OK [=,<>]",
                                        "Data:WHEN [=,<,>,<=,>=,<>]"}));
    EXPECT_EQ(terms.back(), "Neighbour all  (spatial)");
    EXPECT_EQ(FindTerms(nullptr).size(), 17u);
}

TEST_F(FindDialogs, OkFollowsTheValidityOfTheStatement) {
    TDlgFind frame(nullptr);
    QPushButton ok;
    // The button belongs to the surrounding dialog, so the frame has to be given one. It is
    // attached after construction, and the check is run by hand to bring its state up to date.
    frame.OKButton = &ok;
    frame.CheckStatement();
    EXPECT_FALSE(ok.isEnabled());
    EXPECT_FALSE(frame.FindTypeList->isEnabled()) << "no lines, no combination";
    frame.AddTerm("ID [=]");
    EXPECT_EQ(frame.CriteriaEdit->toPlainText(), "ID=");
    EXPECT_FALSE(ok.isEnabled()) << "a term without its value";
    EXPECT_TRUE(frame.FindTypeList->isEnabled());
    frame.CriteriaEdit->setPlainText("ID=A1");
    EXPECT_TRUE(ok.isEnabled());
    frame.AddTerm("Inside  (spatial)");
    // The box holds one criterion a line; the statement joins them with commas.
    EXPECT_EQ(frame.Statement(), "ID=A1,Inside");
    EXPECT_FALSE(ok.isEnabled()) << "a spatial term needs a listed file";
    // The file is only named, not created: being listed is enough to make the statement valid.
    frame.AddFile(m_folder.file("parcels.dra"));
    EXPECT_TRUE(ok.isEnabled());
    // The remove button works on the current row, so one is chosen first.
    frame.FileList->setCurrentRow(0);
    frame.RemoveFileBut->click();
    EXPECT_FALSE(ok.isEnabled());
}

TEST_F(FindDialogs, AskFindCriteriaWritesTheStep) {
    nDataRead::TdataRead reader;
    ASSERT_TRUE(reader.Open(Table()));
    reader.SetKeyColumn(0);
    const std::string script = TempFolder() + "script.txt";
    testsupport::WhenModalShows([this](QWidget* modal) {
        auto* dialog = static_cast<TKTdlg*>(modal);
        auto* frame = dynamic_cast<TDlgFind*>(dialog->HostedFrame);
        if (frame == nullptr) {
            ADD_FAILURE() << "the criteria frame is not hosted";
            dialog->CancelBut->click();
            return;
        }
        EXPECT_FALSE(frame->DataSetBut->isVisible()) << "a reader was given";
        EXPECT_FALSE(dialog->OKBut->isEnabled());
        // The line break must reach the script as a comma, and the lower-case "data:" must still
        // mark the step as a data search.
        frame->CriteriaEdit->setPlainText("id=P*\ndata:OWNER=smith");
        frame->AddFile(m_folder.file("a.dra"));
        // Index 3 of the combinations is written as "xor".
        frame->FindTypeList->setCurrentIndex(3);
        dialog->OKBut->click();
    });
    ASSERT_TRUE(AskFindCriteria(&reader, script, "step 1"));
    EXPECT_EQ(Value(script, "step 1", "criteria"), "id=P*,data:OWNER=smith");
    EXPECT_EQ(Value(script, "step 1", "files"), "1");
    EXPECT_EQ(Value(script, "step 1", "file 1"), m_folder.file("a.dra"));
    EXPECT_EQ(Value(script, "step 1", "combination"), "xor");
    EXPECT_EQ(Value(script, "step 1", "data find"), "yes");
    // The file name and the link column come from the reader that was passed in, so the step can
    // open the same table with the same key.
    EXPECT_EQ(Value(script, "step 1", "data file"), reader.FileName);
    EXPECT_EQ(Value(script, "step 1", "data link"), "0");
}

TEST_F(FindDialogs, ObjectTypesBecomeCriteriaCombinedByOr) {
    // The flags stand for polygon, line, point, text and note, in the order of the dialog's boxes.
    // Boxes 1 and 3 below therefore give line and text.
    EXPECT_EQ(ObjectTypeCriteria({true, false, true, false, true}),
              "object type=polygon,object type=point,object type=note");
    EXPECT_EQ(ObjectTypeCriteria({false, false, false, false, false}), "");
    const std::string script = TempFolder() + "script.txt";
    testsupport::WhenModalShows([](QWidget* modal) {
        auto* frame = dynamic_cast<TDlgFind1*>(static_cast<TKTdlg*>(modal)->HostedFrame);
        if (frame == nullptr) {
            ADD_FAILURE() << "the type frame is not hosted";
            static_cast<TKTdlg*>(modal)->CancelBut->click();
            return;
        }
        frame->Boxes[1]->setChecked(true);
        frame->Boxes[3]->setChecked(true);
        static_cast<TKTdlg*>(modal)->OKBut->click();
    });
    ASSERT_TRUE(AskObjectTypes(script, "step 1"));
    EXPECT_EQ(Value(script, "step 1", "criteria"), "object type=line,object type=text");
    EXPECT_EQ(Value(script, "step 1", "combination"), "or");
    // OK with nothing ticked counts as no answer: the call returns false.
    testsupport::WhenModalShows([](QWidget* modal) { static_cast<TKTdlg*>(modal)->OKBut->click(); });
    EXPECT_FALSE(AskObjectTypes(TempFolder() + "none.txt", "step 1")) << "no box checked";
}

// Builds entries as they stand in a selection, marked selected and with the position as id.
ThitList Records(const std::vector<int32_t>& positions) {
    ThitList list;
    for (const int32_t position : positions) {
        ThitRec entry;
        entry.position = position;
        entry.id = std::to_string(position);
        entry.selected = 1;
        list.push_back(entry);
    }
    return list;
}

// Keeps the order of the list, so comparisons check the order as well as the content.
std::vector<int32_t> Positions(const ThitList& list) {
    std::vector<int32_t> positions;
    for (const ThitRec& entry : list)
        positions.push_back(entry.position);
    return positions;
}

TEST_F(FindDialogs, ModesReplaceAddRemoveOrKeepTheOverlap) {
    // The selection is 10, 20, 30 in each case. Mode 0 replaces it, and mode 1 adds without
    // doubling: finding 20 changes nothing. Mode 2 removes, so finding 20 and 40 leaves 10 and 30,
    // and 40 is ignored. Mode 3 keeps the overlap in the order found: 40, 30, 20 gives 30, 20. An
    // empty find in mode 3 empties the selection.
    const struct {
        int mode;
        std::vector<int32_t> found;
        std::vector<int32_t> expected;
    } cases[] = {
        {0, {30, 40}, {30, 40}}, {1, {30, 40}, {10, 20, 30, 40}}, {1, {20}, {10, 20, 30}},
        {2, {20, 40}, {10, 30}}, {3, {40, 30, 20}, {30, 20}},     {3, {}, {}},
    };
    for (const auto& each : cases) {
        ThitList selection = Records({10, 20, 30});
        // The engine's hit records come unselected.
        ThitList found = Records(each.found);
        for (ThitRec& entry : found)
            entry.selected = 0;
        ApplyFindMode(selection, found, each.mode);
        EXPECT_EQ(Positions(selection), each.expected) << "mode " << each.mode;
        // Hits taken over from the search arrive with selected at 0 and must be marked on the way
        // in.
        for (const ThitRec& entry : selection)
            EXPECT_EQ(entry.selected, 1) << "mode " << each.mode;
    }
}

TEST_F(FindDialogs, CriteriaOfTheSearches) {
    EXPECT_EQ(FindSearchCriterion(100, "", 0), "all");
    // Text is put into lower case.
    EXPECT_EQ(FindSearchCriterion(0, "Ab12", 0), "id=ab12");
    EXPECT_EQ(FindSearchCriterion(1, "Main St", 0), "name=main st");
    // Numbers carry six decimals, and the limit itself is included.
    EXPECT_EQ(FindSearchCriterion(2, "", 1.5), "area>=1.500000");
    EXPECT_EQ(FindSearchCriterion(23, "", 250), "distance<=250.000000");
    EXPECT_EQ(FindSearchCriterion(24, "", 0), "on");
    // The criteria go into a script that is read back with a point, whatever the locale.
    testsupport::GermanLocale german;
    EXPECT_EQ(FindSearchCriterion(2, "", 1.5), "area>=1.500000");
}

class FindPage : public FindDialogs {
protected:
    void SetUp() override {
        FindDialogs::SetUp();
        live.SetNumber(6);
        // The three points share one place and differ only in id, so "a*" finds two of them and a
        // distance search from any of them finds all three.
        for (const char* id : {"A1", "A2", "B1"}) {
            gobRecPtr object = MakeObject(ObjectPoint, id, "1 1");
            live.AddObject(object.get());
        }
        // Widgets need the application that the fixture's set-up makes.
        page = std::make_unique<TFindDlg>();
        button = std::make_unique<QPushButton>();
        // Attached before Bind, so the page has a button whose state it can set.
        page->findButton = button.get();
        page->Bind(&live);
    }
    // Finds the row by the search number kept in the item's user data. A number that is not in the
    // list leaves the current row as it was.
    void Choose(int number) {
        for (int i = 0; i < page->criteria->count(); ++i)
            if (page->criteria->item(i)->data(Qt::UserRole).toInt() == number)
                page->criteria->setCurrentRow(i);
    }
    std::vector<std::string> SelectedIds() const {
        std::vector<std::string> ids;
        for (const ThitRec& entry : live.selection)
            ids.push_back(entry.id);
        return ids;
    }

    // The page is bound to this layer by pointer; declared first, the layer outlives it.
    TliveLay live;
    std::unique_ptr<TFindDlg> page;
    std::unique_ptr<QPushButton> button;
};

TEST_F(FindPage, TheListGrowsWithASelection) {
    EXPECT_EQ(page->criteria->count(), 7);
    EXPECT_FALSE(page->ComboBox2->isEnabled());
    EXPECT_FALSE(button->isEnabled()) << "no search chosen";
    Choose(100);
    EXPECT_TRUE(button->isEnabled());
    ASSERT_TRUE(page->RunSearch());
    EXPECT_EQ(SelectedIds(), (std::vector<std::string>{"A1", "A2", "B1"}));
    // Five searches, 12 less 7, appear once something is selected.
    EXPECT_EQ(page->criteria->count(), 12);
    EXPECT_TRUE(page->ComboBox2->isEnabled());
    // A search has to be chosen again before the next run.
    EXPECT_EQ(page->criteria->currentRow(), -1) << "rebuilt with no choice";
}

TEST_F(FindPage, IdSearchThinsTheSelectionByTheMode) {
    Choose(100);
    ASSERT_TRUE(page->RunSearch());
    // Index 2 removes the hits: A1 and A2 match "a*" and go, B1 stays. The box is disabled without
    // a selection, which is why everything is selected first.
    page->ComboBox2->setCurrentIndex(2);
    Choose(0);
    // Set before the run, which would otherwise wait for someone to type.
    platform::SetNextInputAnswer("a*");
    ASSERT_TRUE(page->RunSearch());
    EXPECT_EQ(SelectedIds(), (std::vector<std::string>{"B1"}));
    EXPECT_EQ(page->lastText, "a*");
}

TEST_F(FindPage, SelectionSearchesNeedASelection) {
    Choose(100);
    ASSERT_TRUE(page->RunSearch());
    // This search starts from selected lines, and the selection holds only points. It must be
    // refused with a message and without touching the selection.
    Choose(24);
    platform::ClearRecordedMessages();
    EXPECT_FALSE(page->RunSearch());
    ASSERT_EQ(platform::RecordedMessages().size(), 1u);
    EXPECT_EQ(platform::RecordedMessages()[0].request.text, "No line objects have been selected");
    EXPECT_EQ(live.selection.size(), 3u) << "nothing changed";
}

// Answers the next modal dialog: its hosted frame, when it is a `Frame`, gets `answer`, then OK
// (or Cancel when `answer` says false).
template <typename Frame, typename Answer> void AnswerNextDialog(Answer answer) {
    // The answer is captured by value, because this function returns before the dialog shows.
    // Whatever the answer itself refers to must live until the dialog has closed.
    testsupport::WhenModalShows([answer](QWidget* modal) {
        auto* dialog = static_cast<TKTdlg*>(modal);
        auto* frame = dynamic_cast<Frame*>(dialog->HostedFrame);
        if (frame == nullptr) {
            ADD_FAILURE() << "an unexpected dialog: " << modal->windowTitle().toStdString();
            dialog->CancelBut->click();
            return;
        }
        (answer(*frame, *dialog) ? dialog->OKBut : dialog->CancelBut)->click();
    });
}

// Within a distance of the selection: the distance is asked with the map's scale bar under it;
// Cancel runs nothing.
TEST_F(FindPage, TheDistanceSearchAsksWithTheScaleBar) {
    Choose(100);
    ASSERT_TRUE(page->RunSearch());
    Choose(23);
    AnswerNextDialog<TValue>([](TValue&, TKTdlg&) { return false; });
    EXPECT_FALSE(page->RunSearch());
    EXPECT_EQ(live.selection.size(), 3u) << "nothing changed";

    std::string caption;
    bool withBar = false;
    AnswerNextDialog<TValue>([&](TValue& frame, TKTdlg& dialog) {
        caption = dialog.windowTitle().toStdString() + ": " + frame.Label1->text().toStdString();
        withBar = frame.Image1 != nullptr;
        // TextOf writes 5 the way the box itself shows it, so the test need not know the format.
        frame.Edit1->setText(QString::fromStdString(frame.TextOf(5)));
        return true;
    });
    Choose(23);
    ASSERT_TRUE(page->RunSearch());
    EXPECT_EQ(caption, "Distance from selected objects: Distance");
    EXPECT_TRUE(withBar);
    // The number has been through text and back, hence the tolerance.
    EXPECT_NEAR(page->lastNumber, 5, 1e-6);
    // The points coincide, so each lies at distance 0, well within 5, and the selection comes out
    // the same.
    EXPECT_EQ(SelectedIds(), (std::vector<std::string>{"A1", "A2", "B1"}));
}

TEST_F(FindPage, SearchesAskTheirCriteriaAndRunTheFindAction) {
    // Closed squares of area 4 and 100. The limit of 50 used below falls between them, so either
    // area search finds exactly one.
    for (const auto& [id, corners] :
         {std::pair{"Q1", "0 0, 2 0, 2 2, 0 2, 0 0"}, std::pair{"Q2", "0 0, 10 0, 10 10, 0 10, 0 0"}}) {
        gobRecPtr polygon = MakeObject(ObjectPolygon, id, corners);
        live.AddObject(polygon.get());
    }

    // By type: the boxes become the step's criteria, and the run's report the selection.
    Choose(5);
    AnswerNextDialog<TDlgFind1>([](TDlgFind1& frame, TKTdlg&) {
        frame.Boxes[0]->setChecked(true);
        return true;
    });
    ASSERT_TRUE(page->RunSearch());
    EXPECT_EQ(SelectedIds(), (std::vector<std::string>{"Q1", "Q2"}));
    EXPECT_FALSE(FileIsThere(TempFolder() + "hits.txt")) << "the report goes once read";

    // By area, within the selection: the area is asked, and kept for the next question.
    page->ComboBox1->setCurrentIndex(1);
    Choose(3);
    std::string caption;
    AnswerNextDialog<TValue>([&caption](TValue& frame, TKTdlg& dialog) {
        caption = dialog.windowTitle().toStdString();
        frame.Edit1->setText(QString::fromStdString(frame.TextOf(50)));
        return true;
    });
    ASSERT_TRUE(page->RunSearch());
    EXPECT_EQ(caption, "Polygons smaller than...");
    EXPECT_EQ(SelectedIds(), (std::vector<std::string>{"Q1"}));
    EXPECT_NEAR(page->lastNumber, 50, 1e-6);

    // Back to the whole layer. Q2 left the selection in the last search and could not be found
    // within it.
    page->ComboBox1->setCurrentIndex(0);
    Choose(2);
    bool startsAtTheLastArea = false;
    AnswerNextDialog<TValue>([&startsAtTheLastArea](TValue& frame, TKTdlg&) {
        // The box must open with the area entered before. It is accepted unchanged, so 50 is now
        // the lower limit and only Q2, with 100, passes.
        startsAtTheLastArea = frame.Edit1->text().toStdString() == frame.TextOf(50);
        return true;
    });
    ASSERT_TRUE(page->RunSearch());
    EXPECT_TRUE(startsAtTheLastArea);
    EXPECT_EQ(SelectedIds(), (std::vector<std::string>{"Q2"}));

    // By criteria: the statement goes to the step; the live table's reader is offered.
    Choose(3610);
    AnswerNextDialog<TDlgFind>([](TDlgFind& frame, TKTdlg&) {
        frame.CriteriaEdit->setPlainText("id=A*");
        return true;
    });
    ASSERT_TRUE(page->RunSearch());
    EXPECT_EQ(SelectedIds(), (std::vector<std::string>{"A1", "A2"}));

    // A cancelled question, or a run that finds nothing, ends the search with the selection kept.
    Choose(3610);
    AnswerNextDialog<TDlgFind>([](TDlgFind& frame, TKTdlg&) {
        frame.CriteriaEdit->setPlainText("id=B*");
        // Cancelled with a statement that would have found B1, so a search that ran all the same
        // would show in the selection.
        return false;
    });
    EXPECT_FALSE(page->RunSearch());
    Choose(3610);
    AnswerNextDialog<TDlgFind>([](TDlgFind& frame, TKTdlg&) {
        // A valid statement, so OK is enabled and the search does run, but no object has this id.
        frame.CriteriaEdit->setPlainText("id=none");
        return true;
    });
    EXPECT_FALSE(page->RunSearch());
    EXPECT_EQ(SelectedIds(), (std::vector<std::string>{"A1", "A2"}));
}

} // namespace
