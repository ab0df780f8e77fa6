// SPDX-License-Identifier: GPL-3.0-or-later
#include "raster/eECW.h"

#include "base/aError.h"
#include "base/nTypes.h"
#include "base/npWait.h"
#include "raster/ImageCalibration.h"
#include "raster/ab_BMP.h"
#include "raster/ab_ECW.h"
#include "raster/nbRead.h"

#include <QImage>

#include <cmath>
#include <new>

namespace {

// The bitmap is made before the progress window opens, so that an image too large to hold
// fails before anything is shown.
bool Convert(ab_ECW::Tecw& reader, const std::string& target, int mode) {
    const int width = reader.Width();
    const int height = reader.Height();
    QImage bitmap;
    try {
        bitmap = QImage(width, height, QImage::Format_BGR888);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // The reader fills rows of Stride() bytes straight into the bitmap, so both must agree on the
    // row length, padding included. Otherwise a row could run into the next one or past the end.
    if (bitmap.isNull() || bitmap.bytesPerLine() != reader.Stride())
        return false;
    // Lives until the function returns, so the progress window also covers the writing of the
    // target.
    const TprogressScope progress("Processing", 1);
    for (int row = 0; row < height; ++row) {
        if (!ProgressFraction(row, height))
            break;
        if (!reader.ReadLines(0, width - 1, bitmap.scanLine(row), 1, row))
            return false;
    }
    const double xmin = reader.Xmin();
    const double ymin = reader.Ymin();
    const double xmax = reader.Xmax();
    const double ymax = reader.Ymax();
    const double pixelSize = reader.PixelSize();
    // The BMP writer knows no calibration, so it is saved in a separate step after the picture,
    // and not at all for modes below 1. The other formats get position and mode together with the
    // picture.
    if (FileTypeOf(target) == FileTypeBitmap) {
        ab_BMP::TbmpWrite writer;
        writer.SetBitmap(bitmap);
        if (!writer.SaveToFile(target))
            return false;
        if (mode >= 1)
            return SaveImageCalibration(target, mode == 2, xmin, ymin, xmax, ymax, pixelSize);
        return true;
    }
    TbmRead writer;
    return writer.SaveBitmap(bitmap, target, xmin, ymin, xmax, ymax, pixelSize, mode);
}

} // namespace

bool ConvertEcwImage(const std::string& ecwFile, const std::string& target, int mode) {
    ab_ECW::Tecw reader;
    if (!reader.Open(ecwFile))
        return false;
    const bool converted = Convert(reader, target, mode);
    if (!converted) {
        // Three bytes per pixel: 10000 x 10000 pixels give 300000000 / 1048576, shown as 286. The
        // width becomes a double first, so that the product can't overflow an int.
        const double megabytes = static_cast<double>(reader.Width()) * reader.Height() * 3 / 1048576;
        ShowError("Target file is too large: " +
                  std::to_string(static_cast<long long>(std::nearbyint(megabytes))) + " Mb");
    }
    return converted;
}
