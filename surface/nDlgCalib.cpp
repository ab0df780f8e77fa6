// SPDX-License-Identifier: GPL-3.0-or-later
#include "surface/nDlgCalib.h"

#include "base/nKTdlg.h"
#include "base/nTypes.h"

#include <QRadioButton>
#include <QVBoxLayout>

// Offers the calibration options as radio buttons and returns the one picked as a
// `TcalibrationOption` value. The constructor fits the options to the file type,
// `AskCalibrationOption` runs the frame in a modal dialog, and `Choice` reads the buttons once the
// dialog is accepted.
TDlgCalib::TDlgCalib(int32_t fileType, bool allowNone, QWidget* owner) : QWidget(owner) {
    resize(260, 120);
    auto* layout = new QVBoxLayout(this);
    NoneButton = new QRadioButton("No calibration", this);
    OwnButton = new QRadioButton("Kartolo calibration", this);
    WorldButton = new QRadioButton("\"World\" file (*.tfw)", this);
    GeoTiffButton = new QRadioButton("Baseline GeoTIFF", this);
    for (QRadioButton* button : {NoneButton, OwnButton, WorldButton, GeoTiffButton})
        layout->addWidget(button);
    NoneButton->setEnabled(allowNone);
    // This option is enabled for each file type, so the dialog starts with a valid answer even
    // when `allowNone` is false.
    OwnButton->setChecked(true);
    if (fileType == FileTypeBitmap || fileType == FileTypeJpeg) {
        WorldButton->setText(fileType == FileTypeBitmap ? "\"World\" file (*.bpw)"
                                                        : "\"World\" file (*.jgw)");
        GeoTiffButton->setEnabled(false);
    }
}

// Radio buttons under one parent exclude each other, so at most one test succeeds and their order
// does not matter.
int TDlgCalib::Choice() const {
    if (GeoTiffButton->isChecked())
        return CalibrationGeoTiff;
    if (WorldButton->isChecked())
        return CalibrationWorldFile;
    if (OwnButton->isChecked())
        return CalibrationOwn;
    return CalibrationNone;
}

int AskCalibrationOption(int32_t fileType, bool allowNone) {
    if (fileType == FileTypeEcw)
        return CalibrationOwn;
    TKTdlg dialog;
    dialog.setWindowTitle("Select calibration option");
    auto* frame = new TDlgCalib(fileType, allowNone);
    dialog.PlaceFrame(frame);
    if (dialog.exec() != mrOk)
        return CalibrationCancelled;
    return frame->Choice();
}
