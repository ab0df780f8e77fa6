// SPDX-License-Identifier: GPL-3.0-or-later
// Cells of the polygon builder: walking the faces, parents, islands, colours and dissolving.
#include "geometry/npPolyCell.h"

#include "base/npWait.h"
#include "vector/bPoly.h"
#include "vector/nHit.h"

#include <algorithm>
#include <cmath>

namespace {

// In radians, about 0.006 degrees. It serves only the second search of `NextArm`, for an arrival
// arm that is not in the node's own list.
constexpr double ArrivalBearingMatch = 1e-4;
// The values match `cellStepRec::direction` and run opposite to an arm's `end` flag: an arm with
// end 0 is left Forward.
constexpr uint8_t Forward = 1;
constexpr uint8_t Backward = 0;
constexpr int32_t ColourNone = -1;
// Lies outside the candidates 0 to 3, so a cell holding it takes no colour away from its
// neighbours.
constexpr int32_t ColourAllTaken = 5;

int32_t DepartureNode(const cellLinkRec& link, uint8_t direction) {
    return direction == Forward ? link.startNode : link.endNode;
}

// A look-up of points by cells of about one point each over their extents, for the box
// searches of forming and parenting.
TpointGrid AreaGrid(const std::vector<TxyRec>& points) {
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    if (!points.empty()) {
        // Starting at the first point keeps the origin out of the extents. With eastings near
        // 500000, a start at zero would stretch the side to at least 500000 and crowd the points
        // into a few cells.
        minX = maxX = points.front().x;
        minY = maxY = points.front().y;
    }
    for (const TxyRec& p : points) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    const double side = std::max(maxX - minX, maxY - minY);
    // For example, 100 points over a side of 500 give cells of 500 / 10 = 50, a ten by ten grid.
    // The lower bound of 1 keeps the divisor from being zero for an empty list.
    TpointGrid grid(side / std::max(1.0, std::sqrt(static_cast<double>(points.size()))));
    // The searches use the numbers `FindInBox` returns as indices into `Nodes` or `Cells`, so the
    // points go in by vector order and none may be left out.
    for (const TxyRec& p : points)
        grid.Add(p.x, p.y);
    return grid;
}

} // namespace

// Offers both sides of each active link as the start of a walk; the walked flags keep a side from
// being taken twice. For a lone triangle of three links, the first link's backward walk takes one
// side of all three and its forward walk the other. That gives two cells, the face and its
// outline, and the other two links start nothing.
void Tpolycell::CreatePolygons() {
    ProgressTitle("Creating polygons");
    if (SourceHoldsCell)
        SourceReader->Open(SourceCopyPath);
    m_cellObject = NewObjectRecord();
    Steps.clear();
    Cells.clear();
    // The same work path is created anew below, so a file left from an earlier forming is closed
    // first.
    if (PolyFile)
        PolyFile->Close();
    else
        PolyFile = std::make_unique<Tvector>();
    const bool polygonFileMade = PolyFile->CreateFile(WorkFile("polys.dra"));
    for (cellLinkRec& link : Links) {
        link.walkedBackward = 0;
        link.walkedForward = 0;
    }
    // Built before the walks because `StoreCell` searches it for each ring. Merged-away nodes go
    // in as well, which keeps the grid's numbers equal to the node indices.
    if (FindParents) {
        std::vector<TxyRec> points;
        points.reserve(Nodes.size());
        for (const cellNodeRec& node : Nodes)
            points.push_back({node.x, node.y});
        m_nodeAreaIndex = AreaGrid(points);
    }
    m_nodeMarks.assign(Nodes.size(), 0);
    const auto count = static_cast<int32_t>(Links.size());
    // Without a polygon file the rings have nowhere to go, so no walk is started at all.
    for (int32_t index = 0; index < count && polygonFileMade; ++index) {
        if (!ProgressFraction(index, count))
            continue;
        const cellLinkRec& link = Links[static_cast<size_t>(index)];
        if (link.active != 0 && link.walkedBackward == 0 && WalkCell(index, Backward))
            StoreCell();
        // The link is looked at afresh here: the backward walk may just have dropped it as a
        // dangle or bridge, or, with self contact allowed, have come back along its other side.
        if (link.active != 0 && link.walkedForward == 0 && WalkCell(index, Forward))
            StoreCell();
    }
    m_cellObject.reset();
    // Newly stored cells have parent -1; clearing the flag makes `AddIslands` find the parents
    // again before it relies on them.
    Parented = false;
    PolygonsFormed = polygonFileMade;
    if (SourceHoldsCell)
        SourceReader->Close();
}

cellArmRec* Tpolycell::ArrivalArm(const cellLinkRec& link, uint8_t direction) const {
    return direction == Forward ? link.endArm : link.startArm;
}

// Marks the side just walked and moves the link and direction on to the next step; both are left
// as they were when it returns false. The cell number goes into the link before the cell exists,
// so a walk that yields no cell has to have it taken out again.
bool Tpolycell::StepWalk(int32_t cell, int32_t& index, uint8_t& direction) {
    cellLinkRec& link = Links[static_cast<size_t>(index)];
    int32_t arrival = 0;
    if (direction == Forward) {
        link.walkedForward = 1;
        link.leftCell = cell;
        arrival = link.endNode;
    } else {
        link.walkedBackward = 1;
        link.rightCell = cell;
        arrival = link.startNode;
    }
    if (link.cutter != 0)
        m_walkCutter = true;
    const cellArmRec* arm = ArrivalArm(link, direction);
    // There is no arm to turn from, so the walk stops here and `WalkCell` goes on with the steps
    // taken so far.
    if (arm == nullptr)
        return false;
    uint8_t nextDirection = Forward;
    const int32_t next = NextArm(arrival, arm, nextDirection);
    if (next < 0)
        return false;
    index = next;
    direction = nextDirection;
    return true;
}

// With arms at 0, π/2, π and 3π/2, a walk heading north arrives by the arm at π and leaves by
// 3π/2, to the west. One heading east arrives by 3π/2, the last in the list, and wraps round to
// the head at 0, to the north. Taking this turn at each node keeps the face on the walk's left,
// which depends on the arms staying sorted by bearing.
int32_t Tpolycell::NextArm(int32_t node, const cellArmRec* arrivalArm, uint8_t& direction) {
    cellArmRec* const head = Nodes[static_cast<size_t>(node)].arms;
    // The walk turns from the very arm it arrives by. Found by its bearing alone, the arrival
    // could be another arm of (nearly) the same bearing, such as the second of two overlapping
    // links: the turn then follows the wrong link, and the walk can circle a loop that never
    // leads back to its start, writing one ring of many thousand vertices.
    cellArmRec* arrival = head;
    while (arrival != nullptr && arrival != arrivalArm)
        arrival = arrival->next;
    if (arrival == nullptr) {
        arrival = head;
        while (arrival != nullptr && std::fabs(arrival->bearing - arrivalArm->bearing) >= ArrivalBearingMatch)
            arrival = arrival->next;
    }
    if (arrival == nullptr)
        return -1;
    // The next arm in increasing bearing is the sharpest turn to the left; with no other active
    // arm the walk turns back along the arrival link.
    cellArmRec* arm = arrival;
    // Inactive links keep their arms in the list and are stepped over. The arrival arm is tested
    // last, so the loop ends after one round even when it is the only arm.
    do {
        arm = arm->next != nullptr ? arm->next : head;
    } while (arm != arrival && Links[static_cast<size_t>(arm->link)].active == 0);
    direction = arm->end == 0 ? Forward : Backward;
    return arm->link;
}

// Makes links with the same cell on both sides inactive and takes back the marks of the whole
// walk; true tells `WalkCell` that the steps it holds are out of date.
bool Tpolycell::UndoSelfContact(int32_t cell) {
    bool found = false;
    for (const cellStepRec& step : m_walkSteps) {
        cellLinkRec& link = Links[static_cast<size_t>(step.link)];
        if (link.leftCell == cell && link.rightCell == cell) {
            link.active = 0;
            found = true;
        }
    }
    if (!found)
        return false;
    // The kept links are released too, because the next walk uses the same cell number. A number
    // left behind would look like contact with that cell, and a walked flag left behind would keep
    // `CreatePolygons` from starting there.
    for (const cellStepRec& step : m_walkSteps) {
        cellLinkRec& link = Links[static_cast<size_t>(step.link)];
        if (link.leftCell == cell) {
            link.leftCell = -1;
            link.walkedForward = 0;
        }
        if (link.rightCell == cell) {
            link.rightCell = -1;
            link.walkedBackward = 0;
        }
    }
    return true;
}

// Each repeat has at least one active link fewer, so the outer loop ends. When the start link
// itself was dropped, the walk gives up and leaves the rest of the face, now unmarked, to a later
// link in the loop of `CreatePolygons`.
bool Tpolycell::WalkCell(int32_t start, uint8_t startDirection) {
    const auto cell = static_cast<int32_t>(Cells.size());
    // A true boundary walks each side of a link at most once.
    const size_t stepLimit = 2 * Links.size() + 1;
    for (;;) {
        m_walkSteps.clear();
        m_walkNodes.clear();
        m_walkCutter = false;
        m_walkNodes.push_back(DepartureNode(Links[static_cast<size_t>(start)], startDirection));
        int32_t link = start;
        uint8_t direction = startDirection;
        for (;;) {
            ProgressPoll();
            m_walkSteps.push_back({link, direction});
            m_walkNodes.push_back(DepartureNode(Links[static_cast<size_t>(link)], direction));
            if (!StepWalk(cell, link, direction))
                break;
            // Link and direction must both match: a walk can pass the start link the other way,
            // after turning at a dangling end, before the face is closed. The limit, 7 steps for 3
            // links, stops a walk that never comes back to its start.
            if ((link == start && direction == startDirection) || m_walkSteps.size() >= stepLimit)
                break;
        }
        if (AllowSelfContact || !UndoSelfContact(cell))
            return true;
        // Dangles and bridges were dropped: the face is walked again without them.
        if (Links[static_cast<size_t>(start)].active == 0)
            return false;
    }
}

// The box search narrows the nodes down before the costlier ring test. `StoreCell` marks the
// ring's own nodes beforehand, since they lie on the boundary and must not count as inside.
bool Tpolycell::RingHoldsOtherNode(const gobRec& ring, const cellRec& cell) const {
    std::vector<int32_t> candidates;
    m_nodeAreaIndex.FindInBox(cell.xmin, cell.ymin, cell.xmax, cell.ymax, candidates);
    for (const int32_t node : candidates) {
        const cellNodeRec& candidate = Nodes[static_cast<size_t>(node)];
        if (m_nodeMarks[static_cast<size_t>(node)] == 0 && PointInObject(&ring, candidate.x, candidate.y))
            return true;
    }
    return false;
}

// Of the sources that match, the one with the largest box wins, and the earlier one on a tie:
// areas 40, 90, 90 give index 1. Sources that cannot beat the best so far are passed over before
// any reading or ring test.
int32_t Tpolycell::ChooseLabelSource(const cellRec& cell, const gobRec& ring) {
    int32_t best = -1;
    // A source with no box area never wins.
    double bestArea = 0;
    gobRecPtr source = SourceHoldsCell ? NewObjectRecord() : nullptr;
    for (size_t index = 0; index < LabelSources.size(); ++index) {
        if (!(LabelSources[index].boxArea > bestArea))
            continue;
        bool holds = false;
        if (SourceHoldsCell)
            holds = ReadRecordAt(*SourceReader, LabelSources[index].position, source.get()) &&
                    PointInObject(source.get(), cell.labelX, cell.labelY);
        else
            holds = PointInObject(&ring, LabelPoints[index].x, LabelPoints[index].y);
        if (holds) {
            best = static_cast<int32_t>(index);
            bestArea = LabelSources[index].boxArea;
        }
    }
    return best;
}

// Takes its input from what `WalkCell` left in the walk members, and the links already carry
// `Cells.size()` as this cell's number. It must therefore follow the walk directly, with no cell
// added in between.
bool Tpolycell::StoreCell() {
    if (!m_cellObject)
        m_cellObject = NewObjectRecord();
    const auto index = static_cast<int32_t>(Cells.size());
    cellRec cell;
    cell.firstStep = static_cast<int32_t>(Steps.size());
    Steps.insert(Steps.end(), m_walkSteps.begin(), m_walkSteps.end());
    cell.lastStep = static_cast<int32_t>(Steps.size()) - 1;

    gobRec* ring = m_cellObject.get();
    // The last ring's vertices serve again.
    TspareVertices spare(ring);
    ResetObjectRecord(ring);
    ring->kind = ObjectPolygon;
    TvertexListBuilder vertices(*ring, &spare);
    // The walk goes counter-clockwise round a face, so the steps are appended last to first, each
    // link turned round. Faces thus become clockwise rings and outlines of link groups
    // counter-clockwise ones, the sense by which later steps tell them apart.
    for (auto step = m_walkSteps.rbegin(); step != m_walkSteps.rend(); ++step)
        AppendLinkVertices(vertices, ring, step->link, step->direction == Backward);
    // A closed triangle needs four vertices, its first being repeated at the end. The number is
    // taken out of the links because the next stored cell will get it, while the walked flags stay
    // set so that this side is not tried again.
    if (ring->count < 4) {
        Steps.resize(static_cast<size_t>(cell.firstStep));
        for (const cellStepRec& step : m_walkSteps) {
            cellLinkRec& link = Links[static_cast<size_t>(step.link)];
            if (link.leftCell == index)
                link.leftCell = -1;
            if (link.rightCell == index)
                link.rightCell = -1;
        }
        return false;
    }
    CentreLabelInPolygon(ring);
    long double labelX = 0, labelY = 0;
    ObjectLabelPoint(ring, labelX, labelY);
    cell.labelX = static_cast<double>(labelX);
    cell.labelY = static_cast<double>(labelY);
    bool clockwise = false;
    cell.area = static_cast<double>(ObjectAreaAndSense(ring, clockwise));
    cell.clockwise = clockwise ? 1 : 0;
    PolyFile->SyncPosition();
    // Read before the write further down, so that it is where the record starts; `ParentPolygons`
    // reads the ring back from there.
    cell.position = PolyFile->DrawingPosition();
    cell.xmin = static_cast<double>(ring->xmin);
    cell.ymin = static_cast<double>(ring->ymin);
    cell.xmax = static_cast<double>(ring->xmax);
    cell.ymax = static_cast<double>(ring->ymax);
    cell.cutter = m_walkCutter ? 1 : 0;
    cell.parent = -1;
    if (FindParents) {
        // Nodes may have been added since the grid was built, and its numbers must cover them all.
        if (m_nodeAreaIndex.Count() != static_cast<int32_t>(Nodes.size())) {
            std::vector<TxyRec> points;
            for (const cellNodeRec& node : Nodes)
                points.push_back({node.x, node.y});
            m_nodeAreaIndex = AreaGrid(points);
        }
        m_nodeMarks.resize(Nodes.size(), 0);
        // Only the walk's own nodes are set and afterwards cleared, so the cost follows the length
        // of the ring and not the size of the network.
        for (const int32_t node : m_walkNodes)
            m_nodeMarks[static_cast<size_t>(node)] = 1;
        cell.innerNode = RingHoldsOtherNode(*ring, cell) ? 1 : 0;
        for (const int32_t node : m_walkNodes)
            m_nodeMarks[static_cast<size_t>(node)] = 0;
    }
    cell.source = ChooseLabelSource(cell, *ring);
    Cells.push_back(cell);
    PolyFile->WriteObject(ring);
    return true;
}

void Tpolycell::ParentPolygons() {
    gobRecPtr parentRing = NewObjectRecord();
    gobRecPtr childRing = NewObjectRecord();
    ProgressTitle("Parenting polygons");
    std::vector<TxyRec> labels;
    labels.reserve(Cells.size());
    for (const cellRec& cell : Cells)
        labels.push_back({cell.labelX, cell.labelY});
    const TpointGrid labelIndex = AreaGrid(labels);
    const auto count = static_cast<int32_t>(Cells.size());
    std::vector<int32_t> candidates;
    std::vector<int32_t> children;
    for (int32_t p = 0; p < count; ++p) {
        if (!ProgressFraction(p, count))
            continue;
        const cellRec& parent = Cells[static_cast<size_t>(p)];
        // Only a face with a node inside it can hold other cells, so the remaining rings need not
        // be read from the file.
        if (parent.innerNode == 0 || parent.clockwise == 0 || !PolyFile ||
            !ReadRecordAt(*PolyFile, parent.position, parentRing.get()))
            continue;
        candidates.clear();
        children.clear();
        labelIndex.FindInBox(parent.xmin, parent.ymin, parent.xmax, parent.ymax, candidates);
        for (const int32_t c : candidates) {
            if (c == p || !ProgressPoll())
                continue;
            const cellRec& child = Cells[static_cast<size_t>(c)];
            // The outline of a lone face has the same ring as the face and a label point inside
            // it. The margin keeps such an outline from becoming a child of its own face: a parent
            // of area 1000 takes only children below 999.
            if (0.999 * parent.area > child.area &&
                PointInObject(parentRing.get(), child.labelX, child.labelY))
                children.push_back(c);
        }
        if (children.size() >= 2) {
            // A child lying inside another child belongs to that one.
            std::vector<uint8_t> dropped(children.size(), 0);
            for (size_t a = 0; a < children.size(); ++a) {
                if (dropped[a] != 0)
                    continue;
                const cellRec& outer = Cells[static_cast<size_t>(children[a])];
                bool ringRead = false;
                for (size_t b = 0; b < children.size(); ++b) {
                    if (b == a || dropped[b] != 0)
                        continue;
                    const cellRec& inner = Cells[static_cast<size_t>(children[b])];
                    // The comparison is strict, so a face and an outline with the same extents do
                    // not drop each other.
                    if (!(inner.xmin > outer.xmin && inner.ymin > outer.ymin && inner.xmax < outer.xmax &&
                          inner.ymax < outer.ymax))
                        continue;
                    // The outer ring is read at most once, and only when some box lies within its
                    // own.
                    if (!ringRead)
                        ringRead = ReadRecordAt(*PolyFile, outer.position, childRing.get());
                    if (ringRead && PointInObject(childRing.get(), inner.labelX, inner.labelY))
                        dropped[b] = 1;
                }
            }
            size_t kept = 0;
            for (size_t a = 0; a < children.size(); ++a)
                if (dropped[a] == 0)
                    children[kept++] = children[a];
            children.resize(kept);
        }
        for (const int32_t c : children)
            Cells[static_cast<size_t>(c)].parent = p;
    }
    Parented = true;
}

// `FindParents` is set before forming because `StoreCell` looks for inner nodes only then, and
// `ParentPolygons` skips cells without one.
void Tpolycell::AssignCells(bool useParents) {
    FindParents = true;
    if (!PolygonsFormed)
        CreatePolygons();
    ParentPolygons();
    for (const cellRec& cell : Cells) {
        if (!ProgressPoll() || cell.clockwise != 0)
            continue;
        // The outline's number on its links is replaced by the face around the group, or by -1, so
        // that a link's two sides name the faces that really meet there.
        const int32_t side = useParents ? cell.parent : -1;
        for (int32_t s = cell.firstStep; s <= cell.lastStep; ++s) {
            const cellStepRec& step = Steps[static_cast<size_t>(s)];
            cellLinkRec& link = Links[static_cast<size_t>(step.link)];
            if (step.direction == Forward)
                link.leftCell = side;
            else
                link.rightCell = side;
        }
    }
}

// A cell without a parent has depth 1 and is odd; one whose parent is such a cell has depth 2 and
// is even. An index of -1 gives depth 0, which counts as even.
bool Tpolycell::DepthIsOdd(int32_t cell) const {
    int32_t depth = 0;
    // A parent chain edited into a loop still ends.
    for (int32_t c = cell;
         c >= 0 && c < static_cast<int32_t>(Cells.size()) && depth <= static_cast<int32_t>(Cells.size());
         c = Cells[static_cast<size_t>(c)].parent)
        ++depth;
    return depth % 2 == 1;
}

float Tpolycell::AddIslands(int32_t cell, gobRec* object) {
    if (!Parented)
        ParentPolygons();
    std::vector<int32_t> islands;
    for (size_t c = 0; c < Cells.size(); ++c)
        if (Cells[c].clockwise == 0 && Cells[c].parent == cell)
            islands.push_back(static_cast<int32_t>(c));
    return AddIslandsFrom(cell, object, islands);
}

float Tpolycell::AddIslandsFrom(int32_t /*cell*/, gobRec* object, const std::vector<int32_t>& islands) {
    // Starts at the largest value, so links without a number do not matter: 9.9e32, 7 and 3 give
    // 3.
    float least = NoLinkValue;
    if (islands.empty())
        return least;
    object->flags |= ObjectSeveralParts;
    TvertexListBuilder vertices(*object);
    for (const int32_t island : islands) {
        // Ends the part before, the cell's own ring or the previous island, so that no line joins
        // it to the next ring.
        if (object->last != nullptr)
            object->last->flag |= NodePenUp;
        const cellRec& ring = Cells[static_cast<size_t>(island)];
        // Last step to first and each link turned round, as in `StoreCell`, so the islands run
        // against the clockwise ring of the cell.
        for (int32_t s = ring.lastStep; s >= ring.firstStep; --s) {
            const cellStepRec& step = Steps[static_cast<size_t>(s)];
            cellLinkRec& link = Links[static_cast<size_t>(step.link)];
            link.used = 1;
            AppendLinkVertices(vertices, object, step.link, step.direction == Backward);
            least = std::min(least, link.value);
        }
    }
    // The earlier label point may now lie in one of the islands.
    CentreLabelInPolygon(object);
    return least;
}

// Colours greedily and never goes back on a choice, so a cell whose neighbours already hold all
// four colours ends with `ColourAllTaken`.
void Tpolycell::ColourCells() {
    const auto count = static_cast<int32_t>(Cells.size());
    std::vector<int32_t> colour(Cells.size(), ColourNone);
    std::vector<std::vector<int32_t>> neighbours(Cells.size());
    ProgressTitle("Finding adjacencies");
    for (int32_t i = 0; i < count; ++i) {
        if (!ProgressFraction(i, count))
            continue;
        const cellRec& cell = Cells[static_cast<size_t>(i)];
        std::vector<int32_t>& list = neighbours[static_cast<size_t>(i)];
        for (int32_t s = cell.firstStep; s <= cell.lastStep; ++s) {
            const cellLinkRec& link = Links[static_cast<size_t>(Steps[static_cast<size_t>(s)].link)];
            // The cell on the other side of the link; -1 means no cell there and is left out. A
            // link with this cell on both sides lists the cell as its own neighbour.
            const int32_t across = link.leftCell == i ? link.rightCell : link.leftCell;
            if (across != -1 && std::find(list.begin(), list.end(), across) == list.end())
                list.push_back(across);
        }
    }
    const auto paint = [&](int32_t a) {
        int32_t& own = colour[static_cast<size_t>(a)];
        if (own != ColourNone)
            return;
        const std::vector<int32_t>& list = neighbours[static_cast<size_t>(a)];
        if (list.empty()) {
            own = 0;
            return;
        }
        // Set first so that a cell listed as its own neighbour does not see itself uncoloured.
        own = ColourAllTaken;
        // Takes the lowest free colour: neighbours holding 0, 1 and 3 leave 2. Uncoloured
        // neighbours block nothing, as they will have to avoid this cell in their turn.
        for (int32_t candidate = 0; candidate < 4; ++candidate) {
            const bool taken = std::any_of(list.begin(), list.end(), [&](int32_t n) {
                return n >= 0 && n < count && n != a && colour[static_cast<size_t>(n)] == candidate;
            });
            if (!taken) {
                own = candidate;
                return;
            }
        }
    };
    ProgressTitle("Assigning styles");
    for (int32_t i = 0; i < count; ++i) {
        if (!ProgressFraction(i, count))
            continue;
        if (colour[static_cast<size_t>(i)] != ColourNone)
            continue;
        paint(i);
        // Painting the neighbours at once lets the colours spread outward from a cell instead of
        // following index order alone.
        for (const int32_t n : neighbours[static_cast<size_t>(i)])
            if (n >= 0 && n < count)
                paint(n);
    }
    // With `FirstStyle` 10, colours 0 to 3 become styles 10 to 13. The label source index is
    // overwritten, so work that needs it, such as `DissolveBoundaries`, cannot follow on the same
    // cells.
    for (size_t c = 0; c < Cells.size(); ++c)
        Cells[c].source = colour[c] + FirstStyle;
}

bool Tpolycell::DissolveBoundaries(int32_t rule) {
    AssignCells(true);
    const auto sources = static_cast<int32_t>(LabelSources.size());
    const auto isSource = [&](int32_t s) { return s >= 0 && s < sources; };
    bool removed = false;
    for (cellLinkRec& link : Links) {
        // A link with no cell on one side borders the outside and stays, whatever the rule.
        if (link.active == 0 || link.leftCell < 0 || link.rightCell < 0 ||
            link.leftCell >= static_cast<int32_t>(Cells.size()) ||
            link.rightCell >= static_cast<int32_t>(Cells.size()))
            continue;
        const cellRec& left = Cells[static_cast<size_t>(link.leftCell)];
        const cellRec& right = Cells[static_cast<size_t>(link.rightCell)];
        const int32_t sa = left.source;
        const int32_t sb = right.source;
        // A link that only one outline made is a boundary to dissolve where it runs inside
        // another source polygon (overlapping outlines): faces on both sides, both in sources.
        if (link.duplicate == 0 &&
            (left.clockwise == 0 || right.clockwise == 0 || !isSource(sa) || !isSource(sb)))
            continue;
        // Both cells have label sources that agree in the field.
        const auto agree = [&](auto field) {
            return isSource(sa) && isSource(sb) &&
                   LabelSources[static_cast<size_t>(sa)].*field ==
                       LabelSources[static_cast<size_t>(sb)].*field;
        };
        bool remove = false;
        switch (rule) {
        case 0:
            remove = agree(&IDrec::style);
            break;
        case 1:
            remove = agree(&IDrec::id);
            break;
        case 2:
        case 5:
            remove = true;
            break;
        case 3:
            remove = agree(&IDrec::name);
            break;
        case 4:
            // Unlike the rules that compare a field, this one also matches two cells that both
            // have no source, -1 on each side.
            remove = sa == sb;
            break;
        default:
            break;
        }
        if (remove) {
            link.active = 0;
            removed = true;
        }
    }
    // The stored cells describe the network with the removed links still in it, so the next
    // `AssignCells` has to form them again.
    PolygonsFormed = false;
    return removed;
}
