// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/bbase_drawing.h"

class QWidget;

// The map panel's overlay, painted over the finished map picture at every paint: the cursor
// ring, a red circle with a cross that marks a tracked position. The overlay keeps its own copy
// of the view (centre and metres per pixel, ground units), which the map frame's setters keep
// equal to the frame's view, so the ring lands where the point lies on the panel.
class Tanimate {
public:
    // The panel whose size the overlay paints for; it owns the overlay.
    explicit Tanimate(QWidget* panel) : m_panel(panel) {}

    // Paints onto the panel's canvas (y measured down from the top edge).
    void Paint(TDC& dc) const;
    // The ring's centre in panel pixels for a panel of the given size.
    void RingPixel(int width, int height, int& column, int& row) const;

    double ringX = 0;
    double ringY = 0;
    bool ringShown = false;
    double centreX = 0;
    double centreY = 0;
    double metresPerPixel = 1;

private:
    QWidget* m_panel;
};
