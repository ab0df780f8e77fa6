// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Canvas.h"

// Colours of terrain heights on one fixed ramp from deep sea to high mountain, for the
// contouring of surfaces and the Idrisi raster reader. Heights are in the units of the surface;
// colours are colour references.
namespace ab_Colour {

// Each of red, green and blue moved from the start colour towards the end colour by the percent
// (above 100 counts as 100, anything not at least 0 as 0), rounded to the nearest whole value
// (halves to even) and at most 255.
platform::ColourRef BlendColour(platform::ColourRef start, platform::ColourRef end, double percent);

// The ramp: down to -2000 from pale blue (240, 245, 255) to blue (128, 128, 255), on to navy
// (0, 0, 64) at -7000 and below; from green (0, 128, 0) at 0 to sand (208, 188, 144) at 2000,
// brown (192, 156, 64) at 4000 and pale violet (216, 208, 255) at 6000 and above.
class Tcolour {
public:
    platform::ColourRef HeightColour(double height) const;
};

} // namespace ab_Colour
