// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/nGrid.h"

#include "base/NumberFormat.h"
#include "base/bPolyIni.h"
#include "base/nUnits.h"
#include "base/nUtils.h"

#include <cmath>

namespace {

// Draws a square coordinate grid and a centre mark over a view, and loads, saves and describes
// their settings, which live in one shared object. DrawReferenceGrid turns a centre and scale into
// ground bounds, DrawGrid picks the side and asks GridPasses for one or three passes, and DrawPass
// paints them in that order. Ground y grows upwards and pixel rows downwards, so rows are counted
// from the top bound. Pens, brushes and fonts are put back after use.
constexpr const char* kSection = "defaults";
constexpr double kSmallestSide = 0.0001;
constexpr double kFewestPixels = 10;
constexpr double kLabelPixels = 50;
constexpr double kKilometreSide = 250;
constexpr int kDegreesProjection = 100;
constexpr int kLabelHeight = 10;
constexpr int kLabelTop = 14;
constexpr int kRightLabelInset = 14;
constexpr int kCentreRadius = 10;
constexpr int kCentreArm = 20;

int Round(double value) {
    return static_cast<int>(std::nearbyint(value));
}

// The escapement is in tenths of a degree, so -900 is a quarter turn clockwise.
platform::FontSpec LabelFont(int escapement) {
    platform::FontSpec font;
    font.face = "Arial";
    font.height = -kLabelHeight;
    font.escapement = escapement;
    font.orientation = escapement;
    return font;
}

// Dotted lines light every second pixel, starting on the line's first one.
void DottedLine(platform::DeviceContext& canvas, int x1, int y1, int x2, int y2, platform::ColourRef colour) {
    // Handles upright and level lines only, with the ends in rising order: rows 0 to 5 light 0, 2
    // and 4.
    if (x1 == x2) {
        for (int y = y1; y <= y2; y += 2)
            canvas.SetPixel(x1, y, colour);
    } else {
        for (int x = x1; x <= x2; x += 2)
            canvas.SetPixel(x, y1, colour);
    }
}

void LabelX(platform::DeviceContext& canvas, int x, int height, const std::string& text) {
    canvas.SetTextAlign(platform::AlignCentre | platform::AlignTop);
    canvas.TextOut(x, kLabelTop, text);
    // The lower label is moved up by its own height so that it shows inside the view.
    const int textHeight = canvas.TextExtent(text).height;
    canvas.TextOut(x, height - 1 - textHeight, text);
}

void LabelY(platform::DeviceContext& canvas, int y, int width, const std::string& text) {
    // Turned a quarter clockwise, the text's top faces right: the left label is moved right by
    // its height so that it shows inside the view.
    canvas.SetTextAlign(platform::AlignCentre | platform::AlignTop);
    const int textHeight = canvas.TextExtent(text).height;
    canvas.TextOut(1 + textHeight, y, text);
    canvas.TextOut(width - kRightLabelInset, y, text);
}

void DrawPass(platform::DeviceContext& canvas, const TgridPass& pass, double left, double bottom,
              double right, double top, double metresPerPixel) {
    const double side = pass.side;
    // This test also bounds the loops: at more than 10 pixels a side, a 1000-pixel view has about
    // 100 columns at most. It comes before anything is selected, so this return has nothing to
    // restore.
    if (side <= 0 || side / metresPerPixel <= kFewestPixels)
        return;
    const bool labels = pass.labels && side / metresPerPixel >= kLabelPixels;
    const int width = Round((right - left) / metresPerPixel);
    const int height = Round((top - bottom) / metresPerPixel);
    platform::PenSpec pen;
    pen.colour = pass.colour;
    const platform::PenSpec oldPen = canvas.SelectPen(pen);
    const auto oldBackground = canvas.SetBackgroundMode(platform::BackgroundMode::Transparent);
    // Lines are numbered by multiples of the side, which ties them to the ground as the view
    // moves. Truncation goes towards zero, so an end line may fall outside the view: with side
    // 100, left 250 gives column 2 at 200, while left -250 gives column -2 at -200, already
    // inside.
    const long long firstColumn = static_cast<long long>(std::trunc(left / side));
    const long long lastColumn = static_cast<long long>(std::trunc(right / side));
    const long long firstRow = static_cast<long long>(std::trunc(bottom / side));
    const long long lastRow = static_cast<long long>(std::trunc(top / side));
    // With top 1000, side 100 and 2 metres per pixel, row 9 at 900 lands on pixel 50.
    const auto rowOf = [&](long long j) { return Round((top - j * side) / metresPerPixel); };
    // Besides building the text this switches to an opaque white background, so that the label
    // covers the lines beneath it. The caller must go back to transparent after drawing.
    const auto labelled = [&](double value) {
        canvas.SetBackgroundMode(platform::BackgroundMode::Opaque);
        canvas.SetBackgroundColour(platform::RgbColour(255, 255, 255));
        return GridLabelText(value, side);
    };
    const platform::FontSpec oldFont = canvas.SelectFont(LabelFont(0));
    for (long long k = firstColumn; k <= lastColumn; ++k) {
        const int x = Round((k * side - left) / metresPerPixel);
        if (pass.kind == TgridPassKind::Solid) {
            canvas.MoveTo(x, 0);
            canvas.LineTo(x, height);
        } else if (pass.kind == TgridPassKind::Dotted) {
            DottedLine(canvas, x, 0, x, height, pass.colour);
        } else {
            // Each column lights its crossings with all rows here, so the row loop below is
            // skipped for points, and with it the row labels.
            for (long long j = firstRow; j <= lastRow; ++j)
                canvas.SetPixel(x, rowOf(j), pass.colour);
        }
        if (labels) {
            const std::string text = labelled(k * side);
            LabelX(canvas, x, height, text);
            canvas.SetBackgroundMode(platform::BackgroundMode::Transparent);
        }
    }
    if (pass.kind != TgridPassKind::Points) {
        // The result is dropped because the caller's font was already saved at the first
        // selection.
        canvas.SelectFont(LabelFont(-900));
        for (long long j = firstRow; j <= lastRow; ++j) {
            const int y = rowOf(j);
            if (pass.kind == TgridPassKind::Solid) {
                canvas.MoveTo(0, y);
                canvas.LineTo(width, y);
            } else {
                DottedLine(canvas, 0, y, width, y, pass.colour);
            }
            if (labels) {
                const std::string text = labelled(j * side);
                LabelY(canvas, y, width, text);
                canvas.SetBackgroundMode(platform::BackgroundMode::Transparent);
            }
        }
    }
    canvas.SelectFont(oldFont);
    canvas.SetBackgroundMode(oldBackground);
    canvas.SelectPen(oldPen);
}

} // namespace

// The instance is made with the struct's defaults on the first call; a change through the
// reference is seen by the next draw.
TgridSettings& GridSettings() {
    static TgridSettings settings;
    return settings;
}

// The fallbacks differ from the struct's defaults: without entries the side is 0 rather than 100,
// the style 5 rather than 0, and labels are off.
void ReadGridSettings(const std::string& iniFile) {
    TgridSettings& grid = GridSettings();
    grid.side = IniDoubleOr(iniFile, kSection, "grid side", 0);
    grid.style = static_cast<int>(IniDoubleOr(iniFile, kSection, "grid style", 5));
    std::string automatic;
    IniLowerOr(iniFile, kSection, "grid auto", automatic, "yes");
    // Only the exact text "no" turns this off; other text counts as yes.
    grid.automatic = automatic != "no";
    // An integer, red, green and blue, or a colour name; anything else keeps the blue.
    std::string colour;
    IniLower(iniFile, kSection, "grid colour", colour);
    // The value serves only the two tests and is then dropped, as ColourOfText converts the text
    // again. A comma alone is enough to pass the test.
    int32_t value = 0;
    if (colour.find(',') != std::string::npos || ParseInteger(colour, value) ||
        NamedColourValue(colour, value))
        grid.colour = static_cast<platform::ColourRef>(ColourOfText(colour));
    else
        grid.colour = platform::RgbColour(0, 0, 255);
    grid.label = IniYesNo(iniFile, kSection, "grid label", false);
    grid.centre = IniYesNo(iniFile, kSection, "grid centre", false);
}

void WriteGridSettings(const std::string& iniFile) {
    const TgridSettings& grid = GridSettings();
    IniWriteText(iniFile, kSection, "grid side", FormatFixed(grid.side, 6));
    IniWriteInteger(iniFile, kSection, "grid style", grid.style);
    IniWriteYesNo(iniFile, kSection, "grid auto", grid.automatic);
    IniWriteInteger(iniFile, kSection, "grid colour", static_cast<int64_t>(grid.colour));
    IniWriteYesNo(iniFile, kSection, "grid label", grid.label);
    IniWriteYesNo(iniFile, kSection, "grid centre", grid.centre);
}

bool GridShown() {
    const TgridSettings& grid = GridSettings();
    return grid.automatic || grid.side > 0;
}

bool GridDrawsAnything() {
    return GridShown() || GridSettings().centre;
}

std::string GridSideText() {
    const TgridSettings& grid = GridSettings();
    if (grid.automatic)
        return "Automatic";
    if (grid.side != 0)
        return GroundLengthTextWithUnit(grid.side);
    return "none";
}

double GridAutoSide(double metresPerPixel) {
    // Computed from the exponent rather than by repeated division, which drifts at exact powers
    // of ten (100 / 10 / 10 ... ends a hair above 0.0001).
    const double least = 10 * metresPerPixel;
    // The negated comparison also catches NaN before it reaches the logarithm.
    if (!(least > kSmallestSide))
        return kSmallestSide;
    // At 2.5 metres per pixel least is 25, its logarithm about 1.4 and the result 100. The small
    // subtraction keeps an exact power such as 100 from becoming 1000 when the logarithm lands
    // slightly high.
    const double exponent = std::ceil(std::log10(least) - 1e-9);
    return std::pow(10.0, exponent);
}

std::string GridLabelText(double value, double side) {
    const bool degrees = ProjectionCode == kDegreesProjection;
    std::string unit = degrees ? "\xC2\xB0" : "m";
    // The limit is on the side, not the value, so all labels of one pass share a unit: with side
    // 1000, the value 1500 becomes "1.5Km".
    if (side >= kKilometreSide) {
        unit = "Km";
        value /= 1000;
    }
    std::string text = FormatFixed(value, 10);
    // Zeros are stripped only when there is a decimal point, as "100" would otherwise shrink to
    // "1".
    if (text.find('.') != std::string::npos) {
        while (!text.empty() && text.back() == '0')
            text.pop_back();
        if (!text.empty() && text.back() == '.')
            text.pop_back();
    }
    // A tiny negative value can round to minus zero.
    if (text == "-0")
        text = "0";
    return text + unit;
}

// At most one pass carries labels, so none is written twice. Later passes paint over earlier ones:
// in style 3 with side 1, the line at 100 is drawn dotted, then solid light, then solid in the
// full colour.
std::vector<TgridPass> GridPasses(int style, double side, platform::ColourRef colour, bool label) {
    const platform::ColourRef light = BlendColours(colour, platform::RgbColour(255, 255, 255), 50);
    using Kind = TgridPassKind;
    switch (style) {
    case 1:
        return {{Kind::Dotted, side, colour, label}};
    case 2:
        return {{Kind::Points, side, colour, label}};
    case 3:
        return {{Kind::Dotted, side, light, false},
                {Kind::Solid, side * 10, light, label},
                {Kind::Solid, side * 100, colour, false}};
    case 4:
        return {{Kind::Points, side, light, false},
                {Kind::Solid, side * 10, light, label},
                {Kind::Solid, side * 100, colour, false}};
    case 5:
        return {{Kind::Points, side, colour, false},
                {Kind::Dotted, side * 10, colour, label},
                {Kind::Solid, side * 100, colour, false}};
    default:
        return {{Kind::Solid, side, colour, label}};
    }
}

void DrawGrid(platform::DeviceContext& canvas, int style, platform::ColourRef colour, bool automatic,
              bool label, double left, double bottom, double right, double top, double metresPerPixel,
              double side) {
    // The scale is a divisor in every pass, so zero or less must stop here.
    if (metresPerPixel <= 0)
        return;
    const platform::BrushSpec oldBrush =
        canvas.SelectBrush({platform::BrushStyle::Solid, platform::RgbColour(255, 255, 255)});
    if (automatic)
        side = GridAutoSide(metresPerPixel);
    for (const TgridPass& pass : GridPasses(style, side, colour, label))
        DrawPass(canvas, pass, left, bottom, right, top, metresPerPixel);
    canvas.SelectBrush(oldBrush);
}

void DrawGridCentre(platform::DeviceContext& canvas, int x, int y) {
    if (!GridSettings().centre)
        return;
    platform::PenSpec pen;
    pen.colour = platform::RgbColour(255, 0, 0);
    const platform::PenSpec oldPen = canvas.SelectPen(pen);
    // The null brush leaves the map visible inside the circle; the arms reach 10 pixels beyond it.
    const platform::BrushSpec oldBrush = canvas.SelectBrush({platform::BrushStyle::Null});
    canvas.Ellipse(x - kCentreRadius, y - kCentreRadius, x + kCentreRadius, y + kCentreRadius);
    canvas.MoveTo(x - kCentreArm, y);
    canvas.LineTo(x + kCentreArm, y);
    canvas.MoveTo(x, y - kCentreArm);
    canvas.LineTo(x, y + kCentreArm);
    canvas.SelectBrush(oldBrush);
    canvas.SelectPen(oldPen);
}

void DrawReferenceGrid(platform::DeviceContext& canvas, int width, int height, double centreX, double centreY,
                       double metresPerPixel) {
    const TgridSettings& grid = GridSettings();
    if (GridShown()) {
        // An 800-pixel width at 2 metres per pixel reaches 800 to each side, so a centre of 5000
        // shows 4200 to 5800.
        const double halfWidth = width / 2.0 * metresPerPixel;
        const double halfHeight = height / 2.0 * metresPerPixel;
        DrawGrid(canvas, grid.style, grid.colour, grid.automatic, grid.label, centreX - halfWidth,
                 centreY - halfHeight, centreX + halfWidth, centreY + halfHeight, metresPerPixel, grid.side);
    }
    // Outside the condition because the mark has its own switch; drawn last, it lies over the grid
    // lines.
    DrawGridCentre(canvas, width / 2, height / 2);
}
