// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "geometry/ag_Trig.h"

#include <map>
#include <string>
#include <vector>

// The GDAL command-line tools as reference peers of the format tests: running them and reading
// what `ogrinfo -al` reports. Tests skip when a tool is not installed (see `OgrToolPath`).
namespace testsupport {

// The full path of the tool, empty when it is not installed.
std::string OgrToolPath(const std::string& name);
// The python interpreter that has the GDAL bindings (Debian's python3 before one of the user's
// own, which may lack them); empty when none has.
std::string GdalPython();
// Runs the tool with its arguments (no shell); false when it fails or does not finish in a minute.
bool RunOgrTool(const std::string& name, const std::vector<std::string>& arguments, std::string& output);

// One feature as `ogrinfo -al` lists it: its field values by name and its geometry text.
struct OgrFeature {
    std::map<std::string, std::string> fields;
    std::string wkt;
};
// The features of the first layer of `ogrinfo -ro -al` of the file (extra arguments go before
// the file name).
std::vector<OgrFeature> OgrFeatures(const std::string& path, const std::vector<std::string>& extra = {});

// The coordinate lists of a geometry text, each innermost bracketed list one chain, in order:
// "POLYGON ((0 0,1 0,1 1,0 0),(...))" gives two chains, "POINT (5 6)" one of one point.
TpolyXyValues WktChains(const std::string& wkt);

} // namespace testsupport

#define REQUIRE_OGR_TOOL(name)                                                                               \
    if (testsupport::OgrToolPath(name).empty())                                                              \
    GTEST_SKIP() << name " is not installed"
