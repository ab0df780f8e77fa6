// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tests/support/TempFolder.h"

#include <QImage>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// Fixtures and peers of the raster tests: images written sample by sample with libtiff (no
// compression, one layout the reference of every other), the libtiff and libjpeg tools that
// convert and decode them, and their outputs read back. A test skips when a tool is missing
// (scripts/install-deps installs them).
namespace rasterfixtures {

// A colour that changes from pixel to pixel in every channel, so that a row taken from the wrong
// place, with channels swapped or pixels shifted, differs.
QRgb PatternColour(int x, int y);

// Writes an uncompressed, striped TIFF of `samples` samples of `bits` bits per pixel whose sample
// s of pixel (x, y) is `sample(x, y, s)` (the bits of a float for 32-bit floating-point samples;
// every byte 0 without a sample function, for any layout); a colour map when given (3 x 2^bits
// values).
struct TiffSpec {
    int width = 0;
    int height = 0;
    int bits = 8;
    int samples = 3;
    int photometric = 2;
    int rowsPerStrip = 16;
    int sampleFormat = 1;
    std::function<uint32_t(int x, int y, int s)> sample;
    std::vector<uint16_t> colourMap;
};
bool WriteTiff(const std::string& path, const TiffSpec& spec);
// The pattern above as an 8-bit RGB TIFF.
bool WritePatternTiff(const std::string& path, int width, int height);

// A test whose folder is also the program's temporary folder (where the readers keep caches).
class InTempFolderTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    testsupport::TempFolder m_folder;
    std::string m_savedTemp;
};

// The offset of the link to the next directory at the end of a little-endian TIFF's first
// directory.
size_t FirstDirectoryLink(const std::string& bytes);

// The program's path, empty when it is not installed.
std::string Tool(const std::string& name);
// Runs the program; its standard output, nothing when it fails.
std::optional<std::string> Run(const std::string& program, const std::vector<std::string>& arguments);

// A binary PPM (P6) or PGM (P5) of 8-bit samples, as djpeg writes it.
struct Pnm {
    int width = 0;
    int height = 0;
    int channels = 0;
    std::vector<uint8_t> samples;
    const uint8_t* Pixel(int x, int y) const {
        return samples.data() + (static_cast<size_t>(y) * width + x) * channels;
    }
};
std::optional<Pnm> ReadPnm(const std::string& bytes);
// Writes the pattern above as a PPM.
std::string PatternPpm(int width, int height);

// What `gdalinfo -json` tells of a raster: its size, band count and geotransform (x of the
// left edge, pixel width, two rotation terms, y of the top edge, minus the pixel height).
struct GdalRaster {
    int width = 0;
    int height = 0;
    int bands = 0;
    std::array<double, 6> transform{};
};
std::optional<GdalRaster> GdalInfo(const std::string& file);
// The pixels of a raster of one or three byte bands as GDAL reads them, converted by
// `gdal_translate` into a PNM file of that name.
std::optional<Pnm> GdalPixels(const std::string& file, const std::string& pnmFile);

} // namespace rasterfixtures

#define REQUIRE_RASTER_TOOL(name)                                                                            \
    if (rasterfixtures::Tool(name).empty())                                                                  \
    GTEST_SKIP() << name " is not installed"
