// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/breadNTF.h"

#include "tests/support/NtfFixture.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

using testsupport::NtfFileBuilder;

// A file of the database name with a section header at (415000, 125000) whose third line gives
// the scale.
std::string FileOf(const std::string& name, int scale = 1250, int level = 3) {
    // Chained calls append records in order, and End closes the file before Bytes hands over its
    // text. The defaults, scale 1250 and level 3, give the 500 m sheet that many rows of the
    // product table expect.
    NtfFileBuilder file;
    file.Volume(level)
        .Database(name)
        .FeatureClass(1, "Building outline")
        .Section(415000, 125000, 6, 10, scale);
    return file.End().Bytes();
}

// One row of the product table. Both numbers use 0 as a marker, and the two are independent:
// OSCAR_OTHER has product 4 but sheet 0, so a file can be recognised and still take its size from
// its name.
struct ProductCase {
    const char* name;
    int product;  // 0: not recognised
    double sheet; // 0: the sheet name decides
};

// GoogleTest finds this overload by argument-dependent lookup when it prints a parameter. Without
// it a failing row would show as raw bytes of the struct instead of its database name.
void PrintTo(const ProductCase& row, std::ostream* out) {
    *out << row.name;
}

class NtfProductTest : public ::testing::TestWithParam<ProductCase> {};

// Recognition and the area of an NTF sheet named SU12NE: a recognised file covers its sheet from
// the section origin; otherwise the name gives the 5 km square (415000, 125000) too, so the two
// are told apart by the size.
TEST_P(NtfProductTest, RecognisesTheProductAndItsSheet) {
    const ProductCase& row = GetParam();
    testsupport::TempFolder folder;
    const std::string path = folder.write("SU12NE.ntf", FileOf(row.name));
    EXPECT_EQ(NtfProductCode(path), row.product);
    // The start value -1 differs from every expected result, so a call that answers true but
    // leaves the variables alone still fails below.
    double x1 = -1, y1 = -1, x2 = -1, y2 = -1;
    ASSERT_TRUE(NtfExtents(path, x1, y1, x2, y2));
    EXPECT_EQ(x1, 415000);
    EXPECT_EQ(y1, 125000);
    // For LAND-LINE.93 the edge is 500 and x2 must be 415500. For ADDRESS_POINT the row holds 0,
    // so the 5 km square of the name applies and x2 must be 420000.
    const double size = row.sheet > 0 ? row.sheet : 5000;
    EXPECT_EQ(x2, 415000 + size);
    EXPECT_EQ(y2, 125000 + size);
}

// Some rows pin how names are matched. The lower-case land-line.99 shows that case does not
// matter, and BOUNDARY-LINE2 gives 0 where BOUNDARY-LINE gives 5, so a matching beginning is not
// always enough. The two Oscar rows of 5000 equal the fallback size, so there the size alone
// cannot show which source was used.
INSTANTIATE_TEST_SUITE_P(
    DatabaseNames, NtfProductTest,
    ::testing::Values(ProductCase{"LAND-LINE.93", 3, 500}, ProductCase{"land-line.99", 3, 500},
                      ProductCase{"NLUD_1999", 3, 500}, ProductCase{"OSCAR_ASSET", 4, 5000},
                      ProductCase{"OSCAR_NETWORK", 4, 100000}, ProductCase{"OSCAR_ROUTE", 4, 50000},
                      ProductCase{"OSCAR_TRAFFIC", 4, 5000}, ProductCase{"OSCAR_OTHER", 4, 0},
                      ProductCase{"BOUNDARY-LINE", 5, 500}, ProductCase{"BOUNDARY-LINE2", 0, 0},
                      ProductCase{"OS_ROUTEPLANNER_DATA", 6, 500}, ProductCase{"OS_TRAVELMASTER_DATA", 0, 0},
                      ProductCase{"OS_LANDRANGER_DTM", 9, 500}, ProductCase{"BASEDATA.GB", 10, 100000},
                      ProductCase{"LAND-FORM_10KH", 14, 500}, ProductCase{"STRATEGI_2000", 12, 50000},
                      ProductCase{"MERIDIAN_01", 13, 20000}, ProductCase{"LAND-FORM_PANORAMA", 14, 500},
                      ProductCase{"L-F_PROFILE_CON", 14, 500}, ProductCase{"L-F_PROFILE_DTM", 15, 500},
                      ProductCase{"ADDRESS_POINT", 0, 0}, ProductCase{"DATA_SET", 0, 0},
                      ProductCase{"CODE_POINT", 0, 0}));

TEST(NtfRecognise, TheScaleOfTheThirdSectionLineSetsTheSheetSize) {
    testsupport::TempFolder folder;
    struct Row {
        int scale;
        double size; // 0: none, the sheet name decides
    } rows[] = {{1250, 500}, {2500, 1000}, {10000, 5000}, {5000, 0}};
    // Each pass overwrites the same path with another scale. A result remembered by path would
    // show up here, since the 2500 row would then still measure 500. Scales 10000 and 5000 both
    // end at 5000 m, the first by its own rule and the second through the sheet name.
    for (const Row& row : rows) {
        const std::string path = folder.write("SU12NE.ntf", FileOf("LAND-LINE.93", row.scale));
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        NtfExtents(path, x1, y1, x2, y2);
        EXPECT_EQ(x2 - x1, row.size > 0 ? row.size : 5000) << row.scale;
    }
    // A section header of one line: scale 2500, a 1000 m sheet.
    NtfFileBuilder file;
    // Record type 7 is the section header, written by hand here because the builder's Section also
    // writes the later lines. The two ten-digit fields at the end are the origin, so 0000415000
    // must come back as x1 = 415000.
    file.Volume()
        .Database("LAND-LINE.93")
        .Add(7, testsupport::NtfPad("SU12NE    1200006100000000100000610000000010", 44) + "0000415000" +
                    "0000125000");
    // The file is not named after its sheet, so the origin can come from nothing but the header.
    const std::string path = folder.write("other.ntf", file.End().Bytes());
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    NtfExtents(path, x1, y1, x2, y2);
    EXPECT_EQ(x1, 415000);
    EXPECT_EQ(x2, 416000);
}

TEST(NtfRecognise, ContoursTakeTheirSheetFromTheSecondSectionLine) {
    testsupport::TempFolder folder;
    NtfFileBuilder file;
    std::string section =
        testsupport::NtfPad("SU12NE    1200006100000000100000610000000010", 44) + "0000415000" + "0000125000";
    // Padding to column 96 places the next field where the reader looks for the sheet size of
    // contour data. The single value 20000 serves both axes: 415000 + 20000 = 435000 and 125000 +
    // 20000 = 145000.
    section = testsupport::NtfPad(section, 96) + "0000020000";
    file.Volume().Database("OS_LANDRANGER_CONT").Add(7, section);
    const std::string path = folder.write("contours.ntf", file.End().Bytes());
    EXPECT_EQ(NtfProductCode(path), 8);
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    NtfExtents(path, x1, y1, x2, y2);
    EXPECT_EQ(x2, 435000);
    EXPECT_EQ(y2, 145000);
}

TEST(NtfRecognise, RefusesMissingFilesAndBrokenVolumeHeaders) {
    testsupport::TempFolder folder;
    EXPECT_EQ(NtfProductCode(folder.file("missing.ntf")), 0);
    // The first record must be a volume header and must not be continued.
    const std::string land = FileOf("LAND-LINE.93");
    // Builds a volume header whose mark before the percent sign is 1, meaning that the record goes
    // on in the next line, which starts with 00. The substr(2) drops the record type of the good
    // file, so its remaining text can be reused behind another type.
    const std::string continued = "01" + std::string(20, ' ') + "1%\r\n00" + land.substr(2);
    const std::string other = "02" + land.substr(2);
    // The last two inputs are shorter than a record type, so recognition must cope with a file
    // that has no complete first record.
    for (const std::string& bytes : {continued, other, std::string("x"), std::string()}) {
        EXPECT_FALSE(NtfRecognise(folder.write("bad.ntf", bytes)));
        // The text given by the caller must be replaced after a refusal, unlike the OSCAR_OTHER
        // case further down, where the caller's text stays behind the prefix.
        std::string text = "kept";
        NtfProductName(0, text);
        EXPECT_EQ(text, "Ordnance Survey data: invalid format");
    }
}

TEST(NtfExtents, WithoutANtfFileTheSheetNameDecidesOrNothingChanges) {
    testsupport::TempFolder folder;
    double x1 = 1, y1 = 2, x2 = 3, y2 = 4;
    ASSERT_TRUE(NtfExtents(folder.write("SU12NE.ntf", "not ntf"), x1, y1, x2, y2));
    // The name is resolved in steps: SU starts at (400000, 100000), the digits 1 and 2 add 10000
    // and 20000, and NE adds 5000 to both, giving (415000, 125000).
    EXPECT_EQ(x1, 415000);
    EXPECT_EQ(x2, 420000);
    EXPECT_EQ(y1, 125000);
    EXPECT_EQ(y2, 130000);
    // An Address-Point file is not recognised: its name gives the extents.
    ASSERT_TRUE(NtfExtents(folder.write("TQ38.ntf", FileOf("ADDRESS_POINT")), x1, y1, x2, y2));
    EXPECT_EQ(x1, 530000);
    EXPECT_EQ(y1, 180000);
    EXPECT_EQ(x2, 535000);
    // A name whose first letter names no 500 km square leaves the caller's values.
    x1 = 1, y1 = 2, x2 = 3, y2 = 4;
    // The answer is true although no value changes, so a caller cannot learn from it whether
    // extents were found and must give the variables sensible values beforehand.
    ASSERT_TRUE(NtfExtents(folder.write("roads.ntf", "not ntf"), x1, y1, x2, y2));
    EXPECT_EQ(x1, 1);
    EXPECT_EQ(y2, 4);
    // The same lookup through Real48 arguments. The expected values are whole numbers, so they can
    // be compared exactly after the cast, and 125500 is the origin 125000 plus the 500 m sheet of
    // scale 1250.
    Real48 rx1 = 7, ry1 = 7, rx2 = 7, ry2 = 7;
    ASSERT_TRUE(NtfSheetExtents(folder.write("SU12NE.ntf", FileOf("LAND-LINE.93")), rx1, ry1, rx2, ry2));
    EXPECT_EQ(static_cast<double>(rx1), 415000);
    EXPECT_EQ(static_cast<double>(ry2), 125500);
}

TEST(NtfProductName, NamesTheProductsAndFallsBackToTheDatabaseName) {
    testsupport::TempFolder folder;
    struct Row {
        const char* database;
        int product;
        const char* name;
    } rows[] = {{"LAND-LINE.93", 3, "Land-Line"},         {"OSCAR_ASSET", 4, "Oscar Asset"},
                {"OSCAR_NETWORK", 4, "Oscar Network"},    {"OSCAR_ROUTE", 4, "Oscar Route"},
                {"OSCAR_TRAFFIC", 4, "Oscar Traffic"},    {"OSCAR_OTHER", 4, "given"},
                {"BOUNDARY-LINE", 5, "Boundary line"},    {"OS_LANDRANGER_CONT", 8, "Contours"},
                {"L-F_PROFILE_CON", 14, "Contours"},      {"OS_LANDRANGER_DTM", 9, "DTM"},
                {"L-F_PROFILE_DTM", 15, "DTM"},           {"MERIDIAN_01", 13, "Meridian"},
                {"STRATEGI", 12, "STRATEGI            "}, {"ADDRESS_POINT", 20, "Address-Point"}};
    for (const Row& row : rows) {
        // NtfProductName receives no path, so it relies on the database name kept from the latest
        // recognition. This call must come first: code 4 alone cannot tell Oscar Asset from Oscar
        // Route, nor can 14 or 12 give their texts. The result is ignored because the
        // ADDRESS_POINT row is not recognised, yet passing 20 still names it.
        NtfRecognise(folder.write("a.ntf", FileOf(row.database)));
        std::string text = "given";
        NtfProductName(row.product, text);
        EXPECT_EQ(text, std::string("Ordnance Survey data: ") + row.name) << row.database;
    }
}

TEST(NtfFeatureList, ListsTheClassesOfLandLineAndOscarOnly) {
    testsupport::TempFolder folder;
    NtfFileBuilder file;
    // Feature classes are read line by line: a description fills at most the rest of its line.
    const std::string longText(41, 'w');
    file.Volume().Database("LAND-LINE.93").FeatureClass(1, "Building outline").FeatureClass(1211, longText);
    file.Section(415000, 125000);
    const std::string path = folder.write("SU12NE.ntf", file.End().Bytes());
    TStringChain chain;
    // With true each text starts with the feature code in four digits, so class 1 becomes 0001
    // followed by its description. With false the description stands alone.
    ASSERT_TRUE(NtfFeatureList(path, chain, true));
    ASSERT_TRUE(chain);
    EXPECT_EQ(GetObjectString(chain->text), "0001Building outline");
    ASSERT_TRUE(chain->next);
    EXPECT_EQ(GetObjectString(chain->next->text), "1211" + longText);
    EXPECT_FALSE(chain->next->next);
    // The chain still holds the first list. The new one must replace it and not be appended, which
    // the first entry without its code shows.
    ASSERT_TRUE(NtfFeatureList(path, chain, false));
    EXPECT_EQ(GetObjectString(chain->text), "Building outline");
    // A refused product also empties the chain, so a caller is not left with the classes of the
    // file before.
    EXPECT_FALSE(NtfFeatureList(folder.write("b.ntf", FileOf("BOUNDARY-LINE")), chain, true));
    EXPECT_FALSE(chain);
    NtfClose();
}

TEST(FixNtfObject, MapsTheFeatureCodeOnceAndMovesPointNames) {
    testsupport::TempFolder folder;
    auto point = NewObjectRecord();
    auto line = NewObjectRecord();
    // FixNtfObject changes records in place, so the raw codes and names are put back before each
    // product. The id is not reset here.
    const auto prepare = [&]() {
        point->kind = ObjectPoint;
        point->styleNumber = 49;
        SetObjectString(point->name, "Spot");
        line->kind = ObjectLine;
        line->styleNumber = 1211;
        SetObjectString(line->name, "Kerb");
    };
    prepare();
    // FixNtfObject takes no product either and follows the file recognised last, so recognition
    // has to precede it.
    ASSERT_TRUE(NtfRecognise(folder.write("a.ntf", FileOf("LAND-LINE.93"))));
    FixNtfObject(point.get());
    FixNtfObject(line.get());
    EXPECT_EQ(point->styleNumber, 26);
    EXPECT_EQ(GetObjectString(point->id), "Spot");
    // A moved name leaves one blank behind, not an empty string. The line below keeps its name, as
    // the move applies to points.
    EXPECT_EQ(GetObjectString(point->name), " ");
    EXPECT_EQ(line->styleNumber, 20);
    EXPECT_EQ(GetObjectString(line->name), "Kerb");

    // Land-use data keeps point names; other products are left alone.
    prepare();
    // The id still holds Spot from the Land-Line pass, since prepare does not touch it.
    SetObjectString(point->id, "");
    ASSERT_TRUE(NtfRecognise(folder.write("a.ntf", FileOf("NLUD_1999"))));
    FixNtfObject(point.get());
    EXPECT_EQ(point->styleNumber, 26);
    EXPECT_EQ(GetObjectString(point->name), "Spot");
    prepare();
    ASSERT_TRUE(NtfRecognise(folder.write("a.ntf", FileOf("OSCAR_ASSET"))));
    FixNtfObject(point.get());
    EXPECT_EQ(point->styleNumber, 49);
}

} // namespace
