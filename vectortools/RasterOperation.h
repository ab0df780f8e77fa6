// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

// The one driver of the bitmap actions that work on a whole calibrated image: it loads the
// source (as a USGS DOQ when told so) into a calibrated bitmap placed by the image's own
// calibration, applies the operation of the action code and saves the result to the target in
// the format of the target's extension with the calibration mode: 0 none, 1 the program's
// trailer (also for a negative mode), 2 a world file, 3 GeoTIFF tags.
//
// The reals and the text mean what the code says:
//   4101 convert (nothing)             4102 text = colour criteria
//   4201 r4 west, r3 south, r2 metres per pixel
//   4202 r4 west, r3 south, r2 east    4203 calibration cleared, saved without calibration
//   4204 text = calibration file written (no image saved)
//   4205 text = calibration file read  4206 world file beside the source (no image saved)
//   4301 r4 factor                     4302 r4 angle (degrees, clockwise), r3 factor
//   4401 r4 west, r3 south, r2 east, r1 north
//   4402, 4403 text = polygon file (clip to, mask out)
//   4601 r4 min pixels, r3 corners (1 on), r2 min dimension
//   4604 r3 remove 2 x 2 dots (1 on)
// 4201 and 4202 with a world file and a TIFF target do not re-encode a TIFF source: it is copied
// as it is (when the target is another file) and only the world file is written; a source of
// another kind is saved as a TIFF with its world file. 4401 with a box that does not overlap
// the image shows "Area defined does not fall within the area of the calibrated bitmap" and
// writes nothing, which is no failure.
//
// True when the operation ran and its files were written; false with the reason in `fault` when
// the source, a calibration file or a polygon file could not be read, the operation could not
// be carried out (a criteria expression
// that does not parse, a size below one pixel) or a file could not be written. A failed save
// leaves the old target as it was.
bool RasterOperation(int32_t code, const std::string& source, const std::string& target, bool sourceIsDoq,
                     int calibrationMode, double r1, double r2, double r3, double r4, const std::string& text,
                     std::string& fault);
