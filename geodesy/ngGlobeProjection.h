// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "geodesy/npersp.h"

#include <string>
#include <vector>

struct gobRec;

// The thirteen global projections of the globe view, one point at a time.
//
// Input longitudes and latitudes are degrees; results are metres of the projection plane with Y
// growing northwards (degrees for the raw kind). The per-view values (earth radius, centre,
// the set-up of the interrupted kind and of the perspective cameras) are set before projecting;
// the per-object marks are reset by the caller for every object and changed while its points
// are projected. Angles held inside are radians.
//
// Kinds: 0 Mercator (and every unknown keyword), 1 Times, 2 Miller, 3 Gall stereographic,
// 4 orthographic, 5 raw latitude and longitude, 6 Gall–Peters equal area, 7 sinusoidal,
// 8 the interrupted equal-area design with its lobes, seams and polar cap, 9 Bonne, 10 simple
// conic on one standard parallel, 11 perspective view from a point in space, 12 Lambert
// azimuthal equal area.
enum GlobeKind : int {
    GlobeMercator = 0,
    GlobeTimes = 1,
    GlobeMiller = 2,
    GlobeGall = 3,
    GlobeOrthographic = 4,
    GlobeRaw = 5,
    GlobePeters = 6,
    GlobeCossin = 7,
    GlobeZelvane = 8,
    GlobeBonne = 9,
    GlobeConic = 10,
    GlobePerspective = 11,
    GlobeLambert = 12,
};

// Exact, case-sensitive keywords; any other text gives Mercator.
int GlobeKindOfKeyword(const std::string& keyword);

struct TglobePoint {
    long double x = 0, y = 0;
};
using TglobeLine = std::vector<TglobePoint>;

// The seams and cap boundary of the interrupted kind, in degrees.
long double ZelvaneSeam(long double latitude);
long double ZelvaneCurve(long double latitude);
long double ZelvaneCapLatitude(long double longitude);

class TglobeProjection {
public:
    TglobeProjection();

    // Per-view values.
    int kind = GlobeMercator;
    long double radius = 6378137.0L;
    // Kinds 4, 9, 10 and 12: the centre (for the conic kinds the standard parallel), radians.
    long double centreLongitude = 0, centreLatitude = 0;
    long double sinCentreLatitude = 0, cosCentreLatitude = 1;

    // Sets the centre and keeps its sines and cosines. The conic kinds have no finite cone on
    // the equator: a standard parallel closer to it than one degree is moved out to one degree.
    void SetCentre(long double longitude, long double latitude);

    // Interrupted kind: cap centre, cap scale (metres per degree) and the north pole's height.
    long double capCentreX = 0, capCentreY = 0, capScale = 0, northPoleHeight = 0;
    void SetUpZelvane();
    void SetUpZelvaneCap();
    // Steps of the main formula and of the polar cap, longitude already with any lobe offset.
    TglobePoint ZelvanePoint(long double longitude, long double latitude) const;
    TglobePoint ZelvaneCapPoint(long double longitude, long double latitude) const;

    // Perspective kind: the observer at an altitude (metres) above a point, looking at a target
    // on the surface (radians). Camera 1 looks at the target, camera 2 at the earth's centre.
    Tpersp camera, centreCamera;
    long double observerLongitude = 0, observerLatitude = 0, altitude = 0;
    long double tangentDistance = 0, horizonAngle = 0, horizonRadius = 0, horizonOffset = 0;
    void SetUpPerspective(long double observerLon, long double observerLat, long double altitudeMetres,
                          long double targetLon, long double targetLat);
    // A point of the earth's surface raised by an altitude (radians, metres).
    Tpersp::Point EarthPoint(long double longitude, long double latitude, long double height) const;
    // The horizon point seen from the observer in screen direction t, turned to the observer's
    // longitude.
    Tpersp::Point HorizonPoint(long double direction) const;
    // The horizon as 361 longitudes and latitudes (degrees) at whole degrees of direction.
    std::vector<TglobePoint> HorizonCircle() const;
    // While the sea outline is projected the perspective kind hides no point.
    bool drawingSea = false;

    // Per-object marks.
    bool allHidden = false;
    bool pointHidden = false;
    long double lobeOffset = 0; // degrees added to every longitude (interrupted kind)
    bool capObject = false;     // projected with the polar-cap formula (interrupted kind)
    // Clears the marks; the azimuthal and perspective kinds start every object all hidden.
    void ResetMarks();
    // The interrupted kind's rules for one latitude/longitude object about to be projected: its
    // lobe offset, whether it is a cap object, and the cut along the 20° meridian to the pole.
    void ApplyZelvaneObjectRules(gobRec* object);

    // One point, degrees in; updates the marks.
    void ProjectPoint(long double longitude, long double latitude, long double& x, long double& y);

    // The interrupted kind's map outline, projected.
    std::vector<TglobePoint> ZelvaneOutline();
    // The interrupted kind's graticule lines, projected: a meridian from the view's south edge
    // to its north edge, and a parallel across the whole map; spacing in degrees.
    std::vector<TglobeLine> ZelvaneMeridian(long double longitude, long double south, long double north,
                                            long double spacing) const;
    std::vector<TglobeLine> ZelvaneParallel(long double latitude, long double spacing) const;
};
