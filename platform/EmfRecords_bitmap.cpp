// SPDX-License-Identifier: GPL-3.0-or-later
// The bitmap record: a device-independent bitmap (info header, palette, rows from the bottom up
// or the top down) inside a stretch record.
#include "platform/EmfRecords.h"

#include <algorithm>
#include <cstdlib>

namespace platform {

namespace {

constexpr uint32_t kFixedFields = 80; // type to destination height
constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint32_t kUncompressed = 0;
constexpr uint32_t kRunLength8 = 1;
constexpr uint32_t kRunLength4 = 2;
constexpr uint32_t kJpeg = 4;
constexpr uint32_t kPng = 5;
constexpr uint32_t kPaletteColours = 0; // palette entries are colours, not palette indices
// The largest bitmap taken, in pixels: bigger ones are left undrawn rather than allocated.
constexpr uint64_t kLargestBitmap = uint64_t(1) << 26;

uint64_t RowBytes(uint64_t width, uint32_t bitsPerPixel) {
    return ((width * bitsPerPixel + 31) / 32) * 4;
}

bool Within(uint32_t offset, uint32_t size, uint32_t recordSize) {
    return offset <= recordSize && size <= recordSize - offset;
}

// A picture kept whole in its own format (JPEG or PNG); a null image when it does not read or
// is not of the size the header gives.
QImage DecodeEmbeddedPicture(const uint8_t* bits, uint32_t bitsSize, int32_t width, uint64_t rows,
                             const char* format) {
    QImage picture;
    if (!picture.loadFromData(bits, static_cast<int>(std::min<uint32_t>(bitsSize, INT32_MAX)), format))
        return QImage();
    if (picture.width() != width || static_cast<uint64_t>(picture.height()) != rows)
        return QImage();
    // The file keeps its rows top down; the caller orders them as the header says.
    return picture.convertToFormat(QImage::Format_RGB32);
}

// Run-length coded palette indices (8 or 4 bits per pixel): pairs of a count and an index (two
// indices alternating for 4 bits), or after a zero count an end of row (0), the end (1), a
// move (2, then columns and rows) or a run of that many literal indices padded to whole 16-bit
// words. Rows run from the bottom up; pixels the codes never reach keep palette colour 0, and
// codes past the picture's edges draw nothing. False when a code runs past the data.
bool DecodeRunLength(const uint8_t* bits, uint32_t bitsSize, bool fourBits, const std::vector<QRgb>& palette,
                     QImage& image) {
    const int width = image.width();
    const int rows = image.height();
    image.fill(palette.empty() ? qRgb(0, 0, 0) : palette.front());
    const auto colour = [&](uint32_t index) {
        return index < palette.size() ? palette[index] : qRgb(0, 0, 0);
    };
    const auto put = [&](int x, int y, uint32_t index) {
        if (x >= 0 && x < width && y >= 0 && y < rows)
            reinterpret_cast<QRgb*>(image.scanLine(rows - 1 - y))[x] = colour(index);
    };
    uint64_t at = 0;
    int x = 0, y = 0;
    while (at + 2 <= bitsSize) {
        const uint8_t count = bits[at];
        const uint8_t value = bits[at + 1];
        at += 2;
        if (count > 0) {
            for (int i = 0; i < count; ++i)
                put(x + i, y, fourBits ? (i % 2 == 0 ? value >> 4 : value & 0xF) : value);
            x += count;
            continue;
        }
        if (value == 0) {
            x = 0;
            ++y;
        } else if (value == 1) {
            return true;
        } else if (value == 2) {
            if (at + 2 > bitsSize)
                return false;
            x += bits[at];
            y += bits[at + 1];
            at += 2;
        } else {
            const uint64_t bytes = fourBits ? (value + 1u) / 2 : value;
            const uint64_t padded = (bytes + 1) / 2 * 2;
            if (at + bytes > bitsSize)
                return false;
            for (int i = 0; i < value; ++i) {
                const uint8_t byte = bits[at + (fourBits ? i / 2 : i)];
                put(x + i, y, fourBits ? (i % 2 == 0 ? byte >> 4 : byte & 0xF) : byte);
            }
            x += value;
            at += std::min<uint64_t>(padded, bitsSize - at);
        }
        if (y >= rows)
            return true; // nothing further lies in the picture
    }
    // Data that ends without its end code still shows what it coded.
    return true;
}

// The pixels of a bitmap; a null image for one that is not of a kind read here.
QImage DecodeBitmap(const uint8_t* info, uint32_t infoSize, const uint8_t* bits, uint32_t bitsSize,
                    uint32_t usage) {
    const int32_t width = ReadI32LE(info + 4);
    const int32_t height = ReadI32LE(info + 8);
    const uint16_t bitsPerPixel = ReadU16LE(info + 14);
    const uint32_t compression = ReadU32LE(info + 16);
    const uint32_t coloursUsed = ReadU32LE(info + 32);
    const uint32_t headerSize = ReadU32LE(info);
    if (usage != kPaletteColours || width <= 0 || height == 0 || height == INT32_MIN)
        return QImage();
    const uint64_t rows = static_cast<uint64_t>(std::abs(height));
    if (uint64_t(width) * rows > kLargestBitmap)
        return QImage();
    if (compression == kJpeg || compression == kPng)
        return DecodeEmbeddedPicture(bits, bitsSize, width, rows, compression == kJpeg ? "JPG" : "PNG");
    const bool runLength = (compression == kRunLength8 && bitsPerPixel == 8) ||
                           (compression == kRunLength4 && bitsPerPixel == 4);
    if (compression != kUncompressed && !runLength)
        return QImage();
    // Run-length bitmaps are kept bottom up.
    if (runLength && height < 0)
        return QImage();
    if (bitsPerPixel != 1 && bitsPerPixel != 4 && bitsPerPixel != 8 && bitsPerPixel != 24 &&
        bitsPerPixel != 32)
        return QImage();
    const uint64_t stride = RowBytes(static_cast<uint64_t>(width), bitsPerPixel);
    if (!runLength && stride * rows > bitsSize)
        return QImage();
    std::vector<QRgb> palette;
    if (bitsPerPixel <= 8) {
        const uint32_t entries = coloursUsed != 0 ? coloursUsed : (1u << bitsPerPixel);
        if (entries > (1u << bitsPerPixel) || headerSize > infoSize ||
            uint64_t(entries) * 4 > infoSize - headerSize)
            return QImage();
        for (uint32_t i = 0; i < entries; ++i) {
            const uint8_t* entry = info + headerSize + 4 * i;
            palette.push_back(qRgb(entry[2], entry[1], entry[0]));
        }
    }
    QImage image(width, static_cast<int>(rows), QImage::Format_RGB32);
    if (runLength) {
        if (image.isNull() || !DecodeRunLength(bits, bitsSize, bitsPerPixel == 4, palette, image))
            return QImage();
        return image;
    }
    if (image.isNull())
        return QImage();
    for (uint64_t row = 0; row < rows; ++row) {
        const uint8_t* source = bits + stride * row;
        // Rows run from the bottom up unless the height is negative.
        QRgb* target =
            reinterpret_cast<QRgb*>(image.scanLine(static_cast<int>(height > 0 ? rows - 1 - row : row)));
        for (int32_t x = 0; x < width; ++x) {
            switch (bitsPerPixel) {
            case 24:
                target[x] = qRgb(source[3 * x + 2], source[3 * x + 1], source[3 * x]);
                break;
            case 32:
                target[x] = qRgb(source[4 * x + 2], source[4 * x + 1], source[4 * x]);
                break;
            default: {
                const uint32_t bit = static_cast<uint32_t>(x) * bitsPerPixel;
                const uint32_t shift = 8 - bitsPerPixel - (bit % 8);
                const uint32_t index = (source[bit / 8] >> shift) & ((1u << bitsPerPixel) - 1);
                target[x] = index < palette.size() ? palette[index] : qRgb(0, 0, 0);
                break;
            }
            }
        }
    }
    return image;
}

// The info header and the rows of a 24-bit bottom-up bitmap of the image.
void WriteBitmap(ByteWriter& out, const QImage& pixels) {
    const uint32_t width = static_cast<uint32_t>(pixels.width());
    const uint32_t height = static_cast<uint32_t>(pixels.height());
    const uint32_t stride = static_cast<uint32_t>(RowBytes(width, 24));
    out.U32(kInfoHeaderSize);
    out.I32(static_cast<int32_t>(width));
    out.I32(static_cast<int32_t>(height)); // bottom-up
    out.U16(1);
    out.U16(24);
    out.U32(kUncompressed);
    out.U32(stride * height);
    out.I32(3780); // 96 pixels per inch, as pixels per metre
    out.I32(3780);
    out.U32(0);
    out.U32(0);
    for (uint32_t row = height; row-- > 0;) {
        const QRgb* line = reinterpret_cast<const QRgb*>(pixels.constScanLine(static_cast<int>(row)));
        for (uint32_t x = 0; x < width; ++x) {
            out.U8(static_cast<uint8_t>(qBlue(line[x])));
            out.U8(static_cast<uint8_t>(qGreen(line[x])));
            out.U8(static_cast<uint8_t>(qRed(line[x])));
        }
        out.Zeros(stride - 3 * width);
    }
}

uint32_t BitmapBytes(const QImage& pixels) {
    return static_cast<uint32_t>(RowBytes(static_cast<uint32_t>(pixels.width()), 24)) *
           static_cast<uint32_t>(pixels.height());
}

// Reads the bitmap that the offsets (from the record's start) point at; false when they do not
// fit the record.
bool ReadBitmap(const EmfRecordView& record, uint32_t infoOffset, uint32_t infoSize, uint32_t bitsOffset,
                uint32_t bitsSize, uint32_t usage, QImage& image, bool& bottomUp) {
    const uint8_t* fields = record.bytes;
    if (!Within(infoOffset, infoSize, record.size) || !Within(bitsOffset, bitsSize, record.size) ||
        infoSize < kInfoHeaderSize || ReadU32LE(fields + infoOffset) < kInfoHeaderSize)
        return false;
    bottomUp = ReadI32LE(fields + infoOffset + 8) > 0;
    image = DecodeBitmap(fields + infoOffset, infoSize, fields + bitsOffset, bitsSize, usage);
    return true;
}

} // namespace

void EmrStretchDIBitsRecord::Write(ByteWriter& out) const {
    EmfRecordWriter record(out, EmrStretchDIBits);
    const QImage pixels = image.convertToFormat(QImage::Format_RGB32);
    out.I32(bounds.left);
    out.I32(bounds.top);
    out.I32(bounds.right);
    out.I32(bounds.bottom);
    out.I32(destination.x);
    out.I32(destination.y);
    out.I32(source.x);
    out.I32(source.y);
    out.I32(sourceSize.width);
    out.I32(sourceSize.height);
    out.U32(kFixedFields);
    out.U32(kInfoHeaderSize);
    out.U32(kFixedFields + kInfoHeaderSize);
    out.U32(BitmapBytes(pixels));
    out.U32(kPaletteColours);
    out.U32(rasterOperation);
    out.I32(destinationSize.width);
    out.I32(destinationSize.height);
    WriteBitmap(out, pixels);
}

std::optional<EmrStretchDIBitsRecord> EmrStretchDIBitsRecord::Read(const EmfRecordView& record) {
    if (record.size < kFixedFields)
        return std::nullopt;
    const uint8_t* fields = record.bytes;
    EmrStretchDIBitsRecord bitmap;
    bitmap.bounds = {ReadI32LE(fields + 8), ReadI32LE(fields + 12), ReadI32LE(fields + 16),
                     ReadI32LE(fields + 20)};
    bitmap.destination = {ReadI32LE(fields + 24), ReadI32LE(fields + 28)};
    bitmap.source = {ReadI32LE(fields + 32), ReadI32LE(fields + 36)};
    bitmap.sourceSize = {ReadI32LE(fields + 40), ReadI32LE(fields + 44)};
    const uint32_t infoOffset = ReadU32LE(fields + 48);
    const uint32_t infoSize = ReadU32LE(fields + 52);
    const uint32_t bitsOffset = ReadU32LE(fields + 56);
    const uint32_t bitsSize = ReadU32LE(fields + 60);
    const uint32_t usage = ReadU32LE(fields + 64);
    bitmap.rasterOperation = ReadU32LE(fields + 68);
    bitmap.destinationSize = {ReadI32LE(fields + 72), ReadI32LE(fields + 76)};
    if (infoSize == 0)
        return bitmap; // a raster operation without a bitmap
    if (!ReadBitmap(record, infoOffset, infoSize, bitsOffset, bitsSize, usage, bitmap.image, bitmap.bottomUp))
        return std::nullopt;
    return bitmap;
}

// Type and size, bounds, destination box, blend function, source origin, source transform,
// source background colour, usage, the bitmap's offsets and sizes, source extent.
constexpr uint32_t kAlphaBlendFixedFields = 108;
constexpr uint8_t kBlendOver = 0;

void EmrAlphaBlendRecord::Write(ByteWriter& out) const {
    EmfRecordWriter record(out, EmrAlphaBlend);
    const QImage pixels = image.convertToFormat(QImage::Format_RGB32);
    out.I32(bounds.left);
    out.I32(bounds.top);
    out.I32(bounds.right);
    out.I32(bounds.bottom);
    out.I32(destination.x);
    out.I32(destination.y);
    out.I32(destinationSize.width);
    out.I32(destinationSize.height);
    out.U8(kBlendOver);
    out.U8(0);
    out.U8(constantAlpha);
    out.U8(0); // no per-pixel alpha
    out.I32(source.x);
    out.I32(source.y);
    for (const float value : {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f})
        out.F32(value);
    out.U32(0); // source background colour
    out.U32(kPaletteColours);
    out.U32(kAlphaBlendFixedFields);
    out.U32(kInfoHeaderSize);
    out.U32(kAlphaBlendFixedFields + kInfoHeaderSize);
    out.U32(BitmapBytes(pixels));
    out.I32(sourceSize.width);
    out.I32(sourceSize.height);
    WriteBitmap(out, pixels);
}

std::optional<EmrAlphaBlendRecord> EmrAlphaBlendRecord::Read(const EmfRecordView& record) {
    if (record.size < kAlphaBlendFixedFields)
        return std::nullopt;
    const uint8_t* fields = record.bytes;
    EmrAlphaBlendRecord blend;
    blend.bounds = {ReadI32LE(fields + 8), ReadI32LE(fields + 12), ReadI32LE(fields + 16),
                    ReadI32LE(fields + 20)};
    blend.destination = {ReadI32LE(fields + 24), ReadI32LE(fields + 28)};
    blend.destinationSize = {ReadI32LE(fields + 32), ReadI32LE(fields + 36)};
    blend.constantAlpha = fields[42];
    blend.source = {ReadI32LE(fields + 44), ReadI32LE(fields + 48)};
    const uint32_t usage = ReadU32LE(fields + 80);
    const uint32_t infoOffset = ReadU32LE(fields + 84);
    const uint32_t infoSize = ReadU32LE(fields + 88);
    const uint32_t bitsOffset = ReadU32LE(fields + 92);
    const uint32_t bitsSize = ReadU32LE(fields + 96);
    blend.sourceSize = {ReadI32LE(fields + 100), ReadI32LE(fields + 104)};
    if (!ReadBitmap(record, infoOffset, infoSize, bitsOffset, bitsSize, usage, blend.image, blend.bottomUp))
        return std::nullopt;
    return blend;
}

} // namespace platform

namespace platform {

// Type and size, the brush's handle, the usage, and the bitmap's offsets and sizes.
constexpr uint32_t kPatternBrushFixedFields = 32;

void EmrDibPatternBrushRecord::Write(ByteWriter& out) const {
    EmfRecordWriter record(out, EmrCreateDibPatternBrushPt);
    const QImage pixels = image.convertToFormat(QImage::Format_RGB32);
    out.U32(handle);
    out.U32(kPaletteColours);
    out.U32(kPatternBrushFixedFields);
    out.U32(kInfoHeaderSize);
    out.U32(kPatternBrushFixedFields + kInfoHeaderSize);
    out.U32(BitmapBytes(pixels));
    WriteBitmap(out, pixels);
}

std::optional<EmrDibPatternBrushRecord> EmrDibPatternBrushRecord::Read(const EmfRecordView& record) {
    if (record.type != EmrCreateDibPatternBrushPt || record.size < kPatternBrushFixedFields)
        return std::nullopt;
    const uint8_t* fields = record.bytes;
    EmrDibPatternBrushRecord brush;
    brush.handle = ReadU32LE(fields + 8);
    const uint32_t usage = ReadU32LE(fields + 12);
    bool bottomUp = true;
    if (!ReadBitmap(record, ReadU32LE(fields + 16), ReadU32LE(fields + 20), ReadU32LE(fields + 24),
                    ReadU32LE(fields + 28), usage, brush.image, bottomUp))
        return std::nullopt;
    return brush;
}

QImage ImageOfPackedDib(const uint8_t* bytes, size_t size) {
    if (size < kInfoHeaderSize)
        return QImage();
    const uint32_t headerSize = ReadU32LE(bytes);
    if (headerSize < kInfoHeaderSize || headerSize > size)
        return QImage();
    const uint16_t bitsPerPixel = ReadU16LE(bytes + 14);
    const uint32_t coloursUsed = ReadU32LE(bytes + 32);
    uint64_t paletteBytes = 0;
    if (bitsPerPixel <= 8)
        paletteBytes =
            uint64_t(coloursUsed != 0 ? std::min<uint32_t>(coloursUsed, 256) : (1u << bitsPerPixel)) * 4;
    if (headerSize + paletteBytes > size)
        return QImage();
    const size_t bitsOffset = static_cast<size_t>(headerSize + paletteBytes);
    return DecodeBitmap(bytes, static_cast<uint32_t>(bitsOffset), bytes + bitsOffset,
                        static_cast<uint32_t>(std::min<size_t>(size - bitsOffset, UINT32_MAX)),
                        kPaletteColours);
}

} // namespace platform
