// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Joining surfaces into one ".ter" grid, cutting a surface to a window, resampling it.
//
// First-covering rule: a point takes the height of the first surface of the list whose extent
// contains it; no later surface is asked. A point that no surface covers, or whose covering
// surface has no value there, gets the output's null value. So where surfaces overlap, the one
// listed first wins.
//
// Every result is written beside its target and takes its name only once it is whole: a target
// that is also one of the sources (a grid trimmed or resampled in place) is read to the end
// first, and a run stopped from the progress window leaves the old target as it was.

// Writes a grid of exactly columns x rows points, cell apart, from (min x, min y). A cell width of
// exactly 0 takes the first surface's, a null value of exactly 9.9e32 the first surface's null
// value. A file of the list that does not open as a surface covers no point. False when nothing
// was written (no columns or rows, no cell width, a failed write, or stopped by the user).
bool MergeSurfaces(const std::vector<std::string>& files, const std::string& target, int32_t columns,
                   int32_t rows, double nullValue, double cellWidth, double minY, double minX);

// Cuts the source to the extent of the vector file, snapped outwards to multiples of the
// source's cell width and clipped to the source; the last column and row lie one cell short of
// the window's maxima. False, writing nothing, when the source or the vector file does not open
// or the window left is empty.
bool TrimSurfaceToVector(const std::string& source, const std::string& vectorFile, const std::string& target);

// The value "no value given" of `MergeSurfaces`'s null value.
inline constexpr double kMergeFirstNull = 9.9e32;

#include <QImage>
#include <QWidget>

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTabBar;
class Tsurface;
class TsManage1;

// The height at the point by the first-covering rule over the surfaces, in their order.
double FirstCoveringHeight(std::vector<std::unique_ptr<Tsurface>>& surfaces, double x, double y, double nullValue);

// `TsManage`: the "Merge, trim, and resample surfaces" frame: the file list, the output window
// and cell width, and a layout of the surfaces' extents on which the window is dragged.
class TsManage : public QWidget {
public:
    // Edge flags of the window under the pointer.
    enum : int { kLeft = 1, kRight = 2, kBottom = 4, kTop = 8, kWhole = 16 };

    explicit TsManage(QWidget* owner = nullptr);
    ~TsManage() override;

    // 0 Tile layout, 1 Settings, 2 Files.
    void SelectTab(int tab);
    // Opens the listed files afresh and makes their snapped bounding box the window.
    void LoadSurfaces();
    void ShowNumbers();
    void DrawLayout();
    // The layout's pixel as ground coordinates.
    double GroundX(double pixelX) const { return leftX + pixelX * metresPerPixel; }
    double GroundY(double pixelY) const { return topY - pixelY * metresPerPixel; }
    // The flags of the pointer at a view pixel, and the cursor they show.
    int EdgeFlagsAt(double pixelX, double pixelY) const;
    static Qt::CursorShape CursorFor(int flags);
    void MouseMove(double pixelX, double pixelY);
    void MousePress();
    void MouseRelease();
    void EditChange(QLineEdit* edit);
    // "Save surface as": (columns + 1) x (rows + 1) nodes with null value -999 to a chosen ".ter".
    void SaveClick();

    std::vector<std::unique_ptr<Tsurface>> surfaces;
    double boxMinX = 0, boxMinY = 0, boxMaxX = 0, boxMaxY = 0, smallestCell = 9.9e32;
    double minX = 0, minY = 0, maxX = 0, maxY = 0, cell = 0;
    int32_t columns = 0, rows = 0;
    double metresPerPixel = 1, leftX = 0, topY = 0;
    int flags = 0;
    bool dragging = false;
    double lastX = 0, lastY = 0;
    bool written = false;
    std::string target;
    QImage picture;

    QTabBar* Tabs = nullptr;
    QStackedWidget* Pages = nullptr;
    TsManage1* FilePage = nullptr;
    QWidget* View = nullptr;
    QLabel* XReadout = nullptr;
    QLabel* YReadout = nullptr;
    QLabel* CellReadout = nullptr;
    QLineEdit* CellEdit = nullptr;
    QLineEdit* MinXEdit = nullptr;
    QLineEdit* MinYEdit = nullptr;
    QLineEdit* ColumnsEdit = nullptr;
    QLineEdit* RowsEdit = nullptr;
    QLabel* MaxXLine = nullptr;
    QLabel* MaxYLine = nullptr;
    QPushButton* SaveButton = nullptr;

private:
    int m_shownTab = 2;
};

// Runs the "Merge, trim, and resample surfaces" dialogue; true when a grid was saved.
bool OpenMergeDialog();
