// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/NtfRecords.h"

#include "tests/support/NtfFixture.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

// Reads the records of a text the way the converters do, line by line.
std::vector<NtfRecord> RecordsOf(const std::string& text) {
    std::istringstream in(text);
    auto nextLine = [&in](std::string& line) {
        if (!std::getline(in, line)) {
            return false;
        }
        // getline takes away only the line feed, so the carriage return of a CRLF file would
        // otherwise stay as the last column, where the reader looks for the end of the line.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        return true;
    };
    std::vector<NtfRecord> records;
    // One record and one line buffer serve every call; push_back copies the record, so the next
    // read can't change those already gathered.
    NtfRecord record;
    std::string line;
    while (ReadNtfRecord(nextLine, record, line)) {
        records.push_back(record);
    }
    return records;
}

TEST(NtfRecords, JoinsARecordContinuedOverThreeLines) {
    // The first two columns hold the type and the last two the continuation mark and a percent
    // sign. A mark of 1 joins the next line, whose own 00 is dropped, so AAAA, BBBB and CC become
    // one text; the 0 after CC ends it.
    const auto records = RecordsOf("23AAAA1%\r\n00BBBB1%\r\n00CC0%\r\n99END0%\r\n");
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].type, 23);
    EXPECT_EQ(records[0].data, "AAAABBBBCC");
    EXPECT_EQ(records[1].type, 99);
    EXPECT_EQ(records[1].data, "END");
}

TEST(NtfRecords, AContinuationAtTheEndOfTheFileEndsTheRecord) {
    // Two columns off the front and two off the end leave 0000 of the eight. The column before the
    // last is 0, so xx isn't joined on but comes back as a record of its own, with type -1 and no
    // data.
    const auto records = RecordsOf("21000001\r\nxx");
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].data, "0000");
    EXPECT_EQ(records[1].type, -1);
    EXPECT_EQ(records[1].data, "");
}

// A record continued past anything a record of the standard holds is read to its last line,
// marked and emptied, so that the record after it reads as it stands and memory stays small.
TEST(NtfRecords, ARecordPastTheLargestItCanHoldIsMarkedAndReadToItsEnd) {
    const struct {
        const char* label;
        size_t bytes;
        bool tooLong;
    } rows[] = {
        {"as large as a record can be", MaxNtfRecordBytes, false},
        {"one byte more", MaxNtfRecordBytes + 1, true},
    };
    for (const auto& row : rows) {
        const std::string data(row.bytes, '7');
        const auto records = RecordsOf(testsupport::NtfRecordLines(21, data) + "99END0%\r\n");
        ASSERT_EQ(records.size(), 2u) << row.label;
        EXPECT_EQ(records[0].tooLong, row.tooLong) << row.label;
        // Lines are counted even when the data is dropped. Of 80 columns, 76 carry data, and
        // adding 75 before dividing rounds up: 77 bytes give 152 / 76 = 2 lines.
        EXPECT_EQ(records[0].lines, static_cast<int64_t>((row.bytes + 75) / 76)) << row.label;
        EXPECT_EQ(records[0].data.size(), row.tooLong ? 0u : row.bytes) << row.label;
        EXPECT_EQ(records[1].type, 99) << row.label;
        EXPECT_FALSE(records[1].tooLong) << row.label;
    }
}

TEST(NtfRecords, BuilderLinesAreEightyColumnsAndReadBackWhole) {
    // 200 characters fill two lines of 76 and leave 48 for a third, so reading them back whole
    // also tests the joining.
    const std::string data(200, 'x');
    const std::string lines = testsupport::NtfRecordLines(7, data);
    EXPECT_EQ(lines.substr(0, 82).size(), 82u);
    EXPECT_EQ(lines.find("\r\n"), 80u);
    const auto records = RecordsOf(lines);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].data, data);
}

TEST(NtfFields, PositionsPastTheEndReadBlank) {
    const std::string data = "ABC 12 -7x";
    struct Row {
        size_t from, to;
        const char* text;
        // Positions count from 1 and include both ends: 4 to 6 is " 12", trimmed to "12". An end
        // past the data is cut back to it, while a start of 0 or a start after the end gives an
        // empty text. The integer needs the whole field to be a number, so "-7x" gives 0, not -7.
        int64_t integer;
    } rows[] = {{1, 3, "ABC", 0}, {4, 6, "12", 12},  {7, 9, "-7", -7}, {7, 10, "-7x", 0}, {9, 40, "7x", 0},
                {11, 20, "", 0},  {200, 300, "", 0}, {0, 2, "", 0},    {5, 4, "", 0}};
    for (const Row& row : rows) {
        EXPECT_EQ(NtfFieldText(data, row.from, row.to), row.text) << row.from << "-" << row.to;
        EXPECT_EQ(NtfFieldInteger(data, row.from, row.to), row.integer) << row.from << "-" << row.to;
    }
    EXPECT_EQ(NtfFieldNumber(" 12.5 ", 1, 6), 12.5);
    // The C library's strtod would take these spellings as infinity, not-a-number, an overflow or
    // hexadecimal; a field must give 0 for them, so that no such value reaches a coordinate.
    for (const char* odd : {"inf", "nan", "-inf", "1e999", "0x10"}) {
        EXPECT_EQ(NtfFieldNumber(odd, 1, 10), 0) << odd;
    }
    EXPECT_EQ(WithoutLeadingZeros("0021"), "21");
    // One zero has to stay, or a number of nothing but zeros would turn into an empty text.
    EXPECT_EQ(WithoutLeadingZeros("000"), "0");
    EXPECT_EQ(WithoutLeadingZeros(""), "");
}

TEST(NtfFields, TextOfWindows1252BytesBecomesUtf8) {
    EXPECT_EQ(NtfFieldText("  Caf\xE9  ", 1, 9), "Caf\xC3\xA9");
    // These bytes are already valid UTF-8 and pass unchanged; converting them as Windows-1252
    // would turn the one accented letter into two characters. The lone E9 above isn't valid UTF-8,
    // so it is converted.
    EXPECT_EQ(NtfFieldText("Caf\xC3\xA9", 1, 5), "Caf\xC3\xA9");
}

TEST(NtfGeometry, ReadsTwoAndThreeDimensionalRecordsInMetres) {
    NtfCoordinateForm form{6, 0.01, 415000, 125000};
    NtfRecord record;
    // GEOM_ID, GTYPE, count, then x y and a character per vertex.
    record.type = NtfGeometry2D;
    // The head takes 6 + 1 + 4 = 11 columns and each vertex 6 + 6 + 1 = 13. The first x is 415000
    // + 1000 * 0.01 = 415010.
    record.data = std::string("00000120002") +
                  "001000"
                  "002000"
                  "0" +
                  "003000"
                  "002000"
                  "0";
    std::vector<std::pair<double, double>> vertices;
    size_t end = 0;
    ReadNtfVertices(record, form, vertices, &end);
    ASSERT_EQ(vertices.size(), 2u);
    EXPECT_DOUBLE_EQ(vertices[0].first, 415010);
    EXPECT_DOUBLE_EQ(vertices[0].second, 125020);
    EXPECT_DOUBLE_EQ(vertices[1].first, 415030);
    // The end is the position, counted from 1, just after the last vertex: 12 is where the first
    // one begins.
    EXPECT_EQ(end, 12u + 2 * 13);

    record.type = NtfGeometry3D;
    // Here a vertex takes 20 columns, as a height of six and two more characters follow x and y;
    // stepping by 13 would misread the second vertex. The height isn't handed out.
    record.data = std::string("00000120002") +
                  "001000"
                  "002000"
                  "000077"
                  "00" +
                  "003000"
                  "002000"
                  "000088"
                  "00";
    // The vector still holds the two vertices of the flat record, so a size of 2 shows that each
    // read replaces its contents.
    ReadNtfVertices(record, form, vertices);
    ASSERT_EQ(vertices.size(), 2u);
    EXPECT_DOUBLE_EQ(vertices[1].first, 415030);
    EXPECT_DOUBLE_EQ(vertices[1].second, 125020);
}

TEST(NtfGeometry, ACountBeyondTheDataReadsOnlyTheVerticesThatBeginInIt) {
    NtfCoordinateForm form{6, 1, 0, 0};
    // The count says 9999, but the data stops after one x and y. That vertex counts although its
    // closing character is absent.
    NtfRecord record{NtfGeometry2D, "0000012999900000100000"
                                    "2"};
    std::vector<std::pair<double, double>> vertices;
    ReadNtfVertices(record, form, vertices);
    ASSERT_EQ(vertices.size(), 1u);
    EXPECT_DOUBLE_EQ(vertices[0].first, 1);
    EXPECT_DOUBLE_EQ(vertices[0].second, 2);
    // The count field reads -001, which must give no vertices and also clear the one left from the
    // read before.
    record.data = "0000012-001";
    ReadNtfVertices(record, form, vertices);
    EXPECT_TRUE(vertices.empty());
}

TEST(NtfSectionHeader, TakesLengthMultiplierAndOrigin) {
    const std::string data = std::string("SU12NE    ") + "12" + "00008" + "1" + "0000000100" + "00008" + "1" +
                             "0000000100" + "0000415000" + "0000125000";
    NtfCoordinateForm form;
    ReadNtfSectionHeader(data, form);
    EXPECT_EQ(form.length, 8);
    EXPECT_DOUBLE_EQ(form.multiplier, 0.1);
    EXPECT_DOUBLE_EQ(form.originX, 415000);
    EXPECT_DOUBLE_EQ(form.originY, 125000);
    // A zero length gives 10; a blank multiplier keeps the one in force.
    NtfCoordinateForm blank;
    ReadNtfSectionHeader("SU12NE    1200000", blank);
    EXPECT_EQ(blank.length, 10);
    EXPECT_DOUBLE_EQ(blank.multiplier, 0.01);
}

TEST(NtfTextAlignment, PositionDigitsGiveThePaintersCodes) {
    const char* digits = "012345678 9";
    // Digits 0 to 8 go in threes, so 7 gives 7 / 3 = 2. A blank and 9 fall back to 0, where plain
    // division would make 9 a 3.
    const int codes[] = {0, 0, 0, 1, 1, 1, 2, 2, 2, 0, 0};
    for (int i = 0; digits[i] != 0; ++i) {
        EXPECT_EQ(NtfTextAlignment(digits[i]), codes[i]) << digits[i];
    }
}

} // namespace
