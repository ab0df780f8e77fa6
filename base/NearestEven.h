// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cmath>

// Rounding to the nearest whole number, halves to the even neighbour, as `std::nearbyint` does
// under the default rounding mode, for the hot loops of the geometry and the file writers.
//
// `NearestEven(long double)` gives exactly what `std::nearbyint(long double)` gives (the sign of a
// zero included, infinities and NaN passed through) without the library call, which saves and
// restores the whole floating-point environment each time. Below 2^63 in magnitude, adding 2^63
// leaves no bits below the units in the 64-bit mantissa, so the addition itself rounds, halves to
// even (2^63 is even, so the parity of the sum is that of the whole part); the subtraction is
// exact. From 2^63 on every extended value is whole already. It relies on the default rounding
// mode, as the rest of the program does.
//
// `NearestEvenOfScaled(value, scale)` rounds value × scale in double where that product is exact,
// which it is for every 6-byte real (40 significant bits) times a scale of at most 13 significant
// bits (100 has 5, 100000 has 12): the exact product rounded is the same whole number in any
// precision, so the result equals rounding the extended product.
inline long double NearestEven(long double value) {
    constexpr long double wholeFrom = 9223372036854775808.0L; // 2^63
    if (!(std::fabs(value) < wholeFrom))
        return value; // whole already, infinite or NaN
    const long double rounded =
        value >= 0 ? (value + wholeFrom) - wholeFrom : (value - wholeFrom) + wholeFrom;
    return std::copysign(rounded, value);
}

inline double NearestEvenOfScaled(double exactReal48, double scale) {
    return std::nearbyint(exactReal48 * scale);
}
