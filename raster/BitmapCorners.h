// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

#include <string>

class QLabel;
class QLineEdit;

// The corners of an image of W x H pixels on the ground and its metres per pixel, kept
// consistent as one of them is typed: the size moves the right and top edges; the left or
// bottom edge moves the box with the size kept; the right (top) edge sets the size from the
// width (height) and moves the other far edge with it.
struct TcornerCalibration {
    int width = 1;
    int height = 1;
    double leftX = 0;
    double bottomY = 0;
    double rightX = 1;
    double topY = 1;
    double metresPerPixel = 1;

    void SetMetresPerPixel(double size);
    void SetLeftX(double x);
    void SetBottomY(double y);
    void SetRightX(double x);
    void SetTopY(double y);
};

// The frame "Calibrate bitmap": the image's size, the four edges and metres per pixel as ground
// lengths. A field being typed into is not rewritten; the others follow it.
class TBMPcalib2 : public QWidget {
public:
    TBMPcalib2(const TcornerCalibration& start, QWidget* owner = nullptr);
    const TcornerCalibration& Calibration() const { return m_calibration; }

    QLabel* SizeLine = nullptr;
    QLineEdit* LeftX = nullptr;
    QLineEdit* BottomY = nullptr;
    QLineEdit* RightX = nullptr;
    QLineEdit* TopY = nullptr;
    QLineEdit* PixelSize = nullptr;

private:
    void Typed(QLineEdit* field);
    void Show(QLineEdit* except);

    TcornerCalibration m_calibration;
};

// The dialog on an image: starts from its current extent; on OK writes its calibration trailer.
// False when cancelled, the image cannot be read or the trailer not written.
bool CalibrateBitmapByCorners(const std::string& image);
