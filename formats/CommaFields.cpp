// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/CommaFields.h"

#include "base/NumberFormat.h"

#include <algorithm>
#include <charconv>

namespace {

constexpr char Quote = '"';

} // namespace

void SplitCommaFields(const std::string& line, size_t maxFields, std::vector<std::string>& fields) {
    size_t count = 0;
    // The next field's text, reusing the one a previous line left there.
    auto next = [&]() -> std::string& {
        if (count == fields.size()) {
            fields.emplace_back();
        }
        std::string& field = fields[count++];
        field.clear();
        return field;
    };
    auto appendTrimmed = [&line](std::string& field, size_t from, size_t to) {
        while (from < to && line[from] == ' ') {
            ++from;
        }
        while (to > from && line[to - 1] == ' ') {
            --to;
        }
        field.append(line, from, to - from);
    };
    size_t at = 0;
    const size_t length = line.size();
    while (maxFields == 0 || count < maxFields) {
        while (at < length && line[at] == ' ') {
            ++at;
        }
        std::string& field = next();
        if (at < length && line[at] == Quote) {
            ++at;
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
        }
        const size_t comma = line.find(',', at);
        const size_t end = comma == std::string::npos ? length : comma;
        appendTrimmed(field, at, end);
        at = end;
        if (at >= length) {
            break;
        }
        ++at; // the comma
        if (at == length && (maxFields == 0 || count < maxFields)) {
            next();
            break;
        }
    }
    fields.resize(count);
}

std::vector<std::string> SplitCommaFields(const std::string& line, size_t maxFields) {
    std::vector<std::string> fields;
    SplitCommaFields(line, maxFields, fields);
    return fields;
}

double FieldNumber(const std::string& text) {
    size_t from = 0, to = text.size();
    while (from < to && text[from] == ' ') {
        ++from;
    }
    while (to > from && text[to - 1] == ' ') {
        --to;
    }
    // The plain decimals of a file are read directly; anything else (a plus sign, a text that
    // only looks like a number) goes the long way, which also refuses "inf" and "nan".
    bool plain = from < to;
    for (size_t i = from; i < to && plain; ++i) {
        const char c = text[i];
        plain = (c >= '0' && c <= '9') || c == '.' || c == '-' || c == 'e' || c == 'E';
    }
    if (plain) {
        double value = 0;
        const auto [end, error] = std::from_chars(text.data() + from, text.data() + to, value);
        if (error == std::errc() && end == text.data() + to) {
            return value;
        }
    }
    return static_cast<double>(NumberOrZero(text));
}

std::string WithoutLineBreaks(std::string text) {
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    return text;
}

std::string CommaFieldText(const std::string& text) {
    std::string plain = WithoutLineBreaks(text);
    const bool needsQuotes = plain.find_first_of(",\"") != std::string::npos ||
                             (!plain.empty() && (plain.front() == ' ' || plain.back() == ' '));
    if (!needsQuotes) {
        return plain;
    }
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
