// SPDX-License-Identifier: GPL-3.0-or-later
#include "styles/Tclip.h"

// Keeps a canvas's clip in step with a stack of rectangles. Push records the canvas and the
// rectangle before it clips, and Pop and Reapply later act on that recorded canvas. ClipTo uses
// the canvas without testing it, so its callers test it first.
void Tclip::ClipTo(const platform::CanvasRect& rectangle, platform::ClipCombine combine) {
    // A rectangular path through the four corners; unlike lines drawn to each corner it leaves
    // the current position where it was.
    const platform::CanvasPoint corners[4] = {{rectangle.left, rectangle.top},
                                              {rectangle.right, rectangle.top},
                                              {rectangle.right, rectangle.bottom},
                                              {rectangle.left, rectangle.bottom}};
    m_canvas->BeginPath();
    m_canvas->Polygon(corners, 4);
    m_canvas->EndPath();
    m_canvas->SelectClipPath(combine);
}

int Tclip::Push(platform::DeviceContext* canvas, const platform::CanvasRect& rectangle) {
    // Counted before the push: 0 makes the new rectangle replace any clip, 1 or more makes it
    // intersect the clip in force.
    const int before = static_cast<int>(m_rectangles.size());
    m_canvas = canvas;
    m_rectangles.push_back(rectangle);
    if (m_canvas)
        ClipTo(rectangle, before > 0 ? platform::ClipCombine::And : platform::ClipCombine::Copy);
    return before;
}

void Tclip::Pop() {
    if (!m_rectangles.empty())
        m_rectangles.pop_back();
    Reapply();
}

void Tclip::Reapply() {
    if (!m_canvas)
        return;
    if (m_rectangles.empty())
        m_canvas->RemoveClip();
    else
        ClipTo(m_rectangles.back(), platform::ClipCombine::Copy);
}

void Tclip::ClipToPath(platform::DeviceContext* canvas) {
    // Later Pop and Reapply calls act on this canvas, though no rectangle is pushed here.
    m_canvas = canvas;
    if (m_canvas)
        m_canvas->SelectClipPath(platform::ClipCombine::And);
}

Tclip& SharedClip() {
    static Tclip clip;
    return clip;
}
