// SPDX-License-Identifier: GPL-3.0-or-later
// The scale bars under a map frame: statute and nautical miles and kilometres at ordinary
// scales, feet and metres at large ones, and the diagram of the scale at the equator for a map
// in raw latitude and longitude. They read the outer rectangle and mpp of the border drawing.
#include "layout/nBorder.h"

#include "base/nUnits.h"
#include "base/nUtils.h"

#include <cmath>

namespace {

// Turns the feet bar's division, worked out in yards, into ground metres. The value is slightly
// longer than the international yard of 0.9144 m.
constexpr double kYardMetres = 0.914401828;
// A bar of more divisions than this (a bar far longer than its frame) is not drawn.
constexpr double kMostDivisions = 1000;

// Halves round away from zero. The result is narrowed to int, so pixel values have to be kept in
// range before they get here.
int Rounded(double value) {
    return static_cast<int>(std::lround(value));
}

// The three lengths are ground metres of one division in each unit; `kind` only decides how
// TierNumber writes the division's number.
struct Tier {
    double statute, nautical, kilometre;
    int kind; // 0 tenths, 1 whole, 2 one zero more, 3 two zeros more
};

// Numbers the i-th division by its index, not its length: i = 3 gives "0.3", "3", "30" or "300"
// for kinds 0 to 3. Zero returns early so that it is a plain "0" in each kind.
std::string TierNumber(int kind, int i) {
    if (i == 0)
        return "0";
    switch (kind) {
    case 0:
        return FormatReal(1, i / 10.0);
    case 2:
        return std::to_string(i) + "0";
    case 3:
        return std::to_string(i) + "00";
    default:
        return std::to_string(i);
    }
}

// A bar of m divisions: at least one; above ten made even and then numbered at the even
// divisions only.
TborderBar TierBar(const std::string& name, int divisions, double division, int kind) {
    TborderBar bar;
    bar.name = name;
    // A caller can pass 0 when the unit is longer than the room left for it; the bar then still
    // gets one division.
    int m = std::max(1, divisions);
    // Decided before the count is made even, so 11 divisions become 10 and are still numbered 0,
    // 2, 4 and so on.
    const bool everySecond = m > 10;
    if (everySecond)
        while (m % 2 == 1)
            --m;
    bar.divisions = m;
    bar.division = division;
    // Skipped numbers stay in the list as empty strings, because DrawBar indexes it by division
    // and needs `divisions` + 1 entries.
    for (int i = 0; i <= m; ++i)
        bar.numbers.push_back(!everySecond || i % 2 == 0 ? TierNumber(kind, i) : std::string());
    return bar;
}

// Picks the step so that lengths from 0.2 m up to 2,000 m hold about 2 to 20 steps: 150 m gives 15
// steps of 10 m, 200 m gives 2 steps of 100 m.
double SmallStep(double groundLength) {
    if (groundLength >= 200)
        return 100;
    if (groundLength >= 20)
        return 10;
    if (groundLength >= 2)
        return 1;
    return 0.1;
}

std::string SmallNumber(double value, double step) {
    return step >= 1 ? std::to_string(std::llround(value)) : FormatReal(DecimalsOf(value), value);
}

std::string WithThousands(double value) {
    return IntegerWithThousands(std::llround(value));
}

// The scale text of a single bar.
std::string ScaleText(bool imperial, bool small) {
    const double scale = FrameDrawing.scale;
    std::string text = "1: ";
    // Rounding to a whole number would distort so large a scale, so 12.5 is written as "1: 12.50".
    // The two trailing spaces match the padding DrawBar puts after the unit name on small bars.
    if (small && scale < 50)
        return text + FormatReal(2, scale) + "  ";
    text += WithThousands(scale);
    if (small)
        return text + "  ";
    // One inch of paper covers `scale` inches of ground, hence scale / 12 feet: 24000 gives 2000
    // feet.
    if (imperial)
        text += "  1\" = " + WithThousands(scale / 12) + " feet";
    return text;
}

// One bar on its baseline: the line, the division ticks and numbers, the division left of zero
// cut into `subdivisions`, the unit names at both ends and, when asked, the scale text.
void DrawBar(platform::DeviceContext& canvas, const TborderBar& bar, int x0, int baseline, int h,
             double numberRise, int subdivisions, bool small, const std::string& scaleText, double scaleDrop,
             int fontHeight) {
    // Keeps the division below from dividing by zero when no usable mpp has been set.
    const double mpp = FrameDrawing.mpp > 0 ? FrameDrawing.mpp : 1;
    // The division is rounded to whole pixels once and every main tick is a multiple of it, so the
    // ticks are evenly spaced and the line ends exactly on the last one.
    const int d = Rounded(bar.division / mpp);
    const int right = x0 + bar.divisions * d;
    canvas.MoveTo(x0 - d, baseline);
    canvas.LineTo(right, baseline);
    // y grows downwards and the text hangs from its top. With h half the font height, a rise of
    // 3.4 puts the foot of a number about 1.4 h above the baseline, clear of the ticks of height
    // h.
    const int numberTop = baseline - Rounded(numberRise * h);
    canvas.SetTextAlign(platform::AlignCentre | platform::AlignTop);
    for (int i = 0; i <= bar.divisions; ++i) {
        const int x = x0 + i * d;
        canvas.MoveTo(x, baseline);
        canvas.LineTo(x, baseline - h);
        if (!bar.numbers[static_cast<size_t>(i)].empty())
            canvas.TextOut(x, numberTop, bar.numbers[static_cast<size_t>(i)]);
    }
    // The division left of zero counts backwards, so its far end carries the number of the first
    // division. Bars numbered at every second division have no such number and leave it out.
    if (bar.numbers.size() > 1 && !bar.numbers[1].empty())
        canvas.TextOut(x0 - d, numberTop, bar.numbers[1]);
    for (int k = 1; k < subdivisions; ++k) {
        // Each position is rounded from the whole division, so errors do not add up: with d = 43
        // and ten parts, the third tick is at 13, not at 3 times 4.
        const int x = x0 - d + Rounded(static_cast<double>(k) * d / subdivisions);
        // Ten parts have a middle, marked by a full-height tick; five parts have none, so all
        // their ticks are half height.
        const int tick = subdivisions == 10 && k == 5 ? h : h / 2;
        canvas.MoveTo(x, baseline);
        canvas.LineTo(x, baseline - tick);
    }
    canvas.SetTextAlign(platform::AlignRight | platform::AlignTop);
    canvas.TextOut(x0 - d - 2 * h, numberTop, small ? bar.name + "  " : bar.name);
    canvas.SetTextAlign(platform::AlignLeft | platform::AlignTop);
    canvas.TextOut(right + 2 * h, numberTop, small ? "  " + bar.name : bar.name);
    if (!scaleText.empty()) {
        canvas.SetTextAlign(platform::AlignRight | platform::AlignTop);
        canvas.TextOut(x0 - d - 2 * h, numberTop + Rounded(scaleDrop * fontHeight), scaleText);
    }
}

// Has to run before DrawBar, which sets only the text alignment and otherwise draws with the
// canvas's current font, background mode and pen.
void SelectBarFont(platform::DeviceContext& canvas, int fontHeightPx, const std::string& font) {
    platform::FontSpec spec;
    spec.height = fontHeightPx;
    spec.face = font;
    canvas.SelectFont(spec);
    canvas.SetBackgroundMode(platform::BackgroundMode::Transparent);
    canvas.SelectPen(platform::PenSpec{});
}

// A length of zero or less means half the width of the outer frame, which the border drawing must
// have stored by then.
int BarLength(int barLengthPx) {
    return barLengthPx > 0 ? barLengthPx : FrameDrawing.outer.Width() / 2;
}

} // namespace

std::vector<TborderBar> BorderScaleBarLayout(double groundLength, bool metric, bool imperial, bool nautical) {
    if (!metric && !imperial && !nautical)
        return {};
    // This layout has no nautical bar, so a request for nautical miles alone gives an empty list
    // here.
    if (groundLength < 2000)
        return SmallScaleBarLayout(groundLength, metric, imperial);
    if (groundLength >= 5000000)
        return {};
    Tier tier{160934, 185199.5, 100000, 3};
    if (groundLength < 5000)
        tier = {160.934, 185.1995, 100, 0};
    else if (groundLength < 50000)
        tier = {1609.34, 1851.995, 1000, 1};
    else if (groundLength < 500000)
        tier = {16093.4, 18519.95, 10000, 2};
    // One of the n divisions lies left of zero, which leaves n - 1 to the right. The other units
    // are fitted into that statute length even when no mile bar is wanted: 10,000 m gives n = 6
    // and 8,046.7 m, hence 4 nautical miles and 8 kilometres.
    const int n = static_cast<int>(std::trunc(groundLength / tier.statute));
    const double statuteLength = (n - 1) * tier.statute;
    std::vector<TborderBar> bars;
    if (nautical) {
        if (imperial)
            bars.push_back(TierBar("STATUTE MILES", n - 1, tier.statute, tier.kind));
        bars.push_back(TierBar("NAUTICAL MILES", static_cast<int>(std::trunc(statuteLength / tier.nautical)),
                               tier.nautical, tier.kind));
    } else if (imperial) {
        bars.push_back(TierBar("MILES", n - 1, tier.statute, tier.kind));
    }
    if (metric)
        bars.push_back(TierBar("KILOMETRES", static_cast<int>(std::trunc(statuteLength / tier.kilometre)),
                               tier.kilometre, tier.kind));
    return bars;
}

std::vector<TborderBar> SmallScaleBarLayout(double groundLength, bool metric, bool imperial, bool degreesMode) {
    const double step = SmallStep(groundLength);
    std::vector<TborderBar> bars;
    // Written as a negated test so that a NaN length is turned away too, before the quotient is
    // cast to int.
    if (!(groundLength / step <= kMostDivisions))
        return bars;
    double metreLength = groundLength;
    if (imperial) {
        // A feet division is 5 * step feet, a third of that in yards: a step of 10 gives 50 feet,
        // or 16.67 yards.
        const double feetStep = 5 * step / 3; // yards
        TborderBar feet;
        feet.name = "FEET";
        feet.divisions = std::max(1, static_cast<int>(std::trunc(groundLength / feetStep)));
        feet.division = feetStep * kYardMetres;
        for (int i = 0; i <= feet.divisions; ++i)
            feet.numbers.push_back(SmallNumber(i * 5 * step, step));
        // The metre bar takes the feet bar's length.
        metreLength = feet.divisions * feetStep;
        bars.push_back(feet);
    }
    if (metric) {
        TborderBar metres;
        // Only the name changes in degrees mode; the divisions and numbers are worked out the same
        // way.
        metres.name = degreesMode ? "DEGREES" : "METRES";
        // The small addition keeps a quotient that falls just under a whole number from losing a
        // division: 0.3 / 0.1 is 2.9999999999999996 in doubles and would be cut to 2.
        metres.divisions = std::max(1, static_cast<int>(std::trunc(metreLength / step + 1e-9)));
        metres.division = step;
        for (int i = 0; i <= metres.divisions; ++i)
            metres.numbers.push_back(SmallNumber(i * step, step));
        bars.push_back(metres);
    }
    return bars;
}

void DrawBorderScaleBars(platform::DeviceContext& canvas, int fontHeightPx, const std::string& font,
                         int barLengthPx, bool metric, bool imperial, bool nautical, bool singleBar) {
    if (!metric && !imperial && !nautical)
        return;
    const int length = BarLength(barLengthPx);
    const double groundLength = length * FrameDrawing.mpp;
    // Same limit as in BorderScaleBarLayout, tested here as well because the small bars have their
    // own placement, subdivisions and scale text.
    if (groundLength < 2000) {
        DrawSmallScaleBars(canvas, fontHeightPx, font, barLengthPx, metric, imperial, nautical, singleBar);
        return;
    }
    const std::vector<TborderBar> bars = BorderScaleBarLayout(groundLength, metric, imperial, nautical);
    if (bars.empty())
        return;
    SelectBarFont(canvas, fontHeightPx, font);
    const int h = fontHeightPx / 2;
    // The zero point the bars share: the statute unit's bar centred under the frame.
    double statute = 160934;
    // These limits and lengths must stay equal to the statute tiers of BorderScaleBarLayout, or
    // the shared zero point no longer fits the bars.
    if (groundLength < 5000)
        statute = 160.934;
    else if (groundLength < 50000)
        statute = 1609.34;
    else if (groundLength < 500000)
        statute = 16093.4;
    const int n = static_cast<int>(std::trunc(groundLength / statute));
    const platform::CanvasRect& outer = FrameDrawing.outer;
    // Centres all n divisions and then steps one to the right to reach zero. At 10 m per pixel
    // with n = 6 and a frame from 0 to 1200, the bar is 966 pixels long, starts at 117 and has its
    // zero at 278.
    const int x0 = (outer.left + outer.right - Rounded(n * statute / FrameDrawing.mpp)) / 2 +
                   Rounded(statute / FrameDrawing.mpp);
    int baseline = outer.bottom + 5 * h;
    for (const TborderBar& bar : bars) {
        // The scale text goes to the kilometre bar without imperial units and to the mile bar
        // without metric ones; with both wanted, no bar gets it.
        const bool ownText = bar.name == "KILOMETRES"       ? !imperial
                             : bar.name == "NAUTICAL MILES" ? false
                                                            : !metric;
        const std::string text = singleBar && ownText ? ScaleText(imperial, false) : std::string();
        DrawBar(canvas, bar, x0, baseline, h, 3.4, 10, false, text, 0.7, fontHeightPx);
        baseline += 4 * h;
    }
}

void DrawSmallScaleBars(platform::DeviceContext& canvas, int fontHeightPx, const std::string& font,
                        int barLengthPx, bool metric, bool imperial, bool /*nautical*/, bool singleBar) {
    const int length = BarLength(barLengthPx);
    const double groundLength = length * FrameDrawing.mpp;
    std::vector<TborderBar> bars = SmallScaleBarLayout(groundLength, metric, imperial, FrameDrawing.degreesMode);
    if (bars.empty())
        return;
    SelectBarFont(canvas, fontHeightPx, font);
    const int h = fontHeightPx / 2;
    const platform::CanvasRect& outer = FrameDrawing.outer;
    int baseline = outer.bottom + Rounded(4.5 * h);
    for (const TborderBar& bar : bars) {
        // Each bar is centred by itself, counting the division left of zero. Nine divisions of 100
        // m at 2 m per pixel put zero 200 pixels left of the centre, and the bar reaches 250
        // pixels to either side.
        const int x0 = (outer.left + outer.right) / 2 -
                       Rounded((bar.divisions - 1) * bar.division / FrameDrawing.mpp / 2);
        const bool feet = bar.name == "FEET";
        const bool ownText = feet ? !metric : !imperial;
        const std::string text = singleBar && ownText ? ScaleText(imperial, true) : std::string();
        DrawBar(canvas, bar, x0, baseline, h, 3.0, feet ? 5 : 10, true, text, 0.8, fontHeightPx);
        baseline += 4 * h;
    }
}

void DrawEquatorScale(platform::DeviceContext& canvas, int fontHeightPx, const std::string& font,
                      int barLengthPx, double scale, double gridInterval, double ppm) {
    if (!(scale > 0) || !(gridInterval > 0))
        return;
    SelectBarFont(canvas, fontHeightPx, font);
    const int length = BarLength(barLengthPx);
    const double step = gridInterval / 5;
    // Pixels of one step at the equator: 20,000 m at a scale of 1,000,000 and 10 pixels per
    // millimetre is 200 pixels.
    const double e = step * 1000 * ppm / scale;
    if (!(e > 0))
        return;
    if (!(length / (2 * e) <= kMostDivisions))
        return;
    // The row at 60° is twice as long as the equator's, since cos 60° is 0.5, so only half the
    // length is filled here. A length of 1700 with e = 200 gives n = 4: 800 pixels at the equator,
    // 1600 at 60°.
    int n = static_cast<int>(std::trunc(length / (2 * e)));
    // An even count gives the last tick a number and puts the middle curve on the centre line.
    while (n > 0 && n % 2 == 1)
        --n;
    const platform::CanvasRect& outer = FrameDrawing.outer;
    const int centre = (outer.left + outer.right) / 2;
    const double equatorRow = outer.bottom + 6 * ppm;
    const double topRow = outer.bottom + 1 * ppm;
    // Rows are spaced linearly by latitude, from the equator 6 mm below the frame up to 60° at 1
    // mm; 30° lies at 3.5 mm.
    const auto rowY = [&](double latitude) { return equatorRow + (topRow - equatorRow) * latitude / 60; };
    // On a map where a degree of longitude is equally wide at each latitude, a fixed ground
    // distance grows by 1 / cos(latitude).
    const auto rowLength = [&](double latitude) {
        return n * e / std::cos(latitude * 3.14159265358979 / 180);
    };
    const auto rowLeft = [&](double latitude) { return centre - rowLength(latitude) / 2; };
    for (const double latitude : {0.0, 15.0, 30.0, 45.0, 60.0}) {
        canvas.MoveTo(Rounded(rowLeft(latitude)), Rounded(rowY(latitude)));
        canvas.LineTo(Rounded(rowLeft(latitude) + rowLength(latitude)), Rounded(rowY(latitude)));
    }
    canvas.SetTextAlign(platform::AlignLeft | platform::AlignBaseline);
    const auto rightOf = [&](double latitude) {
        return Rounded(rowLeft(latitude) + rowLength(latitude) + 5 * ppm + 0.7 * fontHeightPx);
    };
    canvas.TextOut(rightOf(0), Rounded(rowY(0)), "Scale at the Equator");
    canvas.TextOut(rightOf(30), Rounded(rowY(30)), "30\xC2\xB0 Latitude");
    canvas.TextOut(rightOf(60), Rounded(rowY(60)), "60\xC2\xB0");
    canvas.SetTextAlign(platform::AlignCentre | platform::AlignTop);
    const int tickBottom = Rounded(equatorRow + 0.21 * fontHeightPx);
    for (int k = 0; k <= n; ++k) {
        const int x = Rounded(rowLeft(0) + k * e);
        canvas.MoveTo(x, Rounded(equatorRow));
        canvas.LineTo(x, tickBottom);
        std::vector<platform::CanvasPoint> curve;
        // One point per degree, 61 in all, makes the line through equal ground distances look
        // curved. It starts at the top of the equator tick.
        for (int latitude = 0; latitude <= 60; ++latitude)
            curve.push_back({Rounded(rowLeft(latitude) + k * e / std::cos(latitude * 3.14159265358979 / 180)),
                             Rounded(rowY(latitude))});
        canvas.Polyline(curve.data(), static_cast<int>(curve.size()));
        if (k % 2 == 0)
            canvas.TextOut(x, tickBottom, WithThousands(k * step / 1000));
    }
    // The caption relies on the centred, top-aligned setting made for the tick numbers and sits
    // one font height below their top.
    platform::FontSpec small;
    small.height = Rounded(0.7 * fontHeightPx);
    small.face = font;
    canvas.SelectFont(small);
    canvas.TextOut(centre, tickBottom + fontHeightPx, "K  I  L  O  M  E  T  R  E  S");
}
