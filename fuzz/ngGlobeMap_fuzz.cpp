// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the globe view's projecting of a latitude/longitude file: the input is taken as
// a drawing file and projected into another by the globe action in the kinds that trim,
// densify, cut and hide (Bonne on a box, the interrupted kind, orthographic, perspective) and by
// Mercator. Wild coordinates and objects must give false or a file, never a crash, a hang or a
// huge allocation.
#include "base/bbase.h"
#include "geodesy/ngGlobeMap.h"

#include "FuzzScratch.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string folder = [] {
        const std::string path = fuzzscratch::Folder("globe").string() + "/";
        BaseFolder = path;
        return path;
    }();
    const std::string source = folder + "source.dra";
    {
        std::ofstream out(source, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    std::string error;
    ProjectWithGlobeBox(source, folder + "bonne.dra", "bonne", -15, 15, 75, 90, 15, 0, error);
    ProjectWithGlobeBox(source, folder + "zelvane.dra", "zelvane", -180, -90, 180, 90, 15, 0, error);
    ProjectWithGlobeBox(source, folder + "perspective.dra", "perspective", -180, -90, 180, 90, 15, 0, error);
    ProjectWithGlobeBox(source, folder + "mercator.dra", "mercator", -180, -90, 180, 90, 15, 0, error);
    ProjectWithOrthographic(source, folder + "ortho.dra", 0, 15, 50, 10, error);
    return 0;
}
