// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SnapChoice.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each row: the code before, the item chosen, the code after.
TEST(SnapChoice, ItemsChangeOnlyTheirDigitOfTheCode) {
    // The tens digit of a code is the target and the units digit the behaviour. From 32, choosing
    // PassiveVectorLayers changes the 3 to 4 and gives 42; from 31, FindVerticesWhenMoving changes
    // the 1 to 2 and gives 32.
    struct Row {
        int32_t before;
        const char* item;
        int32_t after;
    };
    const Row rows[] = {
        {0, "LiveLayer", 31},            // no behaviour yet: vertices on click
        {10, "SelectedObjects", 21},     // from the grid too
        {32, "PassiveVectorLayers", 42}, // the behaviour stays
        {64, "SelectionAndPassiveLayers", 54},
        {31, "FindVerticesWhenMoving", 32}, // the target stays
        {54, "VerticesOnClick", 51},
        {22, "VerticesOrLinesOnClick", 24},
        {63, "InfillVerticesBetweenClicks", 63},
        {63, "WhenDrawingSnapVerticesToNone", 0},
        {10, "WhenDrawingSnapVerticesToNone", 0},
    };
    for (const Row& row : rows) {
        const std::optional<TsnapItem> item = SnapItemOfName(row.item);
        // Ends the test on an unknown name, before the empty optional is dereferenced below.
        ASSERT_TRUE(item) << row.item;
        EXPECT_EQ(SnapCodeAfter(row.before, *item), row.after) << row.before << " " << row.item;
    }
    // Choosing the grid replaces both digits, so neither the 4 nor the 2 of 42 survives.
    EXPECT_EQ(SnapCodeAfter(42, {TsnapItemKind::Grid, 0}), 10);
    EXPECT_FALSE(SnapItemOfName("SnapToGrid5")) << "grid sizes are read from their tags";
    EXPECT_FALSE(SnapItemOfName("SnapRange"));
}

TEST(SnapChoice, RepaintAfterAChoice) {
    EXPECT_EQ(SnapRepaintCommand(31, true), 1108);
    EXPECT_EQ(SnapRepaintCommand(10, true), 1108);
    EXPECT_EQ(SnapRepaintCommand(10, false), 8637) << "the grid dots go";
    // Without the second argument only the grid code 10 asks for a repaint; 0 means that no
    // command is needed.
    EXPECT_EQ(SnapRepaintCommand(31, false), 0);
}

TEST(SnapChoice, CodesCheckTheirItems) {
    EXPECT_EQ(SnapTargetItemName(53), "SelectionAndPassiveLayers");
    EXPECT_EQ(SnapBehaviourItemName(53), "InfillVerticesBetweenClicks");
    // 10 is the grid's code, so its digits are not read as a target and a behaviour.
    EXPECT_EQ(SnapTargetItemName(10), "");
    EXPECT_EQ(SnapBehaviourItemName(10), "");
    EXPECT_FALSE(SnapBehaviourApplies(0));
    EXPECT_FALSE(SnapBehaviourApplies(10));
    EXPECT_TRUE(SnapBehaviourApplies(44));
}

// Sizes are tenths of the project's unit; a custom size is kept in its tag.
TEST(SnapChoice, GridSizesKeepTheirSpacingInTheirTags) {
    // A custom tag is 10000000 plus the tenths: 2.5 gives 25, hence 10000025. Smaller tags are
    // plain tenths, so 50000 means 5000.
    EXPECT_EQ(CustomGridTag(2.5), 10000025);
    EXPECT_EQ(CustomGridTag(0.25), 10000002) << "to a tenth, halves to even";
    EXPECT_DOUBLE_EQ(GridSpacingOfTag(10000025), 2.5);
    EXPECT_DOUBLE_EQ(GridSpacingOfTag(10), 1);
    EXPECT_DOUBLE_EQ(GridSpacingOfTag(50000), 5000);
    EXPECT_DOUBLE_EQ(GridSpacingOfTag(0), 0);
    EXPECT_EQ(GridSizeCaption(50, "metres"), "5 metres");
    EXPECT_EQ(GridSizeCaption(10000025, "feet"), "2.5 feet");
    // This caption takes the spacing itself, unlike GridSizeCaption, which takes a tag: 100 reads
    // as 100 metres here, while tag 50 reads as 5 metres.
    EXPECT_EQ(SnapToGridCaption(0, "metres"), "Snap to grid [none]");
    EXPECT_EQ(SnapToGridCaption(2.5, "metres"), "Snap to grid [2.5 metres]");
    EXPECT_EQ(SnapToGridCaption(100, "metres"), "Snap to grid [100 metres]");
    EXPECT_EQ(SnapDistanceCaption(3), "Snap distance [3.0 pixels]");
}

} // namespace
