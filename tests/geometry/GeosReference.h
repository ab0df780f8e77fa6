// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "geometry/ag_Trig.h"

#include <geos_c.h>

#include <cstdarg>
#include <cstdio>
#include <functional>
#include <memory>

#include <string>
#include <vector>

// GEOS as the reference of the topology tests: polygon faces of line work, and clipping at a
// rectangle. Geometries pass as WKT built from our coordinate lists.
namespace geometrytest {

// GEOS notices and errors go to the test log.
inline void GeosMessage(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(stderr, format, arguments);
    va_end(arguments);
    std::fputc('\n', stderr);
}

// One GEOS context that owns what it makes; geometries are read from WKT.
class GeosContext {
public:
    using Geometry = std::unique_ptr<GEOSGeometry, std::function<void(GEOSGeometry*)>>;

    GeosContext() : m_context(GEOS_init_r()) {
        GEOSContext_setNoticeHandler_r(m_context, GeosMessage);
        GEOSContext_setErrorHandler_r(m_context, GeosMessage);
        m_reader = GEOSWKTReader_create_r(m_context);
    }
    ~GeosContext() {
        GEOSWKTReader_destroy_r(m_context, m_reader);
        GEOS_finish_r(m_context);
    }
    GeosContext(const GeosContext&) = delete;
    GeosContext& operator=(const GeosContext&) = delete;

    GEOSContextHandle_t handle() const { return m_context; }
    Geometry Own(GEOSGeometry* geometry) const {
        GEOSContextHandle_t context = m_context;
        return Geometry(geometry, [context](GEOSGeometry* g) {
            if (g)
                GEOSGeom_destroy_r(context, g);
        });
    }
    Geometry Read(const std::string& wkt) const {
        return Own(GEOSWKTReader_read_r(m_context, m_reader, wkt.c_str()));
    }

protected:
    GEOSContextHandle_t m_context;
    GEOSWKTReader* m_reader;
};

struct GeosFace {
    double area = 0;
    // Of the exterior ring.
    bool clockwise = false;
    int holes = 0;
};

std::string LinesWkt(const TpolyXyValues& lines);
std::string PolygonWkt(const TpolyXyValues& rings);

// The area of the ring less the union of the other rings (GEOS unary union and difference).
double GeosAreaLessUnion(const Txyvalues& ring, const TpolyXyValues& others);

// The faces GEOS polygonize makes of the lines after noding them (unary union).
std::vector<GeosFace> GeosPolygonize(const TpolyXyValues& lines);
// Area (polygons) or length (lines) of the geometry clipped at the rectangle.
double GeosClippedArea(const std::string& wkt, double minX, double minY, double maxX, double maxY);
double GeosClippedLength(const std::string& wkt, double minX, double minY, double maxX, double maxY);

// The Hausdorff distance (densified to a twentieth of each segment) between a line and GEOS's
// offset curve of another line at the distance to its right, with round joins of 32 segments a
// quarter circle (close to the true arcs).
double GeosRightOffsetDeviation(const Txyvalues& line, double distance, const Txyvalues& offset);
// The point at the distance along the line.
TxyRec GeosInterpolate(const Txyvalues& line, double distance);

} // namespace geometrytest
