// SPDX-License-Identifier: GPL-3.0-or-later
#include "layout/nLabel.h"

#include "base/nUnits.h"
#include "tests/support/TempFolder.h"
#include "tests/vector/ObjectText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// 250 m by 500 m: 12.5 hectares, perimeter 1500 m.
constexpr const char* kField = "0 0, 250 0, 250 500, 0 500, 0 0";
// A 3-4-5 triangle scaled by ten, so the line is 50 m long.
constexpr const char* kTrack = "0 0, 30 40";

// SetDisplayLabel writes its result over the object's name, so the label goes in through that
// field and the displayed text is read back from it. The id is P7 in every call, which is what the
// expected texts below rely on.
std::string Labelled(uint8_t kind, const char* shape, const std::string& label, int code,
                     const std::string& ini = "", uint16_t style = 0) {
    auto object = ObjectFromText(kind, shape);
    SetObjectString(object->id, "P7");
    SetObjectString(object->name, label);
    object->styleNumber = style;
    SetDisplayLabel(*object, ini, "", code);
    return GetObjectString(object->name);
}

TEST(DisplayLabels, CodesPerObjectKind) {
    testsupport::TempFolder folder;
    const std::string ini = folder.write("units.geo", "[Units]\narea unit=1\n");
    // The expected texts come from the same unit functions with the sizes worked out by hand: 250
    // x 500 = 125000 square metres, 2 x (250 + 500) = 1500 m, and 50 m for the track. The rows
    // thus check which text a code picks for a kind of object, not how numbers are formatted.
    const std::string area = AreaTextWithIniUnit(ini, 125000);
    const std::string perimeter = GroundLengthTextWithUnit(1500);
    const std::string length = GroundLengthTextWithUnit(50);
    const struct {
        const char* name;
        uint8_t kind;
        const char* shape;
        const char* label;
        int code;
        std::string expected;
    } rows[] = {
        {"id of a point", ObjectPoint, "5 5", "Well", DisplayLabelId, "P7"},
        {"area of a polygon", ObjectPolygon, kField, "Meadow", DisplayLabelArea, area},
        {"area code on a line gives its length", ObjectLine, kTrack, "Lane", DisplayLabelArea, length},
        {"area code on a point keeps the label", ObjectPoint, "5 5", "Well", DisplayLabelArea, "Well"},
        {"perimeter of a polygon", ObjectPolygon, kField, "Meadow", DisplayLabelLength, perimeter},
        {"label and area", ObjectPolygon, kField, "Meadow", DisplayLabelWithArea, "Meadow\r" + area},
        {"empty label gives the area alone", ObjectPolygon, kField, "", DisplayLabelWithArea, area},
        {"empty line label keeps the return", ObjectLine, kTrack, "", DisplayLabelWithArea, "\r" + length},
        {"id and length of a line", ObjectLine, kTrack, "Lane", DisplayLabelIdWithArea, "P7\r" + length},
        {"split circle on a line keeps the label", ObjectLine, kTrack, "Lane", DisplayLabelIdAreaCircle,
         "Lane"},
        {"unknown code keeps the label", ObjectPolygon, kField, "Meadow", 99, "Meadow"},
        {"text objects keep their label", ObjectText, "5 5", "Town", DisplayLabelId, "Town"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(Labelled(row.kind, row.shape, row.label, row.code, ini), row.expected) << row.name;
    // Confirms that a normal area text has a space before its unit; the split circle test takes
    // the absence of a space as the sign of a bare number.
    EXPECT_NE(area.find(' '), std::string::npos) << "the area text carries its unit";
}

TEST(DisplayLabels, SplitCircleHoldsIdAndBareAreaNumber) {
    const std::string text = Labelled(ObjectPolygon, kField, "Meadow", DisplayLabelIdAreaCircle);
    ASSERT_EQ(text.rfind("|1|P7|", 0), 0u) << text;
    ASSERT_EQ(text.back(), '|');
    // The prefix fills positions 0 to 5, so the number starts at 6, and 7 characters go in all
    // with the closing bar. From "|1|P7|12.5|", 11 long, 4 characters remain: "12.5".
    const std::string number = text.substr(6, text.size() - 7);
    EXPECT_EQ(number.find(' '), std::string::npos) << number;
    EXPECT_DOUBLE_EQ(std::stod(number), 12.5);
}

// Style 1003 is looked up as 3, the remainder after its thousand.
TEST(DisplayLabels, StyleNameUsesTheStyleNumberWithinItsThousand) {
    // Without a readable style set the name of a style is its number.
    EXPECT_EQ(Labelled(ObjectLine, kTrack, "Lane", DisplayLabelStyleName, "", 1003), "3");
}

} // namespace
