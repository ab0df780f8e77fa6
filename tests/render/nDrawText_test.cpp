// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/nDrawText.h"

#include "platform/ByteOrder.h"
#include "render/nDrawText2.h"
#include "tests/base/RecordingCanvas.h"
#include "tests/render/RenderFixtures.h"
#include "tests/support/TempFolder.h"
#include "vector/nVector.h"

#include <QImage>

#include "tests/support/QtTestApp.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace platform;
using rendertest::ObjectOf;

namespace {

// Checks how text objects are drawn and how a line is smoothed for curved text. TextObject and
// TextStyle build the input; DrawTextObject then draws on a recording canvas, on an image, or,
// with a null canvas and an output file, writes the outlines of the letters as line objects that
// are read back. Its number arguments end with the metres per pixel and the flip: with a flip of 0
// a ground y is used as it is, otherwise it lands at flip minus y.
const ColourRef kRed = RgbColour(200, 0, 0);

// A text object in ground units; height in the same units.
gobRecPtr TextObject(const std::string& vertices, const std::string& text, double height,
                     uint8_t justification, int16_t angle = 0) {
    gobRecPtr object = ObjectOf(ObjectText, vertices);
    SetObjectString(object->name, text);
    // The height is stored as a six-byte real in bytes 0 to 5 of params, and the angle follows
    // directly at byte 6. The record must keep this layout, because the height is read back from
    // these bytes.
    Real48(height).ToBytes(object->params.data());
    platform::WriteI16LE(object->params.data() + 6, angle);
    object->placement = justification;
    // The angle is held twice, here and in params, and both have to agree. It counts tenths of a
    // degree.
    object->angle = angle;
    return object;
}

// Starts from the default style and sets what the tests depend on: a named font, so that letter
// widths do not follow the default one, the label colour and the text option.
TStyleRec TextStyle(uint8_t option) {
    TStyleRec style;
    DefaultStyle(0, style);
    style.SetFontName("Liberation Sans");
    style.SetLabelColour(kRed);
    style.SetByte(StyleOffset::TextOption, option);
    return style;
}

// Keeps the order of the calls, so a test can compare the whole drawing sequence and not just how
// often a call occurs.
std::vector<std::string> KindsOf(const testsupport::RecordingCanvas& canvas) {
    std::vector<std::string> kinds;
    for (const auto& call : canvas.calls)
        kinds.push_back(call.kind);
    return kinds;
}

} // namespace

TEST(DrawTextObject, TextOfFourPixelsOrLessIsNotDrawn) {
    testsupport::QtTestApp();
    const TStyleRec style = TextStyle(TextSolid);
    testsupport::TempFolder folder;
    // The limit itself is not drawn: 8 / 2 is exactly 4 pixels, while 8.02 / 2 = 4.01 is just
    // above it.
    for (const auto& [height, drawn] : {std::pair{8.0, false}, {8.02, true}}) {
        // 2 metres per pixel: 8 metres is 4 pixels.
        const gobRecPtr object = TextObject("0 0", "A", height, 0);
        testsupport::RecordingCanvas canvas;
        DrawTextObject(&canvas, *object, &style, 0, 0, 2, 0, nullptr);
        EXPECT_EQ(canvas.OfKind("text").size(), drawn ? 1u : 0u) << height;
        const std::string path = folder.file(drawn ? "big.dra" : "small.dra");
        {
            auto output = Tvector::CreateOutput(path);
            // Without a canvas the outlines go to the file, and the same size limit has to hold
            // there.
            DrawTextObject(nullptr, *object, &style, 0, 0, 2, 0, output.get());
            // Closed before the reader opens the same path, so that what was written is complete
            // on the disk.
            output->Close();
        }
        Tvector reader;
        ASSERT_TRUE(reader.Open(path));
        auto read = NewObjectRecord();
        // For the small text the file still opens but holds no object, so the first read already
        // returns false.
        EXPECT_EQ(reader.ReadObject(read.get()), drawn) << height;
    }
}

TEST(DrawTextObject, JustificationPicksTheAlignmentAndLeavesTheObjectAsItWas) {
    testsupport::QtTestApp();
    struct Row {
        uint8_t justification;
        unsigned align;
        size_t texts;
    };
    // 0, 1 and 2 draw the text in one call and differ in alignment. The other rows place the
    // letters one by one, which gives three calls for "ABC", each aligned left.
    const Row rows[] = {
        {0, AlignBaseline | AlignLeft, 1},  {1, AlignBaseline | AlignCentre, 1},
        {2, AlignBaseline | AlignRight, 1}, {3, AlignBaseline | AlignLeft, 3},
        {4, AlignBaseline | AlignLeft, 3},  {5, AlignBaseline | AlignLeft, 3},
        {9, AlignBaseline | AlignLeft, 3},
    };
    const TStyleRec style = TextStyle(TextSolid);
    for (const Row& row : rows) {
        const gobRecPtr object = TextObject("10 10, 200 10", "ABC", 20, row.justification);
        testsupport::RecordingCanvas canvas;
        DrawTextObject(&canvas, *object, &style, 0, 0, 1, 0, nullptr);
        const auto texts = canvas.OfKind("text");
        ASSERT_EQ(texts.size(), row.texts) << int(row.justification);
        EXPECT_EQ(texts[0].textAlign, row.align) << int(row.justification);
        // The first vertex is the anchor for every row, also where the text is centred on it or
        // ends at it.
        EXPECT_EQ(texts[0].points[0], (CanvasPoint{10, 10})) << int(row.justification);
        EXPECT_EQ(texts[0].textColour, kRed);
        EXPECT_EQ(texts[0].font.height, -20);
        // The object is passed by reference and may be drawn again, so its justification must be
        // the same after the call.
        EXPECT_EQ(object->placement, row.justification);
    }
}

TEST(DrawTextObject, AngleComesFromTheBaselineOnTheScreen) {
    testsupport::QtTestApp();
    struct Row {
        const char* label;
        const char* vertices;
        int16_t angle;
        int flip;
        int escapement;
    };
    // With one vertex the stored angle counts; with two, the direction between them replaces it,
    // so the 450 in the fourth row has no effect. In the 30 degree row the whole-pixel point is 9
    // to the right and 5 up, and the arctangent of 5 / 9 is about 29.05 degrees, hence 291.
    const Row rows[] = {
        {"one vertex, angle 0", "50 50", 0, 0, 0},
        {"one vertex, 90 degrees on a canvas whose y grows downwards", "50 50", 900, 400, 900},
        // The direction point lies 10 units away, on whole pixels: (59, 345) from (50, 350).
        {"one vertex, 30 degrees", "50 50", 300, 400, 291},
        {"two vertices on one row", "50 50, 300 50", 450, 400, 0},
        {"two vertices, the second below", "50 50, 50 0", 0, 400, -900},
    };
    const TStyleRec style = TextStyle(TextSolid);
    for (const Row& row : rows) {
        const gobRecPtr object = TextObject(row.vertices, "Map", 20, 0, row.angle);
        testsupport::RecordingCanvas canvas;
        DrawTextObject(&canvas, *object, &style, 0, 0, 1, row.flip, nullptr);
        const auto texts = canvas.OfKind("text");
        ASSERT_EQ(texts.size(), 1u) << row.label;
        EXPECT_EQ(texts[0].font.escapement, row.escapement) << row.label;
        // A flip of 400 puts ground y 50 at 350; with 0 it stays at 50.
        EXPECT_EQ(texts[0].points[0], (CanvasPoint{50, row.flip == 0 ? 50 : row.flip - 50})) << row.label;
    }
}

TEST(DrawTextObject, StretchedTextSharesTheSpaceBetweenItsPoints) {
    testsupport::QtTestApp();
    const TStyleRec style = TextStyle(TextSolid);
    const gobRecPtr object = TextObject("100 50, 400 50", "III", 30, 3);
    testsupport::RecordingCanvas canvas;
    DrawTextObject(&canvas, *object, &style, 0, 0, 1, 0, nullptr);
    const auto texts = canvas.OfKind("text");
    ASSERT_EQ(texts.size(), 3u);
    const int first = texts[0].points[0].x, second = texts[1].points[0].x, third = texts[2].points[0].x;
    EXPECT_EQ(first, 100);
    // The three letters are equally wide, so the steps between them are equal too. One pixel is
    // allowed for rounding to whole pixels.
    EXPECT_NEAR(third - first, 2 * (second - first), 1);
    // The last character ends at the second point: it starts one character width before it.
    EXPECT_GT(third, 380);
    // Starting before 400 leaves room for the letter itself, which is less than 20 pixels wide at
    // this height.
    EXPECT_LT(third, 400);

    // Longer than the space: the characters overlap, still from the first point on.
    const gobRecPtr tight = TextObject("100 50, 120 50", "WWW", 30, 3);
    testsupport::RecordingCanvas overlapped;
    DrawTextObject(&overlapped, *tight, &style, 0, 0, 1, 0, nullptr);
    const auto squeezed = overlapped.OfKind("text");
    // Three letters W need far more than the 20 pixels between the points, yet none of them is
    // left out.
    ASSERT_EQ(squeezed.size(), 3u);
    EXPECT_LT(squeezed[2].points[0].x, 120);

    // One character, or both points on one pixel, stand at the first point.
    for (const auto& [vertices, text] : {std::pair{"100 50, 400 50", "I"}, {"100 50, 100.2 50", "II"}}) {
        const gobRecPtr single = TextObject(vertices, text, 30, 3);
        testsupport::RecordingCanvas one;
        DrawTextObject(&one, *single, &style, 0, 0, 1, 0, nullptr);
        const auto drawn = one.OfKind("text");
        // At one metre a pixel, 100 and 100.2 fall on the same pixel and leave no space to share.
        // "II" is then drawn in one call, not letter by letter.
        ASSERT_EQ(drawn.size(), 1u) << vertices;
        EXPECT_EQ(drawn[0].points[0], (CanvasPoint{100, 50}));
    }
}

TEST(DrawTextObject, TextOptionsDrawThroughTheirPaths) {
    testsupport::QtTestApp();
    struct Row {
        uint8_t option;
        std::vector<std::string> kinds;
        int mix;
        int penWidth;
    };
    // Height 100 pixels: pens of 100 / 40 (rounded) = 2, halos of 100 / 20 = 5.
    const Row rows[] = {
        {TextSolid, {"text"}, MixCopyPen, 2},
        {TextOutline, {"begin path", "text", "end path", "stroke path"}, MixCopyPen, 2},
        {TextTranslucentFill, {"begin path", "text", "end path", "fill path"}, MixMaskPen, 2},
        {TextOutlineTranslucentFill,
         {"begin path", "text", "end path", "stroke and fill path"},
         MixMaskPen,
         2},
        {TextWhiteOutline, {"begin path", "text", "end path", "stroke path", "text"}, MixCopyPen, 5},
    };
    for (const Row& row : rows) {
        const TStyleRec style = TextStyle(row.option);
        const gobRecPtr object = TextObject("0 0", "A", 100, 0);
        testsupport::RecordingCanvas canvas;
        DrawTextObject(&canvas, *object, &style, 0, 0, 1, 0, nullptr);
        EXPECT_EQ(KindsOf(canvas), row.kinds) << int(row.option);
        // The call that shows the pen and mix mode is the last one, except for the white outline:
        // there the text is drawn after the halo, so the halo's stroke is the fourth of five
        // calls.
        const auto& last = canvas.calls[row.kinds.size() == 5 ? 3 : row.kinds.size() - 1];
        // The mask mode combines the fill with what is already on the canvas, which is what makes
        // it translucent.
        EXPECT_EQ(last.mix, row.mix) << int(row.option);
        EXPECT_EQ(last.pen.width, row.penWidth) << int(row.option);
        // A mask mode left behind would also change whatever is drawn next on the same canvas.
        EXPECT_EQ(canvas.MixModeNow(), MixCopyPen) << "the canvas state is put back";
    }
    // Option 3 fills with the label colour half way to white.
    const TStyleRec blended = TextStyle(TextOutlineTranslucentFill);
    testsupport::RecordingCanvas canvas;
    DrawTextObject(&canvas, *TextObject("0 0", "A", 100, 0), &blended, 0, 0, 1, 0, nullptr);
    // Half way from 200 to 255 is 227.5, rounded to 228; from 0 to 255 it is 127.5, rounded to
    // 128. The outline keeps the full label colour.
    EXPECT_EQ(canvas.calls.back().brush.colour, RgbColour(228, 128, 128));
    EXPECT_EQ(canvas.calls.back().pen.colour, kRed);

    // Without a style: a light grey translucent fill.
    testsupport::RecordingCanvas plain;
    DrawTextObject(&plain, *TextObject("0 0", "A", 100, 0), nullptr, 0, 0, 1, 0, nullptr);
    ASSERT_EQ(plain.OfKind("fill path").size(), 1u);
    EXPECT_EQ(plain.OfKind("fill path")[0].brush.colour, RgbColour(192, 192, 192));
    EXPECT_EQ(plain.OfKind("fill path")[0].mix, MixMaskPen);
}

TEST(DrawTextObject, WhiteHaloLiesUnderTheTextOnTheImage) {
    testsupport::QtTestApp();
    // A dark blue ground, so that white and red pixels can come from the text alone.
    QImage image = rendertest::FilledImage(200, 120, QColor(0, 0, 160));
    {
        PainterCanvas canvas(&image);
        const TStyleRec style = TextStyle(TextWhiteOutline);
        DrawTextObject(&canvas, *TextObject("20 20", "IHI", 80, 0), &style, 0, 0, 1, 100, nullptr);
    }
    int white = 0, red = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // Exact colours are counted; blended pixels at the edges of the letters count as
            // neither. The halo is 80 / 20 = 4 pixels wide.
            const QColor colour = image.pixelColor(x, y);
            white += colour == QColor(255, 255, 255);
            red += colour == rendertest::ColourOf(kRed);
        }
    EXPECT_GT(white, 300) << "the halo shows round the glyphs";
    EXPECT_GT(red, 1000) << "the glyphs lie on top in the label colour";
}

TEST(DrawTextObject, OutlinesOfCapitalOAreTwoClosedLinesInTheFile) {
    testsupport::QtTestApp();
    testsupport::TempFolder folder;
    const TStyleRec style = TextStyle(TextSolid);
    const std::string path = folder.file("outlines.dra");
    {
        auto output = Tvector::CreateOutput(path);
        ASSERT_TRUE(output);
        DrawTextObject(nullptr, *TextObject("1000 2000", "O", 50, 0), &style, 0, 0, 1, 0, output.get());
        // An empty text adds nothing to the file, so the two lines counted at the end are those of
        // the O, its outer and its inner edge.
        DrawTextObject(nullptr, *TextObject("1000 2000", "", 50, 0), &style, 0, 0, 1, 0, output.get());
        output->Close();
    }
    Tvector reader;
    ASSERT_TRUE(reader.Open(path));
    auto object = NewObjectRecord();
    int lines = 0;
    while (reader.ReadObject(object.get())) {
        ++lines;
        EXPECT_EQ(object->kind, ObjectLine);
        // The curves of the letter are written as short straight pieces, so each line needs well
        // over a handful of vertices.
        ASSERT_GT(object->count, 8);
        // A closed outline repeats its first vertex as its last.
        EXPECT_FALSE(RealsDiffer(object->first->x, object->last->x));
        EXPECT_FALSE(RealsDiffer(object->first->y, object->last->y));
        // On the baseline at the anchor, about 36 units high for a 50-unit font.
        EXPECT_GE(static_cast<double>(object->xmin), 1000);
        EXPECT_LT(static_cast<double>(object->xmax), 1045);
        // A round letter may dip slightly below the baseline at 2000, which is why one unit below
        // it is allowed.
        EXPECT_GE(static_cast<double>(object->ymin), 1999);
        EXPECT_LT(static_cast<double>(object->ymax), 2040);
    }
    EXPECT_EQ(lines, 2);
}

TEST(DrawTextObject, OutlinesOfTextAtNinetyDegreesReadUpwards) {
    testsupport::QtTestApp();
    testsupport::TempFolder folder;
    const TStyleRec style = TextStyle(TextSolid);
    const std::string path = folder.file("turned.dra");
    {
        auto output = Tvector::CreateOutput(path);
        DrawTextObject(nullptr, *TextObject("0 0", "HHHH", 50, 0, 900), &style, 0, 0, 1, 0, output.get());
        output->Close();
    }
    Tvector reader;
    ASSERT_TRUE(reader.Open(path));
    auto object = NewObjectRecord();
    // The limits start far outside the text, so the first object read replaces them all.
    double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
    int lines = 0;
    while (reader.ReadObject(object.get())) {
        ++lines;
        minX = std::min(minX, static_cast<double>(object->xmin));
        maxX = std::max(maxX, static_cast<double>(object->xmax));
        minY = std::min(minY, static_cast<double>(object->ymin));
        maxY = std::max(maxY, static_cast<double>(object->ymax));
    }
    // The outline of an H is a single closed line, so four letters make four lines.
    EXPECT_EQ(lines, 4);
    // Four letters in a row are much longer than they are high, so a text that runs upwards has to
    // be taller than wide.
    EXPECT_GT(maxY - minY, 2 * (maxX - minX));
    EXPECT_GE(minY, -1);
    EXPECT_LE(maxX, 1) << "the glyphs stand left of a baseline that runs up";
}

TEST(DrawTextObject, CurvedTextFollowsItsLineAndNeverRunsPastItsEnd) {
    testsupport::QtTestApp();
    const TStyleRec style = TextStyle(TextSolid);
    // Curved texts are drawn with a flip, on a canvas whose y grows downwards.
    const gobRecPtr single = TextObject("0 100, 100 100, 200 100", "A", 20, 6);
    testsupport::RecordingCanvas none;
    // A single letter has no spacing to spread along the line, and with justification 6 it is not
    // drawn at all.
    DrawTextObject(&none, *single, &style, 0, 0, 1, 300, nullptr);
    EXPECT_TRUE(none.OfKind("text").empty());

    const gobRecPtr fitting = TextObject("0 100, 100 100, 200 100", "ABCD", 20, 6);
    testsupport::RecordingCanvas canvas;
    DrawTextObject(&canvas, *fitting, &style, 0, 0, 1, 300, nullptr);
    const auto texts = canvas.OfKind("text");
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[0].text, "A");
    // With a flip of 300 the line at ground y 100 lies at 200 on the canvas, and the first letter
    // stands at its start.
    EXPECT_EQ(texts[0].points[0], (CanvasPoint{0, 200}));
    for (size_t i = 1; i < texts.size(); ++i) {
        // On a straight line the letters have to move steadily to the right, stay on one row and
        // keep an escapement of 0.
        EXPECT_GT(texts[i].points[0].x, texts[i - 1].points[0].x);
        EXPECT_EQ(texts[i].points[0].y, 200);
        EXPECT_EQ(texts[i].font.escapement, 0);
    }
    EXPECT_LT(texts[3].points[0].x, 200);
    EXPECT_GT(texts[3].points[0].x, 170) << "the text fills its line";

    // Far longer than its line: the characters overlap, and none stands past the end.
    const gobRecPtr crowded = TextObject("0 100, 20 100, 40 100", "WWWWWWWW", 20, 6);
    testsupport::RecordingCanvas squeezed;
    DrawTextObject(&squeezed, *crowded, &style, 0, 0, 1, 300, nullptr);
    ASSERT_FALSE(squeezed.OfKind("text").empty());
    for (const auto& text : squeezed.OfKind("text"))
        EXPECT_LE(text.points[0].x, 40);

    // A line going up the page turns its characters anticlockwise.
    const gobRecPtr rising = TextObject("0 0, 0 100, 0 200", "ABC", 20, 6);
    testsupport::RecordingCanvas up;
    DrawTextObject(&up, *rising, &style, 0, 0, 1, 300, nullptr);
    ASSERT_EQ(up.OfKind("text").size(), 3u);
    // The ground line runs up and the canvas is flipped, so a letter following it is turned by a
    // quarter, 900 tenths of a degree.
    EXPECT_EQ(up.OfKind("text")[1].font.escapement, 900);
}

TEST(SmoothObjectLine, PassesThroughEveryVertexAndKeepsTheTextFields) {
    testsupport::QtTestApp();
    // A right angle with legs of 100, a text height of 7, justification 6 and an angle of 45. The
    // smoothed copy has to carry over these last three, since the text drawn along it needs them.
    const gobRecPtr line = TextObject("0 0, 100 0, 100 100", "", 7, 6, 45);
    const gobRecPtr smoothed = SmoothObjectLine(*line, 5);
    EXPECT_EQ(smoothed->kind, ObjectLine);
    EXPECT_EQ(smoothed->placement, 6);
    EXPECT_EQ(smoothed->angle, 45);
    EXPECT_DOUBLE_EQ(TextObjectHeight(*smoothed), 7);
    // The path is about 200 units long, so steps of 5 give some 40 vertices in place of 3.
    EXPECT_GT(smoothed->count, 30);
    EXPECT_DOUBLE_EQ(smoothed->first->x.ToDouble(), 0);
    EXPECT_DOUBLE_EQ(smoothed->last->y.ToDouble(), 100);
    bool corner = false;
    // The curve passes through the corner instead of cutting it, so one vertex must equal (100, 0)
    // within the tolerance of RealsDiffer.
    for (const gobNodeRec* vertex = smoothed->first.get(); vertex; vertex = vertex->next.get())
        corner |= !RealsDiffer(vertex->x, Real48(100)) && !RealsDiffer(vertex->y, Real48(0));
    EXPECT_TRUE(corner);
    // Steps of about 5 units along the curve.
    for (const gobNodeRec* vertex = smoothed->first.get(); vertex->next; vertex = vertex->next.get())
        EXPECT_LT(std::hypot(vertex->next->x.ToDouble() - vertex->x.ToDouble(),
                             vertex->next->y.ToDouble() - vertex->y.ToDouble()),
                  8);

    const gobRecPtr straight = SmoothObjectLine(*TextObject("0 0, 50 50", "", 1, 6), 1);
    // Two vertices have no corner to round. No points are added, although the line is about 70
    // units long and the step is 1.
    EXPECT_EQ(straight->count, 2);
}
