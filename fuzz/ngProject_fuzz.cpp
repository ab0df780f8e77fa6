// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the project tokens and the sorted ini writer: the input is taken as a project,
// its folder tokens are resolved and it is written sorted, with and without relative paths.
// Odd lines must give odd files, never a crash, a hang or undefined behaviour.
#include "prefs/ngProject.h"

#include "FuzzInput.h"

#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string project = fuzzinput::WriteFile(
        "ktx-fuzz-project.geo", std::string_view(reinterpret_cast<const char*>(data), size));
    const std::string sorted = fuzzinput::WriteFile("ktx-fuzz-sorted.geo", {});
    ResolveRootPaths(project, "/maps/Projects");
    ResolveRootPaths(project, "/");
    WriteSortedIni(project, sorted, "project", true);
    WriteSortedIni(project, sorted, "", false);
    RelativeValue(std::string(reinterpret_cast<const char*>(data), size), "/maps/projects/", "/maps/");
    return 0;
}
