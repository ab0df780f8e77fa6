// SPDX-License-Identifier: GPL-3.0-or-later
#include "live/TliveBox.h"

#include "app/nMapPanel.h"
#include "live/Tlive.h"
#include "live/TliveLay.h"
#include "platform/Canvas.h"
#include "tests/live/LiveFixture.h"

#include <QAction>
#include <QImage>
#include <QMenu>

#include <cmath>
#include <memory>
#include <numbers>

namespace {

// An edit box on a 200 x 100 panel whose view has its top left at (0, 100), one metre per pixel.
class EditBox : public livetest::LiveTest {
protected:
    // The base fixture goes first, since the layer number and the box build on what it prepares.
    // The panel has no parent widget, so the unique_ptr is its sole owner. It gets its size of 200
    // x 100 before the box is attached to it.
    void SetUp() override {
        LiveTest::SetUp();
        panel = std::make_unique<TMapPanel>(nullptr);
        panel->resize(200, 100);
        live.SetNumber(5);
        box.live = &live;
        box.Init(panel.get());
        box.onInformation = [this] { ++informationClicks; };
    }
    // The panel goes before the base fixture is torn down. The box is a plain member and outlives
    // it, so nothing may call the box after this point.
    void TearDown() override {
        panel.reset();
        LiveTest::TearDown();
    }
    // Draws the box of a line or polygon round (20, 20)-(60, 60) with its label at (40, 50):
    // pixels: corners (20, 80) and (60, 40), moved out to (12, 88) and (68, 32); label (40, 50).
    void DrawLineBox(int kind) {
        // The image has the same size as the panel, so drawn pixels and the pixels passed to
        // HitTest are the same coordinates. With the view top at 100 and one metre per pixel,
        // pixel y is 100 minus ground y: 20 becomes 80 and 60 becomes 40.
        QImage image(200, 100, QImage::Format_RGB32);
        platform::PainterCanvas canvas(&image);
        box.Draw(canvas, 200, 100, kind, 0, 100, 1, 20, 20, 60, 60, 0, 40, 50);
    }

    std::unique_ptr<TMapPanel> panel;
    TliveLay live;
    TliveBox box;
    int informationClicks = 0;
};

TEST_F(EditBox, HitTestFindsTheHandleInHalfOpenSquares) {
    DrawLineBox(ObjectLine);
    // A handle square runs from 4 pixels before its centre to 3 after it. The bottom left handle
    // at (12, 88) therefore takes x 8 to 15 and y 84 to 91, while 16 and 92 miss. Round the label,
    // (40, 54) is the justification handle, but (46, 54) already falls to the label point.
    const struct {
        int x, y, mode;
    } cases[] = {
        {12, 88, BoxStretchBottomLeft},
        {8, 84, BoxStretchBottomLeft},
        {15, 91, BoxStretchBottomLeft},
        {16, 88, BoxNone},
        {12, 92, BoxNone},
        {68, 32, BoxStretchTopRight},
        {12, 32, BoxRevolveObject},
        {68, 88, BoxDragObject},
        {40, 50, BoxLabelPoint},
        {52, 50, BoxRevolveLabel},
        {40, 54, BoxLabelJustification},
        {46, 54, BoxLabelPoint},
        {40, 42, BoxLabelSize},
        {100, 10, BoxNone},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        // HitTest has to run first: the mode and the visible hint are the state it leaves behind.
        // A miss must clear both, so a hit from the row before cannot linger.
        EXPECT_EQ(box.HitTest(c.x, c.y), c.mode != BoxNone);
        EXPECT_EQ(box.Mode(), c.mode);
        EXPECT_EQ(box.Hint()->isVisibleTo(panel.get()), c.mode != BoxNone);
    }
    // The last row of the table was a miss, so a handle is hit again before the hint is read. The
    // hint sits 10 pixels below the pointer: 32 + 10 = 42.
    box.HitTest(68, 32);
    EXPECT_EQ(box.Hint()->text().toStdString(), "Stretch ");
    EXPECT_EQ(box.Hint()->pos(), QPoint(68, 42));
    EXPECT_TRUE(box.Button()->isVisibleTo(panel.get()));
    // The button is level with the bottom right handle at (68, 88). Its left edge is 12 pixels to
    // the right, 68 + 12 = 80, and its top is half its height above, 88 - 9 = 79.
    EXPECT_EQ(box.Button()->geometry(), QRect(80, 79, 18, 18));
    box.Button()->click();
    EXPECT_EQ(informationClicks, 1);
    box.Hide();
    EXPECT_FALSE(box.Hint()->isVisibleTo(panel.get()));
    EXPECT_FALSE(box.Button()->isVisibleTo(panel.get()));

    // Without a handler the button is not offered.
    box.onInformation = nullptr;
    // Hide has already hidden the button, so the check means something only after another draw,
    // which would bring the button back if a handler were set.
    DrawLineBox(ObjectLine);
    EXPECT_FALSE(box.Button()->isVisibleTo(panel.get()));
}

TEST_F(EditBox, WithoutLabelLocatorsOnlyTheCornerHandlesRespond) {
    // The points (40, 50) and (52, 50) hit label handles in the test above. With the flag off they
    // miss, while the corner handle at (68, 88) still answers.
    box.labelLocators = false;
    DrawLineBox(ObjectPolygon);
    EXPECT_FALSE(box.HitTest(40, 50));
    EXPECT_FALSE(box.HitTest(52, 50));
    EXPECT_TRUE(box.HitTest(68, 88));
    EXPECT_EQ(box.Mode(), BoxDragObject);
}

TEST_F(EditBox, ASymbolHasARotationHandleAndATextNeither) {
    QImage image(200, 100, QImage::Format_RGB32);
    platform::PainterCanvas canvas(&image);
    // The symbol at pixel (40, 50) turned by 90 degrees: its handle 15 pixels below.
    box.Draw(canvas, 200, 100, ObjectPoint, 0, 100, 1, 40, 50, 40, 50, 90, 150, 80);
    EXPECT_TRUE(box.HitTest(40, 65));
    EXPECT_EQ(box.Mode(), BoxRotateSymbol);
    EXPECT_FALSE(box.HitTest(12, 88));
    // The button's centre is (6, 84), 34 pixels left of the symbol and 34 below it. Its left edge
    // may lie outside the panel, here at -3.
    EXPECT_EQ(box.Button()->geometry(), QRect(-3, 75, 18, 18));

    // This is the geometry of DrawLineBox with the text kind. The second draw must replace the
    // handles the symbol left, and a text gets neither label nor corner handles.
    box.Draw(canvas, 200, 100, ObjectText, 0, 100, 1, 20, 20, 60, 60, 0, 40, 50);
    EXPECT_FALSE(box.HitTest(40, 50));
    EXPECT_FALSE(box.HitTest(12, 88));
}

TEST_F(EditBox, LabelHandlesWriteTheAngleJustificationAndSize) {
    DrawLineBox(ObjectLine);
    // Angles are in tenths of a degree and grow clockwise on the screen. From the label at (40,
    // 50), a pointer straight below gives 900 and one straight to the left gives 1800.
    EXPECT_EQ(box.LabelAngleAt(40, 60), 900);
    EXPECT_EQ(box.LabelAngleAt(30, 50), 1800);
    live.current->kind = ObjectLine;
    // Up to 2 pixels either side of the label's x of 40 means centred (1). Further right gives 0
    // and further left gives 2. The value is both returned and written to the current object.
    const struct { int x, justification; } cases[] = {{43, 0}, {42, 1}, {38, 1}, {37, 2}};
    for (const auto& c : cases) {
        EXPECT_EQ(box.SetJustificationAt(c.x), c.justification);
        EXPECT_EQ(live.current->placement, c.justification);
    }

    // Sizes are stored in hundredths, so 140 ticks "x 1.4", and the first menu entry stores 250
    // for "x 2.5".
    live.current->size = 140;
    live.current->placement = 1;
    std::unique_ptr<QMenu> menu(box.BuildLabelMenu());
    QStringList captions;
    for (QAction* item : menu->actions())
        if (!item->isSeparator())
            captions << item->text() + (item->isChecked() ? "*" : "");
    EXPECT_EQ(captions.join("|").toStdString(),
              "x 2.5|x 1.8|x 1.4*|x 1.0|x 0.7|x 0.5|Left justify|Centre justify*|Right justify|Arrow label");
    menu->actions()[0]->trigger();
    EXPECT_EQ(live.current->size, 250);
    // This index counts separators, which the caption list leaves out. Right justify is the ninth
    // caption, so it is action 9 with one separator ahead of it. Moving a separator breaks this
    // line, not the caption check.
    menu->actions()[9]->trigger();
    EXPECT_EQ(live.current->placement, 2);

    box.kind = ObjectPoint;
    std::unique_ptr<QMenu> symbolMenu(box.BuildLabelMenu());
    EXPECT_EQ(symbolMenu->actions().back()->text().toStdString(), "Arrow label (metres)");
}

// The transform of the edit box on the points of the editing state.
class BoxTransform : public EditBox {
protected:
    void SetUp() override {
        EditBox::SetUp();
        state.editBox = &box;
        state.live = &live;
        // With this view the ground point (0, 0) lies at pixel (10, 20), and the square's opposite
        // corner (10, 10) at pixel (20, 10).
        state.viewLeft = -10;
        state.viewTop = 20;
        state.metresPerPixel = 1;
        state.points = {{0, 0, 0x10}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0x10}};
    }
    Tlive state;
};

TEST_F(BoxTransform, StretchRevolveAndDragMoveEveryPoint) {
    const double quarter = std::numbers::pi / 2;
    const struct {
        const char* label;
        int mode;
        double parameter1, parameter2;
        bool lockX;
        double x, y, expectX, expectY;
    } cases[] = {
        {"stretch from the bottom left", BoxStretchTopRight, 2, 0.5, false, 5, 10, 10, 5},
        {"stretch along y only", BoxStretchTopRight, 2, 0.5, true, 5, 10, 5, 5},
        {"stretch from the top right", BoxStretchBottomLeft, 2, 0.5, false, 5, 4, 0, 7},
        {"a quarter turn takes the top left to the top right", BoxRevolveObject, quarter, 0, false, 0, 10, 10,
         10},
        {"drag", BoxDragObject, 3, -2, false, 5, 5, 8, 3},
        {"no handle leaves the point", BoxNone, 3, -2, false, 5, 5, 5, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        box.SetMode(c.mode);
        // BeginTransform takes the box from the points and can write the parameters itself, as it
        // does for a turn, so the values under test are set after it.
        state.BeginTransform();
        EXPECT_EQ(state.boxLeft, 0);
        EXPECT_EQ(state.boxTop, 10);
        state.parameter1 = c.parameter1;
        state.parameter2 = c.parameter2;
        box.lockX = c.lockX;
        double x = c.x, y = c.y;
        state.TransformPoint(x, y);
        EXPECT_NEAR(x, c.expectX, 1e-9);
        EXPECT_NEAR(y, c.expectY, 1e-9);
        // The box is shared by all rows, so the lock is released before the next one begins.
        box.lockX = false;
    }
}

TEST_F(BoxTransform, DraggingAHandleSetsTheParametersAndTheApplyMovesThePoints) {
    // Box (0, 0)-(10, 10): pixels (10, 20)-(20, 10), handles 8 pixels out.
    box.SetMode(BoxStretchTopRight);
    state.BeginTransform();
    // The handle stands at (28, 2), 8 pixels out from the corner (20, 10). Dragging it 10 pixels
    // right makes the box 20 wide instead of 10, a factor of 2. The height is untouched, a factor
    // of 1.
    state.DragEditBox(38, 2);
    EXPECT_DOUBLE_EQ(state.parameter1, 2);
    EXPECT_DOUBLE_EQ(state.parameter2, 1);

    box.SetMode(BoxDragObject);
    state.BeginTransform();
    // The drag handle is at (28, 28). Moving to (33, 31) is 5 pixels right and 3 down, and down on
    // the screen is negative on the ground.
    state.DragEditBox(33, 31);
    EXPECT_DOUBLE_EQ(state.parameter1, 5);
    EXPECT_DOUBLE_EQ(state.parameter2, -3);
    // Applying writes the moved points back, (10, 10) to (15, 7), and then resets the mode and
    // parameters, so a second apply would not move the points again.
    state.ApplyTransform();
    EXPECT_EQ(box.Mode(), BoxNone);
    EXPECT_EQ(state.parameter1, 1);
    EXPECT_EQ(state.points[2].x, 15);
    EXPECT_EQ(state.points[2].y, 7);

    box.SetMode(BoxRevolveObject);
    state.BeginTransform();
    // For a turn, BeginTransform fills parameter2 with the starting angle. The dragged box is
    // still square, so its diagonal lies at 45 degrees.
    EXPECT_NEAR(state.parameter2, -std::numbers::pi / 4, 1e-12);
}

TEST_F(BoxTransform, ABoxWithoutWidthKeepsItsFactorAlongThatAxis) {
    // Both points have x = 5, so the box has no width to divide by. The pointer moves 17 pixels
    // right of the handle at (23, 2), yet the x factor must stay 1, or the points would get
    // unusable coordinates.
    state.points = {{5, 0, 0x10}, {5, 10, 0x10}};
    box.SetMode(BoxStretchTopRight);
    state.BeginTransform();
    state.DragEditBox(40, 2);
    EXPECT_EQ(state.parameter1, 1);
    EXPECT_TRUE(std::isfinite(state.parameter2));
    state.ApplyTransform();
    EXPECT_EQ(state.points[0].x, 5);
    EXPECT_EQ(state.points[1].x, 5);
}

TEST_F(BoxTransform, TheSymbolHandleTurnsTheSymbol) {
    live.current->kind = ObjectPoint;
    state.points = {{0, 0, 0x10}};
    box.SetMode(BoxRotateSymbol);
    // Pixel (10, 30) is the ground point (0, -10): straight below, a quarter turn clockwise.
    state.DragEditBox(10, 30);
    // The handle writes the angle straight to the current object, in tenths of a degree, with no
    // ApplyTransform needed.
    EXPECT_EQ(live.current->angle, 900);
}

} // namespace
