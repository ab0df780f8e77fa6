// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/DateTime.h"
#include "platform/Canvas.h"

#include <string>
#include <vector>

class TgLL;

// Everything of a map frame that is not the map: the neat line, the border bands and collar,
// the kilometre grid with its ticks and numbers, the latitude/longitude ticks and labels of the
// collar, the graticule inside the map, the location note, the corner texts, the title, the
// grid-north notes and the date (nBorder.cpp); and the border scale bars under the frame
// (nBorder_bars.cpp).
//
// Positions are canvas pixels; ppm is pixels per millimetre of paper and mpp the ground metres
// of one pixel (scale / 1000 / ppm). The border drawing sets the program-wide drawing state
// `FrameDrawing` that the later steps of the same frame (graticule lines, texts, bars) read.

// Ground metres of one degree along the equator of the WGS84 ellipsoid, the one measure of a
// degree the frame drawing and the frame's automatic intervals use for a map in raw latitude
// and longitude.
constexpr double kFrameMetresPerDegree = 6378137.0 * 3.14159265358979323846 / 180;

// The converter of the frame being drawn (owned by its frame record); nullptr for none.
TgLL* FrameConverter();
void SetFrameConverter(TgLL* converter);

// What `Tframerec.Draw` hands the border drawing.
struct TframeBorderRequest {
    int type = 0;
    platform::ColourRef borderColour = 0;
    platform::ColourRef collarColour = 0; // the tint
    int borderWidthPx = 0;
    // The box inside the frame's margins (pixels).
    int left = 0, top = 0, width = 0, height = 0;
    double centreX = 0, centreY = 0;
    double scale = 0;     // in metres per paper length, also for a raw latitude/longitude map
    double minorStep = 0; // ground metres
    double interval = 0;
    double heavyStep = 0;
    double minorGraticule = 0; // seconds of arc
    double graticuleInterval = 0;
    double pixelsPerMM = 10;
    std::string gridFont = "Arial";
    int gridTextHeightPx = 0;
    bool locationNote = false;
    int gridStyle = 1;
    platform::ColourRef gridColour = 0;
    platform::ColourRef gridFontColour = 0;
    platform::ColourRef graticuleColour = 0;
    int substeps = 6;
    bool rawLatLong = false; // "frame-projection" 100
    // The map frame's degrees mode: the open project lies in raw latitude and longitude.
    bool degreesMode = false;
};

// The state one border drawing leaves for the rest of its frame.
struct TframeDrawing {
    platform::CanvasRect outer{};
    platform::CanvasRect clip{};
    platform::CanvasRect mapArea{};
    bool mapAreaEmpty = true;
    int type = 0;
    double mpp = 1, ppm = 10, scale = 0;
    std::string gridFont = "Arial";
    int gridTextHeight = 0;
    platform::ColourRef collarTextColour = 0;
    platform::ColourRef borderColour = 0;
    platform::ColourRef graticuleColour = 0;
    platform::ColourRef gridFontColour = 0;
    std::string letters = "NESW"; // north, east, south, west
    bool rawLatLong = false;
    bool degreesMode = false;
    // The graticule extent (degrees) and intervals for the graticule lines; no graticule while
    // the major interval is 0.
    double west = 0, east = 0, south = 0, north = 0;
    double majorDegrees = 0, minorDegrees = 0;
    // The deviation of grid north from true north at the west and east edges (degrees),
    // computed for the frame being drawn; not known when its converter cannot convert there.
    double deviationWest = 0, deviationEast = 0;
    bool deviationKnown = false;
};
extern TframeDrawing FrameDrawing;

void DrawFrameBorder(platform::DeviceContext& canvas, const TframeBorderRequest& request);
// The graticule inside the map by the "frame-LL grid" style (1 to 9), clipped to the frame.
void DrawGraticuleLines(platform::DeviceContext& canvas, int style, double tickMM);
// A corner text above (top) or below the frame, left- or right-aligned; tokens of the file's
// [tokens] expanded; "|" starts a new line.
void DrawCornerText(platform::DeviceContext& canvas, const std::string& tokensFile, const std::string& text,
                    int heightPx, bool top, bool left, const std::string& font);
void DrawFrameTitle(platform::DeviceContext& canvas, const std::string& tokensFile, int heightPx,
                    int looseness, const std::string& title, const std::string& font, bool italic, bool bold,
                    bool outline);
// The grid-north notes at the west and east edges, with their true-north arrows; nothing when
// the deviation of this frame is not known.
void DrawNorthNotes(platform::DeviceContext& canvas, int heightPx, const std::string& font);
void DrawDateNote(platform::DeviceContext& canvas, int heightPx, const std::string& font, TDateTime date);

// Texts of the frame, kept apart from the drawing.
// The number of a grid line on frames of types 13 to 15 (empty for none); in the map frame's
// degrees mode the value rounded to a whole number.
std::string GridLineNumber(double value, double interval, bool degreesMode = false);
// The two-figure number of types 11: whole kilometres modulo 100, else kilometres to 2 decimals.
std::string TwoFigureNumber(double value);
// A coordinate of a raw latitude/longitude map: "5°E", "0°", "3°W".
std::string DegreeNumber(double value, bool easting, const std::string& letters);
// The parts of a full grid reference: hundreds of kilometres (empty below 100 km), the two
// kilometre figures and the metres (" 000m"); with an interval of 100 km or more only `large`
// is set, to the kilometres followed by "km".
struct TgridReference {
    std::string hundreds, kilometres, metres, large;
};
TgridReference FullReferenceParts(double value, double interval);
// A collar label of the latitude or longitude `seconds` (absolute seconds of arc).
std::string CollarLabel(long long seconds, bool major, char letter);
std::string NorthNoteText(bool west, double deviation);
std::string DateNoteText(TDateTime date);
// The centre as the location note writes it: whole metres grouped by commas.
std::string CommaGrouped(double value);

// The blocks of one grid pass from the left ground edge to the right: each block one step long
// and starting at an even multiple of the step; the first may be cut at the left edge (partial).
// Empty when more than 200 steps lie across.
struct TgridBlock {
    double start = 0, end = 0;
    bool partial = false, heavy = false;
};
std::vector<TgridBlock> GridPassBlocks(double from, double to, double step, double heavyStep);

// Border scale bars (nBorder_bars.cpp). A bar of `divisions` divisions of `division` ground
// metres with its numbers (those left empty are not written).
struct TborderBar {
    std::string name;
    int divisions = 0;
    double division = 0;
    std::vector<std::string> numbers;
};
// The statute, nautical and kilometre bars of a ground length (metres), with the small bars
// below 2,000 m; nothing from 5,000,000 m on.
std::vector<TborderBar> BorderScaleBarLayout(double groundLength, bool metric, bool imperial, bool nautical);
// The feet and metre bars; in the map frame's degrees mode the metre bar is named "DEGREES".
std::vector<TborderBar> SmallScaleBarLayout(double groundLength, bool metric, bool imperial,
                                            bool degreesMode = false);

void DrawBorderScaleBars(platform::DeviceContext& canvas, int fontHeightPx, const std::string& font,
                         int barLengthPx, bool metric, bool imperial, bool nautical, bool singleBar);
void DrawSmallScaleBars(platform::DeviceContext& canvas, int fontHeightPx, const std::string& font,
                        int barLengthPx, bool metric, bool imperial, bool nautical, bool singleBar);
void DrawEquatorScale(platform::DeviceContext& canvas, int fontHeightPx, const std::string& font,
                      int barLengthPx, double scale, double gridInterval, double ppm);
