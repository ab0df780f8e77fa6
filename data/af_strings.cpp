// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/af_strings.h"

#include "base/NumberFormat.h"
#include "base/bbase.h"
#include "base/nOS.h"

#include <QString>

#include <cmath>

namespace {

// Reads and writes key=value lists and trees of them as text. SetCommaText cuts a comma text into
// items, and the lookups go through IndexOfKey, which compares names by SameText without regard to
// case. A tree line is split into a dotted path, which ForceBranch walks or builds, and a comma
// text, which the branch's own list parses; AppendBranch runs the same way back. Branches own
// their children, so a pointer from a find lasts until the parent's children are cleared.
bool SameText(const std::string& a, const std::string& b) {
    return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0;
}

} // namespace

std::string CommaTextOf(const std::vector<std::string>& items) {
    std::string text;
    for (size_t i = 0; i < items.size(); ++i)
        text += (i ? "," : "") + items[i];
    return text;
}

// A piece with "=" starts an item, and one without joins the item before it: a=1,2,b=3 becomes
// a=1,2 and b=3. A first piece without "=" has nothing to join and becomes an item by itself.
void TstringKeys::SetCommaText(const std::string& text) {
    items.clear();
    size_t start = 0;
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        if (comma == std::string::npos)
            comma = text.size();
        const std::string piece = text.substr(start, comma - start);
        start = comma + 1;
        if (piece.empty())
            continue;
        if (piece.find('=') != std::string::npos || items.empty())
            items.push_back(piece);
        else
            items.back() += "," + piece;
    }
}

std::string TstringKeys::CommaText() const {
    return CommaTextOf(items);
}

// The first match wins when a key occurs twice; items without "=" cannot match.
int TstringKeys::IndexOfKey(const std::string& key) const {
    for (size_t i = 0; i < items.size(); ++i) {
        const size_t equals = items[i].find('=');
        if (equals != std::string::npos && SameText(items[i].substr(0, equals), key))
            return static_cast<int>(i);
    }
    return -1;
}

bool TstringKeys::HasKey(const std::string& key) const {
    return IndexOfKey(key) >= 0;
}

std::string TstringKeys::RawValue(const std::string& key, const std::string& defaultText) const {
    const int index = IndexOfKey(key);
    if (index < 0)
        return defaultText;
    const std::string value = ValueAt(index);
    return value.empty() ? defaultText : value;
}

// The quote rule also applies to the default, and the last character goes without a test for a
// quote.
std::string TstringKeys::ReadText(const std::string& key, const std::string& defaultText) const {
    std::string value = RawValue(key, defaultText);
    if (!value.empty() && value[0] == '"')
        value = value.size() >= 2 ? value.substr(1, value.size() - 2) : std::string();
    return value;
}

double TstringKeys::ReadReal(const std::string& key, double defaultValue) const {
    const std::string text = ReadText(key, "");
    double value = 0;
    return !text.empty() && ParseReal(text, value) ? value : defaultValue;
}

int TstringKeys::ReadInteger(const std::string& key, int defaultValue) const {
    const double value = ReadReal(key, defaultValue);
    // Written as a negated comparison so that NaN also gives the default; the limit keeps the cast
    // within int.
    if (!(std::fabs(value) < 2147483647.0))
        return defaultValue;
    return static_cast<int>(std::nearbyint(value));
}

bool TstringKeys::ReadYesNo(const std::string& key, bool defaultFlag) const {
    // The default goes in as text, so a missing or empty value compares as the default would;
    // "Yes" is false.
    return ReadText(key, defaultFlag ? "yes" : "no") == "yes";
}

std::string TstringKeys::KeyAt(int index) const {
    if (index < 0 || index >= Count())
        return {};
    const std::string& item = items[static_cast<size_t>(index)];
    const size_t equals = item.find('=');
    return equals == std::string::npos ? std::string() : item.substr(0, equals);
}

std::string TstringKeys::ValueAt(int index) const {
    if (index < 0 || index >= Count())
        return {};
    const std::string& item = items[static_cast<size_t>(index)];
    const size_t equals = item.find('=');
    // An item without "=" is all value, whereas KeyAt gives it an empty key.
    return equals == std::string::npos ? item : item.substr(equals + 1);
}

TstringBranch* TstringBranch::Child(int index) const {
    if (index < 0 || index >= ChildCount())
        return nullptr;
    return m_children[static_cast<size_t>(index)].get();
}

std::string TstringBranch::ChildName(int index) const {
    const TstringBranch* child = Child(index);
    return child ? child->name : std::string();
}

int TstringBranch::NewChild(const std::string& childName) {
    auto child = std::make_unique<TstringBranch>();
    child->name = childName;
    m_children.push_back(std::move(child));
    return ChildCount() - 1;
}

TstringBranch* TstringBranch::FindChild(const std::string& childName) const {
    for (const auto& child : m_children)
        if (SameText(child->name, childName))
            return child.get();
    return nullptr;
}

TstringTree::TstringTree() : m_root(std::make_unique<TstringBranch>()) {}

// An empty path gives the root; the walk ends with null at the first missing name.
TstringBranch* TstringTree::FindBranch(const std::string& path) const {
    TstringBranch* branch = m_root.get();
    std::string rest = path;
    while (branch && !rest.empty()) {
        std::string name;
        nOS::Tos::SplitField(rest, '.', name);
        branch = branch->FindChild(name);
    }
    return branch;
}

TstringBranch* TstringTree::ForceBranch(const std::string& path) {
    TstringBranch* branch = m_root.get();
    std::string rest = path;
    while (!rest.empty()) {
        std::string name;
        nOS::Tos::SplitField(rest, '.', name);
        TstringBranch* child = branch->FindChild(name);
        if (!child)
            child = branch->Child(branch->NewChild(name));
        branch = child;
    }
    return branch;
}

void TstringTree::LoadLines(const std::string& prefix, const std::vector<std::string>& lines) {
    m_root->ClearChildren();
    for (const std::string& item : lines) {
        // The prefix goes on before the split: prefix map and item a.b=x=1,y=2 give path map.a.b
        // and keys x=1,y=2. A line without "=" has an empty path, so its text replaces the root's
        // keys, and a repeated path keeps the later line's keys.
        const std::string line = prefix.empty() ? item : prefix + "." + item;
        const size_t equals = line.find('=');
        const std::string path = equals == std::string::npos ? std::string() : line.substr(0, equals);
        const std::string keys = equals == std::string::npos ? line : line.substr(equals + 1);
        ForceBranch(path)->keys.SetCommaText(keys);
    }
}

void TstringTree::LoadText(const std::string& prefix, const std::string& text) {
    std::vector<std::string> lines;
    std::string rest = text;
    while (!rest.empty()) {
        std::string line;
        nOS::Tos::SplitField(rest, '\r', line);
        lines.push_back(line);
    }
    LoadLines(prefix, lines);
}

namespace {

// Depth first, the parent's line before its children's. A root holding a (x=1) with child b (y=2)
// gives a=x=1, a CR, then a.b=y=2. The starting branch has an empty path and gets no line, so its
// own keys are not in the text.
void AppendBranch(const TstringBranch& branch, const std::string& path, std::string& text) {
    if (!path.empty())
        text += (text.empty() ? "" : "\r") + path + "=" + branch.keys.CommaText();
    for (int i = 0; i < branch.ChildCount(); ++i) {
        const TstringBranch& child = *branch.Child(i);
        AppendBranch(child, path.empty() ? child.name : path + "." + child.name, text);
    }
}

} // namespace

std::string TstringTree::BranchAsText(const TstringBranch& branch) const {
    std::string text;
    AppendBranch(branch, "", text);
    return text;
}
