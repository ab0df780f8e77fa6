// SPDX-License-Identifier: GPL-3.0-or-later
#include "surface/nsData.h"

#include "tests/support/OgrTool.h"
#include "tests/support/TempFolder.h"
#include "tests/surface/GridFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iomanip>
#include <sstream>

namespace {

using gridfixture::Cell;
using gridfixture::WriteGrid;

// Checks that surface files combine node by node through a formula whose letters follow the order
// of the file list. A fresh temporary folder holds three input grids and the target; a test
// combines them with CombineSurfaces, or drives TsData itself in the order AddSurface, SetFormula,
// WriteGrid, and reads the result back. Nulls (-999), refused formulas and windows, and files that
// do not open have tests of their own. The last test compares A-B with GDAL on grids written over
// the first two.
class CombineSurfacesTest : public ::testing::Test {
protected:
    // Three aligned grids of 11 x 11 points at cell 10 from (0, 0): A = 100 + c, B = 10 r and
    // C = 5; B has no value at (3, 4).
    void SetUp() override {
        WriteGrid(m_a, 0, 0, 10, 11, 11, [](int c, int) { return 100 + c; });
        WriteGrid(m_b, 0, 0, 10, 11, 11, [](int c, int r) { return c == 3 && r == 4 ? -999 : 10 * r; });
        WriteGrid(m_c, 0, 0, 10, 11, 11, [](int, int) { return 5; });
    }
    // Declared before the paths because their initializers call m_folder.file, and members are
    // initialized in declaration order.
    testsupport::TempFolder m_folder;
    std::string m_a = m_folder.file("a.ter");
    std::string m_b = m_folder.file("b.ter");
    std::string m_c = m_folder.file("c.ter");
    std::string m_target = m_folder.file("combined.ter");
};

TEST_F(CombineSurfacesTest, FormulasOverTheLettersOfTheList) {
    // At node (2, 1) the inputs are A = 102, B = 10 and C = 5. The lower-case c*b gives 5 * 10 =
    // 50, so letters count in either case.
    const struct {
        const char* formula;
        double at21; // node (2, 1)
    } cases[] = {
        {"A-B", 102 - 10},
        {"(A+B)/2", (102 + 10) / 2.0},
        {"A LEAST B", 10},
        {"A GREATEST B", 102},
        {"c*b", 50},
    };
    for (const auto& one : cases) {
        SCOPED_TRACE(one.formula);
        ASSERT_TRUE(CombineSurfaces(m_target, {m_a, m_b, m_c}, 11, one.formula, 11, 10, 0, 0));
        nsTer::Tter grid;
        ASSERT_TRUE(grid.Open(m_target));
        EXPECT_EQ(Cell(grid, 2, 1), one.at21);
    }
}

TEST_F(CombineSurfacesTest, ANodeWhereANamedSurfaceHasNoValueIsNull) {
    // Outside B (x 100..150) and at B's null node: A-B is null there, A+C is not.
    ASSERT_TRUE(CombineSurfaces(m_target, {m_a, m_b, m_c}, 16, "A-B", 11, 10, 0, 0));
    {
        nsTer::Tter grid;
        ASSERT_TRUE(grid.Open(m_target));
        EXPECT_EQ(grid.NullValue(), -999);
        EXPECT_EQ(Cell(grid, 3, 4), -999);
        EXPECT_EQ(Cell(grid, 12, 0), -999);
        EXPECT_EQ(Cell(grid, 4, 4), 104 - 40);
        // The smallest real difference is 100 - 100 = 0, at node (0, 10), so the header's minimum
        // leaves the -999 nodes out.
        EXPECT_GE(grid.Header().minimum, 0); // no null made a height like 100 - (-999)
    }
    ASSERT_TRUE(CombineSurfaces(m_target, {m_a, m_b, m_c}, 11, "A+C", 11, 10, 0, 0));
    nsTer::Tter grid;
    ASSERT_TRUE(grid.Open(m_target));
    EXPECT_EQ(Cell(grid, 3, 4), 108);
}

TEST_F(CombineSurfacesTest, AnInvalidFormulaLeavesTheTargetUntouched) {
    // With known bytes in place, a target that was emptied, replaced or deleted before the formula
    // was refused would show.
    m_folder.write("combined.ter", "old bytes");
    for (const char* formula : {"D", "A-", "A+ZZ", ""}) {
        SCOPED_TRACE(formula);
        EXPECT_FALSE(CombineSurfaces(m_target, {m_a, m_b, m_c}, 11, formula, 11, 10, 0, 0));
        EXPECT_EQ(m_folder.read("combined.ter"), "old bytes");
    }
}

TEST_F(CombineSurfacesTest, WriteGridCountsNodesAndRefusesAWindowBelowOneCell) {
    TsData data;
    ASSERT_TRUE(data.AddSurface(m_a));
    EXPECT_EQ(data.minX, 0);
    EXPECT_EQ(data.maxX, 100);
    EXPECT_EQ(data.cellWidth, 10);
    ASSERT_TRUE(data.SetFormula("A"));
    data.maxX = data.maxY = 100;
    // The node count is extent / cell + 1: 100 / 50 + 1 = 3 each way. Node (2, 2) then lies at
    // (100, 100), where A is 100 + 10.
    data.cellWidth = 50;
    ASSERT_TRUE(data.WriteGrid(m_target));
    {
        nsTer::Tter grid;
        ASSERT_TRUE(grid.Open(m_target));
        EXPECT_EQ(grid.Columns(), 3);
        EXPECT_EQ(grid.Rows(), 3);
        EXPECT_EQ(Cell(grid, 2, 2), 110);
    }
    std::filesystem::remove(m_target);
    TsData narrow;
    ASSERT_TRUE(narrow.AddSurface(m_a));
    ASSERT_TRUE(narrow.SetFormula("A"));
    narrow.maxX = 5; // narrower than the cell of 10
    EXPECT_FALSE(narrow.WriteGrid(m_target));
    EXPECT_FALSE(std::filesystem::exists(m_target));
}

TEST_F(CombineSurfacesTest, AFileThatDoesNotOpenKeepsItsLetterButNoExtent) {
    TsData data;
    // AddSurface answers true even for a missing file, which takes letter A; the extent and cell
    // then come from c.ter, the first one that opens.
    ASSERT_TRUE(data.AddSurface(m_folder.file("absent.ter")));
    ASSERT_TRUE(data.AddSurface(m_c));
    EXPECT_EQ(data.minX, 0);
    EXPECT_EQ(data.cellWidth, 10);
    EXPECT_TRUE(data.SetFormula("B"));
    EXPECT_EQ(data.ValueAt(20, 20), 5);
    EXPECT_TRUE(data.SetFormula("A"));
    EXPECT_EQ(data.ValueAt(20, 20), -999);
}

// A-B node by node against gdal_calc.py on the same aligned grids.
TEST_F(CombineSurfacesTest, AMinusBAgreesWithGdalCalc) {
    const std::string python = testsupport::GdalPython();
    const std::string calc = testsupport::OgrToolPath("gdal_calc.py");
    if (python.empty() || calc.empty() || testsupport::OgrToolPath("gdal_translate").empty())
        GTEST_SKIP() << "gdal_calc.py with the GDAL python bindings is not installed";
    // Both formulas step by quarters, so the heights and their differences are exact in Float32
    // and the comparison below can ask for equality.
    const auto a = [](int c, int r) { return 300.25 + 1.5 * c - 0.75 * r; };
    const auto b = [](int c, int r) { return 20.5 * r + 0.25 * c * c; };
    WriteGrid(m_a, 1000, 2000, 25, 9, 7, a);
    WriteGrid(m_b, 1000, 2000, 25, 9, 7, b);
    const auto ascii = [&](const std::string& name, auto height) {
        std::ostringstream text;
        // The corner lies half a cell before the first node, 1000 - 12.5 = 987.5, which puts the
        // cell centres on our nodes.
        text << std::setprecision(17) << "ncols 9\nnrows 7\nxllcorner 987.5\nyllcorner 1987.5\ncellsize 25\n";
        // An ASCII grid lists its top row first, while row 0 of our grids is the bottom one.
        for (int r = 6; r >= 0; --r) {
            for (int c = 0; c < 9; ++c)
                text << (c ? " " : "") << height(c, r);
            text << "\n";
        }
        return m_folder.write(name, text.str());
    };
    const std::string aAsc = ascii("a.asc", a), bAsc = ascii("b.asc", b);
    std::string output;
    ASSERT_TRUE(testsupport::RunOgrTool(python, {calc, "-A", aAsc, "-B", bAsc, "--type=Float32",
                                                 "--outfile=" + m_folder.file("diff.tif"), "--calc=A-B"},
                                        output))
        << output;
    ASSERT_TRUE(testsupport::RunOgrTool(
        "gdal_translate", {"-q", "-of", "XYZ", m_folder.file("diff.tif"), m_folder.file("diff.xyz")}, output));
    // The arguments run columns, formula, rows, cell, then the lower y before the left x.
    ASSERT_TRUE(CombineSurfaces(m_target, {m_a, m_b}, 9, "A-B", 7, 25, 2000, 1000));
    nsTer::Tter grid;
    ASSERT_TRUE(grid.Open(m_target));
    std::ifstream in(m_folder.file("diff.xyz"));
    int compared = 0;
    for (double x = 0, y = 0, z = 0; in >> x >> y >> z; ++compared)
        EXPECT_EQ(Cell(grid, static_cast<int>((x - 1000) / 25), static_cast<int>((y - 2000) / 25)), z)
            << x << "," << y;
    // 9 x 7 nodes; without this count an empty file would pass the loop unnoticed.
    EXPECT_EQ(compared, 63);
}

} // namespace
