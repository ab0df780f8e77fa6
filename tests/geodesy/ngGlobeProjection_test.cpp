// SPDX-License-Identifier: GPL-3.0-or-later
#include "geodesy/ngGlobeProjection.h"

#include "vector/bPoly.h"
#include "vector/btypes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <span>
#include <string>

namespace {

constexpr long double kDegree = std::numbers::pi_v<long double> / 180;
constexpr double kMm = 0.001;

struct Row {
    double longitude, latitude, x, y;
};

void ExpectRows(TglobeProjection& projection, const std::string& label, std::span<const Row> rows,
                double yOffset = 0) {
    for (const Row& row : rows) {
        long double x = 0, y = 0;
        projection.ProjectPoint(row.longitude, row.latitude, x, y);
        const std::string where =
            label + " at " + std::to_string(row.longitude) + ", " + std::to_string(row.latitude);
        EXPECT_NEAR(static_cast<double>(x), row.x, kMm) << where;
        EXPECT_NEAR(static_cast<double>(y), row.y + yOffset, kMm) << where;
    }
}

TglobeProjection Projection(int kind) {
    TglobeProjection projection;
    projection.kind = kind;
    projection.ResetMarks();
    return projection;
}

// The same five points for every cylindrical kind:
// printf '30 40\n-120 -60\n0 0\n170 75\n-45.5 12.25\n' | cs2cs -f %.6f +proj=longlat +R=6378137 +to <below>
struct KindTable {
    const char* command;
    int kind;
    Row rows[5];
};

const KindTable kCylindrical[] = {
    {"+proj=merc +R=6378137",
     GlobeMercator,
     {{30, 40, 3339584.723798, 4865942.279503},
      {-120, -60, -13358338.895193, -8399737.889818},
      {0, 0, 0, 0},
      {170, 75, 18924313.434857, 12932243.111992},
      {-45.5, 12.25, -5065036.831094, 1374173.309331}}},
    {"+proj=mill +R=6378137",
     GlobeMiller,
     {{30, 40, 3339584.723798, 4704138.283931},
      {-120, -60, -13358338.895193, -7633568.543606},
      {0, 0, 0, 0},
      {170, 75, 18924313.434857, 10499672.362273},
      {-45.5, 12.25, -5065036.831094, 1370361.911046}}},
    {"+proj=gall +R=6378137",
     GlobeGall,
     {{30, 40, 2361443.004545, 3962966.482250},
      {-120, -60, -9445772.018179, -6286282.640473},
      {0, 0, 0, 0},
      {170, 75, 13381510.359087, 8354779.726471},
      {-45.5, 12.25, -3581521.890226, 1168414.067215}}},
    {"+proj=cea +R=6378137 +lat_ts=45",
     GlobePeters,
     {{30, 40, 2361443.004545, 5797974.995521},
      {-120, -60, -9445772.018179, -7811590.579783},
      {0, 0, 0, 0},
      {170, 75, 13381510.359087, 8712697.170817},
      {-45.5, 12.25, -3581521.890226, 1913852.755144}}},
    {"+proj=sinu +R=6378137",
     GlobeCossin,
     {{30, 40, 2558270.319991, 4452779.631731},
      {-120, -60, -6679169.447596, -6679169.447596},
      {0, 0, 0, 0},
      {170, 75, 4897972.732430, 8348961.809496},
      {-45.5, 12.25, -4949711.546724, 1363663.762218}}},
};

TEST(GlobeProjection, CylindricalKindsAgreeWithProj) {
    for (const KindTable& table : kCylindrical) {
        TglobeProjection projection = Projection(table.kind);
        ExpectRows(projection, table.command, table.rows);
    }
}

// printf '10 50\n30 40\n-20 60\n60 30\n10 -20\n' | cs2cs -f %.6f +proj=longlat +R=6378137 +to <below>
const KindTable kAzimuthal[] = {
    {"+proj=ortho +R=6378137 +lat_0=50 +lon_0=10",
     GlobeOrthographic,
     {{10, 50, 0, 0},
      {30, 40, 1671088.669963, -881830.728371},
      {-20, 60, -1594534.250000, 1434847.545545},
      {60, 30, 4231345.049132, -669962.451649},
      {10, -20, 0, -5993488.273262}}},
    {"+proj=laea +R=6378137 +lat_0=50 +lon_0=10",
     GlobeLambert,
     {{10, 50, 0, 0},
      {30, 40, 1690163.246311, -891896.350774},
      {-20, 60, -1618274.863710, 1456210.624645},
      {60, 30, 4535379.468770, -718101.197793},
      {10, -20, 0, -7316698.182038}}},
};

TEST(GlobeProjection, AzimuthalKindsAgreeWithProjOnTheNearSide) {
    for (const KindTable& table : kAzimuthal) {
        TglobeProjection projection = Projection(table.kind);
        projection.SetCentre(10 * kDegree, 50 * kDegree);
        ExpectRows(projection, table.command, table.rows);
        EXPECT_FALSE(projection.allHidden) << table.command;
        EXPECT_FALSE(projection.pointHidden) << table.command;
    }
}

// The conic kinds put the cone's apex at the origin, PROJ puts the centre there: our Y is PROJ's
// less the apex distance N / tan 40° = 7611701.791310, N = 6378137 / sqrt(1 - 0.00669438 sin² 40°).
// printf '30 40\n-15 15\n75 90\n0 60\n60 20\n' | cs2cs -f %.6f +proj=longlat +R=6386976.165719 +to <below>
const KindTable kConic[] = {
    {"+proj=bonne +R=6386976.165719 +lat_1=40 +lon_0=30",
     GlobeBonne,
     {{30, 40, 0, 0},
      {-15, 15, -4671942.400162, -1678223.424705},
      {75, 90, 0, 5573688.166910},
      {0, 60, -1645338.168561, 2487131.109526},
      {60, 20, 3089397.344419, -1731980.027794}}},
    {"+proj=eqdc +R=6386976.165719 +lat_1=40 +lat_2=40 +lat_0=40 +lon_0=30",
     GlobeConic,
     {{30, 40, 0, 0},
      {-15, 15, -5029476.011019, -1489623.791492},
      {75, 90, 985728.269846, 5827930.698578},
      {0, 60, -1777451.769506, 2531443.178935},
      {60, 20, 3249996.538816, -1677339.514769}}},
};

TEST(GlobeProjection, ConicKindsAgreeWithProjOnTheWgs84PrimeVertical) {
    for (const KindTable& table : kConic) {
        TglobeProjection projection = Projection(table.kind);
        projection.radius = 1; // the conic kinds do not use the earth radius
        projection.SetCentre(30 * kDegree, 40 * kDegree);
        ExpectRows(projection, table.command, table.rows, -7611701.791310);
    }
}

TEST(GlobeProjection, ConicKindsOnTheEquatorStayFinite) {
    for (int kind : {GlobeBonne, GlobeConic}) {
        TglobeProjection projection = Projection(kind);
        projection.SetCentre(0, 0);
        long double x = 0, y = 0;
        projection.ProjectPoint(20, 10, x, y);
        EXPECT_TRUE(std::isfinite(static_cast<double>(x)) && std::isfinite(static_cast<double>(y))) << kind;
        EXPECT_GT(x, 0) << kind;
    }
}

TEST(GlobeProjection, KeywordsPickKindsExactly) {
    struct Case {
        const char* keyword;
        int kind;
    };
    const Case cases[] = {
        {"mercator", 0},
        {"times", 1},
        {"miller", 2},
        {"gall", 3},
        {"orthographic", 4},
        {"raw", 5},
        {"peters", 6},
        {"gall equal area", 6},
        {"cossin", 7},
        {"cossin equal area", 7},
        {"zelvane", 8},
        {"zelvane equal area", 8},
        {"bonne", 9},
        {"conic", 10},
        {"perspective", 11},
        {"lamberts", 12},
        {"lamberts azimuthal equal area", 12},
        {"polar", 0},
        {"Miller", 0},
        {"", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GlobeKindOfKeyword(c.keyword), c.kind) << c.keyword;
}

TEST(GlobeProjection, MercatorStopsAtEightyOneDegrees) {
    TglobeProjection projection = Projection(GlobeMercator);
    long double x = 0, at81 = 0, at85 = 0, atSouthPole = 0;
    projection.ProjectPoint(0, 81, x, at81);
    projection.ProjectPoint(0, 85, x, at85);
    projection.ProjectPoint(0, -90, x, atSouthPole);
    // The clamp is 81° to the last digit of a double.
    EXPECT_NEAR(static_cast<double>(at81), static_cast<double>(at85), 1e-6);
    EXPECT_NEAR(static_cast<double>(atSouthPole), -static_cast<double>(at81), kMm);
}

TEST(GlobeProjection, TimesAndRawFollowTheirFormulas) {
    // Times: X = 1.3 R λ t cos 45°, t = (248 - 164 (1 - cos(φ/2))) / 248; Y = 1.3 R (1 + cos 45°) tan(φ/2).
    TglobeProjection times = Projection(GlobeTimes);
    long double x = 0, y = 0;
    times.ProjectPoint(90, 60, x, y);
    const double t = (248 - 164 * (1 - std::cos(std::numbers::pi / 6))) / 248;
    EXPECT_NEAR(static_cast<double>(x), 1.3 * 6378137 * std::numbers::pi / 2 * t * std::sqrt(0.5), kMm);
    EXPECT_NEAR(static_cast<double>(y), 1.3 * 6378137 * (1 + std::sqrt(0.5)) * std::tan(std::numbers::pi / 6),
                kMm);
    TglobeProjection raw = Projection(GlobeRaw);
    raw.ProjectPoint(-12.5, 33.25, x, y);
    EXPECT_EQ(x, -12.5L);
    EXPECT_EQ(y, 33.25L);
}

TEST(GlobeProjection, FarSidePointsGoToTheRimAndStayHidden) {
    struct Case {
        int kind;
        double longitude, latitude, x, y;
    };
    const double R = 6378137, lambertRim = std::sqrt(2.0) * 6378137;
    const Case cases[] = {
        {GlobeOrthographic, 180, 0, 0, R},   // straight behind: (0, 0) direction, on the rim at (R, 0)
        {GlobeOrthographic, 120, 0, R, 0},   // due east
        {GlobeOrthographic, 0, -120, 0, -R}, // past the south pole: due south
        {GlobeLambert, 180, 0, lambertRim, 0}, {GlobeLambert, -135, 0, -lambertRim, 0},
    };
    for (const Case& c : cases) {
        TglobeProjection projection = Projection(c.kind);
        projection.SetCentre(0, 0);
        long double x = 0, y = 0;
        projection.ProjectPoint(c.longitude, c.latitude, x, y);
        const std::string where = std::to_string(c.kind) + " at " + std::to_string(c.longitude);
        EXPECT_TRUE(projection.pointHidden) << where;
        EXPECT_TRUE(projection.allHidden) << where;
        if (c.longitude == 180) {
            // The antipode: A and B are both 0 (up to rounding), so the direction is that of the
            // rounding residue or, when exactly 0, east.
            EXPECT_NEAR(std::hypot(static_cast<double>(x), static_cast<double>(y)),
                        c.kind == GlobeLambert ? lambertRim : R, kMm)
                << where;
        } else {
            EXPECT_NEAR(static_cast<double>(x), c.x, kMm) << where;
            EXPECT_NEAR(static_cast<double>(y), c.y, kMm) << where;
        }
    }
    // A near point after far ones clears both marks; the next far one sets only the point mark.
    TglobeProjection projection = Projection(GlobeOrthographic);
    projection.SetCentre(0, 0);
    long double x = 0, y = 0;
    projection.ProjectPoint(100, 0, x, y);
    projection.ProjectPoint(10, 0, x, y);
    EXPECT_FALSE(projection.allHidden);
    EXPECT_FALSE(projection.pointHidden);
    projection.ProjectPoint(100, 0, x, y);
    EXPECT_FALSE(projection.allHidden);
    EXPECT_TRUE(projection.pointHidden);
}

TEST(GlobeProjection, ZelvaneJoinsAtFifteenNorthOnTheLobeCentres) {
    TglobeProjection projection = Projection(GlobeZelvane);
    projection.SetUpZelvane();
    for (double longitude : {-65.0, 20.0, 135.0, -100.0, 50.0}) {
        long double xBelow = 0, yBelow = 0, xAbove = 0, yAbove = 0;
        projection.ProjectPoint(longitude, 15 - 1e-9, xBelow, yBelow);
        projection.ProjectPoint(longitude, 15 + 1e-9, xAbove, yAbove);
        EXPECT_NEAR(static_cast<double>(xBelow), static_cast<double>(xAbove), 1.0) << longitude;
        EXPECT_NEAR(static_cast<double>(yBelow), static_cast<double>(yAbove), 1.0) << longitude;
    }
}

TEST(GlobeProjection, ZelvaneLobesSplitAtMinus25And70) {
    // South of 15°N the lobe is chosen by longitude: 80° belongs to the lobe centred on 135°, so
    // it lies on the same side of that lobe's centre line as 134° does not.
    TglobeProjection projection = Projection(GlobeZelvane);
    projection.SetUpZelvane();
    auto southern = [&](double longitude) {
        long double x = 0, y = 0;
        projection.ProjectPoint(longitude, -30, x, y);
        return TglobePoint{x, y};
    };
    // Across a lobe boundary the map is torn: the points either side lie far apart.
    EXPECT_GT(std::hypot(static_cast<double>(southern(70).x - southern(70.01).x),
                         static_cast<double>(southern(70).y - southern(70.01).y)),
              10000.0);
    EXPECT_GT(std::hypot(static_cast<double>(southern(-25).x - southern(-24.99).x),
                         static_cast<double>(southern(-25).y - southern(-24.99).y)),
              10000.0);
    // Inside a lobe it is continuous; 80° and 81° are neighbours within the eastern lobe.
    EXPECT_LT(std::hypot(static_cast<double>(southern(80).x - southern(80.01).x),
                         static_cast<double>(southern(80).y - southern(80.01).y)),
              2000.0);
    EXPECT_GT(std::hypot(static_cast<double>(southern(80).x - southern(70).x),
                         static_cast<double>(southern(80).y - southern(70).y)),
              std::hypot(static_cast<double>(southern(80).x - southern(90).x),
                         static_cast<double>(southern(80).y - southern(90).y)));
}

TEST(GlobeProjection, ZelvaneCapMeetsTheMainFormulaAtItsCentre) {
    TglobeProjection projection = Projection(GlobeZelvane);
    projection.SetUpZelvane();
    const TglobePoint pole = projection.ZelvanePoint(20, -90);
    const TglobePoint capPole = projection.ZelvaneCapPoint(20, -90);
    EXPECT_NEAR(static_cast<double>(capPole.x), static_cast<double>(pole.x), 1e-6);
    EXPECT_NEAR(static_cast<double>(capPole.y), static_cast<double>(pole.y), 1e-6);
    // On the 20° meridian the cap runs straight up from its centre at the cap scale.
    const TglobePoint at60 = projection.ZelvaneCapPoint(20, -60);
    const TglobePoint main60 = projection.ZelvanePoint(20, -60);
    EXPECT_NEAR(static_cast<double>(at60.y), static_cast<double>(main60.y), 1e-6);
    EXPECT_NEAR(static_cast<double>(at60.x), static_cast<double>(pole.x), 1e-6);
}

TEST(GlobeProjection, ZelvaneSeamsAndCapBoundary) {
    EXPECT_EQ(ZelvaneSeam(80), -169);
    EXPECT_EQ(ZelvaneSeam(-60), -169);
    EXPECT_NEAR(static_cast<double>(ZelvaneSeam(-20)), -128, 1e-12);
    EXPECT_NEAR(static_cast<double>(ZelvaneSeam(52)), -190, 1e-12);         // both branches of the curve
    EXPECT_NEAR(static_cast<double>(ZelvaneCurve(52 - 1e-12)), -190, 1e-9); // meet at 52°
    EXPECT_NEAR(static_cast<double>(ZelvaneCapLatitude(20)), -40, 1e-12);
    EXPECT_NEAR(static_cast<double>(ZelvaneCapLatitude(5)), -40 - 345.0 / 15, 1e-12);
}

gobRecPtr LatLongObject(uint8_t kind, std::initializer_list<std::pair<double, double>> points) {
    gobRecPtr object = NewObjectRecord();
    object->kind = kind;
    for (const auto& [x, y] : points)
        AddObjectNode(object.get(), x, y);
    RecalcObjectExtents(object.get());
    return object;
}

TEST(GlobeProjection, ZelvaneObjectRules) {
    struct Case {
        const char* label;
        std::initializer_list<std::pair<double, double>> points;
        long double lobeOffset;
        bool cap;
    };
    const Case cases[] = {
        {"Europe", {{0, 40}, {10, 50}, {5, 45}, {0, 40}}, 0, false},
        {"over the date line", {{-179.9, 60}, {-170, 70}, {-175, 65}}, 360, false},
        {"far east at 50N", {{171, 50}, {175, 55}, {173, 52}}, -360, false},
        {"western tropics", {{-130, 10}, {-125, 14}, {-128, 12}}, 360, false},
        {"deep south", {{-60, -70}, {-50, -68}, {-55, -69}}, 0, true},
        {"south of the Indian Ocean", {{60, -50}, {70, -47}, {65, -48}}, 0, true},
        {"far south but outside the cap lobe", {{160, -50}, {170, -47}, {165, -48}}, 0, false},
    };
    for (const Case& c : cases) {
        TglobeProjection projection = Projection(GlobeZelvane);
        projection.SetUpZelvane();
        gobRecPtr object = LatLongObject(ObjectPolygon, c.points);
        projection.ApplyZelvaneObjectRules(object.get());
        EXPECT_EQ(projection.lobeOffset, c.lobeOffset) << c.label;
        EXPECT_EQ(projection.capObject, c.cap) << c.label;
    }
}

TEST(GlobeProjection, ZelvaneCapObjectsAcrossTwentyEastAreCutToThePole) {
    TglobeProjection projection = Projection(GlobeZelvane);
    projection.SetUpZelvane();
    // A ring round the pole crossing 20°E eastwards at 70°S, with one vertex at the pole and
    // one on the date line, which the cut removes.
    gobRecPtr object =
        LatLongObject(ObjectPolygon, {{-10, -70}, {30, -70}, {179.5, -75}, {-90, -89.8}, {-10, -70}});
    projection.ApplyZelvaneObjectRules(object.get());
    ASSERT_TRUE(projection.capObject);
    std::vector<std::pair<double, double>> vertices;
    for (gobNodeRec* vertex = object->first.get(); vertex; vertex = vertex->next.get())
        vertices.emplace_back(vertex->x.ToDouble(), vertex->y.ToDouble());
    // -10 < 30: down 19.99 from -70 to -89 in whole degrees, the bottom, up 20.0 back to -70.
    ASSERT_GE(vertices.size(), 2u + 20 + 1 + 20 + 1);
    EXPECT_EQ(vertices[0], (std::pair<double, double>{-10, -70}));
    EXPECT_NEAR(vertices[1].first, 19.99, 1e-9);
    EXPECT_NEAR(vertices[1].second, -70, 1e-9);
    EXPECT_NEAR(vertices[20].second, -89, 1e-9);
    EXPECT_NEAR(vertices[21].first, 19.99, 1e-9);
    EXPECT_NEAR(vertices[21].second, -89.6, 1e-9);
    EXPECT_NEAR(vertices[22].first, 20, 1e-9);
    EXPECT_NEAR(vertices[22].second, -89, 1e-9);
    EXPECT_NEAR(vertices[41].first, 20, 1e-9);
    EXPECT_NEAR(vertices[41].second, -70, 1e-9);
    EXPECT_EQ(vertices[42], (std::pair<double, double>{30, -70}));
    for (const auto& [x, y] : vertices) {
        EXPECT_LE(std::fabs(x), 179);
        EXPECT_GE(y, -89.6 - 1e-9);
    }
    EXPECT_EQ(vertices.back(), (std::pair<double, double>{-10, -70}));
}

TEST(GlobeProjection, ZelvaneOutlineIsClosedEnoughAndFinite) {
    TglobeProjection projection = Projection(GlobeZelvane);
    projection.SetUpZelvane();
    const std::vector<TglobePoint> outline = projection.ZelvaneOutline();
    // 146 + 1 + 14 + 15 + 16 + 1 + 8 + 1 + 1 + 25 + 1 + 72 + 11 + 12 + 12 + 1 + 39 + 1 + 22 + 68 + 21
    EXPECT_EQ(outline.size(), 488u);
    for (const TglobePoint& point : outline)
        ASSERT_TRUE(std::isfinite(static_cast<double>(point.x)) &&
                    std::isfinite(static_cast<double>(point.y)));
    // It starts and ends at the north pole's line, the seam at -169 and its twin at 191.
    const TglobePoint start = outline.front(), end = outline.back();
    EXPECT_NEAR(static_cast<double>(start.y), static_cast<double>(end.y), 1.0);
}

TEST(GlobeProjection, ZelvaneGraticuleLinesEndOnTheirEndValues) {
    TglobeProjection projection = Projection(GlobeZelvane);
    projection.SetUpZelvane();
    // 0° meridian: the cap boundary lies at -62.67°, so a cap piece from -90 up to it, then the rest.
    const std::vector<TglobeLine> meridian = projection.ZelvaneMeridian(0, -90, 90, 15);
    ASSERT_GE(meridian.size(), 2u);
    const TglobePoint capEnd = projection.ZelvaneCapPoint(0, ZelvaneCapLatitude(0));
    EXPECT_NEAR(static_cast<double>(meridian[0].back().x), static_cast<double>(capEnd.x), 1e-6);
    const TglobePoint north = projection.ZelvanePoint(0, 90);
    EXPECT_NEAR(static_cast<double>(meridian.back().back().y), static_cast<double>(north.y), 1e-6);
    // Steps of 1° from -90 to -63, then the boundary point.
    EXPECT_EQ(meridian[0].size(), 29u);

    // The 30°N parallel: four pieces, none in the cap.
    const std::vector<TglobeLine> parallel = projection.ZelvaneParallel(30, 15);
    EXPECT_EQ(parallel.size(), 4u);
    const TglobePoint east = projection.ZelvanePoint(ZelvaneSeam(30) + 360, 30);
    EXPECT_NEAR(static_cast<double>(parallel.back().back().x), static_cast<double>(east.x), 1e-6);
    // The 60°S parallel runs partly through the cap: the choice changes, so more lines.
    EXPECT_GT(projection.ZelvaneParallel(-60, 15).size(), 4u);
}

TEST(GlobeProjection, PerspectiveCentreAndHorizon) {
    TglobeProjection projection = Projection(GlobePerspective);
    projection.SetUpPerspective(30 * kDegree, 0, 12000000, 30 * kDegree, 0);
    long double x = 0, y = 0;
    projection.ProjectPoint(30, 0, x, y);
    EXPECT_NEAR(static_cast<double>(x), 0, 1e-6);
    EXPECT_NEAR(static_cast<double>(y), 0, 1e-6);
    EXPECT_FALSE(projection.allHidden);
    EXPECT_FALSE(projection.pointHidden);
    // North of the centre shows up, east of it right.
    projection.ProjectPoint(30, 20, x, y);
    EXPECT_GT(y, 0);
    EXPECT_NEAR(static_cast<double>(x), 0, 1e-6);
    projection.ProjectPoint(50, 0, x, y);
    EXPECT_GT(x, 0);

    // A point beyond the horizon is drawn on it, in its own direction, and hidden.
    projection.ResetMarks();
    long double farX = 0, farY = 0;
    projection.ProjectPoint(170, 0, farX, farY);
    EXPECT_TRUE(projection.pointHidden);
    EXPECT_TRUE(projection.allHidden);
    EXPECT_GT(farX, 0);
    EXPECT_NEAR(static_cast<double>(farY), 0, 1e-6);
    const Tpersp::Point horizon = projection.HorizonPoint(std::numbers::pi_v<long double> / 2);
    projection.camera.Perspective(horizon.x, horizon.y, horizon.z);
    EXPECT_NEAR(static_cast<double>(farX), projection.camera.screenX, 1e-6);
    // Horizon points lie on the earth's surface at the tangent distance from the observer.
    const Tpersp::Point& viewer = projection.camera.viewer;
    for (long double t : {0.0L, 1.0L, 2.5L}) {
        const Tpersp::Point point = projection.HorizonPoint(t);
        EXPECT_NEAR(static_cast<double>(std::sqrt(point.x * point.x + point.y * point.y + point.z * point.z)),
                    6378137, kMm);
        EXPECT_NEAR(static_cast<double>(std::sqrt((point.x - viewer.x) * (point.x - viewer.x) +
                                                  (point.y - viewer.y) * (point.y - viewer.y) +
                                                  (point.z - viewer.z) * (point.z - viewer.z))),
                    static_cast<double>(projection.tangentDistance), kMm);
    }
    // While the sea is drawn nothing is hidden.
    projection.drawingSea = true;
    projection.ResetMarks();
    projection.ProjectPoint(170, 0, x, y);
    EXPECT_FALSE(projection.pointHidden);
    EXPECT_EQ(projection.HorizonCircle().size(), 361u);
}

} // namespace
