// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>

#include <string>

namespace testsupport {

// The share (0 to 1) of pixels whose red, green or blue differ by more than the tolerance; 1
// for images of different sizes.
double DifferingPixelShare(const QImage& a, const QImage& b, int tolerance);

// The same, where a pixel counts as alike when the other image has a pixel within the tolerance
// up to `slack` pixels away (either way round): edges placed or smoothed a pixel apart match.
double DifferingPixelShareWithSlack(const QImage& a, const QImage& b, int tolerance, int slack);

// A white image of the size in the format the canvases draw on.
QImage WhiteImage(int width, int height);

// How many pixels of the rectangle (inclusive edges, cut to the image) have the colour.
int CountColour(const QImage& image, const QColor& colour, int left, int top, int right, int bottom);

} // namespace testsupport

namespace testsupport {

// The picture against the golden image kept at the path: an empty text when they match (fewer
// than 1% of the pixels differ by more than 48 in a channel, edges a pixel apart allowed), else
// what failed. With KTX_UPDATE_GOLDEN set the picture is written there instead.
std::string GoldenMismatch(const QImage& image, const std::string& goldenPath);

} // namespace testsupport
