// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "raster/nbBitmap.h"

#include <QImage>
#include <QPointF>

#include <array>
#include <cstdint>
#include <functional>
#include <string>

// `TbStretch`: the four-corner stretch. An uncalibrated image is placed on the ground by the
// ground positions of its four corners: the image is warped bilinearly into that quadrilateral
// and painted into a new north-up image covering the quadrilateral's extent at the chosen
// resolution, white outside it, which is saved with its georeference.
//
// Source pixels count from the top-left (row 0 at the top), output pixels likewise; ground y
// points north.
class TbStretch {
public:
    enum Corner { TopLeft = 0, TopRight = 1, BottomRight = 2, BottomLeft = 3 };

    // Loads the image and puts the corners at its pixel corners on the ground (y up), at 1 metre
    // per pixel. False when the image could not be loaded.
    bool Open(const std::string& path);
    void ComputeExtent();
    QPointF GroundToPixel(double x, double y) const;
    // Makes the output (round(width) x round(height), in the source's depth: monochrome, 8-bit
    // indexed with the source's palette for 4 and 8 bits, 24-bit colour else), filled white, and
    // puts the corners into output pixels. False, no bitmap, when it cannot be made.
    bool PrepareBitmap();
    // The output pixel position of the source position (x, y).
    QPointF MapSourcePixel(double x, double y) const;
    // The source colour at (x, y) mixed from its four neighbouring pixels, set at the rounded
    // mapped position when that lies inside the output.
    void CopyPixel(double x, double y);
    // The border of the source drawn in black on the output, then every sample row i = 0 .. n
    // (n = round(H x f), f the larger stretch of the two axes) copied while `proceed(i, n)`
    // answers true; the rows after a refusal stay white. False when stopped.
    bool Stretch(const std::function<bool(int row, int rows)>& proceed);
    // Writes the output: a BMP with a calibration trailer, any other kind through the raster
    // reader front with the trailer mode. False when nothing was written.
    bool SaveResult(const std::string& target);

    // The source's size in pixels.
    int SourceWidth() const { return source.width(); }
    int SourceHeight() const { return source.height(); }

    QImage output;
    Tmapbits source;
    std::string path;
    double outputWidth = 0, outputHeight = 0;
    int bits = 0;
    std::array<QPointF, 4> cornerPixels{};
    double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
    std::array<QPointF, 4> corners{}; // ground: top left, top right, bottom right, bottom left
    double metresPerPixel = 1.0;

private:
    void DrawBorderLine(QPointF from, QPointF to);
    int m_whiteIndex = 0;
};

// "File size = <N> Mb" for an output of width x height pixels of the depth (unrounded sizes);
// empty for a depth it does not know.
std::string StretchFileSizeText(double width, double height, int bits);
