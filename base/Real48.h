// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <type_traits>

// The 6-byte real of the older geometry and of old-variant drawing files.
//
// Byte 0 is the exponent biased by 129 (0 means the value 0); bytes 1 to 5 hold a 39-bit
// mantissa with an implied leading 1, least significant byte first; the top bit of byte 5 is
// the sign. value = ±2^(exponent − 129) × (1 + mantissa / 2^39).
//
// Encoding rounds to the nearest representable value, halves to the even neighbour. Values
// whose magnitude stays below the smallest representable 2^−128 become 0; magnitudes above the
// largest, (2 − 2^−39) × 2^126, and infinities become the largest with their sign; NaN becomes 0.
// Decoding gives exactly the stored value; an exponent byte of 0 reads as 0 whatever the other
// bytes hold.
void EncodeReal48(long double value, uint8_t* bytes);
long double DecodeReal48(const uint8_t* bytes);

// The same codec for doubles, by bit arithmetic on the double's fields: every 6-byte real is a
// double exactly (40 significant bits, exponents 2^-128 to 2^126), so the decode is exact and the
// encode gives the same bytes as `EncodeReal48` of the same value. Readers and writers of whole
// files use these; the long-double pair stays for values computed in extended precision.
void EncodeReal48Double(double value, uint8_t* bytes);
double DecodeReal48Double(const uint8_t* bytes);

// A 6-byte real held as its six bytes, so that values read from a file are written back
// unchanged. It converts implicitly from any number (rounding as above) and to long double,
// which is where all arithmetic happens, as in the older code that stored every coordinate in
// this type.
class Real48 {
public:
    Real48() = default;
    template <typename T>
    requires std::is_arithmetic_v<T> Real48(T value) {
        // A double holds every float and every integer up to 32 bits exactly; wider integers and
        // extended values round once, from their own precision.
        if constexpr (std::is_same_v<T, long double> || (std::is_integral_v<T> && sizeof(T) > 4))
            EncodeReal48(static_cast<long double>(value), m_bytes.data());
        else
            EncodeReal48Double(static_cast<double>(value), m_bytes.data());
    }

    operator long double() const { return DecodeReal48Double(m_bytes.data()); }
    // The value without the extended type, exactly as stored.
    double ToDouble() const { return DecodeReal48Double(m_bytes.data()); }

    static Real48 FromBytes(const uint8_t* bytes);
    void ToBytes(uint8_t* bytes) const;
    const std::array<uint8_t, 6>& Bytes() const { return m_bytes; }

private:
    std::array<uint8_t, 6> m_bytes{};
};

static_assert(sizeof(Real48) == 6, "Real48 must stay six bytes");

// The largest and the smallest positive magnitude a 6-byte real holds.
long double Real48Largest();
long double Real48Smallest();
