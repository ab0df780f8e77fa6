// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/av_PostScript.h"

#include "tests/formats/OgrReference.h"
#include "tests/support/TempFolder.h"
#include "vector/av_file.h"
#include "vector/nVector.h"

#include <gtest/gtest.h>

#include <QStandardPaths>

#include <string>
#include <vector>

using av_PostScript::Tps;

namespace {

// An EPS file ghostscript can run: m, l and c are defined before the document begins.
std::string Eps(const std::string& paths, bool withBegin = true) {
    // With withBegin false only the BeginDocument line is left out; the paths and the EndDocument
    // line stay, so that one line makes the whole difference.
    return "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 200 200\n"
           "/m {moveto} def /l {lineto} def /c {curveto} def\n" +
           std::string(withBegin ? "%%BeginDocument: paths\n" : "") + paths + "%%EndDocument\nshowpage\n";
}

// A square path, a path of a moveto and three linetos, a curve, and lines that are no steps.
const std::string SamplePaths = "newpath\n10 20 m\n50 20 l\n50 80 l\n10 80 l\nstroke\n"
                                "0 0 moveto\n1 l\n5 5 rlineto\n"
                                "newpath\n100 100 m\n160 100 l\nstroke\n"
                                "newpath\n100 150 m\n120 190 140 190 160 150 c\nstroke\n";

// Reading starts wherever the reader stands, so a second pass needs a rewind first. When names is
// given, it gains one entry for each line, in the same order.
std::vector<shapeRec> ReadAll(Tps& reader, std::vector<std::string>* names = nullptr) {
    std::vector<shapeRec> lines;
    shapeRec geometry;
    while (reader.ReadObject(geometry)) {
        lines.push_back(geometry);
        if (names)
            names->push_back(reader.Name());
    }
    return lines;
}

// The test framework builds a new fixture for each test, so no test sees the files of another.
class PostScriptTest : public ::testing::Test {
protected:
    testsupport::TempFolder folder;
};

// GetExtents is not called here, which is why y stays as it is in the file.
TEST_F(PostScriptTest, PathsBecomeLinesInFileCoordinatesBeforeTheExtents) {
    Tps reader;
    ASSERT_TRUE(reader.Open(folder.write("sample.eps", Eps(SamplePaths))));
    std::vector<std::string> names;
    const std::vector<shapeRec> lines = ReadAll(reader, &names);
    ASSERT_EQ(lines.size(), 3u);
    // The lone "0 0 moveto" never becomes a line, because "1 l" lacks a number and rlineto is no
    // step the reader knows. It takes no number either, so the names run on without a gap.
    EXPECT_EQ(names, (std::vector<std::string>{"0", "1", "2"}));
    ASSERT_EQ(lines[0].chains.at(0).size(), 4u) << "a moveto and three linetos; the next moveto starts anew";
    EXPECT_EQ(lines[0].chains[0][3].y, 80);
    EXPECT_EQ(lines[2].chains.at(0).size(), 4u) << "a curveto adds its three pairs";
    EXPECT_EQ(lines[2].chains[0][1].x, 120);
    EXPECT_EQ(lines[2].kind, 2);
}

// Calling GetExtents changes what later reads return: from then on y is the largest y minus the y
// in the file.
TEST_F(PostScriptTest, ExtentsMirrorEveryLaterObjectAtTheLargestY) {
    Tps reader;
    ASSERT_TRUE(reader.Open(folder.write("sample.eps", Eps(SamplePaths))));
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    reader.GetExtents(minX, minY, maxX, maxY);
    // The largest y is 190, from the two inner points of the curve, which count although the curve
    // itself does not reach them.
    EXPECT_EQ(reader.MirrorY(), 190);
    EXPECT_EQ(minX, 10);
    EXPECT_EQ(maxX, 160);
    EXPECT_EQ(minY, 0) << "the extents are those of the mirrored coordinates";
    // The lowest point of the paths, y 20, becomes 190 - 20 = 170. The moveto at 0 0 does not
    // count, or this would be 190 and the smallest x 0.
    EXPECT_EQ(maxY, 170);
    const std::vector<shapeRec> lines = ReadAll(reader);
    ASSERT_EQ(lines.size(), 3u) << "reading starts again at the first path";
    EXPECT_EQ(lines[0].chains[0][0].y, 170);
    // The top of the square at y 80 turns into its smallest y, 190 - 80 = 110.
    EXPECT_EQ(lines[0].minY, 110);
    EXPECT_EQ(lines[2].chains[0][1].y, 0);

    // ReadAll has run to the end, so the paths are rewound before each box is tried; the mirroring
    // stays in force.
    reader.RewindPaths();
    shapeRec geometry;
    std::vector<std::string> names;
    // Nothing meets this box: the square lies at y 110 to 170 once mirrored, and the other two
    // paths begin at x 100.
    while (reader.ReadObjectInBox(geometry, 0, 0, 60, 5))
        names.push_back(reader.Name());
    EXPECT_EQ(names, (std::vector<std::string>{}));
    reader.RewindPaths();
    // The second path lies at y 100 in the file and at 90 after mirroring, so it falls between 85
    // and 95. Its name is still "1", its place among the lines and not among the hits.
    while (reader.ReadObjectInBox(geometry, 90, 85, 170, 95))
        names.push_back(reader.Name());
    EXPECT_EQ(names, (std::vector<std::string>{"1"}))
        << "a box in mirrored coordinates meets the mirrored paths";
}

TEST_F(PostScriptTest, NothingWithoutBeginDocument) {
    Tps reader;
    ASSERT_TRUE(reader.Open(folder.write("plain.eps", Eps(SamplePaths, false))));
    // The start value 7 shows that GetExtents leaves its arguments alone when there is no path.
    // Open has still succeeded.
    double minX = 7, minY = 7, maxX = 7, maxY = 7;
    reader.GetExtents(minX, minY, maxX, maxY);
    EXPECT_EQ(minX, 7);
    EXPECT_TRUE(ReadAll(reader).empty());
}

// pstoedit writes each stroked path as a DXF polyline in points (scaled back by 72 here); after
// the mirroring our vertices are its vertices with y taken from the largest y.
TEST_F(PostScriptTest, StraightPathsMatchPstoedit) {
    const QString pstoedit = QStandardPaths::findExecutable("pstoedit");
    // Both programs are needed: pstoedit writes the DXF file and ogr2ogr helps to read it, so the
    // test is skipped if either is absent.
    if (pstoedit.isEmpty() || ogrref::Ogr2ogr().isEmpty())
        GTEST_SKIP() << "pstoedit or ogr2ogr is not installed";
    const std::string paths = "newpath\n10 20 m\n50 20 l\n50 80 l\n10 80 l\nstroke\n"
                              "newpath\n100 100 m\n160 130 l\n130 170 l\nstroke\n";
    const std::string eps = folder.write("straight.eps", Eps(paths));
    const std::string dxf = folder.file("straight.dxf");
    std::string output;
    ASSERT_TRUE(ogrref::RunTool(pstoedit,
                                {"-xscale", "72", "-yscale", "72", "-f", "dxf", QString::fromStdString(eps),
                                 QString::fromStdString(dxf)},
                                output));
    const auto reference = ogrref::ReadLayer(dxf, "");
    ASSERT_TRUE(reference);
    Tps reader;
    ASSERT_TRUE(reader.Open(eps));
    double minX, minY, maxX, maxY;
    // The call is made for its effect, the mirroring of later reads; the four values are not used.
    reader.GetExtents(minX, minY, maxX, maxY);
    const std::vector<shapeRec> lines = ReadAll(reader);
    ASSERT_EQ(lines.size(), reference->size());
    for (size_t i = 0; i < lines.size(); ++i) {
        // The points are copied because the loop below changes their y.
        Txyvalues expected = (*reference)[i].at(0);
        // The largest y here is 170, so the vertex (130, 170) is expected at y 0.
        for (TxyRec& point : expected)
            point.y = reader.MirrorY() - point.y;
        EXPECT_TRUE(ogrref::SameLine(lines[i].chains.at(0), expected, 1e-3)) << "path " << i;
    }
}

TEST_F(PostScriptTest, ReadsThroughTheVectorFileFront) {
    for (const char* name : {"sample.ps", "sample.eps"}) {
        av_file::TvectorFile front;
        ASSERT_TRUE(front.Open(folder.write(name, Eps(SamplePaths)))) << name;
        // The front has already taken the extents when Open returns, so its objects come mirrored
        // without any call for it.
        EXPECT_EQ(front.minY, 0) << "the extents of the mirrored coordinates";
        EXPECT_EQ(front.maxY, 170);
        std::vector<std::string> ids;
        // This is the box that found the second path through the reader itself, and it must find
        // the same one here.
        while (front.NextObjectInBox(90, 85, 170, 95)) {
            ids.push_back(front.CurrentObject().idText);
            // The number of the path serves as both ID text and caption.
            EXPECT_EQ(front.CurrentObject().GetCaption(), ids.back());
        }
        EXPECT_EQ(ids, (std::vector<std::string>{"1"})) << name;
        // Ten bytes are too few for the front to open. The prefix goes before the name so that the
        // extension, .ps or .eps, stays the same.
        EXPECT_FALSE(front.Open(folder.write(std::string("tiny") + name, "1 2 m\n3 4 ")));
    }
    // Log lines left over from this test must not reach a later one that counts them.
    ClearVectorLogLines();
}

} // namespace
