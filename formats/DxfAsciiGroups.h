// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/FileHandle.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Reading ASCII DXF front to back, a group pair at a time, without a copy per line.
namespace dxf {

// The number of a value as `ParseReal` reads it, to the last bit; a plain decimal of up to 15
// digits (an optional sign, digits, a point and digits) is read at once, anything else through
// `ParseReal`.
double ReadReal(std::string_view text);

// The lines of a file, each handed out as a view into a buffer of the reader's own that stays
// valid until the next call. CR LF, a lone CR and a lone LF each end one line, as the line
// readers of the vector layer count them. The size is taken on opening: a file that grows
// afterwards is read to its old size, one that shrinks reads as zeros. A line longer than the
// buffer grows it to the line.
class TfileLines {
public:
    explicit TfileLines(size_t bufferBytes = 1 << 20) : m_bufferBytes(bufferBytes < 1 ? 1 : bufferBytes) {}

    // False when the file does not open.
    bool Open(const std::string& path);
    bool IsOpen() const { return m_handle.IsOpen(); }
    int64_t Size() const { return m_size; }

    // The next line without its end; false, with an empty line, once the file is read to its end.
    bool Next(std::string_view& line);
    // The offset of the first byte of the line read last.
    int64_t LineStart() const { return m_lineStart; }
    // The offset of the first byte not yet read.
    int64_t Position() const { return m_bufferStart + static_cast<int64_t>(m_begin); }
    // Reads on from the offset, which must be the start of a line (or of a binary group).
    void Seek(int64_t offset);
    // Binary reading from the position: exactly `count` bytes (false, with nothing read, when
    // the file holds fewer), and a text up to its zero byte (false when the file ends first).
    bool ReadBytes(void* out, size_t count);
    bool NextZeroEnded(std::string_view& text);
    // Up to `count` bytes from the offset, without moving the position.
    std::string Peek(int64_t offset, size_t count) const;

private:
    // Keeps the unread bytes, moved to the front of the buffer, and reads more behind them;
    // false when the file has no more.
    bool Fill();

    size_t m_bufferBytes;
    platform::FileHandle m_handle;
    int64_t m_size = 0;
    std::vector<char> m_buffer;
    int64_t m_bufferStart = 0; // the offset of the buffer's first byte
    size_t m_begin = 0;        // the unread bytes are [m_begin, m_end)
    size_t m_end = 0;
    bool m_afterCarriageReturn = false; // an LF next belongs to the line end read last
    int64_t m_lineStart = 0;
};

// Group pairs (a code line and a value line) with one pair of look-ahead. The value has its
// control characters and blanks at both ends removed and is cut to `MaxValueLength`; the value
// of a group 0 (an entity or section marker) is lower-cased. A code that is no number reads as
// -1. `value` stays valid until the next group is read.
// A file that starts with the binary sentinel is read as binary DXF from byte 22 instead: group
// codes of two bytes, or of one byte (255 and two more for a larger code) as release 12 and older
// write them, each value typed by its code (`BinaryValueType`); a number's `value` is its text.
class TgroupReader {
public:
    explicit TgroupReader(TfileLines& lines) : m_lines(lines) {}

    bool Next();
    // Gives the group read last once more; after the end of the file there is none.
    void PushBack() { m_pushed = m_read; }
    double Real() const;
    int32_t Integer() const;
    // A text value: UTF-8 when it is valid UTF-8, else Windows-1252.
    std::string Text() const;
    // The offset of the code line of the group read last.
    int64_t GroupStart() const { return m_groupStart; }
    // Reads on from a group's start (`GroupStart`), with nothing pushed back.
    void Seek(int64_t groupStart);

    int code = 0;
    std::string_view value;

private:
    // Decides ASCII or binary from the first bytes of the file, once.
    void DetectForm();
    bool NextBinary();

    TfileLines& m_lines;
    enum class Form { Unknown, Ascii, Binary, BinaryShortCodes };
    Form m_form = Form::Unknown;
    double m_number = 0;
    bool m_haveNumber = false;
    std::string m_binaryValue;
    std::string m_lower;
    int64_t m_groupStart = 0;
    bool m_pushed = false;
    bool m_read = false;
};

} // namespace dxf
