// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "formats/niRead.h"

#include <cstdint>
#include <string>
#include <vector>

// BNA text files (".bna") for the older converter front, read and written object by object.
// Each object is a header line, then one coordinate line per point:
//   "A1","Pond",5           a polygon of five points (any count but 1 and the negative ones)
//   "A1","Pond",-3          a line of three points
//   "A1","Pond",1           a point symbol
// The first header field is the object's id, the fields between it and the last give the label
// (the last of them wins), the last field is the point count. A coordinate line holds x, a comma
// and y. Fields may be enclosed in double quotes and have blanks round them. A line without a
// comma outside quotes has each run of tabs taken as one comma, so tab-separated files read the
// same way. Blank lines are skipped wherever a line is expected.
//
// Rings of a polygon: the point that repeats its ring's first point closes the ring (pen-up
// vertex, object marked as several parts). After the first ring the next point starts a new
// ring; after any later ring the next point, the return to the first ring's start that BNA
// writes after each island, is skipped and the point after it starts a new ring.
//
// A count is never trusted: points are read one line at a time; a file that ends inside an
// object gives the points it held and a line in the vector log naming the file.
//
// Writing: the id, a tab, the label, a tab and the count (minus the count for a line, 1 for a
// point symbol), then x, a tab and y per vertex with `decimals` decimals and a point. A polygon
// of several parts has each part closed on its first point and, after each island, the return
// to the outline's first point, as the reader expects them. An id or
// label holding a comma, a tab or a double quote is written in double quotes (inner quotes
// doubled), so that it reads back as it was. Other kinds are not written.
class TreadBNA : public niRead::Tread {
public:
    TreadBNA();

    bool ReadObject(gobRec* obj) override;
    void WriteObject(gobRec* obj) override;

    int32_t decimals = 6;
    char separator = '\t';

private:
    // The next line that holds more than blanks; false at the end of the file.
    bool NextFilledLine(std::string& text);
    std::vector<std::string> PolygonLines(const gobRec& obj) const;
};
