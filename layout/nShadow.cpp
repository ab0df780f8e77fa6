// SPDX-License-Identifier: GPL-3.0-or-later
#include "layout/nShadow.h"

#include <algorithm>
#include <cmath>

using platform::DeviceContext;

namespace {

// Each effect is built from the outlines of the letters: the text is recorded as a path, which is
// then stroked, filled or turned into a clip, sometimes with shifted copies in white or grey
// around it. DrawEffectText works out the sizes and the anchor, saves the canvas state, records
// the first path, runs the branch of the effect and restores the state. The small helpers leave
// their pen, brush and background mode selected and rely on that final restore.
const platform::ColourRef kWhite = platform::RgbColour(255, 255, 255);
const platform::ColourRef kBlack = platform::RgbColour(0, 0, 0);
const platform::ColourRef kMidGrey = platform::RgbColour(128, 128, 128);
const platform::ColourRef kLightGrey = platform::RgbColour(192, 192, 192);

// Text written between BeginPath and EndPath is recorded as outlines and not painted. The
// background has to be transparent, or the boxes behind the letters would become part of the path.
void MakeTextPath(DeviceContext& canvas, int x, int y, const std::string& text) {
    canvas.SetBackgroundMode(platform::BackgroundMode::Transparent);
    canvas.BeginPath();
    canvas.TextOut(x, y, text);
    canvas.EndPath();
}

// Puts the previous text colour back, because the branches follow it with a plain TextOut that
// must come out in the effect's own colour.
void WriteIn(DeviceContext& canvas, platform::ColourRef colour, int x, int y, const std::string& text) {
    const platform::ColourRef old = canvas.SetTextColour(colour);
    canvas.TextOut(x, y, text);
    canvas.SetTextColour(old);
}

void Pen(DeviceContext& canvas, platform::ColourRef colour, int width) {
    canvas.SelectPen(platform::PenSpec{platform::PenStyle::Solid, width, colour});
}

void Brush(DeviceContext& canvas, platform::ColourRef colour) {
    canvas.SelectBrush(platform::BrushSpec{platform::BrushStyle::Solid, colour});
}

} // namespace

// Two percent of the font size: 100 gives 2, while 20 gives 0.4, which rounds to 0 and is raised
// to 1.
int EffectLineWidth(double fontSize) {
    return std::max(1, static_cast<int>(std::lround(0.02 * fontSize)));
}

int EffectShadowOffset(double fontSize) {
    return std::max(1, static_cast<int>(std::lround(0.05 * fontSize)));
}

void DrawEffectText(DeviceContext& canvas, double x, double y, const std::string& text, int effect,
                    double fontSize, double height, double width) {
    // Unknown codes leave here, before any state is saved or a path is begun.
    if (effect < TextEffectOutline || effect > TextEffectTranslucentRelief)
        return;
    const int w = EffectLineWidth(fontSize);
    const int b = EffectShadowOffset(fontSize);
    const int px = static_cast<int>(std::lround(x + width / 2));
    const int py = static_cast<int>(std::lround(y + height / 2 + fontSize / 2));
    const platform::ColourRef colour = canvas.TextColour();
    const int saved = canvas.SaveState();

    // The coloured relief is three plain writes and needs no path.
    if (effect == TextEffectShadow)
        MakeTextPath(canvas, px + b, py + b, text);
    else if (effect != TextEffectColouredRelief)
        MakeTextPath(canvas, px, py, text);

    switch (effect) {
    case TextEffectOutline:
        Pen(canvas, colour, w);
        canvas.StrokePath();
        break;
    case TextEffectWhiteOutline:
    case TextEffectBlackOutline:
        Pen(canvas, effect == TextEffectWhiteOutline ? kWhite : kBlack, w);
        canvas.StrokePath();
        canvas.TextOut(px, py, text);
        break;
    case TextEffectTranslucent:
    case TextEffectTranslucentOutlined:
        // Merging ORs the colour into what is already drawn, so the background shows through the
        // letters.
        Brush(canvas, colour);
        canvas.SetMixMode(platform::MixMergePen);
        canvas.FillPath();
        if (effect == TextEffectTranslucentOutlined) {
            // Filling used up the path, so it is recorded again. The mixing mode goes back to
            // copying to make the outline solid.
            MakeTextPath(canvas, px, py, text);
            canvas.SetMixMode(platform::MixCopyPen);
            Pen(canvas, colour, w);
            canvas.StrokePath();
        }
        break;
    case TextEffectShadow:
        // Masking ANDs the grey with the background: white turns light grey, black stays black.
        // Copy mode must return before the text itself is written over its shadow.
        Brush(canvas, kLightGrey);
        canvas.SetMixMode(platform::MixMaskPen);
        canvas.FillPath();
        canvas.SetMixMode(platform::MixCopyPen);
        canvas.TextOut(px, py, text);
        break;
    case TextEffectColouredRelief:
        // The order matters: the coloured text goes last and covers the middle, leaving white at
        // the upper left and grey at the lower right.
        WriteIn(canvas, kWhite, px - w, py - w, text);
        WriteIn(canvas, kMidGrey, px + w, py + w, text);
        canvas.TextOut(px, py, text);
        break;
    case TextEffectRelief:
    case TextEffectTranslucentRelief: {
        // The clip keeps the inside of the letters untouched, so the white and grey copies show
        // only around them. Making the clip consumes the path, hence the second recording before
        // the stroke or fill.
        canvas.SelectClipPath(platform::ClipCombine::Diff);
        WriteIn(canvas, kWhite, px - w, py - w, text);
        WriteIn(canvas, kMidGrey, px + 2 * w, py + 2 * w, text);
        MakeTextPath(canvas, px, py, text);
        canvas.RemoveClip();
        Pen(canvas, colour, w);
        Brush(canvas, colour);
        if (effect == TextEffectRelief) {
            canvas.StrokePath();
        } else {
            canvas.SetMixMode(platform::MixMaskPen);
            canvas.StrokeAndFillPath();
        }
        break;
    }
    case TextEffectCarved:
        // Here the clip is the inside of the letters, so only those parts of the two shifted
        // outlines that fall within them appear.
        canvas.SelectClipPath(platform::ClipCombine::And);
        MakeTextPath(canvas, px - w, py - w, text);
        Pen(canvas, kWhite, w);
        canvas.StrokePath();
        MakeTextPath(canvas, px + w, py + w, text);
        Pen(canvas, kMidGrey, w);
        canvas.StrokePath();
        canvas.RemoveClip();
        break;
    case TextEffectRecessed:
        Pen(canvas, colour, w);
        // The whole text is grey first; the shifted copy, clipped to the letters, then leaves a
        // grey rim along their upper left edges.
        WriteIn(canvas, kMidGrey, px, py, text);
        canvas.SelectClipPath(platform::ClipCombine::And);
        canvas.TextOut(px + w, py + w, text);
        canvas.RemoveClip();
        break;
    default:
        break;
    }
    canvas.RestoreState(saved);
}
