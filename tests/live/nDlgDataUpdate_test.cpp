// SPDX-License-Identifier: GPL-3.0-or-later
#include "live/nDlgDataUpdate.h"

#include "base/bbase.h"
#include "data/nDataRead.h"
#include "live/nPickFields.h"
#include "tests/live/LiveFixture.h"
#include "vector/bPoly.h"
#include "vector/nVector.h"

#include <QComboBox>
#include <QListWidget>
#include <QPushButton>

#include <algorithm>
#include <cmath>
#include <fstream>

namespace {

using livetest::MakeObject;
using testsupport::WhenModalShows;

// Builds a dBase table and a drawing whose ids overlap in part, then checks what
// UpdateTableFromDrawing, the Tupdate dialog and the column picker make of them. Table and Drawing
// return file paths and close their files first, so a test can open them again at once. Columns
// and records are addressed by number from 0, columns in the order of the field list and records
// in the order of the ids given.
class TableUpdate : public livetest::LiveTest {
protected:
    // Records for the ids, in the columns ID, LABEL, AREA, LENGTH, STYLE, X, Y.
    std::string Table(const std::vector<std::string>& ids) {
        // The field list goes to a file because CreateDataTable takes the columns from there; the
        // new table has no records yet.
        const std::string list = m_folder.file("fields.txt");
        std::ofstream(list, std::ios::binary)
            << "ID,10,C,0\r\nLABEL,12,C,0\r\nAREA,14,N,4\r\nLENGTH,14,N,4\r\n"
               "STYLE,6,N,0\r\nX,12,N,2\r\nY,12,N,2\r\n";
        const std::string file = m_folder.file("table.dbf");
        EXPECT_TRUE(CreateDataTable(file, "default", list));
        nDataRead::TdataRead table;
        EXPECT_TRUE(table.Open(file));
        // Just the ID column is filled, so the other columns stay blank until an update writes
        // them. An empty list of ids gives a table with columns alone, which is enough for the
        // column picker.
        for (const std::string& id : ids)
            table.AppendRecordWithText(0, id);
        table.Close();
        return file;
    }
    // A square of 1,000,000 m2 (A), one of 4046.86 m2 (B), a 2 km line (C) and a polygon whose
    // id no record holds (Z).
    std::string Drawing() {
        const std::string file = m_folder.file("parcels.dra");
        Tvector out;
        EXPECT_TRUE(out.CreateFile(file));
        // The side is about 63.61 m. The coordinates pass through text with six decimals, so the
        // area is 4046.86 m2 only to within rounding, and the tests compare with a tolerance.
        const double side = std::sqrt(4046.86);
        const std::string b = "0 0, " + std::to_string(side) + " 0, " + std::to_string(side) + " " +
                              std::to_string(side) + ", 0 " + std::to_string(side) + ", 0 0";
        gobRecPtr objects[] = {MakeObject(ObjectPolygon, "A", "0 0, 1000 0, 1000 1000, 0 1000, 0 0", 7),
                               MakeObject(ObjectPolygon, "B", b, 8),
                               MakeObject(ObjectLine, "C", "0 0, 2000 0", 9),
                               MakeObject(ObjectPolygon, "Z", "0 0, 5 0, 5 5, 0 0", 1)};
        for (auto& object : objects)
            EXPECT_TRUE(out.WriteObject(object.get()));
        out.Close();
        return file;
    }
};

TEST_F(TableUpdate, WritesPropertiesInTheChosenUnitsIntoLinkedRecords) {
    struct Case {
        const char* label;
        int areaUnit;
        int lengthUnit;
        double areaA, areaB, lengthC;
    } cases[] = {
        {"square kilometres, kilometres", 2, 1, 1.0, 0.00404686, 2.0},
        {"acres, miles", 4, 4, 247.105, 1.0, 1.24274},
        {"square metres, metres", 0, 0, 1e6, 4046.86, 2000},
    };
    const std::string drawing = Drawing();
    for (const Case& each : cases) {
        SCOPED_TRACE(each.label);
        // A and C stand in the opposite order to the drawing, so values matched by position
        // instead of id would land in the wrong records. Record 0 is C, 1 is B, 2 is A and 3 is Q.
        const std::string file = Table({"C", "B", "A", "Q"});
        nDataRead::TdataRead table;
        ASSERT_TRUE(table.Open(file));
        TupdateTargets targets;
        // The targets are column numbers; column 0 holds the ids that link records to objects.
        targets.caption = 1;
        targets.area = 2;
        targets.length = 3;
        targets.style = 4;
        targets.seedX = 5;
        targets.seedY = 6;
        targets.areaUnit = each.areaUnit;
        targets.lengthUnit = each.lengthUnit;
        ASSERT_TRUE(UpdateTableFromDrawing(table, drawing, targets));
        EXPECT_NEAR(table.GetReal(2, 2), each.areaA, each.areaA * 1e-4);
        // Four decimals are stored.
        EXPECT_NEAR(table.GetReal(2, 1), each.areaB, std::max(each.areaB * 1e-4, 1e-4));
        // A line has no area, a polygon's length is its perimeter.
        EXPECT_EQ(table.GetReal(2, 0), 0);
        EXPECT_NEAR(table.GetReal(3, 0), each.lengthC, each.lengthC * 1e-4);
        EXPECT_GT(table.GetReal(3, 2), 0);
        std::string label;
        table.GetText(1, 2, label);
        EXPECT_EQ(label, "A");
        EXPECT_EQ(table.GetInteger(4, 2), 7);
        EXPECT_EQ(table.GetInteger(4, 0), 9);
        // The seed point of the square is its label point.
        gobRecPtr square = MakeObject(ObjectPolygon, "A", "0 0, 1000 0, 1000 1000, 0 1000, 0 0");
        long double x = 0, y = 0;
        ASSERT_TRUE(ObjectLabelPoint(square.get(), x, y));
        EXPECT_NEAR(table.GetReal(5, 2), static_cast<double>(x), 0.01);
        EXPECT_NEAR(table.GetReal(6, 2), static_cast<double>(y), 0.01);
        // Q has no object, Z no record: nothing else is written.
        std::string untouched;
        table.GetText(1, 3, untouched);
        EXPECT_EQ(untouched, "");
        // The count is still four, so the polygon Z was skipped and not appended as a new record.
        EXPECT_EQ(table.RecordCount(), 4);
    }
}

TEST_F(TableUpdate, DialogListsStartAtNoneAndOKUpdatesTheTable) {
    const std::string file = Table({"A"});
    Tupdate dialog(file, "", Drawing());
    WhenModalShows([&dialog](QWidget*) {
        EXPECT_EQ(dialog.AreaList->currentText(), "none");
        // Seven columns and the leading "none". The link list starts at ID instead.
        EXPECT_EQ(dialog.AreaList->count(), 8);
        EXPECT_EQ(dialog.LinkList->currentText(), "ID");
        EXPECT_EQ(dialog.AreaUnitList->currentText(), "square metres");
        EXPECT_EQ(dialog.LengthUnitList->count(), 5);
        // The leading "none" shifts the entries by one, so column 2 of the table is entry 3 of the
        // list.
        dialog.AreaList->setCurrentIndex(3); // AREA
        dialog.AreaUnitList->setCurrentIndex(1);
        dialog.OKButton->click();
    });
    EXPECT_TRUE(dialog.Run());
    nDataRead::TdataRead table;
    ASSERT_TRUE(table.Open(file));
    // Entry 1 of the unit list is hectares: 1,000,000 m2 / 10,000 = 100.
    EXPECT_NEAR(table.GetReal(2, 0), 100, 1e-6); // hectares
    EXPECT_EQ(table.GetReal(3, 0), 0) << "lengths were not asked for";

    // The same dialog object is run a second time, and leaving it with Cancel must make Run return
    // false.
    WhenModalShows([&dialog](QWidget*) { dialog.CancelButton->click(); });
    EXPECT_FALSE(dialog.Run());
}

TEST_F(TableUpdate, ColumnPickerGivesTheChosenColumnsInTableOrder) {
    const std::string file = Table({});
    struct Case {
        const char* label;
        std::function<void(TDlgFields&, TKTdlg&)> step;
        bool result;
        const char* columns;
    } cases[] = {
        {"nothing chosen", [](TDlgFields&, TKTdlg& shell) { shell.OKBut->click(); }, true, ""},
        {"select all",
         [](TDlgFields& frame, TKTdlg& shell) {
             frame.SelectAll->click();
             shell.OKBut->click();
         },
         true, "ID,LABEL,AREA,LENGTH,STYLE,X,Y"},
        {"two picked",
         [](TDlgFields& frame, TKTdlg& shell) {
             // The later column is selected first on purpose; the result must follow the order of
             // the table, LABEL before STYLE, and not the order of the clicks.
             frame.List->item(4)->setSelected(true);
             frame.List->item(1)->setSelected(true);
             shell.OKBut->click();
         },
         true, "LABEL,STYLE"},
        {"cancelled",
         [](TDlgFields& frame, TKTdlg& shell) {
             // Everything is selected before cancelling, so the unchanged text shows that the
             // selection was dropped.
             frame.SelectAll->click();
             shell.CancelBut->click();
         },
         false, "before"},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.label);
        // PickColumns blocks while its dialog is open, so the steps are registered beforehand and
        // run once the dialog appears.
        WhenModalShows([&each](QWidget* modal) {
            auto& shell = static_cast<TKTdlg&>(*modal);
            auto* frame = dynamic_cast<TDlgFields*>(shell.HostedFrame);
            ASSERT_NE(frame, nullptr);
            EXPECT_EQ(shell.windowTitle(), "Pick columns to import");
            EXPECT_EQ(frame->List->count(), 7);
            each.step(*frame, shell);
        });
        // A marker that no choice of columns can produce, so that an untouched result differs from
        // one set to empty.
        std::string columns = "before";
        EXPECT_EQ(PickColumns("Pick columns to import", file, "", columns), each.result);
        EXPECT_EQ(columns, each.columns);
    }
}

} // namespace
