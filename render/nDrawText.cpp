// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/nDrawText.h"

#include "base/nFont.h"
#include "base/nUtils.h"
#include "platform/ByteOrder.h"
#include "render/au_TextW.h"
#include "render/au_textOutline.h"
#include "render/nDrawText2.h"

#include <cmath>
#include <exception>
#include <numbers>
#include <optional>

namespace {

// Draws one text object on a canvas, or writes it as outlines into a vector output. DrawTextObject
// settles the style and calls DrawOnce, a second time with solid text when the option is a halo on
// a canvas. DrawOnce sets pen and brush, finds the baseline in pixels, measures the characters on
// a separate canvas and places the text by its justification through DrawTextAt; curved text goes
// to DrawTextAlongLine instead. Text of 4 pixels or less is skipped.
constexpr double kPi = std::numbers::pi;
constexpr double kSmallestHeightPixels = 4;
// Without a second vertex or an angle, the baseline runs this many ground units east.
constexpr double kDirectionLength = 10;

// The values are those stored in an object's placement byte. JustificationOf maps 4, 5 and
// anything above 6 to stretched.
enum Justification : uint8_t {
    JustifyLeft = 0,
    JustifyCentre = 1,
    JustifyRight = 2,
    JustifyStretched = 3,
    JustifyCurved = 6
};

int Rounded(double value) {
    return static_cast<int>(std::nearbyint(value));
}

uint8_t JustificationOf(const gobRec& object) {
    const uint8_t stored = object.placement;
    if (stored == 4 || stored == 5 || stored > JustifyCurved)
        return JustifyStretched;
    return stored;
}

// The canvas state the painter changes, put back when the text is done.
class SavedCanvas {
public:
    // A null canvas makes the guard do nothing, which DrawOnce uses when the text goes to an
    // output and is drawn on the outline's own canvas.
    explicit SavedCanvas(platform::DeviceContext* canvas) : m_canvas(canvas) {
        if (m_canvas != nullptr)
            m_saved = m_canvas->SaveState();
    }
    ~SavedCanvas() {
        if (m_canvas != nullptr) {
            // The state is restored first; done the other way round, the restore would undo the
            // font height set below.
            m_canvas->RestoreState(-1);
            // The painter leaves the font at height 12 behind, as drawing code after it expects.
            platform::FontSpec font = m_canvas->Font();
            font.height = 12;
            m_canvas->SelectFont(font);
        }
    }
    SavedCanvas(const SavedCanvas&) = delete;
    SavedCanvas& operator=(const SavedCanvas&) = delete;

private:
    platform::DeviceContext* m_canvas;
    int m_saved = 0;
};

// The text without its line breaks, as one string is written.
std::u16string OneLine(const TtextW& layout) {
    // Lines are joined with nothing between them, so "ab" and "cd" become "abcd".
    std::u16string text;
    for (const std::u16string& line : layout.lines)
        text += line;
    return text;
}

// One string at a pixel point: as outlines into the output file, else by the text option.
void DrawTextAt(const TtextDrawing& drawing, TtextW& layout, double angle, int x, int y,
                const std::u16string& text) {
    // The outline must be set whenever the output is; DrawOnce sets both together. The text option
    // plays no part here. Stretched text comes through once for each character, so its outlines
    // are written character by character.
    if (drawing.output != nullptr) {
        TtextOutline& outline = *drawing.outline;
        const TStyleRec& style = drawing.style;
        outline.face = style.FontName();
        outline.bold = style.Byte(StyleOffset::Bold) != 0;
        outline.italic = style.Byte(StyleOffset::Italic) != 0;
        outline.height = drawing.heightPixels;
        outline.scale = drawing.metresPerPixel;
        outline.angle = angle;
        outline.Outline(TtextW::Utf8Of(text), x, y);
        drawing.WriteOutlines();
        return;
    }
    platform::DeviceContext& canvas = *drawing.canvas;
    const uint8_t option = drawing.style.Byte(StyleOffset::TextOption);
    switch (option) {
    case TextSolid:
        canvas.TextOut(x, y, TtextW::Utf8Of(text));
        return;
    case TextOutline:
        DrawTextPath(canvas, option, x, layout, text, y);
        return;
    default:
        // The letters become a path that is painted with the brush and pen from PrepareCanvas, not
        // with the text colour. Halo options are only stroked here; their solid letters come from
        // the second DrawOnce.
        canvas.BeginPath();
        canvas.TextOut(x, y, TtextW::Utf8Of(text));
        canvas.EndPath();
        if (option == TextTranslucentFill)
            canvas.FillPath();
        else if (option == TextOutlineTranslucentFill)
            canvas.StrokeAndFillPath();
        else
            canvas.StrokePath();
        return;
    }
}

// Must run before DrawTextAt paints, since paths use the pen, brush and mix mode chosen here. The
// pen starts as a copy of the current one, so options that set no colour keep the present colour.
void PrepareCanvas(platform::DeviceContext& canvas, const TStyleRec& style, double heightPixels) {
    const uint8_t option = style.Byte(StyleOffset::TextOption);
    platform::PenSpec pen = canvas.Pen();
    switch (option) {
    case TextOutline:
        pen.colour = style.LabelColour();
        break;
    case TextTranslucentFill:
        canvas.SelectBrush(platform::BrushSpec{platform::BrushStyle::Solid, style.LabelColour()});
        // This mode combines the colour with what is already drawn by a bitwise AND, so the map
        // shows through the letters and white ground takes the brush's colour.
        canvas.SetMixMode(platform::MixMaskPen);
        break;
    case TextOutlineTranslucentFill:
        pen.colour = style.LabelColour();
        // Blending with white makes the fill paler than the outline, which keeps the full label
        // colour.
        canvas.SelectBrush(
            platform::BrushSpec{platform::BrushStyle::Solid,
                                BlendColours(style.LabelColour(), platform::RgbColour(255, 255, 255), 50)});
        canvas.SetMixMode(platform::MixMaskPen);
        break;
    case TextWhiteOutline:
        pen.colour = platform::RgbColour(255, 255, 255);
        break;
    case TextBlackOutline:
        pen.colour = 0;
        break;
    case TextLineColourOutline:
        pen.colour = style.LineColour();
        break;
    default:
        break;
    }
    // The range test relies on the halo options having consecutive values. At 80 pixels of height
    // a halo pen is 4 wide and another pen 2; at 20 pixels the minimums of 2 and 1 apply.
    const bool halo = option >= TextWhiteOutline && option <= TextLineColourOutline;
    pen.width = halo ? std::max(2, Rounded(heightPixels / 20)) : std::max(1, Rounded(heightPixels / 40));
    pen.style = platform::PenStyle::Solid;
    // Dashes left over from the canvas's former pen are dropped with its style.
    pen.dashes.clear();
    canvas.SelectPen(pen);
}

void DrawOnce(platform::DeviceContext* target, const gobRec& object, const TStyleRec& style, double leftX,
              double bottomY, double metresPerPixel, int flipHeight, Tvector* output) {
    const double heightPixels = TextObjectHeight(object) / metresPerPixel;
    // A height of 50 ground units at 12.5 metres per pixel is exactly 4 pixels and is not drawn.
    // The negated test also turns away a NaN height.
    if (!(heightPixels > kSmallestHeightPixels))
        return;
    // Lives until the end of this call, and the drawing record points into it. With an output the
    // canvas passed in is replaced by the outline's own.
    std::optional<TtextOutline> outline;
    if (output != nullptr) {
        outline.emplace();
        target = &outline->Canvas();
    }
    if (target == nullptr)
        return;
    SavedCanvas saved(output == nullptr ? target : nullptr);
    platform::DeviceContext& canvas = *target;
    PrepareCanvas(canvas, style, heightPixels);

    // Characters and lines are measured at the text's pixel size, unturned.
    platform::MeasuringCanvas measuring(96);
    TtextW layout;
    layout.measuringCanvas = &measuring;
    layout.drawingCanvas = &canvas;

    TtextDrawing drawing;
    drawing.canvas = &canvas;
    drawing.measuring = &measuring;
    drawing.style = style;
    drawing.leftX = leftX;
    drawing.bottomY = bottomY;
    drawing.metresPerPixel = metresPerPixel;
    drawing.flipHeight = flipHeight;
    drawing.output = output;
    drawing.outline = outline ? &*outline : nullptr;
    drawing.heightPixels = heightPixels;

    const uint8_t justification = JustificationOf(object);
    if (justification == JustifyCurved) {
        DrawTextAlongLine(drawing, object, layout);
        return;
    }
    if (!object.first)
        return;
    const gobNodeRec& first = *object.first;
    const platform::CanvasPoint p1 = drawing.TextToScreen(first.x.ToDouble(), first.y.ToDouble());
    platform::CanvasPoint p2;
    // A second vertex gives the direction, and for stretched text the length as well. Left,
    // centred and right text are all placed at the first vertex.
    if (first.next) {
        p2 = drawing.TextToScreen(first.next->x.ToDouble(), first.next->y.ToDouble());
    } else {
        // The stored angle is in tenths of a degree: 900 * pi / 1800 is a quarter turn, so the
        // second point lies north of the first.
        const double radians = TextObjectAngle(object) * kPi / 1800;
        p2 = drawing.TextToScreen(first.x.ToDouble() + kDirectionLength * std::cos(radians),
                                  first.y.ToDouble() + kDirectionLength * std::sin(radians));
    }

    const bool bold = style.Byte(StyleOffset::Bold) != 0;
    const bool italic = style.Byte(StyleOffset::Italic) != 0;
    const platform::FontSpec font = MakeTextFont(Rounded(heightPixels), bold, italic, style.FontName());
    canvas.SelectFont(font);
    canvas.SetTextColour(style.LabelColour());
    measuring.SelectFont(font);

    layout.SetText(GetObjectString(object.name));
    const std::u16string text = OneLine(layout);
    std::vector<int> widths;
    widths.reserve(text.size());
    int totalWidth = 0;
    for (char16_t character : text) {
        // Characters are measured one by one because stretched text places them singly; their sum
        // is the width before any spacing is added.
        widths.push_back(measuring.TextExtent(TtextW::Utf8Of(std::u16string(1, character))).width);
        totalWidth += widths.back();
    }

    double angle = 0;
    if (p1.y != p2.y) {
        // Negated because pixel y grows downwards while font angles grow anticlockwise: from (0,
        // 0) to (10, -10) gives 45 degrees, passed to the font as 450 tenths.
        angle = -std::atan2(static_cast<double>(p2.y - p1.y), static_cast<double>(p2.x - p1.x));
        canvas.SelectFont(MakeAngledFont(Rounded(heightPixels), Rounded(angle * 1800 / kPi), bold, italic,
                                         style.FontName()));
    }
    canvas.SetBackgroundMode(platform::BackgroundMode::Transparent);
    switch (justification) {
    case JustifyLeft:
        canvas.SetTextAlign(platform::AlignBaseline | platform::AlignLeft);
        DrawTextAt(drawing, layout, angle, p1.x, p1.y, text);
        break;
    case JustifyCentre:
        canvas.SetTextAlign(platform::AlignBaseline | platform::AlignCentre);
        DrawTextAt(drawing, layout, angle, p1.x, p1.y, text);
        break;
    case JustifyRight:
        canvas.SetTextAlign(platform::AlignBaseline | platform::AlignRight);
        DrawTextAt(drawing, layout, angle, p1.x, p1.y, text);
        break;
    default: {
        canvas.SetTextAlign(platform::AlignBaseline | platform::AlignLeft);
        const double length = std::hypot(static_cast<double>(p2.x - p1.x), static_cast<double>(p2.y - p1.y));
        // One character, or both points on one pixel, leave no spacing to share out: the text
        // then stands at the first point.
        if (text.size() < 2 || length == 0) {
            DrawTextAt(drawing, layout, angle, p1.x, p1.y, text);
            break;
        }
        // Five characters of 16 pixels on a length of 100 leave 20 pixels for 4 gaps, 5 each. They
        // start at 0, 21, 42, 63 and 84, so the last ends at the second point. Text wider than the
        // line gives a negative gap and the characters move together.
        const double gap = (length - totalWidth) / static_cast<double>(text.size() - 1);
        double along = 0;
        for (size_t k = 0; k < text.size(); ++k) {
            // The running distance stays unrounded and just the position is rounded, so rounding
            // errors do not add up along the text.
            DrawTextAt(drawing, layout, angle, Rounded(p1.x + along / length * (p2.x - p1.x)),
                       Rounded(p1.y + along / length * (p2.y - p1.y)), text.substr(k, 1));
            along += widths[k] + gap;
        }
        break;
    }
    }
}

} // namespace

double TextObjectHeight(const gobRec& object) {
    // The height is a six-byte real at the start of the parameters, in ground units; DrawOnce
    // divides it by the metres per pixel.
    return Real48::FromBytes(object.params.data()).ToDouble();
}

int TextObjectAngle(const gobRec& object) {
    // The two bytes right after the height, a signed little-endian number of tenths of a degree.
    return platform::ReadI16LE(object.params.data() + 6);
}

void DrawTextObject(platform::DeviceContext* canvas, const gobRec& object, const TStyleRec* style,
                    double leftX, double bottomY, double metresPerPixel, int flipHeight, Tvector* output) {
    if (!(metresPerPixel > 0) || (canvas == nullptr && output == nullptr))
        return;
    // A copy, because the halo case changes the text option for its second pass and the caller's
    // style must stay as it is.
    TStyleRec used;
    if (style != nullptr) {
        used = *style;
    } else {
        // An object without a style is drawn in light grey that lets the map show through.
        DefaultStyle(0, used);
        used.SetLabelColour(platform::RgbColour(192, 192, 192));
        used.SetByte(StyleOffset::TextOption, TextTranslucentFill);
    }
    // When drawing throws, SavedCanvas puts the canvas back as the stack unwinds. If the halo pass
    // fails, the solid pass is skipped too.
    try {
        DrawOnce(canvas, object, used, leftX, bottomY, metresPerPixel, flipHeight, output);
        const uint8_t option = used.Byte(StyleOffset::TextOption);
        // The halo lies under plain text drawn over it. Outlines of the text are written once:
        // a file has no halo to lay them over.
        if (output == nullptr && option >= TextWhiteOutline && option <= TextLineColourOutline) {
            // Just the option changes, so the second pass computes the same positions and its
            // letters fall exactly on the halo.
            used.SetByte(StyleOffset::TextOption, TextSolid);
            DrawOnce(canvas, object, used, leftX, bottomY, metresPerPixel, flipHeight, output);
        }
    } catch (const std::exception&) {
        // One text that cannot be drawn does not stop the drawing.
    }
}
