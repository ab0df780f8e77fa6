// SPDX-License-Identifier: GPL-3.0-or-later
#include "raster/ab_BMP.h"

#include "platform/ByteOrder.h"
#include "platform/FileSystem.h"
#include "raster/BitmapRows.h"

#include <algorithm>
#include <cmath>

namespace ab_BMP {

namespace {

constexpr uint32_t kCompressionBitfields = 3;
constexpr int32_t kWrittenPixelsPerMetre = 3780;
// Rows gathered before one write: a few megabytes, whatever the width.
constexpr size_t kWriteChunkBytes = size_t{4} << 20;

TbmpInfoHeader ParseInfoHeader(const uint8_t* bytes) {
    platform::ByteReader reader(bytes, InfoHeaderBytes);
    TbmpInfoHeader header;
    header.size = reader.U32();
    header.width = reader.I32();
    header.height = reader.I32();
    header.planes = reader.U16();
    header.bitCount = reader.U16();
    header.compression = reader.U32();
    header.imageSize = reader.U32();
    header.xPelsPerMeter = reader.I32();
    header.yPelsPerMeter = reader.I32();
    header.coloursUsed = reader.U32();
    header.coloursImportant = reader.U32();
    return header;
}

} // namespace

bool Tbmp::Fail(const std::string& fault) {
    m_error = m_fileName + ": " + fault;
    m_file.Reset();
    return false;
}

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
    if (platform::ReadHandleAt(m_file.Get(), start, sizeof start, 0) != sizeof start || start[0] != 'B' ||
        start[1] != 'M') {
        Fail("not a bitmap file");
        return;
    }
    const uint32_t pixelOffset = platform::ReadU32LE(start + 10);
    const uint32_t headerSize = platform::ReadU32LE(start + FileHeaderBytes);
    if (headerSize < InfoHeaderBytes) {
        Fail("information headers of " + std::to_string(headerSize) + " bytes are not read");
        return;
    }
    if (FileHeaderBytes + int64_t{headerSize} > fileSize) {
        Fail("the information header runs past the end of the file");
        return;
    }
    uint8_t headerBytes[InfoHeaderBytes];
    if (platform::ReadHandleAt(m_file.Get(), headerBytes, InfoHeaderBytes, FileHeaderBytes) != InfoHeaderBytes) {
        Fail("the information header cannot be read");
        return;
    }
    const TbmpInfoHeader header = ParseInfoHeader(headerBytes);
    if (header.width <= 0 || header.height == 0 || header.height == INT32_MIN) {
        Fail("the image has no pixels");
        return;
    }
    int64_t rowBytes = 0;
    switch (header.bitCount) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
        rowBytes = bitmaprows::PaddedRowBytes(header.width, header.bitCount);
        break;
    default:
        Fail(std::to_string(header.bitCount) + "-bit pixels are not read");
        return;
    }

    // The palette stands right after the information header, whatever its version; 16- and
    // 32-bit images of the 40-byte header with colour masks put the three masks between.
    std::vector<uint8_t> palette;
    int64_t paletteEnd = FileHeaderBytes + int64_t{headerSize};
    if (header.compression == kCompressionBitfields && headerSize == InfoHeaderBytes)
        paletteEnd += 12;
    if (header.bitCount <= 8) {
        const uint32_t entries = 1u << header.bitCount;
        const uint32_t stored =
            header.coloursUsed > 0 && header.coloursUsed < entries ? header.coloursUsed : entries;
        palette.assign(size_t{entries} * 4, 0);
        const int64_t paletteStart = paletteEnd;
        paletteEnd += int64_t{stored} * 4;
        if (paletteEnd > fileSize ||
            platform::ReadHandleAt(m_file.Get(), palette.data(), int64_t{stored} * 4, paletteStart) !=
                int64_t{stored} * 4) {
            Fail("the palette runs past the end of the file");
            return;
        }
    }
    // Writers that leave the offset at 0 mean the rows follow the palette.
    const int64_t rowsStart = pixelOffset == 0 ? paletteEnd : int64_t{pixelOffset};
    const int64_t rows = std::abs(int64_t{header.height});
    const bool uncompressed = header.compression == 0 || header.compression == kCompressionBitfields;
    if (rowsStart >= fileSize || (uncompressed && rowsStart + rowBytes * rows > fileSize)) {
        Fail("the rows run past the end of the file");
        return;
    }

    m_header = header;
    m_width = header.width;
    m_height = header.height;
    m_rowBytes = rowBytes;
    m_palette = std::move(palette);
    m_pixelOffset = static_cast<uint32_t>(rowsStart);
    m_resolution = std::nearbyint(header.xPelsPerMeter * 0.0254);
}

bool Tbmp::SaveBitmap(const std::string& fileName, const QImage& bitmap) {
    TbmpWrite writer;
    writer.SetBitmap(bitmap);
    return writer.SaveToFile(fileName);
}

void TbmpWrite::SetBitmap(const QImage& bitmap) {
    m_bitCount = bitmaprows::BitCountOf(bitmap);
    m_bitmap = bitmaprows::InRowLayout(bitmap, m_bitCount);
    m_palette = bitmaprows::PaletteOf(m_bitmap, m_bitCount);
    m_rowLength = bitmaprows::PaddedRowBytes(m_bitmap.width(), m_bitCount);
    m_row.assign(static_cast<size_t>(m_rowLength), 0);
}

std::span<const uint8_t> TbmpWrite::ReadRow(int row) {
    // A row the bitmap does not have leaves the buffer as the last row left it.
    if (row >= 0 && row < m_bitmap.height()) {
        const auto bytes = static_cast<size_t>(bitmaprows::UnpaddedRowBytes(m_bitmap.width(), m_bitCount));
        const uint8_t* source = bitmaprows::RowBytes(m_bitmap, m_bitmap.height() - 1 - row);
        std::copy(source, source + bytes, m_row.begin());
        std::fill(m_row.begin() + static_cast<std::ptrdiff_t>(bytes), m_row.end(), 0);
    }
    return m_row;
}

uint32_t TbmpWrite::PixelDataOffset() const {
    return static_cast<uint32_t>(FileHeaderBytes + InfoHeaderBytes + 4 * m_palette.size());
}

int64_t TbmpWrite::FileSize() const {
    return int64_t{m_bitmap.height()} * m_rowLength + PixelDataOffset();
}

std::vector<uint8_t> TbmpWrite::Headers() const {
    platform::ByteWriter out;
    out.U8('B');
    out.U8('M');
    out.U32(static_cast<uint32_t>(FileSize()));
    out.U16(0);
    out.U16(0);
    out.U32(PixelDataOffset());
    out.U32(InfoHeaderBytes);
    out.I32(m_bitmap.width());
    out.I32(m_bitmap.height());
    out.U16(1);
    out.U16(static_cast<uint16_t>(m_bitCount));
    out.U32(0);
    out.U32(static_cast<uint32_t>(m_rowLength * m_bitmap.height()));
    out.I32(kWrittenPixelsPerMetre);
    out.I32(kWrittenPixelsPerMetre);
    out.U32(0);
    out.U32(0);
    for (const QRgb colour : m_palette) {
        out.U8(static_cast<uint8_t>(qBlue(colour)));
        out.U8(static_cast<uint8_t>(qGreen(colour)));
        out.U8(static_cast<uint8_t>(qRed(colour)));
        out.U8(0);
    }
    return out.Bytes();
}

bool TbmpWrite::SaveToFile(const std::string& fileName) {
    if (m_bitmap.isNull() || FileSize() > UINT32_MAX)
        return false;
    platform::StagedFile file;
    if (!file.Open(fileName))
        return false;
    std::vector<uint8_t> chunk = Headers();
    chunk.reserve(std::max(kWriteChunkBytes, chunk.size()) + static_cast<size_t>(m_rowLength));
    for (int row = 0; row < m_bitmap.height(); ++row) {
        const std::span<const uint8_t> bytes = ReadRow(row);
        chunk.insert(chunk.end(), bytes.begin(), bytes.end());
        if (chunk.size() >= kWriteChunkBytes || row + 1 == m_bitmap.height()) {
            if (!platform::WriteHandle(file.Handle(), chunk.data(), static_cast<int64_t>(chunk.size())))
                return false;
            chunk.clear();
        }
    }
    return file.Commit();
}

} // namespace ab_BMP
