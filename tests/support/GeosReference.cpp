// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/GeosReference.h"

#include <cstdarg>
#include <cstdio>

namespace testsupport {

namespace {

// Runs GEOS through its reentrant C interface, so the calls share the one context made in the
// constructor. That context sends notices and errors, printf-style, to stderr with one line for
// each message. Geometries come back in owning pointers whose deleter keeps the context handle, so
// they must be released before the Geos object ends. Coordinate sequences are raw pointers until a
// ring, a line or an explicit destroy takes them over.
void GeosMessage(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(stderr, format, arguments);
    va_end(arguments);
    std::fputc('\n', stderr);
}

struct Corner {
    double x;
    double y;
};

} // namespace

Geos::Geos() : m_context(GEOS_init_r()) {
    // The handlers go in before the reader is made, so messages from creating it reach the log
    // too.
    GEOSContext_setNoticeHandler_r(m_context, GeosMessage);
    GEOSContext_setErrorHandler_r(m_context, GeosMessage);
    m_reader = GEOSWKTReader_create_r(m_context);
}

Geos::~Geos() {
    // The reader was made in the context and needs it to be freed, so the context ends last.
    GEOSWKTReader_destroy_r(m_context, m_reader);
    GEOS_finish_r(m_context);
}

Geos::Ptr Geos::Read(const std::string& wkt) const {
    return Own(GEOSWKTReader_read_r(m_context, m_reader, wkt.c_str()));
}

Geos::Ptr Geos::Box(double x1, double y1, double x2, double y2) const {
    // The first corner is repeated to close the ring. Box(0, 0, 2, 1) visits (0,0), (0,1), (2,1),
    // (2,0), (0,0), which is clockwise.
    const std::vector<Corner> ring{{x1, y1}, {x1, y2}, {x2, y2}, {x2, y1}, {x1, y1}};
    return Polygon(std::vector<std::vector<Corner>>{ring});
}

double Geos::Area(const GEOSGeometry* geometry) const {
    double area = 0;
    GEOSArea_r(m_context, geometry, &area);
    return area;
}

double Geos::Length(const GEOSGeometry* geometry) const {
    double length = 0;
    GEOSLength_r(m_context, geometry, &length);
    return length;
}

double Geos::Distance(const GEOSGeometry* a, const GEOSGeometry* b) const {
    double distance = 0;
    GEOSDistance_r(m_context, a, b, &distance);
    return distance;
}

bool Geos::Intersects(const GEOSGeometry* a, const GEOSGeometry* b) const {
    // GEOS predicates return 1 for true, 0 for false and 2 for an exception, so comparing with 1
    // makes a failed call read as false.
    return GEOSIntersects_r(m_context, a, b) == 1;
}

bool Geos::Contains(const GEOSGeometry* a, const GEOSGeometry* b) const {
    return GEOSContains_r(m_context, a, b) == 1;
}

bool Geos::Touches(const GEOSGeometry* a, const GEOSGeometry* b) const {
    return GEOSTouches_r(m_context, a, b) == 1;
}

bool Geos::Valid(const GEOSGeometry* geometry) const {
    return GEOSisValid_r(m_context, geometry) == 1;
}

bool Geos::ExteriorCounterClockwise(const GEOSGeometry* polygon) const {
    // The ring and its sequence still belong to the polygon, so neither is wrapped in a Ptr or
    // destroyed here.
    const GEOSGeometry* ring = GEOSGetExteriorRing_r(m_context, polygon);
    char counterclockwise = 0;
    GEOSCoordSeq_isCCW_r(m_context, GEOSGeom_getCoordSeq_r(m_context, ring), &counterclockwise);
    return counterclockwise == 1;
}

bool Geos::Contains(const GEOSGeometry* polygon, double x, double y, double& boundaryDistance) const {
    const Ptr point = Point(x, y);
    // Measured to the boundary because the distance from a polygon to a point inside it is 0. For
    // the box from (0,0) to (10,10) and the point (3,5) this gives 3.
    boundaryDistance = Distance(Boundary(polygon).get(), point.get());
    return Contains(polygon, point.get());
}

bool Geos::CounterclockwiseAndFree(GEOSCoordSequence* sequence) const {
    char counterclockwise = 0;
    GEOSCoordSeq_isCCW_r(m_context, sequence, &counterclockwise);
    // The sequence was made just for this question and no geometry took it over, so it is freed
    // here; callers must not use it afterwards.
    GEOSCoordSeq_destroy_r(m_context, sequence);
    return counterclockwise != 0;
}

Geos::Ptr Geos::PolygonOf(const std::vector<GEOSCoordSequence*>& rings) const {
    // There must be at least one ring. Each linear ring takes ownership of its sequence.
    GEOSGeometry* shell = GEOSGeom_createLinearRing_r(m_context, rings[0]);
    std::vector<GEOSGeometry*> holes;
    for (size_t index = 1; index < rings.size(); ++index)
        holes.push_back(GEOSGeom_createLinearRing_r(m_context, rings[index]));
    // The polygon takes over the shell and the holes but not the array that lists them, which the
    // vector frees.
    return Own(GEOSGeom_createPolygon_r(m_context, shell, holes.data(), static_cast<unsigned>(holes.size())));
}

} // namespace testsupport
