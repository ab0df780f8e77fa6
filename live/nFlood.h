// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "vector/btypes.h"

#include <QImage>

#include <cstdint>

// The flood-fill tools: a white area of the drawn map picture under the cursor is tinted and a
// dotted "paint drip" line runs from the cursor down to the area's lower boundary; a click traces
// the area's boundary on the picture into a polygon in ground coordinates.
//
// Pictures are the map panel's (pixels from the top left, y down); the preview draws on the
// picture the panel shows and the caller repaints. The state below is shared with the map frame.

// The colour of the tint (-1 until the first preview has been painted, then the colour read
// back from the picture).
extern int64_t FloodPreviewColour;
// Pixel of the last tinted area (x -999: none).
extern int FloodSeedX, FloodSeedY;
// The dotted line shown (x -999: none).
extern int FloodDripX, FloodDripTop, FloodDripBottom;
extern int FloodPanelHeight;
extern bool FloodPreviewShown;
// While set, neither the tint nor the drip line is drawn.
extern bool FloodSuppressPreview;
// Set and read by the map frame: 0, 1 (Shift held) or 2 (Ctrl held).
extern int32_t FloodDrawingState;

// The program-wide flood switches ([flood] "show paint drip" and "preview flood fill").
bool FloodShowsPaintDrip();
bool FloodPreviewFill();

// Tints the white area under (x, y) and draws the drip line down to its boundary.
void ShowFloodPreview(QImage& picture, int x, int y, int panelHeight);
// Removes the drip line and the tint.
void EraseFloodPreview(QImage& picture);

// Why a trace failed (0: it did not).
enum TfloodFailure : int {
    FloodTraced = 0,
    FloodOutsideEdge = 1,
    FloodExcessive = 2,
    FloodTooSmall = 3,
};
constexpr int kFloodTraceLimit = 30000;

// The boundary of the area of the colour under (x, y): the outside pixels next to it, walked
// round from below the point, as a polygon (kind 2) whose vertex (px, py) is the ground point
// (px x m + left, (H - py) x m + bottom), H the picture's height. Fails when the area touches
// the picture's edge, when the walk exceeds 30000 points, and for an area of one pixel.
TfloodFailure TraceFloodPixels(const QImage& picture, int x, int y, gobRecPtr& polygon, double metresPerPixel,
                               double left, double bottom);
// The trace with its failure shown (and the map asked to redraw); true when a polygon was made.
// The polygon gets a new id, the new-object label and its label centred.
bool TraceFloodBoundary(const QImage& picture, int x, int y, gobRecPtr& polygon, double metresPerPixel,
                        double left, double bottom);
