// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Canvas.h"

#include <string>

// A north point of design 0 (disc and arrow), 1 (arrow), 2 (compass rose) or 3 (four-point star
// with the letters N, E, S, W from the first four characters of `letters`); any other design
// draws a plain square. Centre and radius are canvas units (y down); a positive angle in
// degrees turns the design clockwise. Designs 0 and 1 write `word` under the centre.
void DrawNorthPoint(platform::DeviceContext& canvas, int design, bool bold, double centreX, double centreY,
                    double radius, double angle, bool italic, const std::string& fontName,
                    const std::string& word, const std::string& letters);

// A point given unturned relative to the centre, turned about it by `turn` radians (the turn
// of `DrawNorthPoint` is minus the angle) and rounded.
platform::CanvasPoint TurnedNorthPoint(double centreX, double centreY, double dx, double dy, double turn);
