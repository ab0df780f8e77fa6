// SPDX-License-Identifier: GPL-3.0-or-later
#include "surface/nsDrapeTriangle.h"

#include "base/nTypes.h"
#include "raster/ImageCalibration.h"
#include "raster/PixelSampling.h"
#include "raster/nbRead.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

// Paints an image onto the two screen triangles of a ground cell. LoadImage or SetImage comes
// first and fixes the left edge, top edge and scale by which ground positions become columns and
// rows; the cell setters answer with that same placement. Once the caller has filled the screen
// positions, DrawCell passes two triangles to FillTriangle, which walks them row by row and asks
// GroundColour for each pixel. Conversion to whole numbers is kept within 32 bits: a value that is
// not finite gives 0 and a huge one is clamped.
int32_t RoundedIndex(double value) {
    if (!std::isfinite(value))
        return 0;
    constexpr double kLimit = std::numeric_limits<int32_t>::max() / 2;
    return static_cast<int32_t>(std::lround(std::clamp(value, -kLimit, kLimit)));
}

} // namespace

// The result is not limited to the image, so it can be negative or past the last column. With left
// edge 1000 and 2 units a pixel, x = 1007 gives 3.5, which rounds to 4.
int32_t TdrapeTriangle::ColumnOf(double x) const {
    return RoundedIndex((x - m_leftX) / m_unitsPerPixel);
}

int32_t TdrapeTriangle::RowOf(double y) const {
    return RoundedIndex((m_topY - y) / m_unitsPerPixel);
}

// The column is worked out once, with the placement in force now; setting another image later does
// not update it.
int32_t TdrapeTriangle::SetFirstX(double x) {
    m_firstX = m_cornerX[0] = m_cornerX[3] = x;
    return m_firstColumn = ColumnOf(x);
}

int32_t TdrapeTriangle::SetSecondX(double x) {
    m_secondX = m_cornerX[1] = m_cornerX[2] = x;
    return m_secondColumn = ColumnOf(x);
}

int32_t TdrapeTriangle::SetFirstY(double y) {
    m_firstY = m_cornerY[0] = m_cornerY[1] = y;
    return m_firstRow = RowOf(y);
}

int32_t TdrapeTriangle::SetSecondY(double y) {
    m_secondY = m_cornerY[2] = m_cornerY[3] = y;
    return m_secondRow = RowOf(y);
}

bool TdrapeTriangle::LoadImage(const std::string& fileName) {
    // The old drape is dropped before anything can fail, so a failed load leaves no image. m_image
    // has to go too, as it may point at m_loaded.
    m_loaded = QImage();
    m_image = nullptr;
    m_imageSet = false;
    const int32_t type = FileTypeOf(fileName);
    double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
    QImage loaded;
    if (type == FileTypeBitmap) {
        if (!loaded.load(QString::fromStdString(fileName), "BMP"))
            return false;
        ReadImageCalibration(fileName, xmin, ymin, xmax, ymax, loaded.width(), loaded.height());
    } else if (type == FileTypeTiff || type == FileTypeJpeg) {
        // Read whole through the image reader, which places it as the map's image layers are.
        TbmRead reader;
        // The calls run in this order and stop at the first that fails; the extent and pixels are
        // asked for only once the file and its kind have been opened.
        if (!reader.OpenFile(fileName) || !reader.OpenKind() || !reader.GetExtent(xmin, ymin, xmax, ymax) ||
            !reader.LoadInto(loaded))
            return false;
    } else {
        return false;
    }
    // An extent left at its zeros, or one that is not a number, is refused here, since it would
    // give no usable scale.
    if (loaded.isNull() || !(xmax > xmin))
        return false;
    m_loaded = loaded.convertToFormat(QImage::Format_RGB32);
    // The scale comes from the width alone and serves for rows as well, so pixels are taken as
    // square: 500 units across 250 pixels give 2 units a pixel.
    SetImage(&m_loaded, xmin, ymax, (xmax - xmin) / m_loaded.width());
    return true;
}

void TdrapeTriangle::SetImage(const QImage* bitmap, double leftX, double topY, double unitsPerPixel) {
    m_image = bitmap;
    m_leftX = leftX;
    m_topY = topY;
    // A scale of 0 or less is replaced by 1 because the conversions divide by it.
    m_unitsPerPixel = unitsPerPixel > 0 ? unitsPerPixel : 1;
    m_imageSet = bitmap != nullptr && !bitmap->isNull();
}

platform::ColourRef TdrapeTriangle::GroundColour(double gx, double gy) const {
    const double column = (gx - m_leftX) / m_unitsPerPixel;
    const double row = (m_topY - gy) / m_unitsPerPixel;
    // The test uses the unrounded position, so column -0.2 is already off the image. Written as a
    // negation, it also turns positions that are not numbers white.
    if (!(column >= 0 && column < m_image->width() && row >= 0 && row < m_image->height()))
        return platform::RgbColour(255, 255, 255);
    return SampleNearestPixel(m_image, false, column, row);
}

// Sorts the corners from top to bottom, then fills each row between the long edge (top to bottom)
// and whichever short edge lies opposite. Ground positions travel with their corners through the
// sort.
void TdrapeTriangle::FillTriangle(platform::DeviceContext& canvas, int a, int b, int c) {
    Corner corners[3] = {{double(screen[a].x), double(screen[a].y), m_cornerX[a], m_cornerY[a]},
                         {double(screen[b].x), double(screen[b].y), m_cornerX[b], m_cornerY[b]},
                         {double(screen[c].x), double(screen[c].y), m_cornerX[c], m_cornerY[c]}};
    std::sort(corners, corners + 3, [](const Corner& p, const Corner& q) { return p.sy < q.sy; });
    const Corner& top = corners[0];
    const Corner& middle = corners[1];
    const Corner& bottom = corners[2];
    const auto along = [](const Corner& from, const Corner& to, double share) {
        return Corner{from.sx + (to.sx - from.sx) * share, from.sy + (to.sy - from.sy) * share,
                      from.gx + (to.gx - from.gx) * share, from.gy + (to.gy - from.gy) * share};
    };
    const double longHeight = bottom.sy - top.sy;
    // Paints one row with both ends included, in either direction. From 10 to 14, pixel 12 has
    // share 0.5 and takes the ground position halfway; a row of no width paints one pixel.
    const auto span = [&](const Corner& start, const Corner& end, int y) {
        const int x0 = static_cast<int>(std::lround(start.sx));
        const int x1 = static_cast<int>(std::lround(end.sx));
        const int step = x1 >= x0 ? 1 : -1;
        const double width = x1 - x0;
        for (int x = x0;; x += step) {
            const double share = width == 0 ? 0 : std::fabs((x - x0) / width);
            canvas.SetPixel(x, y, GroundColour(start.gx + (end.gx - start.gx) * share,
                                               start.gy + (end.gy - start.gy) * share));
            if (x == x1)
                break;
        }
    };
    // Upper part: the long edge against the edge from the top to the middle corner.
    const double upperHeight = middle.sy - top.sy;
    for (int k = 0; k <= static_cast<int>(upperHeight); ++k) {
        const Corner onLong = along(top, bottom, longHeight == 0 ? 0 : k / longHeight);
        const Corner onShort = along(top, middle, upperHeight == 0 ? 0 : k / upperHeight);
        span(onLong, onShort, static_cast<int>(top.sy) + k);
    }
    // Lower part: the long edge against the edge from the middle to the bottom corner.
    const double lowerHeight = bottom.sy - middle.sy;
    for (int k = 0; k <= static_cast<int>(lowerHeight); ++k) {
        // The long edge is measured from the top corner, so it carries on where the upper part
        // stopped. With corners at rows 10, 14 and 20, row 16 is 6/10 along the long edge but 2/6
        // along the short one.
        const double fromTop = upperHeight + k;
        const Corner onLong = along(top, bottom, longHeight == 0 ? 0 : fromTop / longHeight);
        const Corner onShort = along(middle, bottom, lowerHeight == 0 ? 0 : k / lowerHeight);
        span(onLong, onShort, static_cast<int>(middle.sy) + k);
    }
}

void TdrapeTriangle::DrawCell(platform::DeviceContext& canvas) {
    if (!m_imageSet || m_image == nullptr)
        return;
    // The two triangles share the edge from corner 0 to corner 2, so together they cover the whole
    // cell.
    FillTriangle(canvas, 0, 2, 3);
    FillTriangle(canvas, 0, 1, 2);
}
