// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "geometry/npPolyCell.h"

#include <cstdint>
#include <vector>

// Closes gaps in line work by joining dangling line ends that point towards each other. It works
// on the network of the polygon builder it derives from: each dangling end (a node with one
// active link) is joined by a straight two-vertex link to the nearest later dangling end lying
// within the distance and, seen from both ends, within the angle of the line's own direction.
// An end that was joined is not joined again in the same run.
class TpolyGap : public Tpolycell {
public:
    TpolyGap();

    // Joins the dangling ends of the loaded network; the angle is in degrees.
    void JoinDangles(double distance, double searchAngleDegrees);

    // The nodes with exactly one active link, in node order, after the last `JoinDangles`.
    const std::vector<int32_t>& DanglingNodes() const { return m_danglingNodes; }

private:
    // Node kind that marks an end joined during the run; set back to ordinary at its end.
    static constexpr uint8_t NodeJoinedThisRun = 4;

    struct Candidate {
        double distance = 0;
        int32_t node = 0;
    };

    // The bearing in which the line ending at the node would go on: that of its first active arm
    // turned half round.
    double OutwardBearing(int32_t node) const;
    void JoinNodes(int32_t from, int32_t to);

    gobRecPtr m_joinLine;
    std::vector<int32_t> m_danglingNodes;
    std::vector<Candidate> m_candidates;
};
