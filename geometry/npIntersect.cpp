// SPDX-License-Identifier: GPL-3.0-or-later
#include "geometry/npIntersect.h"

#include "base/NearestEven.h"
#include "base/af_OS.h"
#include "base/bbase.h"
#include "base/npWait.h"
#include "geometry/LineToolFiles.h"
#include "geometry/VertexListBuilder.h"
#include "geometry/npCorner.h"
#include "vector/bPoly.h"
#include "vector/bgeom.h"
#include "vector/nVector.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <exception>
#include <numbers>
#include <utility>

namespace {

constexpr long double Pi = std::numbers::pi_v<long double>;
// Bearings closer than this (radians, as lines) are parallel.
constexpr long double ParallelBearings = 0.001L;
// Below this change in x a segment counts as vertical when the other one is.
constexpr long double NearlyVertical = 0.001L;
constexpr long double SmallestSlack = 0.00001L;
constexpr char WorkTool[] = "intersect";
constexpr char IntersectFailed[] = "intersect failed";

// Stored coordinates of intersected line work: 0.00001, halves to even.
double Round5(long double value) {
    return static_cast<double>(NearestEven(value * 100000.0L) / 100000.0L);
}

// The same for a stored vertex: its scaled value is exact in double, so it is rounded there.
double Round5(const Real48& stored) {
    return static_cast<double>(static_cast<long double>(NearestEvenOfScaled(stored.ToDouble(), 100000.0)) /
                               100000.0L);
}

// Coordinates of the crossing tests: 1e-8, the scaled value first held as a double (whose
// nearest whole number is a double too).
double Round8(long double value) {
    const double scaled = static_cast<double>(value * 100000000.0L);
    return static_cast<double>(static_cast<long double>(std::nearbyint(scaled)) / 100000000.0L);
}

long double Bearing(long double dx, long double dy) {
    return ArcTanYX(dx, dy);
}

// The bearing as the direction of a line, in [0, π).
long double LineBearing(long double dx, long double dy) {
    long double bearing = Bearing(dx, dy);
    while (bearing < 0) {
        bearing += Pi;
    }
    while (bearing >= Pi) {
        bearing -= Pi;
    }
    return bearing;
}

// Whether the bearings of two segments, taken as lines, lie closer than `ParallelBearings`.
// Worked out in double first: a bearing in double lies within 1e-15 of the extended one (atan2
// within an ulp, the differences rounded to double turning it by less than 2^-53), so the
// double test gives the extended answer unless a bearing lies within 1e-12 of 0 or of ±π, where
// bringing it into [0, π) may go the other way, or the difference within 1e-12 of the limit.
bool LinesNearlyParallel(long double adx, long double ady, long double bdx, long double bdy) {
    constexpr double Margin = 1e-12;
    constexpr double HalfTurn = std::numbers::pi;
    constexpr auto Limit = static_cast<double>(ParallelBearings);
    const double a = std::atan2(static_cast<double>(adx), static_cast<double>(ady));
    const double b = std::atan2(static_cast<double>(bdx), static_cast<double>(bdy));
    const auto clear = [](double bearing) {
        return std::fabs(bearing) > Margin && std::fabs(bearing) < HalfTurn - Margin;
    };
    if (clear(a) && clear(b)) {
        const double difference = std::fabs((a < 0 ? a + HalfTurn : a) - (b < 0 ? b + HalfTurn : b));
        if (std::fabs(difference - Limit) > Margin) {
            return difference < Limit;
        }
    }
    return std::fabs(LineBearing(adx, ady) - LineBearing(bdx, bdy)) < ParallelBearings;
}

bool SameEnd(long double x1, long double y1, long double x2, long double y2) {
    return Round8(x1) == Round8(x2) && Round8(y1) == Round8(y2);
}

bool IsLineOrPolygon(const gobRec& obj) {
    return obj.kind == ObjectLine || obj.kind == ObjectPolygon;
}

// Puts the vertex `end` at the distance `reach` from `inner`, on the line from `inner` through it.
void MoveAlong(gobNodeRec& end, const gobNodeRec& inner, long double reach) {
    const long double bearing =
        Bearing(static_cast<long double>(end.x) - inner.x, static_cast<long double>(end.y) - inner.y);
    end.x = static_cast<long double>(inner.x) + reach * std::sin(bearing);
    end.y = static_cast<long double>(inner.y) + reach * std::cos(bearing);
}

void ExtendLineEnds(gobRec& obj, long double extension) {
    if (obj.first == nullptr || obj.first->next == nullptr) {
        return;
    }
    gobNodeRec& first = *obj.first;
    MoveAlong(first, *first.next, Distance(first.x, first.y, first.next->x, first.next->y) + extension);
    gobNodeRec& last = *obj.last;
    MoveAlong(last, *last.previous, Distance(last.x, last.y, last.previous->x, last.previous->y) + extension);
}

// The band a height (in bands above the lowest) falls in: its whole part, held within -1 and
// one past the last band. Within those the conversion alone rounds towards zero as `trunc` does.
int32_t BandNumber(long double bands, int32_t lastBand) {
    if (bands >= -1 && bands <= lastBand + 1) {
        return static_cast<int32_t>(bands);
    }
    return static_cast<int32_t>(std::clamp<long double>(std::trunc(bands), -1, lastBand + 1));
}

// Positive zero for both zeros, so that equal coordinates give equal keys.
uint64_t CoordinateKey(double value) {
    return std::bit_cast<uint64_t>(value + 0.0);
}

} // namespace

bool Tintersect::AddCrossKey(const PointKey& key) {
    if (2 * (m_crossKeyCount + 1) > m_crossKeys.size()) {
        std::vector<PointKey> old = std::move(m_crossKeys);
        m_crossKeys.assign(old.empty() ? 1024 : 2 * old.size(), FreeSlot);
        m_crossKeyCount = 0;
        for (const PointKey& kept : old) {
            if (!(kept == FreeSlot)) {
                AddCrossKey(kept);
            }
        }
    }
    uint64_t hash = key.x * 0x9E3779B97F4A7C15ULL ^ (key.y + 0x632BE59BD9B4E019ULL + (key.x << 6));
    hash ^= hash >> 31;
    const size_t mask = m_crossKeys.size() - 1;
    for (size_t slot = static_cast<size_t>(hash) & mask;; slot = (slot + 1) & mask) {
        if (m_crossKeys[slot] == key) {
            return false;
        }
        if (m_crossKeys[slot] == FreeSlot) {
            m_crossKeys[slot] = key;
            ++m_crossKeyCount;
            return true;
        }
    }
}

Tintersect::~Tintersect() {
    Clear();
    crossPoints.clear();
}

void Tintersect::Clear() {
    segments.clear();
    segments.shrink_to_fit();
    bands.clear();
    bands.shrink_to_fit();
    m_sweepBoxes = {};
    m_sweepPairs = {};
}

bool Tintersect::RunFailed(const std::string& file, const std::string& step, const std::string& fault) {
    LineToolLog(file, step, fault);
    return false;
}

bool Tintersect::IntersectFile(const std::string& source, const std::string& target) {
    // The run reads its source completely before it replaces the target, so a target that is the
    // source needs no copy of its own.
    return FindIntersections(source, "", target, 100, 0, 100);
}

bool Tintersect::IntersectTwoFiles(const std::string& first, const std::string& second,
                                   const std::string& target) {
    return FindIntersections(first, second, target, 100, 0, 100);
}

bool IntersectFileTouching(const std::string& file) {
    Tintersect engine;
    engine.touchAllowed = true;
    return engine.IntersectFile(file, file);
}

bool Tintersect::TakesPart(const gobRec& obj) const {
    if (!IsLineOrPolygon(obj) || obj.count <= 1) {
        return false;
    }
    return BoxIsEmpty() || BoxesOverlap(obj.xmin, obj.ymin, obj.xmax, obj.ymax, xmin, ymin, xmax, ymax);
}

bool Tintersect::FindIntersections(const std::string& source, const std::string& second,
                                   const std::string& target, int32_t bandCount, int32_t firstBand,
                                   int32_t endBand) {
    // One engine runs one run at a time; a redraw inside a run uses an engine of its own.
    if (m_running) {
        return RunFailed(source, "finding intersections", "the engine is already running");
    }
    m_running = true;
    struct RunningFlag {
        bool& flag;
        ~RunningFlag() { flag = false; }
    } running{m_running};

    Clear();
    crossPoints.clear();
    m_crossKeys.clear();
    m_crossKeyCount = 0;
    m_readOrder.clear();
    m_objects.clear();
    m_firstFileObjects = 0;
    m_looseEnds = false;
    if (!ProgressPoll()) {
        return false;
    }
    ProgressStage("Finding intersections");
    const bool twoFiles = !second.empty();
    if (bandCount < 2) {
        return RunFailed(source, "finding intersections", "fewer than 2 bands");
    }
    TlineToolRun run(WorkTool);
    if (run.Folder().empty()) {
        return RunFailed(source, "finding intersections", "the work folder cannot be made");
    }
    const std::string merged = run.File("merged.dra");
    const std::string closed = run.File("closed.dra");

    try {
        // The working box.
        if (BoxIsEmpty() && !VectorFileExtents(source, xmin, ymin, xmax, ymax)) {
            OsTellUser("load source failed: " + source);
            return RunFailed(source, "loading the source", "the file cannot be opened");
        }
        if (twoFiles) {
            double minX = 0, minY = 0, maxX = 0, maxY = 0;
            if (!DrawingFileExtents(second, minX, minY, maxX, maxY)) {
                return RunFailed(second, "loading the second file", "the file cannot be opened");
            }
            xmin = std::min(xmin, minX);
            ymin = std::min(ymin, minY);
            xmax = std::max(xmax, maxX);
            ymax = std::max(ymax, maxY);
        }
        const double marginX = (xmax - xmin) / 100, marginY = (ymax - ymin) / 100;
        xmin -= marginX;
        xmax += marginX;
        ymin -= marginY;
        ymax += marginY;

        // Bands reach from half a band below the box to half a band above it.
        const double height = (ymax - ymin) / (bandCount - 1);
        ymin -= height / 2;
        bands.resize(static_cast<size_t>(bandCount));
        for (int32_t i = 0; i < bandCount; ++i) {
            bands[i].bottom = ymin + i * height;
            bands[i].top = ymin + (i + 1) * height;
        }

        std::string fault;
        if (!LoadFile(source, 1, height, fault)) {
            OsTellUser("load source failed: " + source);
            return RunFailed(source, "loading the source", fault);
        }
        if (twoFiles && !LoadFile(second, 2, height, fault)) {
            return RunFailed(second, "loading the second file", fault);
        }

        const int32_t from = std::clamp(firstBand, 0, bandCount);
        const int32_t to = std::clamp(endBand, from, bandCount);
        bool aborted = false;
        for (int32_t b = from; b < to; ++b) {
            if (bands[b].members.size() < 2) {
                continue;
            }
            if (!aborted && !ProgressFraction(b - from, to - from)) {
                aborted = true;
            }
            if (!aborted) {
                SearchBand(bands[b], twoFiles);
            }
        }

        draFileRecPtr writer;
        if (!CreateDrawingFile(writer, merged)) {
            return RunFailed(source, "creating the work file", LastDrawingFileError());
        }
        size_t readIndex = 0;
        if (!RebuildFile(source, writer.get(), readIndex, m_firstFileObjects, fault)) {
            CloseDrawingFile(writer);
            OsTellUser("save source failed: " + source);
            return RunFailed(source, "rebuilding the source", fault);
        }
        int32_t secondObjects = 0;
        if (twoFiles && !RebuildFile(second, writer.get(), readIndex, secondObjects, fault)) {
            CloseDrawingFile(writer);
            return RunFailed(second, "rebuilding the second file", fault);
        }
        if (!CloseDrawingFile(writer)) {
            return RunFailed(source, "writing the work file", LastDrawingFileError());
        }
        if (readIndex != m_readOrder.size()) {
            return RunFailed(source, "rebuilding the source", "the file changed while it was read");
        }

        std::string result = merged;
        if (m_looseEnds) {
            if (!CloseLooseEnds(merged, closed, lineExtension)) {
                return RunFailed(source, "closing loose ends", "the loose ends could not be closed");
            }
            result = closed;
        }
        Clear();
        // The junction marking replaces the target itself; when it fails, the output goes there
        // without it.
        if (!MarkLineJunctions(result, target) && !ReplaceFileByCopy(result, target)) {
            return RunFailed(target, "replacing the target", "the target cannot be written");
        }
        return true;
    } catch (const std::exception& error) {
        Clear();
        return RunFailed(source, "finding intersections", error.what());
    }
}

bool Tintersect::LoadFile(const std::string& path, uint8_t source, double bandHeight, std::string& fault) {
    draFileRecPtr reader;
    if (!OpenDrawingFile(reader, path)) {
        fault = LastDrawingFileError();
        return false;
    }
    const long double extension = lineExtension;
    const int32_t lastBand = static_cast<int32_t>(bands.size()) - 1;
    // Every vertex takes at least 13 bytes of the file: room for as many segments at once saves
    // growing the list many times over.
    segments.reserve(segments.size() +
                     static_cast<size_t>(std::min<int64_t>(reader->fileLength / 13, 1 << 23)));
    auto obj = NewObjectRecord();
    fault.clear();
    while (ReadDrawingObject(reader.get(), obj.get())) {
        // Following a link opens the linked drawing, which starts a fresh fault record.
        if (fault.empty()) {
            fault = LastDrawingFileError();
        }
        if (!TakesPart(*obj)) {
            m_readOrder.push_back(-1);
            continue;
        }
        m_readOrder.push_back(static_cast<int32_t>(m_objects.size()));
        ObjectEntry entry;
        entry.start = {Round5(obj->first->x), Round5(obj->first->y)};
        entry.end = {Round5(obj->last->x), Round5(obj->last->y)};
        if (obj->kind == ObjectLine && extension != 0) {
            ExtendLineEnds(*obj, extension);
        }
        tidy.TidyObject(obj.get());
        entry.firstSegment = static_cast<int32_t>(segments.size());
        const auto objectIndex = static_cast<int32_t>(m_objects.size());
        // Each vertex is rounded once, as the end of one segment and the start of the next.
        double startX = 0, startY = 0;
        if (obj->first != nullptr) {
            startX = Round5(obj->first->x);
            startY = Round5(obj->first->y);
        }
        for (const gobNodeRec* v = obj->first.get(); v != nullptr && v->next != nullptr; v = v->next.get()) {
            const gobNodeRec* w = v->next.get();
            Tlinerec segment;
            segment.x1 = startX;
            segment.y1 = startY;
            segment.x2 = Round5(w->x);
            segment.y2 = Round5(w->y);
            startX = segment.x2;
            startY = segment.y2;
            segment.startFlag = v->flag;
            segment.endFlag = w->flag;
            segment.source = source;
            segment.objectIndex = objectIndex;
            const auto index = static_cast<int32_t>(segments.size());
            segments.push_back(std::move(segment));
            // A box of no height has no bands to join.
            if (bandHeight > 0) {
                const Tlinerec& s = segments.back();
                const int32_t lo = BandNumber(
                    (std::min(s.y1, s.y2) - static_cast<long double>(ymin)) / bandHeight, lastBand);
                const int32_t hi = BandNumber(
                    (std::max(s.y1, s.y2) - static_cast<long double>(ymin)) / bandHeight, lastBand);
                for (int32_t b = std::max(lo, 0); b <= std::min(hi, lastBand); ++b) {
                    bands[b].members.push_back(index);
                }
            }
        }
        entry.pointCount = static_cast<int32_t>(segments.size()) - entry.firstSegment + 1;
        m_objects.push_back(entry);
    }
    if (fault.empty()) {
        fault = LastDrawingFileError();
    }
    CloseDrawingFile(reader);
    return fault.empty();
}

bool Tintersect::PairIsTested(const Tlinerec& a, int32_t aIndex, const Tlinerec& b, int32_t bIndex,
                              bool twoFiles) const {
    if ((a.startFlag & NodePenUp) != 0 || (b.startFlag & NodePenUp) != 0) {
        return false; // the jump between two parts
    }
    if (twoFiles && a.source == b.source) {
        return false;
    }
    if (a.objectIndex != b.objectIndex) {
        return true;
    }
    // Neighbours meet at their shared vertex, and so do a ring's closing and first segments.
    if (bIndex - aIndex == 1 || aIndex - bIndex == 1) {
        return false;
    }
    return !(b.x2 == a.x1 && b.y2 == a.y1);
}

void Tintersect::SearchBand(const Tbandrec& band, bool twoFiles) {
    const std::vector<int32_t>& members = band.members;
    // The pairs whose boxes overlap, found by a sweep along x and then taken in the order of a
    // scan over all pairs (position i before j), so that crossings are recorded in that order.
    // The sweep reads the boxes from a list of their own, sorted by their left edges; which of
    // two equal left edges comes first does not change the pairs found.
    std::vector<SweepBox>& boxes = m_sweepBoxes;
    boxes.resize(members.size());
    for (size_t i = 0; i < members.size(); ++i) {
        const Tlinerec& s = segments[members[i]];
        boxes[i] = {std::min(s.x1, s.x2), std::max(s.x1, s.x2), std::min(s.y1, s.y2), std::max(s.y1, s.y2),
                    static_cast<uint32_t>(i)};
    }
    std::sort(boxes.begin(), boxes.end(),
              [](const SweepBox& a, const SweepBox& b) { return a.left < b.left; });
    // Each pair as one number, the lower position in the high half, so that sorting the numbers
    // sorts the pairs.
    std::vector<uint64_t>& pairs = m_sweepPairs;
    pairs.clear();
    for (size_t k = 0; k < boxes.size(); ++k) {
        const SweepBox& a = boxes[k];
        for (size_t l = k + 1; l < boxes.size() && boxes[l].left <= a.right; ++l) {
            const SweepBox& b = boxes[l];
            if (b.bottom <= a.top && b.top >= a.bottom) {
                const uint64_t low = std::min(a.position, b.position),
                               high = std::max(a.position, b.position);
                pairs.push_back(low << 32 | high);
            }
        }
    }
    std::sort(pairs.begin(), pairs.end());
    for (const uint64_t pair : pairs) {
        const int32_t aIndex = members[pair >> 32], bIndex = members[pair & 0xFFFFFFFFU];
        Tlinerec& a = segments[aIndex];
        Tlinerec& b = segments[bIndex];
        if (!PairIsTested(a, aIndex, b, bIndex, twoFiles)) {
            continue;
        }
        double x = 0, y = 0;
        if (SegmentCrossing(x, y, a.x1, a.y1, a.x2, a.y2, b.x1, b.y1, b.x2, b.y2)) {
            RecordCrossing(a, x, y);
            RecordCrossing(b, x, y);
        }
    }
}

void Tintersect::RecordCrossing(Tlinerec& segment, double x, double y) {
    x = Round5(x);
    y = Round5(y);
    if (AddCrossKey({CoordinateKey(x), CoordinateKey(y)})) {
        crossPoints.push_back({x, y});
    }
    const auto distance = static_cast<double>(Distance(segment.x1, segment.y1, x, y));
    const auto place = std::lower_bound(segment.crossings.begin(), segment.crossings.end(), distance,
                                        [](const TcrossingRec& a, double d) { return a.distance < d; });
    segment.crossings.insert(place, {distance, x, y});
}

bool Tintersect::SegmentCrossing(double& x, double& y, long double ax1, long double ay1, long double ax2,
                                 long double ay2, long double bx1, long double by1, long double bx2,
                                 long double by2) {
    for (const long double value : {ax1, ay1, ax2, ay2, bx1, by1, bx2, by2}) {
        if (!std::isfinite(value)) {
            OsTellUser(IntersectFailed);
            return false;
        }
    }
    if (!BoxesOverlapInclusive(std::min(ax1, ax2), std::min(ay1, ay2), std::max(ax1, ax2), std::max(ay1, ay2),
                               std::min(bx1, bx2), std::min(by1, by2), std::max(bx1, bx2),
                               std::max(by1, by2))) {
        return false;
    }
    if (!touchAllowed && (SameEnd(ax1, ay1, bx1, by1) || SameEnd(ax1, ay1, bx2, by2) ||
                          SameEnd(ax2, ay2, bx1, by1) || SameEnd(ax2, ay2, bx2, by2))) {
        return false;
    }
    // A horizontal and a vertical segment whose boxes meet cross where their lines do.
    if (ay1 == ay2 && bx1 == bx2) {
        x = static_cast<double>(bx1);
        y = static_cast<double>(ay1);
        return true;
    }
    if (by1 == by2 && ax1 == ax2) {
        x = static_cast<double>(ax1);
        y = static_cast<double>(by1);
        return true;
    }
    if (ay1 == ay2 && ax1 > ax2) {
        std::swap(ax1, ax2);
    }
    if (by1 == by2 && bx1 > bx2) {
        std::swap(bx1, bx2);
    }
    if (LinesNearlyParallel(ax2 - ax1, ay2 - ay1, bx2 - bx1, by2 - by1)) {
        return false;
    }
    long double crossX = 0, crossY = 0;
    if (Round8(ax2) == Round8(ax1)) {
        crossX = ax1;
        crossY =
            std::fabs(bx2 - bx1) < NearlyVertical ? by1 : (crossX - bx1) * ((by2 - by1) / (bx2 - bx1)) + by1;
    } else if (Round8(bx2 - bx1) == 0) {
        crossX = bx1;
        crossY =
            std::fabs(ax2 - ax1) < NearlyVertical ? ay1 : (crossX - ax1) * ((ay2 - ay1) / (ax2 - ax1)) + ay1;
    } else {
        const long double slopeA = (ay2 - ay1) / (ax2 - ax1);
        const long double slopeB = (by2 - by1) / (bx2 - bx1);
        crossX = (ay1 - by1 - slopeA * ax1 + slopeB * bx1) / (slopeB - slopeA);
        crossY = (crossX - ax1) * slopeA + ay1;
    }
    double pointX = static_cast<double>(crossX);
    double pointY = static_cast<double>(crossY);
    if (!std::isfinite(pointX) || !std::isfinite(pointY)) {
        OsTellUser(IntersectFailed);
        return false;
    }
    pointX = Round8(pointX);
    pointY = Round8(pointY);
    long double aMinX = ax1, aMaxX = ax2, aMinY = ay1, aMaxY = ay2;
    long double bMinX = bx1, bMaxX = bx2, bMinY = by1, bMaxY = by2;
    OrderPair(aMinX, aMaxX);
    OrderPair(aMinY, aMaxY);
    OrderPair(bMinX, bMaxX);
    OrderPair(bMinY, bMaxY);
    const long double slack =
        std::max({std::fabs(aMinX) / 100000000.0L, std::fabs(aMinY) / 100000000.0L, SmallestSlack});
    const auto within = [slack](long double value, long double low, long double high) {
        return value >= low - slack && value <= high + slack;
    };
    if (within(pointX, aMinX, aMaxX) && within(pointX, bMinX, bMaxX) && within(pointY, aMinY, aMaxY) &&
        within(pointY, bMinY, bMaxY)) {
        x = pointX;
        y = pointY;
        return true;
    }
    return false;
}

bool Tintersect::RebuildFile(const std::string& path, draFileRec* writer, size_t& readIndex, int32_t& written,
                             std::string& fault) {
    draFileRecPtr reader;
    written = 0;
    if (!OpenDrawingFile(reader, path)) {
        fault = LastDrawingFileError();
        return false;
    }
    auto obj = NewObjectRecord();
    fault.clear();
    while (ReadDrawingObject(reader.get(), obj.get())) {
        if (fault.empty()) {
            fault = LastDrawingFileError();
        }
        if (readIndex >= m_readOrder.size()) {
            fault = FileNameOf(path) + ": the file changed while it was read";
            break;
        }
        const int32_t entry = m_readOrder[readIndex++];
        if (entry >= 0) {
            RebuildObject(*obj, m_objects[entry]);
        }
        // The writer refuses objects it cannot store (a polygon of fewer than 4 vertices) without
        // noting a fault; only a fault means the work file is not whole.
        const bool stored = WriteDrawingObject(writer, obj.get());
        if (!stored && fault.empty()) {
            fault = LastDrawingFileError();
        }
        if (!fault.empty()) {
            break;
        }
        if (stored) {
            ++written;
        }
    }
    if (fault.empty()) {
        fault = LastDrawingFileError();
    }
    CloseDrawingFile(reader);
    return fault.empty();
}

void Tintersect::RebuildObject(gobRec& obj, const ObjectEntry& entry) {
    // The object's own flag bits stay; only the several-parts bit follows the new vertices.
    const uint8_t objectFlags = obj.flags;
    // The old vertices serve again as the new ones.
    TspareVertices spare(&obj);
    ClearObjectNodes(&obj);
    TvertexListBuilder vertices(obj, &spare);
    const uint8_t crossingFlag = static_cast<uint8_t>(NodeKeep + insertFlag);
    const int32_t last = entry.firstSegment + entry.pointCount - 2;
    bool penUp = false;
    for (int32_t index = entry.firstSegment; index <= last; ++index) {
        const Tlinerec& s = segments[index];
        vertices.Add(s.startFlag, s.x1, s.y1);
        if (index > entry.firstSegment && (segments[index - 1].endFlag & NodeKeep) != 0) {
            obj.last->flag |= NodeKeep;
        }
        penUp = penUp || (s.startFlag & NodePenUp) != 0;
        // The crossings follow the segment by their distance from its start. Each vertex is the
        // recorded crossing itself, not the point at its distance along this segment: the
        // crossing lies up to half a rounding step off either segment, and only the point itself
        // gives both lines through it one shared vertex.
        for (size_t k = 0; k < s.crossings.size(); ++k) {
            const TcrossingRec& crossing = s.crossings[k];
            if (crossing.distance <= 0) {
                obj.last->flag = crossingFlag;
                continue;
            }
            // Only a repeat of the last vertex is refused, unless memory ran out.
            if (!vertices.Add(crossingFlag, crossing.x, crossing.y) &&
                (obj.last == nullptr || RealsDiffer(obj.last->x, crossing.x) ||
                 RealsDiffer(obj.last->y, crossing.y))) {
                ShowFourNumbers(index, static_cast<double>(k), 0, 123);
            }
        }
        if (index == last) {
            vertices.Add(s.endFlag, s.x2, s.y2);
        }
    }
    obj.flags = penUp ? static_cast<uint8_t>(objectFlags | ObjectSeveralParts)
                      : static_cast<uint8_t>(objectFlags & ~ObjectSeveralParts);
    if (obj.kind == ObjectLine && lineExtension > 0) {
        TrimLineEnds(obj, entry);
    }
}

void Tintersect::TrimLineEnds(gobRec& obj, const ObjectEntry& entry) {
    const long double extension = lineExtension;
    // A line keeps at least two vertices: one that lies wholly within the reach of a crossing
    // would otherwise vanish from the file. An end that is not cut back returns to exactly where
    // it was: moved back by the extension, it would miss its place by the rounding of the
    // extended point.
    auto trim = [&](gobNodeRec* end, gobNodeRec* inner, const TxyRec& before) {
        const long double length = Distance(end->x, end->y, inner->x, inner->y);
        if ((inner->flag & NodeKeep) != 0 && length <= 2 * extension && obj.count > 2) {
            DeleteObjectNode(&obj, end);
            return;
        }
        end->x = before.x;
        end->y = before.y;
        if (looseEndMode > 0) {
            end->flag |= NodeLooseEnd;
            m_looseEnds = true;
        }
    };
    if (obj.first == nullptr || obj.first->next == nullptr) {
        return;
    }
    trim(obj.first.get(), obj.first->next.get(), entry.start);
    if (obj.last != nullptr && obj.last->previous != nullptr) {
        trim(obj.last, obj.last->previous, entry.end);
    }
    // The extended ends widened the extents.
    RecalcObjectExtents(&obj);
}
