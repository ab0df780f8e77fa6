// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "raster/nbBitmap.h"

#include <QImage>

#include <string>

// Scanned line work (black lines on white) to thin lines and to vectors. A pixel is black when
// its colour is 0; any other colour, and any place outside the image, counts as white.
//
// `Trasvec` is a calibrated bitmap that thins its black areas to centre lines one pixel wide and
// traces them into line objects in ground coordinates, through a work file "rasvec.dra" in the
// temporary folder that it deletes when freed. Every step asks the progress window first and
// does nothing once it was aborted.
class Trasvec : public Tmapbits {
public:
    Trasvec();
    ~Trasvec() override;

    // `Thin`.
    void Sharpen();
    // Replaces every black area by its centre line, in place: rows are scanned into runs of black
    // pixels, which are whitened and redrawn as one-pixel lines joining the centres of the runs
    // that touch from row to row (a run that ends an area at the bottom gets a bar to its side
    // where the row above it is no wider, an isolated run stays as it was); a corner pass then
    // takes out the pixels that make a line two pixels thick where it turns. An abort during the
    // row scan leaves the remaining rows as they were; the corner pass still runs.
    void Thin();
    // `Thin`, then the segments of the thinned image into the work file in ground coordinates.
    // False when the work file could not be written.
    bool FindLines();
    // Replaces the target by the work file; false when it could not.
    bool SaveLines(const std::string& target);

    const std::string& WorkFile() const { return m_workFile; }

private:
    std::string m_workFile;
};

// Traces the black pixels of the bitmap into line objects of the target vector file: a segment
// between the centres of each pair of neighbouring black pixels (side by side, one above the
// other, and diagonally where the two do not already join through a side), joined end to end by
// `Tsegments`. Pixel (c, r) lies at (left + (c + 0.5) x pixel size, top - (r + 0.5) x pixel size).
// Pixels of column 0 have segments only to column 1. Rows after an abort are skipped and what was
// collected is written. False when the target could not be written.
bool TraceBitmapSegments(const QImage& bitmap, const std::string& target, double left, double top,
                         double pixelSize);

// Action 4602: the image thinned and saved to the target with the calibration mode (a negative
// mode counts as the trailer). False with the reason in `fault` when the image cannot be loaded
// or saved.
bool SharpenBitmap(const std::string& source, const std::string& target, bool sourceIsDoq,
                   int calibrationMode, std::string& fault);

// Action 4603: the black pixels of the image as lines of the target drawing file. With `sharpen`
// the image is loaded with its calibration, thinned and traced in ground coordinates; without
// it, it is traced as it stands in pixel coordinates with y upwards (left 0, top = image height,
// pixel size 1) and no calibration or DOQ header is read. False with the reason in `fault` when
// the image cannot be loaded or the target cannot be written; an abort skips the later steps.
bool BitmapToVector(const std::string& source, const std::string& target, bool sourceIsDoq, bool sharpen,
                    std::string& fault);
