// SPDX-License-Identifier: GPL-3.0-or-later
// The text form of attribute trees: writer and single-pass scanner.
#include "vector/af_Att.h"

#include "base/NumberFormat.h"
#include "base/aError.h"
#include "base/nOS.h"
#include "platform/FileSystem.h"
#include "platform/TextCodec.h"

#include <QString>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

const char* const kRootElement = "Kartolo";

// ---- escapes

// Texts are written so that a strict XML reader takes them as they are and this reader gives
// them back unchanged: markup characters as entities, and the characters the scanner itself
// would change (line breaks, which become blanks, "|", of which two read as a line break, tabs
// and other control characters) as character references.
std::string EscapedText(const std::string& text, bool insideTag) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (const char c : text) {
        const auto code = static_cast<unsigned char>(c);
        if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '&')
            out += "&amp;";
        else if (c == '"' && insideTag)
            out += "&quot;";
        else if (c == '|' || code < 0x20)
            out += "&#" + std::to_string(code) + ";";
        else
            out += c;
    }
    return out;
}

// The entity or character reference that starts at the position: its character(s) and its
// length; nothing when none does (a bare "&" of an older file stays as it is).
std::optional<std::pair<std::string, size_t>> ReferenceAt(std::string_view text, size_t at) {
    static constexpr std::pair<std::string_view, char> kEntities[] = {
        {"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&quot;", '"'}, {"&apos;", '\''}};
    const std::string_view rest = text.substr(at);
    for (const auto& [entity, character] : kEntities) {
        if (rest.starts_with(entity))
            return std::make_pair(std::string(1, character), entity.size());
    }
    if (!rest.starts_with("&#"))
        return std::nullopt;
    const bool hex = rest.size() > 2 && (rest[2] == 'x' || rest[2] == 'X');
    const size_t digitsStart = hex ? 3 : 2;
    const size_t semicolon = rest.find(';', digitsStart);
    if (semicolon == std::string_view::npos || semicolon == digitsStart || semicolon > digitsStart + 8)
        return std::nullopt;
    uint32_t code = 0;
    const auto [end, fault] =
        std::from_chars(rest.data() + digitsStart, rest.data() + semicolon, code, hex ? 16 : 10);
    if (fault != std::errc() || end != rest.data() + semicolon || code > 0x10FFFF ||
        (code >= 0xD800 && code <= 0xDFFF))
        return std::nullopt;
    std::string character;
    platform::AppendUtf8(character, static_cast<char32_t>(code));
    return std::make_pair(character, semicolon + 1);
}

std::string UnescapedText(const std::string& text) {
    if (text.find('&') == std::string::npos)
        return text;
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const auto reference = text[i] == '&' ? ReferenceAt(text, i) : std::nullopt;
        if (reference) {
            out += reference->first;
            i += reference->second - 1;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Raw bytes (type 15) as hexadecimal digits, two a byte.
std::string HexText(const platform::MemoryStream& value) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(value.Size() * 2);
    for (int64_t i = 0; i < value.Size(); ++i) {
        out += kDigits[value.Data()[i] >> 4];
        out += kDigits[value.Data()[i] & 15];
    }
    return out;
}

std::string BytesOfHex(std::string_view text) {
    std::string bytes;
    int high = -1;
    for (const char c : text) {
        const int digit = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                                 : -1;
        if (digit < 0)
            continue;
        if (high < 0) {
            high = digit;
        } else {
            bytes += static_cast<char>(high << 4 | digit);
            high = -1;
        }
    }
    return bytes;
}

// ---- numbers and dates

std::string PointText(int decimals, double x) {
    return nOS::OS().RealToShortTextPoint(decimals, x);
}

// Digits with an optional sign and an optional point and fraction: what most numbers of a
// document look like, read without the general parser's copies.
bool IsPlainDecimal(std::string_view text) {
    size_t at = !text.empty() && text[0] == '-' ? 1 : 0;
    size_t digits = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
        ++at;
        ++digits;
    }
    if (digits == 0)
        return false;
    if (at < text.size() && text[at] == '.') {
        ++at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
            ++at;
            ++digits;
        }
    }
    return at == text.size() && digits < 40;
}

// The end of a plain decimal that starts at the position and ends at a blank or at the end of
// the text, with its value; npos when none does. Only decimals of at most nineteen digits whose
// whole number (the digits without the point) is at most 2^53 are taken: that number and the
// power of ten are both exact doubles, so their quotient is the correctly rounded value, the
// same the general conversion gives. Any other text takes the general way.
// Appends the decimal digits from p on to the whole number and gives the position after them.
// Where eight bytes are there to read, up to eight digits are taken at once: each byte becomes
// its digit value by an exclusive or, the first byte that is no digit is found by a mask, and
// the digits are combined in three multiplications. A carry out of a byte that is no digit
// only reaches the bytes after it, which are not used.
const char* AppendDigits(const char* p, const char* end, uint64_t& whole) {
    static constexpr uint64_t kPowersOfTen[] = {1,      10,      100,      1000,     10000,
                                                100000, 1000000, 10000000, 100000000};
    if constexpr (std::endian::native == std::endian::little) {
        if (end - p >= 8) {
            uint64_t bytes = 0;
            std::memcpy(&bytes, p, 8);
            const uint64_t values = bytes ^ 0x3030303030303030u;
            const uint64_t others = (values | (values + 0x0606060606060606u)) & 0xF0F0F0F0F0F0F0F0u;
            const int count = others == 0 ? 8 : std::countr_zero(others) / 8;
            if (count == 0)
                return p;
            // The digits moved to the top bytes, zeros below them: leading zeros of the number.
            uint64_t eight = values << (8 * (8 - count));
            eight = eight * 10 + (eight >> 8);
            eight = ((eight & 0x000000FF000000FFu) * (100 + (uint64_t{1000000} << 32)) +
                     ((eight >> 16) & 0x000000FF000000FFu) * (1 + (uint64_t{10000} << 32))) >>
                    32;
            whole = whole * kPowersOfTen[count] + static_cast<uint32_t>(eight);
            p += count;
            if (count < 8)
                return p;
        }
    }
    for (unsigned digit = 0; p < end && (digit = static_cast<unsigned char>(*p) - unsigned{'0'}) <= 9; ++p)
        whole = whole * 10 + digit;
    return p;
}

size_t ShortDecimalAt(std::string_view text, size_t at, double& value) {
    static constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,
                                              1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19};
    const char* const end = text.data() + text.size();
    const char* p = text.data() + at;
    const bool negative = p < end && *p == '-';
    p += negative ? 1 : 0;
    uint64_t whole = 0;
    const char* const digitsStart = p;
    p = AppendDigits(p, end, whole);
    const auto digits = static_cast<size_t>(p - digitsStart);
    if (digits == 0)
        return std::string_view::npos;
    size_t fraction = 0;
    if (p < end && *p == '.') {
        const char* const fractionStart = ++p;
        p = AppendDigits(p, end, whole);
        fraction = static_cast<size_t>(p - fractionStart);
    }
    // Nineteen digits cannot overflow 64 bits (more may have, and are not taken).
    if ((p < end && *p != ' ') || digits + fraction > 19 || whole > (uint64_t{1} << 53))
        return std::string_view::npos;
    const double quotient = static_cast<double>(whole) / kPowersOfTen[fraction];
    value = negative ? -quotient : quotient;
    return static_cast<size_t>(p - text.data());
}

// Numbers carry a point and no grouping; a comma is read as a decimal mark too. 0 when the text
// is no number.
double TextNumber(std::string_view written) {
    double value = 0;
    if (ShortDecimalAt(written, 0, value) == written.size())
        return value;
    if (IsPlainDecimal(written)) {
        std::from_chars(written.data(), written.data() + written.size(), value);
        return value;
    }
    std::string text = nOS::Tos::TrimBlanks(std::string(written));
    for (char& c : text) {
        if (c == ',')
            c = '.';
    }
    return ParseReal(text, value) ? value : 0;
}

int32_t TextWhole(std::string_view text) {
    const double rounded = std::nearbyint(TextNumber(text));
    if (!(rounded >= std::numeric_limits<int32_t>::min() && rounded <= std::numeric_limits<int32_t>::max()))
        return 0;
    return static_cast<int32_t>(rounded);
}

std::string TwoDigits(int value) {
    return value < 10 ? "0" + std::to_string(value) : std::to_string(value);
}

std::string DateText(TDateTime value) {
    int year = 0, month = 0, day = 0;
    DecodeDate(value, year, month, day);
    std::string yearText = std::to_string(year);
    yearText.insert(0, yearText.size() < 4 ? 4 - yearText.size() : 0, '0');
    return TwoDigits(day) + "/" + TwoDigits(month) + "/" + yearText;
}

std::string TimeText(TDateTime value) {
    int hour = 0, minute = 0, second = 0, millisecond = 0;
    DecodeTime(value, hour, minute, second, millisecond);
    return TwoDigits(hour) + ":" + TwoDigits(minute) + ":" + TwoDigits(second);
}

// "d/m/yyyy h:n:s": day and month at "/", the year up to the first blank, the time at ":";
// a missing field counts 0.
bool TextDateTime(std::string text, TDateTime& value) {
    std::string day, month, year, hour, minute, second;
    nOS::Tos::SplitField(text, '/', day);
    nOS::Tos::SplitField(text, '/', month);
    nOS::Tos::SplitField(text, ' ', year);
    nOS::Tos::SplitField(text, ':', hour);
    nOS::Tos::SplitField(text, ':', minute);
    nOS::Tos::SplitField(text, ':', second);
    TDateTime date = 0, time = 0;
    if (!TryEncodeDate(TextWhole(year), TextWhole(month), TextWhole(day), date) ||
        !TryEncodeTime(TextWhole(hour), TextWhole(minute), TextWhole(second), 0, time))
        return false;
    value = date + time;
    return true;
}

std::string DoubleBytes(double value) {
    std::string bytes(8, '\0');
    platform::WriteF64LE(reinterpret_cast<uint8_t*>(bytes.data()), value);
    return bytes;
}

// "h:n:s" as a fraction of a day.
bool TextTime(std::string text, TDateTime& value) {
    std::string hour, minute, second;
    nOS::Tos::SplitField(text, ':', hour);
    nOS::Tos::SplitField(text, ':', minute);
    nOS::Tos::SplitField(text, ':', second);
    return TryEncodeTime(TextWhole(hour), TextWhole(minute), TextWhole(second), 0, value);
}

// Every "||" (how older files wrote a CR LF) back to CR LF.
std::string WithLineBreaks(std::string text) {
    for (size_t at = text.find("||"); at != std::string::npos; at = text.find("||", at + 2))
        text.replace(at, 2, "\r\n");
    return text;
}

// ---- writing

// The code points of a UTF-8 text (a byte that starts no valid sequence counts as itself).
std::vector<uint32_t> CodePoints(const std::string& text) {
    std::vector<uint32_t> codes;
    for (size_t i = 0; i < text.size();) {
        char32_t code = 0;
        const size_t length = platform::DecodeOne(text, i, code);
        codes.push_back(length > 0 ? static_cast<uint32_t>(code) : static_cast<unsigned char>(text[i]));
        i += length > 0 ? length : 1;
    }
    return codes;
}

// Characters an element name may hold as they are, whatever reader takes the file: ASCII letters
// and digits, "-", "." and the letters of Latin-1.
bool PlainNameCharacter(uint32_t code) {
    return (code >= 'a' && code <= 'z') || (code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9') ||
           code == '-' || code == '.' || (code >= 0xC0 && code <= 0xFF && code != 0xD7 && code != 0xF7);
}

void AppendNameEscape(std::string& out, uint32_t unit) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "_x%04X_", static_cast<unsigned>(unit));
    out += buffer;
}

// A node name as an element name: a blank becomes "_" (as it always did), every other character
// that is no plain name character "_x" and its four hexadecimal digits (a UTF-16 unit) and "_",
// and a name that cannot begin an element (empty, or starting with a digit, "-" or ".") gets
// "__" in front. So every name reads back as it was, and the element is a well-formed XML name.
std::string ElementName(const std::string& name) {
    const std::vector<uint32_t> codes = CodePoints(name);
    std::string element;
    bool leading = true;
    for (const uint32_t code : codes) {
        if (code == ' ' && !leading) {
            element += '_';
        } else if (PlainNameCharacter(code)) {
            platform::AppendUtf8(element, static_cast<char32_t>(code));
        } else if (code >= 0x10000) {
            AppendNameEscape(element, 0xD800 + ((code - 0x10000) >> 10));
            AppendNameEscape(element, 0xDC00 + ((code - 0x10000) & 0x3FF));
        } else {
            // Leading blanks too: "__" at the front only ever means the mark below.
            AppendNameEscape(element, code);
        }
        leading = false;
    }
    if (codes.empty() || (codes[0] >= '0' && codes[0] <= '9') || codes[0] == '-' || codes[0] == '.')
        element.insert(0, "__");
    return element;
}

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// The node name of an element name, as `ElementName` made it (and as older files have it: "_"
// for a blank, "__" in front of a leading digit).
std::string NameOfElement(const std::string& element) {
    const std::string_view text = std::string_view(element).substr(element.compare(0, 2, "__") == 0 ? 2 : 0);
    std::u16string units;
    std::string name;
    const auto flushUnits = [&] {
        if (!units.empty())
            name += QString::fromStdU16String(units).toStdString();
        units.clear();
    };
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '_' && i + 6 < text.size() && text[i + 1] == 'x' && IsHexDigit(text[i + 2]) &&
            IsHexDigit(text[i + 3]) && IsHexDigit(text[i + 4]) && IsHexDigit(text[i + 5]) &&
            text[i + 6] == '_') {
            units += static_cast<char16_t>(std::stoul(std::string(text.substr(i + 2, 4)), nullptr, 16));
            i += 6;
            continue;
        }
        flushUnits();
        name += text[i] == '_' ? ' ' : text[i];
    }
    flushUnits();
    return name;
}

// Items per line of a long list, and the length from which a list is long.
struct ListLayout {
    int numbersPerItem;
    int64_t itemsPerLine;
    int64_t longerThan;
};

const ListLayout* LayoutOf(int32_t type) {
    static constexpr ListLayout pairs{2, 5, 2}, triples{3, 4, 2}, integers{1, 15, 6}, doubles{1, 10, 6};
    switch (type) {
    case AttType::XyList:
        return &pairs;
    case AttType::XyzList:
        return &triples;
    case AttType::IntList:
        return &integers;
    case AttType::DoubleList:
        return &doubles;
    default:
        return nullptr;
    }
}

const char* TypeWord(int32_t type) {
    switch (type) {
    case AttType::Integer:
    case AttType::IntList:
        return "integer";
    case AttType::Word:
        return "word";
    case AttType::Boolean:
        return "boolean";
    case AttType::Double:
    case AttType::DoubleList:
        return "double";
    case AttType::Date:
        return "date";
    case AttType::Time:
        return "time";
    case AttType::DateTime:
        return "datetime";
    case AttType::Bytes:
        return "bytes";
    case AttType::WideText:
        return "widestring";
    case AttType::LongText:
        return "longtext";
    case AttType::XyList:
        return "xy";
    case AttType::XyzList:
        return "xyz";
    default:
        return nullptr;
    }
}

std::string Attribute(const std::string& key, const std::string& value) {
    return " " + key + "=\"" + EscapedText(value, true) + "\"";
}

// The child that is written as the "id" attribute of its parent: the first child named "id", a
// text without children, of a branch or a text. Any other "id" node is an element like any.
const Tatt* IdAttributeOf(const Tatt& node) {
    if (node.type != AttType::Branch && node.type != AttType::Text)
        return nullptr;
    const Tatt* id = node.Find("id");
    return id != nullptr && id->type == AttType::Text && id->Count() == 0 ? id : nullptr;
}

std::string Attributes(const Tatt& node) {
    std::string text;
    if (const Tatt* id = IdAttributeOf(node))
        text += Attribute("id", id->AsText());
    if (const char* word = TypeWord(node.type))
        text += Attribute("type", word);
    else if (node.type == AttType::Branch && node.Count() == 0)
        // With children and no value an element reads as a branch; without, it needs saying.
        text += Attribute("type", "branch");
    else if (node.type == AttType::Text && node.Count() > 0 && node.Value().Size() == 0)
        text += Attribute("type", "string");
    else if (node.type != AttType::Branch && node.type != AttType::Text)
        text += Attribute("type", std::to_string(node.type));
    if (node.type == AttType::WideText)
        text += Attribute("count", std::to_string(node.Value().Size() / 2));
    if (LayoutOf(node.type) && node.ItemCount() != 1)
        text += Attribute("count", std::to_string(node.ItemCount()));
    return text;
}

// The text of list item i: its numbers separated by blanks.
std::string ItemText(const Tatt& node, int64_t index, int decimals) {
    const uint8_t* bytes = node.Value().Data();
    if (node.type == AttType::IntList)
        return std::to_string(platform::ReadI32LE(bytes + 4 * index));
    const int numbers = LayoutOf(node.type)->numbersPerItem;
    std::string text;
    for (int part = 0; part < numbers; ++part) {
        if (part > 0)
            text += ' ';
        text += PointText(decimals, platform::ReadF64LE(bytes + 8 * (index * numbers + part)));
    }
    return text;
}

std::string ItemsText(const Tatt& node, int64_t from, int64_t to, int decimals) {
    std::string text;
    for (int64_t i = from; i < to; ++i) {
        if (i > from)
            text += ' ';
        text += ItemText(node, i, decimals);
    }
    return text;
}

// ---- reading

// The attributes of a tag after its name, in order, to `take` (key, value): key=value pairs at
// blanks; a value in double quotes keeps its blanks.
template <typename Take> void ForEachAttribute(std::string_view text, Take take) {
    size_t at = 0;
    std::string value;
    while (at < text.size()) {
        while (at < text.size() && text[at] == ' ')
            ++at;
        if (at >= text.size())
            break;
        const size_t keyStart = at;
        while (at < text.size() && text[at] != ' ' && text[at] != '=')
            ++at;
        const std::string_view key = text.substr(keyStart, at - keyStart);
        value.clear();
        if (at < text.size() && text[at] == '=') {
            ++at;
            if (at < text.size() && text[at] == '"') {
                const size_t closing = std::min(text.find('"', at + 1), text.size());
                value.assign(text.substr(at + 1, closing - at - 1));
                at = closing + 1;
            } else {
                const size_t end = std::min(text.find(' ', at), text.size());
                value.assign(text.substr(at, end - at));
                at = end;
            }
        }
        if (value.find('&') != std::string::npos)
            value = UnescapedText(value);
        take(key, value);
    }
}

int32_t TypeOfWord(const std::string& word, int32_t current) {
    static constexpr std::pair<std::string_view, int32_t> kWords[] = {
        {"integer", AttType::Integer},     {"word", AttType::Word},         {"double", AttType::Double},
        {"boolean", AttType::Boolean},     {"datetime", AttType::DateTime}, {"string", AttType::Text},
        {"widestring", AttType::WideText}, {"xy", AttType::XyList},         {"xyz", AttType::XyzList},
        {"date", AttType::Date},           {"time", AttType::Time},         {"bytes", AttType::Bytes},
        {"longtext", AttType::LongText},   {"branch", AttType::Branch}};
    for (const auto& [text, code] : kWords) {
        if (word == text)
            return code;
    }
    // Any other type code is written as its number.
    int32_t code = 0;
    const auto [end, fault] = std::from_chars(word.data(), word.data() + word.size(), code);
    if (fault == std::errc() && end == word.data() + word.size() && code > 0)
        return code;
    return current;
}

class ReadFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Bytes that end a run of characters which change no state of the scanner, one table per
// place: in text (and in a closing tag), in an opening tag outside quotes, and inside quotes.
struct RunStops {
    bool inText[256] = {};
    bool inTag[256] = {};
    bool inQuotes[256] = {};
    constexpr RunStops() {
        for (const unsigned char c : {'<', '>', '\r', '\n'})
            inText[c] = inTag[c] = inQuotes[c] = true;
        inTag['"'] = inQuotes['"'] = true;
        inTag['/'] = true;
    }
};
constexpr RunStops kRunStops;

// The position of the first run stop of text ("<", ">", CR or LF) from the position on, or the
// end of the text. Values, most of a document, are passed sixteen bytes at a time.
size_t NextTextStop(std::string_view text, size_t at) {
#if defined(__SSE2__)
    const __m128i less = _mm_set1_epi8('<'), greater = _mm_set1_epi8('>');
    const __m128i carriageReturn = _mm_set1_epi8('\r'), lineFeed = _mm_set1_epi8('\n');
    for (; at + 16 <= text.size(); at += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
        const __m128i stops = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(bytes, less), _mm_cmpeq_epi8(bytes, greater)),
            _mm_or_si128(_mm_cmpeq_epi8(bytes, carriageReturn), _mm_cmpeq_epi8(bytes, lineFeed)));
        if (const int mask = _mm_movemask_epi8(stops); mask != 0)
            return at + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
    }
#endif
    while (at < text.size() && !kRunStops.inText[static_cast<unsigned char>(text[at])])
        ++at;
    return at;
}

// One pass over the text. Elements become nodes below the given root; the root element
// "Kartolo" makes no node. Every line ends with a line break whatever ended it (CR LF, CR or LF,
// or the end of the text); indentation at the start of a line is dropped and a line break inside
// a value becomes one blank.
class Scanner {
public:
    Scanner(Tatt& root, const std::string& fileName) : m_root(root), m_current(&root), m_fileName(fileName) {}

    // False when reading stopped at a fault; the message is in `error` (empty when it was shown).
    bool Run(std::string_view text);
    std::string error;

private:
    void Append(char c);
    void Append(std::string_view run);
    // A line break; `afterFirst` when anything came before it, `before` the character before it.
    void LineBreak(bool afterFirst, char before);
    void OpenElement();
    void CloseElement();
    void TakeValue();
    void SetValue(Tatt& node, std::string_view written, int64_t count);

    Tatt& m_root;
    Tatt* m_current;
    const std::string& m_fileName;
    // Item counts of the open elements, innermost last, and whether each named its type.
    std::vector<int64_t> m_counts;
    std::vector<char> m_typed;
    std::string m_tag;
    std::string m_data;
    bool m_inTag = false;
    bool m_inClosingTag = false;
    bool m_inQuotes = false;
    bool m_atLineStart = true;
    // The data ends with the blank of a line break, not with one of the text's own.
    bool m_dataEndsWithBreak = false;
    bool m_failed = false;
};

void Scanner::Append(char c) {
    if (m_inTag || m_inClosingTag) {
        m_tag += c;
    } else {
        m_data += c;
        m_dataEndsWithBreak = false;
    }
}

void Scanner::Append(std::string_view run) {
    if (m_inTag || m_inClosingTag) {
        m_tag.append(run);
    } else {
        m_data.append(run);
        m_dataEndsWithBreak = false;
    }
}

void Scanner::LineBreak(bool afterFirst, char before) {
    // A break right after a tag adds nothing; any other becomes a blank of the tag or the data.
    if (afterFirst && before != '>') {
        Append(' ');
        if (!m_inTag && !m_inClosingTag)
            m_dataEndsWithBreak = true;
    }
    m_atLineStart = true;
}

bool Scanner::Run(std::string_view text) {
    // The character before the current one, with a line break counting as its LF.
    char before = '\0';
    size_t i = 0;
    while (i < text.size() && !m_failed) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            LineBreak(i > 0, before);
            i += c == '\r' && i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
            before = '\n';
            continue;
        }
        if (c == '/' && m_inTag && !m_inQuotes) {
            if (before == '<') {
                m_inTag = false;
                m_inClosingTag = true;
            } else {
                // An empty element: opened and closed at once.
                OpenElement();
                if (!m_failed)
                    CloseElement();
                m_tag.clear();
                m_data.clear();
            }
        } else if (c == '"' && m_inTag) {
            // Kept in the tag so that a quoted attribute value keeps its blanks.
            m_inQuotes = !m_inQuotes;
            m_tag += c;
        } else if (c == '<') {
            m_inTag = true;
            if (!m_data.empty())
                TakeValue();
        } else if (c == '>') {
            if (m_tag == kRootElement) {
                m_inTag = false;
                m_tag.clear();
            }
            if (m_inTag) {
                OpenElement();
                m_tag.clear();
            } else if (m_inClosingTag) {
                if (!m_data.empty())
                    TakeValue();
                CloseElement();
                m_tag.clear();
                m_data.clear();
                m_inClosingTag = false;
            }
        } else if (c == ' ') {
            if (!m_atLineStart)
                Append(c);
        } else {
            // A run of characters that change no state goes in at once.
            size_t end = i + 1;
            if (!m_inTag) {
                end = NextTextStop(text, end);
            } else {
                const bool* stops = m_inQuotes ? kRunStops.inQuotes : kRunStops.inTag;
                while (end < text.size() && !stops[static_cast<unsigned char>(text[end])])
                    ++end;
            }
            m_atLineStart = false;
            Append(text.substr(i, end - i));
            before = text[end - 1];
            i = end;
            continue;
        }
        before = c;
        ++i;
    }
    // The last line ends as if a line break followed it.
    if (!m_failed && !text.empty() && text.back() != '\r' && text.back() != '\n')
        LineBreak(true, before);
    return !m_failed;
}

// The node name of an element name, as `NameOfElement` gives it, without its work for the names
// that need none.
std::string NodeNameOf(std::string_view element) {
    if (std::none_of(element.begin(), element.end(), [](char c) { return c == '_' || c == '&'; }))
        return std::string(element);
    return NameOfElement(UnescapedText(std::string(element)));
}

void Scanner::OpenElement() {
    m_inTag = false;
    // The name up to the first blank of the trimmed tag, the attributes after it.
    std::string_view tag = m_tag;
    while (!tag.empty() && static_cast<unsigned char>(tag.front()) <= ' ')
        tag.remove_prefix(1);
    while (!tag.empty() && static_cast<unsigned char>(tag.back()) <= ' ')
        tag.remove_suffix(1);
    const size_t blank = std::min(tag.find(' '), tag.size());
    const std::string_view element = tag.substr(0, blank);
    const std::string_view attributes = tag.substr(blank);
    try {
        if (static_cast<int>(m_counts.size()) >= kMaxAttDepth)
            throw ReadFailure("too deep");
        Tatt& node = m_current->Child(m_current->AddChild());
        m_current = &node;
        m_counts.push_back(1);
        node.name = NodeNameOf(element);
        node.type = AttType::Text;
        m_typed.push_back(0);
        int64_t& count = m_counts.back();
        char& typed = m_typed.back();
        ForEachAttribute(attributes, [&node, &count, &typed](std::string_view key, const std::string& value) {
            if (key == "type") {
                node.type = TypeOfWord(value, node.type);
                typed = 1;
            } else if (key == "count") {
                count = TextWhole(value);
                if (node.type == AttType::Integer && count != 1)
                    node.type = AttType::IntList;
                if (node.type == AttType::Double && count != 1)
                    node.type = AttType::DoubleList;
            } else if (key == "id") {
                node.Child(node.AddNamed("id")).SetText(value);
            }
        });
    } catch (const std::exception&) {
        ShowError("xml read failure: " + std::string(element));
        m_failed = true;
    }
}

void Scanner::CloseElement() {
    // Never above the node the file is read into, whatever closing tags the file holds.
    if (m_current == &m_root)
        return;
    // An element without a type that holds elements and no value is a branch.
    if (!m_typed.back() && m_current->type == AttType::Text && m_current->Count() > 0 &&
        m_current->Value().Size() == 0)
        m_current->type = AttType::Branch;
    m_current = m_current->Parent();
    m_counts.pop_back();
    m_typed.pop_back();
}

void Scanner::TakeValue() {
    // The blank of a line break before a tag is no part of the value.
    if (m_dataEndsWithBreak && !m_data.empty())
        m_data.pop_back();
    m_dataEndsWithBreak = false;
    // Text between top-level elements belongs to no element. The value goes in as written: the
    // line breaks of older files ("||") are found before any reference is resolved.
    if (m_current != &m_root)
        SetValue(*m_current, m_data, m_counts.back());
    m_data.clear();
}

void Scanner::SetValue(Tatt& node, std::string_view written, int64_t count) {
    const bool plain = written.find('&') == std::string_view::npos;
    if (node.type == AttType::Text || node.type == AttType::WideText || node.type == AttType::LongText) {
        const std::string text = plain && written.find("||") == std::string_view::npos
                                     ? std::string(written)
                                     : UnescapedText(WithLineBreaks(std::string(written)));
        if (node.type == AttType::LongText) {
            node.SetBytes(AttType::LongText, platform::Utf8ToWindows1252(text));
        } else if (node.type == AttType::WideText) {
            std::u16string wide = QString::fromStdString(text).toStdU16String();
            if (count < static_cast<int64_t>(wide.size()))
                wide.resize(static_cast<size_t>(std::max<int64_t>(count, 0)));
            node.SetWideText(wide);
        } else {
            node.SetText(text);
        }
        return;
    }
    // References are resolved before the value is split: only a value that holds one is copied.
    std::string unescaped;
    if (!plain)
        unescaped = UnescapedText(std::string(written));
    const std::string_view text = plain ? written : std::string_view(unescaped);
    switch (node.type) {
    case AttType::Integer:
        node.SetInteger(TextWhole(text));
        return;
    case AttType::Word:
        node.SetWord(static_cast<uint16_t>(TextWhole(text)));
        return;
    case AttType::Boolean:
        node.SetBoolean(nOS::Tos::TextIsTrue(nOS::Tos::TrimBlanks(std::string(text))));
        return;
    case AttType::Double:
        node.SetDouble(TextNumber(text));
        return;
    case AttType::Bytes:
        node.SetBytes(AttType::Bytes, BytesOfHex(text));
        return;
    case AttType::Date:
    case AttType::Time:
    case AttType::DateTime: {
        TDateTime value = 0;
        const std::string written(text);
        const bool read =
            node.type == AttType::Time ? TextTime(written, value) : TextDateTime(written, value);
        if (!read) {
            error = m_fileName + ": the element \"" + node.name + "\" holds no valid date and time (\"" +
                    nOS::Tos::TrimBlanks(written) + "\")";
            m_failed = true;
            return;
        }
        node.SetBytes(node.type, DoubleBytes(value));
        return;
    }
    case AttType::XyList:
    case AttType::XyzList:
    case AttType::IntList:
    case AttType::DoubleList: {
        // A count beyond what the text could hold is forged: it is not allowed to drive the
        // allocation. Missing numbers read 0.
        const int64_t items = std::clamp<int64_t>(count, 0, static_cast<int64_t>(text.size()) + 1);
        const int64_t numbers = items * LayoutOf(node.type)->numbersPerItem;
        const bool integers = node.type == AttType::IntList;
        const size_t width = integers ? 4 : 8;
        std::string bytes(static_cast<size_t>(numbers) * width, '\0');
        auto* out = reinterpret_cast<uint8_t*>(bytes.data());
        size_t at = 0;
        for (int64_t i = 0; i < numbers; ++i, out += width) {
            // Numbers stand between blanks; several blanks count as one.
            while (at < text.size() && text[at] == ' ')
                ++at;
            double value = 0;
            const size_t shortEnd = integers ? std::string_view::npos : ShortDecimalAt(text, at, value);
            if (shortEnd != std::string_view::npos) {
                at = shortEnd;
                platform::WriteF64LE(out, value);
                continue;
            }
            const size_t end = std::min(text.find(' ', at), text.size());
            const std::string_view field = text.substr(at, end - at);
            at = end;
            if (integers)
                platform::WriteI32LE(out, TextWhole(field));
            else
                platform::WriteF64LE(out, TextNumber(field));
        }
        node.SetBytes(node.type, std::move(bytes));
        return;
    }
    default:
        // A type the text form holds no value of: the value stays empty.
        return;
    }
}

} // namespace

std::string TattXML::ValueText(const Tatt& node) const {
    const platform::MemoryStream& value = node.Value();
    switch (node.type) {
    case AttType::Integer:
        return value.Size() >= 4 ? std::to_string(node.AsInteger()) : std::string();
    case AttType::Word:
        return value.Size() >= 2 ? std::to_string(node.AsWord()) : std::string();
    case AttType::Boolean:
        return value.Size() >= 1 ? nOS::Tos::YesNoText(node.AsBoolean()) : std::string();
    case AttType::Double:
        return value.Size() >= 8 ? FormatFixed(node.AsDouble(), decimals) : std::string();
    case AttType::Date:
    case AttType::Time:
    case AttType::DateTime: {
        if (value.Size() < 8)
            return {};
        const TDateTime moment = platform::ReadF64LE(value.Data());
        if (node.type == AttType::Date)
            return DateText(moment);
        if (node.type == AttType::Time)
            return TimeText(moment);
        return DateText(moment) + " " + TimeText(moment);
    }
    default:
        return {};
    }
}

void TattXML::WriteNode(const Tatt& node, std::vector<std::string>& lines) const {
    // Only a node named "id" can be its parent's id attribute: the name is looked at first, so
    // that a parent of many children is not searched once for each of them.
    if (node.type == AttType::Bitmap ||
        (node.name == "id" && node.Parent() != nullptr && IdAttributeOf(*node.Parent()) == &node))
        return;
    const std::string element = ElementName(node.name);
    const std::string openTag = "<" + element + Attributes(node) + ">";
    const std::string closeTag = "</" + element + ">";
    const ListLayout* layout = LayoutOf(node.type);
    const int64_t items = node.ItemCount();
    const bool longList = layout && items > layout->longerThan;
    const bool hasChildren = node.Count() > 0;
    if (longList) {
        lines.push_back(openTag);
        for (int64_t from = 0; from < items; from += layout->itemsPerLine)
            lines.push_back(ItemsText(node, from, std::min(items, from + layout->itemsPerLine), decimals));
    } else {
        std::string value;
        if (node.type == AttType::Text)
            value = EscapedText(node.AsText(), false);
        else if (node.type == AttType::WideText)
            value = EscapedText(QString::fromStdU16String(node.AsWideText()).toStdString(), false);
        else if (node.type == AttType::LongText)
            value = EscapedText(platform::Windows1252ToUtf8(
                                    std::string_view(reinterpret_cast<const char*>(node.Value().Data()),
                                                     static_cast<size_t>(node.Value().Size()))),
                                false);
        else if (node.type == AttType::Bytes)
            value = HexText(node.Value());
        else if (layout)
            value = ItemsText(node, 0, items, decimals);
        else
            value = EscapedText(ValueText(node), false);
        lines.push_back(openTag + value + (hasChildren ? std::string() : closeTag));
    }
    for (int i = 0; i < node.Count(); ++i)
        WriteNode(node.Child(i), lines);
    if (longList || hasChildren)
        lines.push_back(closeTag);
}

bool TattXML::ReadFile(Tatt& node, const std::string& fileName) {
    lastError.clear();
    if (!platform::StatPath(fileName).exists)
        return true;
    std::optional<std::string> bytes = platform::ReadWholeFile(fileName);
    if (!bytes) {
        lastError = fileName + ": the file cannot be read";
        return false;
    }
    if (!platform::IsValidUtf8(*bytes))
        *bytes = platform::Windows1252ToUtf8(*bytes);
    Scanner scanner(node, fileName);
    const bool whole = scanner.Run(*bytes);
    lastError = scanner.error;
    return whole;
}
