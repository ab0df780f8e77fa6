// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/basicwin.h"

#include "tests/app/MenuNotation.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

namespace {

// A file that cannot be opened raises no error here: no characters are copied and the text comes
// back empty.
std::string Fixture() {
    std::ifstream in(std::string(KTX_APP_TEST_DATA) + "/main_menus.txt");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Takes its own copy, so the caption in the menu row keeps its marker. Both trees' captions go
// through here before they are compared or joined into paths: "&Zoom" becomes "Zoom".
std::string WithoutAccelerator(std::string caption) {
    std::erase(caption, '&');
    return caption;
}

// The path of each row: the captions from the menu bar down, joined by "/".
std::map<std::string, const TmenuRow*> RowsByPath(std::span<const TmenuRow> rows) {
    // The map points into the rows it was given, so they have to outlive it.
    std::map<std::string, const TmenuRow*> paths;
    std::vector<std::string> trail;
    for (const TmenuRow& row : rows) {
        // Rows come in menu order, each parent before its children, so cutting the trail to the
        // row's level leaves just its ancestors. After "Tools", "Drawing", "Line" (levels 0, 1,
        // 2), a row "Edit" of level 1 cuts the trail to "Tools" and gives "Tools/Edit".
        trail.resize(row.level);
        trail.push_back(WithoutAccelerator(row.caption));
        std::string path;
        for (const std::string& part : trail)
            path += (path.empty() ? "" : "/") + part;
        // Of several rows with one path, such as two separators in the same menu, the first stays
        // and the later ones are dropped.
        paths.emplace(path, &row);
    }
    return paths;
}

// Compares by position, so the order of the items counts as well as their content. Separator rows
// are left out first, and the written list is expected to hold none.
void ExpectTreeMatches(std::span<const TmenuRow> rows, const std::vector<menunotation::Item>& written) {
    std::vector<const TmenuRow*> items;
    for (const TmenuRow& row : rows)
        if (std::string(row.caption) != "-")
            items.push_back(&row);
    // Stops this comparison when the counts differ, since the loop indexes both lists with the
    // same i. It leaves only this function; the calling test goes on to its next tree.
    ASSERT_EQ(items.size(), written.size());
    for (size_t i = 0; i < items.size(); ++i) {
        const TmenuRow& row = *items[i];
        const menunotation::Item& item = written[i];
        SCOPED_TRACE(item.caption);
        EXPECT_EQ(WithoutAccelerator(row.caption), item.caption) << "row " << i;
        EXPECT_EQ(row.level, item.level);
        EXPECT_EQ(row.shortcut, item.shortcut);
        // The flags share one word, so each is masked out and turned into a bool before it is
        // compared. RowRadio is not compared here; the tool group test looks at it.
        EXPECT_EQ((row.flags & RowHidden) != 0, item.hidden);
        EXPECT_EQ((row.flags & RowChecked) != 0, item.checked);
        EXPECT_EQ((row.flags & RowDisabled) != 0, item.disabled);
    }
}

TEST(MainMenuTrees, BothTreesFollowTheWrittenMenus) {
    const menunotation::Menus menus = menunotation::Parse(Fixture());
    // An additional menu in the notation fails here too, not just an absent one.
    ASSERT_EQ(menus.size(), 2u);
    ExpectTreeMatches(MainMenuRows(), menus.at("MainMenu"));
    ExpectTreeMatches(BabyMenuRows(), menus.at("BabyMenu"));
}

TEST(MainMenuTrees, NotationReaderKeepsCaptionParenthesesAndHidesCountedItems) {
    const menunotation::Menus menus = menunotation::Parse(
        "M\n- A: As bitmap (*.bmp), B (Ctrl+Alt+S, hidden) [1,000, \"x, y\"], C, D, E (these three hidden); "
        "after E more\n");
    const std::vector<menunotation::Item>& rows = menus.at("M");
    // The eight rows are A, its children "As bitmap (*.bmp)" and B, B's bracketed children "1,000"
    // and "x, y", then C, D and E. Neither the comma within a number nor one within quotes splits
    // an item, "these three hidden" reaches back over C, D and E, and the words after the
    // semicolon add no row.
    ASSERT_EQ(rows.size(), 8u);
    EXPECT_EQ(rows[1].caption, "As bitmap (*.bmp)");
    EXPECT_EQ(rows[2].caption, "B");
    EXPECT_EQ(rows[2].shortcut, "Ctrl+Alt+S");
    EXPECT_TRUE(rows[2].hidden);
    EXPECT_EQ(rows[3].caption, "1,000");
    EXPECT_EQ(rows[3].level, 2);
    EXPECT_EQ(rows[4].caption, "x, y");
    EXPECT_FALSE(rows[1].hidden);
    EXPECT_TRUE(rows[5].hidden && rows[6].hidden && rows[7].hidden);
    EXPECT_EQ(rows[7].caption, "E");
}

TEST(MainMenuTrees, NamesAreUniqueOverBothTrees) {
    // One set serves both trees, so a name used once in each of them fails as well.
    std::set<std::string> names;
    for (auto rows : {MainMenuRows(), BabyMenuRows()})
        for (const TmenuRow& row : rows)
            EXPECT_TRUE(names.insert(row.name).second) << row.name;
}

// The path has the form RowsByPath builds: no "&", and trailing dots kept as part of the caption,
// as in "Zoom to scale.../1,250".
struct GivenTag {
    const char* path;
    int32_t tag;
};

// Tags the menus carry for their handlers: the tool numbers, the scale denominators, the grid
// sizes in metres and snap sizes in tenths of a unit, the selection operations, the set-up pages.
constexpr GivenTag kMainTags[] = {
    {"Tools", 2},
    {"Tools/Pointer", 13},
    {"Tools/Zoom to box", 1},
    {"Tools/Pan", 2},
    {"Tools/Query/Data query", 3},
    {"Tools/Measurement/Tape measure", 5},
    {"Tools/Measurement/Star tape measure", 12},
    {"Tools/Measurement/Area measurer", 6},
    {"Tools/Measurement/Flood-fill area measurer", 14},
    {"Tools/Measurement/Angle measurer", 7},
    {"Tools/Measurement/Colour value", 8},
    {"Tools/Drawing/Polygon", 21},
    {"Tools/Drawing/Line", 20},
    {"Tools/Drawing/Symbol", 22},
    {"Tools/Drawing/Text", 23},
    {"Tools/Drawing/Pencil", 27},
    {"Tools/Drawing/Arrow", 25},
    {"Tools/Drawing/Note", 31},
    {"Tools/Drawing/Circle", 24},
    {"Tools/Drawing/Rectangle", 32},
    {"Tools/Drawing/Dimensions/Simple", 43},
    {"Tools/Drawing/Dimensions/Chain", 44},
    {"Tools/Drawing/Dimensions/Star", 45},
    {"Tools/Edit/Edit object", 60},
    {"Tools/Edit/Cutter", 61},
    {"Tools/Edit/Join", 62},
    {"Tools/Edit/Snap", 64},
    {"Tools/Edit/Select", 66},
    {"Tools/Edit/Move live layer", 63},
    {"Tools/Map furniture", 9},
    {"Tools/Make extract", 11},
    {"File/Print", -26},
    {"Navigate/Zoom to scale.../1,250", 1250},
    {"Navigate/Zoom to scale.../63,360", 63360},
    {"Navigate/Zoom to scale.../50,000,000", 50000000},
    {"Navigate/Show grid/1 metre", 1},
    {"Navigate/Show grid/100 km", 100000},
    {"Navigate/Show grid/Grid style/Solid lines", 0},
    {"Navigate/Show grid/Grid style/Dotted major, minor spots", 5},
    {"Edit/Live layer options/When drawing, snap vertices to../Snap to grid/1", 10},
    {"Edit/Live layer options/When drawing, snap vertices to../Snap to grid/10000", 100000},
    {"Edit/Cut", 0},
    {"Edit/Copy", 1},
    {"Edit/Paste", 2},
    {"Edit/Delete", 3},
    {"Edit/Select all", 4},
    {"Edit/Cancel selection", 5},
    {"Edit/Save selection", 6},
    {"File/System set up/Preferences", 8605},
    {"File/System set up/Edit default style set", 9127},
    {"File/System set up/Units and scales", 8509},
    {"File/System set up/Printing", 7050},
    {"File/System set up/Styles library", 7},
    {"File/System set up/Edit default projection", 8},
    {"File/System set up/Edit default legend", 9},
    {"File/System set up/Tool column", 10},
    {"File/System set up/Edit symbol sets", 8510},
    {"File/System set up/3D materials library", 1},
    {"Utilities/Vector utilities/Generate/Square cells", 0},
    {"Utilities/Vector utilities/Generate/Circular bands", 3},
};

// The same path can carry another tag than in the main tree: "Tools/Pointer" is 13 there and 0
// here. Rows missing from these tables are not checked.
constexpr GivenTag kBabyTags[] = {
    {"Tools", 2},
    {"Tools/Pointer", 0},
    {"Tools/Pan", 2},
    {"Tools/Zoom to box", 1},
    {"Tools/Tape measure", 5},
    {"Tools/Area measurer", 6},
    {"Tools/Data query", 3},
    {"Tools/Make extract", 11},
    {"Tools/Select", 66},
    {"Tools/Symbol", 22},
    {"Tools/Line", 20},
    {"Tools/Polygon", 21},
    {"Tools/Arrow", 25},
    {"Tools/Note", 31},
    {"Tools/Edit object", 60},
    {"File/Print", -26},
    {"Edit/Cut", 0},
    {"Edit/Cancel selection", 5},
};

TEST(MainMenuTrees, ItemsCarryTheTagsTheirHandlersRead) {
    // The two arrays differ in length and so in type; wrapping them in spans gives both pairs one
    // type to loop over.
    for (const auto& [rows, tags] : {std::pair{MainMenuRows(), std::span<const GivenTag>(kMainTags)},
                                     std::pair{BabyMenuRows(), std::span<const GivenTag>(kBabyTags)}}) {
        const auto paths = RowsByPath(rows);
        for (const GivenTag& given : tags) {
            const auto found = paths.find(given.path);
            // Ends the whole test at the first path not found, because the next line would
            // dereference the end iterator. A wrong tag only records a failure and the loop goes
            // on.
            ASSERT_NE(found, paths.end()) << given.path;
            EXPECT_EQ(found->second->tag, given.tag) << given.path;
        }
    }
}

TEST(MainMenuTrees, ToolItemsAreRadioItemsOfTheToolGroup) {
    for (auto rows : {MainMenuRows(), BabyMenuRows()}) {
        int tools = 0;
        for (const TmenuRow& row : rows) {
            if (row.group != kToolGroup)
                continue;
            ++tools;
            EXPECT_TRUE(row.flags & RowRadio) << row.name;
        }
        // Without this count a tree with no row in the tool group would pass, as the check in the
        // loop would not run at all.
        EXPECT_GT(tools, 10);
    }
}

// The first three calls pass tag 0 and still get 26, 26 and 4, so there the name decides. The last
// two get their tag back, even when it is 0.
TEST(MainMenuTrees, FloodFillPolygonAndSurfaceQueryGiveTheirToolsAndOthersTheirTags) {
    EXPECT_EQ(ToolNumberOfItem("FloodFillPolygon", 0), 26);
    EXPECT_EQ(ToolNumberOfItem("FloodFillPolygona", 0), 26);
    EXPECT_EQ(ToolNumberOfItem("SurfaceQuery", 0), 4);
    EXPECT_EQ(ToolNumberOfItem("TapeMeasure", 5), 5);
    EXPECT_EQ(ToolNumberOfItem("babyPointer", 0), 0);
}

} // namespace
