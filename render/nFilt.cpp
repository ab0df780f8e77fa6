// SPDX-License-Identifier: GPL-3.0-or-later
// A filter file loaded for drawing: record values to band styles.
#include "render/nFilt.h"

#include "base/NumberFormat.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/nFileUtils.h"
#include "base/nUtils.h"
#include "data/FilterFile.h"

#include <cmath>

namespace ff = filterfile;

namespace {

constexpr size_t kLineTypeLength = 20;

int32_t DataTypeOf(const std::string& text) {
    if (text == ff::kDateFilter)
        return TFilt::DataDate;
    if (text == ff::kYesNoFilter)
        return TFilt::DataYesNo;
    if (text == ff::kTextFilter)
        return TFilt::DataText;
    return TFilt::DataNumber;
}

int32_t ModeOf(const std::string& text) {
    if (text == ff::kFillsOnly || text == ff::kPolygonsOnly)
        return TFilt::ModeFills;
    if (text == ff::kLinesOnly)
        return TFilt::ModeLines;
    if (text == ff::kSymbolsOnly)
        return TFilt::ModeSymbols;
    return TFilt::ModeNone;
}

bool IsYes(const std::string& file, const std::string& section, const std::string& key) {
    std::string text;
    IniLower(file, section, key, text);
    return text == "yes";
}

// Signed, as the look-up reader and every colour key of the ini files read it: "none" (-1)
// stays -1 rather than becoming a number no signed reader takes.
std::string ColourText(platform::ColourRef colour) {
    return std::to_string(static_cast<int32_t>(colour));
}

std::string StyleText(int32_t mode, platform::ColourRef colour, double size, int32_t type,
                      const std::string& lineType) {
    switch (mode) {
    case TFilt::ModeFills:
        return "fill colour=" + ColourText(colour) + (lineType.empty() ? "" : ",line type=" + lineType);
    case TFilt::ModeLines:
        return "line colour=" + ColourText(colour) + ",line width=" + FormatReal(2, size) +
               ",line type=" + std::to_string(type);
    case TFilt::ModeSymbols:
        return "symbol colour=" + ColourText(colour) + ",symbol size=" + FormatReal(2, size) +
               ",symbol type=" + std::to_string(type);
    default:
        return "";
    }
}

} // namespace

bool TFilt::Load(const std::string& name) {
    fileName = name;
    bands.clear();
    m_textBands.clear();
    undefinedBand = bandRec5();
    Error.clear();
    if (!FileIsThere(name)) {
        Error = name + ": the filter file is missing";
        return false;
    }
    std::string text;
    IniLower(name, ff::kFilter, ff::kDataType, text);
    dataType = DataTypeOf(text);
    IniLower(name, ff::kFilter, ff::kMode, text);
    mode = ModeOf(text);
    subType = IniColour(name, ff::kFilter, ff::kSubType);
    inclusive = IsYes(name, ff::kFilter, ff::kInclusive);
    colourMode = StyleNumbers;
    if (IsYes(name, ff::kFilter, ff::kColours))
        colourMode = IsYes(name, ff::kFilter, ff::kGradedColours) ? GradedColours : Colours;
    max = IniReal(name, ff::kFilter, ff::kMax);

    // A band needs a section of its own in the file: a count above the file's size in bytes is
    // no count this file can mean, and is not allocated.
    const int32_t count = IniColour(name, ff::kFilter, ff::kBands);
    if (count > SizeOfFile(name)) {
        Error = name + ": " + std::to_string(count) + " bands in a file of " +
                std::to_string(SizeOfFile(name)) + " bytes";
        return false;
    }
    const char* sizeKey = mode == ModeSymbols ? ff::kSymbolSize : ff::kSize;
    for (int32_t n = 1; n <= count; ++n) {
        const std::string section = ff::BandSection(n);
        bandRec5 band;
        IniText(name, section, ff::kValue, band.valueText);
        if (dataType == DataYesNo)
            band.value = LowerText(band.valueText) == "yes" ? 1 : 0;
        else if (dataType != DataText)
            band.value = IniReal(name, section, ff::kValue);
        band.style = IniColour(name, section, ff::kStyle);
        band.colour = static_cast<platform::ColourRef>(IniColour(name, section, ff::kColour));
        band.type = IniColour(name, section, ff::kType);
        band.size = IniReal(name, section, sizeKey);
        // A missing line type reads "none", as every missing text does: such bands draw their
        // polygons without an outline.
        IniText(name, section, ff::kLineType, band.lineType);
        band.lineType = band.lineType.substr(0, kLineTypeLength);
        m_textBands[LowerText(band.valueText)] = bands.size();
        bands.push_back(std::move(band));
    }
    undefinedBand.style = IniColour(name, ff::kUndefined, ff::kStyle);
    undefinedBand.colour = static_cast<platform::ColourRef>(IniColour(name, ff::kUndefined, ff::kColour));
    undefinedBand.size = IniReal(name, ff::kUndefined, sizeKey);
    // The filter editor lets the user give the undefined values a line or symbol type too.
    undefinedBand.type = IniColourOr(name, ff::kUndefined, ff::kType, 0);
    return true;
}

void TFilt::SetNull(double value, const std::string& text) {
    nullValue = value;
    nullText = text;
}

int TFilt::NumberBand(double value) {
    int chosen = -1;
    const int count = static_cast<int>(bands.size());
    if (dataType == DataYesNo) {
        const bool truth = value != 0;
        for (int i = 0; i < count; ++i)
            if ((bands[i].value != 0) == truth)
                chosen = i;
        return chosen;
    }
    if (value == nullValue || std::isnan(value))
        return -1;
    for (int i = 0; i < count; ++i) {
        const double lower = bands[i].value;
        const bool last = i + 1 == count;
        const double upper = last ? max : bands[i + 1].value;
        if (colourMode == GradedColours) {
            if (!last && lower <= value && value <= upper) {
                chosen = i;
                fraction = upper == lower ? 0 : (value - lower) / (upper - lower);
            }
        } else if (inclusive ? (lower <= value && value < upper) : (lower < value && value <= upper)) {
            chosen = i;
        }
    }
    return chosen;
}

std::string TFilt::StyleForNumber(double value) {
    const int band = NumberBand(value);
    if (band < 0)
        return UndefinedStyle();
    if (colourMode == GradedColours && dataType != DataYesNo)
        return GradedStyle(bands[band], bands[band + 1]);
    return BandStyle(bands[band]);
}

std::string TFilt::StyleForText(const std::string& value) const {
    const std::string lower = LowerText(value);
    // The null text counts in lower case too: a layer's "None" means the data "none".
    if (lower == LowerText(nullText))
        return UndefinedStyle();
    const auto found = m_textBands.find(lower);
    return found == m_textBands.end() ? UndefinedStyle() : BandStyle(bands[found->second]);
}

std::string TFilt::UndefinedStyle() const {
    return BandStyle(undefinedBand);
}

// Graded filters blend only between bands; a band alone (the undefined entry) yields its own
// colour, size and type as with plain colours.
std::string TFilt::BandStyle(const bandRec5& band) const {
    if (colourMode == StyleNumbers)
        return "style=" + std::to_string(band.style);
    return StyleText(mode, band.colour, band.size, band.type, band.lineType);
}

std::string TFilt::GradedStyle(const bandRec5& band, const bandRec5& next) const {
    const platform::ColourRef colour = BlendColours(band.colour, next.colour, 100 * fraction);
    const double size = band.size + (next.size - band.size) * fraction;
    return StyleText(mode, colour, size, subType, "");
}
