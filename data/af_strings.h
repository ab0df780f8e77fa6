// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

// Key=value strings and trees of them.
//
// A TstringKeys is a list of "key=value" items, read and written as one comma text; keys are
// found without regard to case. A TstringTree holds named branches, each with its own keys,
// addressed by dotted paths ("a.b"), and reads and writes the text form: one line
// "path=comma text" per branch, lines separated by a single CR.
class TstringKeys {
public:
    std::vector<std::string> items;

    int Count() const { return static_cast<int>(items.size()); }
    void Clear() { items.clear(); }
    void Add(const std::string& item) { items.push_back(item); }

    // Clears the list and loads the pairs of a comma text: a piece without "=" belongs to the
    // value before it (with its comma), so values may hold commas; empty pieces are dropped.
    void SetCommaText(const std::string& text);
    std::string CommaText() const;
    bool HasKey(const std::string& key) const;
    // The value; the default when missing or empty; a result opening with a double quote loses
    // its first and last characters.
    std::string ReadText(const std::string& key, const std::string& defaultText) const;
    // The value as stored, without the quote rule; the default when missing or empty.
    std::string RawValue(const std::string& key, const std::string& defaultText) const;
    double ReadReal(const std::string& key, double defaultValue) const;
    // ReadReal rounded to the nearest whole number, halves to even.
    int ReadInteger(const std::string& key, int defaultValue) const;
    // True only for exactly "yes".
    bool ReadYesNo(const std::string& key, bool defaultFlag) const;
    std::string KeyAt(int index) const;
    std::string ValueAt(int index) const;

private:
    int IndexOfKey(const std::string& key) const;
};

// The items of any string list joined by ",".
std::string CommaTextOf(const std::vector<std::string>& items);

// Named key lists; the list owns its members.
class TstringKeysList {
public:
    std::vector<std::pair<std::string, std::unique_ptr<TstringKeys>>> members;
    void Clear() { members.clear(); }
};

class TstringBranch {
public:
    std::string name;
    TstringKeys keys;

    int ChildCount() const { return static_cast<int>(m_children.size()); }
    TstringBranch* Child(int index) const;
    std::string ChildName(int index) const;
    void ClearChildren() { m_children.clear(); }
    // Appends an empty child; its index.
    int NewChild(const std::string& childName);
    // The first child of that name without regard to case; nil when none.
    TstringBranch* FindChild(const std::string& childName) const;

private:
    std::vector<std::unique_ptr<TstringBranch>> m_children;
};

class TstringTree {
public:
    TstringTree();

    TstringBranch& Root() { return *m_root; }
    void Clear() { m_root->ClearChildren(); }
    TstringBranch* FindBranch(const std::string& path) const;
    TstringBranch* ForceBranch(const std::string& path);
    // Clears the branches (the root keeps its keys) and loads one line per item: the text
    // before the first "=" is the path (prefix + "." in front when a prefix is given), the
    // rest the branch's comma text.
    void LoadLines(const std::string& prefix, const std::vector<std::string>& lines);
    void LoadRootLines(const std::vector<std::string>& lines) { LoadLines("", lines); }
    // As LoadLines, the lines cut from a text at each CR.
    void LoadText(const std::string& prefix, const std::string& text);
    void LoadRootText(const std::string& text) { LoadText("", text); }
    // The text form of the branch's subtree, paths relative to it.
    std::string BranchAsText(const TstringBranch& branch) const;
    std::string AsText() const { return BranchAsText(*m_root); }

private:
    std::unique_ptr<TstringBranch> m_root;
};
