// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/MifText.h"

#include "base/NumberFormat.h"
#include "platform/TextCodec.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>

namespace mif {

namespace {

// The code turns lines of a MIF body, column list and MID rows into words, numbers, columns, dates
// and objects, and builds header and object lines as text. ObjectReader::Next pulls lines through
// NextLine, takes the keyword with SplitWords and reads coordinates with Numbers and counts with
// Count, all resting on NextNumber. State carried between calls of Next is a line read too far
// (m_pending), the sections left of a multiple polyline (m_sectionsLeft) and the failed flag,
// which stops the reading until Restart clears it. Dates and times are judged by their length
// first, then digit by digit, then by range.
bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// CR and LF go at the end only, so lines from a source that keeps its line ends still compare
// equal. The result is a view into the caller's text and lives no longer than that text.
std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && (IsBlank(text.back()) || text.back() == '\r' || text.back() == '\n'))
        text.remove_suffix(1);
    return text;
}

// The numbers in brackets of a type such as "char(20)" or "decimal(10,2)".
void BracketNumbers(const std::string& type, int& first, int& second) {
    const size_t open = type.find('(');
    // Without a bracket the caller's width and decimals stay as they were.
    if (open == std::string::npos)
        return;
    double values[2] = {0, 0};
    // For "decimal(10,2)" the text passed is "10,2)": NextNumber skips the comma, so 10 and 2 are
    // found.
    const int found = Numbers(std::string_view(type).substr(open + 1), values, 2);
    // Clamped before the cast, since converting a double outside the range of int is undefined.
    const auto clamp = [](double v) { return static_cast<int>(std::clamp(v, 0.0, 1000000.0)); };
    if (found > 0)
        first = clamp(values[0]);
    if (found > 1)
        second = clamp(values[1]);
}

} // namespace

Words SplitWords(std::string_view line) {
    line = Trimmed(line);
    Words words;
    size_t cut = 0;
    while (cut < line.size() && !IsBlank(line[cut]))
        ++cut;
    words.first = std::string(line.substr(0, cut));
    words.rest = std::string(Trimmed(line.substr(cut)));
    // The size test lets a lone quote become an empty word instead of counting it as both the
    // first and the last character.
    if (!words.first.empty() && words.first.front() == '"')
        words.first = words.first.size() >= 2 ? words.first.substr(1, words.first.size() - 2) : std::string();
    return words;
}

Column ParseColumn(std::string_view line) {
    const Words words = SplitWords(line);
    Column column;
    column.name = words.first;
    // The type is rebuilt in one form, so "Decimal (10, 2)" becomes "decimal(10,2)" and the
    // comparisons below need no variants.
    for (char c : platform::LowerAscii(words.rest))
        if (!IsBlank(c))
            column.type += c;
    const std::string& type = column.type;
    if (type == "integer") {
        column.letter = 'I';
    } else if (type == "smallint") {
        column.letter = 'A';
    } else if (type == "float") {
        column.letter = 'F';
    } else if (type == "largeint") {
        column.letter = 'L';
    } else if (type == "time") {
        column.letter = 'H';
    } else if (type == "datetime") {
        column.letter = 'M';
    } else if (type == "logical") {
        column.letter = 'B';
    } else if (type == "date") {
        column.letter = 'T';
    } else if (type.starts_with("char")) {
        // Types with brackets are matched by their beginning, because the width follows the name;
        // the types above must match whole, so "date" does not catch "datetime".
        column.letter = 'S';
        BracketNumbers(type, column.width, column.decimals);
        // A char has a width only: "char(20,3)" keeps width 20 and drops the 3.
        column.decimals = 0;
    } else if (type.starts_with("decimal")) {
        column.letter = 'D';
        BracketNumbers(type, column.width, column.decimals);
    }
    return column;
}

namespace {

// `count` digits at `at` as a number; false when any is no digit or the text is too short.
bool Digits(std::string_view text, size_t at, size_t count, int& value) {
    // On false, `value` may be untouched or hold the digits read so far, so callers use it only
    // after true.
    if (at + count > text.size())
        return false;
    value = 0;
    for (size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

// A range check, not a calendar check: the day is held against 31 whatever the month.
bool DateInRange(const DateTimeParts& parts) {
    return parts.month >= 1 && parts.month <= 12 && parts.day >= 1 && parts.day <= 31;
}

// Upper bounds suffice, since Digits accepts no minus sign. Second 60 is let through, as a leap
// second has it.
bool TimeInRange(const DateTimeParts& parts) {
    return parts.hour <= 23 && parts.minute <= 59 && parts.second <= 60 && parts.millisecond <= 999;
}

} // namespace

// The length picks the form: 8 characters are bare digits, 10 need separators at index 4 and 7. On
// false, some fields of `parts` may already be overwritten.
bool ParseMidDate(std::string_view text, DateTimeParts& parts) {
    text = Trimmed(text);
    if (text.size() == 8)
        return Digits(text, 0, 4, parts.year) && Digits(text, 4, 2, parts.month) &&
               Digits(text, 6, 2, parts.day) && DateInRange(parts);
    // Both separators must be the same character: "2023/01-15" is refused.
    if (text.size() == 10 && (text[4] == '/' || text[4] == '-') && text[7] == text[4])
        return Digits(text, 0, 4, parts.year) && Digits(text, 5, 2, parts.month) &&
               Digits(text, 8, 2, parts.day) && DateInRange(parts);
    return false;
}

bool ParseMidTime(std::string_view text, DateTimeParts& parts) {
    text = Trimmed(text);
    // The forms without milliseconds never write this field, so a reused `parts` would otherwise
    // keep the value of an earlier row.
    parts.millisecond = 0;
    if (text.size() == 9 || text.size() == 6)
        return Digits(text, 0, 2, parts.hour) && Digits(text, 2, 2, parts.minute) &&
               Digits(text, 4, 2, parts.second) &&
               (text.size() == 6 || Digits(text, 6, 3, parts.millisecond)) && TimeInRange(parts);
    if ((text.size() == 8 || text.size() == 12) && text[2] == ':' && text[5] == ':')
        return Digits(text, 0, 2, parts.hour) && Digits(text, 3, 2, parts.minute) &&
               Digits(text, 6, 2, parts.second) &&
               (text.size() == 8 || (text[8] == '.' && Digits(text, 9, 3, parts.millisecond))) &&
               TimeInRange(parts);
    return false;
}

bool ParseMidDateTime(std::string_view text, DateTimeParts& parts) {
    text = Trimmed(text);
    const size_t blank = text.find(' ');
    // "2023-01-15 12:30:00" is cut at index 10. ParseMidTime trims its part again, so several
    // blanks between date and time do no harm.
    if (blank != std::string_view::npos)
        return ParseMidDate(text.substr(0, blank), parts) && ParseMidTime(text.substr(blank + 1), parts);
    // The first 8 digits are the date; the 9 or 6 left are a time with or without milliseconds.
    if (text.size() == 17 || text.size() == 14)
        return ParseMidDate(text.substr(0, 8), parts) && ParseMidTime(text.substr(8), parts);
    // A date alone leaves the time fields as the caller had them; start from a fresh DateTimeParts
    // for midnight.
    return ParseMidDate(text, parts);
}

bool IsMidTrue(std::string_view text) {
    text = Trimmed(text);
    return !text.empty() &&
           (text[0] == 'T' || text[0] == 't' || text[0] == 'Y' || text[0] == 'y' || text[0] == '1');
}

bool ReadMidRow(const std::function<bool(std::string&)>& nextLine, std::string& row) {
    // A row longer than this is a quote that never closes: it ends there.
    constexpr size_t MostRowBytes = size_t(1) << 20;
    row.clear();
    if (!nextLine(row))
        return false;
    const auto quoteOpen = [](std::string_view text) {
        // A doubled quote inside a value counts twice: the parity tells.
        return std::count(text.begin(), text.end(), '"') % 2 != 0;
    };
    bool open = quoteOpen(row);
    std::string more;
    // The size is tested before each further line, so a row may pass the bound by the length of
    // one line. When the source runs dry, what was joined so far is still a row.
    while (open && row.size() < MostRowBytes && nextLine(more)) {
        row += '\n';
        row += more;
        // Only the new line is counted, not the whole row again: two odd counts make an even one.
        // A row `"a` is open, the next line `b"` is odd too, so the row closes.
        open = open != quoteOpen(more);
    }
    return true;
}

char DelimiterOf(const std::string& rest) {
    // The value comes with its quotes: in `","` the character at index 1 is the comma.
    return rest.size() >= 2 ? rest[1] : '\t';
}

std::string FromDisk(std::string_view bytes) {
    return platform::DecodeTextBytes(bytes);
}

std::string ToDisk(std::string_view text) {
    return platform::Utf8ToWindows1252(text);
}

namespace {

// A plain decimal at `begin` (an optional minus, digits with an optional point, up to 15 digits
// in all, not followed by an exponent) read at once: up to 15 digits make an integer a double
// holds exactly, and so are the powers of ten up to 1e22, so one division of the two is the
// correctly rounded value, the same to the last bit as `std::from_chars` gives. Nil for any
// other text, which is left to `std::from_chars`.
const char* PlainDecimal(const char* begin, const char* end, double& value) {
    // The index is the number of digits behind the point, at most 15 because of the digit limit
    // below, so 16 entries cover it.
    static constexpr double powersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                             1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const char* at = begin;
    const bool negative = at < end && *at == '-';
    at += negative ? 1 : 0;
    int64_t digits = 0;
    int count = 0;
    int decimals = 0;
    bool point = false;
    for (; at < end; ++at) {
        const char c = *at;
        if (c >= '0' && c <= '9') {
            if (++count > 15)
                return nullptr;
            digits = digits * 10 + (c - '0');
            decimals += point ? 1 : 0;
        } else if (c == '.' && !point) {
            // A second point ends the number: "1.2.3" gives 1.2 and stops before the second point.
            point = true;
        } else {
            break;
        }
    }
    // Without a digit ("-", "." or a word) or with an exponent, std::from_chars decides; `value`
    // is not touched in that case.
    if (count == 0 || (at < end && (*at == 'e' || *at == 'E')))
        return nullptr;
    // "-12.50" collects 1250 with 2 decimals: 1250 / 100 is 12.5, negated below. The sign is
    // applied to the double, since an integer could not keep the minus of "-0".
    const double magnitude = static_cast<double>(digits) / powersOfTen[decimals];
    value = negative ? -magnitude : magnitude;
    return at;
}

} // namespace

bool NextNumber(std::string_view text, size_t& next, double& value) {
    size_t at = next;
    while (at < text.size() && (IsBlank(text[at]) || text[at] == ',' || text[at] == '(' || text[at] == ')'))
        ++at;
    value = 0;
    const char* begin = text.data() + at;
    const char* end = text.data() + text.size();
    // std::from_chars takes no plus sign, so it is stepped over here.
    if (begin < end && *begin == '+')
        ++begin;
    if (const char* stop = PlainDecimal(begin, end, value)) {
        next = static_cast<size_t>(stop - text.data());
        return true;
    }
    const auto [stop, error] = std::from_chars(begin, end, value);
    // std::from_chars also reads "inf" and "nan" as numbers; the finite test refuses them, and an
    // overflowing number comes back as an error.
    if (error == std::errc() && std::isfinite(value)) {
        next = static_cast<size_t>(stop - text.data());
        return true;
    }
    // Not a number: pass over this word so that a caller walking the text moves on.
    while (at < text.size() && !IsBlank(text[at]) && text[at] != ',')
        ++at;
    next = at;
    // Cleared again, because "inf" would have left infinity in `value`.
    value = 0;
    return false;
}

// Stops at the first word that is no number, even if numbers follow: "1 x 3" gives 1. The slot
// after the last number found is then 0, the ones behind it are untouched.
int Numbers(std::string_view text, double* values, int count) {
    size_t next = 0;
    int found = 0;
    while (found < count && NextNumber(text, next, values[found]))
        ++found;
    return found;
}

long long Count(std::string_view text) {
    double value = 0;
    if (Numbers(text, &value, 1) != 1 || !(value > 0))
        return 0;
    // Capped before the cast, which would be undefined for a value such as 1e300. A fraction is
    // cut off, so 0.5 counts as 0.
    return value > 9e15 ? 9000000000000000LL : static_cast<long long>(value);
}

std::string MidPathOf(const std::string& mifPath) {
    const std::string exact = mifPath.size() >= 3 ? mifPath.substr(0, mifPath.size() - 3) + "mid" : "mid";
    // The forms taking an error code are used so that a missing or unreadable folder does not
    // throw but ends in the exact name.
    std::error_code error;
    if (std::filesystem::exists(exact, error))
        return exact;
    const std::filesystem::path wanted(exact);
    // A bare file name has no parent path; the current folder is searched then.
    const std::filesystem::path folder = wanted.has_parent_path() ? wanted.parent_path() : ".";
    const std::string name = platform::LowerAscii(wanted.filename().string());
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        // The path returned has the spelling found on disk, such as "MAP.MID", which a file system
        // that minds case needs for opening.
        if (platform::LowerAscii(entry->path().filename().string()) == name && entry->is_regular_file(error))
            return entry->path().string();
    }
    return exact;
}

std::string CoordSysLine(const std::string& coordSys, double x1, double y1, double x2, double y2,
                         int decimals) {
    std::string text = coordSys;
    // The prefix is cut off here and put back below, so a text with or without it gives one
    // "CoordSys" only.
    if (platform::LowerAscii(text.substr(0, 9)) == "coordsys ")
        text = text.substr(9);
    if (text.empty() || platform::LowerAscii(text) == "none")
        text = "Nonearth Units \"m\"";
    if (x1 == y1)
        return "CoordSys " + text;
    // Negative decimals count as 0 here; the Append functions pass theirs on unchanged.
    const auto number = [decimals](double v) { return FormatFixed(v, std::max(decimals, 0)); };
    return "CoordSys " + text + " Bounds ( " + number(x1) + "," + number(y1) + ") (" + number(x2) + "," +
           number(y2) + ")";
}

std::vector<std::string> LeadLines() {
    return {"Version 2", "Charset \"WindowsLatin1\"", "Delimiter \",\""};
}

namespace {

// A line with the vertex count, then one line per vertex, which is the layout ReadVertices reads
// back.
void AppendChain(std::string& out, const Txyvalues& chain, int decimals) {
    out.append("  ").append(std::to_string(chain.size())).append("\r\n");
    for (const TxyRec& p : chain)
        out.append(FormatFixed(p.x, decimals)).append(" ").append(FormatFixed(p.y, decimals)).append("\r\n");
}

} // namespace

void AppendPoint(std::string& out, const TxyRec& point, int decimals) {
    out.append("point ")
        .append(FormatFixed(point.x, decimals))
        .append(" ")
        .append(FormatFixed(point.y, decimals));
    out.append("\r\n    symbol(34,255,10)\r\n");
}

// The count of a single chain stands on the line after "pline", written by AppendChain; Next reads
// it there when the keyword line holds nothing else. In a multiple polyline each chain brings its
// own count, as ReadSection expects.
void AppendPline(std::string& out, const TpolyXyValues& chains, int decimals) {
    // Every part of a line is written: a line of several parts as a multiple polyline.
    if (chains.size() > 1)
        out.append("pline multiple ").append(std::to_string(chains.size())).append("\r\n");
    else
        out.append("pline\r\n");
    for (const Txyvalues& chain : chains)
        AppendChain(out, chain, decimals);
    out.append("    pen(1,2,0)\r\n");
}

// The polygon count is on the keyword line and each chain follows with its own vertex count. The
// fill colour is 192 * 65536 + 192 * 256 + 192 = 12632256.
void AppendRegion(std::string& out, const TpolyXyValues& chains, int decimals) {
    out.append("region ").append(std::to_string(chains.size())).append("\r\n");
    for (const Txyvalues& chain : chains)
        AppendChain(out, chain, decimals);
    // Light grey (192, 192, 192) as both fore- and background of the fill.
    out.append("    pen(1,2,0)\r\n    brush(2,12632256,12632256)\r\n");
}

std::string HeaderText(const std::string& coordSysLine, const std::vector<std::string>& columnLines) {
    std::string header;
    for (const std::string& line : LeadLines())
        header += line + "\r\n";
    header += coordSysLine + "\r\n";
    // The number is taken from the column lines themselves, so the two cannot disagree.
    header += "Columns " + std::to_string(columnLines.size()) + "\r\n";
    for (const std::string& line : columnLines)
        header += line + "\r\n";
    return header + "Data\r\n\r\n";
}

namespace {

// Expects lower case. Clause and coordinate lines are not in the list, which is how Next passes
// over them. Kinds whose geometry is not read are listed all the same, so each still comes out as
// an object.
bool IsObjectKeyword(const std::string& keyword) {
    return keyword == "point" || keyword == "line" || keyword == "pline" || keyword == "region" ||
           keyword == "text" || keyword == "none" || keyword == "arc" || keyword == "rect" ||
           keyword == "roundrect" || keyword == "ellipse";
}

// A text string: the quoted part of the text, or the trimmed text when it holds no quote.
std::string Unquoted(std::string_view text) {
    text = Trimmed(text);
    // Quotes go only as a pair; the size test keeps a lone quote from serving as both ends.
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
        return std::string(text.substr(1, text.size() - 2));
    return std::string(text);
}

} // namespace

// The line source is not rewound: the caller must set it back to the start of the body itself.
void ObjectReader::Restart() {
    m_hasPending = false;
    m_pending.clear();
    m_sectionsLeft = 0;
    failed = false;
}

bool ObjectReader::NextLine(std::string& line) {
    // A line put back by ReadTextOptions comes before any new one; reading m_source directly
    // elsewhere would lose or reorder it.
    if (m_hasPending) {
        line = std::move(m_pending);
        m_hasPending = false;
        return true;
    }
    return m_source(line);
}

// Returns false so that a reading step can fail and leave in one statement. The sections left are
// dropped, as the position in the file is no longer known.
bool ObjectReader::Fail(const std::string& keyword, int64_t count) {
    failed = true;
    failedKeyword = keyword;
    failedCount = count;
    m_sectionsLeft = 0;
    return false;
}

bool ObjectReader::ReadVertices(int64_t count, Txyvalues& chain, const std::string& keyword) {
    // Room for the vertices counted, up to a bound: a count that lies costs no more than that.
    constexpr int64_t kReservedVertices = 4096;
    // Growing past the reserved room is left to push_back, so a polyline of 10000 vertices is
    // still read whole.
    chain.reserve(chain.size() + static_cast<size_t>(std::clamp<int64_t>(count, 0, kReservedVertices)));
    std::string& line = m_vertexLine;
    for (int64_t i = 0; i < count; ++i) {
        double xy[2];
        // On failure the vertices read so far stay in the chain. Numbers after the first two on a
        // line are ignored.
        if (!NextLine(line) || Numbers(line, xy, 2) != 2)
            return Fail(keyword, count);
        chain.push_back({xy[0], xy[1]});
    }
    return true;
}

// Each section begins with a line of its own holding the vertex count. Callers make sure that a
// section is left.
bool ObjectReader::ReadSection(Object& object) {
    std::string line;
    if (!NextLine(line))
        return Fail("pline", 0);
    --m_sectionsLeft;
    object.chains.emplace_back();
    return ReadVertices(Count(line), object.chains.back(), "pline");
}

// The options have no end mark, so the first line that is none of them is kept for NextLine. The
// end of the file here is no failure: the text object is complete without options.
void ObjectReader::ReadTextOptions(Object& object) {
    std::string line;
    while (NextLine(line)) {
        const Words words = SplitWords(line);
        const std::string option = platform::LowerAscii(words.first);
        if (option == "justify") {
            object.justify = platform::LowerAscii(words.rest);
        } else if (option == "angle") {
            Numbers(words.rest, &object.angle, 1);
        } else if (option != "font" && option != "spacing") {
            m_pending = std::move(line);
            m_hasPending = true;
            return;
        }
    }
}

bool ObjectReader::Next(Object& object) {
    object = Object();
    // After a failure every call returns false until Restart, so a caller cannot go on in the
    // middle of a broken object.
    if (failed)
        return false;
    // "pline multiple 3" gives three objects: the first call reads one section and leaves 2, the
    // next two calls come through here with laterSection set, and the one after that looks for a
    // keyword again.
    if (m_sectionsLeft > 0) {
        object.keyword = "pline";
        object.laterSection = true;
        return ReadSection(object);
    }
    std::string line;
    Words words;
    do {
        // Running out of lines between objects is the normal end: false without `failed`.
        if (!NextLine(line))
            return false;
        words = SplitWords(line);
        object.keyword = platform::LowerAscii(words.first);
    } while (!IsObjectKeyword(object.keyword));
    const std::string& keyword = object.keyword;
    // Lower-cased for finding "multiple"; the text branch uses words.rest instead, to keep the
    // case of the string.
    const std::string rest = platform::LowerAscii(words.rest);
    double xy[4];
    if (keyword == "point") {
        if (Numbers(rest, xy, 2) != 2)
            return Fail(keyword, 1);
        object.chains.push_back({{xy[0], xy[1]}});
    } else if (keyword == "line") {
        if (Numbers(rest, xy, 4) != 4)
            return Fail(keyword, 2);
        object.chains.push_back({{xy[0], xy[1]}, {xy[2], xy[3]}});
    } else if (keyword == "pline") {
        const Words parts = SplitWords(rest);
        if (parts.first == "multiple") {
            m_sectionsLeft = Count(parts.rest);
            // "multiple" with no usable count cannot be followed: the lines after it could not be
            // told apart.
            if (m_sectionsLeft == 0)
                return Fail(keyword, 0);
            return ReadSection(object);
        }
        int64_t count = Count(rest);
        // "pline 5" has the count on the keyword line, a bare "pline" on the next one.
        if (rest.empty()) {
            if (!NextLine(line))
                return Fail(keyword, 0);
            count = Count(line);
        }
        object.chains.emplace_back();
        return ReadVertices(count, object.chains.back(), keyword);
    } else if (keyword == "region") {
        // A bare "region" is taken as one polygon. The number only drives the loop and reserves
        // nothing, so a false one ends at the first missing line.
        const int64_t polygons = rest.empty() ? 1 : Count(rest);
        for (int64_t i = 0; i < polygons; ++i) {
            if (!NextLine(line))
                return Fail(keyword, 0);
            object.chains.emplace_back();
            if (!ReadVertices(Count(line), object.chains.back(), keyword))
                return false;
        }
    } else if (keyword == "text") {
        // The string stands on the keyword line or on the next one.
        if (words.rest.empty()) {
            if (!NextLine(line))
                return Fail(keyword, 1);
            // The quotes are taken off before the conversion to UTF-8, so only the string itself
            // is decoded.
            object.text = FromDisk(Unquoted(line));
        } else {
            object.text = FromDisk(Unquoted(words.rest));
        }
        // The corners are required, unlike the options after them.
        if (!NextLine(line) || Numbers(line, object.corners, 4) != 4)
            return Fail(keyword, 1);
        ReadTextOptions(object);
    }
    return true;
}

} // namespace mif
