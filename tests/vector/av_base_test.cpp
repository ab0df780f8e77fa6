// SPDX-License-Identifier: GPL-3.0-or-later
#include "vector/av_base.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A closed ring traced clockwise (y up) from its lower-left corner.
Txyvalues ClockwiseSquare(double left, double bottom, double side) {
    return {{left, bottom},
            {left, bottom + side},
            {left + side, bottom + side},
            {left + side, bottom},
            {left, bottom}};
}

TEST(VecObject, MeasuresTakeTheFirstChainAndSubtractTheOthers) {
    TvecObject square;
    square.SetKind(VecKind::Polygon);
    square.geometry.chains.push_back(ClockwiseSquare(0, 0, 10));
    square.Recompute();
    EXPECT_DOUBLE_EQ(square.Area(), 100);
    EXPECT_DOUBLE_EQ(square.Length(), 40);
    EXPECT_EQ(square.MinX(), 0);
    EXPECT_EQ(square.MaxY(), 10);
    EXPECT_GT(square.SelectChain(0).SignedArea(), 0); // clockwise

    square.geometry.chains.push_back(ClockwiseSquare(4, 4, 2));
    square.Recompute();
    EXPECT_DOUBLE_EQ(square.Area(), 96);
    EXPECT_DOUBLE_EQ(square.Length(), 48);
    EXPECT_EQ(square.MaxX(), 10); // the hole leaves the extent alone

    // A line of two parts reports the extent of its first part only.
    TvecObject line;
    line.SetKind(VecKind::Line);
    line.geometry.chains = {{{0, 0}, {3, 4}}, {{100, 100}, {200, 200}}};
    line.Recompute();
    EXPECT_EQ(line.MaxX(), 3);
    EXPECT_EQ(line.MaxY(), 4);
    EXPECT_DOUBLE_EQ(line.Length(), 5 + 100 * std::sqrt(2.0));
}

TEST(VecObject, MeasuresFollowChainsFilledBehindTheWalker) {
    TvecObject object;
    object.geometry.chains.push_back({{0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 0}});
    EXPECT_DOUBLE_EQ(object.Area(), 1); // stale from construction
    // A reader refills the chains in place; Recompute measures the new ones.
    object.geometry.chains[0] = ClockwiseSquare(0, 0, 3);
    object.Recompute();
    EXPECT_DOUBLE_EQ(object.Area(), 9);
    // Without chains the record's extent stays and nothing is measured.
    object.geometry.chains.clear();
    object.geometry.maxX = 77;
    object.Recompute();
    EXPECT_EQ(object.Area(), 0);
    EXPECT_EQ(object.MaxX(), 77);
}

TEST(VecObject, SelectingAChainPastTheEndAddsEmptyChains) {
    TvecObject object;
    object.AddPoint(1, 2);
    TvecChain& chain = object.SelectChain(3);
    EXPECT_EQ(object.ChainCount(), 4);
    EXPECT_EQ(chain.PointCount(), 0);
    EXPECT_EQ(chain.MinX(), 0); // an empty chain measures nothing, not the chain before it
    chain.AddPoint(5, 6);
    EXPECT_EQ(object.geometry.chains[3].size(), 1u);
    EXPECT_EQ(object.SelectChain(0).Coord(0).Y(), 2);
    EXPECT_EQ(object.SelectChain(0).Coord(9).X(), 0); // a place the chain does not have

    TvecObject fresh;
    EXPECT_EQ(fresh.SelectChain(-1).PointCount(), 0);
    // Edges and edge polygons count the entries of their edge list.
    fresh.SetKind(VecKind::EdgePolygon);
    fresh.edgeList = {3, -4, 5};
    EXPECT_EQ(fresh.ChainCount(), 3);
}

TEST(VecObject, TextsAndClear) {
    TvecObject object;
    EXPECT_EQ(object.GetCaption(), "");
    EXPECT_EQ(object.attributes.Find("caption"), nullptr);
    object.SetCaption("Rue de l’Église");
    object.SetBase("12");
    EXPECT_EQ(object.GetCaption(), "Rue de l’Église");
    EXPECT_EQ(object.attributes.Find("caption")->type, AttType::WideText);
    EXPECT_EQ(object.GetBase(), "12");

    object.SetId(17);
    EXPECT_EQ(object.GetIdText(), "17");
    object.idText = "A-1";
    EXPECT_EQ(object.GetIdText(), "A-1");

    object.SetKind(VecKind::Polygon);
    object.tipX = 4;
    object.labelX = 3;
    object.horizontalAlignment = VecAlign::Left;
    object.geometry.chains.push_back(ClockwiseSquare(0, 0, 1));
    object.Clear();
    EXPECT_EQ(object.GetKind(), VecKind::Polygon); // the kind stays until a reader sets one
    EXPECT_EQ(object.tipX, 4);
    EXPECT_EQ(object.labelX, 0);
    EXPECT_EQ(object.GetId(), 0);
    EXPECT_EQ(object.GetIdText(), "0");
    EXPECT_EQ(object.GetCaption(), "");
    EXPECT_EQ(object.ChainCount(), 0);
    EXPECT_EQ(object.horizontalAlignment, VecAlign::Centre);
    EXPECT_EQ(object.verticalAlignment, VecAlign::BaseLine);
}

} // namespace
