// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

// A ".ter" grid of columns x rows points, cell apart, from (min x, min y), every height 0 (a
// height, not the null value unless the null value is 0) and the given null value in its
// trailer. False when nothing was written (no columns or rows, no cell width, a failed write).
bool MakeBlankSurface(const std::string& target, int32_t columns, int32_t rows, double nullValue, double cellWidth,
                      double minY, double minX);

#include <QWidget>

class QLabel;
class QLineEdit;

// `TblankDlg`: the "Blank surface" frame: the window and cell width of a new blank grid, with
// the columns and rows they give.
class TblankDlg : public QWidget {
public:
    TblankDlg(double minX, double minY, double maxX, double maxY, QWidget* owner = nullptr);

    // A box holding a number sets its value; the line of counts follows.
    void EditChange(QLineEdit* edit);
    void ShowCounts();
    // (maximum - minimum) / cell + 1.
    double Columns() const { return (maxX - minX) / cellWidth + 1; }
    double Rows() const { return (maxY - minY) / cellWidth + 1; }

    double minX, minY, maxX, maxY, cellWidth;
    std::string targetName;

    QLabel* CountLine = nullptr;
    QLineEdit* MinXEdit = nullptr;
    QLineEdit* MinYEdit = nullptr;
    QLineEdit* MaxXEdit = nullptr;
    QLineEdit* MaxYEdit = nullptr;
    QLineEdit* CellEdit = nullptr;
};

// The window a blank grid for the source starts with: (0, 0) to (1000, 1000) for no source
// ("none", empty or a folder name), a drawing's extent, a calibrated image's extent. False for
// an image without calibration.
bool BlankSurfaceExtent(const std::string& source, double& minX, double& minY, double& maxX, double& maxY);

// Runs the "Blank surface" dialogue for the source; true when a grid was written. An image
// without calibration is refused with a message and no dialogue.
bool OpenBlankDialog(const std::string& source);
