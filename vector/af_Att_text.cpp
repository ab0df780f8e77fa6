// SPDX-License-Identifier: GPL-3.0-or-later
// The text form of attribute trees: the writer (the reader is in af_Att_textRead.cpp).
#include "vector/af_Att.h"

#include "base/NumberFormat.h"
#include "base/nOS.h"
#include "platform/TextCodec.h"
#include "vector/af_Att_textLists.h"

#include <QString>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using AttText::LayoutOf;
using AttText::ListLayout;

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

// Raw bytes (type 15) as hexadecimal digits, two a byte.
std::string HexText(const TattValue& value) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(value.Size() * 2);
    for (int64_t i = 0; i < value.Size(); ++i) {
        out += kDigits[value.Data()[i] >> 4];
        out += kDigits[value.Data()[i] & 15];
    }
    return out;
}

// ---- numbers and dates

std::string PointText(int decimals, double x) {
    return nOS::OS().RealToShortTextPoint(decimals, x);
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

} // namespace

std::string TattXML::ValueText(const Tatt& node) const {
    const TattValue value = node.Value();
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
