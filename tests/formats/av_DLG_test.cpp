// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/av_DLG.h"

#include "tests/support/TempFolder.h"
#include "vector/av_file.h"
#include "vector/nVector.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using av_DLG::TReadDLG;

namespace {

// Records of a small graph: a header, two areas, lines 3, 5 and 7 and two nodes. Line 7's
// coordinates run over three records.
const std::vector<std::string> GraphRecords = {
    "SAMPLE GRAPH  DLG OPTIONAL FORMAT",
    "A    1   5.00   5.00    4    0",
    "    3   -5    0    7",
    "A    2  50.00  50.00    1    0",
    "    99",
    "L    3    1    2    1    2            3    0",
    "     0.00     0.00    10.00     0.00    10.00    10.00",
    "L    5    1    3    1    2            2    0",
    "     0.00     0.00    10.00    10.00",
    "L    7    4    4    1    1            5    0",
    "     2.00     2.00     4.00     2.00",
    "     4.00     4.00",
    "     2.00     4.00     2.00     2.00",
    "N    1     0.00     0.00    2    0",
    "N    2    10.00    -1.00    1    0",
};

// The records as lines, or as fixed records of the given length without line ends.
std::string Records(const std::vector<std::string>& records, int length, const std::string& mark = {}) {
    // A length of 0 gives one line per record; any other length pads each record with blanks. It
    // must be at least that of the longest record, the mark included, since the difference is
    // unsigned and would wrap to a huge number of blanks.
    std::string text;
    for (size_t i = 0; i < records.size(); ++i) {
        // A copy is changed, so the mark does not end up in the record list that the tests share.
        std::string record = records[i];
        if (i == 0)
            record += mark;
        if (length == 0)
            text += record + "\n";
        else
            text += record + std::string(static_cast<size_t>(length) - record.size(), ' ');
    }
    return text;
}

// With names given, names[i] belongs to objects[i]: Name() refers to the object read last and is
// asked for right after each read.
std::vector<shapeRec> ReadAll(TReadDLG& reader, std::vector<std::string>* names = nullptr) {
    std::vector<shapeRec> objects;
    shapeRec geometry;
    while (reader.ReadObject(geometry)) {
        objects.push_back(geometry);
        if (names)
            names->push_back(reader.Name());
    }
    return objects;
}

class DLGTest : public ::testing::Test {
protected:
    testsupport::TempFolder folder;
};

TEST_F(DLGTest, ReadsEveryRecordForm) {
    struct Row {
        const char* label;
        std::string text;
        bool fixed;
        int length;
    };
    // The same graph is written in three forms, and every check after the record form and length
    // expects the same objects from each. The line form still reports a record length of 80,
    // although its lines are shorter.
    const Row rows[] = {
        {"line feeds in the first 150 bytes: lines", Records(GraphRecords, 0), false, 80},
        {"80-byte records", Records(GraphRecords, 80), true, 80},
        {".STD in the first bytes: 144-byte records", Records(GraphRecords, 144, " .STD"), true, 144},
    };
    for (const Row& row : rows) {
        TReadDLG reader;
        ASSERT_TRUE(reader.Open(folder.write("graph.dlg", row.text))) << row.label;
        EXPECT_EQ(reader.FixedRecords(), row.fixed) << row.label;
        EXPECT_EQ(reader.RecordLength(), row.length) << row.label;
        std::vector<std::string> names;
        const std::vector<shapeRec> objects = ReadAll(reader, &names);
        ASSERT_EQ(objects.size(), 7u) << row.label;
        // Areas (6) come first, then lines (2), then nodes (1).
        const std::vector<int> kinds = {6, 6, 2, 2, 2, 1, 1};
        for (size_t i = 0; i < kinds.size(); ++i)
            EXPECT_EQ(objects[i].kind, kinds[i]) << row.label << " object " << i;
        // The name of an area is the rest of its record after the letter, while lines and nodes
        // give only their number.
        const std::vector<std::string> expectedNames = {
            "1   5.00   5.00    4    0", "2  50.00  50.00    1    0", "3", "5", "7", "1", "2"};
        EXPECT_EQ(names, expectedNames) << row.label;
        EXPECT_EQ(objects[4].chains.at(0).size(), 5u) << row.label << ": pairs over three records";
        double minX, minY, maxX, maxY;
        reader.GetExtents(minX, minY, maxX, maxY);
        EXPECT_EQ(minX, 0);
        // The lines alone would give 0 here; the -1 comes from node 2.
        EXPECT_EQ(minY, -1) << "nodes widen the extents";
        EXPECT_EQ(maxX, 10);
        EXPECT_EQ(maxY, 10);
    }
}

TEST_F(DLGTest, AreaReferencesMakeRings) {
    TReadDLG reader;
    ASSERT_TRUE(reader.Open(folder.write("graph.dlg", Records(GraphRecords, 0))));
    shapeRec area;
    ASSERT_TRUE(reader.ReadObject(area));
    // The references of area 1 are 3, -5, 0 and 7. A minus sign means the line is taken backwards
    // and the 0 starts a new ring, so there are two chains. The 0 is included in the record's
    // count of 4.
    ASSERT_EQ(area.chains.size(), 2u);
    const Txyvalues first = {{0, 0}, {10, 0}, {10, 10}, {0, 0}};
    ASSERT_EQ(area.chains[0].size(), first.size()) << "line 3, then line 5 backwards without the joint twice";
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(area.chains[0][i].x, first[i].x);
        EXPECT_EQ(area.chains[0][i].y, first[i].y);
    }
    EXPECT_EQ(area.chains[1].size(), 5u) << "line 7 alone";
    EXPECT_EQ(area.maxX, 10);
    ASSERT_TRUE(reader.ReadObject(area));
    EXPECT_TRUE(area.chains.empty()) << "a reference to a missing line is passed over";
}

TEST_F(DLGTest, BoxSearchSkipsObjectsOutsideIt) {
    TReadDLG reader;
    ASSERT_TRUE(reader.Open(folder.write("graph.dlg", Records(GraphRecords, 0))));
    shapeRec geometry;
    std::vector<std::string> names;
    while (reader.ReadObjectInBox(geometry, 1, 1, 3, 3))
        names.push_back(reader.Name());
    EXPECT_EQ(names, (std::vector<std::string>{"1   5.00   5.00    4    0", "3", "5", "7"}));
}

TEST_F(DLGTest, BadCountsAreNotTrusted) {
    // The first two line records give no object. The third has the largest 32-bit number as its
    // line number and one pair, which is there, so it is read.
    const std::vector<std::string> records = {
        "L    1    1    2    1    2            2000000000    0",
        "L    0    1    2    1    2            1    0",
        "L    2147483647    1    2    1    2            1    0",
        "    1.0    2.0",
        "A    1   5.00   5.00  2000000000    0",
        "    1",
    };
    TReadDLG reader;
    ASSERT_TRUE(reader.Open(folder.write("bad.dlg", Records(records, 0))));
    std::vector<std::string> names;
    const std::vector<shapeRec> objects = ReadAll(reader, &names);
    ASSERT_EQ(objects.size(), 2u) << "the area and the one line whose count fits";
    // The area is the first object although its record comes last: areas are returned before
    // lines.
    EXPECT_TRUE(objects[0].chains.empty()) << "a reference count past the file is not followed";
    EXPECT_EQ(names[1], "2147483647") << "a sparse line number sizes nothing";
    EXPECT_EQ(objects[1].chains.at(0).size(), 1u);
}

TEST_F(DLGTest, ReadsThroughTheVectorFileFront) {
    av_file::TvectorFile front;
    ASSERT_TRUE(front.Open(folder.write("graph.dlg", Records(GraphRecords, 0))));
    EXPECT_EQ(front.minY, -1);
    std::vector<std::string> ids;
    // A box of four zeros has no extent and lets every object through, the area without chains
    // included.
    while (front.NextObjectInBox(0, 0, 0, 0)) {
        ids.push_back(front.CurrentObject().idText);
        EXPECT_EQ(front.CurrentObject().GetCaption(), ids.back());
    }
    EXPECT_EQ(ids.size(), 7u);
    // Positions 0 and 1 are the areas, so the first line is at 2.
    EXPECT_EQ(ids[2], "3") << "a line takes its own number";
    EXPECT_FALSE(front.Open(folder.write("tiny.dlg", "L    1  1 ")));
    // The log is shared, so lines from the refused open must not be left for later tests.
    ClearVectorLogLines();
}

} // namespace
