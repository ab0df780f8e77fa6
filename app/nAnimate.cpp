// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/nAnimate.h"

#include "app/PanelPixels.h"

#include <QWidget>

#include <cmath>

namespace {

// Places a tracked ground position on the map panel and draws a red ring and cross there. Paint
// gets the pixel from RingPixel and puts back the pen and brush it found.
constexpr int kRingRadius = 16;

} // namespace

void Tanimate::RingPixel(int width, int height, int& column, int& row) const {
    // At 2 metres per pixel, width 200 and centreX 1000, left is 800 and a ringX of 1100 lands in
    // column 150.
    const double left = centreX - width / 2.0 * metresPerPixel;
    const double bottom = centreY - height / 2.0 * metresPerPixel;
    column = RoundToPixel((ringX - left) / metresPerPixel);
    // Ground y grows upward but rows grow downward, hence the subtraction from height.
    row = RoundToPixel(height - (ringY - bottom) / metresPerPixel);
}

void Tanimate::Paint(TDC& dc) const {
    if (!ringShown || !m_panel || metresPerPixel == 0)
        return;
    int column = 0;
    int row = 0;
    RingPixel(m_panel->width(), m_panel->height(), column, row);
    const auto oldBrush = dc.SelectBrush({platform::BrushStyle::Null});
    platform::PenSpec pen;
    pen.colour = platform::RgbColour(255, 0, 0);
    pen.width = 2;
    const auto oldPen = dc.SelectPen(pen);
    dc.Ellipse(column - kRingRadius, row - kRingRadius, column + kRingRadius, row + kRingRadius);
    pen.width = 1;
    // The pen returned here is dropped; oldPen still holds the one to restore.
    dc.SelectPen(pen);
    dc.MoveTo(column - kRingRadius, row);
    dc.LineTo(column + kRingRadius, row);
    dc.MoveTo(column, row - kRingRadius);
    dc.LineTo(column, row + kRingRadius);
    dc.SelectPen(oldPen);
    dc.SelectBrush(oldBrush);
}
