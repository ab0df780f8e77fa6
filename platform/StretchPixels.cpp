// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/StretchPixels.h"

#include <QRect>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace platform {

namespace {

// Stretches a picture in one of four modes, either whole or only a part of it. The whole-picture
// `StretchedPixels` brings the source to 32-bit colour and hands it to `Combined`, `Nearest`,
// `BoxAverage` or Qt's smooth scaling; the first and third share the spans of `SpansOf`. The
// overload with a part makes the whole and cuts it while that is affordable, then tries stretching
// just a piece of the source, and otherwise has `PartByPixels` weigh the source pixels listed by
// `TapsOf`. The pixel loops read `uint32_t` values directly, so the conversion to `Format_RGB32`
// has to come before them.
struct Span {
    int first = 0;
    int end = 0; // one past the last
};

// The source pixels each target pixel takes in along one axis.
std::vector<Span> SpansOf(int sourceLength, int targetLength) {
    std::vector<Span> spans(static_cast<size_t>(targetLength));
    for (int i = 0; i < targetLength; ++i) {
        Span& span = spans[static_cast<size_t>(i)];
        // Each end is computed by the same formula as the next start, so in a shrink the spans
        // meet without gap or overlap: 5 pixels to 3 gives 0 to 1, 1 to 3 and 3 to 5.
        span.first = static_cast<int>(int64_t{i} * sourceLength / targetLength);
        span.end = static_cast<int>(int64_t{i + 1} * sourceLength / targetLength);
        // In an enlargement the two ends can coincide. For 2 pixels to 3, position 0 gives 0 to 0
        // and is widened to 0 to 1, so that it still takes in one pixel.
        if (span.end <= span.first)
            span.end = span.first + 1;
    }
    return spans;
}

// Folds the source rows of each target row into one line of running values, column by column. The
// operation works on bits and not on brightness: 0xF0 and 0x0F in a channel give 0x00 when black
// is kept and 0xFF when white is kept.
QImage Combined(const QImage& source, int width, int height, bool keepBlack) {
    QImage target(width, height, QImage::Format_RGB32);
    if (target.isNull())
        return target;
    const std::vector<Span> columns = SpansOf(source.width(), width);
    const std::vector<Span> rows = SpansOf(source.height(), height);
    std::vector<uint32_t> line(static_cast<size_t>(width));
    for (int y = 0; y < height; ++y) {
        const Span& rowSpan = rows[static_cast<size_t>(y)];
        // The start must not affect the outcome: all ones for the AND, no colour bits for the OR.
        // It is set again for every target row, or the rows above would leak into this one.
        std::fill(line.begin(), line.end(), keepBlack ? 0xFFFFFFFFu : 0xFF000000u);
        for (int sy = rowSpan.first; sy < rowSpan.end; ++sy) {
            const auto* pixels = reinterpret_cast<const uint32_t*>(source.constScanLine(sy));
            for (int x = 0; x < width; ++x) {
                const Span& span = columns[static_cast<size_t>(x)];
                uint32_t value = line[static_cast<size_t>(x)];
                for (int sx = span.first; sx < span.end; ++sx)
                    value = keepBlack ? (value & pixels[sx]) : (value | pixels[sx]);
                line[static_cast<size_t>(x)] = value;
            }
        }
        auto* out = reinterpret_cast<uint32_t*>(target.scanLine(y));
        for (int x = 0; x < width; ++x)
            out[x] = line[static_cast<size_t>(x)] | 0xFF000000u;
    }
    return target;
}

// Takes for each target pixel the one source pixel under its centre. The columns are worked out
// once, as they are the same for every row.
QImage Nearest(const QImage& source, int width, int height) {
    QImage target(width, height, QImage::Format_RGB32);
    if (target.isNull())
        return target;
    std::vector<int> columns(static_cast<size_t>(width));
    // This is (x + 0.5) * source width / width, doubled above and below to stay in whole numbers.
    // Shrinking 4 columns to 2 picks columns 1 and 3; enlarging 2 to 4 picks 0, 0, 1, 1.
    for (int x = 0; x < width; ++x)
        columns[static_cast<size_t>(x)] =
            static_cast<int>((2 * int64_t{x} + 1) * source.width() / (2 * int64_t{width}));
    for (int y = 0; y < height; ++y) {
        const int sy = static_cast<int>((2 * int64_t{y} + 1) * source.height() / (2 * int64_t{height}));
        const auto* pixels = reinterpret_cast<const uint32_t*>(source.constScanLine(sy));
        auto* out = reinterpret_cast<uint32_t*>(target.scanLine(y));
        for (int x = 0; x < width; ++x)
            out[x] = pixels[columns[static_cast<size_t>(x)]] | 0xFF000000u;
    }
    return target;
}

// A half-tone shrink: each target pixel the mean of the source pixels its span covers, every
// source pixel read once.
QImage BoxAverage(const QImage& source, int width, int height) {
    QImage target(width, height, QImage::Format_RGB32);
    if (target.isNull())
        return target;
    const std::vector<Span> columns = SpansOf(source.width(), width);
    const std::vector<Span> rows = SpansOf(source.height(), height);
    // Three totals for each target column, in the order red, green, blue; they are cleared before
    // each target row.
    std::vector<uint32_t> sums(static_cast<size_t>(width) * 3);
    for (int y = 0; y < height; ++y) {
        const Span& rowSpan = rows[static_cast<size_t>(y)];
        std::fill(sums.begin(), sums.end(), 0);
        for (int sy = rowSpan.first; sy < rowSpan.end; ++sy) {
            const auto* pixels = reinterpret_cast<const uint32_t*>(source.constScanLine(sy));
            uint32_t* sum = sums.data();
            for (int x = 0; x < width; ++x, sum += 3) {
                const Span& span = columns[static_cast<size_t>(x)];
                for (int sx = span.first; sx < span.end; ++sx) {
                    const uint32_t pixel = pixels[sx];
                    sum[0] += (pixel >> 16) & 0xFF;
                    sum[1] += (pixel >> 8) & 0xFF;
                    sum[2] += pixel & 0xFF;
                }
            }
        }
        auto* out = reinterpret_cast<uint32_t*>(target.scanLine(y));
        const uint32_t* sum = sums.data();
        for (int x = 0; x < width; ++x, sum += 3) {
            const Span& span = columns[static_cast<size_t>(x)];
            // The number of source pixels summed is the same for all three channels, and at least
            // 1 because no span is empty.
            const uint32_t count = static_cast<uint32_t>((span.end - span.first) * (rowSpan.end - rowSpan.first));
            // Adding half the count before dividing rounds to the nearest value: 0 and 255 sum to
            // 255, and (255 + 1) / 2 gives 128 where plain division would give 127.
            const uint32_t half = count / 2;
            out[x] = 0xFF000000u | (((sum[0] + half) / count) << 16) | (((sum[1] + half) / count) << 8) |
                     ((sum[2] + half) / count);
        }
    }
    return target;
}

} // namespace

// Only the size of `width` and `height` counts; a negative value does not mirror the picture. The
// signs are dropped first, so the tests and loops below see positive lengths.
QImage StretchedPixels(const QImage& source, int width, int height, StretchMode mode) {
    width = std::abs(width);
    height = std::abs(height);
    if (source.isNull() || width == 0 || height == 0)
        return {};
    const QImage colours =
        source.format() == QImage::Format_RGB32 ? source : source.convertToFormat(QImage::Format_RGB32);
    // At equal size there is nothing to combine, so the mode plays no part.
    if (colours.width() == width && colours.height() == height)
        return colours;
    switch (mode) {
    case StretchMode::BlackOnWhite:
        return Combined(colours, width, height, true);
    case StretchMode::WhiteOnBlack:
        return Combined(colours, width, height, false);
    case StretchMode::ColourOnColour:
        return Nearest(colours, width, height);
    case StretchMode::Halftone:
    default: {
        // Averaging fits only when neither side grows. If one side is enlarged and the other
        // shrunk, the picture goes to the smooth scaling below.
        if (width <= colours.width() && height <= colours.height())
            return BoxAverage(colours, width, height);
        QImage smooth = colours.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // Smooth scaling may return another pixel format, so the result is brought back to the one
        // the other branches give.
        return smooth.format() == QImage::Format_RGB32 ? smooth
                                                       : smooth.convertToFormat(QImage::Format_RGB32);
    }
    }
}

namespace {

// The source pixels one target pixel takes along an axis, with their weights (summing to 1).
struct Tap {
    int index;
    double weight;
};

// Lists the source pixels for one target position on one axis. It mirrors the rules of the
// whole-picture functions, one position at a time, so no table as long as the full picture is
// needed. The lengths are 64-bit to keep the products from overflowing.
std::vector<Tap> TapsOf(int64_t target, int64_t targetLength, int64_t sourceLength, StretchMode mode) {
    std::vector<Tap> taps;
    if (mode == StretchMode::ColourOnColour) {
        // The same centre formula as in `Nearest`, so a part shows the pixels the whole picture
        // would.
        taps.push_back({static_cast<int>((2 * target + 1) * sourceLength / (2 * targetLength)), 1});
        return taps;
    }
    const auto first = static_cast<int>(target * sourceLength / targetLength);
    auto end = static_cast<int>((target + 1) * sourceLength / targetLength);
    if (end <= first)
        end = first + 1;
    // A half-tone span of a single pixel does not stop here but goes on to the mixing below.
    if (mode != StretchMode::Halftone || end - first > 1) {
        // Every source pixel the target pixel covers (the black-on-white and white-on-black
        // combinations take them all; a half-tone shrink averages them).
        for (int i = first; i < end; ++i)
            taps.push_back({i, 1.0 / (end - first)});
        return taps;
    }
    // A half-tone enlargement mixes the two source pixels whose centres lie either side of the
    // target pixel's centre.
    const double at = std::clamp((target + 0.5) * sourceLength / targetLength - 0.5, 0.0,
                                 static_cast<double>(sourceLength - 1));
    // Enlarging 2 pixels to 4, target 1 lies at 1.5 * 2 / 4 - 0.5 = 0.25 and takes 0.75 of pixel 0
    // and 0.25 of pixel 1. Target 0 comes out at -0.25, is held at 0 and takes pixel 0 alone.
    const auto low = static_cast<int>(std::floor(at));
    const double fraction = at - low;
    taps.push_back({low, 1 - fraction});
    // At the last source pixel the clamp leaves a fraction of 0, so dropping the second tap there
    // keeps the weights summing to 1.
    if (fraction > 0 && low + 1 < sourceLength)
        taps.push_back({low + 1, fraction});
    return taps;
}

// Each target pixel of the part worked out on its own: the cost is the part's, however large
// the whole picture would be.
QImage PartByPixels(const QImage& colours, int64_t width, int64_t height, StretchMode mode, const QRect& part) {
    QImage target(part.width(), part.height(), QImage::Format_RGB32);
    if (target.isNull())
        return target;
    // The column taps serve every row, so they are made once; the row taps are needed for one row
    // only and are made inside the loop.
    std::vector<std::vector<Tap>> columns(static_cast<size_t>(part.width()));
    for (int x = 0; x < part.width(); ++x)
        columns[static_cast<size_t>(x)] = TapsOf(part.left() + x, width, colours.width(), mode);
    for (int y = 0; y < part.height(); ++y) {
        const std::vector<Tap> rows = TapsOf(part.top() + y, height, colours.height(), mode);
        auto* out = reinterpret_cast<uint32_t*>(target.scanLine(y));
        for (int x = 0; x < part.width(); ++x) {
            const std::vector<Tap>& across = columns[static_cast<size_t>(x)];
            // These two modes use only the indices of the taps. Weights have no meaning for an AND
            // or an OR.
            if (mode == StretchMode::BlackOnWhite || mode == StretchMode::WhiteOnBlack) {
                const bool keepBlack = mode == StretchMode::BlackOnWhite;
                uint32_t value = keepBlack ? 0xFFFFFFFFu : 0xFF000000u;
                for (const Tap& row : rows) {
                    const auto* pixels = reinterpret_cast<const uint32_t*>(colours.constScanLine(row.index));
                    for (const Tap& column : across)
                        value = keepBlack ? (value & pixels[column.index]) : (value | pixels[column.index]);
                }
                out[x] = value | 0xFF000000u;
                continue;
            }
            double red = 0, green = 0, blue = 0;
            for (const Tap& row : rows) {
                const auto* pixels = reinterpret_cast<const uint32_t*>(colours.constScanLine(row.index));
                for (const Tap& column : across) {
                    // The weights of the two axes multiply: 0.75 down and 0.75 across gives a
                    // pixel 0.5625 of the result. As each axis sums to 1, so do the products.
                    const double weight = row.weight * column.weight;
                    red += qRed(pixels[column.index]) * weight;
                    green += qGreen(pixels[column.index]) * weight;
                    blue += qBlue(pixels[column.index]) * weight;
                }
            }
            // Rounds to the nearest value; the clamp catches a total that floating-point error has
            // pushed past either end.
            const auto channel = [](double value) { return std::clamp(static_cast<int>(std::lround(value)), 0, 255); };
            out[x] = qRgb(channel(red), channel(green), channel(blue));
        }
    }
    return target;
}

} // namespace

// Chooses the cheapest of three ways to the part. The part is first cut to the picture, so
// everything below may rely on its lying inside and not being empty.
QImage StretchedPixels(const QImage& source, int width, int height, StretchMode mode, const QRect& part) {
    width = std::abs(width);
    height = std::abs(height);
    const QRect wanted = part.intersected(QRect(0, 0, width, height));
    if (source.isNull() || wanted.isEmpty())
        return {};
    // A picture not much larger than its source is made whole and cut.
    const int64_t pixels = int64_t{width} * height;
    const int64_t sourcePixels = int64_t{source.width()} * source.height();
    // Making the whole is accepted up to four times the source's pixels or up to 4,194,304 pixels,
    // whichever is larger. A picture of 2000 x 2000 (4,000,000) is therefore always made whole.
    // The products are 64-bit because the full size may exceed an `int`.
    if (wanted == QRect(0, 0, width, height) || pixels <= 4 * sourcePixels || pixels <= (int64_t{1} << 22))
        return StretchedPixels(source, width, height, mode).copy(wanted);
    const QImage colours =
        source.format() == QImage::Format_RGB32 ? source : source.convertToFormat(QImage::Format_RGB32);
    if (mode == StretchMode::Halftone) {
        // The source pixels under the part, with one around them for the smoothing, stretched at
        // the scale of the whole picture, while that piece stays near the part's size.
        const double scaleX = static_cast<double>(width) / colours.width();
        const double scaleY = static_cast<double>(height) / colours.height();
        // At scale 10 a part starting at 505 gives floor(50.5) - 1 = 49, so the piece starts at
        // target pixel 490 and the part lies 15 pixels into it.
        const int sourceLeft = std::max(0, static_cast<int>(std::floor(wanted.left() / scaleX)) - 1);
        const int sourceTop = std::max(0, static_cast<int>(std::floor(wanted.top() / scaleY)) - 1);
        // `QRect::right` is the last pixel inside the rectangle, hence the + 1 to reach the
        // exclusive end.
        const int sourceRight = std::min(colours.width(), static_cast<int>(std::ceil((wanted.right() + 1) / scaleX)) + 1);
        const int sourceBottom =
            std::min(colours.height(), static_cast<int>(std::ceil((wanted.bottom() + 1) / scaleY)) + 1);
        const int64_t targetLeft = std::llround(sourceLeft * scaleX), targetTop = std::llround(sourceTop * scaleY);
        const int64_t targetRight = std::llround(sourceRight * scaleX);
        const int64_t targetBottom = std::llround(sourceBottom * scaleY);
        const int64_t piecePixels = (targetRight - targetLeft) * (targetBottom - targetTop);
        // At a very large scale even a few source pixels grow into a huge piece. For a part of 100
        // x 100 the limit is 160,000 + 4,194,304 pixels; beyond it the pixels are worked out
        // singly.
        if (piecePixels <= 16 * int64_t{wanted.width()} * wanted.height() + (int64_t{1} << 22)) {
            const QImage piece = StretchedPixels(
                colours.copy(sourceLeft, sourceTop, sourceRight - sourceLeft, sourceBottom - sourceTop),
                static_cast<int>(targetRight - targetLeft), static_cast<int>(targetBottom - targetTop), mode);
            // The part is given in coordinates of the whole picture and has to be moved to those
            // of the piece before the cut.
            return piece.copy(wanted.translated(static_cast<int>(-targetLeft), static_cast<int>(-targetTop)));
        }
    }
    // Reached by large pictures in the three modes without smoothing, and by half-tone pieces over
    // the limit.
    return PartByPixels(colours, width, height, mode, wanted);
}

void OrWithColour(QImage& picture, QRgb colour) {
    if (picture.format() != QImage::Format_RGB32)
        picture = picture.convertToFormat(QImage::Format_RGB32);
    // A black pixel becomes the colour itself and a white one stays white. The mask's top byte
    // also makes each pixel opaque.
    const uint32_t mask = colour | 0xFF000000u;
    for (int y = 0; y < picture.height(); ++y) {
        auto* pixels = reinterpret_cast<uint32_t*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            pixels[x] |= mask;
    }
}

} // namespace platform
