// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "raster/nbRead.h"

#include <QImage>
#include <QRect>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// `Tmapbits`: a whole image in memory that knows where it lies on the ground: the x of its left
// edge, the y of its bottom edge and metres per pixel (the same both ways); its right and top
// edges follow from its size, and every setter and operation keeps them so. The bitmap actions
// load an image into one, work on it and save it back with its calibration.
//
// Ground lengths are metres of the project's grid, y northwards; pixels count from the top-left.
// Bitmaps keep their pixel format through the operations (monochrome, 8-bit indexed with its
// palette, 16-bit 5-5-5, 24-bit and 32-bit colour), except band maths, which makes a monochrome
// bitmap. Every operation first asks the progress window and does nothing once it was aborted;
// operations report progress per row or per tile.
//
// White is the colour 0xFFFFFF; in an indexed bitmap it is written as the palette entry nearest
// to white. Ink is any colour other than white; black is the colour 0.
class Tmapbits : public QImage {
public:
    Tmapbits();
    ~Tmapbits() override;
    Tmapbits(const Tmapbits&) = delete;
    Tmapbits& operator=(const Tmapbits&) = delete;

    // Loads the image: a BMP by itself (keeping its bit depth), other kinds through a new
    // `TbmRead` (which keeps a kind given before by `SetKindFromExtension` for a name of no
    // kind). The edges come from the reader's extent; images whose headers place them (Idrisi,
    // DOQ, GeoTIFF) count as calibrated, others by `ReadCalibration`. A failed load sets
    // `LoadFailed` and leaves the bitmap as the reader left it.
    void LoadImage(const std::string& file);
    // `TbmRead.SaveBitmap` with the edges and metres per pixel; modes 0 none, 1 trailer, 2 world
    // file, 3 GeoTIFF tags.
    bool SaveImage(const std::string& file, int mode);

    void SetLeft(double x);
    void SetBottom(double y);
    void SetMetresPerPixel(double metresPerPixel);
    double Left() const { return m_left; }
    double Bottom() const { return m_bottom; }
    double Right() const { return m_right; }
    double Top() const { return m_top; }
    double MetresPerPixel() const { return m_metresPerPixel; }

    // The world file, trailer or tile name of the loaded file: when found, metres per pixel =
    // (right - left) / width, then left and bottom; `Calibrated` takes the result.
    void ReadCalibration();
    // Left 0, bottom 0, 1 metre per pixel (right = width, top = height); not calibrated.
    void ClearCalibration();
    // The world file of the loaded file (a trailer for kinds without world files).
    bool SaveWorldFile();
    // Replaces the file by one section "calibration": "x1" left, "y1" bottom, "metres per
    // pixel" (6 decimals) and "width" (pixels).
    bool SaveCalibrationIni(const std::string& iniFile);
    // Reads "x1", "y1" and "metres per pixel" back; when the stored "width" is above 0 and not
    // this bitmap's, metres per pixel is scaled by stored width / width, so the ground width
    // stays.
    void LoadCalibrationIni(const std::string& iniFile);

    // Scales by the factor to round(width x factor) x round(height x factor) pixels; left,
    // bottom and right stay, the top follows the rounded height. False for a size below one
    // pixel.
    bool Rescale(double factor);
    // Turns the image clockwise (as seen) by the angle in degrees and scales it by the factor:
    // the result is the bounding box of the turned image, white outside it; the centre of the
    // ground extent stays, metres per pixel is divided by the factor. A rotation that fails shows
    // "rotate error" and leaves image and calibration as they were.
    bool Rotate(double scaleFactor, double angle);
    // Cuts the image to the ground box, kept within the image and on its pixel grid. A box that
    // covers no pixel of the image changes nothing (false).
    bool Crop(double leftX, double lowerY, double rightX, double upperY);
    // The pixels outside the polygons of the drawing file become white, then the image is cut to
    // the file's extent. Nothing when the file's extent does not overlap the image.
    bool ClipToPolygons(const std::string& drawingFile);
    // The pixels inside the polygons of the drawing file become white.
    bool MaskPolygons(const std::string& drawingFile);
    // An ink pixel whose eight neighbours are all white becomes white; with `blocks`, so does a
    // 2 x 2 block of ink whose twelve neighbours are all white. Pixels outside the image count
    // as neither ink nor white, so pixels on the border stay. Pixels are taken from the top left,
    // row by row, each change seen by the later tests. False when aborted.
    bool CleanDots(bool blocks);
    // Keeps the patches of black pixels (joined through their sides, and with `corners` also
    // through their corners) of at least `minimumPixels` pixels, or whose larger side reaches
    // `minimumExtent` when that is above 0; everything else becomes white. False when aborted.
    bool CleanSmallPatches(int minimumPixels, bool corners, int minimumExtent);
    // Evaluates the expression (upper-cased; variables "RED", "GREEN" and "BLUE", the channels
    // 0 .. 255) as a truth value for each pixel: true black, false white, in a monochrome bitmap
    // that replaces the image. An expression that does not parse, or fails for a pixel, changes
    // nothing and answers false (`ErrorText` tells why).
    bool BandMaths(const std::string& expression);

    bool SetKindFromExtension(const std::string& extension);

    const std::string& FileName() const { return m_fileName; }
    int32_t Kind() const { return m_kind; }
    int BitsPerPixel() const { return m_bitsPerPixel; }
    bool Calibrated() const { return m_calibrated; }
    bool LoadFailed() const { return m_loadFailed; }
    const std::string& ErrorText() const { return m_error; }
    TbmRead& Reader() { return *m_reader; }

    // Set by a load of a 1-bit BMP on the systems whose bitmaps showed inverted; passed to the
    // reader for saving.
    bool InvertOneBit = false;

    // The patch of the last fill: its bounding box in pixels, its larger side and its pixels.
    struct Patch {
        int minColumn = 0, maxColumn = 0, minRow = 0, maxRow = 0;
        int extent = 0;
        std::vector<int64_t> pixels; // row x width + column
    };
    const Patch& LastPatch() const { return m_patch; }

private:
    void Recompute();
    void Replace(QImage image);
    bool PolygonMask(const std::string& drawingFile, bool inside);
    // Fills the black patch through the pixel white in `ink` (one byte a pixel, 1 for black),
    // recording it in `m_patch`.
    void FloodPatch(std::vector<uint8_t>& ink, int column, int row, bool corners);

    double m_left = 0;
    double m_bottom = 0;
    double m_metresPerPixel = 1.0;
    double m_right = 0;
    double m_top = 0;
    std::string m_fileName;
    int32_t m_kind = 0;
    int m_bitsPerPixel = 0;
    bool m_calibrated = false;
    bool m_loadFailed = false;
    std::unique_ptr<TbmRead> m_reader;
    Patch m_patch;
    std::string m_error;
};

// Scales and turns a bitmap into another with the parallelogram transfer, tile by tile: the
// source is cut into tiles of 500 x 500 pixels and each tile is drawn as two triangles, each the
// clip of one transfer of the whole tile to the parallelogram its corners map to. The target is
// the bounding box of the turned image, filled white; it takes the source's pixel format and
// palette.
class TbmStretchFile {
public:
    void Prepare(const QImage& source, QImage& target);
    // False when there is nothing to turn, the target cannot be made (too large) or the progress
    // window was aborted (`Aborted` then tells so); the target is then in no defined state.
    bool Run();

    double ScaleX = 1.0;
    double ScaleY = 1.0;
    double Angle = 0; // degrees, clockwise as seen
    QRect Rectangle;  // the target's extent, after `Run`
    bool Aborted = false;

    static constexpr int kTileSize = 500;

private:
    const QImage* m_source = nullptr;
    QImage* m_target = nullptr;
};
