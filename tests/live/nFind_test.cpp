// SPDX-License-Identifier: GPL-3.0-or-later
#include "live/nFind.h"

#include "base/bPolyIni.h"
#include "base/nUnits.h"
#include "base/npWait.h"
#include "data/nDataRead.h"
#include "data/ndDBF.h"
#include "live/nFindCriteria.h"
#include "platform/MessageService.h"
#include "tests/live/LiveFixture.h"
#include "vector/nHit.h"
#include "vector/nVector.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using livetest::MakeObject;

// Runs searches over small drawings and compares what they find with lists of ids worked out by
// hand. A fixture writes the drawings into a test folder, a Tfind is given files, references and
// criteria text, and its result drawing is read back as ids. The tests without the fixture check
// the splitting, matching and validating of criteria directly. Later ones add a linked table, a
// project's layers and ini scripts that run a search as a step. Units and the progress window are
// shared state, so tests that change them put them back before they end.
class FindTest : public livetest::LiveTest {
protected:
    // Writes the objects into a drawing of the test folder; the drawing's path.
    std::string Drawing(const std::string& name, const std::vector<gobRecPtr>& objects) {
        const std::string path = m_folder.file(name);
        Tvector out;
        EXPECT_TRUE(out.CreateFile(path));
        for (const gobRecPtr& object : objects)
            EXPECT_TRUE(out.WriteObject(object.get()));
        // The file is closed before its path is handed out, because callers open it again by name.
        out.Close();
        return path;
    }

    // A field of two squares side by side, a line across the first, a point inside it, a point
    // far off, and a note.
    std::string Sample() {
        // The order of writing matters: the expected lists in the tests name the ids in this
        // order. The last argument of each object is its style, so "style=8" meets S12 and X125.
        std::vector<gobRecPtr> objects;
        objects.push_back(MakeObject(ObjectPolygon, "P1", "0 0, 0 10, 10 10, 10 0, 0 0", 5));
        objects.push_back(MakeObject(ObjectPolygon, "P2", "10 0, 10 10, 20 10, 20 0, 10 0", 6));
        objects.push_back(MakeObject(ObjectLine, "L1", "-5 5, 5 5", 7));
        objects.push_back(MakeObject(ObjectPoint, "S12", "3 3", 8));
        objects.push_back(MakeObject(ObjectPoint, "X125", "100 100", 8));
        objects.push_back(MakeObject(ObjectNote, "N1", "50 50", 9));
        // Only the first square gets a label here, so the name criteria in the tests can tell it
        // from its neighbour.
        SetObjectString(objects[0]->name, "Field ABC");
        return Drawing("sample.dra", objects);
    }

    // Reads the ids in file order. A drawing that cannot be opened gives an empty list, so an
    // expected empty list also covers a search that left no result drawing.
    static std::vector<std::string> Ids(const std::string& drawing) {
        std::vector<std::string> ids;
        Tvector in;
        if (!in.Open(drawing))
            return ids;
        gobRecPtr object = NewObjectRecord();
        while (in.ReadObject(object.get())) {
            ids.push_back(GetObjectString(object->id));
            // The one record serves every read, so it is reset before the next object is read into
            // it.
            ResetObjectRecord(object.get());
        }
        return ids;
    }

    // The ids found by a search of the sample with the criteria and combination.
    std::vector<std::string> FoundIds(const std::string& criteria, int combination = CombineAnd,
                                      const std::string& references = "") {
        const std::string sample = Sample();
        Tfind find;
        // Lengths and areas in the criteria are then compared in metres and square metres,
        // whatever units are set: "area=100" means a 10 by 10 square.
        find.baseUnits = true;
        find.AddFile(sample);
        // With no reference file the search runs without references, which the spatial tests use
        // as a case of its own.
        if (!references.empty())
            find.AddReferencesFromFile(references, true);
        find.SetCriteria(criteria);
        // The return value is not checked, since several callers expect nothing to be found; the
        // ids in the result drawing decide.
        find.Find(combination, true);
        return Ids(find.foundPath);
    }
};

using IdList = std::vector<std::string>;

// Keys come out in lower case and without blanks at the ends, values keep their case, and an
// operator of -1 stands for none given. In "distance all < 4" the word "all" leaves the key and
// becomes a flag, while "all" alone stays a key.
TEST(FindCriteria, SplitsItemsIntoKeyOperatorAndValue) {
    struct Case {
        const char* text;
        std::string key;
        int op;
        bool all;
        std::string value;
    } const cases[] = {
        {"ID=12*", "id", FindEqual, false, "12*"},
        {"name <> Abc ", "name", FindNotEqual, false, "Abc"},
        {"area<=5", "area", FindLessOrEqual, false, "5"},
        {"style>=3", "style", FindGreaterOrEqual, false, "3"},
        {"length>2", "length", FindGreater, false, "2"},
        {"length<2", "length", FindLess, false, "2"},
        {"inside all", "inside", -1, true, ""},
        {"distance all < 4", "distance", FindLess, true, "4"},
        {"name=\"a,b\"", "name", FindEqual, false, "a,b"},
        {"all", "all", -1, false, ""},
        // the first "<" decides even behind an "="
        {"name=a<b", "name=a", FindLess, false, "b"},
    };
    for (const Case& c : cases) {
        const std::vector<TcriterionItem> items = SplitCriteria(c.text);
        // One item is expected from each text, also from name="a,b": a comma within quotes does
        // not separate criteria. The check must stop the test on failure, because items[0] is read
        // next.
        ASSERT_EQ(items.size(), 1u) << c.text;
        EXPECT_EQ(items[0].key, c.key) << c.text;
        EXPECT_EQ(items[0].op, c.op) << c.text;
        EXPECT_EQ(items[0].all, c.all) << c.text;
        EXPECT_EQ(items[0].value, c.value) << c.text;
    }
    EXPECT_EQ(SplitCriteria("id=1, name=x,style=3").size(), 3u);
}

// A star at either end is taken off and the rest is looked for anywhere in the text. For "*a*c"
// the rest is "a*c", which is in "za*cz" but not in "zaqqcz". Without an end star the whole text
// must be equal, so "abcd" does not meet "abc".
TEST(FindCriteria, MatchesTextsByEndStarsOnly) {
    struct Case {
        const char* text;
        const char* pattern;
        bool meets;
    } const cases[] = {
        {"abc", "abc", true},      {"abcd", "abc", false},
        {"xaby", "ab*", true}, // end stars look anywhere
        {"xaby", "*ab", true},     {"xaby", "*ab*", true},
        {"xy", "*ab*", false},     {"abc", "a*c", false}, // a star only inside matches nothing
        {"a*c", "a*c", false},     {"abxxc", "a*c", false},
        {"zaqqcz", "*a*c", false}, // the rest, stars and all, is looked for as it stands
        {"za*cz", "*a*c", true},   {"anything", "*", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextMeets(c.text, c.pattern), c.meets) << c.text << " " << c.pattern;
    EXPECT_TRUE(NumberMeets(2, FindNotEqual, 3));
    EXPECT_FALSE(NumberMeets(3, FindNotEqual, 3));
    EXPECT_TRUE(NumberMeets(3, FindGreaterOrEqual, 3));
    // The operator code 7 meets nothing here, even though the two numbers are equal.
    EXPECT_FALSE(NumberMeets(3, 7, 3));
}

// One bad item makes the whole text invalid: "id=12," fails because of the empty item behind the
// comma. Values must suit their key, so a style or a distance needs a number and an object type
// must be a known kind.
TEST(FindCriteria, ValidatesTextsForTheDialog) {
    struct Case {
        const char* text;
        // Whether criteria on the relation to references are allowed: "inside" is valid with true
        // and invalid with false.
        bool spatial;
        bool valid;
    } const cases[] = {
        {"id=12", true, true},
        {"id=", true, false},
        {"", true, false},
        {"id=12,", true, false},
        {"colour=red", true, false}, // unknown key
        {"all", true, false},
        {"name", true, false},  // no operator
        {"inside", true, true}, // spatial keys need none
        {"inside all", true, true},
        {"inside", false, false}, // spatial keys not allowed
        {"on line", false, false},
        {"style=x", true, false},
        {"area>12.5", true, true},
        {"within<a", true, false},
        {"object type<line", true, false},
        {"object type=line", true, true},
        {"name=abc, inside, style>2", true, true},
        {"data:NAME=x", true, false}, // no reader, no columns
    };
    for (const Case& c : cases)
        EXPECT_EQ(ValidateCriteria(nullptr, c.text, c.spatial), c.valid) << c.text;
}

// Text is compared without regard to case, so "field abc" finds "Field ABC". The numbers follow
// from the sample: each square is 10 by 10, hence an area of 100, and the line runs from x = -5 to
// 5, hence a length of 10.
TEST_F(FindTest, FindsByIdLabelStyleAndKind) {
    struct Case {
        const char* criteria;
        IdList expected;
    } const cases[] = {
        {"name=field abc", {"P1"}},
        {"name=*ABC", {"P1"}},
        {"name=f*c", {}},            // a star only inside matches nothing
        {"id=*12", {"S12", "X125"}}, // a star at either end looks anywhere
        {"id=*12*", {"S12", "X125"}},
        {"id=x*", {"X125"}},
        {"id<>P1", {"P1"}}, // text criteria take no operator
        {"style=8", {"S12", "X125"}},
        {"style>=7", {"L1", "S12", "X125", "N1"}},
        {"area=100", {"P1", "P2"}},
        {"length=10", {"L1"}},
        {"object type=point", {"S12", "X125"}},
        {"object type=note", {"N1"}},
        {"object type=arrow", {}},
        {"all", {"P1", "P2", "L1", "S12", "X125", "N1"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FoundIds(c.criteria), c.expected) << c.criteria;
}

TEST_F(FindTest, TakesLengthsAndAreasInTheUsersUnits) {
    // The units are global, so their values are kept for the end of the test.
    const int savedLinear = LinearUnit, savedArea = AreaUnit;
    LinearUnit = 1; // kilometres
    AreaUnit = 1;   // hectares
    const std::string sample = Sample();
    for (const bool base : {false, true}) {
        Tfind find;
        find.baseUnits = base;
        find.AddFile(sample);
        find.SetCriteria("length>0.005, area<0.02");
        find.Find(CombineAnd, true);
        // In kilometres and hectares the line is 0.01 long and each square covers 0.01, so all
        // three pass both limits. In base units the squares cover 100, far above 0.02, and drop
        // out. The points and the note have no length and fail either way.
        const IdList expected = base ? IdList{"L1"} : IdList{"P1", "P2", "L1"};
        EXPECT_EQ(Ids(find.foundPath), expected) << base;
    }
    // The check in the loop is an EXPECT, which lets the test go on after a failure, so the units
    // are restored even then.
    LinearUnit = savedLinear;
    AreaUnit = savedArea;
}

// P1 meets neither criterion, P2, L1 and N1 meet the style alone, and S12 and X125 meet both. Each
// rule picks from these three groups: "not" takes the objects that meet none, "xor" those that
// meet just one of the two.
TEST_F(FindTest, CombinesCriteriaByRule) {
    struct Case {
        int combination;
        IdList expected;
    } const cases[] = {
        {CombineAnd, {"S12", "X125"}},
        {CombineOr, {"P2", "L1", "S12", "X125", "N1"}},
        {CombineNot, {"P1"}},
        {CombineXor, {"P2", "L1", "N1"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FoundIds("style>5, object type=point", c.combination), c.expected) << c.combination;
    Tfind listed;
    listed.AddFile(Sample());
    listed.SetCriteria("all");
    EXPECT_FALSE(listed.Find(CombineListed, true)); // no positions listed
}

TEST_F(FindTest, CountsFoundObjectsByKind) {
    const std::string sample = Sample();
    Tfind find;
    // Asks for the found objects to be listed file by file; the checks on files[0].hits below
    // depend on it.
    find.hitList = true;
    find.AddFile(sample);
    find.SetCriteria("style>5");
    ASSERT_TRUE(find.Find(CombineAnd, true));
    EXPECT_EQ(find.foundCount, 5);
    EXPECT_EQ(find.rejectedCount, 1);
    EXPECT_EQ(find.foundPolygons, 1);
    EXPECT_EQ(find.foundLines, 1);
    EXPECT_EQ(find.foundPoints, 2);
    EXPECT_EQ(find.foundNotes, 1);
    EXPECT_EQ(find.foundOthers, 0);
    // Five of the six objects are found, which is 83.33 percent.
    EXPECT_NEAR(find.foundPercentage, 500.0 / 6, 1e-9);
    // The extent runs from the left end of L1 at -5 to the far point X125 at 100.
    EXPECT_DOUBLE_EQ(find.minX, -5);
    EXPECT_DOUBLE_EQ(find.maxX, 100);
    ASSERT_EQ(find.files[0].hits.size(), 5u);
    EXPECT_EQ(find.files[0].hits[0].id, "P2");
    // The kinds stand in the order of the hits: 2 for the polygon P2, 1 for the line, 3 for each
    // point and 12 for the note.
    EXPECT_EQ(find.files[0].foundKinds, (std::vector<uint8_t>{2, 1, 3, 3, 12}));
    EXPECT_EQ(Ids(find.foundPath), (IdList{"P2", "L1", "S12", "X125", "N1"}));

    // A run restricted to what was found, and one stopped at the first match.
    find.ClearCriteria();
    find.SetCriteria("style=8");
    // The last argument limits the run to the five objects found before. Two have style 8 and
    // three are rejected; P1, not found the first time, is not counted at all.
    ASSERT_TRUE(find.Run(CombineAnd, true, true));
    EXPECT_EQ(find.foundCount, 2);
    EXPECT_EQ(find.rejectedCount, 3);
    EXPECT_EQ(Ids(find.foundPath), (IdList{"S12", "X125"}));
    find.ClearResults();
    // The file and the criteria are still in place after ClearResults. With false as the second
    // argument the search ends at its first match, so X125, which also has style 8, is not
    // reached.
    ASSERT_TRUE(find.Find(CombineAnd, false));
    EXPECT_EQ(Ids(find.foundPath), (IdList{"S12"}));
    // Nothing found before: a restricted run finds nothing.
    find.ClearResults();
    EXPECT_FALSE(find.Run(CombineAnd, true, true));
}

// The box reaches from -1 to 11 both ways. P1 and S12 lie wholly in it, while P2 and L1 cross its
// edge: plain "inside" takes any overlap, "all inside" wants the whole object, and "on" wants the
// edge met. From the corner at 11 11 to the note at 50 50 is about 55.2, so the note passes
// "within<60" and fails "within<40".
TEST_F(FindTest, FindsBySpatialRelationToReferences) {
    std::vector<gobRecPtr> reference;
    reference.push_back(MakeObject(ObjectPolygon, "R", "-1 -1, -1 11, 11 11, 11 -1, -1 -1"));
    const std::string box = Drawing("box.dra", reference);
    std::vector<gobRecPtr> lines;
    lines.push_back(MakeObject(ObjectLine, "C", "15 -5, 15 15"));
    const std::string cut = Drawing("cut.dra", lines);
    struct Case {
        const char* criteria;
        // The path of the reference drawing; an empty one means a search without references.
        std::string references;
        IdList expected;
    } const cases[] = {
        {"inside", box, {"P1", "P2", "L1", "S12"}},
        {"all inside", box, {"P1", "S12"}},
        {"on", box, {"P2", "L1"}},
        {"distance>50", box, {"X125", "N1"}},
        {"distance<=0", box, {"P1", "P2", "L1"}}, // a point is as far as the nearest edge
        {"within<40", box, {"P1", "P2", "L1", "S12"}},
        {"within<60", box, {"P1", "P2", "L1", "S12", "N1"}},
        {"on line", cut, {"P2"}},
        {"neighbour", "", {}},
        {"inside", "", {}},                                          // no references: none
        {"inside all", "", {"P1", "P2", "L1", "S12", "X125", "N1"}}, // none to fail
    };
    for (const Case& c : cases)
        EXPECT_EQ(FoundIds(c.criteria, CombineAnd, c.references), c.expected) << c.criteria;
}

// The outline and the hole are parts of one polygon, and going from the end of the first at 0 0 to
// the start of the second at 4 4 is not a boundary. The line from 1 3 to 3 1 crosses that step at
// 2 2 and must find nothing. The line up to 5 5 passes through the hole's lower edge at 5 4 and
// does find the polygon.
TEST_F(FindTest, TheStepIntoAHoleIsNoEdge) {
    std::vector<gobRecPtr> holed;
    holed.push_back(MakeObject(ObjectPolygon, "H", "0 0, 0 10, 10 10, 10 0, 0 0; 4 4, 6 4, 6 6, 4 6, 4 4"));
    const std::string searched = Drawing("holed.dra", holed);
    struct Case {
        const char* line;
        IdList expected;
    } const cases[] = {
        {"1 3, 3 1", {}},    // crosses only the step from the outline to the hole
        {"5 1, 5 5", {"H"}}, // crosses the hole's edge
    };
    for (const Case& c : cases) {
        std::vector<gobRecPtr> lines;
        lines.push_back(MakeObject(ObjectLine, "J", c.line));
        // Each round writes its line under the same name, so a case sees just its own reference.
        const std::string references = Drawing("line.dra", lines);
        Tfind find;
        find.AddFile(searched);
        find.AddReferencesFromFile(references, true);
        find.SetCriteria("on line");
        find.Find(CombineAnd, true);
        EXPECT_EQ(Ids(find.foundPath), c.expected) << c.line;
    }
}

// The sample serves both as the searched drawing and as its own references. If an object counted
// as its own reference, "inside" would find all six, the far point and the note included.
TEST_F(FindTest, NeverTestsAnObjectAgainstItself) {
    const std::string sample = Sample();
    Tfind find;
    find.AddFile(sample);
    ASSERT_TRUE(find.AddReferencesFromFile(sample, true));
    ASSERT_EQ(find.References().size(), 6u);
    // The reference carries the index of the searched file it came from, here the first.
    EXPECT_EQ(find.References()[0].fileIndex, 0);
    find.SetCriteria("neighbour");
    ASSERT_TRUE(find.Find(CombineAnd, true));
    // The two squares share the edge at x = 10, which makes them neighbours of each other.
    EXPECT_EQ(Ids(find.foundPath), (IdList{"P1", "P2"}));
    find.ClearCriteria();
    ASSERT_TRUE(find.AddReferencesFromFile(sample, true));
    find.SetCriteria("inside");
    find.ClearResults();
    ASSERT_TRUE(find.Find(CombineAnd, true));
    // The far point and the note meet nothing but themselves.
    EXPECT_EQ(Ids(find.foundPath), (IdList{"P1", "P2", "L1", "S12"}));
}

// The expected ids come from testing every point against every polygon, and the search must find
// the same ones. A polygon missed because it was entered in too few cells would show up as a
// missing id.
TEST_F(FindTest, GridFindsTheSameAsTestingEveryReference) {
    // Polygons of many sizes, some wider than the grid's cells, against scattered points.
    std::vector<gobRecPtr> polygons;
    for (int i = 0; i < 60; ++i) {
        // Every tenth polygon has a side of 400, the others have sides from 5 to 11. The
        // remainders scatter the corners over 0 to 499 in a fixed pattern, so each run tests the
        // same layout.
        const double x = (i * 37) % 500, y = (i * 91) % 500, side = i % 10 == 0 ? 400 : 5 + i % 7;
        polygons.push_back(MakeObject(ObjectPolygon, "G" + std::to_string(i),
                                      std::to_string(x) + " " + std::to_string(y) + ", " + std::to_string(x) +
                                          " " + std::to_string(y + side) + ", " + std::to_string(x + side) +
                                          " " + std::to_string(y + side) + ", " + std::to_string(x + side) +
                                          " " + std::to_string(y) + ", " + std::to_string(x) + " " +
                                          std::to_string(y)));
    }
    const std::string references = Drawing("grid.dra", polygons);
    std::vector<gobRecPtr> points;
    for (int i = 0; i < 400; ++i)
        points.push_back(
            MakeObject(ObjectPoint, std::to_string(i),
                       std::to_string((i * 53) % 900 - 100) + " " + std::to_string((i * 29) % 900 - 100)));
    const std::string searched = Drawing("points.dra", points);
    // A set, so that a point lying in several polygons counts once.
    std::set<std::string> expected;
    Tvector in;
    ASSERT_TRUE(in.Open(searched));
    gobRecPtr point = NewObjectRecord();
    while (in.ReadObject(point.get())) {
        for (const gobRecPtr& polygon : polygons)
            if (ObjectsOverlap(point.get(), polygon.get()) || ObjectsOverlap(polygon.get(), point.get()))
                expected.insert(GetObjectString(point->id));
        ResetObjectRecord(point.get());
    }
    // These two checks keep the comparison meaningful: some points must be in a polygon and some
    // in none. Otherwise a search that finds nothing or everything could pass.
    ASSERT_FALSE(expected.empty());
    ASSERT_LT(expected.size(), points.size());
    Tfind find;
    find.AddFile(searched);
    find.AddReferencesFromFile(references, true);
    find.SetCriteria("inside");
    find.Find(CombineAnd, true);
    const IdList found = Ids(find.foundPath);
    // Both sides are compared as sets, since the expected ids are sorted as text while the found
    // ones come in file order. An id found twice would not be noticed here.
    EXPECT_EQ(std::set<std::string>(found.begin(), found.end()), expected);
}

class FindDataTest : public FindTest {
protected:
    // Writes a table with one record each for P1, P2 and S12. The other objects of the sample have
    // no record, so tests can see what a data criterion does with them.
    std::string Table() {
        // Each line gives a column's name, width, type letter and decimals. The order of the lines
        // sets the column numbers 0 to 4 used when the rows are written.
        const std::string list = m_folder.write(
            "fields.txt", "ID,6,C,0\r\nOWNER,10,C,0\r\nCOUNT,5,N,0\r\nOK,1,L,0\r\nWHEN,8,D,0\r\n");
        const std::string table = m_folder.file("links.dbf");
        std::string error;
        EXPECT_GT(WriteDbfHeader(table, list, &error), 0) << error;
        nDataRead::TdataRead writer;
        EXPECT_TRUE(writer.Open(table));
        struct Row {
            const char* id;
            const char* owner;
            int count;
            bool ok;
            int year;
        } const rows[] = {{"P1", "Smith", 3, true, 2001},
                          {"P2", "Jones", 12, false, 2010},
                          {"S12", "smithers", 7, true, 2020}};
        for (const Row& row : rows) {
            const int32_t record = writer.AppendRecord();
            writer.SetText(0, record, row.id);
            writer.SetText(1, record, row.owner);
            writer.SetInteger(2, record, row.count);
            writer.SetBoolean(3, record, row.ok);
            writer.SetDate(4, record, EncodeDate(row.year, 6, 1));
        }
        // Closed before the path is returned, because the test opens the table again with its own
        // reader.
        writer.Close();
        return table;
    }
};

TEST_F(FindDataTest, FindsByTheLinkedRecord) {
    const std::string table = Table();
    const std::string sample = Sample();
    nDataRead::TdataRead reader;
    ASSERT_TRUE(reader.Open(table));
    // Column 0 holds the ids by which a record is linked to an object of the drawing.
    reader.SetKeyColumn(0);
    // The code joins the column's type and its number: thousands for the type, the rest for the
    // column. COUNT is column 2 and numeric, which gives 3002; OWNER is column 1 and text, which
    // gives 1001. Case and a blank behind the colon do not matter, and an unknown column gives -1.
    EXPECT_EQ(KeyCode("data:owner", &reader), 1001);
    EXPECT_EQ(KeyCode("data: count", &reader), 3002);
    EXPECT_EQ(KeyCode("data:ok", &reader), 2003);
    EXPECT_EQ(KeyCode("data:when", &reader), 4004);
    EXPECT_EQ(KeyCode("data:missing", &reader), -1);
    EXPECT_TRUE(ValidateCriteria(&reader, "data:OWNER=smith*, data:count>2", false));
    EXPECT_FALSE(ValidateCriteria(&reader, "data:ok=", false));
    // Objects without a record fail a criterion on an existing column: "data:ok=f" finds P2 alone,
    // not the line or the note. "smith*" also takes "smithers", while "smith" without the star
    // wants the whole text.
    struct Case {
        const char* criteria;
        IdList expected;
    } const cases[] = {
        {"data:OWNER=smith*", {"P1", "S12"}},
        {"data:owner<>smith", {"P1"}}, // as "=": text criteria take no operator
        {"data:count>5", {"P2", "S12"}},
        {"data:ok=yes", {"P1", "S12"}},
        {"data:ok=f", {"P2"}},
        {"data:when<2015-01-01", {"P1", "P2"}},
        {"data:when=2020-06-01", {"S12"}},
        {"data:missing=1", {"P1", "P2", "L1", "S12", "X125", "N1"}}, // unknown key: always true
    };
    for (const Case& c : cases) {
        // A new search for each case keeps criteria and results from carrying over; the open
        // reader is shared by all of them.
        Tfind find;
        find.SetDataReader(&reader);
        find.AddFile(sample);
        find.SetCriteria(c.criteria);
        find.Find(CombineAnd, true);
        EXPECT_EQ(Ids(find.foundPath), c.expected) << c.criteria;
    }
}

TEST_F(FindTest, StopsWhenAbortedFromTheProgressWindow) {
    const std::string sample = Sample();
    Tfind find;
    find.AddFile(sample);
    find.SetCriteria("all");
    // The window must be open before its flag can be set. As the flag is already set when the
    // search starts, the search has to give up before it counts any object.
    ProgressStart(nullptr, "Finding", 1);
    ProgressWindow()->aborted = true;
    EXPECT_FALSE(find.Find(CombineAnd, true));
    // The progress window is shared, so it is closed here before the remaining checks.
    ProgressClose();
    EXPECT_TRUE(find.aborted);
    EXPECT_EQ(find.foundCount, 0);
}

// Layers are counted from 1 and their names compared without regard to case, so "fields" gives 2;
// a name not in the project gives -1. The files of layer 2 are looked for in that layer's own
// directory.
TEST_F(FindTest, ReadsLayerFilesOfAProject) {
    const std::string project =
        m_folder.write("map.geo", "[Map]\nlayers=2\n[Map-layer 1]\nname=Roads\nfiles=1\nfile 1=a.dra\n"
                                  "[Map-layer 2]\nname=Fields\ndirectory=" +
                                      m_folder.path() + "\nfiles=2\nfile 1=B.dra\nfile 2=c.dra\n");
    EXPECT_EQ(Tfind::FindLayerByName(project, "fields"), 2);
    EXPECT_EQ(Tfind::FindLayerByName(project, "rivers"), -1);
    Tfind find;
    find.AddFile("old.dra");
    // The true replaces the list: "old.dra" is gone and just the two files of the layer remain.
    find.AddLayerFiles(project, 2, true);
    ASSERT_EQ(find.files.size(), 2u);
    EXPECT_EQ(find.files[0].fileName, m_folder.file("B.dra"));
}

TEST_F(FindTest, BoxReferenceBecomesARectangle) {
    Tfind find;
    // No object is passed, so the reference is built from the two corners 0 0 and 4 2. The ring
    // has five points because the first is repeated at the end to close it, and its area is 4
    // times 2.
    find.AddReference(1, 0, -1, nullptr, 0, 0, 4, 2);
    ASSERT_EQ(find.References().size(), 1u);
    const TfindReference& box = find.References()[0];
    EXPECT_EQ(box.type, 3);
    EXPECT_EQ(box.object->kind, ObjectPolygon);
    EXPECT_EQ(box.object->count, 5);
    EXPECT_DOUBLE_EQ(PolygonArea(box.object.get()).ToDouble(), 8);
}

TEST_F(FindTest, ActionStepWritesFoundObjectsOrTheReport) {
    const std::string sample = Sample();
    std::vector<gobRecPtr> reference;
    reference.push_back(MakeObject(ObjectPolygon, "R", "-1 -1, -1 11, 11 11, 11 -1, -1 -1"));
    const std::string box = Drawing("box.dra", reference);
    // In the step "source" names the searched drawing and the numbered files are the references.
    // S12 is the one point inside the box, so it alone is expected in both kinds of result.
    const std::string script =
        m_folder.write("script.ini", "[step 1]\nsource=" + sample + "\nfiles=1\nfile 1=" + box +
                                         "\ncriteria=object type=point, inside\ncombination=AND\n");
    const std::string target = m_folder.file("result.dra");
    EXPECT_TRUE(FindByActionStep(script, "step 1", target, "report"));
    EXPECT_EQ(Ids(target), (IdList{"S12"}));

    const std::string report = m_folder.file("report.ini");
    EXPECT_TRUE(FindByActionStep(script, "step 1", report, "step 1"));
    std::string id;
    IniText(report, "step 1", "object 1", id);
    EXPECT_EQ(id, "S12");
    // The default of -1 tells a missing entry from a real count; the address below works the same
    // way with 0.
    EXPECT_EQ(IniColourOr(report, "step 1", "objects", -1), 1);
    EXPECT_GT(IniColourOr(report, "step 1", "address 1", 0), 0);

    // Nothing found: the drawing target stays as it was.
    IniWriteText(script, "step 1", "criteria", "id=none such");
    EXPECT_FALSE(FindByActionStep(script, "step 1", target, "report"));
    // The earlier result is still there, so a step without matches must not empty or replace its
    // target.
    EXPECT_EQ(Ids(target), (IdList{"S12"}));
    // An unknown combination runs nothing.
    IniWriteText(script, "step 1", "criteria", "all");
    IniWriteText(script, "step 1", "combination", "nand");
    EXPECT_FALSE(FindByActionStep(script, "step 1", target, "report"));
}

// The step names no combination, and the text reports it as "and". Lines are separated by a
// carriage return. For the step with a single criterion and no files the text is just the
// criteria, with no line end behind it.
TEST_F(FindTest, FailedFindNamesCriteriaRuleAndFiles) {
    std::string longCriteria = "id=a";
    // Makes the criteria longer than 700 characters, so that a text cut to a fixed length would
    // fail the comparisons below. The current length is put into each name, which makes every item
    // different.
    while (longCriteria.size() < 700)
        longCriteria += ", name=n" + std::to_string(longCriteria.size());
    const std::string script =
        m_folder.write("failed.ini", "[step 2]\ncriteria=" + longCriteria +
                                         "\nfiles=2\nfile 1=a.dra\nfile 2=b.dra\n[step 3]\ncriteria=id=7\n");
    const std::string text = FailedFindText(script, "step 2");
    EXPECT_EQ(text, "criteria = " + longCriteria +
                        "\rcriteria combination rule = and\r\rfile = a.dra\rfile = b.dra\r");
    EXPECT_EQ(FailedFindText(script, "step 3"), "criteria = id=7");
    ShowFailedFind(script, "step 2");
    // This must stop the test when it fails, because the first recorded message is read on the
    // next line.
    ASSERT_EQ(platform::RecordedMessages().size(), 1u);
    const platform::MessageBoxRequest& shown = platform::RecordedMessages()[0].request;
    EXPECT_EQ(shown.caption, "Failed find");
    EXPECT_EQ(shown.icon, platform::MessageIcon::Warning);
    EXPECT_EQ(shown.modality, platform::MessageModality::System);
    EXPECT_EQ(shown.text, text); // whole, however long
}

} // namespace
