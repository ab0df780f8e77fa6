// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

// The feature table of the layer being drawn: the named features of DXF layers (layer names),
// NTF files (feature codes) and web layers, each with the style number the layer's "Features"
// page gave it. One table for the program: the layer painter loads it for a feature-coded layer
// and clears it after the layer; the page empties it after use.
//
// Keys of a layer section (or of [Features] in a feature set file): "Features" the number of
// entries; "Feature <n>" a name (in double quotes, or an NTF code of at least 4 digits), a comma
// and a style number. An entry number up to the count without its key reads as the name "none"
// with style 0, so that features missing from the table stay undrawn.

// Reads the entries 1 to [section] "Features"; a count of 0 or less empties the table. Names are
// cut to 60 characters; a count beyond the entries the section holds is cut to them.
void LoadFeatureTable(const std::string& file, const std::string& section);
// The style of the first entry named exactly so; -1 when the table has entries but none of that
// name; 0 when the table is empty (every feature is drawn with style 0).
int32_t FeatureStyle(const std::string& name);
void ClearFeatureTable();
// The number of entries (for the page and tests).
int FeatureTableSize();

// The feature name of an NTF feature code: the code with leading zeros to 4 digits.
std::string NtfFeatureName(int code);
