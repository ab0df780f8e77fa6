// SPDX-License-Identifier: GPL-3.0-or-later
#include "geometry/ag_Atom.h"
#include "tests/geometry/ShapeText.h"

#include <gtest/gtest.h>

using geometrytest::Chain;
using geometrytest::Chains;

namespace {

// Kind depends on how many parts there are, whether each is closed and whether they are alike.
// Closing alone does not make a polygon: two equal points still count as a line.
TEST(TatomKind, PartsDecideTheKind) {
    const struct {
        const char* label;
        const char* shape;
        int32_t kind;
    } rows[] = {
        {"one point", "3 4", Tatom::PointKind},
        {"line", "0 0, 5 5", Tatom::LineKind},
        {"closed ring", "0 0, 0 1, 1 1, 0 0", Tatom::PolygonKind},
        {"closed chain of two equal points", "2 2, 2 2", Tatom::LineKind},
        {"open ring", "0 0, 0 1, 1 1, 1 0", Tatom::LineKind},
        {"several points", "1 1; 2 2; 3 3", Tatom::PointsKind},
        {"several lines", "0 0, 1 1; 2 2, 3 3", Tatom::LinesKind},
        {"outer ring and hole", "0 0, 0 9, 9 9, 9 0, 0 0; 1 1, 2 1, 2 2, 1 1", Tatom::PolygonsKind},
        {"a point and a polygon", "5 5; 0 0, 0 9, 9 9, 9 0, 0 0", Tatom::MixedKind},
    };
    for (const auto& row : rows) {
        TpolyXyValues parts = Chains(row.shape);
        Tatom atom;
        atom.SetParts(&parts);
        EXPECT_EQ(atom.Kind(), row.kind) << row.label;
    }
    // No part list and a list holding one chain without points are different kinds. The list is
    // built directly because Chains("") would return no chain at all.
    Tatom empty;
    EXPECT_EQ(empty.Kind(), Tatom::NoParts);
    TpolyXyValues oneEmpty(1);
    empty.SetParts(&oneEmpty);
    EXPECT_EQ(empty.Kind(), Tatom::EmptyPart);
}

TEST(TatomMeasure, BoundsLengthAndAreas) {
    TpolyXyValues parts = Chains("0 0, 0 10, 10 10, 10 0, 0 0; 2 2, 4 2, 4 4, 2 4, 2 2");
    Tatom atom;
    atom.SetParts(&parts);
    EXPECT_EQ(atom.PartCount(), 2);
    EXPECT_TRUE(atom.IsClosedPart(1));
    // Parts count from 0, so index 2 is one past the last of the two parts and is answered with
    // false.
    EXPECT_FALSE(atom.IsClosedPart(2));
    EXPECT_EQ(atom.MinX(), 0);
    EXPECT_EQ(atom.MaxY(), 10);
    // The perimeters add up, 4 * 10 + 4 * 2 = 48, and the point count of 5 + 5 includes each
    // ring's repeated closing point.
    EXPECT_EQ(atom.Length(), 48);
    EXPECT_EQ(atom.PointCount(), 10);
    EXPECT_EQ(atom.PolygonParts(), 2);
    // 10 * 10 for the outer ring less 2 * 2 for the hole.
    EXPECT_EQ(atom.Area(), 96);
    // The hole runs anticlockwise: its area counts off.
    EXPECT_EQ(atom.SignedArea(), 96);
    EXPECT_TRUE(atom.PartInfo(0).clockwise);
    EXPECT_FALSE(atom.PartInfo(1).clockwise);
    // A part's own area stays positive though the ring runs anticlockwise; the direction is read
    // from the clockwise flag.
    EXPECT_EQ(atom.PartInfo(1).area, 4);

    Tatom line;
    line.LoadChain(Chain("0 0, 3 4, 3 10"));
    EXPECT_EQ(line.Area(), 0);
    // The 3-4-5 segment gives 5 and the vertical one 6. The chain is open, so its area is 0.
    EXPECT_EQ(line.Length(), 11);
    EXPECT_EQ(line.MaxX(), 3);
    EXPECT_EQ(line.MinY(), 0);
    EXPECT_EQ(line.LineParts(), 1);

    // Clearing must also drop the measures already read, here the length of 11.
    line.Clear();
    EXPECT_EQ(line.Kind(), Tatom::NoParts);
    EXPECT_EQ(line.Length(), 0);
    EXPECT_EQ(line.PartCount(), 0);
}

TEST(TatomMeasure, ShapeReceivesBoundsAndArea) {
    shapeRec shape;
    shape.kind = 6;
    shape.chains = Chains("0 2, 0 8, 6 8, 6 2, 0 2");
    Tatom atom;
    // Loading also writes to the shape: its bounds and area are filled in from its chains, with
    // midY halfway between 2 and 8.
    atom.LoadShape(&shape);
    EXPECT_EQ(atom.Kind(), Tatom::PolygonKind);
    EXPECT_EQ(shape.minX, 0);
    EXPECT_EQ(shape.minY, 2);
    EXPECT_EQ(shape.maxX, 6);
    EXPECT_EQ(shape.maxY, 8);
    EXPECT_EQ(shape.midY, 5);
    EXPECT_EQ(shape.area, 36);
    EXPECT_EQ(atom.Area(), 36);
    // The atom measures the shape's own chains, not a copy.
    EXPECT_EQ(&atom.Part(0), &shape.chains[0]);

    // A null shape is accepted and leaves the atom without parts, so the polygon loaded before is
    // gone.
    atom.LoadShape(nullptr);
    EXPECT_EQ(atom.Kind(), Tatom::NoParts);
}

} // namespace
