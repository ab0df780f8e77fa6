// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Canvas.h"

#include <string>

// Scale bars: a bar of round ground units with tick labels, a unit word and the scale text
// "1:" and the scale, drawn onto any canvas whose units per millimetre of paper are known (a
// page metafile at 10 per millimetre, the screen in pixels).
//
// The unit of the bar follows the user's linear unit (`LinearUnit`: metres and kilometres are
// metric, yards, feet and miles imperial) and, for a latitude/longitude map (`ProjectionCode`
// 100), degrees, minutes or seconds. The screen scaling factor (`ScreenScalingFactor`) widens
// the unit; `GreyDrawing` turns the red parts grey.

// What a scale bar is asked to draw, in canvas units (x to the right, y downwards).
struct TScaleBarParams {
    std::string fontName;
    int fontHeight = 0;
    int height = 0; // carried; the bar takes the height its style needs
    int width = 0;  // room for the bar and its texts
    int top = 0;    // top of the bar's area
    double unitsPerMM = 0;
    // The scale denominator: ground length per length of paper (degrees per length of paper on
    // a latitude/longitude map).
    double scale = 0;
};

// The choice of `ChooseScaleBarUnit`, kept for the drawing that follows it.
struct TScaleBarUnit {
    std::string angleWord = "degrees"; // "degrees", "minutes" or "seconds"
    int divisions = 5;                 // of one unit
    double divisionLength = 0;         // unit length / divisions
    int sizeClass = 0;                 // 0, 1 (unit of 250 or more), 2 (1000 or more)
    std::string unitLabel;             // "metres", "Kms", "yds" or "miles"
};
extern TScaleBarUnit ScaleBarUnit;

// The round ground length of one bar unit for the scale (metres, or yards for imperial units;
// for a latitude/longitude map the scale is first turned into minutes or seconds when small,
// and stays so for the caller). Fills `ScaleBarUnit`.
double ChooseScaleBarUnit(double& scale);

// Draws the bar of the style at `left`: 0 and 1 a line bar (1 doubled), 2 and 3 a chequered bar
// (red or black), 4 a diagonal scale, 5 a diagonal grid, 6 an alternating red and white bar;
// other styles draw only the texts. A negative style is the same style on the screen, in a font
// of 12 scaled pixels in place of the given height. Nothing is drawn when the scale is 0;
// failures inside the drawing are swallowed.
void DrawScaleBar(platform::DeviceContext& canvas, int style, int left, const TScaleBarParams& params);

// The text of a tick label of a bar whose unit is `unit` in label mode `mode` (0 metres, 1 and
// 2 kilometres, 3 miles, 4 millimetres, 5 micrometres, 6 nanometres, 10 feet, 11 inches, 12
// tenths, 13 hundredths, 14 thousandths and 15 ten-thousandths of an inch; ground values in
// metres or yards), with the decimals the unit needs; "0.00" reads "0".
std::string ScaleBarTickText(int mode, double unit, double value, bool latLong);

// The colour as the style painters show it: its grey ((red + green + blue) / 3 in each channel)
// while `GreyDrawing` is on, else unchanged.
platform::ColourRef GreyedColour(platform::ColourRef colour);

// Range rings round the centre out to the radius (canvas units): one ring per division of the
// round unit `ChooseScaleBarUnit` gives for the scale (black at whole units, light grey
// between), each whole unit labelled in red on the ring's right, the unit's label after the
// last, and a cross through the centre out to the outermost ring. Nothing is drawn when not one
// whole unit fits in the radius. The style is carried and draws no difference.
void DrawBullsEye(platform::DeviceContext& dc, int style, int centreX, int centreY, int radius,
                  double unitsPerMM, double scale);
// The label of a ring of `value` ground units (metres, or yards): size class 0 whole units,
// class 1 thousands (miles for imperial units) with 2 decimals, class 2 without; "0.00" reads "0".
std::string BullsEyeRingText(double value, int sizeClass, bool imperial);
