// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "vector/btypes.h"

// The raw outline of a one-sided buffer of a line or polygon of the older generation: the line
// at a fixed distance to the right of the direction in which the vertices run (reverse the
// vertices for the left side), with round joins of short chords where the course turns away
// from that side. Nothing is clipped or tidied: where the course turns towards the buffered
// side the offset crosses over itself in a small loop, which the caller removes.
//
// Coordinates are ground units; bearings are atan2(dx, dy), clockwise from +y, in radians. The
// chord vertices of a join lie at distance d / cos(s) from the vertex (s the angle between two
// of them), so the chords stay outside the circle of radius d.
//
// The results are new objects owned by the caller and carry no name, id or style. A distance of
// zero or less gives an empty object of the kind a positive one would give.
class Tbuf {
public:
    // The largest angle between two successive chord vertices of a join (π/20, 9 degrees).
    double arcStep = 0.15707963267948966;

    // A polygon of several parts (object flag bit 7) is offset part by part and the offsets are
    // joined into one polygon (kind 2) of as many parts; any other object as `OffsetObject`.
    gobRecPtr Buffer(gobRec* object, double distance);

    // The offset of one line or one ring as a line (kind 1), with the keep bit on its first and
    // last vertex; a polygon's offset is closed (its first point repeated at the end). An object
    // of exactly two vertices first gets their midpoint inserted between them, in the caller's
    // object.
    gobRecPtr OffsetObject(gobRec* object, double distance);

private:
    void AddCornerPoints(gobRec& result, const gobRec& object, const gobNodeRec& vertex,
                         double distance) const;
};
