// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Canvas.h"

#include <vector>

// The point symbols built into the program, by code: geometric marks (circles, squares,
// triangles, stars, arrows, crosses, a target, a question mark) and small cartographic
// pictograms (trees, pasture, rock, marsh, towers, airfields, windmill, battle site, benchmark,
// flow arrows, boundary post, pylon, embankment ticks). Each is a drawing in the unit square
// (-0.5 to 0.5 both ways, y upwards) scaled to the size in pixels, turned by the rotation
// (radians, clockwise on the map) and centred on the canvas point. Without `flip` design y
// runs down the canvas (the symbols stand on their heads on a canvas whose y grows downwards);
// with it they stand upright. Unknown codes draw a filled circle as wide as the size; code 0
// draws nothing.
class TstandardSymbol {
public:
    // The caller sets `flip`, `penColour` and `fillColour` first.
    void Draw(platform::DeviceContext& canvas, int x, int y, double size, double rotation, int code);
    // One character, bold and upright in the face, its height 1.4 times the size, centred on the
    // point and turned by the rotation, in the pen colour.
    void DrawChar(platform::DeviceContext& canvas, int x, int y, double size, double rotation,
                  const std::string& character, const std::string& face);

    bool flip = false;
    double lineWidth = 1;
    platform::ColourRef penColour = 0;
    platform::ColourRef fillColour = 0;

private:
    platform::CanvasPoint Place(double px, double py) const;
    void DrawShape(int code);
    void Filled(const std::vector<double>& xy);
    void Outline(const std::vector<double>& xy);
    void Runs(const std::vector<std::vector<double>>& runs);
    void Circle(double cx, double cy, double radius);

    std::vector<platform::CanvasPoint> m_pending;
    platform::DeviceContext* m_canvas = nullptr;
    int m_x = 0, m_y = 0;
    double m_size = 0, m_rotation = 0;
};
