// SPDX-License-Identifier: GPL-3.0-or-later
#include "layout/nBorder.h"

#include "base/DateTime.h"
#include "base/bPolyIni.h"
#include "geodesy/ngLL.h"
#include "layout/nFrame.h"
#include "tests/base/RecordingCanvas.h"
#include "tests/support/OgrTool.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <GeographicLib/TransverseMercator.hpp>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Keeps the strings alone, so tests built on it check what is written and not where.
std::vector<std::string> Texts(const testsupport::RecordingCanvas& canvas) {
    std::vector<std::string> texts;
    for (const auto& call : canvas.OfKind("text"))
        texts.push_back(call.text);
    return texts;
}

// A border request for a 200 x 150 mm box at 10 pixels per mm.
TframeBorderRequest Request(int type, double scale) {
    // Ground size follows from the scale: a pixel is 0.1 mm of paper, so at 1:50,000 it is 5 m and
    // the box is 10 km wide. Type 10 gets a border of 1.5 mm, other types one of 15 mm, which is
    // taken off at both sides.
    TframeBorderRequest request;
    request.type = type;
    request.borderWidthPx = type == 10 ? 15 : 150;
    request.width = 2000;
    request.height = 1500;
    request.centreX = 500000;
    request.centreY = 5650000;
    request.scale = scale;
    request.interval = 1000;
    request.minorStep = 200;
    request.heavyStep = 10000;
    // Both graticule steps are in seconds of arc: labels every five minutes, ticks every minute.
    request.graticuleInterval = 300;
    request.minorGraticule = 60;
    request.gridTextHeightPx = 30;
    request.gridStyle = 1;
    return request;
}

} // namespace

TEST(FrameTexts, GridLabels) {
    struct Row {
        double value, interval;
        const char* text;
    };
    // With a kilometre grid a line shows the last two figures of its kilometres, so 47000 and
    // 147000 both give "47". With a 100 m grid whole kilometres are written out, the half
    // kilometre shows its metres, and 523200 stays blank; a full 100 km still gives "00".
    const Row rows[] = {
        {47000, 1000, "47"},  {147000, 1000, "47"}, {500000, 1000, "00"}, {523000, 100, "523km"},
        {523500, 100, "500"}, {523500, 500, ""},    {523200, 100, ""},    {600000, 100, "00"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(GridLineNumber(row.value, row.interval), row.text)
            << row.value << " every " << row.interval;
    // A map in degrees numbers its lines by the rounded value, whatever the interval.
    EXPECT_EQ(GridLineNumber(5.0000001, 1, true), "5");
    EXPECT_EQ(GridLineNumber(-3, 0.5, true), "-3");

    // A whole kilometre is cut to two figures with a leading zero; any other value is written as
    // full kilometres with two decimals.
    EXPECT_EQ(TwoFigureNumber(305000), "05");
    EXPECT_EQ(TwoFigureNumber(305500), "305.50");

    const TgridReference hundred = FullReferenceParts(500000, 1000);
    EXPECT_EQ(hundred.hundreds, "5");
    EXPECT_EQ(hundred.kilometres, "00");
    EXPECT_EQ(hundred.metres, " 000m");
    // 2,345,678 m splits into 23 hundreds of kilometres, 45 kilometres and 678 metres. The comma
    // belongs to 2,345 km, which is why it sits inside the first part.
    const TgridReference north = FullReferenceParts(2345678, 1000);
    EXPECT_EQ(north.hundreds, "2,3");
    EXPECT_EQ(north.kilometres, "45");
    EXPECT_EQ(north.metres, " 678m");
    EXPECT_EQ(FullReferenceParts(42000, 1000).hundreds, "") << "left out below 100 km";
    // At a 100 km interval the parts give way to one text in the field large.
    EXPECT_EQ(FullReferenceParts(500000, 100000).large, "500km");

    // The letters are given in the order north, east, south, west; the flag chooses the east-west
    // pair and the sign the letter within it, with none at zero. The literal is split because E is
    // a hexadecimal digit and would otherwise be read as part of the escape \xB0.
    EXPECT_EQ(DegreeNumber(5, true, "NESW"), "5\xC2\xB0"
                                             "E");
    EXPECT_EQ(DegreeNumber(-3, false, "NESW"), "3\xC2\xB0"
                                               "S");
    EXPECT_EQ(DegreeNumber(0, true, "NESW"), "0\xC2\xB0");
}

TEST(FrameTexts, CollarNorthAndDateNotes) {
    // The angle is in seconds of arc, so 18630 is 5 degrees 10 minutes 30 seconds. The flag turns
    // on the degrees and the letter together, and seconds are left out when they are zero.
    EXPECT_EQ(CollarLabel(5 * 3600 + 10 * 60 + 30, true, 'E'), "5\xC2\xB0 10' 30\"E");
    EXPECT_EQ(CollarLabel(5 * 3600 + 10 * 60, true, 'E'), "5\xC2\xB0 10' E");
    EXPECT_EQ(CollarLabel(10 * 60 + 30, false, 'E'), "10' 30\"");
    EXPECT_EQ(CollarLabel(10 * 60, false, 'E'), "10'");

    // The deviation is in degrees and its sign picks the direction, positive for west and negative
    // for east. 65.23 / 3600 comes out as 1 minute 5.23 seconds.
    EXPECT_EQ(NorthNoteText(true, (60 + 5.23) / 3600),
              "The grid at the western edge of the map is 0\xC2\xB0 01' 05.23\" due west of true north");
    EXPECT_EQ(NorthNoteText(false, -(2 + 13 / 60.0) - 1.5 / 3600),
              "The grid at the eastern edge of the map is 2\xC2\xB0 13' 01.50\" due east of true north");
    EXPECT_EQ(DateNoteText(EncodeDate(2026, 3, 7)), "7 March 2026");
    // The fraction is dropped, not written.
    EXPECT_EQ(CommaGrouped(5650123.4), "5,650,123");
}

TEST(FrameTexts, GridPassesWalkEvenMultiplesAndSkipDenseGrids) {
    // Blocks are one interval long and start at even multiples of it, leaving the odd ones as
    // gaps. The left edge at 2500 falls inside the block from 2000 to 3000, so its remainder comes
    // first as a partial block; 3000 is odd, so the next one starts at 4000.
    const std::vector<TgridBlock> blocks = GridPassBlocks(2500, 9000, 1000, 4000);
    std::vector<double> starts;
    for (const TgridBlock& block : blocks)
        starts.push_back(block.start);
    EXPECT_EQ(starts, (std::vector<double>{2500, 4000, 6000, 8000}));
    EXPECT_TRUE(blocks[0].partial);
    EXPECT_DOUBLE_EQ(blocks[0].end, 3000);
    // Heavy means that the start is a multiple of the last argument: 4000 is one, 6000 is not.
    EXPECT_TRUE(blocks[1].heavy);
    EXPECT_FALSE(blocks[2].heavy);
    EXPECT_DOUBLE_EQ(blocks[3].end, 9000) << "cut at the right edge";
    // The limit itself is still drawn: 200 steps give 100 blocks, as every second step starts one,
    // while 201 steps give an empty list.
    EXPECT_EQ(GridPassBlocks(0, 201000, 1000, 0).size(), 0u) << "more than 200 steps across";
    EXPECT_EQ(GridPassBlocks(0, 200000, 1000, 0).size(), 100u);
}

TEST(BorderScaleBars, DivisionCounts) {
    struct Row {
        const char* label;
        double ground;
        bool metric, imperial, nautical;
        std::vector<std::string> names;
        std::vector<int> divisions;
    };
    // The ground length picks the unit: 1400 m gives feet and metres, 3000 m tenths of miles and
    // kilometres, 30000 m whole ones. With nautical miles on, the mile bar is named as statute
    // miles to tell the two apart. A length beyond the supported range, like no switch at all,
    // yields an empty list.
    const Row rows[] = {
        {"small bars", 1400, true, true, false, {"FEET", "METRES"}, {8, 13}},
        {"small metres", 1500, true, false, false, {"METRES"}, {15}},
        {"tenths", 3000, true, true, false, {"MILES", "KILOMETRES"}, {16, 26}},
        {"miles", 30000, true, true, false, {"MILES", "KILOMETRES"}, {16, 26}},
        {"nautical", 30000, false, true, true, {"STATUTE MILES", "NAUTICAL MILES"}, {16, 14}},
        {"nautical alone", 30000, false, false, true, {"NAUTICAL MILES"}, {14}},
        {"too long", 5000000, true, true, true, {}, {}},
        {"none on", 30000, false, false, false, {}, {}},
    };
    for (const Row& row : rows) {
        const std::vector<TborderBar> bars =
            BorderScaleBarLayout(row.ground, row.metric, row.imperial, row.nautical);
        std::vector<std::string> names;
        std::vector<int> divisions;
        for (const TborderBar& bar : bars) {
            names.push_back(bar.name);
            divisions.push_back(bar.divisions);
        }
        EXPECT_EQ(names, row.names) << row.label;
        EXPECT_EQ(divisions, row.divisions) << row.label;
    }
    const std::vector<TborderBar> small = BorderScaleBarLayout(1400, true, true, false);
    // Eight divisions numbered up to 4000 are 500 feet each, that is 500 / 3 yards or about 152.4
    // m on the ground.
    EXPECT_NEAR(small[0].division, 5 * 100 / 3.0 * 0.914401828, 1e-9);
    EXPECT_EQ(small[0].numbers.back(), "4000");
    EXPECT_EQ(small[1].numbers.back(), "1300");
}

TEST(BorderScaleBars, TheMetreBarOfAMapInDegreesIsNamedDegrees) {
    // Only the name depends on the last flag; the metre bar of 1400 m keeps its 13 divisions.
    const std::vector<TborderBar> bars = SmallScaleBarLayout(1400, true, true, true);
    ASSERT_EQ(bars.size(), 2u);
    EXPECT_EQ(bars[0].name, "FEET");
    EXPECT_EQ(bars[1].name, "DEGREES");
    EXPECT_EQ(bars[1].divisions, 13);

    testsupport::QtTestApp();
    // DrawBorderScaleBars takes the frame's size, scale and mode from the global FrameDrawing, so
    // the test fills it by hand in place of a DrawFrameBorder call. The values must agree: at 10
    // pixels per mm and 1:10 a pixel is 0.001 units.
    FrameDrawing = TframeDrawing{};
    FrameDrawing.outer = {0, 0, 2000, 1500};
    FrameDrawing.scale = 10;
    FrameDrawing.mpp = 0.001;
    FrameDrawing.degreesMode = true;
    testsupport::RecordingCanvas canvas;
    DrawBorderScaleBars(canvas, 20, "Arial", 1000, true, false, false, false);
    const std::vector<std::string> texts = Texts(canvas);
    const auto mentions = [&](const char* word) {
        return std::any_of(texts.begin(), texts.end(),
                           [&](const std::string& t) { return t.find(word) != std::string::npos; });
    };
    EXPECT_TRUE(mentions("DEGREES"));
    EXPECT_FALSE(mentions("METRES"));
    // FrameDrawing outlives the test, so degrees mode is cleared for those that run later.
    FrameDrawing = TframeDrawing{};
}

// Above ten divisions only the even ones are numbered; each bar is numbered by its own switch,
// the kilometre bar on or off.
TEST(BorderScaleBars, NumbersOfEachBar) {
    // A bar has one number more than it has divisions, since both ends count: index 16 of 16
    // divisions is the far end, 1.6 miles. Odd places hold empty strings, so an index is always a
    // division mark.
    const std::vector<TborderBar> tenths = BorderScaleBarLayout(3000, true, true, false);
    ASSERT_EQ(tenths.size(), 2u);
    EXPECT_EQ(tenths[0].numbers[0], "0");
    EXPECT_EQ(tenths[0].numbers[1], "");
    EXPECT_EQ(tenths[0].numbers[2], "0.2");
    EXPECT_EQ(tenths[0].numbers[16], "1.6");
    EXPECT_EQ(tenths[1].numbers[26], "2.6");
    for (const bool metric : {true, false}) {
        const std::vector<TborderBar> bars = BorderScaleBarLayout(30000, metric, true, true);
        EXPECT_EQ(bars[0].numbers[2], "2") << "statute miles, kilometres " << metric;
        EXPECT_EQ(bars[1].numbers[2], "2") << "nautical miles, kilometres " << metric;
    }
    // At 300 km a division is worth 10 km, so the second mark reads 20.
    EXPECT_EQ(BorderScaleBarLayout(300000, true, false, false)[0].numbers[2], "20");
}

TEST(BorderScaleBars, SingleBarWritesTheScaleUnderIt) {
    testsupport::QtTestApp();
    FrameDrawing = TframeDrawing{};
    FrameDrawing.outer = {0, 0, 2000, 1500};
    FrameDrawing.scale = 50000;
    // 5 m a pixel is 0.1 mm of paper at 1:50,000.
    FrameDrawing.mpp = 5;
    testsupport::RecordingCanvas alone;
    DrawBorderScaleBars(alone, 20, "Arial", 1000, true, false, false, true);
    std::vector<std::string> texts = Texts(alone);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "1: 50,000"), texts.end());
    testsupport::RecordingCanvas both;
    DrawBorderScaleBars(both, 20, "Arial", 1000, true, true, false, true);
    texts = Texts(both);
    // Looks for the prefix alone, so a scale text with any number would be caught once there are
    // two bars.
    EXPECT_EQ(std::count_if(texts.begin(), texts.end(),
                            [](const std::string& t) { return t.rfind("1: ", 0) == 0; }),
              0);
}

class FrameBorder : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::QtTestApp();
        // Projection code 31 is UTM zone 31, whose central meridian is 3 degrees east; the
        // requests centred on easting 500,000 therefore lie on that meridian. The file must exist
        // before a test builds its Tframerec from it.
        page = folder.write("page.geo", "[projection]\nprojection code=31\n[Map-box 1]\ntype=map\n");
    }
    testsupport::TempFolder folder;
    std::string page;
};

// Type 10 frames write no grid numbers at 1:5,000 and above; below, the metres within the
// kilometre.
TEST_F(FrameBorder, NeatLineNumbersOnlyAtLargeScales) {
    // DrawFrameBorder is not handed this object, yet its result depends on the page the frame was
    // built from. Build it before drawing and keep it alive, even though nothing here reads it.
    Tframerec frame(page, "Map-box 1");
    testsupport::RecordingCanvas ordinary;
    DrawFrameBorder(ordinary, Request(10, 10000));
    EXPECT_TRUE(Texts(ordinary).empty());
    testsupport::RecordingCanvas large;
    TframeBorderRequest request = Request(10, 2500);
    // At 1:2,500 a pixel is 0.25 m and the box only 500 m wide, so a kilometre grid would leave a
    // single easting line. Every 100 m there is one at 500,200, which gives the "200" looked for
    // below.
    request.interval = 100;
    request.minorStep = 20;
    DrawFrameBorder(large, request);
    const std::vector<std::string> texts = Texts(large);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "200"), texts.end());
}

// A type 15 frame at 1:50,000 with a kilometre grid: two-figure numbers, the collar graticule
// labels, the location note; and a map area that the collar eats up draws nothing more.
TEST_F(FrameBorder, CollarFrameAtFiftyThousand) {
    Tframerec frame(page, "Map-box 1");
    testsupport::RecordingCanvas canvas;
    TframeBorderRequest request = Request(15, 50000);
    request.locationNote = true;
    DrawFrameBorder(canvas, request);
    const std::vector<std::string> texts = Texts(canvas);
    const auto has = [&](const std::string& text) {
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    };
    // Inside the collar 1700 pixels remain, 8.5 km from 495,750 to 504,250, so 498 and 502 km are
    // on the map. The northings run only from 5,647 to 5,653 km, so neither number can come from
    // them.
    EXPECT_TRUE(has("98") && has("02")) << "eastings round 500 km";
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const std::string& t) {
        return t.rfind("Centred on 500,000m, 5,650,000m  UTM Zone 31", 0) == 0;
    }));
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const std::string& t) {
        // The search comes first for a reason: back() must not be called on an empty string, and a
        // text that contains the degree sign is not empty.
        return t.find("\xC2\xB0 ") != std::string::npos && t.back() == 'E';
    })) << "collar longitude labels";
    EXPECT_GT(FrameDrawing.majorDegrees, 0);

    testsupport::RecordingCanvas tiny;
    TframeBorderRequest cramped = Request(15, 50000);
    // Two collar widths of 150 pixels need 300, more than the whole box has, so no map area is
    // left.
    cramped.width = 250;
    DrawFrameBorder(tiny, cramped);
    EXPECT_TRUE(Texts(tiny).empty());
}

// A type 15 frame round 5 degrees east, 50 north in the map frame's degrees mode: its lines are
// numbered by their whole degrees, and it writes no collar graticule, no full references at the
// ends and no graticule lines; the same frame out of degrees mode writes its collar labels.
TEST_F(FrameBorder, DegreesModeNumbersWholeDegreesAndLeavesTheGraticuleOut) {
    Tframerec frame(page, "Map-box 1");
    TframeBorderRequest request = Request(15, 10);
    request.centreX = 5;
    request.centreY = 50;
    // Centre, interval and steps are now in degrees. At 0.001 a pixel the 1700 pixels inside the
    // collar reach from 4.15 to 5.85, so 5 is the only whole meridian, and 50 likewise the only
    // whole parallel.
    request.interval = 1;
    request.minorStep = 0.2;
    request.heavyStep = 0;
    request.degreesMode = true;
    testsupport::RecordingCanvas canvas;
    DrawFrameBorder(canvas, request);
    const std::vector<std::string> texts = Texts(canvas);
    const auto has = [&](const std::string& text) {
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    };
    EXPECT_TRUE(has("5")) << "the meridian of 5 degrees";
    EXPECT_TRUE(has("50")) << "the parallel of 50 degrees";
    for (const std::string& text : texts) {
        EXPECT_EQ(text.find("\xC2\xB0 "), std::string::npos) << "a collar label: " << text;
        EXPECT_EQ(text.find("m"), std::string::npos) << "a full reference part: " << text;
    }
    // Set by hand to steps that could be drawn, so that the silence of DrawGraticuleLines is due
    // to degrees mode and not to a step of zero.
    FrameDrawing.majorDegrees = 1;
    FrameDrawing.minorDegrees = 0.5;
    const size_t before = canvas.calls.size();
    DrawGraticuleLines(canvas, 1, 1);
    EXPECT_EQ(canvas.calls.size(), before) << "no graticule lines";

    testsupport::RecordingCanvas ordinary;
    // Drawn straight after the degrees frame and with the same Tframerec, so it also shows that
    // DrawFrameBorder does not carry the mode over from the drawing before.
    TframeBorderRequest plain = Request(15, 50000);
    DrawFrameBorder(ordinary, plain);
    const std::vector<std::string> plainTexts = Texts(ordinary);
    EXPECT_TRUE(std::any_of(plainTexts.begin(), plainTexts.end(),
                            [](const std::string& t) { return t.find("\xC2\xB0 ") != std::string::npos; }));
}

// A converter that cannot convert (an undefined grid) leaves the deviation of grid north
// unknown, so the notes are not drawn, however the drawing before it ended.
TEST_F(FrameBorder, NorthNotesNeedTheirOwnFramesDeviation) {
    {
        // The first drawing leaves a known deviation in the shared FrameDrawing; the second has to
        // replace it. The inner scope ends this frame before the next one is built.
        Tframerec frame(page, "Map-box 1");
        testsupport::RecordingCanvas first;
        DrawFrameBorder(first, Request(15, 50000));
        ASSERT_TRUE(FrameDrawing.deviationKnown);
        DrawNorthNotes(first, 18, "Arial");
        const std::vector<std::string> texts = Texts(first);
        // One note for the western edge and one for the eastern.
        EXPECT_EQ(std::count_if(texts.begin(), texts.end(),
                                [](const std::string& t) { return t.rfind("The grid at the ", 0) == 0; }),
                  2);
    }
    const std::string undefined = folder.write("undefined.geo", "[projection]\nprojection code=1000\n");
    Tframerec frame(undefined, "Map-box 1");
    testsupport::RecordingCanvas second;
    DrawFrameBorder(second, Request(15, 50000));
    EXPECT_FALSE(FrameDrawing.deviationKnown);
    // The border itself has already recorded calls, so the notes are judged by whether the count
    // grows.
    const size_t before = second.calls.size();
    DrawNorthNotes(second, 18, "Arial");
    EXPECT_EQ(second.calls.size(), before);
}

// The collar ticks of the top edge stand where their meridians cross the white band's top edge:
// each tick's ground point lies on a whole minute of longitude by GeographicLib's UTM.
TEST_F(FrameBorder, CollarTicksStandOnTheirMeridians) {
    Tframerec frame(page, "Map-box 1");
    testsupport::RecordingCanvas canvas;
    DrawFrameBorder(canvas, Request(15, 50000));
    const GeographicLib::TransverseMercator& utm = GeographicLib::TransverseMercator::UTM();
    // 1:50,000 at 10 pixels per mm: 5 m a pixel; the band's top edge lies 150 pixels below the
    // outer top, 600 pixels above the centre.
    const double northing = 5650000 + 600 * 5;
    int ticks = 0, majors = 0;
    for (const auto& line : canvas.OfKind("polyline")) {
        // Ticks are told from other lines by shape: two points, vertical, starting at y 0, and 10
        // pixels long, or 14 for a major one. A change of these lengths in the drawing must be
        // followed here and in the second loop below.
        if (line.points.size() != 2 || line.points[0].y != 0 || line.points[0].x != line.points[1].x)
            continue;
        const int length = line.points[1].y;
        if (length != 10 && length != 14)
            continue;
        ++ticks;
        // Measured from the central meridian, because GeographicLib's UTM projection has no false
        // easting: x 1000 is the centre and gives 0, x 1100 gives 500 m. The 3 passed to Reverse
        // is that meridian.
        const double easting = (line.points[0].x - 1000) * 5.0;
        double latitude = 0, longitude = 0;
        utm.Reverse(3, easting, northing, latitude, longitude);
        const double seconds = longitude * 3600;
        // A second of longitude is about 19.5 m at this latitude, so 0.6 allows some 12 m, a
        // little over two pixels, for ticks placed on whole pixels.
        EXPECT_NEAR(seconds, std::round(seconds / 60) * 60, 0.6) << "tick at x " << line.points[0].x;
        if (length == 14) {
            ++majors;
            EXPECT_NEAR(seconds, std::round(seconds / 300) * 300, 0.6)
                << "major tick at x " << line.points[0].x;
        }
    }
    // The edge spans about 6.8 minutes of longitude: six or seven minute ticks, one or two of
    // them on the five minutes.
    EXPECT_GE(ticks, 6);
    EXPECT_GE(majors, 1);

    // The same ground points through cs2cs, inverse: each on a whole minute of longitude.
    if (testsupport::OgrToolPath("cs2cs").empty())
        GTEST_SKIP() << "cs2cs is not installed";
    // Unlike above, the eastings carry the false 500,000 that PROJ's utm expects. The stream's six
    // significant digits lose nothing: eastings are six-figure multiples of 5, and the northing is
    // written as 5.653e+06, which is exact.
    std::ostringstream points;
    for (const auto& line : canvas.OfKind("polyline"))
        if (line.points.size() == 2 && line.points[0].y == 0 && line.points[0].x == line.points[1].x &&
            (line.points[1].y == 10 || line.points[1].y == 14))
            points << 500000 + (line.points[0].x - 1000) * 5.0 << ' ' << northing << '\n';
    const std::string input = folder.write("ticks.txt", points.str());
    std::string output;
    // The format makes cs2cs print decimal degrees; its usual degrees, minutes and seconds could
    // not be read as numbers by the loop below.
    ASSERT_TRUE(testsupport::RunOgrTool(
        "cs2cs", {"-f", "%.9f", "+proj=utm", "+zone=31", "+datum=WGS84", "+to", "+proj=longlat", "+datum=WGS84", input},
        output));
    std::istringstream rows(output);
    double longitude = 0, latitude = 0, height = 0;
    int converted = 0;
    while (rows >> longitude >> latitude >> height) {
        ++converted;
        const double seconds = longitude * 3600;
        EXPECT_NEAR(seconds, std::round(seconds / 60) * 60, 0.6) << "cs2cs longitude " << longitude;
    }
    // The loop stops at the first row it cannot read, so the count proves that every tick was
    // converted and checked.
    EXPECT_EQ(converted, ticks);
}
