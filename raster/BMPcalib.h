// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "raster/ScanCalibration.h"

#include <QWidget>

class QLabel;
class QLineEdit;

// The small dialogs of the calibration view: "Calibrate scan" (a clicked pixel, its ground
// position, the pixel size and the scale of the paper original) and "Extent of extract" (a box
// of whole pixels and its ground edges).

// What "Calibrate scan" shows and answers: the pixel, the calibration and the scan's dpi.
struct TscanQuestion {
    double pixelX = 0;
    double pixelY = 0;
    double leftX = 0;
    double topY = 0;
    double pixelSize = 1;
    int imageHeight = 1;
    double dpi = 300;
    // The ground position of the pixel under the calibration.
    double WorldX() const { return leftX + pixelX * pixelSize; }
    double WorldY() const { return topY - imageHeight * pixelSize + pixelY * pixelSize; }
};

// Kind 1 shows every row, 2 the pixel and its ordinates, 3 the pixel column only.
class TBMPcalib : public QWidget {
public:
    TBMPcalib(const TscanQuestion& question, int kind, QWidget* owner = nullptr);
    // The answer on OK: the pixel as typed and the calibration that puts it at the typed
    // ordinates with the typed pixel size.
    TscanQuestion Answer() const;

    QLineEdit* ImageX = nullptr;
    QLineEdit* ImageY = nullptr;
    QLineEdit* XOrdinate = nullptr;
    QLineEdit* YOrdinate = nullptr;
    QLineEdit* PixelSize = nullptr;
    QLineEdit* Dpi = nullptr;
    QLineEdit* Scale = nullptr;

private:
    void Typed(QLineEdit* field);
    double Number(QLineEdit* field, double fallback) const;
    double Length(QLineEdit* field, double fallback) const;

    TscanQuestion m_question;
};

// The dialog; false, the question unchanged, when cancelled.
bool CalibrateScan(TscanQuestion& question, int kind);

// The box of an extract and its ground edges; typing a pixel field moves the ground edges, a
// ground edge moves its pair of pixel fields (whole pixels).
class TBMPextract : public QWidget {
public:
    TBMPextract(const TextractBox& box, int imageHeight, double pixelSize, double topY, double leftX,
                QWidget* owner = nullptr);
    const TextractBox& Box() const { return m_box; }

    QLineEdit* LeftX = nullptr;
    QLineEdit* TopY = nullptr;
    QLineEdit* RightX = nullptr;
    QLineEdit* BottomY = nullptr;
    QLineEdit* West = nullptr;
    QLineEdit* North = nullptr;
    QLineEdit* East = nullptr;
    QLineEdit* South = nullptr;
    QLabel* UnitLine = nullptr;

private:
    void PixelTyped();
    void GroundTyped(QLineEdit* field);
    void ShowPixels(QLineEdit* except);
    void ShowGround(QLineEdit* except);

    TextractBox m_box;
    int m_height;
    double m_pixelSize;
    double m_topY;
    double m_leftX;
};

bool AskExtractExtent(TextractBox& box, int imageHeight, double pixelSize, double topY, double leftX);
