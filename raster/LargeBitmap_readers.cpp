// SPDX-License-Identifier: GPL-3.0-or-later
// ECW, JPEG 2000 and MrSID images in `TLargeBitmap`: they are not read in row blocks but drawn a
// screen window at a time through their own readers, which decode the window at the detail the
// screen needs.
#include "raster/LargeBitmap.h"

#include "base/nTypes.h"

#include <cmath>
#include <cstring>

namespace {

int Rounded(double value) {
    return static_cast<int>(std::nearbyint(value));
}

} // namespace

bool TLargeBitmap::OpenViewReader() {
    m_dpi = 300;
    if (m_kind == FileTypeMrSid) {
        m_mrSid = std::make_unique<TMrSid>();
        if (!m_mrSid->Open(m_fileName)) {
            m_error = m_fileName + ": the MrSID image does not open";
            return false;
        }
        m_bitsPerPixel = 24;
        TbDraw rows;
        rows.SetRowHeader(m_width, m_height, 24, 0);
        m_header.assign(TbitmapInfoHeader::kBytes, 0);
        rows.Header.info.ToBytes(m_header.data());
        return true;
    }
    // Rows for saving and extracts come through the raster reader front; drawing through the view.
    if (!OpenReader())
        return false;
    m_ecw = std::make_unique<ab_ECW::Tecw>();
    if (!m_ecw->Open(m_fileName)) {
        m_error = m_fileName + ": the image does not open";
        return false;
    }
    return true;
}

bool TLargeBitmap::DrawThroughViewReader(platform::DeviceContext& canvas, int width, int height) {
    const double u = m_metresPerPixel / Zoom;
    const double left = CentreX - width * u / 2;
    const double lower = CentreY - height * u / 2;
    const double right = left + width * u;
    const double top = lower + height * u;
    QImage view;
    platform::CanvasRect destination{};
    if (m_ecw) {
        // Nothing of the image in the window: nothing to draw.
        if (!m_ecw->SetScreenView(width, height, u, lower, left))
            return true;
        view = QImage(m_ecw->ViewWidth(), m_ecw->ViewHeight(), QImage::Format_BGR888);
        if (view.isNull())
            return false;
        for (int y = 0; y < view.height(); ++y) {
            if (!m_ecw->ReadLine())
                return false;
            std::memcpy(view.scanLine(y), m_ecw->Line().data(), static_cast<size_t>(view.width()) * 3);
            if (HasColourChanges())
                AdjustRow(view.scanLine(y), 0, view.width() - 1, 24);
        }
        // The view's cells on the ground, and so on the canvas.
        const double cell = m_ecw->PixelSize();
        const double viewLeft = m_ecw->Xmin() + m_ecw->ViewFirstColumn() * cell;
        const double viewRight = m_ecw->Xmin() + (m_ecw->ViewLastColumn() + 1) * cell;
        const double viewTop = m_ecw->Ymax() - m_ecw->ViewFirstRow() * cell;
        const double viewBottom = m_ecw->Ymax() - (m_ecw->ViewLastRow() + 1) * cell;
        destination = {Rectangle.left + Rounded((viewLeft - left) / u),
                       Rectangle.top + Rounded((top - viewTop) / u),
                       Rectangle.left + Rounded((viewRight - left) / u),
                       Rectangle.top + Rounded((top - viewBottom) / u)};
    } else {
        if (!m_mrSid->RenderWindow(u, top, right, lower, left))
            return true;
        view = m_mrSid->Output().convertToFormat(QImage::Format_BGR888);
        if (view.isNull())
            return false;
        if (HasColourChanges())
            for (int y = 0; y < view.height(); ++y)
                AdjustRow(view.scanLine(y), 0, view.width() - 1, 24);
        destination = {Rectangle.left + m_mrSid->LeftOffset(), Rectangle.top + m_mrSid->TopOffset(),
                       Rectangle.left + m_mrSid->LeftOffset() + view.width(),
                       Rectangle.top + m_mrSid->TopOffset() + view.height()};
    }
    if (!DrawBlock(canvas, view, destination, platform::RopSourceCopy))
        return false;
    ++m_blocksDrawn;
    return true;
}
