// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "formats/niRead.h"
#include "surface/SurfaceGrid.h"

#include <cstdint>
#include <string>
#include <vector>

// The USGS Digital Elevation Model (file type 62; also names without a point): logical records
// of 1024 bytes, or 1032 when the byte at offset 1030 is a carriage return. Numbers are fixed-width
// text fields ("D" exponents read as "E", a field holding "!" reads 0).
//
// Record A gives the ground units (3: arc-seconds, turned into degrees), the elevation units
// (1: feet, turned into metres), the south-western and north-eastern corners, the elevation range,
// the x and y resolution (their rounded ratio y / x, at least 1, stretches the rows) and the
// number of profiles. Cell width = (x maximum - x minimum) / (profiles - 1), also the cell height;
// elevations along a profile are ratio x cell width apart. Each profile (record B and the records
// that continue it: 146 elevations in the first, 170 in each further one) is indexed at opening
// with its start, its number of elevations and the row of its first elevation. A header or a
// profile count the file cannot hold, and a profile that runs past the end, refuse to open.
//
// A cell of a stretched grid between two nodes is interpolated linearly between them; a node
// outside its profile reads as the null value -999.
class Tusgs : public niRead::Tread, public TsurfaceGrid {
public:
    bool Open(const std::string& name);
    void ReadHeader() override;
    bool ReadCell(double& value, int32_t column, int32_t row) override;

    int64_t RecordLength() const { return m_recordLength; }
    bool ArcSeconds() const { return m_arcSeconds; }
    bool Feet() const { return m_feet; }
    int32_t Ratio() const { return m_ratio; }

private:
    struct Profile {
        int64_t start = 0;
        int32_t count = 0;
        int32_t firstRow = 0;
    };
    std::string Field(int64_t offset, int width);
    double Number(int64_t offset, int width);
    // The elevation of the profile at the node (0 at y minimum), in metres, or the null value.
    double Node(int32_t column, int64_t node);

    std::vector<Profile> m_profiles;
    int64_t m_recordLength = 1024;
    bool m_arcSeconds = false;
    bool m_feet = false;
    int32_t m_ratio = 1;
    std::string m_fault;
};
