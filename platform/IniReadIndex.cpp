// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/IniReadIndex.h"

#include "platform/IniLines.h"
#include "platform/PlainText.h"

#include <algorithm>
#include <cstring>

namespace platform::ini {
namespace {

// Whether the line (without its end) is a header, without parsing it whole: its first character
// after blanks and tabs is "[".
bool IsHeader(std::string_view line) {
    size_t at = 0;
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t'))
        ++at;
    return at < line.size() && line[at] == '[';
}

} // namespace

bool ReadIndex::Fits(size_t bytes) {
    return bytes < UINT32_MAX;
}

std::string_view ReadIndex::LineAt(uint32_t start, uint32_t& next) const {
    const char* begin = m_text.data() + start;
    const size_t left = m_text.size() - start;
    const void* found = std::memchr(begin, '\n', left);
    size_t length = found == nullptr ? left : static_cast<size_t>(static_cast<const char*>(found) - begin);
    next = static_cast<uint32_t>(start + length + (found == nullptr ? 0 : 1));
    // One CR before the line feed (or at the very end) belongs to the line end.
    if (length > 0 && begin[length - 1] == '\r')
        --length;
    return std::string_view(begin, length);
}

template <typename Visit> void ReadIndex::ForEachEntry(const Section& section, Visit visit) const {
    uint32_t next = 0;
    LineAt(section.header, next);
    while (next < section.end) {
        const uint32_t start = next;
        const std::string_view raw = LineAt(start, next);
        const Line line = ParseLine(raw, start);
        if (line.kind == LineKind::Entry)
            visit(raw, line);
    }
}

ReadIndex::ReadIndex(std::string text) : m_text(std::move(text)) {
    const auto size = static_cast<uint32_t>(m_text.size());
    // Every header, and where its section ends: at the next header, whichever section it opens.
    std::vector<Section> headers;
    for (uint32_t start = 0, next = 0; start < size; start = next) {
        const std::string_view raw = LineAt(start, next);
        if (!IsHeader(raw))
            continue;
        const Line line = ParseLine(raw, start);
        if (!headers.empty())
            headers.back().end = start;
        headers.push_back({LowerHash(raw.substr(line.nameBegin, line.nameLength)), start, size,
                           start + line.nameBegin, line.nameLength});
        m_headers.push_back(start);
    }
    m_sections = FirstOfEachName(std::move(headers), [this](const Section& header) {
        return std::string_view(m_text.data() + header.nameBegin, header.nameLength);
    });

    // Each section's keys lie together, in buckets of their own by the hash of the key (about two
    // keys a bucket): the index is made one section at a time, its text and its part of the
    // index at hand, counted first and then placed, at its final size.
    std::vector<uint32_t> keysOf(m_sections.size(), 0);
    size_t keys = 0, buckets = 0;
    for (size_t s = 0; s < m_sections.size(); ++s) {
        ForEachEntry(m_sections[s], [&](std::string_view, const Line&) { ++keysOf[s]; });
        keys += keysOf[s];
        buckets += BucketCount(keysOf[s]) + 1;
    }
    m_keyLines.resize(keys);
    m_keyTags.resize(keys);
    m_bucketStarts.reserve(buckets);
    uint32_t placed = 0;
    for (size_t s = 0; s < m_sections.size(); ++s) {
        Section& section = m_sections[s];
        const uint32_t count = BucketCount(keysOf[s]);
        section.buckets = static_cast<uint32_t>(m_bucketStarts.size());
        section.bucketMask = count - 1;
        m_bucketStarts.resize(m_bucketStarts.size() + count + 1, 0);
        uint32_t* starts = m_bucketStarts.data() + section.buckets;
        ForEachEntry(section, [&](std::string_view raw, const Line& line) {
            ++starts[LowerHash(raw.substr(line.nameBegin, line.nameLength)) & section.bucketMask];
        });
        uint32_t total = placed;
        for (uint32_t b = 0; b <= count; ++b) {
            const uint32_t inBucket = starts[b];
            starts[b] = total;
            total += inBucket;
        }
        ForEachEntry(section, [&](std::string_view raw, const Line& line) {
            const uint64_t hash = LowerHash(raw.substr(line.nameBegin, line.nameLength));
            const uint32_t at = starts[hash & section.bucketMask]++;
            m_keyLines[at] = static_cast<uint32_t>(line.start);
            m_keyTags[at] = TagOf(hash);
        });
        // Each start moved on to the next bucket's: moved back by one bucket.
        for (uint32_t b = count; b > 0; --b)
            starts[b] = starts[b - 1];
        starts[0] = placed;
        placed = total;
    }
}

uint32_t ReadIndex::BucketCount(uint32_t keys) {
    uint32_t count = 1;
    while (count < keys / 2)
        count *= 2;
    return count;
}

const ReadIndex::Section* ReadIndex::Find(std::string_view section, uint64_t hash) const {
    auto it = std::lower_bound(m_sections.begin(), m_sections.end(), hash,
                               [](const Section& entry, uint64_t value) { return entry.hash < value; });
    for (; it != m_sections.end() && it->hash == hash; ++it) {
        if (EqualNoCase(std::string_view(m_text.data() + it->nameBegin, it->nameLength), section))
            return &*it;
    }
    return nullptr;
}

std::optional<std::string_view> ReadIndex::Value(std::string_view section, std::string_view key) const {
    const Section* found = Find(section, LowerHash(section));
    if (found == nullptr)
        return std::nullopt;
    const uint64_t hash = LowerHash(key);
    const uint32_t* starts = m_bucketStarts.data() + found->buckets + (hash & found->bucketMask);
    const uint8_t tag = TagOf(hash);
    for (uint32_t i = starts[0]; i < starts[1]; ++i) {
        if (m_keyTags[i] != tag)
            continue;
        const uint32_t start = m_keyLines[i];
        uint32_t next = 0;
        const std::string_view raw = LineAt(start, next);
        const Line line = ParseLine(raw, start);
        if (EqualNoCase(raw.substr(line.nameBegin, line.nameLength), key))
            return raw.substr(line.valueBegin, line.valueLength);
    }
    return std::nullopt;
}

bool ReadIndex::HasSection(std::string_view section) const {
    return Find(section, LowerHash(section)) != nullptr;
}

std::vector<std::string> ReadIndex::SectionLines(std::string_view section) const {
    std::vector<std::string> out;
    const Section* found = Find(section, LowerHash(section));
    if (found == nullptr)
        return out;
    ForEachEntry(*found, [&](std::string_view raw, const Line& line) {
        const std::string text = Trim(raw, kBlankAndTab);
        if (text.find('=') == std::string::npos)
            out.push_back(text);
        else
            out.push_back(std::string(raw.substr(line.nameBegin, line.nameLength)) + "=" +
                          std::string(raw.substr(line.valueBegin, line.valueLength)));
    });
    return out;
}

std::vector<std::string> ReadIndex::SectionNames() const {
    std::vector<std::string> names;
    names.reserve(m_headers.size());
    for (const uint32_t start : m_headers) {
        uint32_t next = 0;
        const std::string_view raw = LineAt(start, next);
        const Line line = ParseLine(raw, start);
        names.emplace_back(raw.substr(line.nameBegin, line.nameLength));
    }
    return names;
}

} // namespace platform::ini
