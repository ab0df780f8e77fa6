// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The work file of the text terrain readers: their cells as 8-byte doubles (little-endian), in
// the order the reader chooses. Each reader makes its own file under a fresh name in the
// temporary folder, so that two grids of one format open at once never share cells; the file is
// removed when the object goes.
class TsurfaceCellFile {
public:
    TsurfaceCellFile() = default;
    ~TsurfaceCellFile();
    TsurfaceCellFile(const TsurfaceCellFile&) = delete;
    TsurfaceCellFile& operator=(const TsurfaceCellFile&) = delete;

    // Makes the file ("<stem>XXXXXX.bin"); false with the message set when it cannot be made.
    bool Make(const std::string& stem, std::string& error);
    // Cells written one after another from the start; `Flush` writes the last of them.
    void Append(double value);
    // `count` copies of the value from the current end.
    void AppendRepeated(double value, int64_t count);
    // False when a write failed since the file was made.
    bool Flush();
    int64_t Count() const { return m_count; }

    // Cell by its index in the file; false outside the cells written or when the read fails.
    bool Read(int64_t index, double& value);
    bool Write(int64_t index, double value);
    const std::string& Path() const { return m_path; }

private:
    bool WriteBuffer();

    int m_handle = -1;
    std::string m_path;
    int64_t m_count = 0;
    std::vector<uint8_t> m_buffer;
    bool m_failed = false;
    // Cells read pass through one block of the file: [m_readStart, m_readStart + size).
    std::vector<uint8_t> m_readBlock;
    int64_t m_readStart = -1;
};
