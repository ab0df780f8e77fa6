// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/niReadNTF.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

// The opening records of a Land-Line file: the volume header and the database header.
const std::string kVolumeHeader = "01ORDNANCE SURVEY    19990101 2 3 0%0\r\n";
// The database name fills characters 3 to 22 of the database header, padded with blanks.
std::string DatabaseHeader(const std::string& name) {
    std::string field = name;
    field.resize(20, ' ');
    return "02" + field + "OS_LANDRANGER       199901010%0\r\n";
}

struct DataSetCase {
    const char* label;
    std::string bytes;
    const char* expected;
};

void PrintTo(const DataSetCase& row, std::ostream* out) {
    *out << row.label;
}

class NtfDataSetNameTest : public ::testing::TestWithParam<DataSetCase> {};

TEST_P(NtfDataSetNameTest, ReadsCharactersThreeToTwentyTwoOfTheSecondLine) {
    testsupport::TempFolder folder;
    const std::string path = folder.write("sheet.ntf", GetParam().bytes);
    EXPECT_EQ(NtfDataSetName(path), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Files, NtfDataSetNameTest,
    ::testing::Values(
        DataSetCase{"LandLine", kVolumeHeader + DatabaseHeader("LAND-LINE.93") + "03...\r\n", "land-line.93"},
        DataSetCase{"LineFeedsOnly", "01HEADER\n02Boundary_Line       X\n", "boundary_line"},
        // The name field is cut after character 22, blanks round it go.
        DataSetCase{"CutAtTwentyTwo", "01\r\n02  OSCAR_TRAFFIC_FULL_NAME_TOO_LONG\r\n", "oscar_traffic_full"},
        DataSetCase{"ShortSecondLine", "01\r\n02Meri", "meri"}, DataSetCase{"OneLineOnly", kVolumeHeader, ""},
        DataSetCase{"Empty", "", ""},
        // A first line far longer than any buffer is skipped, not held.
        DataSetCase{"LongFirstLine", std::string(100000, 'x') + "\n02LAND-LINE\n", "land-line"},
        // The end-of-file mark and carriage returns inside the line are not characters.
        DataSetCase{"EndOfFileMark", "01\r\n02Code_\x1aPoint\r\n", "code_point"}),
    [](const ::testing::TestParamInfo<DataSetCase>& info) { return std::string(info.param.label); });

TEST(NtfDataSetName, MissingFileGivesEmptyText) {
    testsupport::TempFolder folder;
    EXPECT_EQ(NtfDataSetName(folder.file("none.ntf")), "");
}

} // namespace
