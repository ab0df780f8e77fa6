// SPDX-License-Identifier: GPL-3.0-or-later
#include "geometry/VertexListBuilder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

struct Step {
    uint8_t flag;
    Real48 x, y;
};

// Vertices, flags, count and extents, byte for byte.
void ExpectSameObject(const gobRec& expected, const gobRec& built) {
    ASSERT_EQ(built.count, expected.count);
    const auto bytes = [](const Real48& value) { return value.Bytes(); };
    EXPECT_EQ(bytes(built.xmin), bytes(expected.xmin));
    EXPECT_EQ(bytes(built.ymin), bytes(expected.ymin));
    EXPECT_EQ(bytes(built.xmax), bytes(expected.xmax));
    EXPECT_EQ(bytes(built.ymax), bytes(expected.ymax));
    const gobNodeRec* a = expected.first.get();
    const gobNodeRec* b = built.first.get();
    const gobNodeRec* before = nullptr;
    for (; a != nullptr && b != nullptr; a = a->next.get(), b = b->next.get()) {
        EXPECT_EQ(bytes(b->x), bytes(a->x));
        EXPECT_EQ(bytes(b->y), bytes(a->y));
        EXPECT_EQ(b->flag, a->flag);
        EXPECT_EQ(b->previous, before);
        before = b;
    }
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(b, nullptr);
    EXPECT_EQ(built.last, before);
}

// A zero whose sign bit is set: it reads as 0 but is not the plain zero's bytes.
Real48 SignedZero() {
    uint8_t bytes[6] = {0, 0, 0, 0, 0, 0x80};
    return Real48::FromBytes(bytes);
}

} // namespace

// The builder gives what `AddObjectNodeFlagged` gives for the same points: repeats within the
// merging tolerance (and just beyond it), a part's end followed by its own point, zeros of
// either sign, points beyond the empty extents, and a point symbol whose extents are its first
// vertex's.
TEST(VertexListBuilder, BuildsWhatAddingOneVertexAtATimeBuilds) {
    std::mt19937 random(5);
    std::uniform_int_distribution<int> pick(0, 9);
    std::uniform_real_distribution<double> place(-5, 5);
    for (const uint8_t kind : {ObjectLine, ObjectPolygon, ObjectPoint}) {
        for (int round = 0; round < 40; ++round) {
            SCOPED_TRACE(testing::Message() << "kind " << int{kind} << " round " << round);
            std::vector<Step> steps;
            double x = 0, y = 0;
            for (int i = 0; i < 60; ++i) {
                const uint8_t flag = static_cast<uint8_t>(pick(random) == 0  ? NodePenUp
                                                          : pick(random) < 3 ? NodeKeep
                                                                             : 0);
                switch (pick(random)) {
                case 0: // the same point again
                    break;
                case 1: // within the merging tolerance
                    x += 0.6e-10;
                    break;
                case 2: // just beyond it
                    y += 1.5e-10;
                    break;
                case 3:
                    steps.push_back({flag, SignedZero(), Real48(y)});
                    continue;
                case 4:
                    x = 2e8 * (pick(random) < 5 ? 1 : -1);
                    break;
                default:
                    x = place(random);
                    y = place(random);
                    break;
                }
                steps.push_back({flag, Real48(x), Real48(y)});
            }
            const gobRecPtr expected = NewObjectRecord();
            const gobRecPtr built = NewObjectRecord();
            expected->kind = built->kind = kind;
            TvertexListBuilder builder(*built);
            for (const Step& step : steps) {
                const bool added = AddObjectNodeFlagged(expected.get(), step.flag, step.x, step.y);
                EXPECT_EQ(builder.Add(step.flag, step.x, step.y), added);
            }
            ExpectSameObject(*expected, *built);
        }
    }
}

// Spare vertices are used before new ones, and an object changed between two additions (its
// vertices cleared, so its extents reset) is built on as it now stands.
TEST(VertexListBuilder, TakesSparesAndFollowsChangesMadeToTheObject) {
    const gobRecPtr expected = NewObjectRecord();
    const gobRecPtr built = NewObjectRecord();
    expected->kind = built->kind = ObjectLine;
    for (int i = 0; i < 5; ++i)
        AddObjectNode(built.get(), i, i);
    const gobNodeRec* oldFirst = built->first.get();
    TspareVertices spare(built.get());
    ClearObjectNodes(built.get());
    TvertexListBuilder builder(*built, &spare);
    const auto both = [&](double x, double y) {
        AddObjectNodeFlagged(expected.get(), 0, x, y);
        builder.Add(0, x, y);
    };
    both(10, 10);
    EXPECT_EQ(built->first.get(), oldFirst);
    both(20, -3);
    ExpectSameObject(*expected, *built);
    ClearObjectNodes(expected.get());
    ClearObjectNodes(built.get());
    both(1, 2);
    both(0.5, 7);
    ExpectSameObject(*expected, *built);
}

// A stretch of distinct vertices added whole, forwards or backwards, with its extents given,
// leaves what adding its vertices one at a time leaves, also where the stretch reaches beyond
// the extents so far and where it lies within them.
TEST(VertexListBuilder, AddsADistinctStretchAsOneVertexAtATime) {
    struct Vertex {
        Real48 x, y;
        uint8_t flag;
    };
    std::mt19937 random(9);
    std::uniform_real_distribution<double> place(-100, 100);
    for (const std::ptrdiff_t step : {1, -1}) {
        for (int round = 0; round < 20; ++round) {
            SCOPED_TRACE(testing::Message() << "step " << step << " round " << round);
            std::vector<Vertex> stretch;
            for (int i = 0; i < 1 + round; ++i)
                stretch.push_back({Real48(place(random)), Real48(round == 3 ? 0.0 : place(random)),
                                   static_cast<uint8_t>(i % 3 == 0 ? NodeKeep : 0)});
            std::array<Real48, 4> extents{stretch[0].x, stretch[0].y, stretch[0].x, stretch[0].y};
            for (const Vertex& v : stretch) {
                if (v.x < extents[0])
                    extents[0] = v.x;
                if (v.y < extents[1])
                    extents[1] = v.y;
                if (v.x > extents[2])
                    extents[2] = v.x;
                if (v.y > extents[3])
                    extents[3] = v.y;
            }
            const gobRecPtr expected = NewObjectRecord();
            const gobRecPtr built = NewObjectRecord();
            expected->kind = built->kind = ObjectPolygon;
            TvertexListBuilder builder(*built);
            const double start = round % 2 == 0 ? 0.5 : 150;
            AddObjectNodeFlagged(expected.get(), NodeKeep, start, start);
            builder.Add(NodeKeep, start, start);
            const Vertex* first = step > 0 ? &stretch.front() : &stretch.back();
            for (size_t i = 0; i < stretch.size(); ++i) {
                const Vertex& v = first[static_cast<std::ptrdiff_t>(i) * step];
                AddObjectNodeFlagged(expected.get(), v.flag, v.x, v.y);
            }
            EXPECT_TRUE(builder.AddDistinct(first, stretch.size(), step, extents));
            AddObjectNodeFlagged(expected.get(), NodeKeep, start, -start);
            builder.Add(NodeKeep, start, -start);
            ExpectSameObject(*expected, *built);
        }
    }
}
