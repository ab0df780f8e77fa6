// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Canvas.h"

#include <string>
#include <vector>

// The second set of interface colours (colour references) and the shared list of texts that
// the layer manager and the link code fill and read.

extern bool UiLowColourScreen;
extern platform::ColourRef UiBlue, UiDarkGrey, UiMidGrey, UiLightGrey, UiPanelGrey, UiButtonFace, UiNavy,
    UiCyan, UiPaleCyan, UiDarkGreen, UiYellow, UiPaleYellow, UiPaleBlue, UiOlive, UiPeach;
extern platform::ColourRef UiGreens[2];
extern platform::ColourRef UiHighlights[2];
extern std::vector<std::string> UiSharedTexts;

// Sets the set for a screen of the given depth (0: measure the screen) and takes the desktop's
// button-face colour.
void InitUiColours(int bitsPerPixel = 0);
