// SPDX-License-Identifier: GPL-3.0-or-later
// Texts of key=value styles: straight along a baseline, or character by character along a line.
#include "styles/au_styleSet2.h"

#include "platform/CanvasFont.h"
#include "render/ag_mask.h"
#include "styles/PaintingSupport.h"
#include "styles/SpacedText.h"
#include "styles/Ttrans.h"

#include <algorithm>
#include <cmath>

using platform::CanvasPoint;
using platform::CanvasRect;
using platform::DeviceContext;

namespace {

// Draws styled text in two layouts: as one string along a straight baseline, or one character at a
// time along a polyline. DrawTextAt turns a point and the font's rotation into a two-point line
// and hands it to DrawTextAlong, which measures, lays out and paints. The layout is worked out
// once; the write lambda then replays it for the shadow, the region, the text and the outline, so
// these passes agree. The lambdas capture the layout variables by reference, so those must be
// final before the first pass runs.
constexpr double kPi = 3.14159265358979323846;
constexpr TColour kBlack = 0;
// Texts of this height in pixels or less are not drawn: nobody reads them.
constexpr int kSmallestText = 5;

// One character placed along the line: its centre on the baseline and the direction there.
struct PlacedCharacter {
    std::string text;
    double x = 0;
    double y = 0;
    double angle = 0;
};

// The point at `distance` along the polyline (before its start and past its end the first and
// last segments run on) and the direction of the segment that holds it.
void PointAlong(const TpixelPoints& points, double distance, double& x, double& y, double& angle) {
    size_t last = 0;
    double start = 0;
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        const double dx = points[i + 1].x - points[i].x, dy = points[i + 1].y - points[i].y;
        const double length = std::hypot(dx, dy);
        // A repeated point has no direction and would divide by zero below, so it is passed over
        // and `last` stays on a segment with a length.
        if (length == 0)
            continue;
        last = i;
        // A negative distance also stops at the first segment with a length. t is then below 0 and
        // the point lies before the start of the line.
        if (distance < start + length || distance < start) {
            const double t = (distance - start) / length;
            x = points[i].x + t * dx;
            y = points[i].y + t * dy;
            angle = std::atan2(dy, dx);
            return;
        }
        start += length;
    }
    // Reached when the distance is at or past the end. `start` already includes the last segment,
    // so its own beginning is start - length. On a line from (0, 0) to (10, 0) a distance of 15
    // gives t = (15 - (10 - 10)) / 10 = 1.5 and x = 15.
    const double dx = points[last + 1].x - points[last].x, dy = points[last + 1].y - points[last].y;
    const double length = std::hypot(dx, dy);
    // Here all the points coincide: the characters go on the first one, unturned.
    if (length == 0) {
        x = points.front().x;
        y = points.front().y;
        angle = 0;
        return;
    }
    const double t = (distance - (start - length)) / length;
    x = points[last].x + t * dx;
    y = points[last].y + t * dy;
    angle = std::atan2(dy, dx);
}

// Right and bottom are exclusive, hence the + 1: the single point (5, 7) gives the box 5, 7, 6, 8.
// Without points the box is empty at the origin.
CanvasRect BoundsOf(const std::vector<TpixelPoints>& figures) {
    CanvasRect box{0, 0, 0, 0};
    bool first = true;
    for (const TpixelPoints& figure : figures)
        for (const CanvasPoint& point : figure) {
            // The first point replaces the zero box; otherwise the origin would be part of every
            // result.
            if (first) {
                box = CanvasRect{point.x, point.y, point.x + 1, point.y + 1};
                first = false;
            }
            box.left = std::min(box.left, point.x);
            box.top = std::min(box.top, point.y);
            box.right = std::max(box.right, point.x + 1);
            box.bottom = std::max(box.bottom, point.y + 1);
        }
    return box;
}

} // namespace

// The second point lies 50 pixels away because both are rounded to whole pixels: a shorter line
// would give a coarser angle. A rotation of 30 degrees adds 43 to x and takes 25 from y, which
// reads back as about 30.2 degrees. The sine is subtracted because y grows downwards.
void TstyleDraw2::DrawTextAt(int x, int y, int vertical, int horizontal, const std::string& text) {
    // The baseline runs along the font's rotation, anticlockwise as the map turns.
    const double radians = textFont.rotation * kPi / 180;
    DrawTextAlong(
        TpixelPoints{{x, y},
                     {WholePixels(x + 50 * std::cos(radians)), WholePixels(y - 50 * std::sin(radians))}},
        text, vertical, horizontal, 0);
}

void TstyleDraw2::DrawTextAlong(const TpixelPoints& givenPoints, const std::string& text, int vertical,
                                int horizontal, int pixelHeight, std::vector<TpixelPoints>* region) {
    // Cleared before the early returns, so that a caller gets an empty region, not an old one,
    // when nothing is drawn.
    if (region)
        region->clear();
    if (!canvas || text.empty() || givenPoints.empty())
        return;
    DeviceContext& target = *canvas;
    // A pixel height given by the caller takes precedence over the font's own size.
    const int height = pixelHeight > 0 ? pixelHeight : std::abs(SizeToPixels(textFont.height));
    if (height <= kSmallestText)
        return;
    const std::vector<std::string> characters = Utf8Characters(text);
    const int count = static_cast<int>(characters.size());
    if (vertical == 8)
        vertical = 24;
    if (horizontal == 64)
        horizontal = 32;
    // A single character cannot be spread, and the gap for 32 divides by count - 1, so it is
    // placed at the start instead.
    if (count == 1 && horizontal == 32)
        horizontal = 0;
    textFont.Prepare();
    // This changes the member itself, so the height stays in textFont after the call. It must come
    // before fontHeight is read, as the length of a one-point line and the spacing depend on it.
    if (pixelHeight > 0)
        textFont.font.height = -pixelHeight;
    const int fontHeight = std::abs(textFont.font.height);
    TpixelPoints points = givenPoints;
    // A lone point becomes a horizontal line running ten font heights to the right.
    if (points.size() == 1)
        points.push_back({WholePixels(points[0].x + 10.0 * fontHeight), points[0].y});
    // The extra room between characters laid along a line: a font height of 20 with a looseness of
    // 5 gives 2 pixels.
    const int spacing = WholePixels(fontHeight * static_cast<double>(textFont.looseness) / 50);

    // The capitals and ascenders stand as high as asked: the cell is sized from the ascent.
    platform::FontSpec font = textFont.font;
    // The turning is done by Ttrans in `write`; a font with its own rotation would turn the
    // letters twice.
    font.escapement = 0;
    font.orientation = 0;
    const platform::FontMeasures measures = platform::MeasureFont(font);
    const double ascentShare = measures.cellHeight > 0 ? measures.ascent / measures.cellHeight : 1;
    // With an ascentShare of 0.8, a height of 20 asks for a cell of 25, whose ascent is the wanted
    // 20. From here on only this local copy is changed, not textFont.
    font.height = std::max(1, WholePixels(height / ascentShare));
    const int offset = SizeToPixels(0);
    // How far the baseline is moved across the line, positive meaning below it for text running to
    // the right. With a height of 20 and a share of 0.8, vertical 6 moves it by 8. Values other
    // than 0, 6 and 24 leave the baseline on the line.
    double shiftAcross = 0;
    if (vertical == 0)
        shiftAcross = offset + height * ascentShare;
    else if (vertical == 6)
        shiftAcross = height * ascentShare / 2;
    else if (vertical == 24)
        shiftAcross = -offset;
    const int across = WholePixels(shiftAcross);

    const bool roadName = caption.type == 3;
    // A caption of type 3 is placed character by character even on a line of two points.
    const bool along = points.size() != 2 || roadName;
    const int textWidth = platform::MeasureText(font, text).width;
    std::vector<PlacedCharacter> placed;
    int characterExtra = 0;
    if (along) {
        const std::vector<platform::CharacterWidths> widths = platform::MeasureCharacters(font, text);
        const double width = textWidth + static_cast<double>(spacing) * (count - 1);
        double length = 0;
        for (size_t i = 0; i + 1 < points.size(); ++i)
            length += std::hypot(static_cast<double>(points[i + 1].x - points[i].x),
                                 static_cast<double>(points[i + 1].y - points[i].y));
        // Text longer than the line gets a negative start: with a length of 100 and a width of
        // 120, horizontal 6 starts at -10. PointAlong accepts this and runs the first segment
        // backwards.
        double start = 0, gap = spacing;
        if (horizontal == 32)
            gap = (length - width) / (count - 1);
        else if (horizontal == 2)
            start = length - width;
        else if (horizontal == 6)
            start = (length - width) / 2;
        double distance = 0;
        // The limit on widths.size() keeps the index valid if fewer widths than characters come
        // back; the characters beyond it are left out.
        for (int i = 0; i < count && i < static_cast<int>(widths.size()); ++i) {
            // The distance goes to the middle of the character's inked part b, with a and c as the
            // room before and after it. From one centre to the next, with b = 8, a = c = 1 and a
            // gap of 2, it is 4 + 1 + 2 + 1 + 4 = 12.
            const double leftHalf = widths[i].a + widths[i].b / 2;
            if (i == 0)
                distance = start + leftHalf;
            else
                distance += widths[i - 1].b / 2 + widths[i - 1].c + gap + leftHalf;
            PlacedCharacter character;
            character.text = characters[i];
            PointAlong(points, distance, character.x, character.y, character.angle);
            placed.push_back(character);
        }
    } else if (horizontal == 32 && count > 1) {
        const double segment = std::hypot(static_cast<double>(points[1].x - points[0].x),
                                          static_cast<double>(points[1].y - points[0].y));
        // Spreads the string over the segment: 100 pixels for a text of 60 with 5 characters adds
        // 10 after each. The limit at 0 means that a text too long is not squeezed but runs past
        // the end.
        characterExtra = std::max(0, WholePixels((segment - textWidth) / (count - 1)));
    }

    // Writes the text on a canvas (the target, its path, or a mask over it), moved by the shift.
    const auto write = [&](DeviceContext& on, int shift) {
        on.SelectFont(font);
        on.SetBackgroundMode(platform::BackgroundMode::Transparent);
        const unsigned alignFound = on.TextAlign();
        Ttrans turn;
        turn.SetCanvas(&on);
        if (shift != 0)
            turn.Transform(1, 0, shift, shift);
        if (along) {
            on.SetTextAlign(platform::AlignCentre | platform::AlignBaseline);
            for (const PlacedCharacter& character : placed) {
                // Rotate takes y before x. The character is then written at (0, across), relative
                // to its own point and direction.
                turn.Rotate(character.angle, character.y, character.x);
                on.TextOut(0, across, character.text);
                turn.Pop();
            }
        } else {
            const double angle = std::atan2(static_cast<double>(points[1].y - points[0].y),
                                            static_cast<double>(points[1].x - points[0].x));
            turn.Rotate(angle, points[0].y, points[0].x);
            const unsigned placement = horizontal == 2   ? platform::AlignRight
                                       : horizontal == 6 ? platform::AlignCentre
                                                         : platform::AlignLeft;
            on.SetTextAlign(placement | platform::AlignBaseline);
            SpacedTextOut(on, 0, across, text, characterExtra);
            turn.Pop();
        }
        if (shift != 0)
            turn.Pop();
        on.SetTextAlign(alignFound);
    };
    // The outline of the letters as a path of the target; its figures and box (cut to the
    // drawing rectangle). A target that keeps no points of its paths gives a box round the line
    // wide enough for the text.
    const auto outlineBox = [&](int shift, std::vector<TpixelPoints>* figures) {
        target.BeginPath();
        write(target, shift);
        target.EndPath();
        std::vector<TpixelPoints> outline;
        CanvasRect box;
        if (target.FlattenedPath(outline) && !outline.empty()) {
            box = BoundsOf(outline);
        } else {
            const int reach = textWidth + characterExtra * count + 2 * font.height + std::abs(across);
            box = BoundsOf({points});
            box = CanvasRect{box.left - reach, box.top - reach, box.right + reach, box.bottom + reach};
        }
        if (HasDrawingRect()) {
            // Letters wholly outside the drawing rectangle leave a box whose right is not beyond
            // its left, which tintLetters tests for.
            box.left = std::max(box.left, drawingRect.left);
            box.top = std::max(box.top, drawingRect.top);
            box.right = std::min(box.right, drawingRect.right);
            box.bottom = std::min(box.bottom, drawingRect.bottom);
        }
        if (figures)
            *figures = std::move(outline);
        return box;
    };
    // Lays the colour at the opacity over the letters: through the manager's mask where the
    // target can be read back, else through a clip to the letters.
    const auto tintLetters = [&](int shift, TColour colour, double opacity) {
        KeepCanvasState keep(target);
        const CanvasRect box = outlineBox(shift, nullptr);
        if (box.right <= box.left || box.bottom <= box.top)
            return;
        Tmask& mask = StyleMan().Mask();
        // A canvas that cannot be read back (a recording) keeps the clip of the letters below.
        QImage probe;
        // Copying a single pixel is the test for a target that can be read back.
        if (target.CopyDeviceArea(CanvasRect{box.left, box.top, box.left + 1, box.top + 1}, probe)) {
            mask.Begin(target, box);
            write(mask.MaskCanvas(), shift);
            mask.Tint(colour, WholePixels(opacity));
            mask.End();
            return;
        }
        target.BeginPath();
        write(target, shift);
        target.EndPath();
        // The fill covers the whole box, so this clip is what gives it the shape of the letters.
        // It is set within the scope of `keep`, as the passes that follow must not be confined to
        // these letters.
        target.SelectClipPath(platform::ClipCombine::And);
        ApplyClip();
        Translucent().FillRect(target, box, WholePixels(opacity), colour);
    };

    KeepCanvasState keep(target);
    ApplyClip();
    // The shadow comes first so that the text lies over it. A height of 20 at 30 percent shifts it
    // by 2 pixels right and down, and an intensity of 50 gives an opacity of 25. A shift that
    // rounds to 0 draws no shadow.
    if (textFont.shadow && textFont.shadowPercent != 0) {
        const int shift = WholePixels(height * textFont.shadowPercent / 300);
        if (shift != 0)
            tintLetters(shift, kBlack, WholePixels(textFont.shadowIntensity / 2.0));
    }
    // The region is taken from the unshifted letters, so the shadow is not part of it.
    if (region) {
        KeepCanvasState keepPath(target);
        outlineBox(0, region);
    }
    // Translucency is the complement of opacity: 30 is laid on at 70. Opaque text skips the mask
    // and is written directly.
    if (textFont.translucency > 0) {
        tintLetters(0, textFont.colour, 100 - textFont.translucency);
    } else {
        target.SetTextColour(textFont.colour);
        write(target, 0);
    }
    // Stroked after the fill, because the pen is centred on the outline and half its width covers
    // the letters' edges. A height of 20 at 10 percent gives a pen of 2 pixels, and thin results
    // are raised to 1.
    if (textFont.outline && textFont.outlinePercent > 0) {
        target.SelectPen(platform::PenSpec{platform::PenStyle::Solid,
                                           std::max(1, WholePixels(height * textFont.outlinePercent / 100)),
                                           textFont.outlineColour});
        target.SetBackgroundMode(platform::BackgroundMode::Transparent);
        target.BeginPath();
        write(target, 0);
        target.EndPath();
        target.StrokePath();
    }
}
