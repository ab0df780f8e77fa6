// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/niReadTGR.h"

#include "base/nUtils.h"
#include "tests/support/ForeignVectorFiles.h"
#include "tests/support/OgrTool.h"
#include "tests/support/TempFolder.h"
#include "vector/nVector.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace foreignfiles;

std::vector<std::string> ReadAll(const std::string& path, const std::string& dataType) {
    Ttiger reader;
    // The data type is set before the file is opened; it decides which lines are given out and
    // what their id holds.
    reader.SetDataType(dataType);
    std::vector<std::string> objects;
    if (!reader.OpenFile(path))
        return objects;
    gobRecPtr obj = NewObjectRecord();
    while (reader.ReadObject(obj.get())) {
        std::string text = GetObjectString(obj->id) + " " + GetObjectString(obj->name) + " style " +
                           std::to_string(obj->styleNumber) + " " + std::to_string(obj->count) + ":";
        // Only x goes into the text, with at most two decimals and no trailing zeros: -89.50 shows
        // as -89.5. The tests therefore let x alone tell the vertices apart.
        for (const gobNodeRec* vertex = obj->first.get(); vertex != nullptr; vertex = vertex->next.get())
            text += " " + FormatReal(-2, static_cast<double>(vertex->x));
        objects.push_back(text);
    }
    return objects;
}

TEST(Ttiger, ShapeRecordsOverSeveralRecordsAndTheNextLineKeepsItsOwn) {
    testsupport::TempFolder folder;
    std::vector<std::pair<double, double>> thirty;
    // The points run from -89.99 to -89.70 in steps of 0.01, between the line's ends at -90 and
    // -89, so a lost, repeated or misplaced one shows in the text.
    for (int i = 1; i <= 30; ++i)
        thirty.emplace_back(-90 + i * 0.01, 40);
    const std::string rt1 = folder.write("tgr.rt1", Rt1({"1001", "Main St", "A1"}) + Rt1({"1002", "", "A1"}) +
                                                        Rt1({"1003", "Rail", "B1"}));
    folder.write("tgr.rt2", Rt2("1001", {thirty.begin(), thirty.begin() + 10}, 1) +
                                Rt2("1001", {thirty.begin() + 10, thirty.begin() + 20}, 2) +
                                Rt2("1001", {thirty.begin() + 20, thirty.end()}, 3) +
                                Rt2("1002", {{-89.5, 40.5}, {0, 40.6}, {-89.4, 40.7}}));
    const std::vector<std::string> objects = ReadAll(rt1, "");
    ASSERT_EQ(objects.size(), 3u);
    std::string expected = "1001 Main St style 21 32: -90";
    for (int i = 1; i <= 30; ++i)
        expected += " " + FormatReal(-2, -90 + i * 0.01);
    // Start, thirty shape points and end make the 32 vertices.
    EXPECT_EQ(objects[0], expected + " -89");
    // Three shape points less the skipped one, with the two ends, make 4.
    EXPECT_EQ(objects[1], "1002   style 21 4: -90 -89.5 -89.4 -89")
        << "the shape point of longitude 0 is skipped";
    EXPECT_EQ(objects[2], "1003 Rail style 29 2: -90 -89") << "no shape records: start and end";

    // Without the type 2 file every line is its two end points.
    testsupport::TempFolder bare;
    const std::string alone = bare.write("tgr.rt1", Rt1({"1001", "Main St", "A1"}));
    EXPECT_EQ(ReadAll(alone, ""), std::vector<std::string>{"1001 Main St style 21 2: -90 -89"});
}

TEST(Ttiger, LinesMatchTheReferenceReader) {
    REQUIRE_OGR_TOOL("ogrinfo");
    testsupport::TempFolder folder;
    std::vector<std::pair<double, double>> twelve;
    // The y values alternate between 40.001 and 40, so the comparison with the reference notices
    // points that are out of order in y as well as in x.
    for (int i = 1; i <= 12; ++i)
        twelve.emplace_back(-90 + i * 0.01, 40 + (i % 2) * 0.001);
    // The reference reader takes a file of three records or more.
    const std::string rt1 =
        folder.write("TGR01001.RT1",
                     Rt1({"7", "Oak Ave", "A4"}) + Rt1({"8", "Elm St", "A1"}) + Rt1({"9", "Pine Rd", "B1"}));
    // Twelve points take two records, so the joining of records is compared with the reference
    // too.
    folder.write("TGR01001.RT2", Rt2("7", {twelve.begin(), twelve.begin() + 10}, 1) +
                                     Rt2("7", {twelve.begin() + 10, twelve.end()}, 2));
    const std::vector<testsupport::OgrFeature> features = testsupport::OgrFeatures(rt1);
    Ttiger reader;
    reader.SetDataType("");
    ASSERT_TRUE(reader.OpenFile(rt1));
    gobRecPtr obj = NewObjectRecord();
    size_t index = 0;
    for (; reader.ReadObject(obj.get()); ++index) {
        // The index is checked before it is used, so one line too many ends the test instead of
        // reading past the list.
        ASSERT_LT(index, features.size());
        EXPECT_EQ(GetObjectString(obj->name), features[index].fields.at("FENAME"));
        const TpolyXyValues chains = testsupport::WktChains(features[index].wkt);
        ASSERT_EQ(chains.size(), 1u);
        // The counts must agree first, because the loop below walks the chain by the vertices of
        // the object.
        ASSERT_EQ(static_cast<size_t>(obj->count), chains[0].size());
        size_t k = 0;
        for (const gobNodeRec* vertex = obj->first.get(); vertex != nullptr;
             vertex = vertex->next.get(), ++k) {
            EXPECT_NEAR(static_cast<double>(vertex->x), chains[0][k].x, 1e-9);
            EXPECT_NEAR(static_cast<double>(vertex->y), chains[0][k].y, 1e-9);
        }
    }
    // The loop ends when the reader does; this catches a reader that stops too early.
    EXPECT_EQ(index, features.size());
}

TEST(Ttiger, BoundariesKeepLinesBetweenDifferentAreas) {
    testsupport::TempFolder folder;
    Tchain border{"1", "", "F1"};
    // The first line has different counties on its two sides, the second the same county but
    // different tracts, so each data type should pick exactly one of them.
    border.countyRight = "003";
    Tchain inside{"2", "", "F1"};
    inside.tractRight = "000200";
    const std::string rt1 = folder.write("b.rt1", Rt1(border) + Rt1(inside));
    // The id is made of the left and right codes with a bar between them. The line inside the
    // county has 001 on both sides and is left out.
    EXPECT_EQ(ReadAll(rt1, "county"), std::vector<std::string>{"001|003   style 0 2: -90 -89"});
    // The tract codes alone are compared: the county border has no tract change and is left out
    // here. The word is accepted in capitals too.
    EXPECT_EQ(ReadAll(rt1, "TRACT"), std::vector<std::string>{"000100|000200   style 0 2: -90 -89"});
}

TEST(Ttiger, ClassLettersChooseTheLinesAndTheirStyles) {
    testsupport::TempFolder folder;
    const std::string rt1 = folder.write("c.rt1", Rt1({"1", "Road", "A4"}) + Rt1({"2", "Track", "B1"}) +
                                                      Rt1({"3", "School", "D4"}));
    // Several letters choose the lines of each of these classes; an empty text lets every line
    // through.
    EXPECT_EQ(ReadAll(rt1, "ab").size(), 2u) << "roads and railways, no landmarks";
    EXPECT_EQ(ReadAll(rt1, "d").size(), 1u);
    EXPECT_EQ(ReadAll(rt1, "").size(), 3u);

    struct Case {
        char letter, digit;
        int32_t style;
    };
    // Roads are styled by their digit, and class 6 is an exception: 5 and 7 give 23 while 6 gives
    // 0, so the digits 5 to 7 cannot be handled as one range.
    for (const Case& each : {Case{'A', '1', 21}, Case{'A', '2', 21}, Case{'A', '3', 22}, Case{'A', '4', 22},
                             Case{'A', '5', 23}, Case{'A', '7', 23}, Case{'A', '6', 0}, Case{'B', '0', 29},
                             Case{'E', '1', 59}, Case{'F', '1', 58}, Case{'H', '1', 25}, Case{'D', '1', 0}})
        EXPECT_EQ(Ttiger::ClassStyle(each.letter, each.digit), each.style) << each.letter << each.digit;
}

TEST(Ttiger, DataTypeTexts) {
    Ttiger reader;
    EXPECT_EQ(reader.DataType(), 3) << "tract boundaries until told otherwise";
    reader.SetDataType("County");
    EXPECT_EQ(reader.DataType(), 1);
    reader.SetDataType("ah");
    // A text that names no boundary is taken as class letters and gives type 0. The same reader is
    // used throughout, so each call replaces the choice before it.
    EXPECT_EQ(reader.DataType(), 0);
}

} // namespace
