// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// Copies the objects of the source in file order into two new files: the polygons into the
// first, every other kind into the second. Both files are made, also when one stays empty.
void SplitByObjectType(const std::string& source, const std::string& polygonFile,
                       const std::string& otherFile);
// What the last split wrote; they stay readable after it.
bool SplitWrotePolygons();
bool SplitWroteOthers();
