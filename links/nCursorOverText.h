// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>

// The texts the cursor-over panel shows for a layer's objects, from the layer's hit records
// ("layer" + N + ".dat" in the temporary folder, 65-byte records written by the project drawing:
// the id, then the text, each a short text field). The records are indexed by id once per
// version of the file, so a pointer move never reads the file; the first record of an id counts.
class TCursorOverTexts {
public:
    // The text of the id; empty when no record has it or the file is missing. The file is read
    // again when it was replaced or changed since the last look-up.
    std::string TextOf(const std::string& path, const std::string& id);
    // Indexes the records of the bytes (a part record at the end is left out).
    void Index(std::string_view bytes);
    size_t Count() const { return m_texts.size(); }
    // How often a file was read (a look-up that found the index current reads nothing).
    int Reads() const { return m_reads; }

private:
    std::string m_path;
    std::filesystem::file_time_type m_modified{};
    uintmax_t m_size = 0;
    bool m_loaded = false;
    int m_reads = 0;
    std::unordered_map<std::string, std::string> m_texts;
};
