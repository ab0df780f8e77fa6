// SPDX-License-Identifier: GPL-3.0-or-later
#include "geodesy/LatLongToUtm.h"

#include "geodesy/ngProjection.h"
#include "gps/nGPS.h"

#include <numbers>

// Projects a position given in degrees through UtmForward, working in long double and narrowing to
// double only at the end.
void LatLongToUtm(double latitude, double longitude, int zone, const TDatumRec& datum, double& easting,
                  double& northing) {
    constexpr long double degree = std::numbers::pi_v<long double> / 180.0L;
    const bool southern = UtmSouthern;
    // The switch is shared by the whole program, so its old value goes back right after the
    // projection.
    UtmSouthern = false;
    long double east = 0, north = 0;
    // Longitude comes before latitude here, both in radians.
    UtmForward(zone, datum, longitude * degree, latitude * degree, east, north);
    UtmSouthern = southern;
    easting = static_cast<double>(east);
    northing = static_cast<double>(north);
}

TDatumRec DefaultDatumRecord() {
    TDatumRec record{};
    InitWgs84(record);
    return record;
}
