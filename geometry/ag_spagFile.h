// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/ad_table.h"
#include "geometry/ag_Trig.h"
#include "geometry/ag_spag2.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The reader of topology files (".sdf"): a text file of key=value lines in sections. [header]
// holds "units", "projection", "view" and "bounds"; [links], [polygons] and [islands] hold one
// comma-separated list of key=value pairs per line; [vertices], the last section, one "x,y" per
// line. The reader builds the topology through `TspagMake` and then hands out its polygons one
// by one with `Next`.
//
// Coordinates in the file are in its units and relative to the lower-left corner of "bounds":
// a vertex is x / `UnitScale` + min x / `UnitScale`, likewise for y. Nodes are merged by exact
// equality during the load (the shared `Ttrig` tolerance is 0 meanwhile and 1e-7 afterwards).
//
// [columns] holds one column definition per key ("name=" goes in front of the value), [records]
// one record per key with its fields in column order. A field that its column's type cannot
// hold (a number or date column given other text) reads as the column model converts it (0,
// or today for a date), and a line naming the file, the record and the column goes to the log
// (`TopologyFileLogLines`); the file is read all the same.
//
// A file that names a vertex, link or polygon that does not exist, or holds a number that no
// coordinate or id can hold, is refused: `Open` answers false and `ErrorText` names the file,
// the section and the key. A file without [header] "bounds" gives no topology either.
class TspagFile {
public:
    TspagFile();

    std::vector<std::string> Sections;
    std::vector<std::string> Header;
    std::vector<std::string> ViewLines;
    std::string Projection;
    // Lower case; file values are divided by `UnitScale`.
    std::string Units;
    double UnitScale = 1000;
    // The attribute table of [columns] and [records]; nothing when the file has no [columns].
    std::unique_ptr<Ttable> Table;
    // The topology of the last `Open`; the caller may take it.
    std::unique_ptr<Tspag2> Spag;
    // Why the last load gave no topology; empty after a good one.
    std::string ErrorText;

    // 0 to 100; every new value goes to `OnProgress` when set.
    int32_t Progress = 0;
    std::function<void(int32_t)> OnProgress;
    // Asked before each step and each record; an answer of 1 cancels the load.
    std::function<int32_t()> OnCancel;

    // The iterator: the shape that `Next` fills (the caller's), and the current object's id,
    // feature and caption.
    shapeRec* Shape = nullptr;
    int32_t CurrentId = -1;
    std::string CurrentFeature;
    std::string CurrentCaption;

    // "mm" and unknown words 1000, "m" 1, "km" 0.001, "micro degrees" 1000000.
    void SetUnits(const std::string& text);
    bool Open(const std::string& path);
    std::unique_ptr<Tspag2> Load(const std::string& path);
    // The next polygon into `Shape` (kind 6, a copy of its rings); false after the last.
    bool Next();

private:
    void SetProgress(int32_t value);
    bool Cancelled() const;

    int32_t m_nextPolygon = 0;
};

// Lines logged by topology file loads (fields read other than the file gave them), oldest
// first; also written to the standard log stream.
const std::vector<std::string>& TopologyFileLogLines();
void ClearTopologyFileLogLines();
