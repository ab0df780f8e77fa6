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

#include "surface/nSurface.h"

#include <QWidget>

class QLabel;
class QLineEdit;

// `TsTransform`: the "Shift and multiply surface" frame over one open source grid. Any change of
// a box shows the extent and height range the result will have.
class TsTransform : public QWidget {
public:
    explicit TsTransform(const std::string& source, QWidget* owner = nullptr);

    // Reads the five boxes (a text that is no number reads 0) and shows the three lines.
    void EditChange();
    // After the OK of the shell: asks for a ".ter" and writes the copy there; false when
    // nothing was written (no name chosen, a horizontal multiplier not above 0, a failed write).
    bool Save();

    std::string sourceName;
    Tsurface surface;
    double shiftEast = 0, shiftNorth = 0, shiftUp = 0;
    double horizontalMultiplier = 1, verticalMultiplier = 1;

    QLabel* NameLabel = nullptr;
    QLineEdit* EastEdit = nullptr;
    QLineEdit* NorthEdit = nullptr;
    QLineEdit* UpEdit = nullptr;
    QLineEdit* HorizontalEdit = nullptr;
    QLineEdit* VerticalEdit = nullptr;
    QLabel* XLine = nullptr;
    QLabel* YLine = nullptr;
    QLabel* ZLine = nullptr;
};

// Runs the "Shift and multiply surface" dialogue over the source; true when a copy was written.
bool OpenTransformDialog(const std::string& source);
