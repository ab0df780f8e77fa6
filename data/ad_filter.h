// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A value filter of the action scripts: maps numbers to other numbers (or colour values, red +
// 256 * green + 65536 * blue) through an ordered list of ranges, each with two bounds and a
// result at each bound; a value inside a range gets a result between the two. The filter is kept
// in a script file, an ini text whose [script] "type" is "data filter" and whose ranges are the
// sections [filter 1] to [filter N].
class Tfilter {
public:
    struct Range {
        double min = 0, max = 0;
        bool minIncluded = true, maxIncluded = true;
        double minResult = 0, maxResult = 0;
        std::string name;
    };

    // Appends a range: the smaller bound becomes min and the larger max; the first inclusion flag
    // always belongs to min and the second to max, and the first result is the result at min,
    // whichever bound was the smaller.
    void AddRange(bool firstIncluded, bool secondIncluded, double firstBound, double secondBound,
                  double firstResult, double secondResult);

    // The result of the first range that covers the value, the null value when none does. In
    // real mode the result is interpolated between the range's results. In integer mode the range
    // is cut into as many equal steps as there are whole results from min result to max result,
    // each giving the next whole result (0..10 with results 1..5: 0-1.99 gives 1, 8-10 gives 5);
    // decreasing results step down the same way.
    double Map(double value, bool integerMode);
    double MapReal(double value) { return Map(value, false); }
    // `Map` in integer mode rounded to the nearest whole number (halves to even), held within
    // the range of the type.
    int64_t MapInteger(double value);

    // Writes the script file in full and puts it in place of the old one (the old file stays
    // whole when the write fails); false with `Error` naming the file when it cannot be written.
    bool SaveToFile(const std::string& path);
    // Reads a script file in place of the filter's ranges, title, null value and colour flag. A
    // file of another type loads nothing and leaves the filter as it was; false with `Error` when
    // the file is no data filter or its range count cannot be real.
    bool LoadFromFile(const std::string& path);
    // Maps a text file of one number per line into the output file, one result per line ended by
    // CR LF: whole numbers in integer mode, else reals with six decimals. The output replaces its
    // file only when every line was mapped, so it may name the input file itself. False with
    // `Error` (the file, and the line that is no number) when a file cannot be read or written.
    bool ApplyToFile(const std::string& inputPath, const std::string& outputPath, bool integerMode);

    std::string title;
    bool colourValues = false;
    double nullValue = 0;
    std::vector<Range> ranges;
    int lastMatch = -1;
    std::string Error;
};
