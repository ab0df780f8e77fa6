// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

class QImage;

// What a file holds and a small picture of it, for the lists of files. Both are asked through a
// request file ([process] section, base/ProcessRequest.h):
//
// Type 1, details: "file name" names the file (used as written: names differ by case here), "results" the
// text file the lines are written to (made afresh). A line beginning "*" opens a branch named by the rest of
// the line, a line "+" offers a preview, any other line is a leaf. "preview" = "no" leaves the "+" line out;
// "readable" = "yes" heads the calibration with an empty line and "Calibration" instead of a
// branch. The file's ground extent goes to [extent], key = the file's name without folder,
// xmin, ymin, xmax, ymax with six decimals, for the preview of the same file.
//
// Type 2, preview: "file name" and "width" (the side of the square picture); drawn into the
// picture handed to the call, scaled so the extent written by the details of the file fits and
// is centred. Nothing is drawn before the file's details were asked.
//
// Kinds read: bitmap, TIFF, JPEG, Idrisi and orthophoto images ("rst", "doq"), drawing files of
// the vector front ("dra", "dxf", "shp", "loc", "mif", "qbb"), Ordnance Survey NTF files (the
// product's name; a picture of Land-Line, OSCAR and contour files only), metafiles ("emf") and
// projects ("geo"); other files give no lines.

// Runs a details request; false when the results file cannot be written.
bool DescribeFileRequest(const std::string& requestFile);
// Runs a preview request into `picture`; false when nothing could be drawn.
bool DrawPreviewRequest(const std::string& requestFile, QImage& picture);
