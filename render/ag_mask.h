// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Canvas.h"

#include <QImage>

#include <memory>

// Masked drawing for the painters of key=value styles: a painter draws the content into an
// off-screen copy of a rectangle of the target (the work canvas) and the shape into a mask (the
// mask canvas), and `End` puts the content back onto the target only where the shape lies.
//
// The rectangle is in the target's pixels (its logical units are its device pixels, as the
// key=value painters draw). Both canvases take the target's coordinates: their origins lie at
// the rectangle's corner. The work canvas starts as a copy of what the target shows there (white
// where the target cannot be read back, a recording); the mask starts white (`Begin`) or black
// (`BeginEx` with a black mask) and inverts what shapes drawn on it cover, whatever their
// colour. `End` composites: where the mask is black the target takes the work canvas's pixel,
// where it is white the target keeps its own. So a white mask with nothing drawn on it leaves
// the target as it was, and a black one with nothing drawn hands the whole rectangle over.
//
// The canvases live from `Begin` to `End`; the work bitmap is grown as needed and kept. Begin
// selects a white brush into the target, End a white brush and the black pen. A rectangle of
// no size gives canvases that draw nothing, and an `End` that changes nothing.
// User-interface thread only.
class Tmask {
public:
    Tmask();
    ~Tmask();
    Tmask(const Tmask&) = delete;
    Tmask& operator=(const Tmask&) = delete;

    // `BeginEx` with a white mask.
    platform::DeviceContext& Begin(platform::DeviceContext& canvas, const platform::CanvasRect& rect);
    // Answers the work canvas.
    platform::DeviceContext& BeginEx(platform::DeviceContext& canvas, const platform::CanvasRect& rect,
                                     bool blackMask);
    // The canvas of the mask, between `Begin` and `End`.
    platform::DeviceContext& MaskCanvas();
    // Lays the colour over the whole work rectangle at the opacity (percent of full; the
    // absolute value is taken, above 100 is full).
    void Tint(platform::ColourRef colour, int percent);
    // Composites the work canvas onto the target through the mask and closes both canvases.
    void End();

private:
    QImage m_work;
    QImage m_mask;
    std::unique_ptr<platform::PainterCanvas> m_workCanvas;
    std::unique_ptr<platform::PainterCanvas> m_maskCanvas;
    platform::DeviceContext* m_target = nullptr;
    platform::CanvasRect m_rect;
    int m_width = 0;
    int m_height = 0;
};
