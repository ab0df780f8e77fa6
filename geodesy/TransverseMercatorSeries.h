// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/bbase_drawing.h"
#include "platform/ExtendedTrig.h"

#include <cmath>
#include <numbers>

// The meridian arc and the forward transverse Mercator series (to the fifth power in the
// longitude difference), shared by the converter's formulas (ngProjection.h) and the
// latitude/longitude record of the newer units (ac_LL.h).
//
// Angles are radians and lengths metres. The ellipsoid is any record with the fields a, b, e2
// and n, a and b already scaled by the central scale factor. `Arithmetic` gives the number type
// and how squares, roots and sines are taken: the converter keeps its guarded squares and roots
// in extended precision, because stored coordinates were computed with them; the newer units
// work in 64-bit doubles with plain squares and roots.
namespace tmseries {

// `SquareOrZero` and `RootOrZero` in extended precision, with the x87 sine.
struct GuardedExtended {
    using Real = long double;
    static Real Square(Real x) { return SquareOrZero(x); }
    static Real Root(Real x) { return RootOrZero(x); }
    static void SinCos(Real angle, Real& sine, Real& cosine) { SinCosExtended(angle, sine, cosine); }
};

// Plain squares and square roots in 64-bit doubles.
struct PlainDouble {
    using Real = double;
    static Real Square(Real x) { return x * x; }
    static Real Root(Real x) { return std::sqrt(x); }
    static void SinCos(Real angle, Real& sine, Real& cosine) {
        sine = std::sin(angle);
        cosine = std::cos(angle);
    }
};

// The radii of curvature at a latitude given by its sine.
template <typename Real> struct Curvature {
    Real primeVertical; // ν
    Real meridian;      // ρ
    Real eta2;          // η² = ν / ρ - 1
};

template <typename Arithmetic, typename Record>
Curvature<typename Arithmetic::Real> CurvatureAt(const Record& record,
                                                 typename Arithmetic::Real sinLatitude) {
    using Real = typename Arithmetic::Real;
    const Real a = record.a, e2 = record.e2;
    const Real sin2 = Arithmetic::Square(sinLatitude);
    Curvature<Real> radii;
    radii.primeVertical = a / Arithmetic::Root(Real(1) - e2 * sin2);
    radii.meridian = (Real(1) - e2) * radii.primeVertical / (Real(1) - e2 * sin2);
    radii.eta2 = radii.primeVertical / radii.meridian - Real(1);
    return radii;
}

// Meridian distance from latitude phi0 to phi on the record's ellipsoid.
template <typename Arithmetic, typename Record>
typename Arithmetic::Real MeridianArc(const Record& record, typename Arithmetic::Real phi0,
                                      typename Arithmetic::Real phi) {
    using Real = typename Arithmetic::Real;
    const Real n = record.n;
    const Real n2 = Arithmetic::Square(n);
    const Real n3 = n2 * n;
    const Real d = phi - phi0;
    const Real s = phi + phi0;
    // The double and triple angles from the single ones: sines and cosines are the costly part
    // of every grid conversion.
    Real sinD = 0, cosD = 0, sinS = 0, cosS = 0;
    Arithmetic::SinCos(d, sinD, cosD);
    Arithmetic::SinCos(s, sinS, cosS);
    const Real sin2D = Real(2) * sinD * cosD, cos2S = Real(2) * cosS * cosS - Real(1);
    const Real sin3D = sinD * (Real(3) - Real(4) * sinD * sinD),
               cos3S = cosS * (Real(4) * cosS * cosS - Real(3));
    return Real(record.b) *
           ((Real(1) + n + Real(5) / Real(4) * (n2 + n3)) * d -
            (Real(3) * n + Real(3) * n2 + Real(21) / Real(8) * n3) * sinD * cosS +
            Real(15) / Real(8) * (n2 + n3) * sin2D * cos2S - Real(35) / Real(24) * n3 * sin3D * cos3S);
}

// Longitudes more than 45° from the central meridian are pulled to 45° before projecting.
template <typename Arithmetic, typename Record>
void TransverseMercatorForward(const Record& record, typename Arithmetic::Real longitude,
                               typename Arithmetic::Real latitude, typename Arithmetic::Real originLatitude,
                               typename Arithmetic::Real originLongitude,
                               typename Arithmetic::Real falseEasting,
                               typename Arithmetic::Real falseNorthing, typename Arithmetic::Real& easting,
                               typename Arithmetic::Real& northing) {
    using Real = typename Arithmetic::Real;
    const Real reach = std::numbers::pi_v<Real> / Real(4);
    if (longitude - originLongitude > reach)
        longitude = originLongitude + reach;
    if (originLongitude - longitude > reach)
        longitude = originLongitude - reach;

    Real sinPhi = 0, cosPhi = 0;
    Arithmetic::SinCos(latitude, sinPhi, cosPhi);
    const Curvature<Real> radii = CurvatureAt<Arithmetic>(record, sinPhi);
    const Real nu = radii.primeVertical, rho = radii.meridian, eta2 = radii.eta2;
    const Real arc = MeridianArc<Arithmetic>(record, originLatitude, latitude);
    const Real cos3 = Arithmetic::Square(cosPhi) * cosPhi;
    const Real cos5 = Arithmetic::Square(cosPhi) * cos3;
    const Real tan2 = Arithmetic::Square(sinPhi / cosPhi);
    const Real tan4 = Arithmetic::Square(tan2);

    const Real termI = arc + falseNorthing;
    const Real termII = nu / Real(2) * sinPhi * cosPhi;
    const Real termIII = nu / Real(24) * sinPhi * cos3 * (Real(5) - tan2 + Real(9) * eta2);
    const Real termIIIA = nu / Real(720) * sinPhi * cos5 * (Real(61) - Real(58) * tan2 + tan4);
    const Real termIV = nu * cosPhi;
    const Real termV = nu / Real(6) * cos3 * (nu / rho - tan2);
    const Real termVI =
        nu / Real(120) * cos5 * (Real(5) - Real(18) * tan2 + tan4 + Real(14) * eta2 - Real(58) * tan2 * eta2);

    const Real d = longitude - originLongitude;
    const Real d2 = Arithmetic::Square(d);
    northing =
        termI + termII * d2 + termIII * Arithmetic::Square(d2) + termIIIA * Arithmetic::Square(d2) * d2;
    const Real d3 = Arithmetic::Square(d) * d;
    easting = falseEasting + termIV * d + termV * d3 + termVI * Arithmetic::Square(d) * d3;
}

} // namespace tmseries
