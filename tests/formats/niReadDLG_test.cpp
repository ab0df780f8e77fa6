// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/niReadDLG.h"

#include "base/nUtils.h"
#include "tests/support/ForeignVectorFiles.h"
#include "tests/support/TempFolder.h"
#include "vector/nVector.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace foreignfiles;

// Checks TReadDLG on one small set of records, kDlgRecords, laid out as text lines and as fixed
// records of 80 and 144 characters. Describe turns an object into one line of text and ReadAll
// gathers these lines, so a whole reading compares with kObjects in one step. The other tests take
// the extents from corner records or, without them, from the objects, and check that impossible
// counts end the reading with a log line.
std::string Describe(const gobRec& obj) {
    std::string text = std::to_string(obj.kind) + " " + GetObjectString(obj.id) + ":";
    for (const gobNodeRec* vertex = obj.first.get(); vertex != nullptr; vertex = vertex->next.get())
        text += " " + FormatReal(-2, static_cast<double>(vertex->x)) + " " +
                FormatReal(-2, static_cast<double>(vertex->y)) + "/" + std::to_string(vertex->flag);
    if (obj.flags & ObjectSeveralParts)
        text += " (parts)";
    return text;
}

// Reads from where the reader stands to its end. One record serves every call, so each object is
// turned into text before the next one is read.
std::vector<std::string> ReadAll(TReadDLG& reader) {
    std::vector<std::string> objects;
    gobRecPtr obj = NewObjectRecord();
    while (reader.ReadObject(obj.get()))
        objects.push_back(Describe(*obj));
    return objects;
}

const std::vector<std::string> kObjects = {
    "3 P1: 0 0/0",
    "3 P2: 10 10/0",
    "1 3: 0 0/16 10 0/0 10 10/16",
    "1 4: 0 0/16 0 10/0 10 10/16",
    "1 9: 20 20/16 30 20/0 30 30/0 20 20/16",
    "2 1: 0 0/16 10 0/0 10 10/16 0 10/0 0 0/144 20 20/16 30 20/0 30 30/0 20 20/16 (parts)",
};

TEST(TReadDLG, RecordModeComesFromTheFirstBytes) {
    struct Case {
        const char* label;
        std::string bytes;
        bool fixed;
        int32_t length;
    };
    std::vector<std::string> standard = kDlgRecords;
    standard[0] = "TEST QUAD.STD";
    const std::vector<Case> cases = {
        {"text lines", DlgAsLines(kDlgRecords), false, 80},
        {"fixed optional records", DlgAsFixed(kDlgRecords, 80), true, 80},
        {"fixed standard records", DlgAsFixed(standard, 144), true, 144},
    };
    testsupport::TempFolder folder;
    for (const Case& each : cases) {
        SCOPED_TRACE(each.label);
        TReadDLG reader;
        ASSERT_TRUE(reader.OpenFile(folder.write("quad.dlg", each.bytes)));
        EXPECT_EQ(reader.FixedRecords(), each.fixed);
        EXPECT_EQ(reader.RecordLength(), each.length);
        EXPECT_EQ(ReadAll(reader), kObjects);
    }
}

TEST(TReadDLG, CornersGiveTheExtents) {
    testsupport::TempFolder folder;
    TReadDLG reader;
    ASSERT_TRUE(reader.OpenFile(folder.write("quad.dlg", DlgAsLines(kDlgRecords))));
    double minX, minY, maxX, maxY;
    reader.GetExtents(minX, minY, maxX, maxY);
    // The objects span only 0 to 30, so -100 and 800 cannot have come from them.
    EXPECT_DOUBLE_EQ(minX, -100);
    EXPECT_DOUBLE_EQ(minY, -50);
    EXPECT_DOUBLE_EQ(maxX, 800);
    EXPECT_DOUBLE_EQ(maxY, 500);
    EXPECT_EQ(ReadAll(reader), kObjects) << "the extents leave the reader at the start";
}

TEST(TReadDLG, StandardCornerRecordAndObjectExtents) {
    testsupport::TempFolder folder;
    // x at column 2 + 14 i and y at 8 + 14 i, six characters each.
    std::vector<std::string> standard = kDlgRecords;
    standard[0] = "TEST QUAD.STD";
    std::string corners = "SW";
    for (const auto& [x, y] :
         std::vector<std::pair<int, int>>{{-100, -50}, {-100, 500}, {800, 500}, {800, -50}}) {
        char field[16];
        // Two numbers of six characters and two blanks make 14, so after the two letters of "SW"
        // the corners start at columns 2, 16, 30 and 44.
        std::snprintf(field, sizeof field, "%6d%6d  ", x, y);
        corners += field;
    }
    standard[1] = corners;
    TReadDLG reader;
    ASSERT_TRUE(reader.OpenFile(folder.write("std.dlg", DlgAsFixed(standard, 144))));
    double minX, minY, maxX, maxY;
    reader.GetExtents(minX, minY, maxX, maxY);
    EXPECT_DOUBLE_EQ(minX, -100);
    EXPECT_DOUBLE_EQ(maxY, 500);

    // Without corner records the objects give the extents.
    std::vector<std::string> bare(kDlgRecords.begin() + 5, kDlgRecords.end());
    TReadDLG plain;
    ASSERT_TRUE(plain.OpenFile(folder.write("bare.dlg", DlgAsLines(bare))));
    plain.GetExtents(minX, minY, maxX, maxY);
    EXPECT_DOUBLE_EQ(minX, 0);
    EXPECT_DOUBLE_EQ(maxX, 30);
}

TEST(TReadDLG, CountsTheFileCannotHoldEndTheReading) {
    testsupport::TempFolder folder;
    // The same huge number stands first or last in an L record, or last in an A record, while only
    // one row of four numbers follows it.
    for (const std::string& bad :
         {std::string("L 2000000000 1 2 0 0 2"), std::string("L 3 1 2 0 0 2000000000"),
          std::string("A 1 0 0 2000000000")}) {
        SCOPED_TRACE(bad);
        ClearVectorLogLines();
        TReadDLG reader;
        ASSERT_TRUE(reader.OpenFile(folder.write("bad.dlg", "N 1 0 0\n" + bad + "\n1 2 3 4\n")));
        // The objects read do not matter here, only that the call returns and leaves its log line.
        ReadAll(reader);
        ASSERT_FALSE(VectorLogLines().empty());
        EXPECT_NE(VectorLogLines().back().find("reading ends there"), std::string::npos);
    }
}

} // namespace
