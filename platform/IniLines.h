// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// How the profile functions read one line of an ini file, and the hashes their indexes use:
// shared by the form of a file that is edited and the compact one that is only read, so that the
// two answer alike.
namespace platform::ini {

enum class LineKind : uint8_t { Other, Header, Entry };

// One line of an ini file: where its text lies in the document's store, and where its name (the
// section of a header, the key of an entry) and its value (trimmed, quotes kept) lie within it.
// Offsets rather than strings, so that a large file costs little more than its own bytes.
struct Line {
    uint64_t start = 0;
    uint32_t length = 0;
    uint32_t nameBegin = 0, nameLength = 0;
    uint32_t valueBegin = 0, valueLength = 0;
    LineKind kind = LineKind::Other;
};

// The kind, name and value of a line whose text (without its line end) is raw, found at start.
Line ParseLine(std::string_view raw, uint64_t start);

inline char LowerByte(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

inline bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (LowerByte(a[i]) != LowerByte(b[i]))
            return false;
    }
    return true;
}

// The eight bytes with the ASCII capitals among them made small, all at once.
inline uint64_t LowerEight(uint64_t bytes) {
    constexpr uint64_t kOnes = 0x0101010101010101ull;
    const uint64_t low = bytes & (0x7F * kOnes);
    const uint64_t fromA = low + (0x80 - 'A') * kOnes;     // high bit: at least 'A'
    const uint64_t pastZ = low + (0x80 - 'Z' - 1) * kOnes; // high bit: beyond 'Z'
    const uint64_t capitals = fromA & ~pastZ & ~bytes & (0x80 * kOnes);
    return bytes | (capitals >> 2);
}

inline uint64_t MixHash(uint64_t value) {
    value ^= value >> 31;
    value *= 0x7FB5D329728EA185ull;
    value ^= value >> 27;
    return value;
}

// The last one to seven bytes of a text, as the low bytes of a word (little-endian, zeros above),
// read in fixed-size loads: a copy of a varying length into a word stalls the load after it.
inline uint64_t LastBytes(const char* at, size_t left, size_t textSize) {
    auto load = [](const char* from, auto word) {
        std::memcpy(&word, from, sizeof word);
        return static_cast<uint64_t>(word);
    };
    if (textSize >= 8)
        return load(at + left - 8, uint64_t{}) >> (8 * (8 - left));
    if (left >= 4)
        return load(at, uint32_t{}) | (load(at + left - 4, uint32_t{}) << (8 * (left - 4)));
    if (left >= 2)
        return load(at, uint16_t{}) | (load(at + left - 2, uint16_t{}) << (8 * (left - 2)));
    return static_cast<unsigned char>(*at);
}

// A hash of the text without regard to ASCII case, eight bytes a step, continuing from seed.
inline uint64_t LowerHash(std::string_view text, uint64_t seed = 0x2545F4914F6CDD1Dull) {
    uint64_t hash = seed ^ (text.size() * 0x9E3779B97F4A7C15ull);
    const char* at = text.data();
    size_t left = text.size();
    for (; left >= 8; at += 8, left -= 8) {
        uint64_t bytes;
        std::memcpy(&bytes, at, 8);
        hash = MixHash(hash ^ LowerEight(bytes)) * 0x9E3779B97F4A7C15ull;
    }
    if (left > 0) {
        hash = MixHash(hash ^ LowerEight(LastBytes(at, left, text.size()))) * 0x9E3779B97F4A7C15ull;
    }
    return MixHash(hash);
}

// The hash of a key within a section, from the section's own hash.
inline uint64_t KeyHash(uint64_t sectionHash, std::string_view key) {
    return LowerHash(key, sectionHash ^ 0xC2B2AE3D27D4EB4Full);
}

// Of the headers (each with its name's hash and its place, `hash` and `header`), the first
// occurrence of each name, sorted by hash and place: a later header of a name neither opens nor
// extends a section. Sorted by hash and place, the first of each name in a run of equal hashes is
// the first occurrence. nameOf gives a header's name.
template <typename Header, typename NameOf>
std::vector<Header> FirstOfEachName(std::vector<Header> headers, const NameOf& nameOf) {
    std::sort(headers.begin(), headers.end(), [](const Header& a, const Header& b) {
        return a.hash != b.hash ? a.hash < b.hash : a.header < b.header;
    });
    std::vector<Header> first;
    for (size_t run = 0; run < headers.size();) {
        size_t runEnd = run;
        while (runEnd < headers.size() && headers[runEnd].hash == headers[run].hash)
            ++runEnd;
        const size_t firstOfRun = first.size();
        for (size_t h = run; h < runEnd; ++h) {
            const std::string_view name = nameOf(headers[h]);
            bool seen = false;
            for (size_t k = firstOfRun; k < first.size() && !seen; ++k)
                seen = EqualNoCase(nameOf(first[k]), name);
            if (!seen)
                first.push_back(headers[h]);
        }
        run = runEnd;
    }
    return first;
}

// The reads of an ini file in memory, whichever form holds it.
class Reader {
public:
    virtual ~Reader() = default;
    // The value as stored (trimmed, quotes kept) of the key's first occurrence in the section's
    // first occurrence; it lives as long as the form is not changed.
    virtual std::optional<std::string_view> Value(std::string_view section, std::string_view key) const = 0;
    virtual bool HasSection(std::string_view section) const = 0;
    // "key=value" for each entry of the section (a line without "=" as it stands, trimmed).
    virtual std::vector<std::string> SectionLines(std::string_view section) const = 0;
    // The names of every header, in file order.
    virtual std::vector<std::string> SectionNames() const = 0;
};

} // namespace platform::ini
