// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/nMapFrame.h"

#include <string>
#include <vector>

// Saved views and the guide map's keys in a project file.
//
// Saved views live in [views]: "views" is the count, "view N" (N from 1) holds centre x and y
// (6 decimals), metres per pixel (10 decimals) and the name, joined by ","; the name is the rest
// of the line and may itself hold commas. A missing "view N" reads as "unnamed".

// Replaces the names and views with those of the project file (the arrays stay parallel).
void LoadViews(const std::string& projectFile, std::vector<std::string>& names, TzoomList& views);
// Writes one "view N" per name; with no names the whole [views] section goes.
void SaveViews(const std::string& projectFile, const std::vector<std::string>& names, const TzoomList& views);
// Deletes saved view `index` (from 0) from the file: the following views move one number down
// and the count drops by one. An index outside the stored views changes nothing.
void DeleteSavedView(const std::string& projectFile, int index);

// The guide map's size in pixels for the limits, and its metres per pixel. A wide area (aspect
// 1 included) is ScaledPixels(450) wide, a tall one ScaledPixels(380) high, both cut to 70% of
// the given screen height; the other side follows the aspect.
double GuideMapSize(int& width, int& height, double xMin, double yMin, double xMax, double yMax,
                    int screenHeight);
// True when the limits the guide map was made for ([Navigate]) differ from the [Map] limits.
bool LimitsChangedSinceGuideMap(const std::string& projectFile);
// The guide's grid step: the smallest power of ten from 1 up that spans the width in at most
// 20 steps.
double GuideGridStep(double width);
// The metres per pixel of a typed scale denominator: "," are thousands separators; a text that
// starts or ends with "." or is no number gives false and leaves the value alone.
bool ScaleTextToMetresPerPixel(const std::string& text, double pixelsPerMM, double& metresPerPixel);
