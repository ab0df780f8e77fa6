// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "geometry/ag_Chain.h"
#include "geometry/ag_Trig.h"

#include <cstdint>
#include <vector>

// One piece of geometry (points, lines, polygons, or a set of them, held as chains) and its
// measures: the kind of each chain and of the whole, bounds, lengths and area.
//
// Part kinds: -1 empty; 1 point (one point); 5 polygon (first and last point exactly equal and
// more than two points); 2 line (every other chain). Atom kinds: 0 no parts; with one part that
// part's kind; with several 10 (all points), 11 (all lines), 6 (all polygons: the first is the
// outer ring, the others its holes) or 13 (mixed).
//
// The atom measures either its own copy (`LoadChain`) or the caller's chains (`LoadShape`,
// `SetParts`), which the caller keeps alive and unchanged meanwhile. With a shape attached the
// atom writes its bounds, middle y and area back into it. Measures are taken lazily: after
// creation and `Clear` the first getter measures.

struct TatomPartRec {
    double minX = 0;
    double minY = 0;
    double maxX = 0;
    double maxY = 0;
    bool dirty = true;
    bool clockwise = false;
    bool closed = false;
    double length = 0;
    // Set only for a closed part: outer area by the trapezoid rule, as an absolute value.
    double area = 0;
    int32_t pointCount = 0;
    int32_t partKind = -1;
};

class Tatom {
public:
    static constexpr int32_t EmptyPart = -1;
    static constexpr int32_t NoParts = 0;
    static constexpr int32_t PointKind = 1;
    static constexpr int32_t LineKind = 2;
    static constexpr int32_t PolygonKind = 5;
    static constexpr int32_t PolygonsKind = 6;
    static constexpr int32_t PointsKind = 10;
    static constexpr int32_t LinesKind = 11;
    static constexpr int32_t MixedKind = 13;

    Tatom();
    // The atom may refer to its own parts: it is neither copied nor moved.
    Tatom(const Tatom&) = delete;
    Tatom& operator=(const Tatom&) = delete;

    void Clear();
    void LoadChain(const Txyvalues& chain);
    // Takes the shape's chains by reference; its area is then taken as the atom's. Nothing
    // leaves the atom empty.
    void LoadShape(shapeRec* shape);
    void SetParts(TpolyXyValues* parts);

    int32_t PartCount() const;
    bool IsClosedPart(int32_t i);
    int32_t Kind();
    double MinX();
    double MinY();
    double MaxX();
    double MaxY();
    // 0 unless the kind is 5 or 6; the outer ring's area minus the holes'.
    double Area();
    double Length();
    double SignedArea();
    int32_t PointCount();
    int32_t PointParts();
    int32_t LineParts();
    int32_t PolygonParts();

    // Part i of the measured geometry and its measures (the index must exist).
    Txyvalues& Part(int32_t i);
    const TatomPartRec& PartInfo(int32_t i);

    void Measure();
    void MeasurePart(int32_t i);

private:
    void MeasureIfDirty();
    double AreaOfPolygon();

    TpolyXyValues m_ownParts;
    TpolyXyValues* m_parts = nullptr;
    shapeRec* m_shape = nullptr;
    std::vector<TatomPartRec> m_partInfo;
    int32_t m_kind = NoParts;
    int32_t m_pointCount = 0;
    double m_minX = 0;
    double m_minY = 0;
    double m_maxX = 0;
    double m_maxY = 0;
    double m_length = 0;
    double m_signedArea = 0;
    double m_area = 0;
    bool m_areaValid = false;
    int32_t m_pointParts = 0;
    int32_t m_lineParts = 0;
    int32_t m_polygonParts = 0;
    bool m_dirty = true;
    Txy m_measurer;
};
