// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "geometry/npIntersect.h"
#include "vector/btypes.h"

#include <string>

// Cuts the objects of a drawing file with the line work of a cutter file. Polygons are split
// into the pieces on either side of every cutter line and rebuilt as polygons by the polygon
// builder, each keeping the name and id of the polygon it came from (cut one at a time, also its
// style number); lines are split where they cross the cutter. Optionally only the pieces that lie
// inside the cutter's shapes are kept.
//
// Work files ("polys.dra", "others.dra", "cuttemp.dra", "cutgob.dra" and their stages) live in
// the temporary folder and are removed when a step is done. Nothing is reported: a source
// without polygons or without other objects skips that half.
class TPolyCut {
public:
    TPolyCut();

    // Polygons are written with the cells that lie in no source polygon but are bounded by a
    // line named "cutter" as well (new polygons drawn by a closed cutter).
    bool cutterCells = false;
    // Only the pieces inside the cutter's shapes are kept.
    bool insideOnly = false;
    // All polygons are cut in one pass; otherwise each is cut on its own, so overlapping
    // polygons keep their own attributes and style.
    bool assumeGoodTopology = true;

    // Every object of the source cut with the cutter file into the target (which may be the
    // source).
    void Cut(const std::string& source, const std::string& cutter, const std::string& target);
    void CutPolygons(const std::string& polygonFile, const std::string& cutter, const std::string& output);
    void CutLines(const std::string& lineFile, const std::string& cutter, const std::string& output);
    // The source objects whose test point lies inside an object of the cutter file, once for each
    // such cutter object: a line's middle of its first segment, a polygon's label point centred
    // inside it, for other kinds any vertex.
    void KeepInside(const std::string& source, const std::string& cutter, const std::string& output);
    // Cuts with one object, which is changed: it becomes a line named "cutter", split at its own
    // crossings.
    void CutByObject(const std::string& source, gobRec* cutter, const std::string& target);

private:
    // Each run starts with the box of its own files.
    Tintersect& FreshIntersector();
    // The cells of the line work in the file written back to it in the mode; false when no cell
    // could be written.
    static bool RebuildPolygons(const std::string& file, int mode, const std::string& sources);
    // The polygons written again with a kept vertex wherever another polygon has a vertex.
    static void MarkSharedVertices(const std::string& polygonFile, const std::string& target);
    static void TakeSourceNames(const std::string& file, const std::string& sources);

    Tintersect m_intersector;
};
