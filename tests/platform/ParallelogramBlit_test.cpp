// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ParallelogramBlit.h"

#include <QImage>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using platform::ParallelogramBlit;

// A bitmap of the format whose pixel (x, y) holds a value of its own (an index for indexed
// formats, a colour for the others; one bit for monochrome ones).
QImage Numbered(int width, int height, QImage::Format format) {
    QImage image(width, height, format);
    if (format == QImage::Format_Mono) {
        // Index 0 reads back as black and 1 as white, so pixel() tells the two values apart.
        image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    } else if (format == QImage::Format_Indexed8) {
        QList<QRgb> table;
        for (int i = 0; i < 256; ++i)
            table.push_back(qRgb(i, 255 - i, i / 2));
        image.setColorTable(table);
    }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The monochrome values form a chessboard, so a shift by one pixel in either direction
            // changes each value. The index x + 16 * y is unique up to 16 columns and fits the 256
            // colours up to 16 rows; in a 5 by 3 image the largest is 4 + 32 = 36.
            if (format == QImage::Format_Mono)
                image.setPixel(x, y, (x * 3 + y) % 2);
            else if (format == QImage::Format_Indexed8)
                image.setPixel(x, y, static_cast<uint>(x + 16 * y));
            else
                image.setPixel(x, y, qRgb(x * 20, y * 30, x + y));
        }
    return image;
}

// Sharing the colour table makes an index mean the same colour in both images, so their pixels can
// be compared through pixel().
QImage Blank(const QImage& like, int width, int height) {
    QImage image(width, height, like.format());
    image.setColorTable(like.colorTable());
    image.fill(0);
    return image;
}

TEST(ParallelogramBlit, CopiesScalesAndMirrorsEveryPixelFormat) {
    struct Case {
        const char* label;
        // Where the source's top left, top right and bottom left corners land in the target, in
        // that order. The fourth corner follows from these three.
        QPointF corners[3];
        int width, height;
        // Goes backwards, from a target pixel to the source pixel it must show, so that each
        // target pixel is checked once even when the picture is enlarged.
        std::function<QPoint(int x, int y)> sourceOf;
    };
    // In the mirrored case the source's left edge lands at x = 5. The centre of target column 0 is
    // 4.5 pixels from there, which falls in source column 4, as 4 - x gives.
    const Case cases[] = {
        {"copy", {{0, 0}, {5, 0}, {0, 3}}, 5, 3, [](int x, int y) { return QPoint(x, y); }},
        {"mirrored left to right",
         {{5, 0}, {0, 0}, {5, 3}},
         5,
         3,
         [](int x, int y) { return QPoint(4 - x, y); }},
        {"upside down", {{0, 3}, {5, 3}, {0, 0}}, 5, 3, [](int x, int y) { return QPoint(x, 2 - y); }},
        {"twice the size",
         {{0, 0}, {10, 0}, {0, 6}},
         10,
         6,
         [](int x, int y) { return QPoint(x / 2, y / 2); }},
        // A quarter turn clockwise: the left column becomes the top row.
        {"turned", {{3, 0}, {3, 5}, {0, 0}}, 3, 5, [](int x, int y) { return QPoint(y, 2 - x); }},
    };
    for (const QImage::Format format :
         {QImage::Format_Mono, QImage::Format_Indexed8, QImage::Format_RGB888, QImage::Format_RGB32}) {
        // Width and height differ, so a mix-up of the two axes shows in the turned case.
        const QImage source = Numbered(5, 3, format);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.label) + ", depth " + std::to_string(source.depth()));
            QImage target = Blank(source, c.width, c.height);
            ASSERT_TRUE(ParallelogramBlit(target, c.corners, source, source.rect()));
            for (int y = 0; y < c.height; ++y)
                for (int x = 0; x < c.width; ++x) {
                    const QPoint from = c.sourceOf(x, y);
                    ASSERT_EQ(target.pixel(x, y), source.pixel(from)) << x << "," << y;
                }
        }
    }
}

TEST(ParallelogramBlit, ThePartOfTheSourceGoesWhereItsCornersSay) {
    const QImage source = Numbered(8, 8, QImage::Format_RGB32);
    QImage target = Blank(source, 4, 4);
    const QPointF corners[3] = {{1, 1}, {3, 1}, {1, 3}};
    // The 2 by 2 part at (4, 2) fills target columns and rows 1 and 2. Target (2, 2) is one step
    // in from the corner both ways and so reads source (5, 3); pixels outside that square keep
    // their value.
    ASSERT_TRUE(ParallelogramBlit(target, corners, source, QRect(4, 2, 2, 2)));
    EXPECT_EQ(target.pixel(1, 1), source.pixel(4, 2));
    EXPECT_EQ(target.pixel(2, 2), source.pixel(5, 3));
    // The blank value is read from a blank image because pixel() reports an RGB32 pixel as opaque,
    // whatever its unused byte holds.
    EXPECT_EQ(target.pixel(0, 0), Blank(source, 1, 1).pixel(0, 0));
    EXPECT_EQ(target.pixel(3, 3), Blank(source, 1, 1).pixel(0, 0));
}

TEST(ParallelogramBlit, AClipWritesThePixelsWhoseCentresItHoldsOnly) {
    const QImage source = Numbered(4, 4, QImage::Format_RGB32);
    QImage upper = Blank(source, 4, 4);
    QImage lower = Blank(source, 4, 4);
    const QPointF corners[3] = {{0, 0}, {4, 0}, {0, 4}};
    // The two halves of the square by its diagonal: each pixel is written by one or both, and the
    // pixels on the diagonal by both.
    const QPointF upperHalf[3] = {{0, 0}, {4, 0}, {4, 4}};
    const QPointF lowerHalf[3] = {{0, 0}, {4, 4}, {0, 4}};
    ASSERT_TRUE(ParallelogramBlit(upper, corners, source, source.rect(), upperHalf));
    ASSERT_TRUE(ParallelogramBlit(lower, corners, source, source.rect(), lowerHalf));
    const QRgb blank = Blank(source, 1, 1).pixel(0, 0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
            // Pixel (2, 1) has its centre at (2.5, 1.5), inside the upper half, and is copied
            // there alone. Source pixel (0, 0) is black like a blank one, but it lies on the
            // diagonal, where both halves expect a match.
            EXPECT_EQ(upper.pixel(x, y) == source.pixel(x, y), x >= y);
            EXPECT_EQ(lower.pixel(x, y) == source.pixel(x, y), x <= y);
            EXPECT_TRUE(upper.pixel(x, y) == blank || upper.pixel(x, y) == source.pixel(x, y));
        }
}

TEST(ParallelogramBlit, RefusesWhatItCannotCopy) {
    const QImage source = Numbered(4, 4, QImage::Format_RGB32);
    const QPointF corners[3] = {{0, 0}, {4, 0}, {0, 4}};
    // An indexed target for a 32-bit source: the blit does not convert between formats.
    QImage other = Blank(Numbered(1, 1, QImage::Format_Indexed8), 4, 4);
    EXPECT_FALSE(ParallelogramBlit(other, corners, source, source.rect()));
    QImage target = Blank(source, 4, 4);
    // Three corners on one line span no area, so no target pixel could be traced back to a source
    // pixel.
    const QPointF flat[3] = {{0, 0}, {4, 0}, {8, 0}};
    EXPECT_FALSE(ParallelogramBlit(target, flat, source, source.rect()));
    // The part would cover columns and rows 2 to 5 of an image that ends at 3. It is refused
    // whole, not cut down to fit.
    EXPECT_FALSE(ParallelogramBlit(target, corners, source, QRect(2, 2, 4, 4)));
    EXPECT_FALSE(ParallelogramBlit(target, corners, source, QRect()));
    EXPECT_EQ(target.pixel(0, 0), Blank(source, 1, 1).pixel(0, 0));
}

} // namespace
