// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Canvas.h"

#include <string>
#include <vector>

// Text with extra room after every character (letter spacing): what a device's character extra
// does, done on any canvas by writing the characters one by one. Widths are logical units of the
// canvas in its selected font.

// The characters of a UTF-8 text, one text each (a stray byte is a character of its own).
std::vector<std::string> Utf8Characters(const std::string& text);

// The text's width with `extra` after each of its characters.
int SpacedTextWidth(platform::DeviceContext& canvas, const std::string& text, int extra);

// Writes the text as `TextOut` does, placed by the canvas's text alignment over its spaced
// width; with no extra (0 or less) it is one `TextOut`.
void SpacedTextOut(platform::DeviceContext& canvas, int x, int y, const std::string& text, int extra);
