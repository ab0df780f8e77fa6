// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

// Where a raster image lies on the ground: a world file beside it, the program's own
// calibration trailer appended to the image file, or, as a last resort, a British National
// Grid tile name as its file name. Only BMP, TIFF and JPEG images (by the file-type code of the
// name) have world files; a trailer can be read from and written into any file.
//
// Lengths are ground metres of the project's grid. Edges are the outer edges of the image (no
// half-pixel shift); the pixel size is the same in x and y.
//
// World file: six text lines: the pixel size, two rotation terms, minus the pixel size, x of the
// left edge, y of the top edge. Its name is the image's name up to and including its last "."
// followed by "bpw" or "bmw" (BMP), "tfw" (TIFF), "jgw" or "jpw" (JPEG): read in that order,
// the first of each kind written. With the preference "Miscellaneous:Assume world files in feet"
// on, world files hold feet: the reader multiplies by 0.3048 and `WriteWorldFile` divides.
//
// Calibration trailer: the last byte is 237, the one before it the version. Version 4 (the one
// written) is 50 bytes: a reserved block of 26 (a 6-byte real, 18 zero bytes, 4, 237) and a
// position block of 24 (x of the left edge, y of the top edge and the scale as 6-byte reals; the
// dpi as an unsigned 16-bit number; two zero bytes; 4, 237); a file may also end in the
// position block alone. Versions 2 and 3 are read too: the same four fields, y being the bottom
// edge, 65 and 22 bytes from the end. The pixel size is scale / 1000 x 25.4 / dpi: the scale at
// which one pixel prints as one dot. A trailer of another version (0 and 1 have no layout), a
// dpi of 0 or a file too short for its version counts as no trailer. Rewriting a version-4
// trailer keeps the file's length; a version-2 or 3 trailer is kept and a version-4 one follows.
//
// Trailers are written in place by one write of 50 bytes, flushed to disk, so that a run killed
// while saving leaves the file as it was or with the whole trailer; a failed write puts the old
// bytes back. A read-only image is never made writable: its calibration is offered as a world
// file instead (message box, Yes/No); without that the save fails.

// Where the position of the last image asked came from, left behind by `ReadImageCalibration`.
enum TcalibrationSource : int32_t {
    CalibrationNone = 0,
    CalibrationTrailer = 1,
    CalibrationWorldFile = 2,
    CalibrationHeader = 3, // the file's own header (set by the format readers)
    CalibrationTileName = 4,
};
extern int32_t ImageCalibrationSource;

// The world file of a BMP, TIFF or JPEG image: the first of its kind's names that exists, else
// the name `WriteWorldFile` writes; empty for any other kind.
std::string WorldFileName(const std::string& image);
// Whether the image has a world file under any of its kind's names.
bool WorldFileExists(const std::string& image);

// The edges of a width x height image from its world file, else its trailer, else its tile
// name. On entry the edges are set to the pixel extent (0, 0, width, height) and the source to
// none, so a caller that gets false still has a usable extent. An image that cannot be opened
// gets no tile-name fallback.
bool ReadImageCalibration(const std::string& image, double& xmin, double& ymin, double& xmax, double& ymax,
                          int width, int height);
// The same search with world files taken in feet or in metres as asked, whatever the preference.
bool ReadImageCalibrationInUnits(const std::string& image, double& xmin, double& ymin, double& xmax,
                                 double& ymax, int width, int height, bool worldFilesInFeet);

// Writes the world file of a BMP, TIFF or JPEG image (pixel size, 0, 0, minus the pixel size,
// left x, upper y; each right-aligned in 20 characters with 8 decimals, CR LF), replacing any
// old one whole. False, nothing written, for other kinds, for numbers that are not finite and
// when the file cannot be written. ymin and xmax are not used.
bool WriteWorldFile(const std::string& image, double xmin, double ymin, double xmax, double ymax,
                    double pixelSize);

// Stores the calibration of an existing image: as a world file when asked and the kind has
// one, otherwise as a version-4 trailer at 300 dpi. False when the image does not exist or the
// calibration could not be stored.
bool SaveImageCalibration(const std::string& image, bool asWorldFile, double xmin, double ymin, double xmax,
                          double ymax, double pixelSize);

// Write a version-4 trailer with the fields as given (x of the left edge, y of the top edge);
// the reserved value goes into the first 6 bytes of the reserved block. False when the image
// does not exist, the dpi is not 1 to 65535, a number is not finite, or the write failed.
// `WriteCalibrationTrailer` also says "failed to calibrate file" when the image cannot be opened
// for writing.
bool AppendCalibrationTrailer(const std::string& image, int dpi, double scale, double x, double y,
                              double reserved);
bool WriteCalibrationTrailer(const std::string& image, int dpi, double scale, double x, double y,
                             double reserved);

// `WriteCalibrationTrailer` at 254 dpi (scale = pixel size x 10000) with the top edge at
// lower y + height x pixel size.
bool SaveTrailerCalibration(const std::string& image, int height, double leftX, double lowerY,
                            double pixelSize);

// The world file of page printing and the calibration view: for a name ending in ".bmp", ".tif"
// or ".jpg" (any case) the last three characters become "bpw", "tfw" or "jgw"; six lines of
// fixed-point numbers with 6 decimals and no padding: the pixel size, "0.000000", "0.000000",
// "-" and the first line, left x, upper y. The feet setting does not apply. False, nothing
// written, for other names or when the file cannot be written.
bool WriteWorldFileText(const std::string& image, double leftX, double upperY, double pixelSize);
