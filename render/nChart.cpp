// SPDX-License-Identifier: GPL-3.0-or-later
// The chart engine: charts from ini sections, legend samples and the data charts of objects.
#include "render/nChart.h"

#include "base/NumberFormat.h"
#include "base/bPolyIni.h"
#include "base/bbase.h"
#include "base/bbase_drawing.h"
#include "base/nDefault.h"
#include "base/nFont.h"
#include "base/nOS.h"
#include "base/nUtils.h"
#include "data/nIniFile.h"
#include "layout/nMeta98.h"
#include "render/dPaint.h"
#include "render/nLabelBox.h"
#include "styles/nEmf.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

namespace {

using platform::CanvasPoint;
using platform::ColourRef;
using platform::DeviceContext;
using platform::RgbColour;

// Four degrees in radians (4 x pi / 180): the angle DrawPieSector spans with one chord, so that a
// full turn becomes 90 chords.
constexpr double kFourDegrees = 0.0698131700797732;
constexpr int kPictureUnits = 1000; // 100 mm in 0.1 mm
// Unit squares above the picture are not drawn: a huge value must not make a huge loop.
constexpr int kPictureTop = -kPictureUnits;

// With the default rounding mode, nearbyint takes halves to the even neighbour: 2.5 gives 2 and
// 3.5 gives 4.
int Rounded(double value) {
    return static_cast<int>(std::nearbyint(value));
}

// The chart being drawn: one at a time.
struct ChartState {
    // Borrowed from the caller or from a local of DrawChartSample. EmptyChart sets it back to null
    // before the drawing functions return, so that it does not outlive the ini object.
    TmyIniFile* ini = nullptr;
    std::string section;
    // Runs in step with `labels`: entry i of both belongs to item i, so an item has to be added to
    // both lists.
    std::vector<double> values;
    std::vector<std::string> labels;
    std::string caption;
    // The value drawn at full size: the whole height of a bar or graph, or the full turn of a
    // percentage pie. The drawing code divides by it, so it must be above 0.
    double reference = 100;
    double pixelsPerMM = 3.5;
    double labelSize = 4;
    bool withLabels = false;
    // Set by DrawChartSample alone. When it is empty, DrawChartCaption derives the label font from
    // the caption's font.
    std::optional<platform::FontSpec> labelFont;
    ColourRef labelFontColour = 0;
    // The anchor in picture units. Pies, spots and triangles are centred on it; bars and
    // histograms stand on cy as their base line, and the percentage label has its tip there.
    int cx = 500, cy = 500;
    // Sample colours of a legend: the section's colours without the series defaults.
    bool plainSection = false;
};

// One static object shared by all the helpers, which is why they take no chart argument. It keeps
// its contents between charts, so each drawing function starts with EmptyChart and then sets the
// fields it relies on.
ChartState& Chart() {
    static ChartState chart;
    return chart;
}

// Item i's colour: the section's "data colour <i + 1>", -1 meaning the series colour; a missing
// key is black.
ColourRef DataColour(int item) {
    const ChartState& chart = Chart();
    if (chart.ini == nullptr)
        return ChartColour(item);
    const int32_t colour =
        chart.ini->ReadInteger(chart.section, "data colour " + std::to_string(item + 1), 0);
    // Falling back to ChartColour can write to the main configuration file, so even a plain
    // drawing may have that side effect.
    return colour == -1 ? ChartColour(item) : static_cast<ColourRef>(colour);
}

void SelectColour(DeviceContext& canvas, ColourRef colour) {
    platform::BrushSpec brush;
    brush.colour = colour;
    canvas.SelectBrush(brush);
}

// Fonts here carry negative heights (see `font.height = -f` below), so the sign is dropped before
// the height is used as a distance.
int FontHeight(const DeviceContext& canvas) {
    return std::abs(canvas.Font().height);
}

// A recording canvas goes through the Emf helper, any other through its own method. TextAt makes
// the same choice, and the two must agree for the alignment to apply to the text that follows.
void SetTextAlign(DeviceContext& canvas, unsigned flags) {
    if (auto* recording = dynamic_cast<TmyCanvas*>(&canvas))
        EmfSetTextAlign(*recording, flags);
    else
        canvas.SetTextAlign(flags);
}

void TextAt(DeviceContext& canvas, int x, int y, const std::string& text) {
    canvas.SetBackgroundMode(platform::BackgroundMode::Transparent);
    if (auto* recording = dynamic_cast<TmyCanvas*>(&canvas))
        EmfTextOutSpaced(*recording, x, y, text);
    else
        canvas.TextOut(x, y, text);
}

// The caption in its label box, starting at y and reaching down; then the label font.
void DrawChartCaption(DeviceContext& canvas, int y) {
    // Called before labels are drawn, because it also switches from the caption font to the label
    // font. That switch happens even when the caption is empty.
    ChartState& chart = Chart();
    // Read before the font changes: both the box offsets and the 0.7 reduction below are measured
    // from the caption font.
    const int fontHeight = FontHeight(canvas);
    if (!chart.caption.empty()) {
        int kind = 0;
        ColourRef colour = RgbColour(255, 255, 255);
        if (chart.ini != nullptr) {
            kind = chart.ini->ReadInteger(chart.section, "label background", 0);
            colour = static_cast<ColourRef>(chart.ini->ReadInteger(chart.section, "label background colour",
                                                                   static_cast<int32_t>(colour)));
        }
        // Kinds 0 and 6 and anything outside 1 to 7 give no box; the caption text is still
        // written.
        if (kind != 0 && kind != 6 && kind >= 1 && kind <= 7) {
            const bool outlined = kind == 2 || kind == 3 || kind == 5 || kind == 7;
            platform::PenSpec pen;
            pen.style = outlined ? platform::PenStyle::Solid : platform::PenStyle::Null;
            // The old pen is put back after the box. Otherwise a Null pen would stay selected and
            // the chart drawn next would lose its outlines.
            const platform::PenSpec oldPen = canvas.SelectPen(pen);
            // Kinds 1 to 3 give fill mode 0, kinds 4 and 5 give 1, and kind 7 gives 2.
            const int fillMode = kind <= 3 ? 0 : kind <= 5 ? 1 : 2;
            DrawLabelBox(canvas, chart.caption, canvas.Font(), true, kind == 3, fillMode, colour, 0, 1,
                         Rounded(1.1 * fontHeight), y + Rounded(0.8 * fontHeight), chart.cx);
            canvas.SelectPen(oldPen);
        }
        SetTextAlign(canvas, platform::AlignCentre | platform::AlignTop);
        TextAt(canvas, chart.cx, y, chart.caption);
    }
    if (chart.labelFont) {
        canvas.SelectFont(*chart.labelFont);
        canvas.SetTextColour(chart.labelFontColour);
    } else {
        platform::FontSpec font = canvas.Font();
        // Labels are 0.7 of the caption's height, upright and of normal weight: a caption height
        // of 40 gives -28.
        font.height = -Rounded(0.7 * fontHeight);
        font.weight = 400;
        font.italic = false;
        canvas.SelectFont(font);
    }
}

// Needs at least one point, since it reads front() unchecked. CloseFigure joins the last point to
// the first, so callers do not repeat the start; pen and brush must be selected beforehand.
void PathThrough(DeviceContext& canvas, const std::vector<CanvasPoint>& points) {
    canvas.BeginPath();
    canvas.MoveTo(points.front().x, points.front().y);
    for (size_t i = 1; i < points.size(); ++i)
        canvas.LineTo(points[i].x, points[i].y);
    canvas.CloseFigure();
    canvas.EndPath();
    canvas.StrokeAndFillPath();
}

// An item past the end counts as 0, so the single-value signs can ask for item 0 even when the
// list is empty.
double Value(size_t item) {
    const ChartState& chart = Chart();
    return item < chart.values.size() ? chart.values[item] : 0;
}

std::string Label(size_t item) {
    const ChartState& chart = Chart();
    return item < chart.labels.size() ? chart.labels[item] : "";
}

void DrawPercentBar(DeviceContext& canvas, int height) {
    ChartState& chart = Chart();
    // Height 0 means the whole way from the base line to the picture's top edge. With cy = 500 the
    // frame runs from y 500 up to 0.
    const int h = height == 0 ? chart.cy : height;
    DrawChartCaption(canvas, chart.cy);
    const int d = Rounded(h / 10.0);
    // The frame for the full reference comes first, then the bar over it in the data colour. With
    // h = 500, a value of 60 out of 100 puts the bar's top at 500 - 300 = 200.
    EmfRectangle(canvas, chart.cx - d, chart.cy - h, chart.cx + d, chart.cy);
    SelectColour(canvas, DataColour(0));
    EmfRectangle(canvas, chart.cx - d, chart.cy - Rounded(h * Value(0) / chart.reference), chart.cx + d,
                 chart.cy);
}

// The radius follows the square root of the share, so that the sign's area is in proportion to the
// value. With cx = 500 a full share gives 300 and a quarter share gives 150; the floor of 2 keeps
// tiny values visible.
int SignRadius() {
    const ChartState& chart = Chart();
    const double share = static_cast<double>(RootOrZero(Value(0) / chart.reference));
    return std::max(2, Rounded(chart.cx * 0.6 * share));
}

void DrawPercentSpot(DeviceContext& canvas) {
    ChartState& chart = Chart();
    const int c = SignRadius();
    SelectColour(canvas, DataColour(0));
    canvas.Ellipse(chart.cx - c, chart.cy - c, chart.cx + c, chart.cy + c);
    DrawChartCaption(canvas, chart.cy + c);
}

void DrawPercentTriangle(DeviceContext& canvas) {
    ChartState& chart = Chart();
    const int c = SignRadius();
    // c is the distance from the centre to a corner. An equilateral triangle then has its base c /
    // 2 below the centre and corners sqrt(3) x c / 2 to each side: c = 300 gives half = 150 and w
    // = 260.
    const int half = c / 2;
    const int w = Rounded(std::sqrt(3.0) * half);
    SelectColour(canvas, DataColour(0));
    PathThrough(canvas,
                {{chart.cx, chart.cy - c}, {chart.cx + w, chart.cy + half}, {chart.cx - w, chart.cy + half}});
    DrawChartCaption(canvas, chart.cy + half);
}

void DrawPercentLabel(DeviceContext& canvas) {
    ChartState& chart = Chart();
    // The caption has to come first, because the font is then enlarged for the percentage figure.
    DrawChartCaption(canvas, chart.cy);
    const int b = Rounded(chart.cx / 10.0);
    platform::FontSpec font = canvas.Font();
    font.height = -6 * b;
    canvas.SelectFont(font);
    SetTextAlign(canvas, platform::AlignCentre | platform::AlignTop);
    // Scaled to the reference and written without decimals: 45 against a reference of 60 gives
    // "75%".
    const std::string text = FormatFixed(100 / chart.reference * Value(0), 0) + "%";
    platform::CanvasSize extent{0, 0};
    if (auto* recording = dynamic_cast<TmyCanvas*>(&canvas))
        EmfTextExtent(*recording, text, extent);
    else
        extent = canvas.TextExtent(text);
    // Half the text's width plus a margin of b. The extent must be measured after the large font
    // is selected, or the box would not fit the figure.
    const int c = std::max(b, b + extent.width / 2);
    const int e = Rounded(chart.cx * 0.6 / 10);
    const int t = extent.height;
    // A box from the picture's top edge down to t + e, with a pointer 2b wide at its root
    // narrowing to the tip at (cx, cy). The seven points go round clockwise.
    PathThrough(canvas, {{chart.cx - c, 0},
                         {chart.cx + c, 0},
                         {chart.cx + c, t + e},
                         {chart.cx + b, t + e},
                         {chart.cx, chart.cy},
                         {chart.cx - b, t + e},
                         {chart.cx - c, t + e}});
    TextAt(canvas, chart.cx, e / 2, text);
}

// A sector from angle a to b (radians, clockwise from straight up) in the colour, with its label.
void DrawPieSector(DeviceContext& canvas, int radius, double a, double b, ColourRef colour,
                   const std::string& label) {
    const ChartState& chart = Chart();
    // Sectors narrower than four degrees get a single chord. A sector of 60 per cent of a turn
    // spans 216 degrees and gets 54.
    const int steps = b - a >= kFourDegrees ? std::max(1, Rounded((b - a) / kFourDegrees)) : 1;
    const double step = (b - a) / steps;
    std::vector<CanvasPoint> points{{chart.cx, chart.cy}};
    for (int i = 0; i <= steps; ++i) {
        // The last point uses b itself instead of the accumulated steps, so neighbouring sectors
        // meet on the same rim point.
        const double t = i == steps ? b : a + i * step;
        // Angle 0 points straight up: sine goes to x, and cosine is subtracted because y grows
        // downwards.
        points.push_back(
            {chart.cx + Rounded(radius * std::sin(t)), chart.cy - Rounded(radius * std::cos(t))});
    }
    SelectColour(canvas, colour);
    PathThrough(canvas, points);
    // An empty sector is still stroked as a line from centre to rim, but it gets no label.
    if (!chart.withLabels || b <= a)
        return;
    const double m = (a + b) / 2;
    const int u = Rounded(chart.cx / 50.0);
    const auto onRay = [&](double distance) {
        return CanvasPoint{chart.cx + Rounded(distance * std::sin(m)),
                           chart.cy - Rounded(distance * std::cos(m))};
    };
    // The leader follows the sector's bisector from half the radius out to 1.3 radii, then runs
    // level for 6u. With cx = 500, u is 10, so the level part is 60 units long.
    const CanvasPoint inner = onRay(radius / 2.0);
    const CanvasPoint outer = onRay(1.3 * radius);
    const bool right = std::sin(m) >= 0;
    const int end = outer.x + (right ? 6 * u : -6 * u);
    canvas.MoveTo(inner.x, inner.y);
    canvas.LineTo(outer.x, outer.y);
    canvas.LineTo(end, outer.y);
    // Text on the right half starts at the leader's end and text on the left half finishes there,
    // so labels run away from the pie.
    SetTextAlign(canvas, (right ? platform::AlignLeft : platform::AlignRight) | platform::AlignBaseline);
    TextAt(canvas, end + (right ? 2 * u : -2 * u), outer.y - 3 * u, label);
}

void DrawPie(DeviceContext& canvas, int kind, int radius) {
    ChartState& chart = Chart();
    const int r = radius == 0 ? Rounded(chart.cy * 0.7) : radius;
    // The font height is read while the caption font is still selected; with labels on, it leaves
    // one more line of room under the pie.
    DrawChartCaption(canvas, chart.cy + r + (chart.withLabels ? FontHeight(canvas) : 0));
    // The whole disc goes underneath. It stays visible where the sectors do not complete the turn,
    // as with kind 1, or kind 12 when the values sum to less than the reference.
    canvas.Ellipse(chart.cx - r, chart.cy - r, chart.cx + r, chart.cy + r);
    const double fullTurn = 2 * std::numbers::pi;
    if (kind == 1) {
        DrawPieSector(canvas, r, 0, fullTurn * Value(0) / chart.reference, DataColour(0), Label(0));
        return;
    }
    double total = 0;
    for (double value : chart.values)
        total += value;
    // Kind 12 measures the sectors against the reference, kind 11 against their own sum. Values 1,
    // 1 and 2 as kind 11 take a quarter, a quarter and a half of the turn.
    const double whole = kind == 12 ? chart.reference : total;
    // Guards the divisions below: with nothing to share out, only the disc and the caption remain.
    if (whole <= 0)
        return;
    double sum = 0;
    for (size_t i = 0; i < chart.values.size(); ++i) {
        const double from = sum / whole * fullTurn;
        // The end angle comes from the same running sum that gives the next sector its start, so
        // rounding leaves no gap between them.
        sum += chart.values[i];
        DrawPieSector(canvas, r, from, sum / whole * fullTurn, DataColour(static_cast<int>(i)), Label(i));
    }
}

void DrawHistogram(DeviceContext& canvas, int kind, int height) {
    ChartState& chart = Chart();
    const int h = height == 0 ? chart.cy : height;
    DrawChartCaption(canvas, chart.cy);
    const int n = static_cast<int>(chart.values.size());
    if (n == 0)
        return;
    // g is the layout unit: the plot is 20g wide and centred on cx. With h = 500, g is 30 and the
    // plot runs from x 200 to 800.
    const int g = Rounded(0.06 * h);
    const int x0 = chart.cx - 10 * g;
    int f = 0;
    if (kind == 21 || kind == 22) {
        // Whole division, so the columns may stop a little short of the full width: 600 units over
        // 7 items give 85 each, 595 in all.
        f = 20 * g / n;
        platform::FontSpec font = canvas.Font();
        // The labels are turned upright, so their height lies across the column; it is cut down to
        // the column's width to keep neighbours from overlapping.
        if (f < FontHeight(canvas))
            font.height = -f;
        canvas.SelectFont(
            MakeAngledFont(std::abs(font.height), 900, font.weight >= 700, font.italic, font.face));
        SetTextAlign(canvas, platform::AlignLeft | platform::AlignBaseline);
    } else {
        // A graph of one item has one point: it stands on the axis.
        f = n > 1 ? 20 * g / (n - 1) : 0;
        // The axes in one stroke: the base line from right to left, the vertical axis up to the
        // reference height, then a short tick to the left.
        canvas.MoveTo(chart.cx + 10 * g, chart.cy);
        canvas.LineTo(x0, chart.cy);
        canvas.LineTo(x0, chart.cy - h);
        canvas.LineTo(chart.cx - Rounded(10.6 * g), chart.cy - h);
        platform::PenSpec pen;
        pen.colour = DataColour(0);
        // Selected after the axes are drawn, so that they keep the default pen while the graph
        // line takes the first data colour.
        canvas.SelectPen(pen);
        SetTextAlign(canvas, platform::AlignRight | platform::AlignBaseline);
        TextAt(canvas, chart.cx - 11 * g, chart.cy - h - g,
               FormatFixed(chart.reference, DecimalsOf(chart.reference)));
        TextAt(canvas, chart.cx - 11 * g, chart.cy - g, "0");
    }
    double running = 0;
    std::vector<CanvasPoint> line;
    for (int i = 0; i < n; ++i) {
        const double v = chart.values[i];
        const int xi = x0 + f * i;
        SelectColour(canvas, DataColour(i));
        switch (kind) {
        case 21: {
            const int top = chart.cy - Rounded(h * v / chart.reference);
            EmfRectangle(canvas, xi, top, xi + f, chart.cy);
            if (chart.withLabels)
                DrawTextOutline(canvas, xi, top - g, Label(i));
            break;
        }
        case 22: {
            // Only whole units count, so 4.9 gives four squares. The cap comes before the cast
            // because converting a double too large for an int is undefined.
            const int squares = v > 0 ? static_cast<int>(std::min(std::trunc(v), 1e6)) : 0;
            // An item without squares is marked by a stroke along the base line, so its column can
            // still be seen.
            if (squares == 0) {
                canvas.MoveTo(xi, chart.cy);
                canvas.LineTo(xi + f, chart.cy);
            }
            // Stops at the first square that would pass kPictureTop: with cy = 500 and f = 100, 15
            // squares at most are drawn, however large the value.
            for (int k = 0; k < squares && chart.cy - f * (k + 1) >= kPictureTop; ++k)
                EmfRectangle(canvas, xi, chart.cy - f * (k + 1), xi + f, chart.cy - f * k);
            if (chart.withLabels)
                DrawTextOutline(canvas, xi, chart.cy - f * squares - g, Label(i));
            break;
        }
        default: {
            running += v;
            // Kind 24 plots the running sum, kind 23 the value itself: 40, 30 and 70 appear as 40,
            // 70 and 140.
            const double shown = kind == 24 ? running : v;
            line.push_back({xi, chart.cy - Rounded(h * shown / chart.reference)});
            break;
        }
        }
    }
    // Kinds 21 and 22 leave the list empty; for graphs the points are gathered first and drawn as
    // one line.
    if (!line.empty())
        canvas.Polyline(line.data(), static_cast<int>(line.size()));
}

// Draws the kind of the chart state; false for an unknown kind.
bool DrawKind(DeviceContext& canvas, int kind, int size) {
    switch (kind) {
    case 1:
    case 11:
    case 12:
        // `size` is the full extent, while a pie takes a radius, hence the half. Size 0 stays 0
        // and lets each function choose its own default; kinds 3, 4 and 5 ignore the size.
        DrawPie(canvas, kind, size / 2);
        return true;
    case 2:
        DrawPercentBar(canvas, size);
        return true;
    case 3:
        DrawPercentLabel(canvas);
        return true;
    case 4:
        DrawPercentSpot(canvas);
        return true;
    case 5:
        DrawPercentTriangle(canvas);
        return true;
    case 21:
    case 22:
    case 23:
    case 24:
        DrawHistogram(canvas, kind, size);
        return true;
    default:
        return false;
    }
}

// Puts a known brush, pen and mix mode on the canvas, so that the first shapes do not depend on
// what it held before.
void StartDrawing(DeviceContext& canvas) {
    platform::BrushSpec brush;
    canvas.SelectBrush(brush);
    canvas.SelectPen(platform::PenSpec{});
    canvas.SetMixMode(platform::MixCopyPen);
}

// Forgets the items, the label font and the ini pointer. The caption, reference and other settings
// stay as they are, so a new drawing function must set them itself.
void EmptyChart() {
    ChartState& chart = Chart();
    chart.values.clear();
    chart.labels.clear();
    chart.labelFont.reset();
    chart.ini = nullptr;
}

} // namespace

int ChartKindOf(const std::string& type) {
    static const std::pair<const char*, int> kKinds[] = {
        {"single value percentage pie chart", 1},
        {"single value percentage bar chart", 2},
        {"single value percentage label", 3},
        {"single value percentage spot", 4},
        {"single value percentage triangle", 5},
        {"pie chart", 11},
        {"percentage pie chart", 12},
        {"histogram", 21},
        {"unit histogram", 22},
        {"graph", 23},
        {"cumulative graph", 24},
    };
    // The match is exact and case-sensitive, so callers lower-case the type first. They all treat
    // 0 as "draw nothing".
    for (const auto& [text, kind] : kKinds)
        if (type == text)
            return kind;
    return 0;
}

ColourRef ChartColour(int series) {
    static const ColourRef kBuiltIn[] = {
        RgbColour(255, 0, 0), RgbColour(0, 255, 0),     RgbColour(255, 255, 0),   RgbColour(0, 0, 255),
        RgbColour(128, 0, 0), RgbColour(220, 240, 255), RgbColour(255, 255, 220), RgbColour(192, 192, 192)};
    const std::string config = PathOfConfigFile();
    const std::string key = "colour " + std::to_string(series + 1);
    const int32_t stored = IniColourOr(config, "chart colours", key, -1);
    if (stored >= 0)
        return static_cast<ColourRef>(stored);
    // A series outside the table, negative ones included, is white; the range check must come
    // before the table is indexed.
    const ColourRef colour = series >= 0 && series < 8 ? kBuiltIn[series] : RgbColour(255, 255, 255);
    // Once written, the stored colour wins on later calls, so changing the built-in table does not
    // affect a configuration that already holds the key.
    IniWriteInteger(config, "chart colours", key, colour);
    return colour;
}

bool DrawChartFromIni(TmyIniFile& ini, const std::string& section) {
    ChartState& chart = Chart();
    EmptyChart();
    chart.cx = chart.cy = kPictureUnits / 2;
    const int count = ini.ReadInteger(section, "values", 0);
    if (count <= 0)
        return false;
    chart.ini = &ini;
    chart.section = section;
    chart.reference = ini.ReadDouble(section, "reference size", 100);
    // The reference is a divisor throughout the drawing code, so 0 or a negative one must not get
    // past this point.
    if (chart.reference <= 0)
        chart.reference = 100;
    chart.pixelsPerMM = ini.ReadDouble(section, "pixels per mm", 3.5);
    chart.labelSize = ini.ReadDouble(section, "label size", 4);
    ini.ReadString(section, "caption", chart.caption, "");
    std::string type;
    ini.ReadString(section, "type", type, "single value percentage pie chart");
    type = LowerText(type);
    // Outside chart libraries are not loaded: such a chart is not drawn, and an old picture
    // stays where it is.
    const int kind = type.find(',') == std::string::npos ? ChartKindOf(type) : 0;
    if (kind == 0) {
        // Drops the pointer to the caller's ini before leaving; it was set above.
        EmptyChart();
        return false;
    }
    // Items are read only as far as the section holds them: a damaged count makes no huge list.
    std::vector<std::string> keys;
    ini.ReadKeys(section, keys);
    // Each item needs a key of its own, so the number of keys bounds the loop: a count of 1000000
    // in a section of 20 keys reads 20 items at most.
    const int items = std::min<int>(count, static_cast<int>(keys.size()));
    for (int n = 1; n <= items; ++n) {
        std::string item;
        ini.ReadString(section, "value " + std::to_string(n), item, "");
        // Takes the label off the front and leaves the value in `item`: "North,12.5" gives the
        // label "North" and the number text "12.5".
        std::string label = TakeFirstField(item);
        chart.labels.push_back(label);
        char* end = nullptr;
        const std::string number = BasicTrimBlanks(item);
        const double value = std::strtod(number.c_str(), &end);
        // Text that does not start with a number, and infinities or NaN, count as 0. The item is
        // kept, so values, labels and data colours stay in step.
        chart.values.push_back(end == number.c_str() || !std::isfinite(value) ? 0 : value);
    }

    Temf metafile;
    metafile.SetWidthMm(100);
    metafile.SetHeightMm(100);
    TmyCanvas& canvas = metafile.Canvas();
    StartDrawing(canvas);
    std::string face;
    ini.ReadString(section, "label font", face, "Arial");
    // Millimetres times pixels per mm: the defaults 4 and 3.5 give a height of 14. This is the
    // caption's font; DrawChartCaption later reduces it for the labels.
    canvas.SelectFont(MakeFont(Rounded(chart.labelSize * chart.pixelsPerMM), 0,
                               ini.ReadBool(section, "label bold", false),
                               ini.ReadBool(section, "label italic", false), face));
    chart.withLabels = ini.ReadBool(section, "with labels", false);
    DrawKind(canvas, kind, 0);
    // The recording has to be closed before the metafile is saved.
    metafile.CloseCanvas();
    std::string target;
    ini.ReadString(section, "target", target, "");
    EmptyChart();
    // Without a target the chart is drawn but the result is still false, because nothing was
    // saved.
    return !target.empty() && metafile.SaveToFile(target);
}

bool MakeChartFile(const std::string& iniFile, const std::string& section) {
    TmyIniFile ini(iniFile);
    return DrawChartFromIni(ini, section);
}

bool DrawChartSample(Temf& metafile, const std::string& iniFile, const std::string& section) {
    ChartState& chart = Chart();
    EmptyChart();
    TmyIniFile ini(iniFile);
    // Points at a local object, so each way out after this line must go through EmptyChart.
    chart.ini = &ini;
    chart.section = section;
    chart.reference = 100;
    chart.pixelsPerMM = 10;
    const double width = metafile.WidthMm(), height = metafile.HeightMm();
    // Half the width in units of 0.1 mm: a sample 30 mm wide has its centre at x = 150.
    chart.cx = Rounded(5 * width);
    chart.cy = Rounded(5 * height);
    const int size = Rounded(10 * ini.ReadDouble(section, "chart size", 0));
    ini.ReadString(section, "caption", chart.caption, "");
    std::string type;
    ini.ReadString(section, "type", type, "");
    type = LowerText(type);
    int kind = type.find(',') == std::string::npos ? ChartKindOf(type) : 0;
    if (kind == 0) {
        EmptyChart();
        return false;
    }
    TmyCanvas& canvas = metafile.Canvas();
    StartDrawing(canvas);
    const auto fontOf = [&](const std::string& prefix) {
        std::string face;
        ini.ReadString(section, prefix + " font", face, "Arial");
        return MakeFont(Rounded(ini.ReadDouble(section, prefix + " font size", 3.5) * 10), 0,
                        ini.ReadBool(section, prefix + " bold", false),
                        ini.ReadBool(section, prefix + " italic", false), face);
    };
    canvas.SelectFont(fontOf("caption"));
    // A negative stored colour, such as -1, is raised to 0, which is black.
    canvas.SetTextColour(
        static_cast<ColourRef>(std::max(0, ini.ReadInteger(section, "caption font colour", 0))));
    // Having this set makes DrawChartCaption select the section's own label font instead of a
    // reduced caption font.
    chart.labelFont = fontOf("label");
    chart.labelFontColour =
        static_cast<ColourRef>(std::max(0, ini.ReadInteger(section, "label font colour", 0)));

    std::vector<std::string> keys;
    ini.ReadKeys(section, keys);
    const int labels = std::min<int>(ini.ReadInteger(section, "labels", 0), static_cast<int>(keys.size()));
    static const double kSeries[] = {40, 30, 70, 50};
    static const double kUnits[] = {4, 3, 7, 5};
    // The sample values can add up to more than the reference of 100 (40 + 30 + 70 + 50 = 190),
    // which would take a percentage pie past a full turn. As kind 11 they are shared out over
    // their own sum.
    if (kind == 12)
        kind = 11;
    const int items = kind <= 5 ? 1 : labels;
    for (int n = 1; n <= items; ++n) {
        std::string label;
        ini.ReadString(section, "label " + std::to_string(n), label, "");
        chart.labels.push_back(label);
        // Single-value signs show 60 against the reference of 100. The others cycle through four
        // values, with small ones for the unit histogram, where each unit is a square.
        chart.values.push_back(kind <= 5 ? 60 : kind == 22 ? kUnits[(n - 1) % 4] : kSeries[(n - 1) % 4]);
    }
    // These kinds grow upwards from cy, so their base line moves down from the middle to three
    // quarters of the height.
    if (kind == 2 || kind == 3 || kind >= 21)
        chart.cy = Rounded(7.5 * height);
    chart.withLabels = kind == 1 || kind == 11 || kind >= 21;
    // With the sum as reference, the last point of the cumulative line ends exactly at full
    // height.
    if (kind == 24) {
        double sum = 0;
        for (double value : chart.values)
            sum += value;
        chart.reference = sum > 0 ? sum : 100;
    }
    DrawKind(canvas, kind, size);
    metafile.CloseCanvas();
    EmptyChart();
    return true;
}

void DrawDataChart(DeviceContext& canvas, int x, int y, double sizeMM, double pixelsPerMM,
                   const std::string& dataText, bool yUp) {
    const std::string& project = PaintProjectFile;
    const std::string& layer = PaintLayerSection;
    std::string kindText;
    IniText(project, layer, "data chart", kindText);
    if (ChartKindOf(LowerText(kindText)) == 0)
        return;
    const double reference = IniReal(project, layer, "data chart 100 percent");
    double size = sizeMM;
    if (size == 0)
        size = IniReal(project, layer, "data chart size");
    // Written as a negation so that NaN also falls back to 15, along with 0 and negative sizes.
    if (!(size > 0))
        size = 15;
    const bool withLabels = LowerText(BasicTrimBlanks([&] {
                                std::string text;
                                IniText(project, layer, "data chart label", text);
                                return text;
                            }())) == "yes";

    // The file names are fixed, so each object's chart replaces the one before it; the picture
    // must be loaded before the next object is drawn.
    const std::string target = TempFolder() + "chart.emf";
    bool drawn = false;
    {
        TmyIniFile chart(TempFolder() + "chart.ini");
        // Clears the previous object's keys. Leftover items would otherwise stay in the section
        // and raise the key count that limits the reading.
        chart.EraseSection("chart");
        chart.WriteString("chart", "target", target);
        // Every line is an item; every "~" parts an item's alias from its value.
        std::string text;
        int items = 0;
        // Flattens the text into one comma list: "Town\r\nA~3\r\nB~5" becomes "Town,A,3,B,5" with
        // two items. Items are counted by the carriage returns, and line feeds are dropped.
        for (char c : dataText) {
            if (c == '\r') {
                text += ',';
                ++items;
            } else if (c == '~') {
                text += ',';
            } else if (c != '\n') {
                text += c;
            }
        }
        std::string caption;
        // Takes the first field off `text`, so the loop below finds alias and value in turn. The
        // order of these calls must match the order of the fields.
        nOS::Tos::SplitCommaField(text, caption);
        // This exact spelling in the data is the word that hides the caption.
        if (caption == "supress")
            caption.clear();
        chart.WriteString("chart", "caption", caption);
        chart.WriteInteger("chart", "values", items);
        chart.WriteString("chart", "type", kindText);
        chart.WriteString("chart", "reference size", FormatFixed(reference, 6));
        // The picture is 1000 units wide and will be played at `size` mm, so this keeps lettering
        // true to size: at 20 mm it is 50 units per mm, and a 3.5 mm label is 175 units high.
        chart.WriteString("chart", "pixels per mm", FormatFixed(1000 / size, 6));
        chart.WriteString("chart", "with labels", withLabels ? "yes" : "no");
        for (int j = 1; j <= items; ++j) {
            std::string alias, value;
            nOS::Tos::SplitCommaField(text, alias);
            nOS::Tos::SplitCommaField(text, value);
            chart.WriteString("chart", "value " + std::to_string(j), alias + "," + value);
            const int32_t colour = IniColour(project, layer, "data colour " + std::to_string(j));
            // The series colour is settled here, so the chart section holds a concrete colour for
            // each item.
            chart.WriteInteger("chart", "data colour " + std::to_string(j),
                               colour == -1 ? static_cast<int32_t>(ChartColour(j - 1)) : colour);
        }
        static const char* const kLabelKeys[] = {
            "background colour", "background", "bold", "colour", "font", "italic", "size"};
        // Without a label style of its own the layer gets these plain settings; otherwise its
        // label keys are copied across under the same names.
        if (!IniYesNo(project, layer, "label style", false)) {
            chart.WriteString("chart", "label background", "0");
            chart.WriteString("chart", "label bold", "no");
            chart.WriteString("chart", "label colour", "0");
            chart.WriteString("chart", "label font", "Arial");
            chart.WriteString("chart", "label italic", "no");
            chart.WriteString("chart", "label size", "3.500000");
        } else {
            for (const char* key : kLabelKeys) {
                std::string value;
                IniText(project, layer, std::string("label ") + key, value);
                chart.WriteString("chart", std::string("label ") + key, value);
            }
        }
        // Draws from the section in memory, so the result does not depend on the save that
        // follows.
        drawn = DrawChartFromIni(chart, "chart");
        try {
            chart.SaveAs(chart.FileName);
        } catch (const std::exception&) {
            // The picture does not depend on the saved definition.
        }
        chart.Changed = false;
    }
    // When nothing was drawn, the target may still hold an earlier object's picture, which must
    // not be played here.
    if (!drawn || !FileIsThere(target))
        return;
    Temf picture;
    if (!picture.LoadFromFile(target))
        return;
    // Half the side in pixels: 20 mm at 4 pixels per mm gives 40, so the square is centred on (x,
    // y).
    const int a = Rounded(size * pixelsPerMM / 2);
    // When y grows upwards, the picture's top edge lies at the larger y, so top and bottom change
    // places to keep it upright.
    const platform::CanvasRect rect = yUp ? platform::CanvasRect{x - a, y + a, x + a, y - a}
                                          : platform::CanvasRect{x - a, y - a, x + a, y + a};
    // The caller's brush and mix mode are saved here and put back after playing, since this canvas
    // goes on being used for the map.
    const platform::BrushSpec oldBrush = canvas.SelectBrush(platform::BrushSpec{});
    const int oldMix = canvas.SetMixMode(platform::MixCopyPen);
    PlayMetafileClipped(canvas, picture.Metafile(), rect, false);
    canvas.SetMixMode(oldMix);
    canvas.SelectBrush(oldBrush);
}
