// SPDX-License-Identifier: GPL-3.0-or-later
#include "raster/ab_Draw.h"

#include "platform/AlphaBlend.h"
#include "platform/ByteOrder.h"

#include <algorithm>
#include <cmath>

// Converts the bitmap information header to and from its stored bytes, describes rows for readers
// that have no such header of their own, and does the translucent copy. ToBytes and FromBytes use
// the same fixed offsets, so a change to one must be mirrored in the other; writing field by field
// keeps the result independent of struct padding and the machine's byte order.
void TbitmapInfoHeader::ToBytes(uint8_t* bytes) const {
    platform::WriteU32LE(bytes, size);
    platform::WriteI32LE(bytes + 4, width);
    platform::WriteI32LE(bytes + 8, height);
    platform::WriteU16LE(bytes + 12, planes);
    platform::WriteU16LE(bytes + 14, bitCount);
    platform::WriteU32LE(bytes + 16, compression);
    platform::WriteU32LE(bytes + 20, imageSize);
    platform::WriteI32LE(bytes + 24, xPixelsPerMetre);
    platform::WriteI32LE(bytes + 28, yPixelsPerMetre);
    platform::WriteU32LE(bytes + 32, coloursUsed);
    platform::WriteU32LE(bytes + 36, coloursImportant);
}

// Values are taken as they stand, without checks, so the caller must validate sizes and bit count
// before using them.
TbitmapInfoHeader TbitmapInfoHeader::FromBytes(const uint8_t* bytes) {
    TbitmapInfoHeader header;
    header.size = platform::ReadU32LE(bytes);
    header.width = platform::ReadI32LE(bytes + 4);
    header.height = platform::ReadI32LE(bytes + 8);
    header.planes = platform::ReadU16LE(bytes + 12);
    header.bitCount = platform::ReadU16LE(bytes + 14);
    header.compression = platform::ReadU32LE(bytes + 16);
    header.imageSize = platform::ReadU32LE(bytes + 20);
    header.xPixelsPerMetre = platform::ReadI32LE(bytes + 24);
    header.yPixelsPerMetre = platform::ReadI32LE(bytes + 28);
    header.coloursUsed = platform::ReadU32LE(bytes + 32);
    header.coloursImportant = platform::ReadU32LE(bytes + 36);
    return header;
}

void TbDraw::SetRowHeader(int32_t width, int32_t height, int bitCount, int32_t pixelsPerMetre) {
    BitCount = bitCount;
    TbitmapInfoHeader& info = Header.info;
    // Starts from a fresh header, so compression, image size and colour counts left from an
    // earlier image return to 0.
    info = TbitmapInfoHeader{};
    info.size = TbitmapInfoHeader::kBytes;
    info.width = width;
    info.height = height;
    info.planes = 1;
    info.bitCount = static_cast<uint16_t>(bitCount);
    info.xPixelsPerMetre = pixelsPerMetre;
    info.yPixelsPerMetre = pixelsPerMetre;
    // Other depths leave here with the palette untouched, so entries set earlier remain in it.
    if (bitCount != 8)
        return;
    info.coloursUsed = 256;
    info.coloursImportant = 256;
    for (size_t i = 0; i < Header.palette.size(); ++i) {
        const auto level = static_cast<uint8_t>(i);
        Header.palette[i] = {level, level, level, 0};
    }
}

uint8_t TbDraw::OpacityOf(double percent) {
    // NaN is dealt with first because converting it to an integer is undefined. The sign is
    // dropped, so -50 acts as 50: 127.5, rounded to the even 128. Infinite values are cut to 100
    // and give 255.
    if (std::isnan(percent))
        return 0;
    const double opacity = std::nearbyint(std::min(std::fabs(percent), 100.0) * 255 / 100);
    return static_cast<uint8_t>(opacity);
}

// The parameters come in an unusual order, height before width and Y before X, with the source
// split around the destination. They are all plain ints, so a swapped pair compiles without
// complaint; the call below puts them in the order AlphaBlend takes.
bool TbDraw::Blend(platform::DeviceContext& destination, int destinationX, double percent, int sourceHeight,
                   int sourceWidth, int sourceY, int sourceX, const platform::DeviceContext& source,
                   int destinationHeight, int destinationWidth, int destinationY) const {
    platform::BlendFunction function;
    function.operation = platform::kBlendSourceOver;
    function.constantAlpha = OpacityOf(percent);
    return platform::AlphaBlend(destination, destinationX, destinationY, destinationWidth, destinationHeight,
                                source, sourceX, sourceY, sourceWidth, sourceHeight, function);
}
