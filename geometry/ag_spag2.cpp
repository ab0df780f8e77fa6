// SPDX-License-Identifier: GPL-3.0-or-later
#include "geometry/ag_spag2.h"

#include "base/aError.h"
#include "base/bbase.h"
#include "geometry/SegmentGrid.h"
#include "geometry/ag_uid.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <numbers>
#include <utility>

namespace {

constexpr double Pi = std::numbers::pi;
constexpr double TwoPi = 2 * Pi;
// Measured in positions along a line, where one segment has length 1, so it is a fraction of the
// segment and not a distance.
constexpr double CutTolerance = 1e-5;
// Node searches reach 0.1 with the default tolerance: cells of that size keep them to a few cells.
constexpr double NodeCellSize = 0.1;

// The limit is a hundredth of a degree, about 0.000175 radians. The difference is not wrapped at a
// full turn, so AddLeg brings bearings into one range before it compares them.
bool SameBearing(double a, double b) {
    return std::fabs(a - b) * 180 / Pi < 0.01;
}

bool SameExactly(const TxyRec& p, const TxyRec& q) {
    return p.x == q.x && p.y == q.y;
}

// Bearing from point `from` towards point `to`, stepping one point further when the neighbour
// repeats the start exactly and the chain is long enough.
double LeavingBearing(const Txyvalues& chain, bool fromEnd) {
    const Ttrig& trig = SharedTrig();
    const size_t count = chain.size();
    const TxyRec& start = fromEnd ? chain[count - 1] : chain[0];
    const TxyRec* next = fromEnd ? &chain[count - 2] : &chain[1];
    if (SameExactly(*next, start) && count > 2)
        next = fromEnd ? &chain[count - 3] : &chain[2];
    return trig.Angle(next->x - start.x, next->y - start.y);
}

// Needs at least two points. Unlike LeavingBearing it takes the direct neighbour even when that
// repeats the start, so it gives the direction of the very first or last edge.
double EdgeBearing(const Txyvalues& chain, bool fromEnd) {
    const Ttrig& trig = SharedTrig();
    const size_t count = chain.size();
    const TxyRec& start = fromEnd ? chain[count - 1] : chain[0];
    const TxyRec& next = fromEnd ? chain[count - 2] : chain[1];
    return trig.Angle(next.x - start.x, next.y - start.y);
}

// Works on an open chain too: the sums of a loop's links add up to the area of its ring, and a
// link walked backwards counts with the opposite sign. Extended precision limits the cancellation
// between large coordinates. Chains of fewer than two points give 0.
long double TrapezoidSum(const Txyvalues& chain) {
    long double sum = 0;
    for (size_t i = 0; i + 1 < chain.size(); ++i)
        sum += (static_cast<long double>(chain[i + 1].x) - chain[i].x) *
               (static_cast<long double>(chain[i + 1].y) + chain[i].y) / 2;
    return sum;
}

bool InBounds(const Tloop& loop, double x, double y) {
    return loop.minX <= x && x <= loop.maxX && loop.minY <= y && y <= loop.maxY;
}

} // namespace

// --- records ---

int32_t Tnode::AddLeg(int32_t link, uint8_t direction, double bearing) {
    // A bearing just below zero is set to 0 before the wrap; otherwise -0.0001 would become almost
    // a full turn and sort last, away from the legs pointing the same way.
    if (SameBearing(bearing, 0))
        bearing = 0;
    while (bearing < 0)
        bearing += TwoPi;
    // A leg with a bearing already present is not stored. The result is -(k + 2), so a clash with
    // leg 0 gives -2, and BuildLinks recognises a clash by a value below -1.
    for (size_t k = 0; k < legs.size(); ++k)
        if (SameBearing(legs[k].bearing, bearing))
            return -(static_cast<int32_t>(k) + 2);
    legs.push_back({link, direction, bearing});
    size_t position = legs.size() - 1;
    // The new leg sinks to its place, so the legs stay in ascending bearing, which is clockwise
    // around the node. NextLeg depends on that order.
    while (position > 0 && legs[position - 1].bearing > bearing) {
        std::swap(legs[position - 1], legs[position]);
        --position;
    }
    return static_cast<int32_t>(position);
}

// A cut close to a vertex is moved onto it, so one vertex has one position: segment 2 with t =
// 0.999995 becomes segment 3 with t = 0, position 3.
void Tcutlist::Add(int32_t segment, double t, double x, double y) {
    if (t < CutTolerance)
        t = 0;
    if (1 - t < CutTolerance) {
        segment += 1;
        t = 0;
    }
    // The ends of the line need no cut, because a line already starts and stops there. With five
    // points, positions 0 and 4 are refused.
    const double position = segment + t;
    if (std::fabs(position) <= CutTolerance || std::fabs(position - (pointCount - 1)) <= CutTolerance)
        return;
    // The list stays in ascending order, as CutLines needs. A cut within the tolerance of a
    // present one is dropped, so the first one recorded keeps its coordinates.
    size_t at = 0;
    for (; at < cuts.size(); ++at) {
        if (std::fabs(cuts[at].position - position) <= CutTolerance)
            return;
        if (cuts[at].position > position)
            break;
    }
    // The scan above may stop at a cut lying just beyond the new one, so the remaining cuts are
    // compared as well before the insertion.
    for (size_t rest = at; rest < cuts.size(); ++rest)
        if (std::fabs(cuts[rest].position - position) <= CutTolerance)
            return;
    cuts.insert(cuts.begin() + static_cast<std::ptrdiff_t>(at), {position, x, y});
}

// --- Tspag2 ---

Tspag2::Tspag2() : m_nodeGrid(NodeCellSize) {
    // The shared id counter exists from here on.
    SharedUid();
}

// Call this after node coordinates have been changed or replaced: FindNode compares counts, and
// with an equal count it would go on searching the old positions.
void Tspag2::ForgetNodeGrid() {
    m_nodeGrid.Clear();
}

void Tspag2::Clear() {
    InputLines.clear();
    CutLists.clear();
    Nodes.clear();
    ForgetNodeGrid();
    CaptionGroups.clear();
    ClearTopology();
    Name.clear();
}

// Keeps the input lines, the nodes and one emptied cut list per input line with its point count,
// so Node can run again on the same lines. Links go together with the loops they point to. The
// legs in the nodes stay until BuildLinks clears them.
void Tspag2::ClearTopology() {
    for (Tcutlist& list : CutLists)
        list.cuts.clear();
    NodedLines.clear();
    Links.clear();
    Polygons.clear();
    Islands.clear();
    PointLocations.clear();
    DuplicateNodes.clear();
    DuplicateLinks.clear();
}

// Returns the index of the new line, or -1 for an empty list, which is not stored. One cut list is
// added with the line, so InputLines and CutLists share their numbering.
int32_t Tspag2::AddLine(const Txyvalues& list) {
    if (list.empty())
        return -1;
    InputLines.push_back(list);
    Txyvalues& line = InputLines.back();
    // The end points are passed by reference and move onto a node found nearby, so lines that
    // nearly meet share exactly the same end coordinates.
    FindOrAddNode(line.front().x, line.front().y);
    FindOrAddNode(line.back().x, line.back().y);
    const int32_t index = static_cast<int32_t>(InputLines.size()) - 1;
    Tcutlist cuts;
    cuts.pointCount = static_cast<int32_t>(line.size());
    cuts.lineIndex = index;
    CutLists.push_back(std::move(cuts));
    return index;
}

int32_t Tspag2::FindNode(double x, double y, double factor) {
    // The grid is brought up to date here and not when nodes are added. If it holds more points
    // than there are nodes, the nodes were replaced and it is refilled from the first.
    if (m_nodeGrid.Count() > static_cast<int32_t>(Nodes.size()))
        m_nodeGrid.Clear();
    for (size_t i = static_cast<size_t>(m_nodeGrid.Count()); i < Nodes.size(); ++i)
        m_nodeGrid.Add(Nodes[i].x, Nodes[i].y);

    const double tolerance = SharedTrig().Tolerance;
    // The search widens tenfold per level, so a node found at a small reach wins over one further
    // off. With tolerance 1e-7 and factor 0.05 the limit is 0.05, and the reach goes 1e-6, 1e-5
    // and so on to 0.01 and then 0.1, where it stops. The last reach can therefore exceed the
    // limit.
    const double limit = 1e7 * tolerance * factor;
    double distance = 10 * tolerance;
    // The level count is capped in case a caller set a tolerance that never reaches the limit.
    for (int level = 0; level < 64; ++level) {
        const int32_t found = m_nodeGrid.FindFirst(x, y, distance);
        if (found >= 0)
            return found;
        if (distance >= limit)
            break;
        distance *= 10;
    }
    return -1;
}

// Returns a node index in either case. When a node is found, the caller's coordinates are replaced
// by the node's; a new node takes them as given, and its index equals its position in Nodes.
int32_t Tspag2::FindOrAddNode(double& x, double& y) {
    const int32_t found = FindNode(x, y, 0.05);
    if (found >= 0) {
        x = Nodes[static_cast<size_t>(found)].x;
        y = Nodes[static_cast<size_t>(found)].y;
        return found;
    }
    Tnode node;
    node.index = static_cast<int32_t>(Nodes.size());
    node.x = x;
    node.y = y;
    Nodes.push_back(std::move(node));
    return Nodes.back().index;
}

// Turns the input lines into noded lines that meet at nodes: it finds the crossings, cuts the
// lines there, drops repeated pieces and builds the links. The input lines are not altered. Loops
// are not formed here; FormLoops does that from the links.
void Tspag2::Node() {
    ClearTopology();

    const Ttrig& trig = SharedTrig();
    const size_t lineCount = InputLines.size();
    struct Box {
        double minX, minY, maxX, maxY;
    };
    std::vector<Box> boxes(lineCount);
    for (size_t i = 0; i < lineCount; ++i)
        trig.ListBounds(boxes[i].minX, boxes[i].minY, boxes[i].maxX, boxes[i].maxY, InputLines[i]);

    // Every crossing of two lines, in the order of a scan of all pairs of lines and of their
    // segments: the node numbers and the cuts kept depend on that order.
    const TsegmentGrid segments(InputLines);
    const std::vector<TlineCrossing> crossings = segments.Crossings([&](int32_t i, int32_t j) {
        // Lines whose boxes are apart are not related.
        const Box& a = boxes[static_cast<size_t>(i)];
        const Box& b = boxes[static_cast<size_t>(j)];
        return trig.BoxesOverlap(a.minX, a.minY, a.maxX, a.maxY, b.minX, b.minY, b.maxX, b.maxY);
    });
    // The crossing is snapped to its node before it enters the two cut lists, so both lines are
    // later cut at identical coordinates, even when an existing node lies slightly beside the
    // computed crossing.
    for (const TlineCrossing& crossing : crossings) {
        double x = crossing.x;
        double y = crossing.y;
        FindOrAddNode(x, y);
        CutLists[static_cast<size_t>(crossing.lineA)].Add(crossing.segmentA, crossing.paramA, x, y);
        CutLists[static_cast<size_t>(crossing.lineB)].Add(crossing.segmentB, crossing.paramB, x, y);
    }

    TpolyXyValues pieces;
    CutLines(pieces);
    KeepPieces(pieces);

    bool removedInLastPass = false;
    // A pass ends the work when no two legs of a node share a bearing. Otherwise it removes links
    // and the next pass builds them again from the lines left, three times at most.
    for (int pass = 0; pass < 3; ++pass) {
        removedInLastPass = false;
        try {
            if (BuildLinks())
                break;
            bool loose = false;
            for (const Tnode& node : Nodes)
                if (node.LegCount() == 1)
                    loose = true;
            // Links with a free end go first, and in such a pass the duplicates are left alone,
            // since removing a spur may already resolve the clash. Duplicates are removed once no
            // node has a single leg.
            if (loose) {
                for (Tlink& link : Links)
                    if (link.startNode >= 0 && link.endNode >= 0 &&
                        (Nodes[static_cast<size_t>(link.startNode)].LegCount() == 1 ||
                         Nodes[static_cast<size_t>(link.endNode)].LegCount() == 1))
                        link.valid = false;
            } else {
                for (const int32_t link : DuplicateLinks)
                    Links[static_cast<size_t>(link)].valid = false;
            }
            // Links[i] describes NodedLines[i], so lines are picked by the flag of their link.
            // Afterwards the two lists no longer match until BuildLinks runs again.
            TpolyXyValues kept;
            for (size_t i = 0; i < NodedLines.size(); ++i)
                if (Links[i].valid)
                    kept.push_back(std::move(NodedLines[i]));
            NodedLines = std::move(kept);
            DuplicateNodes.clear();
            DuplicateLinks.clear();
            removedInLastPass = true;
        } catch (const std::exception&) {
            ShowError("populateNodes except");
            break;
        }
    }
    // After the last pass the links must describe the noded lines that are left.
    if (removedInLastPass)
        BuildLinks();
}

// Splits copies of the input lines at their cuts. The pieces of a cut line are appended from its
// end towards its start, which settles the numbering of the noded lines.
void Tspag2::CutLines(TpolyXyValues& pieces) {
    const double tolerance = SharedTrig().Tolerance;
    TchainFactory& factory = SharedChainFactory();
    for (size_t i = 0; i < InputLines.size(); ++i) {
        Txyvalues line = InputLines[i];
        std::vector<TcutRec> cuts = CutLists[i].cuts;
        if (cuts.empty()) {
            pieces.push_back(std::move(line));
            continue;
        }
        // Cutting from the last cut to the first leaves the front of the line in place, so the
        // vertex numbers in the remaining positions still hold.
        for (size_t k = cuts.size(); k-- > 0;) {
            double whole = std::floor(cuts[k].position);
            double fraction = cuts[k].position - whole;
            // A cut practically on a vertex splits there, which avoids a piece with a tiny first
            // or last segment.
            if (fraction <= tolerance) {
                fraction = 0;
            } else if (1 - fraction <= tolerance) {
                whole += 1;
                fraction = 0;
            }
            const double position = whole + fraction;
            // The cut must lie strictly inside what is left of the line; otherwise one side would
            // have no length. The negated test also refuses NaN. Such a cut is reported and
            // skipped, and the line goes on whole.
            if (!(position > 0 && position < static_cast<double>(line.size()) - 1)) {
                ShowErrorValues4("ag_spag2", static_cast<double>(i), position, 0, 0);
                continue;
            }
            const int32_t segment = static_cast<int32_t>(whole);
            Txyvalues tail;
            if (fraction > 0)
                factory.SplitInSegment(line, tail, segment, fraction);
            else
                factory.SplitAtVertex(line, tail, segment);
            // The stored node coordinates replace the interpolated ones on both sides of the cut,
            // so the ends agree exactly with the pieces of the other line.
            const TxyRec point{cuts[k].x, cuts[k].y};
            tail.front() = point;
            line.back() = point;
            pieces.push_back(std::move(tail));
            // After a split inside a segment, the front part's last segment is shorter, so earlier
            // cuts in it are rescaled. Cut at 2.8, the segment ends at its old 0.8, and a cut at
            // 2.4 becomes 2 + 0.4 / 0.8 = 2.5.
            if (fraction > 0)
                for (size_t m = 0; m < k; ++m)
                    if (std::floor(cuts[m].position) == whole) {
                        const double old = cuts[m].position - whole;
                        cuts[m].position = whole + old / fraction;
                    }
        }
        pieces.push_back(std::move(line));
    }
}

// Moves the usable pieces into NodedLines. That list must be empty on entry, because the numbers
// from the local grid are used directly as indexes into it.
void Tspag2::KeepPieces(TpolyXyValues& pieces) {
    const Ttrig& trig = SharedTrig();
    TchainFactory& factory = SharedChainFactory();
    // The kept lines by their first points, so that a piece meets only lines that can be equal.
    TpointGrid firstPoints(NodeCellSize);
    std::vector<int32_t> near;
    for (Txyvalues& piece : pieces) {
        if (piece.size() <= 1)
            continue;
        factory.CleanChain(piece);
        // Cleaning can shorten a piece, so its size is tested again. A two-point piece without
        // length is dropped too, as it has no bearing to leave a node by.
        if (piece.size() <= 1 || (piece.size() == 2 && SameExactly(piece[0], piece[1])))
            continue;
        // Kept lines are filed by their first point. An equal line running the other way starts at
        // this piece's last point, so both ends are looked up.
        near.clear();
        firstPoints.FindAll(piece.front().x, piece.front().y, trig.Tolerance, near);
        firstPoints.FindAll(piece.back().x, piece.back().y, trig.Tolerance, near);
        bool duplicate = false;
        for (const int32_t line : near)
            if (IsDuplicateLine(piece, NodedLines[static_cast<size_t>(line)])) {
                duplicate = true;
                break;
            }
        if (duplicate)
            continue;
        // Grid point and line are added together; a skipped piece adds neither, which keeps their
        // numbers equal.
        firstPoints.Add(piece.front().x, piece.front().y);
        NodedLines.push_back(std::move(piece));
    }
}

// Compares the two ends and the direction of leaving, not the points between. An arc and its chord
// share both ends but leave in different directions, so both are kept. With the default tolerance
// the bearings must agree within 1e-9 radians.
bool Tspag2::IsDuplicateLine(const Txyvalues& piece, const Txyvalues& line) const {
    const Ttrig& trig = SharedTrig();
    if (piece.size() < 2 || line.size() < 2)
        return false;
    if (trig.SamePoint(piece.front(), line.front()) && trig.SamePoint(piece.back(), line.back())) {
        const double a = trig.NormalizeAngle(LeavingBearing(piece, false));
        const double b = trig.NormalizeAngle(LeavingBearing(line, false));
        return std::fabs(a * 100 - b * 100) <= trig.Tolerance;
    }
    // For a line running the opposite way, its bearing is taken from its end, so both bearings
    // start at the same point.
    if (trig.SamePoint(piece.front(), line.back()) && trig.SamePoint(piece.back(), line.front())) {
        const double a = LeavingBearing(piece, false);
        const double b = LeavingBearing(line, true);
        return std::fabs(a * 100 - b * 100) <= trig.Tolerance;
    }
    return false;
}

// Rebuilds the links and the legs of the nodes from NodedLines, with link i for line i. The result
// is false when two links leave a node in the same direction; those links stay in the list, but
// the clashing leg is missing, so a walk cannot find it.
bool Tspag2::BuildLinks() {
    DuplicateNodes.clear();
    DuplicateLinks.clear();
    for (Tnode& node : Nodes)
        node.legs.clear();
    Links.assign(NodedLines.size(), Tlink{});
    for (size_t i = 0; i < Links.size(); ++i)
        Links[i].index = static_cast<int32_t>(i);

    for (size_t i = 0; i < NodedLines.size(); ++i) {
        const Txyvalues& line = NodedLines[i];
        const int32_t start = line.empty() ? -1 : FindNode(line.front().x, line.front().y, 0.05);
        const int32_t end = line.empty() ? -1 : FindNode(line.back().x, line.back().y, 0.05);
        // An end without a node stops the build, while a line too short to form a link is passed
        // over. A longer line that starts and ends on one node is accepted as a ring.
        if (start < 0 || end < 0) {
            ShowErrorValues4("populate nodes", start, end, static_cast<double>(Nodes.size()), 0);
            break;
        }
        if (line.size() < 2 || (line.size() == 2 && start == end)) {
            ShowErrorValues4("false link", static_cast<double>(line.size()), start, end,
                             static_cast<double>(NodedLines.size()));
            continue;
        }
        const int32_t index = static_cast<int32_t>(i);
        // The leg at the start has direction 1, for leaving along the points, and the one at the
        // end has 0, for leaving against them. A link that clashes at both ends is listed twice,
        // once with each node.
        if (Nodes[static_cast<size_t>(start)].AddLeg(index, 1, EdgeBearing(line, false)) < -1) {
            DuplicateNodes.push_back(start);
            DuplicateLinks.push_back(index);
        }
        if (Nodes[static_cast<size_t>(end)].AddLeg(index, 0, EdgeBearing(line, true)) < -1) {
            DuplicateNodes.push_back(end);
            DuplicateLinks.push_back(index);
        }
        Tlink& link = Links[i];
        link.startNode = start;
        link.endNode = end;
        link.walkedForward = false;
        link.walkedBackward = false;
        link.valid = true;
        link.leftLoop = nullptr;
        link.rightLoop = nullptr;
    }
    return DuplicateNodes.empty();
}

// RemoveLink takes the legs away at once, so the sweep works on current leg counts: in a chain of
// links 0, 1, 2 hanging free at link 0, removing 0 frees 1, and then 2.
void Tspag2::RemoveDangles() {
    for (size_t i = 0; i < Links.size(); ++i) {
        const Tlink& link = Links[i];
        if (!link.valid || link.startNode < 0 || link.endNode < 0)
            continue;
        if (Nodes[static_cast<size_t>(link.startNode)].LegCount() < 2 ||
            Nodes[static_cast<size_t>(link.endNode)].LegCount() < 2)
            RemoveLink(static_cast<int32_t>(i));
    }
}

// The link and its line keep their places, so the other link numbers stay valid. Without its legs,
// no walk can turn onto it. An unknown or already removed link is ignored.
void Tspag2::RemoveLink(int32_t link) {
    if (link < 0 || static_cast<size_t>(link) >= Links.size())
        return;
    Tlink& record = Links[static_cast<size_t>(link)];
    if (!record.valid)
        return;
    if (record.startNode >= 0) {
        // Legs are looked up again for each end: on a ring both legs sit at the same node, and
        // erasing the first shifts the index of the second.
        const int32_t leg = FindLeg(record.startNode, link, 1);
        if (leg >= 0)
            RemoveLeg(record.startNode, leg);
    }
    if (record.endNode >= 0) {
        const int32_t leg = FindLeg(record.endNode, link, 0);
        if (leg >= 0)
            RemoveLeg(record.endNode, leg);
    }
    record.valid = false;
}

// Link and direction are both compared, because a ring has two legs at its one node and the link
// number alone would not tell them apart.
int32_t Tspag2::FindLeg(int32_t node, int32_t link, uint8_t direction) const {
    if (node < 0 || static_cast<size_t>(node) >= Nodes.size())
        return -1;
    const std::vector<TlegRec>& legs = Nodes[static_cast<size_t>(node)].legs;
    for (size_t k = 0; k < legs.size(); ++k)
        if (legs[k].link == link && legs[k].direction == direction)
            return static_cast<int32_t>(k);
    return -1;
}

// Gives the next leg anticlockwise from the given one, wrapping from the first to the last. With
// legs at 0, 90 and 180 degrees, a walk arriving from the south holds the leg at 180 and leaves by
// 90, its sharpest right turn. At a node with one leg it turns back on the same link.
int32_t Tspag2::NextLeg(int32_t node, int32_t link, uint8_t direction) const {
    const int32_t leg = FindLeg(node, link, direction);
    if (leg < 0) {
        const bool known = node >= 0 && static_cast<size_t>(node) < Nodes.size();
        ShowErrorValues4("find next leg", known ? Nodes[static_cast<size_t>(node)].x : 0,
                         known ? Nodes[static_cast<size_t>(node)].y : 0,
                         known ? Nodes[static_cast<size_t>(node)].LegCount() : 0, 0);
        return -1;
    }
    return leg == 0 ? Nodes[static_cast<size_t>(node)].LegCount() - 1 : leg - 1;
}

void Tspag2::RemoveLeg(int32_t node, int32_t legIndex) {
    if (node < 0 || static_cast<size_t>(node) >= Nodes.size()) {
        ShowErrorValues3("clearLeg", node, 0, legIndex);
        return;
    }
    std::vector<TlegRec>& legs = Nodes[static_cast<size_t>(node)].legs;
    if (legIndex < 0 || static_cast<size_t>(legIndex) >= legs.size()) {
        ShowErrorValues3("clearLeg", node, static_cast<double>(legs.size()), legIndex);
        return;
    }
    // Erasing keeps the bearing order, but the legs behind move down by one, so a leg index taken
    // before is no longer good.
    legs.erase(legs.begin() + legIndex);
}

// Follows one side of a link, keeping the enclosed face on its right, until the loop closes. Done
// stores a loop, Dropped stores none but lets FormLoops go on, and Failed makes it stop. The sides
// passed stay marked in each case.
Tspag2::WalkResult Tspag2::WalkLoop(int32_t link, uint8_t direction) {
    Tloop loop;
    loop.owner = this;
    const Tlink& first = Links[static_cast<size_t>(link)];
    loop.startNode = direction == 1 ? first.startNode : first.endNode;
    long double signedArea = 0;
    // Walks of a consistent topology come back to their start; the cap only stops a broken one.
    const size_t stepLimit = 4 * Links.size() + 400;
    for (;;) {
        Tlink& current = Links[static_cast<size_t>(link)];
        const long double sum = TrapezoidSum(NodedLines[static_cast<size_t>(link)]);
        signedArea += direction == 1 ? sum : -sum;
        // Links are numbered from 1 here so that the sign can carry the direction: link 0 is
        // stored as 1 forwards and as -1 backwards.
        loop.links.push_back(direction == 1 ? link + 1 : -(link + 1));
        const int32_t far = direction == 1 ? current.endNode : current.startNode;
        if (direction == 1)
            current.walkedForward = true;
        else
            current.walkedBackward = true;
        if (far < 0 || static_cast<size_t>(far) >= Nodes.size()) {
            ShowError("nil leg");
            return WalkResult::Dropped;
        }
        // Arriving forwards means standing at the link's end, where its own leg has direction 0,
        // so the opposite of the walking direction is looked up.
        const int32_t leg = NextLeg(far, link, direction == 1 ? 0 : 1);
        if (leg < 0)
            return WalkResult::Failed;
        const TlegRec& next = Nodes[static_cast<size_t>(far)].legs[static_cast<size_t>(leg)];
        const Tlink& nextLink = Links[static_cast<size_t>(next.link)];
        const bool walked = next.direction == 1 ? nextLink.walkedForward : nextLink.walkedBackward;
        // Being back at the start node is not enough, as a loop may touch that node several times;
        // the side to be taken next must be walked already. Beyond 200 links, a walked side ends
        // the loop at whichever node it is met.
        if ((far == loop.startNode || loop.links.size() > 200) && walked)
            break;
        if (loop.links.size() > stepLimit)
            return WalkResult::Dropped;
        link = next.link;
        direction = next.direction;
    }

    loop.signedArea = static_cast<double>(signedArea);
    loop.area = std::fabs(loop.signedArea);
    GetLoopXY(loop);
    // A clockwise walk encloses a face and becomes a polygon. A negative sum is the outside of a
    // connected figure, and a sum of zero, such as a lone line walked there and back, is filed as
    // an island too.
    const bool polygon = loop.signedArea > 0;
    // Appending to a deque does not move its elements, so the loop pointers held by links, parents
    // and island lists stay good while more loops are added.
    std::deque<Tloop>& list = polygon ? Polygons : Islands;
    loop.index = static_cast<int32_t>(list.size());
    if (polygon)
        loop.uid = SharedUid().NewId();
    list.push_back(std::move(loop));
    Tloop* made = &list.back();
    // Islands are on no link's side: their links border the polygon they are hung into.
    for (const int32_t number : made->links) {
        Tlink& side = Links[static_cast<size_t>(std::abs(number) - 1)];
        if (number > 0)
            side.rightLoop = polygon ? made : nullptr;
        else
            side.leftLoop = polygon ? made : nullptr;
    }
    return WalkResult::Done;
}

// Builds the ring of a loop from its signed link numbers and takes its measures. A loop that
// already has chains is left as it is. A bad link number leaves it without chains, which callers
// have to allow for.
void Tspag2::GetLoopXY(Tloop& loop) {
    if (!loop.chains.empty() || loop.links.empty())
        return;
    TchainFactory& factory = SharedChainFactory();
    Txyvalues ring;
    for (const int32_t number : loop.links) {
        // Widening to 64 bits before taking the absolute value keeps the smallest 32-bit number
        // from overflowing.
        const int64_t index = std::llabs(static_cast<int64_t>(number)) - 1;
        if (number == 0 || index >= static_cast<int64_t>(NodedLines.size())) {
            ShowError("a");
            return;
        }
        factory.JoinChains(ring, NodedLines[static_cast<size_t>(index)], number < 0);
    }
    if (ring.empty())
        return;
    // Makes the ring close exactly. It replaces the last point and does not append one, so the
    // links must lead back to where they began.
    ring.back() = ring.front();
    loop.chains.push_back(std::move(ring));
    m_xy.SetChain(&loop.chains[0]);
    // Polygons and islands are both measured as clockwise rings; what tells them apart afterwards
    // is the list they are in and signedArea, which is not touched here.
    if (!m_xy.Clockwise)
        m_xy.ReverseChain();
    const double seed = m_xy.SeedX();
    // A seed that is not finite is reported but still stored as the label position.
    if (!std::isfinite(seed))
        ShowErrorValues4("ag_spag2.getloopxy:", loop.uid, static_cast<double>(loop.chains.size()),
                         static_cast<double>(loop.chains[0].size()), loop.area);
    loop.labelX = seed;
    loop.labelY = m_xy.MidY;
    loop.minX = m_xy.MinX;
    loop.minY = m_xy.MinY;
    loop.maxX = m_xy.MaxX;
    loop.maxY = m_xy.MaxY;
    loop.area = m_xy.Area;
    m_xy.Clear();
}

// The label from GetLoopXY was found with the outer ring alone. This repeats the search with the
// holes included, so it belongs after the last island has been attached.
void Tspag2::LabelWithIslands(Tloop& polygon) {
    m_xy.SetChains(&polygon.chains);
    polygon.labelX = m_xy.SeedX();
    polygon.labelY = m_xy.MidY;
    m_xy.Clear();
}

// The island's ring becomes a hole behind the polygon's outer ring, and the area turns into the
// net one: 100 with an island of 10 leaves 90. Pointers to both loops are kept, so they must
// already be in their final place.
void Tspag2::AttachIsland(Tloop& polygon, Tloop& island) {
    if (!island.chains.empty())
        polygon.chains.push_back(island.chains[0]);
    polygon.area -= island.area;
    island.parent = &polygon;
    polygon.islands.push_back(&island);
    // WalkLoop left these sides without a loop. Now the surrounding polygon is entered, by the
    // same rule: a positive number has it on the right, a negative one on the left.
    for (const int32_t number : island.links) {
        const int64_t index = std::llabs(static_cast<int64_t>(number)) - 1;
        if (number == 0 || index >= static_cast<int64_t>(Links.size()))
            continue;
        Tlink& link = Links[static_cast<size_t>(index)];
        if (number < 0)
            link.leftLoop = &polygon;
        else
            link.rightLoop = &polygon;
    }
}

// Walks both sides of the valid links, hangs the resulting islands into polygons and updates the
// bounds. New loops are appended to those present, so it expects a cleared topology, as Node
// leaves it. A failed walk returns at once, before islands are attached.
void Tspag2::FormLoops() {
    if (Links.empty())
        BuildLinks();
    for (size_t i = 0; i < Links.size(); ++i) {
        const Tlink& link = Links[i];
        if (!link.valid || link.startNode < 0 || link.endNode < 0)
            continue;
        // A walk marks the sides of the other links it passes too, so a face is traced from the
        // first of its sides met here and not again from the rest.
        if (!Links[i].walkedForward && WalkLoop(static_cast<int32_t>(i), 1) == WalkResult::Failed)
            return;
        if (!Links[i].walkedBackward && WalkLoop(static_cast<int32_t>(i), 0) == WalkResult::Failed)
            return;
    }
    for (Tlink& link : Links) {
        link.walkedForward = false;
        link.walkedBackward = false;
    }

    // Parents are compared by the area of their own ring: the net area shrinks as islands are
    // hung in, and would let an outer polygon win over the ring that really holds the island.
    std::vector<double> ringArea(Polygons.size());
    for (size_t p = 0; p < Polygons.size(); ++p)
        ringArea[p] =
            Polygons[p].chains.empty() ? 0 : std::fabs(SharedTrig().SignedArea(Polygons[p].chains[0]));
    // The parent is the smallest ring that holds the island's label point. An island for which
    // none is found lies outside the polygons, and its links keep no loop on that side.
    for (Tloop& island : Islands) {
        Tloop* best = nullptr;
        double bestArea = 0;
        for (size_t p = 0; p < Polygons.size(); ++p) {
            Tloop& polygon = Polygons[p];
            // The ring has to be clearly larger than the island. A lone 10 by 10 square gives a
            // polygon and an island of 100 each; 100 is not above 100.1, so the square does not
            // become its own hole.
            if (ringArea[p] <= 1.001 * island.area || polygon.chains.empty())
                continue;
            if (best && ringArea[p] >= bestArea)
                continue;
            if (!InBounds(polygon, island.labelX, island.labelY))
                continue;
            // The outer ring alone is tested, so holes attached earlier in this loop do not
            // influence the choice. The cheap bounds test above spares most of these ring tests.
            if (!m_xy.PointInChain(polygon.chains[0], island.labelX, island.labelY))
                continue;
            best = &polygon;
            bestArea = ringArea[p];
        }
        if (best)
            AttachIsland(*best, island);
    }
    for (Tloop& polygon : Polygons)
        if (!polygon.islands.empty())
            LabelWithIslands(polygon);
    Bounds();
}

// Returns the first polygon that holds the point, or -1. The test receives the holes as well as
// the outer ring, and polygons with uid -2 are passed over.
int32_t Tspag2::FindPolygon(double x, double y) {
    for (size_t i = 0; i < Polygons.size(); ++i) {
        Tloop& polygon = Polygons[i];
        if (polygon.uid == -2 || !InBounds(polygon, x, y))
            continue;
        m_xy.SetChains(&polygon.chains);
        const bool inside = m_xy.Inside(x, y);
        m_xy.Clear();
        if (inside)
            return static_cast<int32_t>(i);
    }
    return -1;
}

// Without polygons the extents and MaxUid stay as they were. LoadGroup uses this to keep the
// bounds of the record when it has no polygons.
int32_t Tspag2::Bounds() {
    if (Polygons.empty())
        return MaxUid;
    const Tloop& first = Polygons.front();
    MinX = first.minX;
    MinY = first.minY;
    MaxX = first.maxX;
    MaxY = first.maxY;
    MaxUid = first.uid;
    for (const Tloop& polygon : Polygons) {
        MinX = std::min(MinX, polygon.minX);
        MinY = std::min(MinY, polygon.minY);
        MaxX = std::max(MaxX, polygon.maxX);
        MaxY = std::max(MaxY, polygon.maxY);
        MaxUid = std::max(MaxUid, polygon.uid);
    }
    return MaxUid;
}

// Rebuilds a stored topology without noding it again. The order matters: rings need the noded
// lines, links need the polygons, and islands need both, because attaching one changes the sides
// of its links.
void Tspag2::LoadGroup(const Tgrouprec& record) {
    Clear();
    Name = record.name;

    // AddLine snaps the chain ends, and the snapped copy becomes the noded line. An empty chain is
    // stored as well, so that line k still belongs to link k of the record.
    for (const Txyvalues& chain : record.linkChains) {
        if (AddLine(chain) >= 0)
            NodedLines.push_back(InputLines.back());
        else
            NodedLines.push_back(chain);
    }

    // The nodes made by AddLine are discarded, since the links refer to the record's own
    // numbering. The new ones get their coordinates further down, from the ends of the chains.
    Nodes.clear();
    ForgetNodeGrid();
    const int32_t nodeCount = std::max(record.nodeCount, 0);
    Nodes.resize(static_cast<size_t>(nodeCount));
    for (int32_t i = 0; i < nodeCount; ++i) {
        Nodes[static_cast<size_t>(i)].index = i;
        Nodes[static_cast<size_t>(i)].uid =
            static_cast<size_t>(i) < record.nodeUids.size() ? record.nodeUids[static_cast<size_t>(i)] : 0;
    }

    // GetLoopXY works from the stored link numbers, so area, bounds and label are computed afresh.
    // A polygon without a stored uid gets -1.
    for (size_t p = 0; p < record.polygons.size(); ++p) {
        Tloop loop;
        loop.owner = this;
        loop.links = record.polygons[p];
        GetLoopXY(loop);
        loop.uid = p < record.polygonUids.size() ? record.polygonUids[p] : -1;
        loop.index = static_cast<int32_t>(p);
        Polygons.push_back(std::move(loop));
    }
    for (const tlabelRecEx& label : record.labels)
        if (label.kind == 6 && label.targetIndex >= 0 &&
            static_cast<size_t>(label.targetIndex) < Polygons.size())
            Polygons[static_cast<size_t>(label.targetIndex)].labelPlacement = label.labelPlacement;

    // An index out of range gives a null loop, so a link with no polygon on one side needs no
    // special case.
    auto polygonAt = [this](int32_t index) -> Tloop* {
        if (index < 0 || static_cast<size_t>(index) >= Polygons.size())
            return nullptr;
        return &Polygons[static_cast<size_t>(index)];
    };
    auto nodeAt = [this](int32_t index) { return index >= 0 && static_cast<size_t>(index) < Nodes.size(); };
    Links.assign(record.links.size(), Tlink{});
    for (size_t k = 0; k < record.links.size(); ++k) {
        const TgroupLinkRec& source = record.links[k];
        Tlink& link = Links[k];
        link.index = static_cast<int32_t>(k);
        link.uid = source.uid;
        link.valid = source.valid != 0;
        link.leftLoop = polygonAt(source.leftPolygon);
        link.rightLoop = polygonAt(source.rightPolygon);
        // A link without a usable chain or node keeps its uid, validity and side polygons but gets
        // no legs, so a walk cannot reach it.
        if (k >= NodedLines.size() || NodedLines[k].empty() || !nodeAt(source.startNode) ||
            !nodeAt(source.endNode))
            continue;
        const Txyvalues& chain = NodedLines[k];
        link.startNode = source.startNode;
        link.endNode = source.endNode;
        // The chain ends supply the node positions; where several links meet, the last one read
        // decides.
        Tnode& start = Nodes[static_cast<size_t>(source.startNode)];
        Tnode& end = Nodes[static_cast<size_t>(source.endNode)];
        start.x = chain.front().x;
        start.y = chain.front().y;
        end.x = chain.back().x;
        end.y = chain.back().y;
        if (chain.size() >= 2) {
            start.AddLeg(link.index, 1, EdgeBearing(chain, false));
            end.AddLeg(link.index, 0, EdgeBearing(chain, true));
        }
    }
    // The coordinates have changed while the number of nodes has not, which FindNode could not
    // notice by itself.
    ForgetNodeGrid();

    for (size_t k = 0; k < record.islands.size(); ++k) {
        Tloop loop;
        loop.owner = this;
        loop.links = record.islands[k];
        GetLoopXY(loop);
        loop.area = loop.chains.empty() ? 0 : loop.area;
        loop.index = static_cast<int32_t>(Islands.size());
        // The island is stored first and attached afterwards, because AttachIsland keeps its
        // address and the local object ends with this round.
        Islands.push_back(std::move(loop));
        const int32_t parent = k < record.islandParents.size() ? record.islandParents[k] : -1;
        // A parent of -1 is a regular island without a polygon; another index that fits no polygon
        // is reported, and the island stays unattached.
        if (parent == -1)
            continue;
        if (Tloop* polygon = polygonAt(parent))
            AttachIsland(*polygon, Islands.back());
        else
            ShowError("ag_spag2 - add island");
    }
    for (Tloop& polygon : Polygons)
        if (!polygon.islands.empty())
            LabelWithIslands(polygon);

    for (const TgroupPointRec& point : record.pointLocations) {
        TpointLoc location;
        location.id = point.id;
        location.x = point.x;
        location.y = point.y;
        PointLocations.push_back(location);
    }
    // Labels of kind 1 refer to point locations by index, so they are applied after those have
    // been read. Those of kind 12 have no target here and are kept as caption groups.
    for (const tlabelRecEx& label : record.labels) {
        if (label.kind == 1 && label.targetIndex >= 0 &&
            static_cast<size_t>(label.targetIndex) < PointLocations.size())
            PointLocations[static_cast<size_t>(label.targetIndex)].labelPlacement = label.labelPlacement;
        if (label.kind == 12)
            CaptionGroups.push_back({label.id, label.labelPlacement});
    }
    // Texts are matched by position, so a list of another length is ignored as a whole.
    if (record.polygonTexts.size() == Polygons.size())
        for (size_t p = 0; p < Polygons.size(); ++p)
            SetLoopText(static_cast<int32_t>(p), record.polygonTexts[p]);

    // The stored extents are set first and hold when there are no polygons; otherwise Bounds
    // replaces them with the computed ones.
    MinX = record.minX;
    MinY = record.minY;
    MaxX = record.maxX;
    MaxY = record.maxY;
    Bounds();
}

// The field order must match SetLoopText, which reads the same five fields back.
std::string Tspag2::LoopText(int32_t polygon) const {
    if (polygon < 0 || static_cast<size_t>(polygon) >= Polygons.size())
        return {};
    const Tloop& loop = Polygons[static_cast<size_t>(polygon)];
    return loop.Feature + "|" + loop.Caption + "|" + loop.Sid + "|" + loop.Extra + "|" + loop.Url;
}

// The first four fields end at a bar and the remainder goes to Url, bars included: a|b|c|d|e|f
// gives a Url of e|f. The first four must therefore hold no bar if a text is to survive the round
// trip through LoopText.
void Tspag2::SetLoopText(int32_t polygon, const std::string& text) {
    if (polygon < 0 || static_cast<size_t>(polygon) >= Polygons.size())
        return;
    Tloop& loop = Polygons[static_cast<size_t>(polygon)];
    std::string rest = text;
    loop.Feature = SplitFirstField(rest, '|');
    loop.Caption = SplitFirstField(rest, '|');
    loop.Sid = SplitFirstField(rest, '|');
    loop.Extra = SplitFirstField(rest, '|');
    loop.Url = rest;
}

// Assigning a new record resets the lists and the plain values together, so a field added later is
// covered too.
void Tspag2::ClearGroup(Tgrouprec& record) {
    record = Tgrouprec{};
}
