// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/IniLines.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The compact form of an ini file that is only read: its text in one buffer and, per key, five
// bytes of index (where its line starts, and a byte of its hash) in buckets of its section by the
// hash of the key. Nothing is kept per line: a key's line is parsed again when it is asked for.
// It answers every read as the editable form of the profile functions does (first occurrence of
// a section and of a key in it, names without regard to case), through the same line parsing.
namespace platform::ini {

class ReadIndex final : public Reader {
public:
    // Whether a text of so many bytes fits the index's 32-bit offsets.
    static bool Fits(size_t bytes);

    // The text, UTF-8 already.
    explicit ReadIndex(std::string text);

    std::optional<std::string_view> Value(std::string_view section, std::string_view key) const override;
    bool HasSection(std::string_view section) const override;
    std::vector<std::string> SectionLines(std::string_view section) const override;
    std::vector<std::string> SectionNames() const override;

private:
    // The first occurrence of a section: its header line's start, one past its last line (where
    // the next header starts), and its name.
    struct Section {
        uint64_t hash = 0;
        uint32_t header = 0;
        uint32_t end = 0;
        uint32_t nameBegin = 0;
        uint32_t nameLength = 0;
        uint32_t keys = 0;
        // Its buckets: bucketMask + 2 starts from m_bucketStarts[buckets] on.
        uint32_t buckets = 0;
        uint32_t bucketMask = 0;
    };

    const Section* Find(std::string_view section, uint64_t hash) const;
    // The line that starts at the offset, without its line end; next gets the next line's start.
    std::string_view LineAt(uint32_t start, uint32_t& next) const;
    template <typename Visit> void ForEachEntry(const Section& section, Visit visit) const;
    // A power of two, about half the keys.
    static uint32_t BucketCount(uint32_t keys);
    static uint8_t TagOf(uint64_t keyHash) { return static_cast<uint8_t>(keyHash >> 56); }

    std::string m_text;
    std::vector<Section> m_sections; // sorted by hash, then place
    std::vector<uint32_t> m_sectionSlots;
    uint32_t m_sectionShift = 63;
    std::vector<uint32_t> m_headers; // every header's start, in file order
    // The keys of bucket b are m_keyLines[m_bucketStarts[b] .. m_bucketStarts[b + 1]), in file
    // order; their tags beside them.
    std::vector<uint32_t> m_bucketStarts;
    std::vector<uint32_t> m_keyLines;
    std::vector<uint8_t> m_keyTags;
};

} // namespace platform::ini
