// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

// A point of two doubles: a pixel position before rounding, as the painters pass it beside the
// rounded pixel points. Kept apart from the other point lists, so that units using the geometry
// library's lists can take it too.
struct TpointD {
    double x = 0;
    double y = 0;
};
using TpointsD = std::vector<TpointD>;
