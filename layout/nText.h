// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Canvas.h"

#include <string>

// Letter-spaced labels of map frame borders. Spacing is a percentage of the natural letter
// advance (100 = normal), widths are logical units of the canvas in its selected font.

// round(width of the text without its last character * spacing / 100 + width of the last one).
int SpacedTextWidthPercent(platform::DeviceContext& canvas, const std::string& text, int spacingPercent);

// Writes the text letter by letter through the text-outline writer (left and top aligned),
// centred horizontally on x with its top at y; above 120 % every blank is doubled first.
void DrawSpacedText(platform::DeviceContext& canvas, int x, int y, int spacingPercent,
                    const std::string& text);
