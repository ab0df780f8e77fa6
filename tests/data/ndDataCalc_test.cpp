// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/ndDataCalc.h"

#include "base/NumberFormat.h"
#include "data/nDataRead.h"
#include "data/ndDataFind.h"
#include "data/ndDataStat.h"
#include "styles/nEmf.h"
#include "tests/data/TableEditorFixture.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <sstream>

namespace {

// Ties the column page to an open five-record table and to a find object, so the tests can build a
// found set first and then watch which rows the page's tools write. The reader is declared first
// and so destroyed last, which keeps the pointers given to the other two valid for as long as they
// live.
class ColumnPage : public testsupport::TableEditorTest {
protected:
    // A failed ASSERT here ends the setup, and googletest then skips the test body, so the bodies
    // may take an open reader for granted.
    void SetUp() override {
        TableEditorTest::SetUp();
        ASSERT_TRUE(reader.Open(MakePlaces()));
        find.SetReader(&reader);
        page.SetFind(&find);
        page.SetReader(&reader);
    }
    nDataRead::TdataRead reader;
    TDataFind find;
    TDataCalc page;
};

// Gamma is record 2 and beta record 1. Record 0 stays out of the found set and serves as the
// control that must keep its 3.
TEST_F(ColumnPage, FormulaOverTheFoundRowsWritesTypedResults) {
    find.AddRecordOf("Gamma");
    find.AddRecordOf("beta");
    page.SetColumn(1);
    // The lower-case name must still resolve to the column COUNT.
    page.Formula->setText("count * 2 + 1");
    ASSERT_TRUE(page.FormulaValid()) << page.Label5->text().toStdString();
    EXPECT_TRUE(page.Button2->isEnabled());
    page.Button2Click();
    // Gamma holds 7: the evaluator adds 2 + 1 first and multiplies after, giving 21, where
    // ordinary precedence would give 15. In the same way beta's 12 becomes 36 and not 25.
    EXPECT_EQ(reader.GetInteger(1, 2), 7 * (2 + 1)) << "right to left, as the evaluator reads";
    EXPECT_EQ(reader.GetInteger(1, 1), 12 * 3);
    EXPECT_EQ(reader.GetInteger(1, 0), 3) << "rows outside the found set keep their value";

    page.SetColumn(5);
    page.Formula->setText("NAME + \"!\"");
    ASSERT_TRUE(page.FormulaValid()) << page.Label5->text().toStdString();
    page.Button2Click();
    // Six characters, exactly the width at which this column cuts longer texts.
    EXPECT_EQ(Text(reader, 5, 2), "Gamma!");
    page.SetColumn(2);
    // Gamma's area is 1234.75, half of it is 617.375, and two decimals make that 617.38. The click
    // follows the text directly, with no FormulaValid call between them.
    page.Formula->setText("AREA / 2");
    page.Button2Click();
    EXPECT_DOUBLE_EQ(reader.GetReal(2, 2), 617.38) << "rounded to the column's decimals";
}

// Both kinds of invalid formula return false, but only the unknown name HEIGHT leaves a message;
// an empty formula leaves the label blank.
TEST_F(ColumnPage, UnknownNamesAndEmptyFormulasAreInvalid) {
    page.SetColumn(1);
    page.Formula->setText("COUNT + HEIGHT");
    EXPECT_FALSE(page.FormulaValid());
    EXPECT_FALSE(page.Button2->isEnabled());
    EXPECT_FALSE(page.Label5->text().isEmpty());
    page.Formula->setText("");
    EXPECT_FALSE(page.FormulaValid());
    EXPECT_TRUE(page.Label5->text().isEmpty());
    // Field and operator clicks insert their texts at the caret.
    page.FieldListClick(2);
    // Counted back from the end of the list, because the number of entries before it depends on
    // the column's kind.
    page.OpListClick(page.OpList->count() - 5); // "sqrt()"
    EXPECT_EQ(page.Formula->text().toStdString(), "AREAsqrt()");
    // The caret stands between the brackets, ready for the argument: 4 characters of AREA plus 5
    // of "sqrt(".
    EXPECT_EQ(page.Formula->cursorPosition(), 9);
    EXPECT_EQ(TDataCalc::InsertFieldName("my field"), "MY_FIELD");
}

// The same page goes from a date to a flag to an integer column, so each SetColumn has to refill
// the list. Appending would give 2, 22 and 33 entries instead of 2, 20 and 11.
TEST_F(ColumnPage, OperatorListFollowsTheColumnKind) {
    page.SetColumn(3);
    EXPECT_EQ(page.OpList->count(), 2);
    page.SetColumn(4);
    EXPECT_EQ(page.OpList->count(), 5 + 9 + 6);
    page.SetColumn(1);
    EXPECT_EQ(page.OpList->count(), 5 + 6);
    // The caption counts columns from 1, while SetColumn counts from 0.
    EXPECT_EQ(page.Label1->text().toStdString(), "Column 2: COUNT: integer");
}

// The found set is Delta (record 4) and then Alpha (record 0), so the numbering runs against the
// record order: 10 goes to record 4 and 11 to record 0.
TEST_F(ColumnPage, SerialNumbersAndSetAllFollowTheRowOrder) {
    find.AddRecordOf("Delta");
    find.AddRecordOf("Alpha");
    page.SetColumn(1);
    page.Edit2->setText("10");
    page.Button1Click();
    EXPECT_EQ(reader.GetInteger(1, 4), 10);
    EXPECT_EQ(reader.GetInteger(1, 0), 11);
    EXPECT_EQ(reader.GetInteger(1, 1), 12) << "not in the found set";
    // A start that is no number counts as 0. The serial numbers overwrite the names, yet the found
    // set still points at records 4 and 0 in the steps below.
    page.Edit2->setText("ten");
    page.SetColumn(0);
    page.Button1Click();
    EXPECT_EQ(Text(reader, 0, 4), "0");
    EXPECT_EQ(Text(reader, 0, 0), "1");

    page.SetColumn(4);
    // No choice is preselected. Records 4 and 0 both hold Yes at first, so the No read back after
    // the click shows that a write took place.
    EXPECT_EQ(page.YesNoBox->currentIndex(), -1);
    page.Button3Click();
    EXPECT_FALSE(reader.GetBoolean(4, 4)) << "nothing chosen writes No";
    page.YesNoBox->setCurrentIndex(0);
    page.Button3Click();
    EXPECT_TRUE(reader.GetBoolean(4, 0));
    page.SetColumn(1);
    page.Edit1->setText("1,234");
    page.Button3Click();
    EXPECT_EQ(reader.GetInteger(1, 4), 1234) << "thousands separators ignored";
    page.SetColumn(2);
    page.Edit1->setText("2.5");
    page.Button3Click();
    EXPECT_DOUBLE_EQ(reader.GetReal(2, 0), 2.5);
    // Record 1 is outside the found set and keeps its area.
    EXPECT_DOUBLE_EQ(reader.GetReal(2, 1), 0.5);
}

// With no found set the lookup covers the whole table. Keys compare without regard to case:
// "gamma" serves Gamma, and "Alpha" serves records 0 and 3, which makes three rows written.
TEST_F(ColumnPage, ValuesComeFromAnotherTableByKey) {
    const std::string other = MakeTable("owners.dbf", "PLACE,10,C,0\nOWNER,12,C,0\n");
    nDataRead::TdataRead owners;
    ASSERT_TRUE(owners.Open(other));
    for (const auto& [place, owner] : {std::pair{"gamma", "Mrs Grey"}, std::pair{"Alpha", "Mr Ash"}}) {
        const int32_t record = owners.AppendRecord();
        owners.SetText(0, record, place);
        owners.SetText(1, record, owner);
    }
    EXPECT_EQ(SetColumnFromTable(reader, find, 5, owners, 0, 1), 3) << "Alpha, Gamma and alpha match";
    // "Mrs Grey" has eight characters and the column holds six; "Mr Ash" just fits.
    EXPECT_EQ(Text(reader, 5, 2), "Mrs Gr") << "cut to the column";
    EXPECT_EQ(Text(reader, 5, 0), "Mr Ash");
    EXPECT_EQ(Text(reader, 5, 1), "B2") << "no match keeps the value";
}

// Gets reference figures from an independent program. It returns false when the program is not
// found, runs longer than 30 seconds or exits with an error, and output is then left untouched.
bool RunDatamash(const std::vector<double>& values, std::string& output) {
    const QString program = QStandardPaths::findExecutable("datamash");
    if (program.isEmpty())
        return false;
    QProcess process;
    process.start(program, {"mean", "1", "sstdev", "1", "min", "1", "max", "1"});
    std::ostringstream text;
    for (double value : values)
        text << FormatFixed(value, 6) << "\n";
    process.write(QByteArray::fromStdString(text.str()));
    // The program reports its figures only after the end of its input, so without this the wait
    // would run into its time limit.
    process.closeWriteChannel();
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return false;
    output = process.readAllStandardOutput().toStdString();
    return true;
}

TEST_F(ColumnPage, NumberStatisticsMatchDatamashAndIgnoreTheFoundSet) {
    find.AddRecordOf("beta");
    TColumnStatistics statistics = ColumnStatistics(reader, 2);
    // Five values in ascending order, although the found set holds one record: the statistics read
    // the whole table.
    EXPECT_EQ(statistics.values, (std::vector<double>{0.5, 1, 3.25, 10, 1234.75}));
    std::string output;
    // GTEST_SKIP returns from the test, so the checks of the statistics page below also run only
    // where the program gave figures.
    if (!RunDatamash(statistics.values, output))
        GTEST_SKIP() << "datamash is not installed";
    std::istringstream fields(output);
    double mean = 0, deviation = 0, minimum = 0, maximum = 0;
    fields >> mean >> deviation >> minimum >> maximum;
    // The mean is 1249.5 / 5 = 249.9. Mean and deviation get a tolerance because they were rounded
    // when printed as text.
    EXPECT_NEAR(statistics.mean, mean, 1e-9);
    EXPECT_NEAR(statistics.deviation, deviation, 1e-6) << "sample deviation";
    EXPECT_DOUBLE_EQ(statistics.minimum, minimum);
    EXPECT_DOUBLE_EQ(statistics.maximum, maximum);

    page.SetColumn(2);
    page.ShowSubPage(4);
    TDataStat* frame = page.Statistics();
    ASSERT_NE(frame, nullptr);
    // The mean shows three decimals, the minimum the two of the column.
    EXPECT_EQ(frame->Label1->text().toStdString(), "Mean = " + FormatFixed(mean, 3));
    EXPECT_EQ(frame->Label3->text().toStdString(), "Min = 0.50");
    EXPECT_FALSE(frame->graph->isHidden());
    ASSERT_NE(frame->Graph(), nullptr);
    EXPECT_GT(frame->Graph()->Metafile().Records().size(), 5u);
}

TEST_F(ColumnPage, TextAndFlagStatisticsCountDistinctValues) {
    const TColumnStatistics names = ColumnStatistics(reader, 0);
    ASSERT_EQ(names.texts.size(), 4u) << "Alpha and alpha are one text";
    // Record 0 holds "Alpha" and record 3 "alpha"; they are counted together under the spelling of
    // the earlier record.
    EXPECT_EQ(names.texts[0], (std::pair<std::string, int32_t>{"Alpha", 2})) << "the first spelling met";
    EXPECT_EQ(names.texts[1].first, "beta");
    const TColumnStatistics flags = ColumnStatistics(reader, 4);
    EXPECT_EQ(flags.yes, 3);
    EXPECT_EQ(flags.no, 2);

    page.SetColumn(0);
    page.ShowSubPage(4);
    QTableWidget* grid = page.Statistics()->grid;
    ASSERT_EQ(grid->rowCount(), 4);
    EXPECT_EQ(grid->item(0, 2)->text().toStdString(), "2");
    // 2 of the 5 records.
    EXPECT_EQ(grid->item(0, 3)->text().toStdString(), "40.00%");
    // The statistics page is already showing, so changing the column must refresh it without
    // another ShowSubPage. Flags give 3 of 5 as 60% in a label and need no grid.
    page.SetColumn(4);
    EXPECT_EQ(page.Statistics()->Label1->text().toStdString(), "Yes = 3  (60.00%)");
    EXPECT_TRUE(page.Statistics()->grid->isHidden());

    // Equal numbers: measures but no graph.
    const std::string same = MakeTable("same.dbf", "N,4,N,0\n");
    nDataRead::TdataRead flat;
    ASSERT_TRUE(flat.Open(same));
    for (int i = 0; i < 3; ++i)
        flat.SetInteger(0, flat.AppendRecord(), 4);
    // The statistics frame works without the column page once it has a reader. Three equal values
    // of 4 have a mean but no spread to draw.
    TDataStat stat;
    stat.SetReader(&flat);
    stat.ShowColumn(0);
    EXPECT_EQ(stat.Label1->text().toStdString(), "Mean = 4.000");
    EXPECT_TRUE(stat.graph->isHidden());
}

} // namespace
