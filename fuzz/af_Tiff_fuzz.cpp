// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the TIFF readers and the GeoTIFF walk: the input is taken as a ".tif" file,
// opened by both readers, some of its rows read in order and out of it, its position read;
// a copy is given a position, which must then read back.
#include "FuzzInput.h"
#include "FuzzScratch.h"
#include "base/bbase.h"
#include "raster/ImageFacts.h"
#include "raster/ab_Tiff2.h"
#include "raster/af_Tiff.h"

#include <algorithm>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string scratch = fuzzscratch::Folder("tiff").string() + "/";
    SetTempFolder(scratch);
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string path = fuzzinput::WriteFile("ktx-fuzz-image.tif", bytes);
    TiffCompressionSupported(path);

    ab_Tiff2::TreadTiff front;
    front.Open(path);
    // Images measured at open read every row; the large ones a fuzz input can claim are only
    // opened by the front, which reads none.
    if (front.IsOpen() && int64_t{front.Width()} * front.Height() <= 1 << 20) {
        af_Tiff::TreadTiff reader;
        reader.Open(path);
        const int height = reader.Height();
        for (int row = 0; row < std::min(height, 24); ++row)
            reader.ReadLine(row);
        for (const int row : {height - 1, height / 2, 0, -1, height})
            reader.ReadLine(row);
    }

    af_Tiff::TgeoTiff geo;
    double pixelSize = 0, topY = 0, leftX = 0;
    geo.ReadTags(path, pixelSize, topY, leftX);
    const std::string copy = fuzzinput::WriteFile("ktx-fuzz-image-copy.tif", bytes);
    if (geo.AppendTags(copy, 5000, 1000, 2)) {
        if (!geo.ReadTags(copy, pixelSize, topY, leftX) || pixelSize != 2 || topY != 5000 || leftX != 1000)
            std::abort();
    }
    return 0;
}
