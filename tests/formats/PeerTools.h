// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "geometry/ag_Trig.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

// The outside tools the format tests compare against: GDAL's ogr2ogr and ogrinfo, shapelib's
// shpdump and dbfdump, and a Python that has ezdxf. Each is looked up on PATH; a test skips when
// its tool is missing (scripts/install-deps installs them).
namespace peers {

// The program's path, empty when it is not installed.
std::string Tool(const std::string& name);
// A python3 that imports ezdxf; empty when there is none.
std::string PythonWithEzdxf();
// Runs the tool and answers its standard output; nothing when it fails.
std::optional<std::string> Run(const std::string& program, const std::vector<std::string>& arguments);

// One feature as ogr2ogr gives it in GeoJSON: its geometry type ("" for a null geometry), every
// ring or part of it in order (a point is one part of one point) and its properties as texts.
struct Feature {
    std::string type;
    std::vector<Txyvalues> parts;
    std::map<std::string, std::string> properties;
};
// The features of a file read by GDAL; `options` go before the file names (config options).
std::optional<std::vector<Feature>> Features(const std::string& path,
                                             const std::vector<std::string>& options = {});

} // namespace peers
