// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Canvas.h"

#include <string>
#include <vector>

// The reference grid: a square grid of ground coordinates drawn over the map view, optionally
// labelled at the view's edges, and a red mark at the view's centre. Its settings belong to the
// user, in [defaults] of the main configuration file; the start window reads them, the menus
// change them in memory and close-down writes them. Lengths are ground units of the project.

struct TgridSettings {
    double side = 100;     // distance between lines; 0 or less: no grid unless automatic
    int style = 0;         // 0 solid, 1 dotted, 2 points at crossings, 3 to 5 compound
    bool automatic = true; // the side follows the scale
    platform::ColourRef colour = platform::RgbColour(0, 0, 255);
    bool label = true;   // coordinates at the view's edges
    bool centre = false; // the centre mark
};

TgridSettings& GridSettings();

void ReadGridSettings(const std::string& iniFile);
void WriteGridSettings(const std::string& iniFile);
// Whether the settings draw grid lines: automatic, or a side above 0.
bool GridShown();
// Whether the grid or the centre mark is drawn.
bool GridDrawsAnything();
// "Automatic", the side as a ground length with its unit, or "none".
std::string GridSideText();

// The smallest power of ten not below 10 x metres per pixel (lines at least 10 pixels apart),
// never below 0.0001.
double GridAutoSide(double metresPerPixel);
// The label of a grid line at the value: as many decimals as needed and "m" (a degree sign for
// coordinates in degrees); from a side of 250 on the value in "Km".
std::string GridLabelText(double value, double side);

// One drawing pass: lines (solid or dotted) or points at the crossings, at one side.
enum class TgridPassKind { Solid, Dotted, Points };
struct TgridPass {
    TgridPassKind kind;
    double side;
    platform::ColourRef colour;
    bool labels;
};
// The passes a style draws: one for the simple styles, three (sides s, 10 s, 100 s) for the
// compound ones, in drawing order.
std::vector<TgridPass> GridPasses(int style, double side, platform::ColourRef colour, bool label);

// Draws the grid over a canvas showing left..right and bottom..top (ground units) at metres
// per pixel. A pass draws only when its lines lie more than 10 pixels apart, and labels only
// when they lie 50 pixels apart or more.
void DrawGrid(platform::DeviceContext& canvas, int style, platform::ColourRef colour, bool automatic,
              bool label, double left, double bottom, double right, double top, double metresPerPixel,
              double side);
// The red centre mark at the pixel, when the settings ask for it.
void DrawGridCentre(platform::DeviceContext& canvas, int x, int y);
// The grid and the centre mark of the current settings over a panel of the given size showing
// the view round (centreX, centreY).
void DrawReferenceGrid(platform::DeviceContext& canvas, int width, int height, double centreX, double centreY,
                       double metresPerPixel);
