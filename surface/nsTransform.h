// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// A copy of the source grid moved east, north and up, its cell width multiplied by the
// horizontal multiplier and its heights by the vertical one; null cells stay null. The output
// keeps the source's columns, rows and null value. A target naming the source (the names
// compared ignoring case) replaces the source once the copy is whole. False, writing nothing,
// when the source is no grid, the horizontal multiplier is not above 0, the write fails or the
// user stops it from the progress window.
bool ShiftAndMultiplySurface(const std::string& source, const std::string& target, double verticalMultiplier,
                             double horizontalMultiplier, double shiftUp, double shiftNorth, double shiftEast);
