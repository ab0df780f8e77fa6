// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/av_BNA.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks the BNA reader on short texts written to a temporary folder. ReadAll reduces each object
// to its names, its kind and the sizes of its chains, and the parameterised cases compare that
// list with the expected one, for good headers as well as for cut or impossible input. The
// remaining tests drive the reader directly, to show how extents, box searches and Seek affect the
// position of the reading.
struct BnaObject {
    std::string id;
    std::string caption;
    int32_t kind;
    std::vector<size_t> chainSizes;
};

// A file that cannot be opened and one whose first object is unusable both give an empty list.
// Objects read before a bad one are kept.
std::vector<BnaObject> ReadAll(const std::string& path) {
    av_BNA::Tbna reader;
    std::vector<BnaObject> objects;
    if (!reader.Open(path))
        return objects;
    shapeRec geometry;
    while (reader.ReadObject(geometry)) {
        // The id and caption belong to the object read last, so they are taken before the next
        // ReadObject.
        BnaObject object{reader.IdText(), reader.CaptionText(), geometry.kind, {}};
        for (const Txyvalues& chain : geometry.chains)
            object.chainSizes.push_back(chain.size());
        objects.push_back(object);
    }
    return objects;
}

// The text is a C string, so a case cannot contain a zero byte.
struct BnaCase {
    const char* label;
    const char* text;
    std::vector<BnaObject> expected;
};

// Test names and failure messages show the row's label, not its raw bytes.
void PrintTo(const BnaCase& row, std::ostream* out) { *out << row.label; }

class BnaCases : public ::testing::TestWithParam<BnaCase> {};

TEST_P(BnaCases, ReadsObjectsAsTheFormatDescribes) {
    testsupport::TempFolder folder;
    const BnaCase& c = GetParam();
    const std::vector<BnaObject> objects = ReadAll(folder.write("case.bna", c.text));
    ASSERT_EQ(objects.size(), c.expected.size());
    for (size_t i = 0; i < objects.size(); ++i) {
        EXPECT_EQ(objects[i].id, c.expected[i].id) << i;
        EXPECT_EQ(objects[i].caption, c.expected[i].caption) << i;
        EXPECT_EQ(objects[i].kind, c.expected[i].kind) << i;
        EXPECT_EQ(objects[i].chainSizes, c.expected[i].chainSizes) << i;
    }
}

// The count at the end of a header chooses the kind: 1 is a point (1), a larger count a polygon
// (6), a negative one a line (2) of that many points, so -3 gives 3. The caption is the last name
// after the id, hence "extra" in the row with three names. The Lake ring closes when 0,0 comes
// back after 4 points, and the other 4 make a second chain. The count -2147483648 has no positive
// counterpart in 32 bits.
INSTANTIATE_TEST_SUITE_P(
    Formats, BnaCases,
    ::testing::Values(
        BnaCase{"QuotedPolygonOfOneRing",
                "\"Parcel 1\",\"Meadow\",5\r\n0,0\r\n10,0\r\n10,10\r\n0,10\r\n0,0\r\n",
                {{"Parcel 1", "Meadow", 6, {5}}}},
        BnaCase{"NegativeCountIsALine", "\"r\",\"Road\",-3\n0,0\n1,1\n2,0\n", {{"r", "Road", 2, {3}}}},
        BnaCase{"CountOneIsAPoint", "\"w\",\"Well\",\"extra\",1\n5,6\n", {{"w", "extra", 1, {1}}}},
        BnaCase{"TwoNamesOnlyGiveNoCaption", "\"w\",1\n5,6\n", {{"w", "", 1, {1}}}},
        BnaCase{"ClosingPointStartsTheNextRing",
                "\"p\",\"Lake\",8\n0,0\n9,0\n9,9\n0,0\n3,3\n4,3\n4,4\n3,3\n",
                {{"p", "Lake", 6, {4, 4}}}},
        BnaCase{"BlankSeparatedLikeCommas", "  \"a b\"   \"c\"\t 2\n 0 0\n1   1\n", {{"a b", "c", 6, {2}}}},
        BnaCase{"BlankLinesBeforeHeadersAreSkipped",
                "\n\n\"a\",\"b\",1\n1,2\n\n  \n\"c\",\"d\",1\n3,4\n",
                {{"a", "b", 1, {1}}, {"c", "d", 1, {1}}}},
        BnaCase{"EndOfFileMarkEndsTheReading",
                "\"a\",\"b\",1\n1,2\n\x1a\n\"c\",\"d\",1\n3,4\n",
                {{"a", "b", 1, {1}}}},
        BnaCase{"FileEndingInsideAnObjectEndsTheReading",
                "\"a\",\"b\",1\n1,2\n\"c\",\"d\",-4\n0,0\n1,1\n",
                {{"a", "b", 1, {1}}}},
        BnaCase{"CoordinateThatIsNoNumberEndsTheReading", "\"a\",\"b\",-2\n0,0\nx,1\n", {}},
        BnaCase{"MostNegativeCountIsNotTrusted", "\"a\",\"b\",-2147483648\n0,0\n1,1\n", {}},
        BnaCase{"HugeCountIsNotTrusted", "\"a\",\"b\",9223372036854775807\n0,0\n", {}}),
    [](const ::testing::TestParamInfo<BnaCase>& info) { return std::string(info.param.label); });

TEST(TbnaTest, ExtentsCoverEveryRingAndReadingStartsAgain) {
    testsupport::TempFolder folder;
    av_BNA::Tbna reader;
    ASSERT_TRUE(
        reader.Open(folder.write("x.bna", "\"a\",\"b\",8\n0,0\n9,0\n9,9\n0,0\n20,30\n21,30\n21,31\n20,30\n"
                                          "\"c\",\"d\",1\n-5,2\n")));
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    reader.GetExtents(minX, minY, maxX, maxY);
    // The point of the second object sets the left edge, while 21 and 31 come from the second ring
    // of the first, so neither objects nor rings may be skipped.
    EXPECT_EQ(minX, -5);
    EXPECT_EQ(minY, 0);
    EXPECT_EQ(maxX, 21);
    EXPECT_EQ(maxY, 31);
    // Asking for the extents must not use up objects: the counter is still 0 and the next read
    // gives the first object.
    EXPECT_EQ(reader.ObjectCounter(), 0);
    shapeRec geometry;
    ASSERT_TRUE(reader.ReadObject(geometry));
    EXPECT_EQ(reader.IdText(), "a");
}

TEST(TbnaTest, BoxPassesOverObjectsThatOnlyTouchIt) {
    testsupport::TempFolder folder;
    av_BNA::Tbna reader;
    ASSERT_TRUE(
        reader.Open(folder.write("x.bna", "\"edge\",\"\",-2\n0,0\n10,0\n\"in\",\"\",-2\n5,-1\n5,1\n")));
    shapeRec geometry;
    // The line "edge" runs along y = 0 and shares only the border with the box. The line "in"
    // crosses that border at x = 5, from y = -1 to y = 1.
    ASSERT_TRUE(reader.ReadObjectInBox(geometry, 0, 0, 10, 10));
    EXPECT_EQ(reader.IdText(), "in");
    EXPECT_FALSE(reader.ReadObjectInBox(geometry, 0, 0, 10, 10));
    reader.Seek(0);
    // This box has no width, as both x values are 3, and is taken as no box at all. That is why
    // "edge" is returned although it lies at y = 0, below the range 3 to 9.
    ASSERT_TRUE(reader.ReadObjectInBox(geometry, 3, 3, 3, 9));
    EXPECT_EQ(reader.IdText(), "edge");
}

} // namespace
