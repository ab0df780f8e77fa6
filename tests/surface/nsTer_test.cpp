// SPDX-License-Identifier: GPL-3.0-or-later
#include "surface/as_Ter.h"
#include "surface/nsTer.h"
#include "tests/support/TempFolder.h"

#include "platform/ByteOrder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using nsTer::Tter;

// Checks the grid file accessor against files assembled byte by byte, so that its reading and
// writing are not merely tested against each other. The Put helpers append little-endian fields,
// Header and FloatGrid build whole files from them, and Bytes turns the result into the string
// that TempFolder writes and reads. The tests cover the two-byte height code, creation, update,
// refused headers and reads beyond the sides. Where a file is examined after writing, the accessor
// is closed or leaves its scope first, since that is when the file is finished.
std::string Bytes(const std::vector<uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

void PutF32(std::vector<uint8_t>& bytes, float value) {
    uint8_t field[4];
    platform::WriteF32LE(field, value);
    bytes.insert(bytes.end(), field, field + 4);
}

void PutI32(std::vector<uint8_t>& bytes, int32_t value) {
    uint8_t field[4];
    platform::WriteI32LE(field, value);
    bytes.insert(bytes.end(), field, field + 4);
}

void PutU16(std::vector<uint8_t>& bytes, uint16_t value) {
    uint8_t field[2];
    platform::WriteU16LE(field, value);
    bytes.insert(bytes.end(), field, field + 2);
}

// A header written field by field: version 3, the flags, origin, range, cell sizes and counts.
std::vector<uint8_t> Header(uint8_t flags, uint8_t latLong, float x, float y, float minimum, float maximum,
                            float cellWidth, float cellHeight, int32_t rows, int32_t columns) {
    // Four single bytes, six floats and two integers make a header of 36 bytes. Flags of 2 go with
    // 4-byte cells and 0 with 2-byte codes.
    std::vector<uint8_t> bytes = {3, flags, latLong, 0};
    for (float value : {x, y, minimum, maximum, cellWidth, cellHeight})
        PutF32(bytes, value);
    // Rows come before columns in the file, the opposite of the order that Create takes.
    PutI32(bytes, rows);
    PutI32(bytes, columns);
    return bytes;
}

// A 4-byte grid of columns x rows whose cell (c, r) is 10 c + r x r, with trailer (8, -9999).
std::string FloatGrid(testsupport::TempFolder& folder, const std::string& name, int columns, int rows) {
    std::vector<uint8_t> bytes = Header(2, 0, 100, 200, 0, 0, 10, 10, rows, columns);
    // Cells are stored row by row, so the row loop has to be the outer one. The r x r term makes
    // heights curve along y, which lets a linear extrapolation be told from the true formula.
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            PutF32(bytes, static_cast<float>(10 * c + r * r));
    PutI32(bytes, 8);
    PutF32(bytes, -9999);
    return folder.write(name, Bytes(bytes));
}

struct CodeRow {
    uint16_t code;
    double height;
};

// The step between codes depends on the height: 1 m below code 5000, 0.5 m up to 9000, 0.1 m up to
// 40000, 0.2 m up to 60000 and 0.4 m above. Code 65535 is therefore 7000 + 5535 x 0.4 = 9214. The
// table takes the codes at and beside the changes of step, where a wrong branch would show.
TEST(TerHeightCode, DecodesAndEncodesTheBoundariesBothWays) {
    const CodeRow rows[] = {{10000, 0},     {10001, 0.1},    {9999, -0.1},   {9000, -100},  {5000, -2100},
                            {40000, 3000},  {40001, 3000.2}, {60000, 7000},  {65535, 9214}, {0, -7100},
                            {8999, -100.5}, {4999, -2101},   {60001, 7000.4}};
    for (const CodeRow& row : rows) {
        // Decoding yields fractions such as 0.1 that have no exact binary form, hence the
        // tolerance; the code coming back must be exact.
        EXPECT_NEAR(Tter::DecodeHeight(row.code), row.height, 1e-9) << "code " << row.code;
        EXPECT_EQ(Tter::EncodeHeight(row.height), row.code) << "height " << row.height;
    }
}

TEST(TerHeightCode, RoundsHalvesToEvenAndHoldsHeightsOutsideTheRange) {
    // 2 (h + 100) is exactly -0.5 and -1.5 here; -1800.5 and -1801.5 below.
    EXPECT_EQ(Tter::EncodeHeight(-100.25), 9000);
    // -1.5 goes to -2, so the code is 9000 - 2 = 8998; rounding halves upwards would give 8999.
    // The case above rules out rounding away from zero, which would turn -0.5 into -1.
    EXPECT_EQ(Tter::EncodeHeight(-100.75), 8998);
    EXPECT_EQ(Tter::EncodeHeight(-1000.25), 7200);
    EXPECT_EQ(Tter::EncodeHeight(-1000.75), 7198);
    EXPECT_EQ(Tter::EncodeHeight(0.25), 10002); // 2.5 rounds to 2
    EXPECT_EQ(Tter::EncodeHeight(0.35), 10004); // 3.5 rounds to 4
    // Above 9214 m the code stays at its top instead of wrapping round to a low height.
    EXPECT_EQ(Tter::EncodeHeight(9300), 65535);
    EXPECT_EQ(Tter::EncodeHeight(1e9), 65535);
    // Below -7100, the height of code 0, the code stays at 0.
    EXPECT_EQ(Tter::EncodeHeight(-9000), 0);
}

TEST(TerGrid, NewGridIsHeaderNullCellsAndTrailer) {
    testsupport::TempFolder folder;
    const std::string path = folder.file("new.ter");
    {
        Tter grid;
        // Nothing is written and Close isn't called, so the file below is what creation and the
        // end of the block produce.
        ASSERT_TRUE(grid.Create(path, 1000, 2000, 5, 3, 2, -9999));
        EXPECT_TRUE(grid.Writing());
    }
    // The height range starts inverted, with its minimum far above its maximum, so the first
    // height written replaces both. Null cells leave it that way.
    std::vector<uint8_t> expected = Header(2, 0, 1000, 2000, 9.9e32f, -9.9e32f, 5, 5, 2, 3);
    for (int cell = 0; cell < 6; ++cell)
        PutF32(expected, -9999);
    PutI32(expected, 8);
    PutF32(expected, -9999);
    const std::string written = folder.read("new.ter");
    // 36 bytes of header, 6 cells of 4 bytes and a trailer of 8 bytes make 68; the trailer
    // therefore starts at byte 60.
    ASSERT_EQ(written.size(), 68u);
    EXPECT_EQ(written, Bytes(expected));
    EXPECT_EQ(platform::ReadI32LE(reinterpret_cast<const uint8_t*>(written.data()) + 60), 8);
}

// Several blocks of the cell buffer: cells written in an order that jumps between blocks, read
// back through a second accessor, and the file compared with the bytes written directly.
TEST(TerGrid, GridOfManyBlocksGivesTheBytesOfADirectWrite) {
    testsupport::TempFolder folder;
    const int columns = 300, rows = 250;
    const std::string path = folder.file("large.ter");
    {
        Tter grid;
        ASSERT_TRUE(grid.Create(path, 0, 0, 1, columns, rows, -1));
        // Going down the columns puts successive writes a whole row, 300 x 4 = 1200 bytes, apart.
        for (int c = 0; c < columns; ++c)
            for (int r = rows - 1; r >= 0; --r)
                ASSERT_TRUE(grid.WriteCell(c, r, c * 1000 + r));
        double value = 0;
        EXPECT_TRUE(grid.ReadCell(value, 299, 0)) << "a created grid reads what was written";
        EXPECT_EQ(value, 299000);
    }
    // The largest height is 299 x 1000 + 249 = 299249, which a 4-byte float still holds exactly.
    std::vector<uint8_t> expected = Header(2, 0, 0, 0, 0, 299249, 1, 1, rows, columns);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            PutF32(expected, static_cast<float>(c * 1000 + r));
    PutI32(expected, 8);
    PutF32(expected, -1);
    // Compared inside EXPECT_TRUE, so a mismatch doesn't print two files of 300 kB.
    EXPECT_TRUE(folder.read("large.ter") == Bytes(expected));
    Tter grid;
    ASSERT_TRUE(grid.OpenForUpdate(path));
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            double value = 0;
            ASSERT_TRUE(grid.ReadCell(value, c, r));
            ASSERT_EQ(value, c * 1000 + r);
            // Writing back the value just read marks cells as changed without altering them, so a
            // block put back in the wrong place would show in the comparison below.
            ASSERT_TRUE(grid.WriteCell(c, r, value));
        }
    // Called explicitly because a destructor couldn't report a failed write.
    ASSERT_TRUE(grid.Close());
    EXPECT_TRUE(folder.read("large.ter") == Bytes(expected))
        << "an update writing the same cells changes nothing";
}

TEST(TerGrid, CreatedGridReplacesAnOldOneOnlyWhenClosed) {
    testsupport::TempFolder folder;
    const std::string path = folder.write("old.ter", "the old grid");
    Tter grid;
    ASSERT_TRUE(grid.Create(path, 0, 0, 1, 2, 2, 0));
    // Until Close the new grid is kept apart from the target, so an abandoned run costs nothing.
    EXPECT_EQ(folder.read("old.ter"), "the old grid");
    ASSERT_TRUE(grid.WriteCell(1, 1, 7));
    ASSERT_TRUE(grid.Close());
    Tter reread;
    ASSERT_TRUE(reread.Open(path));
    double value = 0;
    EXPECT_TRUE(reread.ReadCell(value, 1, 1));
    EXPECT_EQ(value, 7);
}

TEST(TerGrid, HeightRangeCoversWrittenCellsButNotTheNullValue) {
    testsupport::TempFolder folder;
    const std::string path = folder.file("range.ter");
    {
        Tter grid;
        ASSERT_TRUE(grid.Create(path, 0, 0, 1, 3, 2, -9999));
        EXPECT_TRUE(grid.WriteCell(0, 0, 5));
        EXPECT_TRUE(grid.WriteCell(2, 1, 12));
        // Were the null value counted as a height, the minimum would become -9999 instead of 5.
        EXPECT_TRUE(grid.WriteCell(1, 1, -9999));
        // Valid columns are 0 to 2; a write outside is refused and its height 1 must not reach the
        // range either.
        EXPECT_FALSE(grid.WriteCell(3, 0, 1)) << "outside the grid";
        EXPECT_FALSE(grid.WriteCell(0, -1, 1));
    }
    Tter grid;
    ASSERT_TRUE(grid.Open(path));
    EXPECT_EQ(grid.Header().minimum, 5);
    EXPECT_EQ(grid.Header().maximum, 12);
    EXPECT_EQ(grid.NullValue(), -9999);
    // Starts at 1 so that the 0 seen after the failed read must have been set by ReadCell.
    double value = 1;
    EXPECT_FALSE(grid.ReadCell(value, -1, 0));
    EXPECT_EQ(value, 0);
    EXPECT_TRUE(grid.ReadCell(value, 2, 1));
    EXPECT_EQ(value, 12);
    // Maxima are the positions of the last nodes: 0 + (3 - 1) x 1 = 2, not 3.
    EXPECT_DOUBLE_EQ(grid.XMax(), 2);
    EXPECT_DOUBLE_EQ(grid.YMax(), 1);
}

TEST(TerGrid, UpdateWithoutWritesLeavesTheFileAsItWas) {
    testsupport::TempFolder folder;
    const std::string path = FloatGrid(folder, "hills.ter", 4, 3);
    // FloatGrid leaves the range in the header at 0..0 although its heights reach 34, so a close
    // that rewrote the header would change these bytes.
    const std::string before = folder.read("hills.ter");
    {
        Tter grid;
        ASSERT_TRUE(grid.OpenForUpdate(path));
        double value = 0;
        EXPECT_TRUE(grid.ReadCell(value, 3, 2));
        EXPECT_EQ(value, 34);
    }
    EXPECT_EQ(folder.read("hills.ter"), before);
}

TEST(TerGrid, UpdateOfTwoByteGridWithoutTrailerKeepsItsCells) {
    testsupport::TempFolder folder;
    // 3 x 2 cells of 2-byte codes and no trailer: 48 bytes, the last 8 of them cells.
    std::vector<uint8_t> bytes = Header(0, 0, 0, 0, 0, 0, 1, 1, 2, 3);
    const uint16_t codes[] = {10010, 10020, 10030, 10040, 10050, 10060};
    for (uint16_t code : codes)
        PutU16(bytes, code);
    const std::string path = folder.write("codes.ter", Bytes(bytes));
    {
        Tter grid;
        ASSERT_TRUE(grid.OpenForUpdate(path));
        EXPECT_EQ(grid.CellMode(), 0);
        // The last 8 bytes are the codes of cells 2 to 5. Taking them for a trailer would give a
        // made-up null value.
        EXPECT_EQ(grid.NullValue(), 0) << "no trailer after 4-byte cells";
        EXPECT_TRUE(grid.WriteCell(0, 0, 1.5));
    }
    const std::string after = folder.read("codes.ter");
    // 36 bytes of header and 6 codes of 2 bytes; closing must not append a trailer that the file
    // didn't have.
    ASSERT_EQ(after.size(), 48u);
    Tter grid;
    ASSERT_TRUE(grid.Open(path));
    // The codes decode as (code - 10000) / 10, so 10010 to 10060 are heights 1 to 6; the first was
    // replaced by 1.5.
    const double expected[] = {1.5, 2, 3, 4, 5, 6};
    for (int cell = 0; cell < 6; ++cell) {
        double value = 0;
        EXPECT_TRUE(grid.ReadCell(value, cell % 3, cell / 3));
        EXPECT_NEAR(value, expected[cell], 1e-9) << "cell " << cell;
    }
}

TEST(TerGrid, RefusesHeadersThatDoNotFitTheFile) {
    testsupport::TempFolder folder;
    struct Case {
        const char* label;
        int32_t rows, columns;
        int cellBytes;
    };
    // Two rows of three 4-byte cells need 24 bytes, and the third case supplies 20. In the last
    // case the product is 2^60, which wraps to 0 in 32 bits and would then seem to fit.
    const Case cases[] = {{"negative rows", -1, 3, 0},
                          {"negative columns", 2, -3, 0},
                          {"cells past the end", 2, 3, 20},
                          {"counts whose product overflows", 0x40000000, 0x40000000, 24}};
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = Header(2, 0, 0, 0, 0, 0, 1, 1, c.rows, c.columns);
        bytes.resize(bytes.size() + static_cast<size_t>(c.cellBytes));
        const std::string path = folder.write("bad.ter", Bytes(bytes));
        Tter grid;
        EXPECT_FALSE(grid.Open(path)) << c.label;
        // The message has to name the file, so that a user who opened several knows which one was
        // refused.
        EXPECT_NE(grid.Error().find("bad.ter"), std::string::npos) << c.label;
    }
    // Four bytes, far less than the header of 36.
    const std::string shortPath = folder.write("short.ter", "tiny");
    Tter grid;
    EXPECT_FALSE(grid.Open(shortPath));
}

TEST(TerGrid, LatLongByteOrSmallCellsMeanDegrees) {
    testsupport::TempFolder folder;
    // One cell and no trailer are enough, as only the header matters here.
    const auto write = [&](const std::string& name, uint8_t latLong, float cellWidth) {
        std::vector<uint8_t> bytes = Header(2, latLong, 0, 0, 0, 0, cellWidth, cellWidth, 1, 1);
        PutF32(bytes, 0);
        return folder.write(name, Bytes(bytes));
    };
    EXPECT_TRUE(nsTer::TerIsLatLong(write("small.ter", 0, 0.001f)));
    EXPECT_TRUE(nsTer::TerIsLatLong(write("flagged.ter", 1, 50)));
    EXPECT_FALSE(nsTer::TerIsLatLong(write("metres.ter", 0, 50)));
    // A file that can't be opened answers false, the same as a grid in metres, so callers can't
    // use this to test for existence.
    EXPECT_FALSE(nsTer::TerIsLatLong(folder.file("missing.ter")));
}

TEST(TerExtendedRead, ExtrapolatesLinearlyBeyondSidesAndCorners) {
    testsupport::TempFolder folder;
    const std::string path = FloatGrid(folder, "hills.ter", 4, 6);
    as_Ter::Tter grid;
    ASSERT_TRUE(grid.Open(path));
    // Repeats the formula of FloatGrid, so expected values can be written in terms of cells inside
    // the grid.
    const auto cell = [](int c, int r) { return 10.0 * c + r * r; };
    double value = 0;
    EXPECT_TRUE(grid.ReadCellExtended(value, 2, 3));
    EXPECT_EQ(value, cell(2, 3));
    // False means that the cell lies outside, but the value is filled in all the same: 2 x 16 - 26
    // = 6.
    EXPECT_FALSE(grid.ReadCellExtended(value, -1, 4));
    EXPECT_EQ(value, 2 * cell(0, 4) - cell(1, 4));
    EXPECT_FALSE(grid.ReadCellExtended(value, 2, 6));
    // 2 x 45 - 36 = 54, where the formula carried on to row 6 would give 56: the extension is a
    // straight line through the last two rows.
    EXPECT_EQ(value, 2 * cell(2, 5) - cell(2, 4));
    EXPECT_FALSE(grid.ReadCellExtended(value, 4, 6));
    // At a corner the line runs along the diagonal, through (2, 4) and (3, 5): 2 x 55 - 36 = 74.
    EXPECT_EQ(value, 2 * cell(3, 5) - cell(2, 4));
    EXPECT_FALSE(grid.ReadCellExtended(value, -1, -1));
    EXPECT_EQ(value, 2 * cell(0, 0) - cell(1, 1));
}

} // namespace
