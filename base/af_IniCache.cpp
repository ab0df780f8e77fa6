// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/af_IniCache.h"

#include "platform/FileSystem.h"
#include "platform/Profile.h"

#include <strings.h>

namespace {

// Loads an ini file into two parallel lists, section names and section contents, and finds entries
// by a linear search that yields an index or -1. Reads start from memory and, with write-through
// on, end with the file's value. Writes change memory first, set the changed flag and go on to the
// file under write-through. Saving rebuilds the whole text from memory, so the target ends up with
// what the lists hold and nothing else.
bool SameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && ::strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

} // namespace

TiniCache::TiniCache(const std::string& fileName) : m_fileName(fileName) {
    for (const auto& name : platform::GetPrivateProfileSectionNames(fileName)) {
        // Keeps section names unique without regard to case: of [Map] and a later [MAP] the first
        // stays and the second is passed over.
        if (IndexOfSection(name) >= 0)
            continue;
        Section section;
        for (const auto& line : platform::GetPrivateProfileSection(name, fileName)) {
            const size_t equals = line.find('=');
            // The first "=" splits the line, so "a=b=c" gives key "a" and value "b=c". A line
            // without "=" becomes a key with an empty value and is saved as "key=".
            section.keys.push_back(equals == std::string::npos ? line : line.substr(0, equals));
            section.values.push_back(equals == std::string::npos ? std::string() : line.substr(equals + 1));
        }
        // Both lists grow together, because an index found among the names is used on the
        // sections.
        m_sectionNames.push_back(name);
        m_sections.push_back(std::move(section));
    }
}

int TiniCache::IndexOfSection(const std::string& name) const {
    for (size_t i = 0; i < m_sectionNames.size(); ++i) {
        if (SameName(m_sectionNames[i], name))
            return static_cast<int>(i);
    }
    return -1;
}

int TiniCache::IndexOfKey(const Section& section, const std::string& key) {
    for (size_t i = 0; i < section.keys.size(); ++i) {
        if (SameName(section.keys[i], key))
            return static_cast<int>(i);
    }
    return -1;
}

void TiniCache::ReadText(const std::string& section, const std::string& key, std::string& value,
                         const std::string& defaultValue) const {
    // Set before the search, so a missing section and a missing key both leave the default
    // standing.
    value = defaultValue;
    const int s = IndexOfSection(section);
    if (s >= 0) {
        const int k = IndexOfKey(m_sections[static_cast<size_t>(s)], key);
        if (k >= 0)
            value = m_sections[static_cast<size_t>(s)].values[static_cast<size_t>(k)];
    }
    if (m_writeThrough)
        value = platform::GetPrivateProfileString(section, key, defaultValue, m_fileName, 1024);
}

void TiniCache::WriteText(const std::string& section, const std::string& key, const std::string& value) {
    // An entry that would not read back (a line break in it adds keys or sections of its own
    // when the file is saved, an "=" in the key makes a shorter key) is not taken.
    if (!platform::IsOneLine(section) || !platform::IsOneLine(key) || !platform::IsOneLine(value) ||
        key.find('=') != std::string::npos)
        return;
    // Set even when the new value equals the stored one.
    m_changed = true;
    int s = IndexOfSection(section);
    if (s < 0) {
        m_sectionNames.push_back(section);
        m_sections.emplace_back();
        s = static_cast<int>(m_sections.size()) - 1;
    }
    // The reference is taken after a new section is appended, since appending may move the list's
    // elements.
    Section& target = m_sections[static_cast<size_t>(s)];
    const int k = IndexOfKey(target, key);
    if (k >= 0) {
        target.values[static_cast<size_t>(k)] = value;
    } else {
        target.keys.push_back(key);
        target.values.push_back(value);
    }
    if (m_writeThrough)
        platform::WritePrivateProfileString(section, key, value, m_fileName);
}

bool TiniCache::SaveAs(const std::string& fileName) {
    const bool ownFile = fileName == m_fileName;
    // With write-through the own file already holds every write.
    if (m_writeThrough && ownFile)
        return true;
    m_lines.clear();
    for (size_t s = 0; s < m_sections.size(); ++s) {
        m_lines.push_back("[" + m_sectionNames[s] + "]");
        for (size_t k = 0; k < m_sections[s].keys.size(); ++k)
            m_lines.push_back(m_sections[s].keys[k] + "=" + m_sections[s].values[k]);
        m_lines.emplace_back();
    }
    std::string content;
    for (const auto& line : m_lines)
        content += line + "\n";
    m_lines.clear();
    if (!platform::ReplaceFileContent(fileName, content))
        return false;
    // A copy under another name leaves the flag set, as the own file still lacks the changes.
    // After a failed write it also stays set, so a later Flush tries again.
    if (ownFile)
        m_changed = false;
    return true;
}

bool TiniCache::Flush() {
    return !m_changed || SaveAs(m_fileName);
}
