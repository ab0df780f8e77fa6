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

// The font families installed, in the order the font system lists them (sorted by name); read
// once per run. Empty without a Gui application.
const std::vector<std::string>& InstalledFontFamilies();

} // namespace platform
