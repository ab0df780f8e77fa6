// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Byte-level text helpers that ignore the process locale: trimming over a character set and
// splitting a text into lines. Every unit that trims or splits goes through these, each with
// the character set or line-end rule its file or caller has always used.
namespace platform {

// Character sets for `Trim`. `kControlsAndBlank` holds every byte from 0 to 32.
inline constexpr std::string_view kBlank = " ";
inline constexpr std::string_view kBlankAndTab = " \t";
inline constexpr std::string_view kWhiteSpace = " \t\r\n";
inline constexpr char kControlBytes[] =
    "\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C\x0D\x0E\x0F"
    "\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19\x1A\x1B\x1C\x1D\x1E\x1F\x20";
inline constexpr std::string_view kControlsAndBlank(kControlBytes, sizeof kControlBytes - 1);

// The text without the characters of the set at its start and its end; empty when it holds
// nothing else.
std::string Trim(std::string_view text, std::string_view characters);
// The same as a view into the text.
std::string_view TrimmedView(std::string_view text, std::string_view characters);

// How `SplitLines` finds the end of a line.
enum class LineEnds {
    // A line ends at LF; one CR at the end of a line (or of the text) is dropped with it. A lone
    // CR inside a line stays part of it.
    LineFeed,
    // A line ends at CR LF, at LF or at a lone CR, as text files of any origin may have them.
    AnyBreak,
};

// Calls visit(line) with each line of the text in turn, empty ones included; the views point
// into the text. A line end at the very end of the text starts no further line, so "a\n" gives
// one line and "" none.
template <typename Visit> void ForEachLine(std::string_view text, LineEnds ends, Visit visit) {
    size_t start = 0;
    while (start < text.size()) {
        size_t end = start;
        if (ends == LineEnds::LineFeed) {
            end = text.find('\n', start);
            if (end == std::string_view::npos)
                end = text.size();
        } else {
            while (end < text.size() && text[end] != '\n' && text[end] != '\r')
                ++end;
        }
        size_t next = end + 1;
        if (ends == LineEnds::AnyBreak && end < text.size() && text[end] == '\r' && next < text.size() &&
            text[next] == '\n')
            ++next;
        size_t lineEnd = end;
        if (ends == LineEnds::LineFeed && lineEnd > start && text[lineEnd - 1] == '\r')
            --lineEnd;
        visit(text.substr(start, lineEnd - start));
        start = next;
    }
}

// The lines of the text as `ForEachLine` gives them.
std::vector<std::string> SplitLines(std::string_view text, LineEnds ends = LineEnds::LineFeed);

} // namespace platform
