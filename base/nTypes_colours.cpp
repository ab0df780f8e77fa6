// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/nTypes_colours.h"

#include "platform/Screen.h"

using platform::RgbColour;

// Holds the shared interface colours and fills them in one function, which swaps two of them for
// low-colour screens. It runs once while this unit's statics are initialised, and any later call
// overwrites the whole set.
bool UiLowColourScreen = false;
platform::ColourRef UiBlue, UiDarkGrey, UiMidGrey, UiLightGrey, UiPanelGrey, UiButtonFace, UiNavy, UiCyan,
    UiPaleCyan, UiDarkGreen, UiYellow, UiPaleYellow, UiPaleBlue, UiOlive, UiPeach;
platform::ColourRef UiGreens[2];
platform::ColourRef UiHighlights[2];
std::vector<std::string> UiSharedTexts;

void InitUiColours(int bitsPerPixel) {
    if (bitsPerPixel <= 0)
        bitsPerPixel = platform::ScreenBitsPerPixel();
    // Depths up to 8 bits count as low colour: the panel grey then drops from 220 to 192 and the
    // first highlight becomes 166, 202, 240.
    UiLowColourScreen = bitsPerPixel <= 8;
    UiBlue = RgbColour(0, 0, 255);
    UiDarkGrey = RgbColour(64, 64, 64);
    UiMidGrey = RgbColour(128, 128, 128);
    UiLightGrey = RgbColour(192, 192, 192);
    UiPanelGrey = UiLowColourScreen ? RgbColour(192, 192, 192) : RgbColour(220, 220, 220);
    UiButtonFace = platform::ButtonFaceColour();
    UiNavy = RgbColour(0, 0, 128);
    UiCyan = RgbColour(0, 255, 255);
    UiPaleCyan = RgbColour(220, 255, 255);
    UiDarkGreen = RgbColour(0, 128, 0);
    UiGreens[0] = RgbColour(0, 255, 0);
    UiGreens[1] = RgbColour(220, 255, 220);
    UiYellow = RgbColour(255, 255, 0);
    UiPaleYellow = RgbColour(255, 255, 220);
    UiHighlights[0] = UiLowColourScreen ? RgbColour(166, 202, 240) : RgbColour(172, 200, 234);
    UiHighlights[1] = RgbColour(220, 255, 255);
    UiPaleBlue = RgbColour(220, 240, 255);
    UiOlive = RgbColour(128, 128, 0);
    UiPeach = RgbColour(255, 220, 200);
}

namespace {
// Passing 24 skips measuring the screen, so the full-colour set holds until another call.
const bool g_coloursSet = (InitUiColours(24), true);
} // namespace
