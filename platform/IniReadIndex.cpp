// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/IniReadIndex.h"

#include "platform/IniLines.h"
#include "platform/PlainText.h"

#include <algorithm>
#include <cstring>

namespace platform::ini {
namespace {

// The kind of the line (without its end) as `ParseLine` gives it, without parsing it whole: by its
// first character after blanks and tabs.
LineKind KindOf(std::string_view line) {
    size_t at = 0;
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t'))
        ++at;
    if (at == line.size() || line[at] == ';')
        return LineKind::Other;
    return line[at] == '[' ? LineKind::Header : LineKind::Entry;
}

// Sections of up to so many keys are parsed once for their index, their keys' hashes held
// meanwhile; larger ones twice, so that no file needs more than its index at once.
constexpr uint32_t kKeysHeldWhileIndexing = 65536;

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
    // Every header, where its section ends (at the next header, whichever section it opens) and
    // how many keys it holds.
    std::vector<Section> headers;
    for (uint32_t start = 0, next = 0; start < size; start = next) {
        const std::string_view raw = LineAt(start, next);
        const LineKind kind = KindOf(raw);
        if (kind == LineKind::Entry && !headers.empty())
            ++headers.back().keys;
        if (kind != LineKind::Header)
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
    // Sorted by hash, the sections fall into slots by the hash's top bits in order: slot s holds
    // m_sections[m_sectionSlots[s] .. m_sectionSlots[s + 1]).
    uint32_t slotBits = 1;
    while ((size_t{1} << slotBits) < m_sections.size())
        ++slotBits;
    m_sectionShift = 64 - slotBits;
    m_sectionSlots.resize((size_t{1} << slotBits) + 1);
    for (size_t slot = 0, i = 0; slot < m_sectionSlots.size(); ++slot) {
        while (i < m_sections.size() && (m_sections[i].hash >> m_sectionShift) < slot)
            ++i;
        m_sectionSlots[slot] = static_cast<uint32_t>(i);
    }

    // Each section's keys lie together, in buckets of their own by the hash of the key (about two
    // keys a bucket): the index is made one section at a time, its text and its part of the
    // index at hand, counted first and then placed, at its final size.
    size_t keys = 0, buckets = 0;
    for (const Section& section : m_sections) {
        keys += section.keys;
        buckets += BucketCount(section.keys) + 1;
    }
    m_keyLines.resize(keys);
    m_keyTags.resize(keys);
    m_bucketStarts.reserve(buckets);
    uint32_t placed = 0;
    struct HeldKey {
        uint64_t hash;
        uint32_t start;
    };
    std::vector<HeldKey> held;
    for (Section& section : m_sections) {
        const uint32_t count = BucketCount(section.keys);
        section.buckets = static_cast<uint32_t>(m_bucketStarts.size());
        section.bucketMask = count - 1;
        m_bucketStarts.resize(m_bucketStarts.size() + count + 1, 0);
        uint32_t* starts = m_bucketStarts.data() + section.buckets;
        const bool holding = section.keys <= kKeysHeldWhileIndexing;
        held.clear();
        ForEachEntry(section, [&](std::string_view raw, const Line& line) {
            const uint64_t hash = LowerHash(raw.substr(line.nameBegin, line.nameLength));
            ++starts[hash & section.bucketMask];
            if (holding)
                held.push_back({hash, static_cast<uint32_t>(line.start)});
        });
        uint32_t total = placed;
        for (uint32_t b = 0; b <= count; ++b) {
            const uint32_t inBucket = starts[b];
            starts[b] = total;
            total += inBucket;
        }
        auto place = [&](uint64_t hash, uint32_t start) {
            const uint32_t at = starts[hash & section.bucketMask]++;
            m_keyLines[at] = start;
            m_keyTags[at] = TagOf(hash);
        };
        if (holding) {
            for (const HeldKey& key : held)
                place(key.hash, key.start);
        } else {
            ForEachEntry(section, [&](std::string_view raw, const Line& line) {
                place(LowerHash(raw.substr(line.nameBegin, line.nameLength)),
                      static_cast<uint32_t>(line.start));
            });
        }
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
    const size_t slot = static_cast<size_t>(hash >> m_sectionShift);
    auto it = m_sections.begin() + m_sectionSlots[slot];
    const auto end = m_sections.begin() + m_sectionSlots[slot + 1];
    for (; it != end && it->hash < hash; ++it) {
    }
    for (; it != end && it->hash == hash; ++it) {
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
