// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/ndDataRec.h"

#include "data/nDataRead.h"
#include "data/ndDataFind.h"
#include "tests/data/TableEditorFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Shows single records of the places table in a page of edit boxes and checks which columns get an
// editor, which edits reach the table and how rows are stepped through. SetUp links reader, find
// and page in that order but builds no editors. The tests do that themselves, after setting the
// settings file or ReadOnly, and call ShowRecord last.
class RecordPage : public testsupport::TableEditorTest {
protected:
    void SetUp() override {
        TableEditorTest::SetUp();
        ASSERT_TRUE(reader.Open(MakePlaces()));
        find.SetReader(&reader);
        page.SetFind(&find);
        page.resize(321, 233);
    }
    // Gives null for a column whose editor is not a text box, such as the date (3) and the check
    // box (4), and for a hidden column.
    QLineEdit* Box(int column) const {
        return dynamic_cast<QLineEdit*>(page.Editors[static_cast<size_t>(column)].editor);
    }
    // A widget gets the keyboard focus only in a shown, active window, so events are processed
    // before setFocus and once more to deliver the focus change.
    void Focus(QWidget* widget) {
        page.show();
        page.activateWindow();
        QApplication::processEvents();
        widget->setFocus();
        QApplication::processEvents();
    }
    // Members are destroyed in reverse order, so the page goes before the find and the reader it
    // points to.
    nDataRead::TdataRead reader;
    TDataFind find;
    TDataRec page;
};

TEST_F(RecordPage, SettingsKeysHideColumnsAndGiveCaptions) {
    page.SettingsFile = m_root.write("maps/columns.ini",
                                     "[cols]\ndisplay-COUNT=no\nAlias-NAME=Place name\nAlias-AREA=none\n");
    page.SettingsSection = "cols";
    page.BuildEditors(&reader);
    // The hidden column keeps an empty slot, so an index into Editors is still the column number.
    ASSERT_EQ(page.Editors.size(), 6u);
    EXPECT_EQ(page.Editors[1].caption, nullptr) << "a hidden column has no caption";
    EXPECT_EQ(page.Editors[1].editor, nullptr);
    EXPECT_FALSE(page.IsColumnShown(1));
    EXPECT_EQ(page.Editors[0].caption->text().toStdString(), "Place name");
    EXPECT_EQ(page.Editors[2].caption->text().toStdString(), "AREA") << "an alias of none shows the name";
    // AREA is column 2 but the second one shown, so its row starts at 1 * 25 + 4 = 29 and not at
    // 54.
    EXPECT_EQ(page.Editors[2].editor->y(), 25 + 4) << "the rows after a hidden column move up";
    EXPECT_EQ(page.Editors[0].unit->text().toStdString(), "Max: 10");
    EXPECT_EQ(page.Editors[2].unit->text().toStdString(), "decimal number");
    EXPECT_NE(dynamic_cast<QCheckBox*>(page.Editors[4].editor), nullptr);
    EXPECT_NE(dynamic_cast<QDateEdit*>(page.Editors[3].editor), nullptr);
    EXPECT_EQ(Box(0)->width(), 321 - 175) << "text boxes take the page width";
    EXPECT_EQ(Box(2)->width(), 85);
}

TEST_F(RecordPage, EditsWriteValidValuesAndMarkTheRecordModified) {
    page.BuildEditors(&reader);
    page.ShowRecord(1);
    EXPECT_FALSE(page.Modified) << "showing a record writes nothing back";
    EXPECT_EQ(Text(reader, 0, 1), "beta");
    Focus(Box(1));
    Box(1)->selectAll();
    QTest::keyClicks(Box(1), "x");
    EXPECT_EQ(reader.GetInteger(1, 1), 12) << "not a whole number";
    // The flag records that something was typed, not that a value was stored: the cell still holds
    // 12.
    EXPECT_TRUE(page.Modified);
    Box(1)->selectAll();
    QTest::keyClicks(Box(1), "-8");
    EXPECT_EQ(reader.GetInteger(1, 1), -8);
    Focus(Box(0));
    Box(0)->selectAll();
    QTest::keyClicks(Box(0), "Bravo");
    EXPECT_EQ(Text(reader, 0, 1), "Bravo");
    auto* flag = dynamic_cast<QCheckBox*>(page.Editors[4].editor);
    flag->click();
    EXPECT_TRUE(reader.GetBoolean(4, 1));
    auto* date = dynamic_cast<QDateEdit*>(page.Editors[3].editor);
    date->setDate(QDate(2010, 7, 14));
    // Dates are stored as year, month and day without separators.
    EXPECT_EQ(Text(reader, 3, 1), "20100714");

    // Another record shown while a box has the focus writes nothing into it.
    page.ShowRecord(2);
    EXPECT_EQ(Text(reader, 0, 2), "Gamma");
    EXPECT_EQ(Box(0)->text().toStdString(), "Gamma");
    EXPECT_EQ(Text(reader, 0, 1), "Bravo");
}

TEST_F(RecordPage, NavigationFollowsTheRowOrder) {
    page.BuildEditors(&reader);
    page.ShowRecord(0);
    EXPECT_FALSE(page.Backbut->isEnabled());
    EXPECT_TRUE(page.forebut->isEnabled());
    EXPECT_EQ(page.Panel1->text().toStdString(), "record 1 / 5 ");
    page.ShowRecord(4);
    EXPECT_FALSE(page.forebut->isEnabled());
    EXPECT_TRUE(page.Backbut->isEnabled());

    // Rows of the found set follow the order of adding and not the order in the table: Delta is
    // row 0 and beta row 1.
    find.AddRecordOf("Delta");
    find.AddRecordOf("beta");
    int shown = 0;
    page.OnRecordShown = [&](TDataRec&) { ++shown; };
    page.ShowRecord(1);
    EXPECT_EQ(page.Panel1->text().toStdString(), "record 2 / 2 Found records (2 / 5) ");
    EXPECT_EQ(Box(0)->text().toStdString(), "beta");
    EXPECT_EQ(shown, 1);
    page.BackbutClick();
    EXPECT_EQ(Box(0)->text().toStdString(), "Delta");

    Focus(page.numedit);
    // The box counts from 1. With two found rows 0, -1, 3 and plain text are refused and row 0
    // stays, while "2" below leads to row 1.
    for (const char* text : {"0", "-1", "3", "x"}) {
        page.numedit->setText(text);
        EXPECT_EQ(page.CurrentRow(), 0) << text;
    }
    page.numedit->setText("2");
    EXPECT_EQ(page.CurrentRow(), 1);
}

TEST_F(RecordPage, ReadOnlyAndAutomaticColumnsCannotBeEdited) {
    page.ReadOnly = true;
    page.BuildEditors(&reader);
    // Text boxes turn read-only but the other editors are disabled as a whole.
    EXPECT_TRUE(Box(0)->isReadOnly());
    EXPECT_FALSE(page.Editors[4].editor->isEnabled());
    EXPECT_FALSE(page.Editors[3].editor->isEnabled());

    TDataRec live;
    live.SetFind(&find);
    live.BuildEditors(&reader);
    live.MarkAutomaticField(2, 1);
    // A column of -1 is ignored: the editor of column 1 stays enabled.
    live.MarkAutomaticField(-1, 1);
    EXPECT_FALSE(live.Editors[2].editor->isEnabled());
    EXPECT_TRUE(live.Editors[1].editor->isEnabled());
}

} // namespace
