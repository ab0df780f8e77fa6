// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

// The main window's commands on single image files (Utilities > Bitmap utilities): each command
// is a utility code. Codes 100 to 399 name the source kind by their last two digits (0 BMP,
// 1 TIFF, 2 JPEG, 3 Idrisi, 4 ECW, 5 orthophoto); 100 to 104 convert the file to another format,
// 200 to 299 view it (code 0), 300 to 399 cut an extract (code 9). Codes 1, 2 and 5 calibrate a
// scan by clicks, 3 from its corner coordinates; 10 rotates a copy, 11 multiplies its size.
//
// `BitmapOperation` does the file-to-file work through a calibrated bitmap (`Tmapbits`):
//   10 rotate (asks the angle), 11 multiply (the value, or asks the factor when it is 0),
//   20 to 22 convert to BMP, TIFF or JPEG with the value as calibration mode (0 none, 1 trailer,
//   2 world file, 3 GeoTIFF), 23 convert to an Idrisi, ECW or JPEG 2000 file. A source that is also
//   the target is read from a copy in the temporary folder, so the target replaces it whole.

// The picker's file types for a utility code, and the code the rest of the command acts on.
std::string UtilityFileTypes(int32_t code);
int32_t UtilityCodeAfterChoice(int32_t code);
// The target types a conversion of the source kind (file-type code) offers.
std::string ConversionTargetTypes(int32_t sourceKind, bool ecwAvailable);
// The operation that writes a target of the file-type code: 20, 21, 22 (BMP, TIFF, JPEG, which
// take a calibration mode) or 23 (any other kind).
int32_t ConversionOperation(int32_t targetKind);
// "" when the image can be worked on; else the text shown: the TIFF compression or the depth.
std::string ImageRefusal(const std::string& image);

// The factor of the last multiplication, repeated by the size-reduction batch.
double LastMultiplicationFactor();

// The work on one file: no target is written when a question was cancelled, the source could
// not be read or the target could not be written. `palette` is the palette file of an 8-bit
// Idrisi source (empty for its grey ramp). The operation shows its own progress window unless a
// batch that holds one asks it not to.
enum class TbitmapResult { Written, Cancelled, Failed };
TbitmapResult BitmapOperation(const std::string& source, const std::string& target, int32_t operation,
                              double value, const std::string& palette = "", bool ownProgress = true);

// The command of a utility code, from the choice of the image onwards: 6 georeferences the
// image by control points.
void BitmapUtilities(int32_t code);
