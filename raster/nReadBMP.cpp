// SPDX-License-Identifier: GPL-3.0-or-later
#include "raster/nReadBMP.h"

#include "platform/ByteOrder.h"
#include "platform/DibRows.h"
#include "platform/FileSystem.h"
#include "platform/Screen.h"

namespace {

constexpr int32_t kPixelsPerMetre = 3780;
// The sum is 14 + 40 = 54, which is also where the palette starts in the file, or the pixel rows
// when there is no palette.
constexpr uint32_t kHeadersBytes = 14 + TbitmapInfoHeader::kBytes;

// The depth a bitmap of a format without a bit count of its own is written at.
int ScreenDepth() {
    // Any depth other than 16 or 24, such as 8 or 30, becomes 32, so a bitmap written at screen
    // depth needs no palette.
    const int bits = platform::ScreenBitsPerPixel();
    return bits == 16 || bits == 24 ? bits : 32;
}

} // namespace

void TbmpWrite::SetBitmap(const QImage& bitmap) {
    // Everything from an earlier bitmap is cleared first, so each early return below leaves a null
    // bitmap, which ReadRow and SaveToFile refuse.
    m_header = TbitmapHeaderBlock{};
    m_fileHeader = {};
    m_entries = 0;
    m_rowLength = 0;
    m_unpaddedRowLength = 0;
    m_row.clear();
    m_bitmap = QImage();
    if (bitmap.isNull())
        return;
    int bits = platform::DibBitsOf(bitmap);
    if (bits == 0)
        bits = ScreenDepth();
    m_bitmap = platform::DibSourceImage(bitmap, bits);
    if (m_bitmap.isNull())
        return;

    const auto colours = platform::DibColourTable(m_bitmap, bits);
    m_entries = static_cast<int>(colours.size());
    for (int i = 0; i < m_entries; ++i) {
        const auto& entry = colours[static_cast<size_t>(i)];
        m_header.palette[static_cast<size_t>(i)] = {entry[0], entry[1], entry[2], 0};
    }
    // Two colours of the same blue would show the picture in one colour.
    if (bits == 1 && m_header.palette[0].blue == m_header.palette[1].blue)
        m_header.palette[1] = {255, 255, 255, 0};

    const int width = m_bitmap.width();
    const int height = m_bitmap.height();
    // The file header holds the file's size in 32 bits.
    const uint64_t fileSize = kHeadersBytes + 4 * uint64_t(colours.size()) +
                              uint64_t(platform::DibRowLength(width, bits)) * uint64_t(height);
    // Tested in 64 bits before the casts to 32 bits below, which therefore cannot wrap. At 24
    // bits, 40,000 x 40,000 pixels take 120,000 x 40,000 = 4.8 billion bytes and are refused.
    if (fileSize > UINT32_MAX) {
        m_bitmap = QImage();
        m_entries = 0;
        m_header = TbitmapHeaderBlock{};
        return;
    }
    // Rounded up to whole bytes: 5 pixels of 24 bits give (120 + 7) / 8 = 15 bytes, which padding
    // makes 16.
    m_unpaddedRowLength = (static_cast<size_t>(width) * static_cast<size_t>(bits) + 7) / 8;
    m_rowLength = platform::DibRowLength(width, bits);
    m_row.assign(m_rowLength, 0);

    TbitmapInfoHeader& info = m_header.info;
    info.size = TbitmapInfoHeader::kBytes;
    info.width = width;
    // A positive height tells readers of the file that the rows run from the bottom up, the order
    // ReadRow counts in.
    info.height = height;
    info.planes = 1;
    info.bitCount = static_cast<uint16_t>(bits);
    info.imageSize = static_cast<uint32_t>(m_rowLength * static_cast<size_t>(height));
    info.xPixelsPerMetre = kPixelsPerMetre;
    info.yPixelsPerMetre = kPixelsPerMetre;
    info.coloursUsed = static_cast<uint32_t>(m_entries);

    // Gives 54 without a palette, 62 with 2 entries and 1078 with 256.
    const uint32_t offset = kHeadersBytes + 4 * static_cast<uint32_t>(m_entries);
    m_fileHeader[0] = 'B';
    m_fileHeader[1] = 'M';
    platform::WriteU32LE(m_fileHeader.data() + 2, offset + info.imageSize);
    platform::WriteU32LE(m_fileHeader.data() + 10, offset);
}

// The result refers to the one shared row buffer, so the next call or SetBitmap overwrites it;
// copy a row that must last longer.
const std::vector<uint8_t>& TbmpWrite::ReadRow(int row) {
    static const std::vector<uint8_t> none;
    if (m_bitmap.isNull() || !platform::FetchDibRow(m_bitmap, BitCount(), row, m_row.data()))
        return none;
    return m_row;
}

bool TbmpWrite::SaveToFile(const std::string& file) {
    if (m_bitmap.isNull())
        return false;
    platform::StagedFile staged;
    if (!staged.Open(file))
        return false;
    const int handle = staged.Handle();
    // Headers and palette go out in one write, whose length equals the pixel-data offset stored in
    // the file header.
    std::vector<uint8_t> headers(kHeadersBytes + 4 * static_cast<size_t>(m_entries));
    std::copy(m_fileHeader.begin(), m_fileHeader.end(), headers.begin());
    m_header.info.ToBytes(headers.data() + 14);
    for (int i = 0; i < m_entries; ++i) {
        const TpaletteEntry& entry = m_header.palette[static_cast<size_t>(i)];
        uint8_t* at = headers.data() + kHeadersBytes + 4 * static_cast<size_t>(i);
        at[0] = entry.blue;
        at[1] = entry.green;
        at[2] = entry.red;
        at[3] = entry.reserved;
    }
    if (!platform::WriteHandle(handle, headers.data(), static_cast<int64_t>(headers.size())))
        return false;
    const int height = m_bitmap.height();
    for (int row = 0; row < height; ++row) {
        // Counts the rows finished before this one, so the callback never sees 100: with 4 rows it
        // reads 0, 25, 50 and 75.
        ProgressPercent = static_cast<double>(row) / height * 100;
        // Looked at only before a row, so a cancel set in the callback after the last row comes
        // too late and the file is still committed.
        if (Cancel)
            return false;
        const std::vector<uint8_t>& pixels = ReadRow(row);
        if (pixels.empty() ||
            !platform::WriteHandle(handle, pixels.data(), static_cast<int64_t>(pixels.size())))
            return false;
        if (OnProgress)
            OnProgress(*this);
    }
    // Overwrites just the two palette entries already in the file; the pixel bits and the palette
    // in m_header stay as they are.
    if (InvertOneBit && BitCount() == 1) {
        const uint8_t blackThenWhite[8] = {0, 0, 0, 0, 255, 255, 255, 0};
        if (!platform::WriteHandleAt(handle, blackThenWhite, 8, kHeadersBytes))
            return false;
    }
    return staged.Commit();
}
