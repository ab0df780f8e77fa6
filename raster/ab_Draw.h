// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace platform {
class DeviceContext;
}

// The description of an open raster image that every reader of the newer raster units carries,
// and the translucent copy that drawing code does through it.

// The 40-byte information header of a device-independent bitmap, field by field. Stored
// little-endian in this order: size, width, height, planes, bit count, compression, image size,
// pixels per metre in x and y, colours used, colours important.
struct TbitmapInfoHeader {
    static constexpr size_t kBytes = 40;
    uint32_t size = 0;
    int32_t width = 0;
    int32_t height = 0; // positive: rows stored bottom-up; negative: top-down
    uint16_t planes = 0;
    uint16_t bitCount = 0;
    uint32_t compression = 0;
    uint32_t imageSize = 0;
    int32_t xPixelsPerMetre = 0;
    int32_t yPixelsPerMetre = 0;
    uint32_t coloursUsed = 0;
    uint32_t coloursImportant = 0;

    // The 40 bytes at `bytes`, which must hold them.
    void ToBytes(uint8_t* bytes) const;
    static TbitmapInfoHeader FromBytes(const uint8_t* bytes);
};

// A palette entry as bitmap files store it.
struct TpaletteEntry {
    uint8_t blue = 0;
    uint8_t green = 0;
    uint8_t red = 0;
    uint8_t reserved = 0;
};

// The header block: the information header and room for 256 palette entries.
struct TbitmapHeaderBlock {
    TbitmapInfoHeader info;
    std::array<TpaletteEntry, 256> palette{};
};

// `TbDraw`: the row buffer of a raster reader. The reader fills the header block, the bit
// count it delivers rows in (1, 4, 8, 16, 24 or 32) and the resolution when it opens a file; a
// new one has a zero header block, bit count 0 and 300 dots per inch. It lives as long as its
// reader.
class TbDraw {
public:
    TbitmapHeaderBlock Header;
    int BitCount = 0;
    double Resolution = 300; // dots per inch

    // Describes rows of width x height pixels of the bit count: a 40-byte header with one
    // plane, no compression and the pixels per metre both ways; 8-bit rows also say 256 colours
    // used and important and take a grey palette (entry i = i, i, i). The bit count is set too.
    void SetRowHeader(int32_t width, int32_t height, int bitCount, int32_t pixelsPerMetre);

    // The opacity byte of a percentage: round(|percent| x 255 / 100), halves to even, at most 255.
    static uint8_t OpacityOf(double percent);

    // Copies the source rectangle onto the destination rectangle (stretched when the sizes
    // differ) at the opacity of the percentage, over what lies below. False, and nothing drawn,
    // when the copy cannot be made: a size not above 0, or a source that cannot be read back.
    bool Blend(platform::DeviceContext& destination, int destinationX, double percent, int sourceHeight,
               int sourceWidth, int sourceY, int sourceX, const platform::DeviceContext& source,
               int destinationHeight, int destinationWidth, int destinationY) const;
};
