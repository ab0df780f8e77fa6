// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "vector/btypes.h"

#include <sstream>
#include <string>
#include <vector>

// Builds drawing objects from short coordinate text: "0 0, 10 0, 10 10" with ";" between
// parts. The last vertex of every part but the last gets the pen-up bit, and the object its
// several-parts bit.
inline gobRecPtr ObjectFromText(uint8_t kind, const std::string& text) {
    auto obj = NewObjectRecord();
    obj->kind = kind;
    std::stringstream parts(text);
    std::string part;
    bool firstPart = true;
    while (std::getline(parts, part, ';')) {
        if (!firstPart) {
            obj->last->flag |= NodePenUp;
            obj->flags |= ObjectSeveralParts;
        }
        firstPart = false;
        std::stringstream points(part);
        std::string point;
        while (std::getline(points, point, ',')) {
            std::stringstream values(point);
            long double x = 0, y = 0;
            values >> x >> y;
            AddObjectNode(obj.get(), x, y);
        }
    }
    return obj;
}

struct PointXYF {
    long double x;
    long double y;
    int flag;
};

inline std::vector<PointXYF> VerticesOf(const gobRec& obj) {
    std::vector<PointXYF> result;
    for (const gobNodeRec* v = obj.first.get(); v != nullptr; v = v->next.get()) {
        result.push_back({v->x, v->y, v->flag});
    }
    return result;
}
