// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "raster/ab_MrSid_old.h"
#include "raster/ab_Sid.h"

#include <QImage>

#include <memory>
#include <string>

// `TMrSid`: MrSID images (".sid") measured and rendered through whichever outside means the
// installation has: the decoding library (raster/ab_Sid.h), else the two programs
// (raster/ab_MrSid_old.h). The program decodes no MrSID data itself; with neither means the
// facade is unavailable and opening gives a size of 0, without a message.

// True when the library, or both programs, are in the plugin folder; nothing is loaded or
// started.
bool MrSidAvailable();

class TMrSid {
public:
    TMrSid();
    static bool DllPresent() { return ab_Sid::SidLibraryPresent(); }
    bool Available() const { return m_available; }

    // Opens the image through the chosen means and copies its size and edges; false when it
    // does not open.
    bool Open(const std::string& fileName);
    // Renders the region of full-resolution pixels (from `leftColumn`, `topRow`, regionWidth x
    // regionHeight) into `Output` at outputWidth x outputHeight.
    bool RenderRegion(int outputWidth, int outputHeight, double regionHeight, double regionWidth,
                      double topRow, double leftColumn);
    // Renders the part of the image inside the ground window at `metresPerPixel` screen metres a
    // pixel into `Output`; `LeftOffset` and `TopOffset` say where it goes when the window passes
    // the image's left or top edge. False when the window misses the image.
    bool RenderWindow(double metresPerPixel, double top, double right, double lower, double left);

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int BitDepth() const { return m_bitDepth; }
    int RowBytes() const { return m_rowBytes; }
    double LeftX() const { return m_leftX; }
    double LowerY() const { return m_lowerY; }
    double RightX() const { return m_rightX; }
    double UpperY() const { return m_upperY; }
    double MetresPerPixelX() const { return m_metresPerPixelX; }
    double MetresPerPixelY() const { return m_metresPerPixelY; }
    const QImage& Output() const { return m_old ? m_old->Output() : m_output; }
    int LeftOffset() const { return m_leftOffset; }
    int TopOffset() const { return m_topOffset; }
    // Which means is used.
    bool UsesLibrary() const { return m_useLibrary; }

private:
    bool m_available = false;
    bool m_useLibrary = false;
    std::unique_ptr<ab_MrSid_old::TMrSidOld> m_old;
    std::unique_ptr<ab_Sid::Tsid> m_sid;
    int m_width = 0;
    int m_height = 0;
    int m_bitDepth = 24;
    int m_rowBytes = 0;
    double m_leftX = 0;
    double m_lowerY = 0;
    double m_rightX = 0;
    double m_upperY = 0;
    double m_metresPerPixelX = 1;
    double m_metresPerPixelY = 1;
    QImage m_output;
    int m_leftOffset = 0;
    int m_topOffset = 0;
};
