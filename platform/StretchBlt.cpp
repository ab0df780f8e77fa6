// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/StretchBlt.h"

#include <algorithm>

namespace platform {
namespace {

// Copies a stretched block of pixels between images. `StretchBlt` turns away unsupported
// operations and empty input first, cuts the source box to the image through `CutTo`, and then
// walks the target box pixel by pixel. For each pixel `SourceSpan` gives the covered source rows
// and columns, the mode reduces that block to one colour, and the raster operation mixes it with
// what the target holds. The colour arithmetic runs on 24 bits and alpha is put back at the end.
CanvasRect CutTo(const CanvasRect& box, const QImage& image) {
    return {std::max(box.left, 0), std::max(box.top, 0), std::min(box.right, image.width()),
            std::min(box.bottom, image.height())};
}

bool IsEmpty(const CanvasRect& box) {
    return box.right <= box.left || box.bottom <= box.top;
}

// The source span [first, last) that target position i of `targetLength` covers, at least one
// pixel wide.
void SourceSpan(int i, int targetLength, int sourceStart, int sourceLength, int& first, int& last) {
    // The product is taken in 64 bits so that large lengths do not overflow. Shrinking 5 pixels to
    // 2 gives the offsets 0 to 2 and 2 to 5. Enlarging 2 to 4 gives position 2 the offsets 1 to 1,
    // which the last line widens to 1 to 2.
    first = sourceStart + static_cast<int>(static_cast<int64_t>(i) * sourceLength / targetLength);
    last = sourceStart + static_cast<int>(static_cast<int64_t>(i + 1) * sourceLength / targetLength);
    last = std::max(last, first + 1);
}

} // namespace

bool StretchBlt(QImage& target, const CanvasRect& targetBox, const QImage& source,
                const CanvasRect& sourceBox, StretchMode mode, uint32_t rasterOperation, ColourRef brush) {
    if (rasterOperation != RopSourceCopy && rasterOperation != RopTargetAndBrushOrSource)
        return false;
    if (target.isNull() || source.isNull() || IsEmpty(targetBox) || IsEmpty(sourceBox))
        return false;
    const CanvasRect from = CutTo(sourceBox, source);
    if (IsEmpty(from))
        return false;
    // This image keeps its own hold on the source pixels, so they stay unchanged even when source
    // and target are the same image.
    const QImage pixels = source.convertToFormat(QImage::Format_RGB32);
    if (target.format() != QImage::Format_RGB32 && target.format() != QImage::Format_ARGB32)
        target = target.convertToFormat(QImage::Format_RGB32);
    const int targetWidth = targetBox.right - targetBox.left;
    const int targetHeight = targetBox.bottom - targetBox.top;
    // The brush has red in its lowest byte, whereas `QRgb` has blue there: 0x0000FF becomes
    // 0xFF0000.
    const uint32_t brushRgb = qRgb(brush & 0xFF, (brush >> 8) & 0xFF, (brush >> 16) & 0xFF) & 0xFFFFFF;
    for (int row = 0; row < targetHeight; ++row) {
        // Rows count from the uncut top of the box, so a box that hangs over the image's edge
        // keeps its scale.
        const int y = targetBox.top + row;
        if (y < 0 || y >= target.height())
            continue;
        int firstRow = 0, lastRow = 0;
        SourceSpan(row, targetHeight, from.top, from.bottom - from.top, firstRow, lastRow);
        auto* line = reinterpret_cast<QRgb*>(target.scanLine(y));
        for (int column = 0; column < targetWidth; ++column) {
            const int x = targetBox.left + column;
            if (x < 0 || x >= target.width())
                continue;
            int firstColumn = 0, lastColumn = 0;
            SourceSpan(column, targetWidth, from.left, from.right - from.left, firstColumn, lastColumn);
            uint32_t anded = 0xFFFFFF, ored = 0;
            int64_t red = 0, green = 0, blue = 0, count = 0;
            for (int sy = firstRow; sy < lastRow; ++sy) {
                const auto* sourceLine = reinterpret_cast<const QRgb*>(pixels.constScanLine(sy));
                for (int sx = firstColumn; sx < lastColumn; ++sx) {
                    const QRgb pixel = sourceLine[sx];
                    anded &= pixel & 0xFFFFFF;
                    ored |= pixel & 0xFFFFFF;
                    red += qRed(pixel);
                    green += qGreen(pixel);
                    blue += qBlue(pixel);
                    ++count;
                }
            }
            uint32_t stretched = 0;
            switch (mode) {
            case StretchMode::KeepBlack:
                stretched = anded;
                break;
            case StretchMode::KeepWhite:
                stretched = ored;
                break;
            case StretchMode::Halftone:
            case StretchMode::ColourOnColour:
                // The span is at least one pixel each way, so `count` is never zero. The division
                // rounds down: 255 and 0 give 127.
                stretched = qRgb(static_cast<int>(red / count), static_cast<int>(green / count),
                                 static_cast<int>(blue / count)) &
                            0xFFFFFF;
                break;
            }
            const uint32_t below = line[x] & 0xFFFFFF;
            // With a red brush (0xFF0000) a black source turns a grey target 0x808080 into
            // 0x800000.
            const uint32_t result =
                rasterOperation == RopSourceCopy ? stretched : (below & (brushRgb | stretched));
            line[x] = 0xFF000000u | result;
        }
    }
    return true;
}

} // namespace platform
