// SPDX-License-Identifier: GPL-3.0-or-later
#include "vectortools/JoinPolygonPair.h"

#include "base/bbase.h"
#include "tests/live/LiveFixture.h"
#include "tests/vectortools/VectorFiles.h"
#include "vector/bPoly.h"
#include "vector/nVector.h"

#include <vector>

namespace {

using livetest::MakeObject;

// Joining two polygons from one file into a single object is tested here on pairs that touch,
// overlap, cross, lie apart or lie one inside the other. Pair writes the source file, and the
// joined object is read back and judged by its area, its extent, its attributes and the number of
// parts that Parts counts. Sources that do not hold two polygons must be refused without leaving a
// target.
class PairJoin : public livetest::LiveTest {
protected:
    // The first object gets id A and style 4, the second B and 9, so the attributes of the result
    // tell which one they came from. The file is closed before its path is returned, so that the
    // caller reads complete data. Each call replaces the previous pair.
    std::string Pair(uint8_t firstKind, const std::string& first, const std::string& second) {
        const std::string file = TempFolder() + "pair.dra";
        Tvector out;
        EXPECT_TRUE(out.CreateFile(file));
        out.WriteObject(MakeObject(firstKind, "A", first, 4).get());
        out.WriteObject(MakeObject(ObjectPolygon, "B", second, 9).get());
        out.Close();
        return file;
    }
    // A pen-up vertex ends a part. The loop stops before the last vertex, because a pen-up there
    // is followed by nothing and would count a part too many.
    static int Parts(const gobRec& object) {
        int parts = 1;
        for (const gobNodeRec* vertex = object.first.get(); vertex && vertex->next;
             vertex = vertex->next.get())
            if ((vertex->flag & NodePenUp) != 0)
                ++parts;
        return parts;
    }
};

TEST_F(PairJoin, PolygonsBecomeOneWithTheFirstOnesAttributes) {
    struct Row {
        const char* label;
        const char* first;
        const char* second;
        double area;
        int parts;
        double minX, maxX;
    };
    // Overlap counts once: the corner case gives 100 + 100 - 25 = 175 and the cross 40 + 40 - 4 =
    // 76. A polygon inside the other is taken out as a hole, so 900 - 100 = 800 in two parts.
    const Row rows[] = {
        {"touching: their union", "0 0, 10 0, 10 10, 0 10, 0 0", "10 0, 20 0, 20 10, 10 10, 10 0", 200, 1, 0,
         20},
        {"overlapping at a corner: their union", "0 0, 10 0, 10 10, 0 10, 0 0", "5 5, 15 5, 15 15, 5 15, 5 5",
         175, 1, 0, 15},
        {"crossing: their union", "0 4, 20 4, 20 6, 0 6, 0 4", "9 -5, 11 -5, 11 15, 9 15, 9 -5", 76, 1, 0,
         20},
        {"apart: two parts", "0 0, 10 0, 10 10, 0 10, 0 0", "30 0, 40 0, 40 10, 30 10, 30 0", 200, 2, 0, 40},
        {"inside: an island", "0 0, 30 0, 30 30, 0 30, 0 0", "10 10, 20 10, 20 20, 10 20, 10 10", 800, 2, 0,
         30},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        const std::string target = TempFolder() + "joined.dra";
        ASSERT_TRUE(JoinPolygonPair(Pair(ObjectPolygon, row.first, row.second), target));
        const std::vector<gobRecPtr> joined = vectortest::ReadObjects(target);
        ASSERT_EQ(joined.size(), 1u);
        const gobRec& polygon = *joined[0];
        EXPECT_EQ(polygon.kind, ObjectPolygon);
        EXPECT_EQ(GetObjectString(polygon.id), "A");
        EXPECT_EQ(polygon.styleNumber, 4);
        EXPECT_NEAR(PolygonArea(&polygon).ToDouble(), row.area, 1e-6);
        EXPECT_EQ(Parts(polygon), row.parts);
        // The stored extent must cover both polygons: in the touching case A alone would end at x
        // = 10, the union ends at 20.
        EXPECT_DOUBLE_EQ(polygon.xmin.ToDouble(), row.minX);
        EXPECT_DOUBLE_EQ(polygon.xmax.ToDouble(), row.maxX);
        EXPECT_FALSE(FileIsThere(TempFolder() + "joinpair.dra"));
    }
}

TEST_F(PairJoin, AnythingButTwoPolygonsIsRefused) {
    const std::string target = TempFolder() + "joined.dra";
    // The second object is a valid polygon, so it is the line in first place that causes the
    // refusal.
    EXPECT_FALSE(JoinPolygonPair(Pair(ObjectLine, "0 0, 5 5", "30 0, 40 0, 40 10, 30 10, 30 0"), target));
    EXPECT_FALSE(FileIsThere(target));
    // A source that does not exist gives the same answer as a wrong one: false, and no target.
    EXPECT_FALSE(JoinPolygonPair(TempFolder() + "missing.dra", target));
    EXPECT_FALSE(FileIsThere(target));
}

} // namespace
