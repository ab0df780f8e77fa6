// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

// Where a caption of an object of the newer vector files goes: the caption point, the tip its
// pointer points at (pixels), its placements (vertical 0 top, 6 middle, 8 bottom, 24 baseline;
// horizontal 0 left, 2 right, 6 centre) and the style it is drawn in. A record only; it has no
// behaviour of its own.
struct Tcaptionrec {
    int32_t x = 0;
    int32_t y = 0;
    int32_t tipX = 0;
    int32_t tipY = 0;
    int32_t vertical = 0;
    int32_t horizontal = 0;
    int32_t styleNumber = 0;
    std::string styleName;
};
