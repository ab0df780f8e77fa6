// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Canvas.h"

#include <vector>

// A stack of world transforms on one canvas, so painters can rotate, scale and move what they
// draw and undo it step by step. The bottom entry is the transform the canvas had when it was
// set; each `Transform` is applied before the transform in force (so a caller draws in
// coordinates relative to the centre it gave) and its combined result becomes the new top.
// Angles are radians, anticlockwise in the canvas's logical units; centres are logical units.
//
// `Transform` switches the canvas to the advanced graphics mode; callers set the compatible mode
// back themselves when they are done. The canvas is not owned and must outlive its use here.
class Ttrans {
public:
    Ttrans() = default;
    ~Ttrans();

    // A different canvas becomes the current one and the stack starts again from its present
    // world transform; the same canvas keeps the stack.
    void SetCanvas(platform::DeviceContext* canvas);
    // Pushes scale x rotation about the origin, moved to the centre. Does nothing without a
    // canvas, or when the canvas refuses the transform (a scale of 0).
    void Transform(double scale, double angle, double centreY, double centreX);
    void Rotate(double angle, double centreY, double centreX);
    // Goes back to the entry below the top; with one entry it does nothing.
    void Pop();

    platform::DeviceContext* Canvas() const { return m_canvas; }
    const std::vector<platform::WorldTransform>& Stack() const { return m_stack; }

private:
    platform::DeviceContext* m_canvas = nullptr;
    std::vector<platform::WorldTransform> m_stack;
};
