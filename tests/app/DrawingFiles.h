// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tests/vector/ObjectText.h"
#include "vector/bPoly.h"
#include "vector/nVector.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace apptest {

// One object of a test drawing: kind, id (also its name) and coordinate text ("0 0, 10 0").
struct TdrawingObject {
    uint8_t kind;
    std::string id;
    std::string coordinates;
};

inline void WriteDrawing(const std::string& path, const std::vector<TdrawingObject>& objects) {
    Tvector writer;
    ASSERT_TRUE(writer.CreateFile(path)) << path;
    for (const TdrawingObject& each : objects) {
        gobRecPtr obj = ObjectFromText(each.kind, each.coordinates);
        // Id and name get the same text, so tests can identify an object by either.
        SetObjectString(obj->id, each.id);
        SetObjectString(obj->name, each.id);
        RecalcObjectExtents(obj.get());
        // ASSERT_TRUE returns from this helper only: the failure is recorded, but the calling test
        // carries on unless it checks for it.
        ASSERT_TRUE(writer.WriteObject(obj.get()));
    }
    ASSERT_TRUE(writer.Close());
}

// The objects of a drawing, in file order.
inline std::vector<gobRecPtr> ReadDrawing(const std::string& path) {
    std::vector<gobRecPtr> objects;
    Tvector reader;
    // A file that cannot be opened gives an empty list, not a test failure.
    if (!reader.Open(path))
        return objects;
    gobRecPtr obj = NewObjectRecord();
    while (reader.ReadObject(obj.get())) {
        objects.push_back(std::move(obj));
        // The record just read now belongs to the list, so the next read needs a new one. The last
        // record, which receives no object, is dropped on return.
        obj = NewObjectRecord();
    }
    return objects;
}

inline std::vector<std::string> IdsOf(const std::vector<gobRecPtr>& objects) {
    std::vector<std::string> ids;
    for (const gobRecPtr& obj : objects)
        ids.push_back(GetObjectString(obj->id));
    return ids;
}

} // namespace apptest
