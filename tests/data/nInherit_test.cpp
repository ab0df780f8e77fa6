// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/nInherit.h"
#include "data/nInheritDialogs.h"

#include "base/npWait.h"
#include "data/nDataRead.h"
#include "tests/data/DbfTestTables.h"
#include "tests/support/QtTestApp.h"
#include "tests/vector/ObjectText.h"
#include "vector/bPoly.h"
#include "vector/nVector.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <vector>

namespace {

using nInherit::TinheritSetup;

struct Shape {
    uint8_t kind;
    const char* id;
    const char* name;
    int style;
    const char* coordinates;
};

void WriteDrawing(const std::string& path, const std::vector<Shape>& shapes) {
    Tvector out;
    ASSERT_TRUE(out.CreateFile(path));
    for (const Shape& shape : shapes) {
        gobRecPtr obj = ObjectFromText(shape.kind, shape.coordinates);
        SetObjectString(obj->id, shape.id);
        SetObjectString(obj->name, shape.name);
        obj->styleNumber = shape.style;
        RecalcObjectExtents(obj.get());
        ASSERT_TRUE(out.WriteObject(obj.get()));
    }
    out.Close();
}

struct Seen {
    std::string id;
    std::string name;
    int style;
};

std::vector<Seen> ReadDrawing(const std::string& path) {
    std::vector<Seen> seen;
    Tvector in;
    EXPECT_TRUE(in.Open(path)) << path;
    gobRecPtr obj = NewObjectRecord();
    while (in.ReadObject(obj.get()))
        seen.push_back({GetObjectString(obj->id), GetObjectString(obj->name), obj->styleNumber});
    return seen;
}

// The inheriting square 0..10 has its seed at 5 5; the point sits at 5 5.
const Shape kSquare{ObjectPolygon, "A1", "square", 1, "0 0, 10 0, 10 10, 0 10, 0 0"};
const Shape kPoint{ObjectPoint, "A1", "point", 1, "5 5"};

// Giving polygons: 11 holds the square's seed but its own seed (12 12) lies outside the square;
// 22 lies inside the square, away from its seed; 99 holds everything, seed at 15 15, and comes
// last, so it gives only when nothing before it does.
const std::vector<Shape> kPolygons = {
    {ObjectPolygon, "G11", "eleven", 11, "4 4, 20 4, 20 20, 4 20, 4 4"},
    {ObjectPolygon, "G22", "twenty-two", 22, "1 1, 3 1, 3 3, 1 3, 1 1"},
    {ObjectPolygon, "G99", "all", 99, "-10 -10, 40 -10, 40 40, -10 40, -10 -10"},
};
// Giving points before a polygon: 33 lies outside the square, 44 inside it.
const std::vector<Shape> kPointsFirst = {
    {ObjectPoint, "G33", "outside", 33, "15 15"},
    {ObjectPoint, "G44", "inside", 44, "6 6"},
    {ObjectPolygon, "G11", "eleven", 11, "4 4, 20 4, 20 20, 4 20, 4 4"},
};

class Inherit : public DbfTest {
protected:
    // A setup whose inheriting list holds `inheriting` and whose giving list holds `giving`,
    // placed in the first or second list by the direction.
    TinheritSetup Setup(const std::string& inheriting, const std::string& giving, bool direction,
                        bool seedRule) {
        TinheritSetup setup;
        setup.direction = direction;
        setup.seedRule = seedRule;
        setup.quiet = true;
        setup.inheritStyle = true;
        setup.inheritLabel = true;
        setup.firstFiles = {direction ? inheriting : giving};
        setup.secondFiles = {direction ? giving : inheriting};
        return setup;
    }
};

TEST_F(Inherit, SeedRuleMatrixPicksWhichSeedIsTested) {
    struct Row {
        const char* label;
        bool direction;
        bool seedRule;
        const Shape& inheriting;
        const std::vector<Shape>& giving;
        int style;
    };
    const Row rows[] = {
        {"on, flag off, polygons: own seed in giver", true, false, kSquare, kPolygons, 11},
        {"on, flag on, polygons: giver's seed in own", true, true, kSquare, kPolygons, 22},
        {"off, flag off, polygons: giver's seed in own", false, false, kSquare, kPolygons, 22},
        {"off, flag on, polygons: own seed in giver", false, true, kSquare, kPolygons, 11},
        {"on, flag off, giving point: its seed in own", true, false, kSquare, kPointsFirst, 44},
        {"off, flag off, giving point: polygon rule", false, false, kSquare, kPointsFirst, 44},
        {"off, flag on, giving point: own seed in giver", false, true, kSquare, kPointsFirst, 11},
        {"off, flag off, inheriting point: its seed in giver", false, false, kPoint, kPolygons, 11},
        {"on, flag off, inheriting point: its seed in giver", true, false, kPoint, kPolygons, 11},
        {"on, flag on, inheriting point holds no seed", true, true, kPoint, kPolygons, 1},
    };
    for (const Row& row : rows) {
        const std::string inheriting = folder.file("inheriting.dra");
        const std::string giving = folder.file("giving.dra");
        WriteDrawing(inheriting, {row.inheriting, {ObjectPoint, "far", "far", 5, "500 500"}});
        WriteDrawing(giving, row.giving);
        ASSERT_TRUE(nInherit::RunInheritance(Setup(inheriting, giving, row.direction, row.seedRule)))
            << row.label;
        const std::vector<Seen> seen = ReadDrawing(inheriting);
        ASSERT_EQ(seen.size(), 2u) << row.label;
        EXPECT_EQ(seen[0].style, row.style) << row.label;
        if (row.style != 1) {
            const auto giver = std::find_if(row.giving.begin(), row.giving.end(),
                                            [&](const Shape& shape) { return shape.style == row.style; });
            EXPECT_EQ(seen[0].name, giver->name) << row.label;
        }
        // An object whose box overlaps no giving file is written out unchanged.
        EXPECT_EQ(seen[1].style, 5) << row.label;
        EXPECT_EQ(seen[1].name, "far") << row.label;
        // The giving file stays as it was.
        EXPECT_EQ(ReadDrawing(giving).size(), row.giving.size()) << row.label;
    }
}

// Among many giving objects the first in file order that meets gives, wherever the index puts
// it: a grid of small squares, each holding one inheriting point, with a big polygon in front.
TEST_F(Inherit, FirstMeetingObjectInFileOrderGives) {
    std::vector<Shape> giving;
    std::vector<std::string> texts;
    texts.reserve(400);
    giving.push_back({ObjectPolygon, "big", "big", 7, "150 150, 260 150, 260 260, 150 260, 150 150"});
    std::vector<Shape> inheriting;
    for (int row = 0; row < 20; ++row) {
        for (int column = 0; column < 20; ++column) {
            const int x = column * 20, y = row * 20;
            texts.push_back(std::to_string(x) + " " + std::to_string(y) + ", " + std::to_string(x + 10) +
                            " " + std::to_string(y) + ", " + std::to_string(x + 10) + " " +
                            std::to_string(y + 10) + ", " + std::to_string(x) + " " + std::to_string(y + 10) +
                            ", " + std::to_string(x) + " " + std::to_string(y));
            giving.push_back({ObjectPolygon, "g", "g", 1000 + row * 20 + column, texts.back().c_str()});
        }
    }
    std::vector<std::string> points;
    points.reserve(400);
    for (int row = 0; row < 20; ++row)
        for (int column = 0; column < 20; ++column)
            points.push_back(std::to_string(column * 20 + 5) + " " + std::to_string(row * 20 + 5));
    for (const std::string& point : points)
        inheriting.push_back({ObjectPoint, "p", "p", 0, point.c_str()});
    const std::string inheritingFile = folder.file("points.dra");
    const std::string givingFile = folder.file("squares.dra");
    WriteDrawing(inheritingFile, inheriting);
    WriteDrawing(givingFile, giving);
    ASSERT_TRUE(nInherit::RunInheritance(Setup(inheritingFile, givingFile, true, false)));
    const std::vector<Seen> seen = ReadDrawing(inheritingFile);
    ASSERT_EQ(seen.size(), 400u);
    for (int index = 0; index < 400; ++index) {
        const int x = (index % 20) * 20 + 5, y = (index / 20) * 20 + 5;
        const bool inBig = x > 150 && x < 260 && y > 150 && y < 260;
        EXPECT_EQ(seen[index].style, inBig ? 7 : 1000 + index) << x << " " << y;
    }

    // One polygon over all the squares takes from the first square written whose seed lies in
    // it, however far the squares are spread: here the last square of the grid, written first.
    std::vector<Shape> reversed(giving.rbegin(), giving.rend() - 1);
    WriteDrawing(givingFile, reversed);
    WriteDrawing(inheritingFile, {{ObjectPolygon, "all", "all", 0, "-1 -1, 401 -1, 401 401, -1 401, -1 -1"}});
    ASSERT_TRUE(nInherit::RunInheritance(Setup(inheritingFile, givingFile, true, true)));
    EXPECT_EQ(ReadDrawing(inheritingFile).at(0).style, 1399);
}

TEST_F(Inherit, DataCopiedIntoAddedColumnsButNeverIntoTheKey) {
    const std::string receiving = MakeTable("receiving.dbf", "ID,6,C,0\r\nNAME,10,C,0\r\n");
    const std::string giving =
        MakeTable("giving.dbf", "GID,6,C,0\r\nNAME,10,C,0\r\nOWNER,12,C,0\r\nID,6,C,0\r\n");
    {
        nDataRead::TdataRead table;
        ASSERT_TRUE(table.Open(receiving));
        for (const char* id : {"A1", "A2"}) {
            const int32_t record = table.AppendRecord();
            table.SetText(0, record, id);
            table.SetText(1, record, "old");
        }
        table.Close();
        ASSERT_TRUE(table.Open(giving));
        const int32_t record = table.AppendRecord();
        table.SetText(0, record, "G11");
        table.SetText(1, record, "meadow");
        table.SetText(2, record, "Smith");
        table.SetText(3, record, "XX");
        table.Close();
    }
    const std::string inheriting = folder.file("inheriting.dra");
    const std::string givingDrawing = folder.file("giving.dra");
    // A2 meets a giving object whose id has no record: its data stay as they were.
    WriteDrawing(inheriting,
                 {kSquare, {ObjectPolygon, "A2", "other", 1, "30 30, 32 30, 32 32, 30 32, 30 30"}});
    WriteDrawing(givingDrawing,
                 {kPolygons[0], {ObjectPolygon, "G99", "x", 9, "29 29, 40 29, 40 40, 29 40, 29 29"}});
    const auto stamp = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24);
    std::filesystem::last_write_time(inheriting, stamp);
    const std::string before = folder.read("inheriting.dra");

    TinheritSetup setup;
    setup.direction = true;
    setup.quiet = true;
    setup.inheritData = true;
    setup.firstFiles = {inheriting};
    setup.secondFiles = {givingDrawing};
    setup.columns = {"ID", "NAME", "OWNER", "MISSING"};
    setup.source = {receiving, "default", "ID"};
    setup.other = {giving, "default", "GID"};
    ASSERT_TRUE(nInherit::RunInheritance(setup));

    // With style and labels off the drawing is not rewritten.
    EXPECT_EQ(std::filesystem::last_write_time(inheriting), stamp);
    EXPECT_EQ(folder.read("inheriting.dra"), before);

    nDataRead::TdataRead table;
    ASSERT_TRUE(table.Open(receiving));
    ASSERT_EQ(table.ColumnCount(), 3);
    const int owner = table.ColumnIndex("OWNER");
    ASSERT_EQ(owner, 2);
    EXPECT_EQ(table.ColumnWidth(owner), 12);
    std::string text;
    const std::vector<std::vector<std::string>> expected = {{"A1", "meadow", "Smith"}, {"A2", "old", ""}};
    ASSERT_EQ(table.RecordCount(), 2);
    for (int32_t record = 0; record < 2; ++record) {
        for (int column = 0; column < 3; ++column) {
            table.GetText(column, record, text);
            EXPECT_EQ(BasicTrimBlanks(text), expected[record][column]) << record << " " << column;
        }
    }
}

TEST_F(Inherit, ActionCopiesTheSourceAndReadsItsStepKeys) {
    testsupport::QtTestApp(); // the action shows the progress window
    const std::string source = folder.file("source.dra");
    const std::string target = folder.file("target.dra");
    const std::string other = folder.file("other.dra");
    WriteDrawing(source, {kSquare});
    WriteDrawing(other, kPolygons);
    const std::string script = folder.write(
        "steps.ini", "[step 1]\nother file=" + other + "\ninherit style=YES\npolygon seeds in source=yes\n");
    ASSERT_TRUE(nInherit::InheritFromOtherFile(source, target, script, "step 1"));
    // The seed rule flag makes the giver's seed count: 22, not 11; labels stay off by default.
    const std::vector<Seen> seen = ReadDrawing(target);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].style, 22);
    EXPECT_EQ(seen[0].name, "square");
    EXPECT_EQ(ReadDrawing(source)[0].style, 1);
    // A giving file that cannot be read fails the action and leaves the target as the copy made.
    const std::string missing =
        folder.write("missing.ini", "[s]\nother file=" + folder.file("none.dra") + "\ninherit style=yes\n");
    EXPECT_FALSE(nInherit::InheritFromOtherFile(source, target, missing, "s"));
    EXPECT_EQ(ReadDrawing(target)[0].style, 1);

    // Stopped from the progress window: the file inheriting in place stays as it was.
    ProgressStart(nullptr, "Inheriting", 1);
    ProgressWindow()->aborted = true;
    EXPECT_FALSE(nInherit::InheritFromOtherFile(source, source, script, "step 1"));
    ProgressClose();
    EXPECT_EQ(ReadDrawing(source)[0].style, 1);
    EXPECT_FALSE(std::filesystem::exists(folder.file("~inherit-source.dra")));
}

// The live layer and two data layers: "parcels" with a table and its drawing, "roads" a shapefile
// layer without one.
class InheritDialogs : public Inherit {
protected:
    void SetUp() override {
        Inherit::SetUp();
        testsupport::QtTestApp();
        std::filesystem::create_directories(folder.file("maps"));
        live = folder.file("live.dra");
        WriteDrawing(live, {{ObjectPolygon, "L1", "live square", 3, "0 0, 10 0, 10 10, 0 10, 0 0"}});
        liveTable = MakeTable("live.dbf", "ID,6,C,0\r\n");
        AddRecord(liveTable, {"L1"});
        WriteDrawing(folder.file("maps/parcels.dra"), {{ObjectPoint, "P1", "parcel one", 17, "5 5"}});
        parcelTable = MakeTable("parcels.dbf", "PID,6,C,0\r\nOWNER,12,C,0\r\nUSE,8,C,0\r\n");
        AddRecord(parcelTable, {"P1", "Smith", "meadow"});
        layers = folder.write("data layers.txt",
                              "[files]\nsource=" + live + "\nsource database=" + liveTable +
                                  "\nsource table=default\nsource ID=ID\n"
                                  "[layer 1]\nname=parcels\ndatabase=" +
                                  parcelTable +
                                  "\ntable=default\nlink column=PID\ndirectory=" + folder.file("maps/") +
                                  "\nfiles=1\nfile 1=parcels.dra\n"
                                  "[layer 2]\nname=roads\ndatabase=\ntable=\nlink column=\ndirectory=" +
                                  folder.file("maps/") +
                                  "\nfiles=2\nfile 1=roads.shp\nfile 2=lanes.shp\n"
                                  "[layers]\nlayers=2\n");
    }
    static void AddRecord(const std::string& file, const std::vector<std::string>& values) {
        nDataRead::TdataRead table;
        ASSERT_TRUE(table.Open(file));
        const int32_t record = table.AppendRecord();
        for (size_t column = 0; column < values.size(); ++column)
            table.SetText(static_cast<int>(column), record, values[column]);
        table.Close();
    }
    static std::string ValueOf(const std::string& file, const std::string& column, int32_t record = 0) {
        nDataRead::TdataRead table;
        EXPECT_TRUE(table.Open(file));
        const int index = table.ColumnIndex(column);
        if (index < 0)
            return "<no column>";
        std::string text;
        table.GetText(index, record, text);
        return BasicTrimBlanks(text);
    }
    static std::vector<std::string> ListTexts(const QListWidget* list) {
        std::vector<std::string> texts;
        for (int i = 0; i < list->count(); ++i)
            texts.push_back(list->item(i)->text().toStdString());
        return texts;
    }
    static void Select(QListWidget* list, const std::string& text) {
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->text().toStdString() == text)
                list->item(i)->setSelected(true);
    }

    std::string live, liveTable, parcelTable, layers;
};

TEST_F(InheritDialogs, LayersFileGivesOneTabPerLayerAndEachTabShowsItsLayer) {
    const nInherit::TlayersFile read = nInherit::ReadLayersFile(layers);
    ASSERT_EQ(read.layers.size(), 2u);
    EXPECT_EQ(read.layers[1].Paths(),
              (std::vector<std::string>{folder.file("maps/roads.shp"), folder.file("maps/lanes.shp")}));
    EXPECT_EQ(read.sourceId, "ID");

    TDlgInherit frame(layers);
    ASSERT_EQ(frame.Tabs->count(), 2);
    EXPECT_EQ(frame.Tabs->tabText(1).toStdString(), "roads");
    EXPECT_EQ(frame.Label1->text().toStdString(), "Database: parcels.dbf");
    EXPECT_EQ(frame.Label5->text().toStdString(), "Table: default");
    EXPECT_EQ(frame.Label2->text().toStdString(), "Link column: PID");
    EXPECT_EQ(ListTexts(frame.List), (std::vector<std::string>{"PID", "OWNER", "USE"}));
    EXPECT_FALSE(frame.List->isHidden());
    EXPECT_EQ(frame.Memo1->toPlainText().toStdString(), "parcels.dra");
    EXPECT_EQ(frame.Memo1->toolTip().toStdString(), folder.file("maps/"));
    EXPECT_EQ(frame.ComboBox1->currentIndex(), 0);
    frame.Button1Click();
    EXPECT_EQ(frame.List->selectedItems().size(), 3);

    // A layer without a table: no column controls and the data labels greyed.
    frame.Tabs->setCurrentIndex(1);
    EXPECT_TRUE(frame.List->isHidden());
    EXPECT_TRUE(frame.Button1->isHidden());
    EXPECT_FALSE(frame.Label1->isEnabled());
    EXPECT_EQ(frame.Memo1->toPlainText().toStdString(), "roads.shp\nlanes.shp");

    // The bequeathing frame lists the live table's columns whatever the tab, and offers style
    // and labels only for a layer of drawings.
    TDlgBequeath bequeath(layers);
    EXPECT_EQ(bequeath.Label3->text().toStdString(), "Select fields to export");
    EXPECT_EQ(ListTexts(bequeath.List), (std::vector<std::string>{"ID"}));
    EXPECT_TRUE(bequeath.CheckBox1->isEnabled());
    bequeath.Tabs->setCurrentIndex(1);
    EXPECT_FALSE(bequeath.CheckBox1->isEnabled());
    EXPECT_FALSE(bequeath.CheckBox2->isEnabled());
    EXPECT_TRUE(bequeath.List->isHidden());
    EXPECT_EQ(ListTexts(bequeath.List), (std::vector<std::string>{"ID"}));
}

TEST_F(InheritDialogs, LiveObjectsTakeStyleLabelAndChosenColumnsFromTheLayer) {
    {
        // No column chosen: style numbers and labels only, the live table keeps its columns.
        TDlgInherit frame(layers);
        frame.CheckBox1->setChecked(true);
        ASSERT_TRUE(frame.Apply());
        EXPECT_EQ(ReadDrawing(live).at(0).style, 17);
        EXPECT_EQ(ReadDrawing(live).at(0).name, "live square");
        EXPECT_EQ(ValueOf(liveTable, "OWNER"), "<no column>");
    }
    {
        // The passive point lies in the live polygon (rule 0); the columns chosen are added to the
        // live table and filled by the link columns of both sides.
        TDlgInherit frame(layers);
        frame.CheckBox2->setChecked(true);
        Select(frame.List, "OWNER");
        ASSERT_TRUE(frame.Apply());
        EXPECT_EQ(ReadDrawing(live).at(0).name, "parcel one");
        EXPECT_EQ(ValueOf(liveTable, "OWNER"), "Smith");
        EXPECT_EQ(ValueOf(liveTable, "USE"), "<no column>");
        EXPECT_EQ(ValueOf(liveTable, "ID"), "L1");
    }
    // Rule 1 tests the live polygon's seed (5 5) in passive polygons: the point gives nothing.
    WriteDrawing(live, {{ObjectPolygon, "L1", "live square", 3, "0 0, 10 0, 10 10, 0 10, 0 0"}});
    TDlgInherit frame(layers);
    frame.CheckBox1->setChecked(true);
    frame.ComboBox1->setCurrentIndex(1);
    ASSERT_TRUE(frame.Apply());
    EXPECT_EQ(ReadDrawing(live).at(0).style, 3);
}

TEST_F(InheritDialogs, LayerObjectsTakeTheLiveAttributesAndOnlyADrawingChangeCounts) {
    AddRecord(liveTable, {"L9"});
    {
        // Data alone passes on, but the layer's drawing is as it was: the answer is no.
        TDlgBequeath frame(layers);
        Select(frame.List, "ID");
        EXPECT_FALSE(frame.Apply());
        EXPECT_EQ(ReadDrawing(folder.file("maps/parcels.dra")).at(0).style, 17);
        EXPECT_EQ(ValueOf(parcelTable, "ID"), "L1");
        EXPECT_EQ(ValueOf(parcelTable, "PID"), "P1");
    }
    TDlgBequeath frame(layers);
    frame.CheckBox1->setChecked(true);
    EXPECT_TRUE(frame.Apply());
    EXPECT_EQ(ReadDrawing(folder.file("maps/parcels.dra")).at(0).style, 3);

    // A layer whose drawing is missing: the run does not complete and nothing is claimed.
    std::filesystem::remove(folder.file("maps/parcels.dra"));
    TDlgBequeath missing(layers);
    missing.CheckBox1->setChecked(true);
    EXPECT_FALSE(missing.Apply());
}

} // namespace
