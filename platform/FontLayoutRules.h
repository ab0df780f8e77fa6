// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

// The glyphs of a font that its own layout rules may act on when the toolkit lays out a line of
// left-to-right horizontal text with its default features and kerning off.
//
// A substitution or positioning rule of the font's "GSUB" and "GPOS" tables only ever starts at
// a glyph of its first coverage: where no glyph of a text is covered by a rule of a feature that
// can be on, none of the rules acts, and the text lays out as its characters' glyphs, each with
// its own advance. The features that can be on are the ones the layout engine turns on by itself
// for such text (ligatures, contextual forms, composition, marks, locale forms and their like)
// and the required feature of every language; the features only asked for by name (small
// capitals, figure styles, stylistic sets, kerning, ...) are left out. Glyphs classed as marks
// count as acted on too, since their advances may be set to nothing.
//
// The tables are outside input: every offset and count is checked against the bytes of its
// table, and each part of a table is read at most once.
namespace platform {

class FontLayoutRules {
public:
    // Reads the tables (empty for a table the font does not have). Nothing when a table is not
    // understood (a version, a format or a kind of rule unknown here, an offset or count beyond
    // its table, rules that change with the font's variations): then any glyph may be acted on.
    static std::optional<FontLayoutRules> Read(std::string_view gsub, std::string_view gpos,
                                               std::string_view gdef);

    // Whether a rule may act on the glyph.
    bool MayActOn(uint32_t glyph) const;

private:
    // Glyph ranges (first, last), sorted and joined.
    std::vector<std::pair<uint32_t, uint32_t>> m_ranges;
    friend class FontLayoutReader;
};

} // namespace platform
