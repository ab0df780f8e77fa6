// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/bPolyIni.h"

#include "base/DateTime.h"
#include "platform/Profile.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>

using testsupport::TempFolder;

namespace {

// Covers typed reading and writing of ini values: text, colours, yes/no, reals, dates, times and
// binary blocks, then deletion and copying of whole sections. Tests write a small file, call the
// routines on it and read back through IniText, or compare the raw file where exact form matters.
// The key prefix is state outside the fixture, so TearDown clears it; otherwise a failed test
// could redirect the reads of the next one.
class BPolyIni : public ::testing::Test {
protected:
    void TearDown() override { SetIniKeyPrefix(""); }
    std::string Make(const std::string& content) { return m_folder.write("t.ini", content); }
    // Reads from section "s" with the active key prefix applied, so tests clear the prefix before
    // looking at plain keys. A missing key comes back as "none".
    std::string Text(const std::string& file, const std::string& key) {
        std::string value;
        IniText(file, "s", key, value);
        return value;
    }
    TempFolder m_folder;
};

} // namespace

TEST_F(BPolyIni, MissingKeyAndNoneReadTheSame) {
    const std::string file = Make("[s]\nstored=none\n");
    EXPECT_EQ(Text(file, "stored"), "none");
    EXPECT_EQ(Text(file, "missing"), "none");
    EXPECT_EQ(IniColour(file, "s", "stored"), -1);
    EXPECT_EQ(IniColour(file, "s", "missing"), -1);
    std::string value;
    IniTextOr(file, "s", "stored", value, "dflt");
    // The word "none" in the file counts as no value, so the default wins even though the key
    // exists.
    EXPECT_EQ(value, "dflt");
    IniLowerOr(file, "s", "missing", value, "Given");
    // The default is returned as given, capital letter included.
    EXPECT_EQ(value, "Given");
    EXPECT_DOUBLE_EQ(IniDoubleOr(file, "s", "stored", 7.5), 7.5);
    EXPECT_TRUE(IniYesNo(file, "s", "missing", true));
}

TEST_F(BPolyIni, CommentCutAppliesToEveryValue) {
    const std::string file = Make("[s]\n"
                                  "path=c:\\maps\\roads.dra   // the road layer\n"
                                  "web=http://example.org/page\n"
                                  "empty=// only a remark\n"
                                  "plain=  kept as is  \n");
    EXPECT_EQ(Text(file, "path"), "c:\\maps\\roads.dra");
    // The cut is made at the first double slash wherever it stands, so a web address keeps only
    // its scheme and colon.
    EXPECT_EQ(Text(file, "web"), "http:");
    EXPECT_EQ(Text(file, "empty"), "");
    EXPECT_EQ(Text(file, "plain"), "kept as is");
    std::string value;
    IniLongText(file, "s", "web", value);
    EXPECT_EQ(value, "http:");
}

TEST_F(BPolyIni, TextIsCutAt254AndLongTextAt2047) {
    // Each length lies beyond one limit: 300 exceeds the 254 of plain text but fits into long
    // text, and 3000 exceeds the 2047 of long text.
    const std::string file = Make("[s]\nv=" + std::string(300, 'a') + "\nw=" + std::string(3000, 'b') + "\n");
    EXPECT_EQ(Text(file, "v"), std::string(254, 'a'));
    std::string value;
    IniLongText(file, "s", "v", value);
    EXPECT_EQ(value, std::string(300, 'a'));
    IniLongText(file, "s", "w", value);
    EXPECT_EQ(value, std::string(2047, 'b'));
}

TEST_F(BPolyIni, PrefixIsTriedFirstForReadsButNotForWrites) {
    const std::string file = Make("[s]\n2-width=5\nwidth=1\nheight=3\n2-none=none\nnone=kept\n");
    SetIniKeyPrefix("2");
    // With the prefix "2" the key "2-width" is tried before "width". No "2-height" exists, so the
    // next read falls back to the plain key.
    EXPECT_EQ(Text(file, "width"), "5");
    EXPECT_EQ(Text(file, "height"), "3");
    EXPECT_EQ(Text(file, "none"), "kept"); // a prefixed key holding "none" falls back
    std::string value;
    IniLongText(file, "s", "width", value);
    // Long text takes no notice of the prefix and reads the plain key.
    EXPECT_EQ(value, "1");
    // The write goes to plain "width". The prefix is cleared before checking, or the read would
    // find "2-width" and its 5 again.
    IniWriteInteger(file, "s", "width", 9);
    SetIniKeyPrefix("");
    EXPECT_EQ(Text(file, "width"), "9");
    EXPECT_EQ(Text(file, "2-width"), "5");
}

TEST_F(BPolyIni, ColourForms) {
    const std::string file = Make("[s]\n"
                                  "decimal=1234\nnegative=-5\nhex=$FF\nhexx=0x10\nred=255,0,0\n"
                                  "blue= 0 , 0 , 255 \nname=Light Gray\nnone=none\nword=purple\n"
                                  "partial=12abc,3,\n");
    struct Row {
        const char* key;
        int32_t colour;
        int32_t colourOr7;
    } rows[] = {
        {"decimal", 1234, 1234}, {"negative", -5, -5},       {"hex", 255, 255},
        {"hexx", 16, 16},         {"red", 255, 255},          {"blue", 16711680, 16711680},
        {"name", 12632256, 7},   {"none", -1, 7},            {"word", 0, 7},
        {"missing", -1, 7},      {"partial", 12 + (3 << 8), 12 + (3 << 8)},
    };
    for (const auto& row : rows) {
        // Red sits in the lowest byte and blue in the third: "0,0,255" gives 255 * 65536 =
        // 16711680. In "12abc,3," each part is read up to its first non-digit and the empty part
        // counts as 0, so the result is 12 + 3 * 256 = 780.
        EXPECT_EQ(IniColour(file, "s", row.key), row.colour) << row.key;
        // This variant knows no colour names: "Light Gray" gives the default 7, where IniColour
        // gives 12632256. An unknown word is 0 for IniColour but 7 here.
        EXPECT_EQ(IniColourOr(file, "s", row.key, 7), row.colourOr7) << row.key;
    }
}

TEST_F(BPolyIni, YesNoIsTrueOnlyForYes) {
    const std::string file = Make("[s]\na=YES\nb=true\nc=1\nd=no\n");
    EXPECT_TRUE(IniYesNo(file, "s", "a", false));
    // The default true plays no part once the key holds a value: anything other than "yes", in
    // whatever case, is false.
    EXPECT_FALSE(IniYesNo(file, "s", "b", true));
    EXPECT_FALSE(IniYesNo(file, "s", "c", true));
    EXPECT_FALSE(IniYesNo(file, "s", "d", true));
}

TEST_F(BPolyIni, RealsNeedTheWholeTextToBeANumber) {
    const std::string file = Make("[s]\na=2.5\nb= -1.25e2\nc=3,5\nd=12abc\ne=.5\nf=inf\n");
    EXPECT_DOUBLE_EQ(IniReal(file, "s", "a"), 2.5);
    EXPECT_DOUBLE_EQ(IniReal(file, "s", "b"), -125.0);
    // A comma is no decimal point, so "3,5" isn't read as 3 either; the whole text is refused and
    // gives 0.
    EXPECT_DOUBLE_EQ(IniReal(file, "s", "c"), 0.0);
    EXPECT_DOUBLE_EQ(IniDoubleOr(file, "s", "d", 4.0), 4.0);
    EXPECT_DOUBLE_EQ(IniReal(file, "s", "e"), 0.5);
    // Infinity is refused as well and yields the default.
    EXPECT_DOUBLE_EQ(IniDoubleOr(file, "s", "f", 1.0), 1.0);
    EXPECT_EQ(IniExtendedOr(file, "s", "missing", 3.0L), 3.0L);
}

TEST_F(BPolyIni, WritersWriteTheirExactForms) {
    const std::string file = m_folder.file("w.ini");
    IniWriteReal(file, "s", "half", 0.5);
    IniWriteReal6(file, "s", "minus", -12);
    IniWriteReal(file, "s", "twoandhalf", 2.5);
    IniWriteInteger(file, "s", "n", -42);
    IniWriteYesNo(file, "s", "y", true);
    IniWriteExtended(file, "s", "ext", 1.5L);
    IniWriteExtended(file, "s", "negext", -0.00025L);
    IniPutText(file, "s", "t", "value");
    IniWriteDate(file, "s", "date", EncodeDate(2001, 2, 5));
    IniWriteTime(file, "s", "time", EncodeTime(9, 5, 3));
    EXPECT_EQ(Text(file, "half"), "0.500000");
    EXPECT_EQ(Text(file, "minus"), "-12.000000");
    EXPECT_EQ(Text(file, "twoandhalf"), "2.500000");
    EXPECT_EQ(Text(file, "n"), "-42");
    EXPECT_EQ(Text(file, "y"), "yes");
    EXPECT_EQ(Text(file, "t"), "value");
    // Day and month stand without leading zeros, day first, while the time pads each part to two
    // digits.
    EXPECT_EQ(Text(file, "date"), "5/2/2001");
    EXPECT_EQ(Text(file, "time"), "09:05:03");
    // The leading blank keeps the place of a minus sign, so positive and negative numbers are both
    // 23 characters wide.
    EXPECT_EQ(ExtendedText(1.5L), " 1.50000000000000E+0000");
    EXPECT_EQ(ExtendedText(1.5L).size(), 23u);
    EXPECT_EQ(Text(file, "negext"), "-2.50000000000000E-0004");
    EXPECT_EQ(IniExtended(file, "s", "ext"), 1.5L);
    // Looks at the raw file, because reading through IniText trims the blank that was really
    // written after the equals sign.
    EXPECT_NE(m_folder.read("w.ini").find("\next= 1.50000000000000E+0000\n"), std::string::npos);
}

TEST_F(BPolyIni, DatesAndTimes) {
    const std::string file = Make("[s]\nd=31/12/2009\nbad=31/2/2009\nt=23:59:58\nbadt=25:00:00\n");
    int year, month, day;
    DecodeDate(IniDate(file, "s", "d", "1/1/2000"), year, month, day);
    // Packs the three parts into one number so that a single comparison covers them: 2009, 12 and
    // 31 become 20091231.
    EXPECT_EQ(year * 10000 + month * 100 + day, 20091231);
    DecodeDate(IniDate(file, "s", "missing", "5/2/2001"), year, month, day);
    EXPECT_EQ(year * 10000 + month * 100 + day, 20010205);
    // A date that doesn't exist gives today, not the default passed in; the default serves only a
    // missing key.
    EXPECT_DOUBLE_EQ(IniDate(file, "s", "bad", "1/1/2000"), Today());
    EXPECT_NEAR(IniTime(file, "s", "t", "00:00:00"), EncodeTime(23, 59, 58), 1e-9);
    // Times are fractions of a day, so 2.0 / 86400 allows two seconds for the clock to move on
    // between the two readings.
    EXPECT_NEAR(IniTime(file, "s", "badt", "00:00:00"), TimeOfDayNow(), 2.0 / 86400);
    // The first date read fixed the process-wide short date form.
    EXPECT_EQ(ProcessDateTimeFormats().shortDate, "d/m/yyyy");
    EXPECT_EQ(ProcessDateTimeFormats().longTime, "hh:mm:ss");
}

TEST_F(BPolyIni, DoubleOrWriteWritesOnlyAMissingKey) {
    const std::string file = Make("[s]\nword=wide\n");
    EXPECT_DOUBLE_EQ(IniDoubleOrWrite(file, "s", "missing", 60), 60.0);
    // The default is stored in the six-decimal form of the real writer.
    EXPECT_EQ(Text(file, "missing"), "60.000000");
    EXPECT_DOUBLE_EQ(IniDoubleOrWrite(file, "s", "word", 60), 60.0);
    // A value that is no number also gives the default, but the text in the file is left alone.
    EXPECT_EQ(Text(file, "word"), "wide");
}

TEST_F(BPolyIni, DeleteKeyWithEmptyKeyRemovesTheSection) {
    const std::string file = Make("[s]\na=1\nb=2\n[t]\nc=3\n");
    IniDeleteKey(file, "s", "a");
    EXPECT_EQ(Text(file, "a"), "none");
    EXPECT_EQ(Text(file, "b"), "2");
    IniDeleteKey(file, "s", "");
    // The section header goes along with its keys, and the following section keeps its exact text.
    EXPECT_EQ(m_folder.read("t.ini"), "[t]\nc=3\n");
}

TEST_F(BPolyIni, CopySectionReplacesTheTargetWhole) {
    std::string big = "[src]\n";
    // 800 lines of 26 to 28 bytes come to over 22000, well past the 10000 bytes mentioned below.
    for (int i = 0; i < 800; ++i)
        big += "key" + std::to_string(i) + "=" + std::string(20, 'x') + "\n";
    big += "[dst]\nstale=1\n";
    const std::string file = Make(big);
    // Source and target lie in the same file, and the target's old keys must vanish rather than
    // mix with the copied ones.
    IniCopySection(file, "src", file, "dst");
    std::string value;
    IniText(file, "dst", "stale", value);
    EXPECT_EQ(value, "none");
    IniText(file, "dst", "key799", value); // beyond 10000 bytes: copied all the same
    EXPECT_EQ(value, std::string(20, 'x'));
}

TEST_F(BPolyIni, DeleteNumberedItem) {
    const std::string content = "[base stations]\nbases=3\n[base 1]\nn=one\n[base 2]\nn=two\n[base 3]\nn=three\nx=only3\n";
    struct Row {
        int n;
        int count;
        const char* second;
        bool thirdGone;
    } rows[] = {{2, 2, "three", true}, {3, 2, "two", true}, {4, 3, "two", false}, {0, 3, "two", false}};
    for (const auto& row : rows) {
        // Every row starts from a fresh file, since the deletion before it has renumbered the
        // sections.
        const std::string file = Make(content);
        IniDeleteNumberedItem(file, "base stations", "base", row.n);
        std::string value;
        // The colour reader serves as a plain integer reader here, as a bare decimal comes back as
        // its own value.
        EXPECT_EQ(IniColour(file, "base stations", "bases"), row.count) << row.n;
        IniText(file, "base 2", "n", value);
        EXPECT_EQ(value, row.second) << row.n;
        IniText(file, "base 2", "x", value);
        EXPECT_EQ(value, row.n == 2 ? "only3" : "none") << row.n;
        IniText(file, "base 3", "n", value);
        EXPECT_EQ(value == "none", row.thirdGone) << row.n;
    }
}

TEST_F(BPolyIni, StructBlocksRoundTripThroughTheProfileForm) {
    const std::string file = m_folder.file("s.ini");
    const int32_t written[2] = {7, -1};
    ASSERT_TRUE(platform::WritePrivateProfileStruct("s", "k", written, sizeof written, file));
    int32_t read[2] = {};
    // The size is that of the whole array in bytes, the same as was written; a pointer in place of
    // the array would give the wrong size.
    ASSERT_TRUE(IniReadStruct(file, "s", "k", sizeof read, read));
    EXPECT_EQ(read[0], 7);
    EXPECT_EQ(read[1], -1);
    EXPECT_FALSE(IniReadStruct(file, "s", "missing", sizeof read, read));
}
