// SPDX-License-Identifier: GPL-3.0-or-later
#include "styles/nButtonFace.h"

#include "platform/Screen.h"

namespace {

using platform::RgbColour;

// Paints button faces straight onto a canvas, without a widget. Both shorter functions end in
// DrawButtonFaceEx, which notes the canvas's drawing state, fills the face, draws edges, caption
// and arrow, and puts the state back. That restoring stands at the very end, so a return added in
// between would leave the caller's canvas changed.
constexpr platform::ColourRef kBlue = RgbColour(0, 0, 255);
constexpr platform::ColourRef kBlack = RgbColour(0, 0, 0);
constexpr platform::ColourRef kWhite = RgbColour(255, 255, 255);
constexpr platform::ColourRef kShadowGrey = RgbColour(128, 128, 128);
constexpr platform::ColourRef kLightGrey = RgbColour(192, 192, 192);

bool DeepColourScreen() {
    return platform::ScreenBitsPerPixel() > 8;
}

void Pen(platform::DeviceContext& canvas, platform::ColourRef colour) {
    canvas.SelectPen(platform::PenSpec{platform::PenStyle::Solid, 1, colour});
}

// The caption at the point, clipped to the face less 2 pixels at the right.
void Caption(platform::DeviceContext& canvas, int x, int top, int left, int right, int bottom,
             const std::string& caption) {
    if (caption.empty())
        return;
    // The clip is narrowed only between SaveState and RestoreState, where -1 means the state saved
    // last. The edges drawn afterwards need the full face.
    canvas.SaveState();
    canvas.IntersectClipRect(left, top, right - 2, bottom);
    canvas.TextOut(x, top, caption);
    canvas.RestoreState(-1);
}

} // namespace

void DrawButtonFaceEx(platform::DeviceContext& canvas, int left, int top, int arrow, platform::ColourRef face,
                      bool lightEdge, bool pressed, const std::string& caption, int height, int width) {
    const platform::PenSpec pen = canvas.Pen();
    const platform::BrushSpec brush = canvas.Brush();
    const platform::FontSpec font = canvas.Font();
    const platform::ColourRef text = canvas.TextColour();
    const platform::BackgroundMode background = canvas.Background();
    const int right = left + width;
    const int bottom = top + height;
    // A pressed face keeps the brush the caller selected, so the face colour, like the arrow and
    // the light edge, has no effect there.
    if (!pressed)
        canvas.SelectBrush(platform::BrushSpec{platform::BrushStyle::Solid, face});
    // Without a pen a rectangle fills one unit less each way.
    canvas.SelectPen(platform::PenSpec{platform::PenStyle::Null, 0, 0});
    // For left = 0 and width = 20 this passes 21 and fills the pixels 0 to 19.
    canvas.Rectangle(left, top, right + 1, bottom + 1);
    if (pressed) {
        Pen(canvas, kWhite);
        canvas.SetTextColour(kBlue);
        // A copy keeps the typeface and size and drops only weight and decoration; the font noted
        // above stays intact for restoring.
        platform::FontSpec plain = font;
        plain.weight = 400;
        plain.italic = false;
        plain.underline = false;
        plain.strikeOut = false;
        canvas.SelectFont(plain);
        Caption(canvas, left + 5, top, left, right, bottom, caption);
        canvas.MoveTo(left, bottom - 1);
        canvas.LineTo(right - 1, bottom - 1);
        // LineTo leaves out its end point, so the line aims one pixel above the face to colour the
        // pixel at `top` as well.
        canvas.LineTo(right - 1, top - 1);
        // Drawn after the white lines, so the two corners that both colours share, bottom left and
        // top right, end up black.
        Pen(canvas, kBlack);
        canvas.MoveTo(left, bottom - 1);
        canvas.LineTo(left, top);
        canvas.LineTo(right, top);
    } else {
        Pen(canvas, kShadowGrey);
        canvas.SetTextColour(kBlack);
        canvas.SelectBrush(platform::BrushSpec{platform::BrushStyle::Solid, kLightGrey});
        canvas.MoveTo(left, bottom - 1);
        canvas.LineTo(right - 1, bottom - 1);
        canvas.LineTo(right - 1, top - 1);
        Pen(canvas, lightEdge ? (DeepColourScreen() ? RgbColour(220, 220, 220) : kLightGrey) : kWhite);
        canvas.MoveTo(left, bottom - 1);
        canvas.LineTo(left, top);
        canvas.LineTo(right, top);
        canvas.SetBackgroundMode(platform::BackgroundMode::Transparent);
        // The 14 pixels leave room for the right arrow, whose tip is at left + 7. The caption
        // starts there with the other arrow kinds too.
        Caption(canvas, left + 14, top, left, right, bottom, caption);
        Pen(canvas, kBlue);
        canvas.SelectBrush(platform::BrushSpec{platform::BrushStyle::Solid, kBlue});
        if (arrow == ButtonArrowRight) {
            // Measured from the top, not from the height, so the arrow stays centred on top + 7 on
            // taller buttons.
            const platform::CanvasPoint triangle[3] = {
                {left + 3, top + 3}, {left + 3, top + 11}, {left + 7, top + 7}};
            canvas.Polygon(triangle, 3);
        } else if (arrow == ButtonArrowDown) {
            // A width of 20 gives middle = 10 and a base from 6 to 14. ButtonArrowNone matches
            // neither branch and draws no arrow.
            const int middle = left + width / 2;
            const platform::CanvasPoint triangle[3] = {
                {middle - 4, bottom - 7}, {middle + 4, bottom - 7}, {middle, bottom - 3}};
            canvas.Polygon(triangle, 3);
        }
    }
    canvas.SelectPen(pen);
    canvas.SelectBrush(brush);
    canvas.SelectFont(font);
    canvas.SetTextColour(text);
    canvas.SetBackgroundMode(background);
}

void DrawButtonFace(platform::DeviceContext& canvas, int left, int top, platform::ColourRef face,
                    bool pressed, const std::string& caption, int height, int width) {
    DrawButtonFaceEx(canvas, left, top, ButtonArrowRight, face, false, pressed, caption, height, width);
}

// The depth of the screen picks the colour, which shows only while the button is raised.
void DrawLightButton(platform::DeviceContext& canvas, int left, int top, bool pressed,
                     const std::string& caption, int height, int width) {
    DrawButtonFace(canvas, left, top,
                   DeepColourScreen() ? RgbColour(220, 240, 255) : RgbColour(128, 255, 255), pressed, caption,
                   height, width);
}
