// SPDX-License-Identifier: GPL-3.0-or-later
// Turning and scaling calibrated bitmaps, tile by tile through the parallelogram transfer.
#include "raster/nbBitmap.h"

#include "base/aError.h"
#include "base/npWait.h"
#include "platform/ParallelogramBlit.h"
#include "raster/BitmapPixels.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Turns and scales an image into a new white bitmap just large enough for the result. An unturned
// image is transferred in one piece; a turned one goes tile by tile, each tile as two triangles,
// with progress asked before each. The stretch object needs its source, target, scales and angle
// set before it runs, and tells a cancelled run from a failed one by its Aborted flag. The
// calibrated bitmap runs it into a separate image and takes that over only on success, then works
// out its new edges around the old centre.
int RoundedSize(double value) {
    const double rounded = std::nearbyint(value);
    // 0 stands for a size that cannot be used, and callers test for it. NaN ends there too, since
    // it fails both comparisons.
    return rounded >= 1 && rounded <= INT32_MAX ? static_cast<int>(rounded) : 0;
}

// A bitmap of the source's pixel format and palette, filled white.
QImage WhiteLike(const QImage& source, int width, int height) {
    QImage image(width, height, source.format());
    if (image.isNull())
        return image;
    // The palette must be in place before the fill, which needs the index of its nearest white.
    image.setColorTable(source.colorTable());
    if (bitmappixels::IsIndexed(image))
        image.fill(static_cast<uint>(bitmappixels::NearestIndexOf(image, qRgb(255, 255, 255))));
    else
        image.fill(Qt::white);
    return image;
}

} // namespace

// Only the addresses are kept, so both images must outlive Run. They must be two different images:
// Run overwrites the target before it reads the source.
void TbmStretchFile::Prepare(const QImage& source, QImage& target) {
    m_source = &source;
    m_target = &target;
}

// False means bad settings, a failed transfer or a cancelled run; only the last sets Aborted. The
// target may by then be partly drawn.
bool TbmStretchFile::Run() {
    Aborted = false;
    // Written as !(scale > 0) so that NaN is refused as well; a test for scale <= 0 would let it
    // through.
    if (m_source == nullptr || m_target == nullptr || m_source->isNull() || !std::isfinite(Angle) ||
        !(ScaleX > 0) || !(ScaleY > 0))
        return false;
    const QImage& source = *m_source;
    const double width = source.width(), height = source.height();

    if (Angle == 0) {
        const int targetWidth = RoundedSize(width * ScaleX), targetHeight = RoundedSize(height * ScaleY);
        if (targetWidth == 0 || targetHeight == 0)
            return false;
        *m_target = WhiteLike(source, targetWidth, targetHeight);
        if (m_target->isNull())
            return false;
        Rectangle = QRect(0, 0, targetWidth, targetHeight);
        // Top left, top right and bottom left; the fourth corner of a parallelogram follows from
        // these.
        const QPointF corners[3] = {{0, 0}, {double(targetWidth), 0}, {0, double(targetHeight)}};
        return platform::ParallelogramBlit(*m_target, corners, source, source.rect());
    }

    // Image coordinates point down, so a positive angle turns clockwise as seen.
    const double radians = Angle * std::numbers::pi / 180;
    const double cosine = std::cos(radians), sine = std::sin(radians);
    // The scaled image is turned about its own centre, so its corners lie at plus and minus these
    // halves.
    const double halfWidth = width * ScaleX / 2, halfHeight = height * ScaleY / 2;
    const auto turn = [&](double x, double y) {
        return QPointF(x * cosine - y * sine, x * sine + y * cosine);
    };
    // The box around the four turned corners gives the new size: 200 by 100 pixels turned by 90
    // degrees need 100 by 200, by 45 degrees about 212 by 212.
    double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (const QPointF corner : {turn(-halfWidth, -halfHeight), turn(halfWidth, -halfHeight),
                                 turn(-halfWidth, halfHeight), turn(halfWidth, halfHeight)}) {
        minX = std::min(minX, corner.x());
        minY = std::min(minY, corner.y());
        maxX = std::max(maxX, corner.x());
        maxY = std::max(maxY, corner.y());
    }
    const int targetWidth = RoundedSize(maxX - minX), targetHeight = RoundedSize(maxY - minY);
    if (targetWidth == 0 || targetHeight == 0)
        return false;
    *m_target = WhiteLike(source, targetWidth, targetHeight);
    if (m_target->isNull())
        return false;
    Rectangle = QRect(0, 0, targetWidth, targetHeight);
    // The rounded box is centred on the turned image.
    const double offsetX = targetWidth / 2.0, offsetY = targetHeight / 2.0;
    // Takes a source position to the target: scale, move the centre to the origin, turn, move to
    // the target's centre. For 200 by 100 pixels at 90 degrees, (0, 0) becomes (-100, -50), then
    // (50, -100), then (100, 0), the top right corner.
    const auto place = [&](double column, double row) {
        return turn(column * ScaleX - halfWidth, row * ScaleY - halfHeight) + QPointF(offsetX, offsetY);
    };

    // Rounded up, so that a remainder at the right or bottom edge gets a tile of its own.
    const int tilesAcross = (source.width() + kTileSize - 1) / kTileSize;
    const int tilesDown = (source.height() + kTileSize - 1) / kTileSize;
    // Multiplied as double, since the product of two counts could overflow an int.
    const double tiles = static_cast<double>(tilesAcross) * tilesDown;
    int done = 0;
    for (int tileRow = 0; tileRow < tilesDown; ++tileRow) {
        for (int tileColumn = 0; tileColumn < tilesAcross; ++tileColumn) {
            if (!ProgressFraction(done++, tiles)) {
                Aborted = true;
                return false;
            }
            const QRect tile(tileColumn * kTileSize, tileRow * kTileSize,
                             std::min(kTileSize, source.width() - tileColumn * kTileSize),
                             std::min(kTileSize, source.height() - tileRow * kTileSize));
            // The far edges are left + width and top + height, exactly where the next tile starts,
            // so neighbouring tiles get the same corner points. QRect::right() would be one less
            // and leave a gap.
            const QPointF topLeft = place(tile.left(), tile.top());
            const QPointF topRight = place(tile.left() + tile.width(), tile.top());
            const QPointF bottomLeft = place(tile.left(), tile.top() + tile.height());
            const QPointF bottomRight = place(tile.left() + tile.width(), tile.top() + tile.height());
            // The tile is cut along the diagonal from top left to bottom right. Both transfers use
            // the same placement and differ only in the triangle.
            const QPointF corners[3] = {topLeft, topRight, bottomLeft};
            const QPointF upper[3] = {topLeft, topRight, bottomRight};
            const QPointF lower[3] = {topLeft, bottomRight, bottomLeft};
            if (!platform::ParallelogramBlit(*m_target, corners, source, tile, upper) ||
                !platform::ParallelogramBlit(*m_target, corners, source, tile, lower))
                return false;
        }
    }
    return true;
}

// The centre of the image keeps its place on the ground; the edges are worked out anew for the
// turned box.
bool Tmapbits::Rotate(double scaleFactor, double angle) {
    if (!ProgressPoll() || isNull())
        return false;
    // A separate image is needed because the source is this bitmap itself.
    QImage work;
    TbmStretchFile stretch;
    stretch.Prepare(*this, work);
    stretch.ScaleX = scaleFactor;
    stretch.ScaleY = scaleFactor;
    stretch.Angle = angle;
    if (!stretch.Run()) {
        // A wrong position saved with the image would be worse than none: the calibration stays
        // that of the image, which stays too.
        if (!stretch.Aborted)
            ShowError("rotate error");
        return false;
    }
    // Taken from the old edges, so it must come before they are overwritten.
    const double centreX = (m_left + m_right) / 2, centreY = (m_bottom + m_top) / 2;
    // Enlarging makes a pixel cover less ground: 1000 pixels of 2 m scaled by 0.5 become 500
    // pixels of 4 m, still 2000 m across.
    m_metresPerPixel /= scaleFactor;
    // Assigns only the image part; the calibration fields are set next, and width() and height()
    // below already give the new size.
    QImage::operator=(std::move(work));
    m_left = centreX - width() * m_metresPerPixel / 2;
    m_bottom = centreY - height() * m_metresPerPixel / 2;
    m_right = centreX + width() * m_metresPerPixel / 2;
    m_top = centreY + height() * m_metresPerPixel / 2;
    return true;
}
