// SPDX-License-Identifier: GPL-3.0-or-later
#include "vectortools/Tinherit.h"

#include "base/bbase.h"
#include "tests/live/LiveFixture.h"
#include "tests/vectortools/VectorFiles.h"
#include "vector/nVector.h"

namespace {

using livetest::MakeObject;
using vectortest::Ids;
using vectortest::ReadObjects;
using vectortest::WriteObjects;

// Checks how rebuilt polygons and lines get back the ids and styles of an older drawing. For
// polygons, LoadSeeds turns the old objects into seed points, and Inherit then gives each new
// polygon the attributes of a seed lying inside it, rewriting the file in place; seeds must
// therefore be loaded first. Lines are matched by their end points instead, through
// RelinkLineAttributes. The tests tell the outcomes apart by ids and style numbers.
class SeedInheritance : public livetest::LiveTest {
protected:
    std::string File(const std::string& name) const { return TempFolder() + name; }
    // Polygons A (0..10) and B (5..15, overlapping A), C far off, a line and a point.
    void WriteRebuilt() {
        std::vector<gobRecPtr> objects;
        objects.push_back(MakeObject(ObjectPolygon, "new1", "0 0, 10 0, 10 10, 0 10, 0 0"));
        objects.push_back(MakeObject(ObjectPolygon, "new2", "5 5, 15 5, 15 15, 5 15, 5 5"));
        objects.push_back(MakeObject(ObjectPolygon, "new3", "50 50, 60 50, 60 60, 50 60, 50 50"));
        objects.push_back(MakeObject(ObjectLine, "road", "0 20, 10 20"));
        WriteObjects(File("rebuilt.dra"), objects);
    }
};

TEST_F(SeedInheritance, SeedsComeFromPolygonsAndPointsOnly) {
    std::vector<gobRecPtr> objects;
    objects.push_back(MakeObject(ObjectPolygon, "field", "0 0, 10 0, 10 10, 0 10, 0 0", 5));
    objects.push_back(MakeObject(ObjectLine, "road", "0 20, 10 20"));
    objects.push_back(MakeObject(ObjectPoint, "well", "3 3", 7));
    WriteObjects(File("source.dra"), objects);
    seedpoints::Tinherit seeds;
    ASSERT_TRUE(seeds.LoadSeeds(File("source.dra")));
    ASSERT_TRUE(seeds.CopySeeds(File("seeds_copy.dra")));
    const std::vector<gobRecPtr> copied = ReadObjects(File("seeds_copy.dra"));
    // Three objects go in and two seeds come out, as the line gives none.
    ASSERT_EQ(copied.size(), 2u);
    // The polygon has been reduced to a point that still carries its id and style number, which is
    // all that inheriting needs.
    EXPECT_EQ(copied[0]->kind, ObjectPoint);
    EXPECT_EQ(GetObjectString(copied[0]->id), "field");
    EXPECT_EQ(copied[0]->styleNumber, 5);
    // The polygon's seed lies inside it.
    EXPECT_GT(copied[0]->first->x.ToDouble(), 0);
    EXPECT_LT(copied[0]->first->x.ToDouble(), 10);
    EXPECT_EQ(GetObjectString(copied[1]->id), "well");
    ASSERT_EQ(seeds.Seeds().size(), 2u);
}

TEST_F(SeedInheritance, PolygonsTakeTheFirstSeedInsideThem) {
    // The order in this file decides the outcome where several seeds lie in one polygon.
    std::vector<gobRecPtr> seeds;
    seeds.push_back(MakeObject(ObjectPoint, "first", "2 2", 11));
    seeds.push_back(MakeObject(ObjectPoint, "second", "3 3", 12));
    // In both A and B.
    seeds.push_back(MakeObject(ObjectPoint, "shared", "7 7", 13));
    seeds.push_back(MakeObject(ObjectPolygon, "from polygon", "12 12, 14 12, 14 14, 12 14, 12 12", 14));
    WriteObjects(File("seeds_source.dra"), seeds);
    for (const bool discard : {false, true}) {
        SCOPED_TRACE(discard ? "discarding" : "keeping all");
        // Inherit replaces the contents of the file, so each round needs it written again.
        WriteRebuilt();
        seedpoints::Tinherit inherit;
        ASSERT_TRUE(inherit.LoadSeeds(File("seeds_source.dra")));
        ASSERT_TRUE(inherit.Inherit(File("rebuilt.dra"), discard));
        const std::vector<gobRecPtr> result = ReadObjects(File("rebuilt.dra"));
        if (discard) {
            // new1 holds the seeds at 2 2, 3 3 and 7 7 and takes the earliest, "first". new2 holds
            // 7 7 and the seed from the polygon at 12..14, and takes "shared". new3 has no seed
            // and is dropped, while the line passes through in both modes.
            EXPECT_EQ(Ids(result), (std::vector<std::string>{"first", "shared", "road"}));
        } else {
            ASSERT_EQ(Ids(result), (std::vector<std::string>{"first", "shared", "new3", "road"}));
            // A polygon without a seed keeps its id and is marked through its name, so it can
            // still be found after the run.
            EXPECT_EQ(GetObjectString(result[2]->name), "unnamed");
            EXPECT_EQ(result[2]->kind, ObjectPolygon);
        }
        EXPECT_EQ(result[0]->kind, ObjectPolygon);
        EXPECT_EQ(result[0]->styleNumber, 11);
        EXPECT_EQ(result[1]->styleNumber, 13);
        EXPECT_EQ(result[0]->count, 5);
        // The working file must not remain in the temporary folder after a successful run.
        EXPECT_FALSE(FileIsThere(File("inherit.dra")));
    }
}

TEST_F(SeedInheritance, ASeedFromAPolygonNamesTheCellItLiesIn) {
    std::vector<gobRecPtr> seeds;
    // The old polygon lies wholly inside new3, so its seed falls there wherever in the polygon it
    // is placed.
    seeds.push_back(MakeObject(ObjectPolygon, "old", "51 51, 59 51, 59 59, 51 59, 51 51", 8));
    WriteObjects(File("old.dra"), seeds);
    WriteRebuilt();
    seedpoints::Tinherit inherit;
    ASSERT_TRUE(inherit.LoadSeeds(File("old.dra")));
    ASSERT_TRUE(inherit.InheritDiscard(File("rebuilt.dra")));
    // new1 and new2 contain no seed and are discarded; new3 takes over the id "old".
    EXPECT_EQ(Ids(ReadObjects(File("rebuilt.dra"))), (std::vector<std::string>{"old", "road"}));
}

TEST_F(SeedInheritance, SeedsFileGoesWithTheObject) {
    {
        // The inner block ends the life of the object, whose destructor deletes the seeds file.
        WriteRebuilt();
        seedpoints::Tinherit inherit;
        ASSERT_TRUE(inherit.LoadSeeds(File("rebuilt.dra")));
        EXPECT_TRUE(FileIsThere(File("seeds.dra")));
    }
    EXPECT_FALSE(FileIsThere(File("seeds.dra")));
}

TEST_F(SeedInheritance, LinesTakeTheAttributesOfAnOldLineOnlyOnAnExactEndMatch) {
    std::vector<gobRecPtr> old;
    old.push_back(MakeObject(ObjectLine, "high street", "0 0, 10 0", 4));
    old.push_back(MakeObject(ObjectLine, "mill lane", "30 0, 20 0", 6));
    WriteObjects(File("old.dra"), old);
    std::vector<gobRecPtr> rebuilt;
    // One common end is enough: this line starts where the high street starts but stops half way
    // along it.
    rebuilt.push_back(MakeObject(ObjectLine, "a", "0 0, 5 0"));
    // Starts where the old lane ends.
    rebuilt.push_back(MakeObject(ObjectLine, "b", "20 0, 25 0"));
    // The start misses 0 0 by a millionth, and since the comparison has no tolerance the line
    // keeps its own id.
    rebuilt.push_back(MakeObject(ObjectLine, "c", "0.000001 0, 5 5"));
    // Objects other than lines must come through unchanged and in their place.
    rebuilt.push_back(MakeObject(ObjectPoint, "p", "1 1"));
    WriteObjects(File("new.dra"), rebuilt);
    ASSERT_TRUE(RelinkLineAttributes(File("old.dra"), File("new.dra")));
    const std::vector<gobRecPtr> result = ReadObjects(File("new.dra"));
    ASSERT_EQ(Ids(result), (std::vector<std::string>{"high street", "mill lane", "c", "p"}));
    EXPECT_EQ(result[0]->styleNumber, 4);
    EXPECT_EQ(result[1]->styleNumber, 6);
    // Geometry stays that of the new line.
    EXPECT_DOUBLE_EQ(result[1]->last->x.ToDouble(), 25);
    EXPECT_FALSE(FileIsThere(File("newlines.dra")));
}

} // namespace
