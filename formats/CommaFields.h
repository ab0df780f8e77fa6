// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Comma-separated fields of the converters' text formats, as one line holds them.
//
// Reading: blanks round a field are trimmed; a field that starts with a double quote runs to the
// closing quote, commas inside it do not split, and two quotes inside it stand for one quote
// (text between the closing quote and the next comma is kept after it). A line of n commas
// outside quotes has n + 1 fields.
//
// Writing: a text is written as it stands unless it holds a comma or a double quote, or starts
// or ends with a blank; then it is enclosed in double quotes with its quotes doubled, which the
// reader gives back unchanged. Line breaks in a text are written as blanks.

// The fields of the line, at most `maxFields` of them (0: all); the rest of the line is ignored.
std::vector<std::string> SplitCommaFields(const std::string& line, size_t maxFields = 0);
// The text as one field of a written line.
std::string CommaFieldText(const std::string& text);
// Line breaks (CR and LF) become blanks.
std::string WithoutLineBreaks(std::string text);
