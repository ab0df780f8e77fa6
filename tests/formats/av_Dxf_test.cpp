// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/av_Dxf.h"

#include "formats/av_DXFin.h"
#include "tests/formats/DxfFixtures.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

// Writes a small drawing through Tdxf and checks it three ways: as raw text, by reading it back
// with TdxfIn, and with ezdxf and GDAL where they are installed. Shape builds the input geometry,
// and WriteSample writes the drawing that two of the tests share. Those tests count and index
// entities, so they depend on the order and number of chains written there.
shapeRec Shape(int32_t kind, std::vector<Txyvalues> chains) {
    shapeRec shape;
    shape.kind = kind;
    shape.chains = std::move(chains);
    return shape;
}

// A point, a two-part line (one LINE, one POLYLINE) and a polygon with a hole.
std::string WriteSample(const testsupport::TempFolder& folder) {
    const std::string path = folder.file("out.dxf");
    auto writer = Tdxf::CreateWriter(path);
    shapeRec point = Shape(1, {{{1.25, -2.5}}});
    // Two points give a LINE, three a POLYLINE. The third decimal of 35.126 makes rounding
    // visible: the file holds 35.13.
    shapeRec line = Shape(2, {{{0, 0}, {10, 0}}, {{20, 20}, {30, 20}, {30, 35.126}}});
    shapeRec polygon =
        Shape(6, {{{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}}, {{2, 2}, {4, 2}, {4, 4}, {2, 2}}});
    shapeRec text = Shape(20, {{{5, 5}}});
    // Entities land in this order: the point is 0, the line's parts are 1 and 2, the polygon's
    // rings 3 and 4, five in all.
    for (shapeRec* shape : {&point, &line, &polygon}) {
        writer->geometry = shape;
        EXPECT_TRUE(writer->WriteObject());
    }
    // A refused shape must not spoil the drawing: Finish still succeeds after it.
    writer->geometry = &text;
    EXPECT_FALSE(writer->WriteObject()) << "texts are not written";
    EXPECT_TRUE(writer->Finish());
    return path;
}

TEST(Tdxf, WritesEveryChainWithPointDecimalsAndExtentsOfAllPoints) {
    testsupport::TempFolder folder;
    // Lives until the test ends, so writing and reading back both run under it.
    dxffixtures::CommaLocale comma;
    WriteSample(folder);
    const std::string text = folder.read("out.dxf");
    // The least x, 0, comes from the line and polygon, the least y, -2.5, from the point. Header
    // numbers are padded to 15 characters, while the LINE below has a bare 0.00.
    EXPECT_NE(text.find("  9\r\n$EXTMIN\r\n 10\r\n           0.00\r\n 20\r\n          -2.50\r\n"),
              std::string::npos);
    EXPECT_NE(text.find("$EXTMAX\r\n 10\r\n          30.00\r\n 20\r\n          35.13\r\n"),
              std::string::npos);
    EXPECT_NE(text.find("  0\r\nLINE\r\n  8\r\n0\r\n 10\r\n0.00\r\n"), std::string::npos);
    EXPECT_EQ(text.find(','), std::string::npos) << "no comma, whatever the locale";
    EXPECT_NE(text.find("  66\r\n1\r\n"), std::string::npos);
    EXPECT_TRUE(text.ends_with("  0\r\nENDSEC\r\n  0\r\nEOF\r\n"));

    auto reader = TdxfIn::CreateReader(folder.file("out.dxf"));
    shapeRec geometry;
    reader->geometry = &geometry;
    int lines = 0, points = 0;
    // An all-zero box does not filter here: all five entities come back.
    while (reader->ReadObject(0, 0, 0, 0)) {
        (geometry.kind == 1 ? points : lines) += 1;
    }
    EXPECT_EQ(points, 1);
    EXPECT_EQ(lines, 4) << "both parts of the line and both rings of the polygon";
}

TEST(Tdxf, EmptyDrawingKeepsInvertedExtents) {
    testsupport::TempFolder folder;
    const std::string path = folder.file("empty.dxf");
    Tdxf::CreateWriter(path)->Finish();
    const std::string text = folder.read("empty.dxf");
    EXPECT_NE(text.find("$EXTMIN\r\n 10\r\n 9.90000000e+32\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("  2\r\nENTITIES\r\n  0\r\nENDSEC\r\n"), std::string::npos);
}

// Our R12 re-reads in ezdxf with a clean audit and in GDAL with the coordinates written.
TEST(Tdxf, PeersReadTheDrawing) {
    testsupport::TempFolder folder;
    const std::string path = WriteSample(folder);
    const std::string python = peers::PythonWithEzdxf();
    if (!python.empty()) {
        const auto audit = peers::Run(python, {"-c",
                                               "import sys, ezdxf\n"
                                               "doc = ezdxf.readfile(sys.argv[1])\n"
                                               "a = doc.audit()\n"
                                               "print(len(a.errors), len(a.fixes), len(doc.modelspace()))\n",
                                               path});
        ASSERT_TRUE(audit);
        EXPECT_EQ(*audit, "0 0 5\n");
    }
    const auto features = peers::Features(path);
    // Skipping only at this point lets the ezdxf check run first.
    if (!features) {
        GTEST_SKIP() << "ogr2ogr is not installed";
    }
    ASSERT_EQ(features->size(), 5u);
    EXPECT_EQ((*features)[0].type, "Point");
    EXPECT_DOUBLE_EQ((*features)[0].parts[0][0].y, -2.5);
    // Feature 2 is the second part of the line, after the point and the LINE.
    EXPECT_EQ((*features)[2].parts[0].size(), 3u);
    EXPECT_DOUBLE_EQ((*features)[2].parts[0][2].y, 35.13);
}

} // namespace
