// SPDX-License-Identifier: GPL-3.0-or-later
#include "surface/breadTER.h"

#include "platform/ByteOrder.h"
#include "platform/FileSystem.h"

#include <cmath>

// Reads terrain heights straight from an open file through a record that holds its header and
// handle. TerOpen fills the record, TerCell fetches one cell per call without a cache, and
// TerCellExtended continues the grid past its edges. TerHeightAt combines 16 such cells with
// CubicThrough into a height at a ground position. TerClose writes the header back when the record
// was being written. This function only prepares a header in memory and opens no file.
TterRecord TerNewRecord(uint16_t columns, uint16_t rows, float xOrigin, float yOrigin, float cellWidth,
                        float cellHeight) {
    TterRecord record;
    record.header.version = 3;
    record.header.flags = 0;
    record.header.columns = columns;
    record.header.rows = rows;
    record.header.xOrigin = xOrigin;
    record.header.yOrigin = yOrigin;
    record.header.cellWidth = cellWidth;
    record.header.cellHeight = cellHeight;
    record.header.latLong = cellWidth < 0.1f ? 1 : 0;
    // Minimum and maximum start the wrong way round, so the first ordinary height compared with
    // them replaces both.
    record.header.minimum = 9999.0f;
    record.header.maximum = -9999.0f;
    return record;
}

bool TerOpen(TterRecord& record, const std::string& name) {
    // Cleared first, so a failed open leaves a blank record. The header and file are filled in
    // only after all checks have passed.
    record = TterRecord{};
    platform::FileHandle file(name, platform::OpenMode::Read);
    if (!file)
        return false;
    uint8_t bytes[nsTer::kHeaderSize];
    const int64_t length = platform::HandleLength(file.Get());
    if (length < nsTer::kHeaderSize ||
        platform::ReadHandleAt(file.Get(), bytes, nsTer::kHeaderSize, 0) != nsTer::kHeaderSize)
        return false;
    const nsTer::TterHeader header = nsTer::TterHeader::Parse(bytes);
    if (!nsTer::HeaderFitsFile(header, length))
        return false;
    record.header = header;
    // This can only switch the flag on; a flag already set in the file stays.
    if (record.header.cellWidth < 0.01f)
        record.header.latLong = 1;
    record.cellMode = (header.flags & nsTer::kFloatCellsFlag) != 0 ? 1 : 0;
    record.file = std::move(file);
    return true;
}

// A second call finds no file and writes nothing.
void TerClose(TterRecord& record) {
    if (record.writing && record.file) {
        uint8_t bytes[nsTer::kHeaderSize];
        record.header.Serialize(bytes);
        platform::WriteHandleAt(record.file.Get(), bytes, nsTer::kHeaderSize, 0);
    }
    record.file.Reset();
    record.writing = false;
}

double TerCell(TterRecord& record, int32_t column, int32_t row) {
    // A missing cell and a real height of 0 both return 0; only cellFound tells them apart.
    record.cellFound = false;
    const nsTer::TterHeader& header = record.header;
    if (!record.file || column < 0 || column >= header.columns || row < 0 || row >= header.rows)
        return 0;
    const int width = record.cellMode == 1 ? 4 : 2;
    // With 100 columns and 2-byte cells, cell (3, 2) lies 2 x (3 + 200) = 406 bytes after the
    // header. The 64-bit casts keep large grids from overflowing.
    const int64_t offset = nsTer::kHeaderSize + width * (static_cast<int64_t>(column) +
                                                         static_cast<int64_t>(row) * header.columns);
    uint8_t bytes[4];
    if (platform::ReadHandleAt(record.file.Get(), bytes, width, offset) != width)
        return 0;
    record.cellFound = true;
    return width == 4 ? platform::ReadF32LE(bytes) : nsTer::DecodeHeightCode(platform::ReadU16LE(bytes));
}

namespace {

// The value one step beyond the edge along a line: e - (i - e).
double Beyond(double edge, double inward) {
    // Edge 10 and inward 12 give 8. The distance past the edge does not enter, so cells further
    // out get the same value.
    return edge - (inward - edge);
}

// Along the rows at one column inside the grid: the cell, or the extrapolation past the bottom
// or top row.
double AlongRows(TterRecord& record, int32_t column, int32_t row) {
    const int32_t rows = record.header.rows;
    if (row < 0)
        return Beyond(TerCell(record, column, 0), TerCell(record, column, rows > 1 ? 1 : 0));
    if (row >= rows)
        return Beyond(TerCell(record, column, rows - 1),
                      TerCell(record, column, rows > 1 ? rows - 2 : rows - 1));
    return TerCell(record, column, row);
}

} // namespace

double TerCellExtended(TterRecord& record, int32_t column, int32_t row) {
    const int32_t columns = record.header.columns;
    if (columns <= 0 || record.header.rows <= 0)
        return 0;
    if (column >= 0 && column < columns)
        return AlongRows(record, column, row);
    const int32_t edge = column < 0 ? 0 : columns - 1;
    // With a single column both values are the edge, so the extrapolation gives the edge value
    // back.
    const int32_t inward = columns < 2 ? edge : (column < 0 ? 1 : columns - 2);
    return Beyond(AlongRows(record, edge, row), AlongRows(record, inward, row));
}

float CubicThrough(float p0, float p1, float p2, float p3, float t) {
    if (t == 0)
        return p1;
    // The slopes at p1 and p2 are half the difference of their neighbours, so adjoining pieces
    // join smoothly; t = 1 gives p2. For 0, 0, 8, 0 at t = 0.5: m1 = 4, m2 = 0, a = -12, b = 16,
    // and the result is 4.5.
    const float m1 = (p2 - p0) / 2;
    const float m2 = (p3 - p1) / 2;
    const float a = 2 * p1 - 2 * p2 + m1 + m2;
    const float b = (m2 - 3 * a - m1) / 2;
    const float s = std::fabs(t) < 0.0001f ? 0.0f : t * t;
    return (a * t + b) * s + m1 * t + p1;
}

float TerHeightAt(TterRecord& record, double x, double y) {
    const nsTer::TterHeader& header = record.header;
    if (header.cellWidth == 0 || header.cellHeight == 0)
        return 0;
    const double gridX = (x - header.xOrigin) / header.cellWidth;
    const double gridY = (y - header.yOrigin) / header.cellHeight;
    // Must precede the casts, since converting a value outside the int32_t range is undefined.
    if (!std::isfinite(gridX) || !std::isfinite(gridY) || std::fabs(gridX) > 2e9 || std::fabs(gridY) > 2e9)
        return 0;
    const auto column = static_cast<int32_t>(std::trunc(gridX));
    const auto row = static_cast<int32_t>(std::trunc(gridY));
    if (column < 0 || column > header.columns || row < 0 || row > header.rows)
        return 0;
    // Truncation goes towards zero, so a position less than one cell before the origin has column
    // or row 0 and a negative fraction.
    const auto fx = static_cast<float>(gridX - column);
    const auto fy = static_cast<float>(gridY - row);
    if (fx == 0 && fy == 0)
        return static_cast<float>(TerCell(record, column, row));
    float down[4];
    // Four curves run along y, one per column, and a last one along x joins their results.
    for (int i = 0; i < 4; ++i) {
        const int32_t c = column - 1 + i;
        float p[4];
        for (int k = 0; k < 4; ++k)
            p[k] = static_cast<float>(TerCellExtended(record, c, row - 1 + k));
        down[i] = CubicThrough(p[0], p[1], p[2], p[3], fy);
    }
    return CubicThrough(down[0], down[1], down[2], down[3], fx);
}
