// SPDX-License-Identifier: GPL-3.0-or-later
#include "raster/PixelSampling.h"

#include <QImage>

#include <algorithm>
#include <cmath>

namespace {

constexpr platform::ColourRef kWhite = platform::RgbColour(255, 255, 255);

// Rounds halves to even, as every rounding of the raster code does.
int Rounded(double value) {
    // In the default rounding mode 2.5 gives 2 and 3.5 gives 4.
    return static_cast<int>(std::nearbyint(value));
}

// A pixel and its share in a mix. The weights need not add up to 1, because Mix divides by their
// sum.
struct Weighted {
    QRgb colour;
    double weight;
};

// Weighted mean of each channel. The weights must have a sum above 0. `roundEach` rounds every
// product before adding, which can change the result: two pixels of 101 at weight 0.5 give 50 + 50
// = 100 with it and 101 without.
platform::ColourRef Mix(const Weighted* pixels, int count, bool roundEach) {
    double red = 0, green = 0, blue = 0, weights = 0;
    for (int i = 0; i < count; ++i) {
        const double weight = pixels[i].weight;
        const auto term = [&](int channel) {
            const double value = channel * weight;
            return roundEach ? Rounded(value) : value;
        };
        red += term(qRed(pixels[i].colour));
        green += term(qGreen(pixels[i].colour));
        blue += term(qBlue(pixels[i].colour));
        weights += weight;
    }
    // Rounded terms can add up to more than a channel holds: four pixels of 255 at weight 0.25
    // give 4 x 64 = 256, which is cut to 255.
    const auto channel = [&](double sum) { return std::clamp(Rounded(sum / weights), 0, 255); };
    return platform::RgbColour(channel(red), channel(green), channel(blue));
}

// The pixel of the canvas at a logical position, white where the canvas cannot be read.
QRgb CanvasPixel(const platform::DeviceContext& canvas, int column, int row) {
    double deviceX = 0, deviceY = 0;
    canvas.LogicalToDevice(column, row, deviceX, deviceY);
    // Floor, unlike a plain cast, also picks the pixel containing the point when the device
    // position is negative.
    const int x = static_cast<int>(std::floor(deviceX)), y = static_cast<int>(std::floor(deviceY));
    QImage pixel(1, 1, QImage::Format_RGB32);
    if (!canvas.CopyDeviceArea(platform::CanvasRect{x, y, x + 1, y + 1}, pixel))
        return qRgb(255, 255, 255);
    return pixel.pixel(0, 0);
}

} // namespace

platform::ColourRef SampleBitmapAt(const QImage* bitmap, bool smooth, bool wrap, double x, double y) {
    if (bitmap == nullptr || bitmap->isNull())
        return kWhite;
    const int width = bitmap->width(), height = bitmap->height();
    // Written as a negated range so that NaN is refused too; the casts and pixel reads below rely
    // on positions inside the bitmap.
    if (!(x >= 0 && x < width && y >= 0 && y < height))
        return kWhite;
    if (!smooth) {
        const QRgb colour = bitmap->pixel(static_cast<int>(x), static_cast<int>(y));
        return platform::RgbColour(qRed(colour), qGreen(colour), qBlue(colour));
    }
    const int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
    const double fx = x - ix, fy = y - iy;
    const auto next = [wrap](int index, int size) {
        // In a bitmap 10 wide, index 9 is followed by 0 with wrap and by 9 itself without.
        return index + 1 < size ? index + 1 : wrap ? 0 : size - 1;
    };
    const int ix2 = next(ix, width), iy2 = next(iy, height);
    // The four weights add up to 1. At x = 2.25, y = 0 column 2 gets 0.75, column 3 gets 0.25 and
    // the lower row 0.
    const Weighted pixels[4] = {{bitmap->pixel(ix, iy), (1 - fx) * (1 - fy)},
                                {bitmap->pixel(ix2, iy), fx * (1 - fy)},
                                {bitmap->pixel(ix, iy2), (1 - fx) * fy},
                                {bitmap->pixel(ix2, iy2), fx * fy}};
    return Mix(pixels, 4, true);
}

platform::ColourRef SampleBilinearPixel(const QImage* bitmap, bool smooth, double x, double y) {
    return SampleBitmapAt(bitmap, smooth, true, x, y);
}

// Still mixes four pixels when `smooth` is on; it differs from SampleBilinearPixel only at the
// right and bottom edges.
platform::ColourRef SampleNearestPixel(const QImage* bitmap, bool smooth, double x, double y) {
    return SampleBitmapAt(bitmap, smooth, false, x, y);
}

platform::ColourRef SampleOnCanvas(const platform::DeviceContext& canvas, int width, int height, double x,
                                   double y) {
    // Beyond a pixel outside the canvas every pixel that could count reads white.
    if (!(x >= -1 && x < width + 1.0 && y >= -1 && y < height + 1.0))
        return kWhite;
    const int ix = static_cast<int>(std::trunc(x)), iy = static_cast<int>(std::trunc(y));
    // At x = 3.7 the columns are 3 and 4, with weights 0.8 and 0.2. It also holds just left of the
    // canvas: x = -0.3 truncates to 0, the neighbour is -1, and the weights are 0.2 and 0.8.
    const int columns[2] = {ix, x - std::trunc(x) >= 0.5 ? ix + 1 : ix - 1};
    const int rows[2] = {iy, y - std::trunc(y) >= 0.5 ? iy + 1 : iy - 1};
    Weighted pixels[4];
    int count = 0;
    for (int row : rows) {
        for (int column : columns) {
            const double weight = (1 - std::fabs(column + 0.5 - x)) * (1 - std::fabs(row + 0.5 - y));
            // When the position is exactly on a pixel centre the neighbour's weight is 0, and
            // skipping it saves a read from the canvas.
            if (!(weight > 0))
                continue;
            // An outside pixel keeps its weight and counts as white, so colours fade to white
            // across the border.
            const bool inside = column >= 0 && column < width && row >= 0 && row < height;
            pixels[count++] = {inside ? CanvasPixel(canvas, column, row) : qRgb(255, 255, 255), weight};
        }
    }
    if (count == 0)
        return kWhite;
    return Mix(pixels, count, false);
}
