// SPDX-License-Identifier: GPL-3.0-or-later
#include "geometry/ag_spagFile.h"

#include "base/DateTime.h"
#include "geometry/ag_Trig.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// Every section of the format. Units "km", bounds 1, 2, 3, 4: vertex 5, 6 is the point
// (6000, 8000). Polygon 0 is a square with a square island, polygon 1 a square beside it.
const std::string Fixture =
    "[header]\n"
    "units=km\n"
    "projection=UTM zone 30\n"
    "view=plan\n"
    "bounds=1,2,3,4\n"
    "[context]\n"
    "scale=1:5000\n"
    "north=up\n"
    "[columns]\n"
    "c1=name\n"
    "[records]\n"
    "r1=a\n"
    "[links]\n"
    "outer=start=0,finish=4\n"
    "hole=start=5,finish=9\n"
    "beside=start=10,finish=14\n"
    "[polygons]\n"
    "p0=links=1,uid=7,sid=a,b,c,feature=wood,caption=\"Big Wood\",url=http://example.org/w,"
    "label location=1,2,3,4\n"
    "p1=links=3,uid=8,feature=lake\n"
    "[islands]\n"
    "i0=links=-2,parent=0\n"
    "[vertices]\n"
    "v=5,6\n"
    "v=5,7\n"
    "v=6,7\n"
    "v=6,6\n"
    "v=5,6\n"
    "\n"
    "v=5.2,6.2\n"
    "v=5.4,6.2\n"
    "v=5.4,6.4\n"
    "v=5.2,6.4\n"
    "v=5.2,6.2\n"
    "v=7,6\n"
    "v=7,7\n"
    "v=8,7\n"
    "v=8,6\n"
    "v=7,6\n";

// The fixture's km scale of 0.001 and its first bound, 1, turn file values into coordinates: 5
// gives 5000 + 1000 = 6000. The two divisions stay separate because the tests compare for exact
// equality, and dividing the sum could differ in the last bit.
double X(double fileValue) {
    return fileValue / 0.001 + 1 / 0.001;
}

// Same for the second bound, 2: a file value of 6 gives 6000 + 2000 = 8000.
double Y(double fileValue) {
    return fileValue / 0.001 + 2 / 0.001;
}

TEST(TspagFile, ReadsEverySectionWithItsExactValues) {
    testsupport::TempFolder folder;
    TspagFile file;
    std::vector<int32_t> progress;
    file.OnProgress = [&](int32_t value) { progress.push_back(value); };
    // Everything below reads file.Spag, which stays null when the load fails, so the test has to
    // stop here.
    ASSERT_TRUE(file.Open(folder.write("fixture.sdf", Fixture))) << file.ErrorText;
    EXPECT_TRUE(file.ErrorText.empty());
    // The tolerance belongs to the shared trig object, so a value left behind by a load would
    // change geometry elsewhere. The other tests repeat this check on their own paths.
    EXPECT_EQ(SharedTrig().Tolerance, 1e-7);

    EXPECT_EQ(file.Units, "km");
    EXPECT_EQ(file.UnitScale, 0.001);
    EXPECT_EQ(file.Projection, "UTM zone 30");
    // The view of the header comes first, followed by the values of the context section without
    // their keys.
    EXPECT_EQ(file.ViewLines, (std::vector<std::string>{"plan", "1:5000", "up"}));
    EXPECT_EQ(file.Sections, (std::vector<std::string>{"header", "context", "columns", "records", "links",
                                                       "polygons", "islands", "vertices"}));
    // Header lines are kept as written, key included.
    EXPECT_EQ(file.Header.size(), 4u);
    EXPECT_EQ(file.Header[3], "bounds=1,2,3,4");
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.front(), 1);
    EXPECT_EQ(progress.back(), 100);

    Tspag2& topology = *file.Spag;
    ASSERT_EQ(topology.PolygonCount(), 2);
    // Each entry of the links section is one link and one noded line, with no cutting in between.
    // A link's uid is its place in the list, counted from 0.
    EXPECT_EQ(topology.Links.size(), 3u);
    EXPECT_EQ(topology.Links[1].uid, 1);
    EXPECT_EQ(topology.NodedLines[0][0].x, 6000);
    EXPECT_EQ(topology.NodedLines[0][0].y, 8000);
    EXPECT_EQ(topology.NodedLines[1][1].x, X(5.4));
    EXPECT_EQ(topology.NodedLines[1][1].y, Y(6.2));

    const Tloop& wood = topology.Polygons[0];
    EXPECT_EQ(wood.uid, 7);
    // A comma also separates the fields of an entry, so the pieces after the first one have no key
    // of their own; they are put back onto the sid with exclamation marks.
    EXPECT_EQ(wood.Sid, "a!b!c");
    EXPECT_EQ(wood.Feature, "wood");
    EXPECT_EQ(wood.Caption, "Big Wood");
    EXPECT_EQ(wood.Url, "http://example.org/w");
    // The label location is scaled but not shifted by the bounds: 1 becomes 1000, where X(1) would
    // be 2000. Places the file doesn't fill stay 0.
    EXPECT_EQ(wood.labelPlacement[0], 1 / 0.001);
    EXPECT_EQ(wood.labelPlacement[3], 4 / 0.001);
    EXPECT_EQ(wood.labelPlacement[4], 0);
    ASSERT_EQ(wood.islands.size(), 1u);
    // Worked out through X and Y so that it carries the same rounding as the loaded points. The
    // hole is about 200 by 200, which leaves the polygon near 960000.
    const double hole = (X(5.4) - X(5.2)) * (Y(6.4) - Y(6.2));
    EXPECT_DOUBLE_EQ(wood.area, 1000.0 * 1000.0 - hole);
    EXPECT_EQ(topology.Polygons[1].uid, 8);
    EXPECT_EQ(topology.Polygons[1].Feature, "lake");
    EXPECT_EQ(topology.MinX, 6000);
    EXPECT_EQ(topology.MaxX, X(8));
    EXPECT_EQ(topology.MaxUid, 8);

    shapeRec shape;
    // Next fills the caller's record through this pointer and sets the Current fields along with
    // it. The first polygon gives two chains, its outline and its hole.
    file.Shape = &shape;
    ASSERT_TRUE(file.Next());
    EXPECT_EQ(file.CurrentId, 7);
    EXPECT_EQ(file.CurrentFeature, "wood");
    EXPECT_EQ(file.CurrentCaption, "Big Wood");
    EXPECT_EQ(shape.kind, 6);
    EXPECT_EQ(shape.chains.size(), 2u);
    ASSERT_TRUE(file.Next());
    EXPECT_EQ(file.CurrentId, 8);
    // Running past the last polygon clears the Current fields, so no value of the previous polygon
    // lingers.
    EXPECT_FALSE(file.Next());
    EXPECT_EQ(file.CurrentId, -1);
    EXPECT_TRUE(file.CurrentFeature.empty());
}

TEST(TspagFile, EndsDifferingInTheLastDecimalAreTwoNodes) {
    testsupport::TempFolder folder;
    TspagFile file;
    // The third vertex is the next double after 1. AddLine would join ends this close, as it does
    // within 0.1, but the loader takes the file's ends as they are, so the two links share no
    // node.
    const std::string text =
        "[header]\nunits=m\nbounds=0,0,2,2\n[links]\na=start=0,finish=1\nb=start=2,finish=3\n"
        "[vertices]\n0=0,0\n1=1,0\n2=1.0000000000000002,0\n3=1,1\n";
    ASSERT_TRUE(file.Open(folder.write("ends.sdf", text))) << file.ErrorText;
    EXPECT_EQ(file.Spag->Nodes.size(), 4u);
    EXPECT_EQ(file.Spag->PolygonCount(), 0);
}

TEST(TspagFile, IslandParentIsTheUidWhenGivenElseTheParent) {
    testsupport::TempFolder folder;
    std::string text = "[header]\nunits=m\nbounds=0,0,100,10\n[links]\n";
    std::string vertices = "[vertices]\n";
    std::string polygons = "[polygons]\n";
    // Index of the next vertex to be written; the links refer to vertices by this running number.
    int vertex = 0;
    // Writes one closed ring, clockwise, and the link that spans it. The first point is repeated
    // at the end, so a ring takes five vertices: the second square gets start=5 and finish=9.
    auto square = [&](double x0, double y0, double size) {
        const double x1 = x0 + size;
        const std::string a = std::to_string(x0), b = std::to_string(x1);
        const std::string c = std::to_string(y0), d = std::to_string(y0 + size);
        vertices += "v=" + a + "," + c + "\nv=" + a + "," + d + "\nv=" + b + "," + d + "\nv=" + b + "," + c +
                    "\nv=" + a + "," + c + "\n";
        text += "l" + std::to_string(vertex) + "=start=" + std::to_string(vertex) +
                ",finish=" + std::to_string(vertex + 4) + "\n";
        vertex += 5;
    };
    for (int i = 0; i < 4; ++i) {
        square(i * 20.0, 0, 10);
        // Polygons name links from 1 upwards, while the vertex numbers in the links start at 0.
        polygons += "p" + std::to_string(i) + "=links=" + std::to_string(i + 1) +
                    ",uid=" + std::to_string(50 + i) + "\n";
    }
    // These two lie inside the first and the fourth large square and become links 5 and 6.
    square(2, 2, 1);
    square(62, 2, 1);
    // The second island carries both keys and the uid wins. It is read as a position in the
    // polygon list: 3 means the fourth polygon, whose own uid is 53. The squares were gathered in
    // separate strings because the sections have to come out whole, one after the other.
    text += polygons + "[islands]\ni0=links=5,parent=0\ni1=links=6,parent=0,uid=3\n" + vertices;
    TspagFile file;
    ASSERT_TRUE(file.Open(folder.write("islands.sdf", text))) << file.ErrorText;
    const Tspag2& topology = *file.Spag;
    ASSERT_EQ(topology.Islands.size(), 2u);
    EXPECT_EQ(topology.Islands[0].parent, &topology.Polygons[0]);
    EXPECT_EQ(topology.Islands[1].parent, &topology.Polygons[3]);
    EXPECT_DOUBLE_EQ(topology.Polygons[3].area, 99);
}

// One edit of the fixture: the first occurrence of from becomes to, and the error text must
// contain named.
struct BadFileCase {
    const char* label;
    std::string from;
    std::string to;
    std::string named;
};

TEST(TspagFile, RefusesNumbersThatNameNothingAndNamesSectionAndKey) {
    // The fixture has vertices 0 to 14, links 1 to 3 and polygons 0 and 1, so 15, 4 and 2 are each
    // the first number past the end. The vertex of 1e308 is a valid double until it is divided by
    // 0.001; it then overflows, and the error names the link that uses it, not the vertices
    // section.
    const std::vector<BadFileCase> rows = {
        {"vertex beyond the list", "beside=start=10,finish=14", "beside=start=10,finish=15",
         "[links] \"beside\""},
        {"start after finish", "hole=start=5,finish=9", "hole=start=9,finish=5", "[links] \"hole\""},
        {"negative start", "outer=start=0", "outer=start=-1", "[links] \"outer\""},
        {"link beyond the links", "p1=links=3", "p1=links=3,-4", "[polygons] \"p1\""},
        {"link number 0", "p1=links=3", "p1=links=0", "[polygons] \"p1\""},
        {"link number not a number", "p1=links=3", "p1=links=3,x", "[polygons] \"p1\""},
        {"island link beyond the links", "i0=links=-2", "i0=links=-9", "[islands] \"i0\""},
        {"island parent beyond the polygons", "parent=0", "parent=2", "[islands] \"i0\""},
        {"uid too large", "uid=8", "uid=1e12", "[polygons] \"p1\""},
        {"no bounds", "bounds=1,2,3,4", "bound=1,2,3,4", "[header]"},
        {"vertex out of range after scaling", "v=8,7", "v=1e308,7", "[links] \"beside\""},
    };
    testsupport::TempFolder folder;
    int number = 0;
    for (const BadFileCase& row : rows) {
        std::string text = Fixture;
        const size_t at = text.find(row.from);
        // Guards the table against changes to the fixture: an edit that finds nothing would
        // otherwise test the intact file.
        ASSERT_NE(at, std::string::npos) << row.label;
        text.replace(at, row.from.size(), row.to);
        TspagFile file;
        EXPECT_FALSE(file.Open(folder.write("bad" + std::to_string(number++) + ".sdf", text))) << row.label;
        EXPECT_EQ(file.Spag, nullptr) << row.label;
        EXPECT_NE(file.ErrorText.find(row.named), std::string::npos) << row.label << ": " << file.ErrorText;
        // The message opens with the bare file name, without its folder.
        EXPECT_EQ(file.ErrorText.rfind("bad", 0), 0u) << file.ErrorText;
        // A refused load has to put the tolerance back just as a successful one does.
        EXPECT_EQ(SharedTrig().Tolerance, 1e-7) << row.label;
    }
}

// The attribute sections with a column of each common type; "name=" is put in front of each
// [columns] value.
std::string WithAttributes(const std::string& records) {
    std::string text = Fixture;
    const std::string from = "[columns]\nc1=name\n[records]\nr1=a\n";
    // Swaps both attribute sections and leaves the rest of the fixture alone. If the fixture's
    // text no longer matches, find gives npos and replace throws, so the mismatch can't pass
    // unnoticed.
    text.replace(text.find(from), from.size(),
                 "[columns]\n"
                 "c1=town,type=text string\n"
                 "c2=people,type=integer\n"
                 "c3=share,type=decimal number,dec places=2\n"
                 "c4=coastal,type=Yes/No\n"
                 "c5=since,type=date\n"
                 "[records]\n" +
                     records);
    return text;
}

TEST(TspagFile, AttributeTableOfColumnsAndRecords) {
    testsupport::TempFolder folder;
    TspagFile file;
    // Three ways to write a record: a quoted field that keeps its comma, a list in braces after
    // data=, and a record that stops after its first field.
    ASSERT_TRUE(file.Open(folder.write("table.sdf", WithAttributes("7=\"Ayr, South\",46000,0.25,yes,43902\n"
                                                                   "8={data=Troon,15000,1.5,no,13/03/2020}\n"
                                                                   "9=Irvine\n"))))
        << file.ErrorText;
    ASSERT_NE(file.Table, nullptr);
    const Ttable& table = *file.Table;
    ASSERT_EQ(table.Columns.Count(), 5);
    EXPECT_EQ(table.Columns.ColumnName(0), "town");
    EXPECT_EQ(table.Columns.Column(2)->type, 6);
    ASSERT_EQ(table.Count(), 3);
    EXPECT_EQ(table.KeyOf(0), "7");
    TVariant value;
    // The column comes first and the row second, here and in GetReal.
    table.GetValue(0, 0, value);
    EXPECT_EQ(value, TVariant::Text("Ayr, South"));
    table.GetValue(1, 0, value);
    EXPECT_EQ(value, TVariant::Integer(46000));
    EXPECT_DOUBLE_EQ(table.GetReal(2, 0), 0.25);
    table.GetValue(3, 0, value);
    EXPECT_EQ(value, TVariant::Boolean(true));
    table.GetValue(4, 1, value);
    // Slashed dates are read day first: 13/03/2020 is 13 March.
    EXPECT_EQ(value, TVariant::Date(EncodeDate(2020, 3, 13)));
    table.GetValue(0, 1, value);
    EXPECT_EQ(value, TVariant::Text("Troon"));
    table.GetValue(1, 2, value);
    // The third record ends before this column, and a missing field reads as the zero of its type.
    EXPECT_EQ(value, TVariant::Integer(0));

    // No [columns]: no table.
    std::string plain = Fixture;
    plain.erase(plain.find("[columns]"), std::string("[columns]\nc1=name\n").size());
    // The same object is opened again, so this also shows that the table of the previous load is
    // dropped. The records section is still there, but without columns it makes no table.
    ASSERT_TRUE(file.Open(folder.write("plain.sdf", plain))) << file.ErrorText;
    EXPECT_EQ(file.Table, nullptr);
}

// A field its column cannot hold reads as the column model converts it; the file still opens,
// and the log names the file, the record and the column.
TEST(TspagFile, RecordFieldsTheirColumnCannotHoldReadAsTheColumnModelReadsThem) {
    struct Row {
        const char* records;
        int column;
        const char* name;
        TVariant expected;
    };
    // Text that is no number reads as 0 in both number columns, and text that is no date reads as
    // the current day.
    const Row rows[] = {
        {"r2=Ayr,many\n", 1, "people", TVariant::Integer(0)},
        {"r2=Ayr,1,half\n", 2, "share", TVariant::Real(0)},
        {"r2=Ayr,1,2,no,someday\n", 4, "since", TVariant::Date(Today())},
    };
    testsupport::TempFolder folder;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.records);
        // The log outlives the file object, so lines of the previous row would spoil the count
        // below.
        ClearTopologyFileLogLines();
        TspagFile file;
        // A good record goes in front, which puts the odd one in row 1 and shows that its
        // neighbour is still read properly.
        ASSERT_TRUE(
            file.Open(folder.write("odd.sdf", WithAttributes(std::string("r1=Troon,2\n") + row.records))))
            << file.ErrorText;
        ASSERT_NE(file.Spag, nullptr);
        ASSERT_NE(file.Table, nullptr);
        ASSERT_EQ(file.Table->Count(), 2);
        TVariant value;
        file.Table->GetValue(row.column, 1, value);
        EXPECT_EQ(value, row.expected);
        file.Table->GetValue(1, 0, value);
        EXPECT_EQ(value, TVariant::Integer(2));
        // Just one line, although both records leave columns empty: a missing field is not
        // reported, only one that can't be converted.
        ASSERT_EQ(TopologyFileLogLines().size(), 1u);
        const std::string& line = TopologyFileLogLines()[0];
        EXPECT_NE(line.find("odd.sdf"), std::string::npos) << line;
        EXPECT_NE(line.find("[records] \"r2\""), std::string::npos) << line;
        EXPECT_NE(line.find(row.name), std::string::npos) << line;
        EXPECT_EQ(SharedTrig().Tolerance, 1e-7);
    }
}

// A path as older files store it: backslashes and another case than the disk's.
TEST(TspagFile, OpensAStoredPathThroughTheFileLayer) {
    testsupport::TempFolder folder;
    folder.write("Survey/topo.sdf", Fixture);
    TspagFile file;
    // On a disk that tells upper from lower case, a direct open of this name would fail.
    ASSERT_TRUE(file.Open(folder.path() + "SURVEY\\topo.sdf")) << file.ErrorText;
    EXPECT_EQ(file.Spag->PolygonCount(), 2);
}

TEST(TspagFile, UnitWordsAndUnknownWords) {
    TspagFile file;
    // The scale is the number of file units in one metre or one degree, and this is why loading
    // divides by it. Case is ignored, and an unknown word gets the same scale as mm.
    const std::vector<std::pair<std::string, double>> rows = {
        {"mm", 1000}, {"M", 1}, {"Km", 0.001}, {"micro degrees", 1000000}, {"furlongs", 1000}};
    for (const auto& [word, scale] : rows) {
        file.SetUnits(word);
        EXPECT_EQ(file.UnitScale, scale) << word;
    }
}

TEST(TspagFile, CancelStopsTheLoadWithoutTopology) {
    testsupport::TempFolder folder;
    const std::string path = folder.write("cancel.sdf", Fixture);
    // The callback answers 1 from the call after the allowed ones, so the load is stopped at its
    // first question, its fourth and its seventh. This relies on the fixture being long enough to
    // ask seven times.
    for (int allowed : {0, 3, 6}) {
        TspagFile file;
        int asked = 0;
        file.OnCancel = [&]() { return ++asked > allowed ? 1 : 0; };
        EXPECT_FALSE(file.Open(path)) << allowed;
        EXPECT_EQ(file.Spag, nullptr);
        EXPECT_EQ(SharedTrig().Tolerance, 1e-7);
    }
}

// Mutated copies of the fixture: each loads or is refused with a message, never a crash; the
// tolerance is back to its default after each.
TEST(TspagFile, MutatedFilesLoadOrAreRefused) {
    testsupport::TempFolder folder;
    // With a fixed seed the generator gives the same numbers on every platform, and plain
    // remainders keep it so, where the library's distributions may differ. A failing round can
    // therefore be repeated.
    std::mt19937 random(12);
    // Chosen to hit the parser's edges: separators, numbers beyond 32 bits or near the largest
    // double, and headings that open a section in the wrong place.
    const std::string pieces[] = {",",
                                  "=",
                                  "-",
                                  "9",
                                  "99999999999",
                                  "1e308",
                                  "[",
                                  "]",
                                  "\n",
                                  "links=",
                                  "start=",
                                  "-2147483648",
                                  "nan",
                                  "0.5",
                                  "\"",
                                  "[vertices]\n",
                                  "[islands]\ni9=links=1,uid=0\n"};
    int loaded = 0;
    for (int round = 0; round < 1000; ++round) {
        std::string text = Fixture;
        const int edits = 1 + static_cast<int>(random() % 4);
        for (int e = 0; e < edits; ++e) {
            // The position may be the end of the text itself. Inserting, erasing and cutting
            // accept that, but overwriting a character does not, so that case checks first.
            const size_t at = random() % (text.size() + 1);
            switch (random() % 5) {
            case 0:
                if (at < text.size())
                    text[at] = static_cast<char>(random() % 256);
                break;
            case 1:
                text.insert(at, pieces[random() % std::size(pieces)]);
                break;
            case 2:
                // Takes out up to 11 characters; erase stops at the end of the text by itself.
                text.erase(at, random() % 12);
                break;
            case 3:
                text.resize(at);
                break;
            default: {
                const size_t from = random() % text.size();
                text.insert(at, text.substr(from, random() % 40));
                break;
            }
            }
        }
        TspagFile file;
        shapeRec shape;
        // With a record attached, the loop over Next also builds the shape of each polygon that
        // came out of the damaged file.
        file.Shape = &shape;
        if (file.Open(folder.write("m" + std::to_string(round) + ".sdf", text))) {
            ++loaded;
            EXPECT_TRUE(file.ErrorText.empty());
            int count = 0;
            while (file.Next())
                ++count;
            // Next must visit each polygon once and then stop, even when the edits changed how
            // many there are.
            EXPECT_EQ(count, file.Spag->PolygonCount());
        } else {
            EXPECT_FALSE(file.ErrorText.empty()) << round;
        }
        // An assertion that ends the test, because a tolerance left over from this round would
        // affect all later ones.
        ASSERT_EQ(SharedTrig().Tolerance, 1e-7) << round;
    }
    // Both outcomes are met.
    EXPECT_GT(loaded, 0);
    EXPECT_LT(loaded, 1000);
}

} // namespace
