// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Text fields of fixed-size binary records: a length byte followed by the characters, in a field
// of a fixed number of bytes, so at most `fieldBytes` − 1 characters (and never more than 255).
// On disk the characters are Windows-1252; in memory the text is UTF-8.
//
// Reading trusts the length byte only as far as the field reaches: a length that runs past the
// field is cut at its end. Writing cuts the text to what the field holds (whole Windows-1252
// characters, so one byte each) and zeroes the bytes after the last character.

std::string ReadShortTextField(const uint8_t* field, size_t fieldBytes);
void WriteShortTextField(uint8_t* field, size_t fieldBytes, const std::string& text);

// The text as it would read back from a field of that size: cut to fieldBytes − 1 characters.
std::string CutToShortTextField(const std::string& text, size_t fieldBytes);
