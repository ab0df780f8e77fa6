// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cmath>

// Sine and cosine of one angle in extended precision, at the cost of one. The geodetic
// conversions need several per point; the C library's extended-precision sines reduce every
// argument in software and are several times slower than the x87 unit's own instruction, which
// is as accurate (within one unit of the last place) for the small angles of geodesy. Larger
// angles, which that instruction reduces with a short pi, and processors without it go to the
// C library.
inline void SinCosExtended(long double angle, long double& sine, long double& cosine) {
#if defined(__x86_64__) || defined(__i386__)
    // |angle| below 64 also keeps NaN and infinities on the library's path: the instruction
    // leaves the register stack as it was for out-of-range operands.
    if (std::fabs(angle) < 64.0L) {
        __asm__("fsincos" : "=t"(cosine), "=u"(sine) : "0"(angle));
        return;
    }
#endif
    sine = std::sin(angle);
    cosine = std::cos(angle);
}
