// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tests/support/OgrTool.h"
#include "tests/support/TempFolder.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

// Helpers of the terrain grid tests: one small synthetic height grid written as ESRI ASCII text,
// turned into the other formats by gdal_translate, and gdal_translate's XYZ listing of a file as
// the reference for its cell values. Tests that need GDAL skip when it is not installed.
namespace terrainpeers {

struct XyzPoint {
    double x = 0;
    double y = 0;
    double z = 0;
};

// The synthetic grid: 7 columns by 5 rows of 10 m cells from (1000, 2000), heights with decimals
// that differ in every cell.
inline double SyntheticHeight(int column, int row) {
    return 100 + 3.25 * column + 10.5 * row;
}

// Writes the synthetic grid as ESRI ASCII text (rows from the north) and answers its path.
inline std::string WriteSyntheticGrid(const testsupport::TempFolder& folder, const std::string& name,
                                      int columns = 7, int rows = 5, double x = 1000, double y = 2000,
                                      double cell = 10) {
    std::ostringstream text;
    text << std::setprecision(17);
    text << "ncols " << columns << "\nnrows " << rows << "\nxllcorner " << x << "\nyllcorner " << y
         << "\ncellsize " << cell << "\n";
    for (int r = rows - 1; r >= 0; --r) {
        for (int c = 0; c < columns; ++c)
            text << (c ? " " : "") << SyntheticHeight(c, r);
        text << "\n";
    }
    return folder.write(name, text.str());
}

// Runs gdal_translate quietly with the arguments; false when it failed.
inline bool Translate(std::vector<std::string> arguments) {
    std::string output;
    arguments.insert(arguments.begin(), "-q");
    return testsupport::RunOgrTool("gdal_translate", arguments, output);
}

// The cells of the file as gdal_translate -of XYZ lists them (cell centres, northern row first);
// empty when it failed.
inline std::vector<XyzPoint> GdalXyz(const testsupport::TempFolder& folder, const std::string& path) {
    const std::string listing = folder.file("reference.xyz");
    std::remove(listing.c_str());
    std::vector<XyzPoint> points;
    if (!Translate({"-of", "XYZ", path, listing}))
        return points;
    std::ifstream in(listing);
    XyzPoint point;
    while (in >> point.x >> point.y >> point.z)
        points.push_back(point);
    return points;
}

} // namespace terrainpeers
