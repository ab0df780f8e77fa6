// SPDX-License-Identifier: GPL-3.0-or-later
// The object edits: each routine over a tiny drawing, with the cases whose arithmetic is easy
// to get wrong.
#include "vectortools/nObjectEdits.h"

#include "platform/ByteOrder.h"
#include "render/nDrawText.h"
#include "tests/geometry/DrawingObjects.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using geometrytest::LineToolTest;
using geometrytest::Named;
using geometrytest::ReadDrawing;
using geometrytest::VertexText;
using geometrytest::WriteDrawing;

// Applies one edit at a time to a drawing of a few objects and compares what comes back with
// results that can be worked out by hand. Each test builds its objects from vertex text, has the
// fixture write them to source.dra, runs the routine into target.dra and reads that file again, so
// the checks see what was stored and not what was in memory. Tables of rows cover the boundary
// cases. Texts need a height and an angle in tenths of a degree in their parameter bytes, which
// the helper here fills in.
gobRecPtr Text(const std::string& vertices, int tenths) {
    gobRecPtr text = ObjectFromText(ObjectText, vertices);
    // A Real48 takes six bytes, so the angle that follows starts at offset 6.
    Real48(5.0).ToBytes(text->params.data());
    platform::WriteI16LE(text->params.data() + 6, static_cast<int16_t>(tenths));
    return text;
}

class ObjectEdits : public LineToolTest {
protected:
    // Collects any number of objects into a vector in the order given and passes it to the other
    // overload, which writes the file. The objects are moved, so the caller's pointers are given
    // up.
    template <typename... Objects> std::string Source(gobRecPtr first, Objects... others) {
        std::vector<gobRecPtr> objects;
        objects.push_back(std::move(first));
        (objects.push_back(std::move(others)), ...);
        return Source(std::move(objects));
    }
    std::string Source(std::vector<gobRecPtr> objects) {
        const std::string path = files.file("source.dra");
        EXPECT_TRUE(WriteDrawing(path, objects));
        return path;
    }
    std::string Target() const { return files.file("target.dra"); }
    std::vector<gobRecPtr> Result() const { return ReadDrawing(Target()); }
};

std::vector<std::string> Ids(const std::vector<gobRecPtr>& objects) {
    std::vector<std::string> ids;
    for (const gobRecPtr& object : objects)
        ids.push_back(GetObjectString(object->id));
    return ids;
}

TEST_F(ObjectEdits, FilterKeepsAnAreaEqualToTheMinimumAndDropsShortOutlines) {
    // A lambda, so that every row starts from a freshly written source.
    const auto source = [&] {
        return Source(Named(ObjectFromText(ObjectPolygon, "0 0, 0 10, 10 10, 10 0, 0 0"), "", "square", 1),
                      Named(ObjectFromText(ObjectLine, "0 0, 30 0"), "", "short", 1),
                      Named(ObjectFromText(ObjectLine, "0 0, 50 0"), "", "long", 1),
                      Named(ObjectFromText(ObjectPoint, "5 5"), "", "point", 1));
    };
    // The three flags name kinds to remove, not kinds to keep: with polygons and points set, just
    // the two lines are left.
    struct Row {
        const char* label;
        double minLength, minArea;
        bool polygons, points, lines;
        std::vector<std::string> kept;
    };
    // The square has area 100 and outline 40; the lines are 30 and 50 long. A minimum of 100 keeps
    // the square and 100.5 drops it, without touching lines or points. A length of 41 drops the
    // square and the short line, while 40 keeps the square; the point has no length and stays.
    const Row rows[] = {
        {"area equal to the minimum", 0, 100, false, false, false, {"square", "short", "long", "point"}},
        {"area below the minimum", 0, 100.5, false, false, false, {"short", "long", "point"}},
        {"outline shorter than a line minimum", 41, 0, false, false, false, {"long", "point"}},
        {"outline as long as the minimum", 40, 0, false, false, false, {"square", "long", "point"}},
        {"kinds", 0, 0, true, true, false, {"short", "long"}},
        {"nothing asked", 0, 0, false, false, false, {"square", "short", "long", "point"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        ASSERT_TRUE(FilterObjects(source(), Target(), row.polygons, row.minLength, row.minArea, false, false,
                                  false, row.points, row.lines));
        EXPECT_EQ(Ids(Result()), row.kept);
    }
}

TEST_F(ObjectEdits, ExplodeGivesOnePointPerVertexButNoneForAClosingPenUp) {
    gobRecPtr ring = ObjectFromText(ObjectPolygon, "0 0, 0 10, 10 10, 0 0");
    // Marks the closing vertex as a pen-up, the case in which it must not yield a point on top of
    // the first one.
    ring->last->flag |= NodePenUp;
    const std::string source = Source(Named(std::move(ring), "ring", "r", 4),
                                      Named(ObjectFromText(ObjectLine, "0 0, 5 0"), "road", "l", 6),
                                      Named(ObjectFromText(ObjectPoint, "9 9"), "tree", "p", 2));
    ASSERT_TRUE(ExplodeToPoints(source, Target()));
    const auto result = Result();
    // The ring has four vertices but gives three points, ids 1 to 3, and the line gives 4 and 5,
    // so the numbering runs on across objects. The point that was there already keeps its id "p".
    EXPECT_EQ(Ids(result), (std::vector<std::string>{"1", "2", "3", "4", "5", "p"}));
    ASSERT_EQ(result.size(), 6u);
    for (size_t n = 0; n < 5; ++n)
        EXPECT_EQ(result[n]->kind, ObjectPoint);
    EXPECT_EQ(GetObjectString(result[0]->name), "ring");
    // Entry 4 comes from the line, so it carries the line's style 6 and not the ring's 4.
    EXPECT_EQ(result[4]->styleNumber, 6);
    EXPECT_EQ(VertexText(*result[2]), "10 10");
}

TEST_F(ObjectEdits, MidPointsLieHalfWayAlong) {
    // The bent line is 10 + 30 = 40 long. Half is 20, which is the first leg of 10 and then 10 up
    // the second, so the point lies at 10 10. The middle between the two ends would be 5 15.
    const std::string source = Source(Named(ObjectFromText(ObjectLine, "0 0, 10 0, 10 30"), "a", "bent", 1),
                                      Named(ObjectFromText(ObjectLine, "5 5, 5 1"), "b", "straight", 1));
    ASSERT_TRUE(LineMidPoints(source, Target()));
    const auto result = Result();
    ASSERT_EQ(result.size(), 2u);
    EXPECT_EQ(result[0]->kind, ObjectPoint);
    EXPECT_EQ(VertexText(*result[0]), "10 10");
    EXPECT_EQ(GetObjectString(result[0]->id), "bent");
    EXPECT_EQ(VertexText(*result[1]), "5 3");
}

TEST_F(ObjectEdits, RotatedTextAnglesStayWithinAFullTurn) {
    // Text angles are in tenths of a degree, the rotation in whole degrees.
    struct Row {
        int tenths;
        double rotate;
        bool absolute;
        int expected;
    };
    // A relative turn is subtracted: 100 - 3700 = -3600, which comes back as 0, and 100 - 200 =
    // -100, which becomes 3500. An absolute 0 gives 900, whatever the old angle was.
    const Row rows[] = {
        {100, 370, false, 0}, {0, 0, true, 900}, {900, 30, false, 600}, {100, 20, false, 3500}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.rotate);
        ASSERT_TRUE(RotateText(Source(Text("0 0", row.tenths)), Target(), row.rotate, row.absolute));
        const auto result = Result();
        ASSERT_EQ(result.size(), 1u);
        EXPECT_EQ(TextObjectAngle(*result[0]), row.expected);
    }
}

TEST_F(ObjectEdits, TextAlongAPathTurnsRoundItsFirstVertex) {
    // The path runs straight up from 0 0. An absolute 90 lays it out to the right, with the first
    // vertex fixed and the distances of 10 and 20 kept.
    ASSERT_TRUE(RotateText(Source(Text("0 0, 0 10, 0 20", 0)), Target(), 90, true));
    const auto result = Result();
    ASSERT_EQ(result.size(), 1u);
    EXPECT_TRUE(geometrytest::ShapeMismatch(*result[0], "0 0, 10 0, 20 0", 1e-9).empty())
        << VertexText(*result[0]);
}

TEST_F(ObjectEdits, PointsToCirclesOnlyForPositiveNumbers) {
    std::vector<gobRecPtr> points;
    // The name of each point is read as the radius. Only the first is a positive number; zero, a
    // negative one and plain letters must give no circle.
    for (const char* name : {"12.5", "0", "-5", "abc"})
        points.push_back(Named(ObjectFromText(ObjectPoint, "100 200"), name, std::string("c") + name, 3));
    ASSERT_TRUE(PointsToCircles(Source(std::move(points)), Target()));
    const auto result = Result();
    // The four points all stay and one circle is added, directly after its own point, hence index
    // 1.
    ASSERT_EQ(result.size(), 5u);
    const gobRec& circle = *result[1];
    EXPECT_EQ(circle.kind, ObjectPolygon);
    // With the start repeated to close the ring, 91 vertices make 90 steps of 4 degrees.
    EXPECT_EQ(circle.count, 91);
    EXPECT_EQ(GetObjectString(circle.id), "c12.5");
    EXPECT_EQ(circle.styleNumber, 3);
    for (const gobNodeRec* v = circle.first.get(); v != nullptr; v = v->next.get())
        EXPECT_NEAR(std::hypot(v->x - 100.0L, v->y - 200.0L), 12.5, 1e-6);
    // The first vertex lies straight above the centre, at 200 + 12.5, which also shows that the
    // name is the radius and not the diameter.
    EXPECT_NEAR(circle.first->y, 212.5, 1e-6);
    for (size_t n = 2; n < 5; ++n)
        EXPECT_EQ(result[n]->kind, ObjectPoint);
}

TEST_F(ObjectEdits, PointCountsLabelEachPlaceAndFollowTheOtherObjects) {
    std::vector<gobRecPtr> objects;
    // Three points share the place 5 5, while the one at 6 5 stands alone.
    for (int n = 0; n < 3; ++n)
        objects.push_back(Named(ObjectFromText(ObjectPoint, "5 5"), "x", "p" + std::to_string(n), 1));
    objects.push_back(Named(ObjectFromText(ObjectLine, "0 0, 1 1"), "road", "l", 1));
    objects.push_back(Named(ObjectFromText(ObjectPoint, "6 5"), "x", "alone", 1));
    ASSERT_TRUE(PointCountLabels(Source(std::move(objects)), Target()));
    const auto result = Result();
    // The line was fourth in the source but comes first here: points are held back until the other
    // objects are written, and then follow in their own order.
    EXPECT_EQ(Ids(result), (std::vector<std::string>{"l", "p0", "p1", "p2", "alone"}));
    ASSERT_EQ(result.size(), 5u);
    EXPECT_EQ(GetObjectString(result[0]->name), "road");
    for (size_t n = 1; n < 4; ++n)
        EXPECT_EQ(GetObjectString(result[n]->name), "3");
    // A single point gets a blank as its name, not "1". An object without any caption would read
    // back with its id as the name.
    EXPECT_EQ(GetObjectString(result[4]->name), " ");
}

TEST_F(ObjectEdits, LineLabelsNeverReadUpsideDown) {
    struct Row {
        const char* line;
        int angle;
    };
    // Angles are in tenths of a degree, and a line and its reverse must give the same one: both
    // diagonals give -450, and the line running left gives 0 instead of a half turn. For "0 0, 0
    // 10, 10 10" the answer is that of the upright leg, not of the 45 degree line between the
    // ends.
    const Row rows[] = {{"100 0, 0 0", 0},
                        {"0 0, 10 10", -450},
                        {"10 10, 0 0", -450},
                        {"0 0, 0 10, 10 10", -900},
                        {"0 0, 5 0, 5 5, 0 5", -900}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        gobRecPtr line = ObjectFromText(ObjectLine, row.line);
        // Gives the label an offset beforehand, so that the zero checked below proves the routine
        // cleared it.
        line->labelDx = 3;
        ASSERT_TRUE(LineLabelsAlongLines(Source(std::move(line)), Target()));
        const auto result = Result();
        ASSERT_EQ(result.size(), 1u);
        EXPECT_EQ(result[0]->angle, row.angle);
        EXPECT_EQ(result[0]->labelDx.ToDouble(), 0);
    }
}

TEST_F(ObjectEdits, RemadeIdsFollowTheFormat) {
    struct Row {
        const char* format;
        int first;
        bool captions;
        std::vector<std::string> ids;
        std::string firstName;
    };
    // The # takes the running number, and without one the number goes in front, as in "7ABC". With
    // "<id>" the new id is the old one plus the rest, with no number, while the caption keeps
    // "<id>" as text and fills in the #. A first number of -3 counts from 1. Names change only
    // when captions is set.
    const Row rows[] = {
        {"P#-a", 7, false, {"P7-a", "P8-a"}, "one"},
        {"<id>#x", 7, true, {"ax", "bx"}, "<id>7x"},
        {"ABC", 7, false, {"7ABC", "8ABC"}, "one"},
        {"A#", -3, true, {"A1", "A2"}, "A1"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.format);
        const std::string source = Source(Named(ObjectFromText(ObjectPoint, "1 1"), "one", "a", 1),
                                          Named(ObjectFromText(ObjectLine, "0 0, 1 1"), "two", "b", 1));
        ASSERT_TRUE(RemakeObjectIds(source, Target(), row.format, row.captions, row.first));
        const auto result = Result();
        EXPECT_EQ(Ids(result), row.ids);
        ASSERT_FALSE(result.empty());
        EXPECT_EQ(GetObjectString(result[0]->name), row.firstName);
    }
}

TEST_F(ObjectEdits, PointsBecomeOneLineTextsOrArrows) {
    const auto source = [&] {
        return Source(Named(ObjectFromText(ObjectPoint, "0 0"), "first", "p1", 1),
                      Named(ObjectFromText(ObjectLine, "50 50, 60 60"), "road", "l", 1),
                      Named(ObjectFromText(ObjectPoint, "10 0"), "second", "p2", 1));
    };
    // Both points go into one line, with vertices in the order of the drawing. It is written after
    // the other objects and takes its id and name from the first point.
    ASSERT_TRUE(PointsToLine(source(), Target()));
    auto result = Result();
    ASSERT_EQ(result.size(), 2u);
    EXPECT_EQ(GetObjectString(result[0]->id), "l");
    EXPECT_EQ(result[1]->kind, ObjectLine);
    EXPECT_EQ(VertexText(*result[1]), "0 0, 10 0");
    EXPECT_EQ(GetObjectString(result[1]->id), "p1");
    EXPECT_EQ(GetObjectString(result[1]->name), "first");

    ASSERT_TRUE(PointsToText(source(), Target(), 2.5));
    result = Result();
    ASSERT_EQ(result.size(), 3u);
    EXPECT_EQ(result[2]->kind, ObjectText);
    // The text gets a second vertex 10 to the right of the point, so that it has a level base to
    // run along.
    EXPECT_EQ(VertexText(*result[2]), "10 0, 20 0");
    EXPECT_DOUBLE_EQ(TextObjectHeight(*result[2]), 2.5);
    EXPECT_EQ(result[2]->placement, 1);

    // The length is that of the diagonal of a 3 by 3 square, so the arrow from 10 0 ends 3 to the
    // right and 3 down, at 13 -3. The root is not exact, hence the small tolerance below.
    ASSERT_TRUE(PointsToArrows(source(), Target(), std::sqrt(2.0) * 3));
    result = Result();
    ASSERT_EQ(result.size(), 3u);
    EXPECT_EQ(result[2]->kind, ObjectArrow);
    EXPECT_TRUE(geometrytest::ShapeMismatch(*result[2], "10 0, 13 -3", 1e-9).empty())
        << VertexText(*result[2]);
}

} // namespace
