// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Canvas.h"

#include <cmath>
#include <cstdint>
#include <string>

class QWidget;

// The drawing helpers of the older units, the first set of interface colours and a few numeric
// helpers. `dc` is a device context (platform/Canvas.h); colours are colour references.

using TColorRef = platform::ColourRef;
using TDC = platform::DeviceContext;

// How `DrawTextOutline` draws: 0 plain, 1 outline, 2 filled, 3 outline and fill.
extern uint8_t TextEffect;
// True when the screen has at most 8 bits per pixel; measured by `InitBaseColours`.
extern bool LowColourScreen;

extern TColorRef BaseRed, BaseBlue, BaseBlack, BaseWhite, BaseMidGrey, BaseLightGrey, BasePanelGrey, BaseNavy,
    BaseCyan, BasePaleCyan, BaseGreen, BaseYellow, BasePaleYellow, BaseHighlight, BaseSelectedPale;

// Sets the first colour set for a screen of the given depth (0: measure the screen). Called
// when the program starts; the colours do not change afterwards.
void InitBaseColours(int bitsPerPixel = 0);

void SelectNewPen(TDC& dc, TColorRef colour);
void RestoreBlackPen(TDC& dc);
void SelectNewBrush(TDC& dc, TColorRef colour);
void RestoreWhiteBrush(TDC& dc);
TColorRef ColourOf(int red, int green, int blue);
void MoveTo(TDC& dc, int x, int y);
void SetWindowOrigin(TDC& dc, int x, int y);
void SetWindowExtent(TDC& dc, int x, int y);
void SetViewportOrigin(TDC& dc, int x, int y);
void SetViewportExtent(TDC& dc, int x, int y);

// Draws a polyline; past 500 points in runs of at most 500 that share their end points.
void DrawPolylineInRuns(TDC& dc, const platform::CanvasPoint* points, int count);
// Draws the ellipse of the box; at large coordinates (the four summing to 25000 or more) a
// polygon approximating the circle round the box centre, whose radius is half the box width.
void DrawSafeEllipse(TDC& dc, int x1, int y1, int x2, int y2);
// Writes the text (at most 255 characters) at the point as `TextEffect` says.
void DrawTextOutline(TDC& dc, int x, int y, const std::string& text);
// Flashes a small inverted circle round the point, twice.
void FlashCircle(TDC& dc, int x, int y);
// Waits, busy, for the milliseconds (0 to 65535).
void Pause(int milliseconds);

// How far a window must move left and up to stay inside the desktop: its right edge 10 pixels
// inside, its bottom edge 40 pixels above the bottom, when either lies beyond.
void WindowOverhang(int right, int bottom, int desktopRight, int desktopBottom, int& left, int& up);
void KeepWindowOnScreen(QWidget* window);

// x squared, 0 when |x| is below 0.0001; the root of x, 0 below 0.0000001 (negatives too).
// Inline: the geodetic conversions call them many times per point.
inline long double SquareOrZero(long double x) {
    return std::fabs(x) < 0.0001L ? 0.0L : x * x;
}
inline long double RootOrZero(long double x) {
    return x < 0.0000001L ? 0.0L : std::sqrt(x);
}
long double LargerOf(long double a, long double b);
long double SmallerOf(long double a, long double b);
