// SPDX-License-Identifier: GPL-3.0-or-later
#include "raster/BitmapPixels.h"

#include <limits>

namespace bitmappixels {

// Reads and writes pixels of in-memory images without the caller needing to know the format.
// ColourRow turns a row into opaque colours, and SetPixelValue writes one back either as a colour
// or as a palette index. For indexed images the caller finds that index with NearestIndexOf
// beforehand, so one search can serve many pixels.
bool IsIndexed(const QImage& image) {
    const QImage::Format format = image.format();
    return format == QImage::Format_Mono || format == QImage::Format_MonoLSB ||
           format == QImage::Format_Indexed8;
}

// The common formats are read straight from the row's bytes; the rest go through QImage::pixel,
// which is slower but handles any format, including monochrome.
void ColourRow(const QImage& image, int y, std::vector<QRgb>& colours) {
    colours.clear();
    if (y < 0 || y >= image.height())
        return;
    const int width = image.width();
    colours.resize(static_cast<size_t>(width));
    const uchar* line = image.constScanLine(y);
    switch (image.format()) {
    case QImage::Format_RGB32:
    // The alpha byte is forced to 255, so equal colours compare equal whatever the image stored
    // there.
    case QImage::Format_ARGB32: {
        const auto* pixels = reinterpret_cast<const QRgb*>(line);
        for (int x = 0; x < width; ++x)
            colours[static_cast<size_t>(x)] = pixels[x] | 0xFF000000u;
        return;
    }
    case QImage::Format_RGB888:
        for (int x = 0; x < width; ++x)
            colours[static_cast<size_t>(x)] = qRgb(line[3 * x], line[3 * x + 1], line[3 * x + 2]);
        return;
    case QImage::Format_BGR888:
        for (int x = 0; x < width; ++x)
            colours[static_cast<size_t>(x)] = qRgb(line[3 * x + 2], line[3 * x + 1], line[3 * x]);
        return;
    case QImage::Format_Indexed8: {
        const QList<QRgb> table = image.colorTable();
        for (int x = 0; x < width; ++x) {
            const int index = line[x];
            // An index past the end of the palette reads as black instead of running off the
            // table.
            colours[static_cast<size_t>(x)] =
                index < table.size() ? table[index] | 0xFF000000u : qRgb(0, 0, 0);
        }
        return;
    }
    case QImage::Format_Grayscale8:
        for (int x = 0; x < width; ++x)
            colours[static_cast<size_t>(x)] = qRgb(line[x], line[x], line[x]);
        return;
    default:
        for (int x = 0; x < width; ++x)
            colours[static_cast<size_t>(x)] = image.pixel(x, y) | 0xFF000000u;
    }
}

int NearestIndexOf(const QImage& image, QRgb colour) {
    const QList<QRgb> table = image.colorTable();
    int best = 0;
    long long bestDistance = std::numeric_limits<long long>::max();
    for (int i = 0; i < table.size(); ++i) {
        const long long red = qRed(table[i]) - qRed(colour);
        const long long green = qGreen(table[i]) - qGreen(colour);
        const long long blue = qBlue(table[i]) - qBlue(colour);
        const long long distance = red * red + green * green + blue * blue;
        // The strict comparison keeps the earliest of equally near entries. For grey 200 against
        // black and white, the distances are 120000 and 9075, so white is taken.
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
            if (distance == 0)
                break;
        }
    }
    return best;
}

void SetPixelValue(QImage& image, int x, int y, QRgb colour, int index) {
    // QImage::setPixel expects a palette index in these formats and a colour in the others, so
    // just one of the two arguments is used per call.
    if (IsIndexed(image))
        image.setPixel(x, y, static_cast<uint>(index));
    else
        image.setPixel(x, y, colour | 0xFF000000u);
}

QImage WhiteMonochrome(int width, int height) {
    QImage image(width, height, QImage::Format_Mono);
    // QImage is null for an invalid size or when memory runs out; it is returned as it is, for the
    // caller to check.
    if (image.isNull())
        return image;
    image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    // Here 1 is the palette index set just above, so each pixel bit becomes white.
    image.fill(1);
    return image;
}

} // namespace bitmappixels
