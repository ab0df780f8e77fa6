// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for find criteria texts: the input is checked as the find dialog checks it, with
// and without spatial keys, then parsed and run by the find engine over a small drawing that is
// also its own reference file, under each combination rule. Any text must be taken or refused,
// never crash, hang or allocate without bound.
#include "base/bbase.h"
#include "live/nFind.h"
#include "live/nFindCriteria.h"
#include "vector/bPoly.h"
#include "vector/nVector.h"

#include "FuzzScratch.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

std::string SampleDrawing(const std::string& folder) {
    const std::string path = folder + "sample.dra";
    Tvector out;
    out.CreateFile(path);
    struct Shape {
        uint8_t kind;
        const char* id;
        double points[5][2];
        int count;
    } const shapes[] = {
        {ObjectPolygon, "P12", {{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}}, 5},
        {ObjectPolygon, "p13", {{10, 0}, {10, 10}, {20, 10}, {20, 0}, {10, 0}}, 5},
        {ObjectLine, "abc", {{-5, 5}, {25, 5}}, 2},
        {ObjectPoint, "x*y", {{3, 3}}, 1},
    };
    for (const Shape& shape : shapes) {
        gobRecPtr object = NewObjectRecord();
        object->kind = shape.kind;
        object->styleNumber = shape.count;
        SetObjectString(object->id, shape.id);
        SetObjectString(object->name, shape.id);
        for (int i = 0; i < shape.count; ++i)
            AddObjectNode(object.get(), shape.points[i][0], shape.points[i][1]);
        RecalcObjectExtents(object.get());
        out.WriteObject(object.get());
    }
    out.Close();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string folder = fuzzscratch::Folder("find").string() + "/";
    static const std::string sample = [] {
        SetTempFolder(folder);
        return SampleDrawing(folder);
    }();
    const std::string text(reinterpret_cast<const char*>(data), size);
    ValidateCriteria(nullptr, text, true);
    ValidateCriteria(nullptr, text, false);
    Tfind find;
    find.baseUnits = true;
    find.hitList = true;
    // The found objects are kept as lists only: writing them is not what is tried here.
    find.writeFound = false;
    find.AddFile(sample);
    find.AddReferencesFromFile(sample, true);
    find.AddReference(1, 0, -1, nullptr, 2, 2, 12, 8);
    find.SetCriteria(text);
    for (const int combination : {CombineAnd, CombineOr, CombineNot, CombineXor})
        find.Find(combination, true);
    find.Run(CombineAnd, false, true);
    return 0;
}
