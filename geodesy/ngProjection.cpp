// SPDX-License-Identifier: GPL-3.0-or-later
#include "geodesy/ngProjection.h"

#include "geodesy/TransverseMercatorSeries.h"

#include "base/bbase_drawing.h"
#include "platform/ExtendedTrig.h"

#include <algorithm>
#include <cmath>
#include <numbers>

// Converts between latitude and longitude in radians and grid metres for several map projections,
// with an inverse for each forward. UTM and the British and Irish grids are thin layers over the
// transverse Mercator pair, which takes no scale factor: the scale is multiplied into the
// ellipsoid's axes beforehand. The two conics work out their cone constants afresh at each call
// and share the polar step about the apex. UtmSouthern is state that both UTM directions read, so
// it must hold the same value there and back.
bool UtmSouthern = false;

namespace {

constexpr long double kPi = std::numbers::pi_v<long double>;
constexpr long double kDegree = kPi / 180.0L;
// The footpoint iteration stops when the meridian arc is this close to the northing (metres).
constexpr long double kFootpointTolerance = 1e-5L;
// Ends the iteration for a northing that never comes within the tolerance, NaN among them; the
// last footpoint is then used as it is.
constexpr int kMostFootpointCorrections = 20;

// UTM zone width and half width as stored coordinates were computed with them (6° and 3°,
// rounded to nine and ten decimals).
constexpr long double kUtmZoneWidth = 0.104719755L;
constexpr long double kUtmHalfZone = 0.0523598775L;
constexpr long double kUtmScaleFactor = 0.9996L;
constexpr long double kUtmFalseEasting = 500000.0L;
constexpr long double kUtmSouthernNorthing = 10000000.0L;

constexpr int kMercatorIterations = 6;
constexpr int kConicIterations = 5;

// Trunc of a real as an int index, held within low..high. Only values no grid point reaches
// (or NaN, taken as low) are held: converting them to int as they are would be undefined.
int TruncatedIndex(long double value, int low, int high) {
    // The negated test also sends NaN to low. Truncation further down is towards zero, so -0.5
    // gives 0 and not -1.
    if (!(value >= low))
        return low;
    if (value > high)
        return high;
    return static_cast<int>(std::trunc(value));
}

// Brings a longitude into -π..π after a shift by at most one turn.
long double WithinHalfTurn(long double longitude) {
    if (longitude < -kPi)
        return longitude + 2.0L * kPi;
    if (longitude > kPi)
        return longitude - 2.0L * kPi;
    return longitude;
}

// ln((1 - e sin x) / (1 + e sin x)), shared by the conformal and authalic latitude terms.
long double EccentricLog(long double e, long double latitude) {
    const long double es = e * std::sin(latitude);
    return std::log((1.0L - es) / (1.0L + es));
}

// The National Grid's ellipsoid: WGS84 times the grid's central scale factor 0.9996012717.
TDatumRec NationalGridEllipsoid() {
    TDatumRec record;
    record.a = 6375593.856;
    record.b = 6354217.697;
    record.e2 = 0.0066943800229;
    record.n = 0.001679220406;
    return record;
}
constexpr long double kNationalGridOriginLatitude = 0.8552113334772214927L;     // 49°
constexpr long double kNationalGridOriginLongitude = -0.034906585039886591538L; // -2°
constexpr long double kNationalGridFalseEasting = 400000.0L;
constexpr long double kNationalGridFalseNorthing = -100000.0L;

// Built-in shift of the National Grid (metres east, metres north) at nodes 350 km apart,
// rows from the south.
constexpr long double kShiftCell = 350000.0L;
constexpr int kShiftColumns = 3;
constexpr int kShiftRows = 5;
// Indexed by row north, column east, then 0 for the east shift and 1 for the north shift;
// NationalGridShiftAt takes its indexes the other way round, east first.
constexpr long double kNationalGridShifts[kShiftRows][kShiftColumns][2] = {
    {{92, -82}, {96, -80}, {102, -82}},  // 0 km north
    {{89, -75}, {96, -75}, {105, -78}},  // 350 km
    {{85, -58}, {97, -62}, {108, -62}},  // 700 km
    {{93, -47}, {99, -52}, {106, -54}},  // 1050 km
    {{99, -44}, {104, -49}, {107, -52}}, // 1400 km
};

TDatumRec IrishGridEllipsoid() {
    TDatumRec record;
    // The scale 1.000035 goes into both axes, 6377563.4 becoming about 6377786.615. n and e2 are
    // derived from the axes after their rounding to double, so that all four members agree.
    record.a = static_cast<double>(6377563.4L * 1.000035L);
    record.b = static_cast<double>(6356256.9L * 1.000035L);
    const long double a = record.a, b = record.b;
    record.n = static_cast<double>((a - b) / (a + b));
    record.e2 = static_cast<double>((SquareOrZero(a) - SquareOrZero(b)) / SquareOrZero(a));
    return record;
}
constexpr long double kIrishGridOriginLatitude = 0.93375114981696632365L;   // 53.5°
constexpr long double kIrishGridOriginLongitude = -0.13962634015954636615L; // -8°
constexpr long double kIrishGridFalseEasting = 200000.0L;
constexpr long double kIrishGridFalseNorthing = 250000.0L;

// The constants both directions of a two-parallel conic share.
struct LambertCone {
    long double e;
    long double nc; // cone constant
    long double f;  // F
    // Polar radius of the origin latitude, the distance from the apex that counts as northing 0
    // before the false northing.
    long double rho0;
};

long double LambertM(const TDatumRec& record, long double latitude) {
    return std::cos(latitude) / RootOrZero(1.0L - record.e2 * SquareOrZero(std::sin(latitude)));
}

long double LambertT(long double e, long double latitude) {
    // Falls from 1 on the equator to 0 at the north pole and grows past 1 to the south; the cone's
    // radii are powers of it.
    return std::tan(kPi / 4.0L - latitude / 2.0L) / std::exp(e / 2.0L * EccentricLog(e, latitude));
}

// The parallels come in degrees, the origin latitude in radians. The parallels must differ, or nc
// is 0 / 0, and must not mirror each other about the equator, or nc is 0 and f divides by it. Two
// southern parallels make nc negative, and f and rho0 take its sign.
LambertCone LambertConeOf(const TDatumRec& record, long double originLatitude, long double southParallel,
                          long double northParallel) {
    LambertCone cone;
    cone.e = RootOrZero(record.e2);
    const long double phi1 = southParallel * kDegree, phi2 = northParallel * kDegree;
    const long double m1 = LambertM(record, phi1), m2 = LambertM(record, phi2);
    const long double t1 = LambertT(cone.e, phi1), t2 = LambertT(cone.e, phi2);
    cone.nc = std::log(m1 / m2) / std::log(t1 / t2);
    cone.f = m1 / (cone.nc * std::pow(t1, cone.nc));
    cone.rho0 = record.a * cone.f * std::pow(LambertT(cone.e, originLatitude), cone.nc);
    return cone;
}

struct AlbersCone {
    long double e;
    double nc; // the cone constant has always been kept as a 64-bit double
    long double c;
    long double rho0;
};

// Units and demands on the parallels are those of LambertConeOf. The root is not negative, so
// dividing by nc gives rho0 the sign of nc, which ConicPolar counts on. m0 is computed only
// because AlbersQM gives both values.
AlbersCone AlbersConeOf(const TDatumRec& record, long double originLatitude, long double southParallel,
                        long double northParallel) {
    AlbersCone cone;
    cone.e = RootOrZero(record.e2);
    long double q1, m1, q2, m2, q0, m0;
    AlbersQM(record, southParallel * kDegree, q1, m1);
    AlbersQM(record, northParallel * kDegree, q2, m2);
    AlbersQM(record, originLatitude, q0, m0);
    cone.nc = static_cast<double>((SquareOrZero(m1) - SquareOrZero(m2)) / (q2 - q1));
    cone.c = SquareOrZero(m1) + cone.nc * q1;
    cone.rho0 = record.a * RootOrZero(cone.c - cone.nc * q0) / cone.nc;
    return cone;
}

// The polar radius and angle of a conic grid point. A cone opening to the south (negative cone
// constant) has negative radii; taking the root positive there would put every point on the far
// side of the apex.
void ConicPolar(long double nc, long double rho0, long double x, long double y, long double& rho,
                long double& theta) {
    rho = RootOrZero(SquareOrZero(x) + SquareOrZero(rho0 - y));
    if (nc < 0) {
        // With rho0 = -5 the point x = 0, y = 0 has a root of 5, so rho = -5 and the angle is that
        // of (0, 5), which is 0; without the sign changes it would be half a turn.
        rho = -rho;
        theta = std::atan2(-x, -(rho0 - y));
    } else {
        theta = std::atan2(x, rho0 - y);
    }
}

// Grid coordinates of a conic point from its polar radius and angle about the apex.
void ConicGrid(long double rho0, long double rho, long double theta, long double falseEasting,
               long double falseNorthing, long double& easting, long double& northing) {
    easting = falseEasting + rho * std::sin(theta);
    northing = falseNorthing + rho0 - rho * std::cos(theta);
}

} // namespace

// ---- meridian arc

long double MeridianArc(const TDatumRec& record, long double phi0, long double phi) {
    // Uses the same GuardedExtended arithmetic as the forward and the curvature radii. The inverse
    // calls it up to 21 times per point.
    return tmseries::MeridianArc<tmseries::GuardedExtended>(record, phi0, phi);
}

// ---- transverse Mercator

void TransverseMercatorForward(const TDatumRec& record, long double longitude, long double latitude,
                               long double originLatitude, long double originLongitude,
                               long double falseEasting, long double falseNorthing, long double& easting,
                               long double& northing) {
    tmseries::TransverseMercatorForward<tmseries::GuardedExtended>(
        record, longitude, latitude, originLatitude, originLongitude, falseEasting, falseNorthing, easting,
        northing);
}

// The false northing comes before the false easting, opposite to the forward. The method first
// finds the footpoint, the latitude whose arc from the origin along the central meridian equals
// the northing, then corrects it by a power series in the distance from that meridian. The series
// is cut off, so accuracy falls with that distance.
void TransverseMercatorInverse(const TDatumRec& record, long double easting, long double northing,
                               long double originLatitude, long double originLongitude,
                               long double falseNorthing, long double falseEasting, long double& longitude,
                               long double& latitude) {
    const long double a = record.a;
    const long double arcWanted = northing - falseNorthing;
    long double footpoint = arcWanted / a + originLatitude;
    long double arc = MeridianArc(record, originLatitude, footpoint);
    for (int correction = 0; correction < kMostFootpointCorrections; ++correction) {
        // Dividing by a instead of the exact meridian radius is enough: on Earth ellipsoids they
        // differ by under a hundredth, so each round leaves only about that share of the misfit.
        // The test comes after, so at least one correction is made.
        footpoint += (arcWanted - arc) / a;
        arc = MeridianArc(record, originLatitude, footpoint);
        if (std::fabs(arcWanted - arc) < kFootpointTolerance)
            break;
    }

    long double sinFootpoint = 0, cosPhi = 0;
    SinCosExtended(footpoint, sinFootpoint, cosPhi);
    const auto radii = tmseries::CurvatureAt<tmseries::GuardedExtended>(record, sinFootpoint);
    const long double nu = radii.primeVertical, rho = radii.meridian, eta2 = radii.eta2;
    const long double t = sinFootpoint / cosPhi;
    const long double t2 = SquareOrZero(t);
    const long double t4 = SquareOrZero(t2);
    const long double t6 = SquareOrZero(t2) * t2;
    const long double nu3 = SquareOrZero(nu) * nu;
    const long double nu5 = SquareOrZero(nu) * nu3;
    const long double nu7 = SquareOrZero(nu3) * nu;

    // Series coefficients, each later multiplied by the power of d that cancels its lengths: VII
    // divides by rho × nu and goes with d squared. X to XIIA also divide by the cosine and grow
    // towards the poles.
    const long double termVII = t / (2.0L * rho * nu);
    const long double termVIII = t / (24.0L * rho * nu3) * (5.0L + 3.0L * t2 + eta2 - 9.0L * t2 * eta2);
    const long double termIX = t / (720.0L * rho * nu5) * (61.0L + 90.0L * t2 + 45.0L * t4);
    const long double termX = 1.0L / (cosPhi * nu);
    const long double termXI = 1.0L / (6.0L * cosPhi * nu3) * (nu / rho + 2.0L * t2);
    const long double termXII = 1.0L / (120.0L * cosPhi * nu5) * (5.0L + 28.0L * t2 + 24.0L * t4);
    const long double termXIIA =
        1.0L / (5040.0L * cosPhi * nu7) * (61.0L + 662.0L * t2 + 1320.0L * t4 + 720.0L * t6);

    const long double d = easting - falseEasting;
    const long double d2 = SquareOrZero(d);
    // Latitude takes only even powers of d and longitude only odd ones, so points equally far east
    // and west of the central meridian get the same latitude and opposite longitude differences.
    latitude = footpoint - termVII * d2 + termVIII * SquareOrZero(d2) - termIX * SquareOrZero(d2) * d2;
    const long double d3 = SquareOrZero(d) * d;
    longitude = originLongitude + termX * d - termXI * d3 + termXII * SquareOrZero(d) * d3 -
                termXIIA * SquareOrZero(d3) * d;
}

// ---- UTM

void UtmScale(TDatumRec& record) {
    // Changes the record in place, so the callers here pass a copy; a second call would scale
    // again. e2 and n are worked out anew from the rounded axes to agree with them.
    record.a = static_cast<double>(record.a * kUtmScaleFactor);
    record.b = static_cast<double>(record.b * kUtmScaleFactor);
    const long double a = record.a, b = record.b;
    record.e2 = static_cast<double>((SquareOrZero(a) - SquareOrZero(b)) / SquareOrZero(a));
    record.n = static_cast<double>((a - b) / (a + b));
}

void UtmForward(int zone, const TDatumRec& record, long double longitude, long double latitude,
                long double& easting, long double& northing) {
    // A negative zone means find it from the longitude: -2° gives 178 / 6 = 29.67, cut to 29, plus
    // 1 is zone 30. The caller is not told the zone, yet UtmInverse needs the actual number.
    if (zone < 0)
        zone = TruncatedIndex((longitude * 180.0L / kPi + 180.0L) / 6.0L, -1000000, 1000000) + 1;
    TDatumRec scaled = record;
    UtmScale(scaled);
    // For zone 30 and -2° this is -2 + 180 - 174 - 3 = 1°. The rounded widths put the central
    // meridian about 3.5e-9 radians, some 2 cm on the equator, west of the exact -3°; UtmInverse
    // uses the same ones, so this cancels in a round trip.
    const long double fromCentralMeridian = longitude + kPi - (zone - 1) * kUtmZoneWidth - kUtmHalfZone;
    TransverseMercatorForward(scaled, fromCentralMeridian, latitude, 0, 0, kUtmFalseEasting, 0, easting,
                              northing);
    // Goes by the flag alone, not by the sign of the latitude. With it set, a point 1000 m south
    // of the equator gets 9999000.
    if (UtmSouthern)
        northing += kUtmSouthernNorthing;
}

void UtmInverse(int zone, const TDatumRec& record, long double easting, long double northing,
                long double& longitude, long double& latitude) {
    TDatumRec scaled = record;
    UtmScale(scaled);
    if (UtmSouthern)
        northing -= kUtmSouthernNorthing;
    long double fromCentralMeridian = 0;
    TransverseMercatorInverse(scaled, easting, northing, 0, 0, 0, kUtmFalseEasting, fromCentralMeridian,
                              latitude);
    // The wrap is for points beyond the date line: in zone 1 a point 4° west of the central
    // meridian comes to -181° and turns into 179°.
    longitude = WithinHalfTurn(fromCentralMeridian - kPi + kUtmHalfZone + (zone - 1) * kUtmZoneWidth);
}

// ---- British National Grid

void NationalGridShiftAt(int eastIndex, int northIndex, long double& eastShift, long double& northShift) {
    // Indexes past the table are held at its edge, so the caller may ask for i + 1 and j + 1
    // without a test.
    eastIndex = std::clamp(eastIndex, 0, kShiftColumns - 1);
    northIndex = std::clamp(northIndex, 0, kShiftRows - 1);
    eastShift = kNationalGridShifts[northIndex][eastIndex][0];
    northShift = kNationalGridShifts[northIndex][eastIndex][1];
}

// The forward adds the shift found at the unshifted point, while the inverse subtracts the one
// found at the shifted point. Neighbouring nodes differ by at most 17 m over 350 km, so inside the
// table a round trip closes to a few millimetres.
void NationalGridShift(long double& easting, long double& northing, bool add) {
    // Beyond a cell past either end of the table every node is clamped to the same one anyway.
    const int i = TruncatedIndex(easting / kShiftCell, -2, kShiftColumns + 1);
    const int j = TruncatedIndex(northing / kShiftCell, -2, kShiftRows + 1);
    const long double fx = (easting - kShiftCell * i) / kShiftCell;
    const long double fy = (northing - kShiftCell * j) / kShiftCell;
    long double southWest[2], southEast[2], northEast[2], northWest[2];
    NationalGridShiftAt(i, j, southWest[0], southWest[1]);
    NationalGridShiftAt(i + 1, j, southEast[0], southEast[1]);
    NationalGridShiftAt(i + 1, j + 1, northEast[0], northEast[1]);
    NationalGridShiftAt(i, j + 1, northWest[0], northWest[1]);
    // Bilinear interpolation written from the south-west node with differences, so that where
    // the clamped nodes are equal the shift is exactly theirs.
    long double shift[2];
    for (int axis = 0; axis < 2; ++axis) {
        // Midway in a cell, at 525000, 175000, i = 1, j = 0 and fx = fy = 0.5, so the east shift
        // is 96 + 3 + 0 + 0.75 = 99.75 and the north shift -80 - 1 + 2.5 - 0.25 = -78.75.
        shift[axis] = southWest[axis] + fx * (southEast[axis] - southWest[axis]) +
                      fy * (northWest[axis] - southWest[axis]) +
                      fx * fy * (northEast[axis] - southEast[axis] - northWest[axis] + southWest[axis]);
    }
    const long double eastShift = shift[0], northShift = shift[1];
    const long double sign = add ? 1.0L : -1.0L;
    easting += sign * eastShift;
    northing += sign * northShift;
}

void NationalGridForward(long double longitude, long double latitude, long double& easting,
                         long double& northing) {
    static const TDatumRec ellipsoid = NationalGridEllipsoid();
    TransverseMercatorForward(ellipsoid, longitude, latitude, kNationalGridOriginLatitude,
                              kNationalGridOriginLongitude, kNationalGridFalseEasting,
                              kNationalGridFalseNorthing, easting, northing);
    // The shift is looked up by grid position, so the projection has to come first; the inverse
    // takes it off before projecting back.
    NationalGridShift(easting, northing, true);
}

void NationalGridInverse(long double easting, long double northing, long double& longitude,
                         long double& latitude) {
    static const TDatumRec ellipsoid = NationalGridEllipsoid();
    NationalGridShift(easting, northing, false);
    TransverseMercatorInverse(ellipsoid, easting, northing, kNationalGridOriginLatitude,
                              kNationalGridOriginLongitude, kNationalGridFalseNorthing,
                              kNationalGridFalseEasting, longitude, latitude);
}

// ---- Irish grid

void IrishGridForward(long double longitude, long double latitude, long double& easting,
                      long double& northing) {
    static const TDatumRec ellipsoid = IrishGridEllipsoid();
    TransverseMercatorForward(ellipsoid, longitude, latitude, kIrishGridOriginLatitude,
                              kIrishGridOriginLongitude, kIrishGridFalseEasting, kIrishGridFalseNorthing,
                              easting, northing);
}

void IrishGridInverse(long double easting, long double northing, long double& longitude,
                      long double& latitude) {
    static const TDatumRec ellipsoid = IrishGridEllipsoid();
    TransverseMercatorInverse(ellipsoid, easting, northing, kIrishGridOriginLatitude,
                              kIrishGridOriginLongitude, kIrishGridFalseNorthing, kIrishGridFalseEasting,
                              longitude, latitude);
    longitude = WithinHalfTurn(longitude);
}

// ---- Mercator

void MercatorForward(const TDatumRec& record, double longitude, double latitude, double& x, double& y) {
    const double a = record.a;
    x = a * longitude;
    const double s = std::sin(latitude);
    const double e = static_cast<double>(RootOrZero(record.e2));
    // Grows without bound towards the poles, where s reaches 1 or -1, so latitudes must stay short
    // of them. There is no false origin, and x counts from longitude 0.
    y = a / 2.0 * std::log(((1.0 + s) / (1.0 - s)) * std::exp(e * std::log((1.0 - e * s) / (1.0 + e * s))));
}

void MercatorInverse(const TDatumRec& record, double x, double y, double& longitude, double& latitude) {
    constexpr double pi = std::numbers::pi;
    const double a = record.a;
    longitude = x / a;
    const double e = static_cast<double>(RootOrZero(record.e2));
    // Gives the latitude on a sphere as the first guess. Each round of the loop then shrinks the
    // error to about e2 of itself, some 0.0067 for Earth, so six rounds reach the limits of a
    // double without a convergence test.
    const double t = std::exp(-y / a);
    latitude = pi / 2.0 - 2.0 * std::atan(t);
    for (int i = 0; i < kMercatorIterations; ++i) {
        const double es = e * std::sin(latitude);
        latitude = pi / 2.0 - 2.0 * std::atan(t * std::exp(e / 2.0 * std::log((1.0 - es) / (1.0 + es))));
    }
}

// ---- Lambert conformal conic

void LambertConicForward(const TDatumRec& record, long double longitude, long double latitude,
                         long double originLongitude, long double originLatitude, long double southParallel,
                         long double northParallel, long double falseEasting, long double falseNorthing,
                         long double& easting, long double& northing) {
    // Both conics take the origin longitude before the origin latitude, the reverse of the
    // transverse Mercator pair. The polar angle is the longitude difference times nc.
    const LambertCone cone = LambertConeOf(record, originLatitude, southParallel, northParallel);
    const long double rho = record.a * cone.f * std::pow(LambertT(cone.e, latitude), cone.nc);
    ConicGrid(cone.rho0, rho, cone.nc * (longitude - originLongitude), falseEasting, falseNorthing, easting,
              northing);
}

void LambertConicInverse(const TDatumRec& record, long double easting, long double northing,
                         long double originLongitude, long double originLatitude, long double southParallel,
                         long double northParallel, long double falseEasting, long double falseNorthing,
                         long double& longitude, long double& latitude) {
    const LambertCone cone = LambertConeOf(record, originLatitude, southParallel, northParallel);
    long double rho = 0, theta = 0;
    ConicPolar(cone.nc, cone.rho0, easting - falseEasting, northing - falseNorthing, rho, theta);
    // Inverts rho = a × f × t^nc through logarithms. rho and cone.f share the sign of nc, so the
    // quotient is not negative; at the apex rho is 0, which for a northern cone gives t = 0 and
    // latitude 90°.
    const long double t = std::exp(std::log(rho / (record.a * cone.f)) / cone.nc);
    long double phi = kPi / 2.0L - 2.0L * std::atan(t);
    for (int i = 0; i < kConicIterations; ++i)
        phi = kPi / 2.0L - 2.0L * std::atan(t * std::exp(cone.e / 2.0L * EccentricLog(cone.e, phi)));
    latitude = phi;
    longitude = theta / cone.nc + originLongitude;
}

// ---- Albers equal-area conic

void AlbersQM(const TDatumRec& record, long double latitude, long double& q, long double& m) {
    // q is the ellipsoid's counterpart of 2 sin(latitude) and measures the area from the equator,
    // which is what makes the projection equal-area. Its second term divides by 2e, so the record
    // needs an e2 above 0.
    const long double e2 = record.e2;
    const long double e = RootOrZero(e2);
    const long double sinPhi = std::sin(latitude);
    const long double oneMinusE2Sin2 = 1.0L - e2 * SquareOrZero(sinPhi);
    q = (1.0L - e2) * (sinPhi / oneMinusE2Sin2 - 1.0L / (2.0L * e) * EccentricLog(e, latitude));
    m = std::cos(latitude) / RootOrZero(oneMinusE2Sin2);
}

void AlbersForward(const TDatumRec& record, long double longitude, long double latitude,
                   long double originLongitude, long double originLatitude, long double southParallel,
                   long double northParallel, long double falseEasting, long double falseNorthing,
                   long double& easting, long double& northing) {
    const AlbersCone cone = AlbersConeOf(record, originLatitude, southParallel, northParallel);
    long double q = 0, m = 0;
    AlbersQM(record, latitude, q, m);
    const long double rho = record.a * RootOrZero(cone.c - cone.nc * q) / cone.nc;
    ConicGrid(cone.rho0, rho, cone.nc * (longitude - originLongitude), falseEasting, falseNorthing, easting,
              northing);
}

void AlbersInverse(const TDatumRec& record, long double easting, long double northing,
                   long double originLongitude, long double originLatitude, long double southParallel,
                   long double northParallel, long double falseEasting, long double falseNorthing,
                   long double& longitude, long double& latitude) {
    const AlbersCone cone = AlbersConeOf(record, originLatitude, southParallel, northParallel);
    const long double e2 = record.e2;
    long double rho = 0, theta = 0;
    ConicPolar(cone.nc, cone.rho0, easting - falseEasting, northing - falseNorthing, rho, theta);
    // Inverts rho = a × root(c - nc × q) / nc. Squaring drops the sign of rho here, but theta
    // depends on it.
    const long double q = (cone.c - SquareOrZero(rho * cone.nc / record.a)) / cone.nc;
    longitude = theta / cone.nc + originLongitude;
    // On a sphere q is 2 sin(phi), so this is a close first guess. A q beyond 2 either way has no
    // arcsine and gives NaN.
    long double phi = std::asin(q / 2.0L);
    for (int i = 0; i < kConicIterations; ++i) {
        const long double sinPhi = std::sin(phi);
        const long double oneMinusE2Sin2 = 1.0L - e2 * SquareOrZero(sinPhi);
        // Newton's step: the bracket is the misfit in q divided by 1 - e2, and the factor in front
        // is the reciprocal of its slope at phi. The number of rounds is fixed, with no test for
        // convergence.
        phi +=
            SquareOrZero(oneMinusE2Sin2) / (2.0L * std::cos(phi)) *
            (q / (1.0L - e2) - sinPhi / oneMinusE2Sin2 + 1.0L / (2.0L * cone.e) * EccentricLog(cone.e, phi));
    }
    latitude = phi;
}
