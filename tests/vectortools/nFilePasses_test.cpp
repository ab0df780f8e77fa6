// SPDX-License-Identifier: GPL-3.0-or-later
// The one-assignment passes and the extractions by id list and by names, with an unsorted list
// and a source that must end up with exactly the other objects, also when killed midway.
#include "vectortools/nFilePasses.h"

#include "render/nDrawText.h"
#include "tests/geometry/DrawingObjects.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using geometrytest::LineToolTest;
using geometrytest::Named;
using geometrytest::ReadDrawing;
using geometrytest::WriteDrawing;

// Runs passes that read one drawing, change or pick objects, and write another, then reads the
// result back from disk to judge it. The fixture's source gives object n the name "Name" plus n,
// the id "ID" plus n and style n + 1, so an expected list shows at once which objects were
// touched. Every call to Source rewrites the same source.dra, so it also undoes what an earlier
// pass did to that file. The last test runs the extraction in a child process and kills it after
// various delays.
std::vector<std::string> Ids(const std::vector<gobRecPtr>& objects) {
    std::vector<std::string> ids;
    for (const gobRecPtr& object : objects)
        ids.push_back(GetObjectString(object->id));
    return ids;
}

class FilePasses : public LineToolTest {
protected:
    // With the default four objects the kinds are line, text, line, point. Object 1 is then the
    // only text and object 3 the only point, which the indices in the tests rely on.
    std::string Source(int count = 4) {
        std::vector<gobRecPtr> objects;
        for (int n = 0; n < count; ++n) {
            // Texts keep no id of their own in a drawing file: theirs reads back as their name.
            const uint8_t kind = n % 4 == 1 ? ObjectText : (n % 4 == 3 ? ObjectPoint : ObjectLine);
            gobRecPtr object =
                kind == ObjectPoint
                    ? ObjectFromText(kind, std::to_string(n) + " 0")
                    : ObjectFromText(kind, std::to_string(n) + " 0, " + std::to_string(n) + " 5");
            // The height goes at the start of the text's parameter bytes. It is 2.0, so a later
            // 9.5 can only come from the pass.
            if (kind == ObjectText)
                Real48(2.0).ToBytes(object->params.data());
            objects.push_back(
                Named(std::move(object), "Name" + std::to_string(n), "ID" + std::to_string(n), n + 1));
        }
        const std::string path = files.file("source.dra");
        EXPECT_TRUE(WriteDrawing(path, objects));
        return path;
    }
    std::string Target() const { return files.file("target.dra"); }
};

TEST_F(FilePasses, EachPassChangesWhatItNames) {
    ASSERT_TRUE(SetAllObjectsStyle(Source(), Target(), 7));
    for (const auto& object : ReadDrawing(Target()))
        EXPECT_EQ(object->styleNumber, 7);

    ASSERT_TRUE(SetTextHeights(Source(), Target(), 9.5));
    auto result = ReadDrawing(Target());
    ASSERT_EQ(result.size(), 4u);
    EXPECT_DOUBLE_EQ(TextObjectHeight(*result[1]), 9.5);

    // Style n + 1 makes style 2 belong to object 1, the text, so ID0, ID2 and ID3 remain. The
    // styles run from 1 to 4, so -1 in the next call removes nothing.
    ASSERT_TRUE(DeleteStyle(Source(), Target(), 2));
    EXPECT_EQ(Ids(ReadDrawing(Target())), (std::vector<std::string>{"ID0", "ID2", "ID3"}));
    ASSERT_TRUE(DeleteStyle(Source(), Target(), -1));
    EXPECT_EQ(ReadDrawing(Target()).size(), 4u);

    ASSERT_TRUE(TextToPoints(Source(), Target()));
    result = ReadDrawing(Target());
    EXPECT_EQ(result[1]->kind, ObjectPoint);
    // The text was written with two vertices, "1 0, 1 5"; the point made from it must have just
    // one.
    EXPECT_EQ(result[1]->count, 1);
    EXPECT_EQ(GetObjectString(result[1]->name), "Name1");

    ASSERT_TRUE(SwapCaptionsAndIds(Source(), Target()));
    result = ReadDrawing(Target());
    // Object 0 is a line, which keeps both its id and its name in the file, so the swap shows in
    // full.
    EXPECT_EQ(GetObjectString(result[0]->id), "Name0");
    EXPECT_EQ(GetObjectString(result[0]->name), "ID0");
}

TEST_F(FilePasses, CaptionsComeFromTheListUntilItRunsOut) {
    // One line ends in CR LF and the other in LF alone, and neither ending may get into a name.
    // Two names for three objects leave the last one without.
    const std::string list = files.write("names.txt", "first\r\nsecond\n");
    ASSERT_TRUE(CaptionsFromTextList(Source(3), Target(), list));
    const auto result = ReadDrawing(Target());
    ASSERT_EQ(result.size(), 3u);
    EXPECT_EQ(GetObjectString(result[0]->name), "first");
    EXPECT_EQ(GetObjectString(result[1]->name), "second");
    // A drawing file shows the id of an object without a caption.
    EXPECT_EQ(GetObjectString(result[2]->name), "ID2");
    EXPECT_FALSE(CaptionsFromTextList(Source(3), Target(), files.file("missing.txt")));
}

TEST_F(FilePasses, AnUnsortedIdListFindsEveryId) {
    // Besides being out of order, the ids differ in case from those in the drawing and "nothing"
    // matches no object. The result follows the order of the drawing, not that of the list.
    const std::string list = files.write("ids.txt", "id3\nID0\nnothing\nId2\n");
    ASSERT_TRUE(ExtractByIdList(Source(), Target(), list));
    EXPECT_EQ(Ids(ReadDrawing(Target())), (std::vector<std::string>{"ID0", "ID2", "ID3"}));
}

TEST_F(FilePasses, ExtractionByNamesCanLeaveTheSourceTheOthers) {
    const std::string source = Source();
    bool extracted = false;
    // With false the source is only read, so it still has four objects. The names match whatever
    // their case, and object 1, a text, reads back with its name as its id.
    ASSERT_TRUE(ExtractByCaptionList(source, Target(), {"name1", "NAME3"}, false, extracted));
    EXPECT_TRUE(extracted);
    EXPECT_EQ(Ids(ReadDrawing(Target())), (std::vector<std::string>{"Name1", "ID3"}));
    EXPECT_EQ(ReadDrawing(source).size(), 4u);

    // With true the same objects go to the target and the source is rewritten without them.
    ASSERT_TRUE(ExtractByCaptionList(source, Target(), {"name1", "NAME3"}, true, extracted));
    EXPECT_EQ(Ids(ReadDrawing(Target())), (std::vector<std::string>{"Name1", "ID3"}));
    EXPECT_EQ(Ids(ReadDrawing(source)), (std::vector<std::string>{"ID0", "ID2"}));

    // Finding nothing is not a failure: the call still answers true, and only the flag tells that
    // no object matched. The source keeps the two objects left from the call before.
    ASSERT_TRUE(ExtractByCaptionList(source, Target(), {"nobody"}, true, extracted));
    EXPECT_FALSE(extracted);
    EXPECT_EQ(Ids(ReadDrawing(source)), (std::vector<std::string>{"ID0", "ID2"}));
}

// A run killed at any moment leaves the source with all its objects or exactly the others.
TEST_F(FilePasses, AKilledExtractionLeavesTheOldOrTheNewSource) {
    const std::string source = Source(4000);
    // A run that finishes removes an object from the source, so these bytes are put back after
    // each round to give the next delay the full drawing.
    const std::string whole = files.read("source.dra");
    for (const int delayMicroseconds : {0, 2000, 8000, 20000, 60000}) {
        SCOPED_TRACE(delayMicroseconds);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            bool extracted = false;
            ExtractByCaptionList(source, Target(), {"name1"}, true, extracted);
            // Leaves the child at once, without unwinding into the fixture's clean-up or the rest
            // of the test run, which belong to the parent.
            _exit(0);
        }
        usleep(static_cast<useconds_t>(delayMicroseconds));
        kill(child, SIGKILL);
        int status = 0;
        // The child has to be gone before the source is read, or it could still be changing the
        // file. This also reaps a child that had finished before the signal.
        waitpid(child, &status, 0);
        const auto after = ReadDrawing(source);
        // Just one object is called "Name1", so a completed run leaves 3999. Object 2 then moves
        // up to index 1, which the next check uses to see that the right one went.
        EXPECT_TRUE(after.size() == 4000u || after.size() == 3999u) << after.size();
        if (after.size() == 3999u)
            EXPECT_EQ(GetObjectString(after[1]->name), "Name2");
        files.write("source.dra", whole);
    }
}

} // namespace
