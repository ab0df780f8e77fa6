// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

// The question for a new map scale that the zoom bar's right button, the status bar's scale box
// and the custom scale item of the menus share: "Enter new scale" with the prompt "scale 1:".

// The scale denominator shown for a metres-per-pixel value (`ScaleText`), its thousands
// separators removed, as a whole number.
int64_t ScaleTextValue(double metresPerPixel);

// Asks for a new scale denominator, offering the one of the metres per pixel. True with the
// number entered, rounded to a whole number, when the user answers OK with a number above 0;
// false (scale unchanged) on cancel, for a text that is no number and for 0 or less.
bool AskNewScale(double metresPerPixel, int64_t& scale);
