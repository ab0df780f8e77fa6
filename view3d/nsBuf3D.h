// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/bbase_drawing.h"
#include "geodesy/npersp.h"

#include <QImage>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct gobRec;
class Tmaterial;
class TMaterialList;

// One triangle handed to the renderer: three ground corners (metres, x east, y north, z up), a
// unit normal at each corner, and how to colour it.
struct Face3DRec {
    double x1 = 0, y1 = 0, z1 = 0, x2 = 0, y2 = 0, z2 = 0, x3 = 0, y3 = 0, z3 = 0;
    double n1x = 0, n1y = 0, n1z = 1, n2x = 0, n2y = 0, n2z = 1, n3x = 0, n3y = 0, n3z = 1;
    double facetSlope = 0;  // radians; written by `DrawTriangle` when facets are computed, 0 = flat
    double facetAspect = 0; // radians, written with the slope
    TColorRef colour = 0;
    // -1 own colour, -2 default material, -3 invisible, -4 water, 0 and up: material list entry.
    int32_t material = -1;
    uint8_t reflectivity = 0; // percent, water only
    uint8_t transparency = 0; // percent, water only
};

// A cutting: pixels whose ground point lies inside the polygon above its level store the
// cutting's depth in place of their own, so later layers can show through.
struct CuttingRec {
    const gobRec* polygon = nullptr; // not owned
    double level = 0;
    double depth = 0;
};

// The cuttings of the frame being drawn, filled and cleared by the scene.
extern std::vector<CuttingRec> Cuttings;

// The program's software renderer: a 24-bit image (QImage RGB888) and a depth buffer of one
// float per pixel (the eye distance in metres of the nearest surface, 9999999 where nothing is
// drawn). It draws triangles, one-pixel 3D lines and single 3D points, each pixel depth-tested,
// coloured by its material, shaded for the sun, given noise and haze. The output is defined per
// pixel: the same scene gives the same image on every machine (the shared random generator is
// reseeded at each frame start).
//
// The projection is `Tpersp` in its perspective mode; the caller sets its viewer, target and view
// angle and calls `UpdateView` before drawing. Angles are radians unless a name says degrees;
// colours are 24-bit with red in the low byte. Out-of-image pixels are skipped, never reported.
class Tbuf3D {
public:
    static constexpr float kSkyDepth = 9999999.0f;

    Tbuf3D();
    ~Tbuf3D();
    Tbuf3D(const Tbuf3D&) = delete;
    Tbuf3D& operator=(const Tbuf3D&) = delete;

    // Sets the image size (at least 1 x 1) and starts a frame.
    void SetImageSize(int width, int height);
    // Resets the depth buffer, paints the background and invalidates the snapshot.
    void ClearFrame();
    // Bearing and elevation in degrees.
    void SetSun(double bearing, double elevation);
    // Reads the material list from `file` (a 3D view project or ".mat" file), `defaultFile`
    // being the ".mat" file its reset command falls back on.
    void LoadMaterials(const std::string& file, const std::string& defaultFile);

    void DrawTriangle(Face3DRec& face);
    // True when at least one pixel was written.
    bool DrawLine(TColorRef colour1, TColorRef colour2, double x1, double y1, double z1, double x2, double y2,
                  double z2, bool shade);
    bool DrawShadedLine(TColorRef colour1, TColorRef colour2, double x1, double y1, double z1, double x2,
                        double y2, double z2) {
        return DrawLine(colour1, colour2, x1, y1, z1, x2, y2, z2, true);
    }
    bool DrawPlainLine(TColorRef colour1, TColorRef colour2, double x1, double y1, double z1, double x2,
                       double y2, double z2) {
        return DrawLine(colour1, colour2, x1, y1, z1, x2, y2, z2, false);
    }
    bool PlotPoint(TColorRef colour, double x, double y, double z);

    // The stored depth; 0 outside the image.
    double DepthAt(int column, int row) const;
    bool WithinHideDistance(double distance) const;
    // A polygon that limits where triangles draw (drawn into an 800 x 800 mask); none turns the
    // clip off. The object is not kept.
    void SetClipObject(const gobRec* object);

    void TakeSnapshot();
    bool RestoreSnapshot();
    void InvalidateSnapshot() { m_snapshotValid = false; }
    void FreeSnapshot();

    // Sun shading, water and noise (nsBuf3D_shade.cpp).
    double SunAngleOfNormal(double nx, double ny, double nz) const;
    double SunAngleOfSlope(double slope, double aspect) const;
    static double SlopeOfNormal(double nx, double ny, double nz);
    double ShadowPercent(double angle) const;
    double BumpAngle(double x, double y) const;
    double ShadePercent(double slope, double aspect) const;
    TColorRef WaterColour(int column, int row, int reflectivity, double eyeDistance, double x, double y,
                          double z);
    static TColorRef AddNoise(TColorRef colour, double amount);

    const QImage& Image() const { return m_image; }
    QImage& Image() { return m_image; }
    int Width() const { return m_image.width(); }
    int Height() const { return m_image.height(); }
    Tpersp& Projection() { return m_projection; }
    Tmaterial& DefaultMaterial() { return *m_defaultMaterial; }
    TMaterialList* Materials() { return m_materials.get(); }
    const std::string& MaterialsFile() const { return m_materialsFile; }

    // Settings, as the scene sets them.
    double pixelNormal[3] = {0, 0, 1};
    double sunVector[3] = {0, 0, 1};
    double cutDepth = 0;
    bool blankView = false;
    bool needXY = false;
    bool needHeight = false;
    bool cullBackFaces = true;
    bool facetSlope = true;
    bool interpolateNormals = false;
    bool noise = false;
    double hazeDistance = 0;
    double hideDistance = 0;
    bool wallMode = false;
    double shadowSharpness = 0;
    int32_t shadowMaxPercent = 85;
    double shadowCusp = 0;
    double maxslope = 30;
    double sunBearing = 0, sunElevation = 0;
    double lastLineDepth = 0;
    int32_t shadowChoice = 2;
    bool useHide = true;
    bool overlayTolerance = false;
    bool shadowDot = false;
    TColorRef hazeColour = 0xFFFFFF;
    TColorRef shadowColour = 0x808080;
    uint8_t invertClip = 0;
    double animationTime = 0;
    bool outline = false;
    double bumpPeriod = 0;
    int32_t skyMode = 0;
    TColorRef skyColour = 0xFFFFFF;
    bool skyGraded = false;
    std::string skyFile;

private:
    struct Projected {
        double column = 0, row = 0; // rounded pixel position
        double distance = 0;
        bool inFrame = false;
        bool outsideCone = false;
    };
    Projected Project(double x, double y, double z);
    void PaintBackground();
    // Step 6 of the pixel colour: the shadow choice applied to the colour.
    TColorRef ShadeForSun(TColorRef colour, const Face3DRec& face, double x, double y);
    bool ShadePixel(const Face3DRec& face, int column, int row, double distance, double x, double y,
                    double z);
    bool InCutting(double x, double y, double z);
    bool InsideClip(double x, double y) const;
    TColorRef Haze(TColorRef colour, double distance) const;
    void SetPixel(int column, int row, TColorRef colour);
    TColorRef PixelAt(int column, int row) const;

    QImage m_image;
    std::vector<float> m_depth;
    QImage m_snapshotImage;
    std::vector<float> m_snapshotDepth;
    bool m_snapshotValid = false;
    std::string m_materialsFile;
    std::unique_ptr<Tmaterial> m_defaultMaterial;
    std::unique_ptr<Tmaterial> m_workMaterial;
    std::unique_ptr<TMaterialList> m_materials;
    Tpersp m_projection;
    bool m_clipOn = false;
    QImage m_clipMask;
    double m_clipLeft = 0, m_clipTop = 0, m_clipMetresPerPixel = 1;
};
