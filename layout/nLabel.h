// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

struct gobRec;

// Display label kinds of the vector layer painter: the object's label text is replaced just
// before the label is drawn. Lines, polygons and point symbols take part; other objects, and
// codes outside the list, keep their label.
enum DisplayLabelCode : int {
    DisplayLabelId = 1,
    DisplayLabelArea = 2,         // polygons: area; lines: length
    DisplayLabelLength = 3,       // lines: length; polygons: perimeter
    DisplayLabelWithArea = 4,     // label, CR, area (polygons) or length (lines)
    DisplayLabelIdWithArea = 5,   // id, CR, area (polygons) or length (lines)
    DisplayLabelIdAreaCircle = 6, // polygons: "|1|" id "|" area number "|"
    DisplayLabelStyleName = 7,
};

// Replaces the object's label as the code says. Areas are in [Units] "area unit" of the ini file
// (missing or negative: hectares); lengths in the current linear unit with its name; style
// names come from the style set file (style number mod 1000).
void SetDisplayLabel(gobRec& object, const std::string& iniFile, const std::string& styleSetFile, int code);
