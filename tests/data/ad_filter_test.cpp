// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/ad_filter.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// Tests Tfilter, which maps a number through a list of ranges: the first range that covers the
// value turns it into a result, and a value outside all ranges gives nullValue. The mapping is
// checked on single values, first as interpolated reals or whole steps and then rounded to
// integers. Further tests save and load the ranges as a text file and apply the filter to files of
// numbers, one per line. Failed loads and failed runs must leave the filter or the old output as
// it was.
struct MapRow {
    const char* label;
    double value;
    bool integerMode;
    double expected;
    int match;
};

} // namespace

TEST(DataFilter, FirstCoveringRangeGivesTheResult) {
    Tfilter filter;
    filter.nullValue = -1;
    filter.AddRange(true, true, 0, 10, 0, 100);
    // Overlaps the first range on purpose: 7 lies in both and must give 70 from the first, while
    // 12 is covered only here and gives 500 + 7/10 * 100 = 570.
    filter.AddRange(true, true, 5, 15, 500, 600);
    filter.AddRange(false, true, 20, 30, 1, 5);
    // The bounds are equal, so interpolating would divide by zero. The value 40 gets the minimum
    // result, 7.
    filter.AddRange(true, true, 40, 40, 7, 9);
    filter.AddRange(true, true, 50, 60, 3, 3);
    filter.AddRange(true, true, 70, 80, 5, 1);
    // In integer mode, results 1 to 5 split the range into five equal steps. For 24, 4/10 * 5 = 2
    // whole steps, so 1 + 2 = 3. At the maximum, 30, the same sum would give a sixth step, so it
    // is held at 5. Falling results count down in the same way: 74 gives 5 - 2 = 3.
    const MapRow rows[] = {
        {"first range wins over the second", 7, false, 70, 0},
        {"second range alone", 12, false, 570, 1},
        {"real interpolation", 2.5, false, 25, 0},
        {"excluded min gives the null value", 20, false, -1, -1},
        {"just above the excluded min", 20.0001, true, 1, 2},
        {"integer steps: 2 of 10 is the second step", 24, true, 3, 2},
        {"integer steps hold the last step at max result", 30, true, 5, 2},
        {"integer steps just below max", 29.99, true, 5, 2},
        {"min = max maps that value to min result", 40, false, 7, 3},
        {"equal results", 55, false, 3, 4},
        {"decreasing integer results step down", 70, true, 5, 5},
        {"decreasing integer results end at max result", 80, true, 1, 5},
        {"decreasing integer results in the middle", 74, true, 3, 5},
        {"decreasing real results", 75, false, 3, 5},
        {"no range", 100, false, -1, -1},
    };
    for (const MapRow& row : rows) {
        EXPECT_DOUBLE_EQ(filter.Map(row.value, row.integerMode), row.expected) << row.label;
        // lastMatch is the index of the range used by the latest Map call, or -1 for none, so it
        // has to be read before the next call.
        EXPECT_EQ(filter.lastMatch, row.match) << row.label;
    }
}

TEST(DataFilter, IntegerResultsRoundHalvesToEven) {
    Tfilter filter;
    filter.AddRange(true, true, 0, 10, 0.5, 2.5);
    // Three steps of whole results from 0.5: 0.5, 1.5, 2.5.
    EXPECT_EQ(filter.MapInteger(0), 0);
    // 5/10 * 3 = 1.5, so one whole step is taken and the result 1.5 rounds to 2. The 2.5 at the
    // end also rounds to 2.
    EXPECT_EQ(filter.MapInteger(5), 2);
    EXPECT_EQ(filter.MapInteger(10), 2);
    filter.nullValue = 1e300;
    // The value is outside the range, so nullValue applies. It is too large for 64 bits and is
    // held at the largest integer.
    EXPECT_EQ(filter.MapInteger(-1), INT64_MAX);
}

TEST(DataFilter, AddRangeOrdersTheBoundsButNotTheResults) {
    Tfilter filter;
    // The bounds come in reverse and are swapped. The two flags are not: the first still belongs
    // to the lower bound, so 0 is excluded and 10 included.
    filter.AddRange(false, true, 10, 0, 100, 200);
    ASSERT_EQ(filter.ranges.size(), 1u);
    const Tfilter::Range& range = filter.ranges[0];
    EXPECT_EQ(range.min, 0);
    EXPECT_EQ(range.max, 10);
    EXPECT_FALSE(range.minIncluded);
    EXPECT_TRUE(range.maxIncluded);
    EXPECT_EQ(range.minResult, 100);
    EXPECT_EQ(range.maxResult, 200);
    EXPECT_TRUE(range.name.empty());
    // A quarter of the way from 0 to 10 gives 100 + 0.25 * 100 = 125.
    EXPECT_DOUBLE_EQ(filter.MapReal(2.5), 125);
}

TEST(DataFilter, SavedFilterLoadsBackTheSame) {
    testsupport::TempFolder folder;
    Tfilter filter;
    filter.title = "Heights to colours";
    filter.colourValues = true;
    filter.nullValue = 16777215;
    // The file keeps six decimals. These bounds need no more than that, which is why the loaded
    // values can be compared exactly below.
    filter.AddRange(true, false, -2.5, 100.125, 255, 65280);
    filter.AddRange(false, true, 100.125, 3000, 65280, 16711680);
    filter.ranges[1].name = "upper";
    const std::string path = folder.write("colours.act", "old text that is replaced");
    ASSERT_TRUE(filter.SaveToFile(path)) << filter.Error;
    // Sections are numbered from 1, so ranges[1] is written as "filter 2".
    EXPECT_NE(folder.read("colours.act").find("[filter 2]\nmin=100.125000\nmax=3000.000000\n"),
              std::string::npos)
        << folder.read("colours.act");

    Tfilter loaded;
    loaded.AddRange(true, true, 0, 1, 9, 9); // replaced by the file's ranges
    ASSERT_TRUE(loaded.LoadFromFile(path)) << loaded.Error;
    EXPECT_EQ(loaded.title, filter.title);
    EXPECT_TRUE(loaded.colourValues);
    EXPECT_EQ(loaded.nullValue, filter.nullValue);
    ASSERT_EQ(loaded.ranges.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        const Tfilter::Range& a = filter.ranges[i];
        const Tfilter::Range& b = loaded.ranges[i];
        EXPECT_EQ(b.min, a.min);
        EXPECT_EQ(b.max, a.max);
        EXPECT_EQ(b.minIncluded, a.minIncluded);
        EXPECT_EQ(b.maxIncluded, a.maxIncluded);
        EXPECT_EQ(b.minResult, a.minResult);
        EXPECT_EQ(b.maxResult, a.maxResult);
        EXPECT_EQ(b.name, a.name);
    }
}

TEST(DataFilter, OtherFilesLoadNothing) {
    testsupport::TempFolder folder;
    Tfilter filter;
    filter.title = "kept";
    filter.AddRange(true, true, 0, 1, 2, 3);
    const struct {
        const char* label;
        const char* text;
    } rows[] = {
        {"another type", "[script]\ntype=action\nfilters=1\n[filter 1]\nmin=5\n"},
        {"type in other case", "[script]\ntype=Data Filter\nfilters=0\n"},
        {"no script section", "[filter 1]\nmin=5\n"},
        {"more ranges than the file holds", "[script]\ntype=data filter\nfilters=99999\n"},
    };
    // The same filter is used for every row, so a load that changed anything before failing would
    // show up here. The type must match in case too, and a range count the file cannot back up is
    // refused as a whole.
    for (const auto& row : rows) {
        EXPECT_FALSE(filter.LoadFromFile(folder.write("other.txt", row.text))) << row.label;
        EXPECT_EQ(filter.title, "kept") << row.label;
        EXPECT_EQ(filter.ranges.size(), 1u) << row.label;
    }
    EXPECT_FALSE(filter.LoadFromFile(folder.file("missing.txt")));
}

TEST(DataFilter, AppliedToAFileOfNumbers) {
    testsupport::TempFolder folder;
    Tfilter filter;
    filter.nullValue = -9;
    filter.AddRange(true, true, 0, 10, 1, 5);
    // The input mixes line endings, has a leading blank and lacks a final newline. The output
    // always ends its lines with CR LF.
    const std::string input = folder.write("in.txt", "0\r\n 2.5\n10\n11\n-0.5");
    ASSERT_TRUE(filter.ApplyToFile(input, folder.file("int.txt"), true)) << filter.Error;
    // For 2.5 the integer mode takes 2.5/10 * 5 = 1.25, so one step, and gives 2. The real mode
    // happens to agree: 1 + 0.25 * 4 = 2. Both 11 and -0.5 are outside and give -9.
    EXPECT_EQ(folder.read("int.txt"), "1\r\n2\r\n5\r\n-9\r\n-9\r\n");
    ASSERT_TRUE(filter.ApplyToFile(input, folder.file("real.txt"), false)) << filter.Error;
    EXPECT_EQ(folder.read("real.txt"), "1.000000\r\n2.000000\r\n5.000000\r\n-9.000000\r\n-9.000000\r\n");
    // An empty input is valid and produces an empty output file.
    ASSERT_TRUE(filter.ApplyToFile(folder.write("empty.txt", ""), folder.file("none.txt"), true));
    EXPECT_EQ(folder.read("none.txt"), "");
}

TEST(DataFilter, OutputNamingTheInputReplacesIt) {
    testsupport::TempFolder folder;
    Tfilter filter;
    filter.AddRange(true, true, 0, 10, 0, 100);
    const std::string path = folder.write("values.txt", "1\n5\n");
    // Input and output are the same file, so all numbers must have been read before the results
    // replace them.
    ASSERT_TRUE(filter.ApplyToFile(path, path, false)) << filter.Error;
    EXPECT_EQ(folder.read("values.txt"), "10.000000\r\n50.000000\r\n");
}

TEST(DataFilter, FailedApplyLeavesTheOldOutput) {
    testsupport::TempFolder folder;
    Tfilter filter;
    filter.AddRange(true, true, 0, 10, 0, 100);
    const std::string output = folder.write("out.txt", "old results\n");
    // The word stands after two good lines, so the old output survives only if nothing is put in
    // its place before the whole input has been mapped. An empty line between numbers is an error,
    // whereas the newline ending the last line adds none.
    const struct {
        const char* label;
        std::string input;
        const char* error;
    } rows[] = {
        {"a word", folder.write("word.txt", "1\n2\nthree\n"), "line 3 is not a number"},
        {"an empty line", folder.write("gap.txt", "1\n\n2\n"), "line 2 is not a number"},
        {"a missing input", folder.file("missing.txt"), "cannot be read"},
        {"a folder as input", folder.path(), "cannot be read"},
    };
    for (const auto& row : rows) {
        EXPECT_FALSE(filter.ApplyToFile(row.input, output, true)) << row.label;
        EXPECT_NE(filter.Error.find(row.error), std::string::npos) << row.label << ": " << filter.Error;
        EXPECT_EQ(folder.read("out.txt"), "old results\n") << row.label;
    }
    // The input is fine here and only the output folder does not exist, so the error must be about
    // writing.
    EXPECT_FALSE(filter.ApplyToFile(folder.write("ok.txt", "1\n"), folder.file("no/such/folder.txt"), true));
    EXPECT_NE(filter.Error.find("cannot be written"), std::string::npos) << filter.Error;
}
