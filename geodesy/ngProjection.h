// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "geodesy/nDatum.h"

// Forward (latitude/longitude to grid) and inverse (grid to latitude/longitude) formulas of the
// projections the coordinate converter offers.
//
// Angles are radians and lengths metres, in extended precision (`long double`), except where a
// routine says otherwise: the standard parallels of the conic projections are degrees, and
// Mercator works in 64-bit doubles. The ellipsoid comes from a `TDatumRec`; its shift
// parameters are not used here. A central scale factor k0 is folded into the record before the
// call (`ScaleEllipsoid`), so no routine takes a scale factor.
//
// Small squares and roots go through `SquareOrZero` and `RootOrZero` exactly where stored
// coordinates were computed with them, so those guards are part of the results: for instance a
// point within 0.0001 rad of the central meridian gets no d² term in its northing.
//
// No routine checks its input. Mercator at a pole, or a conic with equal parallels, gives
// infinities or NaN in its outputs; callers test the results. Outputs come last, in the order
// named.

// Meridian distance from latitude phi0 to phi.
long double MeridianArc(const TDatumRec& record, long double phi0, long double phi);

// Transverse Mercator (the series to the fifth power in the longitude difference on the record's
// already scaled ellipsoid). Longitudes more than 45° from the central meridian are pulled to
// 45° before projecting. Note the order of the false origin: easting first going forward,
// northing first coming back.
void TransverseMercatorForward(const TDatumRec& record, long double longitude, long double latitude,
                               long double originLatitude, long double originLongitude,
                               long double falseEasting, long double falseNorthing, long double& easting,
                               long double& northing);
// Iterates the footpoint latitude until its meridian arc matches the northing within 1e-5 m (at
// most 20 corrections, at least one).
void TransverseMercatorInverse(const TDatumRec& record, long double easting, long double northing,
                               long double originLatitude, long double originLongitude,
                               long double falseNorthing, long double falseEasting, long double& longitude,
                               long double& latitude);

// UTM. `UtmSouthern` is one switch for the whole program, false at start-up; callers set it
// before every UTM call (southern northings are raised by 10000000).
extern bool UtmSouthern;
// a and b times 0.9996, e2 and n derived again from them.
void UtmScale(TDatumRec& record);
// A zone below 0 is taken from the longitude: Trunc((λ° + 180) / 6) + 1, so exactly 180° gives
// zone 61. The zone's central meridian uses the constants 0.104719755 (6°) and 0.0523598775 (3°)
// as stored coordinates were made with them; zone 32 is thereby about 2.4 cm east of true.
void UtmForward(int zone, const TDatumRec& record, long double longitude, long double latitude,
                long double& easting, long double& northing);
// The longitude comes back within -π..π.
void UtmInverse(int zone, const TDatumRec& record, long double easting, long double northing,
                long double& longitude, long double& latitude);

// British National Grid from WGS84 latitude and longitude, on its fixed ellipsoid (WGS84 times
// 0.9996012717), with a coarse built-in datum shift table (metres of easting and northing on a
// 350 km node grid, interpolated bilinearly) in place of a datum shift. Good to a few metres.
void NationalGridForward(long double longitude, long double latitude, long double& easting,
                         long double& northing);
void NationalGridInverse(long double easting, long double northing, long double& longitude,
                         long double& latitude);
// The table node: east index clamped to 0..2 (0, 350, 700 km), north index to 0..4 (0 to 1400 km).
void NationalGridShiftAt(int eastIndex, int northIndex, long double& eastShift, long double& northShift);
// Adds (add true) or subtracts the table shift interpolated at the given easting and northing.
// Beyond the last node column or row the shift stays at its values; up to one cell west or south
// of 0 it is extrapolated from the first two nodes, further out it stays at the first node's.
void NationalGridShift(long double& easting, long double& northing, bool add);

// Irish grid on its fixed ellipsoid (Airy 1830's axes rounded to 0.1 m, times 1.000035); the
// longitude of the inverse comes back within -π..π.
void IrishGridForward(long double longitude, long double latitude, long double& easting,
                      long double& northing);
void IrishGridInverse(long double easting, long double northing, long double& longitude,
                      long double& latitude);

// Mercator on the equator and the Greenwich meridian, without false origin, in 64-bit doubles.
void MercatorForward(const TDatumRec& record, double longitude, double latitude, double& x, double& y);
void MercatorInverse(const TDatumRec& record, double x, double y, double& longitude, double& latitude);

// Lambert conformal conic with two standard parallels (degrees; southern parallels give a cone
// opening to the south). The point (originLongitude, originLatitude) maps to the false origin.
void LambertConicForward(const TDatumRec& record, long double longitude, long double latitude,
                         long double originLongitude, long double originLatitude, long double southParallel,
                         long double northParallel, long double falseEasting, long double falseNorthing,
                         long double& easting, long double& northing);
void LambertConicInverse(const TDatumRec& record, long double easting, long double northing,
                         long double originLongitude, long double originLatitude, long double southParallel,
                         long double northParallel, long double falseEasting, long double falseNorthing,
                         long double& longitude, long double& latitude);

// Albers equal-area conic, parameters as the Lambert pair.
// q (authalic term) and m (parallel radius on the unit ellipsoid) of a latitude.
void AlbersQM(const TDatumRec& record, long double latitude, long double& q, long double& m);
void AlbersForward(const TDatumRec& record, long double longitude, long double latitude,
                   long double originLongitude, long double originLatitude, long double southParallel,
                   long double northParallel, long double falseEasting, long double falseNorthing,
                   long double& easting, long double& northing);
void AlbersInverse(const TDatumRec& record, long double easting, long double northing,
                   long double originLongitude, long double originLatitude, long double southParallel,
                   long double northParallel, long double falseEasting, long double falseNorthing,
                   long double& longitude, long double& latitude);
