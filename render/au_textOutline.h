// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Canvas.h"

#include <memory>
#include <string>
#include <vector>

// The outlines of a text's glyphs as closed polylines, taken from the font engine through a
// path. Used where texts are written into a vector file as lines instead of being drawn.
//
// With its own canvas (made on first use, over a measuring device) the glyphs are laid out at a
// character height of 1000 and scaled to `height`; the outlines are in output units with y
// growing upwards: X = x + px * height / 1000, Y = y - py * height / 1000. On a canvas set with
// `UseCanvas` the text is drawn at the rounded point in that canvas's units and every figure is
// drawn there as a polyline instead of being collected.
//
// `angle` is the baseline's angle in radians as the text painter works it out on its pixel grid
// (-atan2 of the baseline's pixel step): the own canvas turns the glyphs by -angle, the supplied
// canvas by angle. With the pixel grid of a drawing written without a flip (y up), text whose
// baseline runs up the page gives an angle of -90 degrees and outlines that read upwards.
class TtextOutline {
public:
    using OutlinePoints = std::vector<std::pair<double, double>>;

    TtextOutline();
    ~TtextOutline();
    TtextOutline(const TtextOutline&) = delete;
    TtextOutline& operator=(const TtextOutline&) = delete;

    // The canvas the text path is drawn on: the supplied one, else the own one (made here, which
    // sets the scale to 1).
    platform::DeviceContext& Canvas();
    // Draws on the caller's canvas from now on; not owned.
    void UseCanvas(platform::DeviceContext* canvas, double canvasScale);
    bool OwnsCanvas() const { return m_ownCanvas != nullptr && m_canvas == m_ownCanvas.get(); }
    void Clear() { outlines.clear(); }

    // The logical font of the text: the face without a bracketed script suffix, -height as the
    // character height, weight 700 or 400, clip precision "angles" for a non-zero escapement.
    static platform::FontSpec MakeFont(int height, int escapement, const std::string& face, bool italic,
                                       bool bold);

    // Appends the outlines of the UTF-8 text placed at (x, y); an empty text adds nothing.
    void Outline(const std::string& text, double x, double y);

    std::vector<OutlinePoints> outlines;
    double scale = 1;
    std::string face = "Arial";
    bool bold = false;
    bool italic = false;
    double height = 10; // in output units; kept exact, as ground heights are often below a few units
    double angle = 0;

private:
    std::unique_ptr<platform::DeviceContext> m_ownCanvas;
    platform::DeviceContext* m_canvas = nullptr;
};
