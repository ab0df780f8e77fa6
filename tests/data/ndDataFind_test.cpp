// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/ndDataFind.h"

#include "base/NumberFormat.h"
#include "base/nKTdlg.h"
#include "data/nDataRead.h"
#include "tests/data/TableEditorFixture.h"
#include "tests/support/ModalDialog.h"

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

using testsupport::TableEditorTest;

// Fills the text and the number form of each value together, so that one helper serves the text
// and the number conditions alike. A text that is no number gives 0: Values("alpha") has "alpha"
// as its first text and 0 as a.
TFindValues Values(const std::string& first, const std::string& second = "") {
    TFindValues values;
    values.first = first;
    values.second = second;
    values.a = static_cast<double>(NumberOrZero(first));
    values.b = static_cast<double>(NumberOrZero(second));
    return values;
}

// The second date matters only to the two between conditions, so the others leave it at 0.
TFindValues Dates(TDateTime first, TDateTime second = 0) {
    TFindValues values;
    values.firstDate = first;
    values.secondDate = second;
    return values;
}

// Checks the matching rule by itself, without a table or a dialog: a condition code, the field as
// the table stores it and the search values go in, and yes or no comes out.
TEST(FindCondition, MatchesByCodeAsTheConditionListSays) {
    const TDateTime jan5 = EncodeDate(2024, 1, 5);
    const TDateTime jan9 = EncodeDate(2024, 1, 9);
    struct Row {
        const char* label;
        int code;
        const char* field;
        TFindValues values;
        bool expected;
    };
    // Codes come in groups: 1 to 4 for text, 10 to 18 for numbers, 31 to 37 for dates and 40 to 41
    // for flags. Code 20 falls between the groups and matches nothing. In "abab" the first "ab" is
    // at position 0 and does not reach the end, so "ends with" fails although the text does end in
    // "ab". Dates are compared from their stored form, year, month and day in eight digits, which
    // is why "20231332" can be rejected as no real day.
    const Row rows[] = {
        {"text equal, any case", 1, "Alpha", Values("alpha"), true},
        {"text equal needs the whole text", 1, "Alphabet", Values("alpha"), false},
        {"empty search equals only an empty field", 1, "", Values(""), true},
        {"starts with", 2, "Alphabet", Values("alp"), true},
        {"starts with, not inside", 2, "the alp", Values("alp"), false},
        {"empty search starts nothing", 2, "abc", Values(""), false},
        {"ends with", 3, "cab", Values("ab"), true},
        {"ends with tries the first occurrence only", 3, "abab", Values("ab"), false},
        {"ends with, longer search", 3, "b", Values("ab"), false},
        {"contains", 4, "xAbx", Values("ab"), true},
        {"empty search contains nothing", 4, "abc", Values(""), false},
        {"number equal", 10, "7", Values("7.0"), true},
        {"greater", 11, "7", Values("7"), false},
        {"greater or equal", 12, "7", Values("7"), true},
        {"less", 13, "-3", Values("0"), true},
        {"less or equal", 14, "0", Values("0"), true},
        {"A <= x < B includes A", 15, "2", Values("2", "5"), true},
        {"A <= x < B excludes B", 15, "5", Values("2", "5"), false},
        {"A < x < B excludes A", 16, "2", Values("2", "5"), false},
        {"A < x <= B includes B", 17, "5", Values("2", "5"), true},
        {"A <= x <= B includes both", 18, "2", Values("2", "5"), true},
        {"a field that is no number counts as 0", 10, "abc", Values("0"), true},
        {"date equal", 31, "20240105", Dates(jan5), true},
        {"date earlier", 32, "20240104", Dates(jan5), true},
        {"date earlier or equal", 33, "20240105", Dates(jan5), true},
        {"date later", 34, "20240105", Dates(jan5), false},
        {"date later or equal", 35, "20240105", Dates(jan5), true},
        {"between excludes the first date", 36, "20240105", Dates(jan5, jan9), false},
        {"between excludes the second date", 36, "20240109", Dates(jan5, jan9), false},
        {"between inside", 36, "20240107", Dates(jan5, jan9), true},
        {"between or on includes both", 37, "20240109", Dates(jan5, jan9), true},
        {"an empty date meets nothing", 32, "", Dates(jan5), false},
        {"a date off the calendar meets nothing", 32, "20231332", Dates(jan5), false},
        {"true by the letter Y", 40, "Y", Values(""), true},
        {"T is not Yes", 40, "T", Values(""), false},
        {"false by the letter N", 41, "N", Values(""), true},
        {"F is not No", 41, "F", Values(""), false},
        {"unknown code", 20, "1", Values("1"), false},
    };
    // EXPECT goes on after a mismatch, so one run reports each failing row by its label.
    for (const Row& row : rows)
        EXPECT_EQ(FindConditionMatches(row.code, row.field, row.values), row.expected) << row.label;
}

// Puts a find object on the open table. The expected lists hold record numbers counted from 0:
// Alpha 0, beta 1, Gamma 2, alpha 3 and Delta 4.
class FoundSet : public TableEditorTest {
protected:
    void SetUp() override {
        TableEditorTest::SetUp();
        ASSERT_TRUE(reader.Open(MakePlaces()));
        find.SetReader(&reader);
    }
    // Runs a search on the column for the condition and first value, as the dialog's OK does.
    void SearchFor(int column, int code, const std::string& first, const std::string& second = "") {
        find.SearchColumn = column;
        // Has to come before SelectCondition, because setting the kind refills the list and goes
        // back to the first condition of that kind.
        find.SetColumnKind(reader.ColumnKind(column));
        find.SelectCondition(code);
        find.Edit1->setText(QString::fromStdString(first));
        find.Edit2->setText(QString::fromStdString(second));
        find.KeepFoundSet();
        find.Search();
    }
    nDataRead::TdataRead reader;
    TDataFind find;
};

// Follows the row order through its states: no find, a find, a narrowed find, an empty result and
// a clear. Whoever walks the rows takes RowCount and RecordOf and need not know which state holds.
TEST_F(FoundSet, RowsAreAllRecordsUntilAFindAndTheFoundListAfter) {
    EXPECT_FALSE(find.FoundSetActive());
    EXPECT_EQ(find.RowCount(), 5);
    EXPECT_EQ(find.RecordOf(3), 3);
    // The counts are 3, 12, 7, -3 and 20.
    EXPECT_DOUBLE_EQ(find.SumColumn(1), 39);
    EXPECT_DOUBLE_EQ(find.SumColumn(0), 0) << "texts that are no numbers add 0";

    SearchFor(1, 12, "7");
    EXPECT_EQ(find.FoundList(), (std::vector<int32_t>{1, 2, 4}));
    EXPECT_EQ(find.RowCount(), 3);
    // RecordOf turns a position in the found list into a record number: position 1 of {1, 2, 4} is
    // record 2.
    EXPECT_EQ(find.RecordOf(1), 2);
    // 12 + 7 + 20 is again 39, since the two records left out hold 3 and -3 and cancel out. Only
    // the list above tells this sum from that of the whole table.
    EXPECT_DOUBLE_EQ(find.SumColumn(1), 39);
    // A second search narrows the first result.
    SearchFor(1, 13, "15");
    // Of the three records found before, Delta with 20 is not less than 15. Records 0 and 3 also
    // have counts below 15 but stay out, because only the earlier result is searched.
    EXPECT_EQ(find.FoundList(), (std::vector<int32_t>{1, 2}));
    // 0.5 for beta plus 1234.75 for Gamma.
    EXPECT_DOUBLE_EQ(find.SumColumn(2), 1235.25);

    SearchFor(0, 1, "nobody");
    // Being active does not depend on the length of the list. If it did, a search without a match
    // would suddenly show the whole table.
    EXPECT_TRUE(find.FoundSetActive()) << "an empty result still is the row order";
    EXPECT_EQ(find.RowCount(), 0);
    EXPECT_DOUBLE_EQ(find.SumColumn(1), 0);
    // With the list empty the next search covers the whole table again; text compares
    // without regard to case.
    SearchFor(0, 1, "ALPHA");
    // Neither record was in the list {1, 2} before the failed search, so finding them shows the
    // start from the whole table.
    EXPECT_EQ(find.FoundList(), (std::vector<int32_t>{0, 3}));

    find.Clear();
    EXPECT_FALSE(find.FoundSetActive());
    EXPECT_EQ(find.RowCount(), 5);
}

TEST_F(FoundSet, DatesAndFlagsAreSearchedByTheirStoredForm) {
    find.SearchColumn = 3;
    find.SetColumnKind(9);
    find.SelectCondition(37);
    // Dates are taken from the date pickers and not from the text boxes, so the steps of SearchFor
    // are written out here.
    find.DatePick->setDate(QDate(2024, 1, 1));
    find.DatePick2->setDate(QDate(2024, 1, 6));
    find.KeepFoundSet();
    find.Search();
    EXPECT_EQ(find.FoundList(), (std::vector<int32_t>{0, 4}));
    // Without this the flag search would look only at records 0 and 4, which both hold Yes, and
    // find nothing.
    find.Clear();
    SearchFor(4, 41, "");
    EXPECT_EQ(find.FoundList(), (std::vector<int32_t>{1, 3}));
}

TEST_F(FoundSet, AddRecordOfAppendsEachFindOfTheKeyColumn) {
    find.AddRecordOf("nobody");
    EXPECT_FALSE(find.FoundSetActive()) << "a text that matches nothing changes nothing";
    find.AddRecordOf("Gamma");
    // The same key again is appended again, so the list may name a record twice; nothing removes
    // duplicates.
    find.AddRecordOf("Gamma");
    find.AddRecordOf("delta");
    EXPECT_TRUE(find.FoundSetActive());
    EXPECT_EQ(find.FoundList(), (std::vector<int32_t>{2, 2, 4}));
    // Takes a position in the list, not a record number: the first 2 goes and the second one
    // stays.
    find.RemoveAt(0);
    EXPECT_EQ(find.FoundList(), (std::vector<int32_t>{2, 4}));
}

// One find object passes through the kinds in turn, so the list, the labels and the boxes must be
// set anew each time with nothing left over from the kind before.
TEST_F(FoundSet, ConditionListAndValueBoxesFollowTheColumnKind) {
    struct Row {
        int kind;
        const char* title;
        int items;
        int firstCode;
    };
    // The item counts are those of the code groups: 4 texts, 9 numbers from 10 to 18, 7 dates from
    // 31 to 37 and 2 flags. Kinds 3 and 6 share the numeric list.
    for (const Row& row :
         {Row{1, "Text field", 4, 1}, Row{3, "Numeric field", 9, 10}, Row{6, "Numeric field", 9, 10},
          Row{9, "Date field", 7, 31}, Row{5, "Boolean (logical) field", 2, 40}}) {
        find.SetColumnKind(row.kind);
        EXPECT_EQ(find.Label3->text().toStdString(), row.title);
        EXPECT_EQ(find.options->count(), row.items);
        // The first condition is selected at once, so a search has a valid code even if the user
        // picks none.
        EXPECT_EQ(find.Condition(), row.firstCode);
    }
    find.SetColumnKind(3);
    // A range needs both boxes; the single comparison selected next must hide the second one
    // again.
    find.SelectCondition(15);
    EXPECT_EQ(find.Label1->text().toStdString(), "A =");
    EXPECT_FALSE(find.Edit2->isHidden());
    find.SelectCondition(11);
    EXPECT_EQ(find.Label1->text().toStdString(), "Number greater than");
    EXPECT_TRUE(find.Edit2->isHidden());
    find.SetColumnKind(9);
    find.SelectCondition(36);
    EXPECT_EQ(find.Label1->text().toStdString(), "After");
    EXPECT_EQ(find.Label2->text().toStdString(), "Before");
    // For dates the pickers take the place of the text boxes.
    EXPECT_TRUE(find.Edit1->isHidden());
    EXPECT_FALSE(find.DatePick2->isHidden());
    find.SetColumnKind(5);
    // Yes and No need no value to compare with, so there is nothing to label.
    EXPECT_TRUE(find.Label1->isHidden());
}

// Runs the dialog four times on the same object, and each run starts from the found set the one
// before it left: OK with a condition, Cancel, a clear followed by a new condition, and Find all.
TEST_F(FoundSet, FindDialogKeepsClearsOrLeavesTheFoundSet) {
    std::string caption;
    bool buttonsEnabled = true;
    testsupport::WhenModalShows([&](QWidget* modal) {
        auto* dialog = dynamic_cast<TKTdlg*>(modal);
        caption = dialog->windowTitle().toStdString();
        buttonsEnabled = find.Button1->isEnabled() || find.Button2->isEnabled();
        find.SelectCondition(11);
        find.Edit1->setText("5");
        dialog->OKBut->click();
    });
    ASSERT_TRUE(find.RunFindDialog(1, "Arial"));
    EXPECT_EQ(caption, "Find on \"COUNT\"");
    EXPECT_FALSE(buttonsEnabled) << "nothing to clear before a find";
    EXPECT_TRUE(find.FoundSetActive());
    // OK makes the find active but the caller still has to run the search; the list is checked
    // only after this call.
    find.Search();
    EXPECT_EQ(find.FoundList(), (std::vector<int32_t>{1, 2, 4}));
    // The find object is a member of the fixture. If it stayed a child of the dialog, Qt would
    // delete it together with the dialog.
    EXPECT_EQ(find.parentWidget(), nullptr) << "given back to its owner";

    testsupport::WhenModalShows([&](QWidget* modal) {
        buttonsEnabled = find.Button2->isEnabled();
        EXPECT_TRUE(find.Edit1->text().isEmpty()) << "the boxes are emptied";
        static_cast<TKTdlg*>(modal)->CancelBut->click();
    });
    EXPECT_FALSE(find.RunFindDialog(1, ""));
    // After a find there is something to clear, so the button is now enabled.
    EXPECT_TRUE(buttonsEnabled);
    EXPECT_EQ(find.FoundList().size(), 3u) << "Cancel changes nothing";

    testsupport::WhenModalShows([&](QWidget* modal) {
        // This button clears the found set and leaves the dialog open, so a new condition can be
        // entered in the same run.
        find.Button2->click();
        buttonsEnabled = find.Button1->isEnabled() || find.Button2->isEnabled();
        find.SelectCondition(13);
        find.Edit1->setText("5");
        static_cast<TKTdlg*>(modal)->OKBut->click();
    });
    EXPECT_TRUE(find.RunFindDialog(1, ""));
    EXPECT_FALSE(buttonsEnabled) << "Clear previous find disables both buttons";
    find.Search();
    // Counts below 5 are 3 and -3, in records 0 and 3. Within the old list, with 12, 7 and 20,
    // nothing would have matched.
    EXPECT_EQ(find.FoundList(), (std::vector<int32_t>{0, 3}))
        << "after the clear, the whole table is searched";

    // The handler clicks neither OK nor Cancel: Find all closes the dialog itself and counts as
    // accepted.
    testsupport::WhenModalShows([&](QWidget*) { find.Button1->click(); });
    EXPECT_TRUE(find.RunFindDialog(1, ""));
    EXPECT_FALSE(find.FoundSetActive()) << "Find all shows every record";
}

} // namespace
