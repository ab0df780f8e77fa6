// SPDX-License-Identifier: GPL-3.0-or-later
#include "surface/eGeom.h"

#include "platform/ExtendedTrig.h"

#include <cmath>
#include <numbers>

// Computes angles in long double, with arc cosine and arc sine both reduced to the two-argument
// arctangent, and gives the geometry records their starting state. Replacing either line of a
// crossing through its setter clears the result state, so that a result does not outlive the pair
// of lines it belongs to. The shared records are one static instance, built on the first call.
long double eArcTan2(long double y, long double x) {
    return std::atan2(y, x);
}

long double eArcTan2Safe(long double y, long double x) {
    if (x == 0)
        return y >= 0 ? std::numbers::pi_v<long double> / 2 : -std::numbers::pi_v<long double> / 2;
    return eArcTan2(y, x);
}

// The root is not negative, so the angle lies in 0 to π: x = -1 gives the arctangent of (0, -1),
// which is π.
long double eArcCos(long double x) {
    return eArcTan2(std::sqrt(1 - x * x), x);
}

long double eArcSin(long double x) {
    return eArcTan2(x, std::sqrt(1 - x * x));
}

long double eTan(long double angle) {
    return std::tan(angle);
}

void eSinCos(long double angle, long double& sine, long double& cosine) {
    SinCosExtended(angle, sine, cosine);
}

namespace eGeom {

Tcross::Tcross()
    : FirstLine(std::make_unique<Tline>()), SecondLine(std::make_unique<Tline>()),
      PointAndLine(std::make_unique<TpointAndLine>()) {}

void Tcross::ClearResult() {
    Found = false;
    FlagA = 0;
    FlagB = 0;
    ResultIndex = -1;
}

void Tcross::SetFirstLine(std::unique_ptr<Tline> line) {
    FirstLine = std::move(line);
    ClearResult();
}

void Tcross::SetSecondLine(std::unique_ptr<Tline> line) {
    SecondLine = std::move(line);
    ClearResult();
}

void TpolyLine::Reset() {
    Count = 0;
    Flag = 0;
    XMin = YMin = 9.9e32L;
    XMax = YMax = -9.9e32L;
}

TpointAndPolyline::TpointAndPolyline()
    : Line(std::make_unique<Tline>()), PointAndLine(std::make_unique<TpointAndLine>()) {
    PointAndLine->Flag = 1;
}

Tpolygon::Tpolygon() : PointAndPolyline(std::make_unique<TpointAndPolyline>()) {}

TsharedRecords& SharedRecords() {
    static TsharedRecords records;
    return records;
}

} // namespace eGeom
