// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/ndData.h"

#include "base/bbase.h"
#include "base/nOS.h"
#include "base/nUnits.h"
#include "data/nDataRead.h"
#include "tests/base/FilePickFixture.h"
#include "tests/support/GeosReference.h"
#include "tests/support/ImageCompare.h"
#include "tests/support/TempFolder.h"
#include "tests/vector/ObjectText.h"
#include "vector/bPoly.h"
#include "vector/nVector.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>

namespace {

// The fixture drawing: each object as coordinate text, its kind and id, and the same shape as
// WKT for the geometry oracle.
struct Shape {
    // Object kind as Tvector stores it; the tests treat the bare 4 as a text, which has neither
    // area nor length.
    uint8_t kind;
    const char* id;
    const char* name;
    int style;
    // A semicolon parts the rings of a polygon, and each ring repeats its first point at the end,
    // as the WKT beside it does. Both texts must describe the same shape, or the comparison with
    // GEOS fails.
    const char* coordinates;
    const char* wkt;
};

// The order matters: records of generated tables follow it, so P1, L1 and S1 are records 0, 1 and
// 2, and tests take the polygon as kShapes[0] and the line as kShapes[1]. The text stands last, so
// leaving it out does not shift the others.
const Shape kShapes[] = {
    {ObjectPolygon, "P1", "Field", 12,
     "1000.25 2000.5, 1410.75 2020, 1390.5 2333.25, 1005 2300.75, 1000.25 2000.5; "
     "1100 2100, 1150.5 2100, 1150.5 2150.25, 1100 2150.25, 1100 2100",
     "POLYGON((1000.25 2000.5,1410.75 2020,1390.5 2333.25,1005 2300.75,1000.25 2000.5),"
     "(1100 2100,1150.5 2100,1150.5 2150.25,1100 2150.25,1100 2100))"},
    {ObjectLine, "L1", "Lane", 3, "0 0, 300.5 400.25, 300.5 1000, 812.125 1321.75",
     "LINESTRING(0 0,300.5 400.25,300.5 1000,812.125 1321.75)"},
    {ObjectPoint, "S1", "Well", 7, "555.5 777.25", "POINT(555.5 777.25)"},
    {4, "T1", "Note", 1, "10 10", "POINT(10 10)"},
};

// Writes kShapes to parish.dra in the folder and returns its path. The checks are EXPECT because
// the fatal ASSERT macros cannot be used in a function that returns a value.
std::string WriteDrawing(const testsupport::TempFolder& folder) {
    const std::string path = folder.file("parish.dra");
    Tvector out;
    EXPECT_TRUE(out.CreateFile(path));
    for (const Shape& shape : kShapes) {
        gobRecPtr obj = ObjectFromText(shape.kind, shape.coordinates);
        SetObjectString(obj->id, shape.id);
        SetObjectString(obj->name, shape.name);
        obj->styleNumber = shape.style;
        RecalcObjectExtents(obj.get());
        EXPECT_TRUE(out.WriteObject(obj.get()));
    }
    // Closed before the path is handed on, since the tests open the same file again by name.
    out.Close();
    return path;
}

// Area and length (of a line, or of every ring of a polygon) of each shape by id, as GEOS
// measures its WKT.
std::map<std::string, std::pair<double, double>> OracleMeasures() {
    testsupport::Geos geos;
    std::map<std::string, std::pair<double, double>> measures;
    for (const Shape& shape : kShapes) {
        const testsupport::Geos::Ptr geometry = geos.Read(shape.wkt);
        EXPECT_NE(geometry, nullptr) << shape.wkt;
        // A shape GEOS cannot read is reported above and left out of the map, so no null geometry
        // is measured; a test must make sure an id is present before it calls at().
        if (geometry != nullptr)
            measures[shape.id] = {geos.Area(geometry.get()), geos.Length(geometry.get())};
    }
    return measures;
}

// The tolerance scales with the expected value: for the polygon's 119750.375 square metres it is
// about 0.00012. For an expected 0, such as the area of a line, it shrinks to 0 and the actual
// value must be exactly 0.
void ExpectRelativelyNear(double actual, double expected, const std::string& what) {
    EXPECT_LE(std::fabs(actual - expected), 1e-9 * std::fabs(expected))
        << what << ": " << actual << " vs " << expected;
}

// Column specs come as name, letter, width, decimals and leave as name, width, kind, decimals.
// "COST,N,12,2" becomes "COST,12,N,2"; B and D force widths 1 and 8, T becomes C and loses its
// decimals, and a lower-case letter is accepted while the name keeps its case.
TEST(ColumnDefinitions, LettersAndKeywordsGiveFieldListLines) {
    struct Row {
        const char* definition;
        const char* line;
    };
    const Row rows[] = {
        {"OPEN,B,5,3", "OPEN,1,L,0"},   {"WHEN,D", "WHEN,8,D,0"}, {"COST,N,12,2", "COST,12,N,2"},
        {"NOTE,T,40,9", "NOTE,40,C,0"}, {"ODD,X,10,2", ""},       {"lower,n,6,1", "lower,6,N,1"},
    };
    for (const Row& row : rows) {
        // Starts with other text so that the unknown letter X has to clear the line; a function
        // that merely left it alone would fail.
        std::string line = "stale";
        ColumnSpecToFieldLine(row.definition, line);
        EXPECT_EQ(line, row.line) << row.definition;
    }
    struct KeywordRow {
        const char* keyword;
        const char* field;
    };
    // The result lacks the column name and is in the order of a column spec: letter, width,
    // decimals. Keywords match in either case, and an unknown one gives an empty string.
    for (const KeywordRow& row :
         {KeywordRow{"LABEL", "T,25"}, KeywordRow{"Area_Ha", "N,15,6"}, KeywordRow{"style", "N,4,0"},
          KeywordRow{"y_km", "N,15,6"}, KeywordRow{"perimeter", ""}})
        EXPECT_EQ(KeywordField(row.keyword), row.field) << row.keyword;
}

// One word is looked up in two separate numberings, so "yards" is 3 as an area and 2 as a length.
// A word that fits just one of them, such as "feet" or "hectares", gives 0 in the other, the same
// number as metres and as the unknown "furlongs".
TEST(UpdateUnitWords, PickTheAreaAndLinearUnits) {
    struct Row {
        const char* word;
        int area;
        int length;
    };
    const Row rows[] = {
        {"metres", 0, 0}, {"yards", 3, 2}, {"hectares", 1, 0}, {"acres", 4, 0},
        {"kms", 2, 1},    {"miles", 5, 4}, {"feet", 0, 3},     {"furlongs", 0, 0},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(AreaUnitOfWord(row.word), row.area) << row.word;
        EXPECT_EQ(LengthUnitOfWord(row.word), row.length) << row.word;
    }
}

// Gives each test its own drawing and its own work folder for temporary files. The temp folder is
// a setting shared by the whole process, so it is saved before it is changed and put back in
// TearDown, while the folder member still exists.
class DrawingTables : public ::testing::Test {
protected:
    void SetUp() override {
        m_savedTemp = TempFolder();
        SetTempFolder(folder.file("work/"));
        CreateFolderPath(folder.file("work/"));
        drawing = WriteDrawing(folder);
    }
    void TearDown() override { SetTempFolder(m_savedTemp); }

    testsupport::TempFolder folder;
    std::string drawing;

private:
    std::string m_savedTemp;
};

TEST_F(DrawingTables, GeneratedFileHasKeywordColumnsMeasuredLikeTheOracle) {
    // Eight columns are announced but seven described, which shows what an undescribed column
    // becomes. Keywords in angle brackets fill a column from the object; NOTE has a plain type
    // instead and stays blank.
    const std::string script = folder.write("script.ini", "[step 1]\n"
                                                          "columns=8\n"
                                                          "column 1=AREA,<area_m2>\n"
                                                          "column 2=HA,<AREA_HA>\n"
                                                          "column 3=LEN,<length_m>\n"
                                                          "column 4=MILES,<length_mile>\n"
                                                          "column 5=NAME,<label>\n"
                                                          "column 6=STY,<style>\n"
                                                          "column 7=NOTE,T,10\n");
    const std::string target = folder.file("parish.dbf");
    ASSERT_TRUE(GenerateDataFile(drawing, target, script, "step 1"));

    nDataRead::TdataRead reader;
    ASSERT_TRUE(reader.Open(target));
    std::vector<std::string> definitions;
    for (int column = 0; column < reader.ColumnCount(); ++column) {
        std::string text;
        reader.ColumnDefinition(column, text);
        definitions.push_back(text);
    }
    // The ID column is put in front, so script column n is table column n, counted from 0. The
    // undescribed eighth column appears as COL8, a number of width 10 with 2 decimals.
    EXPECT_EQ(definitions,
              (std::vector<std::string>{"ID,25,C,0", "AREA,15,N,6", "HA,15,N,6", "LEN,15,N,6", "MILES,15,N,6",
                                        "NAME,25,C,0", "STY,4,N,0", "NOTE,10,C,0", "COL8,10,N,2"}));
    ASSERT_EQ(reader.RecordCount(), 3) << "lines, polygons and point symbols only";
    std::string text;
    // The column comes first and the record second in the reader's calls: this is the ID of the
    // third record.
    reader.GetText(0, 2, text);
    EXPECT_EQ(text, "S1");
    reader.GetText(5, 1, text);
    EXPECT_EQ(text, "Lane");
    EXPECT_EQ(reader.GetInteger(6, 0), 12);
    reader.GetText(7, 0, text);
    EXPECT_EQ(nOS::Tos::TrimBlanks(text), "") << "a column without keyword stays blank";

    const auto oracle = OracleMeasures();
    // The measures of the objects as the drawing gives them back match GEOS closely; the table
    // holds them as the table reader stores decimal numbers, to four decimals.
    Tvector front;
    ASSERT_TRUE(front.Open(drawing));
    // One record is allocated and filled anew by each ReadObject, so anything needed later has to
    // be taken out before the next turn of the loop.
    gobRecPtr obj = NewObjectRecord();
    int measured = 0;
    while (front.ReadObject(obj.get())) {
        if (obj->kind == 4)
            continue; // a text has no area or length
        const std::string id = GetObjectString(obj->id);
        // Checked first because at() throws on an unknown id, which would hide which object was at
        // fault.
        ASSERT_EQ(oracle.count(id), 1u) << id << " of " << oracle.size();
        const auto [area, length] = oracle.at(id);
        ExpectRelativelyNear(PolygonArea(obj.get()).ToDouble(), area, id + " area");
        ExpectRelativelyNear(ObjectLength(obj.get()).ToDouble(), length, id + " length");
        ++measured;
    }
    // Without this count a drawing that gave no objects, or stopped early, would pass the loop
    // unnoticed.
    EXPECT_EQ(measured, 3);
    for (int32_t record = 0; record < 3; ++record) {
        std::string id;
        reader.GetText(0, record, id);
        // Map keys carry no blanks, so the field is trimmed before the lookup and a padded ID
        // still matches.
        const auto [area, length] = oracle.at(nOS::Tos::TrimBlanks(id));
        EXPECT_NEAR(reader.GetReal(1, record), area, 5e-5) << id;
        EXPECT_NEAR(reader.GetReal(3, record), length, 5e-5) << id;
        // The polygon's 119750.375 square metres are 11.9750375 hectares; at four decimals 11.9750
        // is off by 0.0000375, inside the tolerance of half a unit in the fourth place.
        EXPECT_NEAR(reader.GetReal(2, record), area / 10000, 5e-5) << id;
        EXPECT_NEAR(reader.GetReal(4, record), length / 1609.34721728, 5e-5) << id;
    }
}

TEST_F(DrawingTables, UpdatesWriteAreasAndLengthsInTheWordsUnit) {
    const std::string fields = folder.write("fields.txt", "PID,6,C,0\nAREA,15,N,6\nLEN,15,N,6\nNOTE,8,C,0\n");
    const std::string table = folder.file("records.dbf");
    ASSERT_TRUE(CreateDataTable(table, "", fields));
    {
        nDataRead::TdataRead reader;
        ASSERT_TRUE(reader.Open(table));
        // The ids stand in another order than in the drawing and GONE has no object, so the
        // updates pass only if they match records by id and not by position.
        for (const char* id : {"L1", "GONE", "P1"}) {
            const int32_t record = reader.AppendRecordWithText(0, id);
            // The 5 is a marker: where it is still found after the update, the record was not
            // written.
            reader.SetReal(1, record, 5);
        }
        // Closed here, before the update functions open the same table by its name.
        reader.Close();
    }
    EXPECT_FALSE(UpdateAreaColumn(drawing, table, "", "hectares", "NOTE", "PID")) << "not a decimal column";
    EXPECT_FALSE(UpdateAreaColumn(drawing, table, "", "hectares", "AREA", "MISSING"));
    // Here the column name is in lower case and, in the next call, the unit word in upper case:
    // both are found regardless of case.
    ASSERT_TRUE(UpdateAreaColumn(drawing, table, "", "hectares", "area", "PID"));
    ASSERT_TRUE(UpdateLengthColumn(drawing, table, "", "MILES", "LEN", "PID"));

    // Shapes are built again from their text, so the expected values come from the measuring
    // functions and not from the drawing file.
    gobRecPtr polygon = ObjectFromText(ObjectPolygon, kShapes[0].coordinates);
    gobRecPtr line = ObjectFromText(ObjectLine, kShapes[1].coordinates);
    nDataRead::TdataRead reader;
    ASSERT_TRUE(reader.Open(table));
    // Stored to four decimals by the table reader.
    EXPECT_NEAR(reader.GetReal(1, 2), PolygonArea(polygon.get()).ToDouble() / 10000, 5e-5);
    // P1 is record 2 here. The length of a polygon counts every ring, the hole included, and unit
    // 4 is the one LengthUnitOfWord gives for miles.
    EXPECT_NEAR(reader.GetReal(2, 2), MetresToUnit(4, ObjectLength(polygon.get()).ToDouble()), 5e-5);
    EXPECT_NEAR(reader.GetReal(2, 0), MetresToUnit(4, ObjectLength(line.get()).ToDouble()), 5e-5);
    EXPECT_EQ(reader.GetReal(1, 0), 5) << "a line gets no area";
    EXPECT_EQ(reader.GetReal(1, 1), 5) << "a record without object is left alone";
    std::string note;
    reader.GetText(3, 2, note);
    EXPECT_EQ(nOS::Tos::TrimBlanks(note), "") << "the refused update wrote nothing";
}

// Sets up a drawing and a configuration for the dialog tests on top of the file picking fixture,
// whose SetUp runs first and whose TearDown runs last. The units are globals that tests change, so
// they are kept here and restored after each test.
class DatabaseDialogs : public testsupport::FilePickTest {
protected:
    void SetUp() override {
        FilePickTest::SetUp();
        // Just the linear decimals are configured; the area decimals are left out on purpose of
        // the options test, which expects their default of 2.
        m_root.write("config/ktd.ini", "[units]\nlinear dec places=3\n");
        testsupport::TempFolder& root = m_root;
        drawing = WriteDrawing(root);
        m_savedUnits = {LinearUnit, AreaUnit};
    }
    void TearDown() override {
        LinearUnit = m_savedUnits.first;
        AreaUnit = m_savedUnits.second;
        FilePickTest::TearDown();
    }
    // Returns the columns in table order, each as name, width, kind, decimals, so that one
    // comparison covers order, names and types.
    std::vector<std::string> Columns(const nDataRead::TdataRead& reader) const {
        std::vector<std::string> definitions;
        for (int column = 0; column < reader.ColumnCount(); ++column) {
            std::string text;
            reader.ColumnDefinition(column, text);
            definitions.push_back(text);
        }
        return definitions;
    }
    std::string drawing;

private:
    std::pair<int, int> m_savedUnits;
};

TEST_F(DatabaseDialogs, ChangedColumnTypesTakeTheirWidthsAndNamesLoseBlanks) {
    struct Row {
        const char* label;
        int typeIndex; // in the type list: text, integer, decimal, yes/no, date
        int decimals;
        const char* name;
        const char* definition;
    };
    // The same width of 30 is typed for every row, but only the text column keeps it: integer,
    // decimal and date give 12, 14 and 8. The last row also picks 5 decimals, which a text column
    // drops, and its name is trimmed, upper-cased and joined by an underscore.
    const Row rows[] = {
        {"text to integer", 1, 0, "COUNT", "COUNT,12,N,0"},
        {"text to decimal", 2, 2, "COST", "COST,14,N,2"},
        {"text to date", 4, 0, "WHEN", "WHEN,8,D,0"},
        {"text kept, typed width", 0, 5, " my field ", "MY_FIELD,30,C,0"},
    };
    for (const Row& row : rows) {
        const std::string fields = m_root.write("fields.txt", "NOTE,20,C,0\n");
        const std::string table = Maps() + "columns.dbf";
        // Every row uses the same path, so the table of the row before has to go first and each
        // row starts from the plain NOTE column.
        DeleteFileIfThere(table);
        ASSERT_TRUE(CreateDataTable(table, "", fields));
        nDataRead::TdataRead reader;
        ASSERT_TRUE(reader.Open(table));
        TDataCol frame;
        // The frame only points to the reader. The reader is declared before it and so is
        // destroyed after it.
        frame.Reader = &reader;
        frame.ShowColumn(0);
        EXPECT_EQ(frame.NameEdit->text().toStdString(), "NOTE");
        EXPECT_EQ(frame.WidEdit->text().toStdString(), "20");
        EXPECT_TRUE(frame.WidEdit->isEnabled());
        EXPECT_FALSE(frame.DecBox->isEnabled());
        // The type is set before the other fields because it decides whether decimals can be
        // chosen: the box is enabled for the decimal type, index 2, and for no other.
        frame.TypeBox->setCurrentIndex(row.typeIndex);
        EXPECT_EQ(frame.DecBox->isEnabled(), row.typeIndex == 2) << row.label;
        // Setting the index from code works on a disabled box too, which is how the text row gets
        // its 5 decimals in.
        frame.DecBox->setCurrentIndex(row.decimals);
        frame.WidEdit->setText("30");
        frame.NameEdit->setText(row.name);
        ASSERT_TRUE(frame.ChangeColumn(0)) << row.label;
        EXPECT_EQ(Columns(reader), std::vector<std::string>{row.definition}) << row.label;
    }
}

TEST_F(DatabaseDialogs, NewColumnDialogAppendsOnOkOnly) {
    const std::string fields = m_root.write("fields.txt", "ID,8,C,0\n");
    const std::string table = Maps() + "columns.dbf";
    ASSERT_TRUE(CreateDataTable(table, "", fields));
    nDataRead::TdataRead reader;
    ASSERT_TRUE(reader.Open(table));
    // The answer is arranged before the call, since NewColumnDialog returns only once its dialog
    // has been answered. That cancelling added nothing shows in the final column list, which has a
    // single new column.
    testsupport::WhenModalShows([](QWidget* modal) { dynamic_cast<TKTdlg*>(modal)->CancelBut->click(); });
    EXPECT_FALSE(NewColumnDialog(reader, -1));
    std::string caption;
    testsupport::WhenModalShows([&](QWidget* modal) {
        auto* dialog = dynamic_cast<TKTdlg*>(modal);
        auto* frame = dynamic_cast<TDataCol*>(dialog->HostedFrame);
        caption = dialog->windowTitle().toStdString();
        EXPECT_EQ(frame->NameEdit->text().toStdString(), "NEW");
        // The key goes through the edit's own input handling and lands behind the proposed "NEW";
        // the lower-case d comes out as the D of NEWD.
        QTest::keyClicks(frame->NameEdit, "d");
        // Index 3 is the yes/no type, which gives the column kind L with width 1.
        frame->TypeBox->setCurrentIndex(3);
        dialog->OKBut->click();
    });
    EXPECT_TRUE(NewColumnDialog(reader, -1));
    EXPECT_EQ(caption, "New column");
    EXPECT_EQ(Columns(reader), (std::vector<std::string>{"ID,8,C,0", "NEWD,1,L,0"})) << "typed in upper case";
}

TEST_F(DatabaseDialogs, OptionsPlaceAutomaticColumnsBeforeTheUserColumns) {
    const int savedLinear = LinearDecimals;
    const int savedArea = AreaDecimals;
    LinearUnit = 0;
    AreaUnit = 1;
    {
        // The inner block ends the frame's life before the last checks, which look at what its
        // destruction restores and deletes.
        TDataDRA frame(drawing);
        ASSERT_TRUE(std::filesystem::exists(frame.WorkTable));
        EXPECT_EQ(LinearDecimals, 3) << "from [units]";
        EXPECT_EQ(AreaDecimals, 2) << "the default";
        // Flips the selection and then sends the signal by hand, because selecting an item from
        // code does not emit itemClicked. A second call with the same option switches it off
        // again.
        const auto click = [&](int option) {
            QListWidgetItem* item = frame.optList->item(option);
            item->setSelected(!item->isSelected());
            emit frame.optList->itemClicked(item);
        };
        click(TDataDRA::Style);
        click(TDataDRA::DisplayLabel);
        click(TDataDRA::SeedPoint);
        // Options are clicked in another order than their columns appear: the table has its own
        // fixed order. The area column is named HECTARES because AreaUnit is 1.
        click(TDataDRA::Area);
        // Number columns take the widths the table gives their kinds and decimals.
        EXPECT_EQ(Columns(*frame.Reader),
                  (std::vector<std::string>{"ID,25,C,0", "LABEL,25,C,0", "HECTARES,14,N,2", "STYLE,12,N,0",
                                            "X,15,N,3", "Y,15,N,3"}));
        // Index 6 lies just behind the six automatic columns 0 to 5. The column goes straight into
        // the table, so the list must be refreshed before its item 6 can be clicked.
        frame.Reader->InsertColumn(6, 1, "OWNER", 0, 12);
        frame.RefreshFieldList();
        emit frame.fieldList->itemClicked(frame.fieldList->item(5));
        EXPECT_FALSE(frame.Button2->isEnabled()) << "Y is an automatic column";
        emit frame.fieldList->itemClicked(frame.fieldList->item(6));
        EXPECT_TRUE(frame.Button2->isEnabled());
        EXPECT_TRUE(frame.Button3->isEnabled());

        const std::string target = Maps() + "parish.dbf";
        ASSERT_TRUE(frame.GenerateInto(target));
        nDataRead::TdataRead reader;
        ASSERT_TRUE(reader.Open(target));
        ASSERT_EQ(reader.RecordCount(), 4) << "texts get a record too";
        std::string text;
        reader.GetText(1, 1, text);
        EXPECT_EQ(nOS::Tos::TrimBlanks(text), "Lane");
        gobRecPtr polygon = ObjectFromText(ObjectPolygon, kShapes[0].coordinates);
        EXPECT_NEAR(reader.GetReal(2, 0), PolygonArea(polygon.get()).ToDouble() / 10000, 0.01)
            << "two decimals";
        // Record 2 is the well S1, whose style number is 7.
        EXPECT_EQ(reader.GetInteger(3, 2), 7);
        long double x = 0, y = 0;
        ASSERT_TRUE(ObjectLabelPoint(polygon.get(), x, y));
        // The X and Y columns hold the object's label point; 0.0005 is half a unit of the three
        // configured decimals.
        EXPECT_NEAR(reader.GetReal(4, 0), static_cast<double>(x), 0.0005);
        EXPECT_NEAR(reader.GetReal(5, 0), static_cast<double>(y), 0.0005);

        // The second click takes the option back. Of seven columns five remain, and OWNER moves
        // from index 6 to 4 with its place behind the automatic ones kept.
        click(TDataDRA::SeedPoint);
        EXPECT_EQ(frame.Reader->ColumnCount(), 5) << "X and Y both go";
        std::string name;
        frame.Reader->ColumnName(4, name);
        EXPECT_EQ(name, "OWNER");
    }
    EXPECT_EQ(LinearDecimals, savedLinear);
    EXPECT_EQ(AreaDecimals, savedArea);
    EXPECT_FALSE(std::filesystem::exists(::TempFolder() + "tempdra.dbf"));
}

// The generation frame with two options chosen, compared with a picture kept beside the tests
// (KTX_UPDATE_GOLDEN=1 writes it anew).
TEST_F(DatabaseDialogs, GenerationFrameLooksAsKept) {
    // Fixed so that the picture does not depend on the area unit in force before the test.
    AreaUnit = 0;
    TDataDRA frame(drawing);
    for (int option : {TDataDRA::Area, TDataDRA::SeedPoint}) {
        frame.optList->item(option)->setSelected(true);
        frame.optListClick(option);
    }
    frame.show();
    // Lets pending layout and paint events run, so that the grabbed image shows the finished
    // frame.
    QApplication::processEvents();
    const QImage image = frame.grab().toImage();
    EXPECT_EQ(testsupport::GoldenMismatch(image, std::string(KTX_DATA_TEST_DATA) + "/generate_database.png"),
              "");
}

} // namespace
