// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

#include <cstdint>

class QRadioButton;

// The calibration a georeferenced image is saved with.
enum TcalibrationOption : int {
    CalibrationCancelled = -1,
    CalibrationNone = 0,
    CalibrationOwn = 1,       // the program's own calibration file
    CalibrationWorldFile = 2, // a "world" file beside the image
    CalibrationGeoTiff = 3    // baseline GeoTIFF tags in the image
};

// The frame of the choice: four options, the program's own calibration selected at start. For a
// BMP (type 3) or JPEG (type 5) target the world-file option names that type's world file and
// GeoTIFF cannot be chosen.
class TDlgCalib : public QWidget {
public:
    TDlgCalib(int32_t fileType, bool allowNone, QWidget* owner = nullptr);
    // The option selected, 0 to 3.
    int Choice() const;

    QRadioButton* NoneButton = nullptr;
    QRadioButton* OwnButton = nullptr;
    QRadioButton* WorldButton = nullptr;
    QRadioButton* GeoTiffButton = nullptr;
};

// Asks how an image of the file type is to be calibrated: 0 none, 1 the program's own
// calibration, 2 world file, 3 baseline GeoTIFF, -1 cancelled. An ECW target (type 14) carries
// its calibration inside and answers 1 without asking. "No calibration" is offered only when
// allowed.
int AskCalibrationOption(int32_t fileType, bool allowNone = true);
