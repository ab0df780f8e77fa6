// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/nLight.h"

#include "surface/bSlope.h"
#include "surface/nSurface.h"

#include <algorithm>
#include <cmath>
#include <numbers>

// Works out slope, aspect, angles to the light and cast shadow at ground points of a surface, and
// fills grids with these values. `SlopeAt` does the sampling: it reads three heights, returns the
// gradient and leaves the aspect in `KeptAspect`. The aspect and angle methods call it first and
// read that shared variable straight afterwards, so another slope computation in between would
// hand them the aspect of a different point. `InShadow` needs only heights and the stored
// direction of the light.
double KeptAspect = 0;

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kMetresPerDegree = 111000;
constexpr double kDegreesToRadians = kPi / 180;

bool IsWholeWorld(const Tsurface& surface) {
    return surface.XMin() == -180 && surface.XMax() == 180 && surface.YMin() == -90 && surface.YMax() == 90;
}

double CellSizeOf(const Tsurface& surface) {
    if (surface.Kind() == Tsurface::kGrid)
        return surface.CellWidth();
    return std::max(surface.XMax() - surface.XMin(), surface.YMax() - surface.YMin()) / 100;
}

} // namespace

double WithinHalfTurn(double angle) {
    // `std::remainder` of an infinity is NaN, so infinite and NaN angles become 0 first.
    if (!std::isfinite(angle))
        return 0;
    // The remainder is taken from the nearest whole turn, so 3π/2 becomes -π/2.
    angle = std::remainder(angle, 2 * kPi);
    return angle;
}

Tlight::Tlight() {
    SetDirection(225, 45);
}

void Tlight::SetDirection(double bearingDegrees, double elevationDegrees) {
    m_bearing = bearingDegrees * kDegreesToRadians;
    m_elevation = elevationDegrees * kDegreesToRadians;
    m_sinBearing = std::sin(static_cast<long double>(m_bearing));
    m_cosBearing = std::cos(static_cast<long double>(m_bearing));
    m_sinElevation = std::sin(static_cast<long double>(m_elevation));
    m_cosElevation = std::cos(static_cast<long double>(m_elevation));
    m_tanElevation = std::tan(static_cast<long double>(m_elevation));
    // These three make a unit vector, which the chord formula in `IllumAngle` depends on. Bearing
    // 225 and elevation 45 give about (-0.5, -0.5, 0.707).
    m_lightX = static_cast<double>(m_sinBearing * m_cosElevation);
    m_lightY = static_cast<double>(m_cosBearing * m_cosElevation);
    m_lightZ = static_cast<double>(m_sinElevation);
}

double Tlight::SlopeAt(Tsurface& surface, double x, double y) {
    // A tenth of a cell; a network steps a tenth of a hundredth of its larger side.
    const double step = CellSizeOf(surface) / 10;
    const double nullValue = surface.NullValue();
    const double h0 = surface.HeightAt(x, y);
    const double h1 = surface.HeightAt(x + step, y);
    const double h2 = surface.HeightAt(x, y + step);
    // The negated comparison also catches a NaN step. The kept aspect is cleared too, or callers
    // would read the one left by an earlier point.
    if (!(step > 0) || h0 == nullValue || h1 == nullValue || h2 == nullValue) {
        KeptAspect = 0;
        return 0;
    }
    double xStep = step;
    double yStep = step;
    if (IsWholeWorld(surface)) {
        // Heights are metres and steps degrees: both steps become metres, the east-west one
        // along the parallel of the point.
        yStep = step * kMetresPerDegree;
        xStep = yStep * std::cos(std::clamp(y, -90.0, 90.0) * kDegreesToRadians);
        // At a pole the cosine is practically 0, and this keeps a vanishing east-west step out of
        // `SlopeAndAspect`.
        if (!(xStep > 1e-9)) {
            KeptAspect = 0;
            return 0;
        }
    }
    const double gradient = SlopeAndAspect(xStep, yStep, h1 - h0, h2 - h0);
    KeptAspect = SlopeAspect;
    return gradient;
}

double Tlight::AspectAt(Tsurface& surface, double x, double y) {
    SlopeAt(surface, x, y);
    return KeptAspect;
}

double Tlight::AspectChange(Tsurface& surface, double x, double y) {
    const double aspect = AspectAt(surface, x, y);
    const double across = aspect + kPi / 2;
    const double distance = CellSizeOf(surface) / 2;
    // Asking for the neighbour overwrites `KeptAspect`, which is why the first aspect is held in a
    // local. After the call the variable holds the neighbour's aspect.
    const double beside = AspectAt(surface, x + distance * std::sin(across), y + distance * std::cos(across));
    // Aspects of 350 and 10 degrees differ by 340 as plain numbers, but by -20 once wrapped.
    return WithinHalfTurn(aspect - beside);
}

double Tlight::IllumAngle(Tsurface& surface, double x, double y) {
    const double slope = SlopeAt(surface, x, y);
    // The aspect points uphill; half a turn further is downhill, the way the outward normal leans.
    const double facing = KeptAspect + kPi;
    const double normal[3] = {std::sin(slope) * std::sin(facing), std::sin(slope) * std::cos(facing),
                              std::cos(slope)};
    const double light[3] = {m_lightX, m_lightY, m_lightZ};
    // The squared chord is 2 - 2cos of the angle: perpendicular vectors give 2, hence cosine 0 and
    // angle π/2.
    double squares = 0;
    for (int i = 0; i < 3; ++i) {
        const double difference = normal[i] - light[i];
        // Tiny differences are dropped, so a normal that all but matches the light gives exactly
        // 0.
        if (std::fabs(difference) >= 1e-4)
            squares += difference * difference;
    }
    // The chord between two unit vectors gives the angle between them; rounding may take the
    // cosine a hair beyond -1 or 1.
    const double cosine = std::clamp((2 - squares) / 2, -1.0, 1.0);
    return std::fabs(WithinHalfTurn(std::acos(cosine)));
}

double Tlight::AspectToLight(Tsurface& surface, double x, double y) {
    const double aspect = AspectAt(surface, x, y);
    return std::fabs(WithinHalfTurn(aspect + m_bearing - kPi));
}

bool Tlight::InShadow(Tsurface& surface, double x, double y) {
    if (!surface.Contains(x, y) || m_tanElevation >= 3)
        return false;
    const double height = surface.HeightAt(x, y);
    const double tangent = static_cast<double>(m_tanElevation);
    const double cell = CellSizeOf(surface);
    // How far to walk: once the line to the light has climbed past the surface's highest value,
    // nothing can block it. A highest value of 500, a height of 300 and a tangent of 0.5 give 400.
    double distance;
    // For a light this low the division would give huge or negative distances.
    if (tangent < 0.01)
        distance = std::max(surface.XMax() - surface.XMin(), surface.YMax() - surface.YMin());
    else
        distance = (surface.ZMax() - height) / tangent;
    if (!(distance > 0) || !(cell > 0))
        return false;
    // Capped so that a damaged extent or a tiny cell cannot make the walk endless.
    const double steps = std::min(std::trunc(distance / cell), 1e6);
    const int count = static_cast<int>(steps);
    // Towards the light: along the light's bearing, east by its sine and north by its cosine.
    const double eastward = static_cast<double>(m_sinBearing);
    const double northward = static_cast<double>(m_cosBearing);
    // There is one step more than whole cells fit, so a step is no longer than a cell unless the
    // cap applied: distance 205 and cell 10 give 21 steps of about 9.76. Starting at 1 leaves out
    // the point itself.
    for (int i = 1; i <= count + 1; ++i) {
        const double along = distance * i / (count + 1);
        const double px = x + along * eastward;
        const double py = y + along * northward;
        if (!surface.Contains(px, py))
            break;
        if (surface.HeightAt(px, py) > height + tangent * along)
            return true;
    }
    return false;
}

bool Tlight::MakeDerivedSurface(Tsurface& surface, const std::string& targetFile, int kind) {
    if (surface.Kind() != Tsurface::kGrid)
        return false;
    Tsurface derived;
    if (!derived.CreateGrid(targetFile, surface.Columns(), surface.XMin(), surface.YMin(), surface.CellWidth(),
                            surface.CellHeight(), surface.Rows(), -999))
        return false;
    for (int32_t row = 0; row < surface.Rows(); ++row) {
        for (int32_t column = 0; column < surface.Columns(); ++column) {
            const double x = surface.XMin() + column * surface.CellWidth();
            const double y = surface.YMin() + row * surface.CellHeight();
            double value = 0;
            switch (kind) {
            case 0:
                value = AspectToLight(surface, x, y) * 1000;
                break;
            case 1:
                value = IllumAngle(surface, x, y) * 1000;
                break;
            case 2:
                value = SlopeAt(surface, x, y) * 1000;
                break;
            case 3:
                value = AspectChange(surface, x, y) * 1000;
                break;
            case 21:
                // The arctangent turns rise over run into an angle, so a gradient of 1 gives 45.
                value = std::atan(SlopeAt(surface, x, y)) * 57.2957795130823;
                break;
            default:
                break;
            }
            derived.SetCellValue(column, row, value);
        }
    }
    return derived.Close();
}
