// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Canvas.h"
#include "render/nLight.h"

#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class TmyIniFile;
class Tsurface;

// Surface layers of a project in plan: a terrain grid (".ter") or a triangulated network (".tri")
// drawn as triangles filled with the colours of their corners (by height or by slope), shaded by
// a light and paled, with contour lines over them.
//
// Ground coordinates are the surface's units; pixels count right from the view's left and, with
// `flip`, up from the pixel rectangle's bottom (so that y pixels run down the canvas). Colours are
// colour references.

// A corner of a triangle to draw: ground point and height.
struct TplanCorner {
    double x = 0;
    double y = 0;
    double z = 0;
};

// One drawing of a surface in plan: made, opened, set, drawn and freed.
class TsurfPlan {
public:
    // Colour modes.
    static constexpr int32_t kColourNone = 0;
    static constexpr int32_t kColourCustom = 1;
    static constexpr int32_t kColourLocalDefault = 2;
    static constexpr int32_t kColourGlobalDefault = 3;
    static constexpr int32_t kColourSlope = 4;

    TsurfPlan();
    virtual ~TsurfPlan();
    TsurfPlan(const TsurfPlan&) = delete;
    TsurfPlan& operator=(const TsurfPlan&) = delete;

    // Opens the surface file; false when it cannot be opened.
    bool Open(const std::string& surfaceFile);
    // Draws the surface in the view onto the canvas (nothing when it lies outside the view or is
    // neither a grid nor a network). The canvas's pen and brush are put back afterwards.
    void Draw(platform::DeviceContext& canvas);

    // The colour of a height by the colour mode (yellow for the null value, black for a flat
    // surface).
    platform::ColourRef HeightColour(double z) const;
    // Low to high colour as the gradient goes from 0 to 1 (steeper is the high colour).
    platform::ColourRef SlopeColour(double gradient) const;
    // The layer fade: towards white by `fade` percent; a negative fade greys the colour first.
    platform::ColourRef FadeColour(platform::ColourRef colour) const;
    // The pixel of a ground point.
    void GroundToPixel(double x, double y, int& px, int& py) const;
    // Fills one triangle with the gradient of its corners' colours, and outlines it when asked.
    void FillTriangle(const TplanCorner& a, const TplanCorner& b, const TplanCorner& c);
    // The contour segments of the levels that cross the triangle (straight between its corners).
    virtual void ContourTriangle(const TplanCorner& a, const TplanCorner& b, const TplanCorner& c);
    // The triangle split into subdivision x subdivision smaller ones, their corners' heights
    // interpolated by the surface, each contoured.
    void ContourSubdivided(const TplanCorner& p0, const TplanCorner& p1, const TplanCorner& p2);

    Tsurface& Surface() { return *m_surface; }
    Tlight* Light() { return m_light.get(); }

    int32_t subdivision = 2;
    double lightBearing = 290;
    double lightElevation = 30;
    double contourSpacing = 0; // 0: no contours
    int32_t shadowStrength = 50;
    std::function<void()> progress; // after every column of cells
    double viewLeftX = 0, viewBottomY = 0, viewRightX = 0, viewTopY = 0;
    double metresPerPixel = 1;
    platform::CanvasRect pixelRect;
    bool flip = false;
    bool withShadow = false;
    bool triangleOutlines = false;
    int32_t colourMode = kColourNone;
    platform::ColourRef contourColour = platform::RgbColour(128, 0, 0);
    int32_t paleness = 0;
    platform::ColourRef lowColour = platform::RgbColour(0, 0, 0);
    platform::ColourRef highColour = platform::RgbColour(255, 255, 255);
    // The layer fade set by the layer painter, percent.
    int32_t fade = 0;

private:
    platform::ColourRef CornerColour(double x, double y, double z);
    void FillColoured(const TplanCorner* corners, const platform::ColourRef* colours);
    void Segment(const TplanCorner& from, const TplanCorner& to);
    void DrawGrid();
    void DrawNetwork();

    std::unique_ptr<Tsurface> m_surface;
    std::unique_ptr<Tlight> m_light;
    // The lattice of the subdivided triangle being contoured.
    std::vector<TplanCorner> m_vertexBuffer;
    // Where fills and lines go while drawing.
    platform::DeviceContext* m_fillCanvas = nullptr;
    platform::DeviceContext* m_lineCanvas = nullptr;
    bool m_fills = false;
};

// The surface layer's drawing in the layer painter: a plan of the surface file with the keys of
// the layer's section ("with contours", "contour spacing", "colours", "low colour", "high
// colour", "with shadow", "paleness", "contour colour") and the layer fade (`StyleTint`), drawn
// into the pixel rectangle of the view (left x, bottom y, right x, top y, metres per pixel) with
// y pixels running down from the rectangle's top.
void DrawSurfaceLayer(platform::DeviceContext& canvas, const std::string& surfaceFile,
                      const platform::CanvasRect& pixelRect, const std::string& section, const TmyIniFile& project,
                      double leftX, double bottomY, double rightX, double topY, double metresPerPixel);

// The contour pen: solid, one pixel wide, of the colour.
platform::PenSpec MakeContourPen(platform::ColourRef colour);

// The surfaces of one project layer, asked for the height, slope and aspect at a point for the
// cursor-over information and the surface probe. A file of the layer that is not there keeps an
// empty entry, which every query passes over.
class TSurfLayer {
public:
    // Opens the surfaces of [Map-layer N] of the project file (its "files" count, each found as
    // the layer painter finds it).
    TSurfLayer(const std::string& projectFile, int layerNumber);
    ~TSurfLayer();
    TSurfLayer(const TSurfLayer&) = delete;
    TSurfLayer& operator=(const TSurfLayer&) = delete;

    // The height at the point from the first surface that holds it, with the slope (gradient x
    // 180 / π) and the aspect (degrees, 0 .. 360) there; false, the slope 0, when none holds it.
    bool HeightAt(double& height, double x, double y);

    double Slope() const { return m_slope; }
    double Aspect() const { return m_aspect; }
    int LayerNumber() const { return m_layerNumber; }
    const std::string& Name() const { return m_name; }
    // The layer's surfaces in file order; an entry is null where its file is missing.
    const std::vector<std::unique_ptr<Tsurface>>& Surfaces() const { return m_surfaces; }
    // The first surface that was opened, or nullptr.
    Tsurface* FirstSurface() const;

private:
    double m_slope = 0;
    double m_aspect = 0;
    Tlight m_light;
    std::vector<std::unique_ptr<Tsurface>> m_surfaces;
    int m_layerNumber = 0;
    std::string m_name;
};

// The "Cursor" page of a surface layer's set-up: whether the layer gives cursor-over
// information, written to the project at once.
class TSurfDraw : public QWidget {
public:
    TSurfDraw(QWidget* owner, const std::string& projectFile, const std::string& layerSection);

    void CheckBox1Click();

    QCheckBox* CheckBox1 = nullptr;

private:
    std::string m_file;
    std::string m_section;
};
