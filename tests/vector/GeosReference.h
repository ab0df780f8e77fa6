// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tests/vector/ObjectText.h"

#include <geos_c.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

// GEOS as the reference the vector tests compare against: one context, geometries built from
// the vertex lists of drawing objects and owned by `Geos::Ptr`, and the few predicates and
// measures the tests ask for.
class Geos {
public:
    struct Deleter {
        GEOSContextHandle_t context;
        void operator()(GEOSGeometry* geometry) const { GEOSGeom_destroy_r(context, geometry); }
    };
    using Ptr = std::unique_ptr<GEOSGeometry, Deleter>;

    Geos() : m_context(GEOS_init_r()) {}
    ~Geos() { GEOS_finish_r(m_context); }
    Geos(const Geos&) = delete;
    Geos& operator=(const Geos&) = delete;

    GEOSCoordSequence* Sequence(const std::vector<PointXYF>& points) const {
        GEOSCoordSequence* sequence =
            GEOSCoordSeq_create_r(m_context, static_cast<unsigned>(points.size()), 2);
        for (size_t index = 0; index < points.size(); ++index) {
            GEOSCoordSeq_setXY_r(m_context, sequence, static_cast<unsigned>(index),
                                 static_cast<double>(points[index].x), static_cast<double>(points[index].y));
        }
        return sequence;
    }
    bool IsCounterclockwise(const std::vector<PointXYF>& ring) const {
        GEOSCoordSequence* sequence = Sequence(ring);
        char ccw = 0;
        GEOSCoordSeq_isCCW_r(m_context, sequence, &ccw);
        GEOSCoordSeq_destroy_r(m_context, sequence);
        return ccw != 0;
    }
    Ptr Own(GEOSGeometry* geometry) const { return Ptr(geometry, Deleter{m_context}); }
    Ptr Polygon(const std::vector<std::vector<PointXYF>>& rings) const {
        GEOSGeometry* shell = GEOSGeom_createLinearRing_r(m_context, Sequence(rings[0]));
        std::vector<GEOSGeometry*> holes;
        for (size_t index = 1; index < rings.size(); ++index) {
            holes.push_back(GEOSGeom_createLinearRing_r(m_context, Sequence(rings[index])));
        }
        return Own(
            GEOSGeom_createPolygon_r(m_context, shell, holes.data(), static_cast<unsigned>(holes.size())));
    }
    Ptr Line(const std::vector<PointXYF>& points) const {
        return Own(GEOSGeom_createLineString_r(m_context, Sequence(points)));
    }
    Ptr Point(double x, double y) const { return Own(GEOSGeom_createPointFromXY_r(m_context, x, y)); }
    Ptr Box(double x1, double y1, double x2, double y2) const {
        return Polygon({{{x1, y1, 0}, {x1, y2, 0}, {x2, y2, 0}, {x2, y1, 0}, {x1, y1, 0}}});
    }
    Ptr Boundary(const GEOSGeometry* geometry) const { return Own(GEOSBoundary_r(m_context, geometry)); }
    double Area(const GEOSGeometry* geometry) const {
        double area = 0;
        GEOSArea_r(m_context, geometry, &area);
        return area;
    }
    double Distance(const GEOSGeometry* a, const GEOSGeometry* b) const {
        double distance = 0;
        GEOSDistance_r(m_context, a, b, &distance);
        return distance;
    }
    bool Intersects(const GEOSGeometry* a, const GEOSGeometry* b) const {
        return GEOSIntersects_r(m_context, a, b) == 1;
    }
    bool Contains(const GEOSGeometry* a, const GEOSGeometry* b) const {
        return GEOSContains_r(m_context, a, b) == 1;
    }
    // Whether the polygon contains the point, and the point's distance from the polygon's outline.
    bool Contains(const GEOSGeometry* geometry, double x, double y, double& boundaryDistance) const {
        Ptr point = Point(x, y);
        boundaryDistance = Distance(Boundary(geometry).get(), point.get());
        return Contains(geometry, point.get());
    }

private:
    GEOSContextHandle_t m_context;
};

// A star-shaped ring round (cx, cy): every vertex at its own angle, radius in [rmin, rmax],
// closed onto its first vertex. The coordinates are rounded to 6-byte reals, as an object holds them.
inline std::vector<PointXYF> StarRing(std::mt19937& random, double cx, double cy, double rmin, double rmax,
                                      int vertices, bool clockwise) {
    std::uniform_real_distribution<double> radius(rmin, rmax);
    std::vector<PointXYF> ring;
    for (int index = 0; index < vertices; ++index) {
        const double angle = 2 * std::numbers::pi * index / vertices * (clockwise ? -1 : 1);
        const double r = radius(random);
        ring.push_back({static_cast<long double>(Real48(cx + r * std::cos(angle))),
                        static_cast<long double>(Real48(cy + r * std::sin(angle))), 0});
    }
    ring.push_back(ring.front());
    return ring;
}

// An object of the kind from parts of vertices; every part but the last ends with the pen-up bit.
inline gobRecPtr ObjectFromRings(const std::vector<std::vector<PointXYF>>& rings,
                                 uint8_t kind = ObjectPolygon) {
    auto obj = NewObjectRecord();
    obj->kind = kind;
    for (size_t index = 0; index < rings.size(); ++index) {
        for (const PointXYF& point : rings[index])
            AddObjectNode(obj.get(), point.x, point.y);
        if (index + 1 < rings.size()) {
            obj->last->flag |= NodePenUp;
            obj->flags |= ObjectSeveralParts;
        }
    }
    return obj;
}
