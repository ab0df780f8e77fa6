// SPDX-License-Identifier: GPL-3.0-or-later
#include "styles/TStyleRec.h"

#include "base/Real48.h"
#include "platform/Canvas.h"
#include "tests/support/TempFolder.h"
#include "vector/bReadDRA.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using platform::RgbColour;

namespace {

// The expected bytes come from EncodeReal48 itself, so rows built with this check where a six-byte
// real is stored and how wide it is, not the encoding.
std::vector<uint8_t> Real48Bytes(long double value) {
    std::vector<uint8_t> bytes(6);
    EncodeReal48(value, bytes.data());
    return bytes;
}

// Builds a string with its length in the first byte and no terminator: "Courier" gives 7 followed
// by seven characters, eight bytes in all. The count must fit one byte, so texts may have up to
// 255 characters.
std::vector<uint8_t> TextBytes(const std::string& text) {
    std::vector<uint8_t> bytes(text.size() + 1);
    bytes[0] = static_cast<uint8_t>(text.size());
    std::copy(text.begin(), text.end(), bytes.begin() + 1);
    return bytes;
}

// Restores the program-wide tint after a test.
struct TintGuard {
    // StyleTint is a global that colour code reads later. Resetting it in a destructor also covers
    // a test that returns early, so the tests that follow start untinted.
    ~TintGuard() { StyleTint = 0; }
};

} // namespace

// Each setter writes its field at its offset and width and touches no other byte.
TEST(TStyleRec, SettersWriteTheirFieldAndNothingElse) {
    // One setter call and the exact bytes it must leave at its offset. The size of the byte list
    // is also the width of the field under test, so a padded field has to list its padding.
    struct Row {
        const char* label;
        std::function<void(TStyleRec&)> set;
        size_t offset;
        std::vector<uint8_t> bytes;
    };
    // The texts are longer than their fields on purpose. "Broadleaf woodland" is cut to 13
    // characters, which with the length byte fill offsets 6 to 19; the font is cut to 24 and fills
    // 77 to 101. Numbers are stored low byte first, so 240 becomes F0 00 00 00, but a pattern row
    // is stored high byte first: 0x8001 becomes 80 01.
    const std::vector<Row> rows = {
        {"signature", [](TStyleRec& s) { s.SetSignature(); }, 0, {0xED, 0x3C}},
        {"record size", [](TStyleRec& s) { s.SetRecordSize(240); }, 2, {0xF0, 0, 0, 0}},
        {"name cut to 13", [](TStyleRec& s) { s.SetName("Broadleaf woodland"); }, 6,
         TextBytes("Broadleaf woo")},
        {"line colour 0x00BBGGRR",
         [](TStyleRec& s) { s.SetLineColour(RgbColour(0x11, 0x22, 0x33)); },
         37,
         {0x11, 0x22, 0x33, 0}},
        {"line width", [](TStyleRec& s) { s.SetLineWidth(0.35L); }, 41, Real48Bytes(0.35L)},
        {"line type", [](TStyleRec& s) { s.SetLineType(LineZigZag); }, 53, {10}},
        {"symbol colour", [](TStyleRec& s) { s.SetSymbolColour(RgbColour(1, 2, 3)); }, 55, {1, 2, 3, 0}},
        {"symbol size on the ground", [](TStyleRec& s) { s.SetSymbolSize(-12.5L); }, 60, Real48Bytes(-12.5L)},
        {"label colour", [](TStyleRec& s) { s.SetLabelColour(RgbColour(4, 5, 6)); }, 67, {4, 5, 6, 0}},
        {"label height", [](TStyleRec& s) { s.SetLabelHeight(3.0L); }, 71, Real48Bytes(3.0L)},
        {"font cut to 24", [](TStyleRec& s) { s.SetFontName("Liberation Sans Narrow Condensed"); }, 77,
         TextBytes("Liberation Sans Narrow C")},
        {"fill colour",
         [](TStyleRec& s) { s.SetFillColour(RgbColour(255, 255, 192)); },
         154,
         {255, 255, 192, 0}},
        {"fill type", [](TStyleRec& s) { s.SetFillType(FillCustomHatch); }, 158, {201}},
        {"background colour",
         [](TStyleRec& s) { s.SetBackgroundColour(RgbColour(7, 8, 9)); },
         176,
         {7, 8, 9, 0}},
        {"pattern row 2, top bit leftmost",
         [](TStyleRec& s) { s.SetPatternRow(2, 0x8001); },
         126,
         {0x80, 0x01}},
        {"own symbol file", [](TStyleRec& s) { s.SetOwnSymbolFileName("trees.kts"); }, 116,
         [] {
             // The file name owns 38 bytes, 116 to 153, right up to the fill colour at 154. The
             // name takes 10 of them with its length byte, and the setter must clear the other 28.
             // The pattern rows and the symbol set code lie in the same stretch, so a record can't
             // hold a file name and those values at once.
             std::vector<uint8_t> b = TextBytes("trees.kts");
             b.resize(38, 0);
             return b;
         }()},
    };
    for (const Row& row : rows) {
        TStyleRec style;
        // A filler that is neither zero nor one of the values written makes a stray write visible.
        // With a zeroed record, a setter that cleared a neighbouring byte would go unnoticed.
        style.bytes.fill(0xA5);
        row.set(style);
        for (size_t at = 0; at < style.bytes.size(); ++at) {
            // The end is exclusive: the line colour at 37 with four bytes covers 37 to 40, and 41
            // already belongs to the line width.
            const bool inside = at >= row.offset && at < row.offset + row.bytes.size();
            const int expected = inside ? row.bytes[at - row.offset] : 0xA5;
            // An ASSERT ends the test at the first wrong byte, because one setter with a wrong
            // offset would otherwise report a long run of bytes.
            ASSERT_EQ(style.bytes[at], expected) << row.label << ", byte " << at;
        }
    }
}

// Each reader takes its field from its offset and width alone, whatever lies around it.
TEST(TStyleRec, ReadersTakeTheirFieldAlone) {
    // The reverse of the setter table: raw bytes go in at an offset and the reader has to return
    // the expected value.
    struct Row {
        const char* label;
        size_t offset;
        std::vector<uint8_t> bytes;
        // A long double holds bytes, 16-bit words, 32-bit colours and six-byte reals exactly, so
        // one column can serve readers with different return types.
        std::function<long double(const TStyleRec&)> get;
        long double expected;
    };
    // Multi-byte values are read low byte first: F4 01 is 0x01F4, or 500, and 70 17 is 0x1770, or
    // 6000. The background colour row uses four different bytes to show that the fourth is
    // returned too, giving 0x04030201. The reals chosen have exact binary forms, so they can be
    // compared for equality.
    const std::vector<Row> rows = {
        {"record size", 2, {0xB4, 0, 0, 0}, [](const TStyleRec& s) { return s.RecordSize(); }, 180},
        {"symbol orientation", 20, {3}, [](const TStyleRec& s) { return s.SymbolOrientation(); }, 3},
        {"line flags", 26, {2}, [](const TStyleRec& s) { return s.LineFlags(); }, 2},
        {"edge effect width", 27, {0xF4, 0x01}, [](const TStyleRec& s) { return s.EdgeEffectWidth(); }, 500},
        {"hatch line width", 29, {10, 0}, [](const TStyleRec& s) { return s.HatchLineWidth(); }, 10},
        {"gap", 31, {100, 0}, [](const TStyleRec& s) { return s.GapLength(); }, 100},
        {"dot", 33, {30, 0}, [](const TStyleRec& s) { return s.DotLength(); }, 30},
        {"dash", 35, {0x70, 0x17}, [](const TStyleRec& s) { return s.DashLength(); }, 6000},
        {"line colour", 37, {1, 2, 3, 0}, [](const TStyleRec& s) { return s.LineColour(); }, 0x030201},
        {"line width", 41, Real48Bytes(0.5L), [](const TStyleRec& s) { return s.LineWidth(); }, 0.5L},
        {"line pattern length", 47, Real48Bytes(4.0L),
         [](const TStyleRec& s) { return s.LinePatternLength(); }, 4.0L},
        {"symbol code", 59, {35}, [](const TStyleRec& s) { return s.SymbolCode(); }, 35},
        {"symbol size", 60, Real48Bytes(2.0L), [](const TStyleRec& s) { return s.SymbolSize(); }, 2.0L},
        {"label height", 71, Real48Bytes(3.0L), [](const TStyleRec& s) { return s.LabelHeight(); }, 3.0L},
        {"hatch spacing", 103, {100, 0}, [](const TStyleRec& s) { return s.HatchSpacing(); }, 100},
        {"custom hatch code", 105, {0x2D, 0x01}, [](const TStyleRec& s) { return s.CustomHatchCode(); }, 301},
        {"fill colour", 154, {0, 0, 255, 0}, [](const TStyleRec& s) { return s.FillColour(); }, 0xFF0000},
        {"label background colour",
         162,
         {255, 255, 255, 0},
         [](const TStyleRec& s) { return s.LabelBackgroundColour(); },
         0xFFFFFF},
        {"symbol flags", 167, {2}, [](const TStyleRec& s) { return s.SymbolFlags(); }, 2},
        {"fill flags", 175, {0x40}, [](const TStyleRec& s) { return s.FillFlags(); }, 0x40},
        {"background colour, four bytes",
         176,
         {1, 2, 3, 4},
         [](const TStyleRec& s) { return s.BackgroundColour(); },
         0x04030201},
        {"symbol set code",
         118,
         {0x40, 0x42, 0x0F, 0},
         [](const TStyleRec& s) { return s.SymbolSetCodeOf(); },
         1000000},
    };
    for (const Row& row : rows) {
        TStyleRec style;
        // The filler is not zero, so a reader that took one byte too many would return a different
        // number. It has to be written before the row's bytes, or it would overwrite them.
        style.bytes.fill(0x5A);
        std::copy(row.bytes.begin(), row.bytes.end(),
                  style.bytes.begin() + static_cast<std::ptrdiff_t>(row.offset));
        EXPECT_EQ(row.get(style), row.expected) << row.label;
    }
    TStyleRec named;
    // With the whole record set to the same letter, reading past the name field would still give
    // letters, and the result would be longer than 13.
    named.bytes.fill('x');
    named.bytes[6] = 200; // a length past the field reads only the field's 13 characters
    EXPECT_EQ(named.Name(), std::string(13, 'x'));
}

// A set symbol's code has two places: the single byte at 59 and the word at 172. A small code such
// as 12 is stored in the byte. For 300 the byte holds 255 as a marker and the word holds the real
// code. SetSymbolCodeOf has to return the right code in both cases, so callers should use it
// rather than SymbolCode.
TEST(TStyleRec, SetSymbolCodesAboveTwoHundredFiftyFourGoToOffset172) {
    TStyleRec style;
    style.SetSetSymbol(4711, 12);
    EXPECT_TRUE(style.UsesSetSymbol());
    EXPECT_EQ(style.SymbolSetCodeOf(), 4711);
    EXPECT_EQ(style.SymbolCode(), 12);
    EXPECT_EQ(style.SetSymbolCodeOf(), 12u);
    // The second call reuses the record, which shows that a small code already stored is replaced
    // by the marker.
    style.SetSetSymbol(4711, 300);
    EXPECT_EQ(style.SymbolCode(), 255);
    EXPECT_EQ(style.Word(172), 300);
    EXPECT_EQ(style.SetSymbolCodeOf(), 300u);
}

TEST(DefaultStyle, NamesAndFillColoursByNumberModulo17) {
    // The number is cut to its low byte, then the special numbers 100 and 101 are looked for, and
    // the rest goes through modulo 17. So 17 is row 0 again and 117 is 6 * 17 + 15, row 15. 356 is
    // 256 + 100 and therefore the highlight, although 356 modulo 17 would be 16. 101 keeps the
    // name of row 16 but has a black fill instead of 130, 130, 130.
    const struct {
        int number;
        const char* name;
        int red, green, blue;
    } rows[] = {{0, "default", 255, 255, 192},     {1, "light green", 128, 255, 0},
                {2, "rich green", 0, 255, 0},      {3, "tree green", 0, 128, 0},
                {4, "dark green", 0, 64, 0},       {5, "cream", 255, 255, 232},
                {6, "pale yellow", 255, 255, 128}, {7, "yellow", 255, 255, 0},
                {8, "pale blue", 128, 255, 255},   {9, "light blue", 0, 255, 255},
                {10, "blue gray 1", 0, 128, 128},  {11, "blue gray 2", 0, 64, 128},
                {12, "rich blue", 0, 0, 255},      {13, "dark blue", 0, 0, 128},
                {14, "light gray", 192, 192, 192}, {15, "mid gray", 128, 128, 128},
                {16, "dark gray", 130, 130, 130},  {17, "default", 255, 255, 192},
                {117, "mid gray", 128, 128, 128},  {101, "dark gray", 0, 0, 0},
                {100, "highlight", 128, 128, 128}, {356, "highlight", 128, 128, 128}};
    for (const auto& row : rows) {
        TStyleRec style;
        DefaultStyle(row.number, style);
        EXPECT_EQ(style.Name(), row.name) << row.number;
        // DefaultStyle also leaves the name in the global LastStyleName. The next call overwrites
        // it, so it is checked inside the loop.
        EXPECT_EQ(LastStyleName, row.name) << row.number;
        EXPECT_EQ(style.FillColour(), RgbColour(row.red, row.green, row.blue)) << row.number;
    }
    TStyleRec highlight, wrapped, plain117, plain15;
    DefaultStyle(100, highlight);
    DefaultStyle(356, wrapped);
    // Comparing whole records also covers bytes for which this test calls no reader.
    EXPECT_EQ(highlight.bytes, wrapped.bytes);
    // The highlight has the same grey fill as row 15, so the red line and its width of 0.5 are
    // what tell the two apart.
    EXPECT_EQ(highlight.LineColour(), RgbColour(255, 0, 0));
    EXPECT_NEAR(double(highlight.LineWidth()), 0.5, 1e-9);
    DefaultStyle(117, plain117);
    DefaultStyle(15, plain15);
    EXPECT_EQ(plain117.bytes, plain15.bytes) << "117 is row 15, not the highlight";
    TStyleRec outline;
    DefaultStyle(101, outline);
    EXPECT_EQ(outline.FillType(), FillOpaque);
    EXPECT_EQ(outline.LineColour(), 0u);
    // 0.1 has no exact binary form, and the six-byte real rounds it differently from a double, so
    // it is compared with a tolerance.
    EXPECT_NEAR(double(outline.LineWidth()), 0.1, 1e-9);
}

TEST(DefaultStyle, FillsEveryDefaultField) {
    TStyleRec style;
    // Stale bytes stand in for a reused record. A default that was not written would show up as
    // 0x77 in a byte or 0x7777 in a word, whereas a zeroed record could hide a missing zero.
    style.bytes.fill(0x77);
    // Number 3 is an ordinary row, with a translucent fill and a line width of 0.2. The special
    // numbers 100 and 101 have other line widths and would not fit the checks below.
    DefaultStyle(3, style);
    EXPECT_TRUE(style.HasSignature());
    EXPECT_EQ(style.RecordSize(), 180);
    EXPECT_EQ(style.LineColour(), 0u);
    EXPECT_EQ(style.LineType(), LineSolid);
    EXPECT_EQ(style.FillType(), FillTranslucent);
    EXPECT_NEAR(double(style.LineWidth()), 0.2, 1e-9);
    EXPECT_EQ(style.SymbolSize(), 2.0L);
    EXPECT_EQ(style.Byte(159), 1);
    EXPECT_EQ(style.LinePatternLength(), 4.0L);
    EXPECT_EQ(style.FontName(), "Arial");
    EXPECT_EQ(style.LabelHeight(), 3.0L);
    EXPECT_EQ(style.DashLength(), 200);
    EXPECT_EQ(style.GapLength(), 100);
    EXPECT_EQ(style.DotLength(), 30);
    EXPECT_EQ(style.LabelBackgroundColour(), 0xFFFFFFu);
    // The background stays black here, so code that uses a default style directly must not count
    // on white.
    EXPECT_EQ(style.BackgroundColour(), 0u) << "white only after ReadStyle";
    EXPECT_EQ(style.SymbolCode(), 0);
}

TEST(TStyleRec, UpgradeGivesOldRecordsTheLineDefaults) {
    // The dash length is what marks an old record. Both 0 and 6000 lead to the defaults, while the
    // 5000 tried further down counts as a valid length and leaves the record alone.
    for (uint16_t dash : {uint16_t(0), uint16_t(6000)}) {
        TStyleRec style;
        style.bytes.fill(0x33);
        // This comes after the fill, which would otherwise leave 0x3333, or 13107, as the dash
        // length instead of the value being tried.
        style.SetWord(StyleOffset::DashLength, dash);
        UpgradeStyleRecord(style);
        EXPECT_EQ(style.DashLength(), 200) << dash;
        EXPECT_EQ(style.GapLength(), 100);
        EXPECT_EQ(style.DotLength(), 30);
        EXPECT_EQ(style.EdgeEffectWidth(), 500);
        EXPECT_EQ(style.Byte(StyleOffset::PatternMultiplier), 10);
        EXPECT_EQ(style.HatchLineWidth(), 10);
        EXPECT_EQ(style.LineFlags(), LineTransparentGaps);
        EXPECT_EQ(style.SymbolOrientation(), 0);
        // These five bytes lie between the symbol orientation at 20 and the line flags at 26. An
        // old record may hold anything there, so the upgrade has to clear them.
        for (size_t at = 21; at <= 25; ++at)
            EXPECT_EQ(style.Byte(at), 0) << at;
        EXPECT_EQ(style.Byte(111), 0x33) << "other bytes stay";
    }
    TStyleRec recent;
    recent.SetWord(StyleOffset::DashLength, 5000);
    const TStyleRec before = recent;
    UpgradeStyleRecord(recent);
    // Comparing the bytes shows that a recent record is left alone entirely, not just in its line
    // fields.
    EXPECT_EQ(recent.bytes, before.bytes);
}

// Values above a limit come down to it: a line width of 35 and a label height of 25 become 20, and
// a symbol size of 600 becomes 500. The percentage works differently: 81 lies outside its range
// and falls back to 50, not to the nearest bound.
TEST(TStyleRec, ClampKeepsSizesAndColoursInTheirLimits) {
    TStyleRec style;
    DefaultStyle(0, style);
    style.SetLineWidth(35);
    style.SetLabelHeight(25);
    style.SetSymbolSize(600);
    style.SetByte(StyleOffset::Percentage, 81);
    // The colour part is black and the fourth byte is 7. Clamping turns black into white but must
    // keep that byte, so it may not simply store 0x00FFFFFF.
    style.SetColour(StyleOffset::BackgroundColour, 0x07000000);
    style.SetLabelColour(RgbColour(10, 20, 30));
    // Giving the label background the colour of the text would make the label unreadable. Clamping
    // settles this by turning the background white and leaves the text colour to the user.
    style.SetColour(StyleOffset::LabelBackgroundColour, RgbColour(10, 20, 30));
    ClampStyleRecord(style);
    EXPECT_EQ(style.LineWidth(), 20.0L);
    EXPECT_EQ(style.LabelHeight(), 20.0L);
    EXPECT_EQ(style.SymbolSize(), 500.0L);
    EXPECT_EQ(style.Byte(StyleOffset::Percentage), 50);
    EXPECT_EQ(style.BackgroundColour(), 0x07FFFFFFu) << "the fourth byte stays";
    EXPECT_EQ(style.LabelBackgroundColour(), 0xFFFFFFu);

    // A negative size means metres on the ground, so the upper limits for sizes on paper don't
    // apply, however large the number is.
    style.SetLineWidth(-35);
    style.SetSymbolSize(-800);
    // Both 20 and 80 are kept, so the bounds belong to the range.
    for (uint8_t percentage : {uint8_t(20), uint8_t(80)}) {
        style.SetByte(StyleOffset::Percentage, percentage);
        ClampStyleRecord(style);
        EXPECT_EQ(style.Byte(StyleOffset::Percentage), percentage);
    }
    EXPECT_EQ(style.LineWidth(), -35.0L) << "metres on the ground stay";
    EXPECT_EQ(style.SymbolSize(), -800.0L);
}

TEST(StyleTint, FadesTowardsWhiteAndGreysWhenNegative) {
    TintGuard guard;
    // A tint of 50 moves a channel half way to 255: 0 becomes 127.5, rounded to 128, and 100
    // becomes 177.5, rounded to 178. Tints of 0 and 100 both leave the colour as it is. A negative
    // tint greys first: red has a mean of 255 / 3 = 85, and half way from there to 255 is 170.
    const struct {
        int tint;
        uint32_t in, out;
    } rows[] = {{0, RgbColour(255, 0, 0), RgbColour(255, 0, 0)},
                {100, RgbColour(255, 0, 0), RgbColour(255, 0, 0)},
                {50, RgbColour(0, 0, 0), RgbColour(128, 128, 128)},
                {50, RgbColour(255, 0, 100), RgbColour(255, 128, 178)},
                {-50, RgbColour(255, 0, 0), RgbColour(170, 170, 170)}};
    for (const auto& row : rows) {
        StyleTint = row.tint;
        uint32_t colour = row.in;
        TintColour(colour);
        EXPECT_EQ(colour, row.out) << row.tint;
    }
    // The table ends with a tint of -50, so the tint has to be set again before the whole record
    // is tried.
    StyleTint = 50;
    TStyleRec style;
    style.SetFillColour(RgbColour(0, 0, 255));
    style.SetLineColour(RgbColour(0, 0, 0));
    style.SetLabelColour(RgbColour(0, 0, 0));
    style.SetSymbolColour(RgbColour(0, 0, 0));
    style.SetBackgroundColour(RgbColour(0, 0, 0));
    style.SetColour(StyleOffset::LabelBackgroundColour, RgbColour(0, 0, 0));
    ApplyStyleTint(style);
    EXPECT_EQ(style.FillColour(), RgbColour(128, 128, 255));
    // These colours were all set to black, so one expected grey serves for the four of them. The
    // offset in the message tells which one was missed.
    for (size_t offset : {StyleOffset::LineColour, StyleOffset::LabelColour, StyleOffset::SymbolColour,
                          StyleOffset::BackgroundColour})
        EXPECT_EQ(style.Colour(offset), RgbColour(128, 128, 128)) << offset;
    EXPECT_EQ(style.LabelBackgroundColour(), 0u) << "the label background is not tinted";
}

TEST(SetStyleKey, SetsOneFieldByKeyOrItsOtherSpelling) {
    // A colour is either three numbers for red, green and blue or a single number with red in the
    // low byte, so 255 is red and 65280.4 rounds to 0x00FF00, green. Line types are rounded and
    // held within a byte: 2.6 gives 3 and 300 gives 255. Gaps, dots, dashes and hatch sizes are
    // stored in hundredths, so 1.5 gives 150, and a negative dash becomes 0. Note that line_height
    // sets the label height.
    const struct {
        const char* key;
        const char* value;
        size_t offset;
        std::vector<uint8_t> bytes;
    } rows[] = {
        {"label height", "4.5", StyleOffset::LabelHeight, Real48Bytes(4.5L)},
        {"line_height", "2", StyleOffset::LabelHeight, Real48Bytes(2.0L)},
        {"label_col", "0,0,255", StyleOffset::LabelColour, {0, 0, 255, 0}},
        {"fill colour", "255", StyleOffset::FillColour, {255, 0, 0, 0}},
        {"fill_colour", " 0, 128 ,0", StyleOffset::FillColour, {0, 128, 0, 0}},
        {"line colour", "65280.4", StyleOffset::LineColour, {0, 255, 0, 0}},
        {"line_style", "2.6", StyleOffset::LineType, {3}},
        {"line style", "300", StyleOffset::LineType, {255}},
        {"line_width", "0.5", StyleOffset::LineWidth, Real48Bytes(0.5L)},
        {"line gap", "1.5", StyleOffset::GapLength, {150, 0}},
        {"line_dot", "0.3", StyleOffset::DotLength, {30, 0}},
        {"line dash", "2", StyleOffset::DashLength, {200, 0}},
        {"line_dash", "-1", StyleOffset::DashLength, {0, 0}},
        {"symbol_size", "-25", StyleOffset::SymbolSize, Real48Bytes(-25.0L)},
        {"symb_colour", "0,0,0", StyleOffset::SymbolColour, {0, 0, 0, 0}},
        {"hatch", "301", StyleOffset::CustomHatchCode, {0x2D, 0x01}},
        {"hatch_gap", "2.5", StyleOffset::HatchSpacing, {250, 0}},
        {"hatch width", "0.25", StyleOffset::HatchLineWidth, {25, 0}},
        {"hatch_wid", "0.1", StyleOffset::HatchLineWidth, {10, 0}},
        {"name", "Broadleaf woodland", StyleOffset::Name, TextBytes("Broadleaf woo")},
        {"font", "Courier", StyleOffset::Font, TextBytes("Courier")},
        {"bold", "YES", StyleOffset::Bold, {1}},
        {"italic", "no", StyleOffset::Italic, {0}},
    };
    for (const auto& row : rows) {
        TStyleRec style;
        // The filler differs from the expected bytes, so a key that was silently ignored fails the
        // comparison.
        style.bytes.fill(0x11);
        SetStyleKey(style, row.key, row.value);
        for (size_t at = 0; at < style.bytes.size(); ++at) {
            const bool inside = at >= row.offset && at < row.offset + row.bytes.size();
            if (inside) {
                ASSERT_EQ(style.bytes[at], row.bytes[at - row.offset])
                    << row.key << "=" << row.value << " @" << at;
            } else if (row.offset != StyleOffset::Name && row.offset != StyleOffset::Font) {
                // Name and Font are left out of this check: a short text such as "Courier" does
                // not fill its field, and the table does not say what the bytes behind it hold.
                ASSERT_EQ(style.bytes[at], 0x11) << row.key << " touched byte " << at;
            }
        }
    }
    // Two ways to be ignored are tried: an unknown key with a valid number, and known keys whose
    // value is a word instead of a number.
    for (const char* key : {"colour", "fill colour", "line width"}) {
        TStyleRec style;
        style.bytes.fill(0x11);
        const TStyleRec before = style;
        // Comparing with a std::string compares the characters. Two char pointers would be
        // compared by address.
        SetStyleKey(style, key, key == std::string("colour") ? "255" : "red");
        EXPECT_EQ(style.bytes, before.bytes) << key << ": an unknown key or a word changes nothing";
    }
}

// Own styles in drawing files: bytes 172-173 carry the object's style number, so a set symbol
// code above 255 travels in the reserved bytes 168-169.
TEST(DrawingFileOwnStyle, KeepsASetSymbolCodeAboveTwoHundredFiftyFive) {
    testsupport::TempFolder folder;
    const std::string path = folder.file("own.dra");
    TStyleRec own;
    DefaultStyle(0, own);
    // In memory the word at 172 now holds 300. The file needs that word for the style number, so
    // this record is the one that forces the move to 168.
    own.SetSetSymbol(77, 300);
    TStyleRec plain;
    DefaultStyle(1, plain);
    // The reserved word is set to zero here so that the zero expected at 168 after reading does
    // not depend on what DefaultStyle leaves there.
    plain.SetWord(StyleOffset::Reserved, 0);

    std::vector<gobRecPtr> objects;
    for (const TStyleRec* style : {&own, &plain}) {
        gobRecPtr obj = NewObjectRecord();
        obj->kind = ObjectPoint;
        AddObjectNode(obj.get(), 10, 20);
        // The style numbers 12 and 9 differ from the symbol code 300, so a mix-up between the two
        // uses of bytes 172 and 173 shows in the checks.
        obj->styleNumber = style == &own ? 12 : 9;
        // The object owns its own copy of the bytes. The writer works on that copy, and own stays
        // as it was for the search in the file below.
        obj->ownStyle = std::make_unique<StyleRecordBytes>(style->bytes);
        objects.push_back(std::move(obj));
    }
    {
        draFileRecPtr rec;
        ASSERT_TRUE(CreateDrawingFile(rec, path));
        for (auto& obj : objects)
            ASSERT_TRUE(WriteDrawingObject(rec.get(), obj.get()));
        // The file has to be closed before its bytes are read back and before it is opened again,
        // or part of the data might not be on disk yet.
        CloseDrawingFile(rec);
    }
    TStyleRec afterWrite(*objects[0]->ownStyle);
    EXPECT_EQ(afterWrite.SetSymbolCodeOf(), 300u) << "the code is found in memory after the write too";

    const std::string bytes = folder.read("own.dra");
    // The first 60 bytes reach up to the symbol code at 59 and stop well before 168 and 172, where
    // the file differs from memory. They include the style name, so the search can't stop at the
    // plain record.
    const std::string ownBytes(reinterpret_cast<const char*>(own.bytes.data()), 60);
    const size_t at = bytes.find(ownBytes);
    // The offsets below are counted from this position, so the test must not go on if the record
    // was not found.
    ASSERT_NE(at, std::string::npos);
    const auto word = [&](size_t offset) {
        return unsigned(uint8_t(bytes[at + offset])) | unsigned(uint8_t(bytes[at + offset + 1])) << 8;
    };
    // On disk the style number 12 takes the word at 172 and the symbol code 300 has moved to 168.
    EXPECT_EQ(word(172), 12u);
    EXPECT_EQ(word(168), 300u);

    draFileRecPtr rec;
    ASSERT_TRUE(OpenDrawingFile(rec, path));
    // Reading undoes the move: the first record has 300 at 172 again and a zero at 168. The second
    // has no large symbol code to bring back, so its style number 9 simply stays at 172.
    const struct {
        int32_t styleNumber;
        uint16_t at172, at168;
    } expected[] = {{12, 300, 0}, {9, 9, 0}};
    // The objects come back in the order they were written, so this table must follow the order of
    // the list above.
    for (const auto& e : expected) {
        gobRecPtr obj = NewObjectRecord();
        ASSERT_TRUE(ReadDrawingObject(rec.get(), obj.get()));
        ASSERT_NE(obj->ownStyle, nullptr);
        const TStyleRec back(*obj->ownStyle);
        EXPECT_EQ(obj->styleNumber, e.styleNumber);
        EXPECT_EQ(back.Word(172), e.at172);
        EXPECT_EQ(back.Word(168), e.at168);
    }
    CloseDrawingFile(rec);
}

TEST(TStyleRec, DraftAndEditingFormsChangeOnlyTheirFields) {
    TStyleRec style;
    DefaultStyle(4, style);
    style.SetFillType(FillPattern);
    style.SetLineType(LineZigZag);
    style.SetLineWidth(3);
    style.SetByte(StyleOffset::BackgroundTint, 40);
    // The copy has to be taken before DraftStyle runs. The four expected changes are then made by
    // hand, so the comparison of whole records catches a fifth.
    TStyleRec expected = style;
    DraftStyle(style);
    expected.SetFillType(FillOpaque);
    expected.SetLineType(LineSolid);
    expected.SetLineWidth(0.1L);
    expected.SetByte(StyleOffset::BackgroundTint, 0);
    EXPECT_EQ(style.bytes, expected.bytes);

    // Of the orientations tried, 0 and 4 are kept, as is 255, while 5, 200 and 254 become 0. The
    // values 5 and 254 stand right at the edges of the rejected range.
    const struct {
        uint8_t stored, shown;
    } orientations[] = {{0, 0}, {4, 4}, {5, 0}, {200, 0}, {254, 0}, {255, 255}};
    for (const auto& row : orientations) {
        // The record is shared by the rows, so the byte is stored afresh before each call.
        style.SetByte(StyleOffset::SymbolOrientation, row.stored);
        PrepareStyleForEditing(style);
        EXPECT_EQ(style.SymbolOrientation(), row.shown) << int(row.stored);
    }
}
