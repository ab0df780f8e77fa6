// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the datum reader: the input is taken as a projection settings file, a datum is
// read from it both ways and a point is shifted and projected with it. Odd values must give odd
// numbers, never a crash or undefined behaviour. The raw bytes are also decoded as a stored
// datum record.
#include "geodesy/nDatum.h"
#include "geodesy/ngProjection.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::filesystem::path folder = std::filesystem::temp_directory_path();
    const std::string path = (folder / "ktx-fuzz-projections.ini").string();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    for (const char* section : {"datum 1", "datum"}) {
        Tdatum shifter;
        if (!ReadDatumRec(path, section, shifter.Source, true) ||
            !ReadDatumRec(path, section, shifter.Target, false))
            continue;
        long double longitude = 0.1L, latitude = 0.9L, height = 10;
        shifter.Convert(longitude, latitude, height);
        long double easting = 0, northing = 0;
        UtmForward(-1, shifter.Source, longitude, latitude, easting, northing);
        UtmInverse(31, shifter.Source, easting, northing, longitude, latitude);
        NationalGridForward(longitude, latitude, easting, northing);
        NationalGridInverse(easting, northing, longitude, latitude);
        LambertConicInverse(shifter.Target, easting, northing, 0, 0.5L, 20, 45, 0, 0, longitude, latitude);
        AlbersInverse(shifter.Target, easting, northing, 0, 0.5L, 20, 45, 0, 0, longitude, latitude);
    }
    platform::ByteReader reader(data, size);
    const TDatumRec stored = DecodeDatumRec(reader);
    long double easting = 0, northing = 0;
    TransverseMercatorForward(stored, 0.1L, 0.9L, 0, 0, 0, 0, easting, northing);
    return 0;
}
