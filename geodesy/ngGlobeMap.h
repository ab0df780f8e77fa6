// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "geodesy/ngGlobeProjection.h"
#include "platform/Canvas.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class Temf;
class Tvector;
struct gobRec;

// The engine of the globe view: turns a latitude/longitude drawing file into a small-scale map
// in one of the global projections, with an optional sea area and graticule. The dialog runs it
// on its settings and keeps the picture ("globe.emf") and the projected objects ("globe.dra") in
// the temporary folder; the numbered actions run it without a picture, writing objects, the
// outline or the graticule straight into a drawing file.
//
// Degrees in the view box and grid spacing; the centre is radians. Settings come from the
// settings file ("globe.ini", section [globe]) only when one is set: the actions leave it empty
// and neither read nor write it.
class TglobeMap {
public:
    TglobeMap();
    ~TglobeMap();
    TglobeMap(const TglobeMap&) = delete;
    TglobeMap& operator=(const TglobeMap&) = delete;

    TglobeProjection projection;
    std::string settingsFile;
    std::string sourceFile;
    long double west = -180, south = -90, east = 180, north = 90;
    long double gridSpacing = 15;
    bool showSea = true, showGrid = true;
    // Metres of the projection plane per millimetre of page (screen units for the perspective
    // kind, degrees for the raw kind), and the centre of the fitted view.
    long double scale = 1;
    long double offsetX = 0, offsetY = 0;
    // The perspective kind's target and observer (degrees) and altitude (kilometres).
    long double targetLongitude = 0, targetLatitude = 50;
    long double observerLongitude = 30, observerLatitude = 0, observerAltitude = 12000;

    // The kind from its keyword, with the scale the kind starts with and the interrupted kind's
    // set-up; the radius stays as it is.
    void SetKind(int kind);
    // The centre of the azimuthal kinds, in degrees.
    void SetCentreDegrees(long double longitude, long double latitude);
    // The projection parameters for the next render or action (the centre and box as set).
    void PrepareView(double pageWidthMm);
    // Projects the view box and centres the view on it; the scale fits it into 380 mm.
    void FitView();

    // Where a render or action failed. A render goes on with its next stage after a failure and
    // saves what was drawn; `complete` then is false and `failures` names each stage that ended
    // early and why. An abort by the user is not a failure: what was projected so far is kept.
    struct Outcome {
        bool complete = true;
        bool aborted = false;
        std::vector<std::string> failures;
    };

    // Renders at the page size into the picture, "globe.dra" and "globe.emf" of the folder.
    // `progress` (may be empty) is asked once per object with the percentage read so far and
    // ends the reading when it answers false.
    Outcome Render(double widthMm, double heightMm, const std::string& folder,
                   const std::function<bool(double)>& progress = {});
    Temf& Picture() { return *m_picture; }

    // The three writes of the actions: the source's objects, the outline polygon and the
    // graticule, each into the target drawing file.
    Outcome ProjectFile(const std::string& target);
    Outcome WriteSea(const std::string& target);
    Outcome WriteGrid(const std::string& target);

    // Index ranges of the graticule lines (line i lies at i × spacing): none when last < first.
    static void MeridianRange(int kind, long double west, long double east, long double spacing, long& first,
                              long& last);
    static void ParallelRange(long double south, long double north, long double spacing, long& first,
                              long& last);

private:
    void DrawSea(Tvector& writer, bool draw);
    // False when reading ended on an error; the message names it.
    bool ProjectObjects(Tvector& writer, bool draw, const std::function<bool(double)>& progress,
                        std::string& error, bool& aborted);
    void DrawGrid(Tvector& writer, bool draw);
    // Projects, writes and (when asked) draws one latitude/longitude object; false when the
    // write failed.
    void ProjectObject(gobRec& object, Tvector& writer, bool draw);
    void WriteAndDraw(gobRec& object, Tvector& writer, bool draw);
    void DrawObject(const gobRec& object);
    platform::ColourRef SettingColour(const std::string& key, platform::ColourRef fallback) const;
    TglobePoint Projected(long double longitude, long double latitude);

    std::unique_ptr<Temf> m_picture;
    double m_pageWidthMm = 400, m_pageHeightMm = 400;
    bool m_writeFailed = false;
};

// The numbered actions. Type 0 projects the source into the target, 1 writes the outline of the
// kind, 2 the graticule. Centre in degrees; a grid spacing of 0 or less is 15. False, with the
// reason in `error`, when the target could not be written whole.
bool ProjectWithGlobe(const std::string& source, const std::string& target, const std::string& keyword,
                      double west, double south, double east, double north, double gridSpacing,
                      double centreLatitude, double centreLongitude, int type, std::string& error);
bool ProjectWithGlobeBox(const std::string& source, const std::string& target, const std::string& keyword,
                         double west, double south, double east, double north, double gridSpacing, int type,
                         std::string& error);
bool ProjectWithOrthographic(const std::string& source, const std::string& target, int type,
                             double gridSpacing, double latitude, double longitude, std::string& error);
