// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/af_Base.h"

#include "base/af_Lingua.h"
#include "base/nCursors.h"
#include "geometry/ag_Chain.h"
#include "platform/Screen.h"
#include "tests/base/RecordingCanvas.h"
#include "tests/support/QtTestApp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using testsupport::RecordingCanvas;

// Checks the shared base object and what is built on it: unit and colour arithmetic, fonts,
// conversion of map chains to pixels, owner-drawn items, mapping modes, the button and the
// dialogue. Drawing goes to a RecordingCanvas, so the tests read back calls and colours instead of
// pixels. SharedBase returns the same object each time, so a test that changes one of its settings
// puts it back for those that follow. Widgets are driven by calling their mouse methods directly,
// once the Qt application exists.
TEST(BaseObject, UsesTheSharedObjectsAndLoadsItsCursors) {
    Tbase& base = SharedBase();
    EXPECT_EQ(&base, &SharedBase());
    EXPECT_EQ(&base.trig, &SharedTrig());
    EXPECT_EQ(&base.chainFactory, &SharedChainFactory());
    EXPECT_EQ(&base.util, &SharedUtil());
    EXPECT_EQ(&base.lingua, &Lingua());
    EXPECT_EQ(base.defaultExtension, "dbf");
    EXPECT_TRUE(base.dropSmallChains);
    EXPECT_EQ(base.sizeDlg.faceName, "Arial");
    const std::array<int32_t, 14> units{2, 3, 4, 2, 4, 2, 102, 2, 200, 2, 200, 6, 2, 3};
    EXPECT_EQ(base.units.values, units);
    EXPECT_EQ(&base.coordBase, &SharedCoordBase());
    EXPECT_EQ(base.coordBase.width, 100);
    EXPECT_EQ(base.coordBase.height, 100);
    EXPECT_DOUBLE_EQ(base.coordBase.pixelsPerMM, platform::ScreenLogicalDpiY() / 25.4);
    EXPECT_EQ(base.coordBase.wholeSetting, 100);
    EXPECT_EQ(base.coordBase.realSetting, 1.0);
    EXPECT_TRUE(base.coordBase.switchSetting);
    const char* const names[] = {"ARROWCROSS", "HAND", "DRAG", "DRAG2", "PANDRAG", "ZOOM", "ZOOMOUT"};
    // Cursor slots count from 1 and the array from 0.
    for (int slot = 1; slot <= 7; ++slot)
        EXPECT_EQ(ScreenCursorName(slot), names[slot - 1]) << slot;
}

TEST(BaseObject, MillimetresAndBlending) {
    Tbase& base = SharedBase();
    const double saved = base.pixelsPerMM;
    // At 96 pixels per inch a millimetre is 3.78 pixels, so 10 mm is 37.8 and rounds to 38. 0.01
    // mm would round to 0 but is raised to 1.
    base.pixelsPerMM = 96 / 25.4;
    EXPECT_EQ(base.MillimetresToPixels(10), 38);
    EXPECT_EQ(base.MillimetresToPixels(0.01), 1); // a positive length is at least a pixel
    EXPECT_EQ(base.MillimetresToPixels(0), 0);
    base.pixelsPerMM = saved;
    const TColorRef red = platform::RgbColour(255, 0, 0);
    const TColorRef white = platform::RgbColour(255, 255, 255);
    // The percentage is the share of the second colour: green and blue go half way from 0 to 255,
    // and 127.5 rounds up to 128. Shares outside 0 to 100 are held to those ends, as the next two
    // checks show.
    EXPECT_EQ(Tbase::BlendColours(red, white, 50), platform::RgbColour(255, 128, 128));
    EXPECT_EQ(Tbase::BlendColours(red, white, 150), white);
    EXPECT_EQ(Tbase::BlendColours(red, white, -10), red);
}

TEST(BaseObject, FontsCutTheScriptAndRotate) {
    // The script name in brackets is cut from the face, and the height of 12 is stored as -12.
    // Angles are in tenths of a degree, so 450 is 45 degrees.
    platform::FontSpec font = Tbase::MakeFont(12, 450, "Arial [Greek]", true, false);
    EXPECT_EQ(font.face, "Arial");
    EXPECT_EQ(font.height, -12);
    EXPECT_EQ(font.escapement, 450);
    EXPECT_EQ(font.orientation, 450);
    EXPECT_EQ(font.weight, 400);
    EXPECT_TRUE(font.italic);
    EXPECT_EQ(font.clipPrecision, platform::kClipLhAngles);
    EXPECT_EQ(font.pitchAndFamily, 4);
    font.weight = 700;
    // Takes degrees, unlike MakeFont: 12.34 becomes 123 tenths. Everything but the angle has to
    // stay as it was.
    Tbase::RotateFont(font, 12.34);
    EXPECT_EQ(font.height, -12);
    EXPECT_EQ(font.escapement, 123);
    EXPECT_EQ(font.weight, 700);
    EXPECT_EQ(font.face, "Arial");
}

TEST(BaseObject, ResetCanvasAndDottedPen) {
    RecordingCanvas canvas;
    Tbase& base = SharedBase();
    base.ResetCanvas(canvas);
    EXPECT_EQ(canvas.Font().face, "Arial");
    EXPECT_EQ(canvas.Font().height, -12); // 9 points at 96 dpi
    EXPECT_EQ(canvas.Pen(), (platform::PenSpec{platform::PenStyle::Solid, 1, 0}));
    EXPECT_EQ(canvas.Brush().colour, platform::RgbColour(255, 255, 255));
    EXPECT_EQ(canvas.Background(), platform::BackgroundMode::Transparent);
    base.SetDottedPen(canvas, platform::RgbColour(10, 20, 30));
    EXPECT_EQ(canvas.Pen().style, platform::PenStyle::Dot);
    EXPECT_EQ(canvas.Brush().colour, platform::RgbColour(10, 20, 30));
}

TEST(WorldToScreen, ConvertsChainsByTheView) {
    Tbase& base = SharedBase();
    // A view of 100 x 50 pixels at 2 units per pixel round (500, 1000): left 400, bottom 950.
    struct Row {
        const char* label;
        Txyvalues points;
        bool flip;
        double rotation;
        Tpoints expected;
        bool inside;
    };
    const double quarter = std::numbers::pi / 2;
    // A pixel is the distance from the left or bottom edge divided by 2: (600, 1050) gives (200 /
    // 2, 100 / 2) = (100, 50). Flipping takes y from the height of 50. In the turned row the point
    // lies 10 pixels from the centre along y and ends up 10 pixels along x. (401, 951) gives 0.5
    // both ways and rounds up to 1, where rounding to even would give 0.
    const std::vector<Row> rows = {
        {"plain", {{400, 950}, {500, 1000}, {600, 1050}}, false, 0, {{0, 0}, {50, 25}, {100, 50}}, true},
        {"flipped", {{400, 950}, {500, 1000}}, true, 0, {{0, 50}, {50, 25}}, true},
        {"repeat stored once",
         {{500, 1000}, {500.4, 1000.4}, {510, 1000}},
         false,
         0,
         {{50, 25}, {55, 25}},
         true},
        {"outside the view", {{500, 1000}, {700, 1000}}, false, 0, {{50, 25}, {150, 25}}, false},
        {"quarter turn clockwise", {{500, 1020}}, false, quarter, {{60, 25}}, true},
        {"rounding halves", {{401, 951}}, false, 0, {{1, 1}}, true},
    };
    for (const Row& row : rows) {
        Tpoints pixels;
        TRect box;
        // After the units per pixel come the centre's y and then its x, 1000 before 500.
        const bool inside =
            base.WorldToScreenChain(row.points, 100, 50, pixels, row.flip, row.rotation, 2, 1000, 500, &box);
        EXPECT_EQ(inside, row.inside) << row.label;
        // Stops the test on a different length, because the loop below indexes both lists.
        ASSERT_EQ(pixels.size(), row.expected.size()) << row.label;
        for (size_t i = 0; i < pixels.size(); ++i) {
            EXPECT_EQ(pixels[i].x, row.expected[i].x) << row.label << " " << i;
            EXPECT_EQ(pixels[i].y, row.expected[i].y) << row.label << " " << i;
        }
    }
    Tpoints pixels;
    TRect box;
    base.WorldToScreenChain({{400, 950}, {500, 1000}}, 100, 50, pixels, false, 0, 2, 1000, 500, &box);
    EXPECT_EQ(box, (TRect{0, 0, 51, 27})); // one pixel right, two down

    base.offsetX = 3;
    base.offsetY = 4;
    base.WorldToScreenChain({{400, 950}}, 100, 50, pixels, true, 0, 2, 1000, 500);
    // The offsets belong to the shared object and would shift the pixels of later tests.
    base.offsetX = base.offsetY = 0;
    EXPECT_EQ(pixels[0].x, 3);
    EXPECT_EQ(pixels[0].y, 46); // offsets first, then the flip
}

TEST(WorldToScreen, ChainsDropThoseOfFewerThanFourPixels) {
    Tbase& base = SharedBase();
    const TpolyXyValues chains = {
        {{400, 950}, {420, 950}, {420, 970}, {400, 950}},
        {{500, 1000}, {500.2, 1000}, {500.4, 1000}, {502, 1000}}, // three distinct pixels
    };
    Tpoints pixels;
    TiList counts;
    TRect box;
    // The first chain becomes (0, 0), (10, 0), (10, 10), (0, 0). Its closing point repeats the
    // first but not the one before it, so it stays and the chain reaches four pixels.
    EXPECT_TRUE(base.WorldToScreenChains(chains, 100, 50, pixels, counts, false, 0, 2, 1000, 500, &box));
    EXPECT_EQ(counts, (TiList{4}));
    EXPECT_EQ(pixels.size(), 4u);
    // Here the box is one pixel wider on every side, unlike that of a single chain. The dropped
    // chain near (50, 25) does not stretch it.
    EXPECT_EQ(box, (TRect{-1, -1, 11, 11}));
    base.dropSmallChains = false;
    base.WorldToScreenChains(chains, 100, 50, pixels, counts, false, 0, 2, 1000, 500);
    base.dropSmallChains = true;
    // With dropping off the second chain stays, with two pixels: x of 500, 500.2 and 500.4 all
    // give 50, and 502 gives 51.
    EXPECT_EQ(counts, (TiList{4, 2}));
}

TEST(OwnerItems, SelectionTicksAndMarkedTexts) {
    Tbase& base = SharedBase();
    RecordingCanvas canvas;
    // The leading "!" is a mark and is not drawn: the recorded text is "Roads".
    TOwnerItem item{TOwnerControlKind::ListBox, "!Roads", true, true};
    base.DrawOwnerItem(canvas, item, TRect{0, 20, 100, 36}, kItemSelected, 0);
    auto texts = canvas.OfKind("text");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "Roads");
    EXPECT_EQ(texts[0].points[0], (platform::CanvasPoint{18, 21}));
    EXPECT_EQ(texts[0].textColour, platform::RgbColour(0, 0, 255));
    EXPECT_EQ(canvas.OfKind("polyline").size(), 2u); // the tick's two strokes

    // Clears the first drawing, so the text found next belongs to the tab item.
    canvas.calls.clear();
    item.multiSelect = false;
    item.kind = TOwnerControlKind::TabControl;
    base.DrawOwnerItem(canvas, item, TRect{0, 0, 100, 16}, 0, 0);
    texts = canvas.OfKind("text");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].points[0], (platform::CanvasPoint{5, 4}));
    EXPECT_EQ(texts[0].textColour, platform::RgbColour(255, 0, 0));
}

TEST(SetUpDC, MapsTheRectangle) {
    struct Row {
        int mode;
        int x, y;
        double deviceX, deviceY;
    };
    const TRect r{10, 20, 110, 70};
    // The rectangle is 100 wide and 50 high. In mode 1 y runs upwards between the same limits, so
    // device y is 90 - y and 30 gives 60. In mode 2 the origin is the bottom left corner: x gains
    // 10 and device y is 70 - y, so (100, 50) gives (110, 20).
    const Row rows[] = {
        {0, 10, 20, 10, 20}, {0, 60, 45, 60, 45},   // y down, the identity over the rectangle
        {1, 10, 20, 10, 70}, {1, 10, 30, 10, 60},   // y up from the bottom
        {2, 0, 0, 10, 70},   {2, 100, 50, 110, 20}, // the rectangle's own origin
    };
    for (const Row& row : rows) {
        RecordingCanvas canvas;
        SetUpDC(canvas, r, row.mode);
        double x = 0;
        double y = 0;
        canvas.LogicalToDevice(row.x, row.y, x, y);
        EXPECT_DOUBLE_EQ(x, row.deviceX) << row.mode;
        EXPECT_DOUBLE_EQ(y, row.deviceY) << row.mode;
    }
    RecordingCanvas canvas;
    SetUpDC(canvas, r, 3);
    EXPECT_EQ(canvas.Mapping(), platform::MapMode::LoMetric);
    // Mode 4 leaves a new canvas in its text mapping.
    RecordingCanvas untouched;
    SetUpDC(untouched, r, 4);
    EXPECT_EQ(untouched.Mapping(), platform::MapMode::Text);
}

namespace {

struct ButtonStep {
    const char* action; // "move", "leave", "down", "up"
    int x;
};

} // namespace

TEST(Qv4Button, StatesFollowTheMouse) {
    // Qt needs its application object before the first widget is made.
    testsupport::QtTestApp();
    struct Row {
        const char* label;
        bool stayDown;
        bool startDown;
        std::vector<ButtonStep> steps;
        int state;
        bool down;
        int clicks;
    };
    // Hovering gives 512 and pressing 513. An ordinary button returns to 0 on release even with
    // the mouse still over it. With stay-down, one click leaves it down and a click on a button
    // that is already down lets it up, and both count as clicks.
    const std::vector<Row> rows = {
        {"hover", false, false, {{"move", 10}}, 512, false, 0},
        {"hover then leave", false, false, {{"move", 10}, {"move", 500}}, 0, false, 0},
        {"press", false, false, {{"move", 10}, {"down", 10}}, 513, true, 0},
        {"click", false, false, {{"move", 10}, {"down", 10}, {"up", 10}}, 0, false, 1},
        {"stay down latches", true, false, {{"down", 10}, {"up", 10}}, 513, true, 1},
        {"stay down releases", true, true, {{"down", 10}, {"up", 10}}, 0, false, 1},
    };
    for (const Row& row : rows) {
        TQv4Button button;
        button.SetStayDown(row.stayDown);
        // Set directly, so that starting in the down state does not count as a click.
        button.down = row.startDown;
        int clicks = 0;
        button.onClick = [&](TQv4Button&) { ++clicks; };
        for (const ButtonStep& step : row.steps) {
            const std::string action = step.action;
            // Leaving is played as a move to x = 500, outside the button.
            if (action == "move")
                button.MouseMoveAt(step.x, 5);
            else if (action == "down")
                button.LeftButtonDown(step.x, 5);
            else
                button.LeftButtonUp(step.x, 5);
        }
        EXPECT_EQ(button.ButtonState(), row.state) << row.label;
        EXPECT_EQ(button.down, row.down) << row.label;
        EXPECT_EQ(clicks, row.clicks) << row.label;
    }
}

TEST(Qv4Button, DisabledIgnoresTheMouseAndColoursFollowColour) {
    testsupport::QtTestApp();
    TQv4Button button(nullptr, "Go");
    EXPECT_EQ(button.Caption(), "Go");
    EXPECT_EQ(button.size(), QSize(120, 24));
    EXPECT_EQ(button.Colour(), Tbase::BlendColours(platform::RgbColour(172, 200, 234),
                                                   platform::RgbColour(255, 255, 255), 30));
    int clicks = 0;
    button.onClick = [&](TQv4Button&) { ++clicks; };
    button.SetEnabled(false);
    EXPECT_EQ(button.cursor().shape(), Qt::ForbiddenCursor);
    // A full press and release, which would count as a click on an enabled button.
    button.LeftButtonDown(5, 5);
    button.LeftButtonUp(5, 5);
    EXPECT_EQ(clicks, 0);

    button.SetColour(static_cast<int>(platform::RgbColour(100, 100, 100)));
    // The other colours follow from the new one: a tenth of the way from 100 to 255 is 115.5,
    // rounded to 116, while 95 and 70 are 95% and 70% of 100.
    EXPECT_EQ(button.mouseOverColour, platform::RgbColour(116, 116, 116));
    EXPECT_EQ(button.pressedColour, platform::RgbColour(95, 95, 95));
    EXPECT_EQ(button.shadowColour, platform::RgbColour(70, 70, 70));
    button.SetColour(-1);
    EXPECT_EQ(button.Colour(), platform::RgbColour(102, 102, 179));
    EXPECT_EQ(button.fontcolour, platform::RgbColour(255, 255, 255));
}

TEST(Qv4Button, PaintsByStateAndShowsTheMenuOverItsDropArea) {
    testsupport::QtTestApp();
    TQv4Button button(nullptr, "Go");
    RecordingCanvas canvas;
    // currentcolour is checked after painting, so each change of state below is followed by
    // another PaintOn.
    button.PaintOn(canvas);
    EXPECT_EQ(button.currentcolour, button.Colour());
    button.MouseMoveAt(10, 5);
    button.PaintOn(canvas);
    EXPECT_EQ(button.currentcolour, button.mouseOverColour);
    // A down colour set by the caller is used for the pressed button.
    button.downcolour = platform::RgbColour(1, 2, 3);
    button.LeftButtonDown(10, 5);
    button.PaintOn(canvas);
    EXPECT_EQ(button.currentcolour, platform::RgbColour(1, 2, 3));

    TQv4Button withMenu(nullptr, "Pick");
    int clicks = 0;
    withMenu.onClick = [&](TQv4Button&) { ++clicks; };
    withMenu.addmenuitem("One", "first", 1);
    // The flag is shared, so it is cleared first to show that this press sets it.
    ButtonMenuShown = false;
    // The button is 120 wide, and x = 110 falls in the drop area at its right end: the menu shows
    // and no click is counted. At x = 20 the same button clicks as usual.
    withMenu.LeftButtonDown(110, 5);
    withMenu.LeftButtonUp(110, 5);
    EXPECT_TRUE(ButtonMenuShown);
    EXPECT_EQ(clicks, 0);
    withMenu.LeftButtonDown(20, 5);
    withMenu.LeftButtonUp(20, 5);
    EXPECT_EQ(clicks, 1);
}

TEST(Qv4Button, MenuItemsShowNumbersAsSwatches) {
    testsupport::QtTestApp();
    TQv4Button button(nullptr, "Colours");
    RecordingCanvas canvas;
    // A caption that is a number is drawn as a colour with red in its lowest byte, so 255 is pure
    // red. No text is written over it.
    button.DrawMenuItem(canvas, "255", TRect{0, 0, 100, 20}, false);
    auto boxes = canvas.OfKind("rectangle");
    ASSERT_EQ(boxes.size(), 2u); // the item's fill, then the framed swatch
    EXPECT_EQ(boxes[0].brush.colour, button.Colour());
    EXPECT_EQ(boxes[1].brush.colour, platform::RgbColour(255, 0, 0));
    EXPECT_EQ(boxes[1].pen.colour, platform::RgbColour(0, 0, 0));
    EXPECT_EQ(boxes[1].points[0], (platform::CanvasPoint{8, 2}));
    EXPECT_EQ(boxes[1].points[1], (platform::CanvasPoint{92, 19}));
    EXPECT_TRUE(canvas.OfKind("text").empty());

    canvas.calls.clear();
    button.DrawMenuItem(canvas, "Red roads", TRect{0, 0, 100, 20}, true);
    auto texts = canvas.OfKind("text");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].points[0], (platform::CanvasPoint{2, 2}));
    EXPECT_EQ(texts[0].textColour,
              Tbase::BlendColours(platform::RgbColour(0, 0, 255), platform::RgbColour(255, 255, 255), 80));

    int drawn = 0;
    // A handler takes over the drawing completely: it runs once and the button itself draws
    // nothing.
    button.OnDrawItem = [&](TDC&, const std::string&, const TRect&, bool) { ++drawn; };
    canvas.calls.clear();
    button.DrawMenuItem(canvas, "255", TRect{0, 0, 100, 20}, false);
    EXPECT_EQ(drawn, 1);
    EXPECT_TRUE(canvas.calls.empty());

    int chosen = 0;
    button.onMenu = [&](TQv4Button&, int tag) { chosen = tag; };
    button.addmenuitem("Blue", "a blue line", 7);
    EXPECT_TRUE(button.HasMenu());
    button.clearMenu();
    EXPECT_FALSE(button.HasMenu());
    // Adding and clearing items does not call onMenu.
    EXPECT_EQ(chosen, 0);
}

TEST(Dialogue, ButtonsSetTheModalResultAndTheHostFillsTheForm) {
    testsupport::QtTestApp();
    // Declared outside the block so that it outlives the dialogue.
    QWidget control;
    {
        TDialogue dialogue;
        EXPECT_EQ(dialogue.windowTitle().toStdString(), "Dialogue");
        control.move(0, 10);
        dialogue.Host(&control);
        // Shown before resizing, because Qt delivers the resize of a visible widget at once and
        // that of a hidden one later.
        dialogue.show();
        dialogue.resize(300, 200);
        // The control keeps its top of 10 and takes the full width. Its height is 200 - 24 - 10 -
        // 4 = 162, which leaves room below for the buttons.
        EXPECT_EQ(control.geometry(), QRect(0, 10, 300, 200 - 24 - 10 - 4));
        // Press and release together make the click that sets the result and closes the form.
        dialogue.CancelBut->LeftButtonDown(5, 5);
        dialogue.CancelBut->LeftButtonUp(5, 5);
        EXPECT_EQ(dialogue.result(), 2);
        EXPECT_FALSE(dialogue.isVisible());
    }
    // A Qt parent deletes its children, and this control lives on the stack, so it has to be
    // detached before the dialogue goes.
    EXPECT_EQ(control.parentWidget(), nullptr); // taken off the form, not freed with it
}
