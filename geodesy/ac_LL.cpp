// SPDX-License-Identifier: GPL-3.0-or-later
#include "geodesy/ac_LL.h"

#include "geodesy/TransverseMercatorSeries.h"

#include <cmath>
#include <numbers>

namespace {

// Projects longitude and latitude to UTM by shrinking the ellipsoid instead of scaling the
// finished coordinates. UtmForward settles the zone, scales a copy of the datum record, measures
// the longitude from the zone's central meridian and passes both to the transverse Mercator series
// with its origin at 0, 0. The series itself is a shared template, used here with plain double
// arithmetic.
constexpr double kUtmScaleFactor = 0.9996;
constexpr double kUtmFalseEasting = 500000;
constexpr double kUtmSouthernNorthing = 10000000;

} // namespace

TprojRec::TprojRec() {
    ac_Datum::TdatumMan::DefaultRecord(Datum);
}

TLL::TLL() {
    datumName = "WGS84: Global";
    SharedTrig();
}

void TLL::UtmScale(ac_Datum::TDatumRec& record) {
    record.a *= kUtmScaleFactor;
    record.b *= kUtmScaleFactor;
    // The factor cancels in both ratios; deriving them again replaces rounded constants, such as
    // those of a default record, with values that fit the axes.
    record.e2 = (record.a * record.a - record.b * record.b) / (record.a * record.a);
    record.n = (record.a - record.b) / (record.a + record.b);
}

double TLL::MeridianArc(const ac_Datum::TDatumRec& record, double phi0, double phi) {
    return tmseries::MeridianArc<tmseries::PlainDouble>(record, phi0, phi);
}

void TLL::TransverseMercator(const ac_Datum::TDatumRec& record, double longitude, double latitude,
                             double originLatitude, double originLongitude, double falseEasting,
                             double falseNorthing, double& easting, double& northing) {
    tmseries::TransverseMercatorForward<tmseries::PlainDouble>(record, longitude, latitude, originLatitude,
                                                               originLongitude, falseEasting, falseNorthing,
                                                               easting, northing);
}

void TLL::UtmForward(int32_t zone, const ac_Datum::TDatumRec& record, double& easting, double& northing,
                     double longitude, double latitude) const {
    constexpr double pi = std::numbers::pi;
    if (zone < 0)
        zone = static_cast<int32_t>(std::trunc((longitude * 180 / pi + 180) / 6)) + 1;
    ac_Datum::TDatumRec scaled = record;
    UtmScale(scaled);
    // For 10° E in zone 32, in degrees: 10 + 180 - 31 × 6 - 3 = 1, one degree east of the central
    // meridian.
    const double fromZoneMeridian = longitude + pi - (zone - 1) * zoneWidth - zoneWidth / 2;
    TransverseMercator(scaled, fromZoneMeridian, latitude, 0, 0, kUtmFalseEasting, 0, easting, northing);
    if (southern)
        northing += kUtmSouthernNorthing;
}
