// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the JPEG 2000 reading behind the ECW reader: the input is taken as a ".jp2" file;
// an image that opens must have a size, and its rows and a screen view of it are read. Inputs
// that claim very large images are only opened, so that the run stays with the parsing.
#include "FuzzInput.h"
#include "raster/ab_ECW.h"

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string image = fuzzinput::WriteFile(
        "ktx-fuzz-image.jp2", std::string_view(reinterpret_cast<const char*>(data), size));
    ab_ECW::Tecw reader;
    if (!reader.Open(image))
        return 0;
    if (reader.Width() <= 0 || reader.Height() <= 0 || reader.Stride() < 3 * int64_t{reader.Width()})
        std::abort();
    if (int64_t{reader.Width()} * reader.Height() > (1 << 20))
        return 0;
    std::vector<uint8_t> rows(static_cast<size_t>(reader.Stride()) * 2);
    reader.ReadLines(0, reader.Width() - 1, rows.data(), reader.Height() >= 2 ? 2 : 1, 0);
    if (reader.SetScreenView(32, 32, reader.PixelSize() * 2, reader.Ymin(), reader.Xmin())) {
        for (int y = 0; y < reader.ViewHeight(); ++y)
            if (!reader.ReadLine())
                std::abort();
        if (reader.ReadLine())
            std::abort();
    }
    return 0;
}
