// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/av_fileDxf.h"

#include "platform/FileSystem.h"
#include "tests/geometry/ShapeText.h"
#include "tests/support/TempFolder.h"
#include "vector/nVector.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

using av_file::TvectorFile;
using geometrytest::Chains;

// Checks DXF reading and writing through the TvectorFile front, partly with small drawings made in
// the tests and partly against recorded golden files. ReadingText turns all that the front reports
// into one text, and Converted copies a drawing object by object into a new file, so that a whole
// drawing is compared as a single string. Both rely on the reader being opened afresh for each
// pass, and the log text on the shared vector log being cleared first.
std::string Number(double value) {
    // The longest finite result, such as -1.7976931348623157e+308, takes 24 characters and the
    // terminator, so it fits.
    char text[32];
    // Seventeen significant digits tell any two different doubles apart, so even a change in the
    // last bit shows up in the golden text.
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

// A file that can't be read gives an empty string, the same as an empty file, so callers that
// depend on the content must check for that.
std::string Bytes(const std::string& path) {
    return platform::ReadWholeFile(path).value_or("");
}

// Everything the front gives for a drawing, to full precision: the extent, each object read
// (in no box, then in a box) and the log lines.
std::string ReadingText(const std::string& path) {
    // Lines left by an earlier reading would otherwise be added to this one's text and break the
    // comparison.
    ClearVectorLogLines();
    TvectorFile front;
    std::string text;
    // A failed open is recorded and the rest still runs, so the extent and the log lines of such a
    // drawing are part of the text too.
    if (!front.Open(path)) {
        text += "empty\n";
    }
    text += "extent " + Number(front.minX) + " " + Number(front.minY) + " " + Number(front.maxX) + " " +
            Number(front.maxY) + "\n";
    // Steps the front until it has no further object for the box, adding one line per object with
    // its chains closed by semicolons. It works on the front and text of the enclosing function.
    const auto objects = [&](double x1, double y1, double x2, double y2) {
        while (front.NextObjectInBox(x1, y1, x2, y2)) {
            const TvecObject& object = front.CurrentObject();
            text += std::to_string(object.GetKind()) + " #" + std::to_string(object.geometry.id) + " " +
                    object.idText + " | " + object.GetCaption() + " | " + object.GetBase() + " | " +
                    Number(front.TextHeight()) + " " + Number(object.textHeight) + " " +
                    Number(object.labelRotation) + ":";
            for (const Txyvalues& chain : object.geometry.chains) {
                for (const TxyRec& p : chain) {
                    text += " " + Number(p.x) + " " + Number(p.y);
                }
                text += ";";
            }
            text += "\n";
        }
    };
    // A box with equal corners lets every object through, so this pass lists the whole drawing.
    objects(0, 0, 0, 0);
    front.Close();
    // The first pass ran to the end, so the file is opened again to start from the first object.
    // The log is not cleared in between and holds the lines of both passes.
    front.Open(path);
    text += "in 0 0 60 60\n";
    // The corners are given in reverse on purpose; the result has to be that of the box from 0 to
    // 60 named in the heading.
    objects(60, 60, 0, 0);
    for (const std::string& line : VectorLogLines()) {
        text += "log " + line + "\n";
    }
    return text;
}

// The drawing written again through the front, object by object as it is read.
std::string Converted(const std::string& path, const std::string& output) {
    TvectorFile source;
    TvectorFile target;
    source.Open(path);
    target.CreateOutput(output);
    while (source.NextObjectInBox(0, 0, 0, 0)) {
        target.WriteObject(source.CurrentObject());
    }
    // The output has to be closed before its bytes are read back, or the file may still be
    // incomplete.
    target.Close();
    return Bytes(output);
}

// Expects plain LF in the input: text that already had CR LF would come out as CR CR LF when CR LF
// is asked for.
std::string WithLineEnds(const std::string& text, const std::string& end) {
    std::string out;
    for (const char c : text) {
        if (c == '\n') {
            out += end;
        } else {
            out += c;
        }
    }
    return out;
}

class DxfThroughNewerFront : public ::testing::Test {
protected:
    void TearDown() override { ClearVectorLogLines(); }
};

TEST_F(DxfThroughNewerFront, WrittenDrawingReadsBackWithLayerTexts) {
    testsupport::TempFolder folder;
    const std::string path = folder.file("out.dxf");
    {
        TvectorFile front;
        front.CreateOutput(path);
        // The objects get a kind and chains but no id, caption or base, so the "0" read back for
        // all three below comes from the written file's layer.
        for (const auto& [kind, chains] : std::initializer_list<std::pair<int32_t, const char*>>{
                 {VecKind::Point, "1 2"}, {VecKind::Polygon, "0 0, 0 9, 9 9, 0 0; 2 2, 3 2, 3 3, 2 2"}}) {
            TvecObject object;
            object.SetKind(kind);
            object.geometry.chains = Chains(chains);
            front.WriteObject(object);
        }
        EXPECT_TRUE(front.Close());
    }
    TvectorFile front;
    ASSERT_TRUE(front.Open(path));
    EXPECT_DOUBLE_EQ(front.maxX, 9);
    std::vector<int32_t> kinds;
    while (front.NextObjectInBox(0, 0, 0, 0)) {
        kinds.push_back(front.CurrentObject().GetKind());
        EXPECT_EQ(front.CurrentObject().idText, "0");
        EXPECT_EQ(front.CurrentObject().GetCaption(), "0");
        EXPECT_EQ(front.CurrentObject().GetBase(), "0");
    }
    // The polygon has an outer ring and a hole, so two objects written become three read: the
    // point and two lines.
    EXPECT_EQ(kinds, (std::vector<int32_t>{VecKind::Point, VecKind::Line, VecKind::Line}))
        << "each ring of the polygon is written as its own polyline";
}

TEST_F(DxfThroughNewerFront, MissingBlockIsLoggedAndReadingGoesOn) {
    testsupport::TempFolder folder;
    // Group codes and values alternate by line: the INSERT names block NOPE, which is defined
    // nowhere, and the TEXT after it has the string Hello at 1, 2 with height 3 from code 40.
    std::string text =
        "0\nSECTION\n2\nENTITIES\n0\nINSERT\n8\nA\n2\nNOPE\n0\nTEXT\n8\nT\n1\nHello\n10\n1\n20\n2\n"
        "40\n3\n0\nENDSEC\n0\nEOF\n";
    text += std::string(100, '\n');
    TvectorFile front;
    ASSERT_TRUE(front.Open(folder.write("insert.dxf", text)));
    // The insert yields no object, so the first one delivered is already the text.
    ASSERT_TRUE(front.NextObjectInBox(0, 0, 0, 0));
    EXPECT_EQ(front.CurrentObject().GetKind(), VecKind::Text);
    EXPECT_EQ(front.CurrentObject().GetCaption(), "Hello");
    EXPECT_DOUBLE_EQ(front.TextHeight(), 3);
    EXPECT_FALSE(front.NextObjectInBox(0, 0, 0, 0));
    ASSERT_FALSE(VectorLogLines().empty());
    EXPECT_NE(VectorLogLines()[0].find("block not found: NOPE"), std::string::npos) << VectorLogLines()[0];
}

// Hand-made drawings of blocks inside blocks (scaled, mirrored, rotated, a block inserting
// itself, one missing), polylines of VERTEX records, closed and open light polylines, circles,
// texts, header placement, an entity between blocks; once in the usual section order, once with
// the entities first and the blocks and the header behind them. Whatever the line ends, each
// reads and converts as recorded in its golden files. KTX_UPDATE_GOLDEN=1 writes them anew.
TEST_F(DxfThroughNewerFront, DrawingsReadAndConvertAsRecorded) {
    testsupport::TempFolder folder;
    for (const char* name : {"blocks_inserts", "late_blocks"}) {
        const std::string data = std::string(KTX_FORMATS_TEST_DATA) + "/" + name;
        const std::string drawing = Bytes(data + ".dxf");
        ASSERT_FALSE(drawing.empty()) << data;
        const std::string readingPath = data + ".read.txt";
        const std::string convertedPath = data + ".converted.dxf";
        // In this mode the golden files are overwritten and nothing is compared, so the new files
        // need to be looked at before they are kept.
        if (std::getenv("KTX_UPDATE_GOLDEN")) {
            platform::ReplaceFileContent(readingPath, ReadingText(data + ".dxf"));
            platform::ReplaceFileContent(convertedPath, Converted(data + ".dxf", folder.file("out.dxf")));
            continue;
        }
        const std::string reading = Bytes(readingPath);
        const std::string converted = Bytes(convertedPath);
        // Without this check a missing golden file would count as an empty expectation.
        ASSERT_FALSE(reading.empty() || converted.empty()) << readingPath;
        for (const char* end : {"\n", "\r\n", "\r"}) {
            const std::string path = folder.write(std::string(name) + ".dxf", WithLineEnds(drawing, end));
            // The middle test tells CR LF from CR by the second character, which is the
            // terminating zero for a lone CR.
            EXPECT_EQ(ReadingText(path), reading) << name << " with line ends "
                                                  << (end[0] == '\n' ? "LF"
                                                      : end[1]       ? "CR LF"
                                                                     : "CR");
            EXPECT_EQ(Converted(path, folder.file("out.dxf")), converted) << name;
        }
    }
}

} // namespace
