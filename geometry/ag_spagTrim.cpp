// SPDX-License-Identifier: GPL-3.0-or-later
#include "geometry/ag_spagTrim.h"

#include <cmath>

namespace {

// Clips chains at a box one segment at a time and lets the topology class join the pieces with the
// box outline. `Begin` starts a fresh `Result` and settles the cases with nothing to cut;
// otherwise `TrimOne` walks a chain and collects points in a piece, which `EndPiece` hands over
// when the chain leaves the box or ends. A topology then has its loops formed, and each new face
// looks up its uid in the source. The box fields must be set before either trim.
constexpr double SnapDistance = 0.1;

TxyRec PointAlong(const TxyRec& from, const TxyRec& to, double t) {
    return {static_cast<double>(from.x + (static_cast<long double>(to.x) - from.x) * t),
            static_cast<double>(from.y + (static_cast<long double>(to.y) - from.y) * t)};
}

} // namespace

TspagTrim::TspagTrim() : Result(std::make_unique<Tspag2>()) {}

bool TspagTrim::Begin(double minX, double minY, double maxX, double maxY) {
    Result = std::make_unique<Tspag2>();
    Contained = false;
    // The comparisons are strict: a source whose bounds touch a box side is cut, not reported as
    // contained.
    if (BoxMinX < minX && BoxMinY < minY && BoxMaxX > maxX && BoxMaxY > maxY) {
        Contained = true;
        return true;
    }
    if (!SharedTrig().BoxesOverlap(BoxMinX, BoxMinY, BoxMaxX, BoxMaxY, minX, minY, maxX, maxY))
        return false;
    Result->AddLine(
        {{BoxMinX, BoxMinY}, {BoxMinX, BoxMaxY}, {BoxMaxX, BoxMaxY}, {BoxMaxX, BoxMinY}, {BoxMinX, BoxMinY}});
    return true;
}

bool TspagTrim::TrimSpag(Tspag2& source) {
    if (!Begin(source.MinX, source.MinY, source.MaxX, source.MaxY))
        return false;
    if (Contained)
        return true;
    const Ttrig& trig = SharedTrig();
    for (Txyvalues& chain : source.NodedLines) {
        m_xy.SetChain(&chain);
        const bool overlaps = !chain.empty() && trig.BoxesOverlap(BoxMinX, BoxMinY, BoxMaxX, BoxMaxY,
                                                                  m_xy.MinX, m_xy.MinY, m_xy.MaxX, m_xy.MaxY);
        m_xy.Clear();
        if (overlaps)
            TrimOne(chain);
    }
    // Faces arise from the clipped lines and the outline together, so noding has to precede loop
    // forming, and the loops must exist before uids can be given.
    Result->Node();
    Result->RemoveDangles();
    Result->FormLoops();
    for (Tloop& polygon : Result->Polygons) {
        // The label point may lie on the face's own edge (a notch whose side runs along the
        // middle line), where the look-up would find no face; a point strictly inside does.
        double x = polygon.labelX;
        double y = polygon.labelY;
        m_xy.SetChains(&polygon.chains);
        m_xy.InteriorPoint(x, y);
        m_xy.Clear();
        const int32_t found = source.FindPolygon(x, y);
        // A face with no source polygon under its inner point, such as a box corner the source
        // does not reach, gets -1.
        polygon.uid = found >= 0 ? source.Polygons[static_cast<size_t>(found)].uid : -1;
    }
    return true;
}

bool TspagTrim::TrimChain(const Txyvalues& chain) {
    if (chain.empty())
        return false;
    Txyvalues measured = chain;
    m_xy.SetChain(&measured);
    const double minX = m_xy.MinX;
    const double minY = m_xy.MinY;
    const double maxX = m_xy.MaxX;
    const double maxY = m_xy.MaxY;
    m_xy.Clear();
    if (!Begin(minX, minY, maxX, maxY))
        return false;
    if (Contained)
        return true;
    TrimOne(chain);
    Result->Node();
    return true;
}

void TspagTrim::AddToPiece(Txyvalues& piece, TxyRec point) const {
    // The tests follow one another, so a point near two sides lands on the corner: with the
    // lower-left corner at 0,0 the point 0.05,0.08 becomes 0,0.
    if (std::fabs(point.x - BoxMinX) <= SnapDistance)
        point.x = BoxMinX;
    if (std::fabs(point.x - BoxMaxX) <= SnapDistance)
        point.x = BoxMaxX;
    if (std::fabs(point.y - BoxMinY) <= SnapDistance)
        point.y = BoxMinY;
    if (std::fabs(point.y - BoxMaxY) <= SnapDistance)
        point.y = BoxMaxY;
    piece.push_back(point);
}

void TspagTrim::EndPiece(Txyvalues& piece) {
    // A chain that only touches the outline can leave a single point, which makes no line and is
    // dropped.
    if (piece.size() > 1)
        Result->AddLine(piece);
    piece.clear();
}

Tdlist TspagTrim::Crossings(const TxyRec& from, const TxyRec& to) {
    Ttrig& trig = SharedTrig();
    const TxyRec corners[5] = {
        {BoxMinX, BoxMinY}, {BoxMinX, BoxMaxY}, {BoxMaxX, BoxMaxY}, {BoxMaxX, BoxMinY}, {BoxMinX, BoxMinY}};
    Tdlist positions;
    for (int edge = 0; edge < 4; ++edge) {
        const TxyRec& a = corners[edge];
        const TxyRec& b = corners[edge + 1];
        if (trig.SegmentsCross(a.x, a.y, b.x, b.y, from.x, from.y, to.x, to.y)) {
            // Equal positions keep the order they were found in.
            size_t at = positions.size();
            // Sides are tried left, top, right, bottom. With a box from 0 to 10, a segment from
            // 15,5 to -5,5 meets the left side at 0.75 first, then the right at 0.25, which is put
            // in front.
            while (at > 0 && positions[at - 1] > trig.CrossT2)
                --at;
            positions.insert(positions.begin() + static_cast<std::ptrdiff_t>(at), trig.CrossT2);
        }
    }
    return positions;
}

void TspagTrim::TrimOne(const Txyvalues& chain) {
    const Ttrig& trig = SharedTrig();
    auto inside = [&](const TxyRec& p) {
        return trig.PointInBox(p.x, p.y, BoxMinX, BoxMinY, BoxMaxX, BoxMaxY);
    };
    Txyvalues piece;
    if (chain.empty())
        return;
    if (inside(chain[0]))
        AddToPiece(piece, chain[0]);
    for (size_t i = 1; i < chain.size(); ++i) {
        const TxyRec& from = chain[i - 1];
        const TxyRec& to = chain[i];
        const bool wasInside = inside(from);
        const bool isInside = inside(to);
        // After an outside vertex `piece` is empty, so the entry point starts a new one: from -5,5
        // to 5,5 in a 0 to 10 box it is 0,5, at position 0.5.
        if (isInside && !wasInside) {
            const Tdlist crossings = Crossings(from, to);
            if (!crossings.empty())
                AddToPiece(piece, PointAlong(from, to, crossings[0]));
            AddToPiece(piece, to);
        } else if (isInside) {
            AddToPiece(piece, to);
        } else if (wasInside) {
            const Tdlist crossings = Crossings(from, to);
            if (!crossings.empty())
                AddToPiece(piece, PointAlong(from, to, crossings[0]));
            EndPiece(piece);
        } else {
            // Both ends outside can still mean a stretch through the box, bounded by the first two
            // crossings.
            const Tdlist crossings = Crossings(from, to);
            if (!crossings.empty()) {
                AddToPiece(piece, PointAlong(from, to, crossings[0]));
                if (crossings.size() > 1)
                    AddToPiece(piece, PointAlong(from, to, crossings[1]));
                EndPiece(piece);
            }
        }
    }
    EndPiece(piece);
}
