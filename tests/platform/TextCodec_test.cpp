// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/TextCodec.h"

#include <gtest/gtest.h>

#include <string>

using namespace platform;

TEST(TextCodec, RecognisesValidAndInvalidUtf8) {
    EXPECT_TRUE(IsValidUtf8("plain ascii"));
    EXPECT_TRUE(IsValidUtf8("caf\xC3\xA9 \xE2\x82\xAC"));
    EXPECT_FALSE(IsValidUtf8("caf\xE9"));      // a lone Windows-1252 e-acute
    EXPECT_FALSE(IsValidUtf8("\xC0\xAF"));     // overlong form of '/'
    EXPECT_FALSE(IsValidUtf8("\xED\xA0\x80")); // a surrogate
    EXPECT_FALSE(IsValidUtf8("\xE2\x82"));     // cut short
    // At every place of a long ASCII text, passed in steps of several bytes: a faulty byte is
    // found, and a valid sequence across a step is taken.
    for (size_t at = 0; at < 20; ++at) {
        std::string faulty(20, 'a');
        faulty[at] = '\xE9';
        EXPECT_FALSE(IsValidUtf8(faulty)) << at;
        std::string valid(20, 'a');
        valid.replace(at, 2, "\xC3\xA9");
        EXPECT_TRUE(IsValidUtf8(valid)) << at;
    }
}

TEST(TextCodec, Windows1252RoundTripsEveryByte) {
    std::string all;
    for (int b = 1; b < 256; ++b)
        all += static_cast<char>(b);
    const std::string utf8 = Windows1252ToUtf8(all);
    EXPECT_TRUE(IsValidUtf8(utf8));
    EXPECT_EQ(Utf8ToWindows1252(utf8), all);
}

TEST(TextCodec, MapsTheHighControlRangeToItsCharacters) {
    EXPECT_EQ(Windows1252ToUtf8("\x80"), "\xE2\x82\xAC"); // euro sign
    EXPECT_EQ(Windows1252ToUtf8("\x93quoted\x94"), "\xE2\x80\x9Cquoted\xE2\x80\x9D");
    EXPECT_EQ(Utf8ToWindows1252("\xE4\xB8\xAD"), "?"); // no Windows-1252 form
}

TEST(TextCodec, DecodeTakesUtf8AsItStandsAndConvertsTheRest) {
    EXPECT_EQ(DecodeTextBytes("caf\xC3\xA9"), "caf\xC3\xA9");
    EXPECT_EQ(DecodeTextBytes("caf\xE9"), "caf\xC3\xA9");
}

TEST(TextCodec, LowerAsciiChangesOnlyTheLettersAToZ) {
    EXPECT_EQ(LowerAscii("Roads_2 [Main].SHP"), "roads_2 [main].shp");
    EXPECT_EQ(LowerAscii("\xC3\x89TANG \xC3\x89"), "\xC3\x89tang \xC3\x89"); // UTF-8 bytes untouched
    EXPECT_EQ(LowerAscii("caf\xC9"), "caf\xC9");                             // and single high bytes too
}
