// SPDX-License-Identifier: GPL-3.0-or-later
#include "actions/ActionScripts.h"

#include "styles/TStyleRec.h"
#include "styles/nStyleFile.h"
#include "styles/nStyleWrite.h"
#include "tests/actions/ActionFixture.h"

namespace {

using actiontest::ActionTest;

// Runs the actions that create, recolour, copy, grade and import style sets, then reads the sets
// back from disk. Fill is the path for checking a single colour, while names and counts come from
// the style file functions. The steps of one script build on each other, since the range actions
// change the set named as their source.
class StyleActions : public ActionTest {
protected:
    static uint32_t Fill(const std::string& set, int32_t number) {
        // The actions rewrite set files between reads, so the cache is emptied first; otherwise a
        // colour read earlier could be returned again.
        ResetStyleCache();
        TStyleRec style;
        ReadStyle(style, set, number);
        return style.FillColour();
    }
};

TEST_F(StyleActions, CreateSetsTenDefaultStylesUnlessToldOtherwise) {
    const std::string ten = Path("sets/ten.stl");
    const std::string three = Path("sets/three.stl");
    ASSERT_EQ(
        Run({"code=1501\ntarget=" + ten + "\n", "code=1501\ntarget=" + three + "\nnumber of styles=3\n"}),
        kActionDone);
    std::vector<std::string> names;
    ReadStyleNames(names, ten);
    // Numbering starts at 0, so ten styles end at style 9.
    ASSERT_EQ(names.size(), 10u);
    EXPECT_EQ(names.front(), "style 0");
    EXPECT_EQ(names.back(), "style 9");
    EXPECT_EQ(StyleCount(three), 3);
    EXPECT_EQ(Run({"code=1501\n"}), kActionFailed) << "no target";
}

TEST_F(StyleActions, RangeActionsChangeTheNamedSetInPlace) {
    const std::string set = Path("sets/parish.stl");
    std::filesystem::create_directories(Path("sets"));
    ASSERT_TRUE(WriteDefaultStyleSet(set, 6));
    // The steps run in this order on one file. The first covers styles 1 to 4, and the third
    // copies style 1 to style 5, so it depends on what the earlier ones left.
    ASSERT_EQ(Run({"code=1502\nsource=" + set + "\nstart=1\nstyles=4\nfill colour=0,0,255\n",
                   "code=1502\nsource=" + set + "\nstart=1\nstyles=1\nfill colour=0,255,0\n",
                   "code=1503\nsource=" + set + "\nindex=1\nstart=5\nstyles=1\n"}),
              kActionDone);
    EXPECT_EQ(Fill(set, 1), 0xFF0000u) << "blue, red in the lowest byte";
    EXPECT_EQ(Fill(set, 4), 0xFF0000u);
    EXPECT_EQ(Fill(set, 5), 0xFF0000u) << "copied from style 1";
    // Styles 0 to 2 become red before the grade, so both of its ends have the same colour.
    ASSERT_EQ(Run({"code=1502\nsource=" + set + "\nstart=0\nstyles=3\nfill colour=255,0,0\n",
                   "code=1504\nsource=" + set + "\nstart=0\nfinish=2\n"}),
              kActionDone);
    EXPECT_EQ(Fill(set, 0), 0x0000FFu);
    EXPECT_EQ(Fill(set, 2), 0x0000FFu) << "the grade runs between the two ends";
    EXPECT_EQ(Run({"code=1504\nsource=" + Path("sets/missing.stl") + "\nstart=0\nfinish=2\n"}),
              kActionFailed);
    EXPECT_FALSE(std::filesystem::exists(Path("temp/source.stl")) &&
                 std::filesystem::exists(Path("sets/missing.stl")));
}

TEST_F(StyleActions, ATextListNeedsATargetAndIsNeverOverwritten) {
    const std::string list = Write("lists/land.txt", "Forest, 0, 128, 0\nWater, fill colour=0,0,255\n");
    // Unlike the range actions, this one fails without a target, and the list keeps its text.
    EXPECT_EQ(Run({"code=1505\nsource=" + list + "\n"}), kActionFailed);
    EXPECT_EQ(m_folder.read("lists/land.txt"), "Forest, 0, 128, 0\nWater, fill colour=0,0,255\n");
    const std::string set = Path("sets/land.stl");
    ASSERT_EQ(Run({"code=1505\nsource=" + list + "\ntarget=" + set + "\n"}), kActionDone);
    EXPECT_EQ(StyleCount(set), 2);
    // Green 128 is hexadecimal 80 in the middle byte, hence 0x008000.
    EXPECT_EQ(Fill(set, 0), 0x008000u);
    const std::string empty = Write("lists/empty.txt", "");
    // An empty list is a failure, not a set of no styles.
    EXPECT_EQ(Run({"code=1505\nsource=" + empty + "\ntarget=" + set + "\n"}), kActionFailed);
    EXPECT_EQ(StyleCount(set), 2) << "the set made before stays";
}

} // namespace
