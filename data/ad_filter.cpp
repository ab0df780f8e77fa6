// SPDX-License-Identifier: GPL-3.0-or-later
// The value filter of the action scripts and its script file.
#include "data/ad_filter.h"

#include "base/NumberFormat.h"
#include "base/bPolyIni.h"
#include "base/nFileUtils.h"
#include "platform/FileSystem.h"
#include "platform/PlainText.h"

#include <cmath>
#include <fstream>
#include <limits>

namespace {

// Maps numbers through an ordered list of ranges, singly or for a whole text file, and keeps the
// list in an ini script. Map does the lookup and interpolation, MapInteger rounds and limits its
// result, and ApplyToFile runs one of the two modes over the input lines. The first range that
// covers a value decides, so order matters; the script keeps it in the section numbers. Map also
// notes the range it used in lastMatch, so mapping changes the object.
constexpr const char* kScript = "script";
constexpr const char* kDataFilterType = "data filter";

std::string RangeSection(size_t n) {
    return "filter " + std::to_string(n);
}

std::string YesNo(bool flag) {
    return flag ? "yes" : "no";
}

// A text value kept on one line of the ini text.
std::string OneLine(std::string text) {
    for (char& c : text)
        if (c == '\r' || c == '\n')
            c = ' ';
    return text;
}

// A NaN fails both comparisons, so no range covers it and Map gives the null value. A range with
// equal bounds covers its one value only when both flags are set.
bool Covers(const Tfilter::Range& range, double x) {
    const bool aboveMin = range.minIncluded ? x >= range.min : x > range.min;
    const bool belowMax = range.maxIncluded ? x <= range.max : x < range.max;
    return aboveMin && belowMax;
}

} // namespace

// Only the bounds are sorted: AddRange(true, false, 10, 0, 1, 5) gives min 0, included, with
// result 1 and max 10, excluded, with result 5.
void Tfilter::AddRange(bool firstIncluded, bool secondIncluded, double firstBound, double secondBound,
                       double firstResult, double secondResult) {
    Range range;
    range.min = std::min(firstBound, secondBound);
    range.max = std::max(firstBound, secondBound);
    range.minIncluded = firstIncluded;
    range.maxIncluded = secondIncluded;
    range.minResult = firstResult;
    range.maxResult = secondResult;
    ranges.push_back(range);
}

double Tfilter::Map(double value, bool integerMode) {
    lastMatch = -1;
    for (size_t i = 0; i < ranges.size(); ++i) {
        const Range& range = ranges[i];
        if (!Covers(range, value))
            continue;
        lastMatch = static_cast<int>(i);
        // Equal bounds must return here, as the share below would divide 0 by 0.
        if (range.minResult == range.maxResult || range.min == range.max)
            return range.minResult;
        const double share = (value - range.min) / (range.max - range.min);
        if (!integerMode)
            return range.minResult + share * (range.maxResult - range.minResult);
        // One step per whole result from min result to max result; the share 1 (value = max)
        // would step one past max result, so the last step is held there.
        if (range.maxResult >= range.minResult) {
            const double result =
                range.minResult + std::trunc(share * (range.maxResult - range.minResult + 1));
            return std::min(result, range.maxResult);
        }
        // trunc cuts towards zero, so the steps start at min result: with results 5 down to 1 over
        // 0 to 10, the value 3 gives trunc(0.3 * -5) = -1 and so 4, while 10 gives 0, held at 1.
        const double result = range.minResult + std::trunc(share * (range.maxResult - range.minResult - 1));
        return std::max(result, range.maxResult);
    }
    return nullValue;
}

int64_t Tfilter::MapInteger(double value) {
    const double result = std::nearbyint(Map(value, true));
    // A NaN would pass both limit tests below and reach the cast, which is undefined for it.
    if (std::isnan(result))
        return 0;
    // 2^63 is exact as a double; anything from there on is out of range.
    constexpr double kLimit = 9223372036854775808.0;
    if (result >= kLimit)
        return std::numeric_limits<int64_t>::max();
    // Strictly less, unlike the upper test: -2^63 itself fits the type, 2^63 does not.
    if (result < -kLimit)
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(result);
}

bool Tfilter::SaveToFile(const std::string& path) {
    Error.clear();
    // Keys and section names have to match those LoadFromFile asks for. OneLine keeps a line break
    // in the title from starting a new key or section.
    std::string text = "[script]\ntype=" + std::string(kDataFilterType) + "\ntitle=" + OneLine(title) +
                       "\nfilters=" + std::to_string(ranges.size()) +
                       "\ncolour values=" + YesNo(colourValues) + "\nnull value=" + Real6Text(nullValue) +
                       "\n";
    for (size_t i = 0; i < ranges.size(); ++i) {
        const Range& range = ranges[i];
        text += "\n[" + RangeSection(i + 1) + "]\nmin=" + Real6Text(range.min) +
                "\nmax=" + Real6Text(range.max) + "\nmin included=" + YesNo(range.minIncluded) +
                "\nmax included=" + YesNo(range.maxIncluded) + "\nmin result=" + Real6Text(range.minResult) +
                "\nmax result=" + Real6Text(range.maxResult) + "\nname=" + OneLine(range.name) + "\n";
    }
    if (!platform::ReplaceFileContent(path, text)) {
        Error = path + ": the data filter cannot be written";
        return false;
    }
    return true;
}

bool Tfilter::LoadFromFile(const std::string& path) {
    Error.clear();
    std::string type;
    IniText(path, kScript, "type", type);
    // Type and count are tested before any member but Error changes, so a refused file leaves the
    // filter intact.
    if (type != kDataFilterType) {
        Error = path + ": not a data filter";
        return false;
    }
    // Each range has a section of its own: a count above the file's size cannot be one.
    const int32_t count = IniColour(path, kScript, "filters");
    if (count > SizeOfFile(path)) {
        Error = path + ": " + std::to_string(count) + " ranges in a file of " +
                std::to_string(SizeOfFile(path)) + " bytes";
        return false;
    }
    IniText(path, kScript, "title", title);
    colourValues = IniYesNo(path, kScript, "colour values", false);
    nullValue = IniReal(path, kScript, "null value");
    // The file's ranges replace the filter's: ranges kept from before would be tested first.
    ranges.clear();
    // The old index referred to the list just cleared. A count of zero or less skips the loop and
    // leaves no ranges.
    lastMatch = -1;
    for (int32_t n = 1; n <= count; ++n) {
        const std::string section = RangeSection(static_cast<size_t>(n));
        Range range;
        range.min = IniReal(path, section, "min");
        range.max = IniReal(path, section, "max");
        range.minIncluded = IniYesNo(path, section, "min included", false);
        range.maxIncluded = IniYesNo(path, section, "max included", false);
        range.minResult = IniReal(path, section, "min result");
        range.maxResult = IniReal(path, section, "max result");
        IniTextOr(path, section, "name", range.name, "");
        ranges.push_back(std::move(range));
    }
    return true;
}

bool Tfilter::ApplyToFile(const std::string& inputPath, const std::string& outputPath, bool integerMode) {
    Error.clear();
    std::ifstream input(platform::NativePath(inputPath), std::ios::binary);
    if (!input || platform::StatPath(inputPath).isFolder) {
        Error = inputPath + ": cannot be read";
        return false;
    }
    platform::StagedFile output;
    if (!output.Open(outputPath)) {
        Error = outputPath + ": cannot be written";
        return false;
    }
    constexpr size_t kFlushBytes = 1 << 16;
    std::string pending;
    const auto flush = [&]() {
        const bool written =
            platform::WriteHandle(output.Handle(), pending.data(), static_cast<int64_t>(pending.size()));
        pending.clear();
        return written;
    };
    std::string line;
    int64_t lineNumber = 0;
    while (std::getline(input, line)) {
        ++lineNumber;
        double value = 0;
        // The stream is binary, so the CR of a CR LF ending stays on the line, hence the trim
        // before parsing.
        if (!ParseReal(platform::Trim(line, platform::kWhiteSpace), value)) {
            Error = inputPath + ": line " + std::to_string(lineNumber) + " is not a number";
            return false;
        }
        pending += integerMode ? std::to_string(MapInteger(value)) : Real6Text(MapReal(value));
        pending += "\r\n";
        // Results are written in blocks of at least 65536 bytes, which keeps memory use low for
        // long files.
        if (pending.size() >= kFlushBytes && !flush()) {
            Error = outputPath + ": cannot be written";
            return false;
        }
    }
    // getline ends the loop on a read error as well as at the end of the file; without this test a
    // partly read input would be committed as complete.
    if (input.bad()) {
        Error = inputPath + ": cannot be read";
        return false;
    }
    // Writes what is left below the block size; if that fails, Commit is not reached and the
    // output file is not replaced.
    if (!flush() || !output.Commit()) {
        Error = outputPath + ": cannot be written";
        return false;
    }
    return true;
}
