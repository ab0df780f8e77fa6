// SPDX-License-Identifier: GPL-3.0-or-later
#include "raster/ScanCalibration.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double kMillimetresPerInch = 25.4;
constexpr double kMillimetresPerMetre = 1000;
// Bearings closer than this count as the same: two flags placed along the grid need no turn
// though their bearings were computed from different lengths.
constexpr double kSameBearing = 1e-9;

} // namespace

// Dots per metre of paper times ground metres per dot: 254 dpi is 10,000 dots per metre, and at
// 2.5 m per pixel the scale is 1:25,000.
double ScanScale(double dpi, double pixelSize) {
    return dpi / kMillimetresPerInch * kMillimetresPerMetre * pixelSize;
}

// The inverse of ScanScale: 254 dpi and 25,000 give 2.5 m back.
double PixelSizeOfScale(double dpi, double scale) {
    return kMillimetresPerInch / dpi * scale / kMillimetresPerMetre;
}

TscanPlacement PlaceFromPoint(double pixelX, double pixelY, double worldX, double worldY, double pixelSize,
                              int imageHeight) {
    // The top edge lies imageHeight - pixelY pixels above the point. With height 1000, pixelY 400,
    // worldY 5000 and 2 m pixels it is 5000 - 800 + 2000 = 6200.
    return {worldX - pixelX * pixelSize, worldY - pixelY * pixelSize + imageHeight * pixelSize, pixelSize};
}

std::optional<TscanPlacement> PlaceFromDistance(const Tflag& reference, double pixelX, double pixelY,
                                                double distance, int imageHeight) {
    const double pixels = std::hypot(pixelX - reference.pixelX, pixelY - reference.pixelY);
    // The negated tests also refuse NaN.
    if (!(pixels > 0) || !(distance > 0) || !std::isfinite(distance))
        return std::nullopt;
    const double size = distance / pixels;
    return TscanPlacement{reference.worldX - reference.pixelX * size,
                          (imageHeight - reference.pixelY) * size + reference.worldY, size};
}

std::optional<TrotationPlan> PlanRotation(const Tflag& first, const Tflag& second) {
    const double pixels = std::hypot(second.pixelX - first.pixelX, second.pixelY - first.pixelY);
    const double metres = std::hypot(second.worldX - first.worldX, second.worldY - first.worldY);
    // Flags sharing one ground position are refused as well, since they would give a pixel size of
    // 0 and no bearing.
    if (!(pixels > 0) || !(metres > 0))
        return std::nullopt;
    TrotationPlan plan;
    plan.pixelSize = metres / pixels;
    // With x passed first, atan2 measures clockwise from the upward y axis: due east gives 90
    // degrees.
    const double pixelBearing = std::atan2(second.pixelX - first.pixelX, second.pixelY - first.pixelY);
    const double worldBearing = std::atan2(second.worldX - first.worldX, second.worldY - first.worldY);
    plan.turn = std::abs(worldBearing - pixelBearing) > kSameBearing;
    // Not reduced to the shortest turn: bearings of 170 on the image and -170 on the ground give
    // -340, the same turn as 20.
    plan.degrees = (worldBearing - pixelBearing) * 180 / std::numbers::pi;
    return plan;
}

TscanPlacement PlaceAfterRotation(const Tflag& first, const TrotationPlan& plan, int width, int height,
                                  int turnedWidth, int turnedHeight) {
    // The turn is about the image centre, which becomes the centre of the turned image. A flag at
    // (50, 200) in a 100 x 200 image, turned by 90 degrees into 200 x 100, moves to (200, 50).
    const double dx = first.pixelX - width / 2.0;
    const double dy = first.pixelY - height / 2.0;
    const double bearing = std::atan2(dx, dy) + plan.degrees * std::numbers::pi / 180;
    const double radius = std::hypot(dx, dy);
    const double newX = turnedWidth / 2.0 + radius * std::sin(bearing);
    const double newY = turnedHeight / 2.0 + radius * std::cos(bearing);
    // The pixel size is carried over, so the turned image must have been made without rescaling.
    return {first.worldX - newX * plan.pixelSize, (turnedHeight - newY) * plan.pixelSize + first.worldY,
            plan.pixelSize};
}

// Box rows count downwards from the top edge, hence the subtraction from topY.
TextractGround ExtractGround(const TextractBox& box, double pixelSize, double topY, double leftX) {
    return {box.west * pixelSize + leftX, topY - box.north * pixelSize, box.east * pixelSize + leftX,
            topY - box.south * pixelSize};
}

int ColumnOfX(double x, double leftX, double pixelSize) {
    // Halves round away from zero: x = 105 with left edge 100 and 2 m pixels is 2.5, so column 3.
    // The result is not limited to the image, and pixelSize must not be 0.
    return static_cast<int>(std::lround((x - leftX) / pixelSize));
}

int RowOfY(double y, double topY, double pixelSize) {
    return static_cast<int>(std::lround((topY - y) / pixelSize));
}
