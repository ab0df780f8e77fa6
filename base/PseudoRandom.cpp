// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/PseudoRandom.h"

namespace {

// Keeps one 32-bit seed that each draw advances, so setting it again replays the same sequence.
uint32_t Seed = 0;

uint32_t Step() {
    Seed = Seed * 134775813u + 1u;
    return Seed;
}

} // namespace

void SetRandomSeed(uint32_t seed) {
    Seed = seed;
}

uint32_t RandomSeed() {
    return Seed;
}

int RandomBelow(int n) {
    if (n <= 0)
        return 0;
    // Widened to 64 bits to keep the product's upper half.
    return static_cast<int>((static_cast<uint64_t>(Step()) * static_cast<uint64_t>(n)) >> 32);
}

double RandomReal() {
    return Step() / 4294967296.0;
}
