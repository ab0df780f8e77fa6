// SPDX-License-Identifier: GPL-3.0-or-later
#include "raster/TbStretch.h"

#include "base/NumberFormat.h"
#include "base/nTypes.h"
#include "raster/BitmapPixels.h"
#include "raster/ImageCalibration.h"
#include "raster/PixelSampling.h"
#include "raster/TbmpMerge.h"

#include <algorithm>
#include <cmath>

// Warps an image into the quadrilateral given by the ground positions of its four corners and
// writes the result with its georeference. Open loads the source and sets default corners; after a
// corner or the resolution changes, ComputeExtent must run before PrepareBitmap, which sizes the
// output and turns the corners into output pixels. Stretch then samples the source and paints
// through that mapping, and SaveResult writes the image with the same extent. A null output is the
// shared sign that nothing has been prepared.
bool TbStretch::Open(const std::string& file) {
    source.LoadImage(file);
    if (source.LoadFailed() || source.isNull())
        return false;
    path = file;
    const double w = source.width(), h = source.height();
    corners[TopLeft] = {0, h};
    corners[TopRight] = {w, h};
    corners[BottomRight] = {w, 0};
    corners[BottomLeft] = {0, 0};
    metresPerPixel = 1.0;
    bits = source.BitsPerPixel();
    ComputeExtent();
    return true;
}

void TbStretch::ComputeExtent() {
    xmin = xmax = corners[0].x();
    ymin = ymax = corners[0].y();
    for (const QPointF& corner : corners) {
        xmin = std::min(xmin, corner.x());
        xmax = std::max(xmax, corner.x());
        ymin = std::min(ymin, corner.y());
        ymax = std::max(ymax, corner.y());
    }
    // Sizes stay unrounded here and are rounded where the bitmap is made. metresPerPixel must be
    // above zero; callers check this before they come here.
    outputWidth = (xmax - xmin) / metresPerPixel;
    outputHeight = (ymax - ymin) / metresPerPixel;
}

// Ground y grows upwards and rows grow downwards, hence the subtraction. With ymin 0, a height of
// 50 and 1 metre per pixel, y = 50 gives row 0 and y = 0 gives row 50, one past the last row.
QPointF TbStretch::GroundToPixel(double x, double y) const {
    return {(x - xmin) / metresPerPixel, std::nearbyint(outputHeight) - (y - ymin) / metresPerPixel};
}

bool TbStretch::PrepareBitmap() {
    // Dropped first, so that a failure leaves a null output, which Stretch and SaveResult refuse.
    output = QImage();
    if (!std::isfinite(outputWidth) || !std::isfinite(outputHeight))
        return false;
    const double w = std::nearbyint(outputWidth), h = std::nearbyint(outputHeight);
    // QImage has no 4-bit format, so 4-bit sources use the 8-bit indexed one.
    const QImage::Format format = bits == 1                ? QImage::Format_Mono
                                  : bits == 4 || bits == 8 ? QImage::Format_Indexed8
                                                           : QImage::Format_RGB888;
    // Checked while still in double: converting a value outside the range of int would be
    // undefined. A size of 0.4 rounds to 0 and is refused.
    if (!(w >= 1 && h >= 1 && w < 2147483648.0 && h < 2147483648.0) ||
        !TbmpMerge::CanMake(static_cast<int64_t>(w), static_cast<int64_t>(h), format))
        return false;
    output = QImage(static_cast<int>(w), static_cast<int>(h), format);
    if (output.isNull())
        return false;
    if (bitmappixels::IsIndexed(output)) {
        QList<QRgb> table = source.colorTable();
        if (table.isEmpty())
            table = {qRgb(0, 0, 0), qRgb(255, 255, 255)};
        // A monochrome image can hold just two palette entries.
        if (format == QImage::Format_Mono && table.size() > 2)
            table.resize(2);
        output.setColorTable(table);
        // The palette may lack pure white, so the background takes its nearest entry.
        m_whiteIndex = bitmappixels::NearestIndexOf(output, qRgb(255, 255, 255));
        output.fill(static_cast<uint>(m_whiteIndex));
    } else {
        output.fill(Qt::white);
    }
    for (size_t i = 0; i < corners.size(); ++i)
        cornerPixels[i] = GroundToPixel(corners[i].x(), corners[i].y());
    return true;
}

// Interpolates along the top and bottom edges by u, then between those two points by v. The centre
// of the source, u = v = 0.5, lands on the mean of the four corner pixels.
QPointF TbStretch::MapSourcePixel(double x, double y) const {
    const double u = x / source.width(), v = y / source.height();
    const QPointF top = cornerPixels[TopLeft] + u * (cornerPixels[TopRight] - cornerPixels[TopLeft]);
    const QPointF bottom = cornerPixels[BottomLeft] + u * (cornerPixels[BottomRight] - cornerPixels[BottomLeft]);
    return top + v * (bottom - top);
}

void TbStretch::CopyPixel(double x, double y) {
    const QPointF at = MapSourcePixel(x, y);
    const double px = std::nearbyint(at.x()), py = std::nearbyint(at.y());
    // Needed even for valid corners, since a point on the extent's right or bottom edge maps to a
    // column or row equal to the size.
    if (!(px >= 0 && py >= 0 && px < output.width() && py < output.height()))
        return;
    const platform::ColourRef colour = SampleNearestPixel(&source, true, x, y);
    const QRgb rgb = qRgb(platform::RedOf(colour), platform::GreenOf(colour), platform::BlueOf(colour));
    const int index = bitmappixels::IsIndexed(output) ? bitmappixels::NearestIndexOf(output, rgb) : 0;
    bitmappixels::SetPixelValue(output, static_cast<int>(px), static_cast<int>(py), rgb, index);
}

void TbStretch::DrawBorderLine(QPointF from, QPointF to) {
    const QPointF a(std::nearbyint(from.x()), std::nearbyint(from.y()));
    const QPointF b(std::nearbyint(to.x()), std::nearbyint(to.y()));
    // Stepping along the longer axis leaves no gaps: from (0, 0) to (10, 4) takes 10 steps of 1
    // across and 0.4 down. Equal ends give 0 steps and one pixel.
    const int steps = static_cast<int>(std::max(std::abs(b.x() - a.x()), std::abs(b.y() - a.y())));
    const int black = bitmappixels::IsIndexed(output) ? bitmappixels::NearestIndexOf(output, qRgb(0, 0, 0)) : 0;
    for (int s = 0; s <= steps; ++s) {
        const double t = steps == 0 ? 0 : static_cast<double>(s) / steps;
        const int x = static_cast<int>(std::nearbyint(a.x() + t * (b.x() - a.x())));
        const int y = static_cast<int>(std::nearbyint(a.y() + t * (b.y() - a.y())));
        if (x >= 0 && y >= 0 && x < output.width() && y < output.height())
            bitmappixels::SetPixelValue(output, x, y, qRgb(0, 0, 0), black);
    }
}

bool TbStretch::Stretch(const std::function<bool(int row, int rows)>& proceed) {
    if (output.isNull() || source.isNull())
        return false;
    const double w = source.width(), h = source.height();
    const QPointF outline[5] = {MapSourcePixel(0, 0), MapSourcePixel(0, h), MapSourcePixel(w, h),
                                MapSourcePixel(w, 0), MapSourcePixel(0, 0)};
    // Drawn before the copying, so the outline shows while rows fill in, and samples landing on it
    // replace it.
    for (int i = 0; i < 4; ++i)
        DrawBorderLine(outline[i], outline[i + 1]);
    // A 100 x 100 source in a 200 x 300 output gives f = 3 and samples a third of a source pixel
    // apart. For an upright rectangle, neighbouring samples then fall at most one output pixel
    // apart.
    const double f = std::max(output.width() / w, output.height() / h);
    const int rows = static_cast<int>(std::nearbyint(h * f));
    const int columns = static_cast<int>(std::nearbyint(w * f));
    for (int i = 0; i <= rows; ++i) {
        if (!proceed(i, rows))
            return false;
        for (int j = 0; j <= columns; ++j)
            CopyPixel(j / f, i / f);
    }
    return true;
}

bool TbStretch::SaveResult(const std::string& target) {
    if (output.isNull())
        return false;
    TbmRead writer;
    if (FileTypeOf(target) == FileTypeBitmap)
        return writer.SaveBitmap(output, target, xmin, ymin, xmax, ymax, metresPerPixel, TbmRead::SaveUncalibrated) &&
               SaveImageCalibration(target, false, xmin, ymin, xmax, ymax, metresPerPixel);
    return writer.SaveBitmap(output, target, xmin, ymin, xmax, ymax, metresPerPixel, TbmRead::SaveTrailer);
}

std::string StretchFileSizeText(double width, double height, int bits) {
    const double pixels = width * height;
    double megabytes = 0;
    switch (bits) {
    case 1:
        // One bit per pixel, so the divisor is 8 x 1048576. For comparison, 1000 x 1000 pixels at
        // 24 bits give 3000054 / 1048576, shown as 2.86.
        megabytes = (pixels + 54) / 8388608;
        break;
    case 4:
        megabytes = (pixels + 54) / 2097152;
        break;
    case 8:
        megabytes = (pixels + 54) / 1048576;
        break;
    case 24:
    case 32:
        megabytes = (3 * pixels + 54) / 1048576;
        break;
    default:
        return "";
    }
    return "File size = " + FormatFixed(megabytes, 2) + " Mb";
}
