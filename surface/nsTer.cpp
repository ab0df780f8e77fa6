// SPDX-License-Identifier: GPL-3.0-or-later
#include "surface/nsTer.h"

#include "platform/ByteOrder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace nsTer {

namespace {

// Large enough that a row-order pass is a few reads of the file per megabyte; small grids get a
// block of their own size (in steps of 64 KiB) rather than a whole megabyte.
constexpr int64_t kBlockSize = 1 << 20;
constexpr int64_t kSmallestBlock = 1 << 16;

// Rounds the length up to a whole number of 64 KiB steps, then holds it between the two limits:
// 100,000 bytes give a block of 131,072, an empty file gives 65,536 and 5 MB gives 1 MiB.
int64_t BlockSizeFor(int64_t fileLength) {
    const int64_t rounded = (fileLength + kSmallestBlock - 1) / kSmallestBlock * kSmallestBlock;
    return std::clamp(rounded, kSmallestBlock, kBlockSize);
}

} // namespace

// Reads each field at its fixed offset, so struct padding and the machine's byte order play no
// part. The caller must supply kHeaderSize bytes; the counts are not checked here but by
// HeaderFitsFile.
TterHeader TterHeader::Parse(const uint8_t* bytes) {
    TterHeader header;
    header.version = bytes[0];
    header.flags = bytes[1];
    header.latLong = bytes[2];
    header.reserved = bytes[3];
    header.xOrigin = platform::ReadF32LE(bytes + 4);
    header.yOrigin = platform::ReadF32LE(bytes + 8);
    header.minimum = platform::ReadF32LE(bytes + 12);
    header.maximum = platform::ReadF32LE(bytes + 16);
    header.cellWidth = platform::ReadF32LE(bytes + 20);
    header.cellHeight = platform::ReadF32LE(bytes + 24);
    header.rows = platform::ReadI32LE(bytes + 28);
    header.columns = platform::ReadI32LE(bytes + 32);
    return header;
}

// Must keep the same offsets as Parse, since a grid opened for update is read by one and rewritten
// by the other.
void TterHeader::Serialize(uint8_t* bytes) const {
    bytes[0] = version;
    bytes[1] = flags;
    bytes[2] = latLong;
    bytes[3] = reserved;
    platform::WriteF32LE(bytes + 4, xOrigin);
    platform::WriteF32LE(bytes + 8, yOrigin);
    platform::WriteF32LE(bytes + 12, minimum);
    platform::WriteF32LE(bytes + 16, maximum);
    platform::WriteF32LE(bytes + 20, cellWidth);
    platform::WriteF32LE(bytes + 24, cellHeight);
    platform::WriteI32LE(bytes + 28, rows);
    platform::WriteI32LE(bytes + 32, columns);
}

bool HeaderFitsFile(const TterHeader& header, int64_t fileLength) {
    if (header.rows < 0 || header.columns < 0 || fileLength < kHeaderSize)
        return false;
    // Whole cells that fit after the header. A float grid of 3 rows and 4 columns needs 84 bytes:
    // 48 / 4 = 12 cells and 12 / 3 = 4 columns pass, while 83 bytes leave 11 cells, 3 columns, and
    // fail. The trailer is not counted, and zero rows pass before the division.
    const int64_t room = (fileLength - kHeaderSize) / header.CellWidthInBytes();
    // Divided rather than multiplied, so that no product of two counts can overflow.
    return header.rows == 0 || header.columns <= room / header.rows;
}

// Code 10000 is 0 m and the step widens away from it: 0.1 m from -100 to 3000, 0.2 m up to 7000
// and 0.4 m above; below -100 it is 0.5 m down to -2100, then 1 m. Code 9000 gives -100, 5000
// gives -2100 and 0 gives -7100. Working in double keeps the fractions.
double DecodeHeightCode(uint16_t code) {
    const double c = code;
    if (code >= 9000 && code <= 10000)
        return -(10000 - c) / 10;
    if (code >= 5000 && code < 9000)
        return -100 - ((10000 - c) - 1000) / 2;
    if (code < 5000)
        return 2900 - (10000 - c);
    if (code <= 40000)
        return (c - 10000) / 10;
    if (code <= 60000)
        return 3000 + ((c - 10000) - 30000) / 5;
    return 7000 + ((c - 10000) - 50000) / 2.5;
}

// Inverse of DecodeHeightCode to the nearest step: 1234.56 becomes 10000 + 12346 = 22346, which
// reads back as 1234.6. The limits of the ranges must match on both sides; -2100 falls to the last
// branch, giving 5000, which decodes to -2100 again. NaN is caught first because it fails every
// comparison and has no valid integer conversion; it reads back as -7100.
uint16_t EncodeHeightCode(double height) {
    double code;
    if (std::isnan(height))
        code = 0;
    else if (height >= 0 && height <= 3000)
        code = 10000 + std::nearbyint(10 * height);
    else if (height > 3000 && height <= 7000)
        code = 40000 + std::nearbyint(5 * (height - 3000));
    else if (height > 7000)
        code = 60000 + std::nearbyint(2.5 * (height - 7000));
    else if (height > -100)
        code = 10000 + std::nearbyint(10 * height);
    else if (height > -2100)
        code = 9000 + std::nearbyint(2 * (height + 100));
    else
        code = std::nearbyint(std::max(height, -7100.0) + 7100);
    // Heights beyond the top of the code are held at its top, as those below -7100 m are held
    // at its bottom, rather than wrapping round to low ground.
    return static_cast<uint16_t>(std::clamp(code, 0.0, 65535.0));
}

// A created grid that was not abandoned therefore takes its target's name here. The result of
// Close is lost, so a caller that must know whether the data was written calls Close itself.
Tter::~Tter() {
    Close();
}

// Returns false so that a failing step can report and return in one statement. m_name must already
// be set.
bool Tter::Fail(const std::string& text) {
    m_error = m_name + ": " + text;
    return false;
}

// Cells are lattice points, so n columns span n - 1 widths: origin 100, width 10 and 5 columns end
// at 140. Subtracting 1.0 moves the arithmetic to double.
void Tter::ComputeExtent() {
    m_xMin = m_header.xOrigin;
    m_yMin = m_header.yOrigin;
    m_xMax = m_header.xOrigin + (m_header.columns - 1.0) * m_header.cellWidth;
    m_yMax = m_header.yOrigin + (m_header.rows - 1.0) * m_header.cellHeight;
}

bool Tter::Open(const std::string& name) {
    return OpenExisting(name, false);
}

bool Tter::OpenForUpdate(const std::string& name) {
    return OpenExisting(name, true);
}

// The file stays in a local handle until every check has passed, so a refused file leaves this
// object closed.
bool Tter::OpenExisting(const std::string& name, bool update) {
    Close();
    m_name = name;
    m_error.clear();
    platform::FileHandle file(name, update ? platform::OpenMode::ReadWrite : platform::OpenMode::Read);
    if (!file)
        return Fail("the file cannot be opened");
    const int64_t length = platform::HandleLength(file.Get());
    uint8_t bytes[kHeaderSize];
    if (length < kHeaderSize || platform::ReadHandleAt(file.Get(), bytes, kHeaderSize, 0) != kHeaderSize)
        return Fail("the file is too short for a terrain grid header");
    const TterHeader header = TterHeader::Parse(bytes);
    if (!HeaderFitsFile(header, length))
        return Fail("the header's rows and columns do not fit the file's length");
    m_header = header;
    // From here the cell mode, not the flag, decides how cells are addressed and decoded.
    m_cellMode = (header.flags & kFloatCellsFlag) != 0 ? 1 : 0;
    m_fileLength = length;
    m_blockSize = BlockSizeFor(length);
    ComputeExtent();
    // The trailer is looked for after cells of 4 bytes whatever the cell width, as every reader
    // of the format does; a file without room for it reads with null value 0.
    m_trailerLength = kTrailerSize;
    // Reset because the object may have held another grid whose trailer values would otherwise
    // remain.
    m_trailerNull = 0;
    m_trailerOffset = -1;
    // Widened before multiplying, since the byte count can exceed 32 bits. With 3 rows and 4
    // columns the trailer is sought at 36 + 48 = 84, even when 2-byte codes end at 60.
    const int64_t trailerAt = kHeaderSize + 4 * static_cast<int64_t>(header.rows) * header.columns;
    uint8_t trailer[kTrailerSize];
    if (trailerAt + kTrailerSize <= length &&
        platform::ReadHandleAt(file.Get(), trailer, kTrailerSize, trailerAt) == kTrailerSize) {
        m_trailerLength = platform::ReadI32LE(trailer);
        m_trailerNull = platform::ReadF32LE(trailer + 4);
        m_trailerOffset = trailerAt;
    }
    m_nullValue = m_trailerNull;
    m_file = std::move(file);
    m_writing = update;
    m_writeFailed = false;
    return true;
}

bool Tter::Create(const std::string& name, double xOrigin, double yOrigin, double cellSize, int32_t columns,
                  int32_t rows, float nullValue) {
    Close();
    m_name = name;
    m_error.clear();
    if (columns < 0 || rows < 0)
        return Fail("a grid cannot have a negative number of rows or columns");
    if (!m_staged.Open(name))
        return Fail("the file cannot be created");
    m_header = TterHeader{};
    m_header.xOrigin = static_cast<float>(xOrigin);
    m_header.yOrigin = static_cast<float>(yOrigin);
    // The range starts inside out so that the first height written sets both ends. A grid given
    // only null values keeps these two numbers.
    m_header.minimum = 9.9e32f;
    m_header.maximum = -9.9e32f;
    m_header.cellWidth = static_cast<float>(cellSize);
    m_header.cellHeight = static_cast<float>(cellSize);
    m_header.rows = rows;
    m_header.columns = columns;
    m_cellMode = 1;
    m_nullValue = nullValue;
    m_trailerLength = kTrailerSize;
    m_trailerNull = nullValue;
    m_writing = true;
    m_writeFailed = false;
    ComputeExtent();

    uint8_t header[kHeaderSize];
    m_header.Serialize(header);
    const int handle = m_staged.Handle();
    // Reserves the header's place; Close writes it again with the final height range. These writes
    // bypass the block buffer, which holds nothing at this point.
    bool written = platform::WriteHandleAt(handle, header, kHeaderSize, 0);
    // Every cell starts as the null value, written a row at a time.
    std::vector<uint8_t> row(static_cast<size_t>(columns) * 4);
    for (int32_t c = 0; c < columns; ++c)
        platform::WriteF32LE(row.data() + 4 * c, nullValue);
    int64_t offset = kHeaderSize;
    for (int32_t r = 0; r < rows && written; ++r) {
        // With zero columns there is nothing to write, and the row counts as written.
        written = row.empty() ||
                  platform::WriteHandleAt(handle, row.data(), static_cast<int64_t>(row.size()), offset);
        offset += static_cast<int64_t>(row.size());
    }
    m_trailerOffset = offset;
    uint8_t trailer[kTrailerSize];
    platform::WriteI32LE(trailer, m_trailerLength);
    platform::WriteF32LE(trailer + 4, m_trailerNull);
    written = written && platform::WriteHandleAt(handle, trailer, kTrailerSize, offset);
    // LoadBlock limits its reads by this length, so it must include everything just written.
    m_fileLength = offset + kTrailerSize;
    m_blockSize = BlockSizeFor(m_fileLength);
    if (!written) {
        m_staged.Abandon();
        m_writing = false;
        return Fail("the new grid could not be written");
    }
    return true;
}

bool Tter::Close() {
    if (!IsOpen())
        return true;
    // Pending cells go out first, while the handle is still open.
    bool written = FlushBlock();
    if (m_writing) {
        uint8_t header[kHeaderSize];
        m_header.Serialize(header);
        written = written && platform::WriteHandleAt(Handle(), header, kHeaderSize, 0);
        // The trailer goes back where it was found, after the cells. A grid of 2-byte codes may
        // have none: writing one at the file's end would then overwrite its last cells.
        if (m_trailerOffset >= 0) {
            uint8_t trailer[kTrailerSize];
            platform::WriteI32LE(trailer, m_trailerLength);
            platform::WriteF32LE(trailer + 4, m_trailerNull);
            written = written && platform::WriteHandleAt(Handle(), trailer, kTrailerSize, m_trailerOffset);
        }
    }
    // A block that failed to flush earlier is no longer marked dirty, so only this flag still
    // tells of the loss and keeps the staged file from being committed.
    written = written && !m_writeFailed;
    if (m_staged.IsOpen()) {
        if (written)
            written = m_staged.Commit();
        else
            m_staged.Abandon();
    }
    m_file.Reset();
    m_writing = false;
    m_block.clear();
    // No block starts at -1, so the next grid cannot be served bytes of this one.
    m_blockStart = -1;
    m_blockValid = 0;
    if (!written)
        return Fail("the grid could not be written");
    return true;
}

void Tter::Abandon() {
    // Only a created grid can be dropped; one opened for update is changed in place, so its
    // pending cells are written out.
    if (!m_staged.IsOpen()) {
        Close();
        return;
    }
    m_staged.Abandon();
    m_file.Reset();
    m_writing = false;
    m_block.clear();
    m_blockStart = -1;
    m_blockValid = 0;
    // Cleared without a flush; left set, it would make the next grid's first LoadBlock try to
    // write a block that is gone.
    m_blockDirty = false;
}

// Changes only how cells are addressed and coded; cells already stored are not converted. As the
// width also moves every offset after the first cell, choose the mode before writing cells.
void Tter::SetCellMode(int32_t mode) {
    m_cellMode = mode;
    if (mode == 1)
        m_header.flags |= kFloatCellsFlag;
    else
        m_header.flags &= static_cast<uint8_t>(~kFloatCellsFlag);
}

// Does not check the range; ReadCell and WriteCell do. In a grid of 10 columns, column 2 of row 3
// is cell 32, at 36 + 128 = 164 for floats or 36 + 64 = 100 for codes.
int64_t Tter::CellOffset(int32_t column, int32_t row) const {
    const int width = m_cellMode == 1 ? 4 : 2;
    return kHeaderSize +
           width * (static_cast<int64_t>(column) + static_cast<int64_t>(row) * m_header.columns);
}

// A null cell is a successful read that returns the stored height, so callers compare it with
// NullValue themselves.
bool Tter::ReadCell(double& value, int32_t column, int32_t row) {
    value = 0;
    if (!IsOpen() || column < 0 || column >= m_header.columns || row < 0 || row >= m_header.rows)
        return false;
    uint8_t bytes[4];
    if (m_cellMode == 1) {
        if (!ReadAt(CellOffset(column, row), bytes, 4))
            return false;
        value = platform::ReadF32LE(bytes);
    } else {
        if (!ReadAt(CellOffset(column, row), bytes, 2))
            return false;
        value = DecodeHeightCode(platform::ReadU16LE(bytes));
    }
    return true;
}

// Also refuses a grid opened with Open. True means the cell is in the buffer; a failure to write
// it to disk may appear only at a later block change or at Close.
bool Tter::WriteCell(int32_t column, int32_t row, double height) {
    if (!IsOpen() || !m_writing || column < 0 || column >= m_header.columns || row < 0 ||
        row >= m_header.rows)
        return false;
    uint8_t bytes[4];
    bool written;
    if (m_cellMode == 1) {
        platform::WriteF32LE(bytes, static_cast<float>(height));
        written = WriteAt(CellOffset(column, row), bytes, 4);
    } else {
        platform::WriteU16LE(bytes, EncodeHeightCode(height));
        written = WriteAt(CellOffset(column, row), bytes, 2);
    }
    if (!written)
        return false;
    // The range only grows: overwriting the highest cell with a lower height leaves the maximum
    // alone. NaN changes neither end, because max and min keep their first argument when the
    // comparison is false.
    if (height != m_nullValue) {
        const auto single = static_cast<float>(height);
        m_header.maximum = std::max(m_header.maximum, single);
        m_header.minimum = std::min(m_header.minimum, single);
    }
    return true;
}

bool Tter::FlushBlock() {
    if (!m_blockDirty)
        return true;
    // Cleared before the write, so a failed block is not tried again; m_writeFailed carries the
    // failure to Close.
    m_blockDirty = false;
    if (!platform::WriteHandleAt(Handle(), m_block.data(), m_blockValid, m_blockStart)) {
        m_writeFailed = true;
        return false;
    }
    return true;
}

// The buffer holds one block, so changed bytes must be flushed before it is refilled.
bool Tter::LoadBlock(int64_t blockStart) {
    if (!FlushBlock())
        return false;
    m_block.resize(static_cast<size_t>(m_blockSize));
    // The last block is usually partial: a 92-byte file asks for 92 bytes of a 65,536-byte block,
    // and a block past the end asks for none.
    const int64_t wanted = std::min<int64_t>(m_blockSize, std::max<int64_t>(0, m_fileLength - blockStart));
    const int64_t got =
        wanted == 0 ? 0 : platform::ReadHandleAt(Handle(), m_block.data(), wanted, blockStart);
    m_blockStart = blockStart;
    // Kept even after a short read, so that ReadAt can refuse the bytes that did not arrive.
    m_blockValid = std::max<int64_t>(0, got);
    return got == wanted;
}

bool Tter::ReadAt(int64_t offset, uint8_t* bytes, int count) {
    while (count > 0) {
        // With 65,536-byte blocks, offset 70,000 lies in the block starting at 65,536, at position
        // 4,464. The loop splits a request that crosses into the next block.
        const int64_t blockStart = offset - offset % m_blockSize;
        if (blockStart != m_blockStart && !LoadBlock(blockStart))
            return false;
        const int64_t inBlock = offset - blockStart;
        const int piece = static_cast<int>(std::min<int64_t>(count, m_blockSize - inBlock));
        if (inBlock + piece > m_blockValid)
            return false;
        std::memcpy(bytes, m_block.data() + inBlock, static_cast<size_t>(piece));
        bytes += piece;
        offset += piece;
        count -= piece;
    }
    return true;
}

bool Tter::WriteAt(int64_t offset, const uint8_t* bytes, int count) {
    while (count > 0) {
        const int64_t blockStart = offset - offset % m_blockSize;
        // The block is read before it is changed because FlushBlock writes it back from its start,
        // neighbouring cells included.
        if (blockStart != m_blockStart && !LoadBlock(blockStart))
            return false;
        const int64_t inBlock = offset - blockStart;
        const int piece = static_cast<int>(std::min<int64_t>(count, m_blockSize - inBlock));
        std::memcpy(m_block.data() + inBlock, bytes, static_cast<size_t>(piece));
        // Raised to cover the new bytes, since FlushBlock writes only the valid part.
        m_blockValid = std::max(m_blockValid, inBlock + piece);
        m_blockDirty = true;
        bytes += piece;
        offset += piece;
        count -= piece;
    }
    return true;
}

bool TerIsLatLong(const std::string& name) {
    Tter grid;
    if (!grid.Open(name))
        return false;
    // Either sign is enough: a width of 0.25 counts even when the byte is 0, while exactly 0.5
    // does not. The local grid closes itself on return.
    return grid.Header().latLong == 1 || grid.Header().cellWidth < 0.5f;
}

} // namespace nsTer
