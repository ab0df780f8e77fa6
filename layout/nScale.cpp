// SPDX-License-Identifier: GPL-3.0-or-later
#include "layout/nScale.h"

#include "base/bbase_drawing.h"
#include "base/nLanguage.h"
#include "base/nUnits.h"
#include "base/nUtils.h"

#include <cmath>
#include <exception>
#include <utility>
#include <vector>

// Draws scale bars in several styles and a bull's-eye of distance rings, in metric, imperial or
// latitude/longitude units. Both drawings first call ChooseScaleBarUnit, which picks a round unit
// for the scale and fills this shared record with its divisions, labels and size class. The
// drawing code reads the record afterwards, so the choice must come first, and a later choice
// overwrites it. DrawScaleBar then passes the unit and the ground length of one canvas unit to a
// BarDrawing, which settles the label mode before it lays out lines, ticks and texts.
TScaleBarUnit ScaleBarUnit;

namespace {

using platform::CanvasPoint;
using platform::ColourRef;
using platform::DeviceContext;

constexpr int kLatLongProjection = 100;
// Metres in a yard. Imperial units are counted in yards while the canvas scale is in metres, so
// lengths are multiplied by this before they are drawn.
constexpr double kYardFactor = 0.914401828;
// The starting units stay in force when the scale lies above the largest threshold, 1.25e8: 2500
// km here, and 2000 miles of 1760 yards below.
constexpr double kInitialMetricUnit = 2500000;
constexpr double kInitialImperialUnit = 3520000;

bool LatLongMap() {
    return ProjectionCode == kLatLongProjection;
}

bool ImperialUnits() {
    return LinearUnit > 1;
}

int Rounded(double value) {
    return static_cast<int>(std::nearbyint(value));
}

// Thresholds of the metric steps: 1.25, 0.5 and 0.3 times each power of ten from 1e8 down to
// 1e-8, giving a unit of 1/125, 1/100 and 1/120 of the threshold (the 1-2.5-5 series).
std::vector<std::pair<double, double>> MetricSteps() {
    // The order matters: thresholds fall, and ChooseScaleBarUnit keeps the last one that is not
    // below the scale. For 10000 that is 12500 with a unit of 100, for 5000 it is 5000 with a unit
    // of 50.
    std::vector<std::pair<double, double>> steps;
    for (int power = 8; power >= -8; --power) {
        const double ten = std::pow(10.0, power);
        steps.emplace_back(1.25 * ten, 1.25 * ten / 125);
        steps.emplace_back(0.5 * ten, 0.5 * ten / 100);
        steps.emplace_back(0.3 * ten, 0.3 * ten / 120);
    }
    return steps;
}

// Yards: miles, their halves and quarters and round yards above, feet and inches below.
const std::pair<double, double> kImperialSteps[] = {
    {1.25e8, 1760000},
    {5e7, 880000},
    {1.25e7, 176000},
    {5e6, 88000},
    {1.25e6, 17600},
    {5e5, 8800},
    {1.25e5, 1760},
    {5e4, 880},
    {3e4, 440},
    {12500, 100},
    {5000, 50},
    {3000, 20},
    {1250, 10},
    {500, 5},
    {300, 2},
    {125, 1},
    {50, 1.0 / 3},
    {20, 1.0 / 12},
    {5, 1.0 / 36},
    {1.25, 1.0 / 180},
    {0.5, 1.0 / 360},
    {0.125, 1.0 / 1800},
    {0.05, 1.0 / 3600},
    {0.0125, 1.0 / 18000},
    {0.005, 1.0 / 36000},
    {0.00125, 1.0 / 180000},
    {0.0005, 1.0 / 360000},
    {0.000125, 1.0 / 1800000},
    {5e-5, 1.0 / 3600000},
    {1.25e-5, 1.0 / 18000000},
    {5e-6, 1.0 / 36000000},
};

int ImperialDivisions(double unit) {
    // A mile in 8 parts gives 220 yards and a quarter mile in 4 gives 110. Units of a third of a
    // yard and less round to 0 and take the default of 5.
    switch (static_cast<long long>(std::llround(unit))) {
    case 1760:
    case 880:
        return 8;
    case 440:
        return 4;
    case 100:
    case 10:
    case 17600:
    case 176000:
        return 10;
    default:
        return 5;
    }
}

// A power of ten is cut into ten divisions, the 2.5 and 5 steps into five.
int MetricDivisions(double unit) {
    if (!(unit > 0))
        return 5;
    // The loops bring the unit to its leading figure: 250 falls through 25 and 2.5 to 0.25 and is
    // raised to 2.5, so it gets five divisions, while 100 falls to 1 and gets ten. Zero is refused
    // above because the second loop would never end on it.
    double leading = unit;
    // A small tolerance keeps 1e-9 scaled up (0.99999...) a power of ten.
    while (leading > 1 + 1e-9)
        leading /= 10;
    while (leading < 1 - 1e-9)
        leading *= 10;
    return std::nearbyint(leading) == 1 ? 10 : 5;
}

ColourRef RedOrGrey() {
    return GreyedColour(platform::RgbColour(255, 0, 0));
}

// A bar being drawn: its canvas, geometry and words.
class BarDrawing {
public:
    BarDrawing(DeviceContext& canvas, double unit, double groundPerUnit)
        : m_canvas(canvas), m_unit(unit), m_m(groundPerUnit) {}

    void Draw(int style, int left, const TScaleBarParams& params);

private:
    // Canvas length of a number of bar units. At 1:10000 with 10 canvas units per millimetre, m_m
    // is 10000 / (10 * 1000) = 1 metre, so a unit of 100 metres is 100 canvas units long. m_yards
    // is 1 until ChooseMode sets it, so lengths are right only after that call.
    int L(double units) const { return Rounded(units * m_unit / m_m * m_yards); }
    void Line(int x1, int y1, int x2, int y2) {
        m_canvas.MoveTo(x1, y1);
        m_canvas.LineTo(x2, y2);
    }
    void Fill(int x1, int y1, int x2, int y2, ColourRef colour) {
        const platform::PenSpec pen = m_canvas.SelectPen(platform::PenSpec{platform::PenStyle::Null, 0, 0});
        const platform::BrushSpec brush =
            m_canvas.SelectBrush(platform::BrushSpec{platform::BrushStyle::Solid, colour});
        // The corners are sorted because callers pass the base line before the top. The null pen
        // leaves the area without an outline, and the previous pen and brush are put back
        // afterwards.
        m_canvas.Rectangle(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2) + 1, std::max(y1, y2) + 1);
        m_canvas.SelectBrush(brush);
        m_canvas.SelectPen(pen);
    }
    // One tick label of the bar, in the bar's label mode.
    void DrawTickLabel(int x, int y, double value) {
        m_canvas.SetBackgroundMode(platform::BackgroundMode::Transparent);
        m_canvas.TextOut(x, y, ScaleBarTickText(m_mode, m_unit, value, m_latLong));
    }
    void UnitTicks(int left, int from, int to, int labelRow, bool fromOne) {
        // With fromOne the zero stands at the second tick, leaving the first unit to its left for
        // the subdivisions: a unit of 100 is labelled 100, 0, 100, 200. Without it the labels run
        // 0, 100, 200.
        for (int j = 0; j <= m_n; ++j) {
            Line(left + L(j), from, left + L(j), to);
            DrawTickLabel(left + L(j), labelRow, (fromOne ? std::abs(j - 1) : j) * m_unit);
        }
    }
    // The ticks of the first unit's tenths, from the base line up by the bar's thickness.
    void TenthTicks(int left, int base, int thickness) {
        for (int j = 1; j <= 9; ++j)
            Line(left + L(0.1 * j), base, left + L(0.1 * j), base - thickness);
    }
    void ChooseMode(bool imperial);
    void DrawTexts(int left, int textTop, double scale, bool imperial);

    DeviceContext& m_canvas;
    double m_unit;
    double m_m;
    double m_yards = 1;
    int m_mode = 0;
    int m_n = 0;
    bool m_latLong = false;
    std::string m_smallWord, m_largeWord;
};

void BarDrawing::ChooseMode(bool imperial) {
    // The tests run from coarse to fine and a later match replaces an earlier one, so their order
    // counts. Each mode number must fit its factor in ScaleBarTickText: a unit of 0.5 gives mode
    // 4, whose factor of 1000 turns it into 500 millimetres.
    m_mode = 0;
    if (m_unit >= 250)
        m_mode = 1;
    if (m_unit >= 1000)
        m_mode = 2;
    if (m_unit < 1) {
        m_mode = 4;
        m_largeWord = "millimetres";
    }
    if (m_unit < 0.0001) {
        m_mode = 5;
        m_largeWord = "micrometres";
    }
    if (m_unit < 1e-7) {
        m_mode = 6;
        m_largeWord = "nanometres";
    }
    if (!imperial)
        return;
    // From here on the unit is in yards, and the metric mode chosen above is replaced in either
    // branch.
    m_yards = kYardFactor;
    if (m_unit >= 1760) {
        m_mode = 3;
    } else {
        m_mode = 10;
        m_largeWord = "feet";
    }
    // Limits fall, so the last match wins. A unit of 1/12 yard stops at mode 11 and is labelled 3
    // inches; 1/180 yard goes on to mode 12 and is labelled 2 tenths of an inch.
    const std::pair<double, std::pair<int, const char*>> inches[] = {
        {1.0 / 6, {11, "inches"}},
        {0.01, {12, "tenths of an inch"}},
        {0.001, {13, "hundredths of an inch"}},
        {0.0001, {14, "thousandths of an inch"}},
        {0.00001, {15, "1/10,000's of an inch"}},
    };
    for (const auto& [limit, choice] : inches) {
        if (m_unit <= limit) {
            m_mode = choice.first;
            m_largeWord = choice.second;
        }
    }
}

void BarDrawing::DrawTexts(int left, int textTop, double scale, bool imperial) {
    std::string word = m_largeWord;
    if (m_latLong)
        word = ScaleBarUnit.angleWord;
    else if (m_mode == 0)
        word = m_smallWord;
    // The unit word ends at the right end of the bar, and the ratio starts at its left end on the
    // same line.
    m_canvas.SetTextAlign(platform::AlignRight | platform::AlignTop);
    m_canvas.TextOut(left + Rounded(m_n * m_unit / m_m), textTop, word);
    // A bar in degrees, minutes or seconds carries no 1:n ratio.
    if (m_latLong)
        return;
    std::string text =
        scale > 20 ? IntegerWithThousands(std::llround(scale)) : FormatReal(DecimalsOf(scale), scale);
    if (imperial) {
        // Feet on the ground for one inch on the map: 1:1200 gives 100 feet. A result within 0.05
        // of a whole number is written as that number, others with two decimals, as 104.17 for
        // 1:1250.
        const double feetPerInch = scale / 12;
        const double whole = std::nearbyint(feetPerInch);
        const std::string feet = std::fabs(feetPerInch - whole) <= 0.05 ? std::to_string(std::llround(whole))
                                                                        : FormatReal(2, feetPerInch);
        text += "  1\" = " + feet + " feet";
    }
    m_canvas.SetTextAlign(platform::AlignLeft | platform::AlignTop);
    m_canvas.TextOut(left, textTop, "1:" + text);
}

void BarDrawing::Draw(int style, int left, const TScaleBarParams& params) {
    // A negative style asks for the screen version of the same bar, which takes a font of 12
    // scaled pixels instead of the given height.
    const bool screen = style < 0;
    style = std::abs(style);
    m_latLong = LatLongMap();
    // A latitude/longitude map keeps to the metric rules in the alternating bar.
    const bool imperial = ImperialUnits() && !(m_latLong && style == 6);
    m_smallWord = ImperialUnits() ? "yards" : "metres";
    m_largeWord = ImperialUnits() ? "miles" : "km";
    if (m_latLong)
        m_smallWord = m_largeWord = "";
    // Must run before anything is measured or labelled, since it sets m_yards for L and m_mode for
    // the tick texts.
    ChooseMode(imperial);

    const int fh = screen ? ScaledPixels(12) : params.fontHeight;
    platform::FontSpec font;
    font.height = fh;
    font.face = params.fontName;
    m_canvas.SelectFont(font);
    int width = params.width;
    // The margins grow with the font so that the labels centred on the end ticks have room. The
    // diagonal bar gets a wider one on the left.
    if (style == 4) {
        left += 2 * fh;
        width -= 5 * fh;
    } else {
        left += fh;
        width -= 4 * fh;
    }
    const int t = Rounded(0.6 * fh);
    // Only whole units are drawn: a width of 650 at 1 metre per canvas unit and a unit of 100
    // metres gives 6.
    m_n = static_cast<int>(std::trunc(width * m_m / m_unit));
    if (m_n < 0)
        m_n = 0;
    m_canvas.SetTextAlign(platform::AlignCentre | platform::AlignTop);
    m_canvas.SetBackgroundMode(platform::BackgroundMode::Transparent);
    m_canvas.SelectPen(platform::PenSpec{});
    const int top = params.top;
    // Height from the top down to the base line. The diagonal bars raise it to 6.7 font heights to
    // make room for their ten rows, and the texts start just below it.
    int s = Rounded(2.2 * fh);
    switch (style) {
    case 0:
    case 1: {
        const int b = top + s - 1;
        Line(left, b, left + L(m_n), b);
        if (style == 1)
            Line(left, b - t, left + L(m_n), b - t);
        UnitTicks(left, b, b - fh, b - 2 * fh, true);
        TenthTicks(left, b, t);
        break;
    }
    case 2:
    case 3: {
        const int b = top + s - 1;
        const ColourRef filled = style == 2 ? RedOrGrey() : platform::RgbColour(0, 0, 0);
        const ColourRef white = platform::RgbColour(255, 255, 255);
        const int tenth = Rounded(0.1 * m_unit / m_m * m_yards);
        // The first unit is cut into ten tenths, five filled and five white in turn; the whole
        // units after it alternate in the loop below.
        for (int j = 0; j <= 4; ++j) {
            const int dark = left + L(0.2 * j);
            Fill(dark, b - t, dark + tenth + 1, b, filled);
            const int light = left + L(0.2 * j + 0.1);
            Fill(light, b - t, light + tenth, b, white);
        }
        for (int i = 1; i <= m_n - 1; ++i)
            Fill(left + L(i), b, left + L(i) + L(1), b - t, i % 2 == 1 ? filled : white);
        // The long edges and ticks come after the fills, which would otherwise paint over them.
        Line(left, b, left + L(m_n), b);
        Line(left, b - t, left + L(m_n), b - t);
        UnitTicks(left, b, b - fh, b - 2 * fh, true);
        TenthTicks(left, b, t);
        break;
    }
    case 4: {
        s = Rounded(6.7 * fh);
        const int b = top + s - 1;
        const int r = Rounded(0.5 * fh);
        // Row 0 is the base line and starts one unit in; each higher row starts a tenth of a unit
        // further left, until row 10 starts at the left end. The starts follow the diagonal drawn
        // next.
        for (int row = 0; row <= 10; ++row)
            Line(left + L((10 - row) * 0.1), b - row * r, left + L(m_n) + 1, b - row * r);
        const double x1 = left + L(1), y1 = b, x2 = left, y2 = b - 10 * r;
        Line(Rounded(x1), Rounded(y1), Rounded(x2), Rounded(y2));
        // The offset perpendicular to the diagonal, towards its lower left.
        const double theta = std::atan2(static_cast<double>(L(1)), 10.0 * r);
        const auto offset = [&](double d) {
            return std::pair<double, double>{-d * std::cos(theta), d * std::sin(theta)};
        };
        // Two lines parallel to the diagonal, which the long and the short ticks below just reach.
        for (const double d : {static_cast<double>(r), r / 2.0}) {
            const auto [dx, dy] = offset(d);
            Line(Rounded(x1 + dx), Rounded(y1 + dy), Rounded(x2 + dx), Rounded(y2 + dy));
        }
        for (int k = 0; k <= 50; ++k) {
            // Counted from the diagonal's upper end.
            const double px = x2 + (x1 - x2) * k / 50.0;
            const double py = y2 + (y1 - y2) * k / 50.0;
            // The 51 ticks cut the diagonal into fiftieths of a unit. Every fifth one is twice as
            // long and marks a tenth.
            const auto [dx, dy] = offset(k % 5 == 0 ? r : r / 2.0);
            Line(Rounded(px), Rounded(py), Rounded(px + dx), Rounded(py + dy));
        }
        for (int j = 0; j <= m_n; ++j) {
            // The first upright starts at the top row, because the diagonal cuts off the corner
            // beneath it.
            Line(left + L(j), j == 0 ? b - 10 * r : b, left + L(j), b - fh - 9 * r);
            DrawTickLabel(left + L(j), b - 2 * fh - 9 * r, std::abs(j - 1) * m_unit);
        }
        DrawTickLabel(left + L(1), top + s, 0);
        break;
    }
    case 5: {
        s = Rounded(6.7 * fh);
        const int b = top + s - 1;
        const int r = Rounded(0.5 * fh);
        for (int row = 0; row <= 10; ++row)
            Line(left, b - row * r, left + L(m_n) + 1, b - row * r);
        m_canvas.SelectPen(platform::PenSpec{platform::PenStyle::Solid, 1, RedOrGrey()});
        // Each diagonal moves one unit to the left over ten rows, so it crosses row 3 at 0.3 of a
        // unit from its foot. This lets tenths be read in any unit of the bar.
        for (int i = 0; i <= m_n - 1; ++i)
            Line(left + L(i + 1), b, left + L(i), b - 10 * r);
        m_canvas.SelectPen(platform::PenSpec{});
        UnitTicks(left, b, b - fh - 9 * r, b - 2 * fh - 9 * r, false);
        break;
    }
    case 6: {
        const int b = top + s - 1;
        // The right edge is taken from L(i + 1), the same value as the next left edge, so rounding
        // leaves no gap between neighbours.
        for (int i = 0; i <= m_n - 1; ++i)
            Fill(left + L(i), b, left + L(i + 1), b - t,
                 i % 2 == 0 ? RedOrGrey() : platform::RgbColour(255, 255, 255));
        Line(left, b, left + L(m_n), b);
        Line(left, b - t, left + L(m_n), b - t);
        UnitTicks(left, b, b - fh, b - 2 * fh, false);
        break;
    }
    default:
        break;
    }
    DrawTexts(left, top + s, params.scale, imperial);
}

} // namespace

platform::ColourRef GreyedColour(platform::ColourRef colour) {
    if (!GreyDrawing)
        return colour;
    // The plain mean of the three parts: pure red gives 255 / 3 = 85.
    const int grey = (platform::RedOf(colour) + platform::GreenOf(colour) + platform::BlueOf(colour)) / 3;
    return platform::RgbColour(grey, grey, grey);
}

// The scale is changed in place on a latitude/longitude map, so callers that still need the
// original pass a copy.
double ChooseScaleBarUnit(double& scale) {
    TScaleBarUnit& chosen = ScaleBarUnit;
    chosen.angleWord = "degrees";
    if (LatLongMap()) {
        // Small scales move to a finer angle, in two steps if needed: 50 becomes 3000 in minutes
        // and stops there, while 1 becomes 60 and then 3600 in seconds.
        if (scale < 125) {
            chosen.angleWord = "minutes";
            scale *= 60;
        }
        if (scale < 125) {
            chosen.angleWord = "seconds";
            scale *= 60;
        }
    }
    const double factor = ScreenScalingFactor > 0 ? ScreenScalingFactor : 1;
    // The screen factor influences only which unit is picked; the scale handed back does not
    // contain it.
    const double p = scale * factor;
    const bool imperial = ImperialUnits();
    double unit = imperial ? kInitialImperialUnit : kInitialMetricUnit;
    if (imperial) {
        for (const auto& [threshold, value] : kImperialSteps)
            if (p <= threshold)
                unit = value;
    } else {
        static const std::vector<std::pair<double, double>> steps = MetricSteps();
        for (const auto& [threshold, value] : steps)
            if (p <= threshold)
                unit = value;
    }
    chosen.divisions = imperial ? ImperialDivisions(unit) : MetricDivisions(unit);
    chosen.divisionLength = unit / chosen.divisions;
    // The classes decide between small and large unit names, and BullsEyeRingText uses them for
    // its decimals. The limits are compared with yards as well as metres, so 440 yards is class 1
    // and is labelled in miles.
    chosen.sizeClass = unit >= 1000 ? 2 : unit >= 250 ? 1 : 0;
    if (imperial)
        chosen.unitLabel = chosen.sizeClass == 0 ? TextOfId(9613, "yds") : TextOfId(9611, "miles");
    else
        chosen.unitLabel = chosen.sizeClass == 0 ? TextOfId(9600, "metres") : TextOfId(9610, "Kms");
    return unit;
}

std::string ScaleBarTickText(int mode, double unit, double value, bool latLong) {
    double factor = 1;
    if (!latLong) {
        switch (mode) {
        case 1:
        case 2:
            factor = 1.0 / 1000;
            break;
        case 3:
            factor = 1.0 / 1760;
            break;
        case 4:
            factor = 1000;
            break;
        case 5:
            factor = 1e6;
            break;
        case 6:
            factor = 1e9;
            break;
        case 10:
            factor = 3;
            break;
        case 11:
            factor = 36;
            break;
        case 12:
            factor = 360;
            break;
        case 13:
            factor = 3600;
            break;
        case 14:
            factor = 36000;
            break;
        case 15:
            factor = 360000;
            break;
        default:
            break;
        }
    }
    // Miles are whole; the other units take the decimals their unit needs.
    const int decimals = !latLong && mode == 3 ? 0 : DecimalsOf(unit * factor);
    std::string text = FormatReal(decimals, value * factor);
    if (text == "0.00")
        text = "0";
    return text;
}

void DrawScaleBar(platform::DeviceContext& canvas, int style, int left, const TScaleBarParams& params) {
    try {
        // A copy, because the unit choice may turn it into minutes or seconds, while DrawTexts
        // prints the untouched params.scale.
        double scale = params.scale;
        const double unit = ChooseScaleBarUnit(scale);
        if (!(params.unitsPerMM > 0))
            return;
        // The scale as the unit choice left it: in minutes or seconds for a small
        // latitude/longitude scale, as the unit is.
        const double groundPerUnit = scale / (params.unitsPerMM * 1000);
        // Both values are used as divisors while the bar is laid out.
        if (groundPerUnit == 0 || !(unit > 0))
            return;
        BarDrawing bar(canvas, unit, groundPerUnit);
        bar.Draw(style, left, params);
    } catch (const std::exception&) {
        // A scale bar that cannot be drawn leaves what is drawn so far.
    }
}

std::string BullsEyeRingText(double value, int sizeClass, bool imperial) {
    std::string text;
    if (sizeClass == 0) {
        text = FormatReal(0, value);
    } else {
        // Class 1 covers quarters and halves and needs two decimals: 250 metres and 440 yards both
        // give 0.25. Class 2 is written whole.
        const double large = imperial ? value / 1760 : value / 1000;
        text = FormatReal(sizeClass == 1 ? 2 : 0, large);
    }
    if (text == "0.00")
        text = "0";
    return text;
}

void DrawBullsEye(platform::DeviceContext& dc, int /*style*/, int centreX, int centreY, int radius,
                  double unitsPerMM, double scale) {
    if (!(unitsPerMM > 0))
        return;
    dc.SetTextColour(platform::RgbColour(255, 0, 0));
    double unitScale = scale;
    const double unit = ChooseScaleBarUnit(unitScale);
    const double groundPerUnit = scale / (unitsPerMM * 1000);
    const bool imperial = ImperialUnits();
    const double factor = imperial ? kYardFactor : 1;
    // Ring and division lengths go to metres here to match groundPerUnit, while the ring labels
    // below keep to the chosen unit, yards included.
    const double ringStep = unit * factor;
    const double divisionLength = ScaleBarUnit.divisionLength * factor;
    if (!(groundPerUnit > 0) || !(ringStep > 0))
        return;
    // Whole rings that fit in the radius: 450 canvas units at 1 metre each and rings of 100 metres
    // give 4. If not even one fits, no circle, label or cross is drawn.
    const int n = static_cast<int>(std::trunc(radius * groundPerUnit / ringStep));
    if (n <= 0)
        return;
    const int divisions = std::max(1, ScaleBarUnit.divisions);
    // Without a brush the circles are not filled, so a larger one does not cover those inside it.
    dc.SelectBrush(platform::BrushSpec{platform::BrushStyle::Null, 0});
    dc.SetBackgroundMode(platform::BackgroundMode::Transparent);
    dc.SetTextAlign(platform::AlignCentre | platform::AlignBottom);
    int outer = 0;
    for (int i = 1; i <= n * divisions; ++i) {
        // Multiplied out from the centre for each circle instead of adding rounded steps, so
        // rounding errors do not build up. With 10 divisions, circles 10, 20 and so on are the
        // black rings and the rest are light grey.
        const int r = Rounded(divisionLength / groundPerUnit * i);
        const ColourRef colour = i % divisions == 0 ? platform::RgbColour(0, 0, 0) : platform::RgbColour(192, 192, 192);
        dc.SelectPen(platform::PenSpec{platform::PenStyle::Solid, 1, colour});
        DrawSafeEllipse(dc, centreX - r, centreY - r, centreX + r, centreY + r);
        outer = r;
    }
    dc.SelectPen(platform::PenSpec{});
    int labelX = centreX;
    for (int j = 1; j <= n; ++j) {
        labelX = centreX + Rounded(j * ringStep / groundPerUnit);
        DrawTextOutline(dc, labelX, centreY, BullsEyeRingText(j * unit, ScaleBarUnit.sizeClass, imperial));
    }
    dc.SetTextAlign(platform::AlignRight | platform::AlignBottom);
    // labelX still holds the position of the outermost ring, so the unit name ends there.
    DrawTextOutline(dc, labelX, centreY, ScaleBarUnit.unitLabel);
    // The cross reaches to the outermost circle drawn, which can be less than the radius asked
    // for.
    dc.MoveTo(centreX - outer, centreY);
    dc.LineTo(centreX + outer, centreY);
    dc.MoveTo(centreX, centreY - outer);
    dc.LineTo(centreX, centreY + outer);
}
