// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "formats/niRead.h"
#include "surface/SurfaceGrid.h"

#include <cstdint>
#include <string>

// The SRTM tile (".hgt", file type 79): n x n big-endian 16-bit heights, the northern row first,
// one degree square. Its place comes from its name: "S34W071.hgt" is the tile from (-71, -34) to
// (-70, -33) (characters 2-3 the latitude of its southern edge, negative unless the first is "N";
// characters 5-7 the longitude of its western edge, negative unless the fourth is "E").
// n = round(square root of (file length / 2)), cells of 1 / (n - 1) degree, null value -32768.
// A name that gives no place, a tile of fewer than 2 x 2 cells and a file shorter than its n x n
// cells refuse to open.
class Tsrtm : public niRead::Tread, public TsurfaceGrid {
public:
    bool Open(const std::string& name);
    void ReadHeader() override;
    bool ReadCell(double& value, int32_t column, int32_t row) override;

private:
    int64_t m_rowBytes = 0;
};
