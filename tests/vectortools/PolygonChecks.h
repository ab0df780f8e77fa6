// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tests/geometry/GeosTopology.h"
#include "tests/support/GeosReference.h"
#include "tests/vectortools/VectorFiles.h"
#include "vector/btypes.h"

#include <string>
#include <vector>

// The polygons the polygon builders write, measured by GEOS: rings as the parts between pen-up
// vertices, areas and validity of the polygon those rings make (the first ring the shell).
namespace vectortest {

inline TpolyXyValues Rings(const gobRec& object) {
    TpolyXyValues rings(1);
    for (const gobNodeRec* vertex = object.first.get(); vertex != nullptr; vertex = vertex->next.get()) {
        rings.back().push_back({vertex->x.ToDouble(), vertex->y.ToDouble()});
        if ((vertex->flag & NodePenUp) != 0 && vertex->next)
            rings.emplace_back();
    }
    return rings;
}

inline double GeosPolygonArea(const gobRec& object, bool* valid = nullptr) {
    testsupport::Geos geos;
    const auto polygon = geos.Polygon(Rings(object));
    if (valid != nullptr)
        *valid = polygon && geos.Valid(polygon.get());
    return polygon ? geos.Area(polygon.get()) : -1;
}

inline std::vector<gobRecPtr> PolygonsOf(const std::string& file) {
    std::vector<gobRecPtr> polygons;
    for (gobRecPtr& object : ReadObjects(file))
        if (object->kind == ObjectPolygon)
            polygons.push_back(std::move(object));
    return polygons;
}

// The area GEOS gives the union of the rings (each a polygon of its own).
inline double GeosUnionArea(const TpolyXyValues& squares) {
    testsupport::Geos geos;
    std::vector<GEOSGeometry*> parts;
    for (const Txyvalues& ring : squares)
        parts.push_back(geos.Polygon(TpolyXyValues{ring}).release());
    auto collection = geos.Own(GEOSGeom_createCollection_r(
        geos.Handle(), GEOS_GEOMETRYCOLLECTION, parts.data(), static_cast<unsigned>(parts.size())));
    return geos.Area(geos.Own(GEOSUnaryUnion_r(geos.Handle(), collection.get())).get());
}

} // namespace vectortest
