// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Line work for the node network tests: coordinate text ("0 0, 0 10*, 10 10; 2 2, ...") where a
// vertex followed by "*" carries the keep bit and one followed by "~" carries no keep bit in
// the file, not even at an end (where the drawing-file writer puts one). Every "~" vertex must
// be the only vertex of the file at its place.
namespace geometrytest {

struct NetShape {
    uint8_t kind;
    std::string text;
    std::string name;
    std::string id;
    int style;
};

bool WriteNetShapes(const std::string& path, const std::vector<NetShape>& shapes);

} // namespace geometrytest
