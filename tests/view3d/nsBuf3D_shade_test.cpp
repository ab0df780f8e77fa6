// SPDX-License-Identifier: GPL-3.0-or-later
#include "view3d/nsBuf3D.h"

#include "base/nUtils.h"
#include "tests/view3d/RenderFixture.h"
#include "view3d/nsObserve.h"

#include <gtest/gtest.h>

#include <numbers>
#include <ostream>

namespace {

using view3dtest::ExpectGolden;
using view3dtest::Face;
using view3dtest::LookFrom;
using view3dtest::PixelOf;

constexpr double kPi = std::numbers::pi;
constexpr double kDegree = kPi / 180;

struct ShadowRow {
    const char* label;
    double angle;
    double cusp, sharpness;
    double expected;
};
void PrintTo(const ShadowRow& row, std::ostream* out) {
    *out << row.label;
}

class ShadowCurve : public ::testing::TestWithParam<ShadowRow> {};

TEST_P(ShadowCurve, GivesThePercentOfShadowColour) {
    const ShadowRow& row = GetParam();
    Tbuf3D buffer;
    buffer.shadowCusp = row.cusp;
    buffer.shadowSharpness = row.sharpness;
    EXPECT_NEAR(buffer.ShadowPercent(row.angle), row.expected, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ShadowCurve,
    ::testing::Values(ShadowRow{"FacingTheSun", 0, kPi / 4, kPi / 10, 0},
                      ShadowRow{"JustBelowTheCurve", kPi / 4 - kPi / 10 - 1e-6, kPi / 4, kPi / 10, 0},
                      ShadowRow{"AtTheCusp", kPi / 4, kPi / 4, kPi / 10, 0.5 * 0.8 * 85},
                      ShadowRow{"AtCuspPlusSharpness", kPi / 4 + kPi / 10, kPi / 4, kPi / 10, 68},
                      ShadowRow{"AwayFromTheSun", kPi, kPi / 4, kPi / 10, 85},
                      ShadowRow{"SharpnessZeroAtTheCusp", kPi / 4, kPi / 4, 0, 0},
                      ShadowRow{"SharpnessZeroPastTheCusp", kPi / 4 + 1e-9, kPi / 4, 0, 68}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(SunShading, TheSunOverheadGivesAFlatFaceNoShadow) {
    Tbuf3D buffer;
    buffer.SetSun(0, 90);
    EXPECT_NEAR(buffer.sunVector[2], 1, 1e-12);
    EXPECT_NEAR(buffer.SunAngleOfNormal(0, 0, 1), 0, 1e-9);
    EXPECT_EQ(buffer.ShadowPercent(buffer.SunAngleOfNormal(0, 0, 1)), 0);
    // Bearing clockwise from north: a sun in the east.
    buffer.SetSun(90, 0);
    EXPECT_NEAR(buffer.sunVector[0], 1, 1e-12);
    EXPECT_NEAR(buffer.SunAngleOfNormal(-1, 0, 0), kPi, 1e-9);
    EXPECT_NEAR(buffer.SunAngleOfNormal(0, 0, 1), kPi / 2, 1e-9);
}

TEST(SunShading, SlopeOfANormal) {
    EXPECT_EQ(Tbuf3D::SlopeOfNormal(0, 0, -1), 0);
    EXPECT_NEAR(Tbuf3D::SlopeOfNormal(std::sin(0.3), 0, std::cos(0.3)), 0.3, 1e-12);
    EXPECT_NEAR(Tbuf3D::SlopeOfNormal(1, 0, 0), kPi / 2, 1e-12);
}

TEST(SunShading, ShadePercentForEveryChoice) {
    Tbuf3D buffer;
    buffer.SetSun(180, 45);
    // A slope of 15 degrees facing south (uphill to the north) faces the sun more than level ground.
    buffer.shadowChoice = 1;
    EXPECT_NEAR(buffer.ShadePercent(15 * kDegree, 0), 50, 1e-9);
    EXPECT_NEAR(buffer.ShadePercent(45 * kDegree, 0), 150, 1e-9);
    buffer.maxslope = 0;
    EXPECT_EQ(buffer.ShadePercent(45 * kDegree, 0), 0);
    buffer.shadowChoice = 2;
    const double sunSide = buffer.ShadePercent(40 * kDegree, 0);
    const double shadowSide = buffer.ShadePercent(40 * kDegree, kPi);
    EXPECT_EQ(sunSide, 0);
    EXPECT_GT(shadowSide, 60);
    buffer.shadowChoice = 3;
    EXPECT_EQ(buffer.ShadePercent(40 * kDegree, kPi), shadowSide);
    buffer.shadowChoice = 0;
    EXPECT_EQ(buffer.ShadePercent(40 * kDegree, kPi), 0);
}

TEST(SunShading, TheBumpPatternIsOffsetOnOddRows) {
    Tbuf3D buffer;
    EXPECT_EQ(buffer.BumpAngle(3, 7), 0);
    buffer.bumpPeriod = 10;
    EXPECT_NEAR(buffer.BumpAngle(0, 0), 2 * kPi / 15, 1e-12);
    // Row round(y / P) = 1 is shifted by half a period: cos(0.5 pi) = 0 for x = 0.
    EXPECT_NEAR(buffer.BumpAngle(0, 10), kPi / 15 * std::cos(kPi * 0) + 0, 1e-9);
}

TEST(Noise, StaysWithinHalfTheAmountAndTheChannelRange) {
    for (int i = 0; i < 200; ++i) {
        const TColorRef colour = Tbuf3D::AddNoise(platform::RgbColour(100, 0, 255), 10);
        EXPECT_LE(std::abs(platform::RedOf(colour) - 100), 5);
        EXPECT_LE(platform::GreenOf(colour), 5);
        EXPECT_GE(platform::BlueOf(colour), 250);
    }
}

// A flat water pond south of the eye, 12 metres below it, with the sun due south.
class Water : public ::testing::Test {
protected:
    void SetUp() override {
        buffer.SetImageSize(120, 80);
        buffer.needXY = true;
        buffer.needHeight = true;
        buffer.skyMode = 1;
        buffer.skyColour = platform::RgbColour(90, 140, 230);
        buffer.SetSun(180, 20);
        observer.SetFieldOfView(60);
        observer.SetFromTo(0, 0, 12, 0, -100, 0);
        LookFrom(buffer, observer);
        buffer.ClearFrame();
    }
    // In cells of 20 metres, as the scene draws water: values are interpolated linearly on
    // screen, so large triangles would misplace the ground point.
    void DrawPond(int32_t material) {
        buffer.cullBackFaces = false;
        for (double y = -20; y > -400; y -= 20)
            for (double x = -200; x < 200; x += 20) {
                Face3DRec a =
                    Face(x, y, 0, x + 20, y, 0, x, y - 20, 0, platform::RgbColour(60, 140, 40), material);
                Face3DRec b = Face(x + 20, y, 0, x + 20, y - 20, 0, x, y - 20, 0,
                                   platform::RgbColour(60, 140, 40), material);
                buffer.DrawTriangle(a);
                buffer.DrawTriangle(b);
            }
    }
    Tbuf3D buffer;
    TsObserve observer;
};

TEST_F(Water, TheGlintLiesAlongTheSunBearingOnWaterOnly) {
    // Straight towards the sun: within 0.07 radians the colour is white (noise aside).
    const TColorRef glint = buffer.WaterColour(0, 0, 0, 60, 0, -60, 0);
    EXPECT_GE(platform::RedOf(glint), 245);
    EXPECT_GE(platform::GreenOf(glint), 245);
    const TColorRef aside = buffer.WaterColour(0, 0, 0, 60, 40, -40, 0);
    EXPECT_LT(platform::RedOf(aside), 245);

    // Unshaded, so that the glint itself is white.
    buffer.shadowChoice = 0;
    DrawPond(-4);
    const QImage water = buffer.Image().copy();
    ExpectGolden(water, "water_glint");
    const int column = buffer.Width() / 2;
    int white = 0;
    for (int row = 45; row < 80; ++row)
        white += PixelOf(buffer, column, row).red() >= 245;
    EXPECT_GT(white, 20);

    // Land in the same place shows no glint.
    buffer.ClearFrame();
    DrawPond(-1);
    for (int row = 45; row < 80; ++row)
        EXPECT_LT(PixelOf(buffer, column, row).red(), 200) << row;
}

TEST_F(Water, AnEyeAtOrBelowTheWaterSeesTheBaseColour) {
    buffer.Projection().viewer.z = 0;
    const TColorRef base = BlendColours(platform::RgbColour(255, 255, 255), buffer.skyColour, 90);
    EXPECT_EQ(buffer.WaterColour(0, 0, 0, 60, 0, -60, 0), base);
}

TEST_F(Water, AReflectionBlockedByLandDarkensTheWater) {
    // The pond's bed and a cliff across its far side, drawn first as the scene draws the land.
    DrawPond(-1);
    Face3DRec left = Face(-300, -150, 0, 300, -150, 0, -300, -150, 80, platform::RgbColour(120, 90, 60));
    Face3DRec right = Face(300, -150, 0, 300, -150, 80, -300, -150, 80, platform::RgbColour(120, 90, 60));
    buffer.cullBackFaces = false;
    buffer.DrawTriangle(left);
    buffer.DrawTriangle(right);
    const double d = std::sqrt(5.0 * 5 + 50 * 50 + 12 * 12);
    const TColorRef clear = buffer.WaterColour(0, 0, 0, d, 5, -50, 0);
    const TColorRef blocked = buffer.WaterColour(0, 0, 100, d, 5, -50, 0);
    EXPECT_LE(platform::RedOf(blocked) + platform::GreenOf(blocked), 20);
    EXPECT_GT(platform::RedOf(clear) + platform::GreenOf(clear), 200);
}

// A ridge running north-south lit from the east, under each shadow choice.
class ShadowChoices : public ::testing::TestWithParam<int> {};

TEST_P(ShadowChoices, ShadeTheSideAwayFromTheSun) {
    Tbuf3D buffer;
    buffer.SetImageSize(120, 80);
    buffer.SetSun(90, 30);
    buffer.shadowChoice = GetParam();
    buffer.shadowColour = 0;
    TsObserve observer;
    observer.SetFieldOfView(60);
    observer.SetFromTo(0, -70, 110, 0, 0, 10);
    LookFrom(buffer, observer);
    buffer.ClearFrame();
    const auto slope = [&](double x1, double x2, double z1, double z2) {
        // West face from x1 (low) to x2 (crest) or east face from the crest down.
        Face3DRec a = Face(x1, -40, z1, x2, -40, z2, x1, 40, z1, platform::RgbColour(220, 220, 220));
        Face3DRec b = Face(x2, -40, z2, x2, 40, z2, x1, 40, z1, platform::RgbColour(220, 220, 220));
        const Tnormal n = FacetNormalUp(a.x1, a.y1, a.z1, a.x2, a.y2, a.z2, a.x3, a.y3, a.z3);
        for (Face3DRec* face : {&a, &b}) {
            face->n1x = face->n2x = face->n3x = n.x;
            face->n1y = face->n2y = face->n3y = n.y;
            face->n1z = face->n2z = face->n3z = n.z;
        }
        buffer.cullBackFaces = false;
        buffer.DrawTriangle(a);
        buffer.DrawTriangle(b);
    };
    buffer.interpolateNormals = true;
    slope(-40, 0, 0, 30); // faces west, away from the sun
    slope(40, 0, 0, 30);  // faces east, towards it
    ExpectGolden(buffer.Image(), "shadow_choice_" + std::to_string(GetParam()));

    // The mean red of the drawn pixels on either side of the crest.
    double sums[2] = {0, 0};
    int counts[2] = {0, 0};
    for (int row = 0; row < buffer.Height(); ++row)
        for (int column = 0; column < buffer.Width(); ++column)
            if (buffer.DepthAt(column, row) != Tbuf3D::kSkyDepth) {
                const int side = column < buffer.Width() / 2 ? 0 : 1;
                sums[side] += PixelOf(buffer, column, row).red();
                ++counts[side];
            }
    ASSERT_GT(counts[0], 100);
    ASSERT_GT(counts[1], 100);
    const double west = sums[0] / counts[0], east = sums[1] / counts[1];
    switch (GetParam()) {
    case 0:
        EXPECT_NEAR(west, 220, 5);
        EXPECT_NEAR(east, 220, 5);
        break;
    case 1:
        // Both faces are equally steep.
        EXPECT_NEAR(west, east, 6);
        EXPECT_LT(west, 200);
        break;
    default:
        EXPECT_GT(east, west + 60) << "the shadow falls on the side away from the sun";
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(Choices, ShadowChoices, ::testing::Values(0, 1, 2, 3));

} // namespace
