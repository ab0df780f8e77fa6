// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Canvas.h"

#include <string>

// Text effect codes of a title box: 1 outline, 2 white outline, 3 black outline, 4 translucent,
// 5 translucent with solid outline, 6 shadow, 7 coloured relief, 8 relief, 9 carved,
// 10 recessed, 11 translucent coloured relief. 0 and other values draw nothing.
enum TextEffectCode : int {
    TextEffectNone = 0,
    TextEffectOutline = 1,
    TextEffectWhiteOutline = 2,
    TextEffectBlackOutline = 3,
    TextEffectTranslucent = 4,
    TextEffectTranslucentOutlined = 5,
    TextEffectShadow = 6,
    TextEffectColouredRelief = 7,
    TextEffectRelief = 8,
    TextEffectCarved = 9,
    TextEffectRecessed = 10,
    TextEffectTranslucentRelief = 11,
};

// Line and shadow widths of the effects for a font size in canvas units, never 0.
int EffectLineWidth(double fontSize);
int EffectShadowOffset(double fontSize);

// Draws the text with the effect at (x + width / 2, y + height / 2 + fontSize / 2) in the
// canvas's selected font and text alignment, taking the text colour as the effect's colour.
// Pen, brush, mixing mode and clip are put back afterwards.
void DrawEffectText(platform::DeviceContext& canvas, double x, double y, const std::string& text, int effect,
                    double fontSize, double height, double width);
