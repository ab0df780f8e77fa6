// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

// The line and polygon routines that the file-to-file actions share with the import paths: they
// turn line work into polygons, tidy line junctions and remove redundant or dangling junctions.
// Each takes a source and a target drawing file (the target may be the source); the target is
// replaced whole once the result is complete, and is left untouched when the result is empty
// (no closed area, no line). True when the target was written.

struct TlinesToPolygonsSettings {
    int32_t foreground = 0; // style of cells at odd nesting depth
    int32_t background = 0; // style at even depth
    bool saveUnusedLines = false;
    bool removeRedundantCorners = true;
    bool leftRightNaming = false;
    bool allowSelfContact = false;
    double snap = 0;     // node tolerance; 0: 1/100000 of the larger extent
    bool islands = true; // outer cells with their islands; else each as a single ring
};

// The settings the import paths use after a boundary import: islands subtracted, unused lines
// not saved, redundant corners removed, left/right naming, no self contact, snap 0, styles 0.
TlinesToPolygonsSettings ImportPolygonSettings();

bool LinesToPolygons(const std::string& source, const std::string& target,
                     const TlinesToPolygonsSettings& settings);
// Splits the lines at their crossings with the snap distance, closes gaps up to `gap` and writes
// the cleaned lines (closed areas of source polygons kept as polygons when preserving).
bool TidyLineJunctions(const std::string& source, const std::string& target, bool preservePolygons,
                       double snap, double gap);
// The lines joined through every node where exactly two meet; each new line takes the
// attributes of the first old line starting or ending where it starts ("oldlines.dra" in the
// temporary folder holds the old lines meanwhile).
bool RemoveRedundantJunctions(const std::string& source, const std::string& target);
// Every polygon's label moved onto its middle line, inside the outline, in one pass over the
// source into the target (the other objects unchanged); false when the source cannot be read or
// the target not written (the old target then stays).
bool EnsurePolygonLabelsInside(const std::string& source, const std::string& target);
// As `RemoveRedundantJunctions`, but one generation of dangling links is pruned instead.
bool RemoveFirstDangles(const std::string& source, const std::string& target);
