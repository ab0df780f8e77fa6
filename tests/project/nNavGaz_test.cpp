// SPDX-License-Identifier: GPL-3.0-or-later
#include "project/nNavGaz.h"

#include "base/OwnerDrawItems.h"
#include "tests/project/LaySetUpFixture.h"
#include "vector/bPoly.h"
#include "vector/nVector.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <utility>
#include <vector>

namespace {

// Tests the place-name search of a project: the star matching, the reader of the source files and
// the TNavGaz frame that lists the names. Each frame test writes small sources into the test
// folder, with Drawn holding the plain data that becomes one drawing object, and names them in a
// project file. The frame loads that project, narrows its list by the find text and answers a
// selected row with a ground position and a scale. A row has to be selected before a location is
// asked for.
struct Drawn {
    uint8_t kind;
    std::string name;
    std::vector<std::pair<double, double>> points;
};

class NavGazTest : public projecttest::LaySetUpTest {
protected:
    // Goes through the same writer type the program uses, so the frames read a real drawing and
    // not an imitation of one. The returned path is also usable as a gazetteer entry, though the
    // tests here name the file themselves.
    std::string Drawing(const std::string& name, const std::vector<Drawn>& objects) {
        const std::string file = m_folder.file(name);
        Tvector out;
        EXPECT_TRUE(out.CreateFile(file));
        for (const Drawn& drawn : objects) {
            gobRecPtr object = NewObjectRecord();
            object->kind = drawn.kind;
            SetObjectString(object->name, drawn.name);
            for (const auto& [x, y] : drawn.points)
                AddObjectNode(object.get(), x, y);
            // The extents come from the nodes, so they are worked out after the last one is added
            // and before the object is written.
            RecalcObjectExtents(object.get());
            EXPECT_TRUE(out.WriteObject(object.get()));
        }
        // Closed before the path is handed back, so that a frame opening the drawing finds it
        // complete.
        out.Close();
        return file;
    }
    // A project whose gazetteers are the files given, captioned by their position.
    std::string ProjectOf(const std::vector<std::string>& files) {
        // Keys count from 1 while the vector counts from 0. One file "towns.csv" gives
        // gazetteers=1, gazetteer 1=towns.csv and gaz name 1=Tab 1.
        std::string text = "[Navigate]\r\ngazetteers=" + std::to_string(files.size()) + "\r\n";
        for (size_t k = 1; k <= files.size(); ++k)
            text += "gazetteer " + std::to_string(k) + "=" + files[k - 1] + "\r\ngaz name " +
                    std::to_string(k) + "=Tab " + std::to_string(k) + "\r\n";
        return Project(text);
    }
    static std::vector<std::string> Listed(const TNavGaz& frame) {
        std::vector<std::string> names;
        for (int row = 0; row < frame.ListedCount(); ++row)
            names.push_back(frame.ListedName(row));
        return names;
    }
};

// Without a star the pattern must match the start of the name, so "new" misses "Old Newport". A
// star at either end lets it match anywhere: "port*" finds "Newport" although the name does not
// begin with it. Case is ignored, and an empty pattern or stars alone match the names tried.
TEST_F(NavGazTest, MatchFollowsTheStarRules) {
    const struct {
        const char* name;
        const char* pattern;
        bool matches;
    } rows[] = {
        {"Newport", "", true},           {"Newport", "new", true},      {"Newport", "NEW", true},
        {"Old Newport", "new", false},   {"Old Newport", "*new", true}, {"Old Newport", "new*", true},
        {"Old Newport", "*new*", true},  {"Newport", "port*", true},    {"Newport", "*port", true},
        {"Newport", "x*", false},        {"Newport", "*", true},        {"Newport", "**", true},
        {"Newport", "newporter", false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(GazetteerMatch(row.name, row.pattern), row.matches) << row.name << " / " << row.pattern;
    std::string filter;
    GazetteerFileTypes(filter);
    EXPECT_EQ(filter, "*.dra,*.loc,*.ap_csv");
}

// The first line puts Town in part 14, the last name part, with the coordinates in parts 15 and 16
// and a further part that is ignored. The three lines end in CR LF, in LF alone and in nothing, so
// each ending is read once.
TEST_F(NavGazTest, PlaceTableLinesBecomePointsInMetres) {
    // Name parts 2 to 14 (empty ones dropped), quoted commas kept, the last line without an end.
    const std::string table = m_folder.write(
        "places.ap_csv", "7, High Street ,,\"Mill, Lane\",,,,,,,,,,Town,123456,-78901,extra\r\n"
                         "8,Short\n"
                         "9,Last,,,,,,,,,,,,,10,20");
    Tgaz reader;
    ASSERT_TRUE(reader.Open(table));
    // One object serves for the whole pass: each successful read replaces its contents, so values
    // must be checked before the next read.
    gobRec* object = reader.Object();
    ASSERT_TRUE(reader.ReadEntry(object));
    // The position is that of the entry just read, not of the next one, which is why the first
    // line gives 0.
    EXPECT_EQ(reader.EntryPosition(), 0);
    EXPECT_EQ(object->kind, ObjectPoint);
    EXPECT_EQ(GetObjectLongString(object->id), "7");
    EXPECT_EQ(GetObjectLongString(object->name), "High Street,Mill, Lane,Town");
    ASSERT_EQ(object->count, 1);
    // Table coordinates are in tenths of a metre: 123456 becomes 12345.6.
    EXPECT_NEAR(object->first->x.ToDouble(), 12345.6, 1e-6);
    EXPECT_NEAR(object->first->y.ToDouble(), -7890.1, 1e-6);

    ASSERT_TRUE(reader.ReadEntry(object));
    // Kept to return to this entry after the end of the file has been reached.
    const int64_t shortLine = reader.EntryPosition();
    EXPECT_EQ(GetObjectLongString(object->name), "Short");
    EXPECT_DOUBLE_EQ(object->first->x.ToDouble(), 0) << "missing coordinates give 0";
    ASSERT_TRUE(reader.ReadEntry(object));
    EXPECT_EQ(GetObjectLongString(object->name), "Last");
    EXPECT_NEAR(object->first->y.ToDouble(), 2, 1e-9);
    EXPECT_FALSE(reader.ReadEntry(object));

    // Seeking back must work even after a read has failed at the end, and the next read must give
    // the same line, id 8, again.
    reader.Seek(shortLine);
    ASSERT_TRUE(reader.ReadEntry(object));
    EXPECT_EQ(GetObjectLongString(object->id), "8");
    reader.Close();

    // Files of other kinds open and give nothing; a missing one does not open.
    ASSERT_TRUE(reader.Open(m_folder.write("notes.txt", "1,Place,,,,,,,,,,,,,10,20\r\n")));
    EXPECT_FALSE(reader.ReadEntry(reader.Object()));
    EXPECT_FALSE(reader.Open(m_folder.file("missing.ap_csv")));
}

// The four lines hold three names, because "beta" and "BETA" count as one. The spelling and the
// place of the earlier line are kept, so row 1 leads to 10,10 in the table, which is 1,1 in
// metres, and not to 3,3.
TEST_F(NavGazTest, NamesAreSortedWithoutCaseAndTheFirstOfEqualNamesWins) {
    const std::string table = m_folder.write("towns.csv", "1,beta,,,,,,,,,,,,,10,10\r\n"
                                                          "2,Alpha,,,,,,,,,,,,,20,20\r\n"
                                                          "3,BETA,,,,,,,,,,,,,30,30\r\n"
                                                          "4,gamma,,,,,,,,,,,,,40,40\r\n");
    const std::vector<TgazetteerName> names = ReadGazetteerNames(table);
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[0].name, "Alpha");
    EXPECT_EQ(names[1].name, "beta");
    EXPECT_EQ(names[2].name, "gamma");

    TNavGaz frame;
    QPushButton ok;
    frame.OKButton = &ok;
    frame.Load(ProjectOf({"towns.csv"}));
    ASSERT_EQ(frame.ListedCount(), 3);
    EXPECT_EQ(frame.Label2->text().toStdString(), "3 locations");
    // A new push button is enabled, so loading must have switched it off; it stays off until a row
    // is selected.
    EXPECT_FALSE(ok.isEnabled());
    frame.SelectRow(1);
    EXPECT_TRUE(ok.isEnabled());
    // The scale goes in as well as out. It starts at 7 so that a point leaving it alone can be
    // told from one setting it.
    double x = 0, y = 0, scale = 7;
    ASSERT_TRUE(frame.GetLocation(x, y, scale, 800, 400));
    EXPECT_DOUBLE_EQ(x, 1) << "the row goes to the place read first";
    EXPECT_DOUBLE_EQ(y, 1);
    EXPECT_DOUBLE_EQ(scale, 7) << "a point keeps the scale";
}

// The count line has two forms: a plain total while no find text applies, and "found from" with
// the total of 3 while one does. Only a count of exactly one takes the singular, so zero reads "0
// locations".
TEST_F(NavGazTest, FindTextFiltersAndTheCountLineSaysHowMany) {
    Drawing("places.dra", {{ObjectPoint, "Newport", {{1, 1}}},
                           {ObjectPoint, "Old Newport", {{2, 2}}},
                           {ObjectPoint, "Ashby", {{3, 3}}}});
    TNavGaz frame;
    QPushButton ok;
    frame.OKButton = &ok;
    frame.Load(ProjectOf({"places.dra"}));
    EXPECT_EQ(frame.Tabs->tabText(0).toStdString(), "Tab 1");
    const struct {
        const char* find;
        std::vector<std::string> listed;
        const char* count;
    } rows[] = {
        {"new", {"Newport"}, "1 location found from 3"},
        {"*new", {"Newport", "Old Newport"}, "2 locations found from 3"},
        {"new*", {"Newport", "Old Newport"}, "2 locations found from 3"},
        {"zzz", {}, "0 locations found from 3"},
    };
    for (const auto& row : rows) {
        frame.Edit1->setText(QString::fromUtf8(row.find));
        frame.Button1->click();
        EXPECT_EQ(Listed(frame), row.listed) << row.find;
        EXPECT_EQ(frame.Label2->text().toStdString(), row.count) << row.find;
    }
    // This button both empties the find text and restores the full sorted list, without a further
    // click on Button1.
    frame.Button2->click();
    EXPECT_TRUE(frame.Edit1->text().isEmpty());
    EXPECT_EQ(Listed(frame), (std::vector<std::string>{"Ashby", "Newport", "Old Newport"}));
    EXPECT_EQ(frame.Label2->text().toStdString(), "3 locations");
}

// The position is the middle of the object's extents. The scale is the larger of width and height
// over 90 percent of the panel's, so both fit: Square on 800 x 400 needs 1000/720 across and
// 1000/360 down, and the second wins. Road is limited by its width, and Pole, which has no width,
// by its height alone.
TEST_F(NavGazTest, LinesAndPolygonsFillNinetyPercentOfThePanel) {
    Drawing("areas.dra", {{ObjectPolygon, "Square", {{0, 0}, {0, 1000}, {1000, 1000}, {1000, 0}, {0, 0}}},
                          {ObjectLine, "Road", {{0, 0}, {400, 100}}},
                          {ObjectLine, "Pole", {{5, 0}, {5, 90}}}});
    const std::string second = m_folder.write("second.ap_csv", "1,Elsewhere,,,,,,,,,,,,,50,60\r\n");
    TNavGaz frame;
    frame.Load(ProjectOf({"areas.dra", second}));
    ASSERT_EQ(frame.Tabs->count(), 2);
    const struct {
        const char* name;
        int width, height;
        double x, y, scale;
    } rows[] = {
        {"Square", 800, 400, 500, 500, 1000 / (400 * 0.9)},
        {"Square", 400, 800, 500, 500, 1000 / (400 * 0.9)},
        {"Road", 800, 400, 200, 50, 400 / (800 * 0.9)},
        {"Pole", 800, 400, 5, 45, 90 / (400 * 0.9)},
    };
    for (const auto& row : rows) {
        frame.Edit1->setText(QString::fromUtf8(row.name));
        frame.Button1Click();
        ASSERT_EQ(frame.ListedCount(), 1) << row.name;
        frame.SelectRow(0);
        double x = 0, y = 0, scale = 3;
        ASSERT_TRUE(frame.GetLocation(x, y, scale, row.width, row.height)) << row.name;
        EXPECT_DOUBLE_EQ(x, row.x) << row.name;
        EXPECT_DOUBLE_EQ(y, row.y) << row.name;
        EXPECT_NEAR(scale, row.scale, 1e-9) << row.name;
    }
    // The second tab reads the other source; the find text stays applied.
    frame.Edit1->clear();
    frame.Tabs->setCurrentIndex(1);
    // Called directly as well, so the check does not depend on how the index change is wired to
    // the handler. Had "Pole" been left as the find text, "Elsewhere" would not be listed.
    frame.TabsChange(1);
    ASSERT_EQ(frame.ListedCount(), 1);
    frame.SelectRow(0);
    double x = 0, y = 0, scale = 1;
    ASSERT_TRUE(frame.GetLocation(x, y, scale, 800, 400));
    EXPECT_DOUBLE_EQ(x, 5);
    EXPECT_DOUBLE_EQ(y, 6);
}

// The file order is Well, Barn, Mill but the list is sorted, so row 2 must lead back to the first
// entry. Unlike the place table, these coordinates are taken as metres without dividing by ten,
// and the heading line is not listed.
TEST_F(NavGazTest, LocationListEntriesAreFoundAgain) {
    m_folder.write("sites.loc", "id,x,y,caption\r\nW1,10,20,Well\r\nB1,30,40,Barn\r\nM1,50,60,Mill\r\n");
    TNavGaz frame;
    frame.Load(ProjectOf({"sites.loc"}));
    ASSERT_EQ(Listed(frame), (std::vector<std::string>{"Barn", "Mill", "Well"}));
    const struct {
        int row;
        double x, y;
    } rows[] = {{2, 10, 20}, {0, 30, 40}, {1, 50, 60}};
    for (const auto& row : rows) {
        frame.SelectRow(row.row);
        double x = 0, y = 0, scale = 1;
        ASSERT_TRUE(frame.GetLocation(x, y, scale, 800, 400)) << row.row;
        EXPECT_DOUBLE_EQ(x, row.x) << row.row;
        EXPECT_DOUBLE_EQ(y, row.y) << row.row;
    }
}

// A source that does not open leaves an empty list rather than an error, and a location asked for
// without a place answers false and leaves x as it was.
TEST_F(NavGazTest, MissingSourceListsNothing) {
    TNavGaz frame;
    frame.Load(ProjectOf({"gone.ap_csv"}));
    EXPECT_EQ(frame.ListedCount(), 0);
    EXPECT_EQ(frame.Label2->text().toStdString(), "0 locations");
    double x = 1, y = 2, scale = 3;
    EXPECT_FALSE(frame.GetLocation(x, y, scale, 800, 400));
    EXPECT_EQ(x, 1);
}

} // namespace
