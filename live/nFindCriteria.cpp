// SPDX-License-Identifier: GPL-3.0-or-later
#include "live/nFindCriteria.h"

#include "base/bbase.h"
#include "base/nUtils.h"
#include "data/ColumnTypes.h"
#include "data/nDataRead.h"
#include "live/nFind.h"

#include <charconv>

namespace {

// Reads find criteria texts and tests values against them. SplitCriteria cuts a text such as
// "area>=5,id=7" into items with a lower-case key, an operator code and a value. KeyCode then
// turns a key into a code, from a fixed table or, for a "data:" key, from the columns of the
// caller's reader. ObjectTypeNumber and ParseCriterionNumber convert values, and TextMeets and
// NumberMeets do the comparing. No state is kept between calls.
struct TkeyName {
    const char* text;
    int code;
};

// KeyCode compares these texts exactly, so they must stay in lower case like the keys
// SplitCriteria makes. Two texts may share a code, as "name" and "display label" do.
constexpr TkeyName kKeys[] = {
    {"id", FindKeyId},
    {"name", FindKeyLabel},
    {"display label", FindKeyLabel},
    {"style", FindKeyStyle},
    {"area", FindKeyArea},
    {"length", FindKeyLength},
    {"inside", FindKeyInside},
    {"all inside", FindKeyAllInside},
    {"distance", FindKeyDistance},
    {"within", FindKeyWithin},
    {"on", FindKeyOn},
    {"neighbour", FindKeyNeighbour},
    {"on line", FindKeyOnLine},
    {"object type", FindKeyObjectType},
};

// The code carries both the kind and the column: a decimal column at index 3 gives
// FindKeyDataNumber + 3. Without a reader, or without a column of that name, the result is -1.
int DataKeyCode(const std::string& columnName, const nDataRead::TdataRead* reader) {
    if (reader == nullptr)
        return -1;
    const std::string wanted = LowerText(columnName);
    int code = -1;
    for (int column = 0; column < reader->ColumnCount(); ++column) {
        std::string name;
        reader->ColumnName(column, name);
        if (LowerText(TrimBlanks(name)) != wanted)
            continue;
        switch (reader->ColumnKind(column)) {
        case ColumnTypeText:
            code = FindKeyDataText + column;
            break;
        case ColumnTypeYesNo:
            code = FindKeyDataYesNo + column;
            break;
        case ColumnTypeShortInteger:
        case ColumnTypeInteger:
        case ColumnTypeUnsigned:
        case ColumnTypeDecimal:
            code = FindKeyDataNumber + column;
            break;
        case ColumnTypeDate:
            code = FindKeyDataDate + column;
            break;
        // A column of another type gets the bare code, without its index.
        default:
            code = FindKeyDataOther;
            break;
        }
    }
    return code;
}

bool PatternMatches(const std::string& text, const std::string& pattern) {
    if (pattern.find('*') == std::string::npos)
        return text == pattern;
    // The pattern holds at least one star here, so it is not empty and front() and back() are
    // valid.
    if (pattern.front() != '*' && pattern.back() != '*')
        return false;
    // A pattern of stars alone matches any text, the empty one included.
    const size_t first = pattern.find_first_not_of('*');
    if (first == std::string::npos)
        return true;
    // For "*oak*" first is 1 and the last non-star is at 3, so three characters, "oak", are looked
    // for. A star left inside is an ordinary character: "*a*c" looks for "a*c".
    const std::string inner = pattern.substr(first, pattern.find_last_not_of('*') - first + 1);
    return text.find(inner) != std::string::npos;
}

} // namespace

std::string TrimBlanks(const std::string& text) {
    // A text of blanks alone has no first character to keep and gives an empty string. That also
    // keeps the subtraction below from working with npos.
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

std::vector<TcriterionItem> SplitCriteria(const std::string& text) {
    std::vector<TcriterionItem> items;
    std::string rest = TrimBlanks(text);
    while (!rest.empty()) {
        std::string field;
        // Takes the next field off the front of rest. The loop ends when rest is empty, so it
        // depends on this call shortening it.
        SplitQuotedField(rest, field);
        TcriterionItem item;
        // "=" has to be looked for last: searched first, it would split "area<=5" into the key
        // "area<" and the value "5".
        size_t at = field.find('<');
        if (at == std::string::npos)
            at = field.find('>');
        if (at == std::string::npos)
            at = field.find('=');
        // The key is lower-cased but the value keeps its case, so a caller must lower-case the
        // value itself before handing it to TextMeets.
        std::string key = LowerText(at == std::string::npos ? field : field.substr(0, at));
        if (at != std::string::npos) {
            size_t valueAt = at + 1;
            // The zero character stands for "nothing follows", so "area<" reads as FindLess with
            // an empty value.
            const char next = at + 1 < field.size() ? field[at + 1] : '\0';
            if (field[at] == '<') {
                item.op = next == '=' ? FindLessOrEqual : next == '>' ? FindNotEqual : FindLess;
                valueAt += (next == '=' || next == '>') ? 1 : 0;
            } else if (field[at] == '>') {
                item.op = next == '=' ? FindGreaterOrEqual : FindGreater;
                valueAt += next == '=' ? 1 : 0;
            } else {
                item.op = FindEqual;
            }
            // For "area <= 5" the operator is at 5 and valueAt is 7, which leaves "5". valueAt is
            // at most the field's size, where substr still gives an empty string.
            item.value = TrimBlanks(field.substr(valueAt));
            // The size test keeps a lone quote from counting as both the opening and the closing
            // one.
            if (item.value.size() >= 2 && item.value.front() == '"' && item.value.back() == '"')
                item.value = item.value.substr(1, item.value.size() - 2);
        }
        const size_t all = key.find(" all");
        if (all != std::string::npos) {
            key.resize(all);
            item.all = true;
        }
        item.key = TrimBlanks(key);
        items.push_back(std::move(item));
    }
    return items;
}

int KeyCode(const std::string& key, const nDataRead::TdataRead* reader) {
    // "data:" may stand anywhere in the key, and what comes before it is ignored. Such a key is
    // never looked up in the table, so an unknown column gives -1.
    const size_t data = key.find("data:");
    if (data != std::string::npos)
        return DataKeyCode(TrimBlanks(key.substr(data + 5)), reader);
    for (const TkeyName& name : kKeys)
        if (key == name.text)
            return name.code;
    return -1;
}

int ObjectTypeNumber(const std::string& value) {
    const std::string lower = LowerText(TrimBlanks(value));
    if (lower == "polygon")
        return 2;
    if (lower == "line")
        return 1;
    if (lower == "point")
        return 3;
    if (lower == "note")
        return 12;
    if (lower == "text")
        return 4;
    return 0;
}

bool ParseCriterionNumber(const std::string& text, double& number) {
    number = 0;
    const std::string trimmed = TrimBlanks(text);
    if (trimmed.empty())
        return false;
    // std::from_chars does not accept a leading plus sign, so it is stepped over.
    const char* begin = trimmed.data() + (trimmed[0] == '+' ? 1 : 0);
    const char* end = trimmed.data() + trimmed.size();
    double value = 0;
    const auto [stop, error] = std::from_chars(begin, end, value);
    // The number must reach the end of the text: "1,5" stops at the comma and "5 m" at the blank,
    // and both are refused. A value out of double's range is refused too.
    if (error != std::errc() || stop != end)
        return false;
    number = value;
    return true;
}

bool TextMeets(const std::string& text, const std::string& pattern) {
    return PatternMatches(text, pattern);
}

bool NumberMeets(double x, int op, double v) {
    switch (op) {
    // Equality is exact, without a tolerance.
    case FindEqual:
        return x == v;
    case FindLess:
        return x < v;
    case FindGreater:
        return x > v;
    case FindLessOrEqual:
        return x <= v;
    case FindGreaterOrEqual:
        return x >= v;
    case FindNotEqual:
        return x != v;
    default:
        return false;
    }
}
