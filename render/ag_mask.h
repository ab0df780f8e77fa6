// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Canvas.h"

#include <QImage>

#include <memory>

// Masked drawing: a painter draws into a copy of a rectangle of the target (the work canvas)
// and a shape into a mask (the mask canvas), and `End` puts the work back only where the shape
// was drawn. Text shadows and translucent text of key=value styles draw their letters into the
// mask and tint the work with a colour at an opacity.
//
// Both canvases take logical coordinates of the target as it is mapped when `BeginEx` is called
// (its mapping and world transform). The mask starts white (`Begin`) or black; everything drawn
// on it inverts what lies there, and black is where the work is put back. Antialiased edges in
// the mask mix the two. A target that cannot be read back (a recording) cannot be masked:
// `BeginEx` gives no canvas and the rest does nothing.
class Tmask {
public:
    Tmask();
    ~Tmask();
    Tmask(const Tmask&) = delete;
    Tmask& operator=(const Tmask&) = delete;

    platform::DeviceContext* Begin(platform::DeviceContext& canvas, const platform::CanvasRect& rect) {
        return BeginEx(canvas, rect, false);
    }
    // The work canvas, holding a copy of the target under the rectangle; nil (and no masking
    // under way) for an empty rectangle or a target that cannot be read back.
    platform::DeviceContext* BeginEx(platform::DeviceContext& canvas, const platform::CanvasRect& rect,
                                     bool blackMask);
    // Nil when no masking is under way.
    platform::DeviceContext* MaskCanvas() { return m_active ? m_maskCanvas.get() : nullptr; }
    // Lays the colour over the work at the opacity (percent).
    void Tint(platform::ColourRef colour, double percent);
    // Puts the work onto the target where the mask is black and ends the masking.
    void End();

private:
    QImage m_work;
    QImage m_original;
    QImage m_mask;
    std::unique_ptr<platform::PainterCanvas> m_workCanvas;
    std::unique_ptr<platform::PainterCanvas> m_maskCanvas;
    platform::DeviceContext* m_target = nullptr;
    platform::CanvasRect m_device; // the rectangle's device pixels on the target
    bool m_active = false;
};
