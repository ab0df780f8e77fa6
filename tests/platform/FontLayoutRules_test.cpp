// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/FontLayoutRules.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

using platform::FontLayoutRules;

namespace {

// A font table written big-endian, its parts placed one after another and pointed at by offsets
// filled in once they are placed.
class Table {
public:
    size_t Size() const { return m_bytes.size(); }
    size_t U16(uint32_t value) {
        m_bytes.push_back(static_cast<char>(value >> 8));
        m_bytes.push_back(static_cast<char>(value));
        return m_bytes.size() - 2;
    }
    size_t U32(uint32_t value) {
        const size_t at = U16(value >> 16);
        U16(value & 0xFFFF);
        return at;
    }
    size_t Tag(const char (&tag)[5]) {
        m_bytes.append(tag, 4);
        return m_bytes.size() - 4;
    }
    // Points the 16-bit offset at `field` to where the table ends now, counted from `base`.
    void Point16(size_t field, size_t base) { Put16(field, static_cast<uint32_t>(m_bytes.size() - base)); }
    void Point32(size_t field, size_t base) {
        const uint32_t offset = static_cast<uint32_t>(m_bytes.size() - base);
        Put16(field, offset >> 16);
        Put16(field + 2, offset & 0xFFFF);
    }
    void Put16(size_t at, uint32_t value) {
        m_bytes[at] = static_cast<char>(value >> 8);
        m_bytes[at + 1] = static_cast<char>(value);
    }
    const std::string& Bytes() const { return m_bytes; }
    std::string& Bytes() { return m_bytes; }

private:
    std::string m_bytes;
};

// Coverage of the glyphs, one by one (format 1), or of the first to the last (format 2).
void Coverage(Table& t, const std::vector<uint16_t>& glyphs) {
    t.U16(1);
    t.U16(static_cast<uint32_t>(glyphs.size()));
    for (const uint16_t glyph : glyphs)
        t.U16(glyph);
}
void CoverageRange(Table& t, uint16_t first, uint16_t last) {
    t.U16(2);
    t.U16(1);
    t.U16(first);
    t.U16(last);
    t.U16(0);
}

// A subtable of a lookup, written at the table's end; it answers where its first field is.
using Subtable = std::function<void(Table&)>;

// A subtable of the format whose first coverage follows the format.
Subtable Covering(uint16_t format, std::vector<uint16_t> glyphs) {
    return [format, glyphs](Table& t) {
        const size_t start = t.U16(format);
        const size_t coverage = t.U16(0);
        t.U16(0); // a count of nothing more
        t.Point16(coverage, start);
        Coverage(t, glyphs);
    };
}

struct Lookup {
    uint16_t type;
    std::vector<Subtable> subtables;
};

struct Feature {
    const char* tag;
    std::vector<uint16_t> lookups;
};

// A layout table ("GSUB" or "GPOS") of one script with its default language, the features and
// the lookups; `required` is the language's required feature (0xFFFF for none).
std::string Layout(const std::vector<Feature>& features, const std::vector<Lookup>& lookups,
                   uint16_t required = 0xFFFF, uint16_t minor = 0) {
    Table t;
    t.U16(1);
    t.U16(minor);
    const size_t scriptList = t.U16(0);
    const size_t featureList = t.U16(0);
    const size_t lookupList = t.U16(0);
    if (minor == 1)
        t.U32(0);
    t.Point16(scriptList, 0);
    const size_t scripts = t.Size();
    t.U16(1);
    t.Tag("latn");
    const size_t script = t.U16(0);
    t.Point16(script, scripts);
    const size_t scriptStart = t.Size();
    const size_t language = t.U16(0);
    t.U16(0);
    t.Point16(language, scriptStart);
    t.U16(0);
    t.U16(required);
    t.U16(static_cast<uint32_t>(features.size()));
    for (size_t i = 0; i < features.size(); ++i)
        t.U16(static_cast<uint32_t>(i));
    t.Point16(featureList, 0);
    const size_t featuresStart = t.Size();
    t.U16(static_cast<uint32_t>(features.size()));
    std::vector<size_t> featureOffsets;
    for (const Feature& feature : features) {
        char tag[5] = {};
        std::copy(feature.tag, feature.tag + 4, tag);
        t.Bytes().append(tag, 4);
        featureOffsets.push_back(t.U16(0));
    }
    for (size_t i = 0; i < features.size(); ++i) {
        t.Point16(featureOffsets[i], featuresStart);
        t.U16(0);
        t.U16(static_cast<uint32_t>(features[i].lookups.size()));
        for (const uint16_t lookup : features[i].lookups)
            t.U16(lookup);
    }
    t.Point16(lookupList, 0);
    const size_t lookupsStart = t.Size();
    t.U16(static_cast<uint32_t>(lookups.size()));
    std::vector<size_t> lookupOffsets;
    for (size_t i = 0; i < lookups.size(); ++i)
        lookupOffsets.push_back(t.U16(0));
    for (size_t i = 0; i < lookups.size(); ++i) {
        t.Point16(lookupOffsets[i], lookupsStart);
        const size_t lookupStart = t.Size();
        t.U16(lookups[i].type);
        t.U16(0);
        t.U16(static_cast<uint32_t>(lookups[i].subtables.size()));
        std::vector<size_t> subtableOffsets;
        for (size_t k = 0; k < lookups[i].subtables.size(); ++k)
            subtableOffsets.push_back(t.U16(0));
        for (size_t k = 0; k < lookups[i].subtables.size(); ++k) {
            t.Point16(subtableOffsets[k], lookupStart);
            lookups[i].subtables[k](t);
        }
    }
    return t.Bytes();
}

// A glyph definition table classing the glyphs from the first to the last.
std::string Classes(uint16_t first, uint16_t last, uint16_t glyphClass) {
    Table t;
    t.U16(1);
    t.U16(0);
    const size_t classes = t.U16(0);
    t.U16(0);
    t.U16(0);
    t.U16(0);
    t.Point16(classes, 0);
    t.U16(2);
    t.U16(1);
    t.U16(first);
    t.U16(last);
    t.U16(glyphClass);
    return t.Bytes();
}

std::vector<uint32_t> ActedOn(const FontLayoutRules& rules, uint32_t to) {
    std::vector<uint32_t> glyphs;
    for (uint32_t glyph = 0; glyph <= to; ++glyph) {
        if (rules.MayActOn(glyph))
            glyphs.push_back(glyph);
    }
    return glyphs;
}

} // namespace

// The rules of features the layout engine turns on by itself, and of a language's required
// feature, act on the glyphs they start at; the rules of features asked for by name and of
// kerning do not, nor do the glyphs a rule only looks at before or after its start.
TEST(FontLayoutRules, GlyphsThatRulesOfDefaultFeaturesStartAt) {
    const Subtable chained = [](Table& t) {
        // Chained context, format 3: one glyph looked back at (30), one input glyph (31).
        const size_t start = t.U16(3);
        t.U16(1);
        const size_t backtrack = t.U16(0);
        t.U16(1);
        const size_t input = t.U16(0);
        t.U16(0);
        t.U16(0);
        t.Point16(backtrack, start);
        Coverage(t, {30});
        t.Point16(input, start);
        Coverage(t, {31});
    };
    const Subtable extension = [](Table& t) {
        // An extension holding a single substitution of 40 to 42.
        const size_t start = t.U16(1);
        t.U16(1);
        const size_t offset = t.U32(0);
        t.Point32(offset, start);
        const size_t single = t.U16(2);
        const size_t coverage = t.U16(0);
        t.U16(0);
        t.Point16(coverage, single);
        CoverageRange(t, 40, 42);
    };
    const std::string gsub = Layout({{"liga", {0}}, {"smcp", {1}}, {"calt", {2}}, {"ccmp", {3}}, {"zzzz", {4}}},
                                    {{4, {Covering(1, {10})}},
                                     {1, {Covering(1, {20})}},
                                     {6, {chained}},
                                     {7, {extension}},
                                     {1, {Covering(2, {50})}}},
                                    4);
    const Subtable markToBase = [](Table& t) {
        const size_t start = t.U16(1);
        const size_t marks = t.U16(0);
        const size_t bases = t.U16(0);
        t.U16(0);
        t.Point16(marks, start);
        Coverage(t, {70});
        t.Point16(bases, start);
        Coverage(t, {71});
    };
    const std::string gpos = Layout({{"kern", {0}}, {"mark", {1}}}, {{2, {Covering(1, {60})}}, {4, {markToBase}}});
    const std::optional<FontLayoutRules> rules = FontLayoutRules::Read(gsub, gpos, Classes(80, 82, 3));
    ASSERT_TRUE(rules);
    EXPECT_EQ(ActedOn(*rules, 100), (std::vector<uint32_t>{10, 31, 40, 41, 42, 50, 70, 80, 81, 82}));
}

TEST(FontLayoutRules, AFontWithoutLayoutTablesActsOnNothing) {
    const std::optional<FontLayoutRules> rules = FontLayoutRules::Read("", "", "");
    ASSERT_TRUE(rules);
    EXPECT_TRUE(ActedOn(*rules, 1000).empty());
    // Glyphs classed other than as marks are left alone.
    const std::optional<FontLayoutRules> bases = FontLayoutRules::Read("", "", Classes(1, 9, 1));
    ASSERT_TRUE(bases);
    EXPECT_TRUE(ActedOn(*bases, 20).empty());
}

// A table this reader does not understand, or that points outside itself, answers nothing: any
// glyph may then be acted on.
TEST(FontLayoutRules, TablesNotUnderstoodAnswerNothing) {
    const std::string good = Layout({{"liga", {0}}}, {{4, {Covering(1, {10})}}});
    ASSERT_TRUE(FontLayoutRules::Read(good, "", ""));
    std::string badVersion = good;
    badVersion[1] = 2;
    std::string variations = Layout({{"liga", {0}}}, {{4, {Covering(1, {10})}}}, 0xFFFF, 1);
    variations[13] = 8; // an offset to feature variations
    std::string coverageFormat = good;
    coverageFormat[coverageFormat.size() - 5] = 3; // the low byte of the last coverage's format
    const std::string unknownFormat = Layout({{"liga", {0}}}, {{4, {Covering(2, {10})}}});
    const std::string unknownType = Layout({{"liga", {0}}}, {{9, {Covering(1, {10})}}});
    std::string pointingOut = good;
    pointingOut[pointingOut.size() - 10] = 0x7F; // the subtable's coverage offset
    const struct {
        const char* label;
        std::string gsub, gpos, gdef;
    } rows[] = {
        {"major version 2", badVersion, "", ""},
        {"feature variations", variations, "", ""},
        {"coverage format 3", coverageFormat, "", ""},
        {"ligatures of format 2", unknownFormat, "", ""},
        {"substitution type 9", unknownType, "", ""},
        {"offset beyond the table", pointingOut, "", ""},
        {"cut short", good.substr(0, good.size() - 3), "", ""},
        {"a header only half there", good.substr(0, 5), "", ""},
        {"positioning cut short", "", good.substr(0, good.size() - 1), ""},
        {"glyph classes cut short", "", "", Classes(1, 2, 3).substr(0, 15)},
    };
    for (const auto& row : rows)
        EXPECT_FALSE(FontLayoutRules::Read(row.gsub, row.gpos, row.gdef)) << row.label;
}
