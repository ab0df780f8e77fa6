// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "raster/ab_ECW.h"

#include <QImage>

#include <cstdint>
#include <string>
#include <vector>

// A stand-in for the ECW plugins in the tests: decoder and compressor entries over images kept
// in memory, put in place by `FakeEcw` for its lifetime (and the plugins' binding back after).
// Any file whose name ends in ".ecw" and exists opens as the fake image; pixel (x, y) is
// blue = x, green = y, red = 7 (each modulo 256). Views are sampled by the nearest pixel.
namespace ecwfixture {

struct SetView {
    uint32_t left = 0, top = 0, right = 0, bottom = 0, width = 0, height = 0;
};

struct FakeEcw {
    FakeEcw();
    ~FakeEcw();
    FakeEcw(const FakeEcw&) = delete;
    FakeEcw& operator=(const FakeEcw&) = delete;

    ab_ECW::TecwFileInfo info;
    std::vector<SetView> views;

    // Compressor: opens fail with `openError` while the width is below `smallestWidth`.
    int smallestWidth = 0;
    int openError = ab_ECW::kEcwImageTooSmall;
    int opens = 0;
    bool throwInCompress = false;
    ab_ECW::TecwCompressClient lastClient;
    std::string lastFile;
    // The red, green, blue input bands of every line compressed last, row after row.
    std::vector<uint8_t> compressedRgb;

    static FakeEcw* current;
};

// Writes a lossless JPEG 2000 file (".jp2" box format) of the bitmap through OpenJPEG, 3
// components of 8 bits, or 1 for a grey bitmap.
bool WriteJp2(const std::string& path, const QImage& bitmap, bool grey = false);

} // namespace ecwfixture
