// SPDX-License-Identifier: GPL-3.0-or-later
#include "raster/ab_MrSid.h"

#include <QPainter>

#include <cmath>

// Measures MrSID images and renders parts of them through one of two means, chosen once in the
// constructor: a decoding library or a pair of outside programs. `Open` fills the size, edges and
// pixel size that callers read, and the library path of both render calls converts with them, so a
// successful `Open` has to come first. When `m_old` exists the render calls pass to it, and its
// image is the one handed out.
bool MrSidAvailable() {
    return TMrSid::DllPresent() || ab_MrSid_old::TMrSidOld::ToolsPresent();
}

// The choice holds for the life of the object. `m_old` is created only when the library is absent,
// and the other methods test that pointer to pick their path.
TMrSid::TMrSid() {
    if (DllPresent()) {
        m_useLibrary = true;
        m_available = true;
    } else if (ab_MrSid_old::TMrSidOld::ToolsPresent()) {
        m_old = std::make_unique<ab_MrSid_old::TMrSidOld>();
        m_available = true;
    }
}

bool TMrSid::Open(const std::string& fileName) {
    m_sid.reset();
    // Cleared before any early return, so a failed open reads as 0 by 0 and not as the previous
    // image.
    m_width = m_height = 0;
    if (!m_available)
        return false;
    if (m_old) {
        if (!m_old->Open(fileName))
            return false;
        const ab_MrSid_old::TmrSidFacts& facts = m_old->Facts();
        m_leftX = facts.leftX;
        m_upperY = facts.topY;
        m_rightX = m_old->RightX();
        m_lowerY = m_old->LowerY();
        m_metresPerPixelX = facts.metresPerPixelX;
        m_metresPerPixelY = facts.metresPerPixelY;
        m_width = facts.width;
        m_height = facts.height;
        m_bitDepth = facts.bitDepth;
        m_rowBytes = m_bitDepth == 8 ? m_width : m_width * 3;
        return true;
    }
    m_sid = std::make_unique<ab_Sid::Tsid>(fileName);
    if (!m_sid->Available())
        return false;
    m_leftX = m_sid->LeftX();
    m_lowerY = m_sid->LowerY();
    m_rightX = m_sid->RightX();
    m_upperY = m_sid->UpperY();
    // The library gives a single pixel size, so both axes share it.
    m_metresPerPixelX = m_metresPerPixelY = m_sid->MetresPerPixel();
    m_width = m_sid->Width();
    m_height = m_sid->Height();
    m_bitDepth = 24;
    m_rowBytes = m_width * 3;
    return true;
}

bool TMrSid::RenderRegion(int outputWidth, int outputHeight, double regionHeight, double regionWidth,
                          double topRow, double leftColumn) {
    if (m_old)
        return m_old->Decode(outputWidth, outputHeight, regionHeight, regionWidth, topRow, leftColumn);
    if (!m_sid || outputWidth <= 0 || outputHeight <= 0)
        return false;
    m_output = QImage(outputWidth, outputHeight, QImage::Format_RGB888);
    if (m_output.isNull())
        return false;
    m_output.fill(Qt::white);
    const double mpp = m_metresPerPixelX;
    // Ground metres per output pixel: a region 2000 pixels wide at 0.5 m, drawn into 500 pixels,
    // gives 2.
    const double s = regionWidth * mpp / outputWidth;
    QPainter painter(&m_output);
    // The region is passed by its ground centre, with y falling as rows grow: upper y 1000, 0.5 m
    // pixels, top row 100 and height 400 give 1000 - 0.5 * 300 = 850.
    return m_sid->Draw(painter, outputWidth, s, m_upperY - mpp * (regionHeight / 2 + topRow),
                       m_leftX + mpp * (regionWidth / 2 + leftColumn), outputHeight);
}

bool TMrSid::RenderWindow(double s, double top, double right, double lower, double left) {
    if (m_old) {
        const bool drawn = m_old->DrawWindow(s, top, right, lower, left);
        m_leftOffset = m_old->LeftOffset();
        m_topOffset = m_old->TopOffset();
        return drawn;
    }
    m_leftOffset = 0;
    m_topOffset = 0;
    if (!m_sid || !(s > 0))
        return false;
    if (left < m_leftX) {
        // Must be taken before `left` is moved to the image edge.
        m_leftOffset = static_cast<int>(std::nearbyint((m_leftX - left) / s));
        left = m_leftX;
    }
    if (top > m_upperY) {
        m_topOffset = static_cast<int>(std::nearbyint((top - m_upperY) / s));
        top = m_upperY;
    }
    right = std::min(right, m_rightX);
    lower = std::max(lower, m_lowerY);
    const int width = static_cast<int>(std::nearbyint((right - left) / s));
    const int height = static_cast<int>(std::nearbyint((top - lower) / s));
    // Negative when the window misses the image, and 0 for an overlap that rounds to no pixel.
    if (width <= 0 || height <= 0)
        return false;
    m_output = QImage(width, height, QImage::Format_RGB888);
    if (m_output.isNull())
        return false;
    m_output.fill(Qt::white);
    QPainter painter(&m_output);
    return m_sid->Draw(painter, width, s, (top + lower) / 2, (left + right) / 2, height);
}
