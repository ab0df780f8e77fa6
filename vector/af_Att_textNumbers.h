// SPDX-License-Identifier: GPL-3.0-or-later
// Numbers of the text form of attribute trees as its reader takes them: plain decimals read
// where they stand, and the fields of a list read in one sweep (the reader is in
// af_Att_textRead.cpp). For that reader alone, which inlines them on its hot path.
#pragma once

#include "base/NumberFormat.h"
#include "base/nOS.h"
#include "vector/af_Att.h"
#include "vector/af_Att_textLists.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace AttText {

// Digits with an optional sign and an optional point and fraction: what most numbers of a
// document look like, read without the general parser's copies.
inline bool IsPlainDecimal(std::string_view text) {
    size_t at = !text.empty() && text[0] == '-' ? 1 : 0;
    size_t digits = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
        ++at;
        ++digits;
    }
    if (digits == 0)
        return false;
    if (at < text.size() && text[at] == '.') {
        ++at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
            ++at;
            ++digits;
        }
    }
    return at == text.size() && digits < 40;
}

// The end of a plain decimal that starts at the position and ends at a blank or at the end of
// the text, with its value; npos when none does. Only decimals of at most nineteen digits whose
// whole number (the digits without the point) is at most 2^53 are taken: that number and the
// power of ten are both exact doubles, so their quotient is the correctly rounded value, the
// same the general conversion gives. Any other text takes the general way.
//
// Digits are read eight at a time where eight bytes are there to read: each byte becomes its
// digit value by an exclusive or, the first byte that is no digit is found by a mask, and the
// digits are combined in three multiplications. A carry out of a byte that is no digit only
// reaches the bytes after it, which are not used.
constexpr uint64_t kDigitBias = 0x3030303030303030u;

// Digits at the start of eight bytes (each xored with '0'), up to 8.
inline int LeadingDigits(uint64_t values) {
    const uint64_t others = (values | (values + 0x0606060606060606u)) & 0xF0F0F0F0F0F0F0F0u;
    return others == 0 ? 8 : std::countr_zero(others) / 8;
}

// The number the first `count` (1 to 8) of eight digit values spell, the first the most
// significant: moved to the top bytes, with zeros below them as leading zeros.
inline uint32_t DigitsValue(uint64_t values, int count) {
    uint64_t eight = values << (8 * (8 - count));
    eight = eight * 10 + (eight >> 8);
    eight = ((eight & 0x000000FF000000FFu) * (100 + (uint64_t{1000000} << 32)) +
             ((eight >> 16) & 0x000000FF000000FFu) * (1 + (uint64_t{10000} << 32))) >>
            32;
    return static_cast<uint32_t>(eight);
}

constexpr uint64_t kWholePowersOfTen[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,
                                   1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19};

inline uint64_t LoadEight(const char* p) {
    uint64_t bytes = 0;
    std::memcpy(&bytes, p, 8);
    return bytes;
}

// Appends the decimal digits from p on to the whole number and gives the position after them.
inline const char* AppendDigits(const char* p, const char* end, uint64_t& whole) {
    if constexpr (std::endian::native == std::endian::little) {
        if (end - p >= 8) {
            const uint64_t values = LoadEight(p) ^ kDigitBias;
            const int count = LeadingDigits(values);
            if (count == 0)
                return p;
            whole = whole * kWholePowersOfTen[count] + DigitsValue(values, count);
            p += count;
            if (count < 8)
                return p;
        }
    }
    for (unsigned digit = 0; p < end && (digit = static_cast<unsigned char>(*p) - unsigned{'0'}) <= 9; ++p)
        whole = whole * 10 + digit;
    return p;
}

// The way of most numbers of a document (fewer than eight digits before the point and after
// it, sixteen bytes to read from p): both runs of digits are read with one load each. False
// when the number is of another shape; else `end` is the end of the digits, or nil when what
// follows them is no blank.
inline bool ShortDecimalQuickly(const char* p, const char*& end, uint64_t& whole, int& fraction) {
    const uint64_t values = LoadEight(p) ^ kDigitBias;
    const int digits = LeadingDigits(values);
    if (digits == 0 || digits == 8)
        return false;
    whole = DigitsValue(values, digits);
    p += digits;
    fraction = 0;
    if (*p == '.') {
        ++p;
        const uint64_t fractionValues = LoadEight(p) ^ kDigitBias;
        fraction = LeadingDigits(fractionValues);
        if (fraction == 8)
            return false;
        if (fraction > 0)
            whole = whole * kWholePowersOfTen[fraction] + DigitsValue(fractionValues, fraction);
        p += fraction;
    }
    end = *p == ' ' ? p : nullptr;
    return true;
}

// The double little-endian at the bytes: one store where the machine is little-endian itself.
inline void StoreF64LE(uint8_t* bytes, double value) {
    if constexpr (std::endian::native == std::endian::little)
        std::memcpy(bytes, &value, 8);
    else
        platform::WriteF64LE(bytes, value);
}

inline size_t ShortDecimalAt(std::string_view text, size_t at, double& value) {
    const char* const end = text.data() + text.size();
    const char* p = text.data() + at;
    const bool negative = p < end && *p == '-';
    p += negative ? 1 : 0;
    if constexpr (std::endian::native == std::endian::little) {
        uint64_t whole = 0;
        int fraction = 0;
        const char* numberEnd = nullptr;
        if (end - p >= 16 && ShortDecimalQuickly(p, numberEnd, whole, fraction)) {
            if (numberEnd == nullptr)
                return std::string_view::npos;
            const double quotient = static_cast<double>(whole) / kPowersOfTen[fraction];
            value = negative ? -quotient : quotient;
            return static_cast<size_t>(numberEnd - text.data());
        }
    }
    uint64_t whole = 0;
    const char* const digitsStart = p;
    p = AppendDigits(p, end, whole);
    const auto digits = static_cast<size_t>(p - digitsStart);
    if (digits == 0)
        return std::string_view::npos;
    size_t fraction = 0;
    if (p < end && *p == '.') {
        const char* const fractionStart = ++p;
        p = AppendDigits(p, end, whole);
        fraction = static_cast<size_t>(p - fractionStart);
    }
    // Nineteen digits cannot overflow 64 bits (more may have, and are not taken).
    if ((p < end && *p != ' ') || digits + fraction > 19 || whole > (uint64_t{1} << 53))
        return std::string_view::npos;
    const double quotient = static_cast<double>(whole) / kPowersOfTen[fraction];
    value = negative ? -quotient : quotient;
    return static_cast<size_t>(p - text.data());
}

// Numbers carry a point and no grouping; a comma is read as a decimal mark too. 0 when the text
// is no number.
inline double TextNumber(std::string_view written) {
    double value = 0;
    if (ShortDecimalAt(written, 0, value) == written.size())
        return value;
    if (IsPlainDecimal(written)) {
        std::from_chars(written.data(), written.data() + written.size(), value);
        return value;
    }
    std::string text = nOS::Tos::TrimBlanks(std::string(written));
    for (char& c : text) {
        if (c == ',')
            c = '.';
    }
    return ParseReal(text, value) ? value : 0;
}

// A real as a whole number: rounded half to even, 0 out of range.
inline int32_t WholeOf(double value) {
    const double rounded = std::nearbyint(value);
    if (!(rounded >= std::numeric_limits<int32_t>::min() && rounded <= std::numeric_limits<int32_t>::max()))
        return 0;
    return static_cast<int32_t>(rounded);
}

inline int32_t TextWhole(std::string_view text) {
    return WholeOf(TextNumber(text));
}

// `TextNumber` of the field from start to end of the text. A plain decimal of fewer than eight
// digits before and after the point, with sixteen bytes to read, is read at once.
inline double NumberBetween(std::string_view text, size_t start, size_t end) {
    if constexpr (std::endian::native == std::endian::little) {
        const char* number = text.data() + start;
        size_t length = end - start;
        const bool negative = length > 0 && *number == '-';
        number += negative ? 1 : 0;
        length -= negative ? 1 : 0;
        if (length > 0 && text.data() + text.size() - number >= 16) {
            const uint64_t values = LoadEight(number) ^ kDigitBias;
            const auto digits = static_cast<size_t>(LeadingDigits(values));
            uint64_t whole = 0;
            size_t fraction = 0;
            bool plain = false;
            if (digits == length && digits < 8) {
                whole = DigitsValue(values, static_cast<int>(digits));
                plain = true;
            } else if (digits > 0 && digits < 8 && number[digits] == '.' && length - digits - 1 < 8) {
                fraction = length - digits - 1;
                const uint64_t fractionValues = LoadEight(number + digits + 1) ^ kDigitBias;
                if (static_cast<size_t>(LeadingDigits(fractionValues)) >= fraction) {
                    whole = DigitsValue(values, static_cast<int>(digits));
                    if (fraction > 0)
                        whole = whole * kWholePowersOfTen[fraction] +
                                DigitsValue(fractionValues, static_cast<int>(fraction));
                    plain = true;
                }
            }
            if (plain) {
                // At most fourteen digits: exact as a double, like the power of ten.
                const double quotient =
                    static_cast<double>(static_cast<int64_t>(whole)) / kPowersOfTen[fraction];
                return negative ? -quotient : quotient;
            }
        }
    }
    return TextNumber(text.substr(start, end - start));
}

#if defined(__SSE2__)
// Byte masks of sixteen bytes: `upTo[p]` holds the bytes 0 to p, `last[n]` the last n bytes.
struct ByteMasks {
    // `upTo[16]`, for a field without a point, holds no byte.
    alignas(16) uint8_t upTo[17][16] = {};
    alignas(16) uint8_t last[17][16] = {};
    constexpr ByteMasks() {
        for (int at = 0; at < 16; ++at) {
            for (int k = 0; k < 16; ++k) {
                upTo[at][k] = k <= at ? 0xFF : 0;
                last[at][k] = k >= 16 - at ? 0xFF : 0;
            }
        }
        for (int k = 0; k < 16; ++k)
            last[16][k] = 0xFF;
    }
};
constexpr ByteMasks kByteMasks;

#if defined(__x86_64__)
// Sixteen times one byte, loaded where the compiler would otherwise build the constant anew for
// every field.
struct alignas(16) SixteenBytes {
    uint8_t bytes[16];
};
constexpr SixteenBytes SixteenOf(char c) {
    SixteenBytes sixteen{};
    for (uint8_t& byte : sixteen.bytes)
        byte = static_cast<uint8_t>(c);
    return sixteen;
}
constexpr SixteenBytes kZeroDigits = SixteenOf('0'), kNines = SixteenOf(9), kPoints = SixteenOf('.'),
                       kBlanks = SixteenOf(' '), kCarriageReturns = SixteenOf('\r'),
                       kLineFeeds = SixteenOf('\n');
inline __m128i Sixteen(const SixteenBytes& sixteen) {
    return _mm_load_si128(reinterpret_cast<const __m128i*>(sixteen.bytes));
}
#endif

// Shuffles of the sixteen bytes that end at a field's end, by the place of its point (16: none)
// and the length of the field without its sign: the bytes after the sign but the point, moved to the
// end, and zeros before them. Where the point is the first of those bytes, or there are none, the
// first byte stays in (the point, or the sign).
struct Compactions {
    alignas(16) uint8_t of[17][16][16] = {};
    constexpr Compactions() {
        for (int place = 0; place <= 16; ++place) {
            for (int length = 0; length < 16; ++length) {
                const int first = 16 - length;
                const bool dropsPoint = place > first && place < 16;
                for (int k = 0; k < 16; ++k) {
                    int source = k;
                    if (dropsPoint)
                        source = k > place ? k : k - 1;
                    const int lowest = length == 0 ? 15 : dropsPoint ? first + 1 : first;
                    of[place][length][k] = k >= lowest ? static_cast<uint8_t>(source) : 0x80;
                }
            }
        }
    }
};
constexpr Compactions kCompactions;

// The digits and the decimals of the field of `length` (1 to 16) bytes that ends at `end`, when
// it is a plain decimal of at most fifteen digits with one before any point; false for any other.
// The digits come as byte values 0 to 9, right-aligned in sixteen bytes with zeros before them:
// `TextNumber` of the field is then their number (`DigitsWhole`) over the power of ten, negated
// when told. The sixteen bytes before `end` must be there to read: the field is read in one load
// that ends with it, and the point is taken out by moving the digits before it up by one byte.
inline bool PlainDecimalDigits(const char* end, size_t length, __m128i& digits, int& fraction,
                               bool& negative) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(end - 16));
    negative = end[-static_cast<ptrdiff_t>(length)] == '-';
    const unsigned number = (0xFFFFu << (16 - length + (negative ? 1 : 0))) & 0xFFFFu;
    digits = _mm_sub_epi8(bytes, _mm_set1_epi8('0'));
    const auto isDigit = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(digits, _mm_set1_epi8(9)), digits)));
    const unsigned point =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('.')))) & number;
    // Without a point, as if it stood past the last byte: then nothing moves.
    const int at = point != 0 ? std::countr_zero(point) : 16;
    const size_t count = length - (negative ? 1 : 0) - (point != 0 ? 1 : 0);
    // One test for all: every byte a digit but one point at most, fifteen digits at most, and
    // a digit before the point.
    if ((((isDigit | point) & number) != number) | ((point & (point - 1)) != 0) | (count - 1 >= 15) |
        ((number & ((1u << at) - 1)) == 0))
        return false;
    fraction = point != 0 ? 15 - at : 0;
    const __m128i upTo = _mm_load_si128(reinterpret_cast<const __m128i*>(kByteMasks.upTo[at]));
    digits = _mm_or_si128(_mm_and_si128(_mm_slli_si128(digits, 1), upTo), _mm_andnot_si128(upTo, digits));
    digits = _mm_and_si128(digits, _mm_load_si128(reinterpret_cast<const __m128i*>(kByteMasks.last[count])));
    return true;
}

// The number sixteen digit values spell, the first the most significant: combined in pairs,
// fours and eights by multiply-adds.
inline uint64_t DigitsWhole(__m128i digits) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i tenAndOne = _mm_set1_epi32(0x0001000A);
    const __m128i pairs = _mm_packs_epi32(_mm_madd_epi16(_mm_unpacklo_epi8(digits, zero), tenAndOne),
                                          _mm_madd_epi16(_mm_unpackhi_epi8(digits, zero), tenAndOne));
    const __m128i fours = _mm_madd_epi16(pairs, _mm_set1_epi32(0x00010064));
    const __m128i eights = _mm_madd_epi16(_mm_packs_epi32(fours, fours), _mm_set1_epi32(0x00012710));
    const auto halves = static_cast<uint64_t>(_mm_cvtsi128_si64(eights));
    return (halves & 0xFFFFFFFFu) * 100000000u + (halves >> 32);
}
#endif

// The quotient of a whole number of at most fifteen digits and a power of ten, negated when
// told: both are exact doubles, so the quotient is the correctly rounded value.
inline double DecimalValue(uint64_t whole, int fraction, bool negative) {
    const double quotient = static_cast<double>(static_cast<int64_t>(whole)) / kPowersOfTen[fraction];
    return negative ? -quotient : quotient;
}

// `TextNumber` of the field from start to end of the text, whose bytes from `readable` on may
// be read, when the field is a plain decimal of at most fifteen digits that is read in one load
// (so holds no reference); false for any other.
inline bool PlainFieldNumber(std::string_view text, const char* readable, size_t start, size_t end,
                             double& value) {
#if defined(__SSE2__)
    const size_t length = end - start;
    __m128i digits;
    int fraction = 0;
    bool negative = false;
    if (length > 0 && length <= 16 && text.data() + end - readable >= 16 &&
        PlainDecimalDigits(text.data() + end, length, digits, fraction, negative)) {
        value = DecimalValue(DigitsWhole(digits), fraction, negative);
        return true;
    }
#else
    (void)text, (void)readable, (void)start, (void)end, (void)value;
#endif
    return false;
}

// `TextNumber` of the field from start to end of the text, whose bytes from `readable` on may
// be read.
inline double FieldNumber(std::string_view text, const char* readable, size_t start, size_t end) {
    double value = 0;
    return PlainFieldNumber(text, readable, start, end, value) ? value : NumberBetween(text, start, end);
}

// The numbers of a list's text, read from its fields (its runs of bytes between blanks) in two
// passes: first the digits and the place of the point of each field, then the quotients. The
// blanks are found sixty-four bytes at a time, and the fields from their bit masks; so each field
// is read independently of the one before, and the slow divisions follow each other without
// waiting for the reading of the next field. In a value's text read where it stands in the file,
// CR and LF count as blanks too (gathered, each line break would be one); in a gathered value
// they are characters a reference gave.
//
// Where the processor has the 256-bit instructions (and `mayUseWideVectors` allows them), the
// blanks are found thirty-two bytes at a time, a field's digits are taken out of its bytes in one
// shuffle, and the values are made four at a time; the values are those of the 128-bit way, which
// any other processor takes.
class NumberFields {
public:
    explicit NumberFields(bool mayUseWideVectors = true)
        : m_wide(mayUseWideVectors && WideVectorsAvailable()) {}

    // Reads the first fields of the text, `limit` at most, whose bytes from `readable` to
    // `readableEnd` may be read (the text lies between them); the number read.
    size_t Read(std::string_view text, const char* readable, const char* readableEnd,
                bool lineBreaksAreBlanks, size_t limit) {
        // Every field but the last has a blank after it; a block of sixty-four bytes holds at
        // most thirty-two fields, which the last block may read past the limit.
        const size_t most = std::min(limit, text.size() / 2 + 1);
        if (m_decimals.size() < most + kFieldsPerBlock)
            m_decimals.resize(most + kFieldsPerBlock);
        // The sixteen bytes that end at any field's end may be read.
        const bool backReadable = text.data() - readable >= 15;
        m_anyReadGenerally = false;
#if defined(__x86_64__)
        if (m_wide && backReadable) {
            m_count = ReadWide(text, readable, readableEnd, lineBreaksAreBlanks, limit);
            return m_count;
        }
#endif
        m_count = backReadable
                      ? SplitFields<false, true>(text, readable, readableEnd, lineBreaksAreBlanks, limit)
                      : SplitFields<false, false>(text, readable, readableEnd, lineBreaksAreBlanks, limit);
        return m_count;
    }

    // Writes `numbers` numbers (doubles, or 32-bit integers when told) to `out`: those read, then
    // for the missing ones the value of an empty field.
    void Write(int64_t numbers, bool integers, uint8_t* out) const {
        const size_t width = integers ? 4 : 8;
        const auto present = static_cast<size_t>(std::min<uint64_t>(static_cast<uint64_t>(numbers), m_count));
        const Decimal* const decimals = m_decimals.data();
        size_t i = 0;
#if defined(__x86_64__)
        if (m_wide && !integers)
            i = WriteFourAtATime(present, out);
        out += 8 * i;
#endif
#if defined(__SSE2__)
        if (!integers && std::endian::native == std::endian::little) {
            if (m_anyReadGenerally) {
                for (; i + 2 <= present; i += 2, out += 16) {
                    if (decimals[i].divisor == 0 || decimals[i + 1].divisor == 0)
                        break;
                    StorePair(decimals[i], decimals[i + 1], out);
                }
            } else {
                for (; i + 2 <= present; i += 2, out += 16)
                    StorePair(decimals[i], decimals[i + 1], out);
            }
        }
#endif
        for (; i < present; ++i, out += width) {
            const double value = ValueOf(decimals[i]);
            if (integers)
                platform::WriteI32LE(out, WholeOf(value));
            else
                StoreF64LE(out, value);
        }
        if (static_cast<int64_t>(present) < numbers) {
            const double missing = TextNumber({});
            for (auto j = static_cast<int64_t>(present); j < numbers; ++j, out += width) {
                if (integers)
                    platform::WriteI32LE(out, WholeOf(missing));
                else
                    StoreF64LE(out, missing);
            }
        }
    }

private:
    static constexpr size_t kFieldsPerBlock = 32;

    // The digits of a field, right-aligned in sixteen bytes with zeros before them, the power
    // of ten its decimals make and its sign bit; or, with no power of ten, the field's value read
    // the general way.
    struct Decimal {
        alignas(16) uint8_t digits[16];
        double divisor;
        // The sign bit alone (as the value's bits have it), or the value's bits.
        uint64_t bits;
    };
    static constexpr uint64_t kSignBit = uint64_t{1} << 63;
    // The power of ten that a point's place leaves after it: the decimals of the field.
    static constexpr double kPowersByPointPlace[17] = {1e15, 1e14, 1e13, 1e12, 1e11, 1e10, 1e9, 1e8, 1e7,
                                                       1e6,  1e5,  1e4,  1e3,  1e2,  1e1,  1e0, 1e0};

    static double ValueOf(const Decimal& decimal) {
        double value = 0;
        if (decimal.divisor == 0) {
            std::memcpy(&value, &decimal.bits, 8);
            return value;
        }
#if defined(__SSE2__)
        // At most fifteen digits: the number and the power of ten are exact doubles, as in
        // `DecimalValue`.
        const auto whole = static_cast<int64_t>(
            DigitsWhole(_mm_load_si128(reinterpret_cast<const __m128i*>(decimal.digits))));
        value = static_cast<double>(whole) / decimal.divisor;
#endif
        return decimal.bits != 0 ? -value : value;
    }

#if defined(__SSE2__)
    // The values of two decimals that have their digits, as `ValueOf` makes them, stored at
    // `out`: both made at once, their wholes combined side by side and divided in one packed
    // division, which rounds each as the single one does.
    static void StorePair(const Decimal& first, const Decimal& second, uint8_t* out) {
        const __m128i zero = _mm_setzero_si128();
        const __m128i tenAndOne = _mm_set1_epi32(0x0001000A);
        const __m128i a = _mm_load_si128(reinterpret_cast<const __m128i*>(first.digits));
        const __m128i b = _mm_load_si128(reinterpret_cast<const __m128i*>(second.digits));
        const __m128i pairsA = _mm_packs_epi32(_mm_madd_epi16(_mm_unpacklo_epi8(a, zero), tenAndOne),
                                               _mm_madd_epi16(_mm_unpackhi_epi8(a, zero), tenAndOne));
        const __m128i pairsB = _mm_packs_epi32(_mm_madd_epi16(_mm_unpacklo_epi8(b, zero), tenAndOne),
                                               _mm_madd_epi16(_mm_unpackhi_epi8(b, zero), tenAndOne));
        const __m128i hundredAndOne = _mm_set1_epi32(0x00010064);
        // Four groups of four digits of each, then two of eight: the first's high and low, the
        // second's high and low.
        const __m128i fours =
            _mm_packs_epi32(_mm_madd_epi16(pairsA, hundredAndOne), _mm_madd_epi16(pairsB, hundredAndOne));
        const __m128i eights = _mm_madd_epi16(fours, _mm_set1_epi32(0x00012710));
        // Each whole, high eight digits times 10^8 plus the low eight, in its 64-bit lane.
        const __m128i wholes =
            _mm_add_epi64(_mm_mul_epu32(eights, _mm_set1_epi32(100000000)), _mm_srli_epi64(eights, 32));
        // Wholes below 2^52 as doubles, exactly: their bits under those of 2^52, less 2^52.
        const __m128d twoTo52 = _mm_set1_pd(4503599627370496.0);
        const __m128d values =
            _mm_sub_pd(_mm_castsi128_pd(_mm_or_si128(wholes, _mm_castpd_si128(twoTo52))), twoTo52);
        const __m128d divisors = _mm_loadh_pd(_mm_load_sd(&first.divisor), &second.divisor);
        const __m128d signs = _mm_loadh_pd(_mm_load_sd(reinterpret_cast<const double*>(&first.bits)),
                                           reinterpret_cast<const double*>(&second.bits));
        _mm_storeu_pd(reinterpret_cast<double*>(out), _mm_xor_pd(_mm_div_pd(values, divisors), signs));
    }
#endif

#if defined(__x86_64__)
    // The bits of a field of each length (up to fifteen) among those of the sixteen bytes that end
    // with it.
    static constexpr uint16_t kFieldBitsByLength[16] = {0,      0x8000, 0xC000, 0xE000, 0xF000, 0xF800,
                                                        0xFC00, 0xFE00, 0xFF00, 0xFF80, 0xFFC0, 0xFFE0,
                                                        0xFFF0, 0xFFF8, 0xFFFC, 0xFFFE};

    // Whether the processor has the 256-bit integer instructions (and the system keeps their
    // registers).
    static bool WideVectorsAvailable() {
        static const bool available = __builtin_cpu_supports("avx2");
        return available;
    }

    // `Read` of a text whose fields' last sixteen bytes may be read, with the 256-bit
    // instructions; the fields are found as there. Everything it calls is inlined into it (but
    // the general field reading), its 256-bit steps too, which a function without them cannot
    // take in.
    [[gnu::target("avx2"), gnu::flatten]] size_t ReadWide(std::string_view text, const char* readable,
                                                          const char* readableEnd, bool lineBreaksAreBlanks,
                                                          size_t limit) {
        return SplitFields<true, true>(text, readable, readableEnd, lineBreaksAreBlanks, limit);
    }

    // `ReadNearDecimal` with one shuffle: the field's bytes but its sign and its first point go
    // to the end of the register, zeros before them, and the field is taken when all sixteen
    // are then digit values. The shuffle of a field whose point has no digit before it keeps
    // the point, and that of a sign alone the sign, so that neither is taken.
    [[gnu::target("avx2")]] static bool ReadNearDecimalWide(const char* fieldEnd, size_t length,
                                                            Decimal& decimal) {
        if (length - 1 >= 15)
            return false;
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(fieldEnd - 16));
        const __m128i values = _mm_sub_epi8(bytes, Sixteen(kZeroDigits));
        const auto pointBits =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, Sixteen(kPoints))));
        const unsigned negative = fieldEnd[-static_cast<ptrdiff_t>(length)] == '-' ? 1 : 0;
        const auto place =
            static_cast<unsigned>(__builtin_ctz((pointBits & kFieldBitsByLength[length]) | 0x10000u));
        const __m128i digits = _mm_shuffle_epi8(values, _mm_load_si128(reinterpret_cast<const __m128i*>(
                                                            kCompactions.of[place][length - negative])));
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(digits, Sixteen(kNines)), digits)) != 0xFFFF)
            return false;
        _mm_store_si128(reinterpret_cast<__m128i*>(decimal.digits), digits);
        decimal.divisor = kPowersByPointPlace[place];
        decimal.bits = kSignBit * negative;
        return true;
    }

    [[gnu::target("avx2")]] static uint64_t BlanksOf64Wide(const char* bytes, bool lineBreaksAreBlanks) {
        const __m256i blank = _mm256_broadcastsi128_si256(Sixteen(kBlanks));
        const __m256i carriageReturn =
            lineBreaksAreBlanks ? _mm256_broadcastsi128_si256(Sixteen(kCarriageReturns)) : blank;
        const __m256i lineFeed =
            lineBreaksAreBlanks ? _mm256_broadcastsi128_si256(Sixteen(kLineFeeds)) : blank;
        uint64_t mask = 0;
        for (int part = 0; part < 2; ++part) {
            const __m256i chunk = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + 32 * part));
            const __m256i blanks = _mm256_or_si256(_mm256_cmpeq_epi8(chunk, blank),
                                                   _mm256_or_si256(_mm256_cmpeq_epi8(chunk, carriageReturn),
                                                                   _mm256_cmpeq_epi8(chunk, lineFeed)));
            mask |= static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(blanks))) << (32 * part);
        }
        return mask;
    }

    // The sixteen bytes at `low` (16-byte aligned) in the low half of a register, those at `high`
    // in the high half.
    [[gnu::target("avx2")]] static __m256i Halves(const void* low, const void* high) {
        return _mm256_inserti128_si256(
            _mm256_castsi128_si256(_mm_load_si128(static_cast<const __m128i*>(low))),
            _mm_load_si128(static_cast<const __m128i*>(high)), 1);
    }

    // The values of the first decimals read, up to `present` and up to the first read the general
    // way, made four at a time as `StorePair` makes two, to `out`; how many.
    [[gnu::target("avx2")]] size_t WriteFourAtATime(size_t present, uint8_t* out) const {
        const Decimal* const decimals = m_decimals.data();
        size_t i = 0;
        for (; i + 4 <= present; i += 4, out += 32) {
            const Decimal* const four = decimals + i;
            if (m_anyReadGenerally && (four[0].divisor == 0 || four[1].divisor == 0 || four[2].divisor == 0 ||
                                       four[3].divisor == 0))
                break;
            StoreFour(four, out);
        }
        return i;
    }

    [[gnu::target("avx2")]] static void StoreFour(const Decimal* four, uint8_t* out) {
        // The first and third in one register, the second and fourth in another: packed
        // together, the wholes come in their order.
        const __m256i tenAndOne = _mm256_set1_epi16(0x010A);
        const __m256i hundredAndOne = _mm256_set1_epi32(0x00010064);
        const __m256i firstAndThird = Halves(four[0].digits, four[2].digits);
        const __m256i secondAndFourth = Halves(four[1].digits, four[3].digits);
        const __m256i fours = _mm256_packus_epi32(
            _mm256_madd_epi16(_mm256_maddubs_epi16(firstAndThird, tenAndOne), hundredAndOne),
            _mm256_madd_epi16(_mm256_maddubs_epi16(secondAndFourth, tenAndOne), hundredAndOne));
        const __m256i eights = _mm256_madd_epi16(fours, _mm256_set1_epi32(0x00012710));
        const __m256i wholes = _mm256_add_epi64(_mm256_mul_epu32(eights, _mm256_set1_epi32(100000000)),
                                                _mm256_srli_epi64(eights, 32));
        const __m256d twoTo52 = _mm256_set1_pd(4503599627370496.0);
        const __m256d values = _mm256_sub_pd(
            _mm256_castsi256_pd(_mm256_or_si256(wholes, _mm256_castpd_si256(twoTo52))), twoTo52);
        // Each decimal's divisor and sign bits, which stand side by side.
        const __m256d firstAndThirdTails = _mm256_castsi256_pd(Halves(&four[0].divisor, &four[2].divisor));
        const __m256d secondAndFourthTails = _mm256_castsi256_pd(Halves(&four[1].divisor, &four[3].divisor));
        const __m256d divisors = _mm256_unpacklo_pd(firstAndThirdTails, secondAndFourthTails);
        const __m256d signs = _mm256_unpackhi_pd(firstAndThirdTails, secondAndFourthTails);
        _mm256_storeu_pd(reinterpret_cast<double*>(out),
                         _mm256_xor_pd(_mm256_div_pd(values, divisors), signs));
    }
#else
    static bool WideVectorsAvailable() {
        return false;
    }
#endif

    // The fields of the text, `limit` at most, into the decimals; the number read. `Wide`: with
    // the 256-bit instructions; `BackReadable`: the sixteen bytes that end at any field's end may
    // be read, and plain decimals are read from them. Always inlined, so that the instructions
    // are those its caller may use.
    template <bool Wide, bool BackReadable>
    [[gnu::always_inline]] size_t SplitFields(std::string_view text, const char* readable,
                                              const char* readableEnd, bool lineBreaksAreBlanks,
                                              size_t limit) {
        Decimal* const decimals = m_decimals.data();
        const char* const data = text.data();
        const size_t size = text.size();
        const auto blanksOf64 = [lineBreaksAreBlanks](const char* bytes) {
#if defined(__x86_64__)
            if constexpr (Wide)
                return BlanksOf64Wide(bytes, lineBreaksAreBlanks);
#endif
            return BlanksOf64(bytes, lineBreaksAreBlanks);
        };
        const auto nearDecimal = [](const char* fieldEnd, size_t length, Decimal& decimal) {
#if defined(__x86_64__)
            if constexpr (Wide)
                return ReadNearDecimalWide(fieldEnd, length, decimal);
#endif
            return ReadNearDecimal(fieldEnd, length, decimal);
        };
        const auto readField = [&](size_t fieldStart, size_t fieldEnd, Decimal& decimal) {
            if constexpr (BackReadable) {
                if (!nearDecimal(data + fieldEnd, fieldEnd - fieldStart, decimal))
                    ReadField(text, data + fieldEnd - 16, fieldStart, fieldEnd, decimal);
            } else {
                ReadField(text, readable, fieldStart, fieldEnd, decimal);
            }
        };
        size_t count = 0;
        bool inField = false;
        size_t start = 0;
        for (size_t base = 0; base <= size && count < limit; base += 64) {
            uint64_t blanks = ~uint64_t{0};
            if (base + 64 <= size) {
                blanks = blanksOf64(data + base);
            } else if (readableEnd - (data + base) >= 64) {
                // The bits past the end are set, as if blanks followed the text.
                blanks = blanksOf64(data + base) | (~uint64_t{0} << (size - base));
            } else {
                for (size_t bit = 0; base + bit < size; ++bit) {
                    const char c = text[base + bit];
                    if (c != ' ' && !(lineBreaksAreBlanks && (c == '\r' || c == '\n')))
                        blanks &= ~(uint64_t{1} << bit);
                }
            }
            // The first byte of every field and the first blank after it, which alternate: a
            // field a word begins in ends at its first edge.
            const uint64_t others = ~blanks;
            const uint64_t before = (others << 1) | (inField ? 1 : 0);
            uint64_t edges = (others & ~before) | (blanks & before);
            if (edges == 0)
                continue;
            if (inField) {
                readField(start, base + static_cast<size_t>(__builtin_ctzll(edges)), decimals[count++]);
                edges &= edges - 1;
                inField = false;
            }
            // Pairs of a field's first byte and the blank after it (the mask is not empty where
            // its lowest bit is asked for), by their places in the block.
            while ((edges & (edges - 1)) != 0) {
                const size_t fieldStart = base + static_cast<size_t>(__builtin_ctzll(edges));
                edges &= edges - 1;
                const size_t fieldEnd = base + static_cast<size_t>(__builtin_ctzll(edges));
                edges &= edges - 1;
                readField(fieldStart, fieldEnd, decimals[count++]);
            }
            if (edges != 0) {
                start = base + static_cast<size_t>(__builtin_ctzll(edges));
                inField = true;
            }
        }
        return std::min(count, limit);
    }

    // `FieldNumber` of the field from start to end of the text; out of the loops, which take
    // most fields another way.
    [[gnu::noinline]] void ReadField(std::string_view text, const char* readable, size_t start, size_t end,
                                     Decimal& decimal) {
        const double value = FieldNumber(text, readable, start, end);
        std::memcpy(&decimal.bits, &value, 8);
        decimal.divisor = 0;
        m_anyReadGenerally = true;
    }

    // The field of `length` (1 or more) bytes before `fieldEnd`, whose last sixteen bytes may be
    // read, when it is a plain decimal of at most fifteen bytes with a digit before any point (what
    // `PlainDecimalDigits` takes, whose other fields give the same value the general way): its
    // digits; false, `decimal` as it was, for any other field.
    static bool ReadNearDecimal(const char* fieldEnd, size_t length, Decimal& decimal) {
#if defined(__SSE2__)
        if (length - 1 >= 15)
            return false;
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(fieldEnd - 16));
        const __m128i values = _mm_sub_epi8(bytes, _mm_set1_epi8('0'));
        const __m128i digitBytes = _mm_cmpeq_epi8(_mm_min_epu8(values, _mm_set1_epi8(9)), values);
        const auto digitBits = static_cast<unsigned>(_mm_movemask_epi8(digitBytes));
        const auto pointBits =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('.'))));
        // The field's bytes, the first of them, and the sign's among them.
        const auto shift = static_cast<unsigned>(16 - length);
        const unsigned first = 1u << shift;
        const unsigned fieldBits = 0x10000u - first;
        const unsigned negative = fieldEnd[-static_cast<ptrdiff_t>(length)] == '-' ? 1 : 0;
        const unsigned point = fieldBits & pointBits;
        // Digits but the sign and one point, and a digit after the sign: one before any point.
        if (((fieldBits & ~(digitBits | pointBits | (negative << shift))) | (point & (point - 1))) != 0 ||
            (digitBits & (first << negative)) == 0)
            return false;
        // The digits of the field alone, those before the point moved up by one byte, over it.
        const auto place = static_cast<unsigned>(__builtin_ctz(point | 0x10000u));
        const __m128i upTo = _mm_load_si128(reinterpret_cast<const __m128i*>(kByteMasks.upTo[place]));
        __m128i digits =
            _mm_and_si128(_mm_and_si128(values, digitBytes),
                          _mm_load_si128(reinterpret_cast<const __m128i*>(kByteMasks.last[length])));
        digits = _mm_or_si128(_mm_and_si128(_mm_slli_si128(digits, 1), upTo), _mm_andnot_si128(upTo, digits));
        _mm_store_si128(reinterpret_cast<__m128i*>(decimal.digits), digits);
        decimal.divisor = kPowersByPointPlace[place];
        decimal.bits = kSignBit * negative;
        return true;
#else
        (void)fieldEnd, (void)length, (void)decimal;
        return false;
#endif
    }

    static uint64_t BlanksOf64(const char* bytes, bool lineBreaksAreBlanks) {
        uint64_t mask = 0;
#if defined(__SSE2__)
        const __m128i blank = _mm_set1_epi8(' ');
        // Without line breaks as blanks, both compare with a blank again.
        const __m128i carriageReturn = _mm_set1_epi8(lineBreaksAreBlanks ? '\r' : ' ');
        const __m128i lineFeed = _mm_set1_epi8(lineBreaksAreBlanks ? '\n' : ' ');
        for (int part = 0; part < 4; ++part) {
            const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * part));
            const __m128i blanks =
                _mm_or_si128(_mm_cmpeq_epi8(chunk, blank), _mm_or_si128(_mm_cmpeq_epi8(chunk, carriageReturn),
                                                                        _mm_cmpeq_epi8(chunk, lineFeed)));
            mask |= static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(blanks))) << (16 * part);
        }
#else
        for (int bit = 0; bit < 64; ++bit) {
            const char c = bytes[bit];
            mask |= static_cast<uint64_t>(c == ' ' || (lineBreaksAreBlanks && (c == '\r' || c == '\n')))
                    << bit;
        }
#endif
        return mask;
    }

    const bool m_wide;
    std::vector<Decimal> m_decimals;
    size_t m_count = 0;
    // Whether a field of the last text read was read the general way.
    bool m_anyReadGenerally = false;
};

} // namespace AttText
