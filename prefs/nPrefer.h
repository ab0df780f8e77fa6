// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

#include <string>
#include <vector>

class QTabBar;
class QVBoxLayout;

// The preferences dialog ("Set up") and its first page, the editor of the typed preferences of
// section [preferences] of the main configuration file. Each entry "Group:name=type,fields" is
// shown on the tab of its group (tabs in order of first appearance, groups matched without
// regard to case) as one control of its type: boolean a check box, integer, double and string
// an edit field, list and config a drop-down list, file an edit field with a button that opens
// the file picker, fonts a list of the screen's fonts. Every change is written at once, in the
// form of its type; integers and doubles that do not parse are not written. A few entries carry
// a sentence on what they allow below their control. User-interface thread only.

// One entry of the section: its group (the key's text before the first ":", "" without one),
// its name (the rest of the key) and its value.
struct TpreferenceEntry {
    std::string group;
    std::string name;
    std::string value;
};

// The entries of the section of the file, in file order.
std::vector<TpreferenceEntry> ReadPreferenceEntries(const std::string& file, const std::string& section);
// The groups of the entries, in order of first appearance, each once (without regard to case).
std::vector<std::string> PreferenceGroups(const std::vector<TpreferenceEntry>& entries);
// The sentence shown under an entry's control; empty for most.
std::string PreferenceExplanation(const std::string& group, const std::string& name);
// The choices of "Default vector layer label option", in list order; the three Ordnance Survey
// grid references only with the national grid (projection code 0).
std::vector<std::string> LabelOptionChoices(int projectionCode);

// The tag of the drop-down list of "Default vector layer label option", which is written back as
// "list," and the position alone.
constexpr int kLabelOptionListTag = 8660;

class TDlgPrefer : public QWidget {
public:
    TDlgPrefer(QWidget* parent, const std::string& configFile, const std::string& section);
    // Reads the section and builds the first tab.
    void Load();
    // Builds the controls of the tab (also on every tab change).
    void ShowTab(int tab);
    QTabBar* Tabs() const { return m_tabs; }
    QWidget* Page() const { return m_page; }

private:
    void AddEntry(const TpreferenceEntry& entry);
    void Write(const TpreferenceEntry& entry, const std::string& value);

    std::string m_file;
    std::string m_section;
    std::vector<TpreferenceEntry> m_entries;
    std::vector<std::string> m_groups;
    QTabBar* m_tabs = nullptr;
    QWidget* m_page = nullptr;
    QVBoxLayout* m_rows = nullptr;
};
