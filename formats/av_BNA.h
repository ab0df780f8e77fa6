// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "geometry/ag_Trig.h"
#include "vector/af_Read.h"

#include <cstdint>
#include <string>

// BNA files for the newer vector file front, read only. Each object is a header line of two or
// three names and a point count, then one coordinate line per point:
//   "id","caption",5        a polygon of five points (any count but 1 and the negative ones)
//   "id","caption",-3       a line of three points
//   "id","caption",1        a point
// Fields are separated by commas or, in a line without any comma, by runs of blanks and TABs
// (outside double quotes). In a polygon a ring ends at the point that repeats its first point
// once it has three points; the points after it start the next ring (islands and holes).
//
// Reading stops at the end of the file, at a line beginning with character 26 (the old
// end-of-file mark), and at a header or coordinate line that cannot be read (no count, no
// number, the file ending inside an object); such a stop leaves a line in the vector log naming
// the file, the byte where the line begins and the fault. A count is never trusted: points are
// read one line at a time until it is met.
namespace av_BNA {

class Tbna : public af_Read::Tread {
public:
    Tbna() = default;

    // The next object into the record (kind 1 point, 2 line, 6 polygon; its bounds over all
    // points); false at the end or when a line cannot be read.
    bool ReadObject(shapeRec& geometry);
    // Reads on until an object whose bounds overlap the box strictly; a box whose minimum x
    // equals its maximum x lets every object through.
    bool ReadObjectInBox(shapeRec& geometry, double minX, double minY, double maxX, double maxY);
    // The bounds of all objects, every ring included; then back to the first object. The values
    // stay as they were when there is no object.
    void GetExtents(double& minX, double& minY, double& maxX, double& maxY);

    const std::string& IdText() const { return m_id; }
    const std::string& CaptionText() const { return m_caption; }
    int32_t ObjectCounter() const { return m_counter; }

private:
    bool ReadHeader(int64_t& count);
    bool ReadPoint(TxyRec& point);
    // Ends the reading at damage, with its log line; false.
    bool Stopped(int64_t lineStart, const std::string& fault);

    std::string m_id;
    std::string m_caption;
    int32_t m_counter = 0;
    bool m_ended = false;
    int64_t m_reportedStop = -1;
};

} // namespace av_BNA
