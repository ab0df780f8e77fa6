// SPDX-License-Identifier: GPL-3.0-or-later
#include "vectortools/nVecExport.h"

#include "data/nDataRead.h"
#include "styles/TStyleRec.h"
#include "styles/nStyleFile.h"
#include "tests/support/DialogFixture.h"
#include "tests/support/ImageCompare.h"
#include "tests/support/ModalDialog.h"
#include "vector/btypes.h"
#include "vector/nVector.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include <vector>

namespace {

// One object for Drawing(). The label is stored as the object's name, which is what the export by
// label reads.
struct Shape {
    int kind;
    const char* id;
    int style;
    const char* label;
};

// Fixture for the export pages. The helpers write small drawings and style sets into the test's
// folder and read exported tables back, so the tests can set the widgets of a page and compare
// what it produces.
class ExportPages : public testsupport::DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        // The style cache outlives a single test, so it is emptied before and after each one.
        // Otherwise a style set chosen in one test could supply names to the next.
        ResetStyleCache();
    }
    void TearDown() override {
        ResetStyleCache();
        DialogTest::TearDown();
    }
    // Writes one object per shape and returns the path. The path is the same on each call, so a
    // second drawing replaces the first within a test.
    std::string Drawing(const std::vector<Shape>& shapes) {
        const std::string path = m_folder.path() + "source.dra";
        Tvector writer;
        EXPECT_TRUE(writer.CreateFile(path));
        // Each object starts 3 further along the diagonal, so no two coincide: the first line runs
        // from 0 0 to 1 2, the second object starts at 3 3.
        double at = 0;
        for (const Shape& shape : shapes) {
            gobRecPtr obj = NewObjectRecord();
            obj->kind = static_cast<uint8_t>(shape.kind);
            AddObjectNode(obj.get(), at, at);
            // A point has a single vertex; other kinds get a second one.
            if (shape.kind != ObjectPoint)
                AddObjectNode(obj.get(), at + 1, at + 2);
            at += 3;
            SetObjectString(obj->id, shape.id);
            SetObjectString(obj->name, shape.label);
            obj->styleNumber = shape.style;
            writer.WriteObject(obj.get());
        }
        return path;
    }
    // A style set of `count` styles named "style 0", "style 1", ...
    std::string StyleSet(int count) {
        // The records are joined without a header, 180 bytes each, so a style's number is its
        // position: style 3 starts at byte 540. The length is given to append because a record may
        // hold zero bytes.
        std::string bytes;
        for (int i = 0; i < count; ++i) {
            TStyleRec style;
            DefaultStyle(i, style);
            style.SetRecordSize(180);
            style.SetName("style " + std::to_string(i));
            bytes.append(reinterpret_cast<const char*>(style.bytes.data()), 180);
        }
        return m_folder.write("set.stl", bytes);
    }
    // Reads one column, counted from 0, over all records, with the padding blanks trimmed. A table
    // that cannot be opened gives an empty list, so the comparison in the test fails instead of
    // the reading.
    static std::vector<std::string> Rows(const std::string& table, int column) {
        nDataRead::TdataRead reader;
        std::vector<std::string> rows;
        if (!reader.Open(table))
            return rows;
        for (int32_t record = 0; record < reader.RecordCount(); ++record) {
            std::string text;
            reader.GetText(column, record, text);
            rows.push_back(BasicTrimBlanks(text));
        }
        return rows;
    }
};

TEST_F(ExportPages, LayerNamesByEachMode) {
    // Two of the three objects share style 3 and the label "Roads", so each mode has a duplicate
    // that must appear once.
    const std::string drawing = Drawing(
        {{ObjectLine, "a", 3, "Roads"}, {ObjectLine, "b", 12, "Rivers"}, {ObjectPoint, "c", 3, "Roads"}});
    TVecFeature page;
    page.show();
    page.LayerName->setText("");
    page.CollectLayerNames(drawing);
    EXPECT_EQ(page.LayerNames(), (std::set<std::string>{"0"})) << "an empty box names layer 0";
    page.LayerName->setText("ALL");
    page.CollectLayerNames(drawing);
    // The name from the box is used as it stands, and the "0" collected before is gone: each
    // collection starts afresh.
    EXPECT_EQ(page.LayerNames(), (std::set<std::string>{"ALL"}));
    EXPECT_FALSE(page.StyleFileButton->isEnabled());

    page.ByStyleNumber->setChecked(true);
    EXPECT_FALSE(page.LayerName->isEnabled());
    page.CollectLayerNames(drawing);
    // The set is ordered as text, so "12" comes before "3".
    EXPECT_EQ(page.LayerNames(), (std::set<std::string>{"12", "3"}));

    // The style file has to be set before the button is checked. Without one, checking the button
    // opens a modal chooser, and this test has nothing in place to close it.
    page.SetStyleFile(StyleSet(10));
    page.ByStyleName->setChecked(true);
    EXPECT_EQ(page.Mode(), 2);
    EXPECT_TRUE(page.StyleFileButton->isEnabled());
    page.CollectLayerNames(drawing);
    // A style number without a record in the set falls back to the number itself, so the object
    // still gets a layer.
    EXPECT_EQ(page.LayerNames(), (std::set<std::string>{"12", "style 3"}))
        << "style 12 lies past the 10 styles";

    page.ByLabel->setChecked(true);
    page.CollectLayerNames(drawing);
    EXPECT_EQ(page.LayerNames(), (std::set<std::string>{"Rivers", "Roads"}));
}

TEST_F(ExportPages, ClosingAChooserFallsBackToTheDefault) {
    int shown = 0;
    // Counts the choosers and closes each one as the Cancel button would. The counter is captured
    // by reference because it runs over both parts of the test.
    auto cancel = [&shown](QWidget* modal) {
        ++shown;
        static_cast<QDialog*>(modal)->reject();
    };
    TVecFeature feature;
    // Must be armed before the button is checked: the chooser runs its own event loop, and
    // setChecked does not return until the dialog is closed.
    testsupport::WhenModalShows(cancel);
    feature.ByStyleName->setChecked(true);
    EXPECT_EQ(shown, 1) << "the style file chooser opens";
    // After the cancel the page is back at the mode of the single layer name, with its box usable
    // again.
    EXPECT_EQ(feature.Mode(), 0);
    EXPECT_TRUE(feature.LayerName->isEnabled());

    TVecData data;
    testsupport::WhenModalShows(cancel);
    data.SelectedDatabase->setChecked(true);
    EXPECT_EQ(shown, 2) << "the database chooser opens";
    EXPECT_FALSE(data.ExportSelected());
    // The page itself is not shown here, so isVisible() would be false in any case. isVisibleTo
    // asks whether the list would appear if the page did.
    EXPECT_FALSE(data.Columns->isVisibleTo(&data));
}

TEST_F(ExportPages, ExportTableHoldsTheLinkedRecordsOfTheListedObjects) {
    // The first ID has blanks around it and the table lists the keys in reverse, so the test tells
    // matching by trimmed key from matching by position.
    const std::string drawing = Drawing(
        {{ObjectLine, " road-1 ", 1, ""}, {ObjectPoint, "road-2", 1, ""}, {ObjectLine, "road-3", 1, ""}});
    const std::string table =
        m_folder.write("attributes.csv", "\"NAME\",\"KEY\",\"LENGTH\"\n"
                                         "north,road-3,30\nmiddle,road-2,20\nsouth,road-1,10\n");
    TVecData page;
    ASSERT_TRUE(page.Rebind(table, "", "KEY"));
    EXPECT_EQ(page.LinkLabel->text().toStdString(), "ID link column: KEY");
    ASSERT_EQ(page.Columns->count(), 3);
    // Selects LENGTH, the third column. KEY is not selected, yet it comes out as the first column
    // because it is the link.
    page.Columns->item(2)->setSelected(true);
    const std::string work = m_folder.path() + "work.dbf";
    // The kind filters the objects: road-2 is a point and must be missing although the table has a
    // record for it.
    ASSERT_TRUE(page.WriteExportTable(drawing, work, ObjectLine));
    nDataRead::TdataRead result;
    ASSERT_TRUE(result.Open(work));
    ASSERT_EQ(result.ColumnCount(), 2) << "the link column and the selected one";
    std::string name;
    result.ColumnName(0, name);
    EXPECT_EQ(name, "KEY");
    // Rows() opens the same file again, and it is written anew further down, so this reader has to
    // let go of it first.
    result.Close();
    EXPECT_EQ(Rows(work, 0), (std::vector<std::string>{"road-1", "road-3"}))
        << "the lines' IDs, blanks trimmed";
    // The records follow the order of the drawing, not of the table: road-1 with 10 comes first
    // although its record is last.
    EXPECT_EQ(Rows(work, 1), (std::vector<std::string>{"10", "30"}));
    // The list of IDs must not be left behind in the temporary folder.
    EXPECT_FALSE(FileIsThere(TempFolder() + "ids.txt"));

    // Objects without IDs are listed as "unknown", which no record holds.
    const std::string noIds = Drawing({{ObjectLine, "", 1, ""}, {ObjectLine, "  ", 1, ""}});
    // Kind 0 takes both lines here. Equal IDs are not merged: two objects give two records. The
    // old work.dbf is replaced.
    ASSERT_TRUE(page.WriteExportTable(noIds, work, 0));
    EXPECT_EQ(Rows(work, 0), (std::vector<std::string>{"unknown", "unknown"}));
    // No object of the kind: nothing is written.
    EXPECT_FALSE(page.WriteExportTable(noIds, m_folder.path() + "none.dbf", ObjectPolygon));
    // The failure must show in the return value and also leave no empty table behind.
    EXPECT_FALSE(FileIsThere(m_folder.path() + "none.dbf"));
}

TEST_F(ExportPages, MifClauseUsesThePagesDecimals) {
    TVecMIF page;
    page.Decimals = 2;
    // The double nearest to 1.005 lies slightly below it, so two decimals give 1.00 and not 1.01,
    // while 99.999 rounds up to 100.00. The arguments are the lower corner, then the upper one.
    EXPECT_EQ(page.CoordSysText(1.005, -2, 1234.5678, 99.999),
              "Nonearth Units \"m\" Bounds (1.00,-2.00) (1234.57,100.00)");
    EXPECT_FALSE(page.Projection->isEnabled());
    page.CustomProjection->setChecked(true);
    EXPECT_TRUE(page.Projection->isEnabled());
    page.Projection->setText("Earth Projection 1, 104");
    page.Decimals = 0;
    // The text from the box replaces the default projection, and the bounds are still appended.
    // With 0 decimals the numbers have no decimal point.
    EXPECT_EQ(page.CoordSysText(1, 2, 3, 4), "Earth Projection 1, 104 Bounds (1,2) (3,4)");
}

TEST_F(ExportPages, XyReferencePointsFollowTheType) {
    struct Row {
        const char* type;
        int number;
        bool first;
        bool second;
    };
    // The file type is not the position in the list: the last row here has number 20. That is why
    // the rows are found by their text.
    const Row rows[] = {
        {"Simple co-ordinates", 0, false, false},
        {"Distance from two fixed points", 1, true, true},
        {"Compass bearing and distance from one fixed point", 4, true, false},
        {"Compass traverse of bearing and distance pairs", 6, false, false},
        {"Distance along, and offset from, a fixed line", 8, true, true},
        {"List of areas", 20, false, false},
    };
    // One page serves all rows, so fields are also seen to switch off again: the second point is
    // enabled in the second row and disabled in the third.
    TVecXY page;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.type);
        page.Type->setCurrentIndex(page.Type->findText(row.type));
        EXPECT_EQ(page.FileType(), row.number);
        EXPECT_EQ(page.X1->isEnabled(), row.first);
        EXPECT_EQ(page.Y1->isEnabled(), row.first);
        EXPECT_EQ(page.X2->isEnabled(), row.second);
        EXPECT_EQ(page.Y2->isEnabled(), row.second);
    }
    page.X2->setText("12.5");
    // Index 2 is X2. The type is still "List of areas", for which the field is disabled, but its
    // text is read all the same. Index 0 was given no text and counts as 0.
    EXPECT_DOUBLE_EQ(page.Reference(2), 12.5);
    EXPECT_DOUBLE_EQ(page.Reference(0), 0);
}

TEST_F(ExportPages, ChoicesOfTheSmallPages) {
    TVecShape shape;
    EXPECT_EQ(shape.ObjectType(), 0);
    // The codes follow the object type and not the order of the buttons. Checking Polygon
    // afterwards replaces the choice of Point, as radio buttons exclude each other.
    shape.Point->setChecked(true);
    EXPECT_EQ(shape.ObjectType(), 3);
    shape.Polygon->setChecked(true);
    EXPECT_EQ(shape.ObjectType(), 2);

    TVecUngen ungen;
    EXPECT_EQ(ungen.UngenIdMode(), 0);
    ungen.Id->setChecked(true);
    EXPECT_EQ(ungen.UngenIdMode(), 2);
    // The flag passed to the constructor turns the same page into its other variant, seen here by
    // the caption of the Style button.
    TVecUngen idrisi(true);
    EXPECT_EQ(idrisi.Style->text().toStdString(), "Export style number as VXP ID");
}

TEST_F(ExportPages, PicturesOfThePages) {
    struct Page {
        const char* name;
        // A plain function pointer, so each page is built only when its turn comes. The casts
        // below are needed because a lambda converts to this type only if it returns exactly
        // QWidget*.
        QWidget* (*make)();
    };
    const Page pages[] = {
        {"export_shape_page", [] { return static_cast<QWidget*>(new TVecShape); }},
        {"export_data_page", [] { return static_cast<QWidget*>(new TVecData); }},
        {"export_feature_page", [] { return static_cast<QWidget*>(new TVecFeature); }},
        {"export_mif_page", [] { return static_cast<QWidget*>(new TVecMIF); }},
        {"export_ungen_page", [] { return static_cast<QWidget*>(new TVecUngen); }},
        {"export_xy_page", [] { return static_cast<QWidget*>(new TVecXY); }},
    };
    for (const Page& page : pages) {
        SCOPED_TRACE(page.name);
        // The page name serves both for the picture and for the reference file, so a new page
        // needs a PNG of the same name in the test data. An empty text means that the two agree.
        EXPECT_EQ(
            testsupport::GoldenMismatch(ShellPicture(page.make(), page.name),
                                        std::string(KTX_VECTORTOOLS_TEST_DATA) + "/" + page.name + ".png"),
            "");
    }
}

} // namespace
