// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/DxfAsciiGroups.h"

#include "tests/support/TempFolder.h"
#include "vector/af_Read.h"

#include "formats/DxfCommon.h"

#include <gtest/gtest.h>

#include <bit>
#include <random>
#include <string>
#include <vector>

namespace {

// The lines as the buffered file reader of the vector layer splits them.
std::vector<std::string> ReferenceLines(const std::string& path) {
    af_Read::Tread file;
    // A failed open is reported here but does not stop the helper, which then returns whatever
    // lines it could read.
    EXPECT_TRUE(file.Open(path));
    std::vector<std::string> read;
    std::string line;
    while (file.ReadLine(line)) {
        read.push_back(line);
    }
    return read;
}

// Every line end (LF, CR LF, lone CR, an empty line, none at the end) falling at every place of
// a buffer of every small size, and lines longer than the buffer: the lines are those the
// vector layer's reader gives, and each line's start leads back to it.
TEST(TfileLines, SplitsLikeTheVectorReaderWhereverTheBufferEnds) {
    testsupport::TempFolder folder;
    const std::vector<std::string> texts = {
        "",
        "\n",
        "\r",
        "\r\n",
        "  0\r\nSECTION\r\n  2\r\nENTITIES\r\n",
        "0\rLINE\r\r\n8\n\nA long value line that is longer than the buffer\r\n10\r1.5",
        "a\r\rb\n\rc\r\n\r\nd\r",
        "last line without its end",
    };
    for (const std::string& text : texts) {
        const std::string path = folder.write("lines.txt", text);
        const std::vector<std::string> expected = ReferenceLines(path);
        // With a buffer of one byte every CR LF pair is split between two fills, and the larger
        // sizes move the break through the rest of the text. The long value line exceeds even 12
        // bytes, so a line must be able to span several fills.
        for (size_t bufferBytes = 1; bufferBytes <= 12; ++bufferBytes) {
            dxf::TfileLines lines(bufferBytes);
            ASSERT_TRUE(lines.Open(path));
            std::vector<std::string> read;
            std::vector<int64_t> starts;
            std::string_view line;
            while (lines.Next(line)) {
                // Copied into a string at once, so the comparison does not depend on the view
                // staying valid after the next call.
                read.emplace_back(line);
                // Asked after Next, LineStart gives the start of the line just returned, not of
                // the one to come.
                starts.push_back(lines.LineStart());
            }
            EXPECT_EQ(read, expected)
                << "buffer " << bufferBytes << ", text " << testing::PrintToString(text);
            // At the end the position equals the size of the text in bytes, line ends included, so
            // nothing was skipped or counted twice.
            EXPECT_EQ(lines.Position(), static_cast<int64_t>(text.size()));
            for (size_t i = 0; i < starts.size(); ++i) {
                // The reader has already met the end of the file here, so Seek must also make it
                // readable again.
                lines.Seek(starts[i]);
                ASSERT_TRUE(lines.Next(line));
                EXPECT_EQ(std::string(line), expected[i]) << "line " << i << " again from its start";
            }
        }
    }
    dxf::TfileLines missing;
    EXPECT_FALSE(missing.Open(folder.file("none.txt")));
    std::string_view line;
    // After a failed Open, Next simply reports that there is no line.
    EXPECT_FALSE(missing.Next(line));
}

TEST(TgroupReader, CodesValuesPushBackAndGroupStarts) {
    testsupport::TempFolder folder;
    struct Case {
        const char* codeLine;
        int code;
    };
    // Codes read as the readers of numbers read them: blanks around, a sign, trailing rubbish
    // after the digits; none at all, or one past the range, is -1.
    const Case cases[] = {{"0", 0},   {"  10", 10},  {" 999 \t", 999},   {"+7", 7},
                          {"-3", -3}, {"12abc", 12}, {"1 2", 1},         {"123456", 123456},
                          {"", -1},   {"abc", -1},   {"99999999999", -1}};
    for (const Case& c : cases) {
        dxf::TfileLines lines;
        ASSERT_TRUE(lines.Open(folder.write("groups.dxf", std::string(c.codeLine) + "\nvalue\n")));
        dxf::TgroupReader groups(lines);
        // A code that cannot be read still makes a group, with code -1; Next fails only when lines
        // run out.
        ASSERT_TRUE(groups.Next()) << c.codeLine;
        EXPECT_EQ(groups.code, c.code) << '"' << c.codeLine << '"';
    }

    const std::string text = "  0\r\n  SECTION \r\n 10\r\n .5\r\n  1\r\nCafé Ünter\r\n  0\r\nEOF";
    dxf::TfileLines lines;
    ASSERT_TRUE(lines.Open(folder.write("groups.dxf", text)));
    dxf::TgroupReader groups(lines);
    ASSERT_TRUE(groups.Next());
    EXPECT_EQ(groups.value, "section") << "a group 0 is trimmed and lower-cased";
    ASSERT_TRUE(groups.Next());
    EXPECT_DOUBLE_EQ(groups.Real(), 0.5);
    const int64_t realStart = groups.GroupStart();
    // The start of a group is its code line, blanks included. The first group takes 5 and 12 bytes
    // with its line ends, so this one starts at byte 17.
    EXPECT_EQ(realStart, static_cast<int64_t>(text.find(" 10")));
    groups.PushBack();
    ASSERT_TRUE(groups.Next());
    EXPECT_EQ(groups.code, 10) << "the group pushed back comes again";
    ASSERT_TRUE(groups.Next());
    EXPECT_EQ(groups.Text(), "Café Ünter") << "other values keep their case";
    ASSERT_TRUE(groups.Next());
    // The last value has no line end and still counts as a complete line.
    EXPECT_EQ(groups.value, "eof");
    EXPECT_FALSE(groups.Next());
    // The failed Next left no group to return, so pushing back here must not bring "eof" up again.
    groups.PushBack();
    EXPECT_FALSE(groups.Next()) << "after the end nothing is given back";
    // Seek clears both the end and the push-back, and reading goes on from the code line at that
    // place.
    groups.Seek(realStart);
    ASSERT_TRUE(groups.Next());
    EXPECT_EQ(groups.code, 10);

    dxf::TfileLines cut;
    ASSERT_TRUE(cut.Open(folder.write("cut.dxf", "  0\nSECTION\n  2")));
    dxf::TgroupReader cutGroups(cut);
    EXPECT_TRUE(cutGroups.Next());
    EXPECT_FALSE(cutGroups.Next()) << "a code without its value ends the file";
}

// Numbers read the same to the last bit as the general reader reads them: plain decimals of
// every length about the 15 digits read at once, signs, exponents, rubbish.
TEST(ReadReal, GivesWhatParseRealGivesToTheBit) {
    std::vector<std::string> texts = {"0",
                                      "-0",
                                      "+0",
                                      ".5",
                                      "5.",
                                      "-.5",
                                      "+.25",
                                      ".",
                                      "-",
                                      "+",
                                      "",
                                      "1e5",
                                      "1.5e-3",
                                      "+-5",
                                      "-+5",
                                      "12a",
                                      "1.2.3",
                                      "0x10",
                                      "inf",
                                      "nan",
                                      " 7 ",
                                      "999999999999999",
                                      "9999999999999999",
                                      "0.000000000000001",
                                      "123456789.012345",
                                      "900468.404"};
    // A fixed seed gives the same numbers in every run, so a failure can be repeated.
    std::mt19937_64 random(20241216);
    for (int i = 0; i < 20000; ++i) {
        std::string text = random() % 4 == 0 ? "-" : "";
        // From 1 to 18 digits, to go both below and beyond the 15 that are read at once.
        const int digits = 1 + static_cast<int>(random() % 18);
        // Ranges from -1 to digits, and both ends mean no point because the loop below never
        // reaches them. With 3 digits, 0 gives a form like .123, 2 one like 12.3, and -1 or 3
        // plain 123.
        const int point = static_cast<int>(random() % (digits + 2)) - 1;
        for (int d = 0; d < digits; ++d) {
            if (d == point) {
                text += '.';
            }
            text += static_cast<char>('0' + random() % 10);
        }
        texts.push_back(text);
    }
    for (const std::string& text : texts) {
        // Compared as bits because == would take -0 for 0 and would never find a NaN equal to
        // itself.
        EXPECT_EQ(std::bit_cast<uint64_t>(dxf::ReadReal(text)), std::bit_cast<uint64_t>(dxf::ParseReal(text)))
            << '"' << text << '"';
    }
}

} // namespace
