// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class DeviceContext;
}

// One node of a rubber-sheet grid. Bearings (rest and shift) count clockwise from the y axis:
// the point at bearing b and distance r from (cx, cy) is (cx + r sin b, cy + r cos b). The
// tangents are ordinary angles from the x axis. On disk a node is 41 bytes, little-endian, in
// the field order below.
struct rubberNode {
    double restRadius = 0;
    double restBearing = 0;
    float shiftDistance = 0;
    float shiftBearing = 0; // relative to the grid (the revolve taken off)
    uint8_t affected = 0;
    double rowTangent = 0;
    double columnTangent = 1.5707963267948966;
};

constexpr int64_t kRubberNodeBytes = 41;
constexpr int64_t kRubberHeaderBytes = 64;
// The coarse grid's block after the fine nodes: its columns, rows, cell width and height.
constexpr int64_t kRubberCoarseHeaderBytes = 24;

// The rubber-sheet model: a regular grid of square cells laid over the map whose nodes the user
// drags; every point inside the grid follows smoothly (a cubic edge curve along each cell side
// and one across the cell), and the whole grid can be revolved, magnified and shifted on top.
// A coarse 2 x 2 grid reaching half a cell beyond the fine one moves all fine nodes at once.
//
// Lengths are ground units (metres), angles radians unless named degrees. The model owns its
// node arrays and the live bitmap shown bent with it; the live layer owns the model while the
// rubber-sheet manager is open.
class TrubberData {
public:
    TrubberData();
    ~TrubberData();
    TrubberData(const TrubberData&) = delete;
    TrubberData& operator=(const TrubberData&) = delete;

    void SetActive(bool flag) { active = flag; }
    void SetDragging(bool flag) { dragging = flag; }
    void SetRevolve(double degrees);
    void SetView(double metresPerPixel, double centreX, double centreY);

    // Gives every node its rest place; with reset the arrays are made anew (10 x 10 fine cells
    // take the current columns and rows), every shift and tangent set back, and the coarse grid
    // rebuilt. With a bitmap named the grid hangs from the image's upper left corner.
    void BuildGrid(bool reset);

    // Empty frees the live bitmap; otherwise the image is loaded and sized to fit the grid.
    // False when it cannot be loaded (the live bitmap is then none).
    bool SetBitmap(const std::string& file);
    bool HasLiveBitmap() const { return m_liveBitmap != nullptr; }
    const QImage* LiveBitmap() const { return m_liveBitmap.get(); }
    // The live bitmap's colour (0xRRGGBB) under the ground point; white outside it.
    uint32_t BitmapColourAt(double x, double y) const;
    void PixelToWorld(double column, double row, double& x, double& y) const;

    // The point bent through the grid, then revolved, magnified and shifted; false (the point
    // unchanged) outside the grid box widened by a hundredth of its width on every side.
    bool WarpPoint(double& x, double& y) const;
    void WarpedExtent(double& xmin, double& ymin, double& xmax, double& ymax) const;
    // Writes every object of the source drawing to the target with its vertices warped. The same
    // file as source and target is replaced whole once every object is written. False when the
    // source cannot be read or the target not written (the target then stays as it was).
    bool WarpDrawing(const std::string& source, const std::string& target) const;

    // Draws the live bitmap (sampled), the fine grid in green, the coarse one in blue and the
    // centre handle onto a canvas of the view's size (pixel rows down).
    void Draw(platform::DeviceContext& canvas, int width, int height);
    bool HitTest(double x, double y);
    void DragTo(double x, double y);

    // Node access; a node changed from outside must be followed by `NodesChanged`.
    std::vector<rubberNode>& FineNodes() { return m_fine; }
    std::vector<rubberNode>& CoarseNodes() { return m_coarse; }
    const std::vector<rubberNode>& FineNodes() const { return m_fine; }
    const std::vector<rubberNode>& CoarseNodes() const { return m_coarse; }
    void NodesChanged() { m_cacheValid = false; }
    int FineIndex(int column, int row) const { return column + row * (columns + 1); }
    int CoarseIndex(int column, int row) const { return column + row * (coarseColumns + 1); }

    // Grid geometry.
    double OriginX() const { return centreX - columns * cell / 2; }
    double OriginY() const { return centreY - rows * cell / 2; }
    // A node's place: at rest, with its shift (not revolved, magnified or shifted as a whole),
    // and with the whole-grid transformation ("applied").
    void BasePosition(const rubberNode& node, bool applied, double& x, double& y) const;
    void ShiftedPosition(const rubberNode& node, bool applied, double& x, double& y) const;
    void SetTarget(rubberNode& node, double x, double y);
    void SetTangents(bool coarse, int column, int row);
    void PropagateCoarse();

    // The view pixel of a ground point after the last `Draw` (or the given size).
    void WorldToView(double x, double y, int& column, int& row) const;

    // Counters of the live-bitmap sampling of the last `Draw`, for its callers' checks.
    int drawnSamples = 0;
    int skippedCells = 0;

    double imageMetresPerPixel = 0;
    double imageLeftX = 0;
    double imageUpperY = 0;
    int coarseColumns = 2;
    int coarseRows = 2;
    int columns = 10;
    int rows = 10;
    int viewWidth = 0;
    int viewHeight = 0;
    int selected = -1; // a node index, -1 none, -2 the centre handle
    double handleX = 0;
    double handleY = 0;
    double cell = 0;
    double centreX = 0;
    double centreY = 0;
    double revolve = 0; // radians
    double coarseCellWidth = 0;
    double coarseCellHeight = 0;
    double coarseOriginX = 0;
    double coarseOriginY = 0;
    double revolveDegrees = 0;
    bool active = false;
    bool dragging = false;
    bool coarseSelected = false;
    bool paleColours = true;
    bool fineGridFirst = false;
    std::string bitmapFile;
    double livePixelSize = 0;
    bool saved = false; // the warped bitmap was saved for good
    double magnify = 1;
    double shiftX = 0;
    double shiftY = 0;
    double viewMetresPerPixel = 1;
    double viewCentreX = 0;
    double viewCentreY = 0;
    int liveResolution = 1; // 0 coarse, 1 medium, 2 fine, -1 hidden
    bool gridBuilt = false;
    std::string targetImage;

private:
    struct CachedNode {
        double x, y; // shifted position, not applied
        double rowTangent, columnTangent;
        bool affected;
    };
    void RefreshCache() const;
    void WarpInCell(const std::vector<CachedNode>& nodes, int stride, int column, int row, double fx,
                    double fy, double& x, double& y) const;
    std::vector<CachedNode> CacheOf(const std::vector<rubberNode>& nodes) const;
    void DrawEdge(platform::DeviceContext& canvas, const rubberNode& a, const rubberNode& b, bool rowSegment);
    void DrawLiveBitmap(platform::DeviceContext& canvas);

    std::vector<rubberNode> m_coarse;
    std::vector<rubberNode> m_fine;
    std::unique_ptr<QImage> m_liveBitmap;
    mutable std::vector<CachedNode> m_fineCache;
    mutable bool m_cacheValid = false;
};

// The rubber-sheet file (".rub"): the grid centre, columns and rows (32-bit), cell width,
// revolve (radians), magnify and shift (64 bytes), the fine nodes, then the coarse grid's
// columns, rows, cell width and height and its nodes. No magic or version: a file is taken only
// when its length is exactly what its counts make; otherwise the model stays as it was and the
// error names the file and the fault. The write replaces the file whole.
bool WriteRubberFile(const TrubberData& model, const std::string& file, std::string& error);
bool ReadRubberFile(TrubberData& model, const std::string& file, std::string& error);
// The same layout from and to bytes (the file readers' core).
std::string RubberFileBytes(const TrubberData& model);
bool ParseRubberFile(TrubberData& model, const std::string& bytes, std::string& fault);
