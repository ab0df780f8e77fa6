// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "geometry/npIntersect.h"
#include "geometry/npPolyCell.h"
#include "geometry/npTidyPoly.h"

#include <memory>
#include <string>

// Rebuilds a clean set of polygons from rough polygon and line work: polygons digitised one by
// one whose shared boundaries do not quite meet or run twice. The work is smoothed, broken into
// lines at every kept vertex, given vertices where a line ends on another, its nodes within the
// tolerance merged, boundaries that run twice removed, split at its crossings, and the closed
// areas written as polygons.
//
// The stages pass through work files in the temporary folder: "stage0.dra" (the source,
// smoothed), "stage1.dra" (lines cut at kept vertices) and "stage2.dra" (the links after each
// pass), removed when the polygons are written; objects that are neither lines nor polygons go
// to "others.dra", which stays there, and take no part in the result.
class TpolyTidy {
public:
    TpolyTidy();

    // The tolerance (ground units) of node merging, the junction search and the duplicate test.
    void SetTolerance(double tolerance);
    // Replaces "stage0.dra" by a copy of the source.
    void SetSource(const std::string& path);
    // Polygons with new ids and names.
    void MakePolygons(const std::string& target);
    // Polygons that take the id, name and style of the source polygon whose label point lies in
    // them.
    void MakePolygonsFromSource(const std::string& target);

    // Marks as used and makes inactive every link that repeats an earlier one between the same
    // two nodes: leaving both nodes within the duplicate angle of it, with as many vertices, and
    // (for more than two vertices) every inner vertex of the earlier one within the builder's
    // tolerance of the later one.
    void RemoveDuplicateLinks();
    // Every line and polygon of the source cut into lines at its kept vertices, part by part;
    // other objects go to "others.dra".
    void SplitToLines(const std::string& source, const std::string& target);

    bool othersPresent = false;
    double tolerance = 1.0;
    double smoothingAngle; // radians
    double duplicateAngle; // radians
    bool smoothFirst = true;
    bool insertJunctionVertices = true;
    // Polygons are written with their islands; otherwise as their outer rings alone.
    bool islands = true;
    TtidyPoly smoother;
    Tintersect intersector;
    // Its `SaveUnusedLines` (on unless a caller turns it off) decides whether the links that
    // bound no written polygon reach the target as lines.
    Tpolycell cells;

private:
    void RunStages();
    void CleanNetwork();
    void WriteResult(const std::string& target);
    void RemoveStageFiles();
    bool Duplicates(int32_t i, int32_t j, bool sameDirection, gobRec* first, gobRec* second);

    std::string m_sourcePath;
};
