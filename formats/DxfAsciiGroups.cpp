// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/DxfAsciiGroups.h"

#include "formats/DxfCommon.h"
#include "platform/FileSystem.h"

#include <algorithm>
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
    if (digits > 0 && digits < 6 && i == line.size()) {
        return value;
    }
    bool ok = false;
    const int32_t parsed = ParseInteger(line, &ok);
    return ok ? parsed : -1;
}

} // namespace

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
    m_buffer.assign(static_cast<size_t>(std::min<int64_t>(m_size + 1, static_cast<int64_t>(m_bufferBytes))),
                    0);
    Seek(0);
    return true;
}

void TfileLines::Seek(int64_t offset) {
    m_bufferStart = std::clamp<int64_t>(offset, 0, m_size);
    m_begin = 0;
    m_end = 0;
    m_afterCarriageReturn = false;
}

bool TfileLines::Fill() {
    const size_t unread = m_end - m_begin;
    if (m_begin > 0) {
        std::memmove(m_buffer.data(), m_buffer.data() + m_begin, unread);
        m_bufferStart += static_cast<int64_t>(m_begin);
        m_begin = 0;
        m_end = unread;
    }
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
    m_end += static_cast<size_t>(wanted);
    return true;
}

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
            m_afterCarriageReturn = *end == '\r';
            m_begin = static_cast<size_t>(end - m_buffer.data()) + 1;
            return true;
        }
        searched = m_end - m_begin;
        if (!Fill()) {
            // The last line of a file that does not end with a line end.
            line = std::string_view(m_buffer.data() + m_begin, m_end - m_begin);
            m_begin = m_end;
            return true;
        }
    }
}

bool TgroupReader::Next() {
    if (m_pushed) {
        m_pushed = false;
        return true;
    }
    m_read = false;
    std::string_view line;
    if (!m_lines.Next(line)) {
        return false;
    }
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

void TgroupReader::Seek(int64_t groupStart) {
    m_lines.Seek(groupStart);
    m_pushed = false;
    m_read = false;
}

double TgroupReader::Real() const {
    return ReadReal(value);
}

int32_t TgroupReader::Integer() const {
    return ParseInteger(value);
}

std::string TgroupReader::Text() const {
    return TextFromFile(value);
}

} // namespace dxf
