// SPDX-License-Identifier: GPL-3.0-or-later
#include "raster/ab_BMP.h"

#include "platform/ByteOrder.h"
#include "platform/DibRows.h"
#include "platform/FileSystem.h"
#include "platform/Screen.h"

#include <algorithm>
#include <cmath>

namespace ab_BMP {

namespace {

// Tbmp reads a bitmap's headers into locals, checks them against the file length and only then
// copies them to its members, so a rejected file leaves the earlier description in place.
// TbmpWrite goes the other way: SetBitmap fixes the depth, palette and row length, and the sizes,
// headers and rows are all derived from these. SaveToFile joins the headers and rows in one buffer
// and writes it out in chunks to a staged file.
constexpr uint32_t kCompressionBitfields = 3;
// At 0.0254 metres to the inch this is 3780 x 0.0254 = 96.012, so written files read back as 96
// dots per inch.
constexpr int32_t kWrittenPixelsPerMetre = 3780;
// Rows gathered before one write: a few megabytes, whatever the width.
constexpr size_t kWriteChunkBytes = size_t{4} << 20;

// The depth a bitmap of a format without a bit count of its own is written at.
int ScreenDepth() {
    // Depths other than 16 and 24 become 32, so an 8-bit or 30-bit screen also gives 32-bit rows,
    // which need no palette.
    const int bits = platform::ScreenBitsPerPixel();
    return bits == 16 || bits == 24 ? bits : 32;
}

} // namespace

// Records the fault and closes the file in one step, so that IsOpen turns false on each path that
// uses it. The result is always false; Open ignores it and returns by itself.
bool Tbmp::Fail(const std::string& fault) {
    m_error = m_fileName + ": " + fault;
    m_file.Reset();
    return false;
}

// Only the handle is released: the name, the sizes, the row buffer and the error text stay
// readable.
void Tbmp::Close() {
    m_file.Reset();
}

void Tbmp::Open(const std::string& fileName) {
    Close();
    m_fileName = fileName;
    m_error.clear();
    platform::FileHandle file(fileName, platform::OpenMode::Read);
    if (!file) {
        m_error = fileName + ": the file cannot be opened";
        return;
    }
    m_file = std::move(file);
    const int64_t fileSize = platform::HandleLength(m_file.Get());

    // The file header and the size of the information header that follows it.
    uint8_t start[FileHeaderBytes + 4] = {};
    // The 18 bytes are the file header plus the first field of the information header. A file
    // shorter than that is reported as not being a bitmap.
    if (platform::ReadHandleAt(m_file.Get(), start, sizeof start, 0) != sizeof start || start[0] != 'B' ||
        start[1] != 'M') {
        Fail("not a bitmap file");
        return;
    }
    const uint32_t pixelOffset = platform::ReadU32LE(start + 10);
    const uint32_t headerSize = platform::ReadU32LE(start + FileHeaderBytes);
    // The 12-byte core header of the oldest files holds 16-bit sizes and 3-byte palette entries.
    const bool coreHeader = headerSize == kCoreHeaderBytes;
    // Sizes of 40 and more all pass, because only the first 40 bytes are parsed; the rest is
    // skipped when the palette is located.
    if (headerSize < InfoHeaderBytes && !coreHeader) {
        Fail("information headers of " + std::to_string(headerSize) + " bytes are not read");
        return;
    }
    // The sum is made in 64 bits, since a header size near 2^32 would wrap in 32 bits and pass the
    // test.
    if (FileHeaderBytes + int64_t{headerSize} > fileSize) {
        Fail("the information header runs past the end of the file");
        return;
    }
    uint8_t headerBytes[InfoHeaderBytes] = {};
    const int64_t headerRead = coreHeader ? kCoreHeaderBytes : InfoHeaderBytes;
    if (platform::ReadHandleAt(m_file.Get(), headerBytes, headerRead, FileHeaderBytes) != headerRead) {
        Fail("the information header cannot be read");
        return;
    }
    TbitmapInfoHeader header;
    // The sizes are unsigned 16-bit values here, so the height is never negative. Compression,
    // colours used and pixels per metre keep their 0 defaults, and the size is set to 40 to match
    // the form the header is now in.
    if (coreHeader) {
        header.size = InfoHeaderBytes;
        header.width = platform::ReadU16LE(headerBytes + 4);
        header.height = platform::ReadU16LE(headerBytes + 6);
        header.planes = platform::ReadU16LE(headerBytes + 8);
        header.bitCount = platform::ReadU16LE(headerBytes + 10);
    } else {
        header = TbitmapInfoHeader::FromBytes(headerBytes);
    }
    // INT32_MIN is refused because its positive counterpart does not fit in 32 bits. Other
    // negative heights are valid and mean rows stored top-down.
    if (header.width <= 0 || header.height == 0 || header.height == INT32_MIN) {
        Fail("the image has no pixels");
        return;
    }
    // No row length for bit counts other than 1, 4, 8, 16, 24 and 32.
    const auto rowBytes = static_cast<int64_t>(platform::DibRowLength(header.width, header.bitCount));
    if (rowBytes == 0) {
        Fail(std::to_string(header.bitCount) + "-bit pixels are not read");
        return;
    }

    // The palette stands right after the information header, whatever its version; 16- and
    // 32-bit images of the 40-byte header with colour masks put the three masks between.
    std::array<TpaletteEntry, 256> palette{};
    int64_t paletteEnd = FileHeaderBytes + int64_t{headerSize};
    // With a 40-byte header the three 4-byte masks move the end from 54 to 66. Longer headers hold
    // the masks within their own size, so nothing is added for them.
    if (header.compression == kCompressionBitfields && headerSize == InfoHeaderBytes)
        paletteEnd += 12;
    if (header.bitCount <= 8) {
        const uint32_t entries = 1u << header.bitCount;
        // A count of 0, or one too large for the depth, means the full palette. A 4-bit file with
        // 10 colours used has 10 entries read, and the last 6 of its 16 stay 0.
        uint32_t stored =
            header.coloursUsed > 0 && header.coloursUsed < entries ? header.coloursUsed : entries;
        const int64_t entryBytes = coreHeader ? 3 : 4;
        // Core files list as many entries as fit before their rows.
        if (coreHeader && pixelOffset > paletteEnd)
            stored = static_cast<uint32_t>(std::min<int64_t>(entries, (pixelOffset - paletteEnd) / 3));
        std::vector<uint8_t> bytes(size_t{stored} * static_cast<size_t>(entryBytes));
        const int64_t paletteStart = paletteEnd;
        paletteEnd += int64_t{stored} * entryBytes;
        if (paletteEnd > fileSize ||
            platform::ReadHandleAt(m_file.Get(), bytes.data(), int64_t{stored} * entryBytes, paletteStart) !=
                int64_t{stored} * entryBytes) {
            Fail("the palette runs past the end of the file");
            return;
        }
        for (uint32_t i = 0; i < stored; ++i) {
            const uint8_t* entry = bytes.data() + i * entryBytes;
            palette[i] = {entry[0], entry[1], entry[2], coreHeader ? uint8_t{0} : entry[3]};
        }
    }
    // Writers that leave the offset at 0 mean the rows follow the palette.
    const int64_t rowsStart = pixelOffset == 0 ? paletteEnd : int64_t{pixelOffset};
    const int64_t rows = std::abs(int64_t{header.height});
    const bool uncompressed = header.compression == 0 || header.compression == kCompressionBitfields;
    // (Divided, not multiplied: the rows of a 2^31 - 1 square image overflow 64 bits.)
    if (rowsStart >= fileSize || (uncompressed && rowBytes > (fileSize - rowsStart) / rows)) {
        Fail("the rows of its " + std::to_string(header.width) + " x " + std::to_string(rows) +
             " pixels run past the end of the file");
        return;
    }

    // Members change only from here on, after the last check that can fail.
    m_rowBuffer.Header.info = header;
    m_rowBuffer.Header.palette = palette;
    m_rowBuffer.BitCount = header.bitCount;
    // Converts pixels per metre to whole dots per inch: 11811 gives 299.9994, rounded to 300. A
    // header that states 0 gives 0, not the default of 300.
    m_rowBuffer.Resolution = std::nearbyint(header.xPixelsPerMetre * 0.0254);
    m_width = header.width;
    // The sign is kept, so a negative height still tells row readers that the top row comes first.
    m_height = header.height;
    m_rowBytes = rowBytes;
    m_pixelOffset = static_cast<uint32_t>(rowsStart);
}

// The writer is a local object, so the file this object has open and its description are not
// touched.
bool Tbmp::SaveBitmap(const std::string& fileName, const QImage& bitmap) {
    TbmpWrite writer;
    writer.SetBitmap(bitmap);
    return writer.SaveToFile(fileName);
}

// The order matters: the depth decides which form the image is converted to, and the colour table
// and row length are taken from that converted image, not from the argument. The row buffer is
// sized last, ready for ReadRow.
void TbmpWrite::SetBitmap(const QImage& bitmap) {
    m_bitCount = platform::DibBitsOf(bitmap);
    if (m_bitCount == 0)
        m_bitCount = ScreenDepth();
    m_bitmap = platform::DibSourceImage(bitmap, m_bitCount);
    m_palette = platform::DibColourTable(m_bitmap, m_bitCount);
    m_rowLength =
        m_bitmap.isNull() ? 0 : static_cast<int64_t>(platform::DibRowLength(m_bitmap.width(), m_bitCount));
    m_row.assign(static_cast<size_t>(m_rowLength), 0);
}

// The span points into the one shared row buffer, so the next ReadRow overwrites it and SetBitmap
// may invalidate it; copy the bytes to keep them.
std::span<const uint8_t> TbmpWrite::ReadRow(int row) {
    platform::FetchDibRow(m_bitmap, m_bitCount, row, m_row.data());
    return m_row;
}

// With 256 palette entries this is 14 + 40 + 1024 = 1078; without a palette it is 54.
uint32_t TbmpWrite::PixelDataOffset() const {
    return static_cast<uint32_t>(FileHeaderBytes + InfoHeaderBytes + 4 * m_palette.size());
}

// Computed in 64 bits so that SaveToFile can compare it with the 32-bit limit of the format. A 3 x
// 2 image at 24 bits has 12-byte rows and takes 24 + 54 = 78 bytes.
int64_t TbmpWrite::FileSize() const {
    return int64_t{m_bitmap.height()} * m_rowLength + PixelDataOffset();
}

// The size fields are narrowed to 32 bits, which is exact only for files SaveToFile accepts. The
// positive height declares bottom-up rows, matching the order of ReadRow, and colours used stays
// 0, which in this format means the full palette of the depth.
std::vector<uint8_t> TbmpWrite::Headers() const {
    platform::ByteWriter out;
    out.U8('B');
    out.U8('M');
    out.U32(static_cast<uint32_t>(FileSize()));
    out.U16(0);
    out.U16(0);
    out.U32(PixelDataOffset());
    TbitmapInfoHeader info;
    info.size = InfoHeaderBytes;
    info.width = m_bitmap.width();
    info.height = m_bitmap.height();
    info.planes = 1;
    info.bitCount = static_cast<uint16_t>(m_bitCount);
    info.imageSize = static_cast<uint32_t>(m_rowLength * m_bitmap.height());
    info.xPixelsPerMetre = kWrittenPixelsPerMetre;
    info.yPixelsPerMetre = kWrittenPixelsPerMetre;
    uint8_t infoBytes[InfoHeaderBytes];
    info.ToBytes(infoBytes);
    out.Raw(infoBytes, InfoHeaderBytes);
    for (const auto& entry : m_palette)
        out.Raw(entry.data(), entry.size());
    return out.Bytes();
}

bool TbmpWrite::SaveToFile(const std::string& fileName) {
    // The size fields in the headers are 32 bits wide, so a larger file could not be described;
    // this is tested before a file is staged.
    if (m_bitmap.isNull() || FileSize() > UINT32_MAX)
        return false;
    platform::StagedFile file;
    if (!file.Open(fileName))
        return false;
    std::vector<uint8_t> chunk = Headers();
    // A row is added either to the headers alone or to less than one chunk, so this capacity is
    // enough for every append and the buffer never reallocates.
    chunk.reserve(std::max(kWriteChunkBytes, chunk.size()) + static_cast<size_t>(m_rowLength));
    for (int row = 0; row < m_bitmap.height(); ++row) {
        const std::span<const uint8_t> bytes = ReadRow(row);
        chunk.insert(chunk.end(), bytes.begin(), bytes.end());
        // The second condition flushes the last, usually partial, chunk.
        if (chunk.size() >= kWriteChunkBytes || row + 1 == m_bitmap.height()) {
            if (!platform::WriteHandle(file.Handle(), chunk.data(), static_cast<int64_t>(chunk.size())))
                return false;
            chunk.clear();
        }
    }
    return file.Commit();
}

} // namespace ab_BMP
