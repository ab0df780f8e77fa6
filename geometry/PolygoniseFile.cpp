// SPDX-License-Identifier: GPL-3.0-or-later
#include "geometry/PolygoniseFile.h"

#include "geometry/npNode.h"

// Runs the steps in order on one local network, ending early when loading fails.
bool PolygoniseFile(const std::string& path) {
    Tnet net;
    if (!net.Load(path)) {
        return false;
    }
    net.DissolveSharedBoundaries();
    return net.FormPolygons(path);
}
