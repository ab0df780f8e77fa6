// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/StretchPixels.h"

#include <cstdlib>
#include <vector>

namespace platform {

namespace {

struct Span {
    int first = 0;
    int end = 0; // one past the last
};

// The source pixels each target pixel takes in along one axis.
std::vector<Span> SpansOf(int sourceLength, int targetLength) {
    std::vector<Span> spans(static_cast<size_t>(targetLength));
    for (int i = 0; i < targetLength; ++i) {
        Span& span = spans[static_cast<size_t>(i)];
        span.first = static_cast<int>(int64_t{i} * sourceLength / targetLength);
        span.end = static_cast<int>(int64_t{i + 1} * sourceLength / targetLength);
        if (span.end <= span.first)
            span.end = span.first + 1;
    }
    return spans;
}

QImage Combined(const QImage& source, int width, int height, bool keepBlack) {
    QImage target(width, height, QImage::Format_RGB32);
    if (target.isNull())
        return target;
    const std::vector<Span> columns = SpansOf(source.width(), width);
    const std::vector<Span> rows = SpansOf(source.height(), height);
    std::vector<uint32_t> line(static_cast<size_t>(width));
    for (int y = 0; y < height; ++y) {
        const Span& rowSpan = rows[static_cast<size_t>(y)];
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

QImage Nearest(const QImage& source, int width, int height) {
    QImage target(width, height, QImage::Format_RGB32);
    if (target.isNull())
        return target;
    std::vector<int> columns(static_cast<size_t>(width));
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

} // namespace

QImage StretchedPixels(const QImage& source, int width, int height, StretchMode mode) {
    width = std::abs(width);
    height = std::abs(height);
    if (source.isNull() || width == 0 || height == 0)
        return {};
    const QImage colours =
        source.format() == QImage::Format_RGB32 ? source : source.convertToFormat(QImage::Format_RGB32);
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
        QImage smooth = colours.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        return smooth.format() == QImage::Format_RGB32 ? smooth
                                                       : smooth.convertToFormat(QImage::Format_RGB32);
    }
    }
}

void OrWithColour(QImage& picture, QRgb colour) {
    if (picture.format() != QImage::Format_RGB32)
        picture = picture.convertToFormat(QImage::Format_RGB32);
    const uint32_t mask = colour | 0xFF000000u;
    for (int y = 0; y < picture.height(); ++y) {
        auto* pixels = reinterpret_cast<uint32_t*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            pixels[x] |= mask;
    }
}

} // namespace platform
