// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/GlyphMasks.h"

#include "platform/Canvas.h"
#include "platform/CanvasFont.h"
#include "tests/support/ImageCompare.h"
#include "tests/support/QtTestApp.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <string>

using namespace platform;

namespace {

// A ground of many colours, each pixel unlike its neighbours, so that every blended pixel shows
// how it was blended.
QImage ManyColouredGround(int width, int height, QImage::Format format) {
    QImage image(width, height, format);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb((x * 29 + y * 7) & 255, (x * 3 + y * 41) & 255, (x * y + 61) & 255));
    }
    return image;
}

FontSpec Font(const char* face, int height) {
    FontSpec font;
    font.face = face;
    font.height = height;
    return font;
}

// The text at (x, y), baseline and left, in the colour, moved by the world transform's move; by
// the canvas, then by the painter's own layout at the place the canvas works out.
struct TextPlace {
    FontSpec font;
    const char* text;
    float dx;
    float dy;
    ColourRef colour;
    int x;
    int y;
    float scale = 1; // of the world transform, both ways
};

void DrawnByCanvas(PainterCanvas& canvas, const TextPlace& place) {
    canvas.SetGraphicsMode(GraphicsMode::Advanced);
    ASSERT_TRUE(canvas.SetWorldTransform(WorldTransform{place.scale, 0, 0, place.scale, place.dx, place.dy}));
    canvas.SelectFont(place.font);
    canvas.SetTextAlign(AlignBaseline | AlignLeft);
    canvas.SetBackgroundMode(BackgroundMode::Transparent);
    canvas.SetTextColour(place.colour);
    canvas.TextOut(place.x, place.y, place.text);
}

void DrawnByPainter(QPainter& painter, const TextPlace& place) {
    // The world transform is kept in single precision, as the canvas keeps it.
    const QTransform world(place.scale, 0, 0, place.scale, place.dx, place.dy);
    const QPointF origin = world.map(QPointF(place.x, place.y));
    painter.setTransform(QTransform(place.scale, 0, 0, place.scale, 0, 0) *
                         QTransform::fromTranslate(origin.x(), origin.y()));
    painter.setFont(QtFontOf(place.font));
    painter.setPen(QColorOf(place.colour));
    painter.drawText(QPointF(0, 0), QString::fromUtf8(place.text));
}

// A font's first texts are left to the painter: the font is asked about as many first, so that
// the texts drawn next are blended from masks where they may be.
void PassFirstTexts(const FontSpec& font) {
    const std::shared_ptr<const LoadedFont> loaded = LoadFont(font);
    for (int text = 0; text < GlyphMasks::kTextsBeforeMasks; ++text)
        loaded->Masks().Usable(QPainter::TextAntialiasing, 1, 1, nullptr, 0);
}

int ChangedPixels(const QImage& before, const QImage& after) {
    int changed = 0;
    for (int y = 0; y < before.height(); ++y) {
        for (int x = 0; x < before.width(); ++x)
            changed += before.pixel(x, y) != after.pixel(x, y) ? 1 : 0;
    }
    return changed;
}

} // namespace

// Texts of plain characters that are only moved are blended from the glyphs' masks: on a ground
// of many colours, at pen positions in every part of a pixel, in several faces, sizes and colours
// and on both kinds of 32-bit image, they come out as the painter draws them, to the last bit.
TEST(GlyphMasks, BlendedTextsAreThePaintersPixelsOnAnyGround) {
    testsupport::QtTestApp();
    const struct {
        const char* label;
        TextPlace place;
        QImage::Format format;
    } rows[] = {
        {"small black, whole pixels", {Font("Liberation Sans", -9), "Q12345", 0, 0, 0, 12, 30}, QImage::Format_RGB32},
        {"fractions of a pixel", {Font("Liberation Sans", -15), "Q98765", 0.40625f, 0.71875f, RgbColour(200, 30, 90), 9, 35},
         QImage::Format_RGB32},
        {"other fractions", {Font("DejaVu Serif", -13), "Rgb 7#", 0.953125f, 0.5f, RgbColour(20, 220, 250), 5, 33},
         QImage::Format_RGB32},
        {"large and light", {Font("DejaVu Sans", -31), "Wq8", 0.171875f, 0.25f, RgbColour(250, 250, 245), 4, 44},
         QImage::Format_RGB32},
        {"premultiplied image", {Font("Liberation Serif", -17), "Axe 42", 0.65625f, 0.0f, RgbColour(0, 90, 0), 7, 38},
         QImage::Format_ARGB32_Premultiplied},
        // A picture recorded in tenths of a millimetre and played at 3.5 pixels a millimetre.
        {"scaled down", {Font("Liberation Sans", -43), "Q31415", 0.2f, 0.6f, RgbColour(0, 0, 0), 30, 110, 0.35f},
         QImage::Format_RGB32},
        {"scaled up", {Font("DejaVu Sans", -8), "Pq7", 0.3f, 0.1f, RgbColour(120, 40, 200), 3, 18, 2.25f},
         QImage::Format_RGB32},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        const QImage ground = ManyColouredGround(150, 60, row.format);
        // A font's first texts are left to the painter.
        QImage scratch = ground;
        for (int text = 0; text < GlyphMasks::kTextsBeforeMasks; ++text) {
            PainterCanvas canvas(&scratch);
            DrawnByCanvas(canvas, row.place);
        }
        EXPECT_EQ(LoadFont(row.place.font)->Masks().MaskCount(), 0u);
        QImage drawn = ground;
        {
            PainterCanvas canvas(&drawn);
            DrawnByCanvas(canvas, row.place);
        }
        QImage expected = ground;
        {
            QPainter painter(&expected);
            DrawnByPainter(painter, row.place);
        }
        EXPECT_GT(ChangedPixels(ground, expected), 20);
        EXPECT_EQ(testsupport::DifferingPixelShare(drawn, expected, 0), 0.0);
        // The glyphs were blended from masks, not drawn by the painter: the canvas took masks,
        // under hints and a scale for which they blend as the painter does.
        const std::shared_ptr<const LoadedFont> font = LoadFont(row.place.font);
        EXPECT_GT(font->Masks().MaskCount(), 0u);
        std::vector<uint32_t> glyphs;
        std::vector<QPointF> positions;
        double advance = 0;
        ASSERT_TRUE(font->PlainGlyphs(QString::fromUtf8(row.place.text), glyphs, positions, advance));
        const QPainter::RenderHints hints =
            row.place.scale == 1 ? QPainter::TextAntialiasing : QPainter::TextAntialiasing | QPainter::Antialiasing;
        EXPECT_TRUE(
            font->Masks().Usable(hints, row.place.scale, row.place.scale, glyphs.data(), glyphs.size()));
    }
}

// Where the clip or the image's edge would take pixels of a text, or a clip of another shape than
// a rectangle bounds it, the text is left to the painter: it still comes out as the painter
// clips it.
TEST(GlyphMasks, TextsCutByTheClipOrTheImageEdgeAreThePaintersPixels) {
    testsupport::QtTestApp();
    const TextPlace place{Font("Liberation Sans", -17), "Q4711 cut", 0.28125f, 0.5f, RgbColour(10, 10, 160), 0, 0};
    PassFirstTexts(place.font);
    const struct {
        const char* label;
        int x;
        int y;
        QRect clip; // empty for none
        bool ellipse;
    } rows[] = {
        {"past the image's right edge", 95, 30, QRect(), false},
        {"over the image's top", 20, 6, QRect(), false},
        {"over a side of the clip", 20, 30, QRect(0, 0, 60, 60), false},
        {"within the clip", 20, 30, QRect(10, 5, 130, 50), false},
        {"under a clip of another shape", 20, 30, QRect(15, 10, 80, 40), true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        TextPlace at = place;
        at.x = row.x;
        at.y = row.y;
        const QImage ground = ManyColouredGround(150, 60, QImage::Format_RGB32);
        QImage drawn = ground;
        {
            PainterCanvas canvas(&drawn);
            if (!row.clip.isEmpty() && row.ellipse) {
                canvas.BeginPath();
                canvas.Ellipse(row.clip.left(), row.clip.top(), row.clip.right() + 1, row.clip.bottom() + 1);
                canvas.EndPath();
                canvas.SelectClipPath(ClipCombine::Copy);
            } else if (!row.clip.isEmpty()) {
                canvas.IntersectClipRect(row.clip.left(), row.clip.top(), row.clip.right() + 1, row.clip.bottom() + 1);
            }
            DrawnByCanvas(canvas, at);
        }
        QImage expected = ground;
        {
            QPainter painter(&expected);
            if (!row.clip.isEmpty() && row.ellipse) {
                QPainterPath ellipse;
                ellipse.addEllipse(QRectF(row.clip.left(), row.clip.top(), row.clip.width(), row.clip.height()));
                painter.setClipPath(ellipse);
            } else if (!row.clip.isEmpty()) {
                painter.setClipRect(row.clip);
            }
            DrawnByPainter(painter, at);
        }
        EXPECT_GT(ChangedPixels(ground, expected), 20);
        EXPECT_EQ(testsupport::DifferingPixelShare(drawn, expected, 0), 0.0);
    }
}

// A canvas kept to some rows of an image blends the texts within them and leaves a text over
// their edge to the painter: the rows come out as the painter draws them there, and no pixel
// outside them changes.
TEST(GlyphMasks, ACanvasOfSomeRowsDrawsOnlyItsRows) {
    testsupport::QtTestApp();
    const QImage ground = ManyColouredGround(150, 80, QImage::Format_RGB32);
    QImage whole = ground;
    const TextPlace within{Font("Liberation Sans", -14), "Q1234", 0.125f, 0, RgbColour(240, 0, 0), 10, 36};
    const TextPlace across{Font("Liberation Sans", -14), "Q5678", 0.625f, 0, RgbColour(0, 0, 0), 70, 48};
    PassFirstTexts(within.font);
    QImage rows = ground;
    {
        PainterCanvas canvas(&whole);
        QImage shared(rows.bits(), rows.width(), rows.height(), rows.bytesPerLine(), rows.format());
        std::unique_ptr<PainterCanvas> band = canvas.RowsCanvas(shared, 20, 44);
        ASSERT_NE(band, nullptr);
        DrawnByCanvas(*band, within);
        DrawnByCanvas(*band, across);
    }
    // The text within the rows was blended from masks.
    EXPECT_GT(LoadFont(within.font)->Masks().MaskCount(), 0u);
    QImage expected = ground;
    {
        QPainter painter(&expected);
        painter.setClipRect(QRect(0, 20, 150, 24));
        DrawnByPainter(painter, within);
        DrawnByPainter(painter, across);
    }
    EXPECT_GT(ChangedPixels(ground, expected), 40);
    EXPECT_EQ(testsupport::DifferingPixelShare(rows, expected, 0), 0.0);
}

// A mask holds what the glyph covers and no more: a blank has none; a glyph's rows are kept in
// whole steps of eight bytes, and the same glyph at the same step is taken once.
TEST(GlyphMasks, MasksHoldTheGlyphsCoverage) {
    testsupport::QtTestApp();
    const std::shared_ptr<const LoadedFont> font = LoadFont(Font("Liberation Sans", -20));
    std::vector<uint32_t> glyphs;
    std::vector<QPointF> positions;
    double advance = 0;
    ASSERT_TRUE(font->PlainGlyphs("W ", glyphs, positions, advance));
    GlyphMasks& masks = font->Masks();
    for (int text = 0; text < GlyphMasks::kTextsBeforeMasks; ++text)
        EXPECT_FALSE(masks.Usable(QPainter::TextAntialiasing, 1, 1, glyphs.data(), glyphs.size()));
    ASSERT_TRUE(masks.Usable(QPainter::TextAntialiasing, 1, 1, glyphs.data(), glyphs.size()));
    const GlyphMasks::Mask* wide = masks.Find(glyphs[0], 17);
    ASSERT_NE(wide, nullptr);
    EXPECT_GT(wide->width, 10);
    EXPECT_GT(wide->height, 10);
    EXPECT_EQ(wide->stride % 8, 0);
    EXPECT_GE(wide->stride, wide->width);
    EXPECT_EQ(masks.Find(glyphs[0], 17), wide);
    const uint8_t* coverage = masks.Coverage(*wide);
    int full = 0;
    for (int y = 0; y < wide->height; ++y) {
        for (int x = 0; x < wide->stride; ++x) {
            const uint8_t value = coverage[y * wide->stride + x];
            if (x >= wide->width) {
                EXPECT_EQ(value, 0) << x << "," << y;
            }
            full += value == 255 ? 1 : 0;
        }
    }
    EXPECT_GT(full, 5);
    const GlyphMasks::Mask* blank = masks.Find(glyphs[1], 17);
    ASSERT_NE(blank, nullptr);
    EXPECT_EQ(blank->width, 0);
    EXPECT_EQ(masks.Find(glyphs[0], 64), nullptr);
}
