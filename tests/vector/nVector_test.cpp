// SPDX-License-Identifier: GPL-3.0-or-later
#include "vector/nVector.h"

#include "platform/KeyState.h"
#include "tests/support/AddressLimit.h"
#include "tests/support/TempFolder.h"
#include "vector/bPoly.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <utility>
#include <vector>

namespace {

using Points = std::vector<std::pair<double, double>>;

// Builds a record in memory by appending the vertices in the given order and then taking the
// extents. The extents come last because they are calculated from the nodes already in the list.
// The returned gobRecPtr owns the record, so a pointer from get() is good only while that
// gobRecPtr lives.
gobRecPtr MakeObject(uint8_t kind, const Points& points, int style = 0) {
    gobRecPtr obj = NewObjectRecord();
    obj->kind = kind;
    obj->styleNumber = style;
    for (const auto& [x, y] : points) {
        AddObjectNode(obj.get(), x, y);
    }
    RecalcObjectExtents(obj.get());
    return obj;
}

// Three objects spread over the plane: a square polygon at 100..200, a line at 1000..1500 and
// a point at 5000, 5000.
std::string WriteSample(testsupport::TempFolder& folder, const std::string& name) {
    const std::string path = folder.file(name);
    Tvector out;
    // The checks in this helper are EXPECT and not ASSERT because it returns a string, and a fatal
    // ASSERT can only be used in a function that returns void.
    EXPECT_TRUE(out.CreateFile(path));
    // The ring ends on its first vertex again, so three corners make four nodes. The reading test
    // relies on this count of 4 and on style 7, and a polygon of only three nodes is refused by
    // WriteObject.
    auto polygon = MakeObject(ObjectPolygon, {{100, 100}, {200, 100}, {200, 200}, {100, 100}}, 7);
    auto line = MakeObject(ObjectLine, {{1000, 1000}, {1500, 1200}});
    auto point = MakeObject(ObjectPoint, {{5000, 5000}});
    EXPECT_TRUE(out.WriteObject(polygon.get()));
    EXPECT_TRUE(out.WriteObject(line.get()));
    EXPECT_TRUE(out.WriteObject(point.get()));
    // The position is where the file ends once what the writer holds is on the disk.
    const int64_t end = out.DrawingPosition();
    // The position is taken before the close and the size after it. Measured earlier, the file
    // could still lack bytes that the writer holds.
    out.Close();
    EXPECT_EQ(end, static_cast<int64_t>(std::filesystem::file_size(path)));
    return path;
}

// Reads from the present position to the end and returns the kinds in file order. It does not
// rewind first, so a caller that has already read something gets only the rest, and afterwards the
// front stands at the end.
std::vector<int> KindsRead(Tvector& front) {
    std::vector<int> kinds;
    gobRecPtr obj = NewObjectRecord();
    while (front.ReadObject(obj.get())) {
        kinds.push_back(obj->kind);
    }
    return kinds;
}

// The bool parameter becomes useFastReader, so the same expectations are run against both ways of
// reading a file, which must give the same results.
class VectorFront : public ::testing::TestWithParam<bool> {
protected:
    // The key state lives outside the fixture. A test that stops at a failed ASSERT while Escape
    // is down would otherwise leave the key held and end the reads of the tests after it.
    void TearDown() override { platform::ReleaseAllKeys(); }
    testsupport::TempFolder folder;
};

TEST_P(VectorFront, ReadsDrawingFilesWithExtentsBoxRewindAndProgress) {
    const std::string path = WriteSample(folder, "sample.dra");
    Tvector front;
    // The reader is chosen before Open, as in the other tests of this fixture.
    front.useFastReader = GetParam();
    ASSERT_TRUE(front.Open(path));
    double minX, minY, maxX, maxY;
    front.GetExtents(minX, minY, maxX, maxY);
    // The minimum comes from the polygon's corner at 100, 100 and the maximum from the point at
    // 5000, 5000, so the extents must span different objects.
    EXPECT_DOUBLE_EQ(minX, 100);
    EXPECT_DOUBLE_EQ(minY, 100);
    EXPECT_DOUBLE_EQ(maxX, 5000);
    EXPECT_DOUBLE_EQ(maxY, 5000);
    // The tolerance of SameValue for this file lies between 0.04 and 0.06: a difference of 0.04
    // counts as equal and one of 0.06 does not.
    EXPECT_TRUE(front.SameValue(100, 100.04));
    EXPECT_FALSE(front.SameValue(100, 100.06));

    // Asking for the extents must not use up the file. Progress is still low here, and the next
    // line still gets all three objects from the first one on.
    EXPECT_LT(front.PercentDone(), 50);
    EXPECT_EQ(KindsRead(front), (std::vector<int>{ObjectPolygon, ObjectLine, ObjectPoint}));
    EXPECT_DOUBLE_EQ(front.PercentDone(), 100);

    front.Rewind();
    // After a rewind the counter stands at -1, not 0, so code that uses it as a number of objects
    // has to allow for that.
    EXPECT_EQ(front.objectsRead, -1);
    gobRecPtr obj = NewObjectRecord();
    ASSERT_TRUE(front.ReadObject(obj.get()));
    // position is the start of the record just read, not the place where the next one begins. The
    // first record lies directly behind the 24-byte header.
    EXPECT_EQ(front.position, 24);
    EXPECT_EQ(obj->kind, ObjectPolygon);
    EXPECT_EQ(obj->count, 4);
    EXPECT_EQ(obj->styleNumber, 7);
    // The vertices keep their order in the linked list: the second node is the corner at 200, 100.
    EXPECT_DOUBLE_EQ(static_cast<double>(obj->first->next->x), 200);

    // The polygon lies outside the box; point symbols are not box-tested by the drawing reader
    // (their extents are those of the symbol, not of the stored point).
    front.Rewind();
    // The line's extents are 1000..1500 by 1000..1200, so they share only 1000..1100 with the box
    // on both axes. An overlap is enough; the object need not lie wholly inside.
    ASSERT_TRUE(front.ReadObjectInBox(obj.get(), 900, 900, 1100, 1100));
    EXPECT_EQ(obj->kind, ObjectLine);
    while (front.ReadObjectInBox(obj.get(), 900, 900, 1100, 1100)) {
        EXPECT_NE(obj->kind, ObjectPolygon);
    }

    front.Rewind();
    // The count has to read through the file, so the front would be left at the end if CountKind
    // did not go back to the start. The next line would then get an empty list.
    EXPECT_EQ(front.CountKind(ObjectLine), 1);
    EXPECT_EQ(KindsRead(front).size(), 3u) << "CountKind rewinds";
}

// A held Escape key makes both read methods answer false, the same answer as at the end of the
// file. A caller cannot tell the two apart by the return value alone.
TEST_P(VectorFront, EscapeHeldDownEndsTheRead) {
    const std::string path = WriteSample(folder, "escape.dra");
    Tvector front;
    front.useFastReader = GetParam();
    ASSERT_TRUE(front.Open(path));
    gobRecPtr obj = NewObjectRecord();
    // One successful read comes first, so the false answers below are due to the key and not to a
    // file that cannot be read.
    ASSERT_TRUE(front.ReadObject(obj.get()));
    platform::SetKeyDown(platform::KeyEscape, true);
    EXPECT_FALSE(front.ReadObject(obj.get()));
    // The box covers the whole sample, so the answer false cannot come from objects lying outside
    // it.
    EXPECT_FALSE(front.ReadObjectInBox(obj.get(), 0, 0, 10000, 10000));
    platform::SetKeyDown(platform::KeyEscape, false);
    // The interruption does not last: with the key up and the front rewound, the same open file
    // can be read again.
    front.Rewind();
    EXPECT_TRUE(front.ReadObject(obj.get()));
}

TEST_P(VectorFront, SeekMovesTheNextRead) {
    Tvector front;
    front.useFastReader = GetParam();
    ASSERT_TRUE(front.Open(WriteSample(folder, "seek.dra")));
    gobRecPtr obj = NewObjectRecord();
    // After two reads, position holds the start of the second record, which is the line.
    for (int read = 0; read < 2; ++read)
        ASSERT_TRUE(front.ReadObject(obj.get()));
    const int64_t line = front.position;
    // Reading the point moves the front past the line, so the Seek below has to go backwards and
    // cannot pass by staying where it is.
    ASSERT_TRUE(front.ReadObject(obj.get()));
    front.Seek(line);
    ASSERT_TRUE(front.ReadObject(obj.get()));
    EXPECT_EQ(obj->kind, ObjectLine);
    // The record read after a seek reports the same offset that was sought, so a saved position
    // can be used again and again.
    EXPECT_EQ(front.position, line);
    // The header is no record: a seek to 0 reads the first object.
    front.Seek(0);
    ASSERT_TRUE(front.ReadObject(obj.get()));
    EXPECT_EQ(obj->kind, ObjectPolygon);
}

// Bool() supplies false and true, so the tests of the fixture run once with useFastReader off and
// once with it on.
INSTANTIATE_TEST_SUITE_P(DirectAndFastReader, VectorFront, ::testing::Bool());

TEST(VectorFrontFile, AppendingReadsFromTheFirstRecordAndRewritesInPlace) {
    testsupport::TempFolder folder;
    const std::string path = WriteSample(folder, "cutter.dra");
    const auto sizeBefore = std::filesystem::file_size(path);
    {
        // Every object gets the style number 200, written back over itself.
        Tvector cutter;
        // Opened for appending, the front still begins reading at the first record, although a
        // write made without a read or seek goes to the end.
        ASSERT_TRUE(cutter.OpenAppend(path));
        gobRecPtr obj = NewObjectRecord();
        int read = 0;
        while (cutter.ReadObject(obj.get())) {
            ++read;
            obj->styleNumber = 200;
            // The start of the next record is saved before the Seek and the write move the front.
            // Without it the loop could not go on behind the record it has just replaced.
            const int64_t next = cutter.nextPosition;
            // Going back to the start of the record just read makes the write land on top of it.
            // This works in place because only the style number changes, while the kind and the
            // number of vertices stay as they were.
            cutter.Seek(cutter.position);
            ASSERT_TRUE(cutter.WriteObject(obj.get()));
            cutter.Seek(next);
        }
        // Exactly three reads show that the loop neither met a rewritten record twice nor skipped
        // one.
        EXPECT_EQ(read, 3);
    }
    // The cutter's block has ended before the size is measured. An equal size shows that the
    // records were replaced and none was added behind them.
    EXPECT_EQ(std::filesystem::file_size(path), sizeBefore);
    Tvector front;
    ASSERT_TRUE(front.Open(path));
    gobRecPtr obj = NewObjectRecord();
    std::vector<int> kinds;
    while (front.ReadObject(obj.get())) {
        kinds.push_back(obj->kind);
        EXPECT_EQ(obj->styleNumber, 200);
    }
    EXPECT_EQ(kinds, (std::vector<int>{ObjectPolygon, ObjectLine, ObjectPoint}));
    // The header's count must stay at 3: writing over a record is not adding one.
    EXPECT_EQ(front.DrawingFile()->header.count, 3);
    front.Close();

    // Written without a read or seek first, and after a rewind, objects go behind the others.
    {
        Tvector out;
        ASSERT_TRUE(out.OpenAppend(path));
        // The temporary gobRecPtr lives until the end of the whole expression, so the raw pointer
        // stays good during the call.
        ASSERT_TRUE(out.WriteObject(MakeObject(ObjectPoint, {{7000, 7000}}).get()));
        out.Rewind();
        // This read moves the front away from the end of the file. The write after the second
        // Rewind must then find the end by itself instead of overwriting the polygon.
        ASSERT_TRUE(out.ReadObject(obj.get()));
        out.Rewind();
        ASSERT_TRUE(out.WriteObject(MakeObject(ObjectPoint, {{8000, 8000}}).get()));
    }
    ASSERT_TRUE(front.Open(path));
    // The three old objects come first and the two new points last, which shows that neither write
    // replaced a record.
    EXPECT_EQ(KindsRead(front),
              (std::vector<int>{ObjectPolygon, ObjectLine, ObjectPoint, ObjectPoint, ObjectPoint}));
}

TEST(VectorFrontFile, ObjectsOfALinkedDrawingReportTheirOwnPosition) {
    testsupport::TempFolder folder;
    const std::string other = WriteSample(folder, "other.dra");
    const std::string main = folder.file("main.dra");
    {
        Tvector out;
        ASSERT_TRUE(out.CreateFile(main));
        ASSERT_TRUE(out.WriteObject(MakeObject(ObjectPoint, {{1, 1}}).get()));
        // The link has no vertices, just a name that holds the other file's path. It is written
        // with WriteDrawingObject, directly to the drawing file behind the front.
        gobRecPtr link = NewObjectRecord();
        link->kind = ObjectLinkedDrawing;
        SetObjectString(link->name, other);
        ASSERT_TRUE(WriteDrawingObject(out.DrawingFile(), link.get()));
    }
    Tvector front;
    ASSERT_TRUE(front.OpenAppend(main));
    gobRecPtr obj = NewObjectRecord();
    ASSERT_TRUE(front.ReadObject(obj.get()));
    // After the first read, nextPosition is where the link record starts in main.dra.
    const int64_t linkRecord = front.nextPosition;
    // Reading a link does not return the link itself: the front goes into the linked file and
    // returns its first object.
    ASSERT_TRUE(front.ReadObject(obj.get()));
    EXPECT_EQ(obj->kind, ObjectPolygon);
    EXPECT_EQ(front.position, 24) << "the polygon is the linked file's first record";
    ClearDrawingFileLogLines();
    // The position 24 belongs to other.dra, but the point in main.dra also starts at 24. A delete
    // that looked at the number alone would blank that point in the wrong file, so it has to be
    // turned down.
    front.DeleteObjectAt(front.position);
    front.Close();
    // The refusal is logged once, by the drawing file and not by the front, and the line names the
    // linked file that the object came from.
    ASSERT_EQ(DrawingFileLogLines().size(), 1u);
    EXPECT_NE(DrawingFileLogLines()[0].find("other.dra"), std::string::npos) << DrawingFileLogLines()[0];
    EXPECT_EQ(VectorLogLines().size(), 0u);

    // Nothing was blanked: the point, the link and what it links to are all there.
    ASSERT_TRUE(front.Open(main));
    // The point is followed by the three objects of the linked file in place of the link record,
    // so four kinds are listed and the link's own kind is not among them.
    EXPECT_EQ(KindsRead(front), (std::vector<int>{ObjectPoint, ObjectPolygon, ObjectLine, ObjectPoint}));
    EXPECT_GT(linkRecord, 24);
}

// All coordinates lie between 0 and 1. The extents must still match the vertices to nine decimals,
// both from VectorFileExtents and without disturbing a later read.
TEST(VectorFrontFile, SmallHeaderExtentsAreTakenFromTheVertices) {
    testsupport::TempFolder folder;
    const std::string path = folder.file("small.dra");
    {
        Tvector out;
        ASSERT_TRUE(out.CreateFile(path));
        auto line = MakeObject(ObjectLine, {{0.123, 0.211}, {0.456, 0.389}});
        ASSERT_TRUE(out.WriteObject(line.get()));
    }
    double minX, minY, maxX, maxY;
    ASSERT_TRUE(VectorFileExtents(path, minX, minY, maxX, maxY));
    // Coordinates pass through a 48-bit real, which is narrower than a double, so a value such as
    // 0.123 is compared with a tolerance.
    EXPECT_NEAR(minX, 0.123, 1e-9);
    EXPECT_NEAR(minY, 0.211, 1e-9);
    EXPECT_NEAR(maxX, 0.456, 1e-9);
    EXPECT_NEAR(maxY, 0.389, 1e-9);
    Tvector front;
    ASSERT_TRUE(front.Open(path));
    EXPECT_EQ(KindsRead(front).size(), 1u) << "the extents scan rewinds";
}

// A written file that cannot take its target's place (here the target became a folder while it
// was written) is reported by the close, whichever format wrote it; the target stays as it was.
TEST(VectorFrontFile, CloseReportsAFileThatCouldNotTakeItsTargetsPlace) {
    // The extension chooses the format, so the three names take the same steps through three
    // different writers.
    for (const char* name : {"roads.dra", "roads.kte", "roads.mif"}) {
        SCOPED_TRACE(name);
        testsupport::TempFolder folder;
        const std::string target = folder.file(name);
        auto line = MakeObject(ObjectLine, {{0, 0}, {10, 10}});
        Tvector out;
        ASSERT_TRUE(out.CreateFile(target));
        ASSERT_TRUE(out.WriteObject(line.get()));
        // The first round leaves a good file at the target, so the second round is one that
        // replaces an existing file.
        ASSERT_TRUE(out.Close());
        ASSERT_TRUE(out.CreateFile(target));
        ASSERT_TRUE(out.WriteObject(line.get()));
        // The finished file is swapped for a folder while the second version is still being
        // written. The file put inside keeps the folder from being removed as an empty one, and
        // its survival is checked below.
        std::filesystem::remove(target);
        std::filesystem::create_directory(target);
        std::ofstream(target + "/keep.txt") << "in the way";
        // Cleared just before the close, so that a line found afterwards must come from it.
        ClearVectorLogLines();
        EXPECT_FALSE(out.Close());
        EXPECT_FALSE(VectorLogLines().empty());
        EXPECT_TRUE(std::filesystem::is_regular_file(target + "/keep.txt"));

        // A close that puts the file in place answers true.
        const std::string other = folder.file(std::string("other-") + name);
        // The same Tvector is used again after its failed close, so the failure must not carry
        // over to the next file.
        ASSERT_TRUE(out.CreateFile(other));
        ASSERT_TRUE(out.WriteObject(line.get()));
        EXPECT_TRUE(out.Close());
        EXPECT_TRUE(std::filesystem::is_regular_file(other));
    }
}

TEST(VectorFrontFile, WritingRefusesShortObjectsAndReportsTheWritersRefusal) {
    testsupport::TempFolder folder;
    Tvector out;
    ASSERT_TRUE(out.CreateFile(folder.file("refuse.dra")));
    // Three corners without the closing vertex are one node short for a polygon. Below, a line
    // with a single vertex is refused in the same way.
    auto triangle = MakeObject(ObjectPolygon, {{0, 0}, {10, 0}, {10, 10}});
    EXPECT_FALSE(out.WriteObject(triangle.get()));
    auto line = MakeObject(ObjectLine, {{0, 0}});
    EXPECT_FALSE(out.WriteObject(line.get()));
    // Kind 8 passes the front's vertex check but the drawing writer does not store it.
    ClearVectorLogLines();
    auto unknown = MakeObject(8, {{0, 0}});
    EXPECT_FALSE(out.WriteObject(unknown.get()));
    // The log was emptied after the two short objects, so this one line belongs to the refusal of
    // kind 8 by the writer.
    ASSERT_EQ(VectorLogLines().size(), 1u);
    EXPECT_NE(VectorLogLines()[0].find("kind 8"), std::string::npos) << VectorLogLines()[0];
    // This front was never opened, so a valid point is refused as well.
    Tvector reading;
    EXPECT_FALSE(reading.WriteObject(MakeObject(ObjectPoint, {{1, 1}}).get())) << "not open for writing";
}

TEST(VectorFrontFile, DividingBy1000WritesSmallerCoordinatesAndKeepsTheCallersObject) {
    testsupport::TempFolder folder;
    const std::string path = folder.file("metres.dra");
    auto line = MakeObject(ObjectLine, {{250000, 40000}, {251000, 42000}});
    {
        Tvector out;
        // Set before the file is created, so that it holds for everything written to it.
        out.divideBy1000 = true;
        ASSERT_TRUE(out.CreateFile(path));
        ASSERT_TRUE(out.WriteObject(line.get()));
        double minX, minY, maxX, maxY;
        // The writer's extents are in the divided units: 250000 becomes 250 and 42000 becomes 42.
        out.GetExtents(minX, minY, maxX, maxY);
        EXPECT_DOUBLE_EQ(minX, 250);
        EXPECT_DOUBLE_EQ(maxY, 42);
    }
    // The caller's record must come back with its vertices and its extents unchanged. Otherwise,
    // writing the same object a second time would divide it again.
    EXPECT_DOUBLE_EQ(static_cast<double>(line->first->x), 250000);
    EXPECT_DOUBLE_EQ(static_cast<double>(line->xmax), 251000);
    Tvector front;
    ASSERT_TRUE(front.Open(path));
    gobRecPtr obj = NewObjectRecord();
    ASSERT_TRUE(front.ReadObject(obj.get()));
    // The file itself holds the divided values, and the reader does not multiply them back.
    EXPECT_NEAR(static_cast<double>(obj->first->x), 250, 1e-6);
    EXPECT_NEAR(static_cast<double>(obj->last->y), 42, 1e-6);
}

TEST(VectorFrontFile, TheCacheServiceIsOff) {
    Tvector front;
    // Even a path in the form of a network share is answered with false, so nothing is treated as
    // a file to be cached.
    EXPECT_FALSE(SharedCache().IsNetworkFile("//server/share/roads.dra"));
    EXPECT_FALSE(SharedCache().IsNetworkFile("x"));
    testsupport::TempFolder folder;
    const std::string path = WriteSample(folder, "local.dra");
    // Dropping the copy of a local file must leave the file itself alone.
    SharedCache().DropCopy(path);
    EXPECT_TRUE(std::filesystem::exists(path));
}

TEST(VectorFrontFile, AppendingAddsToTheEndAndDeletingBlanksARecord) {
    testsupport::TempFolder folder;
    const std::string path = WriteSample(folder, "append.dra");
    {
        Tvector out;
        ASSERT_TRUE(out.OpenAppend(path));
        auto point = MakeObject(ObjectPoint, {{6000, 6000}});
        ASSERT_TRUE(out.WriteObject(point.get()));
        // 24 is the start of the first record, the polygon. The record is blanked where it lies
        // and the file does not get shorter, so the positions of the records behind it stay valid.
        out.DeleteObjectAt(24);
        // The sizes agree while the file is still open, and after a delete in the middle: the
        // position is back at the end of the file, behind the added point.
        EXPECT_EQ(out.DrawingPosition(), static_cast<int64_t>(std::filesystem::file_size(path)));
    }
    Tvector front;
    ASSERT_TRUE(front.Open(path));
    // The blanked polygon is passed over without ending the read, and the added point comes last.
    EXPECT_EQ(KindsRead(front), (std::vector<int>{ObjectLine, ObjectPoint, ObjectPoint}));
    double minX, minY, maxX, maxY;
    front.GetExtents(minX, minY, maxX, maxY);
    // The appended point at 6000 has widened the stored extents beyond the former 5000.
    EXPECT_DOUBLE_EQ(maxX, 6000);
}

TEST(VectorFrontFile, FormatsThatCannotOpenOrWriteAnswerFalseAndLogTheFormat) {
    testsupport::TempFolder folder;
    struct Case {
        const char* name;
        const char* format;
    };
    // Every format has its converter now; the point tables of databases this build cannot read
    // still answer false and name the format.
    const Case cases[] = {
        {"a.mdb", "point table"},
        {"a.xls", "point table"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.write(c.name, "some bytes");
        ClearVectorLogLines();
        Tvector front;
        EXPECT_FALSE(front.Open(path));
        gobRecPtr obj = NewObjectRecord();
        // A read after a failed open answers false and adds no line of its own, because the log
        // must still hold exactly one.
        EXPECT_FALSE(front.ReadObject(obj.get()));
        ASSERT_EQ(VectorLogLines().size(), 1u);
        EXPECT_NE(VectorLogLines()[0].find(c.format), std::string::npos) << VectorLogLines()[0];
    }
    ClearVectorLogLines();
    Tvector out;
    EXPECT_FALSE(out.CreateFile(folder.file("out.mdb")));
    ASSERT_EQ(VectorLogLines().size(), 1u);
    EXPECT_NE(VectorLogLines()[0].find("Access point table"), std::string::npos) << VectorLogLines()[0];
    ClearVectorLogLines();
    // In the format table, appending is marked for the drawing file alone, so a location list is
    // refused even though it can be written anew.
    EXPECT_FALSE(out.OpenAppend(folder.file("out.kte")));
    ASSERT_EQ(VectorLogLines().size(), 1u);
    EXPECT_NE(VectorLogLines()[0].find("drawing files only"), std::string::npos) << VectorLogLines()[0];
    ClearVectorLogLines();
    // NTF can be read but not written, and the message differs from that of a format whose tables
    // cannot be opened.
    EXPECT_FALSE(out.CreateFile(folder.file("out.ntf")));
    ASSERT_EQ(VectorLogLines().size(), 1u);
    EXPECT_NE(VectorLogLines()[0].find("is not written"), std::string::npos) << VectorLogLines()[0];

    ClearVectorLogLines();
    Tvector missing;
    EXPECT_FALSE(missing.Open(folder.file("missing.dra")));
    double x = 0, y = 0;
    // The same two variables serve as minimum and maximum because the values do not matter when
    // the call fails.
    EXPECT_FALSE(VectorFileExtents(folder.file("missing.dra"), x, y, x, y));
}

// Memory runs out while a converter reads: the front answers false with a line naming the file,
// and the program goes on.
TEST(VectorFrontFile, ReadingUnderAnAddressLimitEndsWithALogLineNotAnAbort) {
    if (!testsupport::AddressLimitAvailable())
        GTEST_SKIP() << "AddressSanitizer ends the process on any allocation that fails";
    testsupport::TempFolder folder;
    // A shapefile of one polygon record of 8 MB, which the reader takes in whole.
    constexpr uint32_t contentBytes = 8 << 20;
    // The sizes are the 100-byte file header, the 8-byte record header and the content. The zero
    // fill stands for all fields that are not set below.
    std::string shp(100 + 8 + contentBytes, '\0');
    // Stores a 32-bit number with the highest byte first. 9994 is 0x270A, so the four bytes become
    // 00 00 27 0A.
    const auto bigEndian = [&](size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i)
            shp[at + i] = static_cast<char>(value >> (24 - 8 * i));
    };
    bigEndian(0, 9994);
    // Shapefile lengths count 16-bit words, hence the halving: 8388716 bytes are 4194358 words.
    // The record's content length below is halved in the same way.
    bigEndian(24, static_cast<uint32_t>(shp.size() / 2));
    // The version is stored with the low byte first, unlike the lengths: 1000 is 0x03E8, so E8
    // comes before 03.
    shp[28] = static_cast<char>(1000 & 0xFF);
    shp[29] = static_cast<char>(1000 >> 8);
    shp[32] = 5;
    bigEndian(100, 1);
    bigEndian(104, contentBytes / 2);
    // The content of a record starts with its own shape type, which repeats the header's 5 for a
    // polygon.
    shp[108] = 5;
    const std::string path = folder.write("big.shp", shp);
    ClearVectorLogLines();
    // The limit of 4 MB is half the size of the record, so taking the record in whole must fail.
    // The log is searched inside the function, and the outcome is handed back as an exit code.
    const auto code = testsupport::ExitCodeUnderAddressLimit(4 << 20, [&] {
        Tvector front;
        gobRecPtr obj = NewObjectRecord();
        if (front.Open(path) && front.ReadObject(obj.get()))
            return 1;
        const auto& lines = VectorLogLines();
        return std::any_of(lines.begin(), lines.end(),
                           [](const std::string& line) {
                               // rfind with start 0 can match only at the beginning, so this asks
                               // whether the line starts with the file's name and the message.
                               return line.rfind("big.shp: not enough memory to read it", 0) == 0;
                           })
                   ? 0
                   : 2;
    });
    EXPECT_EQ(code, 0) << "1 read, 2 no log line, none an abort";
    ClearVectorLogLines();
}

TEST(VectorFrontFile, AFrontThatFailedToOpenRewindsToWhereItsFormatStarts) {
    testsupport::TempFolder folder;
    // A drawing file starts at its first record, behind the 24-byte header; the others at 0.
    const std::pair<const char*, int64_t> cases[] = {
        {"missing.dra", 24}, {"missing.kte", 0}, {"missing.mdb", 0}};
    for (const auto& [name, start] : cases) {
        SCOPED_TRACE(name);
        Tvector front;
        // The file does exist here, with content that is too short to open in the given format.
        EXPECT_FALSE(front.Open(folder.write(name, "too short")));
        // A position that fits none of the formats shows that Rewind really sets it and does not
        // just leave the value from the failed open.
        front.position = 99;
        front.Rewind();
        EXPECT_EQ(front.position, start);
    }
    ClearVectorLogLines();
}

TEST(VectorFrontFile, VectorFileTypes) {
    for (int code : {1, 2, 6, 7, 8, 9, 15, 16, 24, 28, 54, 66}) {
        EXPECT_TRUE(IsVectorFileType(code)) << code;
    }
    // 22 and 53 are in the format table but not marked as listed, while 0, 3 and 55 are not in it
    // at all. Both groups must answer false.
    for (int code : {0, 3, 22, 53, 55}) {
        EXPECT_FALSE(IsVectorFileType(code)) << code;
    }
}

// The front's format table as it stands: a new format is one more row here.
TEST(VectorFrontFile, FormatTableListsEveryFormatTheFrontKnows) {
    struct Row {
        int32_t code;
        const char* name;
        bool reads, writes, appends, listed, converter;
    };
    const Row expected[] = {
        {1, "drawing file", true, true, true, true, true},
        {2, "location list", true, true, false, true, true},
        {6, "shapefile", true, true, false, true, true},
        {7, "DXF", true, true, false, true, true},
        {8, "MIF", true, true, false, true, true},
        {9, "NTF", true, false, false, true, true},
        {15, "dBase point table", true, true, false, true, true},
        {16, "Access point table", true, false, false, true, true},
        {22, "XY survey text", true, false, false, false, true},
        {24, "Excel point table", true, false, false, true, true},
        {27, "CSV point file", true, false, false, true, true},
        {28, "Land-Line NTF", true, false, false, true, true},
        {53, "Idrisi vector", true, true, false, false, true},
        {54, "export file", true, true, false, true, true},
        {66, "line list", true, true, false, true, true},
        {73, "MasterMap GML", true, false, false, false, true},
        {75, "BNA", true, true, false, false, true},
    };
    const auto table = VectorFormatTable();
    // This check is fatal because the loop uses one index for both tables, and a longer format
    // table would run past the end of the expected rows.
    ASSERT_EQ(table.size(), std::size(expected));
    // Rows are compared by index, so their order is fixed as well as their content.
    for (size_t i = 0; i < table.size(); ++i) {
        const TvectorFormatRow& row = table[i];
        const Row& want = expected[i];
        SCOPED_TRACE(want.name);
        EXPECT_EQ(row.code, want.code);
        EXPECT_STREQ(row.name, want.name);
        // The abilities are bits in one number. Each bit is compared with its own column, so both
        // a missing and an extra ability show up.
        EXPECT_EQ((row.abilities & VectorFormatReads) != 0, want.reads);
        EXPECT_EQ((row.abilities & VectorFormatWrites) != 0, want.writes);
        EXPECT_EQ((row.abilities & VectorFormatAppends) != 0, want.appends);
        EXPECT_EQ((row.abilities & VectorFormatListed) != 0, want.listed);
        // The listed bit and IsVectorFileType must agree for each row, so the two cannot drift
        // apart when a format is added.
        EXPECT_EQ(IsVectorFileType(row.code), want.listed);
        EXPECT_EQ(row.make != nullptr, want.converter);
        if (row.make != nullptr) {
            // A row's maker has to deliver a converter when it is called; having a function in the
            // row is not enough.
            EXPECT_NE(row.make(), nullptr);
        }
    }
}

} // namespace
