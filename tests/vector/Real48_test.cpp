// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/Real48.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

using Bytes = std::array<uint8_t, 6>;

// Checks the codec for 6-byte reals and the `Real48` type built on it. A table pins exact bytes
// for chosen values, a seeded run of a million doubles checks the error bound, and a set of ties
// checks rounding to even. Values go through `Encode` and come back through `DecodeReal48`, and
// encoding the decoded value again must give the same bytes. Out-of-range input does not fail: too
// large becomes the largest value of its sign, too small becomes zero, and so does a NaN.
Bytes Encode(long double value) {
    Bytes bytes{};
    EncodeReal48(value, bytes.data());
    return bytes;
}

// `decoded` stands apart from `value` because rounding and clamping make the two differ in some
// rows.
struct CodecCase {
    const char* label;
    long double value;
    Bytes bytes;
    long double decoded; // what the bytes read back as
};

// Forty one-bits, the leading one implied and 39 stored, scaled to lie just below 2^127.
const long double Largest = std::ldexp(static_cast<long double>((1ULL << 40) - 1), 87);
// The power that gives exponent byte 1; byte 0 is kept for zero.
const long double Smallest = std::ldexp(1.0L, -128);

// Byte 0 is the power of two plus 129, bytes 1 to 5 hold the fraction from its lowest bits up, and
// the top bit of byte 5 is the sign. So 100 = 1.5625 x 2^6 gives 6 + 129 = 0x87, and 0.5625 x 128
// = 72 = 0x48 in the last byte.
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
        EXPECT_EQ(DecodeReal48(row.bytes.data()), row.decoded);
        // The bytes survive a read and a write unchanged.
        EXPECT_EQ(Encode(DecodeReal48(row.bytes.data())), row.bytes);
        // The type must carry the bytes through without recoding them.
        EXPECT_EQ(Real48::FromBytes(row.bytes.data()).Bytes(), row.bytes);
    }
    // Ties the library's limits to the values worked out here from the bit layout.
    EXPECT_EQ(Real48Largest(), Largest);
    EXPECT_EQ(Real48Smallest(), Smallest);
}

TEST(Real48Codec, ZeroExponentReadsAsZeroWhateverTheOtherBytes) {
    // The last byte has its sign bit set, yet the value still reads as plain zero.
    const Bytes odd{0, 0x12, 0x34, 0x56, 0x78, 0x9A};
    EXPECT_EQ(DecodeReal48(odd.data()), 0.0L);
    Real48 kept = Real48::FromBytes(odd.data());
    Bytes written{};
    kept.ToBytes(written.data());
    EXPECT_EQ(written, odd); // carried unchanged until the value is changed
}

TEST(Real48Codec, SeededDoublesStayWithinHalfAUnitOfTheLastPlace) {
    // A fixed seed gives the same values at each run, so a failure can be repeated.
    std::mt19937_64 random(20261215);
    // These are the powers the format can hold: -128 gives exponent byte 1 and 126 gives 255.
    std::uniform_int_distribution<int> exponent(-128, 126);
    std::uniform_int_distribution<uint64_t> mantissa(0, (1ULL << 52) - 1);
    for (int index = 0; index < 1000000; ++index) {
        const int power = exponent(random);
        // Builds 1 + m / 2^52, which a double holds exactly, so the only rounding under test is
        // the encoder's.
        double value = std::ldexp(1.0 + std::ldexp(static_cast<double>(mantissa(random)), -52), power);
        if (random() & 1)
            value = -value;
        const Bytes bytes = Encode(value);
        const long double decoded = DecodeReal48(bytes.data());
        // A unit of the last place of a value in [2^p, 2^(p+1)) is 2^(p − 39).
        const long double halfUnit = std::ldexp(1.0L, power - 40);
        ASSERT_LE(std::fabs(decoded - value), halfUnit) << "value " << value;
        // Holds for each value because none is small enough to become zero, which would lose the
        // sign.
        ASSERT_EQ(std::signbit(decoded), std::signbit(value));
        // A decoded value fits the format exactly, so a second encoding must not round it again.
        ASSERT_EQ(Encode(decoded), bytes) << "value " << value;
    }
}

// The row just past the tie needs 61 significant bits, so this test relies on a `long double`
// wider than a double. An encoder that went through double would see an exact tie there and round
// down to 1.
TEST(Real48Codec, HalfwayValuesRoundToEvenWhetherOrNotADoubleHoldsThem) {
    struct Row {
        long double value;
        long double expected;
    };
    const long double unit = std::ldexp(1.0L, -39); // of the last place at 1
    // For 2 - unit/2 the neighbours are 2 - unit, whose last bit is odd, and 2, so the tie goes up
    // to 2 and the exponent grows by one.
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
        // The temporary array lives until the end of the full expression, so its pointer stays
        // valid during the decoding. The cast only serves the message and may drop the bits that
        // decide the rounding.
        EXPECT_EQ(DecodeReal48(Encode(row.value).data()), row.expected) << static_cast<double>(row.value);
    }
}

TEST(Real48Type, ConvertsImplicitlyAndRoundsOnStore) {
    Real48 value = 0.1;
    // The store keeps fewer bits than the literal has, so the two must differ.
    EXPECT_NE(static_cast<long double>(value), 0.1L);
    // The rounding error near 0.1 is at most 2^-44, about 6e-14, well inside the tolerance.
    EXPECT_NEAR(static_cast<double>(value), 0.1, 1e-12);
    Real48 whole = 3;
    // The sum is taken in `long double` and is not rounded back to six bytes.
    EXPECT_EQ(whole + 1.5L, 4.5L);
    EXPECT_LT(Real48(-2), whole);
    // A default value is zero, in the same all-zero bytes the encoder writes for it.
    EXPECT_EQ(Real48().Bytes(), (Bytes{0, 0, 0, 0, 0, 0}));
}

} // namespace
