// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <string>
#include <vector>

class Tpolycell;

// Lines to polygons: gathers the lines and polygons of one or more drawing files, splits them at
// their crossings (line ends that fall short of another line by up to the snap tolerance are
// pulled onto it), optionally closes gaps between dangling ends, and writes either the polygons
// of every closed area (with their islands) or the cleaned lines. The same class cuts its
// sources to a rectangle: a box the caller gives, the joint extent of the sources, or one cell
// of a regular grid.
//
// Coordinates and distances are ground units. Work files lie in the temporary folder:
// "polytemp.dra" (gathered or trimmed objects, left for the next run to replace),
// "polytemp1.dra" (the split lines) and "dangle.dra" (dangling chains while polygons are
// preserved). Targets are drawing files replaced whole (temporary file and rename) once the
// result is complete; when the line work yields nothing (no cell, no link, no source) the
// target is not touched. One object serves one run: set the fields, add the sources, run one
// operation.
class Tpolymake {
public:
    // The rectangle that selects source objects: empty (min above max) until a source is added.
    double xmin = 9.9e32, ymin = 9.9e32, xmax = -9.9e32, ymax = -9.9e32;
    // A box set by the caller for trimming; all 0 until set.
    double clipXmin = 0, clipYmin = 0, clipXmax = 0, clipYmax = 0;
    std::vector<std::string> sources;
    // Widens the working box and is the intersector's end-joining distance.
    double snapTolerance = 0.3;
    // Above 0: dangling ends this close are joined (`CloseLineGaps`).
    double gapDistance = 0;
    // Trimming writes the box outline as a line first.
    bool writeFrame = true;
    // Saving lines writes the closed areas lying in source polygons as those polygons.
    bool preservePolygons = false;

    // Adds a source and widens the working box by its extent plus the snap tolerance; a file
    // that cannot be opened is still listed (it gives no objects) but widens nothing.
    void AddLineFile(const std::string& path);
    void SetClipBox(double minX, double minY, double maxX, double maxY);
    // True when the target was written.
    bool MakePolygons(const std::string& target);
    bool SaveLines(const std::string& target);
    bool Trim(const std::string& target);
    // Trims to the grid cell of the size nearest to the working box's lower-left corner.
    bool TrimToCell(const std::string& target, double width, double height);

private:
    bool Run(const std::string& target, bool polygons);
    bool GatherSources(const std::string& work);
};

// Closes gaps in the line work of a loaded builder: pairs of dangling ends at most `gap` apart
// are joined by a new link (the nearest later end wins; at equal distance the later one), and
// each end still loose is joined to the nearest point strictly closer than `gap` on another
// link, that link being split there. Nodes with exactly one active link are the dangling ends.
void CloseLineGaps(Tpolycell& cells, double gap);

// Runs the writer on a work file in the temporary folder and puts the work file in the target's
// place (temporary file and rename) only when the writer answered true and left a file; the
// target is otherwise untouched. True when the target was replaced.
bool WriteTargetThroughWorkFile(const std::string& target,
                                const std::function<bool(const std::string&)>& write);
