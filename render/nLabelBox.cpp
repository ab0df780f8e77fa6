// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/nLabelBox.h"

#include "base/bbase.h"
#include "base/bbase_drawing.h"
#include "base/nFont.h"
#include "base/nUnits.h"
#include "platform/CanvasFont.h"
#include "render/au_TextW.h"
#include "render/dPaint.h"
#include "render/nChart.h"
#include "render/nDimension.h"
#include "vector/bPoly.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <numbers>
#include <vector>

using platform::CanvasPoint;
using platform::ColourRef;
using platform::RgbColour;

namespace {

// Places and writes the captions of map objects, with their boxes, tables, markers and anchor
// handles. DrawLabelOfObject finds the ground point; DrawObjectLabel turns it into a canvas
// position, picks the font and hands over to a marker, a chart, a table or plain lines of text.
// DrawLabelBox measures a caption and keeps its layout in one shared record, from which Placed
// turns and mirrors points. WriteTableLabel reads the same record, so it must follow DrawLabelBox
// with the same text.
constexpr double kPi = std::numbers::pi;
// In canvas units; DrawObjectLabel leaves out captions whose size comes to less.
constexpr double kSmallestLabel = 4;
// A point whose style has this code is labelled without any clearance for a symbol.
constexpr uint8_t kNoSymbol = 255;
const ColourRef kWhite = RgbColour(255, 255, 255);

// Overwritten by each DrawLabelBox call, whatever the canvas, so it describes the latest box
// alone.
TlabelBox LabelBox;

int Rounded(double value) {
    return static_cast<int>(std::nearbyint(value));
}

// The lines of a caption as they are measured and written.
std::vector<std::string> CaptionLines(const std::string& text) {
    // Starting with one line means that even an empty text gives a line to measure. A carriage
    // return breaks the line and a line feed is dropped, so a CR LF pair counts as one break.
    std::vector<std::string> lines(1);
    for (char c : text) {
        if (c == '\r')
            lines.emplace_back();
        else if (c != '\n')
            lines.back().push_back(c);
    }
    // Tokens are expanded before trimming and measuring, so the box fits the text that is really
    // written. The blank on each side is the margin inside the box.
    for (std::string& line : lines)
        line = " " + TrimOrEmpty(ExpandTokens(line)) + " ";
    return lines;
}

// A point of the box's own layout turned about the anchor and mirrored as the box is.
CanvasPoint Placed(double x, double y) {
    // Reads the shared record, so its anchor, angle and mirror flag must be set before the first
    // call. With the anchor at (100, 100) and an angle of 90, the point (110, 100) goes to (100,
    // 110), or to (100, 90) when mirrored.
    const TlabelBox& box = LabelBox;
    double dx = x - box.anchorX, dy = y - box.anchorY;
    if (box.angleDegrees != 0) {
        const double radians = box.angleDegrees * kPi / 180;
        // Kept apart because the next line still needs the unturned dx.
        const double turnedX = dx * std::cos(radians) - dy * std::sin(radians);
        dy = dx * std::sin(radians) + dy * std::cos(radians);
        dx = turnedX;
    }
    if (box.mirror)
        dy = -dy;
    return {Rounded(box.anchorX + dx), Rounded(box.anchorY + dy)};
}

// Mode 0 covers what lies below; mode 2 masks the colour into it. Mode 1 first merges in a light
// grey, so that dark map detail fades before the colour is masked in. The outline uses whatever
// pen the caller selected.
void FillShape(platform::DeviceContext& dc, const CanvasPoint* points, int count, int fillMode,
               ColourRef colour) {
    const int oldMix = dc.MixModeNow();
    const platform::BrushSpec oldBrush = dc.Brush();
    // Merging is a bitwise OR and masking a bitwise AND. A black pixel becomes 210 here, and a
    // colour channel of 200 then leaves 210 AND 200 = 192, while a white pixel simply takes the
    // colour.
    if (fillMode == 1) {
        dc.SelectBrush({platform::BrushStyle::Solid, RgbColour(210, 210, 210)});
        dc.SetMixMode(platform::MixMergePen);
        dc.Polygon(points, count);
    }
    dc.SelectBrush({platform::BrushStyle::Solid, colour});
    dc.SetMixMode(fillMode == 0 ? platform::MixCopyPen : platform::MixMaskPen);
    dc.Polygon(points, count);
    dc.SetMixMode(oldMix);
    dc.SelectBrush(oldBrush);
}

// A height from zero up is in millimetres on paper, a negative one a length on the ground in the
// current linear unit. A height of 2 at 4 pixels per millimetre and scale 1 gives 1.4 * 2 * 4 =
// 11.2.
double LabelSize(long double height, const TlabelFrame& frame) {
    if (height >= 0)
        return 1.4 * static_cast<double>(height) * frame.pixelsPerMM * frame.labelScale;
    return LinearUnitToMetres(std::fabs(static_cast<double>(height))) / frame.metresPerPixel *
           frame.labelScale * 1.4;
}

// A size of the style (millimetres on paper, negative metres on the ground) in canvas units.
double CanvasSize(long double size, const TlabelFrame& frame) {
    if (size >= 0)
        return static_cast<double>(size) * frame.pixelsPerMM * frame.labelScale;
    // A size of -10 at 2.5 metres per pixel and scale 1 gives 4.
    return std::fabs(static_cast<double>(size)) / frame.metresPerPixel * frame.labelScale;
}

// Empty fields are kept, so positions stay fixed: "1||b" gives "1", "" and "b". A text without a
// bar comes back as one field.
std::vector<std::string> SplitAtBar(const std::string& text) {
    std::vector<std::string> fields(1);
    for (char c : text) {
        if (c == '|')
            fields.emplace_back();
        else
            fields.back().push_back(c);
    }
    return fields;
}

// "|" + marker number [+ "-" + size in mm] + "|" + fields: marker 1 is a split circle with the
// first field in bold over the second.
void DrawLabelMarker(platform::DeviceContext& canvas, const std::string& text, int x, int y, bool mirror,
                     const TlabelFrame& frame) {
    // The caller has made sure that the text starts with a bar; dropping it makes the marker
    // number field 0. "|1-5|12|40" gives "1-5", "12" and "40", hence marker 1 at 5 mm.
    const std::vector<std::string> fields = SplitAtBar(text.substr(1));
    std::string number = fields[0];
    double size = 3.5;
    const size_t dash = number.find('-');
    if (dash != std::string::npos) {
        // A size that cannot be read as a number leaves the default of 3.5 mm in force.
        try {
            size = std::stod(number.substr(dash + 1));
        } catch (const std::exception&) {
        }
        number = number.substr(0, dash);
    }
    if (TrimOrEmpty(number) != "1")
        return;
    // The marker's measures are multiples of this. At 3.5 mm and 4 pixels per millimetre it is 14,
    // which makes the circle's radius 1.85 * 14 = 25.9, so 26.
    const double p = size * frame.pixelsPerMM;
    // The fields' offsets are for a canvas whose y grows downwards; on one growing upwards they
    // turn round, so that the bold field still stands in the upper half.
    const int down = mirror ? -1 : 1;
    canvas.SelectBrush(platform::DeviceContext::WhiteBrush());
    canvas.SelectPen({platform::PenStyle::Solid, std::max(1, Rounded(p / 20)), 0});
    canvas.SetTextColour(0);
    const int r = Rounded(1.85 * p);
    canvas.Ellipse(x - r, y - r, x + r, y + r);
    canvas.MoveTo(x - r, y);
    canvas.LineTo(x + r, y);
    canvas.SetBackgroundMode(platform::BackgroundMode::Transparent);
    canvas.SetTextAlign(platform::AlignBaseline | platform::AlignCentre);
    const platform::FontSpec oldFont =
        canvas.SelectFont(MakePlainFont(Rounded(1.2 * p), true, false, "Arial"));
    // A missing field just leaves its half of the circle blank.
    if (fields.size() > 1)
        canvas.TextOut(x, y + down * Rounded(1.5 * p), fields[1]);
    canvas.SelectFont(MakePlainFont(Rounded(0.9 * p), false, false, "Arial"));
    if (fields.size() > 2)
        canvas.TextOut(x, y - down * Rounded(0.3 * p), fields[2]);
    canvas.SelectFont(oldFont);
}

// The label box of an object; true when it wrote the caption as a table.
bool DrawObjectLabelBox(platform::DeviceContext& canvas, const std::string& text, int labelKind,
                        const TStyleRec& style, int alignment, int angleTenths, bool mirror, double size,
                        int x, int y) {
    const uint8_t kind = style.Byte(StyleOffset::LabelBackground);
    const bool boxed = kind != LabelTransparent && kind != LabelTranslucent;
    // Label kind 11 gets a box even when the style's background asks for none.
    if (labelKind != 11 && !boxed)
        return false;
    bool solidPen = true, shadow = false;
    int fillMode = 0;
    // Other values, such as those that reach here only through label kind 11, keep the starting
    // choice: an opaque fill with a border and no shadow.
    switch (kind) {
    case LabelOpaque:
        solidPen = false;
        break;
    case LabelOpaqueShadow:
        shadow = true;
        break;
    case LabelSemiTranslucent:
        solidPen = false;
        fillMode = 1;
        break;
    case LabelSemiTranslucentBorder:
        fillMode = 1;
        break;
    case LabelTranslucentBorder:
        fillMode = 2;
        break;
    default:
        break;
    }
    const platform::PenSpec oldPen =
        canvas.SelectPen(solidPen ? platform::PenSpec{} : platform::PenSpec{platform::PenStyle::Null, 1, 0});
    // Three traps in this call: the mirror flag is inverted, the angle changes from tenths to
    // whole degrees (450 becomes 45.0), and the anchor's y comes before its x.
    DrawLabelBox(canvas, text, canvas.Font(), !mirror, shadow, fillMode, style.LabelBackgroundColour(),
                 angleTenths / 10.0, alignment, Rounded(size), y, x);
    // Put back before the table is written, so its rules are drawn in the caller's pen even if the
    // box has no border.
    canvas.SelectPen(oldPen);
    // The first column is wider than zero only if some line holds a tilde. Without one, only the
    // background has been drawn and the caller still has to write the text.
    if (LabelBox.firstColumn <= 0)
        return false;
    WriteTableLabel(canvas, text, Rounded(size));
    return true;
}

} // namespace

// A reference to the shared record, so its contents change with the next box drawn.
const TlabelBox& LastLabelBox() {
    return LabelBox;
}

// At 0 percent the result is the first colour, at 100 the second; values outside that range are
// clamped. Halfway to white, (200, 100, 0) becomes (228, 178, 128).
ColourRef MixColours(ColourRef first, ColourRef second, double percent) {
    percent = std::clamp(percent, 0.0, 100.0);
    const auto mix = [percent](int a, int b) { return std::min(255, Rounded(percent / 100 * (b - a) + a)); };
    return RgbColour(mix(platform::RedOf(first), platform::RedOf(second)),
                     mix(platform::GreenOf(first), platform::GreenOf(second)),
                     mix(platform::BlueOf(first), platform::BlueOf(second)));
}

// Lays the box out upright around the anchor, with rows running towards smaller y, and turns only
// the finished corners. It writes no text, and leaves the given font selected.
void DrawLabelBox(platform::DeviceContext& dc, const std::string& text, const platform::FontSpec& font,
                  bool mirror, bool shadow, int fillMode, ColourRef colour, double angleDegrees,
                  int alignment, int lineSpacing, int anchorY, int anchorX) {
    dc.SelectFont(font);
    const std::vector<std::string> lines = CaptionLines(text);
    TlabelBox box;
    box.lineBreaks = static_cast<int>(lines.size()) - 1;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        const platform::CanvasSize extent = platform::MeasureText(font, line);
        if (i == 0)
            box.firstLineHeight = extent.height;
        // Text before a tilde belongs to the first column and text after it to the second. The
        // tilde itself is measured into both, which leaves room on each side of the divider.
        const size_t tilde = line.find('~');
        if (tilde != std::string::npos) {
            box.firstColumn =
                std::max(box.firstColumn, platform::MeasureText(font, line.substr(0, tilde + 1)).width);
            box.secondColumn =
                std::max(box.secondColumn, platform::MeasureText(font, line.substr(tilde)).width);
        } else {
            box.widest = std::max(box.widest, extent.width);
        }
    }
    // A line without a tilde runs across both columns, so it can be what sets the width: columns
    // of 50 and 60 beside a line of 80 give 110, but beside a line of 130 give 130.
    box.width = std::max(box.widest, box.firstColumn + box.secondColumn);
    box.height = box.lineBreaks * lineSpacing + box.firstLineHeight;
    const int d = box.firstLineHeight;
    box.left = alignment == 0 ? anchorX : alignment == 1 ? anchorX - box.width / 2 : anchorX - box.width;
    // The anchor is on the first baseline, so the box starts 0.8 of a line height above it in the
    // layout and ends 0.2 below the last baseline. For a height of 15 the first edge is at the
    // anchor plus 12.
    box.firstEdge = anchorY + Rounded(0.8 * d);
    box.anchorX = anchorX;
    box.anchorY = anchorY;
    box.angleDegrees = angleDegrees;
    box.mirror = mirror;
    // Must come before the corners are placed, since Placed takes the anchor, angle and mirror
    // flag from the shared record.
    LabelBox = box;
    const int right = box.left + box.width;
    const int farEdge = box.firstEdge - box.height;
    LabelBox.outline[0] = Placed(box.left, box.firstEdge);
    LabelBox.outline[1] = Placed(right, box.firstEdge);
    LabelBox.outline[2] = Placed(right, farEdge);
    LabelBox.outline[3] = Placed(box.left, farEdge);
    LabelBox.outline[4] = LabelBox.outline[0];
    const CanvasPoint* outline = LabelBox.outline;

    // Colour 0 stands for no background: just the outline is drawn, without fill or shadow. The
    // measured columns are already stored, so a table can still be written into it.
    if (colour == 0) {
        dc.Polyline(outline, 5);
        return;
    }
    // Drawn before the box, so that an opaque fill leaves just the projecting strip in view. A
    // line height of 15 moves it by 3; masking darkens the map there instead of hiding it.
    if (shadow) {
        const int offset = Rounded(d / 5.0);
        CanvasPoint moved[5];
        // The y shift changes sign with the mirror flag, so the shadow falls on the same side of
        // the box as seen.
        for (int i = 0; i < 5; ++i)
            moved[i] = {outline[i].x + offset, outline[i].y + (mirror ? offset : -offset)};
        const platform::PenSpec oldPen = dc.SelectPen({platform::PenStyle::Null, 1, 0});
        const platform::BrushSpec oldBrush =
            dc.SelectBrush({platform::BrushStyle::Solid, RgbColour(128, 128, 128)});
        const int oldMix = dc.SetMixMode(platform::MixMaskPen);
        dc.Polygon(moved, 5);
        dc.SetMixMode(oldMix);
        dc.SelectBrush(oldBrush);
        dc.SelectPen(oldPen);
    }
    const bool table = box.firstColumn > 0;
    // The body of a table is lightened halfway to white so that the band behind its first row, in
    // the full colour, stands out.
    FillShape(dc, outline, 5, fillMode, table ? MixColours(colour, kWhite, 50) : colour);
    if (!table)
        return;
    // A little more than one row: at a line spacing of 20 the band is 22 deep. WriteTableLabel
    // starts its rules and divider at the same distance, so they meet the band's edge.
    const int bandEdge = box.firstEdge - Rounded(1.1 * lineSpacing);
    const CanvasPoint band[5] = {Placed(box.left, box.firstEdge), Placed(right, box.firstEdge),
                                 Placed(right, bandEdge), Placed(box.left, bandEdge),
                                 Placed(box.left, box.firstEdge)};
    const platform::PenSpec oldPen = dc.SelectPen({platform::PenStyle::Null, 1, 0});
    FillShape(dc, band, 5, fillMode, colour);
    // The band has covered part of the border, so the outline is drawn once more with a null
    // brush, which leaves both fills in place.
    dc.SelectPen({});
    const platform::BrushSpec oldBrush = dc.SelectBrush({platform::BrushStyle::Null});
    dc.Polygon(outline, 5);
    dc.SelectBrush(oldBrush);
    dc.SelectPen(oldPen);
}

// Takes column widths, edges and angle from the last box drawn. Passing another text, or another
// line spacing, would put the rows out of step with that box.
void WriteTableLabel(platform::DeviceContext& dc, const std::string& text, int lineSpacing) {
    const TlabelBox& box = LabelBox;
    const std::vector<std::string> lines = CaptionLines(text);
    const unsigned oldAlign = dc.TextAlign();
    dc.SetBackgroundMode(platform::BackgroundMode::Transparent);
    const int divider = box.width > 0 ? box.left + box.firstColumn : box.left;
    for (size_t i = 0; i < lines.size(); ++i) {
        const int q = static_cast<int>(i) + 1;
        // Baselines lie whole line spacings from the first edge: with the edge at 112 and a
        // spacing of 20 they are at 92 and 72.
        const int rowY = box.firstEdge - q * lineSpacing;
        std::string line = lines[i];
        const size_t tilde = line.find('~');
        if (tilde == std::string::npos) {
            dc.SetTextAlign(platform::AlignBaseline | platform::AlignLeft);
            const CanvasPoint at = Placed(box.left, rowY);
            DrawTextOutline(dc, at.x, at.y, line);
            continue;
        }
        // The two halves meet at the divider, the left one aligned right and the right one aligned
        // left. The blank that replaces the tilde begins the right half and keeps its text off the
        // line.
        line[tilde] = ' ';
        const CanvasPoint at = Placed(divider, rowY);
        dc.SetTextAlign(platform::AlignBaseline | platform::AlignRight);
        DrawTextOutline(dc, at.x, at.y, line.substr(0, tilde));
        dc.SetTextAlign(platform::AlignBaseline | platform::AlignLeft);
        DrawTextOutline(dc, at.x, at.y, line.substr(tilde));
    }
    // A table of two lines gets no rules, since the band already sets its first row apart. Beyond
    // that, a rule lies a tenth of a spacing past each baseline but the last.
    if (box.lineBreaks > 1) {
        for (int q = 1; q <= box.lineBreaks; ++q) {
            const int ruleY = box.firstEdge - Rounded((q + 0.1) * lineSpacing);
            const CanvasPoint from = Placed(box.left, ruleY), to = Placed(box.left + box.width, ruleY);
            dc.MoveTo(from.x, from.y);
            dc.LineTo(to.x, to.y);
        }
    }
    // Starts below the first row, which therefore reads as a heading across both columns.
    const CanvasPoint top = Placed(divider, box.firstEdge - Rounded(1.1 * lineSpacing));
    const CanvasPoint bottom = Placed(divider, box.firstEdge - box.height);
    dc.MoveTo(top.x, top.y);
    dc.LineTo(bottom.x, bottom.y);
    dc.SetTextAlign(oldAlign);
}

void DrawLabelOfObject(platform::DeviceContext& canvas, const gobRec& object, const TStyleRec& style,
                       const TlabelFrame& frame, int labelKind) {
    long double x = 0, y = 0;
    // The size of a millimetre on the ground.
    const double millimetre = frame.metresPerPixel * frame.pixelsPerMM;
    // Only a point drawn with a symbol, and not labelled as kind 11 or 12, uses the offsets below;
    // other objects take their position from ObjectLabelPoint.
    const bool symbolPoint =
        object.kind == ObjectPoint && labelKind != 11 && labelKind != 12 && style.SymbolCode() != kNoSymbol;
    if (symbolPoint) {
        if (!LabelPoint(&object, x, y, false))
            return;
        // The object's own offsets are in millimetres on paper. At 0.5 metres per pixel and 4
        // pixels per millimetre, a millimetre is 2 metres, so an offset of 3 moves the label by 6
        // metres. With both at zero, the label goes 4 mm below the point.
        if (RealsDiffer(object.labelDx, Real48(0)) || RealsDiffer(object.labelDy, Real48(0))) {
            x += static_cast<long double>(object.labelDx) * millimetre;
            y += static_cast<long double>(object.labelDy) * millimetre;
        } else {
            y -= 4 * millimetre;
        }
    } else if (!ObjectLabelPoint(&object, x, y)) {
        return;
    }
    if (object.kind == ObjectLine) {
        const long double height = style.LabelHeight();
        const double heightHere =
            height >= 0 ? static_cast<double>(height) * millimetre : std::fabs(static_cast<double>(height));
        // For a line, the object's size is a percentage that moves the caption off the line. A
        // size of 100 with a height of 4 metres gives 1.4 * 4 / 6, about 0.93 metres; at angle 0
        // all of it goes into y.
        const double offset = object.size / 100.0 * 1.4 * heightHere / 6;
        const double radians = object.angle * kPi / 1800;
        x += offset * std::sin(radians);
        y += offset * std::cos(radians);
    }
    DrawObjectLabel(canvas, GetObjectString(object.name), labelKind, style, object.kind, object.placement,
                    object.size, object.angle, frame.mirror, static_cast<double>(x), static_cast<double>(y),
                    frame);
}

// Works through the caption in a fixed order: tests that leave it out, font, position, then one of
// the ways to write it. Each exit after the font choice selects the old font again, so callers can
// draw many labels in turn.
void DrawObjectLabel(platform::DeviceContext& canvas, const std::string& text, int labelKind,
                     const TStyleRec& style, int objectKind, int alignment, int /*offsetPercent*/,
                     int angleTenths, bool mirror, double groundX, double groundY, const TlabelFrame& frame) {
    if (objectKind == ObjectLine && style.Byte(StyleOffset::LabelLines) == 0)
        return;
    if (objectKind == ObjectPolygon && style.Byte(StyleOffset::LabelPolygons) == 0)
        return;
    const std::string label = TrimOrEmpty(text);
    // The negated comparison also refuses a NaN scale, which would otherwise reach the divisions
    // below.
    if (label.empty() || !(frame.metresPerPixel > 0))
        return;
    const double s = LabelSize(style.LabelHeight(), frame);
    if (!(s >= kSmallestLabel))
        return;
    const bool marker = label[0] == '|';
    const bool bold = style.Byte(StyleOffset::Bold) != 0;
    const bool italic = style.Byte(StyleOffset::Italic) != 0;
    const platform::FontSpec oldFont = canvas.Font();
    if (!marker) {
        // Turned text gets a new font each time, while upright text keeps the current one if it
        // already matches. As in GDI, a negative height means the height of the characters, and
        // weights from 600 up count as bold. Markers skip this because they select fonts of their
        // own.
        if (angleTenths != 0)
            canvas.SelectFont(MakeFont(Rounded(s), angleTenths, bold, italic, style.FontName()));
        else if (!(oldFont.height == -Rounded(s) && oldFont.escapement == 0 &&
                   (oldFont.weight >= 600) == bold && oldFont.italic == italic &&
                   oldFont.face == FaceWithoutScript(style.FontName())))
            canvas.SelectFont(MakePlainFont(Rounded(s), bold, italic, style.FontName()));
    }
    int x = Rounded((groundX - frame.leftX) / frame.metresPerPixel);
    int y = Rounded((groundY - frame.bottomY) / frame.metresPerPixel);
    const int moveSign = mirror ? -1 : 1; // the sign of every move of y away from the anchor
    const double radians = angleTenths * kPi / 1800;
    if (objectKind == ObjectPolygon) {
        // Text is aligned on its baseline, so moving that by about a third of the size centres the
        // caption on the point: 7 for a size of 20.
        y += moveSign * Rounded(0.35 * s);
    } else if (objectKind == ObjectPoint && style.SymbolCode() != kNoSymbol) {
        y += moveSign * Rounded(s / 2);
        // Depends on both symbol and text. For text of 20, a symbol of 30 gives 18 - 16 = 2 and a
        // total move of 12; a symbol of 10 gives 6 - 16 = -10, which cancels the half size already
        // added.
        const double clearance = 0.6 * CanvasSize(style.SymbolSize(), frame) - 0.8 * s;
        if (angleTenths == 0) {
            y += moveSign * Rounded(clearance);
        } else {
            // For turned text the clearance is split between the axes, while the half size above
            // stays in y.
            x += Rounded(clearance * std::sin(radians));
            y += moveSign * Rounded(clearance * std::cos(radians));
        }
    } else if (objectKind == ObjectArrow) {
        // Leaves a gap between the arrow's point and its text, on the side towards which the text
        // runs.
        x += alignment != 0 ? -Rounded(0.3 * s) : Rounded(0.3 * s);
    }
    canvas.SetBackgroundMode(platform::BackgroundMode::Transparent);
    canvas.SetTextAlign(platform::AlignBaseline | (alignment == 0   ? platform::AlignLeft
                                                   : alignment == 2 ? platform::AlignRight
                                                                    : platform::AlignCentre));
    canvas.SetTextColour(style.LabelColour());

    if (marker) {
        DrawLabelMarker(canvas, label, x, y, mirror, frame);
        canvas.SelectFont(oldFont);
        return;
    }
    if (objectKind != ObjectText && objectKind != ObjectArrow) {
        // A data chart takes the place of the text.
        if (labelKind == 12) {
            // The caption here is the chart's data, so the style's font is given up before the
            // chart is drawn.
            canvas.SelectFont(oldFont);
            DrawDataChart(canvas, x, y, PaintChartSize, frame.pixelsPerMM, label, mirror);
            return;
        }
        // Comes before any text is written, because the box would cover it. When it returns false,
        // the background, if any, is in place and the lines below go on top.
        if (DrawObjectLabelBox(canvas, label, labelKind, style, alignment, angleTenths, mirror, s, x, y)) {
            canvas.SelectFont(oldFont);
            return;
        }
    }
    const uint8_t background = style.Byte(StyleOffset::LabelBackground);
    // The same blanks that CaptionLines adds, so the text fills the width measured for its box.
    const bool padded = background != LabelTransparent && background != LabelTranslucent;
    std::vector<std::string> lines(1);
    for (char c : label) {
        if (c == '\r')
            lines.emplace_back();
        else if (c != '\n' && c != '\0')
            lines.back().push_back(c);
    }
    // Kept as doubles and rounded only for output, so errors do not add up: upright lines of size
    // 11.2 put the fifth at 44.8, so 45, where whole steps of 11 would give 44.
    double atX = x, atY = y;
    // Stops before the last line, which has its own way of being written further down.
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        const std::string line = padded ? " " + lines[i] + " " : lines[i];
        canvas.TextOut(Rounded(atX), Rounded(atY), line);
        // Turned lines are set 1.2 sizes apart and upright ones a single size, so the same caption
        // takes more room once it has an angle.
        if (angleTenths != 0) {
            atX -= 1.2 * s * std::sin(radians);
            atY += moveSign * 1.2 * s * std::cos(radians);
        } else {
            atY += moveSign * s;
        }
    }
    const std::string last = padded ? " " + lines.back() + " " : lines.back();
    // A last line of plain ASCII holds no character codes and no breaks: it is written as it
    // stands, as the wide-text writer would write it.
    const bool plain = !last.empty() && std::all_of(last.begin(), last.end(), [](char c) {
        return static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7F && c != '&';
    });
    if (plain) {
        canvas.TextOut(Rounded(atX), Rounded(atY), last);
    } else {
        TtextW writer;
        writer.measuringCanvas = &canvas;
        writer.DrawLines(Rounded(atX), Rounded(atY), TtextW::WideOf(last));
    }
    canvas.SelectFont(oldFont);
}

// The radius is in canvas units, so the marker keeps its size at any map scale.
void DrawAnchorMarker(platform::DeviceContext& canvas, bool square, int radius, double groundX,
                      double groundY, const TlabelFrame& frame) {
    try {
        const int x = Rounded((groundX - frame.leftX) / frame.metresPerPixel);
        const int y = Rounded((groundY - frame.bottomY) / frame.metresPerPixel);
        const platform::PenSpec oldPen =
            canvas.SelectPen({platform::PenStyle::Solid, 1, RgbColour(0, 0, 255)});
        const platform::BrushSpec oldBrush =
            canvas.SelectBrush({platform::BrushStyle::Solid, RgbColour(220, 255, 255)});
        if (square)
            canvas.Rectangle(x - radius, y - radius, x + radius, y + radius);
        else
            canvas.Ellipse(x - radius, y - radius, x + radius, y + radius);
        canvas.SelectBrush(oldBrush);
        canvas.SelectPen(oldPen);
    } catch (const std::exception&) {
        // A marker that cannot be drawn only leaves the others to show.
    }
}

void DrawAnchorMarkers(platform::DeviceContext& canvas, const gobRec& object, const TlabelFrame& frame) {
    // An object without vertices has nothing to anchor.
    if (!object.first)
        return;
    const gobNodeRec& first = *object.first;
    if (object.kind == ObjectText) {
        DrawAnchorMarker(canvas, true, kAnchorMarkerRadius, first.x.ToDouble(), first.y.ToDouble(), frame);
        return;
    }
    if (object.kind == ObjectArrow) {
        DrawAnchorMarker(canvas, false, kAnchorMarkerRadius, first.x.ToDouble(), first.y.ToDouble(), frame);
        // The second circle needs a second vertex; an arrow that has just one still shows its
        // first.
        if (first.next)
            DrawAnchorMarker(canvas, false, kAnchorMarkerRadius, first.next->x.ToDouble(),
                             first.next->y.ToDouble(), frame);
        return;
    }
    long double x = 0, y = 0;
    // Other kinds show one circle at their computed label point, and none if no such point is
    // found.
    if (ObjectLabelPoint(&object, x, y))
        DrawAnchorMarker(canvas, false, kAnchorMarkerRadius, static_cast<double>(x), static_cast<double>(y),
                         frame);
}
