// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/nLookUp.h"

#include "base/nUtils.h"
#include "data/nIniFile.h"
#include "render/dPaint.h"
#include "styles/nEmf.h"
#include "styles/nEmfTag.h"
#include "tests/render/ProjectFixture.h"
#include "tests/support/ModalDialog.h"
#include "tests/support/QtTestApp.h"
#include "tests/vector/PointTables.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTableWidget>

#include <algorithm>

using namespace rendertest;

namespace {

// Runs layer preparation and drawing on a small project whose two drawings are joined by object id
// to a database table, and checks the files that come out. SetUp writes the drawings and the
// table, Project wraps them in a project file with the settings under test, and Prepare turns that
// into a look up list, label file and data files that the tests read back as text.
// DrawingOutputMode is global and decides which files are written, so it is set before Prepare and
// put back afterwards. Later tests feed label texts from a handwritten file and drive the look up
// editor and its question dialog.
class DataLayerTest : public ::testing::Test {
public:
    void SetUp() override {
        testsupport::QtTestApp();
        // P2 lies in both files; P9 has no record; Q1 lies outside the view.
        m_first = m_fixture.Drawing("first.dra", {ProjectFixture::Square(10, 10, 20, "P1", 0),
                                                  ProjectFixture::Square(40, 10, 20, "P2", 0)});
        // The lower case p2 must merge with P2 of the first drawing, since the lists expected
        // below hold that id once, in capitals.
        m_second = m_fixture.Drawing("second.dra", {ProjectFixture::Square(40, 10, 20, "p2", 0),
                                                    ProjectFixture::Square(70, 10, 20, "P3", 0),
                                                    ProjectFixture::Square(100, 10, 20, "P9", 0),
                                                    ProjectFixture::Square(900, 900, 20, "Q1", 0)});
        m_table = m_fixture.file("parcels.dbf");
        // The records cover edge cases: an empty date, a text column holding just a digit, and a
        // COUNT of 0, which must still count as a value.
        ASSERT_TRUE(pointtables::MakeTable(m_table,
                                           {{"PID", 'C', 8, 0},
                                            {"CROP", 'C', 12, 0},
                                            {"YIELD", 'N', 8, 1},
                                            {"COUNT", 'N', 6, 0},
                                            {"SOWN", 'D', 8, 0}},
                                           {{"P1", "Forest", "15.0", "3", "20240305"},
                                            {"P2", "7", "20.5", "12", ""},
                                            {"P3", "Oak", "31.0", "0", ""}}));
    }
    void TearDown() override { DrawingOutputMode = 0; }

    // The keys go last so that they land in the layer section, which is still open there. Each
    // call rewrites data.geo, so a second project in one test replaces the first.
    std::string Project(const std::string& keys) {
        return m_fixture.write(
            "data.geo", m_fixture.MapSection(1) + "[Map-layer 1]\nfile type=dra\nfiles=2\nfile 1=" + m_first +
                            "\nfile 2=" + m_second + "\nstyles=" + m_fixture.styles +
                            "\ndatabase=" + m_table + "\ntable=default\nlink column=PID\n" + keys);
    }
    bool Prepare(const std::string& project) { return PrepareDataLayers(project, 0, 0, 200, 150, 1000); }

    ProjectFixture m_fixture;
    std::string m_first, m_second, m_table;
};

TEST_F(DataLayerTest, IdListHoldsEveryIdOnceSortedWithTheExtentOfABox) {
    const std::string project = Project("");
    const std::string list = m_fixture.file("list.txt");
    ASSERT_TRUE(WriteLayerIdList(project, "Map-layer 1", list, 0, 0, 200, 150));
    // P9 is listed although the table has no record for it, because the ids come from the
    // drawings. Q1 at 900, 900 is outside the box.
    EXPECT_EQ(
        m_fixture.read("list.txt"),
        "[extent]\r\nmin x=0.000000000\r\nmin y=0.000000000\r\nmax x=200.000000000\r\nmax y=150.000000000\r\n"
        "[look up]\r\nP1=0\r\nP2=0\r\nP3=0\r\nP9=0\r\n");
    // With all four limits 0 the extent section goes too, and the list is written afresh over the
    // previous one.
    ASSERT_TRUE(WriteLayerIdList(project, "Map-layer 1", list, 0, 0, 0, 0));
    EXPECT_EQ(m_fixture.read("list.txt"), "[look up]\r\nP1=0\r\nP2=0\r\nP3=0\r\nP9=0\r\nQ1=0\r\n")
        << "no box: every object";
}

TEST_F(DataLayerTest, DataStyledLayerGetsTheStylesOfItsRecordsAndDropsIdsWithoutOne) {
    const std::string project = Project("style choice=data\ndata column=COUNT\n");
    ASSERT_TRUE(Prepare(project));
    const std::string lookUp = m_fixture.read("1.txt");
    // The COUNT of a record becomes its style number, so P1 with 3 gets style=3, and P3 with 0
    // still gets a line.
    EXPECT_NE(lookUp.find("[look up]\r\nP1=style=3\r\nP2=style=12\r\nP3=style=0\r\n"), std::string::npos)
        << lookUp;
    EXPECT_EQ(lookUp.find("P9"), std::string::npos);
    EXPECT_TRUE(m_fixture.read("label1.txt").empty()) << "no data labels";

    // A filter of bands on YIELD: 31 falls in none.
    const std::string filter = m_fixture.write(
        "yield.flt", "[filter]\nbands=2\nmax=30\n[band 1]\nvalue=10\nstyle=1\n[band 2]\nvalue=20\nstyle=2\n"
                     "[undefined]\nstyle=4\n");
    // A band starts at its value: 15.0 is in band 1 (from 10), 20.5 in band 2 (from 20), and 31.0
    // is above the max of 30, so P3 takes the undefined style 4.
    ASSERT_TRUE(Prepare(Project("style choice=data\ndata column=YIELD\nfilter=" + filter + "\n")));
    EXPECT_NE(m_fixture.read("1.txt").find("P1=style=1\r\nP2=style=2\r\nP3=style=4\r\nundefined=style=4\r\n"),
              std::string::npos)
        << m_fixture.read("1.txt");
}

TEST_F(DataLayerTest, LabelsFilesOfDataValuesAndDataTablesWithAliasesAndSizes) {
    ASSERT_TRUE(Prepare(Project("label=Data value\ndata labels=CROP,NOPE,YIELD,SOWN\n")));
    // NOPE is no column of the table and is skipped. The items key counts the columns found, not
    // the ids. The empty date of P2 keeps its place as an empty last value.
    EXPECT_EQ(m_fixture.read("label1.txt"),
              "[labels]\r\nitems=3\r\nP1=Forest|15.0|5 Mar 2024\r\nP1-size=0\r\nP2=7|20.5|\r\nP2-size=0\r\n"
              "P3=Oak|31.0|\r\nP3-size=0\r\n")
        << "a missing chart size column still writes sizes of 0";

    ASSERT_TRUE(Prepare(
        Project("label=Data table\ndata labels=CROP,YIELD\nAlias-CROP=Crop\ndata chart size=COUNT\n")));
    // Tables put the column name before each value, and YIELD has no alias so it shows its own
    // name. The sizes are the COUNT values.
    EXPECT_EQ(m_fixture.read("label1.txt"),
              "[labels]\r\nitems=2\r\nP1=Crop~Forest|YIELD~15.0\r\nP1-size=3\r\nP2=Crop~7|YIELD~20.5\r\n"
              "P2-size=12\r\nP3=Crop~Oak|YIELD~31.0\r\nP3-size=0\r\n");

    ASSERT_TRUE(Prepare(Project("label=Data chart\ndata labels=COUNT\ndata chart size=0\n")));
    EXPECT_EQ(m_fixture.read("label1.txt"),
              "[labels]\r\nitems=1\r\nP1=COUNT~3\r\nP2=COUNT~12\r\nP3=COUNT~0\r\n")
        << "a chart size of 0 writes no sizes";

    // This relies on the label file left by the preparation above; without it the check for its
    // removal would prove nothing.
    ASSERT_TRUE(Prepare(Project("label=Data value\ndata labels=none\n")));
    EXPECT_FALSE(FileIsThere(m_fixture.file("label1.txt"))) << "no columns: the old labels file goes";
}

TEST_F(DataLayerTest, MissingDatabaseLeavesTheLabelSettingAndWritesNothing) {
    const std::string project =
        m_fixture.write("gone.geo", m_fixture.MapSection(1) +
                                        m_fixture.Layer(1, m_first, "label=Data value\ndatabase=gone.dbf\n"));
    const std::string before = m_fixture.read("gone.geo");
    // A missing database is not a failure: preparation still returns true.
    ASSERT_TRUE(Prepare(project));
    EXPECT_EQ(m_fixture.read("gone.geo"), before) << "the project keeps its label kind";
    EXPECT_FALSE(FileIsThere(m_fixture.file("1.txt")));
    EXPECT_FALSE(FileIsThere(m_fixture.file("label1.txt")));
}

TEST_F(DataLayerTest, ActiveSvgPagesGetDataFilesOfWholeRecordsAndTheColumnsUsed) {
    DrawingOutputMode = 2;
    ASSERT_TRUE(Prepare(Project("")));
    TmyIniFile data(m_fixture.file("1a.txt"));
    std::string value;
    data.ReadString("look up", "P1", value, "");
    // The stored date 20240305 is written as 5 Mar 2024, as in the labels.
    EXPECT_EQ(value, "PID=P1|CROP=Forest|YIELD=15.0|COUNT=3|SOWN=5 Mar 2024");
    data.ReadString("look up", "P9", value, "");
    EXPECT_EQ(value, "0") << "an id without a record keeps its list value";
    TmyIniFile used(m_fixture.file("dataused.ini"));
    std::vector<std::string> fields;
    used.ReadKeys("fields", fields);
    EXPECT_EQ(fields, (std::vector<std::string>{"PID", "CROP", "YIELD", "COUNT", "SOWN"}));
    // The mode goes back to 0 first, otherwise the second preparation would write the file again
    // and hide the deletion.
    DrawingOutputMode = 0;
    ASSERT_TRUE(Prepare(Project("")));
    EXPECT_FALSE(FileIsThere(m_fixture.file("dataused.ini"))) << "deleted at every preparation";
}

TEST_F(DataLayerTest, HitAbleObjectsOfAnActiveSvgPageCarryTheirRecordsInTheirGroupTags) {
    DrawingOutputMode = 2;
    const std::string project = Project("hit-able=yes\n");
    // Preparation has to come before drawing, as the records shown in the tags are those it joined
    // to the ids.
    ASSERT_TRUE(Prepare(project));
    Temf emf;
    emf.SetWidthMm(20);
    emf.SetHeightMm(15);
    ASSERT_TRUE(DrawProjectLayers(emf.Canvas(), project, {0, 0, kViewWidth, kViewHeight}, 0, 0, kViewWidth,
                                  kViewHeight, 1, 10, 0, false, "", nullptr));
    DrawingOutputMode = 0;
    emf.CloseCanvas();
    std::vector<std::string> groups;
    // Keeps just the tags whose text starts with "<g "; records that hold no tag are passed over.
    for (const auto& record : emf.Metafile().Records())
        if (const auto tag = ReadEmfTag(record); tag && tag->text.rfind("<g ", 0) == 0)
            groups.push_back(tag->text);
    EXPECT_NE(std::find(groups.begin(), groups.end(),
                        "<g ID=\"P1\" data=\"PID=P1|CROP=Forest|YIELD=15.0|COUNT=3|SOWN=5 Mar 2024\" >"),
              groups.end());
    EXPECT_NE(std::find(groups.begin(), groups.end(), "<g ID=\"P9\" data=\"0\" >"), groups.end())
        << "an id without a record keeps the list's value";
}

TEST_F(DataLayerTest, DataLabelTextsComeFromTheLabelsFile) {
    const std::string labels =
        m_fixture.write("label1.txt", "[labels]\r\nitems=2\r\nP1=Crop~Forest|YIELD~15\r\nP1-size=7\r\n");
    const TsectionIndex file(TmyIniFile(labels), "labels");
    auto object = ObjectOf(ObjectPolygon, "0 0, 1 0, 1 1, 0 0");
    SetObjectString(object->id, "P1");
    SetObjectString(object->name, " Home ");
    std::string text;
    // Starts at a value the file doesn't hold, so the 7 checked below must come from the call.
    double size = -1;
    SelectLabelSeparator("slash");
    DataLabelText(*object, LabelDataValue, &file, text, size);
    // The chosen separator replaces the bar between values. Data values leave out the object name.
    EXPECT_EQ(text, "Crop~Forest/YIELD~15");
    DataLabelText(*object, LabelDataTable, &file, text, size);
    // A table starts with the trimmed name and puts each value on its own line, whatever separator
    // is selected.
    EXPECT_EQ(text, "Home\rCrop~Forest\rYIELD~15");
    PaintProjectFile = m_fixture.write("caption.geo", "[Map-layer 1]\ndata caption=no\n");
    PaintLayerSection = "Map-layer 1";
    DataLabelText(*object, LabelDataChart, &file, text, size);
    // With data caption=no a chart carries this word in place of the name. The spelling is part of
    // the expected text, so keep it.
    EXPECT_EQ(text, "supress\rCrop~Forest\rYIELD~15");
    EXPECT_EQ(size, 7);
    SetObjectString(object->id, "P2");
    SetObjectString(object->name, "");
    DataLabelText(*object, LabelDataTable, nullptr, text, size);
    // The project set above still says data caption=no, yet the table shows its caption: the
    // setting acts on charts.
    EXPECT_EQ(text, "P2") << "an empty name gives the id; no labels file, no values";
    // The separator outlives the test, so it is put back for the others.
    SelectLabelSeparator("line");
}

TEST_F(DataLayerTest, LookUpEditorShowsTheFileAndWritesEachChange) {
    const std::string project = Project("");
    const std::string file = m_fixture.file("kept.txt");
    TLookUp frame;
    frame.projectFile = project;
    frame.layerSection = "Map-layer 1";
    // The project and section must be set before this call, which collects the ids from that
    // layer's drawings.
    ASSERT_TRUE(frame.NewLookUpFile(file));
    frame.ShowLookUpFile(file);
    // Five rows, Q1 included, so the new list isn't limited to a box.
    ASSERT_EQ(frame.Grid->rowCount(), 5);
    EXPECT_EQ(frame.Grid->item(0, 0)->text().toStdString(), "P1");
    EXPECT_EQ(frame.Grid->item(0, 1)->text().toStdString(), "0");
    // Row 1 is P2 in sorted order. Changing the cell is enough to write the file; no save call
    // follows.
    frame.Grid->item(1, 1)->setText("12");
    TmyIniFile lookUp(file);
    std::string value;
    lookUp.ReadString("look up", "P2", value, "");
    EXPECT_EQ(value, "12");
    TmyIniFile geo(project);
    // The layer now also names the new file under its look up key.
    geo.ReadString("Map-layer 1", "look up", value, "");
    EXPECT_EQ(value, file);
    EXPECT_EQ(TLookUp::GridGetEditMask(0, 1), "000");
}

} // namespace

namespace {

TEST(LookUpFileQuestion, OffersThreeButtonsAndCancelKeepsTheFile) {
    testsupport::QtTestApp();
    std::string caption;
    QStringList buttons;
    // Registered before the question is asked, because AskLookUpFile doesn't return until the
    // dialog is closed.
    testsupport::WhenModalShows([&](QWidget* modal) {
        caption = modal->windowTitle().toStdString();
        for (QPushButton* button : modal->findChildren<QPushButton*>())
            if (button->isVisibleTo(modal))
                buttons << button->text();
        // A second pass, so that the texts of all visible buttons are gathered before the click
        // closes the dialog.
        for (QPushButton* button : modal->findChildren<QPushButton*>())
            if (button->text() == "Cancel" && button->isVisibleTo(modal))
                button->click();
    });
    TLookUp frame;
    std::string file = "kept.txt";
    // The answer 2 is the place of Cancel among the three buttons, counted from 0.
    EXPECT_EQ(frame.AskLookUpFile(file), 2);
    EXPECT_EQ(file, "kept.txt");
    EXPECT_EQ(caption, "Look up list");
    EXPECT_EQ(buttons, (QStringList{"Create new look up file", "Choose look up file", "Cancel"}));
}

} // namespace
