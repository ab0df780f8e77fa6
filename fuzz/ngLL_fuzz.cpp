// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the projection settings of a project or settings file: the input is the file,
// whose "projection" section (and the datum it names) sets up the coordinate converter. Points
// then go from latitude and longitude to the grid and back, and are written as coordinate texts
// in every style. Odd settings must give odd numbers or failed conversions, never a crash or
// undefined behaviour.
#include "FuzzScratch.h"
#include "base/bbase.h"
#include "geodesy/ngLL.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string folder = fuzzscratch::Folder("projection").string() + "/";
    BaseFolder = folder;
    const std::string path = folder + "settings.geo";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    TgLL converter;
    converter.SetUp(path, "projection");
    std::string text;
    converter.Description(text);
    for (const auto& [longitude, latitude] :
         {std::pair{-1.5, 51.0}, {10.0, 45.0}, {-75.0, 40.0}, {0.0, 89.9}}) {
        double easting = 0, northing = 0, backLongitude = 0, backLatitude = 0;
        if (converter.LatLongToGridD(easting, northing, longitude, latitude))
            converter.GridToLatLongD(backLongitude, backLatitude, easting, northing);
        for (int32_t style = 0; style <= 6; ++style)
            converter.CoordinateText(style, text, easting, northing);
    }
    return 0;
}
