// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the blank surface's window from a source image: the input is a ".bmp" file
// and, after a line "--MID--", its world file. The width and height come from the bitmap's
// header (any 32-bit values, a short file), the edges from the world file; the sanitizers
// watch the reading.
#include "FuzzInput.h"
#include "FuzzScratch.h"
#include "surface/nsBlank.h"

#include <fstream>

namespace {

void Write(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string folder = fuzzscratch::Folder("blank").string() + "/";
    const std::string image = folder + "source.bmp";
    const fuzzinput::Pair parts = fuzzinput::SplitPair(data, size);
    Write(image, parts.first);
    Write(folder + "source.bpw", parts.second);
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    if (!BlankSurfaceExtent(image, minX, minY, maxX, maxY))
        return 0;
    // A source that reads gives a window the dialogue can show.
    volatile double width = maxX - minX;
    (void)width;
    return 0;
}
