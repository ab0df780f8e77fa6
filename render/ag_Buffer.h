// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "geometry/ag_Trig.h"
#include "platform/Canvas.h"

#include <vector>

// The one-sided offset of a line: a polyline parallel to the given one at a signed distance,
// with round joins on the outside of bends and trimmed joins on the inside. The line parts of
// key=value styles draw their edges, bands and dot rings along it, in pixels.
//
// The offset vector of a segment A->B for a distance d is (d / |AB|) x (B.y - A.y, A.x - B.x):
// a positive distance offsets to the side of that normal (the left of the direction of travel
// on a canvas whose y grows downwards), a negative one to the other side. The result keeps the
// direction of the line. Round joins are cut into chords of at most `arcStep` radians.
//
// An inner offset segment that crosses nothing of the result so far is left out (the turn is
// too tight for it); repeated points are skipped. Nothing here shows a message: a line that
// gives no offset only answers false. One buffer is shared (`LoopBuffer`); its results stay
// until the next call. User-interface thread only.
class Tloopbuf {
public:
    void Clear();
    // The offset of the points at the distance into `result`. A distance of 0 copies the
    // points and answers false (nothing is drawn offset); true when the result has points.
    bool Offset(const Txyvalues& points, double distance);
    // The same for pixel points; on success `pixels` holds the result rounded to whole pixels,
    // a point on the same pixel as the one before left out.
    bool OffsetPixels(const platform::CanvasPoint* points, int count, double distance);

    double arcStep = 3.14159265358979323846 / 20;
    Txyvalues result;
    std::vector<platform::CanvasPoint> pixels;
    // Callers set 0: an open line starts with its first offset segment as it is.
    int startType = 0;

private:
    void AddSegment(const TxyRec& from, const TxyRec& to, bool continuation);
    void AddArc(const TxyRec& vertex, const TxyRec& endOffset, double radius, double turn);
};

// The shared buffer, made on first use.
Tloopbuf& LoopBuffer();
