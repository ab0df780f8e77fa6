// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/nSDTS.h"

#include "surface/nSurface.h"
#include "tests/support/SdtsFixture.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

namespace {

using testsupport::SdtsModule;
using testsupport::SdtsRecord;
// Separates the parts inside one field, both in the field descriptions of the cell module and
// between module name and row number in each CELL field.
constexpr char kUnitEnd = testsupport::kSdtsUnitEnd;

// Describes one transfer, with defaults for a metric 16-bit elevation model, so that a test sets
// just what it varies. The row count is taken from rows, but columns is not derived from the
// bytes: it must be set to match them, as the float test does with 2.
struct Transfer {
    std::string format = "BI16";
    std::string unit = "METERS";
    std::string dataType = "DEM";
    std::vector<std::string> rows; // cell bytes of each row, the northern first
    int columns = 3;
};

// Puts the high byte first. The cast to an unsigned type keeps the sign from spreading in the
// shift: -32767 is 0x8001 and becomes the bytes 80 01.
std::string BigEndian16(std::vector<int16_t> values) {
    std::string bytes;
    for (const int16_t value : values) {
        bytes.push_back(static_cast<char>(static_cast<uint16_t>(value) >> 8));
        bytes.push_back(static_cast<char>(value & 0xff));
    }
    return bytes;
}

std::string BigEndianFloat(std::vector<float> values) {
    std::string bytes;
    for (const float value : values) {
        // The bits are copied, not converted, and then sent from the highest byte down. 100.5 has
        // the pattern 0x42C90000 and gives 42 C9 00 00.
        const auto bits = std::bit_cast<uint32_t>(value);
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.push_back(static_cast<char>(bits >> shift));
    }
    return bytes;
}

// Writes the modules of transfer "1234" and answers the name of its "iden" module.
std::string WriteTransfer(const testsupport::TempFolder& folder, const Transfer& transfer) {
    // The modules are separate files tied together by the shared prefix 1234, so the reader can
    // find them all from one name. A second call in the same folder replaces the whole transfer,
    // which the refusal test uses to get back to a good one.
    folder.write("1234IDEN.DDF", SdtsModule("IDEN", {"MODN", "RCID", "TITL", "DAST"},
                                            {{"IDEN", "1", "Test hill", transfer.dataType}}));
    folder.write("1234XREF.DDF",
                 SdtsModule("XREF", {"MODN", "RCID", "RSNM", "ZONE"}, {{"XREF", "1", "UTM", "33"}}));
    folder.write("1234IREF.DDF", SdtsModule("IREF", {"MODN", "RCID", "XORG", "YORG", "XHRS", "YHRS", "HFMT"},
                                            {{"IREF", "1", "0", "0", "30", "30", "BI32"}}));
    // X and Y place the north-west cell at (500, 2000). Together with the spacing of 30 from IREF
    // and these counts they fix the extents of the grid.
    folder.write("1234RSDF.DDF", SdtsModule("RSDF", {"MODN", "RCID", "RWXT", "CLXT", "X", "Y"},
                                            {{"RSDF", "1", std::to_string(transfer.rows.size()),
                                              std::to_string(transfer.columns), "500", "2000"}}));
    folder.write("1234DDSH.DDF", SdtsModule("DDSH", {"MODN", "RCID", "UNIT", "FMT"},
                                            {{"DDSH", "1", transfer.unit, transfer.format}}));
    // The order of the values matters: two null markers first, then the lowest and the highest
    // elevation. Cells equal to either marker count as empty.
    folder.write("1234DDOM.DDF", SdtsModule("DDOM", {"MODN", "RCID", "ATLB", "DVAL"},
                                            {{"DDOM", "1", "ELEVATION", "-9999"},
                                             {"DDOM", "2", "ELEVATION", "-32767"},
                                             {"DDOM", "3", "ELEVATION", "10"},
                                             {"DDOM", "4", "ELEVATION", "60"}}));
    // The cell module is put together from raw records because its CVLS field holds binary values.
    // The first record describes the fields, and each later one carries a single row.
    std::string cells =
        SdtsRecord({{"0000", "0000;&DDF RECORD IDENTIFIER"},
                    {"0001", "0100;&DDF RECORD IDENTIFIER"},
                    {"CELL", std::string("1600;&CELL") + kUnitEnd + "MODN!RCID!ROWI" + kUnitEnd + "(A)"},
                    {"CVLS", std::string("2000;&CVLS") + kUnitEnd + "ELEVATION" + kUnitEnd + "(B)"}});
    // Row numbers in the file start at 1, while the vector starts at 0, hence the added 1 in both
    // fields.
    for (size_t row = 0; row < transfer.rows.size(); ++row)
        cells += SdtsRecord({{"0001", std::to_string(row + 1)},
                             {"CELL", std::string("CEL0") + kUnitEnd + std::to_string(row + 1)},
                             {"CVLS", transfer.rows[row]}});
    folder.write("1234CEL0.DDF", cells);
    return folder.file("1234IDEN.DDF");
}

TEST(Tsdts, ReadsAnIntegerTransferWithItsNullMarkers) {
    testsupport::TempFolder folder;
    Transfer transfer;
    transfer.rows = {BigEndian16({10, -32767, 30}), BigEndian16({40, 50, -9999})};
    const std::string iden = WriteTransfer(folder, transfer);
    EXPECT_TRUE(TerIsSDTSDem(iden));
    Tsurface surface;
    ASSERT_TRUE(surface.Open(iden)) << surface.Error();
    EXPECT_EQ(surface.FileType(), 63);
    EXPECT_EQ(surface.Columns(), 3);
    EXPECT_EQ(surface.Rows(), 2);
    EXPECT_EQ(surface.XMin(), 500);
    // Extents run between cell centres, so three columns span two steps: 500 + 2 * 30 = 560. In
    // the same way two rows span one step, 2000 - 30 = 1970.
    EXPECT_EQ(surface.XMax(), 560);
    EXPECT_EQ(surface.YMax(), 2000);
    EXPECT_EQ(surface.YMin(), 1970);
    EXPECT_EQ(surface.CellWidth(), 30);
    EXPECT_EQ(surface.NullValue(), -9999);
    EXPECT_EQ(surface.ZMin(), 10);
    // The highest cell is 50, so 60 shows that the range comes from the values declared in DDOM
    // and not from a scan of the cells.
    EXPECT_EQ(surface.ZMax(), 60);
    // Surface rows count from the south while the file starts in the north. The first row written
    // is therefore row 1 here, and the 50 of the second row is found at (1, 0).
    EXPECT_EQ(surface.CellValue(0, 1), 10);
    EXPECT_EQ(surface.CellValue(1, 1), -9999); // the second marker reads as the first
    EXPECT_EQ(surface.CellValue(2, 1), 30);
    EXPECT_EQ(surface.CellValue(1, 0), 50);
    EXPECT_EQ(surface.CellValue(2, 0), -9999);

    Tsdts modules;
    // Opening by the cell module must lead to the same transfer: the title is held in IDEN and the
    // zone in XREF, so both have to be found from the shared prefix.
    ASSERT_TRUE(modules.Open(folder.file("1234CEL0.DDF"))) << modules.error;
    EXPECT_EQ(modules.title, "Test hill");
    EXPECT_TRUE(modules.utm);
    EXPECT_EQ(modules.zone, 33);
}

TEST(Tsdts, ReadsFloatCellsInFeet) {
    testsupport::TempFolder folder;
    Transfer transfer;
    transfer.format = "BFP32";
    transfer.unit = "FEET";
    transfer.columns = 2;
    transfer.rows = {BigEndianFloat({100.5f, -9999}), BigEndianFloat({-32767, 3000})};
    Tsurface surface;
    ASSERT_TRUE(surface.Open(WriteTransfer(folder, transfer))) << surface.Error();
    // A third of a yard of 0.914401828 m, about 0.3048006 m. Cells and the declared range are both
    // scaled by it, so 100.5 feet read as roughly 30.63 m.
    const double foot = 0.914401828 / 3;
    EXPECT_DOUBLE_EQ(surface.CellValue(0, 1), 100.5 * foot);
    // Null markers are recognised before the scaling. Otherwise an empty cell would turn into a
    // height of about -3048 m.
    EXPECT_EQ(surface.CellValue(1, 1), -9999);
    EXPECT_EQ(surface.CellValue(0, 0), -9999);
    EXPECT_DOUBLE_EQ(surface.CellValue(1, 0), 3000 * foot);
    EXPECT_DOUBLE_EQ(surface.ZMax(), 60 * foot);
}

TEST(Tsdts, RefusesOtherFormatsCutOffCellsAndOtherTransfers) {
    testsupport::TempFolder folder;
    Transfer wide;
    wide.format = "BI32";
    // Twelve bytes are exactly three cells of four bytes, so the row is complete and the format is
    // the sole reason for refusal.
    wide.rows = {std::string(12, '\0')};
    Tsdts first;
    EXPECT_FALSE(first.Open(WriteTransfer(folder, wide)));
    EXPECT_NE(first.error.find("BI32"), std::string::npos) << first.error;

    Transfer cut;
    cut.rows = {BigEndian16({1, 2, 3}), BigEndian16({4, 5, 6})};
    WriteTransfer(folder, cut);
    const std::string cells = folder.read("1234CEL0.DDF");
    // Dropping five bytes from the end cuts into the last row, while its record still announces
    // the full length. Open itself has to notice this, before any cell is asked for.
    folder.write("1234CEL0.DDF", cells.substr(0, cells.size() - 5));
    Tsdts second;
    EXPECT_FALSE(second.Open(folder.file("1234IDEN.DDF")));
    EXPECT_FALSE(second.error.empty());

    Transfer lines;
    // The modules and cells are otherwise complete, so the data type alone makes both the check
    // and the opening answer false.
    lines.dataType = "DLG";
    lines.rows = {BigEndian16({1, 2, 3})};
    const std::string iden = WriteTransfer(folder, lines);
    EXPECT_FALSE(TerIsSDTSDem(iden));
    Tsdts third;
    EXPECT_FALSE(third.Open(iden));
    EXPECT_FALSE(TerIsSDTSDem(folder.file("absent.ddf")));
}

TEST(Tsdts, FormatCodes) {
    // The codes follow a pattern: the bit width alone for BI, plus 100 for BUI and plus 200 for
    // BFP, so BUI16 is 116 and BFP32 is 232. An unknown name such as R gives -1. Having a code
    // does not mean that cells can be read: BI32 has one, and Open refuses it above.
    const struct {
        const char* name;
        int32_t code;
    } rows[] = {{"BI8", 8},     {"BI16", 16},   {"BI24", 24},   {"BI32", 32},   {"BI64", 64},
                {"BUI8", 108},  {"BUI16", 116}, {"BUI24", 124}, {"BUI32", 132}, {"BUI64", 164},
                {"BFP32", 232}, {"BFP64", 264}, {"R", -1},      {"", -1}};
    for (const auto& row : rows)
        EXPECT_EQ(SdtsFormatCode(row.name), row.code) << row.name;
}

} // namespace
