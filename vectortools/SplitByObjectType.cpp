// SPDX-License-Identifier: GPL-3.0-or-later
#include "vectortools/SplitByObjectType.h"

#include "vector/nVector.h"

#include <memory>

namespace {

// Sorts the objects of one drawing into two outputs in a single pass and keeps two flags for the
// callers to ask afterwards. The flags are shared by the whole program and describe the latest
// call of SplitByObjectType alone.
bool anyPolygonWritten = false;
bool anyOtherWritten = false;

} // namespace

void SplitByObjectType(const std::string& source, const std::string& polygonFile,
                       const std::string& otherFile) {
    // Cleared first, so a split without polygons does not report those of the call before.
    anyPolygonWritten = false;
    anyOtherWritten = false;
    std::unique_ptr<Tvector> in = Tvector::CreateOpen(source);
    std::unique_ptr<Tvector> polygons = Tvector::CreateOutput(polygonFile);
    std::unique_ptr<Tvector> others = Tvector::CreateOutput(otherFile);
    gobRecPtr object = NewObjectRecord();
    while (in->ReadObject(object.get())) {
        if (object->kind == ObjectPolygon) {
            // The flag follows the result of the write, not the mere presence of a polygon.
            if (polygons->WriteObject(object.get()))
                anyPolygonWritten = true;
        } else if (others->WriteObject(object.get())) {
            anyOtherWritten = true;
        }
    }
    in->Close();
    polygons->Close();
    others->Close();
}

bool SplitWrotePolygons() {
    return anyPolygonWritten;
}

bool SplitWroteOthers() {
    return anyOtherWritten;
}
