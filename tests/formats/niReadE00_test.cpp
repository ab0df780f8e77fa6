// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/niReadE00.h"

#include "base/bbase.h"
#include "base/nUtils.h"
#include "data/nDataRead.h"
#include "platform/PlainText.h"
#include "platform/Process.h"
#include "tests/support/ForeignVectorFiles.h"
#include "tests/support/TempFolder.h"
#include "vector/nVector.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace foreignfiles;

// Kind, id and the vertices with their flags: "kind id: x y/flag ...".
std::string Describe(const gobRec& obj) {
    // Flags are printed as plain sums, so 144 in the expected strings is 128 + 16 on one vertex.
    // Coordinates carry no padding zeros: 10 stays "10" and 12.3456 stays "12.3456".
    std::string text = std::to_string(obj.kind) + " " + GetObjectString(obj.id) + ":";
    for (const gobNodeRec* vertex = obj.first.get(); vertex != nullptr; vertex = vertex->next.get())
        text += " " + FormatReal(-4, static_cast<double>(vertex->x)) + " " +
                FormatReal(-4, static_cast<double>(vertex->y)) + "/" + std::to_string(vertex->flag);
    return text;
}

// One record serves the whole run and is refilled by ReadObject, so it must be turned into text
// before the next call. Reading goes on from wherever the reader stands; nothing is rewound here.
std::vector<std::string> ReadAll(TreadE00& reader) {
    std::vector<std::string> objects;
    gobRecPtr obj = NewObjectRecord();
    while (reader.ReadObject(obj.get()))
        objects.push_back(Describe(*obj));
    return objects;
}

// A file that fails to open gives the same empty list as a file without objects. Each call makes
// its own reader, so no arc index survives from one call to the next.
std::vector<std::string> ReadFile(const std::string& path, bool extentsFirst = true) {
    TreadE00 reader;
    if (!reader.OpenFile(path))
        return {};
    if (extentsFirst) {
        double minX, minY, maxX, maxY;
        reader.GetExtents(minX, minY, maxX, maxY);
    }
    return ReadAll(reader);
}

// Object 1 has two rings: 0 0/144 closes the square and 20 20/16 opens the triangle.
const std::vector<std::string> kPolygons = {
    "2 1: 0 0/16 10 0/0 10 10/16 0 10/0 0 0/144 20 20/16 30 20/0 30 30/0 20 20/16",
    "2 2: 20 20/16 30 20/0 30 30/0 20 20/16",
    // Polygon 3 has only a ring of two vertices and is passed over; 4 is an open arc closed.
    "2 4: 0 0/16 10 0/0 10 10/0 0 0/16",
};

TEST(TreadE00, ArcAndPalSectionsGivePolygonsOnly) {
    testsupport::TempFolder folder;
    const std::string path = folder.write("cov.e00", E00Coverage(true));
    EXPECT_EQ(ReadFile(path), kPolygons);
    EXPECT_EQ(ReadFile(path, false), kPolygons) << "without the extents pass the arcs are indexed on demand";
}

TEST(TreadE00, TwoPartPolygonMarksItsFirstPartAndFlags) {
    testsupport::TempFolder folder;
    TreadE00 reader;
    ASSERT_TRUE(reader.OpenFile(folder.write("cov.e00", E00Coverage(true))));
    gobRecPtr obj = NewObjectRecord();
    ASSERT_TRUE(reader.ReadObject(obj.get()));
    EXPECT_EQ(obj->flags & ObjectSeveralParts, ObjectSeveralParts);
    // The same record is filled again, so this read must also clear the several-parts bit that the
    // first polygon set.
    ASSERT_TRUE(reader.ReadObject(obj.get()));
    EXPECT_EQ(obj->flags & ObjectSeveralParts, 0) << "a one-ring polygon";
}

TEST(TreadE00, WithoutPalTheArcsComeAsLinesInNumberOrder) {
    testsupport::TempFolder folder;
    // Arcs written out of order still come in the order of their numbers.
    const std::string text = "EXP  0 /WORK/COV.E00\nARC  2\n" + Arc(7, {{20, 20}, {30, 20}}) +
                             Arc(1, {{5, 5}}) + Arc(3, {{0, 0}, {10, 0}, {10, 10}}) + kArcEnd + "EOS\n";
    const std::string path = folder.write("cov.e00", text);
    // The kind follows the vertex count: arc 1 with one vertex gives kind 3, the longer arcs give
    // kind 1. The unused numbers 2, 4, 5 and 6 leave no empty objects.
    EXPECT_EQ(ReadFile(path), (std::vector<std::string>{"3 1: 5 5/16", "1 3: 0 0/16 10 0/0 10 10/16",
                                                        "1 7: 20 20/16 30 20/16"}));
    EXPECT_EQ(ReadFile(folder.write("full.e00", E00Coverage(false))).front(), "3 1: 5 5/16")
        << "a one-vertex arc is a point";
}

TEST(TreadE00, EmptyArcSectionFollowedByLabelsGivesTheLabelPoints) {
    testsupport::TempFolder folder;
    // A label takes two lines: two integers and the point, then the point twice more. The second
    // integer differs from the id, so taking the wrong one would show as 5 or 10 instead of 4 or
    // 9.
    const auto label = [](int id, double x, double y) {
        return Int10(id) + Int10(id + 1) + Coordinate(x) + Coordinate(y) + "\n" + Coordinate(x) +
               Coordinate(y) + Coordinate(x) + Coordinate(y) + "\n";
    };
    // The record that starts with -1 ends the label section. Taken as a label, it would add a
    // third point at 0 0 and pull minX down to 0.
    const std::string text = "EXP  0 /WORK/PTS.E00\nARC  2\n" + kArcEnd + "LAB  2\n" + label(4, 1.5, -2.25) +
                             label(9, 100, 200) + Int10(-1) + Int10(0) + Coordinate(0) + Coordinate(0) +
                             "\n" + "EOS\n";
    TreadE00 reader;
    ASSERT_TRUE(reader.OpenFile(folder.write("pts.e00", text)));
    // The mode is settled by OpenFile, before any object is read: 3 here for labels, 2 for the
    // arcs of the compressed file below.
    EXPECT_EQ(reader.mode, 3);
    double minX, minY, maxX, maxY;
    reader.GetExtents(minX, minY, maxX, maxY);
    // minX comes from the first label and maxY from the second, so the extents cover the whole
    // section. The ReadAll below must still start at label 4.
    EXPECT_DOUBLE_EQ(minX, 1.5);
    EXPECT_DOUBLE_EQ(maxY, 200);
    EXPECT_EQ(ReadAll(reader), (std::vector<std::string>{"3 4: 1.5 -2.25/0", "3 9: 100 200/0"}));
}

TEST(TreadE00, FileWithoutArcOrLabelSectionGivesNothing) {
    testsupport::TempFolder folder;
    TreadE00 reader;
    // Opening succeeds although there is nothing to draw, so callers learn that from HeaderFound
    // or from the first read.
    ASSERT_TRUE(reader.OpenFile(folder.write("x.e00", "EXP  0 /X.E00\nTOL  2\n")));
    EXPECT_FALSE(reader.HeaderFound());
    EXPECT_TRUE(ReadAll(reader).empty());
}

TEST(TreadE00, CompressedLinesDecodeAsThePlainText) {
    testsupport::TempFolder folder;
    // "~ )" is a run of nine blanks and "~ #" of three; "~#-CY" is a number whose format code
    // "#" (35 - 33 = 2) puts the point after two digits of the pairs "-" 12, "C" 34, "Y" 56:
    // 12.3456. The physical lines break anywhere; only "~}" ends a line.
    const std::string packed =
        "EXP  1 /WORK/COV.E00\nARC  2~}~ )1~ )1~ )1~ )2~ )0~ )0~ )1~}~ #~#-CY~ $~ #~#-CY\n"
        "~ $~}~ (-1~ )0~ )0~ )0~ )0~ )0~ )0~}EOS~}\n";
    // A run's length is its character code less 32, so "~ )1" is nine blanks and a digit, a field
    // of ten columns, and "~ (-1" is eight blanks and two characters, again ten. The seventh field
    // of the arc line is the vertex count, 1, hence a point.
    TreadE00 reader;
    ASSERT_TRUE(reader.OpenFile(folder.write("c.e00", packed)));
    EXPECT_TRUE(reader.Compressed());
    EXPECT_EQ(reader.mode, 2);
    EXPECT_EQ(ReadAll(reader), std::vector<std::string>{"3 1: 12.3456 12.3456/16"});
    EXPECT_EQ(E00CompressionLevel(folder.file("c.e00")), 1);
    EXPECT_EQ(E00CompressionLevel(folder.write("p.e00", "EXP  0 /X\n")), 0);
    // A first line that does not begin with EXP gives 255, which keeps it apart from the levels 0
    // and 1 read after EXP.
    EXPECT_EQ(E00CompressionLevel(folder.write("n.e00", "ARC  2\n")), 255);
}

TEST(TreadE00, CompressedTwinReadsAsThePlainCoverage) {
    // The compressed twin is made by the reference compressor of the format.
    testsupport::TempFolder folder;
    const std::string plain = folder.write("cov.e00", E00Coverage(true));
    // The twin goes into a subfolder so that both files can be called cov.e00.
    std::filesystem::create_directories(folder.file("packed"));
    const std::string packed = folder.file("packed/cov.e00");
    if (!std::filesystem::exists("/usr/bin/e00conv"))
        GTEST_SKIP() << "e00conv is not installed";
    ASSERT_EQ(platform::RunToEnd("/usr/bin/e00conv", {plain, packed, "FULL"}, 20000), std::optional<int>(0));
    // Without this check an uncompressed twin would pass the comparisons below and the decoder
    // would not be tested.
    ASSERT_EQ(E00CompressionLevel(packed), 1);
    EXPECT_EQ(ReadFile(packed), ReadFile(plain));
    // The comparison above would also hold for two empty lists; this one rules that out.
    EXPECT_EQ(ReadFile(packed), kPolygons);
}

TEST(TreadE00, AttributeTableBecomesDbaseWithPolygonIds) {
    testsupport::TempFolder folder;
    TreadE00 reader;
    ASSERT_TRUE(reader.OpenFile(folder.write("cov.e00", E00Coverage(true))));
    const std::string table = folder.file("cov.dbf");
    ASSERT_TRUE(reader.WriteAttributeTable(table));
    nDataRead::TdataRead data;
    ASSERT_TRUE(data.Open(table));
    ASSERT_EQ(data.ColumnCount(), 5);
    std::string name;
    data.ColumnName(0, name);
    EXPECT_EQ(name, "KT_ID");
    EXPECT_EQ(data.ColumnLetter(1) + std::to_string(data.ColumnWidth(1)) + "." +
                  std::to_string(data.ColumnDecimals(1)),
              "N16.6");
    EXPECT_EQ(data.ColumnLetter(2) + std::to_string(data.ColumnWidth(2)), "N10");
    EXPECT_EQ(data.ColumnLetter(3) + std::to_string(data.ColumnWidth(3)), "C8");
    EXPECT_EQ(data.ColumnLetter(4), "L");
    ASSERT_EQ(data.RecordCount(), 3);
    // Character fields come back with blanks up to their width, so "wood" in the C8 column is
    // trimmed before it is compared.
    const auto text = [&data](int column, int32_t record) {
        std::string value;
        data.GetText(column, record, value);
        return platform::Trim(value, " ");
    };
    // KT_ID is what joins a record to a drawn polygon: record 1 carries 1, the id of the first
    // object in kPolygons.
    EXPECT_EQ(text(0, 1), "1") << "record k - 1 is the id of polygon k - 1";
    EXPECT_DOUBLE_EQ(data.GetReal(1, 1), 100.0);
    EXPECT_DOUBLE_EQ(data.GetReal(1, 0), -900.0);
    EXPECT_EQ(data.GetInteger(2, 2), 3);
    EXPECT_EQ(text(3, 2), "wood");
    EXPECT_TRUE(data.GetBoolean(4, 1));
    EXPECT_FALSE(data.GetBoolean(4, 2));
}

TEST(TreadE00, MissingTableLeavesTheDbaseUnwritten) {
    testsupport::TempFolder folder;
    TreadE00 reader;
    // The coverage text is the same as in the test above; just the file names differ, and no table
    // is found.
    ASSERT_TRUE(reader.OpenFile(folder.write("other.e00", E00Coverage(true))));
    EXPECT_FALSE(reader.WriteAttributeTable(folder.file("other.dbf")));
    EXPECT_FALSE(FileIsThere(folder.file("other.dbf")));
}

TEST(TreadE00, CountsTheFileCannotHoldEndTheSection) {
    testsupport::TempFolder folder;
    struct Case {
        const char* label;
        std::string text;
    };
    // 2000000000 still fits a signed 32-bit integer, whose top is 2147483647, so the number parses
    // and the reader has to refuse it by its size. In the last case the arcs and a first PAL entry
    // are valid, and the bad count comes after them.
    const std::vector<Case> cases = {
        {"arc number", "EXP  0 /X\nARC  2\n" + Int10(2000000000) + Int10(1) + Int10(1) + Int10(2) + Int10(0) +
                           Int10(0) + Int10(2) + "\n" + Coordinate(0) + Coordinate(0) + Coordinate(1) +
                           Coordinate(1) + "\n" + kArcEnd},
        {"vertex count", "EXP  0 /X\nARC  2\n" + Int10(1) + Int10(1) + Int10(1) + Int10(2) + Int10(0) +
                             Int10(0) + Int10(2000000000) + "\n" + kArcEnd},
        {"pal arc count",
         "EXP  0 /X\n" + Arcs() + "PAL  2\n" + Pal({2}) + Int10(2000000000) + "\n" + kPalEnd},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.label);
        // The log outlives the reader, so a message from an earlier case would otherwise satisfy
        // the check for this one.
        ClearVectorLogLines();
        TreadE00 reader;
        ASSERT_TRUE(reader.OpenFile(folder.write("bad.e00", each.text)));
        double minX, minY, maxX, maxY;
        // Both passes are run, since either may be the one that meets the bad count. The objects
        // themselves are not compared.
        reader.GetExtents(minX, minY, maxX, maxY);
        ReadAll(reader);
        bool logged = false;
        for (const std::string& line : VectorLogLines())
            logged = logged || line.find("section ends there") != std::string::npos;
        EXPECT_TRUE(logged);
    }
}

} // namespace
