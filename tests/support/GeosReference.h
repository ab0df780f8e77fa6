// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <geos_c.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

// GEOS as the reference the tests compare against: one context, whose notices and errors go to
// the test log; geometries owned by `Geos::Ptr`, built from coordinate lists (any point type
// with x and y members) or read from WKT; and the predicates and measures the tests ask for.
namespace testsupport {

class Geos {
public:
    struct Deleter {
        GEOSContextHandle_t context;
        void operator()(GEOSGeometry* geometry) const {
            if (geometry != nullptr)
                GEOSGeom_destroy_r(context, geometry);
        }
    };
    using Ptr = std::unique_ptr<GEOSGeometry, Deleter>;

    Geos();
    ~Geos();
    Geos(const Geos&) = delete;
    Geos& operator=(const Geos&) = delete;

    GEOSContextHandle_t Handle() const { return m_context; }
    Ptr Own(GEOSGeometry* geometry) const { return Ptr(geometry, Deleter{m_context}); }
    // Nil for text GEOS cannot read (the reason goes to the log).
    Ptr Read(const std::string& wkt) const;

    template <typename Points> GEOSCoordSequence* Sequence(const Points& points) const {
        GEOSCoordSequence* sequence =
            GEOSCoordSeq_create_r(m_context, static_cast<unsigned>(points.size()), 2);
        unsigned index = 0;
        for (const auto& point : points)
            GEOSCoordSeq_setXY_r(m_context, sequence, index++, static_cast<double>(point.x),
                                 static_cast<double>(point.y));
        return sequence;
    }
    template <typename Points> bool IsCounterclockwise(const Points& ring) const {
        return CounterclockwiseAndFree(Sequence(ring));
    }
    // The first ring is the shell, the others are holes; each ring repeats its first point.
    template <typename Points> Ptr Polygon(const std::vector<Points>& rings) const {
        std::vector<GEOSCoordSequence*> sequences;
        for (const Points& ring : rings)
            sequences.push_back(Sequence(ring));
        return PolygonOf(sequences);
    }
    template <typename Points> Ptr Polygon(std::initializer_list<Points> rings) const {
        return Polygon(std::vector<Points>(rings));
    }
    template <typename Points> Ptr Line(const Points& points) const {
        return Own(GEOSGeom_createLineString_r(m_context, Sequence(points)));
    }
    Ptr Point(double x, double y) const { return Own(GEOSGeom_createPointFromXY_r(m_context, x, y)); }
    Ptr Box(double x1, double y1, double x2, double y2) const;
    Ptr Boundary(const GEOSGeometry* geometry) const { return Own(GEOSBoundary_r(m_context, geometry)); }

    double Area(const GEOSGeometry* geometry) const;
    double Length(const GEOSGeometry* geometry) const;
    double Distance(const GEOSGeometry* a, const GEOSGeometry* b) const;
    bool Intersects(const GEOSGeometry* a, const GEOSGeometry* b) const;
    bool Contains(const GEOSGeometry* a, const GEOSGeometry* b) const;
    bool Touches(const GEOSGeometry* a, const GEOSGeometry* b) const;
    bool Valid(const GEOSGeometry* geometry) const;
    bool ExteriorCounterClockwise(const GEOSGeometry* polygon) const;
    // Whether the polygon contains the point, and the point's distance from the polygon's outline.
    bool Contains(const GEOSGeometry* polygon, double x, double y, double& boundaryDistance) const;

private:
    bool CounterclockwiseAndFree(GEOSCoordSequence* sequence) const;
    Ptr PolygonOf(const std::vector<GEOSCoordSequence*>& rings) const;

    GEOSContextHandle_t m_context;
    GEOSWKTReader* m_reader;
};

} // namespace testsupport
