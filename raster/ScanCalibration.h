// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>

// The arithmetic of calibrating a scanned image by clicks on it. Pixel positions count from the
// image's left edge and from its bottom edge upwards; ground lengths are metres of the project's
// grid, y northwards. A calibration is the x of the image's left edge, the y of its top edge and
// the metres per pixel (the same both ways).

// A named point of the image: where it is on the image and on the ground.
struct Tflag {
    double pixelX = 0;
    double pixelY = 0;
    double worldX = 0;
    double worldY = 0;
    std::string name;
};

struct TscanPlacement {
    double leftX = 0;
    double topY = 0;
    double pixelSize = 1;
};

// The scale of the paper original: one pixel printed as one dot of the scan.
double ScanScale(double dpi, double pixelSize);
double PixelSizeOfScale(double dpi, double scale);

// One pixel at a known ground position and the pixel size, in an image H pixels high.
TscanPlacement PlaceFromPoint(double pixelX, double pixelY, double worldX, double worldY, double pixelSize,
                              int imageHeight);
// The reference flag and a second click the ground distance away. None when the two are the same
// pixel (the pixel size would be undefined) or the distance is not positive.
std::optional<TscanPlacement> PlaceFromDistance(const Tflag& reference, double pixelX, double pixelY,
                                                double distance, int imageHeight);

// Two flags with their ground positions: the pixel size from the two distances and the clockwise
// turn in degrees that brings the image's bearing of P1 to P2 onto the ground bearing. None when
// the two flags are the same pixel.
struct TrotationPlan {
    double pixelSize = 1;
    double degrees = 0;
    bool turn = false; // false: the bearings agree and the image stays as it is
};
std::optional<TrotationPlan> PlanRotation(const Tflag& first, const Tflag& second);
// Where the first flag lies once a W x H image is turned by the plan into one of W' x H', and
// the calibration of the turned image that follows from it.
TscanPlacement PlaceAfterRotation(const Tflag& first, const TrotationPlan& plan, int width, int height,
                                  int turnedWidth, int turnedHeight);

// The pixels of an extract: columns west to east, rows north to south counted from the top.
struct TextractBox {
    int west = 0;
    int north = 0;
    int east = 0;
    int south = 0;
};
// The ground edges of the box in an image H pixels high.
struct TextractGround {
    double west = 0, north = 0, east = 0, south = 0;
};
TextractGround ExtractGround(const TextractBox& box, double pixelSize, double topY, double leftX);
// The columns or rows of typed ground edges, rounded to whole pixels.
int ColumnOfX(double x, double leftX, double pixelSize);
int RowOfY(double y, double topY, double pixelSize);
