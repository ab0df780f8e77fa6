// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/FileHandle.h"
#include "platform/FileSystem.h"
#include "platform/StagedFileSet.h"
#include "vector/btypes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace niRead {

// Bytes of the read window: a file of up to this size is read with one file read.
constexpr int64_t ReadWindowBytes = 200000;
// Extents of a converter before any object widened them (minima above maxima).
constexpr double NoExtentMin = 9.9e32;
constexpr double NoExtentMax = -9.9e32;

// The base of the older family of format converters. One object handles one file: either read
// through a buffered window (`OpenFile`, then the byte, line, field and block readers), or
// written (`CreateOutput`, then `WriteLine` and `WriteBlock`). The eight virtual steps are the
// converter's part; the vector front `Tvector` and the export tools call them in a fixed order:
//
//   reading:  OpenFile (which calls ReadHeader), GetExtents, ReadObject until it answers false;
//   writing:  CreateOutput, WriteHeader, WriteObject per object, WriteTrailer, CloseFile;
//   ExportDrawing runs the writing order over every object of a drawing file.
//
// Positions, sizes and line starts are 64-bit byte offsets. Reads at or past the end of the file
// (an empty file included) give byte 0 and leave the position at the end.
//
// Lines end with CR, LF or CR LF (a CR and the LF straight after it are one line end, so a
// reader that seeks back to a line start reads that line again); LF CR is a line end followed
// by an empty line. The line and field readers answer "position < file size": a final line
// answers false whether or not it has a line end, so callers handle the text before they test
// the result.
//
// A writer writes into a temporary file beside its target, which `CloseFile` renames over the
// target once everything (the trailer included) was written: until then, and whenever writing
// failed, the old target stays whole. A converter whose `ExportDrawing` was aborted leaves the
// old target as it was. Files a format writes beside its main file (an index, a table) are
// staged with it (`StageCompanion`) and put in place together with it, all or none, so that no
// reader sees a new main file beside old companions.
//
// Faults are reported with `Report`: a line in the vector front's log that names the file and
// the fault. A file that exists but cannot be opened reads as missing, with such a line.
class Tread {
public:
    Tread();
    virtual ~Tread();
    Tread(const Tread&) = delete;
    Tread& operator=(const Tread&) = delete;

    // The steps.
    // Makes the output (a temporary file beside the path), keeps the path, empties the extents
    // and sets output mode; false with a log line when the temporary file cannot be made.
    virtual bool CreateOutput(const std::string& path);
    // Called by `OpenFile` once the file is open; the base reads nothing.
    virtual void ReadHeader();
    // Fills the object with the next object of the file; false when none was read.
    virtual bool ReadObject(gobRec* obj);
    // The base widens the extents by the object's box and moves the position to the end of
    // the output; converters that write their own records call it to keep the extents.
    virtual void WriteObject(gobRec* obj);
    // The extents of the objects of kinds 1 to 4 of the whole file; the reader stands at the
    // start of the file afterwards.
    virtual void GetExtents(double& minX, double& minY, double& maxX, double& maxY);
    virtual void WriteHeader();
    virtual void WriteTrailer();
    // Writes the drawing file's objects in this converter's format to the output path; false
    // when it was aborted through the progress window or failed (the old output then stays).
    virtual bool ExportDrawing(const std::string& drawingPath, const std::string& outputPath);

    // Opening and closing.
    // False (no file open, `ReadHeader` not called) for a missing file, an empty name, "none",
    // and a file that will not open.
    bool OpenFile(const std::string& path);
    // Closes the file. A writer first writes out what it holds and puts the output in place of
    // its target; false when that failed (the target then stays as it was).
    bool CloseFile();
    // Closes a writer without putting its output in place: the target stays as it was.
    void AbandonOutput();
    bool IsOpen() const { return m_file.IsOpen() || m_output.IsOpen(); }
    // True while an output is open for writing.
    bool IsWriting() const;
    bool InOutputMode() const { return m_outputMode; }
    const std::string& Path() const { return m_path; }

    // Place in the file.
    bool AtEnd() const { return m_position >= m_fileSize; }
    int64_t FileSize() const { return m_fileSize; }
    int64_t Position() const { return m_position; }
    int64_t LineStart() const { return m_lineStart; }
    // Position as a percentage of the file size; 0 for an empty file.
    double PercentRead() const;
    void Rewind();
    void Seek(int64_t offset);

    // Readers.
    uint8_t ReadChar() {
        if (m_position >= m_windowStart && m_position < m_windowEnd && !m_outputMode) {
            return m_window[static_cast<size_t>(m_position++ - m_windowStart)];
        }
        return ReadCharSlow();
    }
    bool ReadLine(std::string& text);
    // A line of at most `maxLength` characters kept; false with an empty text for a line longer
    // than 255 characters and after a read error (which shows the window size and the position).
    bool ReadShortLine(std::string& text, size_t maxLength);
    // Bytes up to the delimiter or LF; CR bytes are dropped. `lineEnded` tells that an LF ended it.
    bool ReadField(std::string& text, char delimiter, bool& lineEnded);
    // Bytes up to a zero byte, kept up to `maxLength`; answers position < file size.
    bool ReadZString(std::string& text, size_t maxLength);
    // False when fewer than `count` bytes remain (the caller must not use the buffer; what was
    // not there reads 0).
    bool ReadBytes(void* buffer, int64_t count);
    int32_t LineCount() const { return m_lineCount; }

    // Writers.
    void WriteLine(const std::string& text);
    void WriteBlock(const void* buffer, int64_t count);
    // True once a write to the output failed; `CloseFile` then leaves the target alone.
    bool WriteFailed() const { return m_writeFailed; }

    // A line in the vector front's log naming the file and the fault.
    void Report(const std::string& fault) const;

    // Set by a subclass; skips nothing (see niRead.cpp).
    bool skipCR = false;
    // Extents of the objects written.
    double minX = NoExtentMin, minY = NoExtentMin, maxX = NoExtentMax, maxY = NoExtentMax;

protected:
    void ResetExtents();
    // A file written beside the output and put in place together with it: its member number,
    // or -1 (with a log line, and the output marked failed) when it cannot be made. A companion
    // is written through its handle, or by name into its temporary file.
    int StageCompanion(const std::string& target);
    int CompanionHandle(int member) const;
    std::string CompanionTemporaryPath(int member) const;
    // A write of the format's own failed: the log line, and `CloseFile` keeps every target.
    void NoteWriteFailed(const std::string& fault);

    std::string m_path;
    uint8_t m_previousChar = 0;

private:
    uint8_t ReadCharSlow();
    // Loads the window that holds the offset; false when the offset lies at or past the end.
    bool LoadWindowAt(int64_t offset);
    void InvalidateWindow() { m_windowStart = m_windowEnd = 0; }
    void FlushOutput();
    void WriteOutput(const void* buffer, int64_t count);

    platform::FileHandle m_file;
    // Member 0 is the output itself.
    platform::StagedFileSet m_output;
    bool m_outputMode = false;
    bool m_writeFailed = false;
    bool m_readFailed = false;
    int64_t m_fileSize = 0;
    int64_t m_windowSize = 0;
    std::vector<uint8_t> m_window;
    // The loaded part of the file: [m_windowStart, m_windowEnd).
    int64_t m_windowStart = 0;
    int64_t m_windowEnd = 0;
    int64_t m_position = 0;
    int64_t m_lineStart = 0;
    int32_t m_lineCount = 0;
    // Output not yet written, and the file offset it goes to.
    std::string m_pending;
    int64_t m_writeAt = 0;
};

// The shared line reader: one text file at a time, for callers that only want its lines.
// True when the file exists and was opened.
bool OpenLines(const std::string& path);
// The next line; false (and the shared reader freed) once the last line was given. As with
// `Tread.ReadLine`, the text of the call that answers false is the file's last line.
bool NextLine(std::string& text);
double LinesPercent();

} // namespace niRead
