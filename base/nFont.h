// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Canvas.h"

#include <string>

// Fonts of the older units. A font is a value the caller selects into a device context; there
// is nothing to delete. Height is the character height in logical units (without internal
// leading), escapement in tenths of a degree.

using TFontSpec = platform::FontSpec;

// A face listed with a bracketed script name ("Arial [Greek]") becomes the name alone.
std::string FaceWithoutScript(const std::string& face);

TFontSpec MakeFont(int height, int escapement, bool bold, bool italic, const std::string& face);
TFontSpec MakePlainFont(int height, bool bold, bool italic, const std::string& face);
TFontSpec MakeTextFont(int height, bool bold, bool italic, const std::string& face);
TFontSpec MakeAngledFont(int height, int escapement, bool bold, bool italic, const std::string& face);
