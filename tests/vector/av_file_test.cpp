// SPDX-License-Identifier: GPL-3.0-or-later
#include "vector/av_file.h"

#include "VecObjectText.h"
#include "tests/geometry/ShapeText.h"
#include "tests/support/AddressLimit.h"
#include "tests/support/TempFolder.h"
#include "vector/af_Read.h"
#include "vector/nVector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

using av_file::TvectorFile;
using geometrytest::Chains;

// Tests TvectorFile as the common front for reading and writing several vector formats.
// WriteThrough turns rows of Source into a file; the tests open it again and step through it with
// NextObjectInBox, reading each object from CurrentObject. LineReader and TestFormats replace the
// built-in format table where only the front's own size rule is in question. The log is shared
// between tests, so the fixture clears it after each one. The last tests cover files that cannot
// be read: unknown, missing or too large for memory.
struct Source {
    int32_t kind;
    const char* chains;
    const char* id;
    const char* caption;
    int32_t base;
};

// Writes the objects through the front and answers the front's extent before closing.
av_file::Textent WriteThrough(const std::string& path, std::initializer_list<Source> objects) {
    TvectorFile front;
    front.CreateOutput(path);
    for (const Source& source : objects) {
        // A new object for each source, so that no vertices or texts are carried over from the one
        // before.
        TvecObject object;
        object.SetKind(source.kind);
        object.geometry.chains = Chains(source.chains);
        object.idText = source.id;
        object.SetCaption(source.caption);
        object.baseNumber = source.base;
        object.textHeight = 2.5;
        // Height and alignment are the same for all objects. Right differs from the Centre that
        // the data library test gets by default, so the round trip shows that the value was really
        // stored.
        object.horizontalAlignment = VecAlign::Right;
        front.WriteObject(object);
    }
    const av_file::Textent extent{front.minX, front.minY, front.maxX, front.maxY};
    // EXPECT and not ASSERT: a failing ASSERT returns without a value, which a function that
    // answers an extent cannot do.
    EXPECT_TRUE(front.Close());
    return extent;
}

// Together these span 0,0 to 40,40: the line gives the minimum, the polygon the maximum. The box
// test relies on the gap between the line's end at x = 20 and the polygon's start at x = 30.
const std::initializer_list<Source> ThreeObjects = {
    {VecKind::Point, "5 5", "P1", "Well", 3},
    {VecKind::Line, "0 0, 10 2, 20 0", "L1", "Lane", 4},
    {VecKind::Polygon, "30 30, 30 40, 40 40, 40 30, 30 30", "G1", "Field", 5},
};

std::vector<std::string> ReadIds(TvectorFile& front, double x1, double y1, double x2, double y2) {
    std::vector<std::string> ids;
    while (front.NextObjectInBox(x1, y1, x2, y2))
        ids.push_back(front.CurrentObject().idText);
    return ids;
}

// Looks for the text anywhere in a line, so a test can name the file without its folder.
bool Logged(const std::string& part) {
    const std::vector<std::string>& lines = VectorLogLines();
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.find(part) != std::string::npos; });
}

// The front's log is shared by the whole test program: each test leaves it empty.
class NewerVectorFront : public ::testing::Test {
protected:
    void TearDown() override { ClearVectorLogLines(); }
};

TEST_F(NewerVectorFront, FormatTableHasOneRowPerCodeInCodeOrder) {
    std::set<int32_t> codes;
    // Starting at −1 lets code 0 pass and rules out negative codes.
    int32_t last = -1;
    for (const av_file::TvecFormatRow& row : av_file::VecFormatTable()) {
        EXPECT_TRUE(codes.insert(row.code).second) << row.name;
        EXPECT_GT(row.code, last) << row.name;
        EXPECT_TRUE(row.makeReader != nullptr || row.makeWriter != nullptr) << row.name;
        last = row.code;
    }
    // emptyAtMost is the largest size still taken as empty: with 79, a file of 80 bytes is the
    // first one read.
    EXPECT_EQ(av_file::VecFormatOf(1)->emptyAtMost, 79);
    EXPECT_EQ(av_file::VecFormatOf(89)->emptyAtMost, 100);
    EXPECT_EQ(av_file::VecFormatOf(90)->emptyAtMost, av_file::NoSizeRule);
}

TEST_F(NewerVectorFront, DrawingRoundTripGrowsTheExtentAndKeepsTheTexts) {
    testsupport::TempFolder folder;
    const std::string path = folder.file("three.dra");
    const av_file::Textent written = WriteThrough(path, ThreeObjects);
    EXPECT_DOUBLE_EQ(written.minX, 0);
    EXPECT_DOUBLE_EQ(written.minY, 0);
    EXPECT_DOUBLE_EQ(written.maxX, 40);
    EXPECT_DOUBLE_EQ(written.maxY, 40);

    TvectorFile front;
    ASSERT_TRUE(front.Open(path));
    EXPECT_EQ(front.fileType, 1);
    // The drawing stores its extents in hundredths, rounded outwards.
    EXPECT_NEAR(front.maxX, 40, 0.011);
    EXPECT_NEAR(front.maxY, 40, 0.011);
    const char* expected[][4] = {{"P1", "Well", "3", "5 5"},
                                 {"L1", "Lane", "4", "0 0, 10 2, 20 0"},
                                 {"G1", "Field", "5", "30 30, 30 40, 40 40, 40 30, 30 30"}};
    const int32_t kinds[] = {VecKind::Point, VecKind::Line, VecKind::Polygon};
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(front.NextObjectInBox(0, 0, 0, 0)) << i;
        TvecObject& object = front.CurrentObject();
        EXPECT_EQ(object.GetKind(), kinds[i]);
        EXPECT_EQ(object.idText, expected[i][0]);
        EXPECT_EQ(object.GetCaption(), expected[i][1]);
        // The base goes in as the number 3 and is compared here as the text "3".
        EXPECT_EQ(object.GetBase(), expected[i][2]);
        EXPECT_EQ(Outline(object), expected[i][3]);
        EXPECT_EQ(front.HorizontalAlignment(), VecAlign::Right);
        // WriteThrough sets no vertical alignment, so this is the value an object has when nobody
        // chose one.
        EXPECT_EQ(front.VerticalAlignment(), VecAlign::BaseLine);
    }
    EXPECT_FALSE(front.NextObjectInBox(0, 0, 0, 0));
}

TEST_F(NewerVectorFront, DrawingReadsOnlyObjectsMeetingTheBoxUnlessX1EqualsX2) {
    testsupport::TempFolder folder;
    const std::string path = folder.file("three.dra");
    WriteThrough(path, ThreeObjects);
    TvectorFile front;
    ASSERT_TRUE(front.Open(path));
    // Only the polygon, 30 to 40 on both axes, meets this box; the point is at 5,5 and the line
    // ends at x = 20.
    EXPECT_EQ(ReadIds(front, 25, 25, 45, 45), std::vector<std::string>({"G1"}));
    ASSERT_TRUE(front.Open(path));
    // Equal x values switch the box off altogether: the y values run from 100 down to -100 and no
    // object lies wholly at x = 7, yet all three come, in the order written.
    EXPECT_EQ(ReadIds(front, 7, 100, 7, -100), std::vector<std::string>({"P1", "L1", "G1"}));
}

TEST_F(NewerVectorFront, DrawingOf79BytesIsEmptyAnd80BytesIsRead) {
    testsupport::TempFolder folder;
    // A drawing without objects is just its header, which gives the valid start that the padded
    // files need.
    WriteThrough(folder.file("none.dra"), {});
    const std::string header = folder.read("none.dra");
    ASSERT_EQ(header.size(), 24u);
    // Zero bytes after the header end the reading at once: the size alone decides.
    for (size_t size : {size_t(79), size_t(80)}) {
        const std::string path = folder.write("padded" + std::to_string(size) + ".dra",
                                              header + std::string(size - header.size(), '\0'));
        TvectorFile front;
        EXPECT_EQ(front.Open(path), size == 80) << size;
        EXPECT_EQ(front.empty, size == 79) << size;
        EXPECT_FALSE(front.NextObjectInBox(0, 0, 0, 0)) << size;
    }
}

TEST_F(NewerVectorFront, TopologyFileGivesItsPolygons) {
    testsupport::TempFolder folder;
    // One arc runs over vertices 0 to 4 and closes on 0,0; the polygon names it as link 1,
    // counting from one.
    const std::string path =
        folder.write("t.sdf", "[header]\nunits=m\nbounds=0,0,10,10\n[links]\na=start=0,finish=4\n"
                              "[polygons]\np=links=1,uid=3\n[vertices]\nv=0,0\nv=0,1\nv=1,1\nv=1,0\nv=0,0\n");
    TvectorFile front;
    ASSERT_TRUE(front.Open(path));
    ASSERT_TRUE(front.NextObjectInBox(0, 0, 0, 0));
    EXPECT_EQ(front.CurrentObject().GetKind(), VecKind::Polygon);
    EXPECT_EQ(front.CurrentObject().geometry.chains.size(), 1u);
    EXPECT_FALSE(front.NextObjectInBox(0, 0, 0, 0));
    ASSERT_TRUE(front.Open(path));
    EXPECT_FALSE(front.NextObjectInBox(50, 50, 60, 60));
}

// A format row of the test's own: every line of the file is a point at (line number, 0).
class LineReader : public av_file::TvecFormatReader {
public:
    bool Open(const std::string& path, TvecObject& /*current*/) override {
        // Opening again must start the count afresh, or the points of a second file would carry on
        // from the first.
        m_lines = 0;
        return m_file.Open(path);
    }
    av_file::Textent Extent() const override { return {0, 0, 1, 1}; }
    // The box is ignored, so what the tests see depends on the front alone. The line read becomes
    // the object's id, which shows that the content got through.
    bool NextObjectInBox(TvecObject& current, double /*x1*/, double /*y1*/, double /*x2*/,
                         double /*y2*/) override {
        std::string line;
        if (!m_file.ReadLine(line))
            return false;
        current.SetKind(VecKind::Point);
        current.AddPoint(m_lines++, 0);
        current.idText = line;
        return true;
    }

private:
    af_Read::Tread m_file;
    int m_lines = 0;
};

// The test's file names lead to these codes: .shp to 6, .csv to 27 and .qbb to 90. There are no
// writers, as the tests only read through this table.
constexpr av_file::TvecFormatRow TestFormats[] = {
    {6, "test shapefile", 100, av_file::MakeReader<LineReader>, nullptr},
    {27, "test points", 10, av_file::MakeReader<LineReader>, nullptr},
    {90, "test library", av_file::NoSizeRule, av_file::MakeReader<LineReader>, nullptr},
};

TEST_F(NewerVectorFront, SizeRuleOfTheRowDecidesWhetherAFileIsEmpty) {
    testsupport::TempFolder folder;
    // The sizes come in pairs on either side of a row's limit, such as 100 and 101 for the first.
    // The library row has no size rule, so there a single byte is enough to be read.
    struct Case {
        const char* name;
        size_t size;
        bool read;
    } cases[] = {
        {"header.shp", 100, false}, {"header.shp", 101, true}, {"rows.csv", 10, false},
        {"rows.csv", 11, true},     {"one.qbb", 1, true},
    };
    for (const Case& c : cases) {
        // Without a line break the whole content is one line, so a file that is read gives exactly
        // one object with all the x's as its id.
        const std::string path = folder.write(c.name, std::string(c.size, 'x'));
        TvectorFile front(TestFormats);
        EXPECT_EQ(front.Open(path), c.read) << c.name << " " << c.size;
        EXPECT_EQ(front.NextObjectInBox(0, 0, 0, 0), c.read) << c.name << " " << c.size;
        if (c.read) {
            EXPECT_EQ(front.CurrentObject().idText, std::string(c.size, 'x'));
            EXPECT_DOUBLE_EQ(front.maxX, 1);
        }
    }
}

TEST_F(NewerVectorFront, DataLibraryHandsOutItsOwnObjectAndDefaultTextSettings) {
    testsupport::TempFolder folder;
    const std::string path = folder.write(
        "site.qbb", "[header]\r\nunits=metres\r\nbounds=0,0,100,100\r\n[points]\r\n"
                    "count=2\r\n1=xy=10,10,caption=Well,id=W1\r\n2=xy=90,90,caption=Far,id=W2\r\n");
    TvectorFile front;
    ASSERT_TRUE(front.Open(path));
    EXPECT_DOUBLE_EQ(front.maxX, 100);
    // W1 at 10,10 is outside this box, so the first object delivered is already the second of the
    // file.
    ASSERT_TRUE(front.NextObjectInBox(50, 50, 100, 100));
    EXPECT_EQ(front.CurrentObject().GetCaption(), "Far");
    EXPECT_EQ(Outline(front.CurrentObject()), "90 90");
    EXPECT_EQ(front.HorizontalAlignment(), VecAlign::Centre);
    EXPECT_EQ(front.VerticalAlignment(), VecAlign::BaseLine);
    EXPECT_DOUBLE_EQ(front.TextHeight(), 5.0);
    EXPECT_DOUBLE_EQ(front.LabelRotation(), 0);
    EXPECT_FALSE(front.NextObjectInBox(50, 50, 100, 100));
    // With x1 = x2 the data library takes every object.
    ASSERT_TRUE(front.Open(path));
    // Neither point is at x = 70; both come because x1 equals x2.
    EXPECT_EQ(ReadIds(front, 70, 0, 70, 0), std::vector<std::string>({"W1", "W2"}));

    const std::string broken = folder.write("broken.qbb", "not a data library\r\n");
    EXPECT_FALSE(front.Open(broken));
    EXPECT_FALSE(front.NextObjectInBox(0, 0, 0, 0));
}

TEST_F(NewerVectorFront, UnknownCodesOpenAsEmptyAndCreateNothingWithALogLine) {
    testsupport::TempFolder folder;
    // The log must be empty here, so that Logged can only find lines this test caused.
    ClearVectorLogLines();
    TvectorFile front;
    // With 500 bytes the file is well above the limits of 79 and 100 checked earlier, so its
    // unknown type is what makes it empty.
    EXPECT_FALSE(front.Open(folder.write("notes.bmp", std::string(500, 'x'))));
    EXPECT_TRUE(front.empty);
    EXPECT_FALSE(front.NextObjectInBox(0, 0, 0, 0));
    EXPECT_TRUE(Logged("notes.bmp: opened as empty"));

    front.CreateOutput(folder.file("out.bmp"));
    // The front counts as writing although no file comes of it, and the extent below still grows
    // with each object.
    EXPECT_TRUE(front.writing);
    TvecObject object;
    object.geometry.chains = Chains("3 4, 7 9");
    front.WriteObject(object);
    object.geometry.chains = Chains("-1 5");
    front.WriteObject(object);
    // Over both objects x takes the values 3, 7 and -1 and y takes 4, 9 and 5, which gives -1,4 to
    // 7,9.
    EXPECT_DOUBLE_EQ(front.minX, -1);
    EXPECT_DOUBLE_EQ(front.minY, 4);
    EXPECT_DOUBLE_EQ(front.maxX, 7);
    EXPECT_DOUBLE_EQ(front.maxY, 9);
    EXPECT_TRUE(front.Close());
    EXPECT_TRUE(folder.read("out.bmp").empty());
    EXPECT_TRUE(Logged("out.bmp: nothing created"));
}

TEST_F(NewerVectorFront, CloseEndsReadingAndForgetsTheFile) {
    testsupport::TempFolder folder;
    const std::string path = folder.file("three.dra");
    WriteThrough(path, ThreeObjects);
    TvectorFile front;
    ASSERT_TRUE(front.Open(path));
    ASSERT_TRUE(front.NextObjectInBox(0, 0, 0, 0));
    // Closed after the first of three objects, so the false that follows comes from closing and
    // not from the end of the file.
    front.Close();
    EXPECT_FALSE(front.NextObjectInBox(0, 0, 0, 0));
    EXPECT_TRUE(front.empty);
    EXPECT_EQ(front.fileType, 0);
    EXPECT_TRUE(front.fileName.empty());
}

// Memory runs out while a reader works: the file reads as empty, with a line naming it, and the
// program goes on. A compressed line that would decode to tens of megabytes is cut before it
// needs them.
TEST_F(NewerVectorFront, ReadingUnderAnAddressLimitEndsWithALogLineNotAnAbort) {
    if (!testsupport::AddressLimitAvailable())
        GTEST_SKIP() << "AddressSanitizer ends the process on any allocation that fails";
    testsupport::TempFolder folder;
    // The arc announces 2,000,000 vertices and the million pairs below supply them. At two 8-byte
    // numbers a vertex they would take 32 MB, twice the limit set further down.
    std::string arc =
        "EXP  1 /X/ARC.E00\nARC  2~}         1         1         0         0         1         1   2000000~}";
    for (int i = 0; i < 1000000; ++i)
        arc += "~}"; // two vertices at 0 0 each
    // 700,000 times 94 blanks is 65.8 million characters. The first line takes 21 bytes and "ARC
    // 2~}" 8 more, so the long line starts at byte 29, as the expected message says.
    std::string blanks = "EXP  1 /X/BLANKS.E00\nARC  2~}";
    for (int i = 0; i < 700000; ++i)
        blanks += "~ ~"; // 94 blanks each
    const struct {
        const char* label;
        std::string path;
        const char* logged;
    } cases[] = {
        {"an arc of two million vertices from 2 MB", folder.write("arc.e00", arc),
         "arc.e00: not enough memory to read it"},
        {"a line of 66 million blanks from 2 MB", folder.write("blanks.e00", blanks),
         "blanks.e00: the line at byte 29 is longer than 4096 characters"},
    };
    for (const auto& c : cases) {
        // The limit is 16 MB. The log is searched inside the lambda, where the reading is done,
        // and only the exit code comes out.
        const auto code = testsupport::ExitCodeUnderAddressLimit(16 << 20, [&] {
            TvectorFile front;
            if (front.Open(c.path) && front.NextObjectInBox(0, 0, 0, 0))
                return 1;
            return Logged(c.logged) ? 0 : 2;
        });
        EXPECT_EQ(code, 0) << c.label << ": 1 read, 2 no log line, none an abort";
    }
}

TEST_F(NewerVectorFront, MissingFileOpensAsEmpty) {
    testsupport::TempFolder folder;
    TvectorFile front;
    EXPECT_FALSE(front.Open(folder.file("missing.dra")));
    EXPECT_FALSE(front.NextObjectInBox(0, 0, 0, 0));
}

} // namespace
