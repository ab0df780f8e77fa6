// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class QTableView;
class TrefGridModel;

// Control points: a position on an image paired with its true world position, a similarity fit
// (shift, uniform scale, rotation) from image to world positions, and the frame that lists the
// points in a grid and keeps them in a control-point file (".clp", an ini file).
//
// Image positions are in the caller's units: image pixels from the lower left corner with y
// upwards, or ground units when no image is set. Rotations are radians, clockwise as a bearing.

struct refPt {
    double imageX = 0; // as shown in the grid and written to the file
    double imageY = 0;
    double fitImageX = 0; // what the fit uses; set together with the shown position
    double fitImageY = 0;
    double transformedX = 0; // working values of the fit's refinement passes
    double transformedY = 0;
    double worldX = 0;
    double worldY = 0;
    double residual = 0; // set by the caller: distance of world from transformed image position
    std::string name;    // unique among the points (case-insensitive); its section in the file
    bool ignore = false; // left out of the fit and the RMS error
};

// The fitted similarity transformation. All 0 until the first fit.
struct TsimilarityFit {
    double scale = 0;
    double rotation = 0;
    double shiftX = 0;
    double shiftY = 0;
    double worldCentroidX = 0;
    double worldCentroidY = 0;
    double imageCentroidX = 0;
    double imageCentroidY = 0;
};

enum class TfitOutcome {
    Fitted,
    TooFewPoints, // at most one point in use: the fit is left as it was
    NoSpread      // the points in use share one image position: no scale can be found
};

// Fits the points in use (not ignored) by matching centroids, summed centroid distances and the
// mean bearing difference. The bearing differences are averaged as unit vectors, so a turn near
// 180 degrees, whose differences lie either side of +-pi, is found as such. The refinement passes
// write every point's transformed position. Unless the answer is `Fitted`, `fit` is unchanged.
TfitOutcome FitSimilarity(std::vector<refPt>& points, TsimilarityFit& fit);

// The world position of an image position: with no point the position itself; with one point a
// pure shift by that point (ignored or not); otherwise through the fit.
void TransformByFit(const std::vector<refPt>& points, const TsimilarityFit& fit, double x, double y,
                    double& worldX, double& worldY);

// The root mean square of the residuals of the points in use; residuals up to 0.001 are counted
// but add nothing. 0 for at most one point in use.
double RmsOfResiduals(const std::vector<refPt>& points);

// The frame of the control points. It owns the point list and writes every change to the
// control-point file as it happens (nothing is written while no file is set). It computes no
// residuals: its caller transforms each point with `TransformPoint` and stores the distance in
// the point's residual before asking for `RmsError`.
class TdlgRefpt : public QWidget {
public:
    explicit TdlgRefpt(QWidget* owner = nullptr);
    ~TdlgRefpt() override;

    // Empties the list; metres per pixel 1.0; one grid row.
    void Clear();
    // The image whose edges and metres per pixel the drawing's points are measured in.
    void SetImage(const std::string& imageFile);
    // Remembers the file and loads its points (`LoadReferences` with its [ref] "dra").
    void SetControlFile(const std::string& file);
    // The point symbols of the drawing when it exists, else the points of [ref] "refs".
    void LoadReferences(const std::string& drawing);
    // Grid rows from [ref] "points" + 1, or 2 when that is no positive count.
    void SizeRows();
    // Chooses the layout once: all seven columns; without the status column Name, Image X,
    // Image Y, World X, World Y; with the image columns hidden too Name, World X, World Y.
    void SetColumns(bool statusColumnShown);

    int AddPoint(const std::string& name, double imageX, double imageY, double worldX, double worldY);
    void MovePoint(int index, double imageX, double imageY);
    void DeleteSelected();
    void SelectRow(int index);

    TfitOutcome Fit();
    void TransformPoint(double x, double y, double& worldX, double& worldY) const;
    double RmsError();

    // Grid events: a cell selected (by mouse or keyboard) selects its point and remembers its
    // logical column; a click then acts on that point by the column (tick, rename, edit value).
    void GridSelectCell(int gridRow, int visibleColumn);
    void GridClick();

    // The logical column (0 status .. 6 RMS error) shown in the visible column.
    int LogicalColumn(int visibleColumn) const;
    int VisibleColumnCount() const;
    int GridRows() const { return m_gridRows; }
    // The text of a cell, as the grid draws it (row 0 is the header).
    std::string CellText(int gridRow, int logicalColumn) const;
    // The grid's width as `SetColumns` sets the frame's: 1 + the sum of (width + 2).
    int LayoutWidth() const;

    std::vector<refPt> Points;
    std::string ControlFile;
    std::string ImageFile;
    std::string DrawingName;
    double LeftX = 0, LowerY = 0, RightX = 0, UpperY = 0;
    double MetresPerPixel = 1.0;
    double Rms = 0;
    TsimilarityFit Similarity;
    int Selected = 0;
    int SelectedColumn = 0;
    bool StatusColumnShown = true;
    bool ImageColumnsShown = true;
    std::function<void(TdlgRefpt&)> OnPointsChanged;

    QTableView* Grid = nullptr;

    static constexpr int kColumns = 7;
    static constexpr int kRowHeight = 18;
    static constexpr int kDefaultWidths[kColumns] = {24, 120, 59, 59, 92, 88, 64};

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void WriteRefList();
    void SetGridRows(int rows);
    void Repaint();
    void ToggleIgnore(refPt& point);
    void Rename(refPt& point);
    void EditValue(refPt& point, int logicalColumn);
    bool NameTaken(const std::string& name, const refPt* except) const;

    int m_gridRows = 1;
    int m_widths[kColumns] = {24, 120, 59, 59, 92, 88, 64};
    TrefGridModel* m_model = nullptr;
};

// The main window's control-point editor: a ".clp" file chosen or named (with a reference drawing
// or location file for a new one) edited in the three-column layout, every change written as it
// happens. False when a choice was cancelled.
bool EditControlPoints();
