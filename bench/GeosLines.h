// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The objects of a drawing file as GEOS geometries, for the benchmarks that run GEOS beside our
// geometry tools on the same data.
#include "vector/bReadDRA.h"
#include "vector/btypes.h"

#include <geos_c.h>

#include <string>
#include <vector>

namespace benchgrid {

// The vertices of every object of the file as one GEOS coordinate sequence each, in file order,
// owned by the caller.
inline std::vector<GEOSCoordSequence*> ReadGeosSequences(GEOSContextHandle_t context,
                                                         const std::string& path) {
    std::vector<GEOSCoordSequence*> sequences;
    draFileRecPtr rec;
    if (!OpenDrawingFile(rec, path))
        return sequences;
    auto obj = NewObjectRecord();
    while (ReadDrawingObject(rec.get(), obj.get())) {
        GEOSCoordSequence* sequence = GEOSCoordSeq_create_r(context, static_cast<unsigned>(obj->count), 2);
        unsigned i = 0;
        for (const gobNodeRec* v = obj->first.get(); v != nullptr; v = v->next.get(), ++i)
            GEOSCoordSeq_setXY_r(context, sequence, i, static_cast<double>(v->x), static_cast<double>(v->y));
        sequences.push_back(sequence);
    }
    CloseDrawingFile(rec);
    return sequences;
}

// One line string per object of the file, owned by the caller.
inline std::vector<GEOSGeometry*> ReadGeosLines(GEOSContextHandle_t context, const std::string& path) {
    std::vector<GEOSGeometry*> strings;
    for (GEOSCoordSequence* sequence : ReadGeosSequences(context, path))
        strings.push_back(GEOSGeom_createLineString_r(context, sequence));
    return strings;
}

// The number of polygons GEOS makes of the line strings: noding (unary union), then polygonize.
inline int GeosPolygonCount(GEOSContextHandle_t context, const GEOSGeometry* lines) {
    GEOSGeometry* noded = GEOSUnaryUnion_r(context, lines);
    const GEOSGeometry* parts[] = {noded};
    GEOSGeometry* faces = GEOSPolygonize_r(context, parts, 1);
    const int count = GEOSGetNumGeometries_r(context, faces);
    GEOSGeom_destroy_r(context, faces);
    GEOSGeom_destroy_r(context, noded);
    return count;
}

} // namespace benchgrid
