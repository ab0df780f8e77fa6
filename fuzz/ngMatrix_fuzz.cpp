// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the correction matrix loader: the input is taken as a ".mtx" file; when it
// loads, points inside its first cells and outside every cell are converted both ways. A damaged
// file must be refused or give odd numbers, never a crash, a hang or a huge allocation.
#include "geodesy/ngMatrix.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::filesystem::path folder = std::filesystem::temp_directory_path();
    const std::string path = (folder / "ktx-fuzz-matrix.mtx").string();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    tMatrix matrix;
    if (!matrix.Load(path))
        return 0;
    // Walk a line of points across the British Isles (radians) and the corners of the globe.
    for (int step = 0; step <= 16; ++step) {
        const long double longitude = -0.14L + step * 0.01L, latitude = 0.87L + step * 0.01L;
        long double easting = 0, northing = 0, height = 0;
        matrix.Forward(easting, northing, longitude, latitude, 10, height);
        long double backLongitude = 0, backLatitude = 0;
        matrix.Inverse(backLongitude, backLatitude, easting, northing, height, height);
        long double dE = 0, dN = 0, dH = 0;
        matrix.Interpolate(matrix.FindCell(longitude, latitude), longitude, latitude, dE, dN, dH);
        matrix.Interpolate(step - 1, 1e30L, -1e30L, dE, dN, dH);
    }
    return 0;
}
