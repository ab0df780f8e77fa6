// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/geometry/ShapeText.h"

#include <sstream>

namespace geometrytest {

// Each piece between commas must start with two numbers; a piece that doesn't is skipped without
// an error, so "0 0, x, 1 1" gives two points.
Txyvalues Chain(const std::string& text) {
    Txyvalues chain;
    std::stringstream points(text);
    std::string point;
    while (std::getline(points, point, ',')) {
        std::istringstream values(point);
        values.imbue(std::locale::classic());
        TxyRec p;
        if (values >> p.x >> p.y)
            chain.push_back(p);
    }
    return chain;
}

TpolyXyValues Chains(const std::string& text) {
    TpolyXyValues chains;
    std::stringstream parts(text);
    std::string part;
    // An empty piece between semicolons still adds an empty chain, but empty text adds none.
    while (std::getline(parts, part, ';'))
        chains.push_back(Chain(part));
    return chains;
}

} // namespace geometrytest
