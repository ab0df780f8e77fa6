// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QImage>

#include <functional>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;
class TrubberData;

// The form "Rubber sheet" that writes the live bitmap bent exactly as the rubber sheet shows it.
// The user picks the output's pixel size (or width); the first OK renders a preview by sending
// every source pixel through `TrubberData::WarpPoint`, clipped to the warped outline of the
// bitmap, and writes it as a BMP with the rubber-sheet calibration trailer; the second OK closes
// the form. Cancel, also while rendering (events run between rows), writes nothing.
class TRubSave : public QDialog {
public:
    TRubSave(QWidget* parent, TrubberData& model, const std::string& output);

    // "Size: 2.29 Mb" and the width and height line, from the pixel size.
    void ShowSizes();
    // Renders into a white output of the current size; false when cancelled (nothing written)
    // or when the output could not be written.
    bool Render();
    void RenderRow(int row, double factor);
    // Loads the written BMP as a calibrated bitmap placed at the output's extent and saves it
    // as the target with the calibration option (0 none, 1 trailer, 2 world file, 3 GeoTIFF).
    bool ConvertFromBmp(const std::string& target, int option) const;

    int OutputWidth() const { return m_width; }
    int OutputHeight() const { return m_height; }
    double PixelSize() const { return m_pixelSize; }
    void SetPixelSize(double metresPerPixel);
    bool Rendered() const { return m_written; }
    const QImage& Output() const { return m_output; }
    double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
    int extraPixels = 0;
    bool cancelled = false;
    // Runs after each rendered row (the preview has been asked to repaint).
    std::function<void(int row)> rowDone;

    QLineEdit* Edit1 = nullptr; // metres per pixel
    QLineEdit* Edit3 = nullptr; // width in pixels
    QLineEdit* Edit2 = nullptr; // extra pixels
    QLabel* Label2 = nullptr;
    QLabel* Label4 = nullptr;
    QWidget* Preview = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QPushButton* Button1 = nullptr; // Re do

private:
    void OkClick();
    void CancelClick();

    TrubberData& m_model;
    std::string m_outputFile;
    double m_pixelSize = 1;
    int m_width = 0;
    int m_height = 0;
    QImage m_output;
    QImage m_mask;
    bool m_rendering = false;
    bool m_written = false;
    bool m_shown = false; // the first OK has been pressed
};

// The side of the square each source pixel paints: the scale factor rounded up (a whole factor
// kept), plus the extra pixels.
int RubberSquareSize(double factor, int extraPixels);
// The megabytes of a 24-bit image of the size, with 2 decimals.
std::string RubberSizeText(int width, int height);

// Command 8654: writes the model's live bitmap warped to the model's target image; a target that
// is the live bitmap itself or not a BMP is written through "savebmp.bmp" in the temporary folder
// first (TIFF and JPEG converted with the calibration option the user picks). The model's saved
// flag takes the result: true only when the target was written.
bool SaveRubberSheetedImage(TrubberData& model);
