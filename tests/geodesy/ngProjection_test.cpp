// SPDX-License-Identifier: GPL-3.0-or-later
#include "geodesy/ngProjection.h"

#include "gps/nGPS.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <span>
#include <string>

namespace {

// Compares the projection formulas with reference points computed by PROJ and checks the special
// cases around them: central meridians, clamping, zone choice, hemispheres and table edges. Small
// factories wrap each formula pair in a Projection that speaks degrees, and ExpectTable runs such
// a pair over a table in three ways: forward, inverse of the reference point, and forward then
// inverse. The formulas themselves take radians, which this factor converts. The UTM functions
// also read the global UtmSouthern, which must be false again when a test ends. Scale factors are
// not passed to the transverse Mercator formulas but multiplied into the ellipsoid beforehand.
constexpr long double kDegree = std::numbers::pi_v<long double> / 180.0L;
// One millimetre in metres, the unit of the forward and round-trip tolerances.
constexpr double kMm = 0.001;

// One point of a reference table: longitude and latitude in degrees, easting and northing in
// metres, as PROJ gives them for the command above the table.
struct Row {
    // Longitude comes first, the reverse of the order in which EPSG:4326 takes its input.
    double longitude, latitude, easting, northing;
};

// How close a row must come: the forward in metres, the inverse of the reference grid point in
// degrees, and our own forward and inverse after each other in metres.
struct Tolerance {
    // The three limits are separate because the errors have separate sources: a formula pair can
    // undo itself to a millimetre and still lie metres away from the reference, as the National
    // Grid does.
    double forward, inverse, roundTrip;
};

// A projection under test in degrees; both directions write their two outputs.
struct Projection {
    // Inputs go by value and outputs by reference, in the order longitude, latitude to easting,
    // northing, and the reverse for the inverse.
    std::function<void(long double, long double, long double&, long double&)> forward;
    std::function<void(long double, long double, long double&, long double&)> inverse;
};

// The difference of two longitudes in degrees, across the antimeridian too.
long double LongitudeDifference(long double a, long double b) {
    // std::remainder brings the difference into the range from -180 to 180. For 179.5 and -179.5
    // the plain difference of 359 becomes -1, and 180 against -180 gives 0.
    return std::remainder(a - b, 360.0L);
}

// Treats the small patch between two nearby points as flat: degrees become metres on a sphere,
// with the eastward part shrunk by the cosine of the second latitude. 1e-9° of latitude comes out
// as about 0.11 mm. It holds only for points close together, which is what a round trip gives, and
// ExpectTable passes the reference point second.
double GroundDistance(long double longitude1, long double latitude1, long double longitude2,
                      long double latitude2) {
    const long double radius = 6378137.0L;
    const long double east =
        LongitudeDifference(longitude1, longitude2) * kDegree * radius * std::cos(latitude2 * kDegree);
    const long double north = (latitude1 - latitude2) * kDegree * radius;
    return static_cast<double>(std::hypot(east, north));
}

// Failures are reported without stopping, so one run shows every row that is off. The tolerance is
// asked for row by row because the transverse Mercator series loses accuracy away from its central
// meridian.
void ExpectTable(const std::string& label, const Projection& projection, std::span<const Row> rows,
                 const std::function<Tolerance(const Row&)>& toleranceOf) {
    for (const Row& row : rows) {
        const Tolerance tolerance = toleranceOf(row);
        const std::string where =
            label + " at " + std::to_string(row.longitude) + ", " + std::to_string(row.latitude);
        long double easting = 0, northing = 0;
        projection.forward(row.longitude, row.latitude, easting, northing);
        // The limit applies to the straight distance in the plane, not to easting and northing one
        // by one.
        EXPECT_LT(std::hypot(easting - row.easting, northing - row.northing), tolerance.forward) << where;

        long double longitude = 0, latitude = 0;
        // The inverse starts from PROJ's grid point rather than from our own forward result.
        // Otherwise an error shared by both directions would cancel out and go unseen.
        projection.inverse(row.easting, row.northing, longitude, latitude);
        // Longitude is compared through the wrap-aware difference, so a result of -180 for a row
        // at 180 counts as equal. Latitude needs no such care.
        EXPECT_LT(std::fabs(LongitudeDifference(longitude, row.longitude)), tolerance.inverse) << where;
        EXPECT_LT(std::fabs(latitude - row.latitude), tolerance.inverse) << where;

        // Now our own easting and northing go back in, which measures only how well the two
        // directions undo each other, whatever their distance from PROJ.
        projection.inverse(easting, northing, longitude, latitude);
        EXPECT_LT(GroundDistance(longitude, latitude, row.longitude, row.latitude), tolerance.roundTrip)
            << where;
    }
}

// Gives ExpectTable the function it wants for tables whose limits do not depend on the point. The
// tolerance is captured by value, as the returned function outlives the parameter.
std::function<Tolerance(const Row&)> Fixed(Tolerance tolerance) {
    return [tolerance](const Row&) { return tolerance; };
}
// Serves the projections held to the same limits at every point: Mercator, both conics, and the
// Irish grid on its own ellipsoid.
constexpr Tolerance kClosedForm{kMm, 1e-9, kMm};

// The series is within 1 mm of the exact projection up to 3.5° from its central meridian and
// 5 mm at 5°; its inverse is the weaker half (0.85 mm, 7.6e-9°, at 3°).
std::function<Tolerance(const Row&)> SeriesTolerance(double centralMeridian) {
    // The returned function carries its own copy of the meridian, since it is called after this
    // function has ended.
    return [centralMeridian](const Row& row) -> Tolerance {
        // A plain subtraction is enough, as the tables used with it lie around -2° and 145°, far
        // from the antimeridian. A row at longitude 3 in the -2° table has an offset of 5 and gets
        // the widest limits.
        const double offset = std::fabs(row.longitude - centralMeridian);
        // Each band includes its upper bound: the row at 148.5°, exactly 3.5 from 145, still has
        // to meet 1 mm in the forward direction.
        if (offset <= 2)
            return {kMm, 1e-9, kMm};
        if (offset <= 3)
            return {kMm, 1e-8, kMm};
        if (offset <= 3.5)
            return {kMm, 2e-8, 3 * kMm};
        // Covers the rows 5° out. The inverse limit of 1.5e-7° is about 17 mm on the ground, in
        // step with the 15 mm allowed for the round trip.
        return {5 * kMm, 1.5e-7, 15 * kMm};
    };
}

// The rounded zone constants move zone z's central meridian by (z - 1) × 1.2e-10 rad: about
// 0.8 mm of easting and 7e-9° of longitude per zone.
Tolerance UtmTolerance(int zone) {
    // Zone 31 gets 30 × 0.8 + 1 = 25 mm and 30 × 7e-9 + 1e-8 = 2.2e-7°; zone 60 gets 48.2 mm and
    // 4.23e-7°. The round trip stays at 1 mm in each zone, because forward and inverse use the
    // same shifted meridian and its offset cancels.
    return {(zone - 1) * 0.8 * kMm + kMm, (zone - 1) * 7e-9 + 1e-8, kMm};
}

// The record is zeroed before InitWgs84 fills it, so no field is left with an indeterminate value.
TDatumRec Wgs84() {
    TDatumRec record{};
    InitWgs84(record);
    return record;
}

// Starts from the WGS84 record and replaces the axes, so the other fields keep what InitWgs84 gave
// them. The axes must be set before ScaleEllipsoid runs: set afterwards, they would overwrite the
// scaled ones and the scale factor would be lost.
TDatumRec Ellipsoid(double a, double b, long double scaleFactor) {
    TDatumRec record = Wgs84();
    record.a = a;
    record.b = b;
    ScaleEllipsoid(record, scaleFactor);
    return record;
}

// Both closures copy the record and the parameters, so the returned pair stays valid after the
// temporaries it was built from are gone. Angles are in degrees here and are converted at each
// call.
Projection TransverseMercator(const TDatumRec& record, long double originLatitude,
                              long double originLongitude, long double falseEasting,
                              long double falseNorthing) {
    return {[=](long double longitude, long double latitude, long double& easting, long double& northing) {
                TransverseMercatorForward(record, longitude * kDegree, latitude * kDegree,
                                          originLatitude * kDegree, originLongitude * kDegree, falseEasting,
                                          falseNorthing, easting, northing);
            },
            [=](long double easting, long double northing, long double& longitude, long double& latitude) {
                // The inverse takes the false northing before the false easting, the opposite of
                // the forward. Both are long double, so the compiler would not notice a swap.
                TransverseMercatorInverse(record, easting, northing, originLatitude * kDegree,
                                          originLongitude * kDegree, falseNorthing, falseEasting, longitude,
                                          latitude);
                // The formula writes radians into the caller's variables, and they are converted
                // in place.
                longitude /= kDegree;
                latitude /= kDegree;
            }};
}

// The hemisphere is not an argument of the UTM functions but the global UtmSouthern. The closures
// set it just before each call and clear it right after, so a northern and a southern Projection
// can be used in turn without affecting each other.
Projection Utm(int zone, bool southern) {
    const TDatumRec record = Wgs84();
    return {[=](long double longitude, long double latitude, long double& easting, long double& northing) {
                UtmSouthern = southern;
                UtmForward(zone, record, longitude * kDegree, latitude * kDegree, easting, northing);
                // The switch goes back to false, not to its former value, so a test that has set
                // it by hand must set it again after using such a pair.
                UtmSouthern = false;
            },
            [=](long double easting, long double northing, long double& longitude, long double& latitude) {
                // The inverse needs the same setting as the forward: southern northings carry an
                // offset of 10,000 km that has to come off before the latitude is worked out.
                UtmSouthern = southern;
                UtmInverse(zone, record, easting, northing, longitude, latitude);
                UtmSouthern = false;
                longitude /= kDegree;
                latitude /= kDegree;
            }};
}

// Adapts a formula pair that takes its inputs in radians and gives radians back.
Projection InRadians(std::function<void(long double, long double, long double&, long double&)> forward,
                     std::function<void(long double, long double, long double&, long double&)> inverse) {
    // Only the angles are converted; eastings and northings pass through untouched. Both functions
    // are copied into the closures, so callers may hand in temporaries, as they do with lambdas
    // and plain function names.
    return {[=](long double longitude, long double latitude, long double& easting, long double& northing) {
                forward(longitude * kDegree, latitude * kDegree, easting, northing);
            },
            [=](long double easting, long double northing, long double& longitude, long double& latitude) {
                inverse(easting, northing, longitude, latitude);
                longitude /= kDegree;
                latitude /= kDegree;
            }};
}

// Builds either conic from the same parameters, which works because the Lambert and Albers
// functions share one signature.
Projection Conic(bool lambert, long double originLongitude, long double originLatitude,
                 long double southParallel, long double northParallel) {
    const TDatumRec record = Wgs84();
    // Only the origin is converted to radians. The two standard parallels are handed on in
    // degrees, as the conic functions expect them, so converting them here as well would give a
    // wrong cone.
    const long double lambda0 = originLongitude * kDegree, phi0 = originLatitude * kDegree;
    const auto forward = lambert ? LambertConicForward : AlbersForward;
    const auto inverse = lambert ? LambertConicInverse : AlbersInverse;
    return InRadians(
        [=](long double longitude, long double latitude, long double& easting, long double& northing) {
            // The false origin of 1000000, 2000000 is fixed here and has to match +x_0 and +y_0 in
            // the commands above the four conic tables.
            forward(record, longitude, latitude, lambda0, phi0, southParallel, northParallel, 1000000,
                    2000000, easting, northing);
        },
        [=](long double easting, long double northing, long double& longitude, long double& latitude) {
            inverse(record, easting, northing, lambda0, phi0, southParallel, northParallel, 1000000, 2000000,
                    longitude, latitude);
        });
}

// The Mercator pair works in double, while Projection passes long double, so this adapter converts
// on the way in and out.
Projection Mercator() {
    const TDatumRec record = Wgs84();
    return InRadians(
        [=](long double longitude, long double latitude, long double& x, long double& y) {
            // A double reference cannot bind to a long double, so the results land in locals
            // first. At 20,000 km a double still resolves a few nanometres, far below the 1 mm
            // limit.
            double easting = 0, northing = 0;
            MercatorForward(record, static_cast<double>(longitude), static_cast<double>(latitude), easting,
                            northing);
            x = easting;
            y = northing;
        },
        [=](long double x, long double y, long double& longitude, long double& latitude) {
            // The same detour for the inverse. The values are still in radians when copied out;
            // InRadians turns them into degrees afterwards.
            double lambda = 0, phi = 0;
            MercatorInverse(record, static_cast<double>(x), static_cast<double>(y), lambda, phi);
            longitude = lambda;
            latitude = phi;
        });
}

// cs2cs -f %.6f +proj=longlat +a=6377563.396 +b=6356256.909 +to +proj=tmerc +lat_0=49 +lon_0=-2
// +k=0.9996012717 +x_0=400000 +y_0=-100000 +a=6377563.396 +b=6356256.909
const Row kTransverseMercatorAiry[] = {
    {-2, -80, 400000.000000, -14407935.002293},  {-3, -80, 380617.140914, -14408101.584403},
    {-1, -80, 419382.859086, -14408101.584403},  {0, -80, 438760.169851, -14408601.289170},
    {1, -80, 458126.384727, -14409433.991896},   {-5, -80, 341873.615273, -14409433.991896},
    {1.5, -80, 467803.597985, -14409975.155783}, {3, -80, 496803.344849, -14412097.476518},
    {-7, -80, 303196.655151, -14412097.476518},  {-2, -45, 400000.000000, -10509659.522520},
    {-3, -45, 321192.156200, -10510145.844612},  {-1, -45, 478807.843800, -10510145.844612},
    {0, -45, 557615.722348, -10511605.109406},   {1, -45, 636423.648161, -10514038.212499},
    {-5, -45, 163576.351839, -10514038.212499},  {1.5, -45, 675827.621139, -10515620.396573},
    {3, -45, 794039.446552, -10521832.502177},   {-7, -45, 5960.553448, -10521832.502177},
    {-2, -10, 400000.000000, -6632404.428352},   {-3, -10, 290408.984297, -6632570.511456},
    {-1, -10, 509591.015703, -6632570.511456},   {0, -10, 619213.621639, -6633069.007576},
    {1, -10, 728899.451330, -6633900.658017},    {-5, -10, 71100.548670, -6633900.658017},
    {1.5, -10, 783775.983078, -6634441.783597},  {3, -10, 948587.793330, -6636568.877313},
    {-7, -10, -148587.793330, -6636568.877313},  {-2, 0, 400000.000000, -5527063.814551},
    {-3, 0, 288729.215471, -5527063.814551},     {-1, 0, 511270.784529, -5527063.814551},
    {0, 0, 622575.703104, -5527063.814551},      {1, 0, 733948.942438, -5527063.814551},
    {-5, 0, 66051.057562, -5527063.814551},      {1.5, 0, 789671.893140, -5527063.814551},
    {3, 0, 957037.711146, -5527063.814551},      {-7, 0, -157037.711146, -5527063.814551},
    {-2, 1, 400000.000000, -5416540.803283},     {-3, 1, 288746.052994, -5416523.857888},
    {-1, 1, 511253.947006, -5416523.857888},     {0, 1, 622542.002089, -5416472.995576},
    {1, 1, 733898.325893, -5416388.137872},      {-5, 1, 66101.674107, -5416388.137872},
    {1.5, 1, 789612.791120, -5416332.921840},    {3, 1, 956953.002078, -5416115.858646},
    {-7, 1, -156953.002078, -5416115.858646},    {-2, 30, 400000.000000, -2208503.344996},
    {-3, 30, 303558.686718, -2208082.513393},    {-1, 30, 496441.313282, -2208082.513393},
    {0, 30, 592897.424853, -2206819.565425},     {1, 30, 689383.128361, -2204713.140686},
    {-5, 30, 110616.871639, -2204713.140686},    {1.5, 30, 737641.697674, -2203342.950670},
    {3, 30, 882502.433955, -2197959.864266},     {-7, 30, -82502.433955, -2197959.864266},
    {-2, 52, 400000.000000, 233553.731331},      {-3, 52, 331356.891855, 234025.789930},
    {-1, 52, 468643.108145, 234025.789930},      {0, 52, 537281.172807, 235442.150168},
    {1, 52, 605909.130349, 237803.365169},       {-5, 52, 194090.869651, 237803.365169},
    {1.5, 52, 640217.726089, 239338.566727},     {3, 52, 743114.247652, 245364.411306},
    {-7, 52, 56885.752348, 245364.411306},       {-2, 75, 400000.000000, 2795883.576943},
    {-3, 75, 371113.709812, 2796127.074957},     {-1, 75, 428886.290188, 2796127.074957},
    {0, 75, 457764.959760, 2796857.524649},      {1, 75, 486628.387478, 2798074.792906},
    {-5, 75, 313371.612522, 2798074.792906},     {1.5, 75, 501052.003681, 2798865.918091},
    {3, 75, 544279.025575, 2801968.807759},      {-7, 75, 255720.974425, 2801968.807759},
};

// cs2cs -f %.6f +proj=longlat +a=6378137 +b=6356752.3141 +to +proj=tmerc +lat_0=-30 +lon_0=145 +k=0.9999
// +x_0=250000 +y_0=1000000 +a=6378137 +b=6356752.3141
const Row kTransverseMercatorSouth[] = {
    {145, -80, 250000.000000, -4564469.971343},   {144, -80, 230609.378936, -4564636.620162},
    {146, -80, 269390.621064, -4564636.620162},   {147, -80, 288775.691587, -4565136.525039},
    {148, -80, 308149.661777, -4565969.561225},   {142, -80, 191850.338223, -4565969.561225},
    {148.5, -80, 317830.750331, -4566510.941825}, {150, -80, 346842.110315, -4568634.112456},
    {140, -80, 153157.889685, -4568634.112456},   {145, -45, 250000.000000, -664664.496906},
    {144, -45, 171161.043030, -665151.010997},    {146, -45, 328838.956970, -665151.010997},
    {147, -45, 407677.948847, -666610.851916},    {148, -45, 486516.988297, -669044.915635},
    {142, -45, 13483.011703, -669044.915635},     {148.5, -45, 525936.518249, -670627.724398},
    {150, -45, 644195.015371, -676842.282846},    {140, -45, -144195.015371, -676842.282846},
    {145, -10, 250000.000000, 3214037.138767},    {144, -10, 140366.334096, 3213870.991027},
    {146, -10, 359633.665904, 3213870.991027},    {147, -10, 469298.935094, 3213372.300891},
    {148, -10, 579027.454167, 3212540.326737},    {142, -10, -79027.454167, 3212540.326737},
    {148.5, -10, 633925.344499, 3211998.990504},  {150, -10, 798801.305821, 3209871.068561},
    {140, -10, -298801.305821, 3209871.068561},   {145, 0, 250000.000000, 4319781.386469},
    {144, 0, 138685.951554, 4319781.386469},      {146, 0, 361314.048446, 4319781.386469},
    {147, 0, 472662.245030, 4319781.386469},      {148, 0, 584078.790580, 4319781.386469},
    {142, 0, -84078.790580, 4319781.386469},      {148.5, 0, 639823.409392, 4319781.386469},
    {150, 0, 807254.313074, 4319781.386469},      {140, 0, -307254.313074, 4319781.386469},
    {145, 1, 250000.000000, 4430344.717582},      {144, 1, 138702.795220, 4430361.669567},
    {146, 1, 361297.204780, 4430361.669567},      {147, 1, 472628.531718, 4430412.551656},
    {148, 1, 584028.155565, 4430497.442361},      {142, 1, -84028.155565, 4430497.442361},
    {148.5, 1, 639764.285803, 4430552.679868},    {150, 1, 807169.573080, 4430769.827505},
    {140, 1, -307169.573080, 4430769.827505},     {145, 30, 250000.000000, 7639562.772937},
    {144, 30, 153520.900808, 7639983.769424},     {146, 30, 346479.099192, 7639983.769424},
    {147, 30, 442973.002870, 7641247.212236},     {148, 30, 539496.510877, 7643354.462361},
    {142, 30, -39496.510877, 7643354.462361},     {148.5, 30, 587773.989022, 7644725.189311},
    {150, 30, 732691.487401, 7650110.385441},     {140, 30, -232691.487401, 7650110.385441},
    {145, 52, 250000.000000, 10082548.601952},    {144, 52, 181329.691951, 10083020.847605},
    {146, 52, 318670.308049, 10083020.847605},    {147, 52, 387335.570688, 10084437.769083},
    {148, 52, 455990.722347, 10086799.919742},    {142, 52, 44009.277653, 10086799.919742},
    {148.5, 52, 490312.913089, 10088335.729650},  {150, 52, 593250.208467, 10094363.962153},
    {140, 52, -93250.208467, 10094363.962153},    {145, 75, 250000.000000, 12645886.279841},
    {144, 75, 221102.154980, 12646129.875257},    {146, 75, 278897.845020, 12646129.875257},
    {147, 75, 307788.066378, 12646860.617136},    {148, 75, 336663.039786, 12648078.372314},
    {142, 75, 163336.960214, 12648078.372314},    {148.5, 75, 351092.425596, 12648869.813958},
    {150, 75, 394336.738785, 12651973.944819},    {140, 75, 105663.261215, 12651973.944819},
};

// cs2cs -f %.6f +proj=longlat +a=6378137 +b=6356752.3141 +to +proj=utm +zone=31 +a=6378137 +b=6356752.3141
const Row kUtm31[] = {
    {3, 0, 500000.000000, 0.000000},        {2, 0, 388719.349109, 0.000000},
    {5, 0, 722595.439676, 0.000000},        {0, 0, 166021.443081, 0.000000},
    {6, 0, 833978.556919, 0.000000},        {3, 1, 500000.000000, 110530.158797},
    {2, 1, 388736.187721, 110547.105695},   {5, 1, 722561.736479, 110597.972519},
    {0, 1, 166072.062904, 110682.837754},   {6, 1, 833927.937096, 110682.837754},
    {3, 10, 500000.000000, 1105412.491251}, {2, 10, 390399.227485, 1105578.589143},
    {5, 10, 719233.138834, 1106077.129656}, {0, 10, 171071.263941, 1106908.854193},
    {6, 10, 828928.736059, 1106908.854193}, {3, 45, 500000.000000, 4982950.400061},
    {2, 45, 421184.697082, 4983436.768184}, {5, 45, 657630.640732, 4984896.171106},
    {0, 45, 263553.973896, 4987329.504533}, {6, 45, 736446.026104, 4987329.504533},
    {3, 60, 500000.000000, 6651411.190192}, {2, 60, 444223.733247, 6651832.735263},
    {5, 60, 611544.041979, 6653097.435125}, {0, 60, 332705.178873, 6655205.483464},
    {6, 60, 667294.821127, 6655205.483464}, {3, 84, 500000.000000, 9328093.830431},
    {2, 84, 488330.479240, 9328195.110971}, {5, 84, 523335.564504, 9328498.923762},
    {0, 84, 465005.344938, 9329005.182318}, {6, 84, 534994.655062, 9329005.182318},
};

// cs2cs -f %.6f +proj=longlat +a=6378137 +b=6356752.3141 +to +proj=utm +zone=32 +a=6378137 +b=6356752.3141
const Row kUtm32[] = {
    {9, 0, 500000.000000, 0.000000},         {8, 0, 388719.349109, 0.000000},
    {11, 0, 722595.439676, 0.000000},        {6, 0, 166021.443081, 0.000000},
    {12, 0, 833978.556919, 0.000000},        {9, 1, 500000.000000, 110530.158797},
    {8, 1, 388736.187721, 110547.105695},    {11, 1, 722561.736479, 110597.972519},
    {6, 1, 166072.062904, 110682.837754},    {12, 1, 833927.937096, 110682.837754},
    {9, 10, 500000.000000, 1105412.491251},  {8, 10, 390399.227485, 1105578.589143},
    {11, 10, 719233.138834, 1106077.129656}, {6, 10, 171071.263941, 1106908.854193},
    {12, 10, 828928.736059, 1106908.854193}, {9, 45, 500000.000000, 4982950.400061},
    {8, 45, 421184.697082, 4983436.768184},  {11, 45, 657630.640732, 4984896.171106},
    {6, 45, 263553.973896, 4987329.504533},  {12, 45, 736446.026104, 4987329.504533},
    {9, 60, 500000.000000, 6651411.190192},  {8, 60, 444223.733247, 6651832.735263},
    {11, 60, 611544.041979, 6653097.435125}, {6, 60, 332705.178873, 6655205.483464},
    {12, 60, 667294.821127, 6655205.483464}, {9, 84, 500000.000000, 9328093.830431},
    {8, 84, 488330.479240, 9328195.110971},  {11, 84, 523335.564504, 9328498.923762},
    {6, 84, 465005.344938, 9329005.182318},  {12, 84, 534994.655062, 9329005.182318},
};

// cs2cs -f %.6f +proj=longlat +a=6378137 +b=6356752.3141 +to +proj=utm +zone=60 +a=6378137 +b=6356752.3141
const Row kUtm60[] = {
    {177, 0, 500000.000000, 0.000000},        {176, 0, 388719.349109, 0.000000},
    {179, 0, 722595.439676, 0.000000},        {174, 0, 166021.443081, 0.000000},
    {180, 0, 833978.556919, 0.000000},        {177, 1, 500000.000000, 110530.158797},
    {176, 1, 388736.187721, 110547.105695},   {179, 1, 722561.736479, 110597.972519},
    {174, 1, 166072.062904, 110682.837754},   {180, 1, 833927.937096, 110682.837754},
    {177, 10, 500000.000000, 1105412.491251}, {176, 10, 390399.227485, 1105578.589143},
    {179, 10, 719233.138834, 1106077.129656}, {174, 10, 171071.263941, 1106908.854193},
    {180, 10, 828928.736059, 1106908.854193}, {177, 45, 500000.000000, 4982950.400061},
    {176, 45, 421184.697082, 4983436.768184}, {179, 45, 657630.640732, 4984896.171106},
    {174, 45, 263553.973896, 4987329.504533}, {180, 45, 736446.026104, 4987329.504533},
    {177, 60, 500000.000000, 6651411.190192}, {176, 60, 444223.733247, 6651832.735263},
    {179, 60, 611544.041979, 6653097.435125}, {174, 60, 332705.178873, 6655205.483464},
    {180, 60, 667294.821127, 6655205.483464}, {177, 84, 500000.000000, 9328093.830431},
    {176, 84, 488330.479240, 9328195.110971}, {179, 84, 523335.564504, 9328498.923762},
    {174, 84, 465005.344938, 9329005.182318}, {180, 84, 534994.655062, 9329005.182318},
};

// cs2cs -f %.6f +proj=longlat +a=6378137 +b=6356752.3141 +to +proj=utm +zone=33 +south +a=6378137
// +b=6356752.3141
const Row kUtm33South[] = {
    {15, -80, 500000.000000, 1118414.184151}, {14, -80, 480615.196704, 1118247.585331},
    {17, -80, 538764.057716, 1117747.830440}, {12, -80, 441867.784866, 1116915.044190},
    {18, -80, 558132.215134, 1116915.044190}, {15, -45, 500000.000000, 5017049.599939},
    {14, -45, 421184.697082, 5016563.231816}, {17, -45, 657630.640732, 5015103.828894},
    {12, -45, 263553.973896, 5012670.495467}, {18, -45, 736446.026104, 5012670.495467},
    {15, -10, 500000.000000, 8894587.508749}, {14, -10, 390399.227485, 8894421.410857},
    {17, -10, 719233.138834, 8893922.870344}, {12, -10, 171071.263941, 8893091.145807},
    {18, -10, 828928.736059, 8893091.145807}, {15, -1, 500000.000000, 9889469.841203},
    {14, -1, 388736.187721, 9889452.894305},  {17, -1, 722561.736479, 9889402.027481},
    {12, -1, 166072.062904, 9889317.162246},  {18, -1, 833927.937096, 9889317.162246},
    {15, 0, 500000.000000, 10000000.000000},  {14, 0, 388719.349109, 10000000.000000},
    {17, 0, 722595.439676, 10000000.000000},  {12, 0, 166021.443081, 10000000.000000},
    {18, 0, 833978.556919, 10000000.000000},
};

// cs2cs -f %.6f +proj=longlat +a=6378137 +b=6356752.3141 +to +proj=merc +a=6378137 +b=6356752.3141
const Row kMercator[] = {
    {-179, -85, -19926188.851996, -19929239.113090},
    {-179, -60, -19926188.851996, -8362698.548249},
    {-179, -30, -19926188.851996, -3482189.085264},
    {-179, -1, -19926188.851996, -110579.965217},
    {-179, 0, -19926188.851996, 0.000000},
    {-179, 1, -19926188.851996, 110579.965217},
    {-179, 30, -19926188.851996, 3482189.085264},
    {-179, 60, -19926188.851996, 8362698.548249},
    {-179, 85, -19926188.851996, 19929239.113090},
    {-3, -85, -333958.472380, -19929239.113090},
    {-3, -60, -333958.472380, -8362698.548249},
    {-3, -30, -333958.472380, -3482189.085264},
    {-3, -1, -333958.472380, -110579.965217},
    {-3, 0, -333958.472380, 0.000000},
    {-3, 1, -333958.472380, 110579.965217},
    {-3, 30, -333958.472380, 3482189.085264},
    {-3, 60, -333958.472380, 8362698.548249},
    {-3, 85, -333958.472380, 19929239.113090},
    {0, -85, 0.000000, -19929239.113090},
    {0, -60, 0.000000, -8362698.548249},
    {0, -30, 0.000000, -3482189.085264},
    {0, -1, 0.000000, -110579.965217},
    {0, 0, 0.000000, 0.000000},
    {0, 1, 0.000000, 110579.965217},
    {0, 30, 0.000000, 3482189.085264},
    {0, 60, 0.000000, 8362698.548249},
    {0, 85, 0.000000, 19929239.113090},
    {45, -85, 5009377.085697, -19929239.113090},
    {45, -60, 5009377.085697, -8362698.548249},
    {45, -30, 5009377.085697, -3482189.085264},
    {45, -1, 5009377.085697, -110579.965217},
    {45, 0, 5009377.085697, 0.000000},
    {45, 1, 5009377.085697, 110579.965217},
    {45, 30, 5009377.085697, 3482189.085264},
    {45, 60, 5009377.085697, 8362698.548249},
    {45, 85, 5009377.085697, 19929239.113090},
    {179, -85, 19926188.851996, -19929239.113090},
    {179, -60, 19926188.851996, -8362698.548249},
    {179, -30, 19926188.851996, -3482189.085264},
    {179, -1, 19926188.851996, -110579.965217},
    {179, 0, 19926188.851996, 0.000000},
    {179, 1, 19926188.851996, 110579.965217},
    {179, 30, 19926188.851996, 3482189.085264},
    {179, 60, 19926188.851996, 8362698.548249},
    {179, 85, 19926188.851996, 19929239.113090},
};

// cs2cs -f %.6f +proj=longlat +a=6378137 +b=6356752.3141 +to +proj=lcc +lat_1=33 +lat_2=45 +lat_0=39
// +lon_0=-96 +x_0=1000000 +y_0=2000000 +a=6378137 +b=6356752.3141
const Row kLambertNorth[] = {
    {-126, 10, -2616697.678110, -725438.652352}, {-126, 20, -2229031.901852, 405881.112099},
    {-126, 33, -1752948.751401, 1795228.097602}, {-126, 39, -1537913.193486, 2422763.442807},
    {-126, 45, -1322673.402027, 3050894.799987}, {-126, 60, -766072.467720, 4675215.739459},
    {-126, 75, -128773.523348, 6535036.584597},  {-96, 10, 1000000.000000, -1327905.106254},
    {-96, 20, 1000000.000000, -132008.303214},   {-96, 33, 1000000.000000, 1336644.212621},
    {-96, 39, 1000000.000000, 2000000.000000},   {-96, 45, 1000000.000000, 2663985.820406},
    {-96, 60, 1000000.000000, 4381024.874848},   {-96, 75, 1000000.000000, 6347006.441523},
    {-80, 10, 2954259.091314, -1155418.268615},  {-80, 20, 2744786.407923, 21990.054116},
    {-80, 33, 2487537.970870, 1467937.305540},   {-80, 39, 2371344.904318, 2121037.659187},
    {-80, 45, 2255041.481497, 2774758.305596},   {-80, 60, 1954285.783092, 4465252.057242},
    {-80, 75, 1609925.439273, 6400839.687423},   {-66, 10, 4616697.678110, -725438.652352},
    {-66, 20, 4229031.901852, 405881.112099},    {-66, 33, 3752948.751401, 1795228.097602},
    {-66, 39, 3537913.193486, 2422763.442807},   {-66, 45, 3322673.402027, 3050894.799987},
    {-66, 60, 2766072.467720, 4675215.739459},   {-66, 75, 2128773.523348, 6535036.584597},
};

// cs2cs -f %.6f +proj=longlat +a=6378137 +b=6356752.3141 +to +proj=lcc +lat_1=-36 +lat_2=-18 +lat_0=-32
// +lon_0=135 +x_0=1000000 +y_0=2000000 +a=6378137 +b=6356752.3141
const Row kLambertSouth[] = {
    {110, -10, -1807549.769730, 4153906.090903}, {110, -18, -1630196.312978, 3274168.416052},
    {110, -25, -1478094.999698, 2519690.560712}, {110, -32, -1326520.213206, 1767824.469819},
    {110, -36, -1239254.406523, 1334954.317349}, {110, -45, -1038243.520348, 337867.184892},
    {110, -60, -671940.232773, -1479130.399497}, {135, -10, 1000000.000000, 4434086.057789},
    {135, -18, 1000000.000000, 3536649.360760},  {135, -25, 1000000.000000, 2766992.525736},
    {135, -32, 1000000.000000, 2000000.000000},  {135, -36, 1000000.000000, 1558421.139641},
    {135, -45, 1000000.000000, 541274.087308},   {135, -60, 1000000.000000, -1312278.803809},
    {145, -10, 2129268.682475, 4389132.859942},  {145, -18, 2057932.563487, 3494535.865032},
    {145, -25, 1996753.505683, 2727314.406399},  {145, -32, 1935786.230487, 1962748.826551},
    {145, -36, 1900685.679964, 1522567.226221},  {145, -45, 1819833.934772, 508638.667904},
    {145, -60, 1672497.337072, -1339049.143157}, {160, -10, 3807549.769730, 4153906.090903},
    {160, -18, 3630196.312978, 3274168.416052},  {160, -25, 3478094.999698, 2519690.560712},
    {160, -32, 3326520.213206, 1767824.469819},  {160, -36, 3239254.406523, 1334954.317349},
    {160, -45, 3038243.520348, 337867.184892},   {160, -60, 2671940.232773, -1479130.399497},
};

// cs2cs -f %.6f +proj=longlat +a=6378137 +b=6356752.3141 +to +proj=aea +lat_1=33 +lat_2=45 +lat_0=39
// +lon_0=-96 +x_0=1000000 +y_0=2000000 +a=6378137 +b=6356752.3141
const Row kAlbersNorth[] = {
    {-126, 10, -2543356.425849, -535483.379286}, {-126, 20, -2209477.209795, 446555.767151},
    {-126, 33, -1753678.974343, 1787195.401395}, {-126, 39, -1538619.813890, 2419749.044179},
    {-126, 45, -1323289.493919, 3053100.248622}, {-126, 60, -803831.618588, 4580982.021348},
    {-126, 75, -379181.235900, 5830006.456826},  {-96, 10, 1000000.000000, -1121360.974977},
    {-96, 20, 1000000.000000, -84116.444479},    {-96, 33, 1000000.000000, 1331887.319763},
    {-96, 39, 1000000.000000, 2000000.000000},   {-96, 45, 1000000.000000, 2668955.076869},
    {-96, 60, 1000000.000000, 4282726.806597},   {-96, 75, 1000000.000000, 5601965.218689},
    {-80, 10, 2914265.554524, -953639.383621},   {-80, 20, 2733890.394407, 67801.274303},
    {-80, 33, 2487649.611071, 1462230.238779},   {-80, 39, 2371465.887628, 2120163.286969},
    {-80, 45, 2255135.672763, 2778925.896699},   {-80, 60, 1974503.357448, 4368109.554830},
    {-80, 75, 1745089.913639, 5667247.522769},   {-66, 10, 4543356.425849, -535483.379286},
    {-66, 20, 4209477.209795, 446555.767151},    {-66, 33, 3753678.974343, 1787195.401395},
    {-66, 39, 3538619.813890, 2419749.044179},   {-66, 45, 3323289.493919, 3053100.248622},
    {-66, 60, 2803831.618588, 4580982.021348},   {-66, 75, 2379181.235900, 5830006.456826},
};

// cs2cs -f %.6f +proj=longlat +a=6378137 +b=6356752.3141 +to +proj=aea +lat_1=-36 +lat_2=-18 +lat_0=-32
// +lon_0=135 +x_0=1000000 +y_0=2000000 +a=6378137 +b=6356752.3141
const Row kAlbersSouth[] = {
    {110, -10, -1800692.131198, 4164202.229173}, {110, -18, -1630759.327023, 3306919.264963},
    {110, -25, -1479021.972388, 2541429.342080}, {110, -32, -1326433.514778, 1771645.745092},
    {110, -36, -1239733.736402, 1334259.665557}, {110, -45, -1049120.854898, 372649.122697},
    {110, -60, -762712.790909, -1072232.313012}, {135, -10, 1000000.000000, 4439107.985467},
    {135, -18, 1000000.000000, 3565145.035074},  {135, -25, 1000000.000000, 2784761.125177},
    {135, -32, 1000000.000000, 2000000.000000},  {135, -36, 1000000.000000, 1554103.785460},
    {135, -45, 1000000.000000, 573783.375219},   {135, -60, 1000000.000000, -899210.834672},
    {145, -10, 2126307.763432, 4395004.960606},  {145, -18, 2057968.714498, 3523717.973988},
    {145, -25, 1996947.026814, 2745723.500705},  {145, -32, 1935583.065205, 1963365.214621},
    {145, -36, 1900716.457632, 1518834.277770},  {145, -45, 1824060.846022, 541515.484364},
    {145, -60, 1708880.879475, -926968.603966},  {160, -10, 3800692.131198, 4164202.229173},
    {160, -18, 3630759.327023, 3306919.264963},  {160, -25, 3479021.972388, 2541429.342080},
    {160, -32, 3326433.514778, 1771645.745092},  {160, -36, 3239733.736402, 1334259.665557},
    {160, -45, 3049120.854898, 372649.122697},   {160, -60, 2762712.790909, -1072232.313012},
};

// cs2cs -f %.6f +proj=longlat +a=6377563.4 +b=6356256.9 +to +proj=tmerc +lat_0=53.5 +lon_0=-8 +k=1.000035
// +x_0=200000 +y_0=250000 +a=6377563.4 +b=6356256.9
const Row kIrishGrid[] = {
    {-10, 51.5, 61133.935141, 29355.433412},  {-10, 52.5, 64195.135767, 140600.502848},
    {-10, 53.5, 67298.071889, 251862.125258}, {-10, 54.5, 70441.805952, 363140.140593},
    {-10, 55.3, 72985.529086, 452174.235359}, {-9, 51.5, 130564.596654, 27932.539806},
    {-9, 52.5, 132094.898064, 139189.878875}, {-9, 53.5, 133646.087221, 250465.491251},
    {-9, 54.5, 135217.695821, 361759.200044}, {-9, 55.3, 136489.365663, 450807.063443},
    {-8, 51.5, 200000.000000, 27458.306172},  {-8, 52.5, 200000.000000, 138719.729678},
    {-8, 53.5, 200000.000000, 250000.000000}, {-8, 54.5, 200000.000000, 361298.934658},
    {-8, 55.3, 200000.000000, 450351.383451}, {-7, 51.5, 269435.403346, 27932.539806},
    {-7, 52.5, 267905.101936, 139189.878875}, {-7, 53.5, 266353.912779, 250465.491251},
    {-7, 54.5, 264782.304179, 361759.200044}, {-7, 55.3, 263510.634337, 450807.063443},
    {-6, 51.5, 338866.064859, 29355.433412},  {-6, 52.5, 335804.864233, 140600.502848},
    {-6, 53.5, 332701.928111, 251862.125258}, {-6, 54.5, 329558.194048, 363140.140593},
    {-6, 55.3, 327014.470914, 452174.235359},
};

// cs2cs -f %.6f +proj=longlat +ellps=mod_airy +to +proj=tmerc +lat_0=53.5 +lon_0=-8 +k=1.000035 +x_0=200000
// +y_0=250000 +ellps=mod_airy
const Row kIrishGridEpsg29903[] = {
    {-10.3, 51.8, 41363.026834, 63344.166630}, {-6.26, 53.35, 315855.479035, 234718.929661},
    {-8, 53.5, 200000.000000, 250000.000000},  {-7.3, 55.3, 244456.292267, 450567.643910},
    {-6, 52, 337335.932551, 84981.665511},
};

// echo 'lat lon' | cs2cs -f %.3f EPSG:4326 EPSG:27700
const Row kNationalGrid[] = {
    {-5.71, 50.07, 134622.317, 25471.599},   {-6.3, 49.92, 91456.987, 11067.723},
    {-4.14, 50.37, 247911.023, 54423.145},   {-0.13, 51.51, 529868.690, 180665.320},
    {1.31, 51.13, 631687.718, 141956.983},   {1.3, 52.63, 623424.046, 308695.520},
    {-1.9, 52.48, 406888.610, 286901.875},   {-3.18, 51.48, 318152.631, 176331.990},
    {-5.1, 51.88, 186729.957, 224703.227},   {-4.4, 53.3, 240159.715, 380803.415},
    {-1.08, 53.96, 460462.003, 451937.636},  {-1.61, 54.97, 425065.062, 564000.594},
    {-3.19, 55.95, 325784.748, 673635.768},  {-5.47, 56.41, 186023.445, 729599.345},
    {-6.39, 58.21, 142235.660, 932983.480},  {-7.45, 57.02, 69394.414, 805308.161},
    {-4.22, 57.48, 266989.953, 845481.045},  {-2.1, 57.15, 394048.458, 806573.147},
    {-2.96, 58.98, 344913.121, 1010712.765}, {-1.15, 60.15, 447297.006, 1140915.175},
    {-0.88, 60.76, 461132.905, 1209073.008},
};

// Fixture for the tests that depend on the global UtmSouthern, whether they set it themselves or
// need it to start out false.
class UtmSwitch : public ::testing::Test {
protected:
    // Runs after each test of the fixture, even one that failed an assertion, so a southern
    // setting cannot leak into a later test and shift its northings by 10,000 km.
    void TearDown() override { UtmSouthern = false; }
};

} // namespace

TEST(TransverseMercator, AgreesWithProjOnPointGrids) {
    // The arguments repeat the command above the table, with +k folded into the ellipsoid. The
    // first grid has its origin in the northern hemisphere and the second in the southern, and
    // both tables run from 80° S to 75° N.
    ExpectTable(
        "Airy, 49N 2W",
        TransverseMercator(Ellipsoid(6377563.396, 6356256.909, 0.9996012717L), 49, -2, 400000, -100000),
        kTransverseMercatorAiry, SeriesTolerance(-2));
    ExpectTable("WGS84, 30S 145E",
                TransverseMercator(Ellipsoid(6378137, 6356752.3141, 0.9999L), -30, 145, 250000, 1000000),
                kTransverseMercatorSouth, SeriesTolerance(145));
}

TEST(TransverseMercator, CentralMeridianAndItsNeighbourhood) {
    // The same ellipsoid, scale and origin as the National Grid table, but the false origin is
    // passed in each call, so exact equality with it can be tested.
    const TDatumRec record = Ellipsoid(6377563.396, 6356256.909, 0.9996012717L);
    const long double phi0 = 49 * kDegree, lambda0 = -2 * kDegree, latitude = 52 * kDegree;
    long double onMeridianEasting = 0, onMeridianNorthing = 0;
    TransverseMercatorForward(record, lambda0, latitude, phi0, lambda0, 400000, -100000, onMeridianEasting,
                              onMeridianNorthing);
    // Exact equality is intended: on the central meridian the longitude difference is 0, so
    // nothing may be added to the false easting.
    EXPECT_EQ(onMeridianEasting, 400000);

    // Within 0.0001 rad of the meridian the square of the longitude difference is taken as 0.
    long double easting = 0, northing = 0;
    // 0.00009 rad is about 350 m east of the meridian at this latitude. The easting still has to
    // grow, while the northing must equal the one on the meridian to the last bit, as its
    // quadratic term is dropped.
    TransverseMercatorForward(record, lambda0 + 0.00009L, latitude, phi0, lambda0, 400000, -100000, easting,
                              northing);
    EXPECT_EQ(northing, onMeridianNorthing);
    EXPECT_GT(easting, 400000);
    // Just past the threshold the quadratic term comes in at once. At 0.00011 rad it raises the
    // northing by about 19 mm, so the 5 mm bound below tells the two branches apart clearly.
    TransverseMercatorForward(record, lambda0 + 0.00011L, latitude, phi0, lambda0, 400000, -100000, easting,
                              northing);
    EXPECT_GT(northing, onMeridianNorthing + 0.005);

    long double longitude = 0, phi = 0;
    // Starting at the false origin, northing before easting, the inverse has nothing to solve and
    // must return the origin exactly, without any residue from the iteration.
    TransverseMercatorInverse(record, 400000, -100000, phi0, lambda0, -100000, 400000, longitude, phi);
    EXPECT_EQ(phi, phi0);
    EXPECT_EQ(longitude, lambda0);
}

TEST(TransverseMercator, ProjectsNoFurtherThan45DegreesFromTheMeridian) {
    const TDatumRec record = Wgs84();
    long double clampedEasting = 0, clampedNorthing = 0, easting = 0, northing = 0;
    // Both signs are tried, because the limit must keep the side: 60° west has to land on the
    // result for 45° west, not for 45° east.
    for (long double side : {1.0L, -1.0L}) {
        // Exact equality between the results for 60° and 45° shows that the longitude difference
        // itself is cut off before the series is evaluated.
        TransverseMercatorForward(record, side * 60 * kDegree, 0.5L, 0, 0, 0, 0, easting, northing);
        TransverseMercatorForward(record, side * 45 * kDegree, 0.5L, 0, 0, 0, 0, clampedEasting,
                                  clampedNorthing);
        EXPECT_EQ(easting, clampedEasting);
        EXPECT_EQ(northing, clampedNorthing);
    }
}

// The footpoint latitude is iterated until its meridian arc matches the northing, at low
// latitudes too (a test on the size of the last correction stopped decimetres short).
TEST(TransverseMercator, FootpointMeetsTheNorthingWithin10Micrometres) {
    // The scale factor is part of this record, so MeridianArc and the projected northing are on
    // the same scale and can be compared directly.
    const TDatumRec record = Ellipsoid(6378137, 6356752.3141, 0.9996L);
    // Runs from close to the equator up to 70°, with one southern latitude so that negative
    // northings go through the iteration too.
    for (long double degrees : {0.5L, 5.0L, 20.0L, 40.0L, 70.0L, -35.0L}) {
        long double easting = 0, northing = 0, longitude = 0, latitude = 0;
        // The point lies on the central meridian with origin latitude and false northing 0, so its
        // northing is the meridian arc from the equator and nothing else.
        TransverseMercatorForward(record, 0, degrees * kDegree, 0, 0, 500000, 0, easting, northing);
        TransverseMercatorInverse(record, easting, northing, 0, 0, 0, 500000, longitude, latitude);
        // Measures the arc at the latitude that came back instead of comparing latitudes, which
        // gives the iteration's remaining error directly in metres.
        EXPECT_LT(std::fabs(MeridianArc(record, 0, latitude) - northing), 1e-5L) << degrees;
        // The easting equals the false easting, so the longitude has to be exactly the central
        // meridian, here 0.
        EXPECT_EQ(longitude, 0) << degrees;
    }
}

TEST_F(UtmSwitch, AgreesWithProjInNorthernAndSouthernZones) {
    // Each zone needs its own tolerance because the meridian offset grows with the zone number: 25
    // mm here, 25.8 mm for zone 32 and 48.2 mm for zone 60.
    ExpectTable("zone 31", Utm(31, false), kUtm31, Fixed(UtmTolerance(31)));
    ExpectTable("zone 32", Utm(32, false), kUtm32, Fixed(UtmTolerance(32)));
    ExpectTable("zone 60", Utm(60, false), kUtm60, Fixed(UtmTolerance(60)));
    // The one table with southern northings. Its rows run from 80° S to the equator, where the
    // northing is 10,000,000 rather than 0.
    ExpectTable("zone 33 south", Utm(33, true), kUtm33South, Fixed(UtmTolerance(33)));
}

// A zone of -1 asks UtmForward to pick the zone from the longitude. Comparing with an explicit
// zone for exact equality shows which one it picked, as neighbouring zones give quite different
// eastings.
TEST_F(UtmSwitch, ZoneFromTheLongitude) {
    const TDatumRec record = Wgs84();
    // The expected zones follow floor((longitude + 180) / 6) + 1: for 3° that is floor(30.5) + 1 =
    // 31. At exactly 180° it gives 61, since the longitude is not wrapped round to zone 1.
    const struct {
        double longitude;
        int zone;
    } rows[] = {{3, 31}, {-177.5, 1}, {179.9, 60}, {180, 61}};
    for (const auto& row : rows) {
        long double easting = 0, northing = 0, zoneEasting = 0, zoneNorthing = 0;
        // 0.8 rad is about 45.8° N. The latitude plays no part in the expected zone, so one value
        // serves each row.
        UtmForward(-1, record, row.longitude * kDegree, 0.8L, easting, northing);
        UtmForward(row.zone, record, row.longitude * kDegree, 0.8L, zoneEasting, zoneNorthing);
        EXPECT_EQ(easting, zoneEasting) << row.longitude;
        EXPECT_EQ(northing, zoneNorthing) << row.longitude;
    }
}

TEST_F(UtmSwitch, SouthernNorthingsStartAtTenThousandKilometres) {
    const TDatumRec record = Wgs84();
    // Stays set for the rest of the test, so forward and inverse run in the same mode; TearDown
    // clears it.
    UtmSouthern = true;
    long double easting = 0, northing = 0, longitude = 0, latitude = 0;
    // On the central meridian of zone 31 at the equator the projection itself gives a northing of
    // 0, which leaves only the southern offset.
    UtmForward(31, record, 3 * kDegree, 0, easting, northing);
    EXPECT_EQ(northing, 10000000);
    // A point 1° off the meridian and well south of the equator, so the round trip depends on the
    // offset being taken off again and on the sign of the latitude.
    UtmForward(31, record, 2 * kDegree, -20 * kDegree, easting, northing);
    UtmInverse(31, record, easting, northing, longitude, latitude);
    EXPECT_LT(GroundDistance(longitude / kDegree, latitude / kDegree, 2, -20), kMm);
}

TEST_F(UtmSwitch, InverseLongitudesStayWithinHalfATurn) {
    const TDatumRec record = Wgs84();
    long double easting = 0, northing = 0, longitude = 0, latitude = 0;
    // Zone 60 has its central meridian at 177°, so 180.5° is a valid point 3.5° to the east that
    // crosses the antimeridian. The forward takes the longitude as it stands, beyond 180°.
    UtmForward(60, record, 180.5L * kDegree, 10 * kDegree, easting, northing);
    UtmInverse(60, record, easting, northing, longitude, latitude);
    // Compared directly, without LongitudeDifference, because the wrap is what is being tested:
    // 180.5 itself would be a failure. The 2e-8° allowed is the limit that SeriesTolerance sets
    // for points 3.5° out.
    EXPECT_NEAR(static_cast<double>(longitude / kDegree), -179.5, 2e-8) << "3.5° from the central meridian";
}

TEST(Mercator, AgreesWithProjToEightyFiveDegrees) {
    // The table stops at 85° because the Mercator northing grows without bound towards the poles.
    // Its longitudes of -179° and 179° check both ends of the easting.
    ExpectTable("WGS84", Mercator(), kMercator, Fixed(kClosedForm));
}

TEST(ConicProjections, AgreeWithProjInBothHemispheres) {
    // Arguments are origin longitude, origin latitude, southern and northern parallel. For the
    // southern tables -36 therefore comes before -18, although it is the larger number without its
    // sign.
    ExpectTable("Lambert north", Conic(true, -96, 39, 33, 45), kLambertNorth, Fixed(kClosedForm));
    ExpectTable("Lambert south", Conic(true, 135, -32, -36, -18), kLambertSouth, Fixed(kClosedForm));
    ExpectTable("Albers north", Conic(false, -96, 39, 33, 45), kAlbersNorth, Fixed(kClosedForm));
    ExpectTable("Albers south", Conic(false, 135, -32, -36, -18), kAlbersSouth, Fixed(kClosedForm));
}

// Runs each conic once with its origin at 40° N and once at 40° S. The origin sits between the
// standard parallels in both cases, so the cone is well defined.
TEST(ConicProjections, OriginMapsToTheFalseOrigin) {
    const TDatumRec record = Wgs84();
    for (bool lambert : {true, false}) {
        for (double sign : {1.0, -1.0}) {
            // Mirroring by the sign also swaps the order of the parallels: the southern case
            // passes -30 before -50, the more northerly first, and must give the same result at
            // the origin.
            const long double lambda0 = 20 * kDegree, phi0 = sign * 40 * kDegree;
            long double easting = 0, northing = 0;
            (lambert ? LambertConicForward : AlbersForward)(record, lambda0, phi0, lambda0, phi0, sign * 30,
                                                            sign * 50, 700000, 300000, easting, northing);
            // Exact equality is possible since at the origin the angle on the cone is 0 and the
            // two radii are equal, so nothing is added to the false origin. In a failure message
            // the first digit tells Lambert (1) from Albers (0), followed by the sign.
            EXPECT_EQ(easting, 700000) << lambert << sign;
            EXPECT_EQ(northing, 300000) << lambert << sign;
        }
    }
}

// The built-in shift table is coarse: the grid is good to about 6 m against the Helmert shift of
// EPSG:4326 to EPSG:27700, and its inverse does not undo the table exactly.
TEST(NationalGrid, WithinSixMetresOfTheOfficialGrid) {
    // Three limits of quite different size: 6 m against the official grid, 1e-4° (about 11 m of
    // latitude) for the inverse of an official grid point, and 1 cm for forward and inverse after
    // each other.
    ExpectTable("National Grid", InRadians(NationalGridForward, NationalGridInverse), kNationalGrid,
                Fixed({6.0, 1e-4, 0.01}));
}

// The shift table has its nodes 350 km apart, counted from grid point 0, 0. The rows step from a
// node to the middle of a cell, to the last column, and then off the table on its different sides,
// where a defined shift must still come back.
TEST(NationalGrid, ShiftTableEdges) {
    const struct {
        const char* label;
        // The shifts are in metres and are what must be added to the coordinates. They are whole
        // or half metres, which binary floating point holds exactly, so the checks below can ask
        // for equality.
        long double easting, northing, eastShift, northShift;
    } rows[] = {
        {"a node", 350000, 700000, 97, -62},
        {"between the first two nodes", 175000, 0, 94, -81},
        {"the last column", 700000, 0, 102, -82},
        {"beyond the last column", 1000000, 350000, 105, -78},
        {"beyond the last row", 350000, 2000000, 104, -49},
        {"beyond both", 900000, 1500000, 107, -52},
        {"half a cell west", -175000, 0, 90, -83},
        {"half a cell south", 0, -175000, 93.5, -85.5},
        {"further west", -500000, 0, 92, -82},
        {"further south-west", -400000, -800000, 92, -82},
        {"far outside", 1e12L, 1e12L, 107, -52},
    };
    // Points far beyond the table share one result per side: 900000, 1500000 and 1e12, 1e12 both
    // give 107, -52, and both rows labelled as further out to the west give 92, -82.
    for (const auto& row : rows) {
        long double easting = row.easting, northing = row.northing;
        // Changes the coordinates in place, so the table lookup has to use the values as they come
        // in. With true the shift is added: 175000, 0 becomes 175094, -81.
        NationalGridShift(easting, northing, true);
        EXPECT_EQ(easting - row.easting, row.eastShift) << row.label;
        EXPECT_EQ(northing - row.northing, row.northShift) << row.label;
        // The coordinates were altered by the first call and must be put back, or the second
        // lookup would take place at the shifted point.
        easting = row.easting;
        northing = row.northing;
        // With false the same shift is subtracted: 175000, 0 becomes 174906, 81. It is looked up
        // at the point passed in, not at the point it leads to, which is why adding and then
        // subtracting does not cancel exactly where the shift varies.
        NationalGridShift(easting, northing, false);
        EXPECT_EQ(row.easting - easting, row.eastShift) << row.label;
        EXPECT_EQ(row.northing - northing, row.northShift) << row.label;
    }
    long double east = 0, north = 0;
    // Calls the lookup directly, without the steps that turn an easting and northing into its
    // arguments, to pin down its answer for a negative first argument.
    NationalGridShiftAt(-3, 9, east, north);
    EXPECT_EQ(east, 99);
    EXPECT_EQ(north, -44);
}

// The Irish grid keeps its own ellipsoid: Airy 1830's axes rounded to 0.1 m. EPSG:29903 uses the
// modified Airy ellipsoid, which puts the same latitude and longitude up to about 8.6 m away (in
// the far south-west); the formula itself agrees with PROJ on the grid's own ellipsoid.
TEST(IrishGrid, AgreesWithProjOnItsEllipsoid) {
    // Here the reference uses the grid's own rounded axes, so the limits of an exact formula apply
    // and any error in the projection itself would show.
    ExpectTable("Irish grid", InRadians(IrishGridForward, IrishGridInverse), kIrishGrid, Fixed(kClosedForm));
    // The same functions against the official definition. The 9 m limit covers the difference
    // between the ellipsoids, while the round trip keeps its 1 mm because it uses only our own
    // pair and never meets the other ellipsoid.
    ExpectTable("EPSG:29903", InRadians(IrishGridForward, IrishGridInverse), kIrishGridEpsg29903,
                Fixed({9.0, 1e-4, kMm}));
}
