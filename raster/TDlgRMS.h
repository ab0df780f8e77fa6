// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "raster/TdlgRefpt.h"

#include <string>
#include <vector>

// Georeferencing an image by control points, apart from its form: the names of new points, the
// points of a control-point file or drawing, and the rectified copy of the image.
//
// Image positions are pixels of the image from its lower left corner, y upwards.

// The first of "A" .. "Z", "BA", "BB", ... that `taken` does not hold (case-insensitive): the
// letters of n = 0, 1, 2, ... written in base 26 with "A" as the digit 0.
std::string NextControlPointName(const std::vector<std::string>& taken);

// The points of a file in its order: for a drawing (file-type code 1) every point symbol, named
// by its id, with image and world position both its first vertex; for a ".clp" file the names
// of [ref] "refs" (split at commas outside double quotes, quotes removed), each with its
// section's "image x", "image y", "geo x", "geo y" (0 when missing) and "ignore" ("yes" in any
// case). Any other file gives no point.
std::vector<refPt> ReadControlPoints(const std::string& file);

enum class TrectifyOutcome { Saved, Cancelled, Failed };

// Writes the image turned by the fit's rotation and calibrated by the fit into the target (its
// kind by its extension): the centre of the image lands at the fit's world position of the
// image centre, and a pixel is the fit's scale wide. The calibration form is asked for (no
// "No calibration"); a cancel writes nothing. `error` tells why a save failed; the target is
// then as it was.
TrectifyOutcome SaveRectified(const std::string& image, const std::vector<refPt>& points,
                              const TsimilarityFit& fit, const std::string& target, std::string& error);
