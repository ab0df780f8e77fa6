// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tests/vector/ObjectText.h"
#include "vector/bPoly.h"
#include "vector/nVector.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace actiontest {

// One object of a test drawing: its kind, id and coordinates as short text ("0 0, 10 0").
struct TextObject {
    uint8_t kind;
    std::string id;
    std::string coordinates;
};

// The objects are stored in the order given, and tests may compare ids in that order. ASSERT_TRUE
// needs a function returning void and leaves only this function, so after a failure the calling
// test goes on unless it checks for one.
inline void WriteObjects(const std::string& path, const std::vector<TextObject>& objects) {
    Tvector out;
    ASSERT_TRUE(out.CreateFile(path)) << path;
    for (const TextObject& each : objects) {
        gobRecPtr object = ObjectFromText(each.kind, each.coordinates);
        SetObjectString(object->id, each.id);
        // The extents are taken from the vertices, so this has to come between setting the
        // coordinates and writing the record.
        RecalcObjectExtents(object.get());
        ASSERT_TRUE(out.WriteObject(object.get()));
    }
    out.Close();
}

// An object read back: its id and vertices.
struct ReadObject {
    std::string id;
    std::vector<std::pair<double, double>> vertices;
};

// A path that does not open gives an empty list and no test failure, so callers should compare the
// result with what they expect.
inline std::vector<ReadObject> ReadObjects(const std::string& path) {
    std::vector<ReadObject> objects;
    Tvector in;
    if (!in.Open(path))
        return objects;
    // The same record is filled again by each read, so id and vertices are copied out before the
    // next one.
    for (gobRecPtr object = NewObjectRecord(); in.ReadObject(object.get());) {
        ReadObject each{GetObjectString(object->id), {}};
        // The vertices form a linked list owned by the record; the loop only follows plain
        // pointers along it.
        for (const gobNodeRec* vertex = object->first.get(); vertex; vertex = vertex->next.get())
            each.vertices.emplace_back(static_cast<double>(vertex->x), static_cast<double>(vertex->y));
        objects.push_back(std::move(each));
    }
    return objects;
}

// Ids keep the file order, and repeated ones stay in the list.
inline std::vector<std::string> Ids(const std::string& path) {
    std::vector<std::string> ids;
    for (const ReadObject& each : ReadObjects(path))
        ids.push_back(each.id);
    return ids;
}

} // namespace actiontest
