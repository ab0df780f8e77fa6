// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the orthophoto readers: the input is taken as a ".doq" file whose keyword header
// is read by both raster fronts; an image that opens must describe rows that lie in its file,
// and its rows are read, queried and, when small, loaded whole.
#include "FuzzInput.h"
#include "raster/ab_DOQ.h"
#include "raster/nbRead.h"

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string image = fuzzinput::WriteFile(
        "ktx-fuzz-image.doq", std::string_view(reinterpret_cast<const char*>(data), size));

    ab_DOQ::Tdoq doq;
    doq.Open(image);
    if (doq.RowBuffer.BitCount != 8 && doq.RowBuffer.BitCount != 24)
        std::abort();

    TbmRead reader;
    if (!reader.OpenFile(image) || !reader.OpenKind())
        return 0;
    const int64_t rowBytes = int64_t{reader.Width()} * (reader.BitsPerPixel() / 8);
    if (reader.Width() <= 0 || reader.Height() <= 0 ||
        rowBytes * reader.Height() > static_cast<int64_t>(size))
        std::abort();
    std::vector<uint8_t> row(static_cast<size_t>(reader.RowLength()));
    for (int y = 0; y < reader.Height() && y < 64; ++y)
        if (!reader.ReadRow(reader.Height() - 1 - y, row))
            std::abort();
    for (int x = -1; x <= reader.Width() && x < 64; ++x)
        reader.PixelColour(x, reader.Height() - 1);
    double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
    if (!reader.GetExtent(xmin, ymin, xmax, ymax))
        std::abort();
    if (int64_t{reader.Width()} * reader.Height() <= 1 << 20) {
        QImage bitmap;
        if (!reader.LoadInto(bitmap))
            std::abort();
    }
    return 0;
}
