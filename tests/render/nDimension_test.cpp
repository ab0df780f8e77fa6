// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/nDimension.h"

#include "base/af_OS.h"
#include "base/dates.h"
#include "base/nUnits.h"
#include "tests/base/RecordingCanvas.h"
#include "tests/render/RenderFixtures.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Checks how tokens in square brackets are expanded and how dimension lines, their end marks,
// their texts and arcs are drawn. The token test writes its own tokens to a machine registry file
// in a fake desktop, under the section named here, before it expands anything. The drawing tests
// build a data label object from vertices and a settings text, draw it on a recording canvas and
// read the calls back by kind. They pass 400 as the height to turn y about, so a ground y of 100
// is expected at 300.
std::string TokenSection() {
    const std::string& key = af_OS::OS().RegistryKey();
    return key.empty() ? "Token" : key + "\\Token";
}

} // namespace

TEST(ExpandTokens, TokenTable) {
    testsupport::FakeDesktop desktop;
    desktop.root().write("etc/Kartolo/machine-registry.ini",
                         "[" + TokenSection() +
                             "]\nOWNER=County [C] Council\nLOOP=again [LOOP]\nPING=[PONG]\n"
                             "PONG=[PING]\n");
    // TodayParts fills year, month and day in that order, while DateStamp takes the day first.
    int year = 0, month = 0, day = 0;
    TodayParts(year, month, day);
    struct Row {
        std::string text, expanded;
    };
    // The rows cover a token found whatever its letter case, a value that holds a further token,
    // an unknown token that becomes empty text, and an opening bracket without its partner, which
    // stays as it is.
    const Row rows[] = {
        {"Printed [DATE]", "Printed " + DateStamp(day, month, year)},
        {"[c]", "\xC2\xA9"},
        {"Map [owner]", "Map County \xC2\xA9 Council"},
        {"[nosuch] map", " map"},
        {"a [b", "a [b"},
        {"plain", "plain"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(ExpandTokens(row.text), row.expanded) << row.text;
    // The clock moves on between calls, so the length is compared instead of the text.
    EXPECT_EQ(ExpandTokens("[TIME]").size(), 8u);

    // Values that hold their own token end after a bounded number of replacements.
    const std::string looped = ExpandTokens("[LOOP]");
    // Each replacement puts one more "again " before the token: "[LOOP]", "again [LOOP]", "again
    // again [LOOP]". The text grows by six characters a round.
    EXPECT_EQ(looped.rfind("again ", 0), 0u);
    EXPECT_LE(looped.size(), 64u * 1024u);
    // When the limit is reached the token that is left stays in the text as written.
    EXPECT_NE(looped.find("[LOOP]"), std::string::npos);
    // PING and PONG turn into each other at the same length, so a limit on the size of the text
    // would not end this pair; the number of replacements has to be limited.
    EXPECT_NE(ExpandTokens("x [PING]").find('['), std::string::npos);
}

namespace {

// The object's name carries the settings and params[0] the mode. The first number of the settings
// packs three parts, E * 10000 + M * 100 + line kind: 10500 is E 1, M 5, kind 0. The font name,
// the bold flag and one more flag follow, then the text colour, the text height in mm and the line
// colour.
gobRecPtr Dimension(const std::string& vertices, const std::string& settings, uint8_t mode = 0) {
    gobRecPtr object = rendertest::ObjectOf(ObjectDataLabel, vertices);
    SetObjectString(object->name, settings);
    object->params[0] = mode;
    return object;
}

double DegreesBetween(const platform::CanvasPoint& at, const platform::CanvasPoint& a,
                      const platform::CanvasPoint& b) {
    // Two directions on either side of the half turn differ by too much: 170 and -170 degrees give
    // 340, which is folded back to 20.
    const double first = std::atan2(a.y - at.y, a.x - at.x), second = std::atan2(b.y - at.y, b.x - at.x);
    double between = std::fabs(first - second) * 180 / M_PI;
    return between > 180 ? 360 - between : between;
}

} // namespace

TEST(DrawDimensionObject, TwoVerticesWithFilledHeadsAndTheLength) {
    testsupport::QtTestApp();
    // 4 mm text at 5 pixels per mm: h = 20 pixels; blue lines, red text.
    const gobRecPtr object = Dimension("100 100, 300 100", "30300,Liberation Sans,no,no,255,4,16711680");
    testsupport::RecordingCanvas canvas;
    DrawDimensionObject(canvas, 400, *object, 5, 1, 0, 0);
    const auto heads = canvas.OfKind("polygon");
    ASSERT_EQ(heads.size(), 2u);
    for (const auto& head : heads) {
        ASSERT_EQ(head.points.size(), 3u);
        // Point 0 is the tip of the head. Its corners lie on whole pixels, so the angle is allowed
        // to be 3 degrees off.
        EXPECT_NEAR(DegreesBetween(head.points[0], head.points[1], head.points[2]), 45, 3);
        EXPECT_EQ(head.brush.colour, platform::RgbColour(0, 0, 255));
    }
    EXPECT_EQ(heads[0].points[0], (platform::CanvasPoint{100, 300}));
    EXPECT_EQ(heads[1].points[0], (platform::CanvasPoint{300, 300}));
    const auto lines = canvas.OfKind("polyline");
    ASSERT_EQ(lines.size(), 1u);
    // Each end pulled in by half the head's length.
    EXPECT_EQ(lines[0].points, (std::vector<platform::CanvasPoint>{{110, 300}, {290, 300}}));
    EXPECT_EQ(lines[0].pen.width, 1);
    const auto texts = canvas.OfKind("text");
    ASSERT_EQ(texts.size(), 1u);
    // The vertices lie 200 units apart. The expected text comes from the same formatting function,
    // so the test does not depend on the unit that is set.
    EXPECT_EQ(texts[0].text, GroundLengthTextWithUnit(200));
    EXPECT_EQ(texts[0].points[0], (platform::CanvasPoint{200, 296})) << "4 pixels above the middle";
    EXPECT_EQ(texts[0].font.escapement, 0);
    EXPECT_EQ(texts[0].font.height, -20);
    EXPECT_EQ(texts[0].textColour, platform::RgbColour(255, 0, 0));
}

TEST(DrawDimensionObject, ModesTerminatorsAndLineKinds) {
    testsupport::QtTestApp();
    // Mode 0: every vertex measured to the last; rings at the vertices (E = 1), none at the last.
    testsupport::RecordingCanvas star;
    DrawDimensionObject(star, 400, *Dimension("0 0, 100 0, 100 100", "10001,Liberation Sans,yes,no,0,4,0", 0),
                        5, 1, 0, 0);
    // Three vertices give two lines, first to last and second to last.
    EXPECT_EQ(star.OfKind("polyline").size(), 2u);
    EXPECT_EQ(star.OfKind("ellipse").size(), 2u);
    // h is 20 pixels and 20 / 12 is below 2, so the lower limit of 2 applies.
    EXPECT_EQ(star.OfKind("polyline")[0].pen.width, 2) << "kind 1: max(2, h / 12)";
    EXPECT_EQ(star.OfKind("text")[0].font.weight, 700);

    // Mode 2 swaps the ends: the rings sit at the last vertex.
    testsupport::RecordingCanvas swapped;
    DrawDimensionObject(swapped, 400, *Dimension("0 0, 100 0, 100 100", "10003,Arial,no,no,0,4,0", 2), 5, 1,
                        0, 0);
    // The last vertex (100, 100) is at (100, 300) on the canvas. The ring's first point is the
    // corner of its box, 10 pixels to the left and above.
    for (const auto& ring : swapped.OfKind("ellipse"))
        EXPECT_EQ(ring.points[0], (platform::CanvasPoint{90, 290}));
    EXPECT_EQ(swapped.OfKind("polyline")[0].pen.style, platform::PenStyle::Dash);

    // Other modes draw nothing; two vertices are always mode 0.
    testsupport::RecordingCanvas none;
    DrawDimensionObject(none, 400, *Dimension("0 0, 100 0, 100 100", "10001,Arial,no,no,0,4,0", 3), 5, 1, 0,
                        0);
    // Mode 3 with three vertices is expected to leave no call of any kind; the pair below has the
    // same mode and is still drawn.
    EXPECT_TRUE(none.calls.empty());
    testsupport::RecordingCanvas pair;
    DrawDimensionObject(pair, 400, *Dimension("0 0, 100 0", "10001,Arial,no,no,0,4,0", 3), 5, 1, 0, 0);
    EXPECT_EQ(pair.OfKind("polyline").size(), 1u);
}

// In a chain each vertex is measured to the next, so four vertices give three lines and three
// lengths.
TEST(DrawDimensionObject, ChainWithAngleTerminators) {
    testsupport::QtTestApp();
    // Mode 1, M = 5: every line starts with the angle terminator, the last also ends with E (ring).
    testsupport::RecordingCanvas canvas;
    DrawDimensionObject(canvas, 400, *Dimension("0 0, 100 0, 100 100, 0 100", "10500,Arial,no,no,0,4,0", 1),
                        5, 1, 0, 0);
    std::vector<std::string> angles, lengths;
    // The degree sign, two bytes in UTF-8, tells the texts of the angle terminators from the
    // lengths.
    for (const auto& text : canvas.OfKind("text"))
        (text.text.find("\xC2\xB0") != std::string::npos ? angles : lengths).push_back(text.text);
    // The three lines run right, up and left, and the angles are their directions on the ground,
    // where y grows upwards.
    EXPECT_EQ(angles, (std::vector<std::string>{"0.00\xC2\xB0", "90.00\xC2\xB0", "180.00\xC2\xB0"}));
    EXPECT_EQ(lengths.size(), 3u);
    // Three spots of the angle terminators and the closing ring.
    EXPECT_EQ(canvas.OfKind("ellipse").size(), 4u);
}

TEST(DrawDimensionObject, TextStaysUprightFromRightToLeft) {
    testsupport::QtTestApp();
    // The four lines run left, up to the right, down to the left and straight up. Escapements
    // count tenths of a degree, so -900 to 900 keeps the text from standing on its head.
    for (const char* vertices :
         {"300 100, 100 100", "100 100, 300 300", "300 300, 100 100", "100 100, 100 300"}) {
        testsupport::RecordingCanvas canvas;
        DrawDimensionObject(canvas, 400, *Dimension(vertices, "0,Arial,no,no,0,4,0"), 5, 1, 0, 0);
        ASSERT_EQ(canvas.OfKind("text").size(), 1u) << vertices;
        const int escapement = canvas.OfKind("text")[0].font.escapement;
        EXPECT_GE(escapement, -900) << vertices;
        EXPECT_LE(escapement, 900) << vertices;
    }
    testsupport::RecordingCanvas rising;
    DrawDimensionObject(rising, 400, *Dimension("100 100, 300 300", "0,Arial,no,no,0,4,0"), 5, 1, 0, 0);
    EXPECT_EQ(rising.OfKind("text")[0].font.escapement, 450);
}

TEST(DrawArc, SweepsAnticlockwiseAtMostATurn) {
    testsupport::RecordingCanvas canvas;
    DrawArc(canvas, 0, 0, M_PI / 2, 0, 10);
    const auto arc = canvas.OfKind("polyline");
    ASSERT_EQ(arc.size(), 1u);
    // Angle 0 is the point (10, 0). It comes first in the recorded line, although the call names
    // the quarter-turn angle first.
    EXPECT_EQ(arc[0].points.front(), (platform::CanvasPoint{10, 0}));
    EXPECT_EQ(arc[0].points.back(), (platform::CanvasPoint{0, 10}));
    // Through the far side: from 90 degrees round to 0 is three quarters of a turn.
    bool passesLeft = false;
    // The short quarter between the two ends has no point with a negative x, so x = -10 proves
    // that the long way was taken.
    for (const auto& point : arc[0].points)
        passesLeft |= point.x == -10;
    EXPECT_TRUE(passesLeft);
}
