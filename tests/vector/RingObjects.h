// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tests/vector/ObjectText.h"

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

// Random rings and objects made of rings, for the tests that compare drawing objects with GEOS
// (tests/support/GeosReference.h).

// A star-shaped ring round (cx, cy): every vertex at its own angle, radius in [rmin, rmax],
// closed onto its first vertex. The coordinates are rounded to 6-byte reals, as an object holds them.
inline std::vector<PointXYF> StarRing(std::mt19937& random, double cx, double cy, double rmin, double rmax,
                                      int vertices, bool clockwise) {
    std::uniform_real_distribution<double> radius(rmin, rmax);
    std::vector<PointXYF> ring;
    for (int index = 0; index < vertices; ++index) {
        const double angle = 2 * std::numbers::pi * index / vertices * (clockwise ? -1 : 1);
        const double r = radius(random);
        ring.push_back({static_cast<long double>(Real48(cx + r * std::cos(angle))),
                        static_cast<long double>(Real48(cy + r * std::sin(angle))), 0});
    }
    ring.push_back(ring.front());
    return ring;
}

// An object of the kind from parts of vertices; every part but the last ends with the pen-up bit.
inline gobRecPtr ObjectFromRings(const std::vector<std::vector<PointXYF>>& rings,
                                 uint8_t kind = ObjectPolygon) {
    auto obj = NewObjectRecord();
    obj->kind = kind;
    for (size_t index = 0; index < rings.size(); ++index) {
        for (const PointXYF& point : rings[index])
            AddObjectNode(obj.get(), point.x, point.y);
        if (index + 1 < rings.size()) {
            obj->last->flag |= NodePenUp;
            obj->flags |= ObjectSeveralParts;
        }
    }
    return obj;
}
