// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// Converts a whole ECW image (or JPEG 2000 image) into a BMP, JPEG or TIFF file placed where the
// ECW lies, under the progress window "Processing": the image is read row by row into one 24-bit
// bitmap, then written with the calibration of the mode (raster/nbRead.h `SaveBitmap` modes;
// for a BMP target, mode 2 a world file and any other mode from 1 on a trailer). Abort stops the
// reading; the rows read so far are saved. An image that does not open (or no ECW plugin) gives
// false without a message; a bitmap that cannot be held in memory, a row that cannot be read
// or a target that cannot be written shows "Target file is too large: " followed by the size of
// the bitmap in megabytes (rounded) and " Mb", and gives false.
bool ConvertEcwImage(const std::string& ecwFile, const std::string& target, int mode);
