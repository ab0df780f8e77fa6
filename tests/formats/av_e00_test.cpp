// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/av_e00.h"

#include "tests/formats/OgrReference.h"
#include "tests/support/TempFolder.h"
#include "vector/av_file.h"
#include "vector/nVector.h"

#include <gtest/gtest.h>

#include <QStandardPaths>

#include <cstdio>
#include <string>
#include <vector>

using av_e00::E00DecodeLine;
using av_e00::TreadE00;

namespace {

// Right-aligned in 10 characters. The fields stand side by side with no separator, so a wider
// number would shift those after it; 2000000000 in the bad file test just fits.
std::string Int10(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%10d", value);
    return text;
}

// 1.5 gives a blank and 1.5000000E+00, while -2.25 fills all 14 characters, so two numbers can
// touch and have to be split by width, not at blanks. This is the single precision form.
std::string Real14(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%14.7E", value);
    return text;
}

// The double precision form, 14 decimals in 21 characters, for a section marked 3 in place of 2.
std::string Real21(double value) {
    char text[40];
    std::snprintf(text, sizeof text, "%21.14E", value);
    return text;
}

struct Label {
    int id;
    double x;
    double y;
};

// An arc coverage in single precision as exporters write it: the ARC section, labels, the
// polygon-arc lists (each list one polygon, 0 between rings) and a PAT table of four columns.
std::string Coverage(const std::string& name, const TpolyXyValues& arcs, const std::vector<TiList>& polygons,
                     const std::vector<Label>& labels = {}) {
    // Nodes are numbered by their end points, so that the topology is consistent.
    Txyvalues nodes;
    // Gives a point's node number, counted from 1, and adds the point if no node has exactly its
    // coordinates. A closed arc such as the island starts and ends at one node.
    auto nodeOf = [&nodes](const TxyRec& point) {
        for (size_t i = 0; i < nodes.size(); ++i) {
            if (nodes[i].x == point.x && nodes[i].y == point.y)
                return static_cast<int>(i) + 1;
        }
        nodes.push_back(point);
        return static_cast<int>(nodes.size());
    };
    std::string text = "EXP  0 /TMP/" + name + ".E00\nARC  2\n";
    for (size_t n = 0; n < arcs.size(); ++n) {
        const int number = static_cast<int>(n) + 1;
        // Number, id, start node, end node, left and right polygon, point count. The polygon
        // fields are 1 and 2 for each arc whatever its place, so the rings the tests expect have
        // to come from the PAL lists.
        text += Int10(number) + Int10(number) + Int10(nodeOf(arcs[n].front())) +
                Int10(nodeOf(arcs[n].back())) + Int10(1) + Int10(2) +
                Int10(static_cast<int>(arcs[n].size())) + "\n";
        // Two points to a line; an odd count leaves a last line of one. The island's 5 points take
        // three lines.
        for (size_t i = 0; i < arcs[n].size(); i += 2) {
            text += Real14(arcs[n][i].x) + Real14(arcs[n][i].y);
            if (i + 1 < arcs[n].size())
                text += Real14(arcs[n][i + 1].x) + Real14(arcs[n][i + 1].y);
            text += "\n";
        }
    }
    // The number -1 ends the section; the zeros fill the record to its seven fields.
    text += Int10(-1) + Int10(0) + Int10(0) + Int10(0) + Int10(0) + Int10(0) + Int10(0) + "\n";
    if (!labels.empty()) {
        text += "LAB  2\n";
        for (const Label& label : labels) {
            text += Int10(label.id) + Int10(label.id + 1) + Real14(label.x) + Real14(label.y) + "\n";
            text += Real14(label.x) + Real14(label.y) + Real14(label.x) + Real14(label.y) + "\n";
        }
        text += Int10(-1) + Int10(0) + Real14(0) + Real14(0) + "\n";
    }
    if (!polygons.empty()) {
        text += "PAL  2\n";
        for (const TiList& list : polygons) {
            // An entry count and a box that is 0, 0, 20, 10 for each polygon. The tests expect the
            // right square to start at x 10, so its bounds must come from the arc points and not
            // from here.
            text +=
                Int10(static_cast<int>(list.size())) + Real14(0) + Real14(0) + Real14(20) + Real14(10) + "\n";
            for (size_t i = 0; i < list.size(); ++i) {
                const int arc = list[i] < 0 ? -list[i] : list[i];
                // The node where the arc is entered: its first point when walked forward, its last
                // when the number is negative. A ring separator and a number beyond the arcs, such
                // as 99 of 8, keep node 0.
                int node = 0;
                if (arc > 0 && arc <= static_cast<int>(arcs.size()))
                    node = nodeOf(list[i] > 0 ? arcs[arc - 1].front() : arcs[arc - 1].back());
                text += Int10(list[i]) + Int10(node) + Int10(list[i] == 0 ? 0 : 1);
                if (i % 2 == 1 || i + 1 == list.size())
                    text += "\n";
            }
        }
        text += Int10(-1) + Int10(0) + Int10(0) + Int10(0) + Int10(0) + Real14(0) + Real14(0) + "\n";
    }
    std::string upper = name;
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    text += "IFO  2\n";
    // The table name is padded to 32 characters here and an item name to 16 below, so a coverage
    // name may have 15 letters at most; with more, the unsigned pad length would wrap to a huge
    // value and the string constructor would throw.
    text += upper + ".PAT" + std::string(32 - upper.size() - 4, ' ') + "XX   5   5  17         1\n";
    // An item line gives the name in 16 characters, then the width and, further on, a type: in the
    // column test 60 goes with decimal columns, 50 with integer and 20 with text.
    text += "AREA              4-1   14-1  12 3 60-1  -1  -1-1                   1-\n";
    text += "PERIMETER         4-1   54-1  12 3 60-1  -1  -1-1                   2-\n";
    text += upper + "#" + std::string(16 - upper.size() - 1, ' ') +
            "  4-1   94-1   5-1 50-1  -1  -1-1                   3-\n";
    text += "NAME              8-1  134-1   8-1 20-1  -1  -1-1                   4-\n";
    text += "BUILT             1-1  214-1   1-1 20-1  -1  -1-1                   5-\n";
    text += Real14(0) + Real14(0) + Int10(1) + "OUTSIDE Y\n";
    text += "EOI\nEOS\n";
    return text;
}

// Two squares side by side, the right one with a square island: 1 the shared edge, 2 the left
// square's outer edge, 3 the right square's, 4 the island.
const TpolyXyValues SquareArcs = {
    {{10, 0}, {10, 10}},
    {{10, 10}, {0, 10}, {0, 0}, {10, 0}},
    {{10, 0}, {20, 0}, {20, 10}, {10, 10}},
    {{14, 4}, {16, 4}, {16, 6}, {14, 6}, {14, 4}},
};
// Arc numbers count from 1, and a minus walks the arc backwards. The right square is arc 3 from
// (10, 0) round to (10, 10), then arc 1 backwards to (10, 0); after the 0 comes the island as a
// second ring. The first list is the area outside, both outer edges walked in reverse.
const std::vector<TiList> SquarePolygons = {{-2, -3}, {1, 2}, {3, -1, 0, 4}};

std::vector<shapeRec> ReadAll(TreadE00& reader) {
    std::vector<shapeRec> features;
    shapeRec geometry;
    while (reader.ReadObject(geometry))
        features.push_back(geometry);
    return features;
}

// Used for the messages of failed comparisons; to_string shows six decimals, so smaller
// differences do not appear in the text.
std::string Text(const TpolyXyValues& chains) {
    std::string text;
    for (const Txyvalues& chain : chains) {
        text += "(";
        for (const TxyRec& point : chain)
            text += std::to_string(point.x) + " " + std::to_string(point.y) + ",";
        text += ")";
    }
    return text;
}

class E00Test : public ::testing::Test {
protected:
    testsupport::TempFolder folder;
};

// Among other things a tilde opens a packed number. The next character sets the point's place and
// the exponent's sign, and those after it stand for two digits each, by their code less 33: in the
// second row -, C and Y are 45, 67 and 89, so 12, 34 and 56, giving 123.4E+56. An odd count of
// digits is padded by one when packed, so 12 34 50 has to come out as 12345.
TEST(E00Decode, ExpandsBlanksAndPackedNumbers) {
    struct Row {
        const char* label;
        const char* packed;
        const char* expected;
    };
    // Packed numbers as e00conv (FULL) writes them for the expected texts.
    const Row rows[] = {
        {"tilde blank percent is five blanks", "a~ %b~}", "a     b"},
        {"point 3, exponent +, pairs 12 34 56", "~3-CY~}", "123.4E+56"},
        {"number ended by a blank keeps one blank", "~1+!!!\" ~1!!!!!~}", "1.0000000E+01 0.0000000E+00"},
        {"pair from 92 up after a brace", "~1}%!!!\"~}", "9.6000000E+01"},
        {"pairs 90 and 91 have characters of their own", "~1{!!!\" ~1|!!!\"~}",
         "9.0000000E+01 9.1000000E+01"},
        {"odd digit count drops the padding", "~N-CS ~R-CS~}", "12345 1234.5"},
        {"odd digits with an exponent", "~^-CYg+ ~m-CYg+~}", "1.234567E+01 1.234567E-01"},
        {"a doubled tilde is a tilde", "a~~b~}", "a~b"},
        {"the character after a number's closing tilde stands for itself", "~10!!!!~-~17S!!!~}",
         "1.5000000E+00-2.2500000E+00"},
        {"a letter after a number", "~!-CYo~x~}", "12345678x"},
        {"a tilde after a number", "~!-CYo~~~}", "12345678~"},
        {"exponent minus", "~A-C&~}", "12.34E-05"},
        {"plain text stays", "ARC  2~}", "ARC  2"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(E00DecodeLine(row.packed), row.expected) << row.label;
}

TEST(E00Progress, ReportsOverPasses) {
    av_e00::TpassProgress progress;
    int calls = 0;
    progress.onChange = [&](av_e00::TpassProgress&) { ++calls; };
    av_e00::ReportPassProgress(&progress, 42.4);
    EXPECT_EQ(progress.position, 42);
    av_e00::ReportPassProgress(&progress, -1);
    EXPECT_EQ(progress.position, -1) << "one pass: the percent itself";
    progress.passCount = 2;
    progress.currentPass = 2;
    av_e00::ReportPassProgress(&progress, 50);
    // The first pass counts as 100 and the second has reached 50: (100 + 50) / 2 = 75.
    EXPECT_EQ(progress.position, 75);
    // With several passes, -1 means that one has ended and moves on to the next; with a single
    // pass, as above, it goes out as it is.
    av_e00::ReportPassProgress(&progress, -1);
    EXPECT_EQ(progress.passCount, 1) << "past the last pass both go back to 1";
    EXPECT_EQ(progress.currentPass, 1);
    progress.disabled = true;
    // Three passes are set, yet the disabled object goes back to one, without a call to onChange:
    // the four calls are those of the reports before.
    progress.passCount = 3;
    av_e00::ReportPassProgress(&progress, 10);
    EXPECT_EQ(progress.passCount, 1);
    EXPECT_EQ(calls, 4) << "a disabled object calls nothing";
    av_e00::ReportPassProgress(nullptr, 10); // an unset reference drops the report
}

TEST_F(E00Test, BuildsPolygonsFromArcsOuterRingFirst) {
    const std::string path = folder.write("squares.e00", Coverage("squares", SquareArcs, SquarePolygons));
    TreadE00 reader;
    ASSERT_TRUE(reader.Open(path));
    double minX = -1, minY = -1, maxX = -1, maxY = -1;
    // The tests here call GetExtents before the first ReadObject, and new ones should keep that
    // order. It leaves the reader at the start, since all three polygons still follow.
    reader.GetExtents(minX, minY, maxX, maxY);
    EXPECT_EQ(minX, 0);
    EXPECT_EQ(minY, 0);
    EXPECT_EQ(maxX, 20);
    EXPECT_EQ(maxY, 10);
    const std::vector<shapeRec> polygons = ReadAll(reader);
    ASSERT_EQ(polygons.size(), 3u) << "the outside area comes first, as polygon 1";
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(polygons[i].kind, 6);
        EXPECT_EQ(polygons[i].id, i + 1);
    }
    // Arcs 1 and 2 share the point (10, 10), which is to appear once: 2 + 4 - 1 = 5 points.
    EXPECT_TRUE(ogrref::SameLine(polygons[1].chains.at(0), {{10, 0}, {10, 10}, {0, 10}, {0, 0}, {10, 0}}));
    ASSERT_EQ(polygons[2].chains.size(), 2u);
    EXPECT_TRUE(ogrref::SameLine(polygons[2].chains[1], SquareArcs[3]));
    EXPECT_EQ(polygons[2].minX, 10);
    EXPECT_EQ(polygons[2].maxX, 20);
}

TEST_F(E00Test, RingWithSmallestXComesFirstAndShortRingsOnlyWidenBounds) {
    // Arcs 3, -5, 0, 7 (and 0, 8, a ring of two points): the second ring reaches furthest west.
    TpolyXyValues arcs(8, Txyvalues{{50, 50}, {51, 51}});
    // Lists count arcs from 1, so arcs 3, 5, 7 and 8 go to indexes 2, 4, 6 and 7. The others are
    // fillers that no list names.
    arcs[2] = {{10, 0}, {20, 0}, {20, 10}};
    arcs[4] = {{10, 0}, {10, 10}, {20, 10}};
    arcs[6] = {{2, 2}, {4, 2}, {4, 4}, {2, 2}};
    arcs[7] = {{-30, 0}, {-30, 5}};
    const std::string path = folder.write("rings.e00", Coverage("rings", arcs, {{3, -5, 0, 7, 0, 8, 99}}));
    TreadE00 reader;
    ASSERT_TRUE(reader.Open(path));
    double minX, minY, maxX, maxY;
    reader.GetExtents(minX, minY, maxX, maxY);
    shapeRec polygon;
    ASSERT_TRUE(reader.ReadObject(polygon));
    ASSERT_EQ(polygon.chains.size(), 2u) << "the ring of two points is dropped, arc 99 passed over";
    // The dropped ring held the smallest x, so no ring moves: arc 3 + arc 5 reversed stays first.
    EXPECT_TRUE(ogrref::SameLine(polygon.chains[0], {{10, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 0}}));
    EXPECT_TRUE(ogrref::SameLine(polygon.chains[1], arcs[6]));
    EXPECT_EQ(polygon.minX, -30) << "its points still widen the bounds";

    // Without the dropped ring the smallest x is the 2 of arc 7, against 10 in the first ring, so
    // now the rings change places. polygon is reused and must not keep the chains of the first
    // file.
    const std::string swapped = folder.write("swap.e00", Coverage("swap", arcs, {{3, -5, 0, 7}}));
    TreadE00 second;
    ASSERT_TRUE(second.Open(swapped));
    second.GetExtents(minX, minY, maxX, maxY);
    ASSERT_TRUE(second.ReadObject(polygon));
    ASSERT_EQ(polygon.chains.size(), 2u);
    EXPECT_TRUE(ogrref::SameLine(polygon.chains[0], arcs[6]))
        << "the ring holding the smallest x comes first";
}

TEST_F(E00Test, ArcsWithoutPolygonsComeAsLinesWithTheirNumbers) {
    // An empty polygon list makes Coverage leave out the PAL section, and the reader then gives
    // the arcs themselves, each with the bounds of its own points.
    const std::string path = folder.write("lines.e00", Coverage("lines", SquareArcs, {}));
    TreadE00 reader;
    ASSERT_TRUE(reader.Open(path));
    double minX, minY, maxX, maxY;
    reader.GetExtents(minX, minY, maxX, maxY);
    const std::vector<shapeRec> lines = ReadAll(reader);
    ASSERT_EQ(lines.size(), 4u);
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].kind, 2);
        EXPECT_EQ(lines[i].id, static_cast<int>(i) + 1);
        EXPECT_TRUE(ogrref::SameLine(lines[i].chains.at(0), SquareArcs[i]));
    }
    EXPECT_EQ(reader.Kind(), 2);
    EXPECT_EQ(lines[3].minX, 14);
    EXPECT_EQ(lines[3].maxY, 6);
}

TEST_F(E00Test, BoxSearchTakesOnlyOverlappingFeatures) {
    const std::string path = folder.write("box.e00", Coverage("box", SquareArcs, SquarePolygons));
    TreadE00 reader;
    ASSERT_TRUE(reader.Open(path));
    double minX, minY, maxX, maxY;
    reader.GetExtents(minX, minY, maxX, maxY);
    shapeRec polygon;
    std::vector<int> ids;
    // Polygon 1, the area outside, spans x 0 to 20 and so meets 15 to 30 like the right square
    // does; the left square ends at x 10.
    while (reader.ReadObjectInBox(polygon, 15, 1, 30, 9))
        ids.push_back(polygon.id);
    EXPECT_EQ(ids, (std::vector<int>{1, 3})) << "the left square lies west of the box";
}

TEST_F(E00Test, LabelCoverageInDoublePrecisionAndColumnsLeaveThePosition) {
    std::string text = "EXP  0 /TMP/PLACES.E00\nLAB  3\n";
    const Label labels[] = {{7, 1.5, -2.25}, {8, -3.125, 4.0}};
    for (const Label& label : labels) {
        text += Int10(label.id) + Int10(0) + Real21(label.x) + Real21(label.y) + "\n";
        // In double precision the two further points take a line each, where in single precision
        // they share one. The reader has to pass over two lines here to reach the next label.
        text += Real21(label.x) + Real21(label.y) + "\n" + Real21(label.x) + Real21(label.y) + "\n";
    }
    text += Int10(-1) + Int10(0) + Real21(0) + Real21(0) + "\n";
    text += "IFO  2\nPLACES.PAT                      XX   1   1   1         2\n";
    text += "FLAG              1-1   14-1   1-1 20-1  -1  -1-1                   1-\n";
    text += "EOI\nEOS\n";
    const std::string path = folder.write("places.e00", text);
    TreadE00 reader;
    ASSERT_TRUE(reader.Open(path));
    double minX, minY, maxX, maxY;
    reader.GetExtents(minX, minY, maxX, maxY);
    EXPECT_EQ(minX, -3.125);
    EXPECT_EQ(maxY, 4.0);
    // Called between GetExtents and the reading, though the table lies behind the labels in the
    // file. It must put the reading position back, or ReadAll would miss the two labels.
    Tcolumns& columns = reader.Columns();
    ASSERT_EQ(columns.Count(), 1);
    EXPECT_EQ(columns.Column(0)->type, ColumnTypeYesNo) << "a character column of width 1";
    EXPECT_EQ(&reader.Columns(), &columns) << "made once";
    const std::vector<shapeRec> points = ReadAll(reader);
    ASSERT_EQ(points.size(), 2u) << "reading goes on where the columns found it";
    EXPECT_EQ(points[0].id, 7);
    EXPECT_EQ(points[0].kind, 1);
    EXPECT_EQ(points[1].chains.at(0).at(0).x, -3.125);
    EXPECT_EQ(points[1].chains[0][0].y, 4.0);
}

TEST_F(E00Test, PatColumnsTakeTheirTypesFromTheDefinitions) {
    const std::string path = folder.write("parcels.e00", Coverage("parcels", SquareArcs, SquarePolygons));
    TreadE00 reader;
    ASSERT_TRUE(reader.Open(path));
    Tcolumns& columns = reader.Columns();
    ASSERT_EQ(columns.Count(), 5);
    struct Row {
        const char* name;
        int type;
        // -1 leaves the width unchecked, as for the yes/no column.
        int width;
    };
    const Row rows[] = {{"AREA", ColumnTypeDecimal, 16},
                        {"PERIMETER", ColumnTypeDecimal, 16},
                        {"PARCELS#", ColumnTypeInteger, 10},
                        {"NAME", ColumnTypeText, 8},
                        {"BUILT", ColumnTypeYesNo, -1}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(columns.Column(i)->name, rows[i].name);
        EXPECT_EQ(columns.Column(i)->type, rows[i].type) << rows[i].name;
        if (rows[i].width >= 0) {
            EXPECT_EQ(columns.Column(i)->width, rows[i].width) << rows[i].name;
        }
    }
    EXPECT_EQ(columns.Column(0)->decimals, 6);

    // The content still holds the table PARCELS.PAT, but for renamed.e00 a table of another name
    // is looked for, so the column list comes back empty.
    const std::string other = folder.write("renamed.e00", Coverage("parcels", SquareArcs, SquarePolygons));
    TreadE00 renamed;
    ASSERT_TRUE(renamed.Open(other));
    EXPECT_EQ(renamed.Columns().Count(), 0) << "the table is looked up by the file's name";
}

TEST_F(E00Test, BadFilesGiveNothing) {
    struct Row {
        const char* label;
        std::string text;
    };
    // The last row announces 2000000000 points and has none. At two doubles a point that would be
    // about 32 GB, so space cannot be reserved on the word of the count alone.
    const Row rows[] = {
        {"no ARC or LAB section", "EXP  0 /TMP/X.E00\nCNT  2\n"},
        {"empty file", ""},
        {"huge vertex count", "EXP  0 /TMP/X.E00\nARC  2\n" + Int10(1) + Int10(1) + Int10(1) + Int10(2) +
                                  Int10(1) + Int10(2) + Int10(2000000000) + "\n"},
    };
    for (const Row& row : rows) {
        const std::string path = folder.write("bad.e00", row.text);
        TreadE00 reader;
        // Open succeeds for each of these, even the empty file; the faults show when the content
        // is read.
        ASSERT_TRUE(reader.Open(path));
        // The 5 marks the bounds as untouched: GetExtents has to leave them alone when it finds no
        // feature.
        double minX = 5, minY = 5, maxX = 5, maxY = 5;
        reader.GetExtents(minX, minY, maxX, maxY);
        EXPECT_EQ(minX, 5) << row.label;
        shapeRec geometry;
        EXPECT_FALSE(reader.ReadObject(geometry)) << row.label;
    }
}

TEST_F(E00Test, MissingEndRecordsEndAtTheEndOfTheFile) {
    std::string text = Coverage("cut", SquareArcs, SquarePolygons);
    // rfind is needed because the end record of the ARC section starts with the same text; the
    // last match is the PAL one. The cut takes that record and all that follows, the table
    // included.
    text.resize(text.rfind("        -1         0         0         0         0 "));
    const std::string path = folder.write("cut.e00", text);
    TreadE00 reader;
    ASSERT_TRUE(reader.Open(path));
    double minX, minY, maxX, maxY;
    reader.GetExtents(minX, minY, maxX, maxY);
    EXPECT_EQ(ReadAll(reader).size(), 3u);
}

// The reference compressor's output of the same coverage reads as the plain one.
TEST_F(E00Test, CompressedExportReadsAsThePlainOne) {
    const QString e00conv = QStandardPaths::findExecutable("e00conv");
    if (e00conv.isEmpty())
        GTEST_SKIP() << "e00conv is not installed";
    // Both files are named squares.e00 and so need two folders. The name has to stay the same,
    // since the table is looked up by it and the last line expects its 5 columns.
    const std::string plain = folder.write("squares.e00", Coverage("squares", SquareArcs, SquarePolygons));
    testsupport::TempFolder packedFolder;
    const std::string packed = packedFolder.file("squares.e00");
    std::string output;
    ASSERT_TRUE(ogrref::RunTool(
        e00conv, {QString::fromStdString(plain), QString::fromStdString(packed), "FULL"}, output));
    TreadE00 plainReader;
    TreadE00 packedReader;
    ASSERT_TRUE(plainReader.Open(plain));
    ASSERT_TRUE(packedReader.Open(packed));
    double minX, minY, maxX, maxY;
    plainReader.GetExtents(minX, minY, maxX, maxY);
    packedReader.GetExtents(minX, minY, maxX, maxY);
    EXPECT_TRUE(packedReader.Compressed());
    const std::vector<shapeRec> expected = ReadAll(plainReader);
    const std::vector<shapeRec> actual = ReadAll(packedReader);
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_TRUE(ogrref::SameRings(actual[i].chains, expected[i].chains)) << "polygon " << i + 1;
    EXPECT_EQ(packedReader.Columns().Count(), 5);
}

// GDAL's AVCE00 driver leaves the outside area out of its PAL layer; the rest must agree.
TEST_F(E00Test, PolygonsAndArcsMatchOgr) {
    if (ogrref::Ogr2ogr().isEmpty())
        GTEST_SKIP() << "ogr2ogr is not installed";
    const std::string path = folder.write("squares.e00", Coverage("squares", SquareArcs, SquarePolygons));
    const auto polygons = ogrref::ReadLayer(path, "PAL");
    const auto arcs = ogrref::ReadLayer(path, "ARC");
    ASSERT_TRUE(polygons && arcs);
    TreadE00 reader;
    ASSERT_TRUE(reader.Open(path));
    double minX, minY, maxX, maxY;
    reader.GetExtents(minX, minY, maxX, maxY);
    const std::vector<shapeRec> ours = ReadAll(reader);
    ASSERT_EQ(ours.size(), polygons->size() + 1);
    for (size_t i = 0; i < polygons->size(); ++i)
        EXPECT_TRUE(ogrref::SameRings(ours[i + 1].chains, (*polygons)[i]))
            << "polygon " << i + 2 << ": " << Text(ours[i + 1].chains) << " / " << Text((*polygons)[i]);

    // Without polygon lists the reader gives arcs, so they can be compared with the ARC layer one
    // by one.
    const std::string linePath = folder.write("lines.e00", Coverage("lines", SquareArcs, {}));
    const auto lineArcs = ogrref::ReadLayer(linePath, "ARC");
    ASSERT_TRUE(lineArcs);
    TreadE00 lineReader;
    ASSERT_TRUE(lineReader.Open(linePath));
    lineReader.GetExtents(minX, minY, maxX, maxY);
    const std::vector<shapeRec> lines = ReadAll(lineReader);
    ASSERT_EQ(lines.size(), lineArcs->size());
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_TRUE(ogrref::SameLine(lines[i].chains.at(0), (*lineArcs)[i].at(0))) << "arc " << i + 1;
}

// Labels of a label coverage, plain and through the reference compressor, against GDAL's LAB layer.
TEST_F(E00Test, LabelsMatchOgrPlainAndCompressed) {
    if (ogrref::Ogr2ogr().isEmpty())
        GTEST_SKIP() << "ogr2ogr is not installed";
    std::string text = "EXP  0 /TMP/PLACES.E00\nLAB  2\n";
    // The values survive the seven decimals of single precision: -0.015625 is written as
    // -1.5625000E-02.
    const Label labels[] = {{7, 1.5, -2.25}, {8, -3.125, 4.0}, {9, 1234.5, -0.015625}};
    for (const Label& label : labels) {
        text += Int10(label.id) + Int10(0) + Real14(label.x) + Real14(label.y) + "\n";
        text += Real14(label.x) + Real14(label.y) + Real14(label.x) + Real14(label.y) + "\n";
    }
    text += Int10(-1) + Int10(0) + Real14(0) + Real14(0) + "\nEOS\n";
    const std::string plain = folder.write("places.e00", text);
    const auto reference = ogrref::ReadLayer(plain, "LAB");
    ASSERT_TRUE(reference);
    std::vector<std::string> paths = {plain};
    testsupport::TempFolder packedFolder;
    const QString e00conv = QStandardPaths::findExecutable("e00conv");
    std::string output;
    // Without the compressor the plain file is still compared; the test is not skipped.
    if (!e00conv.isEmpty()) {
        paths.push_back(packedFolder.file("places.e00"));
        ASSERT_TRUE(ogrref::RunTool(
            e00conv, {QString::fromStdString(plain), QString::fromStdString(paths[1]), "FULL"}, output));
    }
    for (const std::string& path : paths) {
        TreadE00 reader;
        ASSERT_TRUE(reader.Open(path));
        double minX, minY, maxX, maxY;
        reader.GetExtents(minX, minY, maxX, maxY);
        const std::vector<shapeRec> points = ReadAll(reader);
        ASSERT_EQ(points.size(), reference->size()) << path;
        for (size_t i = 0; i < points.size(); ++i) {
            // Ids are checked against the array the file was made from, which relies on the labels
            // coming back in file order.
            EXPECT_EQ(points[i].id, labels[i].id);
            EXPECT_TRUE(ogrref::SameLine(points[i].chains.at(0), (*reference)[i].at(0)))
                << path << " label " << i << ": " << Text(points[i].chains);
        }
    }
}

// Through the newer vector file front: ids and captions are the numeric ids, the PAT columns
// come through, and a file of 10 bytes or less, or one without a section, reads as empty.
TEST_F(E00Test, ReadsThroughTheVectorFileFront) {
    const std::string path = folder.write("squares.e00", Coverage("squares", SquareArcs, SquarePolygons));
    av_file::TvectorFile front;
    ASSERT_TRUE(front.Open(path));
    EXPECT_EQ(front.maxX, 20);
    std::vector<std::string> ids;
    while (front.NextObjectInBox(15, 1, 30, 9)) {
        ids.push_back(front.CurrentObject().idText);
        EXPECT_EQ(front.CurrentObject().GetCaption(), ids.back());
        EXPECT_EQ(front.CurrentObject().GetKind(), VecKind::Polygon);
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"1", "3"}));
    ASSERT_NE(front.Columns(), nullptr);
    EXPECT_EQ(front.Columns()->Count(), 5);
    // This text is exactly 10 bytes with its line feed, the largest size still taken as empty.
    EXPECT_FALSE(front.Open(folder.write("tiny.e00", "EXP  0 /X\n")));
    // TreadE00 opens such a file, as the bad file test shows, but the front refuses it.
    EXPECT_FALSE(front.Open(folder.write("cnt.e00", "EXP  0 /TMP/X.E00\nCNT  2\n")));
    ClearVectorLogLines();
}

} // namespace
