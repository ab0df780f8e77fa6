// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ByteOrder.h"
#include "platform/FileHandle.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

using namespace platform;

// Writes the bytes 1 to 15 through fields of four widths, then reads the wider ones back. The
// single first byte puts them at the odd offsets 1, 3 and 7, where the readers cannot count on
// alignment.
TEST(ByteOrder, BufferFieldsAreLittleEndian) {
    ByteWriter out;
    out.U8(0x01);
    out.U16(0x0302);
    out.U32(0x07060504);
    out.U64(0x0F0E0D0C0B0A0908ULL);
    const std::vector<uint8_t> expected{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    EXPECT_EQ(out.Bytes(), expected);

    EXPECT_EQ(ReadU16LE(expected.data() + 1), 0x0302);
    EXPECT_EQ(ReadU32LE(expected.data() + 3), 0x07060504u);
    EXPECT_EQ(ReadU64LE(expected.data() + 7), 0x0F0E0D0C0B0A0908ULL);
    // FE FF FF FF is -2 in 32-bit two's complement, and its first two bytes are -2 in 16 bits, so
    // one array serves both widths.
    const uint8_t minusTwo[4]{0xFE, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(ReadI32LE(minusTwo), -2);
    EXPECT_EQ(ReadI16LE(minusTwo), -2);
}

TEST(ByteOrder, RealsRoundTripBitForBit) {
    ByteWriter out;
    // The float fills bytes 0 to 3, which puts the double at offset 4.
    out.F32(-1.5f);
    out.F64(0.1);
    // IEEE 754 double 0.1 is 0x3FB999999999999A.
    EXPECT_EQ(ReadU64LE(out.Bytes().data() + 4), 0x3FB999999999999AULL);
    ByteReader in(out.Bytes());
    EXPECT_EQ(in.F32(), -1.5f);
    EXPECT_EQ(in.F64(), 0.1);
    EXPECT_FALSE(in.Overrun());
}

// The ten bytes are a 64-bit significand with its leading 1 stored, then the sign and a 15-bit
// exponent biased by 16383. For 0.75 = 1.5 * 2^-1 the exponent is 16382 = 0x3FFE, so the bytes end
// in C0 FE 3F.
TEST(ByteOrder, ExtendedRealsHaveTheX87Layout) {
    struct Row {
        const char* label;
        long double value;
        uint8_t bytes[10];
    };
    const Row rows[] = {
        {"one", 1.0L, {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F}},
        {"minus two", -2.0L, {0, 0, 0, 0, 0, 0, 0, 0x80, 0x00, 0xC0}},
        {"zero", 0.0L, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"three quarters", 0.75L, {0, 0, 0, 0, 0, 0, 0, 0xC0, 0xFE, 0x3F}},
        {"infinity", std::numeric_limits<long double>::infinity(), {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x7F}},
    };
    for (const Row& row : rows) {
        uint8_t written[10];
        WriteExtended80LE(written, row.value);
        EXPECT_EQ(std::vector<uint8_t>(written, written + 10),
                  std::vector<uint8_t>(row.bytes, row.bytes + 10))
            << row.label;
        EXPECT_EQ(ReadExtended80LE(row.bytes), row.value) << row.label;
    }
    // The two values with exponents of 4000 lie outside the range of a double: a conversion that
    // passed through double would give back zero or infinity.
    for (long double value : {0.00669438L, 6378137.0L, -1.0e-4000L, 1.0e4000L, 3.14159265358979323846L}) {
        uint8_t written[10];
        WriteExtended80LE(written, value);
        EXPECT_EQ(ReadExtended80LE(written), value);
    }
    uint8_t nan[10];
    WriteExtended80LE(nan, std::numeric_limits<long double>::quiet_NaN());
    // A NaN is unequal even to itself, so it cannot be a row in the table above.
    EXPECT_TRUE(std::isnan(ReadExtended80LE(nan)));
}

TEST(ByteOrder, ReaderPastTheEndGivesZeroAndSaysSo) {
    const std::vector<uint8_t> bytes{1, 2, 3};
    ByteReader in(bytes);
    EXPECT_EQ(in.U16(), 0x0201);
    // One byte is left after the first read, too few for four. The failed read takes nothing,
    // which is why the position below is still 2.
    EXPECT_EQ(in.U32(), 0u);
    EXPECT_TRUE(in.Overrun());
    // Once overrun, later reads stay empty even where bytes remain.
    EXPECT_EQ(in.U8(), 0);
    EXPECT_EQ(in.Position(), 2u);

    ByteReader text(bytes);
    EXPECT_FALSE(text.SeekTo(4));
    EXPECT_TRUE(text.Overrun());

    // No bytes into a target without storage: nothing is copied, the reader stays.
    ByteReader none(bytes);
    // data() of an empty vector may be null, so a read of length 0 has to succeed without using
    // the pointer.
    std::vector<uint8_t> empty;
    EXPECT_TRUE(none.Raw(empty.data(), 0));
    EXPECT_EQ(none.Position(), 0u);
    EXPECT_FALSE(in.Raw(empty.data(), 0)) << "an overrun reader stays overrun";
}

TEST(ByteOrder, PatchedCountsOverwriteInPlace) {
    ByteWriter out;
    out.U32(0);
    out.Raw("abc");
    // The count is patched over the placeholder once its three bytes are written. The buffer is
    // then 4 + 3 = 7 long, so a patch at 6 would need bytes 6 to 9 and is dropped.
    out.PatchU32(0, 3);
    out.PatchU32(6, 9); // past the end: ignored
    EXPECT_EQ(ReadU32LE(out.Bytes().data()), 3u);
    EXPECT_EQ(out.Size(), 7u);
}

TEST(ByteOrder, StreamFieldsStopAtTheEnd) {
    std::stringstream stream;
    WriteU16LE(stream, 0xBEEF);
    WriteU32LE(stream, 7);
    WriteF64LE(stream, 2.5);
    WriteF32LE(stream, -0.75f);
    EXPECT_EQ(ReadU16LE(stream).value(), 0xBEEF);
    EXPECT_EQ(ReadU32LE(stream).value(), 7u);
    EXPECT_EQ(ReadF64LE(stream).value(), 2.5);
    EXPECT_EQ(ReadF32LE(stream).value(), -0.75f);
    // The four fields used up all the bytes, and a read at the end gives an empty optional.
    EXPECT_FALSE(ReadU16LE(stream).has_value());
}

TEST(FileHandle, ClosesWhenItGoesOutOfScopeAndMovesOwnership) {
    testsupport::TempFolder folder;
    const std::string path = folder.file("x.bin");
    int raw = -1;
    {
        FileHandle handle(path, OpenMode::CreateTruncate);
        ASSERT_TRUE(handle);
        raw = handle.Get();
        // The move has to empty handle, or both destructors would close the same descriptor.
        FileHandle moved(std::move(handle));
        EXPECT_FALSE(handle.IsOpen());
        EXPECT_EQ(moved.Get(), raw);
        EXPECT_TRUE(WriteHandle(moved.Get(), "ab", 2));
    }
    // The descriptor was closed: writing to it fails now.
    EXPECT_FALSE(WriteHandle(raw, "c", 1));
    EXPECT_EQ(StatPath(path).size, 2u);
}
