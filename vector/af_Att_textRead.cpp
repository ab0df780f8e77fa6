// SPDX-License-Identifier: GPL-3.0-or-later
// The text form of attribute trees: the reader, one pass over the file read in parts (the
// writer is in af_Att_text.cpp).
#include "vector/af_Att.h"

#include "base/NumberFormat.h"
#include "base/aError.h"
#include "base/nOS.h"
#include "platform/FileSystem.h"
#include "platform/TextCodec.h"
#include "vector/af_Att_textLists.h"
#include "vector/af_Att_textNumbers.h"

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

using AttText::LayoutOf;
using namespace AttText;

constexpr std::string_view kRootElement = "Kartolo";

// ---- escapes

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

// ---- names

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

// ---- reading

// The position of the first byte from `at` on that is one of the two, or `size`; sixteen bytes
// at a time where the bytes up to `readableEnd` allow.
inline size_t FindEither(const char* data, size_t at, size_t size, const char* readableEnd, char first,
                         char second) {
#if defined(__SSE2__)
    for (; at < size && readableEnd - (data + at) >= 16; at += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
        const auto found = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(
            _mm_cmpeq_epi8(bytes, _mm_set1_epi8(first)), _mm_cmpeq_epi8(bytes, _mm_set1_epi8(second)))));
        if (found != 0)
            return std::min(size, at + static_cast<size_t>(__builtin_ctz(found)));
    }
#else
    (void)readableEnd;
#endif
    while (at < size && data[at] != first && data[at] != second)
        ++at;
    return std::min(at, size);
}

// The attribute that starts at `at` (past any blanks before it) as `ForEachAttribute` reads it, to
// `take`; the position after it.
template <typename Take>
size_t TakeNextAttribute(const char* data, size_t at, size_t size, const char* readableEnd, Take& take) {
    const size_t keyStart = at;
    at = FindEither(data, at, size, readableEnd, ' ', '=');
    const std::string_view key(data + keyStart, at - keyStart);
    std::string_view value;
    // Whether the value may hold a reference: only when its end was not found before an "&".
    bool mayHoldReference = false;
    if (at < size && data[at] == '=') {
        ++at;
        const bool quoted = at < size && data[at] == '"';
        const size_t valueStart = quoted ? at + 1 : at;
        size_t valueEnd = FindEither(data, valueStart, size, readableEnd, quoted ? '"' : ' ', '&');
        if (valueEnd < size && data[valueEnd] == '&') {
            mayHoldReference = true;
            while (valueEnd < size && data[valueEnd] != (quoted ? '"' : ' '))
                ++valueEnd;
        }
        value = std::string_view(data + valueStart, valueEnd - valueStart);
        // Past the closing quote (or past the end, where none closes the value).
        at = quoted ? valueEnd + 1 : valueEnd;
    }
    if (mayHoldReference && value.find('&') != std::string_view::npos)
        take(key, UnescapedText(std::string(value)));
    else
        take(key, value);
    return at;
}

// The attributes of a tag after its name, in order, to `take` (key, value): key=value pairs at
// blanks; a value in double quotes keeps its blanks. The bytes up to `readableEnd` may be read.
template <typename Take> void ForEachAttribute(std::string_view text, const char* readableEnd, Take take) {
    const char* const data = text.data();
    const size_t size = text.size();
    size_t at = 0;
    while (at < size) {
#if defined(__SSE2__)
        // The usual shape, one blank, a key, "=" and a quoted value without "&", found in the
        // sixteen bytes after the blank where they stand in them.
        if (data[at] == ' ' && readableEnd - (data + at) >= 17) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at + 1));
            const auto bitsOf = [&bytes](char c) {
                return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(c))));
            };
            const unsigned equals = bitsOf('=');
            const unsigned quotes = bitsOf('"');
            const auto keyLength = static_cast<unsigned>(std::countr_zero(equals | bitsOf(' ') | 0x10000u));
            const unsigned afterQuote = (quotes >> (keyLength + 1)) >> 1;
            const unsigned valueLength = std::countr_zero(afterQuote | 0x10000u);
            const size_t valueStart = at + keyLength + 3;
            if (keyLength < 14 && ((equals & quotes >> 1) >> keyLength & 1) != 0 &&
                valueStart + valueLength < size && valueLength < 14 - keyLength &&
                ((bitsOf('&') >> (keyLength + 2)) & ((1u << valueLength) - 1)) == 0) {
                take(std::string_view(data + at + 1, keyLength),
                     std::string_view(data + valueStart, valueLength));
                at = valueStart + valueLength + 1;
                continue;
            }
        }
#endif
        while (at < size && data[at] == ' ')
            ++at;
        if (at >= size)
            break;
        at = TakeNextAttribute(data, at, size, readableEnd, take);
    }
}

int32_t TypeOfWord(std::string_view word, int32_t current) {
    // The words by their length, so that a word is compared with few.
    switch (word.size()) {
    case 2:
        if (word == "xy")
            return AttType::XyList;
        break;
    case 3:
        if (word == "xyz")
            return AttType::XyzList;
        break;
    case 4:
        if (word == "word")
            return AttType::Word;
        if (word == "date")
            return AttType::Date;
        if (word == "time")
            return AttType::Time;
        break;
    case 5:
        if (word == "bytes")
            return AttType::Bytes;
        break;
    case 6:
        if (word == "double")
            return AttType::Double;
        if (word == "string")
            return AttType::Text;
        if (word == "branch")
            return AttType::Branch;
        break;
    case 7:
        if (word == "integer")
            return AttType::Integer;
        if (word == "boolean")
            return AttType::Boolean;
        break;
    case 8:
        if (word == "datetime")
            return AttType::DateTime;
        if (word == "longtext")
            return AttType::LongText;
        break;
    case 10:
        if (word == "widestring")
            return AttType::WideText;
        break;
    default:
        break;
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

// The position of the first "<", ">" or "&" from the position on, or the end of the text.
size_t NextListStop(std::string_view text, size_t at) {
#if defined(__SSE2__)
    // "<" and ">" differ only in the bit of 2: a byte with that bit set equals ">" for either.
    const __m128i bitOfTwo = _mm_set1_epi8(2), greater = _mm_set1_epi8('>'), ampersand = _mm_set1_epi8('&');
    const auto stopsAt = [&](size_t from) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + from));
        return _mm_or_si128(_mm_cmpeq_epi8(_mm_or_si128(bytes, bitOfTwo), greater),
                            _mm_cmpeq_epi8(bytes, ampersand));
    };
    // A list runs long: sixty-four bytes are tested at once, and the sixteen that hold the stop
    // are found by the loop after.
    for (; at + 64 <= text.size(); at += 64) {
        const __m128i stops = _mm_or_si128(_mm_or_si128(stopsAt(at), stopsAt(at + 16)),
                                           _mm_or_si128(stopsAt(at + 32), stopsAt(at + 48)));
        if (_mm_movemask_epi8(stops) != 0)
            break;
    }
    for (; at + 16 <= text.size(); at += 16) {
        if (const int mask = _mm_movemask_epi8(stopsAt(at)); mask != 0)
            return at + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
    }
#endif
    while (at < text.size() && text[at] != '<' && text[at] != '>' && text[at] != '&')
        ++at;
    return at;
}

// The position of the first byte from the position on that ends an opening tag's quick way:
// "<", ">", "/", CR or LF; or the end of the text. `oddQuotes`: whether an odd number of double
// quotes stands before it.
size_t NextTagStop(std::string_view text, size_t at, bool& oddQuotes) {
    oddQuotes = false;
#if defined(__SSE2__)
    const __m128i less = _mm_set1_epi8('<'), greater = _mm_set1_epi8('>'), slash = _mm_set1_epi8('/');
    const __m128i carriageReturn = _mm_set1_epi8('\r'), lineFeed = _mm_set1_epi8('\n');
    const __m128i quote = _mm_set1_epi8('"');
    for (; at + 16 <= text.size(); at += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
        const __m128i stops = _mm_or_si128(
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, less), _mm_cmpeq_epi8(bytes, greater)),
                         _mm_cmpeq_epi8(bytes, slash)),
            _mm_or_si128(_mm_cmpeq_epi8(bytes, carriageReturn), _mm_cmpeq_epi8(bytes, lineFeed)));
        auto quotes = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, quote)));
        if (const auto mask = static_cast<unsigned>(_mm_movemask_epi8(stops)); mask != 0) {
            const int stop = std::countr_zero(mask);
            quotes &= (1u << stop) - 1;
            oddQuotes ^= __builtin_parity(quotes) != 0;
            return at + static_cast<size_t>(stop);
        }
        oddQuotes ^= __builtin_parity(quotes) != 0;
    }
#endif
    for (; at < text.size() && !(kRunStops.inTag[static_cast<unsigned char>(text[at])] && text[at] != '"');
         ++at)
        oddQuotes ^= text[at] == '"';
    return at;
}

// Whether the element name stands for its node name as it is (`NameOfElement` changes nothing).
bool IsPlainElementName(std::string_view element) {
    return std::none_of(element.begin(), element.end(), [](char c) { return c == '_' || c == '&'; });
}

// The node name of an element name, as `NameOfElement` gives it, without its work for the names
// that need none. Out of line: the names that need decoding are few.
[[gnu::noinline]] void AssignNodeName(std::string& name, std::string_view element) {
    if (IsPlainElementName(element))
        name = std::string(element);
    else
        name = NameOfElement(UnescapedText(std::string(element)));
}

// Whether a text value stands as it is in the value bytes of a text node: ASCII (the same in
// Windows-1252) without references or the "|" of an older line break. `readable`: where the bytes
// that may be read before the text begin; a text of up to sixteen bytes is then checked in the one
// load that ends with it.
bool IsPlainAsciiText(std::string_view text, const char* readable = nullptr) {
    size_t at = 0;
#if defined(__SSE2__)
    const auto others = [](__m128i bytes) {
        // A byte of 0x80 or more has its sign bit set.
        const __m128i marks = _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('&')),
                                           _mm_cmpeq_epi8(bytes, _mm_set1_epi8('|')));
        return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(bytes, marks)));
    };
    const char* const end = text.data() + text.size();
    if (readable != nullptr && text.size() <= 16 && end - readable >= 16)
        return (others(_mm_loadu_si128(reinterpret_cast<const __m128i*>(end - 16))) >> (16 - text.size())) ==
               0;
    for (; at + 16 <= text.size(); at += 16) {
        if (others(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at))) != 0)
            return false;
    }
#else
    (void)readable;
#endif
    return std::all_of(text.begin() + static_cast<ptrdiff_t>(at), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80 && c != '&' && c != '|'; });
}

// `TextWhole` of a text of one to nine digits, which is their number; false for any other.
bool PlainWhole(std::string_view text, int32_t& whole) {
    if (text.empty() || text.size() > 9)
        return false;
    int32_t number = 0;
    for (const char c : text) {
        const unsigned digit = static_cast<unsigned char>(c) - unsigned{'0'};
        if (digit > 9)
            return false;
        number = number * 10 + static_cast<int32_t>(digit);
    }
    whole = number;
    return true;
}

} // namespace

// One pass over the text, which may come in parts. Elements become nodes below the given root;
// the root element "Kartolo" makes no node. Every line ends with a line break whatever ended it
// (CR LF, CR or LF, or the end of the text); indentation at the start of a line is dropped and a
// line break inside a value becomes one blank.
class TattTextScanner {
public:
    TattTextScanner(Tatt& root, const std::string& fileName)
        : m_root(root), m_current(&root), m_fileName(fileName) {}

    // Scans the next part of the text, which goes on where the last part ended (a part may end
    // anywhere, even between the CR and the LF of a line break). False once reading has
    // stopped at a fault.
    bool Feed(std::string_view text);
    // The end of the text: the last line ends as if a line break followed it. False when
    // reading stopped at a fault; the message is in `error`, or in `failureToShow` for a fault
    // the user is to be shown.
    bool Finish();
    std::string error;
    std::string failureToShow;

private:
    void Append(char c);
    void Append(std::string_view run);
    // A line break; `afterFirst` when anything came before it, `before` the character before it.
    void LineBreak(bool afterFirst, char before);
    // The quick ways of the commonest shapes: a whole opening or closing tag, and a value that
    // ends at the next tag, all within the part. Each gives the position after what it took,
    // or npos when the character-by-character way must take the text (for a shape it does not
    // know, or one that runs past the part); each leaves the scanner as that way would.
    size_t QuickTag(std::string_view text, size_t at);
    size_t QuickValue(std::string_view text, size_t at);
    // `QuickTag` of the two kinds, from a "<" outside any tag with nothing gathered for a tag.
    size_t QuickOpeningTag(std::string_view text, size_t at);
    size_t QuickClosingTag(std::string_view text, size_t at);
    // The quick ways one after another from a "<" while they take the text: tags, the values
    // between them, and the line breaks (and indentation) right after tags, which add nothing.
    // The position after the last thing taken, or npos when the first tag is not taken. The
    // steps it takes for every element are inlined into it: a call costs about what they do.
    size_t QuickElements(std::string_view text, size_t at);
    // The value of a list element that was just opened, read where it stands in the part.
    size_t QuickList(std::string_view text, size_t at);
    // `readableEnd`: how far past the tag bytes may be read.
    void OpenElement(std::string_view tag, const char* readableEnd);
    // `OpenElement` once the tag is split into the element name and the attributes after it.
    void OpenNamedElement(std::string_view element, bool plainName, std::string_view attributes,
                          const char* readableEnd);
    // The parts of opening an element: the node, then each attribute.
    void StartElement(std::string_view element, bool plainName);
    void TakeAttribute(std::string_view key, std::string_view value);
    void CloseElement();
    void TakeValue();
    // `readable`: where the bytes that may be read before the value begin.
    void SetValue(Tatt& node, std::string_view written, int64_t count, const char* readable);
    // The parts of `SetValue`: the commonest shapes (false, the node as it was, for any other),
    // and the others.
    bool SetCommonValue(Tatt& node, std::string_view written, const char* readable);
    void SetOtherValue(Tatt& node, std::string_view written, int64_t count, const char* readable);

    Tatt& m_root;
    Tatt* m_current;
    const std::string& m_fileName;
    // Item counts of the open elements, innermost last, and whether each named its type.
    struct OpenElementState {
        int64_t count;
        bool typed;
    };
    std::vector<OpenElementState> m_open;
    // The numbers of the list being read, kept for the next.
    NumberFields m_numbers;
    // A gathered list's text between blanks that may be read, kept for the next.
    static constexpr size_t kListCopyRoom = 64;
    std::string m_listCopy;
    std::string m_tag;
    std::string m_data;
    bool m_inTag = false;
    bool m_inClosingTag = false;
    bool m_inQuotes = false;
    bool m_atLineStart = true;
    // The data ends with the blank of a line break, not with one of the text's own.
    bool m_dataEndsWithBreak = false;
    bool m_failed = false;
    // Across parts: the character before the next one (a line break counting as its LF),
    // whether any text came before, its last character, and whether the last part ended with
    // a CR whose LF may begin the next.
    char m_before = '\0';
    bool m_anyText = false;
    char m_last = '\0';
    bool m_afterCarriageReturn = false;
};

void TattTextScanner::Append(char c) {
    if (m_inTag || m_inClosingTag) {
        m_tag += c;
    } else {
        m_data += c;
        m_dataEndsWithBreak = false;
    }
}

void TattTextScanner::Append(std::string_view run) {
    if (m_inTag || m_inClosingTag) {
        m_tag.append(run);
    } else {
        m_data.append(run);
        m_dataEndsWithBreak = false;
    }
}

void TattTextScanner::LineBreak(bool afterFirst, char before) {
    // A break right after a tag adds nothing; any other becomes a blank of the tag or the data.
    if (afterFirst && before != '>') {
        Append(' ');
        if (!m_inTag && !m_inClosingTag)
            m_dataEndsWithBreak = true;
    }
    m_atLineStart = true;
}

size_t TattTextScanner::QuickTag(std::string_view text, size_t at) {
    // Only from outside any tag, where a "<" opens one with nothing gathered for a tag.
    if (m_inTag || m_inClosingTag || m_inQuotes || !m_tag.empty() || at + 1 >= text.size())
        return std::string_view::npos;
    return text[at + 1] == '/' ? QuickClosingTag(text, at) : QuickOpeningTag(text, at);
}

[[gnu::always_inline]] inline size_t TattTextScanner::QuickClosingTag(std::string_view text, size_t at) {
    // Its name plays no part, only whether anything but blanks stands in it.
    const size_t close = NextTextStop(text, at + 2);
    if (close >= text.size() || text[close] != '>')
        return std::string_view::npos;
    if (!m_data.empty())
        TakeValue();
    if (m_failed)
        return close + 1;
    if (close > at + 2 &&
        (text[at + 2] != ' ' ||
         text.substr(at + 2, close - at - 2).find_first_not_of(' ') != std::string_view::npos))
        m_atLineStart = false;
    CloseElement();
    m_data.clear();
    return close + 1;
}

size_t TattTextScanner::QuickOpeningTag(std::string_view text, size_t at) {
    // An opening tag without "/" that begins with a name and leaves no quote open: the slow way
    // gathers it as it stands.
    const size_t tagStart = at + 1;
    size_t close = std::string_view::npos;
    bool oddQuotes = false;
    // The name's length where the loads that found the tag's end tell it (the tag then has
    // nothing to trim), and whether the name needs decoding.
    size_t nameLength = std::string_view::npos;
    bool plainName = true;
#if defined(__SSE2__)
    // A tag of fewer than thirty-two bytes is found in two loads.
    if (text.size() - tagStart >= 32) {
        const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + tagStart));
        const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + tagStart + 16));
        const auto stopsOf = [](__m128i bytes) {
            // "<" and ">" differ only in the bit of 2.
            const __m128i lessOrGreater =
                _mm_cmpeq_epi8(_mm_or_si128(bytes, _mm_set1_epi8(2)), _mm_set1_epi8('>'));
            const __m128i stops =
                _mm_or_si128(_mm_or_si128(lessOrGreater, _mm_cmpeq_epi8(bytes, _mm_set1_epi8('/'))),
                             _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r')),
                                          _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n'))));
            return static_cast<unsigned>(_mm_movemask_epi8(stops));
        };
        const auto bitsOf = [](__m128i bytes, char c) {
            return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(c))));
        };
        if (const unsigned stops = stopsOf(first) | stopsOf(second) << 16; stops != 0) {
            const auto length = static_cast<unsigned>(std::countr_zero(stops));
            close = tagStart + length;
            const unsigned quotes = (bitsOf(first, '"') | bitsOf(second, '"') << 16) & ((1u << length) - 1);
            oddQuotes = __builtin_parity(quotes) != 0;
            if (length > 0 && static_cast<unsigned char>(text[tagStart]) > ' ' &&
                static_cast<unsigned char>(text[close - 1]) > ' ') {
                const auto blank = static_cast<unsigned>(std::countr_zero(bitsOf(first, ' ') | 0x10000u));
                if (const unsigned name = std::min(blank, length); name < 16) {
                    nameLength = name;
                    plainName = ((bitsOf(first, '_') | bitsOf(first, '&')) & ((1u << name) - 1)) == 0;
                }
            }
        }
    }
#endif
    if (close == std::string_view::npos)
        close = NextTagStop(text, tagStart, oddQuotes);
    if (close >= text.size() || text[close] != '>')
        return std::string_view::npos;
    const std::string_view tag = text.substr(tagStart, close - tagStart);
    if (tag.empty() || tag[0] == ' ' || tag[0] == '"' || oddQuotes)
        return std::string_view::npos;
    if (!m_data.empty())
        TakeValue();
    if (m_failed)
        return close + 1;
    m_atLineStart = false;
    if (tag == kRootElement)
        return close + 1;
    const Tatt* parent = m_current;
    const char* const readableEnd = text.data() + text.size();
    if (nameLength != std::string_view::npos)
        OpenNamedElement(tag.substr(0, nameLength), plainName, tag.substr(nameLength), readableEnd);
    else
        OpenElement(tag, readableEnd);
    if (m_failed || m_current == parent || LayoutOf(m_current->type) == nullptr)
        return close + 1;
    const size_t afterList = QuickList(text, close + 1);
    return afterList != std::string_view::npos ? afterList : close + 1;
}

size_t TattTextScanner::QuickElements(std::string_view text, size_t at) {
    if (m_inTag || m_inClosingTag || m_inQuotes || !m_tag.empty() || !m_data.empty())
        return QuickTag(text, at);
    // Nothing is gathered from here on: every tag is taken from outside any tag.
    const char* const data = text.data();
    const size_t size = text.size();
    const auto taken = [at](size_t position) { return position == at ? std::string_view::npos : position; };
    size_t p = at;
    for (;;) {
        if (p + 1 >= size)
            return taken(p);
        const size_t after = data[p + 1] == '/' ? QuickClosingTag(text, p) : QuickOpeningTag(text, p);
        if (after == std::string_view::npos)
            return taken(p);
        p = after;
        if (m_failed)
            return p;
        // A line break right after a tag, its LF there to see after a CR.
        if (data[p - 1] == '>' && p + 1 < size && (data[p] == '\r' || data[p] == '\n')) {
            p += data[p] == '\r' && data[p + 1] == '\n' ? 2 : 1;
            m_atLineStart = true;
            while (p < size && data[p] == ' ')
                ++p;
        }
        if (p >= size)
            return p;
        const char c = data[p];
        if (c == '<')
            continue;
        if (c == '>' || c == ' ' || c == '\r' || c == '\n')
            return p;
        const size_t stop = QuickValue(text, p);
        if (stop == std::string_view::npos)
            return p;
        p = stop;
        if (m_failed)
            return p;
    }
}

size_t TattTextScanner::QuickList(std::string_view text, size_t at) {
    // A value that runs to the next tag within the part, with no ">" (which the slow way drops)
    // and no reference in it, holds the same fields in the file as gathered: only its line
    // breaks and blanks differ, and they all separate fields.
    const size_t end = NextListStop(text, at);
    if (end >= text.size() || text[end] != '<')
        return std::string_view::npos;
    const std::string_view value = text.substr(at, end - at);
    // Gathered, the value is at least as long as its number of fields, so a count of numbers up
    // to that is not cut by the value's length; a larger one, or no field at all (which may
    // gather to nothing), takes the slow way.
    const int64_t items = std::max<int64_t>(m_open.back().count, 0);
    const int64_t numbers = items * LayoutOf(m_current->type)->numbersPerItem;
    const size_t present = m_numbers.Read(value, text.data(), text.data() + text.size(), true,
                                          static_cast<size_t>(std::max<int64_t>(numbers, 1)));
    if (present == 0 || static_cast<int64_t>(present) < numbers)
        return std::string_view::npos;
    const bool integers = m_current->type == AttType::IntList;
    m_numbers.Write(numbers, integers,
                    m_current->ValueRoom(m_current->type, static_cast<size_t>(numbers) * (integers ? 4 : 8)));
    // As the slow way leaves it: at a line's start when a line break is the last byte but blanks.
    const size_t last = value.find_last_not_of(' ');
    m_atLineStart = value[last] == '\r' || value[last] == '\n';
    m_dataEndsWithBreak = false;
    return end;
}

[[gnu::always_inline]] inline size_t TattTextScanner::QuickValue(std::string_view text, size_t at) {
    // A value that stands alone before the next tag is taken as it stands, without gathering.
    if (m_inTag || m_inClosingTag || !m_data.empty())
        return std::string_view::npos;
    const size_t stop = NextTextStop(text, at + 1);
    if (stop >= text.size() || text[stop] != '<')
        return std::string_view::npos;
    m_atLineStart = false;
    m_dataEndsWithBreak = false;
    if (m_current != &m_root) {
        const std::string_view written = text.substr(at, stop - at);
        if (!SetCommonValue(*m_current, written, text.data()))
            SetOtherValue(*m_current, written, m_open.back().count, text.data());
    }
    return stop;
}

bool TattTextScanner::Feed(std::string_view text) {
    if (text.empty() || m_failed)
        return !m_failed;
    char before = m_before;
    size_t i = 0;
    if (m_afterCarriageReturn && text[0] == '\n')
        i = 1;
    m_afterCarriageReturn = false;
    while (i < text.size() && !m_failed) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            LineBreak(i > 0 || m_anyText, before);
            if (c == '\r' && i + 1 == text.size())
                m_afterCarriageReturn = true;
            i += c == '\r' && i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
            before = '\n';
            continue;
        }
        if (c == '<') {
            if (const size_t after = QuickElements(text, i); after != std::string_view::npos) {
                before = text[after - 1] == '\r' ? '\n' : text[after - 1];
                i = after;
                continue;
            }
        }
        if (c == '/' && m_inTag && !m_inQuotes) {
            if (before == '<') {
                m_inTag = false;
                m_inClosingTag = true;
            } else {
                // An empty element: opened and closed at once.
                OpenElement(m_tag, m_tag.data() + m_tag.size());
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
            if (std::string_view(m_tag) == kRootElement) {
                m_inTag = false;
                m_tag.clear();
            }
            if (m_inTag) {
                OpenElement(m_tag, m_tag.data() + m_tag.size());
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
            if (const size_t stop = QuickValue(text, i); stop != std::string_view::npos) {
                before = text[stop - 1];
                i = stop;
                continue;
            }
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
    m_before = before;
    m_anyText = true;
    m_last = text.back();
    return !m_failed;
}

bool TattTextScanner::Finish() {
    if (!m_failed && m_anyText && m_last != '\r' && m_last != '\n')
        LineBreak(true, m_before);
    return !m_failed;
}

void TattTextScanner::OpenElement(std::string_view tag, const char* readableEnd) {
    m_inTag = false;
    // The name up to the first blank of the trimmed tag, the attributes after it; whether the
    // name needs decoding is seen on the way.
    size_t begin = 0;
    size_t end = tag.size();
    while (begin < end && static_cast<unsigned char>(tag[begin]) <= ' ')
        ++begin;
    while (end > begin && static_cast<unsigned char>(tag[end - 1]) <= ' ')
        --end;
    size_t nameEnd = begin;
    bool plainName = true;
#if defined(__SSE2__)
    // A name of fewer than sixteen bytes is found in one load where the bytes are there to read.
    if (readableEnd - (tag.data() + begin) >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(tag.data() + begin));
        const auto blanks =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(' '))));
        const size_t length = end - begin;
        const size_t nameLength =
            blanks != 0 ? std::min<size_t>(static_cast<size_t>(std::countr_zero(blanks)), length) : length;
        if (nameLength < 16) {
            const auto marks = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(
                _mm_cmpeq_epi8(bytes, _mm_set1_epi8('_')), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('&')))));
            plainName = (marks & ((1u << nameLength) - 1)) == 0;
            nameEnd = begin + nameLength;
        }
    }
#else
    (void)readableEnd;
#endif
    if (nameEnd == begin) {
        for (; nameEnd < end && tag[nameEnd] != ' '; ++nameEnd) {
            if (tag[nameEnd] == '_' || tag[nameEnd] == '&')
                plainName = false;
        }
    }
    OpenNamedElement(std::string_view(tag.data() + begin, nameEnd - begin), plainName,
                     std::string_view(tag.data() + nameEnd, end - nameEnd), readableEnd);
}

[[gnu::always_inline]] inline void TattTextScanner::OpenNamedElement(std::string_view element, bool plainName,
                                                                     std::string_view attributes,
                                                                     const char* readableEnd) {
    try {
        StartElement(element, plainName);
        ForEachAttribute(attributes, readableEnd,
                         [this](std::string_view key, std::string_view value) { TakeAttribute(key, value); });
    } catch (const std::exception&) {
        failureToShow = "xml read failure: " + std::string(element);
        m_failed = true;
    }
}

[[gnu::always_inline]] inline void TattTextScanner::StartElement(std::string_view element, bool plainName) {
    if (static_cast<int>(m_open.size()) >= kMaxAttDepth)
        throw ReadFailure("too deep");
    Tatt& node = m_current->AppendNamed(plainName ? element : std::string_view());
    m_current = &node;
    m_open.push_back({1, false});
    if (!plainName)
        AssignNodeName(node.name, element);
    node.type = AttType::Text;
}

[[gnu::always_inline]] inline void TattTextScanner::TakeAttribute(std::string_view key,
                                                                  std::string_view value) {
    Tatt& node = *m_current;
    OpenElementState& open = m_open.back();
    if (key == "type") {
        node.type = TypeOfWord(value, node.type);
        open.typed = true;
    } else if (key == "count") {
        if (int32_t whole = 0; PlainWhole(value, whole))
            open.count = whole;
        else
            open.count = TextWhole(value);
        if (node.type == AttType::Integer && open.count != 1)
            node.type = AttType::IntList;
        if (node.type == AttType::Double && open.count != 1)
            node.type = AttType::DoubleList;
    } else if (key == "id") {
        Tatt& id = node.AppendNamed("id");
        if (!IsPlainAsciiText(value))
            id.SetText(std::string(value));
        else if (!value.empty())
            std::memcpy(id.ValueRoom(AttType::Text, value.size()), value.data(), value.size());
        else
            id.ValueRoom(AttType::Text, 0);
    }
}

[[gnu::always_inline]] inline void TattTextScanner::CloseElement() {
    // Never above the node the file is read into, whatever closing tags the file holds.
    if (m_current == &m_root)
        return;
    // An element without a type that holds elements and no value is a branch.
    if (!m_open.back().typed && m_current->type == AttType::Text && m_current->Count() > 0 &&
        m_current->Value().Size() == 0)
        m_current->type = AttType::Branch;
    m_current = m_current->Parent();
    m_open.pop_back();
}

void TattTextScanner::TakeValue() {
    // The blank of a line break before a tag is no part of the value.
    if (m_dataEndsWithBreak && !m_data.empty())
        m_data.pop_back();
    m_dataEndsWithBreak = false;
    // Text between top-level elements belongs to no element. The value goes in as written: the
    // line breaks of older files ("||") are found before any reference is resolved.
    if (m_current != &m_root)
        SetValue(*m_current, m_data, m_open.back().count, m_data.data());
    m_data.clear();
}

void TattTextScanner::SetValue(Tatt& node, std::string_view written, int64_t count, const char* readable) {
    if (!SetCommonValue(node, written, readable))
        SetOtherValue(node, written, count, readable);
}

[[gnu::always_inline]] inline bool TattTextScanner::SetCommonValue(Tatt& node, std::string_view written,
                                                                   const char* readable) {
    // The commonest values are set in place, in shapes that hold no reference: plain ASCII texts,
    // plain decimals, "yes" and "no" (which `TextIsTrue` reads as they stand).
    double number = 0;
    switch (node.type) {
    case AttType::Text:
        if (IsPlainAsciiText(written, readable)) {
            uint8_t* room = node.ValueRoom(AttType::Text, written.size());
            if (!written.empty())
                std::memcpy(room, written.data(), written.size());
            return true;
        }
        break;
    case AttType::Integer:
        if (int32_t whole = 0; PlainWhole(written, whole)) {
            platform::WriteI32LE(node.ValueRoom(AttType::Integer, 4), whole);
            return true;
        }
        if (PlainFieldNumber(written, readable, 0, written.size(), number)) {
            platform::WriteI32LE(node.ValueRoom(AttType::Integer, 4), WholeOf(number));
            return true;
        }
        break;
    case AttType::Word:
        if (PlainFieldNumber(written, readable, 0, written.size(), number)) {
            platform::WriteU16LE(node.ValueRoom(AttType::Word, 2), static_cast<uint16_t>(WholeOf(number)));
            return true;
        }
        break;
    case AttType::Double:
        if (PlainFieldNumber(written, readable, 0, written.size(), number)) {
            StoreF64LE(node.ValueRoom(AttType::Double, 8), number);
            return true;
        }
        break;
    case AttType::Boolean:
        if (written == "yes" || written == "no") {
            node.ValueRoom(AttType::Boolean, 1)[0] = written.size() == 3 ? 1 : 0;
            return true;
        }
        break;
    default:
        break;
    }
    return false;
}

void TattTextScanner::SetOtherValue(Tatt& node, std::string_view written, int64_t count,
                                    const char* readable) {
    const bool plain = written.find('&') == std::string_view::npos;
    // Numbers read as `TextNumber` reads them.
    if (plain) {
        switch (node.type) {
        case AttType::Integer:
            platform::WriteI32LE(node.ValueRoom(AttType::Integer, 4),
                                 WholeOf(FieldNumber(written, readable, 0, written.size())));
            return;
        case AttType::Word:
            platform::WriteU16LE(
                node.ValueRoom(AttType::Word, 2),
                static_cast<uint16_t>(WholeOf(FieldNumber(written, readable, 0, written.size()))));
            return;
        case AttType::Double:
            StoreF64LE(node.ValueRoom(AttType::Double, 8), FieldNumber(written, readable, 0, written.size()));
            return;
        case AttType::Boolean: {
            const bool flag = nOS::Tos::TextIsTrue(nOS::Tos::TrimBlanks(std::string(written)));
            node.ValueRoom(AttType::Boolean, 1)[0] = flag ? 1 : 0;
            return;
        }
        default:
            break;
        }
    }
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
        // Numbers stand between blanks; several blanks count as one.
        const int64_t numbers = items * LayoutOf(node.type)->numbersPerItem;
        const bool integers = node.type == AttType::IntList;
        // Read from a copy with room to read before and after it, as a list that stands in the
        // file is, rather than field by field the general way.
        m_listCopy.assign(kListCopyRoom, ' ');
        m_listCopy.append(text);
        m_listCopy.append(kListCopyRoom, ' ');
        m_numbers.Read(std::string_view(m_listCopy).substr(kListCopyRoom, text.size()), m_listCopy.data(),
                       m_listCopy.data() + m_listCopy.size(), false, static_cast<size_t>(numbers));
        m_numbers.Write(numbers, integers,
                        node.ValueRoom(node.type, static_cast<size_t>(numbers) * (integers ? 4 : 8)));
        return;
    }
    default:
        // A type the text form holds no value of: the value stays empty.
        return;
    }
}

namespace {

// ---- reading a file in parts

// Bytes read at a time: a part stays in the processor's cache while it is checked and scanned,
// and a document of any size needs no more memory for its text than this.
constexpr int64_t kPartBytes = 64 * 1024;
// The most bytes of a UTF-8 sequence that a part's end can cut short.
constexpr int64_t kLongestCutSequence = 3;

// An open file, read part by part; closed when it goes.
class FileReader {
public:
    explicit FileReader(const std::string& fileName)
        : m_handle(platform::OpenFileHandle(fileName, platform::OpenMode::Read)) {}
    ~FileReader() { platform::CloseHandle(m_handle); }
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;

    bool IsOpen() const { return m_handle >= 0; }
    // Back to the start; false for a file that cannot be read twice (a pipe).
    bool Rewind() {
        m_read = 0;
        return platform::SeekHandle(m_handle, 0);
    }
    // Up to `count` bytes; fewer only at the end of the file (or at a fault).
    int64_t Read(char* buffer, int64_t count) {
        const int64_t got = platform::ReadHandle(m_handle, buffer, count);
        m_read += got;
        return got;
    }
    // Once a read came short: whether it was the end of the file, every byte it holds read,
    // rather than a fault.
    bool ReadAll() const { return m_read >= platform::HandleLength(m_handle); }

private:
    int m_handle;
    int64_t m_read = 0;
};

// The length of the bytes without the start of a UTF-8 sequence that their end cuts short.
size_t WholeSequencesLength(std::string_view bytes) {
    for (size_t back = 1; back <= kLongestCutSequence && back <= bytes.size(); ++back) {
        const auto byte = static_cast<unsigned char>(bytes[bytes.size() - back]);
        if (byte < 0x80)
            return bytes.size();
        if ((byte & 0xC0) == 0x80)
            continue;
        const size_t length = (byte & 0xE0) == 0xC0   ? 2
                              : (byte & 0xF0) == 0xE0 ? 3
                              : (byte & 0xF8) == 0xF0 ? 4
                                                      : 1;
        return length > back ? bytes.size() - back : bytes.size();
    }
    return bytes.size();
}

// Whether the bytes are valid UTF-8. Runs of ASCII, nearly all of a document, are passed
// sixty-four bytes at a time; from the first other byte on the general check decides, since
// ASCII bytes are whole characters.
bool IsUtf8(std::string_view bytes) {
    size_t at = 0;
#if defined(__SSE2__)
    for (; at + 64 <= bytes.size(); at += 64) {
        const auto* block = reinterpret_cast<const __m128i*>(bytes.data() + at);
        const __m128i any =
            _mm_or_si128(_mm_or_si128(_mm_loadu_si128(block), _mm_loadu_si128(block + 1)),
                         _mm_or_si128(_mm_loadu_si128(block + 2), _mm_loadu_si128(block + 3)));
        if (_mm_movemask_epi8(any) != 0)
            break;
    }
#endif
    while (at < bytes.size() && static_cast<unsigned char>(bytes[at]) < 0x80)
        ++at;
    return platform::IsValidUtf8(bytes.substr(at));
}

enum class FileScan { Read, NotUtf8, Fault };

// Feeds the file from its start to the scanner part by part, as UTF-8, or as Windows-1252 when
// told. Parts are read (and checked) to the end even after the scanner stopped at a fault: a
// file that is no UTF-8, or one that cannot be read, is either of these whatever it holds.
FileScan ScanParts(FileReader& file, TattTextScanner& scanner, bool windows1252) {
    // A part's end that cuts a UTF-8 sequence short leaves its first bytes for the next part.
    std::string buffer(static_cast<size_t>(kPartBytes + kLongestCutSequence), '\0');
    size_t carried = 0;
    for (;;) {
        const int64_t got = file.Read(buffer.data() + carried, kPartBytes);
        const bool atEnd = got < kPartBytes;
        const std::string_view bytes(buffer.data(), carried + static_cast<size_t>(got));
        const std::string_view part = bytes.substr(0, atEnd ? bytes.size() : WholeSequencesLength(bytes));
        if (windows1252) {
            scanner.Feed(platform::Windows1252ToUtf8(part));
        } else {
            if (!IsUtf8(part))
                return FileScan::NotUtf8;
            scanner.Feed(part);
        }
        if (atEnd)
            return file.ReadAll() ? FileScan::Read : FileScan::Fault;
        carried = bytes.size() - part.size();
        std::memmove(buffer.data(), buffer.data() + part.size(), carried);
    }
}

// A file that cannot be read twice is read whole, then scanned.
FileScan ScanWhole(FileReader& file, TattTextScanner& scanner) {
    std::string bytes;
    for (;;) {
        const size_t had = bytes.size();
        bytes.resize(had + static_cast<size_t>(kPartBytes));
        const int64_t got = file.Read(bytes.data() + had, kPartBytes);
        bytes.resize(had + static_cast<size_t>(got));
        if (got < kPartBytes)
            break;
    }
    if (!file.ReadAll())
        return FileScan::Fault;
    if (IsUtf8(bytes))
        scanner.Feed(bytes);
    else
        scanner.Feed(platform::Windows1252ToUtf8(bytes));
    return FileScan::Read;
}

} // namespace

bool TattXML::ReadFile(Tatt& node, const std::string& fileName) {
    lastError.clear();
    if (!platform::StatPath(fileName).exists)
        return true;
    FileReader file(fileName);
    const int firstNew = node.Count();
    std::optional<TattTextScanner> scanner;
    scanner.emplace(node, fileName);
    FileScan outcome = FileScan::Fault;
    if (file.IsOpen())
        outcome = file.Rewind() ? ScanParts(file, *scanner, false) : ScanWhole(file, *scanner);
    if (outcome == FileScan::NotUtf8) {
        // The file is read again as Windows-1252, without what it gave as UTF-8.
        node.FreeChildrenFrom(firstNew);
        scanner.emplace(node, fileName);
        outcome = file.Rewind() ? ScanParts(file, *scanner, true) : FileScan::Fault;
    }
    if (outcome == FileScan::Fault) {
        node.FreeChildrenFrom(firstNew);
        lastError = fileName + ": the file cannot be read";
        return false;
    }
    const bool whole = scanner->Finish();
    if (!scanner->failureToShow.empty())
        ShowError(scanner->failureToShow);
    lastError = scanner->error;
    return whole;
}
