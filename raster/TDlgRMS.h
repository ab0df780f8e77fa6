// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "raster/TdlgRefpt.h"

#include <QWidget>

#include <string>
#include <vector>

// Georeferencing an image by control points: the names of new points, the
// points of a control-point file or drawing, and the rectified copy of the image.
//
// Image positions are pixels of the image from its lower left corner, y upwards.

// The first of "A" .. "Z", "BA", "BB", ... that `taken` does not hold (case-insensitive): the
// letters of n = 0, 1, 2, ... written in base 26 with "A" as the digit 0.
std::string NextControlPointName(const std::vector<std::string>& taken);

// The points of a file in its order: for a drawing (file-type code 1) every point symbol, named
// by its id, with image and world position both its first vertex; for a ".clp" file the names
// of [ref] "refs" (split at commas outside double quotes, quotes removed), each with its
// section's "image x", "image y", "geo x", "geo y" (0 when missing) and "ignore" ("yes" in any
// case). Any other file gives no point.
std::vector<refPt> ReadControlPoints(const std::string& file);

enum class TrectifyOutcome { Saved, Cancelled, Failed };

// Writes the image turned by the fit's rotation and calibrated by the fit into the target (its
// kind by its extension): the centre of the image lands at the fit's world position of the
// image centre, and a pixel is the fit's scale wide. The calibration form is asked for (no
// "No calibration"); a cancel writes nothing. `error` tells why a save failed; the target is
// then as it was.
TrectifyOutcome SaveRectified(const std::string& image, const std::vector<refPt>& points,
                              const TsimilarityFit& fit, const std::string& target, std::string& error);

class QLabel;
class QPushButton;
class TBMPframe;

// `TDlgRMS`: the form that georeferences an image by control points. The points are clicked on
// the image in the view below (each a flag of the view and a row of the grid, in one order),
// their world positions typed into the grid, and the RMS error of the fit shown as they change.
// The points are kept in "rms.ini" of the temporary folder while the form lives.
class TDlgRMS : public QWidget {
public:
    TDlgRMS(QWidget* owner, const std::string& image);
    ~TDlgRMS() override;

    // A click of the view's point mode at the pixel: the flag there is selected, else a new
    // point is made there with its world position equal to the pixel.
    void AddOrSelectPoint(double pixelX, double pixelY);
    // The flag was dragged to a new pixel: its point follows.
    void PointDragged(int flag);
    // The grid changed the selected point: its flag follows.
    void PointEdited();
    // The fit, the residuals and the RMS error label brought up to date.
    void Refit();
    // The world position of the pixel under the pointer, for the view's status bar.
    std::string PointerWorldText() const;

    void DeleteControlPoint();
    void LoadControlPointFile();
    void SaveAsControlPointFile();
    // Loads the points of a ".clp" file or drawing in place of the form's points.
    void LoadPoints(const std::string& file);
    // Writes the turned, calibrated copy of the image; failures are shown. True when written.
    bool SaveRectified(const std::string& target);

    // The splitter's mouse work (positions in `Panel1`).
    void PanelMouseDown(QPoint position);
    void PanelMouseMove(QPoint position);
    void PanelMouseUp(QPoint position);

    const std::string& Image() const { return m_image; }
    const std::string& WorkingFile() const { return m_workingFile; }

    TdlgRefpt* Grid = nullptr;
    TBMPframe* View = nullptr;
    QWidget* Panel1 = nullptr;
    QLabel* RmsLabel = nullptr;
    QPushButton* DeleteButton = nullptr;
    QPushButton* LoadButton = nullptr;
    QPushButton* SaveButton = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void LayOut();
    void AddPoint(const refPt& point);

    std::string m_image;
    std::string m_workingFile;
    bool m_panelDrag = false;
    bool m_shown = false;
};

// The georeferencing of the image by control points as the user runs it: the form in a sizeable
// dialog nearly the screen's size; on OK a target is chosen and the rectified copy written there.
void GeoreferenceByControlPoints(const std::string& image);
