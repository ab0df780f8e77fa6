// SPDX-License-Identifier: GPL-3.0-or-later
#include "vectortools/TpolyBuf.h"

#include "base/bbase.h"
#include "base/npWait.h"
#include "geometry/PointGrid.h"
#include "geometry/npCorner.h"
#include "geometry/npIntersect.h"
#include "geometry/npPolyCell.h"
#include "vector/bPoly.h"
#include "vector/bgeom.h"
#include "vector/nHit.h"
#include "vector/nVector.h"
#include "vector/nVectorFile.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <numbers>
#include <stdexcept>
#include <unordered_map>

namespace {

// Angles are worked out in long double and narrowed only when a vertex is stored.
constexpr long double Pi = std::numbers::pi_v<long double>;
constexpr long double HalfPi = Pi / 2;
constexpr long double TwoPi = 2 * Pi;
// An inner corner that deflects the course by no more than this (radians) gets one mitre vertex.
constexpr long double MitreDeflection = 0.02L;
// Fewest chords of a round join.
constexpr int FewestJoinSteps = 10;
// A cell no wider or higher than this part of the distance is a sliver of the outline.
constexpr double SliverPart = 20;
// The cell builder's tolerance "none".
constexpr double NoTolerance = -1;
constexpr int32_t CellsOfFaces = 1;

std::string Work(const char* name) {
    return TempFolder() + name;
}

// Bearing in radians clockwise from the positive y axis, between -Pi and Pi: from (0, 0) to (1, 0)
// it is Pi / 2. The sine therefore belongs to x and the cosine to y wherever a bearing is turned
// back into a point, and adding HalfPi turns to the right of the course.
long double BearingOf(long double x1, long double y1, long double x2, long double y2) {
    return std::atan2(x2 - x1, y2 - y1);
}

// Answers false in every case, so that a caller can log and leave in one return statement.
bool Fail(const std::string& file, const std::string& step) {
    LogVectorLine(file + ": buffer zones: " + step + " failed");
    return false;
}

// True when Q lies within t of the segment A-B: inside the box grown by t, and near an end or
// beside the segment (both angles at A and B acute) nearer than t to its line.
bool NearSegment(long double ax, long double ay, long double bx, long double by, long double t,
                 long double qx, long double qy) {
    // The box test throws out distant points before any costlier arithmetic. It can't decide
    // alone: for A (0, 0), B (10, 0) and t = 2 the point (11, 1.9) is in the box, yet it lies past
    // B and more than 2 from it.
    if (!(qx > std::min(ax, bx) - t && qx < std::max(ax, bx) + t && qy > std::min(ay, by) - t &&
          qy < std::max(ay, by) + t))
        return false;
    const long double ab2 = (bx - ax) * (bx - ax) + (by - ay) * (by - ay);
    const long double aq2 = (qx - ax) * (qx - ax) + (qy - ay) * (qy - ay);
    const long double bq2 = (qx - bx) * (qx - bx) + (qy - by) * (qy - by);
    if (aq2 < t * t || bq2 < t * t)
        return true;
    // Angle at A or at B of 90 degrees or more: Q lies beyond that end.
    if (bq2 >= ab2 + aq2 || aq2 >= ab2 + bq2)
        return false;
    const long double ab = std::sqrt(ab2);
    const long double bq = std::sqrt(bq2);
    if (ab == 0 || bq == 0)
        return false;
    // The law of cosines gives the angle at B, and the height of Q over the line is bq * sin B.
    // For A (0, 0), B (10, 0), Q (5, 1): cos B = 100 / 101.98 = 0.981, sin B = 0.196, and 5.099 *
    // 0.196 gives the height 1.
    const long double cosB = (ab2 + bq2 - aq2) / (2 * ab * bq);
    // Rounding can push the cosine slightly above 1; the maximum keeps the root from being taken
    // of a negative number.
    const long double sinB = std::sqrt(std::max<long double>(0, 1 - cosB * cosB));
    return bq * sinB < t;
}

struct SourceVertex {
    long double x, y;
    uint8_t flag;
};

} // namespace

// The cell builder with the link removal the validation needs.
class TbufCells : public Tpolycell {
public:
    using Tpolycell::KillLink;
};

// The default step of Pi / 24 is 7.5 degrees, or 48 chords for a full circle. The work record is
// allocated once and reused for each outline part.
TpolyBuf::TpolyBuf() : angularStep(static_cast<double>(Pi / 24)), m_work(NewObjectRecord()) {
    m_work->kind = ObjectLine;
}

// Zone files stay on disk for the life of the object because WriteLines and WritePolygons read
// them again. Up to the highest index built, they are removed here.
TpolyBuf::~TpolyBuf() {
    for (int32_t index = 1; index <= m_builtZones; ++index)
        DeleteFileIfThere(ZoneFile(index));
}

std::string TpolyBuf::ZoneFile(int32_t index) {
    return TempFolder() + "tempbuf" + std::to_string(index) + ".dra";
}

void TpolyBuf::AddZone(int32_t side, double distance) {
    zones.push_back({distance, side});
}

void TpolyBuf::SetSource(const std::string& path) {
    sourcePath = path;
    mixedSource = false;
    Tvector source;
    if (!source.Open(path))
        return;
    bool lines = false, polygons = false;
    gobRecPtr object = NewObjectRecord();
    // Reading stops as soon as both kinds have been seen, since nothing further can change the
    // answer.
    while (!(lines && polygons) && source.ReadObject(object.get())) {
        lines = lines || object->kind == ObjectLine;
        polygons = polygons || object->kind == ObjectPolygon;
    }
    source.Close();
    mixedSource = lines && polygons;
}

// Builds the zones in list order and stops at the first failure. File indexes start at 1, so zone
// z of the list goes to file z + 1.
bool TpolyBuf::BuildZones() {
    for (size_t z = 0; z < zones.size(); ++z) {
        const auto group = [](int32_t side) { return side == 0 ? 0 : 1; };
        m_innerDistance = 0;
        // Finds the nearest earlier zone of the same group, side 0 being one group and the other
        // sides the second. With zones (side 0, 10), (side 1, 5), (side 0, 20) the third gets the
        // inner distance 10; a group's first zone keeps 0.
        for (size_t earlier = z; earlier-- > 0;)
            if (group(zones[earlier].side) == group(zones[z].side)) {
                m_innerDistance = zones[earlier].distance;
                break;
            }
        if (!BuildZone(zones[z].side, static_cast<int32_t>(z + 1), zones[z].distance))
            return false;
    }
    return true;
}

// Outlines each source object into the zone file, then has SplitAndValidate rewrite that file as
// the finished outline. The distance, side and inner distance live in members that the outlining
// methods read, so BuildZones must set the inner distance before calling this.
bool TpolyBuf::BuildZone(int32_t side, int32_t index, double distance) {
    if (mixedSource)
        side = 2;
    m_innerSide = side == 1 || side == 2;
    if (actionMode)
        endMode = BufferRoundEnds;
    m_distance = distance;
    // Inner points belong to one zone. Points left from the previous zone would spare links in
    // ValidateLinks that should go.
    m_innerPoints.clear();
    m_sourceHasLines = false;
    const std::string zoneFile = ZoneFile(index);
    // Raised before the file is created, so the destructor also removes the file of a zone that
    // failed halfway.
    m_builtZones = std::max(m_builtZones, index);
    {
        Tvector output;
        if (!output.CreateFile(zoneFile))
            return Fail(zoneFile, "creating the zone file");
        m_output = &output;
        Tvector source;
        if (source.Open(sourcePath)) {
            gobRecPtr object = NewObjectRecord();
            while (source.ReadObject(object.get()))
                BuildOutlines(*object, side);
            source.Close();
        }
        // The member points at a local writer and must be cleared before that writer goes out of
        // scope; FlushOutlinePart writes nothing while it is null.
        m_output = nullptr;
        if (!output.Close())
            return Fail(zoneFile, "writing the zone file");
    }
    return SplitAndValidate(zoneFile, distance);
}

// Sends one source object to the outliner for its kind. In a mixed source the polygons are handled
// as lines, so that lines and polygons give one common kind of line work.
void TpolyBuf::BuildOutlines(gobRec& object, int32_t side) {
    uint8_t kind = object.kind;
    if (mixedSource && kind == ObjectPolygon)
        kind = ObjectLine;
    if (object.first == nullptr)
        return;
    switch (kind) {
    case ObjectLine: {
        m_sourceHasLines = true;
        m_outliningLine = true;
        bool oneSide = false, bothSides = false;
        // In action mode side 1 sets neither flag, so only the source line itself is written.
        // Outside it, side 2 outlines both sides and the other values one side.
        if (actionMode) {
            bothSides = side == 0 || side == 2;
        } else {
            bothSides = side == 2;
            oneSide = !bothSides;
        }
        if (oneSide || bothSides)
            OutlinePart(object, object.first.get(), nullptr, false);
        // OutlineSide offsets to one hand of the course only, so the second side comes from
        // walking the same line backwards.
        if (bothSides)
            OutlineReverse(object);
        // The source line joins the line work: the validation drops it as lying on the source,
        // except where flat ends need its links to close the outline.
        const uint8_t keptKind = object.kind;
        // A polygon of a mixed source still carries its own kind here; it is written as a line and
        // then given back its kind, leaving the caller's record unchanged.
        object.kind = ObjectLine;
        m_output->WriteObject(&object);
        object.kind = keptKind;
        break;
    }
    case ObjectPolygon:
        m_outliningLine = false;
        OutlineRings(object);
        break;
    case ObjectPoint:
        if (!(actionMode && m_innerSide))
            PointCircle(object);
        break;
    default:
        break;
    }
}

// Collects the vertices from the first up to, but not including, the stop vertex; a null stop
// means the end of the object. Fewer than two vertices give no course, and OutlineSide relies on
// the first vertex having a successor.
void TpolyBuf::OutlinePart(const gobRec& object, const gobNodeRec* firstVertex, const gobNodeRec* stopVertex,
                           bool polygon) {
    (void)object;
    std::vector<OutlineVertex> line;
    for (const gobNodeRec* vertex = firstVertex; vertex != nullptr && vertex != stopVertex;
         vertex = vertex->next.get())
        line.push_back({vertex->x, vertex->y});
    if (line.size() >= 2)
        OutlineSide(line, polygon);
}

void TpolyBuf::OutlineReverse(const gobRec& object) {
    std::vector<OutlineVertex> line;
    for (const gobNodeRec* vertex = object.last; vertex != nullptr; vertex = vertex->previous)
        line.push_back({vertex->x, vertex->y});
    if (line.size() >= 2)
        OutlineSide(line, false);
}

void TpolyBuf::OutlineRings(gobRec& polygon) {
    // Closing comes first because OutlineSide takes the last vertex of a ring to be a repeat of
    // its first.
    ClosePolygon(&polygon);
    const gobNodeRec* ringStart = polygon.first.get();
    for (const gobNodeRec* vertex = ringStart; vertex != nullptr; vertex = vertex->next.get())
        if ((vertex->flag & NodePenUp) != 0) {
            // The flagged vertex is the last of its ring, so the stop is the vertex after it. When
            // the flag sits on the object's final vertex the next start becomes null and the call
            // after the loop is skipped.
            OutlinePart(polygon, ringStart, vertex->next.get(), true);
            ringStart = vertex->next.get();
        }
    if (ringStart != nullptr)
        OutlinePart(polygon, ringStart, nullptr, true);
}

void TpolyBuf::PointCircle(const gobRec& point) {
    // With the default step this gives 48 chords. The loop below runs to k = 48 inclusive, so 49
    // vertices are added and the last one falls on the first, closing the circle.
    const auto segments = static_cast<int>(std::lround(TwoPi / angularStep));
    ClearObjectNodes(m_work.get());
    m_work->kind = ObjectLine;
    const OutlineVertex centre{point.first->x, point.first->y};
    for (int k = 0; k <= segments; ++k)
        AddAt(centre, k * TwoPi / segments, m_distance, 0);
    FlushOutlinePart();
}

// Walks the course and adds a cap or a join at each vertex, with the offset to the right of the
// walking direction. When m_innerSide is off the list is reversed in place, which puts the outline
// on the other side; the caller's list is changed by this.
void TpolyBuf::OutlineSide(std::vector<OutlineVertex>& line, bool polygon) {
    if (!m_innerSide)
        std::reverse(line.begin(), line.end());
    ClearObjectNodes(m_work.get());
    m_work->kind = ObjectLine;
    const size_t count = line.size();
    for (size_t i = 0; i < count; ++i) {
        const OutlineVertex& v = line[i];
        // In a closed ring the last vertex repeats the first, so the one before the start is at
        // count - 2: for A B C D A, index 3, which is D. The ring's first vertex thus gets a
        // proper join instead of a cap.
        const OutlineVertex* p = i > 0 ? &line[i - 1] : (polygon && count >= 3 ? &line[count - 2] : nullptr);
        const OutlineVertex* n = i + 1 < count ? &line[i + 1] : nullptr;
        if (p == nullptr) {
            StartCap(v, *n);
        } else if (n == nullptr) {
            EndCap(*p, v, polygon);
        } else {
            // The turn is the clockwise angle from the next segment to the previous one, brought
            // into 0 to 2 Pi. Going north and then east gives Pi / 2, an inner corner on the
            // right-hand side; north and then west gives 3 Pi / 2, an outer corner that needs an
            // arc; straight on gives exactly Pi.
            long double toNext = BearingOf(v.x, v.y, n->x, n->y);
            if (toNext < 0)
                toNext += TwoPi;
            long double toPrevious = BearingOf(v.x, v.y, p->x, p->y);
            while (toPrevious < toNext)
                toPrevious += TwoPi;
            const long double turn = toPrevious - toNext;
            if (turn > Pi)
                RoundJoin(*p, v, *n, turn);
            else
                InnerJoin(*p, v, *n, turn);
        }
    }
    FlushOutlinePart();
}

TpolyBuf::OutlineVertex TpolyBuf::OffsetPoint(const OutlineVertex& base, const OutlineVertex& towards,
                                              bool fromBase) {
    // The direction runs from base to towards, or from towards to base.
    const long double bearing = fromBase ? BearingOf(base.x, base.y, towards.x, towards.y)
                                         : BearingOf(towards.x, towards.y, base.x, base.y);
    // The normal is also left in a member for the caller, which must copy it before the next call
    // of OffsetPoint overwrites it.
    m_lastNormal = bearing + HalfPi;
    return {base.x + m_distance * std::sin(m_lastNormal), base.y + m_distance * std::cos(m_lastNormal)};
}

void TpolyBuf::AddAt(const OutlineVertex& centre, long double bearing, long double distance, uint8_t flag) {
    AddVertex(centre.x + distance * std::sin(bearing), centre.y + distance * std::cos(bearing), flag);
}

void TpolyBuf::AddVertex(long double x, long double y, uint8_t flag) {
    // Storing as Real48 drops digits, so a vertex read back need not equal the long double value
    // it came from.
    AddObjectNodeFlagged(m_work.get(), flag, Real48(static_cast<double>(x)), Real48(static_cast<double>(y)));
}

// Opens the outline at the first vertex of a line. The cap vertices are added before the offset
// point because the outline runs from the cap into the first segment.
void TpolyBuf::StartCap(const OutlineVertex& v, const OutlineVertex& n) {
    const OutlineVertex start = OffsetPoint(v, n, true);
    const long double normal = m_lastNormal;
    if (endMode == BufferFlatEnds && m_outliningLine) {
        // A flat end runs straight along the normal, from the previous zone's distance out to this
        // one. For the first zone the inner distance is 0 and the inner point is the line's own
        // end. The point is remembered for ValidateLinks.
        const OutlineVertex inner{v.x + m_innerDistance * std::sin(normal),
                                  v.y + m_innerDistance * std::cos(normal)};
        AddVertex(inner.x, inner.y, NodeKeep);
        m_innerPoints.push_back(inner);
    } else if (endMode == BufferRoundEnds) {
        // Draws a quarter circle from directly behind the line's end round to the normal, 12 steps
        // by default. When both sides are outlined, the EndCap of the opposite pass draws the
        // other quarter and meets it behind the end.
        const auto steps = static_cast<int>(std::lround(HalfPi / angularStep));
        for (int k = steps; k >= 1; --k)
            AddAt(v, normal + k * HalfPi / steps, m_distance, 0);
    }
    AddVertex(start.x, start.y, 0);
}

// Mirror of StartCap: the offset point comes first and the cap follows, turning from the normal
// towards the course ahead. A ring stops after the offset point, as the join at its first vertex
// already covers the corner.
void TpolyBuf::EndCap(const OutlineVertex& p, const OutlineVertex& v, bool polygon) {
    const OutlineVertex end = OffsetPoint(v, p, false);
    const long double normal = m_lastNormal;
    AddVertex(end.x, end.y, NodeKeep);
    if (polygon || !m_outliningLine)
        return;
    if (endMode == BufferFlatEnds) {
        const OutlineVertex inner{v.x + m_innerDistance * std::sin(normal),
                                  v.y + m_innerDistance * std::cos(normal)};
        AddVertex(inner.x, inner.y, NodeKeep);
        m_innerPoints.push_back(inner);
    } else if (endMode == BufferRoundEnds) {
        const auto steps = static_cast<int>(std::lround(HalfPi / angularStep));
        for (int k = 1; k <= steps; ++k)
            AddAt(v, normal - k * HalfPi / steps, m_distance, 0);
    }
}

void TpolyBuf::RoundJoin(const OutlineVertex& p, const OutlineVertex& v, const OutlineVertex& n,
                         long double turn) {
    const long double exterior = turn - Pi;
    // Chords are at most one angular step wide, with a lower limit of ten. With the default step
    // of 0.1309 an exterior angle of 2 gives 15 + 1 = 16 chords, while an angle of 0.1 gives 1 and
    // is raised to 10.
    const int steps = std::max(FewestJoinSteps, static_cast<int>(exterior / angularStep) + 1);
    const OutlineVertex first = OffsetPoint(v, p, false);
    const long double normal = m_lastNormal;
    AddVertex(first.x, first.y, 0);
    // The arc turns back from the arriving normal to the leaving one. Its two end points are not
    // part of the loop; they come from OffsetPoint, so that they match the straight offsets on
    // both sides.
    for (int k = 1; k < steps; ++k)
        AddAt(v, normal - k * exterior / steps, m_distance, 0);
    const OutlineVertex last = OffsetPoint(v, n, true);
    AddVertex(last.x, last.y, 0);
}

void TpolyBuf::InnerJoin(const OutlineVertex& p, const OutlineVertex& v, const OutlineVertex& n,
                         long double turn) {
    const long double deflection = Pi - turn;
    if (deflection > MitreDeflection) {
        // The two parts cross somewhere inside the corner; the intersector finds the crossing.
        const OutlineVertex arriving = OffsetPoint(v, p, false);
        AddVertex(arriving.x, arriving.y, 0);
        // The part ends at the arriving offset and a new one starts at the leaving offset, so no
        // false segment joins the two points.
        FlushOutlinePart();
        const OutlineVertex leaving = OffsetPoint(v, n, true);
        AddVertex(leaving.x, leaving.y, 0);
        return;
    }
    const long double half = deflection / 2;
    // The mitre lies on the bisector of the two normals, slightly farther out than the distance so
    // that both offset lines pass through it. For distance 100 and deflection 0.02 it is 100 / cos
    // 0.01 = 100.005.
    const long double mitre = m_distance / std::cos(half);
    const long double shorter = std::min(Hypot(v.x - p.x, v.y - p.y), Hypot(n.x - v.x, n.y - v.y));
    // The right-hand side is how far the mitre shifts along the segments, about 1 in the example
    // above. If a neighbouring segment is no longer than that, the vertex is left out, since it
    // would make the outline run backwards.
    if (shorter > std::fabs(std::sin(half) * mitre))
        AddAt(v, BearingOf(p.x, p.y, v.x, v.y) + HalfPi + half, mitre, 0);
}

// Writes the collected part and empties the work record for the next one. A part of fewer than two
// vertices is dropped, as happens when an inner corner is the first vertex of a ring.
void TpolyBuf::FlushOutlinePart() {
    if (m_work->count >= 2 && m_output != nullptr) {
        m_work->first->flag |= NodeKeep;
        m_work->last->flag |= NodeKeep;
        m_output->WriteObject(m_work.get());
    }
    ClearObjectNodes(m_work.get());
    m_work->kind = ObjectLine;
}

bool TpolyBuf::SplitAndValidate(const std::string& zoneFile, double distance) {
    {
        Tintersect intersector;
        // The split must come before validation, which judges a link as a whole by its middle
        // point: a link running from outside the zone to inside would be kept or dropped entirely.
        if (!intersector.IntersectFile(zoneFile, zoneFile))
            return Fail(zoneFile, "splitting the outlines at their crossings");
    }
    return ResolveCells(zoneFile, distance);
}

// Turns the split outlines into the finished zone file. Validation comes before the merging of
// near nodes, so that links are judged while their nodes still stand where the outlines put them;
// duplicates are removed after it, because merging can bring two links onto the same pair of
// nodes.
bool TpolyBuf::ResolveCells(const std::string& zoneFile, double distance) {
    auto cells = std::make_unique<TbufCells>();
    cells->Tolerance = NoTolerance;
    if (!cells->LoadLines(zoneFile))
        return Fail(zoneFile, "loading the outlines into the cell builder");

    // Links nearer to the source than the distance lie inside the zone, not on its outline.
    ProgressStage("Validating");
    ValidateLinks(*cells, distance);

    // Loading ran without a tolerance so that no nodes were joined early; the builder's own
    // tolerance applies from here on.
    cells->Tolerance = cells->AutoTolerance;
    try {
        cells->MergeNearNodes();
    } catch (const std::exception& fault) {
        return Fail(zoneFile, std::string("merging close nodes (") + fault.what() + ")");
    }
    cells->RemoveRedundantNodes();
    DropDuplicateLinks(*cells);

    // Around lines the result is written as links and need not form closed cells. Only a source
    // without lines goes on to the cell building further down.
    if (m_sourceHasLines) {
        if (!cells->WriteLinks(zoneFile))
            return WriteEmpty(zoneFile);
        // The surviving links are loaded into a fresh builder, so that the second removal of
        // redundant nodes works on the written result alone.
        cells = std::make_unique<TbufCells>();
        if (!cells->LoadLines(zoneFile))
            return Fail(zoneFile, "reloading the zone's links");
        cells->RemoveRedundantNodes();
        if (!cells->WriteLinks(zoneFile))
            return WriteEmpty(zoneFile);
        return true;
    }
    cells->PruneDangles();
    cells->RemoveRedundantNodes();
    const std::string cellsFile = Work("tempPolys.dra");
    // A file left from an earlier run must go first: CopyBufferCells reads whatever stands under
    // this name, and would otherwise take old cells for new ones.
    DeleteFileIfThere(cellsFile);
    cells->WritePolygons(cellsFile, CellsOfFaces);
    const bool copied = CopyBufferCells(cellsFile, zoneFile, distance);
    DeleteFileIfThere(cellsFile);
    return copied;
}

void TpolyBuf::ValidateLinks(TbufCells& cells, double distance) {
    // One per cent is taken off so that links on the outline itself survive. The middle of a 7.5
    // degree chord at distance 100 lies 100 * cos 3.75 degrees = 99.79 from the centre, outside
    // the tolerance of 99. A step above about 0.28 radians would bring chord middles inside it and
    // remove valid arcs.
    const long double tolerance = std::fabs(0.99L * distance);
    // The links' middle points by position, so that each source segment meets only the links
    // near it.
    TpointGrid middles(std::max(static_cast<double>(tolerance), 1e-3));
    for (const cellLinkRec& link : cells.Links)
        middles.Add(link.middleX, link.middleY);
    Tvector source;
    if (!source.Open(sourcePath))
        return;
    gobRecPtr object = NewObjectRecord();
    std::vector<SourceVertex> vertices;
    std::vector<int32_t> candidates;
    const auto t = static_cast<double>(tolerance);
    while (source.ReadObject(object.get())) {
        ProgressPercent(source.PercentDone());
        const uint8_t kind = object->kind;
        if ((kind != ObjectLine && kind != ObjectPolygon && kind != ObjectPoint) || object->first == nullptr)
            continue;
        vertices.clear();
        for (const gobNodeRec* vertex = object->first.get(); vertex != nullptr; vertex = vertex->next.get())
            vertices.push_back({vertex->x, vertex->y, vertex->flag});
        const bool flatLine = endMode == BufferFlatEnds && kind == ObjectLine;
        // Removes a link that is near the source. One link can be a candidate for several
        // segments, so the check on active keeps it from being removed twice.
        const auto judge = [&](int32_t number, bool near) {
            cellLinkRec& link = cells.Links[static_cast<size_t>(number)];
            if (!near || link.active == 0)
                return;
            // Flat ends close through the source line's links that end at the inner points.
            if (flatLine && LinkEndsAtInnerPoint(cells, link, source))
                return;
            cells.KillLink(number);
        };
        if (kind == ObjectPoint) {
            const double x = static_cast<double>(vertices[0].x), y = static_cast<double>(vertices[0].y);
            candidates.clear();
            middles.FindAll(x, y, t, candidates);
            for (const int32_t number : candidates) {
                const cellLinkRec& link = cells.Links[static_cast<size_t>(number)];
                judge(number, PointNearPoint(t, x, y, link.middleX, link.middleY));
            }
            continue;
        }
        for (size_t v = 0; v + 1 < vertices.size(); ++v) {
            // The pen-up flag closes a ring, so the step from this vertex to the next is a jump
            // between rings and not a segment of the source.
            if ((vertices[v].flag & NodePenUp) != 0)
                continue;
            const SourceVertex& a = vertices[v];
            const SourceVertex& b = vertices[v + 1];
            candidates.clear();
            // The box of the segment is grown by the tolerance on all sides, so every link that
            // NearSegment could accept is among the candidates.
            middles.FindInBox(static_cast<double>(std::min(a.x, b.x) - tolerance),
                              static_cast<double>(std::min(a.y, b.y) - tolerance),
                              static_cast<double>(std::max(a.x, b.x) + tolerance),
                              static_cast<double>(std::max(a.y, b.y) + tolerance), candidates);
            for (const int32_t number : candidates) {
                const cellLinkRec& link = cells.Links[static_cast<size_t>(number)];
                judge(number, NearSegment(a.x, a.y, b.x, b.y, tolerance, link.middleX, link.middleY));
            }
        }
    }
    source.Close();
}

// True when either end of the link stands on a remembered inner point. The nodes have been through
// Real48 and the file while the inner points are still long double, so they are compared through
// SameValue and not with ==.
bool TpolyBuf::LinkEndsAtInnerPoint(const TbufCells& cells, const cellLinkRec& link,
                                    const Tvector& source) const {
    for (const int32_t node : {link.startNode, link.endNode}) {
        if (node < 0 || node >= static_cast<int32_t>(cells.Nodes.size()))
            continue;
        const cellNodeRec& at = cells.Nodes[static_cast<size_t>(node)];
        for (const OutlineVertex& inner : m_innerPoints)
            if (source.SameValue(at.x, static_cast<double>(inner.x)) &&
                source.SameValue(at.y, static_cast<double>(inner.y)))
                return true;
    }
    return false;
}

void TpolyBuf::DropDuplicateLinks(TbufCells& cells) {
    // Only links between the same two nodes can repeat each other: each pair of nodes is
    // looked at on its own, its links in index order, which gives what a pass over every pair
    // of links in index order gives.
    std::unordered_map<uint64_t, std::vector<int32_t>> byNodes;
    const auto count = static_cast<int32_t>(cells.Links.size());
    for (int32_t l = 0; l < count; ++l) {
        const cellLinkRec& link = cells.Links[static_cast<size_t>(l)];
        if (link.active == 0 || link.startArm == nullptr || link.endArm == nullptr)
            continue;
        const auto low = static_cast<uint32_t>(std::min(link.startNode, link.endNode));
        const auto high = static_cast<uint32_t>(std::max(link.startNode, link.endNode));
        // The smaller node number fills the upper half of the key, so a link from 7 to 3 and one
        // from 3 to 7 fall into the same group.
        byNodes[(uint64_t{low} << 32) | high].push_back(l);
    }
    ProgressTitle("Removing duplicate links");
    int32_t done = 0;
    for (auto& [nodes, group] : byNodes) {
        // The total is kept above zero for files of one or two links.
        ProgressFraction(done, count > 2 ? count - 2 : 1);
        done += static_cast<int32_t>(group.size());
        for (size_t i = 0; i < group.size(); ++i) {
            const cellLinkRec& first = cells.Links[static_cast<size_t>(group[i])];
            if (first.active == 0)
                continue;
            for (size_t j = i + 1; j < group.size(); ++j) {
                const cellLinkRec& later = cells.Links[static_cast<size_t>(group[j])];
                if (later.active == 0)
                    continue;
                // Sharing both nodes is not enough, since two different arcs can join the same
                // pair. The bearings at both ends must agree too, either in the same direction or
                // with the ends swapped. The link with the lowest index stays.
                const bool same = later.startNode == first.startNode && later.endNode == first.endNode &&
                                  later.startArm->bearing == first.startArm->bearing &&
                                  later.endArm->bearing == first.endArm->bearing;
                const bool opposite = later.startNode == first.endNode && later.endNode == first.startNode &&
                                      later.startArm->bearing == first.endArm->bearing &&
                                      later.endArm->bearing == first.startArm->bearing;
                if (same || opposite)
                    cells.KillLink(group[j]);
            }
        }
    }
}

bool TpolyBuf::WriteEmpty(const std::string& zoneFile) {
    // No link is left: the zone has no outline.
    Tvector output;
    if (!output.CreateFile(zoneFile) || !output.Close())
        return Fail(zoneFile, "writing the zone file");
    return true;
}

// Copies the built cells into the zone file, leaving out slivers. When there is no cells file the
// zone file ends up empty, which counts as success.
bool TpolyBuf::CopyBufferCells(const std::string& cellsFile, const std::string& zoneFile, double distance) {
    const double sliver = distance / SliverPart;
    Tvector output;
    if (!output.CreateFile(zoneFile))
        return Fail(zoneFile, "writing the zone's cells");
    Tvector cells;
    if (FileIsThere(cellsFile) && cells.Open(cellsFile)) {
        gobRecPtr polygon = NewObjectRecord();
        while (cells.ReadObject(polygon.get())) {
            if (polygon->kind != ObjectPolygon)
                continue;
            const double width = static_cast<double>(polygon->xmax) - static_cast<double>(polygon->xmin);
            const double height = static_cast<double>(polygon->ymax) - static_cast<double>(polygon->ymin);
            // For a distance of 100 a cell must be more than 5 both wide and high; one of 300 by 4
            // is dropped.
            if (std::min(width, height) <= sliver)
                continue;
            // Written as a line because zone files hold line work, which WriteLines gathers and
            // the cell builder loads again.
            polygon->kind = ObjectLine;
            output.WriteObject(polygon.get());
        }
        cells.Close();
    }
    if (!output.Close())
        return Fail(zoneFile, "writing the zone's cells");
    return true;
}

bool TpolyBuf::AppendFile(Tvector& output, const std::string& path) {
    Tvector input;
    // A missing or unreadable input adds nothing and is not an error; false is kept for failed
    // writes.
    if (!FileIsThere(path) || !input.Open(path))
        return true;
    gobRecPtr object = NewObjectRecord();
    bool written = true;
    while (input.ReadObject(object.get()))
        written = output.WriteObject(object.get()) && written;
    input.Close();
    return written;
}

// Gathers all zone files into one target, preceded by the source when the originals are kept or
// WritePolygons asks for them. BuildZones must have run before, since a zone without a file is
// silently passed over.
bool TpolyBuf::WriteLines(const std::string& target) {
    DeleteFileIfThere(target);
    Tvector output;
    if (!output.CreateFile(target))
        return Fail(target, "creating the target");
    bool written = true;
    if (keepOriginals || m_collectingOriginals)
        written = AppendFile(output, sourcePath);
    for (int32_t index = 1; index <= static_cast<int32_t>(zones.size()); ++index)
        written = AppendFile(output, ZoneFile(index)) && written;
    if (!output.Close() || !written)
        return Fail(target, "writing the zones as lines");
    return true;
}

bool TpolyBuf::WritePolygons(const std::string& target, int32_t mode, bool insideOnly) {
    // When only inside polygons are wanted the full set goes to a work file first, and
    // KeepInsideSource writes the target from it.
    const std::string polygonFile = insideOnly ? Work("temptarget.dra") : target;
    const std::string lineWork = Work("tempbuf.dra");
    // The flag makes WriteLines include the source even when keepOriginals is off. It is reset
    // before the result is looked at, so a failure can't leave it set for a later call.
    m_collectingOriginals = true;
    const bool linesWritten = WriteLines(lineWork);
    m_collectingOriginals = false;
    if (!linesWritten)
        return false;
    if (endMode == BufferFlatEnds && !MarkLineJunctions(lineWork, lineWork)) {
        DeleteFileIfThere(lineWork);
        return Fail(lineWork, "marking line junctions");
    }
    bool done = true;
    {
        Tpolycell cells;
        if (!cells.LoadLines(lineWork)) {
            DeleteFileIfThere(lineWork);
            return Fail(lineWork, "loading the zones into the cell builder");
        }
        // The cells go through a work file and only those with style number 0 are passed on. With
        // a single zone the two styles are set here to 0 and 1, so the copy below keeps the
        // foreground cells.
        if (dropResidual) {
            if (zones.size() == 1) {
                cells.ForegroundStyle = 0;
                cells.BackgroundStyle = 1;
            }
            const std::string stages = Work("tempP.dra");
            DeleteFileIfThere(stages);
            cells.WritePolygons(stages, mode);
            DeleteFileIfThere(polygonFile);
            Tvector output;
            done = output.CreateFile(polygonFile);
            if (done && FileIsThere(stages)) {
                Tvector input;
                if (input.Open(stages)) {
                    gobRecPtr object = NewObjectRecord();
                    while (input.ReadObject(object.get()))
                        if (object->styleNumber == 0)
                            done = output.WriteObject(object.get()) && done;
                    input.Close();
                }
            }
            done = output.Close() && done;
            DeleteFileIfThere(stages);
        } else {
            DeleteFileIfThere(polygonFile);
            // False is taken to mean that there was nothing to write, so an empty file is made and
            // the call still succeeds.
            if (!cells.WritePolygons(polygonFile, mode)) {
                // No cell at all: an empty file says so.
                Tvector output;
                done = output.CreateFile(polygonFile) && output.Close();
            }
        }
    }
    if (done && insideOnly)
        done = KeepInsideSource(polygonFile, target);
    if (insideOnly)
        DeleteFileIfThere(polygonFile);
    // The originals are added last, after the inside filter, so that they reach the target as they
    // stand in the source and are not filtered with the built cells.
    if (done && keepOriginals) {
        Tvector output;
        done = (FileIsThere(target) ? output.OpenAppend(target) : output.CreateFile(target)) &&
               AppendFile(output, sourcePath);
        done = output.Close() && done;
    }
    DeleteFileIfThere(lineWork);
    if (!done)
        return Fail(target, "writing the zones as polygons");
    return true;
}

// Keeps the built polygons whose label point lies in at least one source polygon. Without any
// source polygon the target comes out empty.
bool TpolyBuf::KeepInsideSource(const std::string& polygonFile, const std::string& target) {
    // The source polygons, read once instead of once per built polygon.
    std::vector<gobRecPtr> sources;
    {
        Tvector source;
        if (source.Open(sourcePath)) {
            // Each pass needs a new record, because a polygon's record is moved into the list and
            // the pointer is left empty.
            for (gobRecPtr object = NewObjectRecord(); source.ReadObject(object.get());
                 object = NewObjectRecord())
                if (object->kind == ObjectPolygon)
                    sources.push_back(std::move(object));
            source.Close();
        }
    }
    Tvector output;
    if (!output.CreateFile(target))
        return false;
    bool written = true;
    Tvector input;
    if (FileIsThere(polygonFile) && input.Open(polygonFile)) {
        gobRecPtr polygon = NewObjectRecord();
        while (input.ReadObject(polygon.get())) {
            long double x = 0, y = 0;
            ObjectLabelPoint(polygon.get(), x, y);
            const bool inside = std::any_of(sources.begin(), sources.end(), [&](const gobRecPtr& source) {
                return PointInObject(source.get(), static_cast<double>(x), static_cast<double>(y));
            });
            if (inside)
                written = output.WriteObject(polygon.get()) && written;
        }
        input.Close();
    }
    // The file is closed even when a write failed, since Close stands before the &&.
    return output.Close() && written;
}
