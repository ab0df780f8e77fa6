// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

class Tsurface;

// A light source over a surface and what it gives at a ground point of the surface: the gradient
// (rise over run), the aspect (bearing of the uphill direction, radians clockwise from north),
// angles between the face and the light, and whether the point lies in a cast shadow.
//
// Bearings and elevations are set in degrees and kept in radians. A new light shines from bearing
// 225 degrees at 45 degrees above the horizon.
//
// The aspect found by the last slope computation is kept program-wide (`KeptAspect`), as the
// aspect operations read it back; user-interface thread only.
class Tlight {
public:
    Tlight();

    void SetDirection(double bearingDegrees, double elevationDegrees);

    // The gradient at the point, from the heights a tenth of a cell east and north of it (a
    // network, having no cells, steps a thousandth of its larger side). 0, and a kept aspect of 0,
    // where one of the three heights is the null value. A whole-world grid in degrees (extent
    // exactly -180 .. 180 by -90 .. 90) has its steps brought to metres first: 111,000 m a degree,
    // the east-west step shortened by the cosine of the latitude.
    double SlopeAt(Tsurface& surface, double x, double y);
    // `SlopeAt`, answering the kept aspect.
    double AspectAt(Tsurface& surface, double x, double y);
    // The aspect at the point less the aspect half a cell across the slope (towards the aspect
    // plus 90 degrees), within -π .. π.
    double AspectChange(Tsurface& surface, double x, double y);
    // The angle between the face's outward normal and the light, 0 .. π: 0 faces the light,
    // π/2 is edge on, π faces away. The gradient is taken as the slope angle itself.
    double IllumAngle(Tsurface& surface, double x, double y);
    // |aspect + light bearing - π| within 0 .. π.
    double AspectToLight(Tsurface& surface, double x, double y);
    // Whether a point of the surface, towards the light, rises above the line from the point to
    // the light. False off the surface and for a light whose elevation has a tangent of 3 or more.
    bool InShadow(Tsurface& surface, double x, double y);
    // A grid of the surface's lattice under the target file (null value -999) whose every cell
    // holds, at its ground point: kind 0 `AspectToLight` x 1000, 1 `IllumAngle` x 1000, 2 the
    // gradient x 1000, 3 `AspectChange` x 1000, 21 the slope in degrees (not scaled); other kinds 0.
    // False when the surface is not a grid or the grid cannot be written (the old file stays).
    bool MakeDerivedSurface(Tsurface& surface, const std::string& targetFile, int kind);

    double Bearing() const { return m_bearing; }
    double Elevation() const { return m_elevation; }
    double LightX() const { return m_lightX; }
    double LightY() const { return m_lightY; }
    double LightZ() const { return m_lightZ; }

private:
    double m_bearing = 0;   // radians
    double m_elevation = 0; // radians
    long double m_sinBearing = 0, m_cosBearing = 0, m_sinElevation = 0, m_cosElevation = 0, m_tanElevation = 0;
    double m_lightX = 0, m_lightY = 0, m_lightZ = 0;
};

// The aspect (radians) of the last slope computation of any light.
extern double KeptAspect;

// An angle brought into -π .. π.
double WithinHalfTurn(double angle);
