// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/nEquate.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Tvector;

// Scattered spot heights and the height at any point by inverse-distance weighting.
//
// Points are kept in the order added; a point's index is its position. The neighbours of a query
// are every point (mode 0), the points strictly nearer than `range` (mode 1), the nearest N
// (mode 2; points as far as the N-th are taken too) or the nearest point in each of several
// equal sectors round the query point (mode 3). A point no further than `minimumDistance` from the
// query answers with its own height.
//
// Weights for a distance d by `weightType`: 0 1/d, 1 1/d², 2 to 7 1/d^(type + 1), 9 the value of
// `Formula()` with DISTANCE = d, RANGE = `range` (mode 1 only) and DEFAULT_HT = the current mean
// height. Type 8 continues the powers (1/d⁹); it serves as the boundary term of type 7. Type 9 keeps
// the formula for its boundary term. A formula that fails to evaluate weighs 0.
//
// An optional boundary (the lines and polygons of an older vector file) holds heights at
// `boundaryHeight` outside the area it marks (modes 1 and 2) or pulls heights towards it near its
// lines (mode 0); see `BoundaryTest`.
//
// A distance below 0.0001 with weight type 1 counts as a coincident point (its height is the
// answer) rather than giving an infinite weight. With no points the answer is the boundary height
// when a boundary is set and the caller's `emptyHeight` otherwise.
struct TspotPoint {
    double x = 0;
    double y = 0;
    double z = 0;
    uint8_t inUse = 0;
};

struct TneighbourRec {
    double distance = 0;
    int32_t index = -1; // -1: an empty sector
};

class TsInterpolate {
public:
    TsInterpolate();
    ~TsInterpolate();
    TsInterpolate(const TsInterpolate&) = delete;
    TsInterpolate& operator=(const TsInterpolate&) = delete;

    // Neighbour mode 0 to 3 (above); redefines the formula's variables, so parse the formula after.
    void SetMode(int32_t mode);
    int32_t Mode() const { return m_mode; }
    // Appends the point and widens the extent; answers its index.
    int32_t AddPoint(double x, double y, double z);
    // The first point at exactly (x, y), or -1.
    int32_t FindPoint(double x, double y) const;
    void Clear();
    // Opens the older vector file as the boundary and widens the region extent by its extent;
    // false (and no boundary) when it does not open.
    bool SetBoundary(const std::string& fileName);
    bool HasBoundary() const { return m_boundary != nullptr; }

    double HeightAt(double x, double y, double emptyHeight = 0);
    // Every point with its distance into `Neighbours()`, ascending; among equal distances the
    // later point comes first.
    void SortByDistance(double x, double y);
    // The head of `SortByDistance`'s order that a mode 2 query reads: at least the nearest
    // `count` points (all when there are fewer) and every further one as far as the last of
    // them, in the same order, found through a bucket grid over the points instead of sorting
    // them all. A mode 2 query leaves this in `Neighbours()`.
    void NearestByDistance(double x, double y, size_t count);
    // One entry per sector into `Neighbours()`; a point closer than the minimum distance ends the
    // search and its index is the answer; -1 otherwise.
    int32_t NearestPerSector(int32_t sectors, double x, double y);
    // Sets `BoundaryDistance()`; true with no boundary. Mode 0: distance to the nearest line or
    // polygon, true. Mode 1: true inside a polygon (the first in file order gives the distance to
    // its outline), false outside all. Mode 2: false inside any polygon, else the distance to the
    // nearest outline and true.
    bool BoundaryTest(double x, double y);

    // The weight of a distance for a weight type (above).
    double Weight(double distance, int32_t type);

    const std::vector<TspotPoint>& Points() const { return m_points; }
    const std::vector<TneighbourRec>& Neighbours() const { return m_neighbours; }
    TEquate& Formula() { return m_formula; }
    double MeanHeight() const { return m_meanHeight; }
    double TotalHeight() const { return m_totalHeight; }
    double BoundaryDistance() const { return m_boundaryDistance; }
    const std::string& BoundaryFileName() const { return m_boundaryFileName; }
    double XMin() const { return m_xMin; }
    double YMin() const { return m_yMin; }
    double XMax() const { return m_xMax; }
    double YMax() const { return m_yMax; }
    // The larger of the points' width and height.
    double Span() const { return m_span; }
    double RegionXMin() const { return m_regionXMin; }
    double RegionYMin() const { return m_regionYMin; }
    double RegionXMax() const { return m_regionXMax; }
    double RegionYMax() const { return m_regionYMax; }

    int32_t weightType = 3;
    int32_t nearestCount = 6; // N; lowered to the point count by a mode 2 query over fewer points
    int32_t sectorCount = 6;
    int32_t boundaryMode = 1;
    double boundaryHeight = 0;
    double minimumDistance = 0;
    double range = 0;

private:
    // Weighs one neighbour; true when it ends the query (a coincident point), its height in result.
    bool Weigh(double distance, double z, double& result);
    double FormulaWeight(double distance);

    double m_totalHeight = 0;
    double m_meanHeight = 0;
    int32_t m_mode = 0;
    std::vector<TneighbourRec> m_neighbours;
    double m_boundaryDistance = 9.9e32;
    std::string m_boundaryFileName;
    double m_xMin = 0, m_yMin = 0, m_xMax = 0, m_yMax = 0;
    double m_span = 0;
    TEquate m_formula;
    std::vector<TspotPoint> m_points;
    std::unique_ptr<Tvector> m_boundary;
    double m_regionXMin = 9.9e32, m_regionYMin = 9.9e32, m_regionXMax = -9.9e32, m_regionYMax = -9.9e32;
    // The bucket grid of `NearestByDistance`: point indices by cell, row after row, rebuilt
    // when points were added since it was made.
    void BuildBuckets();
    std::vector<int32_t> m_bucketStart; // cells + 1 offsets into m_bucketPoints
    std::vector<int32_t> m_bucketPoints;
    size_t m_bucketedCount = 0;
    bool m_allFinite = true;
    int32_t m_bucketColumns = 0, m_bucketRows = 0;
    double m_bucketSize = 1;
    // Sums of the query in progress.
    double m_weightedSum = 0;
    double m_weightSum = 0;
    int m_distanceVariable = -1, m_rangeVariable = -1, m_meanVariable = -1;
};
