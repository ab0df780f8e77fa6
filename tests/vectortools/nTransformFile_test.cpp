// SPDX-License-Identifier: GPL-3.0-or-later
// The coordinate transforms: the order of shift and turn, the factor 0, text heights, the unit
// round trip and the squeeze onto a box, also from an extent without width.
#include "vectortools/nTransformFile.h"

#include "render/nDrawText.h"
#include "tests/geometry/DrawingObjects.h"

#include <gtest/gtest.h>

namespace {

using geometrytest::ExpectFileShapes;
using geometrytest::LineToolTest;
using geometrytest::ReadDrawing;
using geometrytest::WriteDrawing;
using geometrytest::WriteShapes;

// Fixture that gives each test one source and one target drawing in its own folder. A test writes
// its shapes with Source(), runs a transform into Target() and reads that file back.
class TransformFile : public LineToolTest {
protected:
    // Writes the same source.dra on each call, so an earlier source is replaced. The path is
    // returned even if writing failed; the failure is then already recorded.
    std::string Source(const std::vector<geometrytest::ShapeRow>& shapes) {
        const std::string path = files.file("source.dra");
        EXPECT_TRUE(WriteShapes(path, shapes));
        return path;
    }
    // Only forms the path. The file exists once a transform or the test has written it.
    std::string Target() const { return files.file("target.dra"); }
};

TEST_F(TransformFile, ShiftComesBeforeTheTurnAndFactorZeroMeansOne) {
    struct Row {
        const char* label;
        double shiftX, shiftY, centreX, centreY, angle, factor;
        std::string expected;
    };
    // In the first row the line moves to 10 0, 20 0 and then turns to 0 -10, 0 -20. Turned first,
    // it would end at 10 0, 10 -10. In the third row the distance from the centre doubles, so 0
    // becomes 10 + (0 - 10) * 2 = -10 while the centre stays. A negative angle turns
    // anticlockwise.
    const Row rows[] = {
        {"shift then a quarter turn clockwise", 10, 0, 0, 0, 90, 1, "0 -10, 0 -20"},
        {"factor 0 scales by 1", 0, 0, 5, 5, 0, 0, "0 0, 10 0"},
        {"factor about a centre", 0, 0, 10, 0, 0, 2, "-10 0, 10 0"},
        {"turn and scale", 0, 0, 0, 0, -90, 3, "0 0, 0 30"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        ASSERT_TRUE(TransformVectorFile(Source({{ObjectLine, "0 0, 10 0"}}), Target(), row.shiftX, row.shiftY,
                                        row.centreX, row.centreY, row.angle, row.factor));
        ExpectFileShapes(Target(), {row.expected});
    }
}

TEST_F(TransformFile, ExtentsAndTextHeightsFollowTheScale) {
    gobRecPtr text = ObjectFromText(ObjectText, "10 10, 20 10");
    // The text height is stored as a Real48 at the start of the parameter bytes, where
    // TextObjectHeight is expected to find it again.
    Real48(4.0).ToBytes(text->params.data());
    std::vector<gobRecPtr> objects;
    objects.push_back(std::move(text));
    ASSERT_TRUE(WriteDrawing(files.file("text.dra"), objects));
    ASSERT_TRUE(ScaleVectorFile(files.file("text.dra"), Target(), 2.5));
    const auto result = ReadDrawing(Target());
    ASSERT_EQ(result.size(), 1u);
    // The height scales like the coordinates: 4 * 2.5 = 10, and the extent from 10 to 20 becomes
    // 25 to 50.
    EXPECT_DOUBLE_EQ(TextObjectHeight(*result[0]), 10);
    EXPECT_DOUBLE_EQ(result[0]->xmin.ToDouble(), 25);
    EXPECT_DOUBLE_EQ(result[0]->xmax.ToDouble(), 50);
    // Source and target are the same file here, so the transform must cope with replacing its own
    // input. A shift moves the text but must leave its height alone.
    ASSERT_TRUE(ShiftVectorFile(Target(), Target(), 1, 1));
    EXPECT_DOUBLE_EQ(TextObjectHeight(*ReadDrawing(Target())[0]), 10);
}

TEST_F(TransformFile, MetresToYardsAndBackGivesTheStart) {
    const std::string source = Source({{ObjectLine, "123456.789 654321.123, 7 8"}});
    ASSERT_TRUE(MetresToYards(source, Target()));
    // The way back also works in place. The source file is left untouched, so that the feet below
    // start from the original numbers and not from the result of the yards.
    ASSERT_TRUE(YardsToMetres(Target(), Target()));
    ExpectFileShapes(Target(), {"123456.789 654321.123, 7 8"});
    ASSERT_TRUE(MetresToFeet(source, Target()));
    ASSERT_TRUE(FeetToMetres(Target(), Target()));
    ExpectFileShapes(Target(), {"123456.789 654321.123, 7 8"});
}

TEST_F(TransformFile, SqueezeMapsTheExtentOntoTheBox) {
    // The extent is taken over both objects: x from 10 to 30, y from 20 to 60. The point lies in
    // its middle and so lands at 0.5 0.5.
    const std::string source = Source({{ObjectLine, "10 20, 30 60"}, {ObjectPoint, "20 40"}});
    ASSERT_TRUE(SqueezeToBox(source, Target(), 0, 0, 1, 1));
    ExpectFileShapes(Target(), {"0 0, 1 1", "0.5 0.5"});
}

TEST_F(TransformFile, SqueezeLeavesAnAxisWithoutWidthAsItIs) {
    // The x extent is 10 to 10, and scaling by it would divide by zero. So x stays 10, while y is
    // still mapped from 20 to 60 onto 0 to 1.
    const std::string source = Source({{ObjectLine, "10 20, 10 60"}});
    ASSERT_TRUE(SqueezeToBox(source, Target(), 0, 0, 1, 1));
    ExpectFileShapes(Target(), {"10 0, 10 1"});
}

TEST_F(TransformFile, AMissingSourceIsAFailureAndTheTargetStays) {
    // The old content is no drawing, just a marker: if a transform created or emptied the target
    // before it had opened the source, the marker would be lost.
    const std::string target = files.write("target.dra", "old");
    EXPECT_FALSE(RotateVectorFile(files.file("missing.dra"), target, 0, 0, 30));
    EXPECT_FALSE(SqueezeToBox(files.file("missing.dra"), target, 0, 0, 1, 1));
    EXPECT_EQ(files.read("target.dra"), "old");
}

} // namespace
