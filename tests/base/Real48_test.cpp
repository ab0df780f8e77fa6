// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/Real48.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>

namespace {

using Bytes = std::array<uint8_t, 6>;

// Checks the codec of a 6-byte real: an exponent byte, then 39 fraction bits stored low byte
// first, with the sign in the top bit of the last byte. A table fixes exact bytes for ordinary,
// halfway and limit values. Seeded values go further and are judged by two models written in the
// tests, ValueOfLayout for reading and EncodeByFraction for writing. The double path is held to
// the extended path, so that one has to be right first. The encoding helpers hand over a zeroed
// buffer and return it as an array, so results compare whole.
Bytes Encode(long double value) {
    Bytes bytes{};
    EncodeReal48(value, bytes.data());
    return bytes;
}

// The value goes in, the bytes must come out, and reading those bytes must give decoded. The two
// numbers differ when 40 significant bits cannot hold the input, as with 0.1, or when it is out of
// range.
struct CodecCase {
    const char* label;
    long double value;
    Bytes bytes;
    long double decoded; // what the bytes read back as
};

// All 40 significand bits are set under exponent byte 255. The top bit then weighs 2^(255 - 129) =
// 2^126 and the lowest 2^(126 - 39) = 2^87.
const long double Largest = std::ldexp(static_cast<long double>((1ULL << 40) - 1), 87);
// Exponent byte 1 with an empty fraction, 2^(1 - 129).
const long double Smallest = std::ldexp(1.0L, -128);

// The exponent byte is the power of two plus 129, and the leading 1 is not stored. 100 is 1.5625 x
// 2^6, so the byte is 6 + 129 = 0x87 and the fraction 0.5625 x 128 = 0x48 lands in the last byte.
// 0.1 x 2^43 ends in CC.CC in hexadecimal and rounds up to 0xCCCCCCCCCD. A row such as 1 + 2^-40 +
// 2^-60 needs a long double wider than a double.
const CodecCase Cases[] = {
    {"zero", 0.0L, {0, 0, 0, 0, 0, 0}, 0.0L},
    {"negative zero", -0.0L, {0, 0, 0, 0, 0, 0}, 0.0L},
    {"one", 1.0L, {0x81, 0, 0, 0, 0, 0}, 1.0L},
    {"minus one", -1.0L, {0x81, 0, 0, 0, 0, 0x80}, -1.0L},
    {"half", 0.5L, {0x80, 0, 0, 0, 0, 0}, 0.5L},
    {"one and a half", 1.5L, {0x81, 0, 0, 0, 0, 0x40}, 1.5L},
    {"minus two and a half", -2.5L, {0x82, 0, 0, 0, 0, 0xA0}, -2.5L},
    {"hundred", 100.0L, {0x87, 0, 0, 0, 0, 0x48}, 100.0L},
    {"a tenth rounds up",
     0.1L,
     {0x7D, 0xCD, 0xCC, 0xCC, 0xCC, 0x4C},
     std::ldexp(static_cast<long double>(0xCCCCCCCCCDULL), -43)},
    {"empty extent", 99999999.0L, {0x9B, 0x00, 0xE0, 0x1F, 0xBC, 0x3E}, 99999999.0L},
    {"a tenth of a micrometre",
     1e-7L,
     {0x69, 0xE5, 0xD5, 0x94, 0xBF, 0x56},
     std::ldexp(922337203685.0L, -63)},
    {"reset extent", 9.9e32L, {0xEE, 0xB6, 0x19, 0x3A, 0x3E, 0x43}, std::ldexp(838562617782.0L, 70)},
    {"minus the reset extent",
     -9.9e32L,
     {0xEE, 0xB6, 0x19, 0x3A, 0x3E, 0xC3},
     -std::ldexp(838562617782.0L, 70)},
    {"smallest", Smallest, {0x01, 0, 0, 0, 0, 0}, Smallest},
    {"largest", Largest, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}, Largest},
    {"minus largest", -Largest, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, -Largest},
    {"lowest mantissa bit",
     1.0L + std::ldexp(1.0L, -39),
     {0x81, 1, 0, 0, 0, 0},
     1.0L + std::ldexp(1.0L, -39)},
    {"half a unit ties to even (down)", 1.0L + std::ldexp(1.0L, -40), {0x81, 0, 0, 0, 0, 0}, 1.0L},
    {"one and a half units tie to even (up)",
     1.0L + 3 * std::ldexp(1.0L, -40),
     {0x81, 2, 0, 0, 0, 0},
     1.0L + std::ldexp(1.0L, -38)},
    {"just above half a unit rounds up",
     1.0L + std::ldexp(1.0L, -40) + std::ldexp(1.0L, -60),
     {0x81, 1, 0, 0, 0, 0},
     1.0L + std::ldexp(1.0L, -39)},
    {"rounding carries into the exponent", 2.0L - std::ldexp(1.0L, -41), {0x82, 0, 0, 0, 0, 0}, 2.0L},
    {"below the smallest becomes zero", std::ldexp(1.0L, -129), {0, 0, 0, 0, 0, 0}, 0.0L},
    {"rounds up to the smallest",
     std::ldexp(1.0L, -128) * (1 - std::ldexp(1.0L, -50)),
     {0x01, 0, 0, 0, 0, 0},
     Smallest},
    {"beyond the largest stays the largest",
     std::ldexp(1.0L, 127),
     {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F},
     Largest},
    {"minus infinity", -INFINITY, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, -Largest},
    {"not a number", NAN, {0, 0, 0, 0, 0, 0}, 0.0L},
};

TEST(Real48Codec, EncodesAndDecodesTheTable) {
    for (const CodecCase& row : Cases) {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(Encode(row.value), row.bytes);
        // The comparison is with decoded, not value, so the NaN row, written as zero, can pass.
        // Since -0 equals 0, this line does not see the sign of a zero.
        EXPECT_EQ(DecodeReal48(row.bytes.data()), row.decoded);
        // The bytes survive a read and a write unchanged.
        EXPECT_EQ(Encode(DecodeReal48(row.bytes.data())), row.bytes);
        EXPECT_EQ(Real48::FromBytes(row.bytes.data()).Bytes(), row.bytes);
    }
    EXPECT_EQ(Real48Largest(), Largest);
    EXPECT_EQ(Real48Smallest(), Smallest);
}

// The last byte, 0x9A, has the sign bit set, and the result must still be zero: an exponent byte
// of 0 overrides both sign and fraction.
TEST(Real48Codec, ZeroExponentReadsAsZeroWhateverTheOtherBytes) {
    const Bytes odd{0, 0x12, 0x34, 0x56, 0x78, 0x9A};
    EXPECT_EQ(DecodeReal48(odd.data()), 0.0L);
    Real48 kept = Real48::FromBytes(odd.data());
    Bytes written{};
    kept.ToBytes(written.data());
    EXPECT_EQ(written, odd); // carried unchanged until the value is changed
}

// The powers -128 to 126 are those of exponent bytes 1 to 255, so no value drawn is small enough
// to become zero. The fixed seed makes a failure repeatable.
TEST(Real48Codec, SeededDoublesStayWithinHalfAUnitOfTheLastPlace) {
    std::mt19937_64 random(20261215);
    std::uniform_int_distribution<int> exponent(-128, 126);
    std::uniform_int_distribution<uint64_t> mantissa(0, (1ULL << 52) - 1);
    for (int index = 0; index < 1000000; ++index) {
        const int power = exponent(random);
        double value = std::ldexp(1.0 + std::ldexp(static_cast<double>(mantissa(random)), -52), power);
        if (random() & 1)
            value = -value;
        const Bytes bytes = Encode(value);
        const long double decoded = DecodeReal48(bytes.data());
        // A unit of the last place of a value in [2^p, 2^(p+1)) is 2^(p − 39).
        const long double halfUnit = std::ldexp(1.0L, power - 40);
        ASSERT_LE(std::fabs(decoded - value), halfUnit) << "value " << value;
        ASSERT_EQ(std::signbit(decoded), std::signbit(value));
        // The decoded value already fits in 40 bits, so encoding it again has nothing to round.
        ASSERT_EQ(Encode(decoded), bytes) << "value " << value;
    }
}

Bytes EncodeDouble(double value) {
    Bytes bytes{};
    EncodeReal48Double(value, bytes.data());
    return bytes;
}

// The value the bytes stand for, worked out in extended precision from the layout.
long double ValueOfLayout(const Bytes& bytes) {
    if (bytes[0] == 0)
        return 0.0L;
    uint64_t mantissa = 0;
    // Runs from byte 5 down to byte 1, because the lowest fraction bits are stored first.
    for (int index = 4; index >= 0; --index)
        mantissa = (mantissa << 8) | bytes[1 + index];
    // Bit 39 is the sign here. It is cleared so that the unstored leading 1 can take its place
    // below.
    mantissa &= (1ULL << 39) - 1;
    // For {0x82, 0, 0, 0, 0, 0xA0} the masked fraction is 2^37. With the leading bit that makes 5
    // x 2^37, the power is 130 - 129 - 39 = -38, and the result is 2.5, made negative by the sign
    // bit.
    const long double magnitude =
        std::ldexp(static_cast<long double>(mantissa | (1ULL << 39)), int{bytes[0]} - 129 - 39);
    return (bytes[5] & 0x80) != 0 ? -magnitude : magnitude;
}

TEST(Real48Codec, DoublePathMatchesTheExtendedPathOnTheTable) {
    for (const CodecCase& row : Cases) {
        SCOPED_TRACE(row.label);
        // NaN differs from itself, so the equality check that skips a row applies to finite values
        // only. Otherwise the NaN row would be passed over.
        const auto value = static_cast<double>(row.value);
        // Rows whose value a double cannot hold test the extended path only.
        if (std::isfinite(value) && static_cast<long double>(value) != row.value)
            continue;
        EXPECT_EQ(EncodeDouble(value), Encode(value));
        EXPECT_EQ(static_cast<long double>(DecodeReal48Double(row.bytes.data())), row.decoded);
    }
}

// Powers from -140 to 135 run past both ends of the format's range, so values that become zero or
// stop at the largest are compared too.
TEST(Real48Codec, DoublePathMatchesTheExtendedPathOnSeededValues) {
    std::mt19937_64 random(20261216);
    std::uniform_int_distribution<int> exponent(-140, 135);
    std::uniform_int_distribution<uint64_t> fraction(0, (1ULL << 52) - 1);
    // The low 13 bits of a double's fraction are what the 6-byte real drops: ties, just below and
    // just above them exercise the rounding, all ones the carry into the exponent.
    const uint64_t lowBits[] = {0, 0x1000, 0x0FFF, 0x1001, 0x1FFF, 0x0001};
    for (int index = 0; index < 600000; ++index) {
        uint64_t bits = fraction(random);
        // Random bits would seldom hit an exact tie, so every third value gets one of the six
        // endings in turn.
        if (index % 3 == 0)
            bits = (bits & ~uint64_t{0x1FFF}) | lowBits[(index / 3) % 6];
        // A fraction of all ones rounds up to the next power of two.
        if (index % 1000 == 0)
            bits |= (1ULL << 52) - 1;
        double value = std::ldexp(1.0 + std::ldexp(static_cast<double>(bits), -52), exponent(random));
        if (random() & 1)
            value = -value;
        const Bytes bytes = Encode(value);
        ASSERT_EQ(EncodeDouble(value), bytes) << "value " << value;
        ASSERT_EQ(static_cast<long double>(DecodeReal48Double(bytes.data())), ValueOfLayout(bytes))
            << "value " << value;
    }
    for (const double special : {0.0, -0.0, 5e-324, -5e-324, 2.2e-308, 1e300, -1e300, double(INFINITY),
                                 -double(INFINITY), double(NAN)})
        EXPECT_EQ(EncodeDouble(special), Encode(special)) << "value " << special;
}

// The encoding worked out from the value's fraction, rounded by nearbyint (halves to even).
Bytes EncodeByFraction(long double value) {
    Bytes bytes{};
    // NaN and both zeros are six zero bytes. Returning early also keeps a zero away from the sign
    // step at the end.
    if (std::isnan(value) || value == 0)
        return bytes;
    const bool negative = std::signbit(value);
    int exponent = 0;
    uint64_t significand = (1ULL << 40) - 1;
    // An infinity has no fraction to convert: it takes the largest encoding.
    if (std::isinf(value)) {
        // The bias of 128 is added below, which brings this to exponent byte 255.
        exponent = 255 - 128;
    } else {
        // frexp gives a fraction in [0.5, 1), so its exponent is one higher than in the 1.x form
        // and the bias is 128 instead of 129. For 1.0 it gives 0.5 and 1, hence 1 + 128 = 0x81.
        const long double fraction = std::frexp(std::fabs(value), &exponent);
        significand = static_cast<uint64_t>(std::nearbyint(std::ldexp(fraction, 40)));
    }
    // Rounding can reach 2^40, which needs 41 bits. 2 - 2^-41 has the fraction 1 - 2^-42, which
    // scales to 2^40 - 0.25 and rounds to 2^40. Halving that and raising the exponent from 1 to 2
    // gives byte 0x82.
    if (significand == 1ULL << 40) {
        significand >>= 1;
        ++exponent;
    }
    // Taken after the carry, so that a value just under 2^-128 that rounds up to it is kept
    // instead of becoming zero.
    int biased = exponent + 128;
    if (biased < 1)
        return bytes;
    if (biased > 255) {
        biased = 255;
        significand = (1ULL << 40) - 1;
    }
    bytes[0] = static_cast<uint8_t>(biased);
    for (int k = 0; k < 5; ++k)
        bytes[static_cast<size_t>(1 + k)] = static_cast<uint8_t>(significand >> (8 * k));
    // The top bit of the significand is set in every value that gets here, so it carries no
    // information and its place goes to the sign.
    bytes[5] = static_cast<uint8_t>((bytes[5] & 0x7F) | (negative ? 0x80 : 0));
    return bytes;
}

// Covers inputs with more bits than a double holds, where narrowing to double on the way would
// round twice.
TEST(Real48Codec, ExtendedValuesRoundAsTheirFractionSays) {
    std::mt19937_64 random(20261218);
    std::uniform_int_distribution<int> exponent(-140, 135);
    // The low 24 bits of an extended significand are what the 6-byte real drops.
    const uint64_t lowBits[] = {0, 0x800000, 0x7FFFFF, 0x800001, 0xFFFFFF, 1};
    for (int index = 0; index < 600000; ++index) {
        // Setting bit 63 normalises the significand, so the drawn exponent is the power of its
        // leading bit.
        uint64_t bits = random() | (1ULL << 63);
        if (index % 3 == 0)
            bits = (bits & ~uint64_t{0xFFFFFF}) | lowBits[(index / 3) % 6];
        if (index % 1000 == 0)
            bits = ~uint64_t{0};
        long double value = std::ldexp(static_cast<long double>(bits), exponent(random) - 63);
        if (random() & 1)
            value = -value;
        ASSERT_EQ(Encode(value), EncodeByFraction(value)) << "value " << value;
    }
    // The powers of ten near 4000 and -4000 are beyond a double's range, so they reach the limits
    // through the extended path alone.
    for (const long double special :
         {0.0L, -0.0L, 1e-4940L, -1e-4000L, 1e4000L, -1e4000L, static_cast<long double>(INFINITY),
          -static_cast<long double>(INFINITY), static_cast<long double>(NAN)})
        EXPECT_EQ(Encode(special), EncodeByFraction(special)) << "value " << special;
}

TEST(Real48Codec, DecodesEveryExponentExactly) {
    std::mt19937_64 random(20261217);
    for (int exponentByte = 0; exponentByte < 256; ++exponentByte)
        for (int round = 0; round < 64; ++round) {
            Bytes bytes{};
            bytes[0] = static_cast<uint8_t>(exponentByte);
            for (int k = 1; k < 6; ++k)
                bytes[static_cast<size_t>(k)] = static_cast<uint8_t>(random());
            const long double expected = ValueOfLayout(bytes);
            ASSERT_EQ(static_cast<long double>(DecodeReal48Double(bytes.data())), expected);
            ASSERT_EQ(DecodeReal48(bytes.data()), expected);
            // With exponent byte 0 the random fraction reads as zero and would be written back as
            // six zero bytes, so the round trip holds for the other exponents only.
            if (exponentByte != 0) {
                ASSERT_EQ(EncodeDouble(DecodeReal48Double(bytes.data())), bytes);
            }
        }
}

// If the encoder went through a double, 1 + unit / 2 + 2^-60 would lose its last term, become a
// tie and round down to 1 instead of up to 1 + unit.
TEST(Real48Codec, HalfwayValuesRoundToEvenWhetherOrNotADoubleHoldsThem) {
    struct Row {
        long double value;
        long double expected;
    };
    const long double unit = std::ldexp(1.0L, -39); // of the last place at 1
    const Row rows[] = {
        {1 + unit / 2, 1},                                // a tie, to the even neighbour below
        {1 + 3 * unit / 2, 1 + 2 * unit},                 // a tie, to the even neighbour above
        {-(1 + unit / 2), -1},                            // the sign plays no part
        {1 + unit / 2 + std::ldexp(1.0L, -60), 1 + unit}, // just past the tie: no double holds it
        {2 - unit / 2, 2},                                // carries into the exponent
        {std::ldexp(1.0L, -129), 0},                      // below the smallest
        {std::ldexp(1.0L, 130), Real48Largest()},         // above the largest
    };
    for (const Row& row : rows) {
        EXPECT_EQ(DecodeReal48(Encode(row.value).data()), row.expected) << static_cast<double>(row.value);
    }
}

TEST(Real48Type, ConvertsImplicitlyAndRoundsOnStore) {
    Real48 value = 0.1;
    EXPECT_NE(static_cast<long double>(value), 0.1L);
    EXPECT_NEAR(static_cast<double>(value), 0.1, 1e-12);
    Real48 whole = 3;
    EXPECT_EQ(whole + 1.5L, 4.5L);
    EXPECT_EQ(whole.ToDouble(), 3.0);
    // Integers wider than a double's significand round once, from their own value.
    const int64_t wide = (int64_t{1} << 60) + (int64_t{1} << 20) + 1;
    // At 2^60 the last place is 2^21, so 2^20 is exactly half of it and the extra 1 tips the
    // rounding up. A double would drop that 1 and round the tie down to 2^60.
    EXPECT_EQ(Real48(wide).Bytes(), Encode(static_cast<long double>(wide)));
    EXPECT_EQ(Real48(0.1f).Bytes(), Encode(0.1f));
    EXPECT_EQ(Real48(0.1L).Bytes(), Encode(0.1L));
    EXPECT_LT(Real48(-2), whole);
    EXPECT_EQ(Real48().Bytes(), (Bytes{0, 0, 0, 0, 0, 0}));
}

} // namespace

// The six bytes as a word: a whole word read where a value starts (the next bytes above it)
// decodes as the six bytes do, and the word stores back the same bytes.
TEST(Real48Codec, WordsHoldTheSixBytes) {
    std::mt19937_64 random(4409);
    for (int i = 0; i < 20000; ++i) {
        // Eight bytes are drawn, so the two above the value hold stray bits that decoding must
        // ignore.
        uint8_t bytes[8];
        const uint64_t drawn = random();
        std::memcpy(bytes, &drawn, sizeof bytes);
        if (i % 7 == 0)
            bytes[0] = 0; // zeros of stray bits too
        uint64_t whole;
        std::memcpy(&whole, bytes, sizeof whole);
        const double decoded = DecodeReal48Double(bytes);
        // Comparing bit patterns tells -0 from 0, which an ordinary comparison would not.
        EXPECT_EQ(std::bit_cast<uint64_t>(DecodeReal48Word(whole)), std::bit_cast<uint64_t>(decoded));
        const Real48 value = Real48::FromBytes(bytes);
        // The mask keeps the low 48 bits, which are the first six bytes in memory on a
        // little-endian machine.
        EXPECT_EQ(value.Word(), whole & 0xFFFFFFFFFFFF);
        EXPECT_EQ(Real48::FromWord(whole).Bytes(), value.Bytes());
    }
}
