// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "geodesy/nDatum.h"

// Latitude and longitude in degrees to the easting and northing (metres) of a UTM zone (1 to 60)
// on the datum record's ellipsoid; northern hemisphere northings (no false northing), whatever
// the program-wide southern switch says, which is left as it was.
void LatLongToUtm(double latitude, double longitude, int zone, const TDatumRec& datum, double& easting,
                  double& northing);

// The datum record the geodesy routines start from: WGS84.
TDatumRec DefaultDatumRecord();
