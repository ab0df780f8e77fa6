// SPDX-License-Identifier: GPL-3.0-or-later
#include "surface/SurfaceToolEntry.h"

#include "platform/ByteOrder.h"
#include "platform/MessageService.h"
#include "surface/nsTer.h"
#include "tests/surface/ContourFixture.h"

namespace {

using contourtest::ContourTest;

// Checks the surface tools from outside: each test writes a small source into the fixture's
// folder, calls a tool and reads the target back. The cases cover scaling a grid's heights, naming
// a polygon by its height against the contour, and turning one contour into polygons. Refused
// calls are tested with a target that already holds text, which must survive unchanged. The
// recorded messages are shared by the whole program, so they are cleared before each fixture test.
class SurfaceToolEntry : public ContourTest {
protected:
    void SetUp() override {
        ContourTest::SetUp();
        platform::ClearRecordedMessages();
    }
    // Every cell of the grid, row by row.
    static std::vector<double> Cells(const std::string& path) {
        nsTer::Tter grid;
        std::vector<double> cells;
        EXPECT_TRUE(grid.Open(path)) << path;
        // Cell (c, r) lands at index r * Columns() + c, so in a grid of 7 columns cell (2, 1) is
        // number 9. Grids of equal size can then be compared index by index.
        for (int32_t r = 0; r < grid.Rows(); ++r)
            for (int32_t c = 0; c < grid.Columns(); ++c) {
                double value = 0;
                grid.ReadCell(value, c, r);
                cells.push_back(value);
            }
        return cells;
    }
};

TEST_F(SurfaceToolEntry, MultiplyAltitudesScalesEveryCellButTheNulls) {
    // The one null cell is at x 20, y 10. The other heights are whole numbers from -17 to 63, so
    // their products with the factors below are exact and need no tolerance.
    const std::string source = Grid(
        "hills.ter", 7, 5, [](double x, double y) { return x == 20 && y == 10 ? -9999.0 : 3 + x - 0.5 * y; });
    const std::string copy = m_folder.file("copy.ter");
    ASSERT_TRUE(MultiplyAltitudes(source, copy, 1));
    EXPECT_EQ(Cells(copy), Cells(source));
    nsTer::Tter from, to;
    ASSERT_TRUE(from.Open(source));
    ASSERT_TRUE(to.Open(copy));
    EXPECT_EQ(to.XMin(), from.XMin());
    EXPECT_EQ(to.YMax(), from.YMax());
    EXPECT_EQ(to.NullValue(), from.NullValue());
    for (const double factor : {-2.0, 0.0, 2.5}) {
        const std::string scaled = m_folder.file("scaled.ter");
        ASSERT_TRUE(MultiplyAltitudes(source, scaled, factor)) << factor;
        const std::vector<double> before = Cells(source), after = Cells(scaled);
        ASSERT_EQ(after.size(), before.size());
        for (size_t k = 0; k < before.size(); ++k)
            EXPECT_EQ(after[k], before[k] == -9999 ? -9999 : before[k] * factor) << factor << " cell " << k;
    }
}

// A source that does not open, or is a network of triangles, leaves an existing target alone.
TEST_F(SurfaceToolEntry, MultiplyAltitudesWritesNothingWithoutAGridSource) {
    // The header is 20 bytes left at zero and six doubles: 20 + 6 * 8 = 68.
    std::string triangles(68, '\0');
    auto* header = reinterpret_cast<uint8_t*>(triangles.data());
    // The box must fit the vertices below: least x and y, greatest x and y, then the height range
    // 10 to 30.
    const double box[6] = {0, 0, 10, 8, 10, 30};
    for (int k = 0; k < 6; ++k)
        platform::WriteF64LE(header + 20 + 8 * k, box[k]);
    const double vertices[9] = {0, 0, 10, 10, 0, 20, 5, 8, 30};
    uint8_t record[72];
    for (int k = 0; k < 9; ++k)
        platform::WriteF64LE(record + 8 * k, vertices[k]);
    triangles.append(reinterpret_cast<const char*>(record), 72);
    const std::string network = m_folder.write("net.tri", triangles);
    const std::string target = m_folder.write("target.ter", "old grid");
    EXPECT_FALSE(MultiplyAltitudes(network, target, 2));
    EXPECT_FALSE(MultiplyAltitudes(m_folder.file("absent.ter"), target, 2));
    EXPECT_EQ(m_folder.read("target.ter"), "old grid");
}

TEST(ContourPolygonName, AboveIsOverAndAtOrBelowIsUnder) {
    // Neither outcome gives -1, so the first check shows that the call sets the style.
    int style = -1;
    EXPECT_EQ(ContourPolygonName(12.5, 12.5, style), "under 12.5 m");
    EXPECT_EQ(style, 0);
    EXPECT_EQ(ContourPolygonName(12.6, 12.5, style), "over 12.5 m");
    EXPECT_EQ(style, 1);
    EXPECT_EQ(ContourPolygonName(-3, 40, style), "under 40 m");
    EXPECT_EQ(style, 0);
}

TEST_F(SurfaceToolEntry, SingleContourBecomesOverAndUnderPolygons) {
    // A hill in a flat plain: the contour at 50 closes round the top.
    const std::string source = Grid("hill.ter", 21, 21, [](double x, double y) {
        // A cone of height 100 that falls by 1 per unit: the contour at 50 is a circle of radius
        // 50 about (100, 100), well inside the grid's 0 to 200.
        return std::max(0.0, 100 - std::hypot(x - 100, y - 100));
    });
    const std::string target = m_folder.file("polygons.dra");
    ASSERT_TRUE(MakeSingleContourPolygons(source, target, 50));
    Tvector file;
    ASSERT_TRUE(file.Open(target));
    gobRecPtr obj = NewObjectRecord();
    std::vector<std::string> names;
    while (file.ReadObject(obj.get())) {
        EXPECT_EQ(obj->kind, ObjectPolygon);
        names.push_back(GetObjectString(obj->name));
        EXPECT_EQ(obj->styleNumber, names.back() == "over 50 m" ? 1 : 0);
    }
    file.Close();
    EXPECT_EQ(names, std::vector<std::string>{"over 50 m"});
    // ContourTest makes tmp/ the program's temporary folder, so leftover work files would show up
    // there.
    for (const char* work : {"tmp/contour.dra", "tmp/contour1.dra"})
        EXPECT_FALSE(std::filesystem::exists(m_folder.file(work))) << work;
}

TEST_F(SurfaceToolEntry, SingleContourAtTheEdgeOfTheRangeWritesNothing) {
    // Six columns 10 apart give heights 0 to 50, so the two contours tried are exactly the lowest
    // and highest height.
    const std::string source = Grid("ramp.ter", 6, 3, [](double x, double) { return x; });
    const std::string target = m_folder.write("polygons.dra", "old");
    for (const double z : {0.0, 50.0}) {
        // Cleared in each round, or the second height would find two messages.
        platform::ClearRecordedMessages();
        EXPECT_FALSE(MakeSingleContourPolygons(source, target, z));
        ASSERT_EQ(platform::RecordedMessages().size(), 1u) << z;
        EXPECT_NE(platform::RecordedMessages().front().request.text.find("is out of range of the surface"),
                  std::string::npos);
    }
    EXPECT_EQ(m_folder.read("polygons.dra"), "old");
}

} // namespace
