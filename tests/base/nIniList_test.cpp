// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/nIniList.h"

#include "base/bPolyIni.h"
#include "platform/Profile.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

using testsupport::TempFolder;

namespace {

// A project with three layers, each marked by its original number; layer 2 has an extra key.
class NumberedSections : public ::testing::Test {
protected:
    // The list calls in the tests pass only an item number, so the count key and the file set here
    // decide what they work on.
    void SetUp() override {
        m_file = m_folder.write("p.geo", "[Map]\nlayers=3\n"
                                         "[Map-layer 1]\nid=1\n"
                                         "[Map-layer 2]\nid=2\nextra=yes\n"
                                         "[Map-layer 3]\nid=3\n");
        IniListSetCountKey("layers");
        IniListSetFile("Map", "layer", m_file);
    }
    // The original numbers of the items in order, 0 for an empty or missing section.
    std::vector<int> Order() {
        std::vector<int> ids;
        // The bound is the stored count, so a count that was not updated shows up as a result of
        // the wrong length.
        for (int n = 1; n <= IniListCount(); ++n)
            ids.push_back(IniColourOr(m_file, "Map-layer " + std::to_string(n), "id", 0));
        return ids;
    }
    bool HasExtra(int n) { return IniYesNo(m_file, "Map-layer " + std::to_string(n), "extra", false); }
    // Asks for the section itself, because Order() gives 0 both for a missing section and for one
    // without an id.
    bool SectionThere(int n) {
        return platform::ProfileSectionExists(m_file, "Map-layer " + std::to_string(n));
    }

    TempFolder m_folder;
    std::string m_file;
};

} // namespace

// Layers 2 and 3 move down to 1 and 2, and the old section 3 must go or it would be a leftover
// copy.
TEST_F(NumberedSections, DeleteClosesTheGap) {
    IniListDelete(1);
    EXPECT_EQ(Order(), (std::vector<int>{2, 3}));
    EXPECT_TRUE(HasExtra(1));
    // Section 2 now holds the old layer 3, which has no extra key. Merging keys instead of
    // replacing the section would leave extra=yes here.
    EXPECT_FALSE(HasExtra(2));
    EXPECT_FALSE(SectionThere(3));
}

TEST_F(NumberedSections, DeletingTheLastItemOnlyErasesIt) {
    IniListDelete(3);
    EXPECT_EQ(Order(), (std::vector<int>{1, 2}));
    EXPECT_FALSE(SectionThere(3));
}

// Layers 1, 2, 3 become 2, 3, 4. Insert returns the name of the freed slot but writes no section
// there, so Order() starts with 0.
TEST_F(NumberedSections, InsertAtOneShiftsEveryItem) {
    EXPECT_EQ(IniListInsert(1), "Map-layer 1");
    EXPECT_EQ(Order(), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_FALSE(SectionThere(1));
    EXPECT_TRUE(HasExtra(3));
}

TEST_F(NumberedSections, InsertAfterTheLastAppends) {
    EXPECT_EQ(IniListInsert(4), "Map-layer 4");
    EXPECT_EQ(Order(), (std::vector<int>{1, 2, 3, 0}));
}

// SwapDown(2) exchanges items 2 and 3, and MoveUp(2) then exchanges items 2 and 1: 1,2,3 becomes
// 1,3,2 and then 3,1,2.
TEST_F(NumberedSections, SwapAndMoveUpExchangeWholeSections) {
    IniListSwapDown(2);
    EXPECT_EQ(Order(), (std::vector<int>{1, 3, 2}));
    EXPECT_FALSE(HasExtra(2)); // no stray key left behind
    EXPECT_TRUE(HasExtra(3));
    IniListMoveUp(2);
    EXPECT_EQ(Order(), (std::vector<int>{3, 1, 2}));
}

// Each call sits just outside its range for three layers. Insert accepts one position more than
// the others, since 4 appends and 5 is refused.
TEST_F(NumberedSections, NumbersOutsideTheListChangeNothing) {
    const std::string before = m_folder.read("p.geo");
    IniListMoveUp(1);
    IniListSwapDown(3);
    IniListDelete(0);
    IniListDelete(4);
    EXPECT_EQ(IniListInsert(5), "");
    EXPECT_EQ(m_folder.read("p.geo"), before);
}

// The count comes from the file and may be any number: deleting and inserting cost the sections
// there are, and the largest count takes no more items.
TEST_F(NumberedSections, ACountFarBeyondTheSectionsCostsOnlyTheSections) {
    // Only four sections exist under this count, so a loop over all the numbers would take two
    // billion steps.
    IniWriteInteger(m_file, "Map", "layers", 2000000000);
    IniWriteInteger(m_file, "Map-layer 1999999999", "id", 9);
    IniListDelete(1);
    EXPECT_EQ(IniListCount(), 1999999999);
    EXPECT_EQ(IniColourOr(m_file, "Map-layer 1", "id", 0), 2);
    EXPECT_EQ(IniColourOr(m_file, "Map-layer 2", "id", 0), 3);
    EXPECT_TRUE(platform::GetPrivateProfileSection("Map-layer 3", m_file).empty()) << "the item is empty";
    EXPECT_EQ(IniColourOr(m_file, "Map-layer 1999999998", "id", 0), 9) << "a far item moves down too";
    EXPECT_TRUE(platform::GetPrivateProfileSection("Map-layer 1999999999", m_file).empty());
    EXPECT_EQ(IniListInsert(1), "Map-layer 1");
    EXPECT_EQ(IniListCount(), 2000000000);
    EXPECT_EQ(IniColourOr(m_file, "Map-layer 2", "id", 0), 2);
    EXPECT_EQ(IniColourOr(m_file, "Map-layer 3", "id", 0), 3);
    EXPECT_EQ(IniColourOr(m_file, "Map-layer 1999999999", "id", 0), 9);
    // This is the largest 32-bit int, so computing count + 1 would overflow.
    IniWriteInteger(m_file, "Map", "layers", 2147483647);
    IniListMoveUp(2147483647);
    IniListDelete(1);
    EXPECT_EQ(IniColourOr(m_file, "Map-layer 1", "id", 0), 2);
    // The delete lowered the count by one, so it is set again to make the insert meet a full list.
    IniWriteInteger(m_file, "Map", "layers", 2147483647);
    EXPECT_EQ(IniListInsert(2), "");
    EXPECT_EQ(IniListCount(), 2147483647);
}
