// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/TextCodec.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace platform {
namespace {

// Code points of bytes 0x80..0x9F; the rest of Windows-1252 equals Latin-1.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Code points of bytes 0x80..0xFF of the OEM code page 850 (Western European DOS); the lower
// half is ASCII.
constexpr std::array<char32_t, 128> kOem850High = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x00C1, 0x00C2, 0x00C0, 0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x00A4, 0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE, 0x00CF, 0x2518, 0x250C,
    0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580, 0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE,
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4, 0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6,
    0x00A7, 0x00F7, 0x00B8, 0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,
};

} // namespace

// Writes the shortest form for the code point, six bits to each following byte: 0x20AC becomes E2
// 82 AC. The value is not checked, so surrogates or values above 0x10FFFF must be kept out by the
// caller.
void AppendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// Returns the number of bytes read, or 0 for a malformed sequence; callers must then step on by
// themselves or they would loop forever. `i` must lie inside the text. After a 0, `code` may hold
// a partial value and is not to be used.
size_t DecodeOne(std::string_view s, size_t i, char32_t& code) {
    const auto b0 = static_cast<uint8_t>(s[i]);
    if (b0 < 0x80) {
        code = b0;
        return 1;
    }
    size_t length = 0;
    // The smallest code point that needs this length. It exposes overlong forms: C0 80 decodes to
    // 0, which is below 0x80, and is refused.
    char32_t minimum = 0;
    if ((b0 & 0xE0) == 0xC0) {
        length = 2;
        code = b0 & 0x1F;
        minimum = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        length = 3;
        code = b0 & 0x0F;
        minimum = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        length = 4;
        code = b0 & 0x07;
        minimum = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is malformed; the test also keeps the loop below
    // from reading past the end.
    if (i + length > s.size())
        return 0;
    for (size_t k = 1; k < length; ++k) {
        const auto b = static_cast<uint8_t>(s[i + k]);
        if ((b & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (b & 0x3F);
    }
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

// Counts code points and returns bytes. In "aé", three bytes long, one character gives 1 and two
// give 3. Asking for more than there are gives the whole length.
size_t Utf8PrefixLength(std::string_view text, size_t characters) {
    size_t position = 0;
    char32_t code = 0;
    for (size_t seen = 0; seen < characters && position < text.size(); ++seen) {
        const size_t length = DecodeOne(text, position, code);
        // A malformed byte counts as one character, so the position always moves on.
        position += length == 0 ? 1 : length;
    }
    return position;
}

bool IsValidUtf8(std::string_view bytes) {
    char32_t code = 0;
    for (size_t i = 0; i < bytes.size();) {
        // Runs of ASCII, most of any text, are passed eight bytes at a time.
        if (i + 8 <= bytes.size()) {
            uint64_t eight = 0;
            // Copying avoids reading a 64-bit value from an unaligned address. The mask tests the
            // top bit of all eight bytes at once, so byte order does not matter.
            std::memcpy(&eight, bytes.data() + i, 8);
            if ((eight & 0x8080808080808080u) == 0) {
                i += 8;
                continue;
            }
        }
        // Handles the ASCII bytes in front of a longer sequence and those in the last seven bytes
        // of the text.
        if (static_cast<uint8_t>(bytes[i]) < 0x80) {
            ++i;
            continue;
        }
        const size_t length = DecodeOne(bytes, i, code);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

std::string Windows1252ToUtf8(std::string_view bytes) {
    std::string out;
    // Only a starting size: a byte above 0x7F grows to two or three bytes.
    out.reserve(bytes.size());
    size_t index = 0;
    while (index < bytes.size()) {
        // Runs of ASCII, most of any text, are the same in both and go across whole.
        size_t end = index;
        while (end < bytes.size() && static_cast<uint8_t>(bytes[end]) < 0x80)
            ++end;
        out.append(bytes.data() + index, end - index);
        if (end == bytes.size())
            break;
        const auto b = static_cast<uint8_t>(bytes[end]);
        // 0x80 goes through the table to 0x20AC, while 0xE9 is its own code point and becomes C3
        // A9.
        AppendUtf8(out, b < 0xA0 ? kHighControls[b - 0x80] : char32_t{b});
        index = end + 1;
    }
    return out;
}

std::string Utf8ToWindows1252(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    char32_t code = 0;
    for (size_t i = 0; i < text.size();) {
        const size_t length = DecodeOne(text, i, code);
        if (length == 0) {
            // A byte that is not part of valid UTF-8 is carried over as it is, unlike in
            // `Utf8ToOem850`, which writes a question mark.
            out += text[i];
            ++i;
            continue;
        }
        i += length;
        // The codes 0x80 to 0x9F are left to the table search: 0x81 stands there and maps to
        // itself, but 0x80 does not and becomes a question mark.
        if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) {
            out += static_cast<char>(code);
            continue;
        }
        char mapped = '?';
        for (size_t k = 0; k < kHighControls.size(); ++k) {
            if (kHighControls[k] == code) {
                // The position in the table gives the byte: 0x20AC is at 0 and yields 0x80.
                mapped = static_cast<char>(0x80 + k);
                break;
            }
        }
        out += mapped;
    }
    return out;
}

// Every byte has a code point here, so the conversion cannot fail: 0x82 is entry 2 of the table,
// 0x00E9.
std::string Oem850ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (char c : bytes) {
        const auto b = static_cast<uint8_t>(c);
        if (b < 0x80)
            out += c;
        else
            AppendUtf8(out, kOem850High[b - 0x80]);
    }
    return out;
}

std::string Utf8ToOem850(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    char32_t code = 0;
    for (size_t i = 0; i < text.size();) {
        const size_t length = DecodeOne(text, i, code);
        if (length == 0) {
            // One question mark for each malformed byte, not for each broken sequence.
            out += '?';
            ++i;
            continue;
        }
        i += length;
        if (code < 0x80) {
            out += static_cast<char>(code);
            continue;
        }
        char mapped = '?';
        // Searches the table of `Oem850ToUtf8` backwards: 0x00E9 is found at 2 and gives 0x82.
        // Characters the code page lacks keep the question mark.
        for (size_t k = 0; k < kOem850High.size(); ++k) {
            if (kOem850High[k] == code) {
                mapped = static_cast<char>(0x80 + k);
                break;
            }
        }
        out += mapped;
    }
    return out;
}

// UTF-8 is tried first because Windows-1252 accepts any bytes and so could never be ruled out. A
// lone E9 is not valid UTF-8 and is read as Windows-1252, but C3 A9 is taken as one character even
// if two were meant.
std::string DecodeTextBytes(std::string_view bytes) {
    if (IsValidUtf8(bytes))
        return std::string(bytes);
    return Windows1252ToUtf8(bytes);
}

// Changes only A to Z, whatever the locale. The bytes of longer UTF-8 sequences are all 0x80 or
// above, so they pass through intact.
std::string LowerAscii(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// Folds both sides as `LowerAscii` does but without making copies. Accented letters match only
// when their bytes are equal.
bool SameAsciiNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

} // namespace platform
