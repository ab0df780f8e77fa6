// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A reader for menu trees written as text (tests/data/app/main_menus.txt): a line naming a
// menu ("MainMenu"), then one line per menu-bar item, "- Caption: item, item [sub, sub], item
// (Ctrl+R, hidden)". Items are separated by ", " outside brackets, parentheses and double
// quotes; a trailing parenthesis counts as a description only when every part of it is a
// shortcut, "hidden", "checked", "disabled at first" or a note starting "these", so captions such
// as "As bitmap (*.bmp)" keep theirs. "(these five hidden)" hides the five items up to it.

#include <cctype>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace menunotation {

struct Item {
    int level = 0;
    std::string caption;
    std::string shortcut;
    bool hidden = false;
    bool checked = false;
    bool disabled = false;
};

// The rows of each menu, in order, as the flat list of levels the trees of the program use.
using Menus = std::map<std::string, std::vector<Item>>;

namespace detail {

inline std::string Trim(const std::string& text) {
    size_t first = 0;
    size_t last = text.size();
    while (first < last && std::isspace(static_cast<unsigned char>(text[first])))
        ++first;
    while (last > first && std::isspace(static_cast<unsigned char>(text[last - 1])))
        --last;
    return text.substr(first, last - first);
}

// Splits at ", " on the outer level.
inline std::vector<std::string> SplitItems(const std::string& text) {
    std::vector<std::string> items;
    std::string current;
    int depth = 0;
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"')
            quoted = !quoted;
        if (!quoted) {
            if (c == '[' || c == '(')
                ++depth;
            if (c == ']' || c == ')')
                --depth;
            if (depth == 0 && c == ',' && i + 1 < text.size() && text[i + 1] == ' ') {
                items.push_back(current);
                current.clear();
                ++i;
                continue;
            }
        }
        current += c;
    }
    items.push_back(current);
    return items;
}

inline bool IsShortcut(const std::string& part) {
    static const std::regex shortcut(R"(^((Ctrl|Alt|Shift)\+)*(Del|Ins|Esc|[A-Z]|F[0-9]+)$)");
    return std::regex_match(part, shortcut);
}

struct Parsed {
    Item item;
    int hideBefore = 0; // "these N hidden": the N - 1 items before this one are hidden too
    std::vector<Parsed> children;
};

inline int CountWord(const std::string& word) {
    static const std::map<std::string, int> numbers = {{"two", 2}, {"three", 3}, {"four", 4}, {"five", 5}};
    const auto found = numbers.find(word);
    return found == numbers.end() ? 0 : found->second;
}

inline Parsed ParseItem(std::string text);

inline std::vector<Parsed> ParseList(const std::string& text) {
    std::vector<Parsed> list;
    for (const std::string& entry : SplitItems(text)) {
        list.push_back(ParseItem(entry));
        const int extra = list.back().hideBefore - 1;
        for (int k = 0; k < extra && static_cast<int>(list.size()) - 2 - k >= 0; ++k)
            list[list.size() - 2 - k].item.hidden = true;
    }
    return list;
}

inline Parsed ParseItem(std::string text) {
    Parsed parsed;
    text = Trim(text);
    if (!text.empty() && text.back() == ']') {
        int depth = 0;
        size_t open = text.size();
        for (size_t i = text.size(); i-- > 0;) {
            if (text[i] == ']')
                ++depth;
            if (text[i] == '[' && --depth == 0) {
                open = i;
                break;
            }
        }
        parsed.children = ParseList(text.substr(open + 1, text.size() - open - 2));
        text = Trim(text.substr(0, open));
    }
    while (!text.empty() && text.back() == ')') {
        const size_t open = text.rfind('(');
        if (open == std::string::npos)
            break;
        std::vector<std::string> parts;
        std::stringstream inner(text.substr(open + 1, text.size() - open - 2));
        for (std::string part; std::getline(inner, part, ',');)
            parts.push_back(Trim(part));
        bool describes = true;
        for (const std::string& part : parts)
            describes = describes && (IsShortcut(part) || part == "hidden" || part == "checked" ||
                                      part == "disabled at first" || part.rfind("these", 0) == 0);
        if (!describes)
            break;
        for (const std::string& part : parts) {
            if (IsShortcut(part))
                parsed.item.shortcut = part;
            else if (part == "hidden")
                parsed.item.hidden = true;
            else if (part == "checked")
                parsed.item.checked = true;
            else if (part == "disabled at first")
                parsed.item.disabled = true;
            std::smatch match;
            static const std::regex hidesBefore(R"(^these (\w+) hidden$)");
            if (std::regex_match(part, match, hidesBefore)) {
                parsed.hideBefore = CountWord(match[1]);
                parsed.item.hidden = true;
            }
        }
        text = Trim(text.substr(0, open));
    }
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
        text = text.substr(1, text.size() - 2);
    parsed.item.caption = text;
    return parsed;
}

inline void Flatten(const std::vector<Parsed>& list, int level, std::vector<Item>& rows) {
    for (const Parsed& each : list) {
        Item item = each.item;
        item.level = level;
        rows.push_back(item);
        Flatten(each.children, level + 1, rows);
    }
}

// The items of one menu-bar line, after its menu's caption and up to an outer ";".
inline std::string ItemsOfLine(const std::string& line, std::string& head) {
    const size_t colon = line.find(": ");
    head = line.substr(2, colon - 2);
    std::string rest = line.substr(colon + 2);
    int depth = 0;
    bool quoted = false;
    for (size_t i = 0; i < rest.size(); ++i) {
        const char c = rest[i];
        if (c == '"')
            quoted = !quoted;
        if (quoted)
            continue;
        if (c == '[' || c == '(')
            ++depth;
        if (c == ']' || c == ')')
            --depth;
        if (depth == 0 && c == ';')
            return rest.substr(0, i);
    }
    if (!rest.empty() && rest.back() == '.')
        rest.pop_back();
    return rest;
}

} // namespace detail

inline Menus Parse(const std::string& text) {
    Menus menus;
    std::string current;
    std::stringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        line = detail::Trim(line);
        if (line.empty() || line[0] == '#')
            continue;
        if (line.rfind("- ", 0) != 0) {
            current = line;
            continue;
        }
        std::string head;
        const std::string items = detail::ItemsOfLine(line, head);
        detail::Parsed top = detail::ParseItem(head);
        top.children = detail::ParseList(items);
        detail::Flatten({top}, 0, menus[current]);
    }
    return menus;
}

} // namespace menunotation
