// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/DataConnection.h"

#include <algorithm>

namespace platform {

namespace {

// Turns a connection text into a map of its items and picks the data service from that map.
// ConnectionProperties walks the text once from left to right and normalizes keys with the two
// local helpers. ProviderOf then looks up its two keys in lower case, so it needs a map whose keys
// were lowered that way. QuotedConnectionValue is the inverse for a single value: the quoted
// branch of the parser reads back exactly what was put in.
std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::string Lower(std::string text) {
    // Only A to Z change, whatever the locale, so the bytes of UTF-8 letters stay as they are.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return text;
}

} // namespace

std::map<std::string, std::string> ConnectionProperties(const std::string& text) {
    std::map<std::string, std::string> properties;
    size_t i = 0;
    while (i < text.size()) {
        const size_t equals = text.find('=', i);
        const size_t semicolon = text.find(';', i);
        // In "a;b=1" the semicolon at 1 comes before the equals sign at 3, so "a" is dropped and
        // parsing restarts at 2.
        if (equals == std::string::npos || (semicolon != std::string::npos && semicolon < equals)) {
            if (semicolon == std::string::npos)
                break;
            i = semicolon + 1; // an item without a value
            continue;
        }
        const std::string key = Lower(Trimmed(text.substr(i, equals - i)));
        size_t at = equals + 1;
        while (at < text.size() && text[at] == ' ')
            ++at;
        std::string value;
        if (at < text.size() && text[at] == '"') {
            // A semicolon in here is copied like any other character, and "a""b" in quotes yields
            // a"b. Without a closing quote the value runs to the end of the text.
            for (++at; at < text.size(); ++at) {
                if (text[at] == '"') {
                    if (at + 1 < text.size() && text[at + 1] == '"') {
                        value += '"';
                        ++at;
                        continue;
                    }
                    ++at;
                    break;
                }
                value += text[at];
            }
            // Whatever stands between the closing quote and the next semicolon is skipped.
            const size_t end = text.find(';', at);
            i = end == std::string::npos ? text.size() : end + 1;
        } else {
            const size_t end = text.find(';', at);
            value = Trimmed(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
            i = end == std::string::npos ? text.size() : end + 1;
        }
        if (!key.empty())
            properties[key] = value;
    }
    return properties;
}

std::string QuotedConnectionValue(const std::string& value) {
    std::string quoted = "\"";
    for (const char c : value) {
        quoted += c;
        if (c == '"')
            quoted += '"';
    }
    return quoted + "\"";
}

DataProvider ProviderOf(const std::map<std::string, std::string>& properties, std::string& error) {
    const auto provider = properties.find("provider");
    const std::string name = provider == properties.end() ? std::string() : Lower(provider->second);
    if (name != "microsoft.jet.oledb.4.0" && name != "microsoft.ace.oledb.12.0") {
        error = "Provider cannot be found: \"" +
                (provider == properties.end() ? std::string() : provider->second) + "\"";
        return DataProvider::None;
    }
    const auto extended = properties.find("extended properties");
    // A substring test, so "Excel 8.0" matches as well as "Excel 12.0 Xml".
    if (extended != properties.end() && Lower(extended->second).find("excel") != std::string::npos)
        return DataProvider::Workbook;
    return DataProvider::Database;
}

} // namespace platform
