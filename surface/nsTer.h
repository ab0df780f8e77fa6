// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/FileHandle.h"
#include "platform/FileSystem.h"

#include <cstdint>
#include <string>
#include <vector>

// The program's own terrain grid, ".ter": a 36-byte header, one cell per lattice point (a 4-byte
// float height or a 2-byte height code, row after row from the southern row, each row from the
// western column) and an 8-byte trailer (its length 8 and the null value). Numbers are
// little-endian; heights are metres.
//
// Counts read from a header are checked against the file's length before any cell is read: a
// negative count, or a grid whose cells would run past the end of the file, refuses to open.

namespace nsTer {

constexpr int kHeaderSize = 36;
constexpr int kTrailerSize = 8;
constexpr uint8_t kFloatCellsFlag = 2;

// The header as the file holds it, field by field.
struct TterHeader {
    uint8_t version = 3;
    uint8_t flags = kFloatCellsFlag;
    uint8_t latLong = 0;
    uint8_t reserved = 0;
    float xOrigin = 0;
    float yOrigin = 0;
    float minimum = 0;
    float maximum = 0;
    float cellWidth = 0;
    float cellHeight = 0;
    int32_t rows = 0;
    int32_t columns = 0;

    static TterHeader Parse(const uint8_t* bytes);
    void Serialize(uint8_t* bytes) const;
    int CellWidthInBytes() const { return (flags & kFloatCellsFlag) != 0 ? 4 : 2; }
};

// True when a header's counts fit the file: rows and columns not negative, and
// 36 + width x rows x columns bytes within the length.
bool HeaderFitsFile(const TterHeader& header, int64_t fileLength);

// The 2-byte height code. Codes cover -7100 m to 9214 m; lower heights are written as -7100 m and
// higher ones as 9214 m (code 65535). Products are rounded halves to even.
double DecodeHeightCode(uint16_t code);
uint16_t EncodeHeightCode(double height);

// Read and write access to one grid file, a cell at a time. Cells pass through a buffer of whole
// file blocks, so reading or writing a grid cell by cell in row order costs little more than
// copying its bytes; what reaches the file is the same as if every cell were written at once.
//
// A grid made by `Create` is written to a temporary file beside the target and takes the
// target's name only when `Close` (or the destructor) has written its header and trailer, so an
// old grid of that name stays whole until the new one is. A grid opened for update is changed in
// place; its header (with the height range of the cells written) and its trailer are rewritten
// when it is closed.
class Tter {
public:
    Tter() = default;
    ~Tter();
    Tter(const Tter&) = delete;
    Tter& operator=(const Tter&) = delete;

    bool Open(const std::string& name);
    bool Create(const std::string& name, double xOrigin, double yOrigin, double cellSize, int32_t columns,
                int32_t rows, float nullValue);
    bool OpenForUpdate(const std::string& name);
    // Writes what is pending (header and trailer after writing) and closes; false when a write
    // failed, in which case a created grid does not replace the target.
    bool Close();
    // Drops a grid being created without letting it take the target's name (the old file of
    // that name stays as it was) and closes any other grid as `Close` does.
    void Abandon();

    // False with value 0 outside the grid.
    bool ReadCell(double& value, int32_t column, int32_t row);
    // False outside the grid; a height other than the null value widens the height range.
    bool WriteCell(int32_t column, int32_t row, double height);

    static double DecodeHeight(uint16_t code) { return DecodeHeightCode(code); }
    static uint16_t EncodeHeight(double height) { return EncodeHeightCode(height); }
    // 0 for 2-byte codes, 1 for 4-byte floats; flag bit 1 follows it.
    void SetCellMode(int32_t mode);

    bool IsOpen() const { return Handle() >= 0; }
    bool Writing() const { return m_writing; }
    int32_t CellMode() const { return m_cellMode; }
    float NullValue() const { return m_nullValue; }
    const TterHeader& Header() const { return m_header; }
    int32_t Columns() const { return m_header.columns; }
    int32_t Rows() const { return m_header.rows; }
    double XMin() const { return m_xMin; }
    double YMin() const { return m_yMin; }
    double XMax() const { return m_xMax; }
    double YMax() const { return m_yMax; }
    // What went wrong last, naming the file.
    const std::string& Error() const { return m_error; }

private:
    int Handle() const { return m_staged.IsOpen() ? m_staged.Handle() : m_file.Get(); }
    bool OpenExisting(const std::string& name, bool update);
    void ComputeExtent();
    bool Fail(const std::string& text);
    int64_t CellOffset(int32_t column, int32_t row) const;
    // The block buffer: bytes at [offset, offset + count) of the file.
    bool ReadAt(int64_t offset, uint8_t* bytes, int count);
    bool WriteAt(int64_t offset, const uint8_t* bytes, int count);
    bool LoadBlock(int64_t blockStart);
    bool FlushBlock();

    platform::FileHandle m_file;
    platform::StagedFile m_staged; // a created grid until it is closed
    bool m_writing = false;
    int32_t m_cellMode = 1;
    float m_nullValue = 0;
    double m_xMin = 0, m_yMin = 0, m_xMax = 0, m_yMax = 0;
    TterHeader m_header;
    int32_t m_trailerLength = kTrailerSize;
    float m_trailerNull = 0;
    // Where the trailer was found (or written); -1 when the file has none.
    int64_t m_trailerOffset = -1;
    int64_t m_fileLength = 0;
    std::string m_name;
    bool m_writeFailed = false;
    std::string m_error;

    std::vector<uint8_t> m_block;
    int64_t m_blockSize = 1 << 16;
    int64_t m_blockStart = -1;
    int64_t m_blockValid = 0; // bytes of the block that hold file content
    bool m_blockDirty = false;
};

// True when the grid is in degrees: its latitude/longitude byte is 1 or its cell width is below
// 0.5. False when the file does not open as a grid.
bool TerIsLatLong(const std::string& name);

} // namespace nsTer
