// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the bitmap file readers: the input is taken as a ".bmp" file whose headers and
// palette are read, and whose size and depth are asked; a file that opens must describe rows
// that lie in it.
#include "FuzzInput.h"
#include "raster/ImageFacts.h"
#include "raster/ab_BMP.h"
#include "raster/ab_Palette.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzzinput::WriteFile(
        "ktx-fuzz-image.bmp", std::string_view(reinterpret_cast<const char*>(data), size));
    ab_BMP::Tbmp bitmap;
    bitmap.Open(path);
    if (bitmap.IsOpen()) {
        const uint32_t compression = bitmap.RowBuffer().Header.info.compression;
        const bool uncompressed = compression == 0 || compression == 3;
        const int64_t rows = bitmap.Height() < 0 ? -int64_t{bitmap.Height()} : bitmap.Height();
        if (bitmap.PixelDataOffset() >= size ||
            (uncompressed &&
             bitmap.PixelDataOffset() + bitmap.RowBytes() * rows > static_cast<int64_t>(size)))
            std::abort();
    }
    ab_Palette::Tbmpalette palette;
    palette.ReadBmpPalette(path);
    QImage indexed(4, 4, QImage::Format_Indexed8);
    palette.ApplyTo(indexed);
    int32_t width = 0, height = 0, bits = 0;
    ImageSizeAndKind(path, width, height, bits);
    return 0;
}
