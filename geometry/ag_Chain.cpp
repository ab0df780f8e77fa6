// SPDX-License-Identifier: GPL-3.0-or-later
#include "geometry/ag_Chain.h"

#include "base/aError.h"

#include <algorithm>
#include <cmath>

namespace {

// Measures a chain, or a polygon of an outer ring and its holes, tests points against it, and
// edits chains as point lists. SetChain or SetChains comes first: it stores the pointer and runs
// ScanChain, which fills the bounds and MidY that SeedX starts from. Inside, SeedX and
// InteriorPoint all rest on counting or pairing the places where ring edges cross a horizontal
// line. Nearest keeps the best of the results that SegmentDistance leaves in the foot fields. The
// factory's CleanChain uses a Txy of its own for its area check.
constexpr double NotComputed = 2147483647.0;

} // namespace

// --- Txy ---

void Txy::Clear() {
    // Only the references, the chain records and the cached seed go; Area, the bounds and the
    // other measures keep their last values until a chain with points is scanned.
    ChainInfo.clear();
    ChainCount = 0;
    Chains = nullptr;
    Chain = nullptr;
    SeedXValue = NotComputed;
}

void Txy::SetChain(Txyvalues* chain) {
    Clear();
    Chain = chain;
    if (chain)
        ScanChain(*chain);
}

void Txy::SetChains(TpolyXyValues* chains) {
    Clear();
    Chains = chains;
    if (chains)
        for (const Txyvalues& chain : *chains)
            ScanChain(chain);
}

void Txy::ScanChain(const Txyvalues& chain) {
    // An empty chain gets no record, so ChainInfo counts only chains with points, and a later
    // chain can still be the first.
    if (chain.empty())
        return;
    ChainInfo.emplace_back();
    ChainCount = static_cast<int32_t>(ChainInfo.size());
    const bool first = ChainCount == 1;
    if (first) {
        Area = 0;
        Perimeter = 0;
        PointCount = 0;
    }
    PointCount += static_cast<int32_t>(chain.size());

    TchainInfoRec info;
    info.pointCount = static_cast<int32_t>(chain.size());
    long double perimeter = 0;
    long double area = 0;
    for (size_t i = 0; i < chain.size(); ++i) {
        const TxyRec& p = chain[i];
        if (i + 1 < chain.size()) {
            const TxyRec& q = chain[i + 1];
            perimeter += m_trig.Distance(p.x, p.y, q.x, q.y);
            // Signed trapezoid between the edge and y = 0: the square (0,0), (0,1), (1,1), (1,0),
            // (0,0) sums to 0 + 1 + 0 + 0 = 1, which is positive and so clockwise. No closing edge
            // is added for an open chain.
            area += (static_cast<long double>(p.y) + q.y) / 2 * (static_cast<long double>(q.x) - p.x);
        } else {
            Closed = p.x == chain[0].x && p.y == chain[0].y;
        }
        if (i == 0) {
            info.minX = info.maxX = p.x;
            info.minY = info.maxY = p.y;
        } else {
            info.minX = std::min(info.minX, p.x);
            info.maxX = std::max(info.maxX, p.x);
            info.minY = std::min(info.minY, p.y);
            info.maxY = std::max(info.maxY, p.y);
        }
    }
    if (first)
        Clockwise = area > 0;
    info.perimeter = static_cast<double>(perimeter);
    info.area = static_cast<double>(std::fabs(area));
    if (first)
        Area = info.area;
    else
        Area -= info.area;
    Perimeter += info.perimeter;
    if (first) {
        MinX = info.minX;
        MinY = info.minY;
        MaxX = info.maxX;
        MaxY = info.maxY;
        MidY = (MinY + MaxY) / 2;
    }
    ChainInfo.back() = info;
    SeedXValue = NotComputed;
}

bool Txy::PointInChain(const Txyvalues& chain, double x, double y) {
    OnBoundary = false;
    int crossings = 0;
    for (size_t i = 0; i + 1 < chain.size(); ++i) {
        const TringMeet meet = MeetRingEdge(chain[i], chain[i + 1], x, y);
        if (meet == TringMeet::OnBoundary) {
            OnBoundary = true;
            return false;
        }
        if (meet == TringMeet::Crosses)
            ++crossings;
    }
    // In a square from 0 to 10, the point (5,5) has one crossing to its left, at x = 0, and is
    // inside; (15,5) has two and is outside.
    return crossings % 2 == 1;
}

bool Txy::Inside(double x, double y) {
    if (Chain) {
        const bool inside = PointInChain(*Chain, x, y);
        return inside;
    }
    if (!Chains || Chains->empty()) {
        OnBoundary = false;
        return false;
    }
    if (!PointInChain((*Chains)[0], x, y))
        return false;
    for (size_t i = 1; i < Chains->size(); ++i) {
        // OnBoundary describes the ring tested last, so it is read right after the call; it turns
        // down a point on a hole's edge.
        if (PointInChain((*Chains)[i], x, y) || OnBoundary)
            return false;
    }
    return true;
}

void Txy::ReverseChain() {
    if (!Chain || ChainInfo.empty())
        return;
    // The smaller count keeps the range within the list if points were removed since the scan.
    const size_t count = std::min(Chain->size(), static_cast<size_t>(ChainInfo[0].pointCount));
    std::reverse(Chain->begin(), Chain->begin() + static_cast<std::ptrdiff_t>(count));
}

double Txy::SeedX() {
    if (SeedXValue != NotComputed)
        return SeedXValue;
    const double middle = (MinX + MaxX) / 2;
    const double y = MidY;

    std::vector<long double> crossings;
    auto collect = [&](const Txyvalues& chain) {
        for (size_t i = 0; i + 1 < chain.size(); ++i)
            if (RingEdgeSpansLine(chain[i], chain[i + 1], y))
                crossings.push_back(RingCrossingX(chain[i], chain[i + 1], y));
    };
    if (Chain)
        collect(*Chain);
    else if (Chains)
        for (const Txyvalues& chain : *Chains)
            collect(chain);
    // Sorted crossings pair up as entry and exit: 0, 3, 5, 9 with bounds 0 to 9 give widths 3 and
    // 4 and offsets -3 and 2.5 from the middle 4.5, so the seed is 4.5 + 2.5 = 7.
    std::sort(crossings.begin(), crossings.end());

    struct Span {
        long double width;
        long double offset;
    };
    std::vector<Span> spans;
    for (size_t i = 1; i < crossings.size(); i += 2)
        spans.push_back({crossings[i] - crossings[i - 1], (crossings[i] + crossings[i - 1]) / 2 - middle});

    // With no span at all the offset stays 0 and the seed is the middle of the bounds.
    long double offset = 0;
    size_t widest = 0;
    if (spans.size() == 1) {
        offset = spans[0].offset;
        widest = 1;
    } else if (!spans.empty()) {
        long double greatest = spans[0].width;
        for (const Span& span : spans)
            greatest = std::max(greatest, span.width);
        std::vector<Span> wide;
        for (const Span& span : spans)
            if (std::fabs(span.width - greatest) <= m_trig.Tolerance)
                wide.push_back(span);
        long double nearest = std::fabs(wide[0].offset);
        for (const Span& span : wide)
            nearest = std::min(nearest, std::fabs(span.offset));
        for (const Span& span : wide)
            if (std::fabs(std::fabs(span.offset) - nearest) <= m_trig.Tolerance) {
                // Crossings 0, 3, 7, 10 with bounds 0 to 10 give two spans of width 3, both 3.5
                // from the middle; the break keeps the left one, at 1.5.
                offset = span.offset;
                break;
            }
        widest = wide.size();
    }
    const double seed = static_cast<double>(middle + offset);
    if (!std::isfinite(seed)) {
        ShowErrorValues4("seedx-2", static_cast<double>(widest), static_cast<double>(crossings.size()),
                         static_cast<double>(crossings.size()), static_cast<double>(spans.size()));
        // Caching the middle means the failure is reported once per scan, not on every call.
        SeedXValue = middle;
        return middle;
    }
    SeedXValue = seed;
    return seed;
}

bool Txy::InteriorPoint(double& x, double& y) {
    std::vector<const Txyvalues*> rings;
    if (Chain)
        rings.push_back(Chain);
    else if (Chains)
        for (const Txyvalues& chain : *Chains)
            rings.push_back(&chain);
    std::vector<double> heights;
    for (const Txyvalues* ring : rings)
        for (const TxyRec& point : *ring)
            heights.push_back(point.y);
    std::sort(heights.begin(), heights.end());
    heights.erase(std::unique(heights.begin(), heights.end()), heights.end());
    struct Gap {
        double y;
        double width;
    };
    std::vector<Gap> gaps;
    for (size_t i = 1; i < heights.size(); ++i) {
        // Between neighbouring doubles the halfway value rounds onto one of them, and the strict
        // test below then drops the gap.
        const double middle = heights[i - 1] + (heights[i] - heights[i - 1]) / 2;
        // No vertex lies on the line, so every edge crosses it at most once and none runs along it.
        if (middle > heights[i - 1] && middle < heights[i])
            gaps.push_back({middle, heights[i] - heights[i - 1]});
    }
    // Wide gaps keep the line far from the vertices: heights 0, 4, 10 give lines at 2 and 7, and 7
    // is tried first. Equal gaps stay in rising order.
    std::stable_sort(gaps.begin(), gaps.end(), [](const Gap& a, const Gap& b) { return a.width > b.width; });
    // A face that no line halfway between its widest gaps enters is too thin to matter.
    constexpr size_t LinesTried = 16;
    for (size_t g = 0; g < gaps.size() && g < LinesTried; ++g) {
        const double line = gaps[g].y;
        std::vector<long double> crossings;
        for (const Txyvalues* ring : rings)
            for (size_t i = 0; i + 1 < ring->size(); ++i)
                if (((*ring)[i].y < line) != ((*ring)[i + 1].y < line))
                    crossings.push_back(RingCrossingX((*ring)[i], (*ring)[i + 1], line));
        std::sort(crossings.begin(), crossings.end());
        long double widest = 0;
        double candidate = 0;
        for (size_t i = 1; i < crossings.size(); i += 2)
            if (crossings[i] - crossings[i - 1] > widest) {
                widest = crossings[i] - crossings[i - 1];
                candidate = static_cast<double>((crossings[i] + crossings[i - 1]) / 2);
            }
        // The pairs mix crossings of all rings, so Inside has to confirm the candidate; it also
        // turns down one that rounding put on an edge.
        if (widest > 0 && Inside(candidate, line)) {
            x = candidate;
            y = line;
            return true;
        }
    }
    return false;
}

double Txy::Nearest(double px, double py, double searchDistance) {
    double best = searchDistance;
    NearestChain = -1;
    NearestSegment = -1;
    // The best segment's foot is kept aside: later, farther segments overwrite the foot fields.
    double bestFootX = 0;
    double bestFootY = 0;
    bool bestRight = false;
    auto visit = [&](const Txyvalues& chain, int32_t chainIndex) {
        for (size_t i = 0; i + 1 < chain.size(); ++i) {
            const TxyRec& a = chain[i];
            const TxyRec& b = chain[i + 1];
            // The box grown by the best distance so far skips segments that cannot be nearer, and
            // it tightens as better ones turn up.
            if (!m_trig.PointInBox(px, py, std::min(a.x, b.x) - best, std::min(a.y, b.y) - best,
                                   std::max(a.x, b.x) + best, std::max(a.y, b.y) + best))
                continue;
            const double distance = SegmentDistance(px, py, a.x, a.y, b.x, b.y);
            // Strictly less, so the first of equally near segments wins, and one exactly at
            // searchDistance leaves NearestChain at -1.
            if (distance < best) {
                best = distance;
                NearestChain = chainIndex;
                NearestSegment = static_cast<int32_t>(i);
                NearestT = FootT;
                bestFootX = FootX;
                bestFootY = FootY;
                bestRight = RightSide;
            }
        }
    };
    if (Chain)
        visit(*Chain, 0);
    else if (Chains)
        for (size_t c = 0; c < Chains->size(); ++c)
            visit((*Chains)[c], static_cast<int32_t>(c));
    if (NearestChain >= 0) {
        // FootT is not put back and belongs to the segment measured last; NearestT holds the best
        // segment's value.
        FootX = bestFootX;
        FootY = bestFootY;
        RightSide = bestRight;
    }
    return best;
}

double Txy::SegmentDistance(double px, double py, double x1, double y1, double x2, double y2) {
    const long double dx = static_cast<long double>(x2) - x1;
    const long double dy = static_cast<long double>(y2) - y1;
    const long double squared = dx * dx + dy * dy;
    long double t = 0;
    // A segment of no length keeps t = 0, which puts the foot on its start and avoids dividing by
    // zero.
    if (squared != 0)
        t = (dx * (px - static_cast<long double>(x1)) + dy * (py - static_cast<long double>(y1))) / squared;
    // Stored before clamping: for (0,0) to (10,0) and the point (13,4), t is 130 / 100 = 1.3,
    // while the foot is held at (10,0).
    FootT = static_cast<double>(t);
    if (t < 0) {
        FootX = x1;
        FootY = y1;
    } else if (t > 1) {
        FootX = x2;
        FootY = y2;
    } else {
        FootX = static_cast<double>(x1 + dx * t);
        FootY = static_cast<double>(y1 + dy * t);
    }
    // The cross product's sign gives the side of the endless line: from (0,0) to (10,0), the point
    // (3,-4) gives -40 and lies right; a point on the line gives 0 and does not.
    RightSide = dx * (py - static_cast<long double>(y1)) - dy * (px - static_cast<long double>(x1)) < 0;
    return m_trig.Distance(px, py, FootX, FootY);
}

// --- TchainFactory ---

void TchainFactory::JoinChains(Txyvalues& destination, const Txyvalues& source, bool reversed) const {
    SharedUtil().AppendXyListEx(destination, source, reversed);
}

void TchainFactory::AppendChain(Txyvalues& chain, const Txyvalues& points, bool reversed) const {
    JoinChains(chain, points, reversed);
}

bool TchainFactory::DeletePoint(Txyvalues& chain, int32_t index) const {
    if (index < 0 || static_cast<size_t>(index) >= chain.size())
        return false;
    chain.erase(chain.begin() + index);
    return true;
}

void TchainFactory::SplitAtVertex(Txyvalues& chain, Txyvalues& rest, int32_t index) const {
    rest.clear();
    if (index < 0 || static_cast<size_t>(index) >= chain.size())
        return;
    // Copied before the chain is cut, so the two must be different lists. Five points split at
    // index 2 become points 0 to 2 and 2 to 4.
    rest.assign(chain.begin() + index, chain.end());
    chain.resize(static_cast<size_t>(index) + 1);
}

void TchainFactory::SplitInSegment(Txyvalues& chain, Txyvalues& rest, int32_t index, double t) const {
    rest.clear();
    if (index < 0 || static_cast<size_t>(index) + 1 >= chain.size())
        return;
    const TxyRec& a = chain[static_cast<size_t>(index)];
    const TxyRec& b = chain[static_cast<size_t>(index) + 1];
    // Worked out before the lists change, since a and b refer into chain. t is not limited: 0
    // repeats the point at index, and a value outside 0 to 1 lands beyond the segment.
    const TxyRec split{static_cast<double>(a.x + (static_cast<long double>(b.x) - a.x) * t),
                       static_cast<double>(a.y + (static_cast<long double>(b.y) - a.y) * t)};
    rest.push_back(split);
    rest.insert(rest.end(), chain.begin() + index + 1, chain.end());
    chain.resize(static_cast<size_t>(index) + 1);
    chain.push_back(split);
}

void TchainFactory::ReverseChain(Txyvalues& chain) const {
    std::reverse(chain.begin(), chain.end());
}

void TchainFactory::CleanChain(Txyvalues& chain) {
    if (chain.size() < 3)
        return;
    Ttrig& trig = SharedTrig();
    std::vector<double> length(chain.size() - 1);
    for (size_t i = 0; i + 1 < chain.size(); ++i)
        length[i] = trig.Distance(chain[i].x, chain[i].y, chain[i + 1].x, chain[i + 1].y);

    // Runs backwards so that an erase shifts only points already handled; the two end points are
    // never removed in this loop.
    for (size_t i = chain.size() - 2; i >= 1; --i) {
        const TxyRec before = chain[i - 1];
        const TxyRec here = chain[i];
        const TxyRec after = chain[i + 1];
        if (length[i] == 0 || trig.SamePoint(after, before)) {
            chain.erase(chain.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        // The test above keeps length[i] from being zero. The point back lies as far from here as
        // before does, but towards after: before (4,0), here (10,0), after (7,0) give ratio 6 / 3
        // = 2 and back (4,0), so here is the tip of a spike.
        const long double ratio = static_cast<long double>(length[i - 1]) / length[i];
        const TxyRec back{static_cast<double>(here.x + (static_cast<long double>(after.x) - here.x) * ratio),
                          static_cast<double>(here.y + (static_cast<long double>(after.y) - here.y) * ratio)};
        if (trig.SamePoint(before, back)) {
            chain.erase(chain.begin() + static_cast<std::ptrdiff_t>(i));
            // The segment now joins before to after: |6 - 3| = 3, the distance from 4 to 7, which
            // the next step reads.
            length[i - 1] = std::fabs(length[i - 1] - length[i]);
        }
    }

    // The ends need to meet only within the tolerance here. Two equal points left over also have
    // area 0, so they are cleared too.
    if (trig.SamePoint(chain.front(), chain.back())) {
        m_xy.SetChain(&chain);
        const bool empty = trig.SameValue(m_xy.Area, 0);
        m_xy.Clear();
        if (empty)
            chain.clear();
    }
}

// CleanChain works in the factory's m_xy, so calls to it through this shared object must not
// overlap.
TchainFactory& SharedChainFactory() {
    static TchainFactory factory;
    return factory;
}
