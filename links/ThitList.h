// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One object found by a hit or held in a selection. Live-layer entries (source 0) carry the
// object's box in ground metres; project-layer entries (source 1, Quarrybook layers 2) carry the
// layer, the number of the layer's file entry and the background project it came from instead
// (`SameHitObject` in links/ThitManager tells two records of one object). The box is kept in
// doubles: no file stores these records.
struct ThitRec {
    int32_t position = 0; // the object's record position in its file
    int32_t action = 0;   // the on-hit action of its layer (0 for the live layer)
    int16_t kind = 0;
    std::string id; // at most 40 characters
    uint8_t source = 0;
    int32_t layer = 0;
    int32_t fileIndex = 0;
    // 0 the project itself, N its background N.
    int32_t background = 0;
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    uint8_t boxValid = 0;
    uint8_t selected = 0;
};

using ThitList = std::vector<ThitRec>;

// Ids longer than a hit record holds are cut to this many characters.
constexpr size_t kHitIdLength = 40;
