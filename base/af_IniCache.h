// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

// An ini file held in memory: sections in file order, each with its keys and values in order.
// Section and key names are looked up without regard to case. Writes set the changed flag;
// `Flush` saves the file when it changed. With write-through on, every write also goes to the
// file and every read takes the file's value.
class TiniCache {
public:
    // Loads the file's sections and entries (an absent file gives an empty cache).
    explicit TiniCache(const std::string& fileName);

    void ReadText(const std::string& section, const std::string& key, std::string& value,
                  const std::string& defaultValue) const;
    void WriteText(const std::string& section, const std::string& key, const std::string& value);
    // Writes every section ("[name]", "key=value" lines, an empty line) to the named file,
    // replacing it. Returns false when the file cannot be written.
    bool SaveAs(const std::string& fileName);
    bool Flush();

    const std::string& FileName() const { return m_fileName; }
    bool Changed() const { return m_changed; }
    bool WriteThrough() const { return m_writeThrough; }
    void SetWriteThrough(bool on) { m_writeThrough = on; }
    const std::vector<std::string>& SectionNames() const { return m_sectionNames; }

private:
    struct Section {
        std::vector<std::string> keys;
        std::vector<std::string> values;
    };
    int IndexOfSection(const std::string& name) const;
    static int IndexOfKey(const Section& section, const std::string& key);

    std::string m_fileName;
    std::vector<std::string> m_sectionNames;
    std::vector<Section> m_sections;
    std::vector<std::string> m_lines; // scratch list for saving
    bool m_changed = false;
    bool m_writeThrough = false;
};
