// SPDX-License-Identifier: GPL-3.0-or-later
#include "view3d/nsObserve.h"

#include "surface/nSurface.h"
#include "tests/support/TempFolder.h"
#include "tests/view3d/RenderFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

// Checks the geometry between an observer and the picture: where eye and target go when angles or
// lens change, which way surface normals point, and how a small terrain looks from several places.
// The observer keeps positions and angles side by side, so the tests change one and check the
// other. The terrain test joins the parts, turning facet normals and an observer into rendered
// images that are compared with stored ones.
constexpr double kPi = std::numbers::pi;
// Bearing and elevation are in radians and need this factor; fieldOfView is in degrees.
constexpr double kDegree = kPi / 180;

TEST(Observer, ANewObserverLooksNorthFromTheOrigin) {
    TsObserve observer;
    EXPECT_EQ(observer.bearing, 0);
    EXPECT_EQ(observer.elevation, 0);
    EXPECT_EQ(observer.distance, 100);
    EXPECT_EQ(observer.toY, 100);
    EXPECT_NEAR(observer.focalLength, 18 / std::tan(25 * kDegree), 1e-9);
}

TEST(Observer, FieldOfViewAndFocalLengthFollowEachOtherWithoutMovingTheEye) {
    TsObserve observer;
    observer.SetFromTo(10, 20, 30, 40, 60, 0);
    observer.SetFieldOfView(40);
    // The focal length is 18 / tan(half the field of view): 18 / tan(20 degrees) = 49.45.
    // Backwards, a focal length of 18 gives a tangent of 1, so a half angle of 45 and a field of
    // 90 degrees.
    EXPECT_NEAR(observer.focalLength, 49.45, 0.005);
    observer.SetFocalLength(18);
    EXPECT_NEAR(observer.fieldOfView, 90, 1e-9);
    EXPECT_EQ(observer.fromX, 10);
    EXPECT_EQ(observer.fromY, 20);
    EXPECT_EQ(observer.fromZ, 30);
    EXPECT_EQ(observer.toX, 40);
}

TEST(Observer, AnglesMoveTheTargetOrTheEye) {
    TsObserve observer;
    // A positive elevation looks down. At distance 100 the target drops by 100 * sin(30 degrees) =
    // 50 and stays 100 * cos(30 degrees) = 86.6 away horizontally, while the eye keeps its place.
    observer.SetElevation(30 * kDegree);
    EXPECT_NEAR(observer.toZ, -50, 1e-9);
    EXPECT_NEAR(std::hypot(observer.toX, observer.toY), 86.6025, 1e-4);
    EXPECT_EQ(observer.fromZ, 0);

    observer.targetFollowsEye = false;
    observer.SetBearing(90 * kDegree);
    // The eye swings round the fixed target, keeping the distance and the view down.
    EXPECT_NEAR(observer.toZ, -50, 1e-9);
    EXPECT_NEAR(observer.fromZ, 0, 1e-9);
    const double dx = observer.toX - observer.fromX, dy = observer.toY - observer.fromY;
    EXPECT_NEAR(dx, 86.6025, 1e-4);
    EXPECT_NEAR(dy, 0, 1e-9);
    // Derives the angles and the distance from the two positions again, which shows that the moved
    // eye agrees with the values that were set.
    observer.RecomputeAngles();
    EXPECT_NEAR(observer.bearing, 90 * kDegree, 1e-9);
    EXPECT_NEAR(observer.elevation, 30 * kDegree, 1e-9);
    EXPECT_NEAR(observer.distance, 100, 1e-9);
}

TEST(Observer, AnEyeOnTheTargetHasDistanceZeroAndElevationOne) {
    TsObserve observer;
    // The points are 0.00001 apart, which counts as the same place: the distance becomes exactly
    // 0, and the elevation takes a fixed value because no direction can be derived.
    observer.SetFromTo(5, 5, 5, 5, 5.00001, 5);
    EXPECT_EQ(observer.distance, 0);
    EXPECT_EQ(observer.elevation, 1);
}

TEST(Normals, PointUpAndAwayFromTheSlope) {
    const Tnormal wall = HorizontalNormal(kPi / 2);
    EXPECT_NEAR(wall.x, 1, 1e-12);
    EXPECT_NEAR(wall.z, 0, 1e-12);
    // A plane rising to the north at 45 degrees: its upward normal leans south.
    const Tnormal up = FacetNormalUp(0, 0, 0, 10, 0, 0, 0, 10, 10);
    EXPECT_NEAR(up.x, 0, 1e-9);
    EXPECT_NEAR(up.y, -std::sqrt(0.5), 1e-9);
    EXPECT_NEAR(up.z, std::sqrt(0.5), 1e-9);
    const Tnormal down = FacetNormalDown(0, 0, 0, 10, 0, 0, 0, 10, 10);
    EXPECT_NEAR(down.z, -up.z, 1e-12);
    EXPECT_NEAR(down.y, -up.y, 1e-12);
    const Tnormal flat = FacetNormalUp(0, 0, 3, 10, 0, 3, 0, 10, 3);
    EXPECT_NEAR(flat.z, 1, 1e-12);
}

TEST(Normals, ANodeNormalFollowsTheSurfaceSlope) {
    testsupport::TempFolder folder;
    const std::string file = folder.file("ramp.ter");
    {
        // The inner block ends this surface's life before the file is opened again, so the normal
        // is computed from stored heights.
        Tsurface surface;
        ASSERT_TRUE(surface.CreateGrid(file, 5, 0, 0, 10, 10, 5, -999));
        // Rising 1 metre per metre eastwards.
        for (int row = 0; row < 5; ++row)
            for (int column = 0; column < 5; ++column)
                ASSERT_TRUE(surface.SetCellValue(column, row, column * 10.0));
        ASSERT_TRUE(surface.Close());
    }
    Tsurface surface;
    ASSERT_TRUE(surface.Open(file));
    // Node (2, 2) is the middle of the 5 x 5 grid and has neighbours on each side. A slope of 1 to
    // the east gives (-1, 0, 1) / sqrt(2).
    const Tnormal normal = NodeNormal(surface, 2, 2);
    EXPECT_NEAR(normal.x, -std::sqrt(0.5), 1e-3);
    EXPECT_NEAR(normal.y, 0, 1e-3);
    EXPECT_NEAR(normal.z, std::sqrt(0.5), 1e-3);
}

// A 3 x 3 terrain (a hill in the middle) seen from three observers.
TEST(Terrain, ASmallGridSeenFromThreeObservers) {
    // Indexed by row, then column, with nodes 10 apart: heights[2][1] = 7 stands at x = 10, y =
    // 20.
    const double heights[3][3] = {{0, 5, 2}, {4, 18, 6}, {1, 7, 3}};
    const struct {
        const char* name;
        double from[3];
    } observers[] = {{"south", {10, -40, 30}}, {"east", {60, 10, 20}}, {"above", {12, 8, 80}}};
    for (const auto& view : observers) {
        Tbuf3D buffer;
        buffer.SetImageSize(80, 60);
        buffer.SetSun(135, 35);
        buffer.cullBackFaces = false;
        TsObserve observer;
        observer.SetFieldOfView(60);
        observer.SetFromTo(view.from[0], view.from[1], view.from[2], 10, 10, 6);
        view3dtest::LookFrom(buffer, observer);
        buffer.ClearFrame();
        for (int row = 0; row < 2; ++row)
            for (int column = 0; column < 2; ++column) {
                const auto corner = [&](int c, int r) {
                    return std::array<double, 3>{c * 10.0, r * 10.0, heights[r][c]};
                };
                const auto a = corner(column, row), b = corner(column + 1, row),
                           c = corner(column + 1, row + 1), d = corner(column, row + 1);
                // Each cell is split along the diagonal from a to c, so the four cells give eight
                // triangles.
                for (const auto& triangle : {std::array{a, b, c}, std::array{a, c, d}}) {
                    Face3DRec face =
                        view3dtest::Face(triangle[0][0], triangle[0][1], triangle[0][2], triangle[1][0],
                                         triangle[1][1], triangle[1][2], triangle[2][0], triangle[2][1],
                                         triangle[2][2], platform::RgbColour(120, 180, 90));
                    // All three corners get the facet's own normal, so each triangle is lit as a
                    // flat face without smoothing across edges.
                    const Tnormal n = FacetNormalUp(face.x1, face.y1, face.z1, face.x2, face.y2, face.z2,
                                                    face.x3, face.y3, face.z3);
                    face.n1x = face.n2x = face.n3x = n.x;
                    face.n1y = face.n2y = face.n3y = n.y;
                    face.n1z = face.n2z = face.n3z = n.z;
                    buffer.DrawTriangle(face);
                }
            }
        EXPECT_GT(view3dtest::Drawn(buffer), 300) << view.name;
        view3dtest::ExpectGolden(buffer.Image(), std::string("terrain_") + view.name);
    }
}

} // namespace
