// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the US State Plane zone table "usState.dbf": the input is the table in the
// program folder, then a line "--MID--" and a degrees-and-minutes text. The text is read as an
// angle; the table's zones are listed, and each of its first zones is selected under both datums
// and a point projected there and back. Odd rows must give odd numbers or failed conversions,
// never a crash or undefined behaviour.
#include "FuzzInput.h"
#include "FuzzScratch.h"
#include "base/bbase.h"
#include "geodesy/ngLL.h"
#include "geodesy/ngStatePlane.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzzinput::Pair parts = fuzzinput::SplitPair(data, size);
    const std::string folder = fuzzscratch::Folder("usstate").string() + "/";
    BaseFolder = folder;
    {
        std::ofstream out(folder + "usState.dbf", std::ios::binary | std::ios::trunc);
        out.write(parts.first.data(), static_cast<std::streamsize>(parts.first.size()));
    }
    DegreesMinutesText(std::string(parts.second));
    TgLL converter;
    TstatePlane zones(converter);
    for (int row = 0; row < static_cast<int>(zones.Zones().size()) && row < 16; ++row) {
        for (const char* datum : {"nad 1983", "NAD 1927"}) {
            zones.SetDatumText(datum);
            zones.SetZone(row);
            long double easting = 0, northing = 0, longitude = 0, latitude = 0;
            if (zones.Forward(-1.5L, 0.7L, easting, northing))
                zones.Inverse(easting, northing, longitude, latitude);
        }
        zones.IndexOfZone(zones.Zones()[static_cast<size_t>(row)]);
    }
    zones.SetZone(-1);
    return 0;
}
