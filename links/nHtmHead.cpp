// SPDX-License-Identifier: GPL-3.0-or-later
#include "links/nHtmHead.h"


#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <optional>

namespace {

// Turns the head of a web page into the fields of one geo-tagged page. ReadHeader gathers
// characters up to each ">", compares the piece in an upper-cased copy and takes values from the
// piece as written, with Attribute pulling NAME and CONTENT out of META tags. The name then
// selects a field, whose value goes through ReadPosition, Integer or ParseGeoDateTime or is stored
// as text. Numbers that cannot be read become 0, while an unreadable date leaves the earlier one
// in place.
std::string Trimmed(const std::string& text) {
    const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
    size_t first = 0, last = text.size();
    while (first < last && blank(static_cast<unsigned char>(text[first])))
        ++first;
    while (last > first && blank(static_cast<unsigned char>(text[last - 1])))
        --last;
    return text.substr(first, last - first);
}

std::string Upper(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The value of an attribute of a tag (name in upper case), as written; nothing when the tag has
// no such attribute.
std::optional<std::string> Attribute(const std::string& tag, const std::string& upperTag, const std::string& name) {
    // Positions found in `upperTag` are used to read `tag`, so both must have the same length;
    // Upper changes single bytes and keeps it.
    size_t at = 0;
    while ((at = upperTag.find(name, at)) != std::string::npos) {
        // A blank must stand before the name and "=" after it, so a search for NAME passes over
        // "data-name=" and goes on behind it.
        const bool startsWord = at > 0 && (std::isspace(static_cast<unsigned char>(upperTag[at - 1])) != 0);
        size_t next = at + name.size();
        while (next < tag.size() && std::isspace(static_cast<unsigned char>(tag[next])) != 0)
            ++next;
        if (!startsWord || next >= tag.size() || tag[next] != '=') {
            at += name.size();
            continue;
        }
        ++next;
        while (next < tag.size() && std::isspace(static_cast<unsigned char>(tag[next])) != 0)
            ++next;
        if (next < tag.size() && (tag[next] == '"' || tag[next] == '\'')) {
            const char quote = tag[next];
            // Without a closing quote the value runs to the end of the tag, its ">" included.
            const size_t end = tag.find(quote, next + 1);
            return tag.substr(next + 1, end == std::string::npos ? std::string::npos : end - next - 1);
        }
        size_t end = next;
        while (end < tag.size() && tag[end] != '>' && std::isspace(static_cast<unsigned char>(tag[end])) == 0)
            ++end;
        return tag.substr(next, end - next);
    }
    return std::nullopt;
}

// A plain decimal number with a point; 0 for a field that is not one.
double Number(const std::string& field) {
    // The whole trimmed text must be used up: "12.5" gives 12.5, but "12 m" gives 0. The plus sign
    // is skipped by hand because from_chars does not accept one.
    const std::string text = Trimmed(field);
    double value = 0;
    const char* first = text.data();
    if (!text.empty() && text[0] == '+')
        ++first;
    const auto [end, error] = std::from_chars(first, text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() ? value : 0;
}

int32_t Integer(const std::string& field) {
    const double value = Number(field);
    // The negated test also catches NaN, which from_chars reads from "nan"; casting that or an
    // out-of-range value would be undefined. In range, the cast cuts towards zero: 2.9 becomes 2.
    if (!(value >= -2147483648.0 && value <= 2147483647.0))
        return 0;
    return static_cast<int32_t>(value);
}

// x, y and an optional z at commas.
void ReadPosition(const std::string& value, double& x, double& y, double& z) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        const size_t comma = value.find(',', start);
        fields.push_back(value.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    // The loop stores a field even for empty text, so fields[0] exists. "100, 200" gives x 100, y
    // 200 and z 0; fields after the third are ignored.
    x = Number(fields[0]);
    y = fields.size() > 1 ? Number(fields[1]) : 0;
    z = fields.size() > 2 ? Number(fields[2]) : 0;
}

bool Digits(const std::string& text, size_t at, size_t count, int& value) {
    if (at + count > text.size())
        return false;
    value = 0;
    for (size_t k = at; k < at + count; ++k) {
        if (std::isdigit(static_cast<unsigned char>(text[k])) == 0)
            return false;
        value = value * 10 + (text[k] - '0');
    }
    return true;
}

bool ParseIsoDateTime(const std::string& text, TDateTime& dateTime) {
    int year = 0, month = 0, day = 0;
    // The order of these tests matters: the size is checked before text[4] and text[7] are read.
    if (!Digits(text, 0, 4, year) || text.size() < 10 || text[4] != '-' || !Digits(text, 5, 2, month) ||
        text[7] != '-' || !Digits(text, 8, 2, day))
        return false;
    TDateTime date = 0;
    if (!TryEncodeDate(year, month, day, date))
        return false;
    if (text.size() == 10) {
        dateTime = date;
        return true;
    }
    int hour = 0, minute = 0, second = 0;
    if ((text[10] != 'T' && text[10] != ' ') || !Digits(text, 11, 2, hour) || text.size() < 16 ||
        text[13] != ':' || !Digits(text, 14, 2, minute))
        return false;
    // "2026-12-17T10:30" ends at position 16, and seconds move the end to 19. A cut-off ":5" stays
    // in the rest and is refused as a zone.
    size_t end = 16;
    if (text.size() >= 19 && text[16] == ':') {
        if (!Digits(text, 17, 2, second))
            return false;
        end = 19;
    }
    // Fractions of a second and a zone designator are accepted and not used.
    while (end < text.size() && (text[end] == '.' || std::isdigit(static_cast<unsigned char>(text[end])) != 0))
        ++end;
    // What follows a sign is not examined and shifts nothing: "10:30+02:00" is kept as 10:30.
    const std::string zone = text.substr(end);
    if (!zone.empty() && zone != "Z" && zone[0] != '+' && zone[0] != '-')
        return false;
    TDateTime time = 0;
    if (!TryEncodeTime(hour, minute, second, 0, time))
        return false;
    dateTime = date + time;
    return true;
}

} // namespace

bool ParseGeoDateTime(const std::string& text, TDateTime& dateTime) {
    const std::string value = Trimmed(text);
    if (ParseIsoDateTime(value, dateTime))
        return true;
    // The value is trimmed, so a blank found here has text on both sides. `dateTime` is written
    // only once every part has been read.
    const size_t blank = value.find(' ');
    TDateTime date = 0, time = 0;
    if (blank == std::string::npos) {
        if (!TextToDate(value, date))
            return false;
        dateTime = date;
        return true;
    }
    if (!TextToDate(value.substr(0, blank), date) || !TextToTime(Trimmed(value.substr(blank + 1)), time))
        return false;
    dateTime = date + time;
    return true;
}

void Thtm::ReadHeader() {
    // All fields are reset first, so an object that reads several pages carries nothing over from
    // the one before.
    bodyLines.clear();
    latLong = false;
    title.clear();
    keywords.clear();
    label.clear();
    timeZone.clear();
    feature = "default";
    dateTime = Now();
    priority = 0;
    style = 0;
    x = y = z = 0;
    placed = false;
    bool featureSet = false;
    std::string tag;
    while (!AtEnd()) {
        const char c = static_cast<char>(ReadChar());
        tag += c;
        if (c != '>')
            continue;
        const std::string text = Trimmed(tag);
        tag.clear();
        const std::string upper = Upper(text);
        if (upper == "</HEAD>")
            break;
        if (upper == "<TITLE>") {
            // The title runs to the next "<"; the closing tag follows.
            while (!AtEnd()) {
                const char t = static_cast<char>(ReadChar());
                // This uses up the "<" of the closing tag, which therefore arrives as "/TITLE>"
                // and is dropped by the test below.
                if (t == '<')
                    break;
                title += t;
            }
            title = Trimmed(title);
            continue;
        }
        if (upper == "/TITLE>")
            continue;
        const bool meta = upper.rfind("<META", 0) == 0 && upper.size() > 5 &&
                          std::isspace(static_cast<unsigned char>(upper[5])) != 0;
        const std::optional<std::string> name = meta ? Attribute(text, upper, "NAME") : std::nullopt;
        const std::optional<std::string> content = meta ? Attribute(text, upper, "CONTENT") : std::nullopt;
        // A META tag lacking either attribute, such as one with only a charset, is kept as a body
        // line. An empty CONTENT still counts as present.
        if (!name || !content) {
            bodyLines.push_back(text);
            continue;
        }
        const std::string key = Upper(Trimmed(*name));
        // A later position tag replaces an earlier one, `latLong` included. `placed` becomes true
        // even when the numbers were unreadable and ended as 0.
        if (key == "GEO REFERENCE" || key == "GEO LATLONG") {
            ReadPosition(*content, x, y, z);
            placed = true;
            latLong = key == "GEO LATLONG";
        } else if (key == "GEO DATETIME") {
            TDateTime read = 0;
            if (ParseGeoDateTime(*content, read))
                dateTime = read;
        } else if (key == "GEO LABEL") {
            label = *content;
        } else if (key == "GEO TIMEZONE") {
            timeZone = *content;
        } else if (key == "GEO PRIORITY") {
            priority = Integer(*content);
        } else if (key == "GEO STYLE") {
            style = Integer(*content);
        } else if (key == "GEO FEATURE") {
            feature = *content;
            featureSet = true;
        } else if (key == "KEYWORDS") {
            keywords = *content;
        } else {
            bodyLines.push_back(text);
        }
    }
    // A GEO FEATURE of nothing but blanks counts as not given.
    if (featureSet && Trimmed(feature).empty())
        feature = "default";
    // The title must be complete before it can stand in, so the fallbacks wait until the whole
    // head is read.
    if (label.empty())
        label = title;
    if (label.empty())
        label = std::filesystem::path(Path()).filename().string();
}
