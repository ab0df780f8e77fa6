// SPDX-License-Identifier: GPL-3.0-or-later
// The colour steps of the renderer that give the view its light: sun shading, the bump pattern,
// water and colour noise.
#include "base/PseudoRandom.h"
#include "base/nUtils.h"
#include "platform/Canvas.h"
#include "view3d/nsBuf3D.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Turns sun direction, surface slope and eye position into pixel colours, using settings kept as
// public fields of Tbuf3D. A normal, given or built from slope and aspect, becomes an angle to
// sunVector; ShadowPercent maps that angle to a share of shadowColour, and ShadeForSun blends it
// in. Water takes its own path: waves, sun glint, a reflection search through the depth buffer,
// then noise. Water and noise draw from the shared random generator, so adding, dropping or
// reordering a draw changes the pixels drawn afterwards.
constexpr double kPi = std::numbers::pi;
constexpr double kGlintWidth = 0.07;
constexpr double kReflectionStep = 30;
// With 30 m per step the reflection search reaches at most 29,970 m beyond the water point.
constexpr int kReflectionSteps = 999;
constexpr TColorRef kWhite = platform::RgbColour(255, 255, 255);
constexpr TColorRef kWaveColour = platform::RgbColour(160, 160, 180);

// v minus its integer part towards zero: keeps the sign of v.
double Frac(double value) {
    return value - std::trunc(value);
}

// 0 for a divisor of 0, so that a pattern whose size is 0 has no effect.
double FracOf(double value, double divisor) {
    return divisor == 0 ? 0 : Frac(value / divisor);
}

} // namespace

// Uses the squared chord q between two unit vectors: cosine = (2 - q) / 2. Perpendicular vectors
// give q = 2 and pi/2, opposite ones q = 4 and pi. Both vectors must have length 1.
double Tbuf3D::SunAngleOfNormal(double nx, double ny, double nz) const {
    double q = 0;
    const double w[3] = {nx, ny, nz};
    for (int i = 0; i < 3; ++i) {
        const double difference = w[i] - sunVector[i];
        // Differences below 1e-4 are dropped, so a normal almost on the sun vector gives exactly
        // 0.
        if (std::fabs(difference) >= 1e-4)
            q += difference * difference;
    }
    const double cosine = (2 - q) / 2;
    if (cosine >= 1)
        return 0;
    if (cosine <= -1)
        return kPi;
    return std::fabs(std::remainder(std::acos(cosine), 2 * kPi));
}

// Adding pi makes the normal lean away from the aspect: slope 45 degrees with aspect 0 (north)
// gives about (0, -0.71, 0.71), leaning south.
double Tbuf3D::SunAngleOfSlope(double slope, double aspect) const {
    return SunAngleOfNormal(std::sin(slope) * std::sin(aspect + kPi),
                            std::sin(slope) * std::cos(aspect + kPi), std::cos(slope));
}

double Tbuf3D::SlopeOfNormal(double nx, double ny, double nz) {
    if (nx == 0 && ny == 0)
        return 0;
    return std::atan2(std::sqrt(nx * nx + ny * ny), nz);
}

// Rises linearly from 0 at c - s to 80% of m at c + s, then to m at pi. With c = 1.5, s = 0.5 and
// m = 85, an angle of 1.5 gives 34 and 2.0 gives 68.
double Tbuf3D::ShadowPercent(double angle) const {
    const double c = shadowCusp, s = shadowSharpness, m = shadowMaxPercent;
    if (angle > c + s) {
        const double span = kPi - (c + s);
        return span > 0 ? (0.8 + 0.2 * (angle - (c + s)) / span) * m : m;
    }
    if (angle < c - s)
        return 0;
    // A sharpness of 0 makes the curve a step at the cusp: no shadow up to it.
    if (s == 0)
        return 0;
    return (angle - c + s) / (2 * s) * m * 0.8;
}

// Sums two cosines of up to pi/15 each, so the sun angle shifts by at most 24 degrees. Odd rows
// are moved half a period to stagger the bumps.
double Tbuf3D::BumpAngle(double x, double y) const {
    if (bumpPeriod == 0)
        return 0;
    const double period = bumpPeriod;
    // Compared with 0, not 1, because the remainder of a negative odd row is -1.
    const bool oddRow = static_cast<long long>(std::nearbyint(y / period)) % 2 != 0;
    const double shifted = oddRow ? x + period / 2 : x;
    return std::cos(Frac(y / period) * kPi) * kPi / 15 + std::cos(Frac(shifted / period) * kPi) * kPi / 15;
}

double Tbuf3D::ShadePercent(double slope, double aspect) const {
    switch (shadowChoice) {
    case 1:
        return maxslope == 0 ? 0 : std::fabs(slope * 180 / kPi * 100 / maxslope);
    case 2:
    case 3:
        // Objects have no per-pixel normal: the sun on their slope serves both sun choices.
        return ShadowPercent(SunAngleOfSlope(slope, aspect));
    default:
        return 0;
    }
}

// Choice 2 treats a face with facetSlope 0 as level ground, whereas choice 3 uses pixelNormal
// there too. The bump is added to the angle, leaving pixelNormal unchanged.
TColorRef Tbuf3D::ShadeForSun(TColorRef colour, const Face3DRec& face, double x, double y) {
    switch (shadowChoice) {
    case 1: {
        if (maxslope == 0)
            return colour;
        const double slope = SlopeOfNormal(pixelNormal[0], pixelNormal[1], pixelNormal[2]);
        return BlendColours(colour, shadowColour, std::fabs(slope * 180 / kPi * 100 / maxslope));
    }
    case 2:
    case 3: {
        const bool flat = shadowChoice == 2 && face.facetSlope == 0;
        const double angle = flat ? SunAngleOfNormal(0, 0, 1)
                                  : SunAngleOfNormal(pixelNormal[0], pixelNormal[1], pixelNormal[2]);
        return BlendColours(colour, shadowColour, ShadowPercent(angle + BumpAngle(x, y)));
    }
    default:
        return colour;
    }
}

TColorRef Tbuf3D::WaterColour(int column, int row, int reflectivity, double eyeDistance, double x, double y,
                              double z) {
    (void)column;
    (void)row;
    const TColorRef base = BlendColours(kWhite, skyColour, 90);
    const Tpersp::Point& eye = m_projection.viewer;
    const double eyeX = static_cast<double>(eye.x), eyeY = static_cast<double>(eye.y);
    const double eyeZ = static_cast<double>(eye.z);
    if (!(eyeZ > z))
        return base;
    const double h = std::min(eyeZ - z, 20.0);
    const double d = eyeDistance;
    TColorRef colour = kWhite;
    if (h >= 10) {
        // Each draw has its own statement because C++ does not fix the order of operands within an
        // expression.
        const double r1 = RandomReal();
        // A zigzag between 30 and 0 along the distance: with h = 12 and r1 = 0.5 the period is 10,
        // so d = 24 gives |0.4 * 60 - 30| = 6.
        const double w1 = std::fabs(FracOf(d, (r1 + 2) * h / 3) * 60 - 30);
        const double r2 = RandomReal();
        const int k1 = RandomBelow(70);
        const double w2 = std::fabs(FracOf(x + y, (r2 + 2) * h / 3) * k1 - 35);
        const double w3 = std::fabs(FracOf(d, 0.32 * h) * 60 - 30);
        const int k2 = RandomBelow(70);
        const double w4 = std::fabs(FracOf(x + y, 0.32 * h) * k2 - 35);
        const double waves = (w1 + w2 + w3 + w4) / 2;
        if (waves >= 15)
            colour = BlendColours(base, kWaveColour, 0.8 * waves);
    } else {
        const double level = std::max(h, 3.0);
        const double w1 = std::fabs(FracOf(d, level) * 60 - 30);
        const double r = RandomReal();
        const int k = RandomBelow(70);
        const double w2 = std::fabs(FracOf(x + y + r * level / 3, level) * k - 35);
        const double waves = w1 + w2;
        if (waves >= 10)
            colour = BlendColours(base, kWaveColour, waves);
    }

    const double glint = std::fabs(std::remainder(std::atan2(x - eyeX, y - eyeY) - sunBearing, 2 * kPi));
    // Full white up to a sixth of the width from the sun's bearing, since the share starts at
    // 120%; halfway out it is 60%.
    if (glint < kGlintWidth)
        colour = BlendColours(colour, kWhite, (kGlintWidth - glint) * 120 / kGlintWidth);

    if (reflectivity > 0 && d > 0) {
        const int width = m_image.width(), height = m_image.height();
        // Follows the sight line mirrored upwards at the water. Only surfaces already in the depth
        // buffer can be found, and Perspective overwrites the screen position held in
        // m_projection.
        for (int step = 1; step <= kReflectionSteps; ++step) {
            const double f = kReflectionStep * step / d;
            m_projection.Perspective(x + (x - eyeX) * f, y + (y - eyeY) * f, z + (eyeZ - z) * f);
            const double px = std::nearbyint(width * m_projection.screenX / 1000 + width / 2.0);
            const double py = std::nearbyint(height / 2.0 - width * m_projection.screenY / 1000);
            if (py < 0)
                break;
            // Must precede DepthAt, whose 0 for a pixel outside the image would count as a hit
            // below.
            if (px < 0 || px >= width || py >= height)
                continue;
            const double stored = DepthAt(static_cast<int>(px), static_cast<int>(py));
            if (stored == kSkyDepth)
                break;
            if (stored <= d * (f + 1)) {
                // A hit darkens the water towards black by the reflectivity; the colour of the
                // reflected surface is not read.
                colour = BlendColours(colour, 0, reflectivity);
                break;
            }
        }
    }
    return AddNoise(colour, 20);
}

// The amount is the full spread, so 20 moves a channel by at most 10 either way. Channels are
// drawn in the order red, green, blue.
TColorRef Tbuf3D::AddNoise(TColorRef colour, double amount) {
    const auto channel = [amount](int value) {
        const double noisy = std::nearbyint((RandomReal() - 0.5) * amount + value);
        return static_cast<int>(std::clamp(noisy, 0.0, 255.0));
    };
    const int red = channel(platform::RedOf(colour));
    const int green = channel(platform::GreenOf(colour));
    const int blue = channel(platform::BlueOf(colour));
    return platform::RgbColour(red, green, blue);
}
