// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the JPEG reader: the input is taken as a ".jpg" file, opened, and its first
// rows decoded in full and cropped, then an earlier row again (which starts the decoding anew).
#include "FuzzInput.h"
#include "raster/ab_jpeg.h"

#include <algorithm>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzzinput::WriteFile(
        "ktx-fuzz-image.jpg", std::string_view(reinterpret_cast<const char*>(data), size));
    ab_jpeg::Tjpeg jpeg;
    if (!jpeg.Open(path))
        return 0;
    const int width = jpeg.Width();
    std::vector<uint8_t> row(static_cast<size_t>(width) * 3 + 4);
    for (int y = 0; y < std::min(jpeg.Height(), 16); ++y)
        if (!jpeg.ReadLine(y, 0, row, width - 1))
            return 0;
    jpeg.ReadLine(1, width / 2, row, width - 1);
    jpeg.ReadLine(0, 0, row, 0);
    return 0;
}
