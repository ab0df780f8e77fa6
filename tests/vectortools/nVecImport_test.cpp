// SPDX-License-Identifier: GPL-3.0-or-later
#include "vectortools/nVecImport.h"

#include "data/nDataRead.h"
#include "data/ndDBF.h"
#include "platform/InputQuery.h"
#include "platform/Profile.h"
#include "tests/support/DialogFixture.h"
#include "tests/support/ImageCompare.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

#include <vector>

namespace {

// Drives the import pages for shapefile, DXF, MIF, E00 and TIGER input from code and checks the
// tables, selections and button states they produce. The fixture writes small inputs into its own
// folder: ShapeTable builds a DBF table and Dxf a drawing with one point per layer. A test loads
// such a file into a page, sets the page's widgets as a user would, calls the import or save
// method and inspects the result, for tables by reading them back with Read. The last test
// compares pictures of the pages with stored images.
class ImportPages : public testsupport::DialogTest {
protected:
    // A shapefile's table: ID (C), NAME (C), AREA (N 2 decimals), three records.
    std::string ShapeTable() {
        // Each line gives a column's name, width, type and decimals. The width 10 of NAME matters
        // later, because the expected width of a prefixed key column builds on it.
        const std::string fields = m_folder.write("fields.txt", "ID,6,C,0\r\nNAME,10,C,0\r\nAREA,8,N,2\r\n");
        const std::string table = m_folder.path() + "roads.dbf";
        EXPECT_GT(WriteDbfHeader(table, fields), 0);
        nDataRead::TdataRead writer;
        EXPECT_TRUE(writer.Open(table));
        // The AREA texts go through stod and SetReal into a column with two decimals, so "1.5"
        // reads back as "1.50".
        const char* rows[][3] = {{"r7", "High St", "1.5"}, {"r8", "Mill Ln", "2.25"}, {"r9", "Quay", "3"}};
        for (const auto& row : rows) {
            const int32_t record = writer.AppendRecord();
            writer.SetText(0, record, row[0]);
            writer.SetText(1, record, row[1]);
            writer.SetReal(2, record, std::stod(row[2]));
        }
        // Closed before the path is handed out, because the pages open the same file by name.
        writer.Close();
        return table;
    }
    struct Table {
        std::vector<std::string> columns;
        std::vector<int> widths;
        std::vector<std::vector<std::string>> rows;
    };
    static Table Read(const std::string& path) {
        Table table;
        nDataRead::TdataRead reader;
        // A table that can't be opened comes back without columns, so a test's comparison of the
        // column names fails and shows it.
        if (!reader.Open(path))
            return table;
        for (int column = 0; column < reader.ColumnCount(); ++column) {
            std::string name;
            reader.ColumnName(column, name);
            table.columns.push_back(name);
            table.widths.push_back(reader.ColumnWidth(column));
        }
        for (int32_t record = 0; record < reader.RecordCount(); ++record) {
            auto& row = table.rows.emplace_back();
            for (int column = 0; column < reader.ColumnCount(); ++column) {
                std::string text;
                reader.GetText(column, record, text);
                // DBF fields have a fixed width and are padded with blanks; trimming lets tests
                // compare with plain texts.
                row.push_back(BasicTrimBlanks(text));
            }
        }
        return table;
    }
    // DXF is a run of pairs, a group code on one line and its value on the next. Code 8 names the
    // layer and codes 10 and 20 give the point's x and y. The file name is fixed, so a page has to
    // load its file before the next call.
    std::string Dxf(const std::vector<std::string>& layers) {
        std::string text = "0\nSECTION\n2\nENTITIES\n";
        for (const std::string& layer : layers)
            text += "0\nPOINT\n8\n" + layer + "\n10\n1\n20\n1\n";
        return m_folder.write("layers.dxf", text + "0\nENDSEC\n0\nEOF\n");
    }
};

TEST_F(ImportPages, ShapefileKeyColumnRules) {
    // The blocks below share this output path, so a successful import has to replace the table
    // left by the one before it.
    const std::string work = m_folder.path() + "work.dbf";
    {
        // Serial IDs and the table's own imported "ID": the key goes in front as KT_ID.
        TVecShapeIn page;
        page.SetTable(ShapeTable());
        ASSERT_EQ(page.Fields->count(), 3);
        page.PrefixEdit->setText("AB");
        page.Fields->item(0)->setSelected(true);
        page.Fields->item(1)->setSelected(true);
        // Serial IDs count from 0 and follow the prefix, so the second record becomes "AB1".
        EXPECT_EQ(page.ObjectId(0), "AB0");
        EXPECT_EQ(page.ObjectId(1), "AB1");
        ASSERT_TRUE(page.ReadAttributeTable(work));
        const Table table = Read(work);
        EXPECT_EQ(table.columns, (std::vector<std::string>{"KT_ID", "ID", "NAME"}));
        // Without a prefix the serial key is 8 wide, as the next block shows; the two characters
        // of "AB" make it 10.
        EXPECT_EQ(table.widths[0], 10);
        ASSERT_EQ(table.rows.size(), 3u);
        EXPECT_EQ(table.rows[1], (std::vector<std::string>{"AB1", "r8", "Mill Ln"}));
    }
    {
        // Serial IDs, the table's "ID" not imported: the key is "ID".
        TVecShapeIn page;
        page.SetTable(ShapeTable());
        page.Fields->item(2)->setSelected(true);
        ASSERT_TRUE(page.ReadAttributeTable(work));
        const Table table = Read(work);
        EXPECT_EQ(table.columns, (std::vector<std::string>{"ID", "AREA"}));
        EXPECT_EQ(table.widths[0], 8);
        // The third record's key is its serial number 2, not the "r9" of the table's own ID
        // column, which isn't imported here.
        EXPECT_EQ(table.rows[2][0], "2");
    }
    {
        // IDs from an imported column: no key column.
        TVecShapeIn page;
        page.SetTable(ShapeTable());
        page.FieldIds->setChecked(true);
        // Entry 1 is NAME, so the third record's object ID is "Quay".
        page.IdColumn->setCurrentIndex(1);
        page.Fields->item(1)->setSelected(true);
        page.Fields->item(2)->setSelected(true);
        EXPECT_EQ(page.ObjectId(2), "Quay");
        ASSERT_TRUE(page.ReadAttributeTable(work));
        const Table table = Read(work);
        EXPECT_EQ(table.columns, (std::vector<std::string>{"NAME", "AREA"}));
        EXPECT_EQ(table.rows[0], (std::vector<std::string>{"High St", "1.50"}));
    }
    {
        // With a prefix the objects' IDs no longer equal the column's values: the key column
        // holds the prefixed IDs, in front as KT_ID when the column is imported, else under the
        // column's own name, widened for the prefix.
        TVecShapeIn page;
        page.SetTable(ShapeTable());
        page.FieldIds->setChecked(true);
        page.IdColumn->setCurrentIndex(1);
        page.PrefixEdit->setText("X-");
        page.Fields->item(1)->setSelected(true);
        EXPECT_EQ(page.ObjectId(2), "X-Quay");
        ASSERT_TRUE(page.ReadAttributeTable(work));
        Table table = Read(work);
        EXPECT_EQ(table.columns, (std::vector<std::string>{"KT_ID", "NAME"}));
        // NAME is 10 wide and "X-" adds 2.
        EXPECT_EQ(table.widths[0], 12);
        EXPECT_EQ(table.rows[2], (std::vector<std::string>{"X-Quay", "Quay"}));
        // The same page now imports AREA in place of NAME. That frees the name NAME for the key
        // column, whose first value is then "X-High St" rather than "High St".
        page.Fields->item(1)->setSelected(false);
        page.Fields->item(2)->setSelected(true);
        ASSERT_TRUE(page.ReadAttributeTable(work));
        table = Read(work);
        EXPECT_EQ(table.columns, (std::vector<std::string>{"NAME", "AREA"}));
        EXPECT_EQ(table.rows[0][0], page.ObjectId(0));
    }
    {
        // IDs from a column left out: that column first, then every column when none is chosen.
        TVecShapeIn page;
        page.SetTable(ShapeTable());
        page.FieldIds->setChecked(true);
        page.IdColumn->setCurrentIndex(1);
        // Only ID is selected, yet NAME has to be imported too, since the objects' IDs come from
        // it and could not be matched to records otherwise.
        page.Fields->item(0)->setSelected(true);
        ASSERT_TRUE(page.ReadAttributeTable(work));
        EXPECT_EQ(Read(work).columns, (std::vector<std::string>{"NAME", "ID"}));
        EXPECT_EQ(Read(work).rows[1], (std::vector<std::string>{"Mill Ln", "r8"}));
        page.ImportDatabase->setChecked(false);
        // Uses a fresh path, because work.dbf already exists and could not show that a
        // switched-off import creates no file.
        EXPECT_FALSE(page.ReadAttributeTable(m_folder.path() + "none.dbf"));
        EXPECT_FALSE(FileIsThere(m_folder.path() + "none.dbf"));
    }
}

TEST_F(ImportPages, DxfLayersStartWithTheirStyles) {
    EXPECT_EQ(FeatureStyleOfLayer("G8040201"), 201);
    EXPECT_EQ(FeatureStyleOfLayer("ROADS"), 0);
    EXPECT_EQ(FeatureStyleOfLayer("G80402011"), 0) << "only names of exactly 8 characters";
    // The digits are those of the first case, so the leading letter counts too.
    EXPECT_EQ(FeatureStyleOfLayer("X8040201"), 0);

    TVecFeatureI page;
    page.LoadFeatureTypes(Dxf({"ROADS", "G8040201", "WOODS"}));
    ASSERT_EQ(page.Entries().size(), 3u);
    EXPECT_EQ(page.CountLabel->text().toStdString(), "3 of 3 feature types selected");
    EXPECT_FALSE(page.SelectAllButton->isEnabled());
    // The entries are sorted by name, not kept in file order. Grid rows follow this order: 0 is
    // G8040201, 1 is ROADS and 2 is WOODS.
    EXPECT_EQ(page.SelectedFeatureTypes(),
              (std::vector<std::pair<std::string, int>>{{"G8040201", 201}, {"ROADS", 0}, {"WOODS", 0}}));

    // A click in column 0 toggles the row, here switching ROADS off; its text then turns grey.
    page.GridClick(1, 0);
    EXPECT_EQ(page.CountLabel->text().toStdString(), "2 of 3 feature types selected");
    EXPECT_TRUE(page.SelectAllButton->isEnabled());
    EXPECT_EQ(page.Grid->item(1, 1)->foreground().color(), QColor(192, 192, 192));
    // The answer has to be queued before the click, because a click in column 2 asks for the style
    // number.
    platform::SetNextInputAnswer("17");
    page.GridClick(2, 2);
    EXPECT_EQ(page.SelectedFeatureTypes(),
              (std::vector<std::pair<std::string, int>>{{"G8040201", 201}, {"WOODS", 17}}));
    // Numbers follow the position in the whole list, counting deselected rows: WOODS gets 2,
    // although it is the second selected entry. Earlier styles, 201 and 17, are overwritten.
    page.NumberSequentially();
    EXPECT_EQ(page.SelectedFeatureTypes(),
              (std::vector<std::pair<std::string, int>>{{"G8040201", 0}, {"WOODS", 2}}));
    page.SetAll(false);
    EXPECT_FALSE(page.DeselectAllButton->isEnabled());
    EXPECT_FALSE(page.SaveButton->isEnabled());
}

TEST_F(ImportPages, SavedSelectionsRoundTripThroughFeaturesIni) {
    TVecFeatureI page;
    page.LoadFeatureTypes(Dxf({"ROADS", "RIVERS", "WOODS"}));
    // There is nothing to load until a set has been saved, so the test needs to start without
    // saved sets.
    EXPECT_FALSE(page.LoadButton->isEnabled());
    page.GridClick(1, 0); // ROADS off
    page.NumberSequentially();
    ASSERT_TRUE(page.SaveSelection("water and woods"));
    EXPECT_TRUE(page.LoadButton->isEnabled());
    const std::string sets = ConfigFolder + "features.ini";
    // The keys count the selected entries from 1, while the values keep the styles from the full
    // list RIVERS, ROADS, WOODS. That is why "feature 2" carries style 2 and ROADS leaves a gap.
    EXPECT_EQ(platform::GetPrivateProfileSection("water and woods", sets),
              (std::vector<std::string>{"feature 1=RIVERS,0", "feature 2=WOODS,2", "features=2"}));

    // Another file: only its layers are selected, with the saved styles.
    TVecFeatureI other;
    other.LoadFeatureTypes(Dxf({"ROADS", "WOODS", "FIELDS"}));
    ASSERT_TRUE(other.LoadSelection("water and woods"));
    // RIVERS is in the set but has no layer here, so it is dropped; ROADS and FIELDS are not in
    // the set and end up deselected.
    EXPECT_EQ(other.SelectedFeatureTypes(), (std::vector<std::pair<std::string, int>>{{"WOODS", 2}}));
    EXPECT_FALSE(other.LoadSelection("no such set"));
}

TEST_F(ImportPages, TigerDataTypeAndNextStep) {
    TVecTiger page;
    QPushButton next("Next step >>>");
    page.SetOutsideButton(&next);
    EXPECT_EQ(page.DataTypeText(), "tract");
    EXPECT_FALSE(page.Classes->isEnabled());
    // The page switches the button it was given. A choice such as "tract" needs no class, so the
    // next step is open at once.
    EXPECT_TRUE(next.isEnabled());
    page.Features->setChecked(true);
    EXPECT_TRUE(page.Classes->isEnabled());
    EXPECT_FALSE(next.isEnabled()) << "no class selected";
    // Selected in reverse on purpose: the text holds a letter per list position, 0 giving A and 5
    // giving F, in list order and not in click order.
    page.Classes->item(5)->setSelected(true); // Boundaries
    page.Classes->item(0)->setSelected(true); // Roads
    EXPECT_TRUE(next.isEnabled());
    EXPECT_EQ(page.DataTypeText(), "AF");
    // The two classes are still selected, but they count only while Features is checked.
    page.County->setChecked(true);
    EXPECT_EQ(page.DataTypeText(), "county");

    Te00Dlg e00;
    EXPECT_EQ(e00.ReadingMode(), 2);
    // Mode 1 differs from the initial 2, so the check shows that the setter took effect.
    e00.SetReadingMode(1);
    EXPECT_EQ(e00.ReadingMode(), 1);
    TvecMifIn mif;
    EXPECT_FALSE(mif.NewUniqueId());
}

TEST_F(ImportPages, PicturesOfThePages) {
    struct Page {
        const char* name;
        // A function rather than a finished widget, so a page is built only when the loop reaches
        // it. The input files are written before that.
        std::function<QWidget*()> make;
    };
    const std::string table = ShapeTable();
    const std::string dxf = Dxf({"ROADS", "G8040201"});
    const Page pages[] = {
        {"import_shape_page",
         [&] {
             auto* page = new TVecShapeIn;
             page->SetTable(table);
             return static_cast<QWidget*>(page);
         }},
        {"import_feature_page",
         [&] {
             auto* page = new TVecFeatureI;
             page->LoadFeatureTypes(dxf);
             return static_cast<QWidget*>(page);
         }},
        {"import_mif_page", [] { return static_cast<QWidget*>(new TvecMifIn); }},
        {"import_e00_page", [] { return static_cast<QWidget*>(new Te00Dlg); }},
        {"import_tiger_page", [] { return static_cast<QWidget*>(new TVecTiger); }},
    };
    for (const Page& page : pages) {
        SCOPED_TRACE(page.name);
        // GoldenMismatch yields an empty text on a match, so a failure prints its description.
        // EXPECT lets the remaining pages be compared after a mismatch.
        EXPECT_EQ(
            testsupport::GoldenMismatch(ShellPicture(page.make(), page.name),
                                        std::string(KTX_VECTORTOOLS_TEST_DATA) + "/" + page.name + ".png"),
            "");
    }
}

} // namespace
