// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/NearestEven.h"
#include "base/Real48.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace {

// Same value and the same sign of zero (NaN matches NaN).
bool SameExtended(long double a, long double b) {
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b);
    return a == b && std::signbit(a) == std::signbit(b);
}

TEST(NearestEven, GivesWhatTheLibraryGivesAtTheEdges) {
    const long double two63 = std::ldexp(1.0L, 63);
    const long double ulpBelow63 = std::ldexp(1.0L, -1); // a mantissa of 64 bits just below 2^63
    const long double values[] = {0.0L,
                                  -0.0L,
                                  0.5L,
                                  -0.5L,
                                  1.5L,
                                  -1.5L,
                                  2.5L,
                                  -2.5L,
                                  0.49999999999999999L,
                                  -0.3L,
                                  1e-300L,
                                  -1e-4000L,
                                  12345678.5L,
                                  12345679.5L,
                                  -98765432.5L,
                                  std::ldexp(1.0L, 62) + 0.5L,
                                  -(std::ldexp(1.0L, 62) + 0.5L),
                                  two63 - ulpBelow63,
                                  -(two63 - ulpBelow63),
                                  two63,
                                  -two63,
                                  two63 * 3,
                                  1e30L,
                                  std::numeric_limits<long double>::max(),
                                  std::numeric_limits<long double>::denorm_min(),
                                  std::numeric_limits<long double>::infinity(),
                                  -std::numeric_limits<long double>::infinity(),
                                  std::numeric_limits<long double>::quiet_NaN()};
    for (const long double value : values) {
        EXPECT_TRUE(SameExtended(NearestEven(value), std::nearbyint(value))) << static_cast<double>(value);
    }
}

TEST(NearestEven, GivesWhatTheLibraryGivesOverManyValues) {
    std::mt19937_64 random(20261216);
    std::uniform_int_distribution<int> exponent(-70, 70);
    std::uniform_int_distribution<uint64_t> bits;
    int mismatches = 0;
    for (int i = 0; i < 2'000'000; ++i) {
        // Whole mantissas over a wide range of magnitudes, and exact halves, which are the cases
        // where rounding could go either way.
        long double value =
            std::ldexp(static_cast<long double>(bits(random) | (1ULL << 63)), exponent(random) - 63);
        if (i % 4 == 0)
            value = std::trunc(value) + 0.5L;
        if (random() & 1)
            value = -value;
        if (!SameExtended(NearestEven(value), std::nearbyint(value)))
            ++mismatches;
    }
    EXPECT_EQ(mismatches, 0);
}

// Stored coordinates scaled to hundredths and to 0.00001: rounding the double product gives the
// whole number that rounding the extended product gives, for every kind of stored value,
// the halves included.
TEST(NearestEven, RoundsScaledStoredValuesAsInExtendedPrecision) {
    std::mt19937_64 random(20261217);
    std::uniform_int_distribution<int> exponent(129 - 40, 129 + 45);
    int mismatches = 0;
    int halves = 0;
    for (const double scale : {100.0, 100000.0}) {
        for (int i = 0; i < 1'000'000; ++i) {
            uint8_t bytes[6];
            const uint64_t word = random();
            std::memcpy(bytes + 1, &word, 5);
            bytes[0] = static_cast<uint8_t>(exponent(random));
            const Real48 stored = Real48::FromBytes(bytes);
            double value = stored.ToDouble();
            if (i % 3 == 0) {
                // A value whose scaled form ends in exactly a half, when it is stored exactly.
                const Real48 half = (std::trunc(value * scale) + 0.5) / scale;
                if (std::fmod(half.ToDouble() * scale, 1.0) == 0.5) {
                    value = half.ToDouble();
                    ++halves;
                }
            }
            const long double extended = std::nearbyint(static_cast<long double>(value) * scale);
            if (static_cast<long double>(NearestEvenOfScaled(value, scale)) != extended)
                ++mismatches;
        }
    }
    EXPECT_EQ(mismatches, 0);
    EXPECT_GT(halves, 1000); // the ties were reached
}

} // namespace
