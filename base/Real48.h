// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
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
// Values of every magnitude, zeros, infinities and NaN; `EncodeReal48Double` below handles the
// common magnitudes inline and calls this for the rest.
void EncodeReal48DoubleAnyMagnitude(double value, uint8_t* bytes);
// The exponent bias and the mantissa bits of the layout above.
inline constexpr int Real48ExponentBias = 129;
inline constexpr int Real48MantissaBits = 39;

// Inline: readers of foreign files encode two values for every vertex they read.
inline void EncodeReal48Double(double value, uint8_t* bytes) {
    const auto bits = std::bit_cast<uint64_t>(value);
    const int biased = static_cast<int>((bits >> 52) & 0x7FF) - 1023 + Real48ExponentBias;
    // Exponents whose rounding cannot leave the range (a carry from 254 gives 255, still valid).
    if (biased < 1 || biased > 254) {
        EncodeReal48DoubleAnyMagnitude(value, bytes);
        return;
    }
    constexpr int droppedBits = 52 - Real48MantissaBits;
    const uint64_t significand = (bits & ((uint64_t{1} << 52) - 1)) | uint64_t{1} << 52;
    uint64_t kept = significand >> droppedBits;
    const uint64_t rest = significand & ((uint64_t{1} << droppedBits) - 1);
    constexpr uint64_t half = uint64_t{1} << (droppedBits - 1);
    kept += (rest > half || (rest == half && (kept & 1) != 0)) ? 1 : 0;
    // A carry out of the 40 bits is the next power of two: mantissa 0, exponent one up.
    const int stored = biased + static_cast<int>(kept >> (Real48MantissaBits + 1));
    const uint64_t word = static_cast<uint64_t>(stored) |
                          (kept & ((uint64_t{1} << Real48MantissaBits) - 1)) << 8 | (bits >> 63) << 47;
    for (int index = 0; index < 6; ++index)
        bytes[index] = static_cast<uint8_t>(word >> (8 * index));
}

// The six bytes as the low 48 bits of a little-endian word (the bits above are ignored):
// readers that may read eight bytes where a value starts load it in one go.
inline double DecodeReal48Word(uint64_t word) {
    const uint64_t exponentByte = word & 0xFF;
    if (exponentByte == 0)
        return 0.0;
    // The 39 mantissa bits go to the top of the double's 52 fraction bits; the exponent moves
    // from a bias of 129 to a bias of 1023.
    const uint64_t mantissa = (word >> 8) & ((uint64_t{1} << Real48MantissaBits) - 1);
    const uint64_t sign = (word >> 47) & 1;
    return std::bit_cast<double>(sign << 63 | (exponentByte - Real48ExponentBias + 1023) << 52 |
                                 mantissa << (52 - Real48MantissaBits));
}

// The six bytes from memory as the word above.
inline uint64_t Real48Word(const uint8_t* bytes) {
    if constexpr (std::endian::native == std::endian::little) {
        uint32_t low;
        uint16_t high;
        std::memcpy(&low, bytes, sizeof low);
        std::memcpy(&high, bytes + 4, sizeof high);
        return low | uint64_t{high} << 32;
    } else {
        uint64_t word = 0;
        for (int index = 0; index < 6; ++index)
            word |= uint64_t{bytes[index]} << (8 * index);
        return word;
    }
}

// Inline: readers decode several values for every vertex they read.
inline double DecodeReal48Double(const uint8_t* bytes) {
    return DecodeReal48Word(Real48Word(bytes));
}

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

    // Inline, so that a value read from a buffer goes into registers as whole words.
    static Real48 FromBytes(const uint8_t* bytes) {
        Real48 result;
        std::memcpy(result.m_bytes.data(), bytes, 6);
        return result;
    }
    // The six bytes as the low 48 bits of a little-endian word, both ways.
    static Real48 FromWord(uint64_t word) {
        Real48 result;
        result.SetWord(word);
        return result;
    }
    void SetWord(uint64_t word) {
        if constexpr (std::endian::native == std::endian::little) {
            // Two stores rather than six (the compiler keeps the byte stores apart).
            const auto low = static_cast<uint32_t>(word);
            const auto high = static_cast<uint16_t>(word >> 32);
            std::memcpy(m_bytes.data(), &low, sizeof low);
            std::memcpy(m_bytes.data() + sizeof low, &high, sizeof high);
        } else {
            for (int index = 0; index < 6; ++index)
                m_bytes[static_cast<size_t>(index)] = static_cast<uint8_t>(word >> (8 * index));
        }
    }
    uint64_t Word() const { return Real48Word(m_bytes.data()); }
    void ToBytes(uint8_t* bytes) const { std::memcpy(bytes, m_bytes.data(), 6); }
    const std::array<uint8_t, 6>& Bytes() const { return m_bytes; }

private:
    std::array<uint8_t, 6> m_bytes{};
};

static_assert(sizeof(Real48) == 6, "Real48 must stay six bytes");

// The largest and the smallest positive magnitude a 6-byte real holds.
long double Real48Largest();
long double Real48Smallest();
