// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>

#include <vector>

// Pixel access shared by the raster units that work on whole bitmaps in memory, whatever their
// pixel format: a row as colours, and colours written back into a pixel. Bitmaps of palette
// indices (monochrome and 8-bit) keep their format: a colour goes in as the index of the palette
// entry nearest to it.
namespace bitmappixels {

// True for the formats whose pixels are palette indices.
bool IsIndexed(const QImage& image);

// The colours of row y, left to right, as qRgb values with full alpha. The vector is resized to
// the width; a row outside the image leaves it empty.
void ColourRow(const QImage& image, int y, std::vector<QRgb>& colours);

// The index of the first palette entry equal to the colour, else of the nearest one (sum of the
// squared channel differences); 0 for an image without a colour table.
int NearestIndexOf(const QImage& image, QRgb colour);

// Writes the pixel: the index given in an indexed image, the colour in the others.
void SetPixelValue(QImage& image, int x, int y, QRgb colour, int index);

// A monochrome bitmap of that size, palette black then white, filled white (index 1).
QImage WhiteMonochrome(int width, int height);

} // namespace bitmappixels
