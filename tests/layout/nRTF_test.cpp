// SPDX-License-Identifier: GPL-3.0-or-later
#include "layout/nRTF.h"

#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "platform/CanvasFont.h"
#include "platform/EmfRecords.h"
#include "platform/EnhancedMetafile.h"
#include "platform/MetafilePlayer.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TempFolder.h"

#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>

namespace {

// One text record of the metafile with the font and colour in force.
struct DrawnText {
    std::string text;
    int x = 0;
    int y = 0;
    // The sum of the record's character advances, so that x + advance is where the text ends.
    int advance = 0;
    platform::FontSpec font;
    uint32_t colour = 0;
};

// A move and a line-to each add one point, so a single straight line leaves two.
struct Drawing {
    std::vector<DrawnText> texts;
    std::vector<platform::CanvasPoint> linePoints;
};

// Walks the records in order and keeps the font and colour last set, because a text record does
// not carry them itself. Each text is stored with a copy of both.
Drawing Read(const std::string& file) {
    platform::EnhancedMetafile metafile;
    std::string message;
    EXPECT_TRUE(metafile.LoadFromFile(file, message)) << message;
    Drawing drawing;
    std::map<uint32_t, platform::FontSpec> fonts;
    platform::FontSpec font;
    uint32_t colour = 0;
    for (const platform::EmfRecordView& record : metafile.Records()) {
        if (record.type == platform::EmrExtCreateFontIndirectW) {
            const auto created = platform::EmrCreateFontRecord::Read(record);
            // Fonts are kept by handle until a later record selects them; a handle created again
            // replaces the earlier font.
            fonts[created->handle] = created->font;
        } else if (record.type == platform::EmrSelectObject) {
            const auto selected = platform::EmrValue::Read(record);
            // Pens, brushes and stock objects are selected with the same kind of record. A handle
            // that is not in the font map leaves the current font as it was.
            if (fonts.count(selected->value))
                font = fonts[selected->value];
        } else if (record.type == platform::EmrSetTextColor) {
            colour = platform::EmrValue::Read(record)->value;
        } else if (record.type == platform::EmrExtTextOutW) {
            const auto text = platform::EmrTextRecord::Read(record);
            int advance = 0;
            for (const int32_t a : text->advances)
                advance += a;
            drawing.texts.push_back({text->text, text->reference.x, text->reference.y, advance, font, colour});
        } else if (record.type == platform::EmrMoveToEx || record.type == platform::EmrLineTo) {
            const auto pair = platform::EmrPair::Read(record);
            drawing.linePoints.push_back({pair->x, pair->y});
        }
    }
    return drawing;
}

// The words drawn, line by line: characters that touch make a word, a gap is a blank.
std::vector<std::string> Words(const Drawing& drawing) {
    std::vector<std::string> words;
    const DrawnText* previous = nullptr;
    for (const DrawnText& t : drawing.texts) {
        // One unit of slack allows for rounding. After a text at x 100 with advance 50, a text at
        // 151 continues the word and one at 152 starts a new one. A change of y starts one too.
        if (!previous || previous->y != t.y || t.x > previous->x + previous->advance + 1)
            words.emplace_back();
        words.back() += t.text;
        previous = &t;
    }
    return words;
}

// Line breaks and blanks both become a single blank, so the result does not depend on where lines
// wrap.
std::string WordsOf(const Drawing& drawing) {
    std::string joined;
    for (const std::string& word : Words(drawing))
        joined += (joined.empty() ? "" : " ") + word;
    return joined;
}

// The line file is a plain row of 8-byte doubles, lowest byte first: 16 bytes give two tops. An
// empty file gives none.
std::vector<double> LineTops(const std::string& bytes) {
    std::vector<double> tops(bytes.size() / 8);
    for (size_t k = 0; k < tops.size(); ++k) {
        uint64_t bits = 0;
        // Building the number by shifts gives the same result whatever the machine's byte order.
        // The cast to unsigned char keeps bytes from 0x80 up from spreading their sign into the
        // higher bits.
        for (int b = 0; b < 8; ++b)
            bits |= static_cast<uint64_t>(static_cast<unsigned char>(bytes[k * 8 + b])) << (8 * b);
        std::memcpy(&tops[k], &bits, sizeof bits);
    }
    return tops;
}

// The outer group stays open here, and Render adds the closing brace after the body. The colour
// table's empty first entry is number 0, so red is 1 and blue is 2.
const char* kHeader = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman Times New Roman;}}"
                      "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}";

class RtfRendering : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::QtTestApp();
        // The temporary folder is a global setting. It points to the test's own folder while the
        // test runs, and TearDown puts the old value back for the tests that follow.
        m_savedTemp = TempDataFolder;
        TempDataFolder = folder.path();
        RtfTokenFile.clear();
    }
    void TearDown() override {
        TempDataFolder = m_savedTemp;
        RtfTokenFile.clear();
    }

    // Renders the body after the header; the drawing, and height and width as they came back.
    Drawing Render(const std::string& body, int width = 15000, int firstLine = -1, int lastLine = 0) {
        const std::string rtf = folder.write("text.rtf", std::string(kHeader) + body + "}");
        // The height and width are passed by reference and may come back changed, so both are set
        // anew for each call. The parameter hides the member of the same name, hence this->.
        height = 20000;
        this->width = width;
        // RenderRtf takes the last line before the first, the reverse of this helper's own order.
        // The defaults -1 and 0 draw all the lines.
        EXPECT_TRUE(RenderRtf(rtf, folder.file("text.emf"), folder.file("lines.bin"), lastLine, firstLine, -1, 1,
                              height, this->width));
        tops = LineTops(folder.read("lines.bin"));
        return Read(folder.file("text.emf"));
    }

    testsupport::TempFolder folder;
    int height = 0;
    int width = 0;
    std::vector<double> tops;

private:
    std::string m_savedTemp;
};

TEST(HexRoutines, ReadDigitsOfEitherCaseAndWriteUppercase) {
    struct Row {
        char digit;
        int value;
    };
    // A character that is not a hex digit counts as 0, as the x shows; it is not reported as an
    // error.
    for (const Row& row : {Row{'0', 0}, Row{'9', 9}, Row{'A', 10}, Row{'a', 10}, Row{'F', 15}, Row{'f', 15},
                           Row{'x', 0}})
        EXPECT_EQ(HexDigitValue(row.digit), row.value) << row.digit;
    EXPECT_EQ(HexPairValue("e9"), 0xE9);
    EXPECT_EQ(HexPairValue("0A"), 10);
    // A pair needs two characters: a single digit gives 0, not 7.
    EXPECT_EQ(HexPairValue("7"), 0);
    EXPECT_EQ(ByteToHex(0xE9), "E9");
    EXPECT_EQ(ByteToHex(10), "0A");
    for (int b = 0; b < 256; ++b)
        EXPECT_EQ(HexPairValue(ByteToHex(static_cast<uint8_t>(b))), b);
}

TEST_F(RtfRendering, SkipsTheHeaderAndLaysOutTheLastParagraphWithoutPar) {
    // Text before the first \pard is left out, and the last paragraph is laid out although no \par
    // ends it.
    const Drawing drawing = Render("header text \\pard First words\\par Tail without end");
    EXPECT_EQ(WordsOf(drawing), "First words Tail without end");
    ASSERT_EQ(tops.size(), 2u);
    EXPECT_EQ(tops[0], 0);
    EXPECT_GT(height, 0);
}

TEST_F(RtfRendering, GroupsRestoreTheAttributesOfTheirOwnBrace) {
    // Bold is set in the outer group and italic in the inner one, so each closing brace has
    // something different to restore.
    const Drawing drawing = Render("\\pard {\\b a {\\i b} c} d\\par");
    std::map<std::string, platform::FontSpec> fontOf;
    for (const DrawnText& t : drawing.texts)
        fontOf[t.text] = t.font;
    // Each letter has its own record and the blanks leave none, so the four letters are the four
    // keys.
    ASSERT_EQ(fontOf.size(), 4u);
    EXPECT_EQ(fontOf["a"].weight, 700);
    EXPECT_FALSE(fontOf["a"].italic);
    EXPECT_EQ(fontOf["b"].weight, 700);
    EXPECT_TRUE(fontOf["b"].italic);
    EXPECT_EQ(fontOf["c"].weight, 700) << "the inner group's end keeps the outer group's bold";
    EXPECT_FALSE(fontOf["c"].italic);
    EXPECT_EQ(fontOf["d"].weight, 400);
}

TEST_F(RtfRendering, SizesFontsAndColoursComeFromTheTables) {
    const Drawing drawing = Render("\\pard \\fs48 B\\fs24\\f1\\cf2 T\\cf9 K\\par");
    ASSERT_EQ(drawing.texts.size(), 3u);
    // 48 half-points are 24 points: 24 / 72 x 2540 = 846.7, rounded to 847. The minus sign asks
    // for the height of the characters instead of that of the whole line cell.
    EXPECT_EQ(drawing.texts[0].font.height, -847); // 48 half-points in hundredths of a millimetre
    EXPECT_EQ(drawing.texts[0].font.face, "Arial");
    EXPECT_EQ(drawing.texts[1].font.face, "Times New Roman");
    EXPECT_EQ(drawing.texts[1].colour, platform::RgbColour(0, 0, 255));
    EXPECT_EQ(drawing.texts[2].colour, 0u) << "a colour past the table is black";
    // The colours show when the metafile is played: blue for "\\cf2", black past the table.
    platform::EnhancedMetafile metafile;
    std::string message;
    ASSERT_TRUE(metafile.LoadFromFile(folder.file("text.emf"), message)) << message;
    QImage image(1500, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The canvas paints on the image, so it is closed at the end of this block, before the
        // pixels are read.
        platform::PainterCanvas canvas(&image);
        platform::PlayMetafile(canvas, metafile, platform::CanvasRect{0, 0, 1500, 2000});
    }
    int blue = 0, red = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Smoothed edges blend with the white ground, so a pixel counts when its colour is
            // nearly pure. The comparison adds 1 or 0.
            blue += c.blue() > 180 && c.red() < 90 && c.green() < 90;
            red += c.red() > 180 && c.blue() < 90 && c.green() < 90;
        }
    EXPECT_GT(blue, 0);
    // No text asks for colour 1, so a red pixel would mean that the table was read one place off.
    EXPECT_EQ(red, 0);
}

TEST_F(RtfRendering, TokensExpandFromTheTokenFileOrToTheirName) {
    RtfTokenFile = folder.file("page.geo");
    IniWriteText(RtfTokenFile, "tokens", "site", "North|Farm yard");
    // A token that is not in the file is replaced by its own name without the angle brackets.
    const Drawing drawing = Render("\\pard At <site> and <nobody knows>\\par");
    EXPECT_EQ(WordsOf(drawing), "At North Farm yard and nobody knows");
    ASSERT_GE(drawing.texts.size(), 8u);
    // "|" breaks the line: "Farm" starts a line of its own.
    const auto farm = std::find_if(drawing.texts.begin(), drawing.texts.end(),
                                   [](const DrawnText& t) { return t.text == "F"; });
    ASSERT_NE(farm, drawing.texts.end());
    EXPECT_EQ(farm->x, 0);
    // y grows down the page, so a larger value is a lower line.
    EXPECT_GT(farm->y, drawing.texts[0].y);
}

TEST_F(RtfRendering, ALoneDashIsARuleAcrossTheWidth) {
    const Drawing drawing = Render("\\pard above\\par -\\par below\\par", 8000);
    ASSERT_EQ(drawing.linePoints.size(), 2u);
    EXPECT_EQ(drawing.linePoints[0].x, 0);
    // The rule runs to the width passed to Render, not to the length of the text around it.
    EXPECT_EQ(drawing.linePoints[1].x, 8000);
    EXPECT_EQ(drawing.linePoints[0].y, drawing.linePoints[1].y);
    // The dash is replaced by the rule and does not appear as text as well.
    EXPECT_EQ(WordsOf(drawing), "above below");
}

TEST_F(RtfRendering, TheLineFileHoldsTheTopOfEveryLine) {
    Render("\\pard one\\par two\\par\\par");
    // 423 is the default size of 12 points in hundredths of a millimetre: 12 / 72 x 2540.
    // Measuring the same font here keeps the test independent of the installed typeface.
    const int lineHeight = platform::MeasureText(CreateRtfFont(423, false, false, "Arial", false), "o").height;
    // The empty paragraph at the end adds no top. Tops are in millimetres while the drawing uses
    // hundredths, hence the division by 100: with a line height of 500 the second top is 750 / 100
    // = 7.5. Two lines with half a line of gap after each give the height of three lines.
    ASSERT_EQ(tops.size(), 2u);
    EXPECT_EQ(tops[0], 0);
    // The second top is the first baseline plus the paragraph gap.
    EXPECT_NEAR(tops[1], (lineHeight + lineHeight / 2.0) / 100, 1e-9);
    // The trailing empty paragraph's gap is not counted in the height.
    EXPECT_EQ(height, static_cast<int>(std::lround(3 * lineHeight)));
}

TEST_F(RtfRendering, ARangeOfLinesIsDrawnAndTheNextLineContinues) {
    std::string words;
    for (int k = 0; k < 40; ++k)
        words += "word" + std::to_string(k) + " ";
    const Drawing all = Render("\\pard " + words + "\\par", 3000);
    // A copy is needed, because the next Render overwrites tops.
    const std::vector<double> allTops = tops;
    ASSERT_GE(allTops.size(), 8u);
    for (const DrawnText& t : all.texts)
        EXPECT_LE(t.x + t.advance, 3000 + 1);

    // Lines count from 0 and both ends belong to the range, so 3 to 5 draws three lines.
    const Drawing range = Render("\\pard " + words + "\\par", 3000, 3, 5);
    EXPECT_EQ(tops, allTops) << "every line takes its space";
    std::set<int> baselines;
    for (const DrawnText& t : range.texts)
        baselines.insert(t.y);
    EXPECT_EQ(baselines.size(), 3u);
    EXPECT_GT(*baselines.begin(), allTops[3] * 100);
    EXPECT_LT(*baselines.rbegin(), allTops[6] * 100 + 1);
    EXPECT_DOUBLE_EQ(RtfContinuationY, allTops[6]);
}

TEST_F(RtfRendering, MeasuringLeavesNoScratchFile) {
    const std::string rtf = folder.write("m.rtf", std::string(kHeader) + "\\pard one\\par two\\par}");
    const int measured = MeasureRtfHeight(rtf, 10000);
    EXPECT_GT(measured, 0);
    // The fixture points the temporary folder at this one, so a scratch file left by the measuring
    // would be found here.
    EXPECT_FALSE(FileIsThere(folder.file("temp.zzz")));
    // Rendering at the same width must give the height that was measured; a source file that is
    // missing gives 0.
    EXPECT_EQ(RenderRtfToFile(rtf, folder.file("m.emf"), "", 10000, 10000), measured);
    EXPECT_FALSE(RenderRtfToFile(folder.file("gone.rtf"), folder.file("g.emf"), "", 100, 100));
}

// `unrtf --text` prints the text in Latin-1 after a header of "###" lines and a line of dashes.
std::string UnrtfWords(const std::string& file) {
    QProcess process;
    process.start("unrtf", {"--text", QString::fromStdString(file)});
    // A program that is missing or takes longer than 20 seconds gives this text, which matches no
    // document, so the comparison fails visibly.
    if (!process.waitForFinished(20000))
        return "<unrtf did not run>";
    QStringList words;
    for (const QString& line : QString::fromLatin1(process.readAllStandardOutput()).split('\n'))
        if (!line.startsWith("###") && line.count('-') != line.size())
            words += line.split(' ', Qt::SkipEmptyParts);
    return words.join(' ').toStdString();
}

TEST_F(RtfRendering, LaysOutTheTextAnotherReaderFindsInTheDocument) {
    // The body mixes alignments, nested groups and characters given as hex codes. The codes 7b and
    // 7d are braces that must come out as text and not open or close a group.
    const std::string body = "\\pard\\qc {\\b Field} survey\\par\\pard\\ql caf\\'e9 {\\i and {\\ul barn}} "
                             "\\'7bnorth\\'7d\\par\\par\\qr last line\\par";
    const Drawing drawing = Render(body, 12000);
    // Render left its source in text.rtf, so both readers work on the same document.
    EXPECT_EQ(WordsOf(drawing), UnrtfWords(folder.file("text.rtf")));
    // The fixed text keeps the test from passing when both readers make the same mistake. The
    // accented letter is expected as its two UTF-8 bytes.
    EXPECT_EQ(WordsOf(drawing), "Field survey caf\xC3\xA9 and barn {north} last line");
}

} // namespace
