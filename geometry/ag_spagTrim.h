// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "geometry/ag_Chain.h"
#include "geometry/ag_spag2.h"

#include <memory>

// Cuts line work or a whole topology at an axis-parallel box and rebuilds the result as a fresh
// topology in `Result`: the box outline (clockwise, from the lower-left corner up) is its first
// input line, the parts of the source lines inside the box the further ones; noding (and, for a
// topology, loop forming) makes the clipped pieces and polygons.
//
// Points added to a piece within 0.1 (ground units) of a box side are moved onto that side.
// Both trims answer false when the source's bounds miss the box, and true with `Contained` set
// (and `Result` empty) when the box holds them with room on every side: the caller then uses
// the source as it is.
class TspagTrim {
public:
    TspagTrim();

    double BoxMinX = 0;
    double BoxMinY = 0;
    double BoxMaxX = 0;
    double BoxMaxY = 0;
    bool Contained = false;
    // The topology of the last trim; replaced by every trim.
    std::unique_ptr<Tspag2> Result;

    // Result polygons carry the uid of the source polygon that holds their label point, or -1.
    bool TrimSpag(Tspag2& source);
    // Result holds the box outline and the pieces of the chain, noded; no loops are formed.
    bool TrimChain(const Txyvalues& chain);

private:
    bool Begin(double minX, double minY, double maxX, double maxY);
    void TrimOne(const Txyvalues& chain);
    void AddToPiece(Txyvalues& piece, TxyRec point) const;
    void EndPiece(Txyvalues& piece);
    // Positions (0 to 1) along the segment where it crosses the outline, ascending.
    Tdlist Crossings(const TxyRec& from, const TxyRec& to);

    Txy m_xy;
};
