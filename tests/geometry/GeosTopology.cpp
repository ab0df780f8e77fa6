// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/geometry/GeosTopology.h"

#include "tests/support/GeosReference.h"

#include <locale>
#include <memory>
#include <sstream>

namespace geometrytest {

namespace {

// Turns coordinate lists into WKT, lets GEOS do the geometry and hands back plain numbers and
// records. The WKT builders share this point list, and the functions that ask GEOS read their
// input through them or take ready WKT. Each of those functions declares its own `Geos` first, so
// its geometries, declared later, are destroyed before it.
void AppendPoints(std::ostringstream& text, const Txyvalues& chain) {
    text << "(";
    for (size_t i = 0; i < chain.size(); ++i)
        text << (i ? ", " : "") << chain[i].x << " " << chain[i].y;
    text << ")";
}

// The chains become nested lists: one triangle as POLYGON gives "POLYGON ((0 0, 0 1, 1 1, 0 0))".
// For a polygon the first chain is the shell and the others are holes. Nothing closes a ring here,
// so the caller's chain must repeat its first point at the end.
std::string ChainsWkt(const char* kind, const TpolyXyValues& chains) {
    std::ostringstream text;
    // WKT needs a point as decimal sign and uses the comma between vertices, so the global locale
    // must not shape the numbers.
    text.imbue(std::locale::classic());
    // 17 significant digits bring every double back unchanged when the text is read.
    text.precision(17);
    text << kind << " (";
    for (size_t i = 0; i < chains.size(); ++i) {
        if (i)
            text << ", ";
        AppendPoints(text, chains[i]);
    }
    text << ")";
    return text.str();
}

// A LINESTRING holds a single point list, without the outer parentheses `ChainsWkt` adds.
std::string LineWkt(const Txyvalues& line) {
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text.precision(17);
    text << "LINESTRING ";
    AppendPoints(text, line);
    return text.str();
}

} // namespace

std::string LinesWkt(const TpolyXyValues& lines) {
    return ChainsWkt("MULTILINESTRING", lines);
}

std::string PolygonWkt(const TpolyXyValues& rings) {
    return ChainsWkt("POLYGON", rings);
}

double GeosAreaLessUnion(const Txyvalues& ring, const TpolyXyValues& others) {
    testsupport::Geos geos;
    GEOSContextHandle_t h = geos.Handle();
    auto outer = geos.Read(PolygonWkt({ring}));
    // Raw pointers, because the collection made from them takes ownership of its elements; each is
    // released from its wrapper here.
    std::vector<GEOSGeometry*> parts;
    for (const Txyvalues& other : others)
        parts.push_back(geos.Read(PolygonWkt({other})).release());
    auto collection = geos.Own(
        GEOSGeom_createCollection_r(h, GEOS_MULTIPOLYGON, parts.data(), static_cast<unsigned>(parts.size())));
    // Merging first counts shared ground once: in a ring of area 200, two squares of 100 that
    // overlap by 50 cover 150 and leave 50, not 0.
    auto joined = geos.Own(GEOSUnaryUnion_r(h, collection.get()));
    auto rest = geos.Own(GEOSDifference_r(h, outer.get(), joined.get()));
    return geos.Area(rest.get());
}

std::vector<GeosFace> GeosPolygonize(const TpolyXyValues& lines) {
    testsupport::Geos geos;
    GEOSContextHandle_t h = geos.Handle();
    auto input = geos.Read(LinesWkt(lines));
    // Polygonize only joins lines that meet at end points, so crossings have to be split into
    // nodes beforehand.
    auto noded = geos.Own(GEOSUnaryUnion_r(h, input.get()));
    const GEOSGeometry* parts[] = {noded.get()};
    auto faces = geos.Own(GEOSPolygonize_r(h, parts, 1));
    std::vector<GeosFace> result;
    for (int i = 0; i < GEOSGetNumGeometries_r(h, faces.get()); ++i) {
        // The face still belongs to the `faces` collection, so it is not wrapped with `Own`.
        const GEOSGeometry* face = GEOSGetGeometryN_r(h, faces.get(), i);
        GeosFace record;
        record.area = geos.Area(face);
        record.clockwise = !geos.ExteriorCounterClockwise(face);
        record.holes = GEOSGetNumInteriorRings_r(h, face);
        result.push_back(record);
    }
    return result;
}

double GeosClippedArea(const std::string& wkt, double minX, double minY, double maxX, double maxY) {
    testsupport::Geos geos;
    const auto input = geos.Read(wkt);
    return geos.Area(geos.Own(GEOSClipByRect_r(geos.Handle(), input.get(), minX, minY, maxX, maxY)).get());
}

double GeosClippedLength(const std::string& wkt, double minX, double minY, double maxX, double maxY) {
    testsupport::Geos geos;
    const auto input = geos.Read(wkt);
    return geos.Length(geos.Own(GEOSClipByRect_r(geos.Handle(), input.get(), minX, minY, maxX, maxY)).get());
}

double GeosRightOffsetDeviation(const Txyvalues& line, double distance, const Txyvalues& offset) {
    testsupport::Geos geos;
    GEOSContextHandle_t h = geos.Handle();
    auto input = geos.Read(LineWkt(line));
    // A negative width offsets to the right.
    auto reference = geos.Own(GEOSOffsetCurve_r(h, input.get(), -distance, 32, GEOSBUF_JOIN_ROUND, 5.0));
    auto ours = geos.Read(LineWkt(offset));
    // No distance is negative, so -1 stays recognisable if the call writes no result.
    double deviation = -1;
    GEOSHausdorffDistanceDensify_r(h, reference.get(), ours.get(), 0.05, &deviation);
    return deviation;
}

TxyRec GeosInterpolate(const Txyvalues& line, double distance) {
    testsupport::Geos geos;
    GEOSContextHandle_t h = geos.Handle();
    auto input = geos.Read(LineWkt(line));
    // The distance is in the line's units, not a fraction: 4 along (0 0, 10 0) is (4, 0).
    auto point = geos.Own(GEOSInterpolate_r(h, input.get(), distance));
    TxyRec at;
    GEOSGeomGetX_r(h, point.get(), &at.x);
    GEOSGeomGetY_r(h, point.get(), &at.y);
    return at;
}

} // namespace geometrytest
