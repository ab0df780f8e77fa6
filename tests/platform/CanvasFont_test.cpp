// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/CanvasFont.h"

#include "tests/support/QtTestApp.h"

#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPointF>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using namespace platform;

namespace {

FontSpec Arial(int height) {
    FontSpec font;
    font.face = "Arial";
    font.height = height;
    return font;
}

TEST(CanvasFont, MeasuresTheFontsCell) {
    testsupport::QtTestApp();
    const FontMeasures measures = MeasureFont(Arial(-40));
    EXPECT_GT(measures.ascent, 0);
    EXPECT_GT(measures.descent, 0);
    EXPECT_DOUBLE_EQ(measures.cellHeight, measures.ascent + measures.descent);
    // A character height of 40 is the em: the ascent and descent together reach beyond it.
    EXPECT_GT(measures.cellHeight, 40);
    EXPECT_NEAR(measures.cellHeight, MeasureText(Arial(-40), "x").height, 1);
    // A cell height asked for is the cell.
    EXPECT_NEAR(MeasureFont(Arial(50)).cellHeight, 50, 1);
}

TEST(CanvasFont, CharacterWidthsAddUpToTheAdvance) {
    testsupport::QtTestApp();
    const FontSpec font = Arial(-100);
    const std::string text = "jAW\xC3\xA9";
    const std::vector<CharacterWidths> widths = MeasureCharacters(font, text);
    ASSERT_EQ(widths.size(), 4u);
    double total = 0;
    for (const CharacterWidths& width : widths) {
        EXPECT_GT(width.b, 0);
        total += width.a + width.b + width.c;
    }
    EXPECT_NEAR(total, MeasureText(font, text).width, 1);
    // The hook of a j reaches back over its origin.
    EXPECT_LT(widths[0].a, 0);
    EXPECT_TRUE(MeasureCharacters(font, "").empty());
}

} // namespace

namespace {

FontSpec Face(const char* face, int height, int weight = 400, bool italic = false) {
    FontSpec font;
    font.face = face;
    font.height = height;
    font.weight = weight;
    font.italic = italic;
    return font;
}

// Texts of ASCII characters: labels, words with ligatures and kerning pairs in many faces, and
// characters drawn at random.
std::vector<QString> SampleTexts() {
    std::vector<QString> texts = {"Q12345", " Q1 ", "office", "fi fl ffi", "AVATAR Wa. To", "No 7",
                                  "ij", "x", "", "Tab\there", "&#65;"};
    uint32_t seed = 17;
    for (int i = 0; i < 300; ++i) {
        QString text;
        seed = seed * 1103515245u + 12345u;
        const int length = 1 + static_cast<int>((seed >> 16) % 12);
        for (int k = 0; k < length; ++k) {
            seed = seed * 1103515245u + 12345u;
            text.append(QChar(0x20 + static_cast<int>((seed >> 16) % 95)));
        }
        texts.push_back(text);
    }
    return texts;
}

// Draws the text with its origin on a whole pixel and checks that every pixel touched lies in
// the font's box of the ink.
void ExpectInkInside(const LoadedFont& font, const QString& text) {
    const QRectF box = font.InkBox(text);
    const int margin = 8 + static_cast<int>(font.Metrics().height());
    const QPoint origin(margin, margin);
    QImage image(static_cast<int>(std::ceil(font.Advance(text))) + 2 * margin, 2 * margin,
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::TextAntialiasing, true);
        painter.setFont(font.Font());
        painter.setPen(Qt::black);
        painter.drawText(origin, text);
    }
    const QRectF allowed = box.translated(origin);
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(row[x]) != 0 && !allowed.intersects(QRectF(x, y, 1, 1))) {
                ADD_FAILURE() << text.toStdString() << ": pixel " << x - origin.x() << "," << y - origin.y()
                              << " outside " << box.left() << "," << box.top() << " - " << box.right() << ","
                              << box.bottom();
                return;
            }
        }
    }
}

} // namespace

// Whatever the text, a loaded font measures it as the toolkit lays it out, to the last bit:
// plain texts from their characters' advances, the rest (ligatures, controls) by the toolkit.
TEST(LoadedFont, MeasuresTextsAsTheToolkitLaysThemOut) {
    testsupport::QtTestApp();
    for (const FontSpec& spec : {Face("Liberation Sans", -15), Face("DejaVu Sans", -9), Face("DejaVu Sans", 40, 700),
                                 Face("DejaVu Serif", -23, 400, true), Face("Liberation Mono", -12)}) {
        SCOPED_TRACE(spec.face + " " + std::to_string(spec.height));
        const std::shared_ptr<const LoadedFont> font = LoadFont(spec);
        const QFontMetricsF metrics(font->Font());
        for (const QString& text : SampleTexts()) {
            EXPECT_EQ(font->Advance(text), metrics.horizontalAdvance(text)) << text.toStdString();
            std::vector<uint32_t> glyphs;
            std::vector<QPointF> positions;
            double advance = 0;
            if (font->PlainGlyphs(text, glyphs, positions, advance)) {
                EXPECT_EQ(advance, metrics.horizontalAdvance(text)) << text.toStdString();
                ASSERT_EQ(glyphs.size(), static_cast<size_t>(text.size()));
                for (size_t i = 1; i < positions.size(); ++i)
                    EXPECT_GE(positions[i].x(), positions[i - 1].x());
                // Every pixel the painter inks lies in the box of the ink.
                ExpectInkInside(*font, text);
            }
        }
    }
    // The same font is kept, not made again.
    EXPECT_EQ(LoadFont(Face("DejaVu Sans", -9)).get(), LoadFont(Face("DejaVu Sans", -9)).get());
}

// Characters a rule of the face may act on are not plain: a ligature, a dotless i for accents,
// a tab; digits and most letters are.
TEST(LoadedFont, CharactersTheFacesRulesActOnAreNotPlain) {
    testsupport::QtTestApp();
    const std::shared_ptr<const LoadedFont> font = LoadFont(Face("DejaVu Sans", -20));
    ASSERT_EQ(font->RawFont().familyName(), QString("DejaVu Sans"));
    std::vector<uint32_t> glyphs;
    std::vector<QPointF> positions;
    double advance = 0;
    EXPECT_TRUE(font->PlainGlyphs("Q12345", glyphs, positions, advance));
    EXPECT_EQ(glyphs.size(), 6u);
    for (const char* text : {"fi", "i", "Q\t1", "\xC3\xA9"})
        EXPECT_FALSE(font->PlainGlyphs(QString::fromUtf8(text), glyphs, positions, advance)) << text;
    // Measuring a character on its own is the toolkit's measure of it.
    const QFontMetricsF metrics(font->Font());
    for (const QChar unit : {QChar('W'), QChar('\t'), QChar(0xE9)})
        EXPECT_EQ(font->UnitAdvance(unit), metrics.horizontalAdvance(unit));
}
