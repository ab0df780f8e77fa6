// SPDX-License-Identifier: GPL-3.0-or-later
#include "styles/au_styleSet2.h"

#include "base/PseudoRandom.h"
#include "base/nOS.h"
#include "base/nUtils.h"
#include "styles/StyleValueText.h"

#include <cmath>

using platform::DeviceContext;
using platform::PenSpec;

namespace {

// Paints the inside of an area: a flat or translucent ground colour first, then hatch lines,
// symbols or dots over it. Settings arrive as text through SetKey, which hands dotted keys on to
// the line and symbol objects the fill holds. Prepare belongs between the last key and Draw, as it
// passes the size conversion down to those parts and fades the colour. Draw picks the pattern by
// number and recognises the hatches as the range 2 to 8, so a new hatch has to lie inside that
// range.
enum FillType {
    FillTypeEmpty = 0,
    FillTypeSolid = 1,
    FillTypeLeftHatch = 2,
    FillTypeRightHatch = 3,
    FillTypeDiamondHatch = 4,
    FillTypeVerticalHatch = 5,
    FillTypeHorizontalHatch = 6,
    FillTypeCrossHatch = 7,
    FillTypeOffsetHorizontalHatch = 8,
    FillTypeSymbols = 9,
    FillTypeDots = 10,
};

constexpr platform::ColourRef kWhite = platform::RgbColour(255, 255, 255);

// The multiple of the spacing at or below the value, so that the hatch lines of every polygon
// lie on one grid. Rounding down (not toward zero) keeps boxes that start left of or above the
// canvas's origin covered: there truncation would move their start inwards and leave their
// corner without its line.
long long Snapped(long long value, long long spacing) {
    // Integer division truncates toward zero, so a negative value with a remainder needs one more
    // step down. With a spacing of 5, 7 gives 5 and -10 stays -10, while -7 has quotient -1,
    // lowered to -2, and gives -10. The spacing must be positive; DrawHatches returns early when
    // it is not.
    long long quotient = value / spacing;
    if (value % spacing != 0 && value < 0)
        --quotient;
    return quotient * spacing;
}

} // namespace

// Reset leaves sizeToPixels alone, so a conversion assigned later outlives a reset.
Tfill2::Tfill2() : sizeToPixels([](double size) { return StyleMan().MmToPixels(size); }) {
    Reset();
}

void Tfill2::Reset() {
    const TstyleMan& manager = StyleMan();
    type = FillTypeSolid;
    colour = BlendColours(kWhite, manager.defaultFillColour, manager.defaultFillTint);
    // Becomes true once a key gives a colour, translucency or opacity; Draw reads it to decide
    // whether a pattern gets a ground colour under it.
    colourGiven = false;
    translucency = manager.defaultTranslucency;
    hatchSpacing = 2.0;
    secondHatchSpacing = 0;
    symbolSpacing = 5.0;
    symbolsSpillOut = false;
    randomness = 0;
    dotSize = 0.5;
    dotSizeRange = 0;
    dotColour = manager.defaultColour;
    fade = 0;
    alternate = false;
    hatchLine.Reset();
    secondHatchLine.Reset();
    fillSymbol.Reset();
    secondFillSymbol.Reset();
}

// Takes the key apart at its dots after dropping a leading "fill.": "fill.hatch line.width" sends
// "width" to hatchLine, while "fill.colour" leaves an empty rest and is handled by the second
// chain. A key with an unknown head changes nothing.
void Tfill2::SetKey(const std::string& key, const std::string& value) {
    std::string head, rest = key;
    nOS::Tos::SplitField(rest, '.', head);
    if (head == "fill" && !rest.empty())
        nOS::Tos::SplitField(rest, '.', head);
    if (!rest.empty()) {
        if (head == "hatch line") {
            hatchLine.SetKey(rest, value);
        } else if (head == "second hatch line") {
            secondHatchLine.SetKey(rest, value);
            alternate = true;
        } else if (head == "fill symbol") {
            fillSymbol.SetKey(rest, value);
        } else if (head == "second fill symbol") {
            secondFillSymbol.SetKey(rest, value);
            alternate = true;
        }
        return;
    }
    TstyleMan& manager = StyleMan();
    if (head == "colour") {
        colour = manager.ColourByName(value);
        colourGiven = true;
    } else if (head == "type") {
        type = manager.FillTypeByName(value);
    } else if (head == "translucency") {
        translucency = LeadingInteger(value);
        colourGiven = true;
    } else if (head == "opacity") {
        // Opacity shares one field with translucency, as its complement: 30 is stored as 70, and
        // the later of the two keys wins.
        translucency = 100 - LeadingInteger(value);
        colourGiven = true;
    } else if (head == "hatch spacing") {
        hatchSpacing = LeadingReal(value);
    } else if (head == "second hatch spacing") {
        secondHatchSpacing = LeadingReal(value);
    } else if (head == "symbol spacing") {
        symbolSpacing = LeadingReal(value);
    } else if (head == "symbols spill out") {
        symbolsSpillOut = SwitchIsOn(value);
    } else if (head == "randomness") {
        randomness = LeadingReal(value);
    } else if (head == "dot size") {
        dotSize = LeadingReal(value);
    } else if (head == "dot size range") {
        dotSizeRange = LeadingReal(value);
    } else if (head == "dot colour") {
        dotColour = manager.ColourByName(value);
    } else if (head == "fade") {
        fade = LeadingInteger(value);
    }
}

int Tfill2::Pixels(double size) const {
    return sizeToPixels ? sizeToPixels(size) : StyleMan().MmToPixels(size);
}

void Tfill2::Prepare() {
    if (type == FillTypeEmpty || type == FillTypeSolid)
        return;
    // The parts convert their own sizes when they draw, so without the fill's conversion their
    // widths and its spacings could be on different scales.
    hatchLine.sizeToPixels = sizeToPixels;
    secondHatchLine.sizeToPixels = sizeToPixels;
    if (type == FillTypeSymbols) {
        fillSymbol.sizeToPixels = sizeToPixels;
        secondFillSymbol.sizeToPixels = sizeToPixels;
        fillSymbol.Prepare();
        secondFillSymbol.Prepare();
    }
    // The blend replaces the stored colour, so a second call without a new colour or a Reset fades
    // it again.
    if (fade > 0)
        colour = BlendColours(colour, kWhite, fade);
}

void Tfill2::Draw(DeviceContext& canvas, platform::CanvasRect box) {
    if (type == FillTypeEmpty)
        return;
    // A fixed seed repeats the same random sequence, so an unchanged fill keeps its jitter and dot
    // sizes from one redraw to the next.
    SetRandomSeed(1);
    if (type != FillTypeSolid && type != FillTypeSymbols && !colourGiven)
        translucency = 100; // a pattern alone: what lies under it shows through
    // The third argument is the amount of cover, hence the complement: a translucency of 30 paints
    // at 70, and 100 leaves nothing to paint.
    if (translucency < 100)
        Translucent().FillRect(canvas, box, 100 - translucency, colour);
    const platform::BrushSpec brush = canvas.Brush();
    const platform::PenSpec pen = canvas.Pen();
    if (type == FillTypeDots)
        DrawDots(canvas, box);
    else if (type == FillTypeSymbols)
        DrawSymbolGrid(canvas, box);
    else if (type >= FillTypeLeftHatch && type <= FillTypeOffsetHorizontalHatch)
        DrawHatches(canvas, box);
    // Bitmap and pattern types have no pattern here.
    canvas.SelectBrush(brush);
    canvas.SelectPen(pen);
    canvas.SetBackgroundMode(platform::BackgroundMode::Transparent);
}

// Lays rows from one spacing below the box up to its top, with a margin for symbols that reach in
// from outside. Odd rows shift right by half a spacing: with a spacing of 20 and a left edge of 0,
// rows start at x = 10, 0, 10 and so on.
void Tfill2::DrawSymbolGrid(DeviceContext& canvas, const platform::CanvasRect& box) {
    const int spacing = Pixels(symbolSpacing);
    const int jitter = Pixels(randomness);
    if (spacing <= 0)
        return;
    if (spillRegion) {
        // Only the drawing rectangle clips: the symbols are tested one by one instead.
        canvas.RemoveClip();
        // The hook has to follow RemoveClip, which would otherwise drop a clip set by the hook.
        if (clipHook)
            clipHook();
    }
    int row = 1;
    for (long long y = static_cast<long long>(box.bottom) + spacing;
         y > static_cast<long long>(box.top) - spacing; y -= spacing, ++row) {
        const long long firstX = box.left + (row % 2 == 1 ? spacing / 2 : 0);
        for (long long x = firstX; x < static_cast<long long>(box.right) + spacing; x += spacing) {
            long long px = x, py = y;
            // Moves the symbol by up to half the jitter either way: with a jitter of 10, a draw of
            // 0 gives -5 and a draw of 9 gives 4.
            if (jitter > 0) {
                px += RandomBelow(jitter) - jitter / 2;
                py += RandomBelow(jitter) - jitter / 2;
            }
            Tsymbol2& chosen = alternate && RandomBelow(100) > 50 ? secondFillSymbol : fillSymbol;
            if (spillRegion) {
                double deviceX = 0, deviceY = 0;
                canvas.LogicalToDevice(static_cast<double>(px), static_cast<double>(py), deviceX, deviceY);
                // Rounding down finds the right pixel below zero too: -0.5 lies in pixel -1, where
                // a plain cast gives 0. Jitter and choice are drawn before this test, so a skipped
                // symbol uses up those random numbers as well.
                if (!spillRegion->Contains(static_cast<int>(std::floor(deviceX)),
                                           static_cast<int>(std::floor(deviceY))))
                    continue;
            }
            chosen.Draw(canvas, static_cast<int>(px), static_cast<int>(py));
        }
    }
}

void Tfill2::DrawDots(DeviceContext& canvas, const platform::CanvasRect& box) {
    const int spacing = Pixels(symbolSpacing);
    const int jitter = Pixels(randomness);
    int size = Pixels(dotSize);
    // A grid of no spacing cannot be laid (ground sizes of 0 come to no pixel).
    if (spacing <= 0)
        return;
    canvas.SelectBrush(platform::BrushSpec{platform::BrushStyle::Solid, dotColour});
    canvas.SelectPen(platform::PenSpec{platform::PenStyle::Null, 0, 0});
    int row = 1;
    for (long long y = static_cast<long long>(box.bottom) + spacing;
         y > static_cast<long long>(box.top) - spacing; y -= spacing, ++row) {
        const long long firstX = box.left + (row % 2 == 1 ? spacing / 2 : 0);
        for (long long x = firstX; x < static_cast<long long>(box.right) + spacing; x += spacing) {
            long long px = x, py = y;
            if (jitter > 0) {
                px += RandomBelow(jitter) - jitter / 2;
                py += RandomBelow(jitter) - jitter / 2;
            }
            // Gives each dot a size of its own around dotSize: size 0.5 with range 0.4 gives 0.3
            // for a draw of 0 and 0.5 for a draw of 0.5.
            if (dotSizeRange != 0)
                size = Pixels((RandomReal() - 0.5) * dotSizeRange + dotSize);
            if (size > 1)
                canvas.Rectangle(static_cast<int>(px), static_cast<int>(py), static_cast<int>(px) + size + 1,
                                 static_cast<int>(py) + size + 1);
            else
                canvas.SetPixel(static_cast<int>(px), static_cast<int>(py), dotColour);
        }
    }
}

void Tfill2::DrawHatches(DeviceContext& canvas, platform::CanvasRect box) {
    box.left -= 1;
    box.top -= 1;
    const double second = secondHatchSpacing == 0 ? hatchSpacing : secondHatchSpacing;
    const bool diagonal =
        type == FillTypeLeftHatch || type == FillTypeRightHatch || type == FillTypeDiamondHatch;
    long long first = 0, next = 0;
    if (diagonal) {
        first = Pixels(hatchSpacing * 1.414);
        next = Pixels(second * 1.414);
        box.left -= box.Height();
    } else {
        first = Pixels(hatchSpacing);
        next = Pixels(second);
    }
    // Ground sizes of 0 give spacings of no pixel: a hatch cannot be stepped by them.
    if (first <= 0 || next <= 0)
        return;
    canvas.SelectPen(platform::PenSpec{platform::PenStyle::Solid, 1, canvas.Pen().colour});
    int counter = 1;
    const long long left = Snapped(box.left, first);
    const long long top = Snapped(box.top, first);
    // Ends the grid below the box: with a step of 10, a bottom of 57 gives 60 and a bottom of 60
    // gives 70.
    const long long bottom = Snapped(box.bottom, first) + first;
    const long long right = box.right;
    const long long height = bottom - top;
    long long rowOffset = first;
    // Patterned lines shift by half a repeat. Type 21 with dash 1.5 and gap 1.0 repeats every 2.5,
    // so at 4 pixels per millimetre the shift is 5 pixels.
    if (hatchLine.type != 19 && hatchLine.type != 20)
        rowOffset = std::lround(hatchLine.PatternLength() / 2 * StyleMan().pixelsPerMM);
    PenSpec pen = canvas.Pen();
    hatchLine.ApplyPen(pen);
    canvas.SelectPen(pen);

    // Draws one line and moves the counter on. A line of type 19 shows nothing but still counts,
    // so its place stays blank. The phase is a percentage of the pattern's length and moves the
    // start backwards along the line: 25 with a pattern of 4.0 begins 1.0 earlier, which shifts
    // the dashes but not the far end.
    const auto drawLine = [&](long long x1, long long y1, long long x2, long long y2) {
        TsimpleLine2& line = alternate && counter % 2 == 0 ? secondHatchLine : hatchLine;
        if (alternate) {
            PenSpec linePen = canvas.Pen();
            line.ApplyPen(linePen);
            canvas.SelectPen(linePen);
        }
        ++counter;
        double startX = static_cast<double>(x1), startY = static_cast<double>(y1);
        if (line.phase > 0) {
            const double length = std::hypot(static_cast<double>(x2 - x1), static_cast<double>(y2 - y1));
            if (length > 0) {
                const double back = Pixels(line.PatternLength() * line.phase / 100);
                startX -= (x2 - x1) / length * back;
                startY -= (y2 - y1) / length * back;
            }
        }
        line.DrawSegment(canvas, static_cast<int>(std::lround(startX)), static_cast<int>(std::lround(startY)),
                         static_cast<int>(x2), static_cast<int>(y2));
    };
    // The gap after a line is the second spacing when the counter (already past that line) is
    // even, so two spacings alternate from the first line on.
    const auto step = [&]() { return counter % 2 == 0 ? next : first; };
    const auto leftHatch = [&] {
        // The step is taken after drawLine has moved the counter on. With first 10, next 4 and
        // left 0, lines fall at 0, 4, 14, 18 and 28.
        for (long long x = left; x < right; x += step())
            drawLine(x + height, bottom, x, top);
    };
    const auto rightHatch = [&] {
        for (long long x = left; x < right; x += step())
            drawLine(x, bottom, x + height, top);
    };
    const auto verticalHatch = [&] {
        // Starts one step in, because left lies outside the box given by the caller, whose edge
        // was moved out by 1 before snapping.
        for (long long x = left + first; x < right; x += step())
            drawLine(x, bottom, x, top);
    };
    const auto horizontalHatch = [&](bool offsetRows) {
        for (long long y = bottom - first; y > top; y -= step()) {
            // Shifted rows move left, not right, so that no gap opens at the box's left edge. The
            // counter starts at 1, so the lowest row is a shifted one.
            const long long from = offsetRows && counter % 2 == 1 ? left - rowOffset : left;
            drawLine(from, y, right, y);
        }
    };
    switch (type) {
    case FillTypeLeftHatch:
        leftHatch();
        break;
    case FillTypeRightHatch:
        rightHatch();
        break;
    case FillTypeDiamondHatch:
        // The counter runs on between passes: after 7 lines it is 8, and an alternating fill opens
        // the second pass with its second line.
        rightHatch();
        leftHatch();
        break;
    case FillTypeVerticalHatch:
        verticalHatch();
        break;
    case FillTypeHorizontalHatch:
        horizontalHatch(false);
        break;
    case FillTypeCrossHatch:
        horizontalHatch(false);
        verticalHatch();
        break;
    case FillTypeOffsetHorizontalHatch:
        horizontalHatch(true);
        break;
    default:
        break;
    }
}
