// SPDX-License-Identifier: GPL-3.0-or-later
// The one-pass frame: what a pass writes, where an empty target goes, and that a failed
// replacement leaves the old target whole.
#include "vectortools/nFileToFile.h"

#include "tests/geometry/DrawingObjects.h"
#include "tests/support/FileSizeLimit.h"
#include "vector/bReadDRA.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using geometrytest::LineToolTest;
using geometrytest::ReadDrawing;
using geometrytest::WriteDrawing;

class FileToFileFrame : public LineToolTest {
protected:
    // A few lines far apart, so that the extents show which were written.
    std::string Lines(const std::string& name, int count) {
        std::vector<gobRecPtr> objects;
        for (int n = 0; n < count; ++n)
            objects.push_back(ObjectFromText(ObjectLine, std::to_string(n * 100) + " 5, " +
                                                             std::to_string(n * 100 + 10) + " 7"));
        const std::string path = files.file(name);
        EXPECT_TRUE(WriteDrawing(path, objects));
        return path;
    }
    // Copies the source, dropping every second object.
    bool EverySecond(const std::string& source, const std::string& target) {
        if (!FileToFileBegin(source))
            return false;
        for (int n = 0; FileToFileNext(); ++n)
            if (n % 2 == 0)
                FileToFileWrite();
        return FileToFileEnd(target);
    }
};

TEST_F(FileToFileFrame, TheStagedHeaderCountsAndBoundsWhatWasWritten) {
    const std::string source = Lines("five.dra", 5);
    const std::string target = files.file("out.dra");
    ASSERT_TRUE(EverySecond(source, target));
    const std::vector<gobRecPtr> written = ReadDrawing(target);
    ASSERT_EQ(written.size(), 3u);
    EXPECT_EQ(RecountDrawingObjects(target), 3);
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    ASSERT_TRUE(DrawingFileExtents(target, minX, minY, maxX, maxY));
    EXPECT_DOUBLE_EQ(minX, 0);
    EXPECT_DOUBLE_EQ(maxX, 410);
    EXPECT_DOUBLE_EQ(minY, 5);
    EXPECT_DOUBLE_EQ(maxY, 7);
    // The header as written equals the header a repair works out from the records.
    const std::string bytes = files.read("out.dra");
    RepairDrawingHeader(target);
    EXPECT_EQ(files.read("out.dra"), bytes);
    EXPECT_FALSE(std::filesystem::exists(temp.file("xxx.dra")));
    EXPECT_FALSE(FileToFilePassOpen());
}

TEST_F(FileToFileFrame, AnEmptyOrNoneTargetWritesBackOntoTheSource) {
    for (const std::string target : {"", "none"}) {
        SCOPED_TRACE("target \"" + target + "\"");
        const std::string source = Lines("back.dra", 4);
        ASSERT_TRUE(EverySecond(source, target));
        EXPECT_EQ(ReadDrawing(source).size(), 2u);
        EXPECT_EQ(FileToFileRememberedSource(), source);
    }
}

TEST_F(FileToFileFrame, AnEmptyDrawingGivesAHeaderOnlyTarget) {
    const std::string source = Lines("empty.dra", 0);
    const std::string target = files.write("out.dra", "old content");
    ASSERT_TRUE(EverySecond(source, target));
    EXPECT_EQ(files.read("out.dra"), files.read("empty.dra"));
    EXPECT_EQ(files.read("out.dra").size(), 24u);
}

TEST_F(FileToFileFrame, ASourceThatIsNoDrawingOpensNoPass) {
    const std::string source = files.write("bad.dra", "not a drawing");
    const std::string target = files.write("out.dra", "old content");
    EXPECT_FALSE(EverySecond(source, target));
    EXPECT_FALSE(FileToFilePassOpen());
    EXPECT_FALSE(FileToFileNext());
    EXPECT_FALSE(FileToFileWrite());
    EXPECT_EQ(files.read("out.dra"), "old content");
}

// A copy that runs out of room half way (a file size limit, as a full disk) leaves the target
// as it was, byte for byte.
TEST_F(FileToFileFrame, AFailedCopyLeavesTheOldTargetByteIdentical) {
    const std::string staged = Lines("staged.dra", 2000);
    const std::string old(3000, 'o');
    const std::string target = files.write("target.dra", old);
    {
        testsupport::FileSizeLimit limit(16384);
        ASSERT_TRUE(limit.Active());
        EXPECT_FALSE(ReplaceFileWithStaged(staged, target));
    }
    EXPECT_EQ(files.read("target.dra"), old);
    EXPECT_TRUE(ReplaceFileWithStaged(staged, target));
    EXPECT_EQ(files.read("target.dra"), files.read("staged.dra"));
}

TEST_F(FileToFileFrame, APassWhoseStagedFileCannotBeWrittenLeavesTheTarget) {
    const std::string source = Lines("many.dra", 2000);
    const std::string old(3000, 'o');
    const std::string target = files.write("target.dra", old);
    {
        testsupport::FileSizeLimit limit(16384);
        ASSERT_TRUE(limit.Active());
        ASSERT_TRUE(FileToFileBegin(source));
        while (FileToFileNext())
            FileToFileWrite();
        EXPECT_FALSE(FileToFileEnd(target));
    }
    EXPECT_EQ(files.read("target.dra"), old);
    EXPECT_FALSE(std::filesystem::exists(temp.file("xxx.dra")));
}

// A routine that gave up half way leaves its pass open: the next pass starts clean.
TEST_F(FileToFileFrame, APassLeftOpenIsDroppedByTheNext) {
    const std::string source = Lines("three.dra", 3);
    const std::string target = files.write("target.dra", "old content");
    ASSERT_TRUE(FileToFileBegin(source));
    ASSERT_TRUE(FileToFileNext());
    FileToFileWrite();
    ASSERT_TRUE(EverySecond(source, files.file("out.dra")));
    EXPECT_EQ(ReadDrawing(files.file("out.dra")).size(), 2u);
    EXPECT_EQ(files.read("target.dra"), "old content");
}

} // namespace
