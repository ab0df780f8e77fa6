// SPDX-License-Identifier: GPL-3.0-or-later
#include "surface/nsInterpolate.h"

#include "vector/bPoly.h"
#include "vector/btypes.h"
#include "vector/nHit.h"
#include "vector/nVector.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Estimates the height at a position from scattered points as a mean weighted by distance.
// AddPoint gathers the points with their extent and mean; HeightAt answers an exact hit at once,
// asks BoundaryTest whether the position is to be interpolated, then picks points by mode: all,
// those in range, the nearest few or the nearest in each sector. Each picked point goes through
// Weigh, which either settles the height or adds to two running sums. These sums, the neighbour
// list and the mean are shared working state, so two calls on one object must not overlap.
constexpr double kNoBoundary = 9.9e32;

double PointDistance(double x1, double y1, double x2, double y2) {
    return std::hypot(x2 - x1, y2 - y1);
}

} // namespace

TsInterpolate::TsInterpolate() {
    m_formula.DeclaredOnly = true;
    m_formula.AllowedResults = {EquateResultNumber};
    SetMode(0);
}

TsInterpolate::~TsInterpolate() = default;

// The variables are declared afresh because RANGE exists in mode 1 only. Index -1 in the other
// modes tells FormulaWeight to leave it out.
void TsInterpolate::SetMode(int32_t mode) {
    m_mode = mode;
    m_formula.Clear();
    m_distanceVariable = m_formula.AddVariable("DISTANCE", EquateTypeReal);
    m_rangeVariable = mode == 1 ? m_formula.AddVariable("RANGE", EquateTypeReal) : -1;
    m_meanVariable = m_formula.AddVariable("DEFAULT_HT", EquateTypeReal);
}

int32_t TsInterpolate::AddPoint(double x, double y, double z) {
    // The first point sets the extent outright, which is why Clear can leave the old limits in
    // place.
    if (m_points.empty()) {
        m_xMin = m_xMax = x;
        m_yMin = m_yMax = y;
    } else {
        m_xMin = std::min(m_xMin, x);
        m_xMax = std::max(m_xMax, x);
        m_yMin = std::min(m_yMin, y);
        m_yMax = std::max(m_yMax, y);
    }
    // One coordinate that is not finite turns this off until Clear, and NearestByDistance then
    // sorts all the points instead of using the buckets.
    m_allFinite = m_allFinite && std::isfinite(x) && std::isfinite(y);
    m_points.push_back({x, y, z, 1});
    m_totalHeight += z;
    m_meanHeight = m_totalHeight / static_cast<double>(m_points.size());
    m_span = std::max(m_xMax - m_xMin, m_yMax - m_yMin);
    return static_cast<int32_t>(m_points.size() - 1);
}

// Compares coordinates exactly, with no tolerance, and answers the first of several points at one
// place; -1 when there is none.
int32_t TsInterpolate::FindPoint(double x, double y) const {
    for (size_t i = 0; i < m_points.size(); ++i)
        if (m_points[i].x == x && m_points[i].y == y)
            return static_cast<int32_t>(i);
    return -1;
}

void TsInterpolate::Clear() {
    m_points.clear();
    m_allFinite = true;
    // Marks the buckets as out of date. Otherwise a new set with as many points as the old one
    // would be searched with the old buckets.
    m_bucketedCount = 0;
    m_neighbours.clear();
    m_totalHeight = 0;
    m_meanHeight = 0;
}

bool TsInterpolate::SetBoundary(const std::string& fileName) {
    // The old boundary goes first, so a file that cannot be opened leaves none in force.
    m_boundary.reset();
    m_boundaryFileName = fileName;
    auto file = Tvector::CreateOpen(fileName);
    if (!file || !file->open)
        return false;
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    file->GetExtents(minX, minY, maxX, maxY);
    // The region is widened to take in the new boundary, not replaced by its extent.
    m_regionXMin = std::min(m_regionXMin, minX);
    m_regionYMin = std::min(m_regionYMin, minY);
    m_regionXMax = std::max(m_regionXMax, maxX);
    m_regionYMax = std::max(m_regionYMax, maxY);
    m_boundary = std::move(file);
    return true;
}

void TsInterpolate::SortByDistance(double x, double y) {
    m_neighbours.resize(m_points.size());
    for (size_t i = 0; i < m_points.size(); ++i)
        m_neighbours[i] = {PointDistance(x, y, m_points[i].x, m_points[i].y), static_cast<int32_t>(i)};
    // Inserting each point before the first entry at least as far puts the later of two equally
    // distant points first: the same order as sorting by distance, then by index downwards.
    std::sort(m_neighbours.begin(), m_neighbours.end(), [](const TneighbourRec& a, const TneighbourRec& b) {
        return a.distance < b.distance || (a.distance == b.distance && a.index > b.index);
    });
}

// Files the point indexes by grid cell in one flat array: cell c owns the entries from
// m_bucketStart[c] up to, but not including, m_bucketStart[c + 1].
void TsInterpolate::BuildBuckets() {
    const size_t count = m_points.size();
    m_bucketedCount = count;
    const double width = m_xMax - m_xMin, height = m_yMax - m_yMin;
    // About two points to a cell, the cells square.
    const double area = std::max(width, 1e-300) * std::max(height, 1e-300);
    // For 400 points over 100 by 50 this gives the root of 2 * 5000 / 400, so cells of 5, in 21
    // columns and 11 rows.
    m_bucketSize = std::sqrt(2 * area / static_cast<double>(std::max<size_t>(count, 1)));
    // When all points share one place the area underflows to 0 and so does the size; 1 is used
    // then, giving a single cell.
    if (!(m_bucketSize > 0) || !std::isfinite(m_bucketSize))
        m_bucketSize = std::max(std::max(width, height), 1.0);
    const double limit = 4096;
    m_bucketColumns = static_cast<int32_t>(std::clamp(std::floor(width / m_bucketSize) + 1, 1.0, limit));
    m_bucketRows = static_cast<int32_t>(std::clamp(std::floor(height / m_bucketSize) + 1, 1.0, limit));
    // Where the limit cut the number of cells, the cells grow until they span the extent again. A
    // level line of points 1000 long gets 4096 columns of about 0.244.
    m_bucketSize = std::max({m_bucketSize, width / m_bucketColumns, height / m_bucketRows});
    const auto cellOf = [&](const TspotPoint& point) {
        const auto column = static_cast<int32_t>(
            std::clamp(std::floor((point.x - m_xMin) / m_bucketSize), 0.0, m_bucketColumns - 1.0));
        const auto row = static_cast<int32_t>(
            std::clamp(std::floor((point.y - m_yMin) / m_bucketSize), 0.0, m_bucketRows - 1.0));
        return static_cast<size_t>(row) * static_cast<size_t>(m_bucketColumns) + static_cast<size_t>(column);
    };
    const size_t cells = static_cast<size_t>(m_bucketColumns) * static_cast<size_t>(m_bucketRows);
    // Counts go one slot ahead of their cell so that the running sum turns them into starts:
    // counts 2, 0, 3 become 0, 2, 2, 5.
    m_bucketStart.assign(cells + 1, 0);
    for (const TspotPoint& point : m_points)
        ++m_bucketStart[cellOf(point) + 1];
    for (size_t cell = 0; cell < cells; ++cell)
        m_bucketStart[cell + 1] += m_bucketStart[cell];
    m_bucketPoints.resize(count);
    // A copy of the starts serves as write positions, since the starts themselves must stay intact
    // for the searches.
    std::vector<int32_t> next(m_bucketStart.begin(), m_bucketStart.end() - 1);
    for (size_t i = 0; i < count; ++i)
        m_bucketPoints[static_cast<size_t>(next[cellOf(m_points[i])]++)] = static_cast<int32_t>(i);
}

// Searches the buckets in growing square rings around the query until no unseen point can be among
// the nearest. The list comes out sorted and may be longer than asked: it keeps points tied with
// the last one, and holds every point when all are sorted.
void TsInterpolate::NearestByDistance(double x, double y, size_t count) {
    const auto order = [](const TneighbourRec& a, const TneighbourRec& b) {
        return a.distance < b.distance || (a.distance == b.distance && a.index > b.index);
    };
    // Points (or a query) whose coordinates are not finite have no place in the grid: sort them all.
    if (count >= m_points.size() || !m_allFinite || !std::isfinite(x) || !std::isfinite(y) ||
        !std::isfinite(m_xMax - m_xMin) || !std::isfinite(m_yMax - m_yMin)) {
        SortByDistance(x, y);
        return;
    }
    // Comparing counts is enough, as AddPoint only appends and Clear resets the bucketed count.
    if (m_bucketedCount != m_points.size())
        BuildBuckets();
    const double gx = (x - m_xMin) / m_bucketSize, gy = (y - m_yMin) / m_bucketSize;
    // A query outside the extent starts from the nearest edge cell.
    const auto column = static_cast<int32_t>(std::clamp(std::floor(gx), 0.0, m_bucketColumns - 1.0));
    const auto row = static_cast<int32_t>(std::clamp(std::floor(gy), 0.0, m_bucketRows - 1.0));
    m_neighbours.clear();
    std::vector<double> distances;
    // From any starting cell this many rings cover the whole grid, so the last ring can be
    // accepted without a distance test.
    const int32_t rings = std::max(m_bucketColumns, m_bucketRows);
    for (int32_t ring = 0; ring <= rings; ++ring) {
        const int32_t c0 = column - ring, c1 = column + ring, r0 = row - ring, r1 = row + ring;
        const auto visit = [&](int32_t c, int32_t r) {
            if (c < 0 || c >= m_bucketColumns || r < 0 || r >= m_bucketRows)
                return;
            const size_t cell = static_cast<size_t>(r) * static_cast<size_t>(m_bucketColumns) + static_cast<size_t>(c);
            for (int32_t k = m_bucketStart[cell]; k < m_bucketStart[cell + 1]; ++k) {
                const int32_t index = m_bucketPoints[static_cast<size_t>(k)];
                const TspotPoint& point = m_points[static_cast<size_t>(index)];
                m_neighbours.push_back({PointDistance(x, y, point.x, point.y), index});
            }
        };
        // The cells of the ring's outline only; the inner ones were visited before.
        for (int32_t c = std::max(c0, 0); c <= std::min(c1, m_bucketColumns - 1); ++c) {
            // Ring 0 is a single cell, where r0 and r1 are equal; the check that follows keeps its
            // points from being listed twice.
            visit(c, r0);
            if (r1 != r0)
                visit(c, r1);
        }
        for (int32_t r = std::max(r0 + 1, 0); r <= std::min(r1 - 1, m_bucketRows - 1); ++r) {
            visit(c0, r);
            if (c1 != c0)
                visit(c1, r);
        }
        if (m_neighbours.size() < count)
            continue;
        // Every point nearer than the searched block's nearest open side has been seen; a side on
        // the grid's edge hides no points.
        double reach = 1e308;
        // The cell of a point near a cell side may be rounded to either side of it.
        const double slack = 1e-9 * m_bucketSize;
        // With cells of 5 from 0 and x = 12, ring 1 covers 5 to 20. The open left side is 7 away
        // and the right one 8, so points nearer than 7 cannot have been missed.
        if (c0 > 0)
            reach = std::min(reach, x - (m_xMin + c0 * m_bucketSize));
        if (c1 < m_bucketColumns - 1)
            reach = std::min(reach, m_xMin + (c1 + 1) * m_bucketSize - x);
        if (r0 > 0)
            reach = std::min(reach, y - (m_yMin + r0 * m_bucketSize));
        if (r1 < m_bucketRows - 1)
            reach = std::min(reach, m_yMin + (r1 + 1) * m_bucketSize - y);
        distances.resize(m_neighbours.size());
        for (size_t i = 0; i < m_neighbours.size(); ++i)
            distances[i] = m_neighbours[i].distance;
        // Finds the distance of the last wanted point without a full sort. It works on a copy, as
        // reordering bare distances in place would part them from their indexes.
        std::nth_element(distances.begin(), distances.begin() + static_cast<std::ptrdiff_t>(count - 1), distances.end());
        const double last = distances[count - 1];
        // The comparison is strict so that a point just past an open side, tied with the last one,
        // is not overlooked.
        if (last < reach - slack || ring == rings) {
            std::erase_if(m_neighbours, [&](const TneighbourRec& entry) { return entry.distance > last; });
            std::sort(m_neighbours.begin(), m_neighbours.end(), order);
            return;
        }
    }
    SortByDistance(x, y);
}

// Leaves the nearest point of each sector in the neighbour list, with index -1 for an empty
// sector. If a point lies closer than the minimum distance, its index is returned at once and the
// list is unfinished; otherwise the answer is -1.
int32_t TsInterpolate::NearestPerSector(int32_t sectors, double x, double y) {
    const double twoPi = 2 * std::numbers::pi;
    sectors = std::max(sectors, 1);
    m_neighbours.assign(static_cast<size_t>(sectors), TneighbourRec{0, -1});
    const double sectorWidth = twoPi / sectors;
    for (size_t i = 0; i < m_points.size(); ++i) {
        const TspotPoint& point = m_points[i];
        const double distance = PointDistance(x, y, point.x, point.y);
        if (distance < minimumDistance)
            return static_cast<int32_t>(i);
        // atan2 answers from -pi to pi, so negative angles are moved up a full turn. With 8
        // sectors of 45 degrees, -60 becomes 300 and falls in sector 6.
        double direction = std::atan2(point.y - y, point.x - x);
        if (direction < 0)
            direction += twoPi;
        auto sector = static_cast<int32_t>(direction / sectorWidth);
        // A tiny negative angle can round to a full turn, which would index one past the last
        // sector; it belongs to sector 0.
        if (sector >= sectors || sector < 0)
            sector = 0;
        TneighbourRec& entry = m_neighbours[static_cast<size_t>(sector)];
        if (entry.index < 0 || distance < entry.distance)
            entry = {distance, static_cast<int32_t>(i)};
    }
    return -1;
}

// True means the height is to be interpolated; the distance to the boundary is left in
// m_boundaryDistance. Mode 0 accepts every position and measures to the nearest line or polygon.
// Mode 1 accepts positions inside a polygon and measures to the first that contains them.
// Otherwise positions outside all polygons are accepted, with the distance to the nearest.
bool TsInterpolate::BoundaryTest(double x, double y) {
    m_boundaryDistance = kNoBoundary;
    if (!m_boundary)
        return true;
    // Objects are read in sequence and the last call may have stopped anywhere, so each test
    // starts from the beginning.
    m_boundary->Rewind();
    gobRecPtr object = NewObjectRecord();
    bool inside = false;
    while (m_boundary->ReadObject(object.get())) {
        const bool isPolygon = object->kind == ObjectPolygon;
        if (boundaryMode == 0) {
            if (isPolygon || object->kind == ObjectLine)
                m_boundaryDistance = std::min(m_boundaryDistance, DistanceToObject(object.get(), x, y));
            continue;
        }
        if (!isPolygon)
            continue;
        if (boundaryMode == 1) {
            if (PointInObject(object.get(), x, y)) {
                m_boundaryDistance = DistanceToObject(object.get(), x, y);
                return true;
            }
        } else if (PointInObject(object.get(), x, y)) {
            inside = true;
        } else {
            m_boundaryDistance = std::min(m_boundaryDistance, DistanceToObject(object.get(), x, y));
        }
    }
    if (boundaryMode == 0)
        return true;
    if (boundaryMode == 1)
        return false;
    return !inside;
}

// An invalid formula, one that fails to evaluate and a result that is not finite all give weight
// 0, so the point drops out of the mean. DEFAULT_HT is the mean in force at the time, which in
// modes 2 and 3 is that of the chosen points.
double TsInterpolate::FormulaWeight(double distance) {
    m_formula.SetVariableByIndex(m_distanceVariable, distance);
    if (m_rangeVariable >= 0)
        m_formula.SetVariableByIndex(m_rangeVariable, range);
    m_formula.SetVariableByIndex(m_meanVariable, m_meanHeight);
    if (!m_formula.Valid)
        return 0;
    try {
        const double weight = m_formula.Evaluate().AsReal();
        return std::isfinite(weight) ? weight : 0;
    } catch (const EEquateError&) {
        return 0;
    }
}

double TsInterpolate::Weight(double distance, int32_t type) {
    switch (type) {
    case 0:
        return 1 / distance;
    case 1: {
        const double squared = distance < 0.0001 ? 0 : distance * distance;
        return squared == 0 ? 0 : 1 / squared;
    }
    case 9:
        return FormulaWeight(distance);
    default: {
        // Types 2 to 8 stand for powers 3 to 9: type 2 at distance 2 gives 1/8.
        const int32_t power = std::clamp(type, 2, 8) + 1;
        return 1 / std::exp2(power * std::log2(distance));
    }
    }
}

bool TsInterpolate::Weigh(double distance, double z, double& result) {
    // A distance of 0 can only pass the minimum distance when that is negative; type 1 takes
    // distances below 0.0001 as 0, and so as the point itself.
    if (distance <= minimumDistance || distance <= 0 || (weightType == 1 && distance < 0.0001)) {
        result = z;
        return true;
    }
    const double weight = Weight(distance, weightType);
    // Sums deviations from the mean, which HeightAt adds back. With mean 15, height 10 at distance
    // 1 and 20 at distance 2, type 0 gives (-5 + 2.5) / 1.5, so 13.33. The mean must not change
    // between the first call and the final division.
    m_weightedSum += weight * (z - m_meanHeight);
    m_weightSum += weight;
    return false;
}

double TsInterpolate::HeightAt(double x, double y, double emptyHeight) {
    // Modes 2 and 3 put the mean of their chosen points in the member while they work; it is put
    // back before returning, or later calls would start from a local mean.
    const double keptMean = m_meanHeight;
    const int32_t exact = FindPoint(x, y);
    // An exact hit wins over everything else, even where the boundary would exclude the position.
    if (exact >= 0)
        return m_points[static_cast<size_t>(exact)].z;
    if (m_points.empty() && !m_boundary)
        return emptyHeight;

    // This stays the answer when the position is excluded or lies on the boundary within the
    // minimum distance.
    double result = boundaryHeight;
    m_weightedSum = 0;
    m_weightSum = 0;
    bool stopped = false;
    if (BoundaryTest(x, y) && m_boundaryDistance > minimumDistance) {
        switch (m_mode) {
        case 0:
            // Here and in the other modes, `stopped` means that the result already holds a point's
            // own height, so the averaging below is skipped.
            for (const TspotPoint& point : m_points)
                if ((stopped = Weigh(PointDistance(x, y, point.x, point.y), point.z, result)))
                    break;
            break;
        case 1:
            for (const TspotPoint& point : m_points) {
                const double distance = PointDistance(x, y, point.x, point.y);
                // A point exactly at the range is left out. If none is near enough the weights add
                // up to 0 and the mean of all points is the answer.
                if (distance < range && (stopped = Weigh(distance, point.z, result)))
                    break;
            }
            break;
        case 2: {
            if (m_points.empty())
                break;
            NearestByDistance(x, y, static_cast<size_t>(std::clamp<int32_t>(nearestCount, 1, static_cast<int32_t>(m_points.size()))));
            // The list is sorted, so checking its first entry is enough to find a point closer
            // than the minimum distance.
            if (m_neighbours[0].distance < minimumDistance) {
                result = m_points[static_cast<size_t>(m_neighbours[0].index)].z;
                stopped = true;
                break;
            }
            if (nearestCount > static_cast<int32_t>(m_points.size()))
                nearestCount = static_cast<int32_t>(m_points.size());
            const auto count = static_cast<size_t>(std::max(nearestCount, 1));
            double sum = 0;
            for (size_t i = 0; i < count; ++i)
                sum += m_points[static_cast<size_t>(m_neighbours[i].index)].z;
            m_meanHeight = sum / static_cast<double>(count);
            const double lastDistance = m_neighbours[count - 1].distance;
            for (size_t i = 0; i < m_neighbours.size(); ++i) {
                // Points beyond the count still take part while they tie with the last one. For a
                // count of 3 and distances 1, 2, 4, 4, 5 the second 4 is weighed and the 5 is not.
                if (i >= count && m_neighbours[i].distance != lastDistance)
                    break;
                const TneighbourRec& entry = m_neighbours[i];
                if ((stopped = Weigh(entry.distance, m_points[static_cast<size_t>(entry.index)].z, result)))
                    break;
            }
            break;
        }
        case 3: {
            const int32_t near = NearestPerSector(sectorCount, x, y);
            if (near >= 0) {
                result = m_points[static_cast<size_t>(near)].z;
                stopped = true;
                break;
            }
            double sum = 0;
            int filled = 0;
            for (const TneighbourRec& entry : m_neighbours)
                if (entry.index >= 0) {
                    sum += m_points[static_cast<size_t>(entry.index)].z;
                    ++filled;
                }
            // With every sector empty the overall mean stays in place, and no division by 0
            // occurs.
            if (filled > 0)
                m_meanHeight = sum / filled;
            for (const TneighbourRec& entry : m_neighbours)
                if (entry.index >= 0 &&
                    (stopped = Weigh(entry.distance, m_points[static_cast<size_t>(entry.index)].z, result)))
                    break;
            break;
        }
        default:
            break;
        }
        if (!stopped) {
            if (m_boundary) {
                // The boundary joins in as one more point at its own height. Weigh reads the type
                // from the member, so it is changed for this one call and restored: in modes 1 and
                // 2, type 0 becomes 1 and the boundary weighs 1 / distance squared.
                const int32_t kept = weightType;
                if (boundaryMode == 1 || boundaryMode == 2)
                    weightType = kept == 9 ? 9 : kept + 1;
                stopped = Weigh(m_boundaryDistance, boundaryHeight, result);
                weightType = kept;
            }
            // A weight sum of 0 means that nothing counted, so the mean stands alone instead of a
            // division by 0.
            if (!stopped)
                result = m_weightSum == 0 ? m_meanHeight : m_meanHeight + m_weightedSum / m_weightSum;
        }
    }
    m_meanHeight = keptMean;
    return result;
}
