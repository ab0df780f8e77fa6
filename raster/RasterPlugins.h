// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/bbase.h"

#include <string>

// The folder of the installation that holds the optional raster plugins (the ECW and MrSID
// libraries and programs): "plugins" in the program folder. platform/PluginLibrary.h says which
// files there are trusted.
inline std::string RasterPluginFolder() {
    return BaseFolder + "plugins/";
}
