// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the Idrisi raster readers: the input is a documentation file (".rdc"), a line
// "--MID--" and the cells (".rst"). The documentation is read by both raster fronts; an image
// that opens must describe cells that lie in its file, and its rows are read, queried and, when
// small, loaded whole.
#include "FuzzInput.h"
#include "raster/ab_RST.h"
#include "raster/nbRead.h"

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzzinput::Pair pair = fuzzinput::SplitPair(data, size);
    fuzzinput::WriteFile("ktx-fuzz-idrisi.rdc", pair.first);
    const std::string image = fuzzinput::WriteFile("ktx-fuzz-idrisi.rst", pair.second);

    ab_RST::Tidrisi idrisi;
    idrisi.Open(image);
    if (idrisi.RowBuffer.BitCount != 8 && idrisi.RowBuffer.BitCount != 24)
        std::abort();

    TbmRead reader;
    if (!reader.OpenFile(image) || !reader.OpenKind())
        return 0;
    const int64_t cells = int64_t{reader.Width()} * reader.Height();
    if (reader.Width() <= 0 || reader.Height() <= 0 || cells > static_cast<int64_t>(pair.second.size()))
        std::abort();
    std::vector<uint8_t> row(static_cast<size_t>(reader.RowLength()));
    for (int y = 0; y < reader.Height() && y < 64; ++y)
        reader.ReadRow(reader.Height() - 1 - y, row);
    for (int x = -1; x <= reader.Width() && x < 64; ++x)
        reader.PixelColour(x, 0);
    reader.SampleSmooth(0.5, 0.5);
    double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
    if (!reader.GetExtent(xmin, ymin, xmax, ymax))
        std::abort();
    if (cells <= 1 << 20) {
        QImage bitmap;
        reader.LoadInto(bitmap);
    }
    return 0;
}
