// SPDX-License-Identifier: GPL-3.0-or-later
#include "surface/nNumList.h"
#include "surface/nsSection.h"

#include <gtest/gtest.h>

namespace {

// Adds keys out of order to a sorted list and reads them back, with duplicates accepted and
// refused, and checks that a section starts with a list of the accepting kind.
TEST(TorderedList, KeepsKeysInOrderWithNewerDuplicatesLast) {
    TorderedList list(true);
    const double keys[] = {5, 3, 5, 1};
    for (int i = 0; i < 4; ++i)
        list.Add(keys[i], 0, i, 10 * i);
    ASSERT_EQ(list.Count(), 4);
    const double order[] = {1, 3, 5, 5};
    // The first value is the insertion index: 1 came in last (3), 3 second (1), and the two fives
    // keep their arrival order, 0 then 2.
    const double firstValues[] = {3, 1, 0, 2};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(list.Key(i), order[i]) << i;
        EXPECT_EQ(list.Value(i, 0), firstValues[i]) << i;
        EXPECT_EQ(list.Value(i, 1), 10 * firstValues[i]) << i;
    }
    EXPECT_EQ(list.Value(4, 0), 0);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

TEST(TorderedList, WithoutDuplicatesRefusesKeysWithinTheTolerance) {
    TorderedList list(false);
    list.Add(2.0L, 0.5L, 0, 0);
    // 2.4 is 0.4 from 2.0, within the tolerance of 0.5, so it is dropped; 2.6 is 0.6 away and goes
    // in.
    list.Add(2.4L, 0.5L, 0, 0);
    EXPECT_EQ(list.Count(), 1);
    list.Add(2.6L, 0.5L, 0, 0);
    EXPECT_EQ(list.Count(), 2);
    list.Add(1.0L, 0.5L, 0, 0);
    list.Add(1.4L, 0.5L, 0, 0) /* below, next to 1.0 */;
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Key(0), 1.0L);
}

TEST(Tsection, MakesAnOrderedListThatTakesDuplicatesAndEmptiesItsSections) {
    Tsection section;
    EXPECT_TRUE(section.Ordered().DuplicatesAllowed());
    section.Sections().resize(3);
    section.Sections()[1].singles = {1.0f, 2.0f};
    section.Clear();
    EXPECT_TRUE(section.Sections().empty());
}

} // namespace
