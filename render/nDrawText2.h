// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Canvas.h"
#include "styles/TStyleRec.h"
#include "vector/btypes.h"

#include <string>

class Tvector;
class TtextOutline;
class TtextW;

// Text through paths, the smoothing of a line and text bent along it: the parts of the text
// painter (render/nDrawText.h) that work on paths and curves.

// What one call of the text painter works with: the target and measuring canvases, the style,
// the ground-to-pixel mapping (x = round((X - leftX) / metresPerPixel), likewise y, then
// y = flipHeight - y when flipHeight is above 0) and, when texts become outlines, the file they
// are written to with the painter of the outlines. Nothing here is owned.
struct TtextDrawing {
    platform::DeviceContext* canvas = nullptr;
    platform::DeviceContext* measuring = nullptr;
    TStyleRec style;
    double leftX = 0, bottomY = 0, metresPerPixel = 1;
    int flipHeight = 0;
    Tvector* output = nullptr;
    TtextOutline* outline = nullptr;
    double heightPixels = 0;

    platform::CanvasPoint TextToScreen(double x, double y) const;
    // Writes the outlines the painter collected as line objects into the output file and
    // empties the painter.
    void WriteOutlines() const;
};

// Lays the wide text out in `layout` and draws it at the pixel point by the text option: 1 the
// glyph outlines as polylines with the canvas pen (where the canvas keeps no points of its
// paths, the path is stroked instead), 2 the glyph path filled and 3 filled and stroked under
// the mask mixing mode, any other option as plain text.
void DrawTextPath(platform::DeviceContext& canvas, int textOption, int x, TtextW& layout,
                  const std::u16string& text, int y);

// A smoothed copy of the object's line (a new line object, kind 1, with the text height, angle
// and justification of the object): each segment becomes a cubic curve whose end tangents are
// the mean directions of the segments meeting there, sampled about every `step` ground units.
// Two vertices or fewer give the straight line from the first vertex to the last.
gobRecPtr SmoothObjectLine(const gobRec& object, double step);

// Draws (or writes as outlines) the object's text along its smoothed line, each character
// turned to the direction of the line where it stands: the first at the line's start, the rest
// spaced so that the text fills the line; a character that would stand before the one drawn
// last, or beyond the line's end, is left out. Texts of fewer than two characters draw nothing.
void DrawTextAlongLine(const TtextDrawing& drawing, const gobRec& object, TtextW& layout);
