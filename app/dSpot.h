// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QPainter;

// A spot symbol of 11 x 11 pixels centred on (x, y), outlined and filled with the painter's
// current pen and brush: shape 0 circle, 1 square, 2 diamond, 3 triangle, 4 star, 5 half disc,
// 6 nothing. Mark 1 adds cross lines (shapes 0 to 2 only), mark 2 five black pixels at the
// centre (two pixels lower for the triangle); mark 0 none. The tool buttons draw the
// navigation and system commands with it.
void DrawSpotMark(QPainter& painter, int x, int y, int mark, int shape);
