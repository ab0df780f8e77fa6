// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/bbase_drawing.h"
#include "base/nUtils.h"
#include "styles/TStyleRec.h"

#include <string>
#include <vector>

// The style sample painter: the one routine that shows what a 180-byte style looks like, in the
// style lists and pages of the style editor, legends and the layer and data frames. It builds a
// small drawing object of the wanted kind inside a rectangle and draws it with the map's object
// painters, on a copy of the style (the caller's record is never changed).
//
// Sample kinds follow the object kinds: 0 a polygon with the style's point symbol beside it
// (half a rectangle-width to the right of the rectangle), 1 a wavy line, 2 a polygon, 3 a point
// symbol, 4 a text line, 5 an arrow, 18 a picture file (the caption is its path), 24 a data
// label; other kinds draw nothing. The polygon's shape: 1 an ellipse, 2 a leaf, any other a
// rectangle inset 2 pixels at the sides and 6 at top and bottom.
//
// The rectangle is in the device context's units. The context is saved, mapped with y upwards
// from the rectangle's bottom (the rectangle's left and top stay its logical coordinates) and
// restored afterwards; only when a canvas is passed and the screen's pixels per millimetre is
// above 0 and below 0.2 is the sample drawn straight onto that canvas at 10 units per
// millimetre. Pictures are drawn without the y-up mapping, upright, fitted into the rectangle
// with their proportions from its top left, over white.

enum TsampleKind : int {
    SamplePolygonAndSymbol = 0,
    SampleLine = 1,
    SamplePolygon = 2,
    SamplePoint = 3,
    SampleText = 4,
    SampleArrow = 5,
    SamplePicture = 18,
    SampleDataLabel = 24,
};

void DrawStyleSample(TDC* canvas, TDC& dc, int kind, int shape, const std::string& caption,
                     const TStyleRec& style, const TRect& rectangle);

// A row of a list of line or symbol types: white, or the selection colour when selected, with a
// sample of the style taking the type as its line type and its symbol code.
void DrawTypeSampleRow(TDC& dc, const TRect& rectangle, int state, int kind, int type, TStyleRec sample);

// The screen's pixels per millimetre, read once (`PixelsPerMM`) on first use.
double SamplePixelsPerMM();

// While it lives, samples given a canvas are drawn straight onto it at 10 units per millimetre
// (for drawings made in tenths of a millimetre, such as legend metafiles); the painter's own
// scale comes back when it ends.
class TdirectSampleScale {
public:
    TdirectSampleScale();
    ~TdirectSampleScale();
    TdirectSampleScale(const TdirectSampleScale&) = delete;
    TdirectSampleScale& operator=(const TdirectSampleScale&) = delete;

private:
    double m_saved;
};

// The parts of a sample, for the painter and its tests. Points are logical (y up).
struct TsamplePoint {
    double x = 0;
    double y = 0;
};
// The copy of the style a sample draws with: ground sizes become paper sizes (a negative label
// height 3 mm, a negative line width 0.4 mm with a 5 mm edge effect width, a negative symbol
// size 3 mm); the caption is dropped (emptied) for a line whose style does not label lines, a
// polygon whose style does not label polygons and a point whose symbol has no label.
TStyleRec SampleStyleOf(int kind, const TStyleRec& style, std::string& caption);
// The closed outline of a polygon sample (first point repeated at the end).
std::vector<TsamplePoint> SampleOutline(int shape, const TRect& rectangle);
// The 11 points of a line sample, swinging a quarter of the height (whole pixels) about the middle.
std::vector<TsamplePoint> SampleLinePoints(const TRect& rectangle);
// The settings text of a data-label sample: symbol colour, font, bold, italic, label colour,
// label height (one decimal), line colour.
std::string SampleDataLabelText(const TStyleRec& style);
// The box a picture of the size takes in the rectangle: fitted, proportions kept, top left.
TRect SamplePictureBox(int pictureWidth, int pictureHeight, const TRect& rectangle);
