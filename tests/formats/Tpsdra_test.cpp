// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/Tpsdra.h"

#include "base/bbase.h"
#include "tests/formats/OgrReference.h"
#include "tests/support/TempFolder.h"
#include "vector/btypes.h"
#include "vector/nVector.h"

#include <gtest/gtest.h>

#include <QStandardPaths>

#include <ostream>
#include <string>
#include <vector>

namespace {

// Runs the PostScript path converter on small EPS texts and reads the drawing it writes back
// through the vector reader, so that writer and reader are exercised together. A test hands its
// text and target to the fixture's Convert, which writes the source file, sets the converter's
// fields and starts it; ReadDrawing then turns the target into a list of LineSeen. Eps supplies
// the text around the paths, including the %%BeginDocument line on which the reading of paths
// depends. The temp folder setting is shared state, which the fixture redirects for each test and
// puts back afterwards. The last test compares the result with pstoedit where the tools are
// installed.
struct LineSeen {
    int kind;
    std::string id;
    Txyvalues vertices;
};

// A drawing that cannot be opened gives an empty list, just like one without lines. Callers
// therefore check the number of lines before they index into the result.
std::vector<LineSeen> ReadDrawing(const std::string& path) {
    std::vector<LineSeen> lines;
    const auto reader = Tvector::CreateOpen(path);
    if (!reader || !reader->open)
        return lines;
    // One record serves every ReadObject call, so what a line holds is copied into a LineSeen
    // before the next call.
    auto obj = NewObjectRecord();
    while (reader->ReadObject(obj.get())) {
        LineSeen seen{obj->kind, GetObjectString(obj->id), {}};
        // The vertices form a linked list held by smart pointers from the record's first node on.
        // The loop only borrows the raw pointers and must end before the record is read into
        // again.
        for (const gobNodeRec* v = obj->first.get(); v != nullptr; v = v->next.get())
            seen.vertices.push_back({static_cast<double>(v->x), static_cast<double>(v->y)});
        lines.push_back(std::move(seen));
    }
    return lines;
}

// An EPS file ghostscript can run as well: the operators are defined before the document.
std::string Eps(const std::string& paths, bool withBegin = true) {
    // The paths must be empty or end with a line feed, since %%EndDocument is appended directly
    // behind them. Without withBegin only the document line is left out: the paths still stand in
    // the text.
    return "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 200 200\n"
           "/m {moveto} def /l {lineto} def /c {curveto} def\n" +
           std::string(withBegin ? "%%BeginDocument: paths\n" : "") + paths + "%%EndDocument\nshowpage\n";
}

class TpsdraTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The old setting is saved before it is replaced. In the other order TearDown would put
        // back the test's own folder and leave it set for the tests that follow.
        m_savedTemp = TempFolder();
        SetTempFolder(folder.path());
    }
    void TearDown() override { SetTempFolder(m_savedTemp); }

    // The source has the same name on every call, so a second call within a test converts the new
    // text under the old name. The converter is kept between calls, and Message() must then speak
    // of the latest one.
    bool Convert(const std::string& text, const std::string& target) {
        converter.source = folder.write("paths.eps", text);
        converter.target = target;
        return converter.Convert();
    }

    testsupport::TempFolder folder;
    Tpsdra converter;

private:
    std::string m_savedTemp;
};

// An empty vertexCounts also says that Convert must return false, as the test derives the expected
// result from it.
struct PathCase {
    const char* label;
    std::string text;
    // The vertex counts of the lines expected, in order.
    std::vector<size_t> vertexCounts;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// PathCase. Without it a failing row is printed as raw bytes.
void PrintTo(const PathCase& row, std::ostream* out) {
    *out << row.label;
}

// TpsdraTest already derives from ::testing::Test, so only the parameter interface is added.
// TestWithParam would bring in a second Test base.
class TpsdraPaths : public TpsdraTest, public ::testing::WithParamInterface<PathCase> {};

TEST_P(TpsdraPaths, WritesOneLinePerPathOfMoreThanOneVertex) {
    const PathCase& row = GetParam();
    const std::string target = folder.file("out.dra");
    EXPECT_EQ(Convert(Eps(row.text), target), !row.vertexCounts.empty());
    // Finding no path is no error: the message stays empty for rows that return false as well.
    EXPECT_TRUE(converter.Message().empty()) << converter.Message();
    const std::vector<LineSeen> lines = ReadDrawing(target);
    ASSERT_EQ(lines.size(), row.vertexCounts.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].vertices.size(), row.vertexCounts[i]) << "line " << i;
        EXPECT_EQ(lines[i].id, "1");
        EXPECT_EQ(lines[i].kind, 1) << "a line object";
    }
}

// A move starts a path, a line adds one vertex and a curve three, so a move and a curve give 1 + 3
// = 4. In the row about the last two characters, "lineto", "xl", "L" and a bare "l" add nothing; 0
// 0, 1 1 and 9 9 remain, which makes 3. With two moves in a row the first point is dropped,
// leaving 2 2 and 3 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, TpsdraPaths,
    ::testing::Values(PathCase{"MoveAndTwoLines", "10 20 m\n30 40 l\n50 60 l\n", {3}},
                      PathCase{"CurveAddsThreeVertices", "0 0 m\n10 20 30 40 50 60 c\n", {4}},
                      PathCase{"LoneMoveWritesNothing", "10 20 m\n", {}},
                      PathCase{"TwoPaths", "0 0 m\n1 1 l\n5 5 m\n6 6 l\n7 7 l\n", {2, 3}},
                      PathCase{"OperatorOnlyFromTheLastTwoCharacters",
                               "0 0 m\n1 1 l\n2 2 lineto\n3 3 xl\n4 4 L\nl\n 9 9 l\n",
                               {3}},
                      PathCase{"AMoveAfterALonePointStartsAgain", "1 1 m\n2 2 m\n3 3 l\n", {2}},
                      PathCase{"NoBeginDocumentLine", "", {}}),
    [](const ::testing::TestParamInfo<PathCase>& info) { return std::string(info.param.label); });

// The text is given without the Eps wrapper, so no %%EndDocument follows and the path has to be
// finished at the end of the file. One move, one line and one curve give 1 + 1 + 3 = 5 vertices.
TEST_F(TpsdraTest, TakesTheVerticesAsTheyStandAfterTheBeginDocumentLine) {
    const std::string target = folder.file("out.dra");
    ASSERT_TRUE(
        Convert("1 1 m\n2 2 l\n%%BeginDocument\n10 20 m\n30.5 -40 l\n50 60 70 80 90 100 c\n", target));
    const std::vector<LineSeen> lines = ReadDrawing(target);
    ASSERT_EQ(lines.size(), 1u) << "the path before the document line is not read";
    const Txyvalues expected{{10, 20}, {30.5, -40}, {50, 60}, {70, 80}, {90, 100}};
    EXPECT_TRUE(ogrref::SameLine(lines[0].vertices, expected, 1e-6));
}

// The target is only replaced when there is something to put there: a file without paths
// leaves an old drawing of that name whole.
TEST_F(TpsdraTest, AFileWithoutPathsLeavesTheTargetAsItWas) {
    const std::string target = folder.file("old.dra");
    ASSERT_TRUE(Convert(Eps("0 0 m\n5 5 l\n"), target));
    const std::string before = folder.read("old.dra");
    // Two ways to have nothing to write: a lone move, and a good path in a text that lacks the
    // document line.
    for (const std::string& text : {Eps("0 0 m\n"), Eps("0 0 m\n5 5 l\n", false)}) {
        EXPECT_FALSE(Convert(text, target));
        EXPECT_TRUE(converter.Message().empty());
        EXPECT_EQ(folder.read("old.dra"), before);
    }
    EXPECT_FALSE(Convert(Eps("0 0 m\n"), folder.file("new.dra")));
    EXPECT_TRUE(folder.read("new.dra").empty()) << "no target is made when nothing was found";
}

TEST_F(TpsdraTest, AnUnreadableSourceOrTargetIsNamed) {
    converter.source = folder.file("missing.ps");
    converter.target = folder.file("out.dra");
    EXPECT_FALSE(converter.Convert());
    EXPECT_NE(converter.Message().find("missing.ps"), std::string::npos);
    // The source is good this time, so the failure comes from the target, whose folder does not
    // exist. The message must now name the target instead of the source of the first run.
    EXPECT_FALSE(Convert(Eps("0 0 m\n5 5 l\n"), folder.file("no folder/out.dra")));
    EXPECT_NE(converter.Message().find("out.dra"), std::string::npos);
}

// pstoedit writes each stroked path as a DXF polyline in points (scaled back by 72 here), in
// the file's own coordinates, as we take them.
TEST_F(TpsdraTest, PathsMatchPstoedit) {
    const QString pstoedit = QStandardPaths::findExecutable("pstoedit");
    if (pstoedit.isEmpty() || ogrref::Ogr2ogr().isEmpty())
        GTEST_SKIP() << "pstoedit or ogr2ogr is not installed";
    // The paths have 4, 3 and 2 vertices, so lines in the wrong order show up. The newpath and
    // stroke lines make pstoedit draw each path and must add no vertex on our side.
    const std::string paths = "newpath\n10 20 m\n50 20 l\n50 80 l\n10 80 l\nstroke\n"
                              "newpath\n100 100 m\n160 130 l\n130 170 l\nstroke\n"
                              "newpath\n20 150 m\n70 190 l\nstroke\n";
    const std::string eps = folder.write("straight.eps", Eps(paths));
    const std::string dxf = folder.file("straight.dxf");
    std::string output;
    ASSERT_TRUE(ogrref::RunTool(pstoedit,
                                {"-xscale", "72", "-yscale", "72", "-f", "dxf", QString::fromStdString(eps),
                                 QString::fromStdString(dxf)},
                                output));
    const auto reference = ogrref::ReadLayer(dxf, "");
    ASSERT_TRUE(reference);
    converter.source = eps;
    converter.target = folder.file("straight.dra");
    ASSERT_TRUE(converter.Convert());
    const std::vector<LineSeen> lines = ReadDrawing(converter.target);
    ASSERT_EQ(lines.size(), reference->size());
    // The tolerance is wider than the 1e-6 used above because the reference values have been
    // scaled and written as DXF text.
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_TRUE(ogrref::SameLine(lines[i].vertices, (*reference)[i].at(0), 1e-3)) << "path " << i;
}

} // namespace
