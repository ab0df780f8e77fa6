// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Canvas.h"

// The default colour of a height in metres: green at sea level through sand (2000 m) and brown
// (4000 m) to pale violet at 6000 m and above; pale blue just below sea level darkening to blue
// at -2000 m and to deep blue at -7000 m and below. Between stops every channel moves from the
// lower stop's value to the upper one's in proportion to the height, rounded to whole numbers.
platform::ColourRef AltitudeColour(double height);
