// SPDX-License-Identifier: GPL-3.0-or-later
#include "vectortools/nMergeFiles.h"

#include "base/bbase.h"
#include "tests/vectortools/VectorFiles.h"
#include "vectortools/OutlinesToLines.h"
#include "vectortools/SplitByObjectType.h"

namespace {

using livetest::MakeObject;
using vectortest::Ids;
using vectortest::ReadObjects;
using vectortest::WriteObjects;

// Merges small drawings into one, filters them by a box, splits them by kind and turns outlines
// into lines, each time reading the written files back. A merge goes through a fixed sequence:
// begin with a target, add sources one by one, then finish, which reports success; the two-file
// and list calls do this in one step. Objects carry short ids, so that comparing lists of ids
// checks both the selection and the order. The files live in the test's temporary folder, where
// the merge also keeps its work file.
class FileMerging : public livetest::LiveTest {
protected:
    std::string File(const std::string& name) const { return TempFolder() + name; }
};

TEST_F(FileMerging, TwoFilesMergeInOrderAlsoIntoTheFirst) {
    std::vector<gobRecPtr> a, b;
    a.push_back(MakeObject(ObjectLine, "a1", "0 0, 5 5"));
    a.push_back(MakeObject(ObjectPoint, "a2", "1 1"));
    b.push_back(MakeObject(ObjectPolygon, "b1", "0 0, 4 0, 4 4, 0 0"));
    WriteObjects(File("a.dra"), a);
    WriteObjects(File("b.dra"), b);

    // The target is also the first source, so a.dra must not be overwritten before its objects
    // have been read. The work file has to be gone afterwards.
    MergeTwoVectorFiles(File("a.dra"), File("b.dra"), File("a.dra"));
    EXPECT_EQ(Ids(ReadObjects(File("a.dra"))), (std::vector<std::string>{"a1", "a2", "b1"}));
    EXPECT_FALSE(FileIsThere(File("temptarget.dra")));

    // "none" and the missing file are passed over without stopping the merge. By now a.dra holds
    // b1 as well, so b1 comes out twice: repeated objects are kept.
    MergeVectorFileList({File("b.dra"), "none", File("missing.dra"), File("a.dra")}, File("list.dra"));
    EXPECT_EQ(Ids(ReadObjects(File("list.dra"))), (std::vector<std::string>{"b1", "a1", "a2", "b1"}));
}

TEST_F(FileMerging, OnlyMissingSourcesLeaveAnEmptyTargetAndAnswerNo) {
    std::vector<gobRecPtr> old;
    old.push_back(MakeObject(ObjectPoint, "old", "1 1"));
    WriteObjects(File("target.dra"), old);
    // The target starts with one old point. Even though no source adds anything and the finish
    // answers false, that point must be gone and an empty drawing left in its place.
    MergeBegin(File("target.dra"));
    MergeAddSourceFile(File("missing.dra"));
    MergeAddSourceFile("");
    EXPECT_FALSE(MergeFinish());
    ASSERT_TRUE(FileIsThere(File("target.dra")));
    EXPECT_TRUE(ReadObjects(File("target.dra")).empty());
}

TEST_F(FileMerging, ATargetThatCannotBeReplacedIsNoSuccess) {
    std::vector<gobRecPtr> objects;
    objects.push_back(MakeObject(ObjectPoint, "p", "1 1"));
    WriteObjects(File("source.dra"), objects);
    // The folder does not exist, but this call has no answer to check: the failure shows in the
    // result of MergeFinish.
    MergeBegin(File("no such folder/target.dra"));
    MergeAddSourceFile(File("source.dra"));
    EXPECT_FALSE(MergeFinish());
    EXPECT_FALSE(FileIsThere(File("no such folder/target.dra")));
    EXPECT_FALSE(FileIsThere(MergeTemporaryPath())) << "the work file goes either way";
}

TEST_F(FileMerging, TheBoxKeepsOnlyStrictOverlapsAndTheWorkFileTakesTheTargetsExtension) {
    std::vector<gobRecPtr> objects;
    objects.push_back(MakeObject(ObjectLine, "inside", "1 1, 4 4"));
    // This line starts at x = 10, exactly on the edge of the box from 0 to 10, and has no width
    // inside it, so it is left out. The line from 8 8 to 14 14 reaches inside and stays.
    objects.push_back(MakeObject(ObjectLine, "touching", "10 0, 12 5"));
    objects.push_back(MakeObject(ObjectLine, "across", "8 8, 14 14"));
    objects.push_back(MakeObject(ObjectPoint, "outside", "20 20"));
    WriteObjects(File("box.dra"), objects);
    MergeBeginInBox(File("boxed.dra"), 0, 0, 10, 10);
    MergeAddSourceFile(File("box.dra"));
    EXPECT_TRUE(MergeFinish());
    EXPECT_EQ(Ids(ReadObjects(File("boxed.dra"))), (std::vector<std::string>{"inside", "across"}));

    // The folder name has a dot of its own. The extension must come from the file name alone:
    // "out.shp" gives ".shp", while "plain" gives none rather than something taken from
    // "shapes.v1".
    MergeBegin(File("shapes.v1/out.shp"));
    EXPECT_EQ(MergeTemporaryPath(), TempFolder() + "temptarget.shp");
    // Closes this merge before the next one begins; its answer does not matter here.
    MergeFinish();
    MergeBegin(File("shapes.v1/plain"));
    EXPECT_EQ(MergeTemporaryPath(), TempFolder() + "temptarget");
    MergeFinish();
}

TEST_F(FileMerging, SplittingByKindMakesBothFilesAndTellsWhatWasWritten) {
    std::vector<gobRecPtr> objects;
    objects.push_back(MakeObject(ObjectLine, "l", "0 0, 5 5"));
    objects.push_back(MakeObject(ObjectPolygon, "p", "0 0, 4 0, 4 4, 0 0"));
    objects.push_back(MakeObject(ObjectPoint, "s", "1 1"));
    WriteObjects(File("mixed.dra"), objects);
    SplitByObjectType(File("mixed.dra"), File("polys.dra"), File("others.dra"));
    EXPECT_TRUE(SplitWrotePolygons());
    EXPECT_TRUE(SplitWroteOthers());
    EXPECT_EQ(Ids(ReadObjects(File("polys.dra"))), (std::vector<std::string>{"p"}));
    EXPECT_EQ(Ids(ReadObjects(File("others.dra"))), (std::vector<std::string>{"l", "s"}));

    // Takes out the polygon at index 1, leaving the line and the point. The polygon file still
    // holds "p" from the first split, so the second one must empty it and also clear the flag set
    // earlier.
    objects.erase(objects.begin() + 1);
    WriteObjects(File("nopolys.dra"), objects);
    SplitByObjectType(File("nopolys.dra"), File("polys.dra"), File("others.dra"));
    EXPECT_FALSE(SplitWrotePolygons());
    EXPECT_TRUE(FileIsThere(File("polys.dra")));
    EXPECT_TRUE(ReadObjects(File("polys.dra")).empty());
}

// Each line written, as its vertices "x y" joined by ",".
std::vector<std::string> LinesOf(const std::string& file) {
    std::vector<std::string> lines;
    for (const gobRecPtr& object : ReadObjects(file)) {
        // A line gets no prefix, so an object of another kind stands out in the comparison: the
        // point at 1 1 becomes "kind 3:1 1".
        std::string text = object->kind == ObjectLine ? "" : "kind " + std::to_string(object->kind) + ":";
        for (const PointXYF& vertex : VerticesOf(*object))
            text += (text.empty() || text.back() == ':' ? "" : ",") +
                    std::to_string(static_cast<int>(vertex.x)) + " " +
                    std::to_string(static_cast<int>(vertex.y));
        lines.push_back(text);
    }
    return lines;
}

TEST_F(FileMerging, OutlinesBecomeLinesPerRingAndSplitAtKeptVertices) {
    // A square with an island (two rings), a line kept in its middle, a point.
    gobRecPtr holed = MakeObject(ObjectPolygon, "h", "0 0, 9 0, 9 9, 0 9, 0 0; 3 3, 6 3, 6 6, 3 3");
    gobRecPtr line = MakeObject(ObjectLine, "l", "0 20, 5 20, 10 20, 15 20");
    // Sets the flag on every vertex, so that the one at x = 5 is the only place where this line
    // can be split.
    for (gobNodeRec* vertex = line->first.get(); vertex; vertex = vertex->next.get())
        vertex->flag = static_cast<int>(vertex->x.ToDouble()) == 5 ? NodeKeep : 0;
    gobRecPtr ring = MakeObject(ObjectPolygon, "r", "20 0, 30 0, 30 10, 20 0");
    // Only the start and the end of the ring are marked. Both are ends already, so splitting there
    // must not cut the outline or add an empty piece.
    for (gobNodeRec* vertex = ring->first.get(); vertex; vertex = vertex->next.get())
        vertex->flag = (vertex == ring->first.get() || vertex == ring->last) ? NodeKeep : 0;
    std::vector<gobRecPtr> objects;
    objects.push_back(std::move(holed));
    objects.push_back(std::move(line));
    objects.push_back(std::move(ring));
    objects.push_back(MakeObject(ObjectPoint, "s", "1 1"));
    WriteObjects(File("outlines.dra"), objects);

    OutlinesToLines(File("outlines.dra"), File("whole.dra"), false);
    // The polygon with the island gives two lines, one per ring. With false the marked vertex at 5
    // 20 is ignored and the line stays whole, and the point passes through unchanged.
    EXPECT_EQ(LinesOf(File("whole.dra")),
              (std::vector<std::string>{"0 0,9 0,9 9,0 9,0 0", "3 3,6 3,6 6,3 3", "0 20,5 20,10 20,15 20",
                                        "20 0,30 0,30 10,20 0", "kind 3:1 1"}));
    // A pen-up on the last vertex may not survive the conversion, since each ring has become an
    // object of its own.
    for (const gobRecPtr& object : ReadObjects(File("whole.dra")))
        EXPECT_EQ(object->last->flag & NodePenUp, 0) << GetObjectString(object->id);

    OutlinesToLines(File("outlines.dra"), File("split.dra"), true);
    const std::vector<std::string> split = LinesOf(File("split.dra"));
    // Stops the test here if there are too few lines, as the checks below index up to 4. Entries 0
    // and 1 are the two rings of the holed polygon.
    ASSERT_GE(split.size(), 5u);
    EXPECT_EQ(split[2], "0 20,5 20");
    // The marked vertex 5 20 appears twice, as the end of one piece and the start of the next, so
    // no gap opens between them.
    EXPECT_EQ(split[3], "5 20,10 20,15 20");
    EXPECT_EQ(split[4], "20 0,30 0,30 10,20 0");
}

} // namespace
