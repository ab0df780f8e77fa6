// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

// Text in memory is UTF-8. Files written by older programs hold Windows-1252 bytes:
// these routines convert at the file boundary.
namespace platform {

// True when the bytes are well-formed UTF-8 (ASCII included).
bool IsValidUtf8(std::string_view bytes);

// Appends the code point as UTF-8.
void AppendUtf8(std::string& out, char32_t code);
// The length of the UTF-8 sequence at `i` and its code point; 0 when it is malformed (a
// surrogate, an overlong form or a value past U+10FFFF among them).
size_t DecodeOne(std::string_view s, size_t i, char32_t& code);

// Windows-1252 bytes to UTF-8. The five undefined code points (0x81, 0x8D, 0x8F, 0x90, 0x9D)
// map to the C1 controls of the same number, so nothing is lost.
std::string Windows1252ToUtf8(std::string_view bytes);

// UTF-8 to Windows-1252; a character that has no Windows-1252 form becomes '?'.
// Invalid UTF-8 bytes are taken as Windows-1252 already and copied as they are.
std::string Utf8ToWindows1252(std::string_view text);

// OEM code page 850 (the Western European DOS code page of older table files) to UTF-8, and
// back; a character without a code page 850 form, or a byte of invalid UTF-8, becomes '?'.
std::string Oem850ToUtf8(std::string_view bytes);
std::string Utf8ToOem850(std::string_view text);

// The letters A to Z made lower case, byte by byte; every other byte (UTF-8 sequences among
// them) stays as it is, whatever the process locale.
std::string LowerAscii(std::string text);
// Whether the texts are equal when their letters A to Z are taken as lower case (`LowerAscii`),
// without making either.
bool SameAsciiNoCase(std::string_view a, std::string_view b);

// The number of bytes of the first `characters` characters of a UTF-8 text (all of it when it
// holds fewer), so that a cut to that length never splits a character. A byte that starts no
// valid sequence counts as one character.
size_t Utf8PrefixLength(std::string_view text, size_t characters);

// UTF-8 when the bytes are valid UTF-8, otherwise read as Windows-1252.
std::string DecodeTextBytes(std::string_view bytes);

} // namespace platform
