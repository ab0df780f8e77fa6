// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the image calibration: the input is an image file and, after a line
// "--MID--", its world file. The position is read with the world file, then from the image
// alone (its trailer); then a calibration trailer is saved into the image, which must read back
// as the position saved, and saved again without changing the file.
#include "FuzzInput.h"
#include "FuzzScratch.h"
#include "raster/ImageCalibration.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void Write(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string folder = fuzzscratch::Folder("calibration").string() + "/";
    const std::string image = folder + "image.bmp";
    const std::string worldFile = folder + "image.bpw";
    const fuzzinput::Pair parts = fuzzinput::SplitPair(data, size);
    Write(image, parts.first);
    Write(worldFile, parts.second);

    double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
    ReadImageCalibration(image, xmin, ymin, xmax, ymax, 37, 23);
    std::remove(worldFile.c_str());
    ReadImageCalibration(image, xmin, ymin, xmax, ymax, 37, 23);

    if (!SaveImageCalibration(image, false, 1234.5, 0, 0, 6789.25, 0.5))
        std::abort();
    if (!ReadImageCalibration(image, xmin, ymin, xmax, ymax, 37, 23) ||
        ImageCalibrationSource != CalibrationTrailer)
        std::abort();
    if (std::fabs(xmin - 1234.5) > 1e-6 || std::fabs(ymax - 6789.25) > 1e-6 ||
        std::fabs(xmax - (1234.5 + 37 * 0.5)) > 1e-6)
        std::abort();
    const std::string saved = Contents(image);
    if (!SaveImageCalibration(image, false, 1234.5, 0, 0, 6789.25, 0.5) || Contents(image) != saved)
        std::abort();
    return 0;
}
