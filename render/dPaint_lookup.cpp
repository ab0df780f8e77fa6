// SPDX-License-Identifier: GPL-3.0-or-later
// Styles of objects from a layer's look-up file.
#include "render/dPaint.h"

#include "base/NumberFormat.h"
#include "base/bbase.h"
#include "data/nIniFile.h"
#include "platform/PlainText.h"
#include "styles/nStyleFile.h"

#include <charconv>

namespace {

// A style number equal to this hides the object; both places that test for it do so before calling
// ReadStyle, so it never serves as a style to read.
constexpr int32_t kHidden = -1;

// A number takes precedence over the names and is cut to one byte, so 256 becomes 0. Names match
// exactly, and any other text gives a solid line.
uint8_t LineTypeOf(const std::string& value) {
    int32_t number = 0;
    if (ParseInteger(value, number))
        return static_cast<uint8_t>(number);
    if (value == "none")
        return LineNone;
    if (value == "dotted")
        return LineDotted;
    if (value == "dashed")
        return LineDashed;
    return LineSolid;
}

// Colours are written signed ("none" is -1); look-up files written before that hold the same
// bits unsigned ("4294967295"), which are read as the colour they stand for.
uint32_t ColourValue(const std::string& value) {
    int32_t number = 0;
    // "-1" turns into 4294967295 here, the same bits that "none" gives below.
    if (ParseInteger(value, number))
        return static_cast<uint32_t>(number);
    if (value == "none")
        return static_cast<uint32_t>(-1);
    uint32_t bits = 0;
    const char* end = value.data() + value.size();
    const auto [stop, fault] = std::from_chars(value.data(), end, bits);
    // The whole text must be digits that fit 32 bits: "4294967295" passes, while "12x" leaves stop
    // short of end and "4294967296" overflows, so both give 0.
    return fault == std::errc() && stop == end ? bits : 0;
}

// Text that is no number still yields 0, so an item such as "line width=abc" sets the width to 0
// instead of being skipped.
long double RealValue(const std::string& value) {
    double number = 0;
    return ParseReal(value, number) ? number : 0;
}

// Applies the comma-separated key=value items in their order; false when "style" hides the
// object. Keys are compared exactly; items without "=" and unknown keys change nothing.
bool ApplyItems(std::string list, const std::string& styleSet, TStyleRec& style) {
    // The list is a copy, and the loop ends because each split takes a field off its front.
    while (!list.empty()) {
        const std::string item = SplitFirstField(list, ',');
        // Only the first "=" divides the item: "a=b=c" has the key "a" and the value "b=c".
        const size_t equals = item.find('=');
        if (equals == std::string::npos)
            continue;
        const std::string key = platform::Trim(item.substr(0, equals), platform::kBlankAndTab);
        const std::string value = platform::Trim(item.substr(equals + 1), platform::kBlankAndTab);
        if (key == "style") {
            int32_t number = 0;
            ParseInteger(value, number);
            // Changes made by earlier items stay in the record, so callers must go by the result
            // and not by the record.
            if (number == kHidden)
                return false;
            ReadStyle(style, styleSet, number);
        } else if (key == "fill colour") {
            style.SetFillColour(ColourValue(value));
        } else if (key == "line colour") {
            style.SetLineColour(ColourValue(value));
        } else if (key == "line width") {
            style.SetLineWidth(RealValue(value));
        } else if (key == "line type") {
            style.SetLineType(LineTypeOf(value));
        } else if (key == "symbol colour") {
            style.SetSymbolColour(ColourValue(value));
        } else if (key == "symbol size") {
            style.SetSymbolSize(RealValue(value));
        } else if (key == "symbol type") {
            int32_t number = 0;
            ParseInteger(value, number);
            // One byte is stored, so 300 becomes 44.
            style.SetByte(StyleOffset::SymbolCode, static_cast<uint8_t>(number));
        }
    }
    return true;
}

} // namespace

// The section is indexed anew on each call; for many objects, build one TsectionIndex and use the
// other overload.
bool LookUpStyle(const TmyIniFile& lookUp, const std::string& id, const std::string& styleSet,
                 TStyleRec& style) {
    return LookUpStyle(TsectionIndex(lookUp, "look up"), id, styleSet, style);
}

// Keys and values come as two lists paired by position, and pairing stops at the shorter one. Of
// keys that differ only in case, the first is kept.
TsectionIndex::TsectionIndex(const TmyIniFile& file, const std::string& section) {
    std::vector<std::string> keys, values;
    file.ReadKeys(section, keys);
    file.ReadValues(section, values);
    m_values.reserve(keys.size());
    for (size_t i = 0; i < keys.size() && i < values.size(); ++i)
        m_values.emplace(LowerText(keys[i]), values[i]);
}

// The default is for a missing key only; a key with an empty value returns that empty value.
std::string TsectionIndex::Value(const std::string& key, const std::string& defaultValue) const {
    const auto found = m_values.find(LowerText(key));
    return found == m_values.end() ? defaultValue : found->second;
}

bool LookUpStyle(const TsectionIndex& lookUp, const std::string& id, const std::string& styleSet,
                 TStyleRec& style) {
    std::string value = platform::Trim(lookUp.Value(id), platform::kBlankAndTab);
    // Text without "=" is a bare style number: "12" reads style 12 and "-1" hides the object.
    if (!value.empty() && value.find('=') == std::string::npos) {
        int32_t number = 0;
        ParseInteger(value, number);
        if (number == kHidden)
            return false;
        ReadStyle(style, styleSet, number);
        return true;
    }
    if (value.empty()) {
        // A bare number under "undefined" is no key=value item and changes nothing.
        value = lookUp.Value("undefined");
    }
    // Items are laid over style 0, so "line width=2" means style 0 with that width, and nothing
    // depends on what the caller's record held.
    ReadStyle(style, styleSet, 0);
    return ApplyItems(value, styleSet, style);
}
