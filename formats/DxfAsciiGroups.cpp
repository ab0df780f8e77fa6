// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/DxfAsciiGroups.h"

#include "base/NumberFormat.h"
#include "formats/DxfCommon.h"
#include "platform/ByteOrder.h"
#include "platform/FileSystem.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace dxf {

namespace {

// The first CR or LF in [from, to), or to.
const char* LineEndIn(const char* from, const char* to) {
    for (; from < to; ++from) {
        if (*from == '\n' || *from == '\r') {
            return from;
        }
    }
    return to;
}

// A group code: the usual few digits between blanks at once, anything else as `ParseInteger`
// reads it (-1 when it is no number).
int ParseCode(std::string_view line) {
    // Blanks here are all bytes up to the space, so tabs and stray control characters round the
    // code are skipped too. "  10 " gives 10 without a call to ParseInteger.
    size_t i = 0;
    while (i < line.size() && static_cast<unsigned char>(line[i]) <= ' ') {
        ++i;
    }
    const size_t first = i;
    int value = 0;
    while (i < line.size() && i - first < 6 && line[i] >= '0' && line[i] <= '9') {
        value = value * 10 + (line[i] - '0');
        ++i;
    }
    const size_t digits = i - first;
    while (i < line.size() && static_cast<unsigned char>(line[i]) <= ' ') {
        ++i;
    }
    // The loop above stops after six digits and only up to five are accepted here, so value cannot
    // overflow. A sign, a longer number or other text goes to ParseInteger.
    if (digits > 0 && digits < 6 && i == line.size()) {
        return value;
    }
    bool ok = false;
    const int32_t parsed = ParseInteger(line, &ok);
    return ok ? parsed : -1;
}

} // namespace

// Reads plain decimals itself by gathering the digits as one integer and counting those behind the
// point: "-12.50" gives 1250 with 2 decimals, and 1250 / 100 with the sign is -12.5. An exponent,
// a second point, a blank or a sixteenth digit hands the whole text to ParseReal.
double ReadReal(std::string_view text) {
    // Up to 15 digits make an integer a double holds exactly, and so are the powers of ten up to
    // 1e22: one division of the two is the correctly rounded value of the decimal, as any exact
    // reading of the text gives it.
    static constexpr double powersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                             1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (negative || (!text.empty() && text[0] == '+')) {
        i = 1;
    }
    int64_t digits = 0;
    int count = 0;
    int decimals = 0;
    bool point = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            if (++count > 15) {
                return ParseReal(text);
            }
            digits = digits * 10 + (c - '0');
            decimals += point ? 1 : 0;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return ParseReal(text);
        }
    }
    // A text without digits, such as "", "-" or ".", is left to ParseReal to judge.
    if (count == 0) {
        return ParseReal(text);
    }
    const double value = static_cast<double>(digits) / powersOfTen[decimals];
    return negative ? -value : value;
}

bool TfileLines::Open(const std::string& path) {
    m_handle = platform::FileHandle(path, platform::OpenMode::Read);
    if (!m_handle) {
        return false;
    }
    m_size = std::max<int64_t>(platform::HandleLength(m_handle.Get()), 0);
    // The extra byte keeps the buffer from being empty for an empty file, where doubling its size
    // in Fill would have no effect. It also lets a small file fit without filling the buffer, so
    // it need not grow.
    m_buffer.assign(static_cast<size_t>(std::min<int64_t>(m_size + 1, static_cast<int64_t>(m_bufferBytes))),
                    0);
    Seek(0);
    return true;
}

// Drops the buffered bytes and only notes the new start, so the next read fills the buffer from
// there. The offset is clamped to the file. The flag for a pending LF is cleared, as it belongs to
// the place just left.
void TfileLines::Seek(int64_t offset) {
    m_bufferStart = std::clamp<int64_t>(offset, 0, m_size);
    m_begin = 0;
    m_end = 0;
    m_afterCarriageReturn = false;
}

// Moves the unread bytes to the front and reads more behind them. With 300 unread bytes at 700 in
// a buffer of 1000, they move to 0, m_bufferStart grows by 700, and up to 700 new bytes follow.
// Lines handed out earlier point into the buffer and are no longer valid after this. Returns false
// when the file has no more bytes.
bool TfileLines::Fill() {
    const size_t unread = m_end - m_begin;
    if (m_begin > 0) {
        std::memmove(m_buffer.data(), m_buffer.data() + m_begin, unread);
        m_bufferStart += static_cast<int64_t>(m_begin);
        m_begin = 0;
        m_end = unread;
    }
    // The buffer is full of unread bytes, so a single line or text is longer than the buffer;
    // doubling makes room for the rest of it.
    if (m_end == m_buffer.size()) {
        m_buffer.resize(m_buffer.size() * 2);
    }
    const int64_t offset = m_bufferStart + static_cast<int64_t>(m_end);
    const int64_t wanted = std::min<int64_t>(static_cast<int64_t>(m_buffer.size() - m_end), m_size - offset);
    if (wanted <= 0) {
        return false;
    }
    const int64_t got =
        std::max<int64_t>(platform::ReadHandleAt(m_handle.Get(), m_buffer.data() + m_end, wanted, offset), 0);
    // A file that shrank under the reader reads as zeros rather than stale bytes.
    std::fill(m_buffer.begin() + static_cast<ptrdiff_t>(m_end + static_cast<size_t>(got)),
              m_buffer.begin() + static_cast<ptrdiff_t>(m_end + static_cast<size_t>(wanted)), 0);
    // Counts the wanted bytes and not the ones received, so the reader always moves on towards the
    // end of the file and the loops that call Fill come to an end.
    m_end += static_cast<size_t>(wanted);
    return true;
}

// Returns the next line without its line end, as a view into the buffer that holds until the next
// read. CR, LF and CR LF all end a line; a lone CR followed by another CR gives an empty line.
bool TfileLines::Next(std::string_view& line) {
    line = {};
    if (!m_handle) {
        return false;
    }
    if (m_afterCarriageReturn) {
        // The LF of a CR LF pair whose CR ended the line before.
        m_afterCarriageReturn = false;
        if (m_begin < m_end || Fill()) {
            if (m_buffer[m_begin] == '\n') {
                ++m_begin;
            }
        }
    }
    // Tested after a pending LF has been skipped, so a file that ends in CR LF does not give an
    // extra empty line.
    if (Position() >= m_size) {
        return false;
    }
    m_lineStart = Position();
    size_t searched = 0; // bytes from m_begin known to hold no line end
    for (;;) {
        const char* from = m_buffer.data() + m_begin + searched;
        const char* to = m_buffer.data() + m_end;
        const char* end = LineEndIn(from, to);
        if (end < to) {
            line = std::string_view(m_buffer.data() + m_begin,
                                    static_cast<size_t>(end - (m_buffer.data() + m_begin)));
            // The LF that may follow is left to the next call, because it might not be in the
            // buffer yet.
            m_afterCarriageReturn = *end == '\r';
            m_begin = static_cast<size_t>(end - m_buffer.data()) + 1;
            return true;
        }
        // Counted from m_begin, so it stays right when Fill moves the bytes or enlarges the
        // buffer. The pointers do not, which is why each round works them out again.
        searched = m_end - m_begin;
        if (!Fill()) {
            // The last line of a file that does not end with a line end.
            line = std::string_view(m_buffer.data() + m_begin, m_end - m_begin);
            m_begin = m_end;
            return true;
        }
    }
}

// Copies all the bytes or none: when the file ends too early the position stays where it was. A
// count of zero succeeds at once.
bool TfileLines::ReadBytes(void* out, size_t count) {
    if (!m_handle) {
        return false;
    }
    // Binary data may start with a byte equal to LF, which must not be skipped as the rest of a
    // line end.
    m_afterCarriageReturn = false;
    while (m_end - m_begin < count) {
        if (!Fill()) {
            return false;
        }
    }
    std::memcpy(out, m_buffer.data() + m_begin, count);
    m_begin += count;
    return true;
}

// Works like Next with a zero byte as the end mark, but the end of the file does not count as one:
// the rest is then passed over and the result is false.
bool TfileLines::NextZeroEnded(std::string_view& text) {
    text = {};
    if (!m_handle) {
        return false;
    }
    m_afterCarriageReturn = false;
    size_t searched = 0;
    for (;;) {
        const char* from = m_buffer.data() + m_begin + searched;
        const char* to = m_buffer.data() + m_end;
        const char* end = std::find(from, to, '\0');
        if (end < to) {
            text = std::string_view(m_buffer.data() + m_begin,
                                    static_cast<size_t>(end - (m_buffer.data() + m_begin)));
            m_begin = static_cast<size_t>(end - m_buffer.data()) + 1;
            return true;
        }
        searched = m_end - m_begin;
        if (!Fill()) {
            m_begin = m_end;
            return false;
        }
    }
}

// Reads straight from the file at the offset, past the buffer, so the reading position does not
// change. The result is shorter than asked for near the end of the file and empty when the offset
// lies outside it.
std::string TfileLines::Peek(int64_t offset, size_t count) const {
    if (!m_handle || offset < 0 || offset >= m_size) {
        return {};
    }
    std::string bytes(static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(count), m_size - offset)),
                      '\0');
    const int64_t got =
        platform::ReadHandleAt(m_handle.Get(), bytes.data(), static_cast<int64_t>(bytes.size()), offset);
    bytes.resize(static_cast<size_t>(std::max<int64_t>(got, 0)));
    return bytes;
}

// Looks at the start of the file, wherever reading stands at the moment. The two bytes behind the
// sentinel tell the binary forms apart: 0 0 is a two-byte code, while 0 and a letter is a one-byte
// code followed by its text.
void TgroupReader::DetectForm() {
    const std::string start = m_lines.Peek(0, BinarySentinel.size() + 2);
    m_form = Form::Ascii;
    if (start.size() >= BinarySentinel.size() &&
        std::string_view(start).substr(0, BinarySentinel.size()) == BinarySentinel) {
        // The first group is the code 0 of a SECTION: a second zero byte tells two-byte codes.
        const bool shortCodes = start.size() == BinarySentinel.size() + 2 &&
                                start[BinarySentinel.size()] == 0 && start[BinarySentinel.size() + 1] != 0;
        m_form = shortCodes ? Form::BinaryShortCodes : Form::Binary;
        // Moves past the sentinel only when reading still stands before its end, so a Seek to a
        // later group made before the first read keeps its place.
        if (m_lines.Position() < static_cast<int64_t>(BinarySentinel.size())) {
            m_lines.Seek(static_cast<int64_t>(BinarySentinel.size()));
        }
    }
}

// Reads the code, then a value whose length follows from the code. As nothing separates the
// groups, a value read with the wrong type would put all later groups out of step.
bool TgroupReader::NextBinary() {
    m_groupStart = m_lines.Position();
    uint8_t bytes[8];
    if (m_form == Form::BinaryShortCodes) {
        if (!m_lines.ReadBytes(bytes, 1)) {
            return false;
        }
        code = bytes[0];
        // In the short form 255 announces a two-byte code: the bytes 255, 232, 3 give 3 * 256 +
        // 232 = 1000.
        if (code == 255) {
            if (!m_lines.ReadBytes(bytes, 2)) {
                return false;
            }
            code = platform::ReadU16LE(bytes);
        }
    } else {
        if (!m_lines.ReadBytes(bytes, 2)) {
            return false;
        }
        code = platform::ReadU16LE(bytes);
    }
    // Cleared for each group, or a text value would report the number of the group before it.
    m_haveNumber = false;
    m_binaryValue.clear();
    // Keeps the number and also its text, so callers can use either. Infinite and NaN values
    // become 0. The integer cases then replace the text with their digits, without the eight
    // decimals.
    const auto number = [&](double read) {
        m_number = std::isfinite(read) ? read : 0.0;
        m_haveNumber = true;
        m_binaryValue = FormatFixed(m_number, 8);
    };
    switch (BinaryValueType(code)) {
    case ValueType::Real:
        if (!m_lines.ReadBytes(bytes, 8)) {
            return false;
        }
        number(platform::ReadF64LE(bytes));
        break;
    case ValueType::Int16:
        if (!m_lines.ReadBytes(bytes, 2)) {
            return false;
        }
        number(platform::ReadI16LE(bytes));
        m_binaryValue = std::to_string(platform::ReadI16LE(bytes));
        break;
    case ValueType::Int32:
        if (!m_lines.ReadBytes(bytes, 4)) {
            return false;
        }
        number(platform::ReadI32LE(bytes));
        m_binaryValue = std::to_string(platform::ReadI32LE(bytes));
        break;
    case ValueType::Int64:
        if (!m_lines.ReadBytes(bytes, 8)) {
            return false;
        }
        // A double holds integers exactly only up to 2 to the power 53, so beyond that the text is
        // the exact form.
        number(static_cast<double>(platform::ReadI64LE(bytes)));
        m_binaryValue = std::to_string(platform::ReadI64LE(bytes));
        break;
    case ValueType::Byte:
        if (!m_lines.ReadBytes(bytes, 1)) {
            return false;
        }
        number(bytes[0]);
        m_binaryValue = std::to_string(bytes[0]);
        break;
    case ValueType::Binary: {
        if (!m_lines.ReadBytes(bytes, 1)) {
            return false;
        }
        // The chunk has a length byte in front, so at most 255 bytes. They are read only to get
        // past them, and the value stays empty.
        std::string skipped(bytes[0], '\0');
        if (!m_lines.ReadBytes(skipped.data(), skipped.size())) {
            return false;
        }
        break;
    }
    case ValueType::Text: {
        std::string_view text;
        if (!m_lines.NextZeroEnded(text)) {
            return false;
        }
        text = TrimControl(text);
        m_binaryValue.assign(text.substr(0, std::min(text.size(), MaxValueLength)));
        break;
    }
    }
    // Matches the ASCII branch of Next, so entity names compare the same way in both forms.
    if (code == 0) {
        for (char& c : m_binaryValue) {
            if (c >= 'A' && c <= 'Z') {
                c = static_cast<char>(c - 'A' + 'a');
            }
        }
    }
    value = m_binaryValue;
    m_read = true;
    return true;
}

bool TgroupReader::Next() {
    // A pushed-back group is still held in code and value, so nothing is read and it is simply
    // given out again.
    if (m_pushed) {
        m_pushed = false;
        return true;
    }
    // Set again only after both code and value were read, so it stays false when the file ends
    // inside a group.
    m_read = false;
    if (m_form == Form::Unknown) {
        DetectForm();
    }
    if (m_form != Form::Ascii) {
        return NextBinary();
    }
    std::string_view line;
    if (!m_lines.Next(line)) {
        return false;
    }
    // The start of the code line, not of the value line, so a later Seek to it reads the whole
    // group again.
    m_groupStart = m_lines.LineStart();
    code = ParseCode(line);
    if (!m_lines.Next(line)) {
        // A code without its value ends the file.
        return false;
    }
    m_read = true;
    std::string_view trimmed = TrimControl(line);
    if (trimmed.size() > MaxValueLength) {
        trimmed = trimmed.substr(0, MaxValueLength);
    }
    // Entity names compare in lower case; the coordinates of groups 10 and 20 read the same in
    // either case.
    if (code == 0) {
        // Copied first because the view points to constant bytes of the line buffer, which cannot
        // be changed through it.
        m_lower.assign(trimmed);
        for (char& c : m_lower) {
            if (c >= 'A' && c <= 'Z') {
                c = static_cast<char>(c - 'A' + 'a');
            }
        }
        value = m_lower;
    } else {
        value = trimmed;
    }
    return true;
}

// Expects the start of a group; any other offset would take a value for a code. A pushed-back
// group is dropped, or Next would return it instead of the group at the new place. The detected
// form is kept.
void TgroupReader::Seek(int64_t groupStart) {
    m_lines.Seek(groupStart);
    m_pushed = false;
    m_read = false;
}

// Binary groups already hold their number; for others the text is read on each call.
double TgroupReader::Real() const {
    return m_haveNumber ? m_number : ReadReal(value);
}

// A held number is cut towards zero, so 7.9 gives 7. The range test comes before the cast, which
// is undefined for values that do not fit; such a number is read from its text instead.
int32_t TgroupReader::Integer() const {
    return m_haveNumber && m_number >= INT32_MIN && m_number <= INT32_MAX ? static_cast<int32_t>(m_number)
                                                                          : ParseInteger(value);
}

std::string TgroupReader::Text() const {
    return TextFromFile(value);
}

} // namespace dxf
