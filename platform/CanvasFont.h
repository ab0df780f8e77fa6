// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Canvas.h"

#include <QFont>

#include <string>
#include <vector>

// The toolkit font of a logical font, and text measured in it, shared by every canvas so that a
// recording and the painter it is played on measure text alike. Sizes are logical units: the
// font's pixel size is its em size in logical units of the canvas.
namespace platform {

// A face name that is not installed falls back to what the font system picks for it; an empty
// face is "Arial". A positive height (cell height) is turned into the em size that gives that
// cell; 0 is 12 units.
QFont QtFontOf(const FontSpec& logical);

// Width (advance) and cell height (ascent plus descent) of the text, rounded.
CanvasSize MeasureText(const FontSpec& logical, const std::string& text);

// The vertical measures of a font, in logical units: the cell height is ascent plus descent.
struct FontMeasures {
    double ascent = 0;
    double descent = 0;
    double cellHeight = 0;
};
FontMeasures MeasureFont(const FontSpec& logical);

// How a character takes up its advance, in logical units: `a` before its ink (negative when the
// ink reaches back over the origin), `b` the ink's width, `c` after it; a + b + c is the advance.
struct CharacterWidths {
    double a = 0;
    double b = 0;
    double c = 0;
};
// The widths of each character of the text (UTF-8), one entry per character.
std::vector<CharacterWidths> MeasureCharacters(const FontSpec& logical, const std::string& text);

// The font families installed, in the order the font system lists them (sorted by name); read
// once per run. Empty without a Gui application.
const std::vector<std::string>& InstalledFontFamilies();

} // namespace platform
