// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tests/live/LiveFixture.h"
#include "vector/nVector.h"

#include <string>
#include <vector>

// Small drawing files for the file-to-file tools: written from objects, read back whole.
namespace vectortest {

// Returns nothing because ASSERT_TRUE needs a void function; a failure ends this helper but not
// the test that called it.
inline void WriteObjects(const std::string& file, const std::vector<gobRecPtr>& objects) {
    Tvector out;
    ASSERT_TRUE(out.CreateFile(file));
    for (const gobRecPtr& object : objects)
        out.WriteObject(object.get());
    out.Close();
}

// A file that cannot be opened gives an empty list, just like one without objects, so callers
// check the size first.
inline std::vector<gobRecPtr> ReadObjects(const std::string& file) {
    std::vector<gobRecPtr> objects;
    Tvector in;
    if (!in.Open(file))
        return objects;
    // Each object needs a fresh record, since the last one was moved into the list.
    for (gobRecPtr object = NewObjectRecord(); in.ReadObject(object.get()); object = NewObjectRecord())
        objects.push_back(std::move(object));
    in.Close();
    return objects;
}

inline std::vector<std::string> Ids(const std::vector<gobRecPtr>& objects) {
    std::vector<std::string> ids;
    for (const gobRecPtr& object : objects)
        ids.push_back(GetObjectString(object->id));
    return ids;
}

} // namespace vectortest
