// SPDX-License-Identifier: GPL-3.0-or-later
#include "geodesy/ngMatrix.h"

#include "geodesy/ngProjection.h"
#include "gps/nGPS.h"
#include "tests/geodesy/GeodesyFixtures.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

using matrixtest::Cell;
using matrixtest::Header;
using matrixtest::MatrixBytes;
using matrixtest::NationalGridHeader;
using testsupport::TempFolder;

namespace {

// Checks that tMatrix loads correction grids, interpolates them bilinearly and applies them in its
// forward and inverse projection. Matrix files are built as bytes from a header and cells, written
// to the fixture's temporary folder and loaded from there. Expected values are worked by hand from
// the node values or come from TransverseMercatorForward on the scaled ellipsoid. Tests that load
// several files reuse one matrix, so each Load has to replace what the former one left. The matrix
// calls take radians; this factor converts where a test states degrees.
constexpr double kDegree = std::numbers::pi / 180;
// A cell over southern England from about 4° W, 50° N, 20 by 10 spacings of about 0.11°; the
// values are binary fractions, so that the cell's edges are exact.
constexpr double kWest = -0.0703125, kSouth = 0.875, kSpacing = 1.0 / 512;

Cell EnglandCell() {
    Cell cell{kWest, kSouth, kSpacing, 20, 10, {}, {400096, -100080, 50}};
    return cell;
}

// The National Grid's ellipsoid as the matrix works on it: Airy 1830 times k0.
TDatumRec ScaledAiry() {
    TDatumRec record = NationalGridHeader().ellipsoid;
    // TransverseMercatorForward has no scale argument, so k0 must already be in the axes when the
    // record reaches it.
    ScaleEllipsoid(record, 0.9996012717);
    return record;
}

// GoogleTest builds a new fixture for each test, so neither files nor loaded cells pass from one
// test to the next. Within a test both members persist.
class MatrixTest : public ::testing::Test {
protected:
    // Returns the path, ready for Load. The order of the cells in the vector is the order in the
    // file, and so the index that FindCell returns and Interpolate takes.
    std::string Write(const Header& header, const std::vector<Cell>& cells,
                      const std::string& name = "t.mtx") {
        return folder.write(name, MatrixBytes(header, cells));
    }
    TempFolder folder;
    tMatrix matrix;
};

TEST_F(MatrixTest, MissingFileLoadsNothingAndSaysNothing) {
    EXPECT_FALSE(matrix.Load(folder.file("absent.mtx")));
    EXPECT_FALSE(matrix.IsLoaded());
    // An absent file is told apart from a damaged one by the empty error text; the damaged files
    // further down must leave a message.
    EXPECT_TRUE(matrix.LastError().empty());
}

TEST_F(MatrixTest, InterpolatesBilinearlyInEveryUnit) {
    // Nodes round (column 3, row 2): easting 100, 200 along the south row and 300, 500 along the
    // north row; a point a quarter across and halfway up.
    Cell cell = EnglandCell();
    // With the other nodes at 0, reading a wrong neighbour pulls the result visibly away from the
    // expected value.
    cell.fill = {0, 0, 0};
    // Each node is column, row, easting, northing, height, with columns counted from the west and
    // rows from the south.
    cell.nodes = {{3, 2, 100, 1000, 10}, {4, 2, 200, 2000, 30}, {3, 3, 300, 3000, 50}, {4, 3, 500, 5000, 90}};
    const double longitude = kWest + 3.25 * kSpacing, latitude = kSouth + 2.5 * kSpacing;
    // South: 100 + 0.25 × 100 = 125; north: 300 + 0.25 × 200 = 350; halfway: 237.5.
    struct Unit {
        int32_t code;
        double divisor;
    };
    // The stored numbers stay the same and only the unit code changes, so the result must shrink
    // by the divisor: an easting of 237.5 becomes 23.75, 2.375 and 0.2375.
    for (const Unit unit : {Unit{0, 1}, Unit{1, 10}, Unit{2, 100}, Unit{3, 1000}}) {
        Header header = NationalGridHeader();
        header.unitCode = unit.code;
        ASSERT_TRUE(matrix.Load(Write(header, {cell}, "unit" + std::to_string(unit.code) + ".mtx")));
        long double easting = 0, northing = 0, height = 0;
        EXPECT_TRUE(matrix.Interpolate(0, longitude, latitude, easting, northing, height));
        EXPECT_NEAR(static_cast<double>(easting), 237.5 / unit.divisor, 1e-9) << "unit code " << unit.code;
        // Northings are ten times the eastings: south 1250, north 3500, halfway 2375. The
        // tolerance is ten times wider to match.
        EXPECT_NEAR(static_cast<double>(northing), 2375 / unit.divisor, 1e-8) << "unit code " << unit.code;
        // Height: south 15, north 60, halfway 37.5.
        EXPECT_NEAR(static_cast<double>(height), 37.5 / unit.divisor, 1e-9) << "unit code " << unit.code;
    }
}

TEST_F(MatrixTest, CellEdgesAreOutside) {
    ASSERT_TRUE(matrix.Load(Write(NationalGridHeader(), {EnglandCell()})));
    // One spacing above the south edge, so that in the east and west checks only the longitude can
    // put the point outside.
    const double inside = kSouth + kSpacing;
    EXPECT_EQ(matrix.FindCell(kWest, inside), -1);
    EXPECT_EQ(matrix.FindCell(kWest + 20 * kSpacing, inside), -1);
    EXPECT_EQ(matrix.FindCell(kWest + kSpacing, kSouth), -1);
    EXPECT_EQ(matrix.FindCell(kWest + kSpacing, kSouth + 10 * kSpacing), -1);
    // 1e-12 rad is about 6 micrometres on the ground, so the edge itself is excluded but next to
    // nothing inside it is lost.
    EXPECT_EQ(matrix.FindCell(kWest + 1e-12, inside), 0);
    EXPECT_EQ(matrix.FindCell(kWest + 20 * kSpacing - 1e-12, kSouth + 10 * kSpacing - 1e-12), 0);
}

TEST_F(MatrixTest, RowsAreFortyOneNodesLongWhateverTheWidth) {
    // A cell two spacings wide: row 1 starts at node 41, so its nodes sit past a long gap of
    // nodes (filled with a value that must never be read).
    Cell narrow{kWest, kSouth, kSpacing, 2, 2, {}, {999, 999, 999}};
    // The easting spells out the node's place: 12 is row 1, column 2. If rows were only as long as
    // the cell is wide, row 1 would be looked for at node 3 and give the fill of 999.
    for (int row = 0; row <= 2; ++row)
        for (int column = 0; column <= 2; ++column)
            narrow.nodes.push_back({column, row, 10 * row + column, 0, 0});
    // A cell forty spacings wide uses node 40 of its rows.
    Cell wide{kWest, kSouth + 0.0625, kSpacing, 40, 1, {}, {0, 0, 0}};
    // Only the easternmost pair of columns differs, so a point midway between them gives 150 only
    // if node 40 is read from the same row as node 39.
    wide.nodes = {{39, 0, 100, 0, 0}, {40, 0, 200, 0, 0}, {39, 1, 100, 0, 0}, {40, 1, 200, 0, 0}};
    ASSERT_TRUE(matrix.Load(Write(NationalGridHeader(), {narrow, wide})));

    long double easting = 0, northing = 0, height = 0;
    EXPECT_TRUE(
        matrix.Interpolate(0, kWest + 1.5 * kSpacing, kSouth + 1.5 * kSpacing, easting, northing, height));
    // Nodes 11, 12, 21, 22 round the point: 16.5.
    EXPECT_NEAR(static_cast<double>(easting), 16.5, 1e-9);
    // The wide cell starts 0.0625 × 512 = 32 spacings north of the narrow one, which is 2 high, so
    // the two do not overlap. Index 1 is its place in the file.
    EXPECT_TRUE(matrix.Interpolate(1, kWest + 39.5 * kSpacing, kSouth + 0.0625 + 0.5 * kSpacing, easting,
                                   northing, height));
    EXPECT_NEAR(static_cast<double>(easting), 150, 1e-9);
}

TEST_F(MatrixTest, FirstOverlappingCellWins) {
    Cell first = EnglandCell();
    Cell second = EnglandCell();
    second.west = kWest - kSpacing;
    second.fill = {400500, -100500, 0};
    ASSERT_TRUE(matrix.Load(Write(NationalGridHeader(), {first, second})));
    // The second cell starts one spacing further west and is equally wide, so this point lies in
    // both and the earlier index must be returned. The next point lies west of the first cell and
    // only the second holds it.
    EXPECT_EQ(matrix.FindCell(kWest + kSpacing, kSouth + kSpacing), 0);
    EXPECT_EQ(matrix.FindCell(kWest - 0.5 * kSpacing, kSouth + kSpacing), 1);
}

TEST_F(MatrixTest, ForwardAddsNodeValuesToTheProjectionAndInverseUndoesIt) {
    struct Row {
        const char* label;
        matrixtest::Node fill;
        double eastingAdded, northingAdded, heightAdded;
    };
    const Row rows[] = {
        {"false origin plus correction", {400096, -100080, 50}, 400096, -100080, 50},
        // An easting below 1000 and a northing above -1000 stand for the false origin.
        {"values that cannot hold the false origin", {500, 0, 0}, 400000, -100000, 0},
    };
    // This point falls inside the cell, at about column 9.2 and row 3.3, so the correction
    // applies.
    const long double longitude = -3 * kDegree, latitude = 50.5 * kDegree;
    long double plainEasting = 0, plainNorthing = 0;
    // The false origin is passed as 0, 0, so the differences below are exactly what the matrix
    // itself adds.
    TransverseMercatorForward(ScaledAiry(), longitude, latitude, 49 * kDegree, -2 * kDegree, 0, 0,
                              plainEasting, plainNorthing);
    for (const Row& row : rows) {
        Cell cell = EnglandCell();
        cell.fill = row.fill;
        ASSERT_TRUE(matrix.Load(Write(NationalGridHeader(), {cell}, std::string(row.label) + ".mtx")));
        long double easting = 0, northing = 0, heightOut = 0;
        matrix.Forward(easting, northing, longitude, latitude, 10, heightOut);
        EXPECT_NEAR(static_cast<double>(easting - plainEasting), row.eastingAdded, 1e-6) << row.label;
        EXPECT_NEAR(static_cast<double>(northing - plainNorthing), row.northingAdded, 1e-6) << row.label;
        EXPECT_NEAR(static_cast<double>(heightOut), 10 + row.heightAdded, 1e-9) << row.label;

        long double backLongitude = 0, backLatitude = 0, backHeight = 0;
        // Inverse gets the corrected height, not the original 10, and has to take the node height
        // off again: in the first row 60 goes in and 10 must come back.
        matrix.Inverse(backLongitude, backLatitude, easting, northing, heightOut, backHeight);
        EXPECT_NEAR(static_cast<double>(backLongitude), longitude, 1e-10) << row.label;
        EXPECT_NEAR(static_cast<double>(backLatitude), latitude, 1e-10) << row.label;
        EXPECT_NEAR(static_cast<double>(backHeight), 10, 1e-9) << row.label;
    }
}

TEST_F(MatrixTest, NodesWithoutDataAndPointsOutsideGetNoCorrection) {
    Cell cell = EnglandCell();
    // Only the height holds the no-data value; easting and northing look usable. The whole
    // correction must still be dropped, not just its height part.
    cell.nodes = {{10, 5, 400096, -100080, -999999}};
    ASSERT_TRUE(matrix.Load(Write(NationalGridHeader(), {cell})));
    struct Case {
        const char* label;
        double longitude, latitude;
    };
    // The first point lies between columns 9 and 10 and rows 4 and 5, so the node at (10, 5) is
    // one of its four corners.
    for (const Case point :
         {Case{"next to a node without data", kWest + 9.5 * kSpacing, kSouth + 4.5 * kSpacing},
          Case{"outside every cell", 1 * kDegree, 55 * kDegree}}) {
        long double easting = 0, northing = 0, heightOut = 0;
        matrix.Forward(easting, northing, point.longitude, point.latitude, 7, heightOut);
        long double expectedEasting = 0, expectedNorthing = 0;
        // Without a correction the plain false origin remains, so here it goes into the reference
        // projection instead of 0, 0.
        TransverseMercatorForward(ScaledAiry(), point.longitude, point.latitude, 49 * kDegree, -2 * kDegree,
                                  400000, -100000, expectedEasting, expectedNorthing);
        EXPECT_NEAR(static_cast<double>(easting), static_cast<double>(expectedEasting), 1e-6) << point.label;
        EXPECT_NEAR(static_cast<double>(northing), static_cast<double>(expectedNorthing), 1e-6)
            << point.label;
        EXPECT_EQ(heightOut, 7) << point.label;

        // Starting at -1 shows that Inverse writes the height even when it has no correction to
        // take off.
        long double longitude = 0, latitude = 0, backHeight = -1;
        matrix.Inverse(longitude, latitude, easting, northing, 7, backHeight);
        EXPECT_NEAR(static_cast<double>(longitude), point.longitude, 1e-10) << point.label;
        EXPECT_NEAR(static_cast<double>(latitude), point.latitude, 1e-10) << point.label;
        EXPECT_EQ(backHeight, 7) << point.label;
    }
}

TEST_F(MatrixTest, RefusesDamagedFiles) {
    struct Case {
        const char* label;
        // A function rather than a string, so each damaged file is built only when the loop
        // reaches it.
        std::function<std::string()> bytes;
    };
    const Header good = NationalGridHeader();
    // Applies one change to a fresh copy of the good cell, so a refusal can be put down to that
    // change alone. withHeader does the same for the header.
    const auto withCell = [&](auto change) {
        Cell cell = EnglandCell();
        change(cell);
        return MatrixBytes(good, {cell});
    };
    const auto withHeader = [&](auto change) {
        Header header = good;
        change(header);
        return MatrixBytes(header, {EnglandCell()});
    };
    const Case cases[] = {
        {"cut inside the header", [&] { return MatrixBytes(good, {EnglandCell()}).substr(0, 100); }},
        {"more cells than the file holds", [&] { return withHeader([](Header& h) { h.cellCount = 5; }); }},
        {"negative cell count", [&] { return withHeader([](Header& h) { h.cellCount = -2; }); }},
        {"unit code 4", [&] { return withHeader([](Header& h) { h.unitCode = 4; }); }},
        {"no scale factor", [&] { return withHeader([](Header& h) { h.scaleFactor = 0; }); }},
        {"no ellipsoid", [&] { return withHeader([](Header& h) { h.ellipsoid = TDatumRec{}; }); }},
        {"spacing 0", [&] { return withCell([](Cell& c) { c.spacing = 0; }); }},
        {"spacing not a number", [&] { return withCell([](Cell& c) { c.spacing = std::nan(""); }); }},
        {"41 spacings west to east", [&] { return withCell([](Cell& c) { c.columns = 41; }); }},
        {"no spacings south to north", [&] { return withCell([](Cell& c) { c.rows = 0; }); }},
        {"nodes past the end", [&] { return withCell([](Cell& c) { c.offset = 263; }); }},
        {"nodes before the start",
         [&] {
             std::string bytes = MatrixBytes(good, {EnglandCell()});
             // The four bytes are -5 as a little-endian 32-bit integer. The explicit length of 4
             // and the equal-sized replacement keep everything behind the field in place.
             bytes.replace(213 + 36, 4, std::string("\xfb\xff\xff\xff", 4)); // offset -5
             return bytes;
         }},
        {"node grid cut short", [&] { return MatrixBytes(good, {EnglandCell()}).substr(0, 5000); }},
    };
    for (const Case& damaged : cases) {
        const std::string path = folder.write("damaged.mtx", damaged.bytes());
        EXPECT_FALSE(matrix.Load(path)) << damaged.label;
        EXPECT_FALSE(matrix.IsLoaded()) << damaged.label;
        // The message has to name the file, followed by a colon, before it gives the reason.
        EXPECT_NE(matrix.LastError().find("damaged.mtx: "), std::string::npos) << damaged.label;
    }
}

} // namespace
