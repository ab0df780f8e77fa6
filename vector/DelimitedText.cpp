// SPDX-License-Identifier: GPL-3.0-or-later
#include "vector/DelimitedText.h"

#include <charconv>
#include <cmath>

namespace delimited {

namespace {

// Cuts a row of delimited text into fields, reads a field as a number and writes a value in
// quotes. SplitRow walks the row once with two flags for quoting and a buffer of blanks whose fate
// is open until the next character. FirstField finds the end of the first field and leaves the
// cutting to SplitRow, so both follow one rule.
bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

} // namespace

bool FieldNumber(std::string_view field, double& value) {
    const char* begin = field.data();
    const char* end = begin + field.size();
    if (begin < end && *begin == '+')
        ++begin;
    const auto [stop, error] = std::from_chars(begin, end, value);
    // Text left over, as in "12x", fails the stop test, and "inf" and "nan", which from_chars
    // accepts, fail the last one. The value may have been written even when the answer is false.
    return error == std::errc() && stop == end && std::isfinite(value);
}

std::vector<std::string> SplitRow(std::string_view row, char delimiter) {
    std::vector<std::string> fields;
    std::string field;
    bool quoted = false;    // inside a quoted stretch
    bool wasQuoted = false; // the field had a quoted stretch: its blanks inside stay
    std::string pending;    // blanks after the last kept character, outside quotes
    const auto finish = [&] {
        fields.push_back(field);
        field.clear();
        pending.clear();
        wasQuoted = false;
    };
    for (size_t i = 0; i < row.size(); ++i) {
        const char c = row[i];
        if (quoted) {
            if (c == '"') {
                if (i + 1 < row.size() && row[i + 1] == '"') {
                    field += '"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
        } else if (c == delimiter) {
            finish();
        } else if (c == '"') {
            if (!wasQuoted && field.empty())
                pending.clear();
            field += pending;
            pending.clear();
            quoted = wasQuoted = true;
        } else if (IsBlank(c) || c == '\r' || c == '\n') {
            // Blanks before a field are dropped; later ones wait in pending. " a b " gives "a b":
            // the inner blank is added when b arrives, the last one is cleared by finish.
            if (!field.empty() || wasQuoted)
                pending += c;
        } else {
            field += pending;
            pending.clear();
            field += c;
        }
    }
    // The last field has no delimiter after it, so it is closed here; an empty row thus gives one
    // empty field.
    finish();
    return fields;
}

// A doubled quote flips the flag twice, so the scan stays in step with SplitRow's quoting.
std::string FirstField(std::string_view row, char delimiter) {
    // Only the stretch up to the first delimiter outside quotes is cut into fields.
    bool quoted = false;
    size_t end = 0;
    for (; end < row.size(); ++end) {
        if (row[end] == '"')
            quoted = !quoted;
        else if (row[end] == delimiter && !quoted)
            break;
    }
    return SplitRow(row.substr(0, end), delimiter).front();
}

std::string Quoted(std::string_view value) {
    std::string text = "\"";
    for (size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (c == '"') {
            text += "\"\"";
        } else if (c == '\r' || c == '\n') {
            text += '|';
            if (c == '\r' && i + 1 < value.size() && value[i + 1] == '\n')
                ++i;
        } else {
            text += c;
        }
    }
    return text + "\"";
}

} // namespace delimited
