// SPDX-License-Identifier: GPL-3.0-or-later
#include "geodesy/npersp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

// Checks the camera that projects points in space onto a screen centred on its viewing axis, with
// x to the right and y up. Viewer, target and up are set first, and UpdateView must follow before
// a projection uses them. Perspective leaves its results in fields of the camera, so each call
// overwrites those of the one before. ProjectPoint instead writes to the caller's X and Y, in a
// way that depends on the mode.
constexpr long double kPi = std::numbers::pi_v<long double>;

// A camera at the origin looking along +y at a target 1000 m away, z up.
Tpersp LevelCamera() {
    // The viewer is not set here and stays at its default, the origin.
    Tpersp camera;
    camera.target = {0, 1000, 0};
    camera.up = {0, 1000, 10};
    camera.UpdateView();
    return camera;
}

TEST(PerspectiveCamera, PointsOnTheAxisProjectToTheCentreWithoutNaN) {
    // Off-grid positions, so that the cosine rule rounds past 1 for some of the points.
    Tpersp camera;
    camera.viewer = {0.1L, 0.3L, 0.7L};
    camera.target = {1234.567L, -987.6543L, 321.123L};
    camera.UpdateView();
    // The share is the position along the axis: 1 is the target, smaller values lie in front of it
    // and larger ones beyond it.
    for (long double share : {0.37L, 1.0L, 2.5L, 17.3L, 1000.0L}) {
        const long double x = camera.viewer.x + share * (camera.target.x - camera.viewer.x);
        const long double y = camera.viewer.y + share * (camera.target.y - camera.viewer.y);
        const long double z = camera.viewer.z + share * (camera.target.z - camera.viewer.z);
        camera.Perspective(x, y, z);
        EXPECT_TRUE(std::isfinite(camera.screenX) && std::isfinite(camera.screenY)) << share;
        // Near a cosine of 1, an error of e becomes an angle of about the square root of 2e, so
        // this tolerance is wider than in the other tests.
        EXPECT_NEAR(camera.screenX, 0, 1e-3) << share;
        EXPECT_NEAR(camera.screenY, 0, 1e-3) << share;
        EXPECT_TRUE(camera.visible) << share;
        EXPECT_FALSE(camera.behind) << share;
    }
}

// The view angle is measured from the axis to the edge, so it is half of the full opening. A point
// at that angle lands 500 from the centre, whatever its distance, and still counts as visible.
TEST(PerspectiveCamera, ThePointAtTheViewAngleLiesOnTheEdgeInItsOwnDirection) {
    Tpersp camera = LevelCamera();
    const long double angle = camera.viewAngle;
    struct Case {
        const char* label;
        long double x, y, z;
        double screenX, screenY;
    };
    const Case cases[] = {
        {"right", 50 * std::sin(angle), 50 * std::cos(angle), 0, 500, 0},
        {"left", -50 * std::sin(angle), 50 * std::cos(angle), 0, -500, 0},
        {"up", 0, 50 * std::cos(angle), 50 * std::sin(angle), 0, 500},
        {"down", 0, 50 * std::cos(angle), -50 * std::sin(angle), 0, -500},
    };
    for (const Case& c : cases) {
        camera.Perspective(c.x, c.y, c.z);
        EXPECT_NEAR(camera.screenX, c.screenX, 1e-6) << c.label;
        EXPECT_NEAR(camera.screenY, c.screenY, 1e-6) << c.label;
        EXPECT_NEAR(camera.screenRadius, 500, 1e-6) << c.label;
        EXPECT_TRUE(camera.visible) << c.label;
    }
}

TEST(PerspectiveCamera, UpStaysUpWhenTheCameraLooksDown) {
    // 45° down: the screen's up is the world's up laid perpendicular to the axis.
    Tpersp camera;
    camera.viewer = {0, 0, 1000};
    camera.target = {0, 1000, 0};
    camera.UpdateView();
    // The target is 1000 m ahead and 1000 m lower, so the depression is atan(1000/1000), or 45
    // degrees.
    EXPECT_NEAR(static_cast<double>(camera.depression), std::numbers::pi / 4, 1e-12);
    // From the target this point is 100 m ahead and 100 m up, which is exactly perpendicular to
    // the axis. It therefore moves straight up the screen, with x staying 0.
    camera.Perspective(0, 1000 + 100, 100);
    EXPECT_NEAR(camera.screenX, 0, 1e-6);
    EXPECT_GT(camera.screenY, 0);
    camera.Perspective(100, 1000, 0);
    EXPECT_GT(camera.screenX, 0);
    EXPECT_NEAR(camera.screenY, 0, 1e-6);
}

// The angles are measured from the axis. The limit of 90 degrees itself belongs to behind, and a
// point behind is never visible, while 80 degrees sets only beyond72.
TEST(PerspectiveCamera, PointsAtOrPastNinetyDegreesAreBehind) {
    Tpersp camera = LevelCamera();
    struct Case {
        const char* label;
        long double x, y, z;
        bool beyond72, behind;
    };
    const Case cases[] = {
        {"60 degrees", std::sin(kPi / 3), std::cos(kPi / 3), 0, false, false},
        {"80 degrees", std::sin(4 * kPi / 9), std::cos(4 * kPi / 9), 0, true, false},
        {"90 degrees", 1, 0, 0, true, true},
        {"120 degrees", std::sin(2 * kPi / 3), std::cos(2 * kPi / 3), 0, true, true},
        {"straight back", 0, -1, 0, true, true},
    };
    for (const Case& c : cases) {
        // The rows are unit directions, and the factor puts the points 100 m from the viewer.
        camera.Perspective(100 * c.x, 100 * c.y, 100 * c.z);
        EXPECT_EQ(camera.beyond72, c.beyond72) << c.label;
        EXPECT_EQ(camera.behind, c.behind) << c.label;
        if (c.behind) {
            EXPECT_FALSE(camera.visible) << c.label;
        }
    }
}

TEST(PerspectiveCamera, ScreenLimitsFollowTheScaleAndTheClamp) {
    Tpersp camera = LevelCamera();
    camera.SetScale(2); // vertical limit 300
    // Screen distance is 500 * tan(angle off the axis) / tanViewAngle, so this tangent gives 400.
    // At the default view angle it is about 0.331, or 33.1 m to the side at a depth of 100 m.
    const long double tan400 = 400 * camera.tanViewAngle / 500;
    camera.Perspective(0, 100, 100 * tan400);
    EXPECT_NEAR(camera.screenY, 400, 1e-6);
    // Without the clamp, a point past the limit keeps its true position and is only marked as not
    // visible.
    EXPECT_FALSE(camera.visible);
    // The same 400 sideways stays visible, because the scale lowers only the vertical limit.
    camera.Perspective(100 * tan400, 100, 0);
    EXPECT_TRUE(camera.visible);
    camera.clamp = true;
    camera.Perspective(0, 100, 100 * tan400);
    EXPECT_NEAR(camera.screenY, 300, 1e-9);
}

TEST(PerspectiveCamera, ViewAnglesAboveHalfATurnAreDegrees) {
    Tpersp camera;
    EXPECT_NEAR(static_cast<double>(camera.viewAngle), std::numbers::pi / 8, 1e-15);
    // 30 is more than pi, so it is read as degrees and stored as pi/6, while 0.5 below is kept as
    // radians. The tangent is updated along with the angle.
    camera.SetViewAngle(30);
    EXPECT_NEAR(static_cast<double>(camera.viewAngle), 0.5235987755982988, 1e-15);
    EXPECT_NEAR(static_cast<double>(camera.tanViewAngle), std::tan(0.5235987755982988), 1e-15);
    camera.SetViewAngle(0.5);
    EXPECT_NEAR(static_cast<double>(camera.viewAngle), 0.5, 1e-15);
}

TEST(PerspectiveCamera, ModesOfProjectPoint) {
    Tpersp camera = LevelCamera();
    camera.viewer = {10, 20, 5};
    camera.target = {10, 1020, 5};
    camera.UpdateView();

    camera.mode = Tpersp::ModeAngular;
    double X = 7, Y = 7;
    // In angular mode the edge value is 1000, not 500, and the scale is linear in the angle.
    camera.ProjectPoint(X, Y, 10, 500, 5); // the target's azimuth at the viewer's height
    EXPECT_NEAR(X, 0, 1e-9);
    EXPECT_NEAR(Y, 0, 1e-9);
    EXPECT_NEAR(camera.distance, 480, 1e-9);
    // The azimuth is 0.1 off the axis, so X is 1000 * 0.1 / 0.3927, about 254.6. The elevation
    // uses the slanted ground distance 480 / cos(0.1) and so comes out slightly below 0.05.
    camera.ProjectPoint(X, Y, 10 + 480 * std::tan(0.1), 500, 5 + 480 * std::tan(0.05));
    EXPECT_NEAR(X, 1000 * 0.1 / static_cast<double>(camera.viewAngle), 1e-6);
    EXPECT_NEAR(Y,
                1000 * std::atan2(480 * std::tan(0.05), 480 / std::cos(0.1)) /
                    static_cast<double>(camera.viewAngle),
                1e-6);

    camera.mode = Tpersp::ModeDistance;
    X = 7, Y = 8;
    // Only the ground distance is measured: 3 across and 4 ahead give 5, and the height of 1000
    // plays no part. X and Y are left as they were.
    camera.ProjectPoint(X, Y, 13, 24, 1000);
    EXPECT_EQ(X, 7);
    EXPECT_EQ(Y, 8);
    EXPECT_NEAR(camera.distance, 5, 1e-12);

    camera.mode = Tpersp::ModePerspective;
    camera.ProjectPoint(X, Y, 10, 2000, 5);
    EXPECT_NEAR(X, 0, 1e-6);
    EXPECT_NEAR(Y, 0, 1e-6);
    // These coordinates are exact in double, so the double and long double versions must agree to
    // the last bit.
    camera.PerspectiveD(10.5, 300, 6);
    const double doubleX = camera.screenX;
    camera.Perspective(10.5L, 300, 6);
    EXPECT_EQ(doubleX, camera.screenX);
}

TEST(PerspectiveCamera, ThePointAtTheViewerHasNoDirection) {
    Tpersp camera = LevelCamera();
    // The vector to the point has length 0, so no angle can be formed from it; the result is the
    // centre, marked as not visible.
    camera.Perspective(0, 0, 0);
    EXPECT_FALSE(camera.visible);
    EXPECT_EQ(camera.screenX, 0);
    EXPECT_EQ(camera.screenY, 0);
}

} // namespace
