// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "vector/btypes.h"
#include "vector/nVector.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Island subtraction: a drawing file of polygons that may lie inside one another becomes a file
// in which every ring is a polygon with the rings directly inside it cut out as islands. Rings
// inside islands come out again as polygons of their own, with their own islands.
//
// Three stages under the progress window: "Forming loops" (every ring of every polygon into the
// work file "ploops.dra" in the temporary folder, a multi-part polygon split into one ring per
// part), "Forming heirarchy" (each ring's parent is the smallest ring whose extents hold its
// extents strictly and whose outline holds its label point) and "Subtracting islands" (the
// direct children of each ring are joined through the node network, in the work file
// "temploops.dra", so that children sharing boundaries make one island, and cut out of it
// anticlockwise). Only polygons reach the target. Coordinates are ground units.
//
// Files: the whole result is written to a work file and replaces the target at the end (a
// temporary file beside it, renamed over it), so the source may be the target. A source that
// cannot be read, or a work file that cannot be made, written or read, ends the run with a
// line in `LineToolLogLines` and leaves the target as it was. After the user's abort the
// stage in progress skips what is left and later stages do not run; the rings written so far
// replace a target that is another file, and a source used as its target stays whole.
//
// User-interface thread only; two runs at once would share the work files.

// One ring of the source.
struct TloopRec {
    double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
    long double labelX = 0, labelY = 0; // the label point, centred on the ring's middle line
    double area = 0;
    int64_t offset = 0;  // of the ring's object in the loops file
    int32_t parent = -1; // the smallest ring holding it; -1: none
    int32_t level = 0;   // rings holding it, when levels are counted
};

class Tsubtract {
public:
    Tsubtract();
    ~Tsubtract();
    Tsubtract(const Tsubtract&) = delete;
    Tsubtract& operator=(const Tsubtract&) = delete;

    void SetSource(const std::string& path) { sourcePath = path; }
    // All stages; true when the target was written whole.
    bool Run(const std::string& target);
    // Empties the loops, closes both files and deletes the loops file (the destructor runs it).
    void Destroy();

    bool FormLoops(const std::string& target);
    void FormHierarchy();
    void CountLevels();
    bool SubtractIslands();

    std::unique_ptr<Tvector> mainFile;
    std::unique_ptr<Tvector> loopsFile;
    std::vector<TloopRec> loops; // by increasing area; equal areas in reading order
    std::string sourcePath;
    std::string targetPath;
    // Style numbers of rings at even and odd nesting levels; a negative one leaves those rings
    // out.
    int32_t evenStyle = 0;
    int32_t oddStyle = 0;
    bool countLevels = false;
    // Only the first part of a multi-part polygon is taken.
    bool outerRingsOnly = false;
    // With `minimumAreaOn`, rings whose area with their islands counted off is smaller are left
    // out.
    double minimumArea = 0;
    bool minimumAreaOn = false;
    bool multiPartSeen = false;

private:
    bool Fail(const std::string& step, const std::string& fault);
    bool AddLoop(gobRec* object);
    bool ReadLoop(int32_t index, gobRec* object);
    bool CutIslands(const std::vector<int32_t>& children, gobRec& ring);
    // Appends the clockwise island to the ring as a part running anticlockwise.
    static void AppendIsland(gobRec& ring, const gobRec& island);
    std::string WorkFile(const char* name) const;

    std::string m_fault;
    bool m_aborted = false;
};
