// SPDX-License-Identifier: GPL-3.0-or-later
#include "view3d/nsTurbine.h"

#include "tests/view3d/RenderFixture.h"

#include <gtest/gtest.h>

#include <numbers>

namespace {

// Draws one turbine into a small image and checks the picture, the rotor angle and the renderer
// settings left afterwards. The fixture sets sky, sun and camera before a test runs. Render then
// sets the clock, clears the frame and draws a fresh turbine, so two pictures within a test can
// differ only through the time or the object number passed in.
constexpr double kPi = std::numbers::pi;

class Turbine : public ::testing::Test {
protected:
    void SetUp() override {
        buffer.SetImageSize(80, 120);
        buffer.skyMode = 1;
        buffer.skyColour = platform::RgbColour(120, 160, 220);
        buffer.SetSun(200, 40);
        TsObserve observer;
        observer.SetFieldOfView(50);
        observer.SetFromTo(0, -160, 20, 0, 0, 20);
        view3dtest::LookFrom(buffer, observer);
    }
    // The image is copied out because the next call clears and redraws the same buffer.
    QImage Render(double time, int64_t objectNumber = 7) {
        buffer.animationTime = time;
        buffer.ClearFrame();
        Tturbine turbine(buffer);
        turbine.height = 40;
        turbine.radius = 18;
        turbine.objectNumber = objectNumber;
        turbine.Draw();
        return buffer.Image().copy();
    }
    Tbuf3D buffer;
};

TEST_F(Turbine, TheBladesTurnWithTheAnimationTimeAndNotBetweenRenders) {
    const QImage start = Render(0);
    const QImage second = Render(1);
    view3dtest::ExpectGolden(start, "turbine_0s");
    view3dtest::ExpectGolden(second, "turbine_1s");
    EXPECT_NE(start, second);
    // Going back to times 1 and 0 shows that the picture depends on the time alone, not on how
    // many renders came before.
    EXPECT_EQ(Render(1), second);
    EXPECT_EQ(Render(0), start);
    // The tower is drawn: white-ish pixels straight below the hub.
    EXPECT_GT(buffer.Image().pixelColor(40, 100).red(), 100);
}

TEST_F(Turbine, TheRotorTurnsAtItsSpeedFromAPhaseOfItsOwn) {
    Tturbine turbine(buffer);
    turbine.objectNumber = 3;
    buffer.animationTime = 0;
    const double start = turbine.RotorAngle();
    EXPECT_GE(start, 0);
    EXPECT_LT(start, kPi);
    // 6 rpm at 5 frames a second: 7.2 degrees a frame.
    buffer.animationTime = 0.2;
    EXPECT_NEAR(turbine.RotorAngle() - start, 7.2 * kPi / 180, 1e-12);
    Tturbine neighbour(buffer);
    neighbour.objectNumber = 4;
    // Both angles are taken at time 0.2, so only the object number can make them differ.
    EXPECT_NE(neighbour.RotorAngle(), turbine.RotorAngle());
}

TEST_F(Turbine, DrawingRestoresTheRendererSettings) {
    buffer.shadowChoice = 1;
    buffer.interpolateNormals = false;
    buffer.facetSlope = true;
    Render(0);
    EXPECT_EQ(buffer.shadowChoice, 1);
    EXPECT_FALSE(buffer.interpolateNormals);
    EXPECT_TRUE(buffer.facetSlope);
    EXPECT_FALSE(buffer.outline);
}

} // namespace
