// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One object found by a hit or held in a selection. Live-layer entries (source 0) carry the
// object's box in ground metres; project-layer entries (source 1, Quarrybook layers 2) carry the
// layer and the number of the layer's file entry instead. Two records denote one object when
// their positions are equal and, for sources 1 and 2, their layers too.
struct ThitRec {
    int32_t position = 0; // the object's record position in its file
    int32_t action = 0;   // the on-hit action of its layer (0 for the live layer)
    int16_t kind = 0;
    std::string id; // at most 40 characters
    uint8_t source = 0;
    int32_t layer = 0;
    int32_t fileIndex = 0;
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    uint8_t boxValid = 0;
    uint8_t selected = 0;
};

using ThitList = std::vector<ThitRec>;

// Ids longer than a hit record holds are cut to this many characters.
constexpr size_t kHitIdLength = 40;
