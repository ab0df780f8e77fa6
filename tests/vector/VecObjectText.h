// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "vector/av_base.h"

#include <sstream>
#include <string>

// The chains of a newer-layer object as short coordinate text: "0 0, 10 0; 2 2, 4 4", chains
// separated by ";".
inline std::string Outline(const TvecObject& object) {
    std::ostringstream text;
    for (size_t c = 0; c < object.geometry.chains.size(); ++c) {
        text << (c ? "; " : "");
        const Txyvalues& chain = object.geometry.chains[c];
        for (size_t i = 0; i < chain.size(); ++i)
            text << (i ? ", " : "") << chain[i].x << " " << chain[i].y;
    }
    return text.str();
}
