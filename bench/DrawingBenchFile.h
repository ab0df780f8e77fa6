// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The drawing file the reading benchmarks share: lines of eight vertices, each with a name, an
// id and one of 40 styles, written by the drawing-file writer until the file holds `bytes`.
#include "vector/bReadDRA.h"

#include <cstdint>
#include <string>

namespace benchdrawing {

inline bool WriteDrawing(const std::string& path, int64_t bytes, int64_t& objects) {
    draFileRecPtr rec;
    if (!CreateDrawingFile(rec, path)) {
        return false;
    }
    auto obj = NewObjectRecord();
    objects = 0;
    while (rec->position < bytes) {
        ResetObjectRecord(obj.get());
        obj->kind = ObjectLine;
        obj->styleNumber = static_cast<int32_t>(objects % 40);
        const double x = static_cast<double>(objects % 1000) * 10.0,
                     y = static_cast<double>(objects / 1000) * 10.0;
        for (int v = 0; v < 8; ++v) {
            AddObjectNode(obj.get(), x + v, y + (v % 2) * 3.5);
        }
        SetObjectString(obj->name, "road " + std::to_string(objects));
        SetObjectString(obj->id, "R" + std::to_string(objects));
        if (!WriteDrawingObject(rec.get(), obj.get())) {
            return false;
        }
        ++objects;
    }
    CloseDrawingFile(rec);
    return true;
}

} // namespace benchdrawing
