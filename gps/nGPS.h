// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "geodesy/nDatum.h"

// Small GPS helpers that other subsystems call.

// Fills the WGS84 ellipsoid record every datum and grid starts from: a = 6378137.0,
// b = 6356752.3141 and the stored constants e2 = 0.00669438 and n = 0.0016792204 (kept as these
// values, not derived from a and b, because stored coordinates were computed with them), no shift
// parameters and transform 0.
void InitWgs84(TDatumRec& record);

// Multiplies a and b by the factor (each result kept as a 64-bit double) and derives e2 and n
// again from the scaled axes; the shift parameters stay. Projections fold their central scale
// factor into the ellipsoid this way.
void ScaleEllipsoid(TDatumRec& record, long double factor);
