// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

// The one pseudo-random generator the painters share. Each step is
// seed := seed x 134775813 + 1 (mod 2^32); an integer below n is the upper 32 bits of the new
// seed x n, a real in [0, 1) the new seed / 2^32. Painters that must draw the same marks at
// every redraw reseed it before they start (fills with 1, line effects with 100), so nothing
// random is kept per object. User-interface thread only.

void SetRandomSeed(uint32_t seed);
uint32_t RandomSeed();
// 0 to n - 1; 0 for n of 0 or less (no step is taken then).
int RandomBelow(int n);
double RandomReal();
