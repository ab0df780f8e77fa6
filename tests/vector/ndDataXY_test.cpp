// SPDX-License-Identifier: GPL-3.0-or-later
#include "vector/ndDataXY.h"

#include "PointTables.h"
#include "data/ndColumn.h"
#include "tests/base/RecordingCanvas.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TempFolder.h"
#include "vector/nVector.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

using pointtables::MakeTable;

// A table of four sites: EAST and NORTH hold the coordinates, the third row has none.
std::string Sites(const testsupport::TempFolder& folder) {
    const std::string path = folder.file("sites.dbf");
    // The row named Blank is there for the extents: empty cells read as 0, so it counts as a point
    // at 0, 0.
    EXPECT_TRUE(MakeTable(
        path, {{"NAME", 'C', 10, 0}, {"EAST", 'N', 10, 2}, {"NORTH", 'N', 10, 2}, {"KIND", 'N', 4, 0}},
        {{"Mill", "10.5", "20", "3"},
         {"Ford", "-4", "8.25", "5"},
         {"Blank", "", "", ""},
         {"Hill", "30", "40", "7"}}));
    return path;
}

TEST(PointTableByChosenColumns, ReadsTheChosenColumnsWithTheKeyAsIdAndCaption) {
    testsupport::TempFolder folder;
    TdataVec table;
    // The file name goes in before Open, whose argument is the name of a table and not a path.
    table.fileName = Sites(folder);
    table.Open("");
    ASSERT_TRUE(table.IsOpen());
    table.SetXColumn("EAST");
    // The column is called NORTH in the file; the lookup ignores case.
    table.SetYColumn("north");
    table.SetIdColumn("NAME");
    table.SetStyleColumn("KIND");
    table.SetStyleColumn("");
    // Columns count from 0, so KIND, the fourth one, has the number 3.
    EXPECT_EQ(table.styleColumn, 3) << "an empty name leaves the style column";
    double minX, minY, maxX, maxY;
    table.GetExtents(minX, minY, maxX, maxY);
    // -4 comes from Ford. The lowest NORTH among the filled rows is 8.25, so the minimum of 0 for
    // y can come only from Blank.
    EXPECT_DOUBLE_EQ(minX, -4);
    EXPECT_DOUBLE_EQ(minY, 0) << "the row without numbers lies at 0, 0";
    EXPECT_DOUBLE_EQ(maxX, 30);
    EXPECT_DOUBLE_EQ(maxY, 40);
    // The extents need a pass over the rows, but afterwards the table stands at its first record
    // again, so the next read gives Mill.
    EXPECT_EQ(table.currentRecord, 0);
    gobRecPtr obj = NewObjectRecord();
    ASSERT_TRUE(table.ReadObject(obj.get()));
    EXPECT_EQ(obj->kind, ObjectPoint);
    EXPECT_DOUBLE_EQ(static_cast<double>(obj->first->x), 10.5);
    EXPECT_EQ(GetObjectString(obj->id), "Mill");
    EXPECT_EQ(GetObjectString(obj->name), "Mill");
    EXPECT_EQ(obj->styleNumber, 3);
    // One of four rows has been read, which is 25 percent.
    EXPECT_DOUBLE_EQ(table.PercentDone(), 25);
}

TEST(PointTableByChosenColumns, CsvNeedsATableNameAndThenReadsLikeATable) {
    testsupport::TempFolder folder;
    const std::string csv = folder.write("points.csv", "\"label\",\"px\",\"py\"\nA,1.5,2.5\nB,none,4\n");
    TdataVec closed;
    closed.fileName = csv;
    closed.Open("");
    EXPECT_FALSE(closed.IsOpen());
    gobRecPtr obj = NewObjectRecord();
    // A read on a table that did not open answers false, so a loop over it simply ends.
    EXPECT_FALSE(closed.ReadObject(obj.get()));

    TdataVec table;
    table.fileName = csv;
    table.Open("default");
    ASSERT_TRUE(table.IsOpen());
    table.SetXColumn("px");
    table.SetYColumn("py");
    table.SetIdColumn("label");
    ASSERT_TRUE(table.ReadObject(obj.get()));
    EXPECT_DOUBLE_EQ(static_cast<double>(obj->first->y), 2.5);
    EXPECT_EQ(GetObjectString(obj->name), "A");
    ASSERT_TRUE(table.ReadObject(obj.get()));
    EXPECT_DOUBLE_EQ(static_cast<double>(obj->first->x), 0) << "a cell without a number reads as 0";
    // The line of column names is not counted as a row: the file has three lines and gives two
    // points.
    EXPECT_FALSE(table.ReadObject(obj.get()));
}

TEST(PointTableByChosenColumns, OlderFrontReadsAndWritesPointTables) {
    testsupport::TempFolder folder;
    const std::string written = folder.file("written.dbf");
    {
        Tvector out;
        out.decimals = 3;
        ASSERT_TRUE(out.CreateFile(written));
        const double points[][2] = {{1.25, 2.5}, {3, 4}};
        for (const auto& point : points) {
            gobRecPtr obj = NewObjectRecord();
            obj->kind = ObjectPoint;
            AddObjectNode(obj.get(), Real48(point[0]), Real48(point[1]));
            // The id is cut down to the whole number, so 1.25 gives P1 and 3 gives P3.
            SetObjectString(obj->id, "P" + std::to_string(static_cast<int>(point[0])));
            ASSERT_TRUE(out.WriteObject(obj.get()));
        }
        out.Close();
    }
    Tvector front;
    // The column names are set before Open and match the ones a newly created point table gets.
    front.xColumnName = "X";
    front.yColumnName = "Y";
    front.idColumnName = "ID";
    ASSERT_TRUE(front.Open(written));
    double minX, minY, maxX, maxY;
    front.GetExtents(minX, minY, maxX, maxY);
    // Three decimals were asked for, so 1.25 comes back unchanged.
    EXPECT_DOUBLE_EQ(minX, 1.25);
    EXPECT_DOUBLE_EQ(maxY, 4);
    gobRecPtr obj = NewObjectRecord();
    ASSERT_TRUE(front.ReadObject(obj.get()));
    EXPECT_EQ(GetObjectString(obj->id), "P1");
    ASSERT_TRUE(front.ReadObject(obj.get()));
    // For a point table, position is a record number counted from 0 and not a byte offset as in a
    // drawing file.
    EXPECT_EQ(front.position, 1);
    EXPECT_EQ(GetObjectString(obj->id), "P3");
    EXPECT_FALSE(front.ReadObject(obj.get()));
    front.Rewind();
    // P1 at 1.25, 2.5 lies outside the box of 2..5 by 3..5 and is skipped, while P3 at 3, 4 lies
    // inside. Points of a table are tested against the box, unlike those of a drawing file.
    ASSERT_TRUE(front.ReadObjectInBox(obj.get(), 2, 3, 5, 5));
    EXPECT_EQ(GetObjectString(obj->id), "P3");

    ClearVectorLogLines();
    Tvector access;
    EXPECT_FALSE(access.Open(folder.write("parcels.mdb", "not read by this build")));
    ASSERT_FALSE(VectorLogLines().empty());
    EXPECT_NE(VectorLogLines().back().find("parcels.mdb"), std::string::npos);
    ClearVectorLogLines();
}

// Runs the action on the modal dialog once it shows.
void WhenDialogShows(std::function<void(QDialog*)> action) {
    // A modal dialog holds up the calling test until it closes, so this has to be called before
    // the dialog is opened. The timer then runs inside the dialog's own event loop.
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // The dialog is not up yet, so the timer goes on and looks again at the next tick.
        if (dialog == nullptr || !dialog->isVisible())
            return;
        // Stopped before the action, so that it runs only once even if it lets events through. The
        // timer is deleted later because its own signal is still being handled here.
        timer->stop();
        timer->deleteLater();
        action(dialog);
    });
    timer->start();
}

class ColumnDialog : public ::testing::Test {
protected:
    // Widgets cannot be built without a running QApplication, so it is set up before the test
    // creates a button or a frame.
    void SetUp() override { testsupport::QtTestApp(); }
    testsupport::TempFolder folder;
};

TEST_F(ColumnDialog, PreselectsXAndLatAndEnablesOkOnlyWithBoth) {
    const std::string path = folder.file("pre.dbf");
    ASSERT_TRUE(MakeTable(
        path, {{"NAME", 'C', 8, 0}, {"x", 'N', 8, 0}, {"lat", 'N', 8, 0}, {"STYLE", 'N', 4, 0}}, {}));
    nDataRead::TdataRead reader;
    ASSERT_TRUE(reader.Open(path));
    QPushButton ok;
    TDataXY frame;
    frame.OKButton = &ok;
    // The button starts disabled, so that finding it enabled below is the work of Setup. It is
    // handed over before Setup and declared before the frame, so it outlives the frame's pointer
    // to it.
    ok.setEnabled(false);
    frame.Setup(&reader);
    // Four columns and the entry "not selected" in front of them make five items. An item's index
    // is therefore one more than its column number.
    ASSERT_EQ(frame.ComboBox1->count(), 5);
    EXPECT_EQ(frame.ComboBox1->itemText(0).toStdString(), "not selected");
    // The file was made with the names x and lat in small letters; the lists show them in
    // capitals.
    EXPECT_EQ(frame.ComboBox1->currentText().toStdString(), "X");
    EXPECT_EQ(frame.ComboBox2->currentText().toStdString(), "LAT");
    EXPECT_EQ(frame.ComboBox3->currentText().toStdString(), "STYLE");
    EXPECT_EQ(frame.ComboBox1->itemData(2).toInt(), reader.ColumnKind(1));
    EXPECT_TRUE(ok.isEnabled());
    frame.ComboBox1->setCurrentIndex(0);
    EXPECT_FALSE(ok.isEnabled());
    // Item 1 is NAME, a text column. Any column will do for enabling the button; its kind is not
    // checked.
    frame.ComboBox1->setCurrentIndex(1);
    EXPECT_TRUE(ok.isEnabled());
    frame.ComboBox2->setCurrentIndex(0);
    EXPECT_FALSE(ok.isEnabled());
}

TEST_F(ColumnDialog, ItemsAreDrawnByTheListPainters) {
    const std::string path = Sites(folder);
    nDataRead::TdataRead reader;
    ASSERT_TRUE(reader.Open(path));
    TDataXY frame;
    const TRect rectangle{0, 0, 200, 18};
    testsupport::RecordingCanvas none;
    // The frame has no reader before Setup, and painting must cope with that.
    ComboBox1DrawItem(frame, none, *frame.ComboBox1, 0, rectangle, 0);
    EXPECT_TRUE(none.OfKind("text").empty()) << "nothing is drawn without a reader";
    frame.Setup(&reader);
    testsupport::RecordingCanvas plain;
    ComboBox1DrawItem(frame, plain, *frame.ComboBox1, 0, rectangle, 0);
    ASSERT_EQ(plain.OfKind("text").size(), 1u);
    EXPECT_EQ(plain.OfKind("text")[0].text, "not selected");
    testsupport::RecordingCanvas column;
    // Item 2 stands for column 1, EAST. A column is drawn as two texts, its kind and then its
    // name, while "not selected" above has just the one.
    ComboBox1DrawItem(frame, column, *frame.ComboBox1, 2, rectangle, kItemSelected);
    const auto texts = column.OfKind("text");
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].text, ColumnKindName(reader.ColumnKind(1)));
    EXPECT_EQ(texts[1].text, "EAST");
}

TEST_F(ColumnDialog, OkGivesTheChosenNamesAndCancelKeepsThem) {
    const std::string path = Sites(folder);
    // The names start out filled, so the test can tell values that were kept from values that were
    // written.
    std::string x = "old x", y = "old y", style = "old style";
    // The action is set up first because ChooseXYColumns does not return until the dialog is
    // closed.
    WhenDialogShows([](QDialog* dialog) { dialog->reject(); });
    EXPECT_FALSE(ChooseXYColumns(path, "", x, y, style));
    EXPECT_EQ(x, "old x");
    EXPECT_EQ(style, "old style");

    std::string title;
    WhenDialogShows([&](QDialog* dialog) {
        title = dialog->windowTitle().toStdString();
        const QList<QComboBox*> lists = dialog->findChildren<QComboBox*>();
        ASSERT_EQ(lists.size(), 3);
        lists[0]->setCurrentIndex(2); // EAST
        lists[1]->setCurrentIndex(3); // NORTH
        // Index 0 is "not selected". For the style column this is a valid choice: OK stays enabled
        // and the old name is replaced by an empty one.
        lists[2]->setCurrentIndex(0);
        for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
            if (button->text() == "OK") {
                EXPECT_TRUE(button->isEnabled());
                button->click();
                return;
            }
        }
        ADD_FAILURE() << "no OK button";
        // Without an OK button the dialog is still closed here, because otherwise the call below
        // would wait for ever instead of failing.
        dialog->reject();
    });
    EXPECT_TRUE(ChooseXYColumns(path, "", x, y, style));
    EXPECT_EQ(title, "Choose columns containing X and Y values");
    EXPECT_EQ(x, "EAST");
    EXPECT_EQ(y, "NORTH");
    EXPECT_EQ(style, "");
}

} // namespace
