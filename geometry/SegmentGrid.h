// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "geometry/ag_Trig.h"

#include <cstdint>
#include <functional>
#include <vector>

// Where the segments of different lines cross, for the noding of the topology builder, without
// testing every segment of a line against every segment of every other line.
//
// The answer is exactly what that full scan with `TlinesIntersect` gives (the crossing of the
// two infinite lines where both positions lie within -1e-7 to 1 + 1e-7, pairs on one line and
// nearly parallel pairs left out), in the scan's order: by first line, second line, segment of
// the first, segment of the second. The grid only leaves out pairs of segments whose boxes lie
// too far apart for `TlinesIntersect` to find a crossing. Each box is widened for that by the
// test's tolerance and by a bound of its rounding errors, which grows with the cube of the
// segment's length; segments longer than 10,000 units, or with a coordinate that is no finite
// number, are tested against every segment of the other lines, as the full scan does.
//
// The grid refers to the caller's lines, which stay alive and unchanged while it is used.

struct TlineCrossing {
    int32_t lineA = 0;
    int32_t lineB = 0;
    int32_t segmentA = 0;
    int32_t segmentB = 0;
    double x = 0;
    double y = 0;
    // Positions along the segments, 0 at their first point and 1 at their second.
    double paramA = 0;
    double paramB = 0;
};

class TsegmentGrid {
public:
    explicit TsegmentGrid(const TpolyXyValues& lines);

    // The crossings between lines a < b for which `wanted(a, b)` holds (it is asked only about
    // lines that have segments near each other).
    std::vector<TlineCrossing> Crossings(const std::function<bool(int32_t, int32_t)>& wanted) const;

    int32_t WideSegmentCount() const { return static_cast<int32_t>(m_wide.size()); }

private:
    struct Segment {
        int32_t line = 0;
        int32_t index = 0;
        double minX = 0;
        double minY = 0;
        double maxX = 0;
        double maxY = 0;
    };

    int64_t ColumnOf(double x) const;
    int64_t RowOf(double y) const;
    void Test(const Segment& first, const Segment& second,
              const std::function<bool(int32_t, int32_t)>& wanted, std::vector<TlineCrossing>& found) const;

    const TpolyXyValues& m_lines;
    std::vector<Segment> m_segments;
    // Segments tested against all others: too long for the widened boxes, or not finite.
    std::vector<Segment> m_wide;
    double m_originX = 0;
    double m_originY = 0;
    double m_cellSize = 1;
    int64_t m_columns = 0;
    int64_t m_rows = 0;
    // Cell (column, row) holds m_cellSegments[m_cellStarts[k] .. m_cellStarts[k + 1]) with
    // k = row * m_columns + column.
    std::vector<int64_t> m_cellStarts;
    std::vector<int32_t> m_cellSegments;
};
