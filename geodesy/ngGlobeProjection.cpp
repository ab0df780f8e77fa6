// SPDX-License-Identifier: GPL-3.0-or-later
#include "geodesy/ngGlobeProjection.h"

#include "vector/btypes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr long double kPi = std::numbers::pi_v<long double>;
constexpr long double kDegree = kPi / 180.0L;
constexpr long double kQuarterPi = kPi / 4;
// Mercator stops at 81° so that the poles stay on the page.
constexpr long double kMercatorLimit = 1.413716694115407L;

// The conic kinds take the prime-vertical radius of WGS84 at the standard parallel.
constexpr long double kWgs84Major = 6378137.0L;
constexpr long double kWgs84EccentricitySquared = 0.00669438L;
// The Bonne and conic cases divide by the tangent of the standard parallel, so a parallel on the
// equator would put the cone apex at infinity. SetCentre moves anything nearer than this to one
// degree.
constexpr long double kSmallestStandardParallel = 1.0L * kDegree;

// The interrupted kind's fixed frame: its own earth radius, the height of its cone apex, the
// latitude where its northern and southern parts meet, and the wing angle.
constexpr long double kZelvaneRadius = 12734934.0L / 2;
constexpr long double kZelvaneApex = 1.6L * kZelvaneRadius;
constexpr long double kZelvaneJoin = kPi / 12;
constexpr long double kZelvaneWing = kPi / 6;
// Radius of the parallel at the join latitude. ZelvanePoint needs it to place the southern lobes
// so that they meet the northern part without a step.
const long double kZelvaneJoinRadius = kZelvaneRadius * std::cos(kPi / 12);

struct KeywordKind {
    const char* keyword;
    int kind;
};

// Keywords are compared exactly, including case and spaces, and several of them may lead to one
// kind.
constexpr KeywordKind kKeywords[] = {
    {"mercator", GlobeMercator},
    {"times", GlobeTimes},
    {"miller", GlobeMiller},
    {"gall", GlobeGall},
    {"orthographic", GlobeOrthographic},
    {"raw", GlobeRaw},
    {"peters", GlobePeters},
    {"gall equal area", GlobePeters},
    {"cossin", GlobeCossin},
    {"cossin equal area", GlobeCossin},
    {"zelvane", GlobeZelvane},
    {"zelvane equal area", GlobeZelvane},
    {"bonne", GlobeBonne},
    {"conic", GlobeConic},
    {"perspective", GlobePerspective},
    {"lamberts azimuthal equal area", GlobeLambert},
    {"lamberts", GlobeLambert},
};

// Integer-counted steps from `from` to `to` (either direction) of about `step`, always ending on
// `to` itself; loops over reals would drift and miss the end value.
template <typename Visit> void StepAlong(long double from, long double to, long double step, Visit visit) {
    // Written as a negation so that a NaN step also ends here; only the two ends are then visited.
    if (!(step > 0)) {
        visit(from);
        visit(to);
        return;
    }
    const long double span = std::fabs(to - from);
    const long double direction = to >= from ? 1.0L : -1.0L;
    // The small addition keeps a quotient that rounding left just under a whole number from losing
    // a step. From 0 to 10 by 3 gives a count of 3 and visits 0, 3, 6, 9 and then 10.
    long count = static_cast<long>(std::floor(span / step + 1e-9L));
    for (long i = 0; i <= count; ++i) {
        const long double value = from + direction * step * i;
        // When the last counted step already falls on the end, it is left to the final visit, so
        // the end is not visited twice. From 0 to 10 by 5 visits 0, 5 and 10; equal ends give a
        // single visit.
        if (i == count && std::fabs(value - to) < 1e-9L)
            break;
        visit(value);
    }
    visit(to);
}

} // namespace

// An unknown keyword is not reported: it silently gives Mercator.
int GlobeKindOfKeyword(const std::string& keyword) {
    for (const KeywordKind& entry : kKeywords)
        if (keyword == entry.keyword)
            return entry.kind;
    return GlobeMercator;
}

// Two cosine arcs in degrees that meet at latitude 52, where both give -190. The upper one reaches
// -169 at 67 and the lower one about -148 at the equator, the values with which ZelvaneSeam
// continues on either side.
long double ZelvaneCurve(long double latitude) {
    if (latitude >= 52)
        return -179.5L - 10.5L * std::cos((latitude - 52) * kPi / 15);
    return -190.0L + 28.88L * (1 - std::cos((52 - latitude) * kPi / 80));
}

// The western edge of the map as a longitude for each latitude; the eastern edge is the same value
// plus 360. South of the equator it moves one degree east per degree of latitude, from -148 at 0
// to -93 at -55, and beyond that it jumps back to -169.
long double ZelvaneSeam(long double latitude) {
    if (latitude > 67 || latitude < -55)
        return -169;
    if (latitude >= 0)
        return ZelvaneCurve(latitude);
    return -148 - latitude;
}

// The boundary between the main map and the southern cap is a spiral: it starts at -40 on the 20°
// meridian and sinks one degree for every 15° eastwards, to nearly -64 after a full turn.
// Longitude 0 counts as 360 and gives about -62.67. Only one turn is added, so longitudes below
// -340 would leave that range.
long double ZelvaneCapLatitude(long double longitude) {
    const long double shifted = longitude >= 20 ? longitude : longitude + 360;
    return -40 - (shifted - 20) / 15;
}

TglobeProjection::TglobeProjection() = default;

// Takes radians. The kind must be set first, because the limit on the standard parallel depends on
// it; latitude 0 becomes +1° there. The stored sine and cosine are what the orthographic and
// Lambert cases read, so writing centreLatitude directly would leave them stale.
void TglobeProjection::SetCentre(long double longitude, long double latitude) {
    if ((kind == GlobeBonne || kind == GlobeConic) && std::fabs(latitude) < kSmallestStandardParallel)
        latitude = latitude < 0 ? -kSmallestStandardParallel : kSmallestStandardParallel;
    centreLongitude = longitude;
    centreLatitude = latitude;
    sinCentreLatitude = std::sin(latitude);
    cosCentreLatitude = std::cos(latitude);
}

// Works in polar coordinates about an apex on the y axis: rho is the distance from it and theta
// the angle off the axis, with the 20° meridian as the middle. North of the join the map is one
// fan; south of it each lobe is laid out around its own central meridian.
TglobePoint TglobeProjection::ZelvanePoint(long double longitude, long double latitude) const {
    const long double latitudeRadians = latitude * kDegree;
    const long double fromJoin = latitudeRadians - kZelvaneJoin;
    // The limits belong to the lobe on their western side: -25 is still in the -65 lobe and 70
    // still in the 20 lobe. Callers that want the other edge of a cut pass a slightly larger
    // longitude.
    const long double lobe = longitude <= -25 ? -65 : longitude <= 70 ? 20 : 135;
    const long double shifted = (longitude - 20) * kDegree;
    const long double lobeCentre = (lobe - 20) * kDegree;
    const long double cosLatitude = std::cos(latitudeRadians);

    long double rho = 0, theta = 0;
    if (fromJoin < 0) {
        rho = kZelvaneApex - kZelvaneRadius * fromJoin;
        // The second term turns the lobe's central meridian to where the northern formula puts it
        // at the join. There both formulas reduce to the join radius times the longitude from 20°,
        // over the apex distance, so the parts meet.
        theta = kZelvaneRadius * cosLatitude * (shifted - lobeCentre) / rho +
                (kZelvaneJoinRadius / kZelvaneApex) * lobeCentre;
        // A small extra turn of the outer lobes that starts at zero at the join and reaches its
        // full value at the equator, where 6 × -15° is -90° and the sine is -1. Further south it
        // stays constant, so there is no jump.
        if (lobe == 135)
            theta += fromJoin > -kPi / 12 ? 0.04L * std::sin(6 * fromJoin) : -0.04L;
        else if (lobe == -65)
            theta += fromJoin > -kPi / 12 ? -0.02L * std::sin(6 * fromJoin) : 0.02L;
    } else {
        const long double bend = std::sin(3.5L * fromJoin);
        const long double stretched = (1 + 0.007L * bend) * fromJoin * (1 + 0.0003L * fromJoin / kDegree);
        rho = kZelvaneApex - kZelvaneRadius * stretched;
        theta = kZelvaneRadius * cosLatitude * shifted * (1 - 0.025L * bend) / rho;
    }

    TglobePoint point;
    if (theta < -kZelvaneWing || theta > kZelvaneWing) {
        // The wings fold the far east and west of the fan back towards the middle.
        const long double wing = theta < -kZelvaneWing ? -kZelvaneWing : kZelvaneWing;
        // Past the wing angle, points turn about a second centre, which lies `fold` along the wing
        // ray from the apex. The arc length beyond the ray is kept while the radius shrinks from
        // rho to rest. On the ray itself the arc is zero and both branches give the same point.
        const long double arc = rho * (theta - wing);
        const long double fold = 0.85L * (kZelvaneApex - northPoleHeight);
        const long double rest = rho - fold;
        const long double turned = rest == 0 ? wing : arc / rest + wing;
        point.y = kZelvaneApex - fold * std::cos(wing) - rest * std::cos(turned);
        point.x = fold * std::sin(wing) + rest * std::sin(turned);
    } else {
        point.y = kZelvaneApex - rho * std::cos(theta);
        point.x = rho * std::sin(theta);
    }
    return point;
}

// Polar coordinates about the south pole, with the angle measured from the 20° meridian. It reads
// the cap centre and scale, so SetUpZelvaneCap must have run before.
TglobePoint TglobeProjection::ZelvaneCapPoint(long double longitude, long double latitude) const {
    const long double fromPole = (latitude + 90) * capScale;
    if (longitude > 360)
        longitude -= 360;
    long double angle = (longitude - 20) * kDegree;
    // The tolerance of 0.0001 radian, about 0.006°, decides which edge of the unrolled cap a
    // longitude just west of 20° belongs to. 19.999 stays at angle zero, while 19.99 is taken
    // round to almost a full turn. The cuts elsewhere rely on this difference.
    if (angle < -0.0001L)
        angle += 2 * kPi;
    // Shrinks the angle so that arcs along a parallel keep their length on the sphere, which
    // leaves the cap an open fan and not a full disc. At -60 the share is about 0.5 / 0.5236 =
    // 0.955, so 360° becomes about 344°. At the pole the quotient would be zero over zero.
    const long double share = fromPole == 0 ? 1 : kZelvaneRadius * std::cos(latitude * kDegree) / fromPole;
    angle *= share;
    return {capCentreX + fromPole * std::sin(angle), capCentreY + fromPole * std::cos(angle)};
}

// Along the 20° meridian theta is zero, so ZelvanePoint gives a straight line there. Taking the
// pole and the length per degree from it makes the cap's 20° meridian coincide with that of the
// main map.
void TglobeProjection::SetUpZelvaneCap() {
    const TglobePoint at60 = ZelvanePoint(20, -60);
    const TglobePoint atPole = ZelvanePoint(20, -90);
    capCentreX = atPole.x;
    capCentreY = atPole.y;
    capScale = (at60.y - atPole.y) / 30;
}

void TglobeProjection::SetUpZelvane() {
    // The north pole's height enters only the wings, which neither it nor the cap points reach.
    northPoleHeight = 0;
    northPoleHeight = ZelvanePoint(0, 90).y;
    SetUpZelvaneCap();
}

// Spherical, in radians and metres, with the origin at the earth's centre: longitude 0 lies on the
// negative y axis, 90° east on the positive x axis and north on positive z. HorizonCircle inverts
// this layout, so both must change together.
Tpersp::Point TglobeProjection::EarthPoint(long double longitude, long double latitude,
                                           long double height) const {
    const long double distance = radius + height;
    return {distance * std::cos(latitude) * std::sin(longitude),
            -distance * std::cos(latitude) * std::cos(longitude), distance * std::sin(latitude)};
}

// Angles are radians here. Depends on the radius, so it has to run again when the radius changes.
void TglobeProjection::SetUpPerspective(long double observerLon, long double observerLat,
                                        long double altitudeMetres, long double targetLon,
                                        long double targetLat) {
    observerLongitude = observerLon;
    observerLatitude = observerLat;
    altitude = altitudeMetres;

    camera.viewer = EarthPoint(observerLon, observerLat, altitudeMetres);
    camera.target = EarthPoint(targetLon, targetLat, 0);
    camera.up = EarthPoint(targetLon, targetLat, 10000);
    camera.UpdateView();

    // A second camera at the same place looks at the earth's centre. ProjectPoint uses it only to
    // find in which direction from the centre a hidden point lies.
    centreCamera.viewer = camera.viewer;
    centreCamera.target = {0, 0, 0};
    centreCamera.up = {0, 0, 10000};
    centreCamera.UpdateView();

    const long double distance = radius + altitudeMetres;
    // The horizon is the circle where sight lines touch the sphere. At an altitude of one radius
    // the distance is 2R, so the tangent is 1.732R, the angle 30°, the circle's radius 0.866R and
    // its plane 0.5R from the centre. The limits keep the root and arcsine defined for an observer
    // below the surface.
    tangentDistance = std::sqrt(std::max(0.0L, distance * distance - radius * radius));
    horizonAngle = distance > 0 ? std::asin(std::clamp(radius / distance, -1.0L, 1.0L)) : 0;
    horizonRadius = radius * std::cos(horizonAngle);
    horizonOffset = radius * std::sin(horizonAngle);
}

// Direction 0 is the northern end of the horizon and 90° the eastern. The circle is built as if
// the observer stood on longitude 0, tilted by the observer's latitude, and then turned about the
// axis to the real longitude.
Tpersp::Point TglobeProjection::HorizonPoint(long double direction) const {
    const long double sinLatitude = std::sin(observerLatitude), cosLatitude = std::cos(observerLatitude);
    const long double x = horizonRadius * std::sin(direction);
    const long double y = -(cosLatitude * horizonOffset - horizonRadius * std::cos(direction) * sinLatitude);
    const long double z = horizonRadius * std::cos(direction) * cosLatitude + sinLatitude * horizonOffset;
    const long double plan = std::hypot(x, y);
    const long double angle = std::atan2(x, -y) + observerLongitude;
    return {plan * std::sin(angle), -plan * std::cos(angle), z};
}

std::vector<TglobePoint> TglobeProjection::HorizonCircle() const {
    std::vector<TglobePoint> points;
    points.reserve(361);
    // Both 0 and 360 are included, so the last point closes the circle.
    for (int degree = 0; degree <= 360; ++degree) {
        const Tpersp::Point point = HorizonPoint(degree * kDegree);
        const long double distance = std::sqrt(point.x * point.x + point.y * point.y + point.z * point.z);
        const long double latitude =
            distance > 0 ? std::asin(std::clamp(point.z / distance, -1.0L, 1.0L)) : 0;
        // Longitudes come back between -180 and 180 degrees, so neighbouring points can jump by a
        // full turn there.
        points.push_back({std::atan2(point.x, -point.y) / kDegree, latitude / kDegree});
    }
    return points;
}

// Needed before each object: ProjectPoint only ever clears allHidden, and only for these three
// kinds, so the others must start with false. It also wipes the marks ApplyZelvaneObjectRules
// sets, so it must run before that.
void TglobeProjection::ResetMarks() {
    allHidden = kind == GlobeOrthographic || kind == GlobePerspective || kind == GlobeLambert;
    pointHidden = false;
    lobeOffset = 0;
    capObject = false;
}

void TglobeProjection::ProjectPoint(long double longitude, long double latitude, long double& x,
                                    long double& y) {
    if (kind == GlobeRaw) {
        x = longitude;
        y = latitude;
        return;
    }
    // The offset and the choice of formula hold for a whole object, so its vertices are not torn
    // apart between the cap and the main map.
    if (kind == GlobeZelvane) {
        longitude += lobeOffset;
        const TglobePoint point =
            capObject ? ZelvaneCapPoint(longitude, latitude) : ZelvanePoint(longitude, latitude);
        x = point.x;
        y = point.y;
        return;
    }

    const long double lambda = longitude * kDegree;
    long double phi = latitude * kDegree;
    // Used by the conic and azimuthal cases only. The cylindrical kinds and Cossin measure x from
    // Greenwich, whatever the centre.
    const long double fromCentre = lambda - centreLongitude;
    switch (kind) {
    case GlobeTimes: {
        // Narrows the meridians towards the poles: 1 at the equator, about 0.81 at 90°.
        const long double t = (248 - 164 * (1 - std::cos(phi / 2))) / 248;
        x = 1.3L * radius * lambda * t * std::cos(kQuarterPi);
        y = 1.3L * radius * (1 + std::cos(kQuarterPi)) * std::tan(phi / 2);
        return;
    }
    case GlobeMiller:
        x = radius * lambda;
        // The latitude is scaled by 0.4 inside the tangent, so a pole gives tan 81° and a finite
        // height of about 2.3 radii; no limit is needed as for Mercator.
        y = 1.25L * radius * std::log(std::tan(phi / 2.5L + kQuarterPi));
        return;
    case GlobeGall:
        x = radius * lambda * std::cos(kQuarterPi);
        y = radius * (1 + std::cos(kQuarterPi)) * std::tan(phi / 2);
        return;
    case GlobePeters:
        x = radius * lambda * std::cos(kQuarterPi);
        y = radius * std::sin(phi) / std::cos(kQuarterPi);
        return;
    case GlobeCossin:
        x = radius * lambda * std::cos(phi);
        y = radius * phi;
        return;
    case GlobeBonne:
    case GlobeConic: {
        const long double sinParallel = std::sin(centreLatitude);
        const long double primeVertical =
            kWgs84Major / std::sqrt(1 - kWgs84EccentricitySquared * sinParallel * sinParallel);
        // Coordinates are measured from the cone apex, not from the centre of the map. A southern
        // parallel makes this distance and rho negative, and the same formulas then place the apex
        // below the map with east still to the right.
        const long double apexDistance = primeVertical / std::tan(centreLatitude);
        if (kind == GlobeBonne) {
            const long double rho = apexDistance - (phi - centreLatitude) * primeVertical;
            // Each parallel keeps its own length, so meridians curve. The conic kind below uses
            // one angle for all latitudes, which keeps its meridians straight.
            const long double angle = primeVertical * std::cos(phi) * fromCentre / rho;
            x = rho * std::sin(angle);
            y = -rho * std::cos(angle);
        } else {
            const long double rho = apexDistance + (centreLatitude - phi) * primeVertical;
            const long double angle = sinParallel * fromCentre;
            x = rho * std::sin(angle);
            y = -rho * std::cos(angle);
        }
        return;
    }
    case GlobeOrthographic:
    case GlobeLambert: {
        const long double sinPhi = std::sin(phi), cosPhi = std::cos(phi);
        const long double cosDistance =
            sinCentreLatitude * sinPhi + cosCentreLatitude * cosPhi * std::cos(fromCentre);
        const long double across = cosPhi * std::sin(fromCentre);
        const long double up = cosCentreLatitude * sinPhi - sinCentreLatitude * cosPhi * std::cos(fromCentre);
        if (cosDistance >= 0) {
            // The Lambert factor grows from 1 at the centre to the square root of 2 where
            // cosDistance is 0, which is the rim used for hidden points, so lines reach the rim
            // without a jump.
            const long double factor = kind == GlobeLambert ? std::sqrt(2 / (1 + cosDistance)) : 1.0L;
            x = radius * factor * across;
            y = radius * factor * up;
            allHidden = false;
            pointHidden = false;
            return;
        }
        // The far hemisphere: onto the rim in the point's own direction. The antipode of the
        // centre has none and goes to (rim, 0).
        const long double rim = kind == GlobeLambert ? std::sqrt(2.0L) * radius : radius;
        if (across == 0 && up == 0) {
            x = rim;
            y = 0;
        } else {
            const long double angle = std::atan2(across, up);
            x = rim * std::sin(angle);
            y = rim * std::cos(angle);
        }
        pointHidden = true;
        return;
    }
    case GlobePerspective: {
        const Tpersp::Point point = EarthPoint(lambda, phi, 0);
        const long double dx = point.x - camera.viewer.x, dy = point.y - camera.viewer.y,
                          dz = point.z - camera.viewer.z;
        // Points of the horizon circle lie at exactly the tangent distance, where rounding could
        // put them on either side. With drawingSea set the test is skipped and they are projected
        // as they are.
        if (!drawingSea && std::sqrt(dx * dx + dy * dy + dz * dz) > tangentDistance) {
            // Beyond the horizon: shown where the horizon lies in the point's direction.
            centreCamera.Perspective(point.x, point.y, point.z);
            // screenDirection is a result of the Perspective call just before, so the order
            // matters.
            const Tpersp::Point horizon = HorizonPoint(centreCamera.screenDirection);
            camera.Perspective(horizon.x, horizon.y, horizon.z);
            pointHidden = true;
        } else {
            camera.Perspective(point.x, point.y, point.z);
            allHidden = false;
            pointHidden = false;
        }
        x = camera.screenX;
        y = camera.screenY;
        return;
    }
    default: // Mercator
        phi = std::clamp(phi, -kMercatorLimit, kMercatorLimit);
        x = radius * lambda;
        y = radius * std::log(std::tan(phi / 2 + kQuarterPi));
        return;
    }
}

// Decides from the object's bounding box, so the box must be current, and the result must be in
// place before its vertices go through ProjectPoint. The offset moves a whole object to the other
// side of the map: at latitude 0 the seam is at -148, so an object starting at -150 is drawn from
// 210.
void TglobeProjection::ApplyZelvaneObjectRules(gobRec* object) {
    const long double west = object->xmin, south = object->ymin, east = object->xmax;
    lobeOffset = 0;
    if (west < -179.8L)
        lobeOffset = 360;
    if (south > 45 && south < 60 && west > 170)
        lobeOffset = -360;
    if (south < 15 && west < -120)
        lobeOffset = 360;
    capObject = south < -67 || (south < -45 && west > 20 && west < 150);
    if (!capObject || !(west < 0 && east > 0))
        return;

    // A cap object across the 20° meridian is opened along it down to the pole, so that the cap
    // formula, which unrolls the cap from that meridian, does not draw it across the whole cap.
    SetUpZelvaneCap();
    // The original vertices are collected first, so that the loop does not walk into nodes it has
    // just inserted and the deletion below can tell them apart.
    std::vector<gobNodeRec*> original;
    for (gobNodeRec* vertex = object->first.get(); vertex; vertex = vertex->next.get())
        original.push_back(vertex);
    for (size_t i = 0; i + 1 < original.size(); ++i) {
        gobNodeRec* p = original[i];
        const gobNodeRec* q = original[i + 1];
        if (p->flag & NodePenUp)
            continue;
        const long double pLongitude = p->x, qLongitude = q->x, pLatitude = p->y, qLatitude = q->y;
        const bool crosses = (pLongitude < 20 && qLongitude > 20) || (pLongitude > 20 && qLongitude < 20);
        if (!crosses || !(qLatitude > -85))
            continue;
        // The two legs lie on opposite edges of the unrolled cap, 20 at angle zero and 19.99 at
        // almost a full turn. From 30 to 10 at latitude -70 the line goes down 20 from -70 to -89,
        // touches -89.6, and climbs 19.99 back to -70.
        const long double down = pLongitude >= qLongitude ? 20.0L : 19.99L;
        const long double up = pLongitude >= qLongitude ? 19.99L : 20.0L;
        std::vector<long double> latitudes;
        for (long double latitude = pLatitude; latitude > -89.4L; latitude -= 1)
            latitudes.push_back(latitude);
        gobNodeRec* after = p;
        // Each node goes after the one inserted before it, which keeps the path in order. If an
        // insertion returns null, the next one continues from the last node that succeeded.
        auto insert = [&](long double x, long double y) {
            if (gobNodeRec* inserted = InsertObjectNode(object, after, 0, Real48(x), Real48(y)))
                after = inserted;
        };
        for (long double latitude : latitudes)
            insert(down, latitude);
        insert(down, -89.6L);
        for (auto it = latitudes.rbegin(); it != latitudes.rend(); ++it)
            insert(up, *it);
        insert(up, pLatitude);
    }
    // Removes only original vertices at the ±180° edge or the pole, since the cap is continuous
    // across them. The inserted nodes at -89.6 would meet this condition too, but they are not in
    // the list. Deleting after the loop keeps its pointers valid.
    for (gobNodeRec* vertex : original) {
        const long double longitude = vertex->x, latitude = vertex->y;
        if (std::fabs(longitude) > 179 || latitude < -89.5L)
            DeleteObjectNode(object, vertex);
    }
}

// Walks the edge once, in projected coordinates: from the north pole down the western seam, along
// the cap boundary with its cuts and the cap itself, then up the eastern seam to the pole.
// SetUpZelvane must have run, as the wings need the pole's height.
std::vector<TglobePoint> TglobeProjection::ZelvaneOutline() {
    std::vector<TglobePoint> outline;
    auto main = [&](long double longitude, long double latitude) {
        outline.push_back(ZelvanePoint(longitude, latitude));
    };
    auto cap = [&](long double longitude, long double latitude) {
        outline.push_back(ZelvaneCapPoint(longitude, latitude));
    };
    auto capEdge = [&](long double longitude) { main(longitude, ZelvaneCapLatitude(longitude)); };

    for (int latitude = 90; latitude >= -55; --latitude)
        main(ZelvaneSeam(latitude), latitude);
    // Where the western seam meets the cap boundary; the search is bounded so that it ends
    // whatever the constants.
    long double bottom = -55;
    // Ends near latitude -56.57, longitude -91.43, where the spiral and the seam agree. The
    // following loop therefore starts further east, at -85.
    while (ZelvaneCapLatitude(-148 - bottom) < bottom && bottom > -90)
        bottom -= 0.001L;
    main(-148 - bottom, bottom);
    for (int longitude = -85; longitude <= -20; longitude += 5)
        capEdge(longitude);
    // The cut between two lobes: up its western side to the join at 15°, where the lobes meet, and
    // down the eastern side with a longitude just past the limit in ZelvanePoint.
    for (int latitude = -55; latitude <= 15; latitude += 5)
        main(-25, latitude);
    for (int latitude = 15; latitude >= -60; latitude -= 5)
        main(-24.9999L, latitude);
    capEdge(-24.9999L);
    for (int longitude = -20; longitude <= 15; longitude += 5)
        capEdge(longitude);

    SetUpZelvaneCap();
    // 19.999 is still within the angle tolerance and lands on the cap's starting edge; 19.99 below
    // lands on the far edge. Between them the outline passes through the pole.
    cap(19.999L, ZelvaneCapLatitude(19.999L));
    outline.push_back({capCentreX, capCentreY});
    for (int latitude = -89; latitude <= -65; ++latitude)
        cap(19.99L, latitude);
    cap(19.99L, ZelvaneCapLatitude(19.99L));
    // Goes round the cap from its far edge back to the 20° meridian while the boundary climbs from
    // about -63.7 to -40. Longitudes below -180 are brought back by a turn, -185 becoming 175.
    for (int i = 1; i <= 72; ++i) {
        long double longitude = 20 - 5 * i;
        const long double boundary = ZelvaneCapLatitude(longitude);
        if (longitude < -180)
            longitude += 360;
        cap(longitude, boundary);
    }

    for (int longitude = 20; longitude <= 70; longitude += 5)
        capEdge(longitude);
    for (int latitude = -40; latitude <= 15; latitude += 5)
        main(70, latitude);
    for (int latitude = 15; latitude >= -40; latitude -= 5)
        main(70.0001L, latitude);
    capEdge(70.0001L);
    for (int longitude = 75; longitude <= 265; longitude += 5)
        capEdge(longitude);
    long double top = -60;
    // The same crossing as in the west, one turn further on: again about -56.57, now at longitude
    // 268.57.
    while (ZelvaneCapLatitude(212 - top) > top && top < 0)
        top += 0.0001L;
    main(212 - top, top);
    // Follows the eastern seam, 212 minus the latitude: i = -22 gives 267 at -55, and i = -1 gives
    // 214.5 at -2.5.
    for (int i = -22; i <= -1; ++i)
        main(272 - 2.5L * (i + 24), 2.5L * i);
    for (int latitude = 0; latitude <= 67; ++latitude)
        main(ZelvaneCurve(latitude) + 360, latitude);
    for (int latitude = 70; latitude <= 90; ++latitude)
        main(191, latitude);
    return outline;
}

// Returns the cap part first, then the main part, which starts at the same boundary latitude. The
// main part is split wherever the seam passes the meridian: -150 is drawn at 210 at latitude -10,
// but stays -150 at latitude 20.
std::vector<TglobeLine> TglobeProjection::ZelvaneMeridian(long double longitude, long double south,
                                                          long double north, long double spacing) const {
    std::vector<TglobeLine> lines;
    // Points are set at a fifteenth of the line spacing, so a 15° grid gets a point per degree.
    const long double step = spacing / 15;
    // The longitude brought into the band of the map between the seams at this latitude, and
    // how many turns that took.
    auto wrapped = [&](long double latitude, long double& turns) {
        const long double seam = ZelvaneSeam(latitude);
        long double value = longitude;
        turns = 0;
        while (value < seam) {
            value += 360;
            turns += 1;
        }
        while (value > seam + 360) {
            value -= 360;
            turns -= 1;
        }
        return value;
    };

    long double start = south;
    const long double boundary = ZelvaneCapLatitude(longitude);
    if (boundary > south) {
        TglobeLine capLine;
        StepAlong(south, std::min(boundary, north), step, [&](long double latitude) {
            long double turns = 0;
            capLine.push_back(ZelvaneCapPoint(wrapped(latitude, turns), latitude));
        });
        lines.push_back(std::move(capLine));
        start = boundary;
    }
    if (start >= north)
        return lines;
    TglobeLine line;
    bool first = true;
    long double lastTurns = 0;
    StepAlong(start, north, step, [&](long double latitude) {
        long double turns = 0;
        const long double value = wrapped(latitude, turns);
        // A change in the number of turns means the next point lies at the opposite edge; joining
        // them would draw a line across the map.
        if (!first && turns != lastTurns && !line.empty()) {
            lines.push_back(std::move(line));
            line.clear();
        }
        first = false;
        lastTurns = turns;
        line.push_back(ZelvanePoint(value, latitude));
    });
    if (!line.empty())
        lines.push_back(std::move(line));
    return lines;
}

// Draws each lobe's stretch separately, so that no line crosses the cuts at -25 and 70.
std::vector<TglobeLine> TglobeProjection::ZelvaneParallel(long double latitude, long double spacing) const {
    std::vector<TglobeLine> lines;
    const long double step = spacing / 15;
    const long double seam = ZelvaneSeam(latitude);
    const long double pieces[4][2] = {{seam, -25}, {-24.999L, 19.999L}, {20, 70}, {70.001L, seam + 360}};
    for (const auto& piece : pieces) {
        TglobeLine line;
        bool first = true, lastCap = false;
        StepAlong(piece[0], piece[1], step, [&](long double longitude) {
            // The boundary depends on longitude, so one parallel can change formula on its way. At
            // -50 the cap formula holds from 20° east until 170°, where the boundary has sunk to
            // -50, and a new line starts there.
            const bool inCap = ZelvaneCapLatitude(longitude) > latitude;
            if (!first && inCap != lastCap && !line.empty()) {
                lines.push_back(std::move(line));
                line.clear();
            }
            first = false;
            lastCap = inCap;
            line.push_back(inCap ? ZelvaneCapPoint(longitude, latitude) : ZelvanePoint(longitude, latitude));
        });
        if (!line.empty())
            lines.push_back(std::move(line));
    }
    return lines;
}
