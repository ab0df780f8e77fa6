// SPDX-License-Identifier: GPL-3.0-or-later
#include "surface/nsTin.h"

#include "platform/ByteOrder.h"
#include "surface/nSurface.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace {

using Triangle = std::array<double, 9>; // x, y, z of each vertex

// A triangle file byte by byte: the header (with the triangles-follow value and the extent and
// range of the vertices) and one 72-byte record per triangle.
std::string TriangleFile(const std::vector<Triangle>& triangles, int32_t follows = 0) {
    // The header is 68 bytes: the triangles-follow value lies at byte 4 and six 8-byte reals start
    // at byte 20. What isn't set below stays zero.
    std::string bytes(68, '\0');
    auto* header = reinterpret_cast<uint8_t*>(bytes.data());
    platform::WriteI32LE(header + 4, follows);
    // Lowest x and y, highest x and y, then lowest and highest z. The limits start inverted so
    // that the first vertex sets them; with no triangles, zeros are written in their place.
    double box[6] = {1e300, 1e300, -1e300, -1e300, 1e300, -1e300};
    for (const Triangle& t : triangles)
        for (int v = 0; v < 3; ++v) {
            box[0] = std::min(box[0], t[3 * v]);
            box[1] = std::min(box[1], t[3 * v + 1]);
            box[2] = std::max(box[2], t[3 * v]);
            box[3] = std::max(box[3], t[3 * v + 1]);
            box[4] = std::min(box[4], t[3 * v + 2]);
            box[5] = std::max(box[5], t[3 * v + 2]);
        }
    for (int k = 0; k < 6; ++k)
        platform::WriteF64LE(header + 20 + 8 * k, triangles.empty() ? 0 : box[k]);
    for (const Triangle& t : triangles) {
        uint8_t record[72];
        for (int k = 0; k < 9; ++k)
            platform::WriteF64LE(record + 8 * k, t[k]);
        bytes.append(reinterpret_cast<const char*>(record), 72);
    }
    return bytes;
}

// Its plane is z = 10 + x + 1.875 y, from which the expected heights follow: at (5, 4) it gives 10
// + 5 + 7.5 = 22.5.
const Triangle kOne = {0, 0, 10, 10, 0, 20, 5, 8, 30};

// The folder lives as long as one test, so files with the same name in different tests don't meet.
class TinFile : public ::testing::Test {
protected:
    testsupport::TempFolder m_folder;
};

TEST_F(TinFile, OneTriangleInterpolatesLinearly) {
    TsTinFile file;
    ASSERT_TRUE(file.Open(m_folder.write("one.tri", TriangleFile({kOne}))));
    EXPECT_TRUE(file.TrianglesFollow());
    EXPECT_EQ(file.Points()->Points().size(), 3u);
    EXPECT_EQ(file.Tin().Edges().size(), 3u);
    struct Row {
        double x, y, height;
    };
    // The middle of a side, a point on another side, an inner point and two corners: the boundary
    // belongs to the triangle.
    for (const Row& row : {Row{5, 0, 15}, Row{2.5, 4, 20}, Row{5, 4, 22.5}, Row{0, 0, 10}, Row{5, 8, 30}}) {
        double height = 0;
        ASSERT_TRUE(file.Tin().HeightAt(height, row.x, row.y)) << row.x << ", " << row.y;
        EXPECT_NEAR(height, row.height, 1e-9) << row.x << ", " << row.y;
    }
    double height = 0;
    // At y = 7 the right side stands at x = 10 - 5 x 7 / 8 = 5.625, so (9, 7) is outside although
    // it lies within the bounding box.
    EXPECT_FALSE(file.Tin().HeightAt(height, 9, 7));
    EXPECT_EQ(file.Tin().FindTriangle(-1, 0), -1);
}

TEST_F(TinFile, HeightsFollowThePlaneInATurnedTriangle) {
    // No side along an axis, and the vertices in clockwise order.
    const Triangle turned = {3, 1, 7, -2, 9, -4, 11, 6, 15};
    TsTinFile file;
    ASSERT_TRUE(file.Open(m_folder.write("turned.tri", TriangleFile({turned}))));
    // The plane z = a x + b y + c through the three vertices.
    const double x1 = 3, y1 = 1, z1 = 7, x2 = -2, y2 = 9, z2 = -4, x3 = 11, y3 = 6, z3 = 15;
    // Comes to -89, negative because the vertices run clockwise. The sign cancels in a and b, so
    // the plane doesn't depend on the order of the vertices.
    const double det = (x2 - x1) * (y3 - y1) - (x3 - x1) * (y2 - y1);
    const double a = ((z2 - z1) * (y3 - y1) - (z3 - z1) * (y2 - y1)) / det;
    const double b = ((x2 - x1) * (z3 - z1) - (x3 - x1) * (z2 - z1)) / det;
    for (const auto& [x, y] : {std::pair{4.0, 5.0}, std::pair{3.0, 6.0}, std::pair{7.0, 5.5}, std::pair{0.5, 5.0}}) {
        double height = 0;
        ASSERT_TRUE(file.Tin().HeightAt(height, x, y)) << x << ", " << y;
        EXPECT_NEAR(height, z1 + a * (x - x1) + b * (y - y1), 1e-9) << x << ", " << y;
    }
}

TEST_F(TinFile, NeighboursShareVerticesAndTheirCommonEdge) {
    const Triangle second = {10, 0, 20, 5, 8, 30, 15, 8, 25};
    TsTinFile file;
    ASSERT_TRUE(file.Open(m_folder.write("two.tri", TriangleFile({kOne, second}))));
    // Two of the six vertices coincide with others, leaving 4 points; one of the six sides is
    // shared, leaving 5 edges.
    EXPECT_EQ(file.Points()->Points().size(), 4u);
    EXPECT_EQ(file.Tin().Edges().size(), 5u);
    EXPECT_EQ(file.Tin().Triangles().size(), 2u);
    // The common edge (10,0)-(5,8) is one edge, entered once in either order.
    EXPECT_EQ(file.Tin().Triangles()[0].edges[1], file.Tin().Triangles()[1].edges[0]);
    // The sides along the axis measure 10, the slanting ones the root of 25 + 64, about 9.43.
    EXPECT_NEAR(file.Tin().LongestEdge(), 10, 1e-12);
    EXPECT_EQ(file.Tin().FindTriangle(11, 6), 1);
    double height = 0;
    ASSERT_TRUE(file.Tin().HeightAt(height, 10, 8));
    // (10, 8) is the middle of the side from height 30 to height 25, on the outer border of the
    // second triangle.
    EXPECT_NEAR(height, 27.5, 1e-9);
}

TEST_F(TinFile, AnEdgeLongerThanTheSpanLeavesItsTriangleFindable) {
    // Span 10; the side (10, 0)-(0, 10) is 14.1 long and gets no edge.
    const Triangle right = {0, 0, 0, 10, 0, 10, 0, 10, 20};
    TsTinFile file;
    ASSERT_TRUE(file.Open(m_folder.write("right.tri", TriangleFile({right}))));
    EXPECT_EQ(file.Tin().Edges().size(), 2u);
    // -1 stands for a side without an edge, so code that walks a triangle's edges must test for it
    // before using the number as an index.
    EXPECT_EQ(file.Tin().Triangles()[0].edges[1], -1);
    double height = 0;
    ASSERT_TRUE(file.Tin().HeightAt(height, 2, 3));
    // The plane is z = x + 2 y, which gives 8 at (2, 3); the search works without the missing
    // edge.
    EXPECT_NEAR(height, 2 + 2 * 3, 1e-9);
}

TEST_F(TinFile, TrianglesOnOneLineAreNeverFound) {
    const Triangle flat = {0, 0, 1, 5, 5, 2, 10, 10, 3};
    // Two equal vertices, another way for a triangle to have no area.
    const Triangle twice = {0, 0, 1, 0, 0, 1, 10, 10, 3};
    const Triangle around = {0, 0, 0, 10, 0, 0, 0, 10, 10};
    TsTinFile file;
    ASSERT_TRUE(file.Open(m_folder.write("flat.tri", TriangleFile({flat, twice, around}))));
    // (2, 2) lies on the line of the first two triangles as well, but the answer is index 2, the
    // one with an area. The flat ones still keep their places in the numbering.
    EXPECT_EQ(file.Tin().FindTriangle(2, 2), 2);
    // The corner (0, 0) is the vertex the first triangle stored, with its height 1.
    double height = 0;
    ASSERT_TRUE(file.Tin().HeightAt(height, 2, 2));
    // The weights are 0.6, 0.2 and 0.2, so the height is 0.6 x 1 + 0.2 x 0 + 0.2 x 10 = 2.6. With
    // the corner's own height of 0 it would be 2.
    EXPECT_NEAR(height, 1 + 0.2 * (0 - 1) + 0.2 * (10 - 1), 1e-9);
    // On the line of the flat triangles but beyond the third, whose points satisfy x + y <= 10.
    EXPECT_EQ(file.Tin().FindTriangle(7, 7), -1);
}

TEST_F(TinFile, AHeaderWithoutTrianglesOpensEmptyAndShortFilesDoNot) {
    TsTinFile empty;
    // The record is in the file, but the value 1 in the header says that no triangles follow, so
    // it is left unread.
    ASSERT_TRUE(empty.Open(m_folder.write("none.tri", TriangleFile({kOne}, 1))));
    EXPECT_FALSE(empty.TrianglesFollow());
    // No point set exists in this case, so callers have to check the pointer before using it.
    EXPECT_EQ(empty.Points(), nullptr);
    EXPECT_EQ(empty.Tin().FindTriangle(5, 4), -1);
    // A partial record at the end is not read.
    std::string bytes = TriangleFile({kOne, kOne});
    // Leaves 62 of the second record's 72 bytes.
    bytes.resize(bytes.size() - 10);
    TsTinFile partial;
    ASSERT_TRUE(partial.Open(m_folder.write("partial.tri", bytes)));
    EXPECT_EQ(partial.Tin().Triangles().size(), 1u);
    TsTinFile shortFile;
    // One byte less than the header.
    EXPECT_FALSE(shortFile.Open(m_folder.write("short.tri", std::string(67, '\0'))));
    EXPECT_NE(shortFile.Error().find("short.tri"), std::string::npos);
    EXPECT_FALSE(shortFile.Open(m_folder.file("absent.tri")));
}

TEST_F(TinFile, TheSurfaceOpensANetwork) {
    const Triangle second = {10, 0, 20, 5, 8, 30, 15, 8, 25};
    Tsurface surface;
    ASSERT_TRUE(surface.Open(m_folder.write("net.tri", TriangleFile({kOne, second}))));
    EXPECT_EQ(surface.Kind(), Tsurface::kNetwork);
    EXPECT_EQ(surface.FileType(), 64);
    EXPECT_EQ(surface.XMin(), 0);
    EXPECT_EQ(surface.XMax(), 15);
    EXPECT_EQ(surface.ZMin(), 10);
    EXPECT_EQ(surface.ZMax(), 30);
    EXPECT_NEAR(surface.HeightAt(5, 4), 22.5, 1e-9);
    // HeightAt reports a point outside the network by the null value, TryHeightAt by returning
    // false.
    EXPECT_EQ(surface.HeightAt(-5, 4), surface.NullValue());
    double height = 0;
    EXPECT_FALSE(surface.TryHeightAt(height, 100, 100));
    // True even far outside the extent, so for a network Contains doesn't tell whether a height
    // exists.
    EXPECT_TRUE(surface.Contains(100, 100));
    EXPECT_EQ(surface.CellValue(0, 0), 0);
    double gradient = 0, aspect = 0;
    // The point lies well inside the first triangle, so the small distance of 0.1 around it stays
    // within the network.
    EXPECT_TRUE(surface.Slope(gradient, aspect, 5, 3, 0.1));
    EXPECT_FALSE(surface.CellSlope(gradient, aspect, 5, 3)); // a network has no cells

    Tsurface empty;
    // A header with 7 and no records still opens as a network, one in which no point has a height.
    ASSERT_TRUE(empty.Open(m_folder.write("empty.tri", TriangleFile({}, 7))));
    EXPECT_EQ(empty.Kind(), Tsurface::kNetwork);
    EXPECT_EQ(empty.HeightAt(5, 4), empty.NullValue());
}

} // namespace
