// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/Real48.h"

#include <string>

// British National Grid sheet names: a map tile named by grid letters and digits, as Ordnance
// Survey data files and scanned map tiles are named ("SU", "SU12", "SU1234", "SU12NE",
// "SU12343", "SU123421", "SU1234NE", or eight digits), and the rectangle it covers, in metres of
// the grid. The maximum corner is the minimum plus the sheet's size on both axes. A name that is
// not a sheet name gives false; the corners may then hold part of a result.

// The 500 km square of the first letter ("S", "T", "N", "H"), then the 100 km square of the
// second letter (the 5 by 5 lettering without "I") added to x and y. False for other letters.
bool AddFirstGridLetter(char letter, double& x, double& y);
bool AddSecondGridLetter(char letter, double& x, double& y);

// The square of a name of at most 6 characters (a folder and an extension are dropped, the name
// upper-cased): two letters, then two digits, four digits, a quadrant ("NE", "SW"...) or two
// digits and a quadrant. The corner is computed even when a later character is wrong.
bool SquareOfSheetName(const std::string& name, double& minX, double& minY, double& size);

// The rectangle of a sheet name; see above for the forms. A name beginning with a digit must be
// eight digits: x and y in hundreds of metres, a 1000 m square.
bool SheetExtents(const std::string& name, Real48& minX, Real48& minY, Real48& maxX, Real48& maxY);

// `SheetExtents` of a file's name: the folder and everything from the first "." on are dropped.
bool SheetExtentsOfFile(const std::string& fileName, double& minX, double& minY, double& maxX, double& maxY);
