// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/av_Idrisi.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using av_Idrisi::Tidrisi;

// A polygon layer of one feature of two parts, the second apart from the first.
const char* TwoPartPolygon = "Vector Layer Name  : parcels\r\n"
                             "Vector Layer Type  : POLYGON\r\n"
                             "Reference System   : plane\r\n"
                             "Reference Units    : m\r\n"
                             "Unit Distance      : 1\r\n"
                             "ID/Value Type      : Integer\r\n"
                             "Number of Features : 1\r\n"
                             "\r\n"
                             "Feature Number     : 1\r\n"
                             "ID or Value        : 77\r\n"
                             "Minimum X          : 0\r\n"
                             "Maximum X          : 50\r\n"
                             "Minimum Y          : 0\r\n"
                             "Maximum Y          : 60\r\n"
                             "Number of Parts    : 2\r\n"
                             "\r\n"
                             "Part Number        : 1\r\n"
                             "Number of Vertices : 4\r\n"
                             "Coordinates (X,Y)  : 0  0\r\n"
                             "                   : 10  0\r\n"
                             "                   : 10  10\r\n"
                             "                   : 0  0\r\n"
                             "\r\n"
                             "Part Number        : 2\r\n"
                             "Number of Vertices : 4\r\n"
                             "Coordinates (X,Y)  : 40  50\r\n"
                             "                   : 50  50\r\n"
                             "                   : 50  60\r\n"
                             "                   : 40  50\r\n"
                             "\r\n";

// One feature comes back as one geometry with a chain for each of its parts. GetExtents is called
// ahead of ReadObject and uses nothing up: the first ReadObject after it still returns the first
// feature.
TEST(TidrisiTest, ReadsPartsIntoChainsWithTheIdText) {
    testsupport::TempFolder folder;
    Tidrisi reader;
    ASSERT_TRUE(reader.Open(folder.write("p.vxp", TwoPartPolygon)));
    EXPECT_EQ(reader.kind, VecKind::Polygon);
    // The start value -1 differs from the bounds checked below, so a GetExtents that left its
    // arguments alone would fail here.
    double minX = -1, minY = -1, maxX = -1, maxY = -1;
    reader.GetExtents(minX, minY, maxX, maxY);
    // Every part counts, not only the first.
    EXPECT_EQ(minX, 0);
    EXPECT_EQ(maxX, 50);
    EXPECT_EQ(maxY, 60);
    shapeRec geometry;
    ASSERT_TRUE(reader.ReadObject(geometry));
    EXPECT_EQ(geometry.kind, VecKind::Polygon);
    ASSERT_EQ(geometry.chains.size(), 2u);
    // Chain 1, vertex 2 is the third vertex of the second part, written as "50  60" in the text.
    EXPECT_EQ(geometry.chains[1][2].y, 60);
    EXPECT_EQ(reader.IdText(), "77");
    EXPECT_EQ(reader.featureCounter, 1);
    // The header promises one feature and it has been read, so the next call reports the end.
    EXPECT_FALSE(reader.ReadObject(geometry));
}

// The type text decides the kind. The rows show that "point" and "Point" count the same, and that
// an unknown word such as "arcs", or no word at all, falls back to Line instead of making Open
// fail.
TEST(TidrisiTest, LayerTypesOtherThanPolygonAndPointReadAsLines) {
    testsupport::TempFolder folder;
    const struct {
        const char* type;
        int32_t kind;
    } rows[] = {{"POLYGON", VecKind::Polygon}, {"point", VecKind::Point}, {"Point", VecKind::Point},
                {"Line", VecKind::Line},       {"arcs", VecKind::Line},   {"", VecKind::Line}};
    for (const auto& row : rows) {
        Tidrisi reader;
        // Two header lines are enough for Open to succeed; the kind is already set at that point,
        // before any object is read.
        ASSERT_TRUE(reader.Open(folder.write("t.vxp", std::string("Vector Layer Name  : t\r\n"
                                                                  "Vector Layer Type  : ") +
                                                          row.type + "\r\n")));
        // The type text is added to the message because all rows share this one check.
        EXPECT_EQ(reader.kind, row.kind) << row.type;
    }
}

// Once a vertex count is given, that many lines are taken as vertices whatever stands before the
// colon. A value that is no number becomes 0 and does not end the reading.
TEST(TidrisiTest, VertexLineKeysAreNeverLookedAtAndOddValuesReadZero) {
    testsupport::TempFolder folder;
    Tidrisi reader;
    // The lines "a" and "b" have no colon and are passed over on the way to the feature. The count
    // of 3 then covers the last three lines, so the one starting with "Feature Number" is the
    // second vertex and not a new feature.
    ASSERT_TRUE(reader.Open(folder.write("l.vxp", "Vector Layer Name  : l\r\nVector Layer Type  : line\r\n"
                                                  "a\r\nb\r\nFeature Number     : 1\r\n"
                                                  "Number of Vertices : 3\r\n"
                                                  "                   : 12.5  7\r\n"
                                                  "Feature Number     : 12  x\r\n"
                                                  "anything           : many  1e3\r\n")));
    shapeRec geometry;
    ASSERT_TRUE(reader.ReadObject(geometry));
    ASSERT_EQ(geometry.chains.size(), 1u);
    // Three vertices prove that the line with the "Feature Number" key was counted as a vertex.
    ASSERT_EQ(geometry.chains[0].size(), 3u);
    EXPECT_EQ(geometry.chains[0][0].x, 12.5);
    EXPECT_EQ(geometry.chains[0][0].y, 7);
    EXPECT_EQ(geometry.chains[0][1].y, 0); // "12  x": x is no number
    // Each value falls back on its own: "many" gives x 0, while "1e3" on the same line is still
    // read as y 1000.
    EXPECT_EQ(geometry.chains[0][2].x, 0);
    EXPECT_EQ(geometry.chains[0][2].y, 1000);
}

// The result false does not mean that the geometry is empty. A caller who wants what was read of a
// cut-off feature finds it in the geometry.
TEST(TidrisiTest, TruncatedFeatureKeepsItsVerticesAndEndsTheReading) {
    testsupport::TempFolder folder;
    Tidrisi reader;
    std::string text = TwoPartPolygon;
    // The cut keeps the first part whole, but "Number of Parts    : 2" stays in the text, so the
    // reader runs out of lines while it still expects a part.
    text = text.substr(0, text.find("Part Number        : 2"));
    ASSERT_TRUE(reader.Open(folder.write("p.vxp", text)));
    shapeRec geometry;
    EXPECT_FALSE(reader.ReadObject(geometry));
    // There is one chain and not two: the part that never came leaves no empty chain behind.
    ASSERT_EQ(geometry.chains.size(), 1u);
    EXPECT_EQ(geometry.chains[0].size(), 4u);
}

// The file is complete once the writer has been destroyed, so each writer lives in an inner block
// that ends before the file is read.
TEST(TidrisiTest, WriterFreedAfterTheHeaderSavesEightLinesWithCountZero) {
    testsupport::TempFolder folder;
    {
        Tidrisi writer;
        writer.CreateWriter(folder.file("empty.vxp"));
        // The kind has to be set before WriteHeader, which turns it into the layer type line, here
        // "Point".
        writer.kind = VecKind::Point;
        writer.WriteHeader();
    }
    // The layer name is the file name without its extension. The eighth line is the blank one that
    // ends the header.
    EXPECT_EQ(folder.read("empty.vxp"), "Vector Layer Name  : empty\r\n"
                                        "Vector Layer Type  : Point\r\n"
                                        "Reference System   : plane\r\n"
                                        "Reference Units    : m\r\n"
                                        "Unit Distance      : 1\r\n"
                                        "ID/Value Type      : Integer\r\n"
                                        "Number of Features : 0\r\n"
                                        "\r\n");
    {
        Tidrisi writer;
        writer.CreateWriter(folder.file("none.vxp"));
    }
    // CreateWriter alone puts no header in the file; without WriteHeader the text is empty.
    EXPECT_EQ(folder.read("none.vxp"), "");
}

TEST(TidrisiTest, WritesTheLayoutOfTheFormatAndReadsItBack) {
    testsupport::TempFolder folder;
    {
        // The header is written before the objects, yet its feature count covers them all, so the
        // text can be checked only after this block has freed the writer.
        Tidrisi writer;
        writer.CreateWriter(folder.file("roads.vxp"));
        writer.kind = VecKind::Line;
        writer.WriteHeader();
        TvecObject line;
        line.SetKind(VecKind::Line);
        line.idText = "A1";
        line.AddPoint(1, 2);
        line.AddPoint(3.5, -4);
        writer.WriteObject(line);
        TvecObject point;
        point.SetKind(VecKind::Point);
        point.AddPoint(9, 9);
        writer.WriteObject(point); // another kind: no trace, not counted
        // With the text cleared, the number 12 is written as the ID. The line keeps its two
        // points, so both features have the same vertices.
        line.idText.clear();
        line.SetId(12);
        writer.WriteObject(line);
    }
    const std::string text = folder.read("roads.vxp");
    // Three objects were passed to WriteObject, but the point does not fit a line layer, which
    // leaves two.
    EXPECT_NE(text.find("Number of Features : 2\r\n"), std::string::npos);
    // The bounds come from the points (1, 2) and (3.5, -4), giving Y from -4 to 2. A line has no
    // "Number of Parts" line, and the feature numbers run 1, 2 without a gap for the point that
    // was left out.
    EXPECT_NE(
        text.find("Feature Number     : 1\r\nID or Value        : A1\r\nMinimum X          : 1.000000\r\n"
                  "Maximum X          : 3.500000\r\nMinimum Y          : -4.000000\r\n"
                  "Maximum Y          : 2.000000\r\nNumber of Vertices : 2\r\n"
                  "Coordinates (X,Y)  : 1.000000  2.000000\r\n"
                  "                   : 3.500000  -4.000000\r\n\r\n\r\nFeature Number     : 2\r\n"
                  "ID or Value        : 12\r\n"),
        std::string::npos)
        << text;
    // Both coordinates of the rejected point are 9, so this text would show up if any of it had
    // been written.
    EXPECT_EQ(text.find("9.000000"), std::string::npos);

    Tidrisi reader;
    ASSERT_TRUE(reader.Open(folder.file("roads.vxp")));
    shapeRec geometry;
    ASSERT_TRUE(reader.ReadObject(geometry));
    EXPECT_EQ(reader.IdText(), "A1");
    ASSERT_TRUE(reader.ReadObject(geometry));
    EXPECT_EQ(reader.IdText(), "12");
    // The geometry now holds the second feature, whose points are those of the first.
    EXPECT_EQ(geometry.chains[0][1].x, 3.5);
    EXPECT_FALSE(reader.ReadObject(geometry));
}

TEST(TidrisiTest, PolygonWriterWritesEveryChainAsAPartWithTheBoundsOfAll) {
    testsupport::TempFolder folder;
    {
        Tidrisi writer;
        writer.CreateWriter(folder.file("p.vxp"));
        writer.kind = 99; // any other kind is a polygon layer
        writer.WriteHeader();
        // WriteHeader also corrects the field itself, so the objects that follow are compared with
        // Polygon and not with 99.
        EXPECT_EQ(writer.kind, VecKind::Polygon);
        TvecObject polygon;
        polygon.SetKind(VecKind::Polygon);
        polygon.geometry.chains = {{{0, 0}, {10, 0}, {10, 10}, {0, 0}},
                                   {{40, 50}, {50, 50}, {50, 60}, {40, 50}}};
        // The chains were assigned directly and not through AddPoint, so Recompute is called
        // before the object is written with its bounds.
        polygon.Recompute();
        writer.WriteObject(polygon);
    }
    const std::string text = folder.read("p.vxp");
    // The first chain ends at X 10; 50 can come only from the second.
    EXPECT_NE(text.find("Maximum X          : 50.000000"), std::string::npos);
    EXPECT_NE(text.find("Number of Parts    : 2\r\n\r\nPart Number        : 1\r\n"), std::string::npos);
    EXPECT_NE(text.find("                   : 40.000000  50.000000\r\n\r\n"), std::string::npos);
    Tidrisi reader;
    ASSERT_TRUE(reader.Open(folder.file("p.vxp")));
    shapeRec geometry;
    // The box from 45 to 46 touches neither part: the first ends at 10 and the second begins at Y
    // 50. It lies within the bounds of the whole feature, 0 to 50 by 0 to 60, and that is what the
    // reader compares.
    ASSERT_TRUE(reader.ReadObjectInBox(geometry, 45, 45, 46, 46));
    EXPECT_EQ(geometry.chains.size(), 2u);
}

} // namespace
