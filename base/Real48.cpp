// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/Real48.h"

#include <cmath>
#include <cstring>

namespace {

constexpr int kExponentBias = 129;
constexpr int kMantissaBits = 39;

void StoreFields(uint8_t* bytes, int biasedExponent, uint64_t mantissa, bool negative) {
    bytes[0] = static_cast<uint8_t>(biasedExponent);
    for (int index = 0; index < 5; ++index) {
        bytes[1 + index] = static_cast<uint8_t>(mantissa >> (8 * index));
    }
    bytes[5] = static_cast<uint8_t>((bytes[5] & 0x7F) | (negative ? 0x80 : 0x00));
}

// Every value held as a 6-byte real is a double, and most values stored are doubles too: both
// ways go through the bits of a double, which is exact and avoids the slow scaling of long
// double. Values a double cannot hold take the long double path.
constexpr int kDoubleFractionBits = 52;
constexpr int kDoubleBias = 1023;
constexpr int kDroppedBits = kDoubleFractionBits - kMantissaBits;

// False when the double path does not apply (a subnormal double or a value the long double
// path must round); otherwise the bytes are written.
bool EncodeThroughDouble(long double value, uint8_t* bytes) {
    const double narrow = static_cast<double>(value);
    if (static_cast<long double>(narrow) != value) {
        return false;
    }
    uint64_t bits = 0;
    std::memcpy(&bits, &narrow, sizeof bits);
    const int exponentField = static_cast<int>((bits >> kDoubleFractionBits) & 0x7FF);
    if (exponentField == 0 || exponentField == 0x7FF) {
        return false;
    }
    const bool negative = (bits >> 63) != 0;
    const uint64_t significand =
        (bits & ((uint64_t{1} << kDoubleFractionBits) - 1)) | (uint64_t{1} << kDoubleFractionBits);
    // The 40 significant bits, rounded half to even.
    uint64_t kept = significand >> kDroppedBits;
    const uint64_t rest = significand & ((uint64_t{1} << kDroppedBits) - 1);
    const uint64_t half = uint64_t{1} << (kDroppedBits - 1);
    if (rest > half || (rest == half && (kept & 1) != 0)) {
        ++kept;
    }
    int exponent = exponentField - kDoubleBias;
    if (kept == (uint64_t{1} << (kMantissaBits + 1))) {
        kept >>= 1;
        ++exponent;
    }
    const int biased = exponent + kExponentBias;
    if (biased < 1) {
        return true;
    }
    const uint64_t fullMantissa = (uint64_t{1} << kMantissaBits) - 1;
    if (biased > 255) {
        StoreFields(bytes, 255, fullMantissa, negative);
        return true;
    }
    StoreFields(bytes, biased, kept & fullMantissa, negative);
    return true;
}

} // namespace

void EncodeReal48(long double value, uint8_t* bytes) {
    std::memset(bytes, 0, 6);
    if (std::isnan(value) || value == 0) {
        return;
    }
    if (EncodeThroughDouble(value, bytes)) {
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

long double DecodeReal48(const uint8_t* bytes) {
    if (bytes[0] == 0) {
        return 0.0L;
    }
    uint64_t mantissa = 0;
    for (int index = 4; index >= 0; --index) {
        mantissa = (mantissa << 8) | bytes[1 + index];
    }
    mantissa &= (uint64_t{1} << kMantissaBits) - 1;
    // 2^-128 .. 2^127 with 40 significant bits: always a normal double.
    const uint64_t bits =
        (uint64_t{(bytes[5] & 0x80) != 0 ? 1u : 0u} << 63) |
        (static_cast<uint64_t>(int{bytes[0]} - kExponentBias + kDoubleBias) << kDoubleFractionBits) |
        (mantissa << kDroppedBits);
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

Real48 Real48::FromBytes(const uint8_t* bytes) {
    Real48 result;
    std::memcpy(result.m_bytes.data(), bytes, 6);
    return result;
}

void Real48::ToBytes(uint8_t* bytes) const {
    std::memcpy(bytes, m_bytes.data(), 6);
}

long double Real48Largest() {
    return std::ldexp(static_cast<long double>((uint64_t{1} << 40) - 1), 126 - kMantissaBits);
}

long double Real48Smallest() {
    return std::ldexp(1.0L, 1 - kExponentBias);
}
