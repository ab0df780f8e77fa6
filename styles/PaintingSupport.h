// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Canvas.h"

#include <algorithm>
#include <cmath>

// What the painters of key=value styles share: the canvas state kept while a part draws, and
// reals rounded to whole pixels.

// The canvas's whole state (clip, objects, modes, mapping, world transform) comes back when a
// part that changed it for its drawing is done.
class KeepCanvasState {
public:
    explicit KeepCanvasState(platform::DeviceContext& canvas) : m_canvas(canvas) { m_canvas.SaveState(); }
    ~KeepCanvasState() { m_canvas.RestoreState(-1); }
    KeepCanvasState(const KeepCanvasState&) = delete;
    KeepCanvasState& operator=(const KeepCanvasState&) = delete;

private:
    platform::DeviceContext& m_canvas;
};

// Whole pixels of a real, halves to even, held to a range no drawing call overflows in (0 for
// what is not a number).
inline int WholePixels(double value) {
    if (!std::isfinite(value))
        return 0;
    return static_cast<int>(std::nearbyint(std::clamp(value, -1e9, 1e9)));
}
