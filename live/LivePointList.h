// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <vector>

// A list of map points with a flag word each: the digitised points of the live layer and the
// label points the polygon builder keeps for its label sources. For digitised points the flags
// mirror the vertex flag byte of a drawing object (0x80 part end, 0x10 key vertex); for markers
// bit 7 hides the marker. Coordinates are ground units.
struct TlivePoint {
    double x = 0;
    double y = 0;
    uint16_t flags = 0;
};

using TliveList = std::vector<TlivePoint>;
