// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/CommaFields.h"

#include <algorithm>

namespace {

// Splits a line into comma-separated fields and turns texts into such fields. The reader walks the
// line once with a single index, taking a quoted or a plain field in each round. The writer
// replaces line breaks first and then decides on quotes, so a written field stays on one line.
constexpr char Quote = '"';

// Only the blank character counts, so tabs stay. A text of nothing but blanks becomes empty.
std::string TrimmedBlanks(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        return {};
    }
    const size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

} // namespace

std::vector<std::string> SplitCommaFields(const std::string& line, size_t maxFields) {
    std::vector<std::string> fields;
    size_t at = 0;
    const size_t length = line.size();
    while (maxFields == 0 || fields.size() < maxFields) {
        while (at < length && line[at] == ' ') {
            ++at;
        }
        std::string field;
        if (at < length && line[at] == Quote) {
            ++at;
            // A doubled quote adds one quote and goes on; a single one ends this part. Without a
            // closing quote the field runs to the end of the line, commas included.
            while (at < length) {
                if (line[at] == Quote) {
                    if (at + 1 < length && line[at + 1] == Quote) {
                        field += Quote;
                        at += 2;
                        continue;
                    }
                    ++at;
                    break;
                }
                field += line[at++];
            }
            const size_t comma = line.find(',', at);
            const size_t end = comma == std::string::npos ? length : comma;
            // For "ab" c the quoted part ab is followed by c, which gives abc.
            field += TrimmedBlanks(line.substr(at, end - at));
            at = end;
        } else {
            const size_t comma = line.find(',', at);
            const size_t end = comma == std::string::npos ? length : comma;
            field = TrimmedBlanks(line.substr(at, end - at));
            at = end;
        }
        fields.push_back(std::move(field));
        if (at >= length) {
            break;
        }
        ++at; // the comma
        // A comma at the very end stands before one more empty field, so "a," gives "a" and "".
        if (at == length && (maxFields == 0 || fields.size() < maxFields)) {
            fields.emplace_back();
            break;
        }
    }
    return fields;
}

std::string WithoutLineBreaks(std::string text) {
    // Each character is replaced on its own, so a CR LF pair becomes two blanks.
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    return text;
}

std::string CommaFieldText(const std::string& text) {
    // Done before the quote test, because a line break at either end turns into a blank that needs
    // quotes.
    std::string plain = WithoutLineBreaks(text);
    const bool needsQuotes = plain.find_first_of(",\"") != std::string::npos ||
                             (!plain.empty() && (plain.front() == ' ' || plain.back() == ' '));
    if (!needsQuotes) {
        return plain;
    }
    // The text 5" pipe is written as "5"" pipe".
    std::string quoted(1, Quote);
    for (char c : plain) {
        if (c == Quote) {
            quoted += Quote;
        }
        quoted += c;
    }
    quoted += Quote;
    return quoted;
}
