// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/nHatch.h"

#include "base/PseudoRandom.h"
#include "base/nUtils.h"
#include "render/RenderLog.h"
#include "render/nLineStyle.h"
#include "render/npoly.h"
#include "styles/TStyleRec.h"
#include "styles/nSymb.h"
#include "styles/nSymbGen.h"
#include "styles/nSymbSet.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>
#include <vector>

using platform::CanvasPoint;
using platform::CanvasRect;
using platform::ColourRef;
using platform::DeviceContext;

namespace {

// Fills a box with cells repeated on a grid: rectangles made from a pattern bitmap, a generated
// symbol, a recorded picture or, in DrawDotScreen, plain square dots. drawPattern picks one kind
// of cell, prepares its pen, brush and geometry once, then walks the rows and draws a cell at each
// position that the mask lets through. Both drawing functions restart the random sequence at the
// same seed before they jitter positions, so a repaint with the same arguments gives the same
// layout. Both put the pen and brush back at the end.
constexpr int kPatternSize = 16;

// In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int Rounded(double value) {
    return static_cast<int>(std::nearbyint(value));
}

// Cells of a grey layer are grey; those of a layer faded and greyed (a negative tint) are
// faded by the tint towards white first, as the layer's other colours are.
ColourRef Greyed(ColourRef colour) {
    if (StyleTint < 0)
        TintColour(colour);
    // Either flag is enough to turn the colour grey; with neither, the colour goes back with its
    // tint still applied.
    if (!GreyDrawing && !LayerGrey)
        return colour;
    // A plain average in whole numbers, without weights for brightness: pure red (255, 0, 0)
    // becomes 255 / 3 = 85.
    const int grey = (platform::RedOf(colour) + platform::GreenOf(colour) + platform::BlueOf(colour)) / 3;
    return platform::RgbColour(grey, grey, grey);
}

// A whole random amount in -reach .. reach - 1.
int Jitter(int reach) {
    // A reach of 3 gives -3 to 2. A reach of 0 gives 0 and takes no number from the random
    // sequence.
    return reach > 0 ? RandomBelow(2 * reach) - reach : 0;
}

// The painted (0) bits of a pattern bitmap as rectangles of one row each, in a cell box about
// (0, 0), four corners apiece.
std::vector<CanvasPoint> PaintedRuns(const std::array<uint16_t, 16>& bits, const CanvasRect& box) {
    std::vector<CanvasPoint> corners;
    const double width = box.right - box.left, height = box.bottom - box.top;
    // Each edge is rounded from the box's own edge, not added up from rounded widths, so
    // neighbouring runs share their edges and leave no gaps. In a box from -10 to 10, column 3
    // starts at -6.25, which gives -6, and column 4 at -5.
    const auto across = [&](int column) { return Rounded(box.left + width * column / kPatternSize); };
    const auto down = [&](int row) { return Rounded(box.top + height * row / kPatternSize); };
    for (int row = 0; row < kPatternSize; ++row) {
        for (int column = 0; column < kPatternSize;) {
            // The highest bit is the leftmost column. A row of 0xFF00 has its upper eight bits
            // set, so it paints columns 8 to 15.
            const auto painted = [&](int c) { return (bits[row] & (0x8000u >> c)) == 0; };
            if (!painted(column)) {
                ++column;
                continue;
            }
            const int first = column;
            // The column limit must be tested first: at column 16 the shifted mask is 0, which
            // would read as painted and carry the run on past the row.
            while (column < kPatternSize && painted(column))
                ++column;
            const int x1 = across(first), x2 = across(column), y1 = down(row), y2 = down(row + 1);
            // Cells smaller than 16 units can round a run down to nothing. In a box from -4 to 4,
            // column 0 alone runs from -4 to -3.5, which also rounds to -4.
            if (x1 == x2 || y1 == y2)
                continue;
            corners.insert(corners.end(), {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}});
        }
    }
    return corners;
}

} // namespace

// Takes canvas coordinates and moves them into the image. Outside the image, or with a null image,
// the answer is no, so such a mask blocks cells; only a null mask pointer in drawPattern means no
// masking.
bool TpatternMask::Allows(int x, int y) const {
    const int column = x - left, row = y - top;
    if (image.isNull() || column < 0 || row < 0 || column >= image.width() || row >= image.height())
        return false;
    // Dark pixels let a cell through, light ones block it.
    return qGray(image.pixel(column, row)) < 128;
}

void drawPattern(DeviceContext& canvas, int left, int bottom, int right, int top, const TStyleRec* style,
                 bool symbolFlag, bool randomise, bool offsetRows, const TpatternMask* mask,
                 const CanvasRect& cellBox, const std::array<uint16_t, 16>* patternBits,
                 const TpatternPicture& picture, int spacing, ColourRef fillColour) {
    // Names the stage reached. It is declared outside the try block so that the handler can put it
    // in the log line.
    const char* step = "a";
    const platform::PenSpec pen = canvas.Pen();
    const platform::BrushSpec brush = canvas.Brush();
    const int mix = canvas.MixModeNow();
    try {
        const int width = right - left, height = top - bottom;
        // The returns from here to the spacing check come before anything is selected into the
        // canvas, so they have nothing to put back.
        if (width <= 0 || height <= 0)
            return;
        step = "c";
        enum class Cell { Bitmap, BuiltIn, Picture };
        Cell cell = Cell::Picture;
        // Pattern bits win over the style, and the style's own symbol wins over the picture. A
        // null style, or one that uses a set symbol, leaves the picture, which must then be
        // present.
        if (patternBits != nullptr)
            cell = Cell::Bitmap;
        else if (style != nullptr && !style->UsesSetSymbol())
            cell = Cell::BuiltIn;
        if (cell == Cell::Picture && picture.picture == nullptr)
            return;
        step = "c1";
        const int cellWidth = std::abs(cellBox.right - cellBox.left);
        step = "c2";
        // Bitmap cells lie edge to edge, so their own width is the step. Other cells use the
        // spacing, and offset rows move closer together so that neighbours form nearly equilateral
        // triangles: a spacing of 20 gives 17.32, so 17.
        const int alongRow = cell == Cell::Bitmap ? cellWidth : spacing;
        const int betweenRows = cell == Cell::Bitmap ? cellWidth
                                : offsetRows         ? Rounded(spacing * 1.732 / 2)
                                                     : spacing;
        if (alongRow <= 0 || betweenRows <= 0) {
            // Cells of no size would never leave the row.
            LogRenderFault(std::string("nHatch:drawPattern ") + step);
            return;
        }
        step = "d";
        const bool yUp = LogicalYUp(canvas);
        canvas.SetMixMode(platform::MixCopyPen);
        std::vector<CanvasPoint> runs;
        std::vector<int> runSizes;
        int symbolSize = 0;
        if (cell == Cell::Bitmap) {
            // The rectangles are worked out once about (0, 0) and only shifted for each cell, so
            // the cells come out identical in shape.
            runs = PaintedRuns(*patternBits, cellBox);
            runSizes.assign(runs.size() / 4, 4);
            canvas.SelectPen(platform::PenSpec{platform::PenStyle::Null, 0, 0});
            canvas.SelectBrush(platform::BrushSpec{platform::BrushStyle::Solid, Greyed(fillColour)});
        } else if (cell == Cell::BuiltIn) {
            const ColourRef colour = Greyed(style->SymbolColour() & 0xFFFFFF);
            canvas.SelectPen(platform::PenSpec{platform::PenStyle::Solid, 1, colour});
            canvas.SelectBrush(platform::BrushSpec{platform::BrushStyle::Solid, colour});
            symbolSize = Rounded(0.4 * cellWidth);
        }
        if (randomise)
            SetRandomSeed(1);
        const int reach = Rounded((cell == Cell::Bitmap ? cellWidth : spacing) * 0.2);
        // Rows count down from the box's top edge as the device shows it.
        const int deviceTop = yUp ? top : bottom;
        const int downwards = yUp ? -1 : 1;
        // Rows and columns go on while their cells still reach into the box: cells lie about
        // their positions, so stopping at the box's edge would leave a strip of half a cell
        // along its top and right edges unfilled.
        const int cellReachLeft = std::max(0, -std::min(cellBox.left, cellBox.right));
        const int cellReachUp =
            std::max(0, yUp ? std::max(cellBox.top, cellBox.bottom) : -std::min(cellBox.top, cellBox.bottom));
        std::vector<CanvasPoint> moved;
        int row = 0;
        // Whole-number division puts the rows at multiples of the row step, with one on the top
        // edge itself. A height of 50, spacing of 20 and step of 17 start at (50 + 10) / 17 * 17 =
        // 51, followed by 34, 17 and 0. Row numbers count from the far end, so the row at 51 is
        // the unshifted one.
        for (int y = (height + Rounded(spacing / 2.0)) / betweenRows * betweenRows; y > -cellReachUp;
             y -= betweenRows, ++row) {
            const int firstX = offsetRows && row % 2 != 0 ? -(spacing / 2) : 0;
            for (int x = firstX; x < width + cellReachLeft; x += alongRow) {
                step = "c3";
                int cellX = left + x, cellY = deviceTop + downwards * y;
                // The jitter comes before the mask test, so the tested point is the one drawn at.
                // Blocked cells still use up their random numbers, which keeps the other cells in
                // place when the mask changes.
                if (randomise) {
                    cellX += Jitter(reach);
                    cellY += Jitter(reach);
                }
                if (mask != nullptr && !mask->Allows(cellX, cellY))
                    continue;
                const CanvasRect box{cellBox.left + cellX, cellBox.top + cellY, cellBox.right + cellX,
                                     cellBox.bottom + cellY};
                switch (cell) {
                case Cell::Bitmap:
                    if (runs.empty())
                        break;
                    moved = runs;
                    for (CanvasPoint& corner : moved) {
                        corner.x += cellX;
                        corner.y += cellY;
                    }
                    canvas.PolyPolygon(moved.data(), runSizes.data(), static_cast<int>(runSizes.size()));
                    break;
                case Cell::BuiltIn: {
                    step = "c35";
                    const int centreX = Rounded((box.left + box.right) / 2.0);
                    const int centreY = Rounded((box.top + box.bottom) / 2.0);
                    double hotX = 50, hotY = 50;
                    // Figures come out upside down where y grows down: mirrored about the centre.
                    const platform::WorldTransform world = canvas.WorldTransformNow();
                    const platform::GraphicsMode graphics = canvas.GraphicsModeNow();
                    if (!yUp) {
                        // As in GDI, the advanced mode must be on before a world transform can be
                        // changed.
                        canvas.SetGraphicsMode(platform::GraphicsMode::Advanced);
                        // Maps y to 2 * centreY - y: with a centre at 40, 35 goes to 45 and 40
                        // stays put.
                        canvas.ModifyWorldTransform(
                            platform::WorldTransform{1, 0, 0, -1, 0, static_cast<float>(2 * centreY)},
                            platform::TransformCombine::LeftMultiply);
                    }
                    GenerateSymbol(canvas, centreX, centreY, style->SymbolCode(), canvas.Brush().colour,
                                   symbolSize, false, hotX, hotY, false);
                    // Undone for each cell, or the next mirror would be combined with this one.
                    // The transform goes back before the mode, since GDI refuses to leave the
                    // advanced mode while a transform is in force.
                    if (!yUp) {
                        canvas.SetWorldTransform(world);
                        canvas.SetGraphicsMode(graphics);
                    }
                    break;
                }
                case Cell::Picture:
                    step = "c36";
                    SymbolState.hotX = picture.hotX;
                    SymbolState.hotY = picture.hotY;
                    DrawSymbolMetafile(canvas, box, *picture.picture, symbolFlag, 0);
                    break;
                }
            }
        }
        step = "e";
    } catch (const std::exception&) {
        LogRenderFault(std::string("nHatch:drawPattern ") + step);
    }
    canvas.SetMixMode(mix);
    canvas.SelectPen(pen);
    canvas.SelectBrush(brush);
}

void DrawDotScreen(DeviceContext& canvas, int left, int bottom, int right, int top, ColourRef colour,
                   int dotSize, int spacing, bool offsetRows, bool randomise) {
    if (spacing < 1 || left >= right || bottom >= top)
        return;
    const int betweenRows = offsetRows ? Rounded(spacing * 1.732 / 2) : spacing;
    if (betweenRows < 1)
        return;
    if (randomise)
        SetRandomSeed(1);
    const platform::PenSpec pen = canvas.SelectPen(platform::PenSpec{platform::PenStyle::Null, 1, colour});
    const platform::BrushSpec brush =
        canvas.SelectBrush(platform::BrushSpec{platform::BrushStyle::Solid, colour});
    // A spacing of 10 gives a reach of 4, so dots move by -4 to 3 on each axis.
    const int reach = Rounded(spacing * 0.4);
    const int size = std::max(dotSize, 1);
    // A size of 3 covers one unit either side of the position; an even size of 4 covers two before
    // it and one after.
    const int before = size / 2;
    int row = 0;
    for (int y = bottom; y < top; y += betweenRows, ++row) {
        // Here the even rows shift, to the right, starting with the first; drawPattern shifts its
        // odd rows to the left.
        const int firstX = left + (offsetRows && row % 2 == 0 ? spacing / 2 : 0);
        for (int x = firstX; x < right; x += spacing) {
            int dotX = x, dotY = y;
            if (randomise) {
                dotX += Jitter(reach);
                dotY += Jitter(reach);
            }
            // With a null pen a rectangle fills one pixel less each way.
            canvas.Rectangle(dotX - before, dotY - before, dotX - before + size + 1,
                             dotY - before + size + 1);
        }
    }
    canvas.SelectBrush(brush);
    canvas.SelectPen(pen);
}
