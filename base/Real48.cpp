// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/Real48.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

constexpr int kExponentBias = Real48ExponentBias;
constexpr int kMantissaBits = Real48MantissaBits;
constexpr int kDoubleExponentBias = 1023;
constexpr int kDoubleFractionBits = 52;
// The fraction bits of a double below the 39 a 6-byte real keeps.
constexpr int kDroppedBits = kDoubleFractionBits - kMantissaBits;

// The six bytes as one little-endian word: exponent, 39 mantissa bits, sign; stored byte by byte,
// which the compiler joins into whole-word stores.
inline void StoreFields(uint8_t* bytes, int biasedExponent, uint64_t mantissa, bool negative) {
    const uint64_t word = static_cast<uint64_t>(biasedExponent & 0xFF) |
                          (mantissa & ((uint64_t{1} << kMantissaBits) - 1)) << 8 |
                          static_cast<uint64_t>(negative) << 47;
    for (int index = 0; index < 6; ++index) {
        bytes[index] = static_cast<uint8_t>(word >> (8 * index));
    }
}

// Stores a value given as a significand with its leading 1 at bit `droppedBits` + 39, times
// 2^(power - 39 - droppedBits): rounds away the dropped bits, halves to the even neighbour,
// then stores 0 below the smallest 6-byte real and the largest above the largest.
inline void StoreRounded(uint8_t* bytes, uint64_t significand, int droppedBits, int power, bool negative) {
    uint64_t kept = significand >> droppedBits;
    const uint64_t rest = significand & ((uint64_t{1} << droppedBits) - 1);
    const uint64_t half = uint64_t{1} << (droppedBits - 1);
    if (rest > half || (rest == half && (kept & 1) != 0))
        ++kept;
    if (kept == (uint64_t{1} << (kMantissaBits + 1))) {
        kept >>= 1;
        ++power;
    }
    const uint64_t fullMantissa = (uint64_t{1} << kMantissaBits) - 1;
    const int biased = power + kExponentBias;
    if (biased < 1) {
        std::memset(bytes, 0, 6);
        return;
    }
    if (biased > 255) {
        StoreFields(bytes, 255, fullMantissa, negative);
        return;
    }
    StoreFields(bytes, biased, kept & fullMantissa, negative);
}

// The encoding by the value's fraction and exponent, for any layout of long double.
void EncodeReal48Stepwise(long double value, uint8_t* bytes) {
    std::memset(bytes, 0, 6);
    if (std::isnan(value) || value == 0) {
        return;
    }
    const bool negative = std::signbit(value);
    long double magnitude = std::fabs(value);
    const uint64_t fullMantissa = (uint64_t{1} << kMantissaBits) - 1;
    if (std::isinf(magnitude)) {
        StoreFields(bytes, 255, fullMantissa, negative);
        return;
    }
    // frexp gives magnitude = fraction × 2^exponent with fraction in [0.5, 1); the 40 significant
    // bits (implied 1 included) are the fraction scaled by 2^40, rounded half to even. The
    // scaling and the integer part are exact in the 64-bit significand of long double.
    int exponent = 0;
    const long double fraction = std::frexp(magnitude, &exponent);
    const long double scaled = std::ldexp(fraction, 40);
    long double whole = std::floor(scaled);
    const long double rest = scaled - whole;
    uint64_t significand = static_cast<uint64_t>(whole);
    if (rest > 0.5L || (rest == 0.5L && (significand & 1) != 0)) {
        ++significand;
    }
    if (significand == (uint64_t{1} << 40)) {
        significand >>= 1;
        ++exponent;
    }
    // value = significand / 2^39 × 2^(exponent − 1), so the biased exponent is exponent − 1 + 129.
    const int biased = exponent - 1 + kExponentBias;
    if (biased < 1) {
        return;
    }
    if (biased > 255) {
        StoreFields(bytes, 255, fullMantissa, negative);
        return;
    }
    StoreFields(bytes, biased, significand & fullMantissa, negative);
}

} // namespace

void EncodeReal48(long double value, uint8_t* bytes) {
    if constexpr (std::numeric_limits<long double>::digits != 64 || sizeof(long double) < 10 ||
                  std::endian::native != std::endian::little) {
        EncodeReal48Stepwise(value, bytes);
    } else {
        // The x87 extended layout: a 64-bit significand with its leading 1 explicit, then the
        // sign and a 15-bit exponent biased by 16383.
        uint8_t raw[sizeof(long double)];
        std::memcpy(raw, &value, sizeof(long double));
        uint64_t significand = 0;
        std::memcpy(&significand, raw, 8);
        const int signAndExponent = raw[8] | raw[9] << 8;
        const bool negative = (signAndExponent & 0x8000) != 0;
        const int exponent = signAndExponent & 0x7FFF;
        // Zeros, denormals (far below the smallest 6-byte real), infinities, NaN and the
        // encodings without the leading 1 take the long way.
        if (exponent == 0 || exponent == 0x7FFF || (significand >> 63) == 0) {
            EncodeReal48Stepwise(value, bytes);
            return;
        }
        StoreRounded(bytes, significand, 64 - (kMantissaBits + 1), exponent - 16383, negative);
    }
}

long double DecodeReal48(const uint8_t* bytes) {
    // Exact: a double holds every 6-byte real.
    return DecodeReal48Double(bytes);
}

void EncodeReal48DoubleAnyMagnitude(double value, uint8_t* bytes) {
    const auto bits = std::bit_cast<uint64_t>(value);
    const bool negative = (bits >> 63) != 0;
    const int doubleExponent = static_cast<int>((bits >> kDoubleFractionBits) & 0x7FF);
    const uint64_t fraction = bits & ((uint64_t{1} << kDoubleFractionBits) - 1);
    const uint64_t fullMantissa = (uint64_t{1} << kMantissaBits) - 1;
    if (doubleExponent == 0x7FF || doubleExponent == 0) {
        // Infinities store the largest value; NaN, zeros and subnormals (far below the smallest
        // 6-byte real) store 0.
        std::memset(bytes, 0, 6);
        if (doubleExponent == 0x7FF && fraction == 0)
            StoreFields(bytes, 255, fullMantissa, negative);
        return;
    }
    const uint64_t significand53 = fraction | (uint64_t{1} << kDoubleFractionBits);
    StoreRounded(bytes, significand53, kDroppedBits, doubleExponent - kDoubleExponentBias, negative);
}

long double Real48Largest() {
    return std::ldexp(static_cast<long double>((uint64_t{1} << 40) - 1), 126 - kMantissaBits);
}

long double Real48Smallest() {
    return std::ldexp(1.0L, 1 - kExponentBias);
}
