// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Canvas.h"

#include <vector>

// Nested clip rectangles for the painter of key=value styles: a style box clips its drawing to
// its rectangle, inner parts narrow it, and each part restores the clip it found. Rectangles
// are whole logical units of the canvas (pixels on the screen).
//
// Popping or reapplying clips to the top rectangle alone, not to the intersection of the
// rectangles below it: a part that narrowed the clip with a path of its own gets its box back
// whole. The canvas is the one last passed in; it is not owned and must outlive its use here.
class Tclip {
public:
    // Pushes the rectangle and clips to it: intersected with the clip in force when the stack
    // held rectangles, in place of any clip when it was empty. Answers how many rectangles were
    // on the stack before.
    int Push(platform::DeviceContext* canvas, const platform::CanvasRect& rectangle);
    // Removes the top rectangle; the clip becomes the new top alone, or none when the stack is
    // empty (also when it was empty already).
    void Pop();
    // The clip becomes the top rectangle alone, or none when the stack is empty.
    void Reapply();
    // Intersects the clip with the path the caller has just built on the canvas.
    void ClipToPath(platform::DeviceContext* canvas);

    platform::DeviceContext* Canvas() const { return m_canvas; }
    const std::vector<platform::CanvasRect>& Rectangles() const { return m_rectangles; }

private:
    void ClipTo(const platform::CanvasRect& rectangle, platform::ClipCombine combine);

    platform::DeviceContext* m_canvas = nullptr;
    std::vector<platform::CanvasRect> m_rectangles;
};

// The clip stack the painters of key=value styles share, made on first use.
Tclip& SharedClip();
