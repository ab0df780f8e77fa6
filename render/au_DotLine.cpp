// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/au_DotLine.h"

using platform::ColourRef;
using platform::PenSpec;

// Fills a solid pen from its arguments; a single test picks cap and join together, so width 2
// stays flat and mitred even with `roundWhenThin`.
PenSpec MakeGeometricPen(int width, ColourRef colour, bool roundWhenThin) {
    PenSpec pen;
    pen.style = platform::PenStyle::Solid;
    pen.width = width;
    pen.colour = colour;
    const bool round = width == 1 && roundWhenThin;
    pen.cap = round ? platform::PenCap::Round : platform::PenCap::Flat;
    pen.join = round ? platform::PenJoin::Round : platform::PenJoin::Miter;
    return pen;
}
