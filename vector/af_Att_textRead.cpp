// SPDX-License-Identifier: GPL-3.0-or-later
// The text form of attribute trees: the reader, one pass over the file read in parts (the
// writer is in af_Att_text.cpp).
#include "vector/af_Att.h"

#include "base/NumberFormat.h"
#include "base/aError.h"
#include "base/nOS.h"
#include "platform/FileSystem.h"
#include "platform/TextCodec.h"
#include "vector/af_Att_textLists.h"

#include <QString>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

using AttText::LayoutOf;

constexpr std::string_view kRootElement = "Kartolo";

// ---- escapes

// The entity or character reference that starts at the position: its character(s) and its
// length; nothing when none does (a bare "&" of an older file stays as it is).
std::optional<std::pair<std::string, size_t>> ReferenceAt(std::string_view text, size_t at) {
    static constexpr std::pair<std::string_view, char> kEntities[] = {
        {"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&quot;", '"'}, {"&apos;", '\''}};
    const std::string_view rest = text.substr(at);
    for (const auto& [entity, character] : kEntities) {
        if (rest.starts_with(entity))
            return std::make_pair(std::string(1, character), entity.size());
    }
    if (!rest.starts_with("&#"))
        return std::nullopt;
    const bool hex = rest.size() > 2 && (rest[2] == 'x' || rest[2] == 'X');
    const size_t digitsStart = hex ? 3 : 2;
    const size_t semicolon = rest.find(';', digitsStart);
    if (semicolon == std::string_view::npos || semicolon == digitsStart || semicolon > digitsStart + 8)
        return std::nullopt;
    uint32_t code = 0;
    const auto [end, fault] =
        std::from_chars(rest.data() + digitsStart, rest.data() + semicolon, code, hex ? 16 : 10);
    if (fault != std::errc() || end != rest.data() + semicolon || code > 0x10FFFF ||
        (code >= 0xD800 && code <= 0xDFFF))
        return std::nullopt;
    std::string character;
    platform::AppendUtf8(character, static_cast<char32_t>(code));
    return std::make_pair(character, semicolon + 1);
}

std::string UnescapedText(const std::string& text) {
    if (text.find('&') == std::string::npos)
        return text;
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const auto reference = text[i] == '&' ? ReferenceAt(text, i) : std::nullopt;
        if (reference) {
            out += reference->first;
            i += reference->second - 1;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string BytesOfHex(std::string_view text) {
    std::string bytes;
    int high = -1;
    for (const char c : text) {
        const int digit = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                                 : -1;
        if (digit < 0)
            continue;
        if (high < 0) {
            high = digit;
        } else {
            bytes += static_cast<char>(high << 4 | digit);
            high = -1;
        }
    }
    return bytes;
}

// ---- numbers and dates

// Digits with an optional sign and an optional point and fraction: what most numbers of a
// document look like, read without the general parser's copies.
bool IsPlainDecimal(std::string_view text) {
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

uint64_t LoadEight(const char* p) {
    uint64_t bytes = 0;
    std::memcpy(&bytes, p, 8);
    return bytes;
}

// Appends the decimal digits from p on to the whole number and gives the position after them.
const char* AppendDigits(const char* p, const char* end, uint64_t& whole) {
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

size_t ShortDecimalAt(std::string_view text, size_t at, double& value) {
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
double TextNumber(std::string_view written) {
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
int32_t WholeOf(double value) {
    const double rounded = std::nearbyint(value);
    if (!(rounded >= std::numeric_limits<int32_t>::min() && rounded <= std::numeric_limits<int32_t>::max()))
        return 0;
    return static_cast<int32_t>(rounded);
}

int32_t TextWhole(std::string_view text) {
    return WholeOf(TextNumber(text));
}

// `TextNumber` of the field from start to end of the text. A plain decimal of fewer than eight
// digits before and after the point, with sixteen bytes to read, is read at once.
double NumberBetween(std::string_view text, size_t start, size_t end) {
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
class NumberFields {
public:
    // Reads the first fields of the text, `limit` at most, whose bytes from `readable` to
    // `readableEnd` may be read (the text lies between them); the number read.
    size_t Read(std::string_view text, const char* readable, const char* readableEnd,
                bool lineBreaksAreBlanks, size_t limit) {
        // Every field but the last has a blank after it; a block of sixty-four bytes holds at
        // most thirty-two fields, which the last block may read past the limit.
        const size_t most = std::min(limit, text.size() / 2 + 1);
        if (m_decimals.size() < most + kFieldsPerBlock)
            m_decimals.resize(most + kFieldsPerBlock);
        Decimal* const decimals = m_decimals.data();
        const char* const data = text.data();
        const size_t size = text.size();
        // The sixteen bytes that end at any field's end may be read.
        const bool backReadable = data - readable >= 15;
        size_t count = 0;
        bool inField = false;
        size_t start = 0;
        m_anyReadGenerally = false;
        for (size_t base = 0; base <= size && count < limit; base += 64) {
            uint64_t blanks = ~uint64_t{0};
            if (base + 64 <= size) {
                blanks = BlanksOf64(data + base, lineBreaksAreBlanks);
            } else if (readableEnd - (data + base) >= 64) {
                // The bits past the end are set, as if blanks followed the text.
                blanks = BlanksOf64(data + base, lineBreaksAreBlanks) | (~uint64_t{0} << (size - base));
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
                const size_t end = base + static_cast<size_t>(__builtin_ctzll(edges));
                if (backReadable)
                    ReadNearField(text, start, end, decimals[count++]);
                else
                    ReadField(text, readable, start, end, decimals[count++]);
                edges &= edges - 1;
                inField = false;
            }
            // Pairs of a field's first byte and the blank after it (the mask is not empty where
            // its lowest bit is asked for), by their places in the block.
            if (backReadable) {
                const char* const block = data + base;
                while ((edges & (edges - 1)) != 0) {
                    const auto fieldStart = static_cast<unsigned>(__builtin_ctzll(edges));
                    edges &= edges - 1;
                    const auto fieldEnd = static_cast<unsigned>(__builtin_ctzll(edges));
                    edges &= edges - 1;
                    if (!ReadNearDecimal(block + fieldEnd, fieldEnd - fieldStart, decimals[count]))
                        ReadField(text, block + fieldEnd - 16, base + fieldStart, base + fieldEnd,
                                  decimals[count]);
                    ++count;
                }
            } else {
                while ((edges & (edges - 1)) != 0) {
                    const size_t fieldStart = base + static_cast<size_t>(__builtin_ctzll(edges));
                    edges &= edges - 1;
                    const size_t fieldEnd = base + static_cast<size_t>(__builtin_ctzll(edges));
                    edges &= edges - 1;
                    ReadField(text, readable, fieldStart, fieldEnd, decimals[count++]);
                }
            }
            if (edges != 0) {
                start = base + static_cast<size_t>(__builtin_ctzll(edges));
                inField = true;
            }
        }
        m_count = std::min(count, limit);
        return m_count;
    }

    // Writes `numbers` numbers (doubles, or 32-bit integers when told) to `out`: those read, then
    // for the missing ones the value of an empty field.
    void Write(int64_t numbers, bool integers, uint8_t* out) const {
        const size_t width = integers ? 4 : 8;
        const auto present = static_cast<size_t>(std::min<uint64_t>(static_cast<uint64_t>(numbers), m_count));
        const Decimal* const decimals = m_decimals.data();
        size_t i = 0;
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

    // `FieldNumber` of the field from start to end of the text; out of the loops, which take
    // most fields another way.
    [[gnu::noinline]] void ReadField(std::string_view text, const char* readable, size_t start, size_t end,
                                     Decimal& decimal) {
        const double value = FieldNumber(text, readable, start, end);
        std::memcpy(&decimal.bits, &value, 8);
        decimal.divisor = 0;
        m_anyReadGenerally = true;
    }

    // `ReadField` of a field whose last sixteen bytes may be read.
    void ReadNearField(std::string_view text, size_t start, size_t end, Decimal& decimal) {
        if (!ReadNearDecimal(text.data() + end, end - start, decimal))
            ReadField(text, text.data() + end - 16, start, end, decimal);
    }

    // The field of `length` (1 or more) bytes before `fieldEnd`, whose last sixteen bytes may be
    // read, when it is a plain decimal of at most fifteen digits with one before any point (what
    // `PlainDecimalDigits` takes): its digits; false, `decimal` as it was, for any other field.
    static bool ReadNearDecimal(const char* fieldEnd, size_t length, Decimal& decimal) {
#if defined(__SSE2__)
        if (length > 16)
            return false;
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(fieldEnd - 16));
        const __m128i values = _mm_sub_epi8(bytes, _mm_set1_epi8('0'));
        const auto digitBits = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(values, _mm_set1_epi8(9)), values)));
        const auto pointBits =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('.'))));
        // The field's bytes but a leading sign; those of them that are no digit must be one
        // point, with a digit before it.
        const unsigned fieldBits = 0x10000u - (0x10000u >> length);
        const unsigned negative = fieldEnd[-static_cast<ptrdiff_t>(length)] == '-' ? 1 : 0;
        const unsigned numberBits = fieldBits & (fieldBits << negative);
        const unsigned point = numberBits & ~digitBits;
        const size_t digitCount = length - negative - (point != 0 ? 1 : 0);
        if (((point & (point - 1)) | (point & ~pointBits)) != 0 || (numberBits & (point - 1)) == 0 ||
            digitCount > 15)
            return false;
        // The digits before the point move up by one byte, over it.
        const auto place = static_cast<unsigned>(__builtin_ctz(point | 0x10000u));
        const __m128i upTo = _mm_load_si128(reinterpret_cast<const __m128i*>(kByteMasks.upTo[place]));
        __m128i digits =
            _mm_or_si128(_mm_and_si128(_mm_slli_si128(values, 1), upTo), _mm_andnot_si128(upTo, values));
        digits = _mm_and_si128(digits,
                               _mm_load_si128(reinterpret_cast<const __m128i*>(kByteMasks.last[digitCount])));
        _mm_store_si128(reinterpret_cast<__m128i*>(decimal.digits), digits);
        decimal.divisor = kPowersByPointPlace[place];
        decimal.bits = negative != 0 ? kSignBit : 0;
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

    std::vector<Decimal> m_decimals;
    size_t m_count = 0;
    // Whether a field of the last text read was read the general way.
    bool m_anyReadGenerally = false;
};

// "d/m/yyyy h:n:s": day and month at "/", the year up to the first blank, the time at ":";
// a missing field counts 0.
bool TextDateTime(std::string text, TDateTime& value) {
    std::string day, month, year, hour, minute, second;
    nOS::Tos::SplitField(text, '/', day);
    nOS::Tos::SplitField(text, '/', month);
    nOS::Tos::SplitField(text, ' ', year);
    nOS::Tos::SplitField(text, ':', hour);
    nOS::Tos::SplitField(text, ':', minute);
    nOS::Tos::SplitField(text, ':', second);
    TDateTime date = 0, time = 0;
    if (!TryEncodeDate(TextWhole(year), TextWhole(month), TextWhole(day), date) ||
        !TryEncodeTime(TextWhole(hour), TextWhole(minute), TextWhole(second), 0, time))
        return false;
    value = date + time;
    return true;
}

std::string DoubleBytes(double value) {
    std::string bytes(8, '\0');
    platform::WriteF64LE(reinterpret_cast<uint8_t*>(bytes.data()), value);
    return bytes;
}

// "h:n:s" as a fraction of a day.
bool TextTime(std::string text, TDateTime& value) {
    std::string hour, minute, second;
    nOS::Tos::SplitField(text, ':', hour);
    nOS::Tos::SplitField(text, ':', minute);
    nOS::Tos::SplitField(text, ':', second);
    return TryEncodeTime(TextWhole(hour), TextWhole(minute), TextWhole(second), 0, value);
}

// Every "||" (how older files wrote a CR LF) back to CR LF.
std::string WithLineBreaks(std::string text) {
    for (size_t at = text.find("||"); at != std::string::npos; at = text.find("||", at + 2))
        text.replace(at, 2, "\r\n");
    return text;
}

// ---- names

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// The node name of an element name, as `ElementName` made it (and as older files have it: "_"
// for a blank, "__" in front of a leading digit).
std::string NameOfElement(const std::string& element) {
    const std::string_view text = std::string_view(element).substr(element.compare(0, 2, "__") == 0 ? 2 : 0);
    std::u16string units;
    std::string name;
    const auto flushUnits = [&] {
        if (!units.empty())
            name += QString::fromStdU16String(units).toStdString();
        units.clear();
    };
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '_' && i + 6 < text.size() && text[i + 1] == 'x' && IsHexDigit(text[i + 2]) &&
            IsHexDigit(text[i + 3]) && IsHexDigit(text[i + 4]) && IsHexDigit(text[i + 5]) &&
            text[i + 6] == '_') {
            units += static_cast<char16_t>(std::stoul(std::string(text.substr(i + 2, 4)), nullptr, 16));
            i += 6;
            continue;
        }
        flushUnits();
        name += text[i] == '_' ? ' ' : text[i];
    }
    flushUnits();
    return name;
}

// ---- reading

// The position of the first byte from `at` on that is one of the two, or `size`; sixteen bytes
// at a time where the bytes up to `readableEnd` allow.
inline size_t FindEither(const char* data, size_t at, size_t size, const char* readableEnd, char first,
                         char second) {
#if defined(__SSE2__)
    for (; at < size && readableEnd - (data + at) >= 16; at += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
        const auto found = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(
            _mm_cmpeq_epi8(bytes, _mm_set1_epi8(first)), _mm_cmpeq_epi8(bytes, _mm_set1_epi8(second)))));
        if (found != 0)
            return std::min(size, at + static_cast<size_t>(__builtin_ctz(found)));
    }
#else
    (void)readableEnd;
#endif
    while (at < size && data[at] != first && data[at] != second)
        ++at;
    return std::min(at, size);
}

// The attributes of a tag after its name, in order, to `take` (key, value): key=value pairs at
// blanks; a value in double quotes keeps its blanks. The bytes up to `readableEnd` may be read.
template <typename Take> void ForEachAttribute(std::string_view text, const char* readableEnd, Take take) {
    const char* const data = text.data();
    const size_t size = text.size();
    size_t at = 0;
    std::string unescaped;
    while (at < size) {
        while (at < size && data[at] == ' ')
            ++at;
        if (at >= size)
            break;
        const size_t keyStart = at;
        at = FindEither(data, at, size, readableEnd, ' ', '=');
        const std::string_view key(data + keyStart, at - keyStart);
        std::string_view value;
        // Whether the value may hold a reference: only when its end was not found before an "&".
        bool mayHoldReference = false;
        if (at < size && data[at] == '=') {
            ++at;
            const bool quoted = at < size && data[at] == '"';
            const size_t valueStart = quoted ? at + 1 : at;
            size_t valueEnd = FindEither(data, valueStart, size, readableEnd, quoted ? '"' : ' ', '&');
            if (valueEnd < size && data[valueEnd] == '&') {
                mayHoldReference = true;
                while (valueEnd < size && data[valueEnd] != (quoted ? '"' : ' '))
                    ++valueEnd;
            }
            value = std::string_view(data + valueStart, valueEnd - valueStart);
            // Past the closing quote (or past the end, where none closes the value).
            at = quoted ? valueEnd + 1 : valueEnd;
        }
        if (mayHoldReference && value.find('&') != std::string_view::npos) {
            unescaped = UnescapedText(std::string(value));
            value = unescaped;
        }
        take(key, value);
    }
}

int32_t TypeOfWord(std::string_view word, int32_t current) {
    // The words by their length, so that a word is compared with few.
    switch (word.size()) {
    case 2:
        if (word == "xy")
            return AttType::XyList;
        break;
    case 3:
        if (word == "xyz")
            return AttType::XyzList;
        break;
    case 4:
        if (word == "word")
            return AttType::Word;
        if (word == "date")
            return AttType::Date;
        if (word == "time")
            return AttType::Time;
        break;
    case 5:
        if (word == "bytes")
            return AttType::Bytes;
        break;
    case 6:
        if (word == "double")
            return AttType::Double;
        if (word == "string")
            return AttType::Text;
        if (word == "branch")
            return AttType::Branch;
        break;
    case 7:
        if (word == "integer")
            return AttType::Integer;
        if (word == "boolean")
            return AttType::Boolean;
        break;
    case 8:
        if (word == "datetime")
            return AttType::DateTime;
        if (word == "longtext")
            return AttType::LongText;
        break;
    case 10:
        if (word == "widestring")
            return AttType::WideText;
        break;
    default:
        break;
    }
    // Any other type code is written as its number.
    int32_t code = 0;
    const auto [end, fault] = std::from_chars(word.data(), word.data() + word.size(), code);
    if (fault == std::errc() && end == word.data() + word.size() && code > 0)
        return code;
    return current;
}

class ReadFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Bytes that end a run of characters which change no state of the scanner, one table per
// place: in text (and in a closing tag), in an opening tag outside quotes, and inside quotes.
struct RunStops {
    bool inText[256] = {};
    bool inTag[256] = {};
    bool inQuotes[256] = {};
    constexpr RunStops() {
        for (const unsigned char c : {'<', '>', '\r', '\n'})
            inText[c] = inTag[c] = inQuotes[c] = true;
        inTag['"'] = inQuotes['"'] = true;
        inTag['/'] = true;
    }
};
constexpr RunStops kRunStops;

// The position of the first run stop of text ("<", ">", CR or LF) from the position on, or the
// end of the text. Values, most of a document, are passed sixteen bytes at a time.
size_t NextTextStop(std::string_view text, size_t at) {
#if defined(__SSE2__)
    const __m128i less = _mm_set1_epi8('<'), greater = _mm_set1_epi8('>');
    const __m128i carriageReturn = _mm_set1_epi8('\r'), lineFeed = _mm_set1_epi8('\n');
    for (; at + 16 <= text.size(); at += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
        const __m128i stops = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(bytes, less), _mm_cmpeq_epi8(bytes, greater)),
            _mm_or_si128(_mm_cmpeq_epi8(bytes, carriageReturn), _mm_cmpeq_epi8(bytes, lineFeed)));
        if (const int mask = _mm_movemask_epi8(stops); mask != 0)
            return at + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
    }
#endif
    while (at < text.size() && !kRunStops.inText[static_cast<unsigned char>(text[at])])
        ++at;
    return at;
}

// The position of the first "<", ">" or "&" from the position on, or the end of the text.
size_t NextListStop(std::string_view text, size_t at) {
#if defined(__SSE2__)
    // "<" and ">" differ only in the bit of 2: a byte with that bit set equals ">" for either.
    const __m128i bitOfTwo = _mm_set1_epi8(2), greater = _mm_set1_epi8('>'), ampersand = _mm_set1_epi8('&');
    const auto stopsAt = [&](size_t from) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + from));
        return _mm_or_si128(_mm_cmpeq_epi8(_mm_or_si128(bytes, bitOfTwo), greater),
                            _mm_cmpeq_epi8(bytes, ampersand));
    };
    // A list runs long: sixty-four bytes are tested at once, and the sixteen that hold the stop
    // are found by the loop after.
    for (; at + 64 <= text.size(); at += 64) {
        const __m128i stops = _mm_or_si128(_mm_or_si128(stopsAt(at), stopsAt(at + 16)),
                                           _mm_or_si128(stopsAt(at + 32), stopsAt(at + 48)));
        if (_mm_movemask_epi8(stops) != 0)
            break;
    }
    for (; at + 16 <= text.size(); at += 16) {
        if (const int mask = _mm_movemask_epi8(stopsAt(at)); mask != 0)
            return at + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
    }
#endif
    while (at < text.size() && text[at] != '<' && text[at] != '>' && text[at] != '&')
        ++at;
    return at;
}

// The position of the first byte from the position on that ends an opening tag's quick way:
// "<", ">", "/", CR or LF; or the end of the text. `oddQuotes`: whether an odd number of double
// quotes stands before it.
size_t NextTagStop(std::string_view text, size_t at, bool& oddQuotes) {
    oddQuotes = false;
#if defined(__SSE2__)
    const __m128i less = _mm_set1_epi8('<'), greater = _mm_set1_epi8('>'), slash = _mm_set1_epi8('/');
    const __m128i carriageReturn = _mm_set1_epi8('\r'), lineFeed = _mm_set1_epi8('\n');
    const __m128i quote = _mm_set1_epi8('"');
    for (; at + 16 <= text.size(); at += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
        const __m128i stops = _mm_or_si128(
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, less), _mm_cmpeq_epi8(bytes, greater)),
                         _mm_cmpeq_epi8(bytes, slash)),
            _mm_or_si128(_mm_cmpeq_epi8(bytes, carriageReturn), _mm_cmpeq_epi8(bytes, lineFeed)));
        auto quotes = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, quote)));
        if (const auto mask = static_cast<unsigned>(_mm_movemask_epi8(stops)); mask != 0) {
            const int stop = std::countr_zero(mask);
            quotes &= (1u << stop) - 1;
            oddQuotes ^= __builtin_parity(quotes) != 0;
            return at + static_cast<size_t>(stop);
        }
        oddQuotes ^= __builtin_parity(quotes) != 0;
    }
#endif
    for (; at < text.size() && !(kRunStops.inTag[static_cast<unsigned char>(text[at])] && text[at] != '"');
         ++at)
        oddQuotes ^= text[at] == '"';
    return at;
}

// Whether the element name stands for its node name as it is (`NameOfElement` changes nothing).
bool IsPlainElementName(std::string_view element) {
    return std::none_of(element.begin(), element.end(), [](char c) { return c == '_' || c == '&'; });
}

// The node name of an element name, as `NameOfElement` gives it, without its work for the names
// that need none.
void AssignNodeName(std::string& name, std::string_view element) {
    if (IsPlainElementName(element))
        name = std::string(element);
    else
        name = NameOfElement(UnescapedText(std::string(element)));
}

// Whether a text value stands as it is in the value bytes of a text node: ASCII (the same in
// Windows-1252) without references or the "|" of an older line break. `readable`: where the bytes
// that may be read before the text begin; a text of up to sixteen bytes is then checked in the one
// load that ends with it.
bool IsPlainAsciiText(std::string_view text, const char* readable = nullptr) {
    size_t at = 0;
#if defined(__SSE2__)
    const auto others = [](__m128i bytes) {
        // A byte of 0x80 or more has its sign bit set.
        const __m128i marks = _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('&')),
                                           _mm_cmpeq_epi8(bytes, _mm_set1_epi8('|')));
        return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(bytes, marks)));
    };
    const char* const end = text.data() + text.size();
    if (readable != nullptr && text.size() <= 16 && end - readable >= 16)
        return (others(_mm_loadu_si128(reinterpret_cast<const __m128i*>(end - 16))) >> (16 - text.size())) ==
               0;
    for (; at + 16 <= text.size(); at += 16) {
        if (others(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at))) != 0)
            return false;
    }
#else
    (void)readable;
#endif
    return std::all_of(text.begin() + static_cast<ptrdiff_t>(at), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80 && c != '&' && c != '|'; });
}

// `TextWhole` of a text of one to nine digits, which is their number; false for any other.
bool PlainWhole(std::string_view text, int32_t& whole) {
    if (text.empty() || text.size() > 9)
        return false;
    int32_t number = 0;
    for (const char c : text) {
        const unsigned digit = static_cast<unsigned char>(c) - unsigned{'0'};
        if (digit > 9)
            return false;
        number = number * 10 + static_cast<int32_t>(digit);
    }
    whole = number;
    return true;
}

} // namespace

// One pass over the text, which may come in parts. Elements become nodes below the given root;
// the root element "Kartolo" makes no node. Every line ends with a line break whatever ended it
// (CR LF, CR or LF, or the end of the text); indentation at the start of a line is dropped and a
// line break inside a value becomes one blank.
class TattTextScanner {
public:
    TattTextScanner(Tatt& root, const std::string& fileName)
        : m_root(root), m_current(&root), m_fileName(fileName) {}

    // Scans the next part of the text, which goes on where the last part ended (a part may end
    // anywhere, even between the CR and the LF of a line break). False once reading has
    // stopped at a fault.
    bool Feed(std::string_view text);
    // The end of the text: the last line ends as if a line break followed it. False when
    // reading stopped at a fault; the message is in `error`, or in `failureToShow` for a fault
    // the user is to be shown.
    bool Finish();
    std::string error;
    std::string failureToShow;

private:
    void Append(char c);
    void Append(std::string_view run);
    // A line break; `afterFirst` when anything came before it, `before` the character before it.
    void LineBreak(bool afterFirst, char before);
    // The quick ways of the commonest shapes: a whole opening or closing tag, and a value that
    // ends at the next tag, all within the part. Each gives the position after what it took,
    // or npos when the character-by-character way must take the text (for a shape it does not
    // know, or one that runs past the part); each leaves the scanner as that way would.
    size_t QuickTag(std::string_view text, size_t at);
    size_t QuickValue(std::string_view text, size_t at);
    // The value of a list element that was just opened, read where it stands in the part.
    size_t QuickList(std::string_view text, size_t at);
    // `readableEnd`: how far past the tag bytes may be read.
    void OpenElement(std::string_view tag, const char* readableEnd);
    // The parts of opening an element: the node, then each attribute.
    void StartElement(std::string_view element, bool plainName);
    void TakeAttribute(std::string_view key, std::string_view value);
    void CloseElement();
    void TakeValue();
    // `readable`: where the bytes that may be read before the value begin.
    void SetValue(Tatt& node, std::string_view written, int64_t count, const char* readable);

    Tatt& m_root;
    Tatt* m_current;
    const std::string& m_fileName;
    // Item counts of the open elements, innermost last, and whether each named its type.
    struct OpenElementState {
        int64_t count;
        bool typed;
    };
    std::vector<OpenElementState> m_open;
    // The numbers of the list being read, kept for the next.
    NumberFields m_numbers;
    std::string m_tag;
    std::string m_data;
    bool m_inTag = false;
    bool m_inClosingTag = false;
    bool m_inQuotes = false;
    bool m_atLineStart = true;
    // The data ends with the blank of a line break, not with one of the text's own.
    bool m_dataEndsWithBreak = false;
    bool m_failed = false;
    // Across parts: the character before the next one (a line break counting as its LF),
    // whether any text came before, its last character, and whether the last part ended with
    // a CR whose LF may begin the next.
    char m_before = '\0';
    bool m_anyText = false;
    char m_last = '\0';
    bool m_afterCarriageReturn = false;
};

void TattTextScanner::Append(char c) {
    if (m_inTag || m_inClosingTag) {
        m_tag += c;
    } else {
        m_data += c;
        m_dataEndsWithBreak = false;
    }
}

void TattTextScanner::Append(std::string_view run) {
    if (m_inTag || m_inClosingTag) {
        m_tag.append(run);
    } else {
        m_data.append(run);
        m_dataEndsWithBreak = false;
    }
}

void TattTextScanner::LineBreak(bool afterFirst, char before) {
    // A break right after a tag adds nothing; any other becomes a blank of the tag or the data.
    if (afterFirst && before != '>') {
        Append(' ');
        if (!m_inTag && !m_inClosingTag)
            m_dataEndsWithBreak = true;
    }
    m_atLineStart = true;
}

size_t TattTextScanner::QuickTag(std::string_view text, size_t at) {
    // Only from outside any tag, where a "<" opens one with nothing gathered for a tag.
    if (m_inTag || m_inClosingTag || m_inQuotes || !m_tag.empty() || at + 1 >= text.size())
        return std::string_view::npos;
    if (text[at + 1] == '/') {
        // A closing tag: its name plays no part, only whether anything but blanks stands in it.
        const size_t close = NextTextStop(text, at + 2);
        if (close >= text.size() || text[close] != '>')
            return std::string_view::npos;
        if (!m_data.empty())
            TakeValue();
        if (m_failed)
            return close + 1;
        const std::string_view name = text.substr(at + 2, close - at - 2);
        if (name.find_first_not_of(' ') != std::string_view::npos)
            m_atLineStart = false;
        CloseElement();
        m_data.clear();
        return close + 1;
    }
    // An opening tag without "/" that begins with a name and leaves no quote open: the slow way
    // gathers it as it stands.
    bool oddQuotes = false;
    const size_t close = NextTagStop(text, at + 1, oddQuotes);
    if (close >= text.size() || text[close] != '>')
        return std::string_view::npos;
    const std::string_view tag = text.substr(at + 1, close - at - 1);
    if (tag.empty() || tag[0] == ' ' || tag[0] == '"' || oddQuotes)
        return std::string_view::npos;
    if (!m_data.empty())
        TakeValue();
    if (m_failed)
        return close + 1;
    m_atLineStart = false;
    if (tag == kRootElement)
        return close + 1;
    const Tatt* parent = m_current;
    OpenElement(tag, text.data() + text.size());
    if (m_failed || m_current == parent || LayoutOf(m_current->type) == nullptr)
        return close + 1;
    const size_t afterList = QuickList(text, close + 1);
    return afterList != std::string_view::npos ? afterList : close + 1;
}

size_t TattTextScanner::QuickList(std::string_view text, size_t at) {
    // A value that runs to the next tag within the part, with no ">" (which the slow way drops)
    // and no reference in it, holds the same fields in the file as gathered: only its line
    // breaks and blanks differ, and they all separate fields.
    const size_t end = NextListStop(text, at);
    if (end >= text.size() || text[end] != '<')
        return std::string_view::npos;
    const std::string_view value = text.substr(at, end - at);
    // Gathered, the value is at least as long as its number of fields, so a count of numbers up
    // to that is not cut by the value's length; a larger one, or no field at all (which may
    // gather to nothing), takes the slow way.
    const int64_t items = std::max<int64_t>(m_open.back().count, 0);
    const int64_t numbers = items * LayoutOf(m_current->type)->numbersPerItem;
    const size_t present = m_numbers.Read(value, text.data(), text.data() + text.size(), true,
                                          static_cast<size_t>(std::max<int64_t>(numbers, 1)));
    if (present == 0 || static_cast<int64_t>(present) < numbers)
        return std::string_view::npos;
    const bool integers = m_current->type == AttType::IntList;
    m_numbers.Write(numbers, integers,
                    m_current->ValueRoom(m_current->type, static_cast<size_t>(numbers) * (integers ? 4 : 8)));
    // As the slow way leaves it: at a line's start when a line break is the last byte but blanks.
    const size_t last = value.find_last_not_of(' ');
    m_atLineStart = value[last] == '\r' || value[last] == '\n';
    m_dataEndsWithBreak = false;
    return end;
}

size_t TattTextScanner::QuickValue(std::string_view text, size_t at) {
    // A value that stands alone before the next tag is taken as it stands, without gathering.
    if (m_inTag || m_inClosingTag || !m_data.empty())
        return std::string_view::npos;
    const size_t stop = NextTextStop(text, at + 1);
    if (stop >= text.size() || text[stop] != '<')
        return std::string_view::npos;
    m_atLineStart = false;
    m_dataEndsWithBreak = false;
    if (m_current != &m_root)
        SetValue(*m_current, text.substr(at, stop - at), m_open.back().count, text.data());
    return stop;
}

bool TattTextScanner::Feed(std::string_view text) {
    if (text.empty() || m_failed)
        return !m_failed;
    char before = m_before;
    size_t i = 0;
    if (m_afterCarriageReturn && text[0] == '\n')
        i = 1;
    m_afterCarriageReturn = false;
    while (i < text.size() && !m_failed) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            LineBreak(i > 0 || m_anyText, before);
            if (c == '\r' && i + 1 == text.size())
                m_afterCarriageReturn = true;
            i += c == '\r' && i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
            before = '\n';
            continue;
        }
        if (c == '<') {
            if (const size_t after = QuickTag(text, i); after != std::string_view::npos) {
                before = text[after - 1] == '\r' ? '\n' : text[after - 1];
                i = after;
                continue;
            }
        }
        if (c == '/' && m_inTag && !m_inQuotes) {
            if (before == '<') {
                m_inTag = false;
                m_inClosingTag = true;
            } else {
                // An empty element: opened and closed at once.
                OpenElement(m_tag, m_tag.data() + m_tag.size());
                if (!m_failed)
                    CloseElement();
                m_tag.clear();
                m_data.clear();
            }
        } else if (c == '"' && m_inTag) {
            // Kept in the tag so that a quoted attribute value keeps its blanks.
            m_inQuotes = !m_inQuotes;
            m_tag += c;
        } else if (c == '<') {
            m_inTag = true;
            if (!m_data.empty())
                TakeValue();
        } else if (c == '>') {
            if (std::string_view(m_tag) == kRootElement) {
                m_inTag = false;
                m_tag.clear();
            }
            if (m_inTag) {
                OpenElement(m_tag, m_tag.data() + m_tag.size());
                m_tag.clear();
            } else if (m_inClosingTag) {
                if (!m_data.empty())
                    TakeValue();
                CloseElement();
                m_tag.clear();
                m_data.clear();
                m_inClosingTag = false;
            }
        } else if (c == ' ') {
            if (!m_atLineStart)
                Append(c);
        } else {
            if (const size_t stop = QuickValue(text, i); stop != std::string_view::npos) {
                before = text[stop - 1];
                i = stop;
                continue;
            }
            // A run of characters that change no state goes in at once.
            size_t end = i + 1;
            if (!m_inTag) {
                end = NextTextStop(text, end);
            } else {
                const bool* stops = m_inQuotes ? kRunStops.inQuotes : kRunStops.inTag;
                while (end < text.size() && !stops[static_cast<unsigned char>(text[end])])
                    ++end;
            }
            m_atLineStart = false;
            Append(text.substr(i, end - i));
            before = text[end - 1];
            i = end;
            continue;
        }
        before = c;
        ++i;
    }
    m_before = before;
    m_anyText = true;
    m_last = text.back();
    return !m_failed;
}

bool TattTextScanner::Finish() {
    if (!m_failed && m_anyText && m_last != '\r' && m_last != '\n')
        LineBreak(true, m_before);
    return !m_failed;
}

void TattTextScanner::OpenElement(std::string_view tag, const char* readableEnd) {
    m_inTag = false;
    // The name up to the first blank of the trimmed tag, the attributes after it; whether the
    // name needs decoding is seen on the way.
    size_t begin = 0;
    size_t end = tag.size();
    while (begin < end && static_cast<unsigned char>(tag[begin]) <= ' ')
        ++begin;
    while (end > begin && static_cast<unsigned char>(tag[end - 1]) <= ' ')
        --end;
    size_t nameEnd = begin;
    bool plainName = true;
#if defined(__SSE2__)
    // A name of fewer than sixteen bytes is found in one load where the bytes are there to read.
    if (readableEnd - (tag.data() + begin) >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(tag.data() + begin));
        const auto blanks =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(' '))));
        const size_t length = end - begin;
        const size_t nameLength =
            blanks != 0 ? std::min<size_t>(static_cast<size_t>(std::countr_zero(blanks)), length) : length;
        if (nameLength < 16) {
            const auto marks = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(
                _mm_cmpeq_epi8(bytes, _mm_set1_epi8('_')), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('&')))));
            plainName = (marks & ((1u << nameLength) - 1)) == 0;
            nameEnd = begin + nameLength;
        }
    }
#else
    (void)readableEnd;
#endif
    if (nameEnd == begin) {
        for (; nameEnd < end && tag[nameEnd] != ' '; ++nameEnd) {
            if (tag[nameEnd] == '_' || tag[nameEnd] == '&')
                plainName = false;
        }
    }
    const std::string_view element(tag.data() + begin, nameEnd - begin);
    const std::string_view attributes(tag.data() + nameEnd, end - nameEnd);
    try {
        StartElement(element, plainName);
        ForEachAttribute(attributes, readableEnd,
                         [this](std::string_view key, std::string_view value) { TakeAttribute(key, value); });
    } catch (const std::exception&) {
        failureToShow = "xml read failure: " + std::string(element);
        m_failed = true;
    }
}

void TattTextScanner::StartElement(std::string_view element, bool plainName) {
    if (static_cast<int>(m_open.size()) >= kMaxAttDepth)
        throw ReadFailure("too deep");
    Tatt& node = m_current->AppendNamed(plainName ? element : std::string_view());
    m_current = &node;
    m_open.push_back({1, false});
    if (!plainName)
        AssignNodeName(node.name, element);
    node.type = AttType::Text;
}

void TattTextScanner::TakeAttribute(std::string_view key, std::string_view value) {
    Tatt& node = *m_current;
    OpenElementState& open = m_open.back();
    if (key == "type") {
        node.type = TypeOfWord(value, node.type);
        open.typed = true;
    } else if (key == "count") {
        if (int32_t whole = 0; PlainWhole(value, whole))
            open.count = whole;
        else
            open.count = TextWhole(value);
        if (node.type == AttType::Integer && open.count != 1)
            node.type = AttType::IntList;
        if (node.type == AttType::Double && open.count != 1)
            node.type = AttType::DoubleList;
    } else if (key == "id") {
        Tatt& id = node.AppendNamed("id");
        if (!IsPlainAsciiText(value))
            id.SetText(std::string(value));
        else if (!value.empty())
            std::memcpy(id.ValueRoom(AttType::Text, value.size()), value.data(), value.size());
        else
            id.ValueRoom(AttType::Text, 0);
    }
}

void TattTextScanner::CloseElement() {
    // Never above the node the file is read into, whatever closing tags the file holds.
    if (m_current == &m_root)
        return;
    // An element without a type that holds elements and no value is a branch.
    if (!m_open.back().typed && m_current->type == AttType::Text && m_current->Count() > 0 &&
        m_current->Value().Size() == 0)
        m_current->type = AttType::Branch;
    m_current = m_current->Parent();
    m_open.pop_back();
}

void TattTextScanner::TakeValue() {
    // The blank of a line break before a tag is no part of the value.
    if (m_dataEndsWithBreak && !m_data.empty())
        m_data.pop_back();
    m_dataEndsWithBreak = false;
    // Text between top-level elements belongs to no element. The value goes in as written: the
    // line breaks of older files ("||") are found before any reference is resolved.
    if (m_current != &m_root)
        SetValue(*m_current, m_data, m_open.back().count, m_data.data());
    m_data.clear();
}

void TattTextScanner::SetValue(Tatt& node, std::string_view written, int64_t count, const char* readable) {
    // The commonest values are set in place, in shapes that hold no reference: plain ASCII texts,
    // plain decimals, "yes" and "no" (which `TextIsTrue` reads as they stand).
    double number = 0;
    switch (node.type) {
    case AttType::Text:
        if (IsPlainAsciiText(written, readable)) {
            uint8_t* room = node.ValueRoom(AttType::Text, written.size());
            if (!written.empty())
                std::memcpy(room, written.data(), written.size());
            return;
        }
        break;
    case AttType::Integer:
        if (PlainFieldNumber(written, readable, 0, written.size(), number)) {
            platform::WriteI32LE(node.ValueRoom(AttType::Integer, 4), WholeOf(number));
            return;
        }
        break;
    case AttType::Word:
        if (PlainFieldNumber(written, readable, 0, written.size(), number)) {
            platform::WriteU16LE(node.ValueRoom(AttType::Word, 2), static_cast<uint16_t>(WholeOf(number)));
            return;
        }
        break;
    case AttType::Double:
        if (PlainFieldNumber(written, readable, 0, written.size(), number)) {
            StoreF64LE(node.ValueRoom(AttType::Double, 8), number);
            return;
        }
        break;
    case AttType::Boolean:
        if (written == "yes" || written == "no") {
            node.ValueRoom(AttType::Boolean, 1)[0] = written.size() == 3 ? 1 : 0;
            return;
        }
        break;
    default:
        break;
    }
    const bool plain = written.find('&') == std::string_view::npos;
    // Numbers read as `TextNumber` reads them.
    if (plain) {
        switch (node.type) {
        case AttType::Integer:
            platform::WriteI32LE(node.ValueRoom(AttType::Integer, 4),
                                 WholeOf(FieldNumber(written, readable, 0, written.size())));
            return;
        case AttType::Word:
            platform::WriteU16LE(
                node.ValueRoom(AttType::Word, 2),
                static_cast<uint16_t>(WholeOf(FieldNumber(written, readable, 0, written.size()))));
            return;
        case AttType::Double:
            StoreF64LE(node.ValueRoom(AttType::Double, 8), FieldNumber(written, readable, 0, written.size()));
            return;
        case AttType::Boolean: {
            const bool flag = nOS::Tos::TextIsTrue(nOS::Tos::TrimBlanks(std::string(written)));
            node.ValueRoom(AttType::Boolean, 1)[0] = flag ? 1 : 0;
            return;
        }
        default:
            break;
        }
    }
    if (node.type == AttType::Text || node.type == AttType::WideText || node.type == AttType::LongText) {
        const std::string text = plain && written.find("||") == std::string_view::npos
                                     ? std::string(written)
                                     : UnescapedText(WithLineBreaks(std::string(written)));
        if (node.type == AttType::LongText) {
            node.SetBytes(AttType::LongText, platform::Utf8ToWindows1252(text));
        } else if (node.type == AttType::WideText) {
            std::u16string wide = QString::fromStdString(text).toStdU16String();
            if (count < static_cast<int64_t>(wide.size()))
                wide.resize(static_cast<size_t>(std::max<int64_t>(count, 0)));
            node.SetWideText(wide);
        } else {
            node.SetText(text);
        }
        return;
    }
    // References are resolved before the value is split: only a value that holds one is copied.
    std::string unescaped;
    if (!plain)
        unescaped = UnescapedText(std::string(written));
    const std::string_view text = plain ? written : std::string_view(unescaped);
    switch (node.type) {
    case AttType::Integer:
        node.SetInteger(TextWhole(text));
        return;
    case AttType::Word:
        node.SetWord(static_cast<uint16_t>(TextWhole(text)));
        return;
    case AttType::Boolean:
        node.SetBoolean(nOS::Tos::TextIsTrue(nOS::Tos::TrimBlanks(std::string(text))));
        return;
    case AttType::Double:
        node.SetDouble(TextNumber(text));
        return;
    case AttType::Bytes:
        node.SetBytes(AttType::Bytes, BytesOfHex(text));
        return;
    case AttType::Date:
    case AttType::Time:
    case AttType::DateTime: {
        TDateTime value = 0;
        const std::string written(text);
        const bool read =
            node.type == AttType::Time ? TextTime(written, value) : TextDateTime(written, value);
        if (!read) {
            error = m_fileName + ": the element \"" + node.name + "\" holds no valid date and time (\"" +
                    nOS::Tos::TrimBlanks(written) + "\")";
            m_failed = true;
            return;
        }
        node.SetBytes(node.type, DoubleBytes(value));
        return;
    }
    case AttType::XyList:
    case AttType::XyzList:
    case AttType::IntList:
    case AttType::DoubleList: {
        // A count beyond what the text could hold is forged: it is not allowed to drive the
        // allocation. Missing numbers read 0.
        const int64_t items = std::clamp<int64_t>(count, 0, static_cast<int64_t>(text.size()) + 1);
        // Numbers stand between blanks; several blanks count as one.
        const int64_t numbers = items * LayoutOf(node.type)->numbersPerItem;
        const bool integers = node.type == AttType::IntList;
        m_numbers.Read(text, text.data(), text.data() + text.size(), false, static_cast<size_t>(numbers));
        m_numbers.Write(numbers, integers,
                        node.ValueRoom(node.type, static_cast<size_t>(numbers) * (integers ? 4 : 8)));
        return;
    }
    default:
        // A type the text form holds no value of: the value stays empty.
        return;
    }
}

namespace {

// ---- reading a file in parts

// Bytes read at a time: a part stays in the processor's cache while it is checked and scanned,
// and a document of any size needs no more memory for its text than this.
constexpr int64_t kPartBytes = 64 * 1024;
// The most bytes of a UTF-8 sequence that a part's end can cut short.
constexpr int64_t kLongestCutSequence = 3;

// An open file, read part by part; closed when it goes.
class FileReader {
public:
    explicit FileReader(const std::string& fileName)
        : m_handle(platform::OpenFileHandle(fileName, platform::OpenMode::Read)) {}
    ~FileReader() { platform::CloseHandle(m_handle); }
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;

    bool IsOpen() const { return m_handle >= 0; }
    // Back to the start; false for a file that cannot be read twice (a pipe).
    bool Rewind() {
        m_read = 0;
        return platform::SeekHandle(m_handle, 0);
    }
    // Up to `count` bytes; fewer only at the end of the file (or at a fault).
    int64_t Read(char* buffer, int64_t count) {
        const int64_t got = platform::ReadHandle(m_handle, buffer, count);
        m_read += got;
        return got;
    }
    // Once a read came short: whether it was the end of the file, every byte it holds read,
    // rather than a fault.
    bool ReadAll() const { return m_read >= platform::HandleLength(m_handle); }

private:
    int m_handle;
    int64_t m_read = 0;
};

// The length of the bytes without the start of a UTF-8 sequence that their end cuts short.
size_t WholeSequencesLength(std::string_view bytes) {
    for (size_t back = 1; back <= kLongestCutSequence && back <= bytes.size(); ++back) {
        const auto byte = static_cast<unsigned char>(bytes[bytes.size() - back]);
        if (byte < 0x80)
            return bytes.size();
        if ((byte & 0xC0) == 0x80)
            continue;
        const size_t length = (byte & 0xE0) == 0xC0   ? 2
                              : (byte & 0xF0) == 0xE0 ? 3
                              : (byte & 0xF8) == 0xF0 ? 4
                                                      : 1;
        return length > back ? bytes.size() - back : bytes.size();
    }
    return bytes.size();
}

// Whether the bytes are valid UTF-8. Runs of ASCII, nearly all of a document, are passed
// sixty-four bytes at a time; from the first other byte on the general check decides, since
// ASCII bytes are whole characters.
bool IsUtf8(std::string_view bytes) {
    size_t at = 0;
#if defined(__SSE2__)
    for (; at + 64 <= bytes.size(); at += 64) {
        const auto* block = reinterpret_cast<const __m128i*>(bytes.data() + at);
        const __m128i any =
            _mm_or_si128(_mm_or_si128(_mm_loadu_si128(block), _mm_loadu_si128(block + 1)),
                         _mm_or_si128(_mm_loadu_si128(block + 2), _mm_loadu_si128(block + 3)));
        if (_mm_movemask_epi8(any) != 0)
            break;
    }
#endif
    while (at < bytes.size() && static_cast<unsigned char>(bytes[at]) < 0x80)
        ++at;
    return platform::IsValidUtf8(bytes.substr(at));
}

enum class FileScan { Read, NotUtf8, Fault };

// Feeds the file from its start to the scanner part by part, as UTF-8, or as Windows-1252 when
// told. Parts are read (and checked) to the end even after the scanner stopped at a fault: a
// file that is no UTF-8, or one that cannot be read, is either of these whatever it holds.
FileScan ScanParts(FileReader& file, TattTextScanner& scanner, bool windows1252) {
    // A part's end that cuts a UTF-8 sequence short leaves its first bytes for the next part.
    std::string buffer(static_cast<size_t>(kPartBytes + kLongestCutSequence), '\0');
    size_t carried = 0;
    for (;;) {
        const int64_t got = file.Read(buffer.data() + carried, kPartBytes);
        const bool atEnd = got < kPartBytes;
        const std::string_view bytes(buffer.data(), carried + static_cast<size_t>(got));
        const std::string_view part = bytes.substr(0, atEnd ? bytes.size() : WholeSequencesLength(bytes));
        if (windows1252) {
            scanner.Feed(platform::Windows1252ToUtf8(part));
        } else {
            if (!IsUtf8(part))
                return FileScan::NotUtf8;
            scanner.Feed(part);
        }
        if (atEnd)
            return file.ReadAll() ? FileScan::Read : FileScan::Fault;
        carried = bytes.size() - part.size();
        std::memmove(buffer.data(), buffer.data() + part.size(), carried);
    }
}

// A file that cannot be read twice is read whole, then scanned.
FileScan ScanWhole(FileReader& file, TattTextScanner& scanner) {
    std::string bytes;
    for (;;) {
        const size_t had = bytes.size();
        bytes.resize(had + static_cast<size_t>(kPartBytes));
        const int64_t got = file.Read(bytes.data() + had, kPartBytes);
        bytes.resize(had + static_cast<size_t>(got));
        if (got < kPartBytes)
            break;
    }
    if (!file.ReadAll())
        return FileScan::Fault;
    if (IsUtf8(bytes))
        scanner.Feed(bytes);
    else
        scanner.Feed(platform::Windows1252ToUtf8(bytes));
    return FileScan::Read;
}

} // namespace

bool TattXML::ReadFile(Tatt& node, const std::string& fileName) {
    lastError.clear();
    if (!platform::StatPath(fileName).exists)
        return true;
    FileReader file(fileName);
    const int firstNew = node.Count();
    std::optional<TattTextScanner> scanner;
    scanner.emplace(node, fileName);
    FileScan outcome = FileScan::Fault;
    if (file.IsOpen())
        outcome = file.Rewind() ? ScanParts(file, *scanner, false) : ScanWhole(file, *scanner);
    if (outcome == FileScan::NotUtf8) {
        // The file is read again as Windows-1252, without what it gave as UTF-8.
        node.FreeChildrenFrom(firstNew);
        scanner.emplace(node, fileName);
        outcome = file.Rewind() ? ScanParts(file, *scanner, true) : FileScan::Fault;
    }
    if (outcome == FileScan::Fault) {
        node.FreeChildrenFrom(firstNew);
        lastError = fileName + ": the file cannot be read";
        return false;
    }
    const bool whole = scanner->Finish();
    if (!scanner->failureToShow.empty())
        ShowError(scanner->failureToShow);
    lastError = scanner->error;
    return whole;
}
