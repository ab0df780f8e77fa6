// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "geodesy/nDatum.h"

#include <array>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

// A settings file as the datum and ellipsoid editors write it: three listed ellipsoids and a
// Molodensky, an African Molodensky and a Helmert datum (published parameters to WGS84).
inline constexpr const char* kDatumSettings = R"([ellipsoids]
ellipsoids=3
ellipsoid 1=WGS 84,6378137.000,298.257223563
ellipsoid 2=Clarke 1880,6378249.145,293.465000000
ellipsoid 3=Airy 1830,6377563.396,299.324964600

[datum 1]
name=OSGB 1936
location=Great Britain
Transform=Molodenski
dx=375
dy=-111
dz=431
da=573.604
df=0.119600236
ellipsoid=Airy 1830

[datum 2]
name=Adindan
location=Sudan
Transform=Molodenski
dx=-166
dy=-15
dz=204
da=-112.145
df=-0.54750714
ellipsoid=Clarke 1880

[datum 3]
name=OSGB 1936 seven parameters
Transform=Helmert
dx=446.448
dy=-125.157
dz=542.06
rx=0.15
ry=0.247
rz=0.842
ppm=-20.489
ellipsoid=Airy 1830
)";

// Points the program and configuration folders at a test's folder while it lives, and puts
// them back after.
class ScopedProgramFolders {
public:
    explicit ScopedProgramFolders(const std::string& folder);
    ~ScopedProgramFolders();
    ScopedProgramFolders(const ScopedProgramFolders&) = delete;
    ScopedProgramFolders& operator=(const ScopedProgramFolders&) = delete;

private:
    std::string m_programFolder, m_configFolder;
};

// Builds correction matrix files (".mtx") byte by byte in the stored layout for the tests.
namespace matrixtest {

struct Node {
    int32_t easting, northing, height;
};

struct Cell {
    double west, south, spacing; // radians
    int32_t columns, rows;       // spacings west to east and south to north
    // Nodes by (column, row); nodes not given are written as (0, 0, 0). Each row is 41 nodes
    // long in the file whatever the width.
    std::vector<std::array<int32_t, 5>> nodes; // column, row, easting, northing, height
    Node fill{0, 0, 0};                        // the value of every node not listed
    int64_t offset = -1; // of the node grid; -1 puts it after the cells and earlier grids
};

struct Header {
    int32_t unitCode = 0;
    double originLatitude = 0, originLongitude = 0, scaleFactor = 1;
    TDatumRec ellipsoid;
    int32_t falseEasting = 0, falseNorthing = 0;
    static constexpr int32_t kCellsGiven = INT32_MIN;
    int32_t cellCount = kCellsGiven; // the count written; by default the number of cells given
};

// The file's bytes.
std::string MatrixBytes(const Header& header, const std::vector<Cell>& cells);

// The National Grid's constants: Airy 1830, origin 49° N 2° W, k0 0.9996012717, false origin
// 400000, -100000.
Header NationalGridHeader();

} // namespace matrixtest
