// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/PseudoRandom.h"

#include <gtest/gtest.h>

// Expected values worked out by hand from seed := seed x 134775813 + 1 (mod 2^32), an integer
// below n being the upper 32 bits of seed x n.
TEST(PseudoRandom, FollowsTheSharedGeneratorFromASeed) {
    SetRandomSeed(1);
    const struct {
        int below;
        uint32_t seed;
        int value;
    } steps[] = {{100, 134775814u, 3}, {100, 3698175007u, 86}, {7, 870078620u, 1}, {1000, 1172187917u, 272}};
    for (const auto& step : steps) {
        EXPECT_EQ(RandomBelow(step.below), step.value);
        EXPECT_EQ(RandomSeed(), step.seed);
    }
    SetRandomSeed(100);
    EXPECT_DOUBLE_EQ(RandomReal(), 592679413 / 4294967296.0);
    SetRandomSeed(0xFFFFFFFFu);
    RandomReal();
    EXPECT_EQ(RandomSeed(), 4160191484u) << "the step wraps round 2^32";
}

TEST(PseudoRandom, NoRangeTakesNoStep) {
    SetRandomSeed(5);
    EXPECT_EQ(RandomBelow(0), 0);
    EXPECT_EQ(RandomBelow(-3), 0);
    EXPECT_EQ(RandomSeed(), 5u);
}
