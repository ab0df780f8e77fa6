// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/geometry/NetShapes.h"

#include "base/Real48.h"
#include "platform/FileSystem.h"
#include "tests/geometry/DrawingObjects.h"
#include "tests/vector/ObjectText.h"
#include "vector/btypes.h"

#include <optional>
#include <utility>

namespace geometrytest {

namespace {

// The 13-byte vertex entry of the file starts with x and y as 6-byte reals.
std::string VertexBytes(long double x, long double y) {
    // Only the coordinates, 6 bytes each; the entry's 13th byte, the flag, stays out so that it
    // cannot affect the search.
    uint8_t bytes[12];
    EncodeReal48(x, bytes);
    EncodeReal48(y, bytes + 6);
    return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

} // namespace

// Sets "*" on the objects before writing, but clears "~" in the finished file, since the writer
// adds the keep bit at ends itself. False when writing, reading back or finding a "~" vertex
// fails.
bool WriteNetShapes(const std::string& path, const std::vector<NetShape>& shapes) {
    std::vector<gobRecPtr> objects;
    std::vector<std::pair<long double, long double>> unmarked;
    for (const NetShape& shape : shapes) {
        std::string plain;
        std::vector<char> marks;
        char mark = 0;
        // A mark follows its vertex, so it is held until the separator: "0 0, 0 10*, 10 10" gives
        // the marks none, "*", none and the plain text "0 0, 0 10, 10 10".
        for (char c : shape.text) {
            if (c == '*' || c == '~') {
                mark = c;
                continue;
            }
            if (c == ',' || c == ';') {
                marks.push_back(mark);
                mark = 0;
            }
            plain += c;
        }
        // The last vertex has no separator after it.
        marks.push_back(mark);
        gobRecPtr obj = Named(ObjectFromText(shape.kind, plain), shape.name, shape.id, shape.style);
        size_t i = 0;
        for (gobNodeRec* v = obj->first.get(); v != nullptr; v = v->next.get(), ++i) {
            if (i < marks.size() && marks[i] == '*')
                v->flag |= NodeKeep;
            if (i < marks.size() && marks[i] == '~')
                unmarked.emplace_back(v->x, v->y);
        }
        objects.push_back(std::move(obj));
    }
    if (!WriteDrawing(path, objects))
        return false;
    if (unmarked.empty())
        return true;
    std::optional<std::string> bytes = platform::ReadWholeFile(path);
    if (!bytes)
        return false;
    for (const auto& [x, y] : unmarked) {
        // The first match is taken, which is why a "~" vertex must be alone at its place; the flag
        // byte follows 12 bytes on.
        const size_t at = bytes->find(VertexBytes(x, y));
        if (at == std::string::npos || at + 12 >= bytes->size())
            return false;
        (*bytes)[at + 12] = static_cast<char>((*bytes)[at + 12] & ~NodeKeep);
    }
    return platform::ReplaceFileContent(path, *bytes);
}

} // namespace geometrytest
