// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/FontLayoutRules.h"

#include <algorithm>
#include <unordered_set>

namespace platform {

namespace {

// Collects the glyphs at which a font's substitution and positioning rules may start, together
// with its mark glyphs, and answers whether a given glyph is among them. `FontLayoutRules::Read`
// drives one `FontLayoutReader` over the three tables; the reader goes from scripts and features
// to lookups, subtables and coverages and appends glyph ranges to one shared list. Bytes are read
// through `TableBytes`, whose failure flag stays set, so a read beyond a table ends in no result
// at all. `Rules` then sorts and joins the list, which `MayActOn` needs for its binary search.
constexpr uint32_t Tag(const char (&name)[5]) {
    return uint32_t(uint8_t(name[0])) << 24 | uint32_t(uint8_t(name[1])) << 16 |
           uint32_t(uint8_t(name[2])) << 8 | uint32_t(uint8_t(name[3]));
}

// The features the layout engine turns on by itself for a left-to-right horizontal line (its
// own markers among them); kerning is turned off by the toolkit's fonts here. Fractions are left
// out: their rules only apply around a fraction slash, which is no plain character.
constexpr uint32_t kDefaultFeatures[] = {
    Tag("rvrn"), Tag("ltra"), Tag("ltrm"), Tag("rand"), Tag("trak"), Tag("Harf"), Tag("HARF"), Tag("Buzz"),
    Tag("BUZZ"), Tag("abvm"), Tag("blwm"), Tag("ccmp"), Tag("locl"), Tag("mark"), Tag("mkmk"), Tag("rlig"),
    Tag("calt"), Tag("clig"), Tag("curs"), Tag("dist"), Tag("liga"), Tag("rclt"),
};

// Compares packed tags: "liga" is 0x6C696761, the same number that a big-endian `TableBytes::U32`
// read of those four letters gives.
bool IsDefaultFeature(uint32_t tag) {
    return std::find(std::begin(kDefaultFeatures), std::end(kDefaultFeatures), tag) !=
           std::end(kDefaultFeatures);
}

// Index a language record holds when it has no required feature.
constexpr uint16_t kNoRequiredFeature = 0xFFFF;
constexpr uint16_t kMarkClass = 3;

// Big-endian reads within one table; a read past its end fails the table.
class TableBytes {
public:
    // Holds a view only, so the table's bytes must outlive this object.
    explicit TableBytes(std::string_view bytes) : m_bytes(bytes) {}
    size_t Size() const { return m_bytes.size(); }
    bool Good() const { return m_good; }
    void Fail() { m_good = false; }
    // A failed read gives 0 and leaves the flag down for good, so callers may read several fields
    // and test `Good` once, before they rely on a value.
    uint16_t U16(size_t at) {
        // Subtracting from the size, after checking the offset against it, keeps a huge offset
        // from wrapping around.
        if (at > m_bytes.size() || m_bytes.size() - at < 2) {
            m_good = false;
            return 0;
        }
        return static_cast<uint16_t>(uint8_t(m_bytes[at]) << 8 | uint8_t(m_bytes[at + 1]));
    }
    uint32_t U32(size_t at) { return uint32_t(U16(at)) << 16 | U16(at + 2); }
    // Whether count entries of the size fit from the offset on.
    bool Fits(size_t at, size_t count, size_t entrySize) {
        // Dividing the room avoids overflow in count times size, and entrySize must not be 0. In a
        // table of 10 bytes, three entries of 2 bytes fit from offset 4 on (6 / 2 = 3), four do
        // not.
        if (at > m_bytes.size() || (m_bytes.size() - at) / entrySize < count) {
            m_good = false;
            return false;
        }
        return true;
    }

private:
    std::string_view m_bytes;
    bool m_good = true;
};

} // namespace

// Reads the tables of one font into the glyph ranges of its rules.
class FontLayoutReader {
public:
    bool ReadLayout(std::string_view bytes, bool positioning);
    bool ReadMarks(std::string_view bytes);
    FontLayoutRules Rules();

private:
    bool ReadCoverage(TableBytes& table, size_t at);
    bool ReadSubtable(TableBytes& table, size_t at, uint16_t type, bool positioning, bool inExtension);
    void Add(uint32_t first, uint32_t last) { m_ranges.emplace_back(first, last); }

    // Gathered across all tables, unsorted and with overlaps, until `Rules` joins them.
    std::vector<std::pair<uint32_t, uint32_t>> m_ranges;
    // Offsets already read in the table being read: tables share their coverages and
    // subtables, which are then read once.
    std::unordered_set<size_t> m_coverages;
    std::unordered_set<size_t> m_subtables;
};

bool FontLayoutReader::ReadCoverage(TableBytes& table, size_t at) {
    // A coverage seen before has its ranges in the list already; had it been bad, the whole
    // reading would have ended there.
    if (!m_coverages.insert(at).second)
        return true;
    const uint16_t format = table.U16(at);
    const uint16_t count = table.U16(at + 2);
    if (!table.Good())
        return false;
    // Format 1 lists single glyphs, format 2 lists records of first glyph, last glyph and an index
    // that is not needed here.
    if (format == 1) {
        if (!table.Fits(at + 4, count, 2))
            return false;
        for (size_t i = 0; i < count; ++i) {
            const uint16_t glyph = table.U16(at + 4 + 2 * i);
            Add(glyph, glyph);
        }
        return true;
    }
    if (format == 2) {
        if (!table.Fits(at + 4, count, 6))
            return false;
        for (size_t i = 0; i < count; ++i) {
            const uint16_t first = table.U16(at + 4 + 6 * i);
            const uint16_t last = table.U16(at + 6 + 6 * i);
            // A reversed range covers nothing and must not reach `Rules`, which relies on first <=
            // last.
            if (first <= last)
                Add(first, last);
        }
        return true;
    }
    return false;
}

bool FontLayoutReader::ReadSubtable(TableBytes& table, size_t at, uint16_t type, bool positioning,
                                    bool inExtension) {
    // Marked as read before its contents are looked at; a failure is passed up and ends the
    // reading, so a repeated offset can count as good.
    if (!m_subtables.insert(at).second)
        return true;
    const uint16_t format = table.U16(at);
    if (!table.Good())
        return false;
    // A null coverage covers nothing.
    const auto coverage = [&](size_t offsetAt) {
        const uint16_t offset = table.U16(offsetAt);
        return table.Good() && (offset == 0 || ReadCoverage(table, at + offset));
    };
    // The same kinds of rule have different type numbers in the two tables, so the numbers are
    // picked by table before the type is compared.
    const uint16_t context = positioning ? 7 : 5;
    const uint16_t chained = positioning ? 8 : 6;
    const uint16_t extension = positioning ? 9 : 7;
    if (type == extension) {
        const uint16_t realType = table.U16(at + 2);
        const uint32_t offset = table.U32(at + 4);
        // An extension holds the real type and a 32-bit offset from its own start. One extension
        // may not lead to another, which bounds the recursion to one step. The first read at this
        // offset succeeded, so the size minus the offset cannot wrap.
        if (!table.Good() || format != 1 || inExtension || realType == extension || offset == 0 ||
            offset > table.Size() - at)
            return false;
        return ReadSubtable(table, at + offset, realType, positioning, true);
    }
    if (type == context || type == chained) {
        if (format == 1 || format == 2)
            return coverage(at + 2);
        if (format != 3)
            return false;
        // The rule starts at its first input glyph.
        size_t inputAt = at + 2;
        // For a chained rule at 100 with two backtrack coverages, the count is at 102, the
        // coverages at 104 and 106, the input count at 108 and the first input coverage at 110. A
        // plain context rule has its input count at 102, then the number of its actions, and its
        // first coverage at 106.
        if (type == chained) {
            const uint16_t backtrack = table.U16(at + 2);
            inputAt = at + 4 + 2 * size_t(backtrack);
        }
        const uint16_t inputs = table.U16(inputAt);
        if (!table.Good())
            return false;
        return inputs == 0 || coverage(inputAt + (type == context ? 4 : 2));
    }
    // Every other rule starts at a glyph of the coverage that follows its format.
    bool known = false;
    // A type or format outside these lists fails the table, since its glyphs would otherwise go
    // missing unnoticed.
    if (positioning) {
        known = ((type == 1 || type == 2) && (format == 1 || format == 2)) ||
                ((type >= 3 && type <= 6) && format == 1);
    } else {
        known = (type == 1 && (format == 1 || format == 2)) || ((type >= 2 && type <= 4) && format == 1) ||
                (type == 8 && format == 1);
    }
    return known && coverage(at + 2);
}

bool FontLayoutReader::ReadLayout(std::string_view bytes, bool positioning) {
    if (bytes.empty())
        return true;
    TableBytes table(bytes);
    // The offsets count from the start of one table; kept over to the next, they would make
    // unrelated parts there look already read.
    m_coverages.clear();
    m_subtables.clear();
    const uint16_t major = table.U16(0);
    const uint16_t minor = table.U16(2);
    const size_t scripts = table.U16(4);
    const size_t features = table.U16(6);
    const size_t lookups = table.U16(8);
    if (!table.Good() || major != 1 || minor > 1)
        return false;
    // Rules that change with the font's variations are not followed here.
    if (minor == 1 && (table.U32(10) != 0 || !table.Good()))
        return false;

    // The required features of every language.
    std::unordered_set<uint16_t> required;
    // A failed read inserts a meaningless 0 here, which does no harm because the caller tests
    // `Good` before the features are used.
    const auto readLanguage = [&](size_t at) {
        const uint16_t feature = table.U16(at + 2);
        if (feature != kNoRequiredFeature)
            required.insert(feature);
    };
    if (scripts != 0) {
        const uint16_t scriptCount = table.U16(scripts);
        if (!table.Fits(scripts + 2, scriptCount, 6))
            return false;
        for (size_t s = 0; s < scriptCount; ++s) {
            // Each record is a four-byte tag and a two-byte offset. Script offsets count from the
            // script list, language offsets from their script.
            const size_t script = scripts + table.U16(scripts + 2 + 6 * s + 4);
            const uint16_t defaultLanguage = table.U16(script);
            if (defaultLanguage != 0)
                readLanguage(script + defaultLanguage);
            const uint16_t languages = table.U16(script + 2);
            if (!table.Fits(script + 4, languages, 6))
                return false;
            for (size_t l = 0; l < languages; ++l)
                readLanguage(script + table.U16(script + 4 + 6 * l + 4));
            if (!table.Good())
                return false;
        }
    }

    // The rules of the features that can be on.
    std::vector<uint16_t> selected;
    if (features != 0) {
        const uint16_t featureCount = table.U16(features);
        if (!table.Fits(features + 2, featureCount, 6))
            return false;
        for (size_t f = 0; f < featureCount; ++f) {
            const size_t record = features + 2 + 6 * f;
            // Required features are named by their index in this list, so a feature counts through
            // its tag or its index.
            if (!IsDefaultFeature(table.U32(record)) && required.count(static_cast<uint16_t>(f)) == 0)
                continue;
            const size_t feature = features + table.U16(record + 4);
            const uint16_t count = table.U16(feature + 2);
            if (!table.Fits(feature + 4, count, 2))
                return false;
            for (size_t i = 0; i < count; ++i)
                selected.push_back(table.U16(feature + 4 + 2 * i));
        }
    }
    // Features often share lookups; each index is kept once.
    std::sort(selected.begin(), selected.end());
    selected.erase(std::unique(selected.begin(), selected.end()), selected.end());
    if (selected.empty())
        return table.Good();
    if (lookups == 0)
        return table.Good();
    const uint16_t lookupCount = table.U16(lookups);
    if (!table.Fits(lookups + 2, lookupCount, 2))
        return false;
    for (const uint16_t index : selected) {
        // A feature naming a rule that is not there names nothing.
        if (index >= lookupCount)
            continue;
        // The type comes first and the subtable count at 4; the flags between them are passed
        // over, so glyphs a lookup would ignore still count.
        const size_t lookup = lookups + table.U16(lookups + 2 + 2 * size_t(index));
        const uint16_t type = table.U16(lookup);
        const uint16_t subtables = table.U16(lookup + 4);
        if (!table.Fits(lookup + 6, subtables, 2))
            return false;
        for (size_t i = 0; i < subtables; ++i) {
            const uint16_t offset = table.U16(lookup + 6 + 2 * i);
            if (offset != 0 && !ReadSubtable(table, lookup + offset, type, positioning, false))
                return false;
        }
    }
    return table.Good();
}

// Adds the glyphs of class 3 from the glyph class definition. Without such a definition there is
// nothing to add, which is no failure.
bool FontLayoutReader::ReadMarks(std::string_view bytes) {
    if (bytes.empty())
        return true;
    TableBytes table(bytes);
    const uint16_t major = table.U16(0);
    const size_t classes = table.U16(4);
    if (!table.Good() || major != 1)
        return false;
    if (classes == 0)
        return true;
    const uint16_t format = table.U16(classes);
    if (format == 1) {
        const uint16_t start = table.U16(classes + 2);
        const uint16_t count = table.U16(classes + 4);
        if (!table.Fits(classes + 6, count, 2))
            return false;
        // Classes are listed for consecutive glyphs: with start 50 and classes 1, 3, 3, glyphs 51
        // and 52 are added.
        for (size_t i = 0; i < count; ++i) {
            if (table.U16(classes + 6 + 2 * i) == kMarkClass)
                Add(start + uint32_t(i), start + uint32_t(i));
        }
        return table.Good();
    }
    if (format == 2) {
        const uint16_t count = table.U16(classes + 2);
        if (!table.Fits(classes + 4, count, 6))
            return false;
        for (size_t i = 0; i < count; ++i) {
            const size_t record = classes + 4 + 6 * i;
            const uint16_t first = table.U16(record);
            const uint16_t last = table.U16(record + 2);
            if (table.U16(record + 4) == kMarkClass && first <= last)
                Add(first, last);
        }
        return table.Good();
    }
    return false;
}

// Sorting by first glyph lets one pass join overlapping and adjacent ranges: (3,5), (6,8), (7,7)
// become (3,8). The larger end is kept because a later range may lie inside an earlier one.
FontLayoutRules FontLayoutReader::Rules() {
    std::sort(m_ranges.begin(), m_ranges.end());
    FontLayoutRules rules;
    for (const auto& range : m_ranges) {
        if (!rules.m_ranges.empty() && range.first <= rules.m_ranges.back().second + 1)
            rules.m_ranges.back().second = std::max(rules.m_ranges.back().second, range.second);
        else
            rules.m_ranges.push_back(range);
    }
    return rules;
}

std::optional<FontLayoutRules> FontLayoutRules::Read(std::string_view gsub, std::string_view gpos,
                                                     std::string_view gdef) {
    FontLayoutReader reader;
    // The first table that fails ends the reading, and ranges gathered until then are dropped with
    // the reader.
    if (!reader.ReadLayout(gsub, false) || !reader.ReadLayout(gpos, true) || !reader.ReadMarks(gdef))
        return std::nullopt;
    return reader.Rules();
}

// Finds the first range starting after the glyph; only the one before it can hold the glyph. With
// (3,5) and (9,9), glyph 4 lies in (3,5), 7 is past its end, and 2 has no range before it.
bool FontLayoutRules::MayActOn(uint32_t glyph) const {
    const auto after =
        std::upper_bound(m_ranges.begin(), m_ranges.end(), glyph,
                         [](uint32_t value, const auto& range) { return value < range.first; });
    return after != m_ranges.begin() && glyph <= std::prev(after)->second;
}

} // namespace platform
